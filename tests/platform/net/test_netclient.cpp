// The HTTP client against a listener the test starts on 127.0.0.1, the
// response parser, address splitting and the refusals.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/netclient.h"
#include "platform/win32/osexcept.h"

namespace {

using namespace std::chrono_literals;
using Quarn::HTTPRequestContent;
using Quarn::HTTPRequestHeaders;
using Quarn::HTTPResponseContent;
using Quarn::HTTPResponseHeaders;
using Quarn::NetClient;

// Overrides nothing, so the host runs with the base protocol's behaviour. OneShotServer passes one
// to start(), where the tests further down pass nullptr.
struct Blocking : Quarn::NetHostAcceptProtocol {};

// Accepts one connection, records what the client sent (until it is quiet
// for a moment), answers with the parts given, one pause between parts, and
// keeps the connection open until release() or two seconds.
class OneShotServer {
 public:
  // The listener is up before the constructor returns, so a client may connect at once: the kernel
  // queues the connection until serve() takes it.
  explicit OneShotServer(std::vector<std::string> parts, int acceptWaitMs = 1500)
      : mParts(std::move(parts)), mAcceptWaitMs(acceptWaitMs) {
    // Port 0 lets the kernel pick a free port, so tests never collide on a fixed one. The real
    // number is known only after start().
    mHost.port = 0;
    started = mHost.start(&mProtocol);
    port = mHost.boundPort();
    mThread = std::thread([this] { serve(); });
  }
  // Releasing first cuts the two-second hold short. The join is required: destroying a std::thread
  // that is still joinable ends the process.
  ~OneShotServer() {
    release();
    if (mThread.joinable()) mThread.join();
  }
  void release() { mRelease = true; }
  // What the client sent; call after the request.
  std::string received() {
    // The join orders the thread's writes before this read, so mReceived needs no lock. It can
    // also wait out the accept time when no client came. A second call skips the join and returns
    // the same text.
    release();
    if (mThread.joinable()) mThread.join();
    return mReceived;
  }
  bool accepted() const { return mAccepted; }

  bool started = false;
  int port = 0;
  Quarn::NetHost& host() { return mHost; }

 private:
  // Runs on mThread. Both early returns leave mReceived empty and mAccepted false, which is how a
  // test sees that nobody connected.
  void serve() {
    pollfd p{mHost.socket, POLLIN, 0};
    if (::poll(&p, 1, mAcceptWaitMs) != 1) return;
    int fd = -1;
    if (!mHost.ask_connect(&fd, nullptr)) return;
    mAccepted = true;
    // recv() gives up after 150 ms of silence. The POST request carries no Content-Length, so
    // quiet is the sign that the client has finished sending.
    timeval quiet{0, 150000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &quiet, sizeof quiet);
    char buf[1024];
    for (;;) {
      ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) break;
      mReceived.append(buf, static_cast<size_t>(n));
    }
    for (size_t i = 0; i < mParts.size(); ++i) {
      // The pause makes it likely that the client gets the parts in separate reads; three parts
      // cost 200 ms.
      if (i > 0) std::this_thread::sleep_for(100ms);
      ::send(fd, mParts[i].data(), mParts[i].size(), MSG_NOSIGNAL);
    }
    for (int i = 0; i < 200 && !mRelease; ++i) std::this_thread::sleep_for(10ms);
    ::close(fd);
  }

  Blocking mProtocol;
  Quarn::NetHost mHost;
  std::vector<std::string> mParts;
  int mAcceptWaitMs;
  std::string mReceived;
  // Atomic because the test's thread sets it while serve() polls it every 10 ms.
  std::atomic<bool> mRelease{false};
  std::atomic<bool> mAccepted{false};
  std::thread mThread;
};

std::string url(int port, const char* rest) {
  return "http://127.0.0.1:" + std::to_string(port) + rest;
}

