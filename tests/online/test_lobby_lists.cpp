// The lobby's listing rules: what each state lists from a store, in which
// order, the buttons of a selection, the automatic refresh period, and the
// texts of items and of the information panel.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "lib/storewriter.h"
#include "logcapture.h"
#include "online/base/onlinetime.h"
#include "online/lobby/lobbylists.h"
#include "online/lobby/lobbytexts.h"
#include "online/store/clientstorage.h"
#include "store_fixture.h"

using namespace Windows;
using Store = Windows::Online::XClientStorage;
using onlinetest::Texts;

namespace {

class LobbyLists : public onlinetest::StoreTest {
 protected:
  // Writes the description as the store of "alice" in the working folder.
  static void MakeStore(const std::string& body) {
    { std::ofstream("turn.bin", std::ios::binary) << "TURN"; }
    { std::ofstream("store.txt", std::ios::binary) << "player alice\n" << body; }
    std::string error;
    ASSERT_TRUE(Tools::WriteStore("store.txt", ".", &error)) << error;
  }
  static std::string Ids(const LOBBY_ENTRIES& e) {
    std::string out;
    for (const auto& m : e.messages) out += "m" + std::to_string(m.message_id) + " ";
    for (const auto& c : e.challenges) out += "c" + std::to_string(c.record.challenge_id) + " ";
    for (const auto& g : e.games) out += "g" + std::to_string(g.record.game_id) + " ";
    return out;
  }
};

// A time stamp the given number of days before the fake clock's now.
XTIME DaysAgo(double days) {
  return XTime(onlinetest::gNow - static_cast<int64_t>(days * 86400)).ToXTIME();
}
XTIME Limit(int days) {
  XTIME t;
  t.year = 2000;
  t.day = days;
  return t;
}

GAME_RECORD Game(uint32_t id, const char* p1, const char* p2, int t1, int t2, int r1 = 1,
                 int r2 = 1) {
  GAME_RECORD g;
  g.game_id = id;
  std::strcpy(g.player1, p1);
  std::strcpy(g.player2, p2);
  g.turns1 = t1;
  g.turns2 = t2;
  g.result1 = r1;
  g.result2 = r2;
  return g;
}
CHALLENGE3_RECORD Challenge(uint32_t id, const char* p1, const char* p2, int flags,
                            int pending = 0) {
  CHALLENGE3_RECORD c;
  c.challenge_id = id;
  std::strcpy(c.player1, p1);
  std::strcpy(c.player2, p2);
  c.flags = flags;
  c.pending = pending;
  return c;
}

std::string Describe(const std::vector<LOBBY_BUTTON>& buttons) {
  static const char* const slots[] = {"first", "second", "replay", "repair"};
  std::string out;
  for (const LOBBY_BUTTON& b : buttons)
    out += std::string(b.key) + "/" + slots[b.slot] + "@" + std::to_string(b.x) + "," +
           std::to_string(b.y) + " ";
  return out;
}

// Every state and tab lists from a store made by the store writer, as the
// player "alice" sees it; the id order (choice 3) shows the membership.
TEST_F(LobbyLists, EachStateListsItsEntriesFromTheStore) {
  MakeStore(
      "message id=1 peer=bob text=hi\n"
      "message id=2 peer=carol text=yo\n"
      // agreed by alice only: waiting
      "challenge id=10 player1=alice player2=bob flags=2\n"
      // bob agreed, alice has not: current
      "challenge id=11 player1=bob player2=alice flags=2\n"
      // a change not yet sent: current, not waiting
      "challenge id=12 player1=alice player2=bob flags=2 pending=1\n"
      // rejected and not withdrawn: current only
      "challenge id=13 player1=alice player2=bob flags=3\n"
      // withdrawn: never current
      "challenge id=14 player1=bob player2=alice flags=8\n"
      // an open seat: never listed
      "challenge id=15 player1=bob player2=alice player2_open=1\n"
      // both counters 0, playing: current for either seat
      "game 1 player1=alice player2=bob result1=1 result2=1\n"
      "game 2 player1=bob player2=alice result1=1 result2=1\n"
      // alice moved, bob to move: waiting
      "game 3 player1=alice player2=bob turns1=3 turns2=2 result1=1 result2=1\n"
      // alice's turn by the counters, her turn made but not sent: current
      "game 4 player1=alice player2=bob turns1=2 turns2=2 result1=1 result2=1 out=turn.bin\n"
      // just received: current whatever the counters
      "game 5 player1=alice player2=bob turns1=3 turns2=2 result1=1 result2=1 in=turn.bin "
      "justin=1\n"
      "game 6 player1=alice player2=bob result1=2 result2=4\n"
      "game 7 player1=alice player2=bob result1=4 result2=4 justin=1\n"
      // alice second, her counter not below the first's: waiting
      "game 8 player1=bob player2=alice turns1=2 turns2=2 result1=1 result2=1\n"
      // not alice's game: finished is listed, the rest never
      "game 9 player1=carol player2=dave result1=1 result2=1\n");
  const LOBBY_STORE store = ReadLobbyStore();
  ASSERT_EQ(store.games.size(), 9u);
  EXPECT_EQ(Ids(BuildLobbyEntries(store, BMS_CURRENT, 3)), "m1 m2 c11 c12 c13 g1 g2 g4 g5 g7 ");
  EXPECT_EQ(Ids(BuildLobbyEntries(store, BMS_WAITING, 3)), "c10 g3 g8 ");
  EXPECT_EQ(Ids(BuildLobbyEntries(store, BMS_FINISHED, 3)), "g6 ");
}

// A damaged game folder never breaks the list: a short record is left out,
// damaged packets still count as stored, unterminated names are cut.
TEST_F(LobbyLists, DamagedGameFoldersDoNotBreakTheList) {
  MakeStore(
      "game 1 player1=alice player2=bob result1=1 result2=1\n"
      "game 2 player1=alice player2=bob result1=1 result2=1\n"
      "game 3 player1=alice player2=bob result1=1 result2=1\n");
  Put(GameDir(1) + "/info.bin", {1, 2, 3});
  Put(GameDir(2) + "/packet.in", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
  std::vector<unsigned char> record = Bytes(GameDir(3) + "/info.bin");
  ASSERT_EQ(record.size(), size_t(GAME_RECORD::SIZE));
  std::memset(record.data() + 4 + 32, 'A', 32);  // player2 without its terminator
  Put(GameDir(3) + "/info.bin", record);
  Texts()["ni_024"] = "%d %s";

  const LOBBY_STORE store = ReadLobbyStore();
  const LOBBY_ENTRIES current = BuildLobbyEntries(store, BMS_CURRENT, 3);
  EXPECT_EQ(Ids(current), "g2 g3 ");
  ASSERT_EQ(store.games.size(), 2u);
  EXPECT_TRUE(store.games[0].inPack || store.games[1].inPack);
  // The game with the damaged turn can be opened, and repaired.
  GAME_RECORD damaged = current.games[0].record;
  const LOBBY_GAME_FACTS facts = ReadGameFacts(damaged, BMS_CURRENT);
  EXPECT_TRUE(facts.inPack);
  EXPECT_EQ(Describe(SelectionButtons(BMS_CURRENT, ITEM_GAME, {}, damaged, facts)),
            "lan_play/second@480,370 lan_repair/repair@600,370 igm_creatreplay/replay@480,410 ");
  const std::string label = GameItemLabel(current.games[1].record);
  EXPECT_EQ(label, "3 " + std::string(31, 'A'));
}

struct SortCase {
  BATTLENET_MENU_STATE state;
  int choice;
  const char* order;
};

// The four orders of each state over the same entries; the deadline order
// has no meaning for finished games, which keep the store's order.
TEST_F(LobbyLists, SortChoicesOrderChallengesAndGames) {
  LOBBY_STORE store;
  // By name 5, 2, 9; issued (and last turns) oldest first 9, 2, 5; deadline
  // soonest first 2 (1 day left), 9 (4 days), 5 (5 days).
  const struct {
    uint32_t id;
    const char* opponent;
    int daysAgo, limitDays;
  } rows[] = {{5, "amy", 2, 7}, {9, "zed", 10, 14}, {2, "kim", 6, 7}};
  for (const auto& r : rows) {
    CHALLENGE3_RECORD c = Challenge(r.id, r.opponent, "alice", 2);
    c.issue_date = DaysAgo(r.daysAgo);
    c.turn_limit = Limit(r.limitDays);
    store.challenges.push_back(c);
    for (int finished : {0, 1}) {
      GAME_RECORD g = Game(r.id + 100 * finished, "alice", r.opponent, 1, 1, finished ? 2 : 1,
                           finished ? 4 : 1);
      g.last_turn1 = g.last_turn2 = DaysAgo(r.daysAgo);
      g.turn_limit = Limit(r.limitDays);
      store.games.push_back({.record = g});
    }
  }
  // clang-format off
  const SortCase cases[] = {
      {.state = BMS_CURRENT, .choice = 0, .order = "c5 c2 c9 g5 g2 g9 "},
      {.state = BMS_CURRENT, .choice = 1, .order = "c9 c2 c5 g9 g2 g5 "},
      {.state = BMS_CURRENT, .choice = 2, .order = "c2 c9 c5 g2 g9 g5 "},
      {.state = BMS_CURRENT, .choice = 3, .order = "c2 c5 c9 g2 g5 g9 "},
      {.state = BMS_FINISHED, .choice = 0, .order = "g105 g102 g109 "},
      {.state = BMS_FINISHED, .choice = 1, .order = "g109 g102 g105 "},
      {.state = BMS_FINISHED, .choice = 2, .order = "g105 g109 g102 "},
      {.state = BMS_FINISHED, .choice = 3, .order = "g102 g105 g109 "},
  };
  // clang-format on
  for (const SortCase& c : cases) {
    LogCapture log;
    EXPECT_EQ(Ids(BuildLobbyEntries(store, c.state, c.choice)), c.order)
        << "state " << c.state << " choice " << c.choice;
    EXPECT_EQ(log.Has("sorting.cpp"), c.state == BMS_FINISHED && c.choice == 2)
        << "assertion of state " << c.state << " choice " << c.choice;
  }
}

struct ButtonCase {
  const char* name;
  BATTLENET_MENU_STATE state;
  LOBBY_ITEM_KIND kind;
  CHALLENGE3_RECORD challenge;
  GAME_RECORD game;
  LOBBY_GAME_FACTS facts;
  const char* buttons;
};

TEST_F(LobbyLists, SelectionGivesTheButtonsOfStateAndKind) {
  const GAME_RECORD playing = Game(1, "alice", "bob", 2, 2);
  const GAME_RECORD waiting = Game(1, "alice", "bob", 3, 2, 2, 1);
  const GAME_RECORD finishedFirst = Game(1, "alice", "bob", 4, 4, 2, 4);
  const GAME_RECORD finishedSecond = Game(1, "bob", "alice", 5, 4, 2, 4);
  const GAME_RECORD finishedOther = Game(1, "bob", "alice", 4, 4, 2, 4);
  // clang-format off
  const ButtonCase cases[] = {
      {"message", BMS_CURRENT, ITEM_MESSAGE, {}, {}, {},
       "lan_discard/first@480,370 lan_reply/second@600,370 "},
      {"challenge accepted by the player", BMS_CURRENT, ITEM_CHALLENGE,
       Challenge(1, "alice", "bob", 2), {}, {}, "lan_discard/first@540,370 "},
      {"challenge agreed by both", BMS_CURRENT, ITEM_CHALLENGE, Challenge(1, "alice", "bob", 6),
       {}, {}, "lan_accept/first@480,370 lan_reject/second@600,370 "},
      {"challenge to answer", BMS_CURRENT, ITEM_CHALLENGE, Challenge(1, "bob", "alice", 2), {}, {},
       "lan_accept/first@480,370 lan_reject/second@600,370 "},
      {"game playing", BMS_CURRENT, ITEM_GAME, {}, playing, {},
       "lan_play/second@480,370 lan_repair/repair@600,370 igm_creatreplay/replay@480,410 "},
      {"game with its turn not sent", BMS_CURRENT, ITEM_GAME, {}, playing, {.outPack = true},
       "lan_repair/repair@600,370 igm_creatreplay/replay@480,410 "},
      {"game over without a turn to show", BMS_CURRENT, ITEM_GAME, {}, waiting, {}, ""},
      {"game over with a turn to show", BMS_CURRENT, ITEM_GAME, {}, waiting, {.inPack = true},
       "lan_play/second@480,370 lan_repair/repair@600,370 igm_creatreplay/replay@480,410 "},
      {"waiting challenge", BMS_WAITING, ITEM_CHALLENGE, Challenge(1, "alice", "bob", 2), {}, {},
       "lan_discard/first@540,370 "},
      {"waiting game", BMS_WAITING, ITEM_GAME, {}, playing, {},
       "lan_repair/repair@600,370 igm_creatreplay/replay@480,410 "},
      {"waiting game out of time", BMS_WAITING, ITEM_GAME, {}, playing, {.opponentTimeUp = true},
       "lan_finish/second@480,370 lan_repair/repair@600,370 igm_creatreplay/replay@480,410 "},
      {"waiting message", BMS_WAITING, ITEM_MESSAGE, {}, {}, {}, ""},
      {"finished, first player, equal counters", BMS_FINISHED, ITEM_GAME, {}, finishedFirst, {},
       "lan_play/second@480,370 igm_creatreplay/replay@480,410 "},
      {"finished, second player, one behind", BMS_FINISHED, ITEM_GAME, {}, finishedSecond, {},
       "lan_play/second@480,370 igm_creatreplay/replay@480,410 "},
      {"finished, second player, equal counters", BMS_FINISHED, ITEM_GAME, {}, finishedOther, {},
       "igm_creatreplay/replay@480,410 "},
      {"finished challenge", BMS_FINISHED, ITEM_CHALLENGE, Challenge(1, "bob", "alice", 2), {}, {},
       ""},
  };
  // clang-format on
  for (const ButtonCase& c : cases)
    EXPECT_EQ(Describe(SelectionButtons(c.state, c.kind, c.challenge, c.game, c.facts)), c.buttons)
        << c.name;
  const auto reply = SelectionButtons(BMS_CURRENT, ITEM_MESSAGE, {}, {}, {});
  EXPECT_EQ(reply[1].action, ACTION_REPLY_MESSAGE);
}

// The facts of a selected game come from its folder: the record is read
// again in state 0, the packets are looked up, the opponent's time is counted.
TEST_F(LobbyLists, GameFactsComeFromTheFolder) {
  MakeStore(
      "game 4 player1=alice player2=bob turns1=2 turns2=2 result1=1 result2=1 out=turn.bin "
      "limit=3 last1=20231101120000\n");
  GAME_RECORD copy = Game(4, "alice", "bob", 0, 0);
  const LOBBY_GAME_FACTS facts = ReadGameFacts(copy, BMS_CURRENT);
  EXPECT_EQ(copy.turns1, 2);
  EXPECT_TRUE(facts.outPack);
  EXPECT_FALSE(facts.inPack);
  EXPECT_TRUE(facts.opponentTimeUp);  // 3 days from November 1st have passed
  GAME_RECORD kept = Game(4, "alice", "bob", 0, 0);
  ReadGameFacts(kept, BMS_WAITING);
  EXPECT_EQ(kept.turns1, 0);
}

TEST(LobbyAutoRefresh, PeriodDueTimeAndNewTurns) {
  const struct {
    int64_t seconds;
    uint32_t period;
  } periods[] = {{0, 0}, {19, 0}, {20, 20000}, {10000, 10000000}, {10001, 0}, {-30, 0}};
  for (const auto& p : periods) EXPECT_EQ(AutoRefreshPeriod(p.seconds), p.period) << p.seconds;

  EXPECT_FALSE(AutoRefreshDue(0, 0, 1000000));
  EXPECT_FALSE(AutoRefreshDue(20000, 1000, 21000));
  EXPECT_TRUE(AutoRefreshDue(20000, 1000, 21001));
  EXPECT_TRUE(AutoRefreshDue(20000, 0xFFFFF000u, 20000));  // the clock wrapped
  EXPECT_FALSE(AutoRefreshDue(20000, 0xFFFFF000u, 100));

  const std::vector<GAME_RECORD> before = {Game(1, "alice", "bob", 1, 1),
                                           Game(2, "bob", "alice", 2, 1)};
  std::vector<GAME_RECORD> same = before;
  same[0].extra1 = 7;  // other fields do not count
  EXPECT_FALSE(NewTurnArrived(before, same));
  std::vector<GAME_RECORD> moved = before;
  moved[1].turns2 = 2;
  EXPECT_TRUE(NewTurnArrived(before, moved));
  std::vector<GAME_RECORD> longer = before;
  longer.push_back(Game(3, "alice", "carol", 0, 0));
  EXPECT_TRUE(NewTurnArrived(before, longer));
}

// Item labels: the table's text is a format only when its conversions fit.
TEST_F(LobbyLists, ItemLabelsUseTableTextsOnlyWhenTheyFit) {
  Store::StorePlayersList({[] {
    PLAYER6_RECORD bob;
    std::strcpy(bob.alias, "bob");
    bob.rank = RANK_CAPTAIN;
    return bob;
  }()});
  Texts()["Captain"] = "Capt.";
  const GAME_RECORD game = Game(12, "bob", "alice", 3, 2);
  const struct {
    const char* text;
    const char* label;
    bool asserted;
  } labels[] = {
      {"Game %d with %s", "Game 12 with bob", false},
      {"#%d %s %s turn %d", "#12 Capt. bob turn 2", false},
      {"%s and %d", "%s and %d", false},  // two signs, wrong kinds: shown as it stands
      {"%d %s %s", "12 bob", true},
      {"", "12 bob", true},
  };
  for (const auto& l : labels) {
    LogCapture log;
    Texts()["ni_024"] = l.text;
    EXPECT_EQ(GameItemLabel(game), l.label) << l.text;
    EXPECT_EQ(log.Has("lobbytexts.cpp"), l.asserted) << l.text;
  }

  Texts()["ni_020"] = "%s is ready";
  Texts()["ni_021"] = "Waiting for %s";
  EXPECT_EQ(ChallengeItemLabel(Challenge(1, "alice", "bob", 2)), "Waiting for Capt. bob");
  EXPECT_EQ(ChallengeItemLabel(Challenge(1, "alice", "bob", 6)), "Capt. bob is ready");
  EXPECT_EQ(ChallengeItemLabel(Challenge(1, "bob", "alice", 2)), "Capt. bob is ready");
  MESSAGE2_RECORD message;
  std::strcpy(message.peer, "carol%s%n");
  EXPECT_EQ(MessageItemLabel(message), "MESSAGE from carol%s%n");
  EXPECT_TRUE(ChallengeMarkedForSending(Challenge(1, "alice", "bob", 2, 2)));
  EXPECT_FALSE(ChallengeMarkedForSending(Challenge(1, "alice", "bob", 2, 3)));
}

// The information panel's text by state, with its arguments in order.
TEST_F(LobbyLists, InfoTextsByStateWithTheirArguments) {
  for (auto [key, text] :
       std::initializer_list<std::pair<const char*, const char*>>{{"ni_001", "%dd"},
                                                                  {"ni_001a", "[%d days]"},
                                                                  {"ni_056", "[late]"},
                                                                  {"ni_009", "won"},
                                                                  {"ni_010", "lost"},
                                                                  {"ni_011", "gave up"},
                                                                  {"ni_012", "they gave up"},
                                                                  {"ni_013", "play %d|%s|%s|%s"},
                                                                  {"ni_014", "draw %d|%s|%s"},
                                                                  {"ni_015", "over %s|%d|%s|%s"},
                                                                  {"ni_016", "sent? %d|%s|%s|%s"},
                                                                  {"ni_018", "wait %d|%s|%s|%s"},
                                                                  {"ni_019", "end %s|%d|%s|%s|%s"},
                                                                  {"ni_002", "asked %s|%s"},
                                                                  {"ni_003", "rejected %s"},
                                                                  {"ni_004", "accepted "},
                                                                  {"ni_005", "both "},
                                                                  {"ni_006", "issued %s|%s"},
                                                                  {"ni_007", " note: %s"}})
    Texts()[key] = text;
  GAME_RECORD g = Game(3, "alice", "bob", 4, 3);
  g.issue_date = DaysAgo(10.4);
  g.last_turn1 = DaysAgo(2.4);  // alice's own turn: the opponent's start
  g.last_turn2 = DaysAgo(5.4);  // bob's turn: alice's start
  g.turn_limit = Limit(3);
  EXPECT_EQ(GameInfoText(g, BMS_CURRENT, {}), "play 4|10d|5d|[3 days][late]");
  EXPECT_EQ(GameInfoText(g, BMS_CURRENT, {.outPack = true}), "sent? 4|10d|5d|[3 days][late]");
  EXPECT_EQ(GameInfoText(g, BMS_WAITING, {}), "wait 4|10d|2d|[3 days]");
  GAME_RECORD over = g;
  over.result1 = over.result2 = 4;
  EXPECT_EQ(GameInfoText(over, BMS_CURRENT, {}), "over lost|4|10d|5d");
  EXPECT_EQ(GameInfoText(over, BMS_FINISHED, {}), "end lost|4|10d|2d|[3 days]");
  over.result2 = 5;
  EXPECT_EQ(GameInfoText(over, BMS_FINISHED, {}), "end they gave up|4|10d|2d|[3 days]");
  GAME_RECORD draw = g;
  draw.result1 = draw.result2 = 3;
  EXPECT_EQ(GameInfoText(draw, BMS_CURRENT, {}), "draw 4|10d|5d");
  EXPECT_EQ(GameInfoText(draw, BMS_CURRENT, {.inPack = true}), "play 4|10d|5d|[3 days][late]");

  CHALLENGE3_RECORD c = Challenge(1, "bob", "alice", 2);
  c.issue_date = DaysAgo(2.4);
  c.turn_limit = Limit(1);
  std::strcpy(c.note, "100% fun %s");
  EXPECT_EQ(ChallengeInfoText(c, BMS_CURRENT), "issued 2d|[1 days] note: 100% fun %s");
  c.flags = 6;
  EXPECT_EQ(ChallengeInfoText(c, BMS_CURRENT), "both issued 2d|[1 days] note: 100% fun %s");
  c.flags = 1;
  EXPECT_EQ(ChallengeInfoText(c, BMS_CURRENT), "rejected [1 days] note: 100% fun %s");
  c.flags = 4;  // alice (second seat) agreed
  EXPECT_EQ(ChallengeInfoText(c, BMS_CURRENT), "accepted issued 2d|[1 days]");
  EXPECT_EQ(ChallengeInfoText(c, BMS_WAITING), "asked 2d|[1 days]");

  // A text whose placeholders do not fit is shown as it stands.
  Texts()["ni_018"] = "wait %s";
  EXPECT_EQ(GameInfoText(g, BMS_WAITING, {}), "wait %s");

  c.random_race = 1;
  EXPECT_EQ(ChallengeInfoRace(c), 2);
  EXPECT_EQ(ChallengeInfoRace(Challenge(1, "admin", "alice", 0)), 1);
  EXPECT_EQ(ChallengeInfoRace(Challenge(1, "bob", "alice", 0)), 0);
  EXPECT_EQ(GameInfoRace(g), 1);
}

}  // namespace
