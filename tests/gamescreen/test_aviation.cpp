// Planes and fire orders: the plane selection by occupied strips, the
// unselect order first, the fire order by weapon, the selected plane's
// record, the plane selected when the end of combat asks about a capital.
#include "gamescreen_fixture.h"
#include "rules/game/firecmds.h"

namespace gamescreentest {
namespace {

using GameScreenAviation = GameScreenTest;

TEST_F(GameScreenAviation, FireOrdersOnlyWithTheOneWeapon) {
  auto game = twoLands();
  XUnit* tank = Tools::PlaceUnit(*game, U_TANK_A, {2, 4});
  XUnit* enemy = Tools::PlaceUnit(*game, U_TANK, {4, 4});
  ASSERT_TRUE(tank && enemy);
  newScreen();
  screen->pGameData = game.release();
  EXPECT_EQ(screen->Fire(tank->id, enemy->id, 0), 0);
  EXPECT_EQ(screen->Fire(tank->id, enemy->id, 1), 0);
  EXPECT_EQ(screen->Fire(tank->id, 999999, -1), 0);
  EXPECT_TRUE(screen->added.empty());
  EXPECT_EQ(screen->Fire(tank->id, enemy->id, -1), 1);
  ASSERT_EQ(screen->added.size(), 1u);
  auto* fire = dynamic_cast<XFireCmd*>(screen->added[0].get());
  ASSERT_NE(fire, nullptr);
  EXPECT_EQ(fire->victim, enemy->id);
  EXPECT_EQ(fire->attacker, tank->id);
}

TEST_F(GameScreenAviation, SelectingAPlaneCountsOccupiedStripsAndUnselectsTheOldBaseFirst) {
  auto game = twoLands();
  XCountry* a = game->GetCountry(1u);
  a->capital.bStrip[1] = a->capital.bStrip[2] = true;  // strip 0 is empty
  a->capital.nPlanesAction[2] = 2;                     // the second plane has acted
  newScreen();
  screen->pGameData = game.release();
  screen->SelectAviation(kArcadiaCity, 1);
  EXPECT_EQ(screen->GetSelectedAviationBase(), kArcadiaCity);
  EXPECT_EQ(screen->pGameData->GetStripNo(kArcadiaCity, 1), 2);
  UNIT props;
  ASSERT_EQ(screen->GetSelectedPlaneProps(&props), 1);
  EXPECT_EQ(props.type, U_FIGHTER_A);  // RED plays
  EXPECT_EQ(props.mp, 0);              // no actions left
  EXPECT_EQ(props.wr, 6);
  view->orders.clear();
  screen->SelectAviation(kArcadiaCity, 0);
  ASSERT_FALSE(view->orders.empty());
  EXPECT_EQ(view->orders[0].code, 129u);
  EXPECT_EQ(view->orders[0].id, kArcadiaCity);
  ASSERT_EQ(screen->GetSelectedPlaneProps(&props), 1);
  EXPECT_EQ(props.mp, 120);
  screen->UnselectAviation(false);
  EXPECT_EQ(screen->GetSelectedPlaneProps(&props), 0);
}

// The end of combat asks about a capital with a plane still to act and has
// that plane selected while it asks: the first fresh plane, numbered by
// occupied strips.
TEST_F(GameScreenAviation, TheEndOfCombatAsksWithTheFirstFreshPlaneOfACapitalSelected) {
  struct Case {
    const char* name;
    std::vector<int> acted;  // the action count of strips 0..2, -1 empty
    int strip;               // the strip whose plane is selected
  };
  dialogsOff({"ShowPhase", "YourAction", "EnemyAction", "ShowSpentNonthing"});
  for (const Case& c : {Case{"the first strip fresh", {0, 0, 0}, 0},
                        Case{"an empty strip, then an acted one", {-1, 2, 0}, 2},
                        Case{"an empty strip, then two fresh ones", {-1, 0, 0}, 1}}) {
    SCOPED_TRACE(c.name);
    auto game = twoLands();
    XCountry* a = game->GetCountry(1u);
    a->colCapitalColor = RED;
    for (int strip = 0; strip < 3; ++strip)
      if (c.acted[size_t(strip)] >= 0)
        Tools::PlacePlane(*game, kArcadiaCity, strip, c.acted[size_t(strip)]);
    ASSERT_NE(Tools::PlaceUnit(*game, U_TANK, {3, 3}), nullptr);  // in bombing reach
    newScreen();
    screen->pGameData = game.release();
    std::vector<int> selected;  // the strip selected at each question
    mEngine->onPass = [&] {
      if (!dynamic_cast<XStdDialog*>(front())) return;
      selected.push_back(screen->mSelectedBase == kArcadiaCity
                             ? screen->pGameData->GetStripNo(kArcadiaCity, screen->mSelectedPlane)
                             : -1);
      press(KEY_RETURN);  // "mt_dontfire"
    };
    screen->onEndCombat();
    ASSERT_FALSE(selected.empty());
    EXPECT_EQ(selected[0], c.strip);
    screen->Invalidate();
    screen = nullptr;
  }
}

}  // namespace
}  // namespace gamescreentest
