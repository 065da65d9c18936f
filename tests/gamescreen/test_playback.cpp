// Playback of the shown turn: one recorded command per finished animation,
// the wait limit of the current order, the time scale, modal windows, the
// phase sounds, and a turn that cannot be applied.
#include "gamescreen_fixture.h"
#include "rules/game/command.h"
#include "rules/game/movecmds.h"
#include "rules/game/phasecmds.h"

namespace gamescreentest {
namespace {

// A recorded command that shows one display order of its code when applied
// with display, and counts its applications.
class ShownCmd : public XBasicCmd {
 public:
  ShownCmd(uint32_t type, uint32_t code, int* applied)
      : XBasicCmd(type), mCode(code), mApplied(applied) {}
  int ApplyCommand(bool display) override {
    ++*mApplied;
    if (display) {
      COMMAND_DATA order;
      order.code = mCode;
      Show(order);
    }
    return 1;
  }
  int CanBeMade() override { return 1; }

 private:
  uint32_t mCode;
  int* mApplied;
};

class GameScreenPlayback : public GameScreenTest {
 protected:
  // A screen on a phase-7 game whose turn history holds the commands, its
  // position at the beginning.
  void showTurn(std::vector<XBasicCmd*> commands, GAME_TYPE type = GT_SCENARIO) {
    auto game = twoLands(GPH_SHOW_MOVEMENT, ALIENS, type);
    for (XBasicCmd* c : commands) {
      c->game = game.get();
      game->turn_history->hlist.push_back(c);
    }
    game->turn_history->SetNextToBegin();
    newScreen();
    screen->pGameData = game.release();
    view->orders.clear();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) screen->Run();
  }
  int applied = 0;
};

TEST_F(GameScreenPlayback, OneCommandPerFinishedAnimation) {
  showTurn({new ShownCmd(CMD_MOVE, 0, &applied), new ShownCmd(CMD_MOVE, 0, &applied),
            new ShownCmd(CMD_MOVE, 0, &applied)});
  view->animating = 1;
  frames(3);  // 0.3 s: not yet past the wait limit
  EXPECT_EQ(applied, 0);
  view->animating = 0;
  frames(1);
  EXPECT_EQ(applied, 1);
  frames(1);
  EXPECT_EQ(applied, 2);
  // An open modal window holds the playback.
  XWin* modal = new XWin;
  XWin::AddExclusive(modal, false);
  frames(5);
  EXPECT_EQ(applied, 2);
  modal->Remove();
  frames(1);
  EXPECT_EQ(applied, 3);
}

TEST_F(GameScreenPlayback, AStandingCameraEndsTheWaitAtTheOrdersLimit) {
  // Code 14 sets a wait limit of 5 s; the next command waits for it.
  showTurn({new ShownCmd(CMD_BOMB, 14, &applied), new ShownCmd(CMD_MOVE, 0, &applied),
            new ShownCmd(CMD_MOVE, 0, &applied)});
  frames(1);
  ASSERT_EQ(applied, 1);
  EXPECT_FLOAT_EQ(screen->mWaitLimit, 5.0f);
  view->animating = 1;
  // While the camera moves the wait never ends.
  view->cameraStopped = 0;
  frames(100);
  EXPECT_EQ(applied, 1);
  view->cameraStopped = 1;
  frames(50);  // 5.0 s: not past the limit
  EXPECT_EQ(applied, 1);
  frames(1);
  EXPECT_EQ(applied, 2);
  EXPECT_FLOAT_EQ(screen->mWaitLimit, XGameMain::kDefaultWaitLimit);
  // The time scale speeds the wait up: 0.3 s pass in two frames of 0.1 at
  // scale 2.
  enTimer::TimeScale = 2.0f;
  frames(1);
  EXPECT_EQ(applied, 2);
  frames(1);
  EXPECT_EQ(applied, 3);
}

TEST_F(GameScreenPlayback, QueuedCountryEventsWaitForTheAnimation) {
  showTurn({new ShownCmd(CMD_MOVE, 0, &applied)});
  screen->UpdateCountry({.event = CE_BORDER_LEFT, .cid = 1});
  view->animating = 1;
  view->cameraStopped = 0;
  frames(3);
  EXPECT_EQ(screen->mCountryEvents.size(), 1u);
  EXPECT_EQ(applied, 0);
  view->animating = 0;
  frames(1);  // the event goes first; the command waits for the next frame
  EXPECT_TRUE(screen->mCountryEvents.empty());
  EXPECT_EQ(applied, 0);
  frames(1);
  EXPECT_EQ(applied, 1);
  // The victory flag holds the queue.
  screen->mVictoryReached = 1;
  screen->UpdateCountry({.event = CE_BORDER_LEFT, .cid = 1});
  frames(3);
  EXPECT_EQ(screen->mCountryEvents.size(), 1u);
}

TEST_F(GameScreenPlayback, PhaseSoundsAndSetUpOrders) {
  auto* end = new XEndPhaseCmd(GPH_GUERILLA, GPH_COMBAT, GREEN);
  showTurn({end, new ShownCmd(CMD_MOVE, DC_SETUP, &applied)});
  frames(2);
  EXPECT_EQ(applied, 1);
  // A set-up order is followed by a code-170 order with 0.3.
  ASSERT_GE(view->orders.size(), 2u);
  EXPECT_EQ(view->orders[view->orders.size() - 2].code, 3u);
  EXPECT_EQ(view->orders.back().code, 170u);
  EXPECT_FLOAT_EQ(view->orders.back().amount, 0.3f);
  EXPECT_EQ(screen->mPhaseShown, GPH_COMBAT);
  EXPECT_EQ(screen->sounds, std::vector<int>{741});
}

TEST_F(GameScreenPlayback, AReplayPlaysNoPhaseSound) {
  showTurn({new XEndPhaseCmd(GPH_GUERILLA, GPH_COMBAT, GREEN), new ShownCmd(CMD_MOVE, 0, &applied)},
           GT_REPLAY);
  frames(2);
  EXPECT_EQ(applied, 1);
  EXPECT_TRUE(screen->sounds.empty());
}

TEST_F(GameScreenPlayback, ARefusedOnlineCommandLeavesTheGameUnapplied) {
  auto game = twoLands(GPH_SHOW_MOVEMENT, ALIENS, GT_ONLINE);
  // A move of the player's own unit cannot come from the other player.
  XUnit* own = Tools::PlaceUnit(*game, U_TANK_A, {2, 4});
  ASSERT_NE(own, nullptr);
  auto* move = new XMoveCmd(own->id, own->GetPos(), XPOS(2, 6));
  move->game = game.get();
  game->turn_history->hlist.push_back(move);
  game->turn_history->SetNextToBegin();
  newScreen();
  screen->pGameData = game.release();
  steps({[this] { press(KEY_RETURN); }});
  testenv::takeLines();
  screen->Run();
  EXPECT_EQ(own->GetPos(), XPOS(2, 4));
  EXPECT_EQ(XGameMain::isExitingFromGame, 1);
  EXPECT_EQ(logged(testenv::takeLines(), "cannot be applied"), 1);
  // Nothing more is played once the game is being left.
  screen->Run();
  EXPECT_EQ(own->GetPos(), XPOS(2, 4));
}

}  // namespace
}  // namespace gamescreentest
