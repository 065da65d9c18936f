// A loopback lobby server started in-process on 127.0.0.1 with a port the
// system picks, and a client that logs in to it; short per-byte waits.
#pragma once

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "lib/lobbyserver.h"
#include "online/base/hooks.h"
#include "online/base/session.h"
#include "online/net/protocol.h"
#include "online/net/socket.h"
#include "online/store/clientstorage.h"
#include "platform/settings/profile.h"
#include "store_fixture.h"

namespace onlinetest {

inline constexpr const char* kLobbySeed =
    "account alice secret1 score=1200 rank=3 wins=4 losses=2 country=Norway\n"
    "account bob secret2 score=900\n"
    "service admin servicepw\n"
    "game 7 player1=alice player2=bob scenario=duel turns1=2 turns2=1\n";

// Every text of the connection log is its key, so that the log shows which
// lines were written.
inline void ConnectionTextsAreTheirKeys() {
  for (const char* key : {"nc_010", "nc_011", "nc_012", "nc_012b", "nc_013", "nc_014", "nc_015",
                          "nc_016", "nc_030", "nc_031", "nc_032"})
    Texts()[key] = key;
}

// The stored challenge with the id; a clean record when there is none.
inline Windows::CHALLENGE3_RECORD StoredChallenge(uint32_t id) {
  myList<Windows::CHALLENGE3_RECORD> list;
  Windows::Online::XClientStorage::RestoreChallengeList(list);
  for (const auto& c : list)
    if (c.challenge_id == id) return c;
  return {};
}

// Sets one of the sockets' waits (through its setter) while it lives.
template <int (*Set)(int)>
class ScopedWait {
 public:
  explicit ScopedWait(int ms) : mOld(Set(ms)) {}
  ~ScopedWait() { Set(mOld); }
  ScopedWait(const ScopedWait&) = delete;
  ScopedWait& operator=(const ScopedWait&) = delete;

 private:
  int mOld;
};
// The per-byte wait and the connect wait of every socket.
using ScopedByteTimeout = ScopedWait<&Windows::XSocket::SetByteTimeout>;
using ScopedConnectTimeout = ScopedWait<&Windows::XSocket::SetConnectTimeout>;

// A port on 127.0.0.1 that never answers a connect: a listener whose queue
// (of one) is full with a connection it never accepts, so that the system
// drops every further attempt unanswered.
class SilentPort {
 public:
  bool Open() {
    return mListener.Bind(0, "127.0.0.1") && listen(mListener.Descriptor(), 0) == 0 &&
           mHeld.Connect("127.0.0.1", mListener.GetPort());
  }
  int Port() const { return mListener.GetPort(); }

 private:
  Windows::XSocket mListener;
  Windows::XSocket mHeld;
};

// A client stream over a plain socket that sends a packet in one write and
// reads replies in bulk: the game's socket reads byte by byte, too slowly
// for many thousands of connections. Each read waits at most ten seconds.
class BulkStream : public Windows::XStream {
 public:
  explicit BulkStream(int fd) : mFd(fd) {
    const timeval wait{10, 0};
    setsockopt(mFd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));
  }
  int Write(const void* data, int size) override {
    mOut.append(static_cast<const char*>(data), static_cast<size_t>(size));
    return 1;
  }
  int Read(void* data, int size) override {
    if (!SendOut()) return 0;
    char* out = static_cast<char*>(data);
    while (size > 0) {
      if (mAt == mIn.size()) {
        mIn.resize(4096);
        mAt = 0;
        const ssize_t n = recv(mFd, mIn.data(), mIn.size(), 0);
        mIn.resize(n > 0 ? static_cast<size_t>(n) : 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return 0;
      }
      const size_t take = std::min(static_cast<size_t>(size), mIn.size() - mAt);
      std::memcpy(out, mIn.data() + mAt, take);
      mAt += take;
      out += take;
      size -= static_cast<int>(take);
    }
    return 1;
  }
  int Seek(long, Windows::SEEK_MODE) override { return 0; }
  int Flush() override { return SendOut() ? 1 : 0; }

 private:
  bool SendOut() {
    size_t sent = 0;
    while (sent < mOut.size()) {
      const ssize_t n = send(mFd, mOut.data() + sent, mOut.size() - sent, MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      sent += static_cast<size_t>(n);
    }
    mOut.clear();
    return true;
  }
  int mFd;
  std::string mOut, mIn;
  size_t mAt = 0;
};

// One short connection: log in, send one request of ints, read its reply
// and close at once (a reset, so that no closed connection lingers and the
// ports last for any number of them). 1 when the reply came with status 0.
inline int ShortConnection(int port, const char* alias, const char* password,
                           std::initializer_list<int32_t> request) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return 0;
  sockaddr_in where{};
  where.sin_family = AF_INET;
  where.sin_port = htons(static_cast<uint16_t>(port));
  where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int ok = connect(fd, reinterpret_cast<sockaddr*>(&where), sizeof(where)) == 0;
  if (ok) {
    BulkStream s(fd);
    Windows::XPacket login, loginReply, call, reply;
    Windows::Online::BuildLogin(login, alias, password, 0);
    for (int32_t v : request) call.PackInt(v);
    ok = Windows::Online::Exchange(s, login, loginReply) &&
         Windows::Online::Exchange(s, call, reply);
  }
  const linger reset{1, 0};
  setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof(reset));
  close(fd);
  return ok;
}

