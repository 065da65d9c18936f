// The loopback lobby as a player meets it: nothing handed in is lost on a
// dropped connection, no player acts for another or for a deleted account,
// and it stays up through thousands of connections with its data whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "lobby_fixture.h"
#include "online/net/protocol.h"

using namespace Windows;
using namespace Windows::Online;

namespace {

constexpr const char* kTrustSeed =
    "account carol secret3\n"
    "challenge 1000 player1=alice player2=bob scenario=duel flags=2\n";

class LobbyServerTrust : public ::testing::Test, public onlinetest::LobbyServerTest {
 protected:
  bool Start(Tools::LobbyServer::Options options = {}) {
    return StartLobby(options, std::string(onlinetest::kLobbySeed).append(kTrustSeed).c_str());
  }
  // Request 45 with the records; the server's list for the sender.
  static std::vector<CHALLENGE3_RECORD> Exchange45(XSocketStream& s,
                                                   std::vector<CHALLENGE3_RECORD> sent) {
    XPacket request, reply;
    request.PackInt(REQ_CHALLENGES);
    request.PackInt(static_cast<int32_t>(sent.size()));
    for (const auto& c : sent) PackRecord(request, c);
    std::vector<CHALLENGE3_RECORD> list;
    EXPECT_EQ(Exchange(s, request, reply), 1);
    EXPECT_EQ(ReadRecordList(reply, list), 1);
    return list;
  }
  // Request 42 for game 7 with the two result codes.
  static bool HandIn(XSocketStream& s, int32_t result1, int32_t result2) {
    XPacket request, reply;
    request.PackInt(REQ_SEND_TURN);
    request.PackInt(7);
    const BYTE turn[2] = {1, 2};
    request.PackData(PT_DATA, turn, 2);
    request.PackInt(result1);
    request.PackInt(result2);
    return Exchange(s, request, reply) == 1;
  }
  CHALLENGE3_RECORD Held(uint32_t id) {
    for (const auto& c : mServer.Challenges())
      if (c.challenge_id == id) return c;
    return {};
  }
};

CHALLENGE3_RECORD TrustChallenge(uint32_t id, const char* player1, const char* player2,
                                 int32_t flags) {
  CHALLENGE3_RECORD c;
  c.challenge_id = id;
  std::strcpy(c.player1, player1);
  std::strcpy(c.player2, player2);
  std::strcpy(c.scenario, "duel");
  c.flags = flags;
  c.pending = CHALLENGE3_RECORD::PENDING_NEW;
  return c;
}

// A turn fetched by a connection that drops before its acknowledgement is
// fetched again; once acknowledged it is gone.
TEST_F(LobbyServerTrust, AFetchedTurnStaysUntilItIsAcknowledged) {
  ASSERT_TRUE(Start());
  auto alice = Login("alice", "secret1");
  ASSERT_TRUE(alice);
  ASSERT_TRUE(HandIn(*alice, 1, 1));
  auto fetch = [](XSocketStream& s, TurnReply& t) {
    XPacket request, reply;
    request.PackInt(REQ_FETCH_TURNS);
    return Exchange(s, request, reply) == 1 && ReadTurnReply(reply, t) == 1;
  };
  for (int dropped = 0; dropped < 2; ++dropped) {
    auto bob = Login("bob", "secret2");
    ASSERT_TRUE(bob);
    TurnReply t;
    ASSERT_TRUE(fetch(*bob, t));
    EXPECT_EQ(t.kind, KIND_TURN) << dropped;
    EXPECT_EQ(t.turn, (std::vector<BYTE>{1, 2}));
  }  // the connection drops with no acknowledgement
  auto bob = Login("bob", "secret2");
  ASSERT_TRUE(bob);
  TurnReply t;
  ASSERT_TRUE(fetch(*bob, t));
  ASSERT_EQ(t.kind, KIND_TURN);
  XPacket ack, end;
  ack.PackInt(1);
  ASSERT_EQ(Exchange(*bob, ack, end), 1);
  TurnReply last;
  ASSERT_EQ(ReadTurnReply(end, last), 1);
  EXPECT_EQ(last.kind, 0);
  auto again = Login("bob", "secret2");
  ASSERT_TRUE(again);
  ASSERT_TRUE(fetch(*again, t));
  EXPECT_EQ(t.kind, 0);
}

// After request 33 on one connection, every request of the other
// connections of that account is refused and the account stays deleted,
// also after another account of the same alias is made.
TEST_F(LobbyServerTrust, ADeletedAccountStaysDeleted) {
  ASSERT_TRUE(Start());
  auto first = Login("bob", "secret2");
  auto second = Login("bob", "secret2");
  auto third = Login("bob", "secret2");
  ASSERT_TRUE(first && second && third);
  auto call = [](XSocketStream& s, int code, std::string* error) {
    XPacket request, reply;
    request.PackInt(code);
    const int ok = Exchange(s, request, reply);
    *error = ok ? "" : ReplyErrorText(reply);
    return ok;
  };
  std::string error;
  ASSERT_EQ(call(*first, REQ_DELETE_ACCOUNT, &error), 1);
  EXPECT_EQ(call(*second, REQ_ACCOUNT_STATE, &error), 0);
  EXPECT_EQ(error, "User not found.");
  EXPECT_FALSE(Login("bob", "secret2", &error));
  EXPECT_EQ(error, "User not found.");
  Tools::LobbyServer::Account a;
  EXPECT_FALSE(mServer.GetAccount("bob", &a));

  // A new account of the alias is not the deleted one's to use or change.
  Tools::LobbyServer::Account fresh;
  fresh.password = "other";
  mServer.SetAccount("bob", fresh);
  EXPECT_EQ(call(*third, REQ_GET_ACCOUNT, &error), 0);
  EXPECT_EQ(error, "User not found.");
  ASSERT_TRUE(mServer.GetAccount("bob", &a));
  EXPECT_EQ(a.password, "other");
}

// A challenge changes only through its parties, each only in its own seat's
// agreement; a new challenge starts with its sender's agreement alone.
TEST_F(LobbyServerTrust, OnlyAChallengesPartiesChangeIt) {
  using C = CHALLENGE3_RECORD;
  ASSERT_TRUE(Start());
  auto alice = Login("alice", "secret1");
  auto bob = Login("bob", "secret2");
  auto carol = Login("carol", "secret3");
  ASSERT_TRUE(alice && bob && carol);

  // carol takes over alice's challenge to bob, agreed by both: refused.
  Exchange45(*carol, {TrustChallenge(1000, "carol", "bob", 6)});
  Exchange45(*carol, {TrustChallenge(1000, "alice", "bob", 6)});
  C held = Held(1000);
  EXPECT_STREQ(held.player1, "alice");
  EXPECT_STREQ(held.player2, "bob");
  EXPECT_EQ(held.flags, C::FLAG_FIRST_AGREED);
  // A new challenge of two others, already agreed: refused.
  EXPECT_TRUE(Exchange45(*carol, {TrustChallenge(0, "alice", "bob", 6)}).empty());
  EXPECT_EQ(mServer.Challenges().size(), 1u);
  // A new challenge of its own sent as agreed by both: only carol agreed.
  const auto carols = Exchange45(*carol, {TrustChallenge(0, "carol", "bob", 6)});
  ASSERT_EQ(carols.size(), 1u);
  EXPECT_EQ(carols[0].flags, C::FLAG_FIRST_AGREED);
  // alice cannot agree for bob.
  Exchange45(*alice, {TrustChallenge(1000, "alice", "bob", 6)});
  EXPECT_EQ(Held(1000).flags, C::FLAG_FIRST_AGREED);
  GAME_RECORD none;
  EXPECT_FALSE(mServer.GetGame(5000, &none));

  // bob agrees in his own seat (his copy's seats ignored): the game starts
  // for alice and bob.
  Exchange45(*bob, {TrustChallenge(1000, "bob", "carol", 6)});
  EXPECT_EQ(Held(1000).challenge_id, 0u);  // it left the list as a game
  GAME_RECORD game;
  ASSERT_TRUE(mServer.GetGame(5000, &game));
  EXPECT_STREQ(game.player1, "alice");
  EXPECT_STREQ(game.player2, "bob");
}

// Each player of a game reports its own result code only.
TEST_F(LobbyServerTrust, EachPlayerReportsItsOwnResultOnly) {
  ASSERT_TRUE(Start());
  auto alice = Login("alice", "secret1");
  auto bob = Login("bob", "secret2");
  ASSERT_TRUE(alice && bob);
  ASSERT_TRUE(HandIn(*alice, RESULT_PLAYING, 4));
  GAME_RECORD g;
  ASSERT_TRUE(mServer.GetGame(7, &g));
  EXPECT_EQ(g.result1, RESULT_PLAYING);
  EXPECT_EQ(g.result2, RESULT_PLAYING);
  ASSERT_TRUE(HandIn(*bob, 6, 2));
  ASSERT_TRUE(mServer.GetGame(7, &g));
  EXPECT_EQ(g.result1, RESULT_PLAYING);
  EXPECT_EQ(g.result2, 2);
  ASSERT_TRUE(HandIn(*alice, 4, RESULT_PLAYING));
  ASSERT_TRUE(mServer.GetGame(7, &g));
  EXPECT_EQ(g.result1, 4);
  EXPECT_EQ(g.result2, 2);
}

// Thousands of short connections, four clients at a time: the server joins
// each ended handler, never serves more than its cap at once, and keeps
// every account, game and turn it held.
TEST_F(LobbyServerTrust, ThousandsOfShortConnectionsKeepNoThreadAndLoseNothing) {
  Tools::LobbyServer::Options options;
  options.maxConnections = 3;
  options.verbose = false;
  ASSERT_TRUE(Start(options));
  auto alice = Login("alice", "secret1");
  ASSERT_TRUE(alice);
  ASSERT_TRUE(HandIn(*alice, 1, 1));
  alice.reset();
  constexpr int kClients = 4, kEach = 750;
  EXPECT_EQ(onlinetest::ShortConnections(mServer.Port(), kClients, kEach), kClients * kEach);
  ASSERT_TRUE(mServer.WaitClosedConnections(kClients * kEach + 1, 60000));
  EXPECT_TRUE(mServer.WaitForHandlerThreads(0, 60000)) << mServer.HandlerThreads();
  EXPECT_LE(mServer.PeakConnections(), 3);
  EXPECT_EQ(mServer.LiveConnections(), 0);
  // Its data is whole: accounts, the game and bob's turn.
  Tools::LobbyServer::Account a;
  for (const char* alias : {"alice", "bob", "carol", "admin"})
    EXPECT_TRUE(mServer.GetAccount(alias, &a)) << alias;
  GAME_RECORD g;
  ASSERT_TRUE(mServer.GetGame(7, &g));
  EXPECT_EQ(g.turns1, 3);
  auto bob = Login("bob", "secret2");
  ASSERT_TRUE(bob);
  XPacket request, reply;
  request.PackInt(REQ_FETCH_TURNS);
  TurnReply t;
  ASSERT_EQ(Exchange(*bob, request, reply), 1);
  ASSERT_EQ(ReadTurnReply(reply, t), 1);
  EXPECT_EQ(t.kind, KIND_TURN);
}

// A connection that sends nothing past the idle limit is closed; the server
// then serves the next one.
TEST_F(LobbyServerTrust, AnIdleConnectionIsClosed) {
  Tools::LobbyServer::Options options;
  options.maxConnections = 1;
  options.idleMs = 200;
  ASSERT_TRUE(Start(options));
  auto idle = Login("alice", "secret1");
  ASSERT_TRUE(idle);
  // The only place is taken until the idle one is closed.
  EXPECT_EQ(onlinetest::ShortConnection(mServer.Port(), "bob", "secret2", {REQ_ACCOUNT_STATE}), 1);
  EXPECT_TRUE(mServer.WaitClosedConnections(2, 30000));
  XPacket request, reply;
  request.PackInt(REQ_ACCOUNT_STATE);
  EXPECT_EQ(Exchange(*idle, request, reply), 0);
}

}  // namespace
