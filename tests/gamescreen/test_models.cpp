// The 3D view's unit and capital models kept in step with the game state.
#include "gamescreen_fixture.h"
#include "rules/game/command.h"
#include "rules/game/firecmds.h"
#include "rules/game/movecmds.h"

namespace gamescreentest {
namespace {

using GameScreenModels = GameScreenTest;

// The tests in this group call the screen directly and then read the orders the view recorded,
// with codes() giving just their codes. A unit on the map yields the pair 3 and 170, so the first
// tank's orders are at 0 and 1 and the damaged tank's at 2 and 3.
TEST_F(GameScreenModels, UnitOrdersCarryHealthPlanesAndNoPassengers) {
  auto game = twoLands();
  XUnit* tank = Tools::PlaceUnit(*game, U_TANK_A, {2, 4});
  XUnit* hurt = Tools::PlaceUnit(*game, U_TANK_A, {2, 6});
  ASSERT_TRUE(tank && hurt);
  hurt->hp = hurt->m_info->hp / 2;
  newScreen();
  // The screen holds a raw pointer, so the unique_ptr has to let go; otherwise it would delete the
  // game at the end of the test while the screen still points at it.
  XGameData* gd = game.release();
  screen->pGameData = gd;
  // The checks below index from 0, so orders recorded before this point must not stay in the list.
  view->orders.clear();
  screen->SetupUnit(tank, false);
  screen->SetupUnit(hurt, true);
  ASSERT_EQ(view->codes(), (std::vector<uint32_t>{3, 170, 3, 170}));
  EXPECT_EQ(view->orders[0].id, tank->id);
  EXPECT_EQ(view->orders[0].x, 2);
  EXPECT_EQ(view->orders[0].y, 4);
  EXPECT_EQ(view->orders[0].kind, static_cast<int32_t>(tank->m_info->model_id));
  EXPECT_FLOAT_EQ(view->orders[0].amount, 1.0f);
  EXPECT_EQ(view->orders[0].damage, tank->m_info->hp);
  // The share of health is worked out from both hp values instead of being written as 0.5, because
  // halving an odd whole number rounds down: 5 becomes 2, a share of 0.4.
  EXPECT_FLOAT_EQ(view->orders[2].amount,
                  static_cast<float>(hurt->hp) / static_cast<float>(hurt->m_info->hp));

  // A city id is never removed as a unit.
  view->orders.clear();
  screen->RemoveUnit(kArcadiaCity);
  EXPECT_TRUE(view->orders.empty());
}

TEST_F(GameScreenModels, CarrierPlanesBySlotAndColour) {
  for (COLOR colour : {RED, GREEN}) {
    SCOPED_TRACE(colour);
    std::string error;
    auto sea = Tools::GameBuilder()
                   .TextMap(
                       "size 4 4\ncountry A 1 \"Atoll\" econ 0 capital 0 0\n"
                       "terrain\n2~~~\n~~~~\n~~~~\n~~~~\nowners\nA...\n....\n....\n....\n")
                   .Build(&error);
    ASSERT_TRUE(sea) << error;
    XUnit* carrier =
        Tools::PlaceUnit(*sea, colour == RED ? U_CARRIER_A : U_CARRIER, {2, 2}, colour);
    ASSERT_NE(carrier, nullptr);
    XUnit* plane = Tools::PlacePlane(*sea, carrier->id, 0);
    // Slots 0 and 2 leave a gap at 1, so an order that numbered the planes by count (0, 1) instead
    // of by slot (0, 2) would fail.
    ASSERT_NE(Tools::PlacePlane(*sea, carrier->id, 2), nullptr);
    ASSERT_NE(plane, nullptr);
    newScreen();
    screen->pGameData = sea.release();
    view->orders.clear();
    screen->SetupUnit(carrier, false);
    ASSERT_EQ(view->codes(), (std::vector<uint32_t>{3, 170, 19, 19}));
    // Orders 0 and 1 are the carrier's own 3 and 170, so its planes start at 2: k = 0 reads order
    // 2 and expects slot 0, k = 1 reads order 3 and expects slot 2.
    for (int k : {0, 1}) {
      const COMMAND_DATA& order = view->orders[2 + k];
      EXPECT_EQ(order.id, carrier->id);
      EXPECT_EQ(order.x, 2 * k);
      EXPECT_EQ(order.id2, colour == RED ? 0u : 1u);
      EXPECT_EQ(order.kind, 0);
    }
    // A plane aboard is a passenger: no model of its own.
    view->orders.clear();
    // The first two calls must send nothing: the four orders expected afterwards are the
    // carrier's, sent by SetupUnits.
    screen->SetupUnit(plane, false);
    screen->RemoveUnit(plane);
    screen->SetupUnits();
    EXPECT_EQ(view->codes(), (std::vector<uint32_t>{3, 170, 19, 19}));
    // Both colours need a screen of their own, so this one is closed and dropped before
    // newScreen() runs again.
    screen->Invalidate();
    screen = nullptr;
  }
}

TEST_F(GameScreenModels, RemovingEverythingAndShowingTheSelectionAgain) {
  auto game = twoLands();
  XUnit* tank = Tools::PlaceUnit(*game, U_TANK_A, {2, 4});
  for (int strip : {0, 1, 2}) Tools::PlacePlane(*game, kArcadiaCity, strip);
  game->GetCountry(1u)->colCapitalColor = RED;
  newScreen();
  screen->pGameData = game.release();
  view->orders.clear();
  screen->RemoveUnits();
  // The first 11 is Arcadia's capital, followed by one 19 for each of its three planes. The second
  // 11 has no planes after it. Then come the tank's 4 and a closing 7 with amount 1.
  EXPECT_EQ(view->codes(), (std::vector<uint32_t>{11, 19, 19, 19, 11, 4, 7}));
  EXPECT_EQ(view->orders[0].id, kArcadiaCity);
  EXPECT_EQ(view->orders[1].kind, 1);
  EXPECT_EQ(view->orders[5].id, tank->id);
  EXPECT_FLOAT_EQ(view->orders[6].amount, 1.0f);

  // The selected unit is shown again while it exists, else the selection goes.
  screen->mSelectedUnit = tank->id;
  screen->ShowSelectionIfPossible();
  EXPECT_EQ(screen->mSelectedUnit, tank->id);
  // Remove takes the unit off the list without freeing it, so the test deletes it. From then on
  // the selected id matches no unit and must fall back to 0.
  screen->pGameData->all_units->Remove(tank->id);
  delete tank;
  screen->ShowSelectionIfPossible();
  EXPECT_EQ(screen->mSelectedUnit, 0u);
}

TEST_F(GameScreenModels, CapitalFacesTheFirstCoastNeighbour) {
  // Terrain 4 at (2, 6) and (1, 3) around the capital (2, 4): (2, 6) comes
  // first in the neighbour order.
  const char* coast =
      "size 8 8\ncountry A 1 \"Arcadia\" econ 2 capital 2 4\n"
      "terrain\n22222222\n22222222\n22222222\n24222222\n22222222\n22222222\n22422222\n22222222\n"
      "owners\nAAAAAAAA\nAAAAAAAA\nAAAAAAAA\nAAAAAAAA\nAAAAAAAA\nAAAAAAAA\nAAAAAAAA\nAAAAAAAA\n";
  auto game = twoLands(GPH_COMBAT, ALIENS, GT_SCENARIO, coast);
  auto plain = twoLands();
  struct Case {
    XGameData* game;
    XPOS capital, faces;
  };
  // The cases borrow both games through get(); no screen takes them over here, so the unique_ptrs
  // still free them.
  for (const Case& c : {Case{game.get(), {2, 4}, {2, 6}}, Case{plain.get(), {2, 2}, {3, 1}},
                        Case{plain.get(), {7, 1}, {8, 0}}}) {
    EXPECT_EQ(GetCapitalOrientation(c.game->logic_map, c.capital.x, c.capital.y), c.faces)
        << c.capital.x << "," << c.capital.y;
  }
  // The cell (1, 3) is itself terrain 4 but has no such neighbour. The answer is then the cell one
  // column right and one row up, (2, 2).
  EXPECT_EQ(GetCapitalOrientation(game->logic_map, 1, 3), XPOS(2, 2));
}

// The defaults describe an undisclosed ally of RED in a scenario, so a case names just the fields
// in which it differs.
struct FlagCase {
  const char* name;
  COLOR ally = RED;
  int disclosed = 0;
  COLOR contributionBy = COLOR_NONE;
  GAME_TYPE type = GT_SCENARIO;
  int god = 0;
  std::vector<uint32_t> orders = {};  // after the capital's model and its 170
};

TEST_F(GameScreenModels, CapitalFlagsByAllianceAndKindOfGame) {
  for (const FlagCase& c : {
           FlagCase{.name = "hidden ally of the player", .orders = {10}},
           FlagCase{.name = "hidden ally in a replay", .type = GT_REPLAY, .orders = {}},
           FlagCase{.name = "hidden ally of the opponent", .ally = GREEN, .orders = {}},
           FlagCase{.name = "opponent's in god mode", .ally = GREEN, .god = 1, .orders = {10}},
           FlagCase{.name = "disclosed ally", .ally = GREEN, .disclosed = 1, .orders = {10, 144}},
           FlagCase{.name = "true neutral", .ally = COLOR_NONE, .orders = {}},
           FlagCase{.name = "contribution taken", .contributionBy = GREEN, .orders = {}},
       }) {
    SCOPED_TRACE(c.name);
    auto game = twoLands(GPH_COMBAT, ALIENS, c.type);
    XCountry* k = game->GetCountry(2u);
    k->colSecretAlly = c.ally;
    k->bDisclosed = c.disclosed;
    k->colContributionBy = c.contributionBy;
    k->colCapitalColor = c.ally;
    game->GOD_MODE = c.god;
    newScreen();
    screen->pGameData = game.release();
    view->orders.clear();
    screen->SetupCapital(static_cast<int>(kBorduriaCity), false);
    std::vector<uint32_t> expected{3, 170};
    expected.insert(expected.end(), c.orders.begin(), c.orders.end());
    // The model goes straight to the view: no 170 after it.
    expected.erase(expected.begin() + 1);
    EXPECT_EQ(view->codes(), expected);
    EXPECT_EQ(view->orders[0].kind, 417);  // economy class 1
    for (size_t i = 1; i < view->orders.size(); ++i) EXPECT_EQ(view->orders[i].kind, c.ally);
    screen->Invalidate();
    screen = nullptr;
  }
}

TEST_F(GameScreenModels, CityMoneyByPhase) {
  auto game = twoLands(GPH_END_TURN);
  XCountry* arcadia = game->GetCountry(1u);
  newScreen();
  XGameData* gd = game.release();
  screen->pGameData = gd;
  view->orders.clear();
  EXPECT_EQ(screen->ShowCityMoney(arcadia), -1);
  gd->game_phase = GPH_GUERILLA;
  EXPECT_EQ(screen->ShowCityMoney(arcadia), 0);
  // The list was not cleared between the two calls, so this covers both phases.
  EXPECT_TRUE(view->orders.empty());
  // A hidden ally of the player shows its disclosure money in the disclose
  // phase; a null list works and takes only the countries with money.
  gd->game_phase = GPH_DISCLOSE;
  arcadia->colSecretAlly = RED;
  arcadia->bDisclosed = 0;
  ASSERT_GT(arcadia->am.amDisclosure, 0);
  // The cast picks the overload that takes a list; a bare nullptr would fit the one for a single
  // country as well.
  screen->ShowCityMoney(static_cast<myList<XCountry*>*>(nullptr));
  ASSERT_GE(view->orders.size(), 2u);
  EXPECT_EQ(view->orders[0].code, 166u);
  EXPECT_EQ(view->orders[0].id, kArcadiaCity);
  EXPECT_EQ(view->orders[0].x, arcadia->am.amDisclosure);
  EXPECT_EQ(view->orders[1].code, 168u);
  // An update after a click sends at most one order per country.
  view->orders.clear();
  screen->UpdateCityMoney();
  EXPECT_EQ(view->codes(), std::vector<uint32_t>{168});
  view->orders.clear();
  screen->HideCityMoney();
  EXPECT_EQ(view->codes(), (std::vector<uint32_t>{167, 167}));
}

}  // namespace
}  // namespace gamescreentest

