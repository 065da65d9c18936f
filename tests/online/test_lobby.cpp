// Deadlines and times in the server's clock, player names with ranks, the
// orders of the lobby lists and of the player list.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "online/base/onlinetime.h"
#include "online/store/clientstorage.h"
#include "online/store/deadlines.h"
#include "online/store/sorting.h"
#include "store_fixture.h"

using namespace Windows;
using Store = Windows::Online::XClientStorage;

namespace {

class Lobby : public onlinetest::StoreTest {
 protected:
  // Local clock `offset` seconds ahead of the server.
  static void ServerBehind(int64_t offset) {
    const int64_t server = onlinetest::gNow - offset;
    ASSERT_EQ(Store::SetServerTime(&server), 1);
  }
  // The server's present time minus `seconds`.
  static XTIME ServerAgo(int64_t seconds, int64_t offset) {
    return XTime(onlinetest::gNow - offset - seconds).ToXTIME();
  }
};

GAME_RECORD Game(const char* p1, const char* p2, uint32_t id = 0) {
  GAME_RECORD g;
  g.game_id = id;
  std::strcpy(g.player1, p1);
  std::strcpy(g.player2, p2);
  g.turn_limit = MakeTurnLimit(3);
  return g;
}

TEST_F(Lobby, DeadlinesRunInTheServersClock) {
  for (int64_t offset : {int64_t{0}, int64_t{3600}, int64_t{-90}}) {
    SCOPED_TRACE(offset);
    if (offset) ServerBehind(offset);
    const XTIME start = ServerAgo(5000, offset);
    EXPECT_EQ(TimeAgo(start), 5000);
    for (int days : {1, 3, 7, 14, 5})
      EXPECT_EQ(RestToDeadline(start, MakeTurnLimit(days)),
                int64_t{86400} * GetTurnLimitDays(MakeTurnLimit(days)) - TimeAgo(start));
  }
}

TEST_F(Lobby, WithoutAStoredOffsetTheServerClockIsTheLocalOne) {
  const XTIME start = XTime(onlinetest::gNow - 60).ToXTIME();
  EXPECT_EQ(TimeAgo(start), 60);
}

TEST_F(Lobby, EachSeatsDeadlineRunsFromTheOthersLatestTurn) {
  const int64_t offset = 600;
  ServerBehind(offset);
  const int64_t limit = 3 * 86400;
  GAME_RECORD g = Game("alice", "bob");
  g.last_turn1 = ServerAgo(limit + 10, offset);  // alice moved long ago
  g.last_turn2 = ServerAgo(100, offset);         // bob moved just now

  // alice holds the first seat: her deadline runs from bob's turn, bob's
  // from hers, which has passed.
  EXPECT_EQ(RestToDeadline(g), limit - 100);
  EXPECT_TRUE(isOpponentTurnTimeUp(g));

  Windows::Online::SetCurrentPlayer("bob", "alice");
  EXPECT_EQ(RestToDeadline(g), -10);
  EXPECT_FALSE(isOpponentTurnTimeUp(g));
}

TEST_F(Lobby, DeadlineAndIssueDateTexts) {
  auto& texts = onlinetest::Texts();
  texts["ni_001a"] = "%d days per turn";
  texts["ni_056"] = " (time is up)";
  texts["ni_001"] = "%dd %dh %dm ago";
  char buffer[64];
  const XTIME recent = XTime(onlinetest::gNow - 3600).ToXTIME();
  const XTIME old = XTime(onlinetest::gNow - 8 * 86400).ToXTIME();
  EXPECT_GT(RestToDeadline(recent, MakeTurnLimit(7), buffer, sizeof(buffer), true), 0);
  EXPECT_STREQ(buffer, "7 days per turn");
  EXPECT_LT(RestToDeadline(old, MakeTurnLimit(7), buffer, sizeof(buffer), true), 0);
  EXPECT_STREQ(buffer, "7 days per turn (time is up)");
  RestToDeadline(old, MakeTurnLimit(7), buffer, sizeof(buffer), false);
  EXPECT_STREQ(buffer, "7 days per turn");

  const XTIME issued = XTime(onlinetest::gNow - (86400 + 2 * 3600 + 3 * 60 + 59)).ToXTIME();
  EXPECT_STREQ(GetIssueDate(issued), "1d 2h 3m ago");
  EXPECT_STREQ(GetIssueDate(XTime(onlinetest::gNow + 50).ToXTIME()), "");
  EXPECT_STREQ(GetIssueDate(XTime(onlinetest::gNow).ToXTIME()), "");

  // A text whose conversions do not fit its arguments is shown as it stands.
  texts["ni_001"] = "%s since %d";
  EXPECT_STREQ(GetIssueDate(issued), "%s since %d");
  texts["ni_001"] = "%d %d %d %d";
  EXPECT_STREQ(GetIssueDate(issued), "%d %d %d %d");
}

TEST_F(Lobby, FullNamePutsTheStoredRankBeforeTheAlias) {
  PLAYER6_RECORD bob;
  std::strcpy(bob.alias, "bob");
  bob.rank = RANK_MAJOR;
  PLAYER6_RECORD eve;
  std::strcpy(eve.alias, "eve");
  eve.rank = 1;
  Store::StorePlayersList({bob, eve});
  onlinetest::Texts()["Major"] = "Maj.";

  EXPECT_STREQ(FullName("bob"), "Maj. bob");
  EXPECT_STREQ(FullName("eve"), "Conscript eve");  // no text: the key itself
  EXPECT_STREQ(FullName("nobody"), "nobody");
  EXPECT_TRUE(IsPlayer("alice"));
  EXPECT_FALSE(IsPlayer("Alice"));
}

// ---- Lobby list orders ----

std::vector<uint32_t> Ids(const std::vector<SORT_GAMES>& list) {
  std::vector<uint32_t> ids;
  for (auto& e : list) ids.push_back(e.record.game_id);
  return ids;
}

TEST_F(Lobby, GameComparatorsUseTheOpponentsAndOwnSeats) {
  SORT_GAMES a{Game("alice", "zed", 1)}, b{Game("Bob", "alice", 2)};
  // The opponent of a is zed, of b Bob (alice holds b's second seat).
  EXPECT_TRUE(GAME_RECORD_SORT_NAME()(b, a));
  EXPECT_FALSE(GAME_RECORD_SORT_NAME()(a, b));

  a.record.last_turn2 = XTIME{2004, 1};  // zed's latest turn
  a.record.last_turn1 = XTIME{2004, 9};  // alice's latest turn
  b.record.last_turn1 = XTIME{2004, 5};  // Bob's
  b.record.last_turn2 = XTIME{2004, 3};  // alice's
  EXPECT_TRUE(GAME_RECORD_SORT_RECEIVE()(a, b));
  EXPECT_TRUE(GAME_RECORD_SORT_SEND()(b, a));
  a.deadline = -5;
  b.deadline = 3;
  EXPECT_TRUE(GAME_RECORD_SORT_DEADLINE()(a, b));
  b.record.game_id = 0x80000000u;  // unsigned
  EXPECT_TRUE(GAME_RECORD_SORT_ID()(a, b));

  SORT_CHALLENGES c, d;
  std::strcpy(c.record.player1, "alice");
  std::strcpy(c.record.player2, "amy");
  std::strcpy(d.record.player1, "ALBERT");
  c.record.issue_date = XTIME{2004, 11, 30};
  d.record.issue_date = XTIME{2005};
  c.deadline = 2.5;
  d.deadline = 2.25;
  c.record.challenge_id = 7;
  d.record.challenge_id = 6;
  EXPECT_TRUE(CHALLENGE_SORT_NAME()(d, c));  // ALBERT before amy, any case
  EXPECT_TRUE(CHALLENGE_SORT_ISSUE()(c, d));
  EXPECT_TRUE(CHALLENGE_SORT_DEADLINE()(d, c));
  EXPECT_TRUE(CHALLENGE_SORT_ID()(d, c));
}

TEST_F(Lobby, SortModesPickTheComparatorOfEachList) {
  // Three games where alice holds the first seat; every key orders them
  // differently.
  std::vector<SORT_GAMES> games;
  const struct {
    uint32_t id;
    const char* opponent;
    int received, sent;  // months of last_turn2 and last_turn1
    int32_t deadline;
  } rows[] = {{2, "carl", 1, 3, 10}, {3, "ann", 3, 2, 30}, {1, "bea", 2, 1, 20}};
  for (auto& r : rows) {
    SORT_GAMES e{Game("alice", r.opponent, r.id), r.deadline};
    e.record.last_turn2.month = r.received;
    e.record.last_turn1.month = r.sent;
    games.push_back(e);
  }
  struct Case {
    LOBBY_GAME_LIST list;
    int position;
    std::vector<uint32_t> ids;
  };
  const Case cases[] = {
      {.list = LIST_MY_TURN, .position = 0, .ids = {3, 1, 2}},
      {.list = LIST_MY_TURN, .position = 1, .ids = {2, 1, 3}},
      {.list = LIST_WAITING, .position = 1, .ids = {1, 3, 2}},
      {.list = LIST_FINISHED, .position = 1, .ids = {1, 3, 2}},
      {.list = LIST_WAITING, .position = 2, .ids = {2, 1, 3}},
      {.list = LIST_FINISHED, .position = 2, .ids = {2, 3, 1}},  // listing order kept
      {.list = LIST_FINISHED, .position = 3, .ids = {1, 2, 3}},
      {.list = LIST_MY_TURN, .position = 7, .ids = {2, 3, 1}},
  };
  for (const Case& c : cases) {
    auto list = games;
    SortGames(list, c.list, c.position);
    EXPECT_EQ(Ids(list), c.ids) << c.list << "/" << c.position;
  }

  std::vector<SORT_CHALLENGES> challenges(2);
  std::strcpy(challenges[0].record.player1, "zoe");
  std::strcpy(challenges[1].record.player1, "abe");
  challenges[0].record.challenge_id = 1;
  challenges[1].record.challenge_id = 2;
  SortChallenges(challenges, 0);
  EXPECT_EQ(challenges[0].record.challenge_id, 2u);
  SortChallenges(challenges, 3);
  EXPECT_EQ(challenges[0].record.challenge_id, 1u);
}

TEST_F(Lobby, DeadlineKeysFollowTheList) {
  ServerBehind(0);
  GAME_RECORD g = Game("alice", "bob");
  g.last_turn1 = XTime(onlinetest::gNow - 1000).ToXTIME();  // own
  g.last_turn2 = XTime(onlinetest::gNow - 2000).ToXTIME();  // opponent's
  EXPECT_EQ(GameDeadlineKey(g, LIST_MY_TURN), 3 * 86400 - 2000);
  EXPECT_EQ(GameDeadlineKey(g, LIST_WAITING), 3 * 86400 - 1000);
  EXPECT_EQ(GameDeadlineKey(g, LIST_FINISHED), 0);
  CHALLENGE3_RECORD c;
  c.issue_date = XTime(onlinetest::gNow - 500).ToXTIME();
  c.turn_limit = MakeTurnLimit(1);
  EXPECT_DOUBLE_EQ(ChallengeDeadlineKey(c), 86400 - 500);
}

// ---- Player order ----

struct PlayerRow {
  const char* alias;
  int32_t wins = 0;
  int32_t rank = 2;
  int32_t stat1 = 0;
};

myList<PLAYER6_RECORD> Players(std::initializer_list<PlayerRow> rows) {
  myList<PLAYER6_RECORD> list;
  for (auto& r : rows) {
    PLAYER6_RECORD p;
    std::strcpy(p.alias, r.alias);
    p.wins = r.wins;
    p.rank = r.rank;
    p.stat1 = r.stat1;
    list.push_back(p);
  }
  return list;
}

std::vector<std::string> Aliases(const myList<PLAYER6_RECORD>& list) {
  std::vector<std::string> out;
  for (auto& p : list) out.push_back(p.alias);
  return out;
}

class PlayerOrder : public ::testing::Test {
 protected:
  void TearDown() override {
    PLAYER6_RECORD::sort_type = 0;
    PLAYER6_RECORD::direction = 1;
  }
};

TEST_F(PlayerOrder, StartsByNameAndHeadingsSelectOrFlip) {
  EXPECT_EQ(PLAYER6_RECORD::sort_type, 0);
  EXPECT_EQ(PLAYER6_RECORD::direction, 1);
  SelectPlayerOrder(2);
  EXPECT_EQ(PLAYER6_RECORD::direction, 1);
  SelectPlayerOrder(2);
  EXPECT_EQ(PLAYER6_RECORD::sort_type, 2);
  EXPECT_EQ(PLAYER6_RECORD::direction, 0);
  SelectPlayerOrder(0);
  EXPECT_EQ(PLAYER6_RECORD::sort_type, 0);
  EXPECT_EQ(PLAYER6_RECORD::direction, 1);
}

TEST_F(PlayerOrder, OrdersByNameWinsAndRank) {
  struct Case {
    int sortType;
    int direction;
    std::vector<std::string> order;
  };
  const Case cases[] = {
      {.sortType = 0, .direction = 1, .order = {"theMENTOR", "abe", "Bo", "bo", "Zed"}},
      {.sortType = 0, .direction = 0, .order = {"theMENTOR", "Zed", "Bo", "bo", "abe"}},
      {.sortType = 1, .direction = 1, .order = {"Zed", "Bo", "theMENTOR", "bo", "abe"}},
      {.sortType = 1, .direction = 0, .order = {"abe", "Bo", "theMENTOR", "bo", "Zed"}},
      {.sortType = 2, .direction = 1, .order = {"bo", "abe", "Zed", "theMENTOR", "Bo"}},
      {.sortType = 2, .direction = 0, .order = {"Bo", "Zed", "theMENTOR", "abe", "bo"}},
  };
  for (const Case& c : cases) {
    PLAYER6_RECORD::sort_type = c.sortType;
    PLAYER6_RECORD::direction = c.direction;
    // Bo and bo: equal names, Bo of lower rank. Bo, bo and theMENTOR share
    // their wins (lower rank first). Zed and theMENTOR share a rank; Zed has
    // the greater stat1, which goes first in either direction.
    auto list = Players({{.alias = "Zed", .wins = 12, .rank = 4, .stat1 = 9},
                         {.alias = "bo", .wins = 5, .rank = 8},
                         {.alias = "abe", .wins = 3, .rank = 5},
                         {.alias = "theMENTOR", .wins = 5, .rank = 4, .stat1 = 1},
                         {.alias = "Bo", .wins = 5, .rank = 3}});
    SortPlayers(list);
    EXPECT_EQ(Aliases(list), c.order) << c.sortType << "/" << c.direction;
  }
}

TEST_F(PlayerOrder, SeveralMentorsStillLeadAndEqualPlayersKeepTheirOrder) {
  auto list = Players({{.alias = "b"},
                       {.alias = "MENTOR1"},
                       {.alias = "a"},
                       {.alias = "xMENTOR"},
                       {.alias = "MENTORz"}});
  SortPlayers(list);
  const auto order = Aliases(list);
  ASSERT_EQ(order.size(), 5u);
  for (int i = 0; i < 3; ++i) EXPECT_NE(order[i].find("MENTOR"), std::string::npos) << order[i];
  EXPECT_EQ(order[3], "a");
  EXPECT_EQ(order[4], "b");

  PLAYER6_RECORD::sort_type = 1;
  auto same = Players({{.alias = "x", .wins = 1}, {.alias = "x", .wins = 1}});
  same.front().stat2 = 1;  // tells the two apart
  SortPlayers(same);
  EXPECT_EQ(same.front().stat2, 1);
}

// The order the rule itself gives with the list's own stable merge, as the
// challenge dialog's list was first sorted; stat3 tells equal players apart.
std::vector<int32_t> Tags(const myList<PLAYER6_RECORD>& list) {
  std::vector<int32_t> out;
  for (auto& p : list) out.push_back(p.stat3);
  return out;
}

void ExpectTheRulesOwnOrder(myList<PLAYER6_RECORD> list) {
  int32_t tag = 0;
  for (auto& p : list) p.stat3 = tag++;
  for (int sortType : {0, 1, 2, 5})
    for (int direction : {1, 0}) {
      PLAYER6_RECORD::sort_type = sortType;
      PLAYER6_RECORD::direction = direction;
      myList<PLAYER6_RECORD> plain = list, ours = list;
      plain.sort([](PLAYER6_RECORD& a, PLAYER6_RECORD& b) { return a < b; });
      SortPlayers(ours);
      EXPECT_EQ(Tags(ours), Tags(plain)) << "order " << sortType << "/" << direction;
    }
}

TEST_F(PlayerOrder, TheSortGivesTheRulesOwnOrderOnTrickyNames) {
  // Equal names in other letter case, exact twins, MENTOR anywhere (and
  // words that are not it), names that share their first 16 bytes, bytes
  // above 127 (0x80 among them), the characters between the capitals and
  // the small letters, empty and prefix names.
  ExpectTheRulesOwnOrder(Players({
      {.alias = "Bo", .wins = 5, .rank = 3},
      {.alias = "theMENTOR", .wins = 5, .rank = 4},
      {.alias = "bo", .wins = 5, .rank = 3},
      {.alias = "abcdefghijklmnopq", .wins = 1, .rank = 2, .stat1 = 4},
      {.alias = "mentor", .wins = 7},
      {.alias = "bo", .wins = 5, .rank = 3},
      {.alias = "MENTOR", .wins = 1, .rank = 9},
      {.alias = "ABCDEFGHIJKLMNOPQ", .wins = 1, .rank = 2, .stat1 = 4},
      {.alias = "abcdefghijklmnop", .wins = 2},
      {.alias = "a_b", .wins = 3, .stat1 = 1},
      {.alias = "BO", .wins = 5, .rank = 2},
      {.alias = "aZb", .wins = 3, .stat1 = 1},
      {.alias = "xxMENTORxx", .wins = 5, .rank = 4},
      {.alias = "a[b", .wins = 3},
      {.alias = "\xE9t\xE9"},
      {.alias = "abcdefghijklmnopr", .rank = 7},
      {.alias = ""},
      {.alias = "a\x80"},
      {.alias = "a", .wins = 9},
      {.alias = "MENTO"},
      {.alias = "\x80x"},
      {.alias = "abcdefghijklmnoP", .wins = 2},
      {.alias = "Player10", .rank = 5},
      {.alias = "player9", .rank = 5},
      {.alias = "MENTORship", .wins = 5, .rank = 4},
      {.alias = "player10", .rank = 5},
  }));
}

TEST_F(PlayerOrder, TheSortGivesTheRulesOwnOrderOnAThousandLookalikes) {
  // Many ties and near-ties over a few letters, long shared beginnings and
  // MENTOR now and then, so that every level of the list's merge meets them.
  std::mt19937 rng(11);
  const std::string letters = "aAbB_\x80";
  myList<PLAYER6_RECORD> list;
  for (int i = 0; i < 1000; ++i) {
    std::string alias = rng() % 3 ? "" : "sharedbeginning";
    for (int n = static_cast<int>(rng() % 5); n > 0; --n) alias += letters[rng() % letters.size()];
    if (rng() % 20 == 0) alias.insert(rng() % (alias.size() + 1), "MENTOR");
    PLAYER6_RECORD p;
    std::snprintf(p.alias, sizeof(p.alias), "%s", alias.c_str());
    p.wins = static_cast<int32_t>(rng() % 3);
    p.rank = static_cast<int32_t>(rng() % 3);
    p.stat1 = static_cast<int32_t>(rng() % 2);
    list.push_back(p);
  }
  ExpectTheRulesOwnOrder(std::move(list));
}

}  // namespace
