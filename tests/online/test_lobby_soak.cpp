// The loopback lobby through 100,000 short connections: its threads and
// memory mappings stay flat and it keeps everything it held.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "lobby_fixture.h"
#include "online/net/protocol.h"

namespace {

// The process's memory mappings: each thread kept keeps its stack mapped.
int Mappings() {
  std::ifstream maps("/proc/self/maps");
  int n = 0;
  for (std::string line; std::getline(maps, line);) ++n;
  return n;
}

class LobbySoak : public ::testing::Test, public onlinetest::LobbyServerTest {};

TEST_F(LobbySoak, AHundredThousandShortConnectionsLeaveItFlatAndWhole) {
  using namespace Windows::Online;
  Tools::LobbyServer::Options options;
  options.verbose = false;
  options.lifetimeMs = 30 * 60 * 1000;  // the fixture's minute is too short here
  std::string error;
  ASSERT_TRUE(mServer.LoadSeed(
      std::string(onlinetest::kLobbySeed) + "account carol secret3\nturn bob 7 0102\n", &error));
  ASSERT_TRUE(mServer.Start(options, &error)) << error;
  // A server that stops answering fails a connection in seconds, not minutes.
  onlinetest::ScopedByteTimeout wait(10000);
  const int before = Mappings();
  constexpr int kClients = 8, kEach = 12500;
  EXPECT_EQ(onlinetest::ShortConnections(mServer.Port(), kClients, kEach), kClients * kEach);
  ASSERT_TRUE(mServer.WaitClosedConnections(kClients * kEach, 60000));
  EXPECT_TRUE(mServer.WaitForHandlerThreads(0, 60000)) << mServer.HandlerThreads();
  EXPECT_LE(mServer.PeakConnections(), options.maxConnections);
  // A kept thread keeps two mappings: 100,000 of them would show plainly.
  EXPECT_LT(Mappings() - before, 500);

  Tools::LobbyServer::Account a;
  for (const char* alias : {"alice", "bob", "carol", "admin"})
    EXPECT_TRUE(mServer.GetAccount(alias, &a)) << alias;
  Windows::GAME_RECORD g;
  ASSERT_TRUE(mServer.GetGame(7, &g));
  EXPECT_EQ(g.turns1, 2);
  auto bob = Login("bob", "secret2");
  ASSERT_TRUE(bob);
  Windows::XPacket request, reply;
  request.PackInt(REQ_FETCH_TURNS);
  TurnReply t;
  ASSERT_EQ(Exchange(*bob, request, reply), 1);
  ASSERT_EQ(ReadTurnReply(reply, t), 1);
  EXPECT_EQ(t.kind, KIND_TURN);
  EXPECT_EQ(t.turn, (std::vector<Windows::BYTE>{1, 2}));
}

}  // namespace
