// The TCP socket and the socket stream.
#include "online/net/socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace Windows {

namespace {

// Both waits are shared by every socket in the process and atomic, so a test can change them while
// another thread reads; a poll already under way keeps the wait it started with.
std::atomic<int> gByteTimeoutMs{XSocket::DEFAULT_BYTE_TIMEOUT_MS};
std::atomic<int> gConnectTimeoutMs{XSocket::DEFAULT_CONNECT_TIMEOUT_MS};

// The first IPv4 address of host: dotted form first, else a name lookup.
bool ResolveIPv4(const char* host, in_addr* out) {
  if (!host || !host[0]) return false;
  if (inet_pton(AF_INET, host, out) == 1) return true;
  addrinfo hints{};
  // Limiting the lookup to AF_INET is what makes the cast of ai_addr to sockaddr_in below valid.
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host, nullptr, &hints, &found) != 0 || !found) return false;
  *out = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
  // The address has been copied out by now, because the whole result list is gone after this call.
  freeaddrinfo(found);
  return true;
}

}  // namespace

int XSocket::SetByteTimeout(int milliseconds) {
  // Zero or a negative value restores the default; a negative one passed on to poll would wait
  // forever.
  return gByteTimeoutMs.exchange(milliseconds > 0 ? milliseconds : DEFAULT_BYTE_TIMEOUT_MS);
}

int XSocket::ByteTimeout() {
  return gByteTimeoutMs.load();
}

int XSocket::SetConnectTimeout(int milliseconds) {
  // Falls back to the default like the byte wait; a stored 0 would make FinishConnect give
  // ETIMEDOUT before its first poll.
  return gConnectTimeoutMs.exchange(milliseconds > 0 ? milliseconds : DEFAULT_CONNECT_TIMEOUT_MS);
}

int XSocket::ConnectTimeout() {
  return gConnectTimeoutMs.load();
}

XSocket::~XSocket() {
  Disconnect();
}

int XSocket::Bind(int port, const char* address) {
  Disconnect();
  sockaddr_in where{};
  where.sin_family = AF_INET;
  where.sin_port = htons(static_cast<uint16_t>(port));
  where.sin_addr.s_addr = htonl(INADDR_ANY);
  // Without an address INADDR_ANY stands. A host name is refused here, before a descriptor exists
  // that would need closing.
  if (address && inet_pton(AF_INET, address, &where.sin_addr) != 1) return 0;
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return 0;
  const int on = 1;
  // Has to come before bind. It lets a restarted listener take a port whose old connections are
  // still in TIME_WAIT.
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
  if (bind(fd, reinterpret_cast<sockaddr*>(&where), sizeof(where)) != 0) {
    close(fd);
    return 0;
  }
  mAddress = where;
  // Stored only once bound, so a failed Bind leaves the socket at -1. The release pairs with the
  // acquire in Descriptor: a thread that sees fd also sees mAddress.
  mSocket.store(fd, std::memory_order_release);
  return 1;
}

int XSocket::Listen() {
  const int fd = Descriptor();
  return fd >= 0 && listen(fd, 32) == 0 ? 1 : 0;
}

int XSocket::Accept(XSocket* other) {
  const int fd = Descriptor();
  if (fd < 0 || !other) return 0;
  sockaddr_in peer{};
  socklen_t length = sizeof(peer);
  int client = -1;
  do {
    client = accept4(fd, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
  } while (client < 0 && errno == EINTR);
  if (client < 0) return 0;
  // The old connection of other is dropped only after a client was accepted, so a failed Accept
  // leaves it untouched.
  other->Disconnect();
  other->mAddress = peer;
  other->mSocket.store(client, std::memory_order_release);
  return 1;
}

int XSocket::GetPort() const {
  const int fd = Descriptor();
  if (fd < 0) return 0;
  sockaddr_in where{};
  socklen_t length = sizeof(where);
  // Asks the system rather than mAddress, which still holds port 0 when Bind let the system pick
  // one.
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&where), &length) != 0) return 0;
  return ntohs(where.sin_port);
}

int XSocket::Connect(const char* host, int port) {
  Disconnect();
  // The reason is set ahead of each check so that the early returns carry it: EINVAL for a port
  // such as 0 or 65536, EHOSTUNREACH when the host gives no address.
  mLastError = EINVAL;
  if (port <= 0 || port > 65535) return 0;
  sockaddr_in where{};
  where.sin_family = AF_INET;
  where.sin_port = htons(static_cast<uint16_t>(port));
  mLastError = EHOSTUNREACH;
  if (!ResolveIPv4(host, &where.sin_addr)) return 0;
  // Non-blocking, so connect returns at once with EINPROGRESS and FinishConnect can limit the wait
  // itself.
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    mLastError = errno;
    return 0;
  }
  // Stored before the shut flag is read: a Shutdown from now on reaches fd.
  mSocket.store(fd, std::memory_order_seq_cst);
  // Stays the result when the socket was already shut down and connect is skipped.
  int error = ECANCELED;
  if (!mShut.load(std::memory_order_seq_cst)) {
    error = connect(fd, reinterpret_cast<sockaddr*>(&where), sizeof(where)) == 0 ? 0 : errno;
    if (error == EINPROGRESS || error == EINTR) error = FinishConnect(fd);
  }
  // Reads and writes block again; Read waits with poll.
  if (!error && fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) error = errno;
  mLastError = error;
  if (error) {
    // Disconnect does not touch mLastError, so the reason outlives the closed descriptor.
    Disconnect();
    return 0;
  }
  mAddress = where;
  return 1;
}

