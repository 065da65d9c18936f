// A loopback lobby server started in-process on 127.0.0.1 with a port the
// system picks, and a client that logs in to it; short per-byte waits.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "lib/lobbyserver.h"
#include "online/net/protocol.h"
#include "online/net/socket.h"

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

}  // namespace onlinetest