TEST(HttpUrlTest, FullUrlsSplitIntoHostPortPathAndQuery) {
  // A missing port means 80, for https too, while a colon with no digits gives 0. The query starts
  // at the first question mark and keeps it: "/p?a=b?c" becomes "/p" and "?a=b?c".
  struct Case {
    const char* url;
    const char* host;
    int port;
    const char* path;
    const char* parameters;
    bool secure;
  };
  // clang-format off
  const Case cases[] = {
      {.url = "http://example.com:8080/a/b?x=1", .host = "example.com", .port = 8080,
       .path = "/a/b", .parameters = "?x=1", .secure = false},
      {.url = "example.com", .host = "example.com", .port = 80, .path = "", .parameters = "",
       .secure = false},
      {.url = "http://example.com:/x", .host = "example.com", .port = 0, .path = "/x",
       .parameters = "", .secure = false},
      {.url = "https://example.com/s?", .host = "example.com", .port = 80, .path = "/s",
       .parameters = "?", .secure = true},
      {.url = "http:10.0.0.1/p?a=b?c", .host = "10.0.0.1", .port = 80, .path = "/p",
       .parameters = "?a=b?c", .secure = false},
  };
  // clang-format on
  for (const Case& c : cases) {
    HTTPRequestHeaders h;
    h.SetFullURL(c.url);
    EXPECT_EQ(h.GetHostname(), c.host) << c.url;
    EXPECT_EQ(h.port, c.port) << c.url;
    EXPECT_EQ(h.path, c.path) << c.url;
    EXPECT_EQ(h.parameters, c.parameters) << c.url;
    EXPECT_EQ(h.isSecure(), c.secure) << c.url;
  }
  HTTPRequestHeaders h;
  // The question mark is added when the text lacks one, but empty text stays empty, so no lone "?"
  // appears.
  h.SetParameters("q=2");
  EXPECT_EQ(h.parameters, "?q=2");
  h.SetParameters("");
  EXPECT_EQ(h.parameters, "");
}

TEST(HttpResponseTest, HeaderBlockParsing) {
  HTTPResponseHeaders h;
  // A writable array, because parse() moves what it did not consume to the front of the buffer: p
  // still equals text afterwards, but the bytes there are now "rest" and len is 4.
  char text[] = "HTTP/1.1 200 OK\r\nCONTENT-LENGTH: 12\r\nx-Thing:\t value \r\n\r\nrest";
  char* p = text;
  int len = static_cast<int>(std::strlen(text));
  EXPECT_EQ(h.parse(p, len), 1);
  // Response header names are stored with a capital first letter and the rest in lower case, so
  // lookups must use that spelling. Blanks before a value are dropped and those after it are kept.
  EXPECT_EQ(h.fields["Content-length"], "12");
  EXPECT_EQ(h.fields["X-thing"], "value ");
  EXPECT_EQ(h.fields.size(), 2u);
  EXPECT_EQ(p, text);
  EXPECT_EQ(std::string(p, static_cast<size_t>(len)), "rest");

  // Bare "\n" endings: the block never ends.
  HTTPResponseHeaders bare;
  char lf[] = "HTTP/1.1 200 OK\nA: b\n\npartial: line";
  p = lf;
  len = static_cast<int>(std::strlen(lf));
  // 0 means the end of the block was not seen. Complete lines are already stored, and the
  // unfinished last one stays in the buffer, ready for more bytes to be added.
  EXPECT_EQ(bare.parse(p, len), 0);
  EXPECT_EQ(bare.fields["A"], "b");
  EXPECT_EQ(std::string(p, static_cast<size_t>(len)), "partial: line");

  HTTPResponseContent body;  // keys kept as they come
  char b[] = "Key-ONE: 1\r\n";
  p = b;
  len = static_cast<int>(std::strlen(b));
  EXPECT_EQ(body.parse(p, len), 0);
  EXPECT_EQ(len, 0);
  EXPECT_EQ(body.fields["Key-ONE"], "1");
}

