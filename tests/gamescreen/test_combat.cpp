// Combat clicks: selecting, firing (once per target), moving, loading,
// unloading, bombing, a plane's change of base, the Alt selection, an
// invalid hex, and the hover's cursor kinds.
#include <functional>

#include "gamescreen_fixture.h"
#include "rules/game/firecmds.h"
#include "rules/game/movecmds.h"
#include "screen_driver.h"

namespace gamescreentest {
namespace {

// Sets up the board the combat tests share: a RED tank at (2, 4) and an enemy tank at (3, 5), on a
// screen that records the orders a click produces in its added list. Tests click or hover over a
// hex, then read that list, the selection or the cursor kind.
class GameScreenCombat : public GameScreenTest {
 protected:
  void SetUp() override {
    GameScreenTest::SetUp();
    dialogsOff({"ShowPhase", "YourAction", "EnemyAction", "SureDisclose", "FireRedirection"});
    // A click can open a modal dialog that waits for an answer, so each engine pass presses Return
    // while one is in front. The count lets a test prove that a dialog appeared.
    mEngine->onPass = [this] {
      if (front()) {
        ++answered;
        press(KEY_RETURN);
      }
    };
    // Units are placed while the local pointer still owns the game. Releasing it hands the same
    // object to the screen, so tank and enemy stay valid in the tests.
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

// The same kind of click has two meanings: with nothing selected it selects the tank, and with the
// tank selected a click on the enemy becomes a fire order. The empty list in between shows that
// selecting orders nothing.
TEST_F(GameScreenCombat, SelectThenFireAtTheEnemy) {
  screen->onHexSelectedLeft(tank->GetPos(), tank->id, false);
  EXPECT_EQ(screen->mSelectedUnit, tank->id);
  EXPECT_TRUE(screen->added.empty());
  // Guards the setup: if the tank could not fire at this enemy, a missing order below would say
  // nothing about the click.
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
  // The earlier shot goes straight into the turn history, so the single click below already counts
  // as the repeat.
  screen->pGameData->turn_history->Add(new XFireCmd(enemy->id, tank->id), false, true);
  screen->SelectUnit(tank->id);
  // Reset after the selection, so that only dialogs opened by the click itself are counted.
  answered = 0;
  screen->onHexSelectedLeft(enemy->GetPos(), enemy->id, false);
  EXPECT_TRUE(screen->added.empty());
  EXPECT_EQ(answered, 1) << "warning_057";
}

TEST_F(GameScreenCombat, MoveAndInvalidHex) {
  screen->SelectUnit(tank->id);
  // A valid hex has x and y both even or both odd. Here 1 is odd and 4 is even, while (2, 6) below
  // passes. Since this click records nothing, the one order counted later must come from the
  // second click.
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
  // The last argument marks the Alt click. The selection moves from the tank to the other unit,
  // and no order is recorded.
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
    // The cases share one screen, so each sets or drops the selection itself and does not inherit
    // the previous one.
    if (c.selected)
      screen->SelectUnit(c.selected);
    else
      screen->UnselectUnit();
    ScreenDriver(screen).Hover(c.hex);
    // An attack shows the fire check's result, 1 above 5.
    const int r = screen->pGameData->CanOneShootAnother(tank, enemy, -1, true);
    // Kind 0 is also what the idle cases expect, so a fire result of 0 would let the enemy case
    // pass without any attack cursor.
    if (c.kind < 0) {
      ASSERT_GE(r, 1);
    }
    // A fixed kind is used as it stands, so 10 gives 10. For -1 the fire result decides: 4 gives
    // 4, and 7 gives 1.
    const int expected = c.kind >= 0 ? c.kind : r <= 5 ? r : 1;
    EXPECT_EQ(static_cast<int>(screen->mCursor), expected);
  }
}

// The orders of a click and the cursor kind of the hover before it: load,
// unload, bomb, and the plane's change of base. RED's tank stands at (2, 4),
// GREEN's at (3, 5).
TEST_F(GameScreenCombat, LoadUnloadBombAndChangeOfBase) {
  XGameData& g = *screen->pGameData;
  XUnit* transport = Tools::PlaceUnit(g, U_LTRANSP_A, {2, 2});
  XUnit* aboard = Tools::PlaceUnit(g, U_LBOT_A, {0, 2});
  ASSERT_TRUE(transport && aboard && Tools::Board(g, transport, aboard));
  // Both capitals are RED's air bases.
  for (unsigned int id : {1u, 2u}) g.GetCountry(id)->colCapitalColor = RED;
  g.GetCountry(2u)->colAttackedBy = RED;
  // The plane stands on strip 0 of Arcadia's capital; the bomb and transfer cases select it by
  // that same city and strip.
  Tools::PlacePlane(g, kArcadiaCity, 0);
  struct Case {
    const char* name;
    std::function<void()> select;
    XPOS hex;
    DWORD cursor;
    uint32_t type;
    std::function<void(XBasicCmd*)> payload;
  };
  const unsigned int tankId = tank->id, transportId = transport->id, aboardId = aboard->id,
                     enemyId = enemy->id;
  for (const Case& c : {
           Case{"load into an own transport",
                [&] { screen->SelectUnit(tankId); },
                {2, 2},
                6,
                CMD_LOAD,
                [&](XBasicCmd* cmd) {
                  auto* load = dynamic_cast<XLoadCmd*>(cmd);
                  // A failed assertion here leaves only the lambda, before the null pointer is
                  // used; the loop still goes on to drop the selections.
                  ASSERT_NE(load, nullptr);
                  EXPECT_EQ(load->uid, tankId);
                  EXPECT_EQ(load->transport, transportId);
                }},
           // The hex is also in the passenger's own reach: the move cursor
           // comes before the unload's.
           Case{"unload onto a free hex",
                [&] { screen->SelectUnit(aboardId); },
                {1, 1},
                10,
                CMD_UNLOAD,
                [&](XBasicCmd* cmd) {
                  auto* unload = dynamic_cast<XUnloadCmd*>(cmd);
                  ASSERT_NE(unload, nullptr);
                  EXPECT_EQ(unload->uid, aboardId);
                  EXPECT_EQ(unload->transport, transportId);
                  EXPECT_EQ(unload->to, XPOS(1, 1));
                }},
           Case{"bomb an enemy in reach",
                [&] { screen->SelectAviation(kArcadiaCity, 0); },
                {3, 5},
                8,
                CMD_BOMB,
                [&](XBasicCmd* cmd) {
                  auto* bomb = dynamic_cast<XBombCmd*>(cmd);
                  ASSERT_NE(bomb, nullptr);
                  EXPECT_EQ(bomb->base, kArcadiaCity);
                  EXPECT_EQ(bomb->nPlane, 0);
                  EXPECT_EQ(bomb->victim, enemyId);
                }},
           Case{"the plane to another own capital",
                [&] { screen->SelectAviation(kArcadiaCity, 0); },
                {6, 2},
                9,
                CMD_TRANSFER,
                [&](XBasicCmd* cmd) {
                  auto* transfer = dynamic_cast<XTransferCmd*>(cmd);
                  ASSERT_NE(transfer, nullptr);
                  EXPECT_EQ(transfer->source, kArcadiaCity);
                  // The click names only the hex (6, 2); the order must carry the city that stands
                  // there.
                  EXPECT_EQ(transfer->destination, kBorduriaCity);
                  EXPECT_EQ(transfer->GetColor(), RED);
                }},
       }) {
    SCOPED_TRACE(c.name);
    // Drops the previous case's order, so that the entry checked below belongs to this click.
    screen->added.clear();
    c.select();
    ScreenDriver driver(screen);
    // The hover follows the selection because the cursor depends on what is selected, and its kind
    // is read before the click can change anything.
    driver.Hover(c.hex);
    EXPECT_EQ(screen->mCursor, c.cursor);
    driver.Click(c.hex);
    ASSERT_EQ(screen->added.size(), 1u);
    EXPECT_EQ(screen->added[0]->GetType(), c.type);
    c.payload(screen->added[0].get());
    // The first two cases leave a unit selected and the last two a plane, so both kinds are
    // dropped before the next case.
    screen->UnselectUnit();
    screen->UnselectAviation(false);
  }
}

}  // namespace
}  // namespace gamescreentest