int XSocket::FinishConnect(int fd) {
  // The deadline is fixed once, so polls repeated after a signal cannot stretch the wait; the
  // steady clock ignores changes to the system time.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ConnectTimeout());
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          end - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) return ETIMEDOUT;
    pollfd p{fd, POLLOUT, 0};
    const int ready = poll(&p, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return errno;
    if (ready == 0) return ETIMEDOUT;
    // Shutdown wakes the wait; the socket may then look writable.
    if (mShut.load()) return ECANCELED;
    // Writable only means the attempt has ended; SO_ERROR tells how, for example ECONNREFUSED when
    // nothing listens on the port.
    int error = 0;
    socklen_t length = sizeof(error);
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return errno;
    if (error) return error;
    return (p.revents & (POLLHUP | POLLERR)) ? ECONNABORTED : 0;
  }
}

void XSocket::Disconnect() {
  std::lock_guard<std::mutex> lock(mCloseLock);
  // The exchange hands the descriptor to one caller only. Closing the number twice could close an
  // unrelated file that had been given it since.
  const int fd = mSocket.exchange(-1, std::memory_order_seq_cst);
  if (fd >= 0) close(fd);
  // Bytes left over from the old connection must not be read as the start of the next one.
  mBufferStart = mBufferEnd = 0;
}

void XSocket::Shutdown() {
  // Connect stores its descriptor and then reads the flag; here the flag is stored and then the
  // descriptor read. In the single order that seq_cst gives, at least one side sees the other, so
  // a shutdown cannot slip between them.
  mShut.store(true, std::memory_order_seq_cst);
  std::lock_guard<std::mutex> lock(mCloseLock);
  const int fd = mSocket.load(std::memory_order_seq_cst);
  if (fd >= 0) shutdown(fd, SHUT_RDWR);
}

int XSocket::Write(const void* buffer, int length, int flags) {
  const int fd = Descriptor();
  if (fd < 0 || length < 0) return -1;
  const char* p = static_cast<const char*>(buffer);
  int sent = 0;
  while (sent < length) {
    // A send may take only part: of 1000 bytes 600 may go first, then 400 from p + 600.
    // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE, which by
    // default ends the process.
    const ssize_t n = send(fd, p + sent, static_cast<size_t>(length - sent), flags | MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return -1;
    sent += static_cast<int>(n);
  }
  return sent;
}

bool XSocket::WaitReadable() {
  const int fd = Descriptor();
  if (fd < 0) return false;
  pollfd p{fd, POLLIN, 0};
  int ready = 0;
  do {
    ready = poll(&p, 1, ByteTimeout());
  } while (ready < 0 && errno == EINTR);
  // A hang-up or socket error also counts as ready; the recv in Read then finds out which it was.
  return ready > 0;
}

int XSocket::Read(void* buffer, int size, int flags) {
  if (flags == 0)
    std::printf("XSocket::Read expecting size %d\n", size);
  else
    std::printf("XSocket::Read got flags: %d, expecting size %d\n", flags, size);
  std::fflush(stdout);
  if (size <= 0 || !buffer) return 0;
  BYTE* out = static_cast<BYTE*>(buffer);
  int done = 0;
  while (done < size) {
    // Serves buffered bytes first. If 10 bytes arrive for a request of 4, take is cut from 10 to 4
    // and mBufferStart becomes 4; a following Read of 6 is then met without waiting.
    if (flags == 0 && mBufferStart < mBufferEnd) {
      int take = mBufferEnd - mBufferStart;
      if (take > size - done) take = size - done;
      std::memcpy(out + done, mBuffer + mBufferStart, static_cast<size_t>(take));
      mBufferStart += take;
      done += take;
      continue;
    }
    // Every byte has the whole wait to arrive.
    if (!WaitReadable()) return 0;
    // Fetched again after the wait, as another thread may have disconnected meanwhile.
    const int fd = Descriptor();
    if (fd < 0) return 0;
    ssize_t n = 0;
    if (flags == 0) {
      // Reached only when the buffer is used up, so refilling from its start loses nothing.
      n = recv(fd, mBuffer, sizeof(mBuffer), 0);
      if (n > 0) {
        mBufferStart = 0;
        mBufferEnd = static_cast<int>(n);
      }
    } else {
      n = recv(fd, out + done, 1, flags);
      if (n > 0) ++done;
    }
    if (n < 0 && errno == EINTR) continue;
    // A result of 0 is the peer's orderly close. Bytes already copied stay in the caller's buffer
    // although the call fails.
    if (n <= 0) return 0;
  }
  return 1;
}

int XSocket::Select() {
  // Bytes Read has already fetched no longer show up in poll, so they are checked first.
  if (mBufferStart < mBufferEnd) return 1;
  const int fd = Descriptor();
  if (fd < 0) return -1;
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, 0);
}

XSocketStream* XSocketStream::Create(const char* host, int port) {
  auto* socket = new XSocket;
  if (!socket->Connect(host, port)) {
    delete socket;
    return nullptr;
  }
  return new XSocketStream(socket, true);
}

XSocketStream::~XSocketStream() {
  // Deleting an owned socket also disconnects it. A borrowed one is only disconnected, and its
  // object stays with whoever made it.
  if (mOwnsSocket)
    delete mSocket;
  else if (mSocket)
    mSocket->Disconnect();
}

int XSocketStream::Write(const void* data, int size) {
  if (!mSocket || size < 0) return 0;
  // Answered here so that an empty write succeeds even on a disconnected socket, where
  // XSocket::Write gives -1.
  if (size == 0) return 1;
  return mSocket->Write(data, size, 0) == size ? 1 : 0;
}

int XSocketStream::Read(void* data, int size) {
  return mSocket ? mSocket->Read(data, size, 0) : 0;
}

}  // namespace Windows
