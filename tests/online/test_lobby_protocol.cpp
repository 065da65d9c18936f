// The lobby protocol against the loopback server: logins, every request,
// the two conversations, the reply readers, and the hostile replies.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "lobby_fixture.h"
#include "online/net/protocol.h"

using namespace Windows;
using namespace Windows::Online;

namespace {

class LobbyProtocol : public ::testing::Test, public onlinetest::LobbyServerTest {
 protected:
  // This wait holds for the whole fixture; the hostile replies test puts a shorter one over it for
  // its own length.
  onlinetest::ScopedByteTimeout mWait{5000};
};

// One request of ints through a logged-in stream.
int Call(XSocketStream& s, std::vector<int32_t> ints, XPacket& reply) {
  // The first int is the request code, or the 1 that acknowledges a reply in a conversation, and
  // the rest are its arguments in order. The result is Exchange's own, 1 for an answered request
  // and 0 for a refusal or a failed exchange.
  XPacket request;
  for (int32_t v : ints) request.PackInt(v);
  return Exchange(s, request, reply);
}

TEST_F(LobbyProtocol, LoginsAreCheckedAndRefusalsNamed) {
  ASSERT_TRUE(StartLobby());
  struct Case {
    const char* alias;
    const char* password;
    const char* error = "";
  };
  // An empty error marks the case that must log in. The unknown player and the wrong password get
  // different texts, and an empty password is refused like a wrong one.
  const Case cases[] = {
      {.alias = "alice", .password = "secret1"},
      {.alias = "carol", .password = "secret1", .error = "User not found."},
      {.alias = "alice", .password = "secret2", .error = "Invalid password."},
      {.alias = "alice", .password = "", .error = "Invalid password."},
  };
  for (const Case& c : cases) {
    std::string error;
    auto s = Login(c.alias, c.password, &error);
    EXPECT_EQ(s != nullptr, !c.error[0]) << c.alias;
    EXPECT_EQ(error, c.error) << c.alias;
  }
  // The login reply is the account state, words little-endian.
  auto s = XSocketStream::Create("127.0.0.1", mServer.Port());
  // Create hands over a raw pointer, so it is wrapped for the connection to be closed at the end
  // of the test.
  std::unique_ptr<XSocketStream> own(s);
  XPacket login, reply;
  BuildLogin(login, "alice", "secret1", 0);
  // The login is sent by hand here, as the Login helper gives back the stream and not the reply
  // packet that is to be read.
  ASSERT_EQ(Exchange(*s, login, reply), 1);
  PLAYER_LOGIN_INFO2 info;
  ASSERT_EQ(ReadLoginReply(reply, info), 1);
  EXPECT_EQ(info.score, 1200);
  EXPECT_EQ(info.rank, 3);
  EXPECT_GT(info.server_time.year, 2000);
}

TEST_F(LobbyProtocol, EveryRequestIsAnsweredInItsForm) {
  ASSERT_TRUE(StartLobby());
  auto s = Login("alice", "secret1");
  ASSERT_TRUE(s);
  XPacket r55;
  ASSERT_EQ(Call(*s, {REQ_PLAYERS, 0}, r55), 1);
  std::vector<PLAYER6_RECORD> players;
  ASSERT_EQ(ReadRecordList(r55, players), 1);
  ASSERT_EQ(players.size(), 3u);
  EXPECT_STREQ(players[1].alias, "alice");
  EXPECT_EQ(players[1].wins, 4);

  XPacket r63;
  ASSERT_EQ(Call(*s, {REQ_ACCOUNT_STATE}, r63), 1);
  PLAYER_LOGIN_INFO2 state;
  ASSERT_EQ(TakeRecord(r63, state), 1);
  EXPECT_EQ(state.score, 1200);

  XPacket r57, r58;
  // After the code come the count and then that many game numbers: 2, 7, 0x01020304. The last has
  // four different bytes, so a wrong byte order would show up in what the server reports.
  ASSERT_EQ(Call(*s, {REQ_BROKEN_GAMES, 2, 7, 0x01020304}, r57), 1);
  ASSERT_EQ(Call(*s, {REQ_FINISHED_GAMES, 1, 9}, r58), 1);
  EXPECT_EQ(mServer.ReportedGames(REQ_BROKEN_GAMES), (std::vector<int32_t>{7, 0x01020304}));
  EXPECT_EQ(mServer.ReportedGames(REQ_FINISHED_GAMES), (std::vector<int32_t>{9}));

  // A message to bob, then bob's request 62 and its acknowledgement.
  XPacket send, r61;
  send.PackInt(REQ_SEND_MESSAGE);
  MESSAGE2_RECORD m;
  // The peer field changes its meaning on the way: the sender writes the recipient, bob, and the
  // recipient reads the sender, alice.
  std::strcpy(m.peer, "bob");
  std::strcpy(m.text, "hello");
  PackRecord(send, m);
  ASSERT_EQ(Exchange(*s, send, r61), 1);
  auto b = Login("bob", "secret2");
  ASSERT_TRUE(b);
  XPacket r62, ackReply;
  ASSERT_EQ(Call(*b, {REQ_MESSAGES}, r62), 1);
  std::vector<MESSAGE2_RECORD> got;
  ASSERT_EQ(ReadRecordList(r62, got), 1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_STREQ(got[0].peer, "alice");
  EXPECT_STREQ(got[0].text, "hello");
  // The bare 1 acknowledges the messages on the same stream. It is no request of its own and does
  // not appear in the server's list of requests at the end.
  ASSERT_EQ(Call(*b, {1}, ackReply), 1);

  // 42 hands a turn in; bob's 43 conversation brings it as kind 1, then ends.
  XPacket turn, r42;
  // The turn goes out as the request code, the game's number, the turn's bytes and two further
  // ints, in this order. The bytes must reach bob unchanged.
  turn.PackInt(REQ_SEND_TURN);
  turn.PackInt(7);
  const BYTE bytes[3] = {9, 8, 7};
  turn.PackData(PT_DATA, bytes, 3);
  turn.PackInt(1);
  turn.PackInt(1);
  ASSERT_EQ(Exchange(*s, turn, r42), 1);
  TurnHandInReply handIn;
  ASSERT_EQ(ReadTurnHandInReply(r42, handIn), 1);
  EXPECT_EQ(handIn.result, 1);
  ASSERT_TRUE(handIn.hasRecord);
  EXPECT_EQ(handIn.record.turns1, 3);
  XPacket r43;
  ASSERT_EQ(Call(*b, {REQ_FETCH_TURNS}, r43), 1);
  TurnReply t;
  ASSERT_EQ(ReadTurnReply(r43, t), 1);
  EXPECT_EQ(t.kind, KIND_TURN);
  EXPECT_EQ(t.gameId, 7);
  EXPECT_EQ(t.turn, std::vector<BYTE>(bytes, bytes + 3));
  XPacket end;
  // The same acknowledgement asks for the next item of the conversation. Nothing else waits for
  // bob, so the answer has kind 0, which ends it.
  ASSERT_EQ(Call(*b, {1}, end), 1);
  TurnReply last;
  ASSERT_EQ(ReadTurnReply(end, last), 1);
  EXPECT_EQ(last.kind, 0);

  // 45 with no challenge, 60 of a known and an unknown player, 12 refused
  // to a player.
  XPacket r45, r60, r60x;
  ASSERT_EQ(Call(*s, {REQ_CHALLENGES, 0}, r45), 1);
  std::vector<CHALLENGE3_RECORD> challenges;
  ASSERT_EQ(ReadRecordList(r45, challenges), 1);
  EXPECT_TRUE(challenges.empty());
  XPacket details;
  details.PackInt(REQ_PLAYER_DETAILS);
  details.PackText("bob");
  ASSERT_EQ(Exchange(*s, details, r60), 1);
  PLAYER_DETAILS_RECORD d;
  ASSERT_EQ(TakeRecord(r60, d), 1);
  EXPECT_EQ(d.score, 900);
  XPacket unknown;
  unknown.PackInt(REQ_PLAYER_DETAILS);
  unknown.PackText("zed");
  EXPECT_EQ(Exchange(*s, unknown, r60x), 0);
  EXPECT_EQ(ReplyErrorText(r60x), "User not found.");
  // The list runs over both streams in the order of arrival, so alice's and bob's requests are
  // mixed. The refused request 60 is counted like the answered one, while logins and
  // acknowledgements are left out.
  EXPECT_EQ(mServer.Requests(), (std::vector<int>{55, 63, 57, 58, 61, 62, 42, 43, 45, 60, 60}));
}

TEST_F(LobbyProtocol, TheServiceAccountCreatesAccounts) {
  ASSERT_TRUE(StartLobby());
  auto s = Login("admin", "servicepw");
  ASSERT_TRUE(s);
  // Call packs ints alone, so this request is built here: the code, then six texts in a fixed
  // order with the alias fourth and an empty last one.
  auto create = [&](const char* alias, XPacket& reply) {
    XPacket r;
    r.PackInt(REQ_CREATE_ACCOUNT);
    for (const char* text : {"Dana Doe", "dana@example.org", "Chile", alias, "pw", ""})
      r.PackText(text);
    return Exchange(*s, r, reply);
  };
  XPacket ok, taken;
  ASSERT_EQ(create("dana", ok), 1);
  int32_t result = -1;
  ASSERT_EQ(TakeInt(ok, result), 1);
  EXPECT_EQ(result, 0);
  // A taken alias is no failure of the exchange: it still returns 1, and the refusal is the result
  // 1 in the reply, followed by a record with the reason. TakeInt consumes the result, which puts
  // that record next in the packet.
  ASSERT_EQ(create("dana", taken), 1);
  ASSERT_EQ(TakeInt(taken, result), 1);
  EXPECT_EQ(result, 1);
  MESSAGE_RECORD why;
  EXPECT_EQ(TakeRecord(taken, why), 1);
  EXPECT_TRUE(Login("dana", "pw"));
}

TEST(LobbyReplies, ReadersCheckTypesSizesAndCounts) {
  struct Case {
    const char* name;
    std::function<void(XPacket&)> build;
    int ok;
  };
  const BYTE record[PLAYER6_RECORD::SIZE] = {};
  // The count in a reply is data from outside, so the reader must check it against the items that
  // follow. A count of 2 with one record fails, as do a negative count, a record of 10 bytes and
  // items of the wrong type; a count of 0 is a valid empty list.
  const Case cases[] = {
      {"count above the items",
       [&](XPacket& p) {
         p.PackInt(2);
         p.PackData(PT_DATA, record, sizeof(record));
       },
       0},
      {"negative count", [&](XPacket& p) { p.PackInt(-1); }, 0},
      {"short record",
       [&](XPacket& p) {
         p.PackInt(1);
         p.PackData(PT_DATA, record, 10);
       },
       0},
      {"record as a text",
       [&](XPacket& p) {
         p.PackInt(1);
         p.PackText("x");
       },
       0},
      {"count as data", [&](XPacket& p) { p.PackData(PT_DATA, record, 4); }, 0},
      {"one record",
       [&](XPacket& p) {
         p.PackInt(1);
         p.PackData(PT_DATA, record, sizeof(record));
       },
       1},
      {"none", [&](XPacket& p) { p.PackInt(0); }, 1},
  };
  for (const Case& c : cases) {
    XPacket p;
    // Reading takes items off the packet, so each case builds a new one.
    c.build(p);
    std::vector<PLAYER6_RECORD> list;
    EXPECT_EQ(ReadRecordList(p, list), c.ok) << c.name;
  }
  // A kind-2 reply without its record fails; a reply of another kind is whole.
  XPacket newGame;
  newGame.PackInt(KIND_NEW_GAME);
  newGame.PackInt(5);
  // The two empty blocks after this one leave the reply without a usable game record, and the
  // reader has to refuse it instead of returning a half-filled game.
  newGame.PackData(PT_DATA, "cl", 2);
  newGame.PackData(PT_DATA, nullptr, 0);
  newGame.PackData(PT_DATA, nullptr, 0);
  TurnReply t;
  EXPECT_EQ(ReadTurnReply(newGame, t), 0);
  XPacket other;
  other.PackInt(3);
  EXPECT_EQ(ReadTurnReply(other, t), 1);
  EXPECT_EQ(t.kind, 3);
  // A text of request 42 longer than 254 characters is refused.
  XPacket longText;
  longText.PackInt(0);
  longText.PackText(std::string(300, 'x').c_str());
  TurnHandInReply h;
  EXPECT_EQ(ReadTurnHandInReply(longText, h), 0);
  // A login reply: data of at most 72 bytes.
  XPacket shortLogin, textLogin;
  // Eight bytes are fewer than a full login record and are still accepted: a short block is
  // allowed, a text or an empty block is not.
  shortLogin.PackData(PT_DATA, record, 8);
  PLAYER_LOGIN_INFO2 info;
  EXPECT_EQ(ReadLoginReply(shortLogin, info), 1);
  textLogin.PackText("x");
  EXPECT_EQ(ReadLoginReply(textLogin, info), 0);
  EXPECT_STREQ(textLogin.GetError(), "Incorrect POP type.");
  // An empty block holds no account state: no login, nothing read.
  XPacket emptyLogin;
  emptyLogin.PackData(PT_DATA, nullptr, 0);
  PLAYER_LOGIN_INFO2 untouched;
  // A marker value: if the failing reader wrote to the record, the 77 would be gone.
  untouched.score = 77;
  EXPECT_EQ(ReadLoginReply(emptyLogin, untouched), 0);
  EXPECT_STREQ(emptyLogin.GetError(), "Trying POP on empty packet.");
  EXPECT_EQ(untouched.score, 77);
}

// Every hostile reply ends its exchange with a failure, never a crash or a
// wait beyond the per-byte wait; a trickled reply still arrives whole.
TEST_F(LobbyProtocol, HostileRepliesFailTheExchangeCleanly) {
  // The silent cases run until this wait is over, so its length decides how long the test takes.
  onlinetest::ScopedByteTimeout shortWait(300);
  struct Case {
    const char* mode;
    int code;  // 0: the login
    int ok = 0;
    const char* error = "Failed to unpack packet.";
  };
  // In the cases named missing and wrong the packet itself is well formed, so the exchange returns
  // 1 and the fault shows up when the record is taken out. The trickled reply is slow but complete
  // and must pass both steps.
  const Case cases[] = {
      {.mode = "oversized", .code = 0},
      {.mode = "negative", .code = 0},
      {.mode = "truncated", .code = 0},
      {.mode = "close", .code = 0},
      {.mode = "silence", .code = 0},
      {.mode = "error-text", .code = 0, .error = "The lobby is closed for repairs."},
      {.mode = "error-bare", .code = 0, .error = "Unknown error occured."},
      {.mode = "missing", .code = 63, .ok = 1},
      {.mode = "wrong", .code = 63, .ok = 1},
      {.mode = "trickle", .code = 63, .ok = 1},
      {.mode = "close", .code = 55},
      {.mode = "silence", .code = 43},
  };
  for (const Case& c : cases) {
    // A new server for each case keeps the spoiled connection of one from touching the next.
    Tools::LobbyServer server;
    std::string error;
    Tools::LobbyServer::Options options;
    ASSERT_TRUE(Tools::ParseHostility(c.mode, &options.hostile));
    options.hostileCode = c.code;
    options.trickleMs = 1;
    ASSERT_TRUE(server.LoadSeed(onlinetest::kLobbySeed, &error));
    ASSERT_TRUE(server.Start(options, &error)) << error;
    std::unique_ptr<XSocketStream> s(XSocketStream::Create("127.0.0.1", server.Port()));
    ASSERT_TRUE(s);
    XPacket login, reply;
    BuildLogin(login, "alice", "secret1", 0);
    int got = Exchange(*s, login, reply);
    // With a code other than 0 the login is answered normally and has to succeed before the
    // spoiled request is sent. The packet is used again, so the login reply is cleared out of it
    // first.
    if (c.code != 0) {
      ASSERT_EQ(got, 1) << c.mode;
      reply.Clear();
      got = Call(*s, {c.code, 0}, reply);
    }
    EXPECT_EQ(got, c.ok) << c.mode << " " << c.code;
    if (!c.ok) {
      // After a failed exchange the reply packet holds the error, either the server's own text or
      // the one set on the client's side.
      EXPECT_EQ(ReplyErrorText(reply), c.error) << c.mode;
      continue;
    }
    // The readers refuse what the spoiled reply lacks.
    PLAYER_LOGIN_INFO2 state;
    EXPECT_EQ(TakeRecord(reply, state), std::string(c.mode) == "trickle" ? 1 : 0) << c.mode;
  }
}

}  // namespace
