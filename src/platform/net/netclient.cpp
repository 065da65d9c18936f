// HTTP client and TCP listener over POSIX sockets.
#include "platform/net/netclient.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/win32/osexcept.h"
#include "platform/win32/textcase.h"

namespace Quarn {

namespace {

// Sends one HTTP request per connection, reads the reply, and separately offers a listening TCP
// socket. NetClient::Request() checks the fields, resolves the host, connects with a time-out,
// writes headers, an empty line and content, then passes the reply through the two response
// parsers. The connected socket stays non-blocking, so the send and receive helpers wait with
// poll() when it is not ready. Setup failures are thrown as osExcept, while a reply that breaks
// off just ends the reading. This helper finds the line breaks that would split a header line in
// two.
bool hasLineBreak(const std::string& s) {
  return s.find_first_of("\r\n") != std::string::npos;
}

// The key lower-cased with its first character upper-cased.
void capitalizeKey(std::string& key) {
  // An empty key has no first character to raise. Otherwise "CONTENT-LENGTH" becomes
  // "Content-length", the spelling readHTTPResponse() looks up.
  if (key.empty()) return;
  foldCaseInPlace(key.data());
  key[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(key[0])));
}

// False when the write is short. A full send buffer is waited for like a
// read (kReceiveRetryMs, at most kReceiveRetries times in a row).
bool sendBytes(int socket, const char* text, size_t n) {
  int tries = 0;
  while (n > 0) {
    // MSG_NOSIGNAL turns a connection closed by the peer into an error result instead of a
    // SIGPIPE, which would by default end the process.
    ssize_t sent = ::send(socket, text, n, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    // The counter rises only when the buffer is full; once it passes the limit the test fails and
    // the next check returns false.
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && ++tries <= kReceiveRetries) {
      pollfd p{socket, POLLOUT, 0};
      ::poll(&p, 1, kReceiveRetryMs);
      continue;
    }
    if (sent <= 0) return false;
    // Any progress resets the count, so the limit applies to a stalled connection, not to a long
    // text.
    tries = 0;
    text += sent;
    n -= static_cast<size_t>(sent);
  }
  return true;
}

bool sendText(int socket, const char* text) {
  return sendBytes(socket, text, std::strlen(text));
}

bool sendText(int socket, const std::string& text) {
  return sendBytes(socket, text.data(), text.size());
}

// A socket read that waits for data in steps of kReceiveRetryMs, at most
// kReceiveRetries times in a row.
long socketRead(void* source, char* buffer, size_t size) {
  int fd = *static_cast<int*>(source);
  // readHTTPResponse() asks for 0 bytes when its buffer is full; the 0 returned here then ends the
  // reading instead of repeating it forever.
  if (size == 0) return 0;
  for (int tries = 0;;) {
    ssize_t n = ::recv(fd, buffer, size, 0);
    // 0 means that the peer has closed its side.
    if (n >= 0) return static_cast<long>(n);
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
    if (++tries > kReceiveRetries) return -1;
    pollfd p{fd, POLLIN, 0};
    ::poll(&p, 1, kReceiveRetryMs);
  }
}

// Connects with a time-out; 0 or the error code.
int connectWithTimeout(int fd, const sockaddr_in& addr) {
  // The socket is made non-blocking so that connect() returns at once and poll() can limit the
  // wait. It is left that way, which is why the send and read helpers handle EAGAIN.
  int flags = ::fcntl(fd, F_GETFL, 0);
  ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  int r = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
  if (r != 0 && errno != EINPROGRESS) return errno;
  if (r != 0) {
    pollfd p{fd, POLLOUT, 0};
    int ready;
    do {
      // A signal restarts the wait with the full time-out.
      ready = ::poll(&p, 1, kConnectTimeoutMs);
    } while (ready < 0 && errno == EINTR);
    if (ready == 0) return ETIMEDOUT;
    if (ready < 0) return errno;
    int error = 0;
    socklen_t len = sizeof error;
    // Ready for writing only says that the attempt is over; SO_ERROR tells whether it succeeded.
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) != 0) return errno;
    if (error != 0) return error;
  }
  return 0;
}

}  // namespace

// ---- Request ---------------------------------------------------------------

bool HTTPRequestContent::isSafe() const {
  for (const auto& [key, value] : fields) {
    if (hasLineBreak(key) || hasLineBreak(value)) return false;
  }
  return true;
}

int HTTPRequestContent::write(int socket) {
  // The qualified name checks the fields alone, also when called from HTTPRequestHeaders::write(),
  // which has by then run its own wider check.
  if (!HTTPRequestContent::isSafe()) return 0;
  for (const auto& [key, value] : fields) {
    if (prefix && !sendText(socket, prefix)) return 0;
    if (!sendText(socket, key)) return 0;
    if (separator && !sendText(socket, separator)) return 0;
    if (!sendText(socket, value)) return 0;
    if (terminator && !sendText(socket, terminator)) return 0;
  }
  return 1;
}