// `clients` threads at once, each making `each` short connections as carol
// (password "secret3"), asking 63 and 55 in turn; how many succeeded.
inline int ShortConnections(int port, int clients, int each) {
  std::atomic<int> good{0};
  std::vector<std::thread> threads;
  for (int c = 0; c < clients; ++c)
    threads.emplace_back([&] {
      for (int i = 0; i < each; ++i)
        good += ShortConnection(
            port, "carol", "secret3",
            {i % 2 ? Windows::Online::REQ_PLAYERS : Windows::Online::REQ_ACCOUNT_STATE, 0});
    });
  for (auto& t : threads) t.join();
  return good;
}

class LobbyServerTest {
 public:
  // Starts the server; false (with a test failure) when it cannot.
  bool StartLobby(Tools::LobbyServer::Options options = {}, const char* seed = kLobbySeed) {
    std::string error;
    EXPECT_TRUE(mServer.LoadSeed(seed, &error)) << error;
    options.lifetimeMs = 60 * 1000;
    EXPECT_TRUE(mServer.Start(options, &error)) << error;
    return mServer.Port() > 0;
  }
  // Starts the server and leads the "network" settings to it.
  bool Serve(Tools::LobbyServer::Options options = {}, const char* extraSeed = "") {
    return StartLobby(options, (std::string(kLobbySeed) + extraSeed).c_str()) &&
           PointSettingsAt(mServer.Port());
  }
  // The settings that lead the connection to a lobby on 127.0.0.1.
  static bool PointSettingsAt(int port) {
    using Windows::enVelkorProfile;
    enVelkorProfile::WriteString("network", "battlenet", "127.0.0.1");
    enVelkorProfile::WriteInt("network", "battlenet_port", static_cast<unsigned>(port));
    enVelkorProfile::WriteString("network", "service_login", "admin");
    enVelkorProfile::WriteString("network", "service_password", "servicepw");
    return true;
  }
  // A connected stream that has logged in as alias; null when the login failed.
  std::unique_ptr<Windows::XSocketStream> Login(const char* alias, const char* password,
                                                std::string* error = nullptr) {
    std::unique_ptr<Windows::XSocketStream> s(
        Windows::XSocketStream::Create("127.0.0.1", mServer.Port()));
    if (!s) return nullptr;
    Windows::XPacket login, reply;
    Windows::Online::BuildLogin(login, alias, password, 0);
    if (!Windows::Online::Exchange(*s, login, reply)) {
      if (error) *error = Windows::Online::ReplyErrorText(reply);
      return nullptr;
    }
    return s;
  }

  Tools::LobbyServer mServer;
};

// The store of "alice" (password "secret1"), the text table of Texts(), and
// the settings that lead the connection to the loopback server.
class LobbyClientTest : public StoreTest, public LobbyServerTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    mHooks.emplace(Windows::Online::OnlineHooks{.textLookup = &FakeText});
    Windows::Online::SetCurrentPassword("secret1");
  }
  void TearDown() override {
    Windows::Online::SetCurrentPassword(nullptr);
    mHooks.reset();
    StoreTest::TearDown();
  }

  ScopedByteTimeout mWait{5000};
  std::optional<Windows::Online::ScopedOnlineHooks> mHooks;
};

}  // namespace onlinetest
