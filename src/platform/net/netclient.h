// A small HTTP/1.1 client (one GET or POST built from a table of header
// fields and a table of form fields; the reply's header block and body read
// back as "key: value" tables) and a TCP listener.
//
// The client speaks plain HTTP only: an "https" address is refused, not sent
// in the clear. Header and form keys and values, the path and the query must
// not hold CR or LF; a request with one is refused before anything is sent.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/base/hashtable.h"

namespace Quarn {

// The client's limits, as callers see them.
constexpr int kConnectTimeoutMs = 500;
constexpr int kReceiveBufferSize = 512;
// A read that finds no data waits up to this long and tries again, at most
// kReceiveRetries times in a row; then the reading ends.
constexpr int kReceiveRetryMs = 1000;
constexpr int kReceiveRetries = 10;

// An object that writes itself onto a connected socket.
class SocketWriter {
 public:
  virtual ~SocketWriter() = default;
  // Non-zero on success.
  virtual int write(int socket) = 0;
  void postWrite() {}
};

// The form fields of a request: every entry, in key order, as prefix, key,
// separator, value and terminator (each text only when not null), without
// escaping.
class HTTPRequestContent : public SocketWriter {
 public:
  // 0 as soon as one write is short, or when a key or value holds CR or LF
  // (then nothing is written); else 1.
  int write(int socket) override;
  // True when no key or value holds CR or LF.
  bool isSafe() const;

  HashTable fields;
  const char* prefix = nullptr;
  const char* separator = "=";
  const char* terminator = "&";
};

// The request line and header fields. A new object holds "Accept: */*" and
// "User-Agent: QuarnClient".
class HTTPRequestHeaders : public HTTPRequestContent {
 public:
  HTTPRequestHeaders();

  void SetTypePOST(bool isPost) { post = isPost ? 1 : 0; }
  void SetHostAddress(const std::string& address) { host = address; }
  void SetHostPort(long value) { port = static_cast<int>(value); }
  std::string GetHostname() const { return host; }
  // "?" + p, or empty for an empty p.
  void SetParameters(const std::string& p);
  // Host, port (when given) and path of an address without query. An
  // address beginning "https" marks the request as secure (refused).
  void SetBaseURL(const std::string& url);
  // Splits at the first "?": the base goes to SetBaseURL, the rest (with the
  // "?") becomes the parameters.
  void SetFullURL(const std::string& url);
  // Resolves host into an IPv4 address record. A name (not a dotted address)
  // also sets the "Host" header. Throws osExcept "can't find host".
  void fillSocketAddy(sockaddr_in* addr);
  // Request line, then (for POST) "Content-Type", then the header fields.
  // 0 on a short write or an unsafe field, path or query.
  int write(int socket) override;
  // True when the request line and every header field are free of CR and LF.
  bool isSafe() const;
  bool isSecure() const { return secure; }

  int32_t post = 0;
  int port = 80;
  std::string host;
  std::string path;
  std::string parameters;
  bool secure = false;
};

// A response's header block. With normalizeKeys every key is lower-cased
// with its first character upper-cased ("CONTENT-LENGTH" → "Content-length").
class HTTPResponseHeaders {
 public:
  HTTPResponseHeaders() = default;
  virtual ~HTTPResponseHeaders() = default;

  // Takes the complete lines of buf[0..len) (a zero byte must follow them)
  // into fields. Lines without ":" are passed over, except a line "\r\n",
  // which ends the block: it is consumed and the result is 1. On return the
  // unused bytes (and their zero byte) are at the original buf, and buf/len
  // describe them.
  int parse(char*& buf, int& len);

  HashTable fields;
  int32_t normalizeKeys = 1;
};

// The body lines of a response, keys as they come.
class HTTPResponseContent : public HTTPResponseHeaders {
 public:
  HTTPResponseContent() { normalizeKeys = 0; }
};

// Reads a response from a byte source: the header block into headers, then
// the body into content until "Content-length" bytes came (a missing field
// counts as 0 and is added empty). End of input or a read error ends it; the
// tables keep what was parsed. read() works like ::read.
using ResponseReadFn = long (*)(void* source, char* buffer, size_t size);
void readHTTPResponse(ResponseReadFn read, void* source, HTTPResponseHeaders* headers,
                      HTTPResponseContent* content);

class NetClient {
 public:
  static bool IsNetAvailable(unsigned long address) { return true; }
  // Whether host resolves to an address; false when the query fails.
  static bool IsNetAvailable(const char* host);
  // Sends one request and reads the response into the two tables (the body
  // table is needed whenever the header table is given). Throws osExcept
  // when the request is refused or the connection cannot be made: "https is
  // not supported", "bad header or form field", "can't find host", "sock()",
  // "connect()".
  static void Request(HTTPResponseHeaders* responseHeaders, HTTPResponseContent* responseContent,
                      HTTPRequestHeaders& requestHeaders, HTTPRequestContent& content);
};

// Tested for null only.
class NetHostAcceptProtocol {
 public:
  virtual ~NetHostAcceptProtocol() = default;
};

// A listening TCP socket.
class NetHost {
 public:
  NetHost() = default;
  ~NetHost();
  NetHost(const NetHost&) = delete;
  NetHost& operator=(const NetHost&) = delete;

  // Opens the socket on bindAddress and the low 16 bits of port; without a
  // protocol it is non-blocking. False on any failure (the socket stays for
  // the destructor).
  bool start(NetHostAcceptProtocol* protocol);
  // Accepts one connection; false when accept fails.
  bool ask_connect(int* socket, sockaddr* address);
  // The port the socket is bound to (after start), or 0.
  int boundPort() const;

  int port = 80;
  // -1: none.
  int socket = -1;
  // Only this machine unless told otherwise ("0.0.0.0" for every address).
  std::string bindAddress = "127.0.0.1";
};

}  // namespace Quarn