HTTPRequestHeaders::HTTPRequestHeaders() {
  separator = ": ";
  terminator = "\r\n";
  fields["Accept"] = "*/*";
  fields["User-Agent"] = "QuarnClient";
}

void HTTPRequestHeaders::SetParameters(const std::string& p) {
  // The "?" is stored with the text, so write() can send parameters straight after the path: "a=1"
  // is kept as "?a=1".
  parameters = p.empty() ? std::string() : "?" + p;
}

// Splits the address into host, port and path; the scheme may be missing. "host:8080/a" gives host
// "host", port 8080 and path "/a". Without a ":" the port keeps its earlier value.
void HTTPRequestHeaders::SetBaseURL(const std::string& url) {
  size_t i = 0;
  secure = false;
  if (url.compare(0, 4, "http") == 0) {
    i = 4;
    if (i < url.size() && url[i] == 's') {
      secure = true;
      ++i;
    }
    if (i < url.size() && url[i] == ':') ++i;
    if (i < url.size() && url[i] == '/') ++i;
    if (i < url.size() && url[i] == '/') ++i;
  }
  size_t j = url.find_first_of(":/", i);
  if (j == std::string::npos) j = url.size();
  host = url.substr(i, j - i);
  if (j < url.size() && url[j] == ':') {
    size_t k = j + 1;
    long value = 0;
    while (k < url.size() && std::isdigit(static_cast<unsigned char>(url[k]))) {
      // Stops growing once past a million, so a long run of digits cannot overflow; the remaining
      // digits are still skipped and do not end up in the path.
      if (value < 1000000) value = value * 10 + (url[k] - '0');
      ++k;
    }
    port = static_cast<int>(value);
    j = k;
  }
  path = url.substr(j);
}

void HTTPRequestHeaders::SetFullURL(const std::string& url) {
  // The query is cut off first, because SetBaseURL() ends the host at the first ":" or "/":
  // "host?x=a/b" would otherwise give the host "host?x=a".
  size_t q = url.find('?');
  if (q == std::string::npos) {
    SetBaseURL(url);
    // Drops the query of an earlier address when the object is used again.
    parameters.clear();
  } else {
    SetBaseURL(url.substr(0, q));
    parameters = url.substr(q);
  }
}

void HTTPRequestHeaders::fillSocketAddy(sockaddr_in* addr) {
  in_addr address{};
  if (::inet_pton(AF_INET, host.c_str(), &address) != 1) {
    // The Host field is set here, so this must run before write() sends the fields.
    fields["Host"] = host;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    int err = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (err != 0 || !found) {
      if (found) ::freeaddrinfo(found);
      throw osExcept("can't find host", err, __FILE__, __LINE__);
    }
    // The first result is taken. The cast holds because the hints ask for IPv4 only.
    address = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
    ::freeaddrinfo(found);
  }
  std::memset(addr, 0, sizeof *addr);
  addr->sin_family = AF_INET;
  addr->sin_port = htons(static_cast<uint16_t>(port & 0xFFFF));
  addr->sin_addr = address;
}

bool HTTPRequestHeaders::isSafe() const {
  return HTTPRequestContent::isSafe() && !hasLineBreak(path) && !hasLineBreak(parameters) &&
         !hasLineBreak(host);
}

int HTTPRequestHeaders::write(int socket) {
  // Checked before the first byte, so a refused request sends nothing. The empty line that ends
  // the headers is not written here; Request() sends it.
  if (!isSafe()) return 0;
  if (!sendText(socket, post ? "POST " : "GET ")) return 0;
  if (!sendText(socket, path) || !sendText(socket, parameters) ||
      !sendText(socket, " HTTP/1.1\r\n")) {
    return 0;
  }
  // Added before the base class writes the fields, so that it goes out with them.
  if (post) fields["Content-Type"] = "application/x-www-form-urlencoded";
  return HTTPRequestContent::write(socket);
}

// ---- Response --------------------------------------------------------------

int HTTPResponseHeaders::parse(char*& buf, int& len) {
  return parseKeyValueLines(fields, buf, len, LineBlockEnd::kCrLfLine,
                            normalizeKeys ? &capitalizeKey : nullptr);
}

