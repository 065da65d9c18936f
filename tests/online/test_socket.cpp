// The TCP socket and its stream: connecting, the per-byte wait, a peer that
// closes or stalls, the packet on the wire.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "lobby_fixture.h"
#include "online/net/socket.h"
#include "rules/data/packet.h"

using namespace Windows;

namespace {

// A listening socket on 127.0.0.1 and a client connected to it.
struct Pair {
  XSocket listener;
  XSocket client;
  XSocket server;
  // Port 0 lets the system pick a free port, which GetPort then tells the client. Connecting
  // before Accept works in one thread because the system completes the connection in the listen
  // queue. The chain stops at the first step that fails.
  bool Open() {
    return listener.Bind(0, "127.0.0.1") && listener.Listen() &&
           client.Connect("127.0.0.1", listener.GetPort()) && listener.Accept(&server);
  }
};

// A failed read gives an empty vector, so a comparison fails clearly instead of showing
// half-filled bytes.
std::vector<BYTE> ReadAll(XSocket& s, int size) {
  std::vector<BYTE> b(static_cast<size_t>(size));
  if (!s.Read(b.data(), size, 0)) b.clear();
  return b;
}

TEST(Socket, ThePacketOfRequest55IsTheDocumentedThirtyTwoBytes) {
  Pair p;
  ASSERT_TRUE(p.Open());
  XSocketStream stream(&p.client, false);
  XPacket request;
  request.PackInt(55);
  request.PackInt(0);
  ASSERT_EQ(request.PackToStream(&stream), 1);
  // The item count 2 comes first, then type, size and value for each item, and a zero word at the
  // end: 4 + 2 * 12 + 4 = 32 bytes. 0x37 is 55.
  const std::vector<BYTE> expected = {2, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0x37, 0, 0, 0,
                                      0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0,    0, 0, 0};
  EXPECT_EQ(ReadAll(p.server, 32), expected);
  XPacket text;
  text.PackText("abc");
  ASSERT_EQ(text.PackToStream(&stream), 1);
  // A text has type 1 and its size counts the terminator, so "abc" takes 4 bytes and the packet 4
  // + 12 + 4 = 20.
  const std::vector<BYTE> item = {1, 0, 0, 0, 1, 0, 0, 0, 4, 0, 0, 0, 'a', 'b', 'c', 0, 0, 0, 0, 0};
  EXPECT_EQ(ReadAll(p.server, 20), item);
  // The packet reads back whole on the other side, also an empty data item.
  XPacket empty;
  // An item without bytes must still take its place in the packet, or the number after it would be
  // read as part of it.
  empty.PackData(PT_DATA, nullptr, 0);
  empty.PackInt(9);
  ASSERT_EQ(empty.PackToStream(&stream), 1);
  XSocketStream back(&p.server, false);
  XPacket got;
  ASSERT_EQ(got.UnpackFromStream(&back), 1);
  ASSERT_EQ(got.GetCount(), 2);
  EXPECT_EQ(got.Items().front().size(), 0);
}

TEST(Socket, ConnectFailuresLeaveNoDescriptor) {
  XSocket s;
  EXPECT_EQ(s.Connect("no-such-host.invalid", 6005), 0);
  EXPECT_EQ(s.Descriptor(), -1);
  int port = 0;
  {
    // Binding and closing again yields a port number that was free a moment ago and has no
    // listener.
    XSocket gone;
    ASSERT_TRUE(gone.Bind(0, "127.0.0.1"));
    port = gone.GetPort();
  }
  EXPECT_EQ(s.Connect("127.0.0.1", port), 0);  // nothing listens there
  EXPECT_EQ(s.LastError(), ECONNREFUSED);
  EXPECT_EQ(s.Descriptor(), -1);
  EXPECT_EQ(XSocketStream::Create("127.0.0.1", port), nullptr);
  EXPECT_EQ(s.Connect("127.0.0.1", 0), 0);
  EXPECT_EQ(s.Connect("", 6005), 0);
}

TEST(Socket, AConnectNobodyAnswersEndsAfterTheConnectWait) {
  onlinetest::SilentPort silent;
  ASSERT_TRUE(silent.Open());
  onlinetest::ScopedConnectTimeout wait(100);
  XSocket s;
  EXPECT_EQ(s.Connect("127.0.0.1", silent.Port()), 0);
  EXPECT_EQ(s.LastError(), ETIMEDOUT);
  EXPECT_EQ(s.Descriptor(), -1);
  // A connection that is answered blocks again for reads and writes.
  Pair p;
  ASSERT_TRUE(p.Open());
  EXPECT_EQ(p.client.LastError(), 0);
  // A socket left in non-blocking mode would make reads and writes fail whenever they had to wait.
  EXPECT_EQ(fcntl(p.client.Descriptor(), F_GETFL) & O_NONBLOCK, 0);
}

TEST(Socket, APeerThatClosesMidPacketEndsTheReadAtOnce) {
  // With a wait of a minute, a read that missed the close and ran into the timeout would be
  // noticed by the delay.
  onlinetest::ScopedByteTimeout wait(60 * 1000);
  Pair p;
  ASSERT_TRUE(p.Open());
  const BYTE half[2] = {1, 2};
  ASSERT_EQ(p.server.Write(half, 2, 0), 2);
  p.server.Disconnect();
  BYTE b[4];
  // Read is all or nothing: two of the four bytes did arrive, yet the result is 0.
  EXPECT_EQ(p.client.Read(b, 4, 0), 0);
  // A broken stream keeps failing.
  XSocketStream stream(&p.client, false);
  EXPECT_EQ(stream.Read(b, 1), 0);
}

TEST(Socket, ASilentPeerEndsTheReadAfterThePerByteWait) {
  onlinetest::ScopedByteTimeout wait(50);
  Pair p;
  ASSERT_TRUE(p.Open());
  BYTE b[1];
  EXPECT_EQ(p.client.Read(b, 1, 0), 0);
  // The stream's Size and CopyTo keep the plain stream's answers.
  XSocketStream stream(&p.client, false);
  EXPECT_EQ(stream.Size(), 0);
  EXPECT_EQ(stream.Seek(0, XSEEK_BEGIN), 0);
}

TEST(Socket, SelectTellsWhetherDataWaitsWithoutWaiting) {
  Pair p;
  ASSERT_TRUE(p.Open());
  EXPECT_EQ(p.client.Select(), 0);
  const BYTE one = 7;
  ASSERT_EQ(p.server.Write(&one, 1, 0), 1);
  // Select does not wait, so the test first lets poll wait up to five seconds for the byte to get
  // through.
  pollfd fd{p.client.Descriptor(), POLLIN, 0};
  ASSERT_EQ(poll(&fd, 1, 5000), 1);  // the byte has arrived
  EXPECT_GT(p.client.Select(), 0);
  BYTE b = 0;
  ASSERT_EQ(p.client.Read(&b, 1, 0), 1);
  EXPECT_EQ(b, 7);
  EXPECT_EQ(p.client.Select(), 0);
}

TEST(Socket, DisconnectClosesOnceAndDeletingAStreamClosesItsSocket) {
  Pair p;
  ASSERT_TRUE(p.Open());
  // The number is kept because Descriptor() turns to -1; fcntl then fails on it, which shows that
  // the descriptor was really closed. The second Disconnect has to be harmless, since the system
  // may have given the number to another file by then.
  const int fd = p.client.Descriptor();
  p.client.Disconnect();
  EXPECT_EQ(p.client.Descriptor(), -1);
  EXPECT_EQ(fcntl(fd, F_GETFD), -1);
  p.client.Disconnect();

  XSocketStream* created = XSocketStream::Create("127.0.0.1", p.listener.GetPort());
  ASSERT_NE(created, nullptr);
  const int owned = created->Socket()->Descriptor();
  XSocket accepted;
  ASSERT_TRUE(p.listener.Accept(&accepted));
  // The address is in network byte order, hence htonl.
  EXPECT_EQ(accepted.GetIP(), htonl(INADDR_LOOPBACK));
  delete created;
  EXPECT_EQ(fcntl(owned, F_GETFD), -1);
  BYTE b;
  EXPECT_EQ(accepted.Read(&b, 1, 0), 0);  // the peer sees the close
}

TEST(Socket, ReadPrintsTheExpectedSize) {
  Pair p;
  ASSERT_TRUE(p.Open());
  const BYTE bytes[3] = {1, 2, 3};
  ASSERT_EQ(p.server.Write(bytes, 3, 0), 3);
  testing::internal::CaptureStdout();
  BYTE b[3];
  // The result is kept and checked only after the capture has ended, so that a failure message is
  // not swallowed by it.
  const int ok = p.client.Read(b, 3, 0);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(out, "XSocket::Read expecting size 3\n");
}

}  // namespace
