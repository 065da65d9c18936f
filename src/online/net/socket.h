// A thin IPv4 TCP socket over POSIX sockets, and the stream that makes a
// connected socket usable wherever an XStream is (the lobby packets).
#pragma once

#include <netinet/in.h>

#include <atomic>
#include <cstdint>
#include <mutex>

#include "rules/data/stream.h"

namespace Windows {

class XSocket {
 public:
  // How long Read waits for each byte: 180 s unless a test sets another.
  static constexpr int DEFAULT_BYTE_TIMEOUT_MS = 180 * 1000;
  // Sets the per-byte wait of every socket; returns the one it replaced.
  static int SetByteTimeout(int milliseconds);
  static int ByteTimeout();
  // How long Connect waits for the peer to answer: 30 s unless a test sets
  // another; returns the one it replaced.
  static constexpr int DEFAULT_CONNECT_TIMEOUT_MS = 30 * 1000;
  static int SetConnectTimeout(int milliseconds);
  static int ConnectTimeout();

  XSocket() = default;
  ~XSocket();
  XSocket(const XSocket&) = delete;
  XSocket& operator=(const XSocket&) = delete;

  // Creates a stream socket bound to the port (0: one the system picks) on
  // every local address, or on `address` (dotted IPv4) when given; 1 or 0.
  int Bind(int port, const char* address = nullptr);
  // 1 when listening with a backlog of 32.
  int Listen();
  // Accepts one connection into other (descriptor and peer address); 0 on
  // failure, also when the socket was shut down meanwhile.
  int Accept(XSocket* other);
  // The IPv4 address word of the address Accept filled (network order).
  uint32_t GetIP() const { return mAddress.sin_addr.s_addr; }
  // The local port of a bound socket; 0 when unknown.
  int GetPort() const;
  // Connects to host (dotted IPv4 or a name, looked up) and port, waiting
  // at most the connect wait; 1 or 0. After a failure the descriptor is -1
  // and LastError() tells why.
  int Connect(const char* host, int port);
  // The errno of the last failed Connect (ETIMEDOUT when the peer never
  // answered, ECANCELED after Shutdown); 0 after a good one.
  int LastError() const { return mLastError; }
  // Closes the descriptor once; a second call does nothing.
  void Disconnect();
  // Wakes every wait on the socket from another thread (a connect, reads
  // and Accept then fail); the descriptor stays open until Disconnect. A
  // socket once shut down connects no more.
  void Shutdown();
  // Sends all length bytes (MSG_NOSIGNAL added), looping on short sends;
  // the bytes sent, or -1 when sending failed.
  int Write(const void* buffer, int length, int flags);
  // 1 when exactly size bytes arrived, each within the per-byte wait; 0 when
  // the wait runs out, the peer closes or receiving fails.
  int Read(void* buffer, int size, int flags);
  // Positive when data can be read now; never waits.
  int Select();
  int Descriptor() const { return mSocket.load(std::memory_order_acquire); }

 private:
  // Waits up to the per-byte wait for readable data; false on time-out,
  // error or shutdown.
  bool WaitReadable();
  // Waits until a non-blocking connect on fd has ended; 0 or an errno.
  int FinishConnect(int fd);

  std::atomic<int32_t> mSocket{-1};
  std::atomic<bool> mShut{false};
  // Keeps Shutdown off a descriptor that Disconnect is closing.
  std::mutex mCloseLock;
  int mLastError = 0;
  sockaddr_in mAddress{};
  // Bytes received ahead of the reader's request (flags 0 only).
  BYTE mBuffer[4096] = {};
  int mBufferStart = 0;
  int mBufferEnd = 0;
};

class XSocketStream : public XStream {
 public:
  // A stream owning a newly connected socket; null when Connect fails.
  static XSocketStream* Create(const char* host, int port);

  XSocketStream(XSocket* socket, bool ownsSocket) : mSocket(socket), mOwnsSocket(ownsSocket) {}
  ~XSocketStream() override;
  XSocketStream(const XSocketStream&) = delete;
  XSocketStream& operator=(const XSocketStream&) = delete;

  // 1 when all bytes were sent (flags 0), else 0.
  int Write(const void* data, int size) override;
  // 1 when all bytes arrived, else 0.
  int Read(void* data, int size) override;
  int Seek(long offset, SEEK_MODE origin) override { return 0; }
  int Flush() override { return 0; }

  XSocket* Socket() { return mSocket; }

 private:
  XSocket* mSocket = nullptr;
  int32_t mOwnsSocket = 0;
};

}  // namespace Windows