void readHTTPResponse(ResponseReadFn read, void* source, HTTPResponseHeaders* headers,
                      HTTPResponseContent* content) {
  if (!headers) return;
  char buffer[kReceiveBufferSize];
  // Bytes in the buffer that no parser has used yet. Each parser gets it by reference and must
  // leave its unused bytes at the buffer's start with kept as their count, since the next read is
  // appended there.
  int kept = 0;
  // Appends one read after the kept bytes; false at the end of input.
  auto fill = [&](long* got) {
    *got = read(source, buffer + kept, static_cast<size_t>(kReceiveBufferSize - 1 - kept));
    if (*got <= 0) return false;
    kept += static_cast<int>(*got);
    // One byte of the buffer is held back for this terminator.
    buffer[kept] = '\0';
    return true;
  };
  long got = 0;
  for (;;) {
    if (!fill(&got)) return;
    char* p = buffer;
    int r = headers->parse(p, kept);
    // 1 means that the headers are complete; with any other result more input is read and the
    // parser is called again.
    if (r == 1) break;
  }
  if (!content) return;
  // What follows the headers in the buffer is already content and counts towards the length: with
  // 300 such bytes and a Content-length of 1000, 700 more are read.
  long received = kept;
  char* p = buffer;
  content->parse(p, kept);
  long wanted = 0;
  auto it = headers->fields.find("Content-length");
  if (it == headers->fields.end()) {
    // Without a length wanted stays 0, so only the content that came along with the headers is
    // parsed. The empty field is left in the map for the caller to see.
    headers->fields["Content-length"] = "";
  } else {
    wanted = std::strtol(it->second.c_str(), nullptr, 10);
  }
  while (received < wanted) {
    // The connection ended early; the content parsed so far is kept.
    if (!fill(&got)) return;
    // received counts every byte read, whereas kept falls as the parser uses them up.
    received += got;
    p = buffer;
    content->parse(p, kept);
  }
}

bool NetClient::IsNetAvailable(const char* host) {
  if (!host || !*host) return false;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  // Only the name lookup is tried; no connection is made to the host.
  if (::getaddrinfo(host, nullptr, &hints, &found) != 0) return false;
  ::freeaddrinfo(found);
  return true;
}

void NetClient::Request(HTTPResponseHeaders* responseHeaders, HTTPResponseContent* responseContent,
                        HTTPRequestHeaders& requestHeaders, HTTPRequestContent& content) {
  // Both refusals come before the name lookup and the socket, so nothing has been opened or sent
  // when they throw.
  if (requestHeaders.isSecure()) {
    throw osExcept("https is not supported", EPROTONOSUPPORT, __FILE__, __LINE__);
  }
  if (!requestHeaders.isSafe() || !content.isSafe()) {
    throw osExcept("bad header or form field", EINVAL, __FILE__, __LINE__);
  }
  sockaddr_in addr{};
  // Throws when the host is not found, and so runs before there is a socket to close.
  requestHeaders.fillSocketAddy(&addr);
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw osExcept("sock()", errno, __FILE__, __LINE__);
  int err = connectWithTimeout(fd, addr);
  // The code was returned as a value, so close() cannot overwrite it before it is thrown.
  if (err != 0) {
    ::close(fd);
    throw osExcept("connect()", err, __FILE__, __LINE__);
  }
  requestHeaders.write(fd);
  sendText(fd, "\r\n");
  content.write(fd);
  readHTTPResponse(&socketRead, &fd, responseHeaders, responseContent);
  ::close(fd);
}

// ---- Listener --------------------------------------------------------------

NetHost::~NetHost() {
  if (socket >= 0) ::close(socket);
}

bool NetHost::start(NetHostAcceptProtocol* protocol) {
  socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socket < 0) return false;
  int on = 1;
  // Lets the port be bound again while old connections on it are still in TIME_WAIT. On this and
  // the later failures the socket stays in the member and the destructor closes it.
  if (::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) return false;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port & 0xFFFF));
  if (bindAddress.empty()) {
    // An empty address listens on all interfaces.
    addr.sin_addr.s_addr = htonl(INADDR_ANY);
  } else if (::inet_pton(AF_INET, bindAddress.c_str(), &addr.sin_addr) != 1) {
    return false;
  }
  if (::bind(socket, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return false;
  // Without a protocol the listener is non-blocking, so ask_connect() returns false at once when
  // nobody is waiting; with one it blocks until a connection comes.
  if (!protocol) {
    int nonBlocking = 1;
    if (::ioctl(socket, FIONBIO, &nonBlocking) != 0) return false;
  }
  return ::listen(socket, 10) == 0;
}

bool NetHost::ask_connect(int* connection, sockaddr* address) {
  // The size of an IPv4 socket address; a non-null address must have room for these 16 bytes. The
  // accepted socket is the caller's to close.
  socklen_t len = 16;
  int fd = ::accept4(socket, address, address ? &len : nullptr, SOCK_CLOEXEC);
  if (fd < 0) return false;
  if (connection) *connection = fd;
  return true;
}

// Asks the system rather than returning port, because a port of 0 lets the system choose a free
// one at bind. Gives 0 before start() or on an error.
int NetHost::boundPort() const {
  if (socket < 0) return 0;
  sockaddr_in addr{};
  socklen_t len = sizeof addr;
  if (::getsockname(socket, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return 0;
  return ntohs(addr.sin_port);
}

}  // namespace Quarn
