// The computer player's turn: its phases and commands, the progress bar,
// the transport switch, a deathmatch's first turn, and its saved block.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ai2/strategy/ai2manager.h"
#include "ai2/xai2.h"
#include "ai2_fixture.h"
#include "platform/settings/profile.h"
#include "platform/settings_env.h"
#include "rules/data/hooks.h"
#include "rules/data/stream.h"
#include "rules/game/history.h"
#include "rules/game/movecmds.h"
#include "rules/game/phasecmds.h"
#include "rules/game/setupcmds.h"
#include "rules/stream_bytes.h"

namespace ai2test {
namespace {

// "34 7>1" for an end-phase command, else the type code (and the colour of
// an end-of-turn command).
std::string Describe(XBasicCmd* cmd) {
  // A failed pointer cast gives null, so a command that is neither kind falls through to its bare
  // type code; a move comes out as "1".
  if (auto* p = dynamic_cast<XEndPhaseCmd*>(cmd))
    return "34 " + std::to_string(p->ended_phase) + ">" + std::to_string(p->new_phase) + " c" +
           std::to_string(p->color);
  if (auto* e = dynamic_cast<XEndTurnCmd*>(cmd)) return "64 c" + std::to_string(e->color);
  return std::to_string(cmd->GetType());
}

// The commands of both histories, the game's first.
std::vector<std::string> Commands(const XGameData& game) {
  // Reading both histories makes the result independent of whether the turn's commands still wait
  // in the turn history or have moved to the game's.
  std::vector<std::string> out;
  for (XHistory* h : {game.history, game.turn_history})
    for (XBasicCmd* c : h->hlist) out.push_back(Describe(c));
  return out;
}

// Fixture for whole turns. Log lines pile up in mLines, and Logged searches just those, so a test
// calls TakeLines before it asks what was logged.
class Ai2DriverTurn : public testenv::SettingsTest {
 protected:
  void TearDown() override {
    // The flag is static and outlives the game, so it is cleared here even when a test that set it
    // stops early.
    XGameData::ai_simulation = 0;
    testenv::SettingsTest::TearDown();
  }
  bool Logged(const std::string& text) {
    for (const std::string& l : mLines)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
  void TakeLines() {
    auto lines = testenv::takeLines();
    mLines.insert(mLines.end(), lines.begin(), lines.end());
  }
  std::vector<std::string> mLines;
};

TEST_F(Ai2DriverTurn, PhasesCommandsAndProgressBar) {
  auto game = BuildGame(StripesMap(3));
  ASSERT_TRUE(game);
  RecordingBar bar;
  std::vector<int> phaseAtUpdate;
  // Noting the phase at each update ties the bar to the turn: 0 comes before the first phase
  // command, 100 after the last.
  bar.onUpdate = [&](int) { phaseAtUpdate.push_back(game->game_phase); };
  XAI2 ai(game.get());
  ai.MakeMove();
  TakeLines();

  // Each command ends the phase the one before it began: 7>1, 1>2, 2>5, 5>4, 4>6. The end of the
  // turn closes the list.
  EXPECT_EQ(Commands(*game), (std::vector<std::string>{"34 7>1 c1", "34 1>2 c1", "34 2>5 c1",
                                                       "34 5>4 c1", "34 4>6 c1", "64 c1"}));
  EXPECT_EQ(game->game_phase, GPH_END_TURN);
  EXPECT_EQ(bar.calls, (std::vector<std::string>{"show 0", "update 0", "update 100", "hide"}));
  EXPECT_EQ(phaseAtUpdate, (std::vector<int>{GPH_SHOW_MOVEMENT, GPH_END_TURN}));
  EXPECT_TRUE(Logged("ERROR [game] AI thinking ..."));
  EXPECT_TRUE(Logged("ERROR [game] AI has made move"));
  EXPECT_FALSE(Logged("Can't add a command"));
  EXPECT_FALSE(Logged("[assert]"));
}

// The same six commands as in an ordinary turn, here for colour 2, but the bar is neither shown
// nor hidden and gets no starting update.
TEST_F(Ai2DriverTurn, SimulationOnlySetsTheBarToTheEnd) {
  auto game = BuildGame(StripesMap(3), HUMANS);
  ASSERT_TRUE(game);
  RecordingBar bar;
  XGameData::ai_simulation = 1;
  XAI2 ai(game.get());
  ai.MakeMove();
  EXPECT_EQ(bar.calls, (std::vector<std::string>{"update 100"}));
  EXPECT_EQ(Commands(*game), (std::vector<std::string>{"34 7>1 c2", "34 1>2 c2", "34 2>5 c2",
                                                       "34 5>4 c2", "34 4>6 c2", "64 c2"}));
}

// Each case plays a turn on a fresh board and reads the switch afterwards. The setting or an own
// transport of either kind turns it on; enemy transports and an own city leave it off.
TEST_F(Ai2DriverTurn, TransportSwitch) {
  struct Case {
    const char* name;
    int setting = 0;
    std::vector<UNIT_TYPE> own, enemy;
    bool city = false;
    int expected = 0;
  };
  for (const Case& c : {
           Case{.name = "nothing",
          .setting = 0,
          .own = {U_TANK_A},
          .enemy = {U_LBOT},
          .city = false,
          .expected = 0},
           Case{.name = "setting",
           .setting = 1,
           .own = {U_TANK_A},
           .enemy = {},
           .city = false,
           .expected = 1},
           Case{.name = "own land transport",
           .setting = 0,
           .own = {U_LTRANSP_A},
           .enemy = {},
           .city = false,
           .expected = 1},
           Case{.name = "own naval transport",
           .setting = 0,
           .own = {U_NTRANSP_A},
           .enemy = {},
           .city = false,
           .expected = 1},
           Case{.name = "enemy transport",
           .setting = 0,
           .own = {},
           .enemy = {U_LTRANSP, U_NTRANSP},
           .city = false,
           .expected = 0},
           Case{.name = "own capital city",
           .setting = 0,
           .own = {U_LBOT_A},
           .enemy = {},
           .city = true,
           .expected = 0},
       }) {
    ASSERT_TRUE(
        enVelkorProfile::WriteInt("misc", "AI2UseTransports", static_cast<unsigned>(c.setting)));
    auto game = BuildGame(StripesMap(3));
    ASSERT_TRUE(game);
    int x = 0;
    auto place = [&](UNIT_TYPE t) {
      const bool naval = XUnit::Get(t)->ability == UA_NAVAL;
      // Both spots keep x and y of equal parity, and the shared counter keeps units apart: land
      // units take (1,1), (1,3) and so on, naval ones (6,0), (6,2). In the enemy case the second
      // unit, a naval one, lands on (6,2).
      const XPOS p = naval ? XPOS(6, 2 * x++) : XPOS(1, 2 * x++ + 1);
      ASSERT_TRUE(Tools::PlaceUnit(*game, t, p)) << c.name;
    };
    for (UNIT_TYPE t : c.own) place(t);
    for (UNIT_TYPE t : c.enemy) place(t);
    if (c.city) {
      // The city must have slots of its own, or the case would not show that a city with slots
      // leaves the switch off.
      ASSERT_GT(AddCity(*game, 1, RED)->m_info->slots, 0);
    }
    // Starts at the opposite of the expected value, so the check passes when the turn itself sets
    // the switch and not when it leaves the old value: an expected 1 starts from 0.
    bUseTransports = 1 - c.expected;
    XAI2 ai(game.get());
    ai.MakeMove();
    EXPECT_EQ(bUseTransports, c.expected) << c.name;
  }
  // Taken once after the loop, so the check below covers the turns of all the cases.
  TakeLines();
  EXPECT_FALSE(Logged("[assert]")) << "a city is never read as a unit kind";
}

// The opponent's turn in the turn stream: one move.
void SendOpponentMove(XUnit* unit, XPOS to) {
  // The command takes the unit's present position as its start, so the unit must already be
  // placed. The buffer is cleared first to leave this move as its sole record, and bTurnMade goes
  // to 0; the computer's own turn sets it to 1.
  XMoveCmd move(unit->id, unit->pos, to);
  XGameData::pBuffer->Clear();
  ASSERT_TRUE(move.Store(XGameData::pBuffer));
  XGameData::bTurnMade = 0;
}

// The records of the turn stream, described.
std::vector<std::string> SentTurn() {
  // Works on a copy of the turn buffer. Restore reads from the stream's current position, so the
  // copy is rewound first.
  XMemoryStream sent;
  XGameData::pBuffer->CopyTo(&sent);
  sent.Seek(0, XSEEK_BEGIN);
  XHistory h;
  EXPECT_TRUE(h.Restore(&sent));
  std::vector<std::string> out;
  for (XBasicCmd* c : h.hlist) out.push_back(Describe(c));
  return out;
}

// Countries without money: the turn buys nothing.
void NoMoney(XGameData& game) {
  // Clears both the money and the bank of countries 1 to 3, so that the lists of expected commands
  // hold no purchases.
  for (unsigned id = 1; id <= 3; ++id) {
    game.GetCountry(id)->am = MONEY{};
    game.GetCountry(id)->nBank = 0;
  }
}

TEST_F(Ai2DriverTurn, TakesTheOpponentTurnAndSendsItsOwn) {
  auto game = BuildGame(StripesMap(3));
  ASSERT_TRUE(game);
  NoMoney(*game);
  XUnit* enemy = Tools::PlaceUnit(*game, U_TANK, {1, 1});
  ASSERT_TRUE(enemy);
  SendOpponentMove(enemy, {1, 3});
  RecordingBar bar;
  XPOS atStart = NO_XPOS;
  bar.onUpdate = [&](int percent) {
    // The position at 0 percent tells when the opponent's move is applied: the enemy still stands
    // on (1,1) when the bar starts and is on (1,3) after the turn.
    if (percent == 0) atStart = enemy->pos;
  };
  XAI2 ai(game.get());
  ai.MakeMove();
  EXPECT_EQ(atStart, XPOS(1, 1)) << "taken after the bar is shown";
  EXPECT_EQ(enemy->pos, XPOS(1, 3));
  EXPECT_EQ(SentTurn(), (std::vector<std::string>{"34 7>1 c1", "34 1>2 c1", "34 2>5 c1",
                                                  "34 5>4 c1", "34 4>6 c1", "64 c1"}));
  EXPECT_EQ(XGameData::bTurnMade, 1);
  EXPECT_EQ(Commands(*game).front(), "1") << "the game history holds both turns";
  // One move of the opponent and the six commands of the computer's turn.
  EXPECT_EQ(Commands(*game).size(), 7u);
  EXPECT_TRUE(game->turn_history->hlist.empty());
  EXPECT_EQ(game->GetTurnNumber(), 1);
}

TEST_F(Ai2DriverTurn, PlaysWhenAPersonSendsATurnAndThePersonTakesItBack) {
  std::string error;
  auto person = Tools::GameBuilder()
                    .Map(StripesMap(3))
                    .Side(HUMANS, PT_HUMAN)
                    .Phase(GPH_END_TURN)
                    .Build(&error);
  ASSERT_TRUE(person) << error;
  auto computer = BuildGame(StripesMap(3), ALIENS);
  ASSERT_TRUE(computer);
  XAI2 ai(computer.get());
  {
    // The hook lets SendTurn run the computer player on its own game. It is in place just for this
    // block, so the reply is later read back without it.
    ScopedRulesHooks hooks({.computerPlayer = Quarn::hookTo<XAITemplate>(&ai)});
    person->turn_history->Add(new XEndTurnCmd(GREEN), false, false);
    person->SendTurn();
  }

  EXPECT_EQ(Commands(*computer).front(), "64 c2") << "the person's turn came first";
  EXPECT_EQ(Commands(*computer).back(), "64 c1");
  // ReciveTurn puts the computer's commands into the person's turn history, where the loop below
  // finds them.
  ASSERT_EQ(person->ReciveTurn(), 1) << "the computer's turn waits for the person";
  std::vector<std::string> taken;
  for (XBasicCmd* c : person->turn_history->hlist) taken.push_back(Describe(c));
  EXPECT_EQ(taken, (std::vector<std::string>{"34 7>1 c1", "34 1>2 c1", "34 2>5 c1", "34 5>4 c1",
                                             "34 4>6 c1", "64 c1"}));
}

// Plays the same position as a scenario and as a deathmatch. The final board agrees in both; what
// differs is whether the opponent's move has been applied by the time the bar reaches 100.
TEST_F(Ai2DriverTurn, DeathmatchFirstTurnAppliesTheOpponentTurnLast) {
  for (GAME_TYPE type : {GT_SCENARIO, GT_DEATHMATCH}) {
    auto game = BuildGame(StripesMap(3), ALIENS, type);
    ASSERT_TRUE(game);
    // A set-up the game began with, applied and kept in the game history.
    HoldFor(*game, 1, RED)->nBank = 20;
    // The set-up belongs to the deployment phase, so the game is put there while it is added and
    // then back to the phase in which the computer's turn starts.
    game->game_phase = GPH_DEPLOYMENT;
    game->history->Add(new XSetupCmd(U_TANK_A, 1, 2, 2, GPH_DEPLOYMENT, -1), false, false);
    game->game_phase = GPH_SHOW_MOVEMENT;
    // Comes after the set-up, which needs the bank filled above; from here on the turn has nothing
    // to spend.
    NoMoney(*game);
    ASSERT_EQ(game->all_units->GetCount(), 1);
    // Drops what the earlier round and the preparation logged, so the checks below see this turn's
    // lines.
    mLines.clear();
    testenv::takeLines();
    XUnit* enemy = Tools::PlaceUnit(*game, U_TANK, {3, 1});
    ASSERT_TRUE(enemy);
    // Kept because the pointer may not outlive the turn: a deathmatch rebuilds the board, and the
    // unit is then looked up by this id.
    const unsigned int enemyId = enemy->id;
    SendOpponentMove(enemy, {3, 3});
    RecordingBar bar;
    XPOS atEnd = NO_XPOS;
    bar.onUpdate = [&](int percent) {
      if (percent == 100) atEnd = enemy->pos;
    };
    XAI2 ai(game.get());
    ai.MakeMove();
    TakeLines();
    if (type == GT_DEATHMATCH) {
      EXPECT_EQ(atEnd, XPOS(3, 1)) << "not applied while the side plays its first turn";
    } else {
      EXPECT_EQ(atEnd, XPOS(3, 3));
    }
    // In a deathmatch the board was rebuilt: units are found again by id.
    const XUnit* moved = game->GetUnit(enemyId);
    ASSERT_TRUE(moved) << type;
    EXPECT_EQ(moved->pos, XPOS(3, 3)) << type;
    // The tank from the set-up and the enemy placed by hand. Replaying the set-up on top of the
    // old board would give a third unit.
    EXPECT_EQ(game->all_units->GetCount(), 2) << "the set-up is not made twice";
    EXPECT_FALSE(Logged("Could not apply command!"));
    EXPECT_FALSE(Logged("Can't add a command"));
    // Entry 0 is the set-up, so the opponent's move is entry 1, ahead of the computer's commands
    // even when it was applied last.
    EXPECT_EQ(Commands(*game)[1], "1") << "the opponent's turn went into the game history";
  }
}

// Bytes of a block of little-endian words.
std::vector<BYTE> Words(std::initializer_list<int32_t> words) {
  std::vector<BYTE> out;
  for (int32_t w : words) {
    BYTE b[4];
    PutLE(b, w);
    out.insert(out.end(), b, b + 4);
  }
  return out;
}

// Fixture for the saved block. Its stream and its list of skipped words are static and shared, so
// each use has to start by clearing them.
class Ai2DriverBlock : public Ai2DriverTurn {
 protected:
  // Every call empties and refills the same stream, so a reference from an earlier call then shows
  // the new bytes. Check the old contents before calling again.
  static XMemoryStream& Stream(const std::vector<BYTE>& bytes) {
    static XMemoryStream s;
    s.Clear();
    if (!bytes.empty()) s.Write(bytes.data(), static_cast<int>(bytes.size()));
    s.Seek(0, XSEEK_BEGIN);
    return s;
  }
  int ErrorLines() {
    int n = 0;
    // Counts the lines that begin with ERROR among those just taken. They are not added to mLines,
    // so Logged will not find them.
    for (const std::string& l : testenv::takeLines()) n += l.rfind("ERROR", 0) == 0;
    return n;
  }

