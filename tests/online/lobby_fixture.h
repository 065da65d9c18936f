// A loopback lobby server started in-process on 127.0.0.1 with a port the
// system picks, and a client that logs in to it; short per-byte waits.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "lib/lobbyserver.h"
#include "online/base/hooks.h"
#include "online/base/session.h"
#include "online/net/protocol.h"
#include "online/net/socket.h"
#include "platform/settings/profile.h"
#include "store_fixture.h"

namespace onlinetest {

inline constexpr const char* kLobbySeed =
    "account alice secret1 score=1200 rank=3 wins=4 losses=2 country=Norway\n"
    "account bob secret2 score=900\n"
    "service admin servicepw\n"
    "game 7 player1=alice player2=bob scenario=duel turns1=2 turns2=1\n";

// Sets the per-byte wait of every socket while it lives.
class ScopedByteTimeout {
 public:
  explicit ScopedByteTimeout(int ms) : mOld(Windows::XSocket::SetByteTimeout(ms)) {}
  ~ScopedByteTimeout() { Windows::XSocket::SetByteTimeout(mOld); }

 private:
  int mOld;
};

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
  bool Serve(Tools::LobbyServer::Options options = {}, const char* extraSeed = "") {
    if (!StartLobby(options, (std::string(kLobbySeed) + extraSeed).c_str())) return false;
    using Windows::enVelkorProfile;
    enVelkorProfile::WriteString("network", "battlenet", "127.0.0.1");
    enVelkorProfile::WriteInt("network", "battlenet_port", static_cast<unsigned>(mServer.Port()));
    enVelkorProfile::WriteString("network", "service_login", "admin");
    enVelkorProfile::WriteString("network", "service_password", "servicepw");
    return true;
  }

  ScopedByteTimeout mWait{5000};
  std::optional<Windows::Online::ScopedOnlineHooks> mHooks;
};

}  // namespace onlinetest
