// Undo and rollback on the game screen: after random orders every undo and
// rollback leaves the game equal to a fresh replay of the remaining commands
// from the turn's snapshot; an end of phase is undone back into its phase;
// only what changed is set up again in the 3D view.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "gamescreen_fixture.h"
#include "lib/gamedump.h"
#include "logcapture.h"
#include "rules/data/stream.h"
#include "rules/game/firecmds.h"
#include "rules/game/movecmds.h"
#include "rules/game/phasecmds.h"

namespace {

using namespace Windows;
using gamescreentest::GameScreenTest;

// A screen with the real history (orders are applied).
class PlayingScreen : public XGameMain {};

struct Placed {
  UNIT_TYPE type;
  XPOS hex;
};
// Three aliens (RED, the side that plays) and three humans facing them.
const std::vector<Placed> kUnits = {
    {U_TANK_A, {1, 5}}, {U_LBOT_A, {2, 6}}, {U_ARTILLERY_A, {1, 7}},
    {U_TANK, {5, 5}},   {U_LBOT, {4, 6}},   {U_HBOT, {6, 6}},
};

class GameScreenUndo : public GameScreenTest {
 protected:
  void SetUp() override {
    GameScreenTest::SetUp();
    // The pause after an undone move passes with the frames.
    mEngine->onPass = [] { uitest::clockNow() += 50; };
  }
  std::unique_ptr<XGameData> armies() {
    auto game = twoLands(GPH_COMBAT, ALIENS);
    for (const Placed& p : kUnits) EXPECT_NE(Tools::PlaceUnit(*game, p.type, p.hex), nullptr);
    return game;
  }
  PlayingScreen* play() {
    auto* s = new PlayingScreen;
    s->pGameData = armies().release();
    s->SaveBeginOfTurnState();
    mScreen = s;
    return s;
  }
  void TearDown() override {
    if (mScreen) mScreen->Invalidate();
    mScreen = nullptr;
    GameScreenTest::TearDown();
  }
  // What the game must be: the same armies with the screen's applied
  // commands replayed from the start.
  std::string freshReplay(XGameData& played) {
    auto fresh = armies();
    XMemoryStream records;
    XHistory& turn = *played.turn_history;
    auto keepNext = turn.next;
    EXPECT_TRUE(turn.Store(&records));
    turn.next = keepNext;
    records.Seek(0, XSEEK_BEGIN);
    EXPECT_TRUE(fresh->turn_history->Restore(&records));
    fresh->turn_history->SetNextToBegin();
    while (fresh->turn_history->RedoNext(false)) {
    }
    return Tools::DumpGame(*fresh);
  }
  // A random order that the rules accept: a step to a free neighbour or a
  // fire at an enemy in range; false when none was found.
  static bool randomOrder(XGameMain& s, std::mt19937& rnd) {
    XGameData& gd = *s.pGameData;
    std::vector<XUnit*> mine;
    for (XUnit* u : gd.all_units->units)
      if (u->IsAlly(gd.player) && u->hp > 0) mine.push_back(u);
    for (int attempt = 0; attempt < 50 && !mine.empty(); ++attempt) {
      XUnit* u = mine[rnd() % mine.size()];
      std::unique_ptr<XBasicCmd> cmd;
      if (rnd() % 3 == 0) {
        for (XUnit* e : gd.all_units->units)
          if (e->IsEnemy(gd.player) && e->hp > 0) {
            cmd = std::make_unique<XFireCmd>(e->id, u->id);
            cmd->game = &gd;
            if (cmd->CanBeMade()) break;
            cmd.reset();
          }
      } else {
        // The six neighbours of a hex.
        static const XPOS kSteps[] = {{-2, 0}, {2, 0}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
        const XPOS step = kSteps[rnd() % 6];
        const XPOS to{u->pos.x + step.x, u->pos.y + step.y};
        if (gd.logic_map->IsValid(to) && !gd.GetUnit(to)) {
          cmd = std::make_unique<XMoveCmd>(u->id, u->pos, to);
          cmd->game = &gd;
          if (!cmd->CanBeMade()) cmd.reset();
        }
      }
      if (cmd) {
        s.AddToHistory(cmd.release());
        return true;
      }
    }
    return false;
  }

  PlayingScreen* mScreen = nullptr;
};

TEST_F(GameScreenUndo, EveryUndoAndRollbackEqualsAFreshReplay) {
  for (unsigned seed : {1u, 7u, 42u}) {
    SCOPED_TRACE(seed);
    std::mt19937 rnd(seed);
    PlayingScreen* s = play();
    XGameData& gd = *s->pGameData;
    int orders = 0;
    for (int step = 0; step < 24; ++step) {
      const int kind = static_cast<int>(rnd() % 4);
      if (kind == 0 && gd.turn_history->CanBack()) {
        s->Undo();
      } else if (kind == 1) {
        std::vector<unsigned int> actors;
        for (XUnit* u : gd.all_units->units)
          if (gd.turn_history->HasRecentCommand(u->id)) actors.push_back(u->id);
        if (actors.empty()) continue;
        s->RollbackFor(actors[rnd() % actors.size()], nullptr, nullptr);
      } else {
        orders += randomOrder(*s, rnd) ? 1 : 0;
        continue;
      }
      ASSERT_EQ(Tools::DumpGame(gd), freshReplay(gd)) << "step " << step;
    }
    EXPECT_GT(orders, 5);
    mScreen->Invalidate();
    mScreen = nullptr;
  }
}

TEST_F(GameScreenUndo, UndoOfAMoveBringsTheUnitBackAndSetsUpOnlyIt) {
  PlayingScreen* s = play();
  XGameData& gd = *s->pGameData;
  XUnit* tank = gd.GetUnit(XPOS{1, 5});
  ASSERT_NE(tank, nullptr);
  const unsigned int id = tank->id;
  s->AddToHistory(new XMoveCmd(id, {1, 5}, {2, 4}));
  ASSERT_EQ(gd.all_units->Find(id)->pos, (XPOS{2, 4}));
  view->orders.clear();
  s->Undo();
  EXPECT_EQ(gd.all_units->Find(id)->pos, (XPOS{1, 5}));
  EXPECT_EQ(gd.GetUnit(XPOS{2, 4}), nullptr);
  std::vector<uint32_t> setUp;
  for (const COMMAND_DATA& o : view->orders)
    if (o.code == 3) setUp.push_back(o.id);
  EXPECT_EQ(setUp, std::vector<uint32_t>{id});
  EXPECT_FALSE(gd.turn_history->CanBack());
  EXPECT_EQ(s->mUndoInProgress, 0);
}

TEST_F(GameScreenUndo, NothingToUndo) {
  PlayingScreen* s = play();
  XGameData& gd = *s->pGameData;
  const std::string before = Tools::DumpGame(gd);
  s->Undo();  // an empty turn
  EXPECT_EQ(Tools::DumpGame(gd), before);
  gd.turn_history->Add(new XEndPhaseCmd(GPH_GUERILLA, GPH_COMBAT, RED), false, true);
  s->Undo();  // the only command is an end of phase
  EXPECT_EQ(gd.turn_history->hlist.size(), 1u);
  EXPECT_TRUE(gd.turn_history->IsAtEnd());
  EXPECT_EQ(gd.game_phase, GPH_COMBAT);
}

TEST_F(GameScreenUndo, UndoOfAnEndOfPhaseReturnsToThatPhase) {
  PlayingScreen* s = play();
  XGameData& gd = *s->pGameData;
  ASSERT_NE(gd.GetUnit(XPOS{1, 5}), nullptr);
  const unsigned int tank = gd.GetUnit(XPOS{1, 5})->id;
  gd.turn_history->Add(new XEndPhaseCmd(GPH_GUERILLA, GPH_COMBAT, RED), false, true);
  s->AddToHistory(new XMoveCmd(tank, {1, 5}, {2, 4}));
  s->UpdatePhase(GPH_END_TURN, true);
  ASSERT_EQ(gd.game_phase, GPH_END_TURN);
  const size_t commands = gd.turn_history->hlist.size();
  s->Undo();
  EXPECT_EQ(gd.game_phase, GPH_COMBAT);
  EXPECT_EQ(gd.turn_history->hlist.size(), commands);  // no new end of phase
  EXPECT_EQ(gd.all_units->Find(tank)->pos, (XPOS{2, 4}));
  EXPECT_TRUE(gd.turn_history->CanBack());
}

TEST_F(GameScreenUndo, RollbackTakesBackOnlyTheUnitsLastCommand) {
  PlayingScreen* s = play();
  XGameData& gd = *s->pGameData;
  const unsigned int tank = gd.GetUnit(XPOS{1, 5})->id;
  const unsigned int bot = gd.GetUnit(XPOS{2, 6})->id;
  s->AddToHistory(new XMoveCmd(tank, {1, 5}, {2, 4}));
  s->AddToHistory(new XMoveCmd(bot, {2, 6}, {3, 5}));
  s->RollbackFor(tank, nullptr, nullptr);
  EXPECT_EQ(gd.all_units->Find(tank)->pos, (XPOS{1, 5}));
  EXPECT_EQ(gd.all_units->Find(bot)->pos, (XPOS{3, 5}));
  EXPECT_FALSE(gd.turn_history->HasRecentCommand(tank));
  EXPECT_EQ(s->mRollbackInProgress, 0);
  s->RollbackFor(0xBAD, nullptr, nullptr);  // no such unit: nothing
  EXPECT_EQ(gd.all_units->Find(bot)->pos, (XPOS{3, 5}));
}

// Taking back a plane's move to another base: the plane stands on its old
// strip again, and the selection of the strip it left goes (nothing asks
// for a plane that is not there).
TEST_F(GameScreenUndo, TakingBackAPlanesMoveDropsTheEmptiedSelection) {
  PlayingScreen* s = play();
  XGameData& gd = *s->pGameData;
  for (unsigned int id : {1u, 2u}) gd.GetCountry(id)->colCapitalColor = RED;
  Tools::PlacePlane(gd, gamescreentest::kArcadiaCity, 0);
  s->SaveBeginOfTurnState();
  ASSERT_TRUE(
      gd.CanTransferPlanes(gamescreentest::kArcadiaCity, gamescreentest::kBorduriaCity, 0, RED));
  s->AddToHistory(
      new XTransferCmd(gamescreentest::kArcadiaCity, gamescreentest::kBorduriaCity, 0, 0, RED));
  ASSERT_EQ(gd.GetPlanesTotalForBase(gamescreentest::kBorduriaCity), 1);
  s->SelectAviation(gamescreentest::kBorduriaCity, 0);
  LogCapture log;
  s->Rollback();
  EXPECT_EQ(gd.GetPlanesTotalForBase(gamescreentest::kArcadiaCity), 1);
  EXPECT_EQ(gd.GetPlanesTotalForBase(gamescreentest::kBorduriaCity), 0);
  EXPECT_EQ(s->mSelectedBase, 0u);
  s->HelpLineKeys();
  EXPECT_FALSE(log.Has("Aviation not found"));
}

}  // namespace
