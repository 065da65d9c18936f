// The first computer player's turn: its phases and hand-over, the progress
// bar, failures inside the blocks, the skill level, its parts and the
// process-wide pointers, and the reclaiming of candidate moves.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "ai/core/aimove.h"
#include "ai/core/aiutil.h"
#include "ai/forces/aienforces.h"
#include "ai/forces/aimyforces.h"
#include "ai/plans/aiplan.h"
#include "ai/turn/xai.h"
#include "ai2/ai2_fixture.h"
#include "ai2/core/hooks.h"
#include "ai2/xai2.h"
#include "platform/settings/profile.h"
#include "platform/settings_env.h"
#include "rules/data/hooks.h"
#include "rules/data/stream.h"
#include "rules/game/history.h"
#include "rules/game/movecmds.h"
#include "rules/game/phasecmds.h"
#include "rules/game/setupcmds.h"

namespace aitest {
namespace {

using namespace Windows;
using ai2test::BuildGame;
using ai2test::RecordingBar;
using ai2test::StripesMap;

// "34 7>1" for an end-phase command, "64" for an end of turn, else the code.
std::string Describe(XBasicCmd* cmd) {
  if (auto* p = dynamic_cast<XEndPhaseCmd*>(cmd))
    return "34 " + std::to_string(p->ended_phase) + ">" + std::to_string(p->new_phase);
  // Other commands are reduced to their type code, so a comparison checks their kind and order but
  // not their contents.
  return std::to_string(cmd->GetType());
}

std::vector<std::string> Describe(const XHistory& h) {
  std::vector<std::string> out;
  for (XBasicCmd* c : h.hlist) out.push_back(Describe(c));
  return out;
}

// The records waiting in the turn stream.
std::vector<std::string> SentTurn() {
  XMemoryStream sent;
  // Reads from a private copy, so the records stay in the shared buffer and a later ReciveTurn can
  // still take them. The copy leaves the position at the end, hence the rewind.
  XGameData::pBuffer->CopyTo(&sent);
  sent.Seek(0, XSEEK_BEGIN);
  XHistory h;
  EXPECT_TRUE(h.Restore(&sent));
  return Describe(h);
}

// The phases do not run in numeric order: 5 comes before 4. Tests compare the full list, so a
// missing, repeated or additional command fails them.
const std::vector<std::string> kWholeTurn{"34 7>1", "34 1>2", "34 2>5", "34 5>4", "34 4>6", "64"};

int Count(const std::vector<std::string>& v, const std::string& s) {
  return static_cast<int>(std::count(v.begin(), v.end(), s));
}

class AiTurn : public testenv::SettingsTest {
 protected:
  // Both flags are process-wide, so a value left set would carry over into the next test.
  void TearDown() override {
    XGameData::ai_simulation = 0;
    XGameData::bTurnMade = 0;
    testenv::SettingsTest::TearDown();
  }
  int Logged(const std::string& text) {
    // Taking the lines empties the log, so they are kept in mLines. Each count therefore covers
    // everything logged since mLines was last cleared, whatever text was asked for before.
    for (const std::string& l : testenv::takeLines()) mLines.push_back(l);
    int n = 0;
    // Adds one per matching line, even when the text occurs in it twice.
    for (const std::string& l : mLines) n += l.find(text) != std::string::npos;
    return n;
  }
  std::vector<std::string> mLines;
};

// A player that fails at one named step of one block.
class FailingAI : public XAI {
 public:
  FailingAI(XGameData* game, std::string block, std::string step)
      : XAI(game), mBlock(std::move(block)), mStep(std::move(step)) {}

 protected:
  // Throws from inside the named step, so the exception starts where a real failure of that step
  // would. Both names have to match, and are compared by content.
  void OnStep(const char* block, const char* step) override {
    if (mBlock == block && mStep == step) throw std::runtime_error("injected");
  }