  // What the first-generation hook was given: the first word at the
  // stream's position; it reads the group count and stops there.
  static std::vector<int32_t>& Skipped() {
    static std::vector<int32_t> words;
    return words;
  }
  static bool Skip(XGameData*, XStream& s) {
    int32_t groups = -1;
    // Fails on a short read without noting anything; a negative count is noted first and then
    // refused, which is how -1 shows up in the list and still gives an error.
    if (!ReadLE(&s, &groups)) return false;
    Skipped().push_back(groups);
    return groups >= 0;
  }
};

TEST_F(Ai2DriverBlock, SaveWritesTheMarkerInLittleEndianAndLoadsBack) {
  auto game = BuildGame(StripesMap(3));
  ASSERT_TRUE(game);
  XAI2 ai(game.get());
  XMemoryStream& out = Stream({});
  ai.Save(out);
  // Spelled out byte by byte to pin the order without relying on PutLE: -200 is 0xFFFFFF38, so
  // 0x38 comes first. The second word is the number of plans.
  EXPECT_EQ(testenv::StreamBytes(out), (std::vector<BYTE>{0x38, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}));
  EXPECT_EQ(testenv::StreamBytes(out), Words({-200, 0}));

  XAI2 other(game.get());
  // The extra 77 lies behind the block. Reading it afterwards proves that Load consumed exactly
  // the marker and the plan count.
  XMemoryStream& in = Stream(Words({-200, 0, 77}));
  other.Load(in);
  EXPECT_TRUE(other.GetManager()->GetPlans().empty());
  EXPECT_EQ(ErrorLines(), 0);
  int32_t after = 0;
  ASSERT_TRUE(ReadLE(&in, &after));
  EXPECT_EQ(after, 77) << "the block ends after its plans";
}

TEST_F(Ai2DriverBlock, OtherFirstWordsGoToTheFirstGenerationHook) {
  auto game = BuildGame(StripesMap(3));
  ASSERT_TRUE(game);
  XAI2 ai(game.get());
  // Held in an optional so that the hooks can be taken away before the end of the test, for the
  // last load.
  std::optional<ScopedAi2Hooks> hooks;
  hooks.emplace(Ai2Hooks{.skipFirstGenerationBlock = &Skip});
  struct Case {
    std::vector<BYTE> block;
    std::vector<int32_t> skipped;
    int errors = 0;
  };
  // A whole first word other than -200 goes to the hook, and its refusal of -1 costs one error.
  // After -200 the hook is left out, and announced plans or a missing count are errors. A block
  // too short for its first word fails before the hook is asked.
  for (const Case& c : {
           Case{.block = Words({0}), .skipped = {0}, .errors = 0},        // no groups
           Case{.block = Words({3, 9, 9}), .skipped = {3}, .errors = 0},  // three groups
           Case{.block = Words({-1}), .skipped = {-1}, .errors = 1},
           Case{.block = Words({-200, 2, 1, 2}), .skipped = {}, .errors = 1},  // plans
           Case{.block = Words({-200}), .skipped = {}, .errors = 1},
           Case{.block = {0x38, 0xFF, 0xFF}, .skipped = {}, .errors = 1},
           Case{.block = {}, .skipped = {}, .errors = 1},
       }) {
    Skipped().clear();
    ai.Load(Stream(c.block));
    EXPECT_EQ(Skipped(), c.skipped) << c.block.size();
    EXPECT_TRUE(ai.GetManager()->GetPlans().empty());
    EXPECT_EQ(ErrorLines(), c.errors) << c.block.size();
  }
  hooks.reset();
  // The same block of no groups loaded without an error while the hook was there.
  ai.Load(Stream(Words({0})));
  EXPECT_EQ(ErrorLines(), 1) << "a first-generation block and no hook";
}

TEST(Ai2DriverDisplay, ThoughtsReachTheScreenOnlyWhileShowAIIsOn) {
  // Static because lambdas without captures, as the hooks below are, can reach static variables
  // but not the test's locals.
  static bool showAI = false;
  static std::vector<uint32_t> shown;
  RulesHooks hooks{.executeCommand = [](COMMAND_DATA* cmd) { shown.push_back(cmd->id); },
                   .showAI = [] { return showAI; }};
  ScopedRulesHooks installed(hooks);
  COMMAND_DATA thought;
  thought.code = 164;
  thought.id = 13256;
  ai2ExecuteCommand(&thought);
  showAI = true;
  // A new id tells the second call from the first. The third call repeats it, so a thought let
  // through without a showAI hook would make the list two entries long.
  thought.id = 13512;
  ai2ExecuteCommand(&thought);
  hooks.showAI = nullptr;
  installRulesHooks(hooks);
  ai2ExecuteCommand(&thought);
  EXPECT_EQ(shown, std::vector<uint32_t>{13512});
}

}  // namespace
}  // namespace ai2test
