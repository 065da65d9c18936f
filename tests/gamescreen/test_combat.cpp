// Combat clicks: selecting, firing (once per target), moving, the Alt
// selection, an invalid hex.
#include "gamescreen_fixture.h"
#include "rules/game/firecmds.h"
#include "rules/game/movecmds.h"
#include "screen_driver.h"

namespace gamescreentest {
namespace {

class GameScreenCombat : public GameScreenTest {
 protected:
  void SetUp() override {
    GameScreenTest::SetUp();
    dialogsOff({"ShowPhase", "YourAction", "EnemyAction", "SureDisclose", "FireRedirection"});
    mEngine->onPass = [this] {
      if (front()) {
        ++answered;
        press(KEY_RETURN);
      }
    };
    auto game = twoLands();
    tank = Tools::PlaceUnit(*game, U_TANK_A, {2, 4});
    enemy = Tools::PlaceUnit(*game, U_TANK, {3, 5});
    ASSERT_TRUE(tank && enemy);
    newScreen();
    screen->pGameData = game.release();
  }
  XUnit* tank = nullptr;
  XUnit* enemy = nullptr;
  int answered = 0;
};

TEST_F(GameScreenCombat, SelectThenFireAtTheEnemy) {
  screen->onHexSelectedLeft(tank->GetPos(), tank->id, false);
  EXPECT_EQ(screen->mSelectedUnit, tank->id);
  EXPECT_TRUE(screen->added.empty());
  ASSERT_GT(screen->pGameData->CanOneShootAnother(tank, enemy, -1, true), 0);
  screen->onHexSelectedLeft(enemy->GetPos(), enemy->id, false);
  ASSERT_EQ(screen->added.size(), 1u);
  auto* fire = dynamic_cast<XFireCmd*>(screen->added[0].get());
  ASSERT_NE(fire, nullptr);
  EXPECT_EQ(fire->attacker, tank->id);
  EXPECT_EQ(fire->victim, enemy->id);
  EXPECT_EQ(screen->mLastUnloaded, tank->id);
  EXPECT_EQ(screen->mLastUnloadedFrom, 0u);
}

TEST_F(GameScreenCombat, ASecondClickOnTheSameTargetOrdersNothing) {
  screen->pGameData->turn_history->Add(new XFireCmd(enemy->id, tank->id), false, true);
  screen->SelectUnit(tank->id);
  answered = 0;
  screen->onHexSelectedLeft(enemy->GetPos(), enemy->id, false);
  EXPECT_TRUE(screen->added.empty());
  EXPECT_EQ(answered, 1) << "warning_057";
}

TEST_F(GameScreenCombat, MoveAndInvalidHex) {
  screen->SelectUnit(tank->id);
  screen->onHexSelectedLeft({1, 4}, 0, false);  // mixed parity: nothing
  EXPECT_TRUE(screen->added.empty());
  screen->onHexSelectedLeft({2, 6}, 0, false);
  ASSERT_EQ(screen->added.size(), 1u);
  auto* move = dynamic_cast<XMoveCmd*>(screen->added[0].get());
  ASSERT_NE(move, nullptr);
  EXPECT_EQ(move->to.x, 2);
  EXPECT_EQ(move->to.y, 6);
}

TEST_F(GameScreenCombat, AltClickSelectsAFriendlyUnit) {
  XUnit* other = Tools::PlaceUnit(*screen->pGameData, U_TANK_A, {1, 1});
  ASSERT_NE(other, nullptr);
  screen->SelectUnit(tank->id);
  screen->onHexSelectedLeft(other->GetPos(), other->id, true);
  EXPECT_EQ(screen->mSelectedUnit, other->id);
  EXPECT_TRUE(screen->added.empty());
}

TEST_F(GameScreenCombat, HoverCursorKinds) {
  XUnit* transport = Tools::PlaceUnit(*screen->pGameData, U_LTRANSP_A, {2, 2});
  ASSERT_NE(transport, nullptr);
  struct Case {
    const char* name;
    unsigned int selected;  // 0: none
    XPOS hex;
    int kind;  // -1: the fire check's result
  };
  for (const Case& c : {
           Case{.name = "nothing selected", .selected = 0, .hex = {2, 6}, .kind = 0},
           Case{.name = "an enemy in range", .selected = tank->id, .hex = {3, 5}, .kind = -1},
           Case{.name = "a free hex in reach", .selected = tank->id, .hex = {2, 6}, .kind = 10},
           Case{.name = "a hex out of reach", .selected = tank->id, .hex = {6, 6}, .kind = 0},
           Case{.name = "an own transport", .selected = tank->id, .hex = {2, 2}, .kind = 6},
       }) {
    SCOPED_TRACE(c.name);
    if (c.selected)
      screen->SelectUnit(c.selected);
    else
      screen->UnselectUnit();
    ScreenDriver(screen).Hover(c.hex);
    // An attack shows the fire check's result, 1 above 5.
    const int r = screen->pGameData->CanOneShootAnother(tank, enemy, -1, true);
    if (c.kind < 0) ASSERT_GE(r, 1);
    const int expected = c.kind >= 0 ? c.kind : r <= 5 ? r : 1;
    EXPECT_EQ(static_cast<int>(screen->mCursor), expected);
  }
}

}  // namespace
}  // namespace gamescreentest