 private:
  std::string mBlock, mStep;
};

TEST_F(AiTurn, PersonSendsTheComputerPlaysAndThePersonTakesTheTurnBack) {
  std::string error;
  // Both games are built from the same map. They exchange turns through the process-wide buffer,
  // so each side can apply the other's commands.
  auto person = Tools::GameBuilder()
                    .Map(StripesMap(2))
                    .Side(HUMANS, PT_HUMAN)
                    .Phase(GPH_END_TURN)
                    .Build(&error);
  ASSERT_TRUE(person) << error;
  auto computer = BuildGame(StripesMap(2), ALIENS);
  ASSERT_TRUE(computer);
  RecordingBar bar;
  std::vector<int> phaseAtUpdate;
  // Records the computer's phase at each progress update, which ties the 0 and 100 percent marks
  // to the start and end of its turn.
  bar.onUpdate = [&](int) { phaseAtUpdate.push_back(computer->game_phase); };
  XAI ai(computer.get());
  {
    // The computer player is hooked in for this block only. SendTurn runs its whole turn before it
    // returns, so the results can be checked at once, and the later ReciveTurn no longer sets it
    // off.
    ScopedRulesHooks hooks({.computerPlayer = Quarn::hookTo<XAITemplate>(&ai)});
    person->turn_history->Add(new XEndTurnCmd(GREEN), false, false);
    person->SendTurn();
  }

  EXPECT_EQ(XGameData::bTurnMade, 1);
  std::vector<std::string> expected{"64"};
  expected.insert(expected.end(), kWholeTurn.begin(), kWholeTurn.end());
  EXPECT_EQ(Describe(*computer->history), expected) << "the person's turn, then its own";
  // The computer's own commands have moved to the game history and into the stream, leaving the
  // turn history empty for the next turn.
  EXPECT_TRUE(computer->turn_history->hlist.empty());
  EXPECT_EQ(SentTurn(), kWholeTurn);
  EXPECT_EQ(bar.calls, (std::vector<std::string>{"show 0", "update 0", "update 100", "hide"}));
  EXPECT_EQ(phaseAtUpdate, (std::vector<int>{GPH_SHOW_MOVEMENT, GPH_END_TURN}));
  // No level is stored in this test, so the highest one applies.
  EXPECT_EQ(ailevel, 3);
  // Closes the circle: the person's game reads the records the computer left in the shared buffer.
  ASSERT_EQ(person->ReciveTurn(), 1);
  EXPECT_EQ(Describe(*person->turn_history), kWholeTurn);
  EXPECT_EQ(Logged("ERROR: AI"), 0);
  EXPECT_EQ(Logged("[assert]"), 0);
}

TEST_F(AiTurn, FailureInCombatIsLoggedAndTheLaterBlocksGoOn) {
  for (const char* step : {"DragAndDrop", "MoveAndFire"}) {
    auto game = BuildGame(StripesMap(2));
    ASSERT_TRUE(game);
    // Forgets the previous pass. Otherwise its error line would be counted again and the second
    // step would show two.
    mLines.clear();
    testenv::takeLines();
    FailingAI ai(game.get(), "COMBAT", step);
    // The call returns normally although a step throws, so the block itself catches the failure.
    ai.MakeMove();
    EXPECT_EQ(Logged("ERROR: AI : COMBAT."), 1) << step;
    EXPECT_EQ(Describe(*game->history), kWholeTurn) << step;
    EXPECT_EQ(SentTurn(), kWholeTurn);
  }
}

// A failure at any step of the last block: phase 6 and the turn's end are
// recorded once, the turn is passed back once and the bar is hidden.
TEST_F(AiTurn, FailureAtEveryStepOfTheEndStillPassesTheTurnBackOnce) {
  // Some of these steps come before the phase change and others after the turn has been sent. The
  // recovery therefore has to finish what is missing without repeating what is done.
  for (const char* step : {"JoinGroups", "ShowStatusQuo", "GoToNextPhase", "report", "ShowInfo",
                           "ApplyHeldBackTurn", "SendTurn", "EndTurn", "HideProgressBar"}) {
    auto game = BuildGame(StripesMap(2));
    ASSERT_TRUE(game);
    // The buffer and the flag outlive each game. Without the reset, results of the previous pass
    // could satisfy the checks of this one.
    XGameData::pBuffer->Clear();
    XGameData::bTurnMade = 0;
    mLines.clear();
    testenv::takeLines();
    RecordingBar bar;
    FailingAI ai(game.get(), "END", step);
    ai.MakeMove();
    EXPECT_EQ(Logged("ERROR: AI : END."), 1) << step;
    const std::vector<std::string> all = Describe(*game->history);
    EXPECT_EQ(Count(all, "34 4>6"), 1) << step;
    EXPECT_EQ(Count(all, "64"), 1) << step;
    EXPECT_TRUE(game->turn_history->hlist.empty()) << step;
    EXPECT_EQ(SentTurn(), kWholeTurn) << step;
    EXPECT_EQ(XGameData::bTurnMade, 1) << step;
    // Together with the single 64, this shows that the turn was ended once and not again by the
    // recovery.
    EXPECT_EQ(game->GetTurnNumber(), 1) << step;
    // Holds even when the failing step is the hiding of the bar itself.
    EXPECT_EQ(Count(bar.calls, "hide"), 1) << step;
  }
}

TEST_F(AiTurn, BlocksFailingEarlierLeaveTheirOwnLine) {
  for (const auto& [block, text] : std::vector<std::pair<std::string, std::string>>{
           {"BEGIN", "ERROR: AI : BEGIN."},
           {"GUERILLA", "ERROR: AI : GUERILLA."},
           {"TREASURE & DISCLOSURE", "ERROR: AI : TREASURE & DISCLOSURE."}}) {
    auto game = BuildGame(StripesMap(2));
    ASSERT_TRUE(game);
    mLines.clear();
    testenv::takeLines();
    // Each block needs the name of a step it really passes through, or nothing would be thrown and
    // no line logged.
    const char* step =
        block == "BEGIN" ? "PlayTurn" : (block == "GUERILLA" ? "Manage" : "PurchaseUnits");
    FailingAI ai(game.get(), block, step);
    ai.MakeMove();
    EXPECT_EQ(Logged(text), 1) << block;
    // The deployment block failed before it left phase 5.
    const std::vector<std::string> want =
        block == "TREASURE & DISCLOSURE"
            ? std::vector<std::string>{"34 7>1", "34 1>2", "34 2>5", "34 5>6", "64"}
            : kWholeTurn;
    // After a failed deployment the turn goes straight from phase 5 to 6, so the record lacks
    // phase 4 but still closes with 64.
    EXPECT_EQ(SentTurn(), want) << block;
  }
}

TEST_F(AiTurn, SkillLevelIsHeldToOneToThree) {
  struct Case {
    bool stored;
    int value;
    int level;
  };
  // The case with nothing stored has to come first, because a written setting stays for the passes
  // after it. Values below the range rise to 1 (0 and -4) and values above it fall to 3 (5).
  for (const Case& c :
       {Case{.stored = false, .value = 0, .level = 3}, Case{.stored = true, .value = 0, .level = 1},
        Case{.stored = true, .value = -4, .level = 1}, Case{.stored = true, .value = 2, .level = 2},
        Case{.stored = true, .value = 5, .level = 3}}) {
    if (c.stored) {
      ASSERT_TRUE(enVelkorProfile::WriteInt("misc", "AILevel", c.value));
    }
    auto game = BuildGame(StripesMap(2));
    ASSERT_TRUE(game);
    XAI ai(game.get());
    ai.MakeMove();
    EXPECT_EQ(ailevel, c.level) << c.value;
  }
}

TEST_F(AiTurn, PartsArePublishedAndClearedAndASecondPlayerWorks) {
  auto game = BuildGame(StripesMap(2));
  ASSERT_TRUE(game);
  {
    XAI ai(game.get());
    EXPECT_NE(aiUtil::theUtil, nullptr);
    EXPECT_NE(aiTyper::theTyper, nullptr);
    EXPECT_NE(aiPlan::myForces, nullptr);
    EXPECT_NE(aiPlan::enForces, nullptr);
    for (XGameData* p : {aiUnit::pData, aiMyGroup::pData, aiEnGroup::pData, aiMyForces::pData,
                         aiEnForces::pData, aiPlan::pData})
      EXPECT_EQ(p, game.get());
  }
  // The player has been destroyed with its scope, and its destructor must clear each shared
  // pointer, or they would refer to freed parts and perhaps a freed game.
  EXPECT_EQ(aiUtil::theUtil, nullptr);
  EXPECT_EQ(aiTyper::theTyper, nullptr);
  EXPECT_EQ(aiPlan::myForces, nullptr);
  EXPECT_EQ(aiPlan::enForces, nullptr);
  for (XGameData* p : {aiUnit::pData, aiMyGroup::pData, aiEnGroup::pData, aiMyForces::pData,
                       aiEnForces::pData, aiPlan::pData})
    EXPECT_EQ(p, nullptr);

  // A new player has to publish its parts afresh on the same game and be able to play a complete
  // turn with them.
  XAI again(game.get());
  again.MakeMove();
  EXPECT_EQ(SentTurn(), kWholeTurn);
}

TEST_F(AiTurn, InSimulationTheFirstTurnBuildsThePartsAndShowsNothing) {
  // Set before the player is constructed, because outside simulation the constructor itself builds
  // and publishes the parts.
  XGameData::ai_simulation = 1;
  auto game = BuildGame(StripesMap(2));
  ASSERT_TRUE(game);
  RecordingBar bar;
  XAI ai(game.get());
  EXPECT_EQ(aiUtil::theUtil, nullptr) << "no parts before the first turn";
  // Called while there are no parts yet, so it has to cope with their absence and show nothing.
  ai.ShowInfo();
  ai.MakeMove();
  EXPECT_NE(aiUtil::theUtil, nullptr);
  EXPECT_EQ(aiPlan::pData, game.get());
  EXPECT_TRUE(bar.calls.empty());
  EXPECT_EQ(SentTurn(), kWholeTurn);
}

TEST_F(AiTurn, DeathmatchFirstTurnAppliesTheOpponentTurnOnlyOnceAndLast) {
  for (GAME_TYPE type : {GT_SCENARIO, GT_DEATHMATCH}) {
    auto game = BuildGame(StripesMap(3), ALIENS, type);
    ASSERT_TRUE(game);
    // A set-up the game began with, applied and kept in the game history.
    ai2test::HoldFor(*game, 1, RED)->nBank = 20;
    // The set-up command is recorded in the deployment phase; then the phase is put back to the
    // one in which the computer's turn begins.
    game->game_phase = GPH_DEPLOYMENT;
    game->history->Add(new XSetupCmd(U_TANK_A, 1, 2, 2, GPH_DEPLOYMENT, -1), false, false);
    game->game_phase = GPH_SHOW_MOVEMENT;
    XUnit* enemy = Tools::PlaceUnit(*game, U_TANK, {3, 1});
    ASSERT_TRUE(enemy);
    // Kept because the rebuilt board has new unit objects. After the turn the enemy pointer must
    // not be followed in a deathmatch.
    const unsigned int enemyId = enemy->id;
    XMoveCmd move(enemy->id, enemy->pos, {3, 3});
    XGameData::pBuffer->Clear();
    // The opponent's turn consists of this one move, waiting in the shared buffer as if it had
    // been sent.
    ASSERT_TRUE(move.Store(XGameData::pBuffer));
    RecordingBar bar;
    XPOS atEnd = NO_XPOS;
    // The position is read during the last update, while the old unit object still exists. The
    // deathmatch has not applied the move by then, so it shows (3, 1), where the scenario already
    // shows (3, 3).
    bar.onUpdate = [&](int percent) {
      if (percent == 100) atEnd = enemy->pos;
    };
    XAI ai(game.get());
    ai.MakeMove();
    EXPECT_EQ(atEnd, type == GT_DEATHMATCH ? XPOS(3, 1) : XPOS(3, 3)) << type;
    // In a deathmatch the board was rebuilt: units are found again by id.
    const XUnit* moved = game->GetUnit(enemyId);
    ASSERT_TRUE(moved) << type;
    EXPECT_EQ(moved->pos, XPOS(3, 3)) << type;
    // The enemy and one unit per set-up in the history (the game's first
    // and the computer's purchases): the first set-up is not made twice.
    int setups = 0;
    for (const XBasicCmd* c : game->history->hlist) setups += c->GetType() == 3;
    // The 1 stands for the enemy tank, which was placed directly and has no set-up record. A
    // set-up applied twice would leave more units than records.
    EXPECT_EQ(game->all_units->GetCount(), 1 + setups) << "the set-up is not made twice";
    EXPECT_EQ(Logged("Could not apply command!"), 0);
  }
}

TEST_F(AiTurn, CollectMemLeaksFreesWhatTheTurnLeftBehind) {
  auto game = BuildGame(StripesMap(2));
  ASSERT_TRUE(game);
  XAI ai(game.get());
  myVector<aiMyUnit*> none;
  // The result counts the moves still alive: 3 when none was deleted, 0 when all three were. The
  // second pass also shows that the counters start again from zero.
  for (int freed : {0, 3}) {
    std::vector<aiMove*> moves;
    for (int i = 0; i < 3; ++i) moves.push_back(new aiMove(none));
    for (int i = 0; i < freed; ++i) delete moves[static_cast<size_t>(i)];
    EXPECT_EQ(ai.CollectMemLeaks(), 3 - freed);
    EXPECT_EQ(aiMoveArena::Alive(), 0);
    EXPECT_EQ(aiMoveArena::Allocated(), 0);
    EXPECT_EQ(aiMoveArena::Deleted(), 0);
  }
}

TEST_F(AiTurn, SecondGenerationLoadHandsAnOldBlockToAThrowAwayPlayer) {
  auto game = BuildGame(StripesMap(2));
  ASSERT_TRUE(game);
  XAI2 second(game.get());
  // An old block: no groups, next own id 3, no enemy groups, no plans.
  XMemoryStream block;
  for (int32_t word : {0, 3, 0, 0, 0}) ASSERT_TRUE(WriteLE(&block, word));
  block.Seek(0, XSEEK_BEGIN);
  second.Load(block);
  EXPECT_EQ(Logged("nothing to read it"), 1) << "no reader installed";
  {
    ScopedAi2Hooks hooks({.skipFirstGenerationBlock = &XAI::ReadBlockOfFirstGeneration});
    // The first load may have moved the read position, so the block is rewound before it is
    // offered again.
    block.Seek(0, XSEEK_BEGIN);
    second.Load(block);
  }
  // The count is cumulative, so a total still at 1 means that the second load added no such line.
  EXPECT_EQ(Logged("nothing to read it"), 1);
  EXPECT_EQ(Logged("cannot be read"), 0);
  EXPECT_EQ(aiUtil::theUtil, nullptr) << "the throw-away player is gone";
  EXPECT_EQ(aiUnit::pData, nullptr);
}

TEST(AiTemplate, TheBaseClassDoesNothing) {
  XAITemplate base;
  XMemoryStream s;
  base.MakeMove();
  base.ShowInfo();
  base.Save(s);
  base.Load(s);
  // An empty stream after Save shows that nothing was written, and Load accepted it without
  // needing any data.
  EXPECT_EQ(s.Size(), 0);
}

}  // namespace
}  // namespace aitest