namespace gamescreentest {
namespace {

// The view's unit models against the state's units that stand on the map.
std::set<uint32_t> standing(const XGameData& game) {
  std::set<uint32_t> ids;
  // Passengers have no model of their own, and the dead can stay in the list until RemoveDead, so
  // both are skipped.
  for (XUnit* u : game.all_units->units)
    if (!u->IsInside() && !u->IsDead()) ids.insert(u->id);
  return ids;
}

TEST_F(GameScreenModels, CommandsKeepTheViewsModelsInStep) {
  auto game = twoLands();
  XUnit* tank = Tools::PlaceUnit(*game, U_TANK_A, {2, 4});
  XUnit* transport = Tools::PlaceUnit(*game, U_LTRANSP_A, {2, 6});
  XUnit* enemy = Tools::PlaceUnit(*game, U_LBOT, {3, 3});
  ASSERT_TRUE(tank && transport && enemy);
  const uint32_t tankId = tank->id, transportId = transport->id;
  // With 1 hp the enemy does not survive the exchange of fire below.
  enemy->hp = 1;
  newScreen();
  XGameData* gd = game.release();
  screen->pGameData = gd;
  screen->SetupUnits();
  EXPECT_EQ(view->models, standing(*gd));
  // The lambda owns the command and frees it on return. The game must be set before ApplyCommand,
  // and true asks for the display orders that change the view's models.
  auto apply = [gd](XBasicCmd* cmd) {
    std::unique_ptr<XBasicCmd> owned(cmd);
    cmd->game = gd;
    EXPECT_TRUE(cmd->ApplyCommand(true)) << cmd->GetType();
  };
  // A death: the dead are removed at the end of the fire.
  apply(new XFireCmd(enemy->id, tankId));
  gd->all_units->RemoveDead(true);
  EXPECT_EQ(view->models, standing(*gd));
  EXPECT_EQ(view->models.count(tankId), 1u);
  // A load takes the passenger's model away, an unload puts it back.
  apply(new XLoadCmd(tankId, transportId));
  EXPECT_EQ(view->models, standing(*gd));
  EXPECT_EQ(view->models.count(tankId), 0u);
  // The cell (1, 5) is next to the transport at (2, 6).
  apply(new XUnloadCmd(tankId, transportId, XPOS(1, 5)));
  EXPECT_EQ(view->models, standing(*gd));
  // The ids are spelled out because the comparison with standing() would also hold if the enemy
  // were still alive in both sets.
  EXPECT_EQ(view->models, (std::set<uint32_t>{tankId, transportId}));
}

}  // namespace
}  // namespace gamescreentest