TEST(HttpClientTest, GetSendsRequestLineAndHeadersOnly) {
  struct Case {
    const char* host;
    bool hostHeader;
  };
  // "127.1" is not a dotted quad, so it goes through the name lookup and gets
  // a Host line, yet needs no hosts file or name server to find 127.0.0.1.
  for (Case c : {Case{"127.0.0.1", false}, Case{"127.1", true}}) {
    // A new server for each case, since one accepts a single connection.
    OneShotServer server({"HTTP/1.1 200 OK\r\n\r\n"});
    ASSERT_TRUE(server.started);
    HTTPRequestHeaders req;
    req.SetFullURL("http://" + std::string(c.host) + ":" + std::to_string(server.port) +
                   "/a/b?x=1");
    HTTPRequestContent form;
    HTTPResponseHeaders head;
    HTTPResponseContent body;
    NetClient::Request(&head, &body, req, form);
    std::string expected = "GET /a/b?x=1 HTTP/1.1\r\nAccept: */*\r\n";
    if (c.hostHeader) expected += "Host: 127.1\r\n";
    expected += "User-Agent: QuarnClient\r\n\r\n";
    // The whole text is compared, so a stray body byte after the blank line would fail too.
    EXPECT_EQ(server.received(), expected);
    EXPECT_EQ(head.fields["Content-length"], "");  // missing: added empty
  }
}

TEST(HttpClientTest, PostSendsSortedFormFields) {
  OneShotServer server({"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"});
  HTTPRequestHeaders req;
  req.SetFullURL(url(server.port, "/post"));
  req.SetTypePOST(true);
  HTTPRequestContent form;
  // Inserted out of order on purpose: the body must come out by key, a before b.
  form.fields["b"] = "2";
  form.fields["a"] = "1 x";
  HTTPResponseHeaders head;
  HTTPResponseContent body;
  NetClient::Request(&head, &body, req, form);
  EXPECT_EQ(server.received(),
            "POST /post HTTP/1.1\r\nAccept: */*\r\n"
            "Content-Type: application/x-www-form-urlencoded\r\n"
            "User-Agent: QuarnClient\r\n\r\na=1 x&b=2&");
}

TEST(HttpClientTest, ReadsUntilContentLengthBodyBytesArrived) {
  // The body parts hold 7, 3 and 7 bytes. After the second only 10 of the announced 12 have
  // arrived, so the client must read on. The first cut falls inside the value "ab", which has to
  // be joined again.
  OneShotServer server(
      {"HTTP/1.1 200 OK\r\nCONTENT-LENGTH: 12\r\n\r\nname: a", "b\r\n", "ok: 1\r\n"});
  HTTPRequestHeaders req;
  req.SetFullURL(url(server.port, "/"));
  HTTPRequestContent form;
  HTTPResponseHeaders head;
  HTTPResponseContent body;
  // A client that waited for the close would need about 150 ms of quiet, 200 ms of pauses and the
  // two-second hold, well over the limit.
  auto start = std::chrono::steady_clock::now();
  NetClient::Request(&head, &body, req, form);
  // Returned on the byte count, while the server still holds the connection.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1500ms);
  EXPECT_EQ(head.fields["Content-length"], "12");
  EXPECT_EQ(body.fields["name"], "ab");
  EXPECT_EQ(body.fields["ok"], "1");
}

TEST(HttpClientTest, RefusesUnsafeRequestsBeforeConnecting) {
  struct Case {
    const char* name;
    const char* url;
    const char* header;
    const char* formValue;
    const char* message;
  };
  // The %d takes the server's port. An empty header or formValue leaves that field out, so each
  // case has one reason to be refused.
  const Case cases[] = {
      {.name = "https",
       .url = "https://127.0.0.1:%d/",
       .header = "",
       .formValue = "",
       .message = "https is not supported"},
      {.name = "CRLF in header",
       .url = "http://127.0.0.1:%d/",
       .header = "v\r\nEvil: 1",
       .formValue = "",
       .message = "bad header or form field"},
      {.name = "LF in form",
       .url = "http://127.0.0.1:%d/",
       .header = "",
       .formValue = "a\nb",
       .message = "bad header or form field"},
      {.name = "CR in path",
       .url = "http://127.0.0.1:%d/a\rb",
       .header = "",
       .formValue = "",
       .message = "bad header or form field"},
  };
  for (const Case& c : cases) {
    // The short accept time keeps the test quick, as each case waits it out in full.
    OneShotServer server({}, 300);
    char address[128];
    std::snprintf(address, sizeof address, c.url, server.port);
    HTTPRequestHeaders req;
    req.SetFullURL(address);
    if (*c.header) req.fields["X-Test"] = c.header;
    HTTPRequestContent form;
    if (*c.formValue) form.fields["f"] = c.formValue;
    HTTPResponseHeaders head;
    HTTPResponseContent body;
    try {
      NetClient::Request(&head, &body, req, form);
      ADD_FAILURE() << c.name << ": no exception";
    } catch (const Quarn::osExcept& e) {
      EXPECT_STREQ(e.message(), c.message) << c.name;
    }
    // received() joins the thread first, so accepted() is read after the accept time has passed
    // and a late connection cannot be missed.
    EXPECT_EQ(server.received(), "") << c.name;
    EXPECT_FALSE(server.accepted()) << c.name;
  }
}

TEST(HttpClientTest, ConnectionFailuresThrow) {
  int freePort;
  {
    // Borrows a free port and gives it up at the end of the block, so the request below finds no
    // listener there.
    Quarn::NetHost probe;
    probe.port = 0;
    ASSERT_TRUE(probe.start(nullptr));
    freePort = probe.boundPort();
  }
  HTTPRequestHeaders req;
  req.SetFullURL(url(freePort, "/"));
  HTTPRequestContent form;
  try {
    NetClient::Request(nullptr, nullptr, req, form);
    ADD_FAILURE() << "no exception";
  } catch (const Quarn::osExcept& e) {
    EXPECT_STREQ(e.message(), "connect()");
    EXPECT_EQ(e.code(), ECONNREFUSED);
  }
  // Names under .invalid are reserved and never resolve, so this fails in the lookup; only the
  // exception's type is checked.
  HTTPRequestHeaders bad;
  bad.SetFullURL("http://no-such-host.invalid/");
  EXPECT_THROW(NetClient::Request(nullptr, nullptr, bad, form), Quarn::osExcept);
}

TEST(NetHostTest, ListensOnLoopbackUnlessToldOtherwise) {
  Quarn::NetHost host;
  host.port = 0;
  ASSERT_TRUE(host.start(nullptr));
  sockaddr_in addr{};
  socklen_t len = sizeof addr;
  ASSERT_EQ(getsockname(host.socket, reinterpret_cast<sockaddr*>(&addr), &len), 0);
  // The socket address is in network byte order and INADDR_LOOPBACK in host order, so one side
  // must be converted.
  EXPECT_EQ(ntohl(addr.sin_addr.s_addr), INADDR_LOOPBACK);
  int fd = -1;
  EXPECT_FALSE(host.ask_connect(&fd, nullptr));  // non-blocking, nobody waiting

  Quarn::NetHost any;
  any.port = 0;
  any.bindAddress = "0.0.0.0";
  ASSERT_TRUE(any.start(nullptr));
  // getsockname() overwrites len with the size it stored, so it is set again before reuse.
  len = sizeof addr;
  ASSERT_EQ(getsockname(any.socket, reinterpret_cast<sockaddr*>(&addr), &len), 0);
  EXPECT_EQ(addr.sin_addr.s_addr, htonl(INADDR_ANY));

  Quarn::NetHost wrong;
  wrong.bindAddress = "not an address";
  EXPECT_FALSE(wrong.start(nullptr));

  // The suffix makes this an exact match for a numeric parameter; a plain 0 is also a null pointer
  // constant.
  EXPECT_TRUE(NetClient::IsNetAvailable(0ul));
  EXPECT_TRUE(NetClient::IsNetAvailable("127.0.0.1"));
  EXPECT_FALSE(NetClient::IsNetAvailable(""));
}

}  // namespace
