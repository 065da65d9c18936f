// The rules' questions about moves, unloading, boarding, reloading and fire.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "game_fixture.h"
#include "test_unit_support.h"

using namespace gametest;
using Tools::Board;
using Tools::PlaceUnit;

namespace {

class RulesQueries : public ::testing::Test {
 protected:
  void SetUp() override {
    game = Strait();
    ASSERT_TRUE(game);
  }
  // This god mode switch is a global and outlives the game, so it is reset here to keep one test
  // from changing the rules for the next.
  void TearDown() override { gGodMode = 0; }

  // The table is a snapshot of units and countries at the time of the call. A test must build it
  // after placing its units, and again when they change.
  myTable<bool> StdTable(COLOR c) {
    myTable<bool> t;
    game->BuildStdProhibitedTbl(t, c);
    return t;
  }

  std::unique_ptr<XGameData> game;
};

// A RED tank (20 movement, 10 a step) on the land bridge next to Caledon.
TEST_F(RulesQueries, MoveIntoAVirginSecretAllyIsRefused) {
  XUnit* tank = PlaceUnit(*game, U_TANK_A, {7, 11});
  // A move is refused when three things hold together: the country is the mover's secret ally, is
  // not disclosed and has not been attacked. The cases after the first each break one of them, and
  // one is enough to open the country.
  struct Case {
    const char* caledon;
    COLOR ally;
    int disclosed;
    COLOR attacked;
    int result;
  };
  const Case cases[] = {
      {.caledon = "our virgin ally",
       .ally = RED,
       .disclosed = 0,
       .attacked = COLOR_NONE,
       .result = 0},
      {.caledon = "our disclosed ally",
       .ally = RED,
       .disclosed = 1,
       .attacked = COLOR_NONE,
       .result = 1},
      {.caledon = "our attacked ally", .ally = RED, .disclosed = 0, .attacked = GREEN, .result = 1},
      {.caledon = "their virgin ally",
       .ally = GREEN,
       .disclosed = 0,
       .attacked = COLOR_NONE,
       .result = 1},
      {.caledon = "neutral",
       .ally = COLOR_NONE,
       .disclosed = 0,
       .attacked = COLOR_NONE,
       .result = 1},
  };
  for (const Case& c : cases) {
    XCountry* caledon = game->GetCountry(kCaledon);
    // All three fields are set for every case, so nothing is left over from the case before.
    caledon->colSecretAlly = c.ally;
    caledon->bDisclosed = c.disclosed;
    caledon->colAttackedBy = c.attacked;
    EXPECT_EQ(game->CanThisUnitMoveTo(8, 10, tank), c.result) << c.caledon;
  }
  // Already inside, the tank may leave it, but its hexes stay closed.
  HiddenAllyOf(*game, kCaledon, RED);
  // Puts the tank inside without asking the rules. The ban concerns entering hexes of the country,
  // so the way out is open while a step to another hex inside is not.
  tank->ChangePos(8, 10);
  EXPECT_EQ(game->CanThisUnitMoveTo(7, 11, tank), 1);
  EXPECT_EQ(game->CanThisUnitMoveTo(9, 11, tank), 0);
}

TEST_F(RulesQueries, MoveWithinTheTurnsMovement) {
  XUnit* tank = PlaceUnit(*game, U_TANK_A, {2, 6});
  PlaceUnit(*game, U_LBOT, {4, 6});
  struct Case {
    XPOS to;
    int result;
  };
  // Within a column neighbouring hexes lie 2 apart in y, and a step to the next column changes x
  // and y by 1, so x + y is even for a real hex. From (2,6), (2,8) costs 10 and (2,10) costs 20,
  // the whole budget; (3,11) would need 30, and (3,6) has an odd sum.
  for (const Case& c : {Case{.to = {2, 8}, .result = 1}, Case{.to = {2, 10}, .result = 1},
                        Case{.to = {3, 11}, .result = 0},   // three steps
                        Case{.to = {4, 6}, .result = 0},    // a unit stands there
                        Case{.to = {6, 6}, .result = 0},    // the sea
                        Case{.to = {3, 6}, .result = 0},    // no hex
                        Case{.to = {2, 12}, .result = 0}})  // off the map
    EXPECT_EQ(game->CanThisUnitMoveTo(c.to.x, c.to.y, tank), c.result) << c.to.x << "," << c.to.y;
  unittest::LogCapture log;
  // A missing unit must give a plain 0. The capture takes whatever the call logs about it.
  EXPECT_EQ(game->CanThisUnitMoveTo(2, 8, nullptr), 0);
}

TEST_F(RulesQueries, MoveAlongWaypointsGivesTheLastLegsCost) {
  XUnit* tank = PlaceUnit(*game, U_TANK_A, {2, 6});
  struct Case {
    myList<PandR> waypoints;
    // The cost of the last leg, not of the route: (2,6) to (2,8) to (2,10) costs 20 but gives 10.
    // A result of 0 is therefore ambiguous, as it means either a refusal or a last leg that costs
    // nothing.
    int result;
  };
  const Case cases[] = {
      {.waypoints = {PandR({2, 8}, 0), PandR({2, 10}, 0)}, .result = 10},
      {.waypoints = {PandR({3, 7}, 0), PandR({3, 9}, 0)}, .result = 10},
      {.waypoints = {PandR({2, 8}, 0), PandR({2, 8}, 0)}, .result = 0},   // last leg costs 0
      {.waypoints = {PandR({2, 8}, 0), PandR({3, 11}, 0)}, .result = 0},  // beyond the budget
      {.waypoints = {}, .result = 0},
  };
  for (const Case& c : cases) {
    // The target (0,0) is four steps away and out of reach, so a result above 0 must come from the
    // waypoints.
    EXPECT_EQ(game->CanThisUnitMoveTo(0, 0, tank, c.waypoints), c.result);
    // Trying the legs must leave no trace on the unit, whether the route is accepted or refused.
    EXPECT_EQ(tank->pos, XPOS(2, 6)) << "put back";
  }
}

// A RED land transport on the coast of Arcadia with a light bot aboard.
TEST_F(RulesQueries, UnloadOntoANeighbouringFreeHex) {
  XUnit* truck = PlaceUnit(*game, U_LTRANSP_A, {4, 6});
  XUnit* bot = PlaceUnit(*game, U_LBOT_A, {4, 8});
  // Without the bot aboard the refusals below would prove nothing, so a failed boarding ends the
  // test.
  ASSERT_TRUE(Board(*game, truck, bot));
  PlaceUnit(*game, U_TANK, {3, 5});
  struct Case {
    XPOS to;
    int result;
  };
  for (const Case& c : {Case{.to = {4, 8}, .result = 1}, Case{.to = {5, 7}, .result = 1},
                        Case{.to = {4, 10}, .result = 0},  // two hexes away
                        Case{.to = {3, 5}, .result = 0},   // taken
                        Case{.to = {6, 6}, .result = 0},   // the sea costs more than it has
                        Case{.to = {4, 7}, .result = 0}})  // no hex
    EXPECT_EQ(game->CanThisUnitUnload(truck, bot, c.to.x, c.to.y), c.result)
        << c.to.x << "," << c.to.y;
  // The passenger pays for stepping out with its own movement: 5 is too little for the hex (4,8)
  // that was allowed just above.
  bot->mp = 5;
  EXPECT_EQ(game->CanThisUnitUnload(truck, bot, 4, 8), 0) << "5 movement left";
  EXPECT_EQ(game->CanThisUnitUnload(nullptr, bot, 4, 8), 0);
}

TEST_F(RulesQueries, UnloadIntoAForbiddenCountry) {
  XUnit* truck = PlaceUnit(*game, U_LTRANSP_A, {7, 11});
  XUnit* bot = PlaceUnit(*game, U_LBOT_A, {6, 10});
  ASSERT_TRUE(Board(*game, truck, bot));
  // Allowed while nothing forbids Caledon, which ties the two refusals that follow to the state of
  // the country and not to distance or cost.
  EXPECT_EQ(game->CanThisUnitUnload(truck, bot, 8, 10), 1);
  HiddenAllyOf(*game, kCaledon, RED);
  EXPECT_EQ(game->CanThisUnitUnload(truck, bot, 8, 10), 0) << "our virgin ally";
  // Disabling closes a country even when the side holds it.
  HoldFor(*game, kCaledon, RED)->bDisabled = 1;
  EXPECT_EQ(game->CanThisUnitUnload(truck, bot, 8, 10), 0) << "disabled";
}

TEST_F(RulesQueries, WhoMayBoardWhom) {
  XUnit* truck = PlaceUnit(*game, U_LTRANSP_A, {4, 6});
  XUnit* bot = PlaceUnit(*game, U_LBOT_A, {4, 8});
  XUnit* far = PlaceUnit(*game, U_HBOT_A, {4, 10});
  XUnit* enemy = PlaceUnit(*game, U_LBOT, {3, 5});
  // The first argument is the host and the second the passenger. This pair is the accepted case;
  // the calls after it each change one condition.
  EXPECT_EQ(game->CanOneTransportAnother(truck, bot), 1);
  EXPECT_EQ(game->CanOneTransportAnother(truck, far), 0) << "not a neighbour";
  EXPECT_EQ(game->CanOneTransportAnother(truck, enemy), 0) << "another side";
  EXPECT_EQ(game->CanOneTransportAnother(truck, truck), 0);
  EXPECT_EQ(game->CanOneTransportAnother(bot, truck), 0) << "a bot has no slots";
  bot->mp = 9;
  EXPECT_EQ(game->CanOneTransportAnother(truck, bot), 0) << "fewer than 10 movement";
  // Exactly 10 is enough. The movement is restored so that the later refusal of this bot is due to
  // the slots alone.
  bot->mp = 10;

  // A full truck: two slots.
  XUnit* a = PlaceUnit(*game, U_LBOT_A, {0, 0});
  XUnit* b = PlaceUnit(*game, U_LBOT_A, {0, 2});
  Board(*game, truck, a);
  // One passenger leaves one of the two slots free, so the bot may still board until b takes the
  // last one.
  EXPECT_EQ(game->CanOneTransportAnother(truck, bot), 1);
  Board(*game, truck, b);
  EXPECT_EQ(game->CanOneTransportAnother(truck, bot), 0) << "full";

  // At sea: a naval transport next to the coast.
  XUnit* ship = PlaceUnit(*game, U_NTRANSP_A, {6, 6});
  XUnit* destroyer = PlaceUnit(*game, U_DESTROYER_A, {6, 8});
  XUnit* empty = PlaceUnit(*game, U_LTRANSP_A, {5, 7});
  // The destroyer stands right beside the ship, so its kind and not its distance is the reason.
  EXPECT_EQ(game->CanOneTransportAnother(ship, destroyer), 0) << "ships never board";
  EXPECT_EQ(game->CanOneTransportAnother(ship, empty), 1);
  EXPECT_EQ(game->CanOneTransportAnother(ship, truck), 0) << "a truck with passengers";
  // A truck inside a ship takes nobody.
  Board(*game, ship, empty);
  // Stands next to both the truck's former hex and the ship's hex, so whichever position is used,
  // distance cannot be what refuses it.
  XUnit* walker = PlaceUnit(*game, U_LBOT_A, {5, 5});
  EXPECT_EQ(game->CanOneTransportAnother(empty, walker), 0);
}

// The plane goes from its carrier to a neighbouring one; the order of the
// arguments is new carrier, current carrier, plane.
TEST_F(RulesQueries, ReloadAPlaneToTheNeighbouringCarrier) {
  // The two carriers are neighbours, and the plane starts on the first strip of this one.
  XUnit* current = PlaceUnit(*game, U_CARRIER_A, {7, 7});
  XUnit* next = PlaceUnit(*game, U_CARRIER_A, {7, 9});
  XUnit* plane = Tools::PlacePlane(*game, current->id, 0);
  ASSERT_TRUE(plane);
  // Carriers have no passenger slots in the type table, so no carrier takes
  // a reloaded plane; give this one four.
  EXPECT_EQ(game->CanThisUnitBeReloaded(next, current, plane), 0);
  next->m_info->slots = 4;
  EXPECT_EQ(game->CanThisUnitBeReloaded(next, current, plane), 1);
  // The plane is aboard `current`, so the calls that name `next` as its present carrier are
  // refused, including the one that names it twice.
  EXPECT_EQ(game->CanThisUnitBeReloaded(current, next, plane), 0);
  EXPECT_EQ(game->CanThisUnitBeReloaded(next, next, plane), 0);
  // Changing carriers needs movement as well: with 9 left, the reload accepted before is refused.
  plane->mp = 9;
  EXPECT_EQ(game->CanThisUnitBeReloaded(next, current, plane), 0);
}

TEST_F(RulesQueries, AvailableMovementFromTheHexOrFromTheHost) {
  XUnit* tank = PlaceUnit(*game, U_TANK_A, {2, 6});
  const myTable<bool> table = StdTable(RED);
  myList<PandR> reach;
  // The tank's own hex is marked as busy in the table, yet the search starts there and lists it
  // first at cost 0.
  game->GetAvailMovement(reach, tank, table, 0, false);
  ASSERT_FALSE(reach.empty());
  EXPECT_EQ(reach.front().pos, XPOS(2, 6));
  EXPECT_EQ(reach.front().cost, 0);
  std::map<std::pair<int, int>, int> cost;
  for (const PandR& r : reach) cost[{r.pos.x, r.pos.y}] = r.cost;
  EXPECT_EQ((cost[{2, 10}]), 20);
  // Uses count and not the index operator, which would insert the missing hex with cost 0 and make
  // it look reachable.
  EXPECT_EQ(cost.count({3, 11}), 0u);
  myList<PandR> twoTurns;
  // The fourth argument adds turns: with 1 instead of 0 the tank gets further, so the list must
  // grow.
  game->GetAvailMovement(twoTurns, tank, table, 1, false);
  EXPECT_GT(twoTurns.size(), reach.size());

  // A bot in a truck: from every hex the truck can reach.
  XUnit* truck = PlaceUnit(*game, U_LTRANSP_A, {2, 0});
  XUnit* bot = PlaceUnit(*game, U_LBOT_A, {2, 2});
  Board(*game, truck, bot);
  // Built again because the truck and the bot were placed after the first table was made.
  const myTable<bool> t2 = StdTable(RED);
  myList<XPOS> own, via;
  game->GetAvailMovement(own, bot, t2, 0, false);
  // The last argument chooses the starting point: false searches from the bot's own hex, true from
  // the hexes its host can reach. (4,8) is five steps from the truck at (2,0), too far for the bot
  // alone but not when it is driven first.
  game->GetAvailMovement(via, bot, t2, 0, true);
  const auto contains = [](const myList<XPOS>& l, XPOS p) {
    return std::find(l.begin(), l.end(), p) != l.end();
  };
  EXPECT_FALSE(contains(own, XPOS(4, 8)));
  EXPECT_TRUE(contains(via, XPOS(4, 8)));
}

// A RED artillery (range 2 to 4, fire power 3) at the top of Arcadia's
// column 2; GREEN bots below it.
TEST_F(RulesQueries, FireBetweenMinimumAndMaximumRange) {
  XUnit* gun = PlaceUnit(*game, U_ARTILLERY_A, {2, 0});
  XUnit* own = PlaceUnit(*game, U_LBOT_A, {1, 3});  // distance 2
  struct Case {
    XPOS victim;
    // The call returns the damage, with 0 for no shot. Along the column the distance is half the
    // difference in y, so (2,4) is at 2 and (2,8) at 4, both inside the range, while (2,2) at 1
    // and (2,10) at 5 are outside.
    int damage;
  };
  for (const Case& c : {Case{.victim = {2, 2}, .damage = 0},  // distance 1
                        Case{.victim = {2, 4}, .damage = 3}, Case{.victim = {2, 8}, .damage = 3},
                        Case{.victim = {2, 10}, .damage = 0}}) {
    XUnit* bot = PlaceUnit(*game, U_LBOT, c.victim);
    EXPECT_EQ(game->CanOneShootAnother(gun, bot, -1, true), c.damage) << c.victim.y;
  }
  EXPECT_EQ(game->CanOneShootAnother(gun, own, -1, true), 0) << "own side";

  // The loop left its bots on the board; this is the one at distance 2, already shown to be a
  // valid target.
  XUnit* target = game->GetUnit(XPOS(2, 4));
  Fire(*game, gun, target);
  EXPECT_EQ(game->CanOneShootAnother(gun, target, -1, true), 0) << "already fired at it";
  // With the last argument false the shot already fired is ignored, so the target counts again.
  EXPECT_EQ(game->CanOneShootAnother(gun, target, -1, false), 3);

  XUnit* truck = PlaceUnit(*game, U_LTRANSP, {4, 0});
  EXPECT_EQ(game->CanOneShootAnother(truck, target, -1, true), 0) << "no fire power";
  game->GOD_MODE = 1;
  EXPECT_EQ(game->CanOneShootAnother(gun, own, -1, true), 3) << "god mode";
  // Switched off again before the next check, because god mode lifts rules and could hide the
  // refusal expected there.
  game->GOD_MODE = 0;
  XUnit* carried = PlaceUnit(*game, U_LBOT, {4, 2});
  // Both the truck's hex and the bot's former hex are at distance 2 from the gun, so the range
  // would allow the shot and being carried is what prevents it.
  Board(*game, truck, carried);
  EXPECT_EQ(game->CanOneShootAnother(gun, carried, -1, true), 0) << "inside a host";
}

// Against a plain model: every valid hex within the range of some
// reachable hex, listed once; the table holds the cheapest such reach.
TEST_F(RulesQueries, AvailableFireListsEachTargetOnce) {
  // One start well inside the land, one in the corner of the map and one on the coast, so the
  // search is also cut off by the map's edge and by the sea.
  for (const XPOS at : {XPOS(2, 6), XPOS(0, 0), XPOS(4, 10)}) {
    XUnit* gun = PlaceUnit(*game, U_ARTILLERY_A, at);
    const myTable<bool> table = StdTable(RED);
    myList<PandR> reach;
    game->GetAvailMovement(reach, gun, table, 0, false);
    // With the start as the one reachable hex, the choice of the cheapest reach would not be
    // tested.
    ASSERT_GT(reach.size(), 1u);
    myList<XPOS> listed;
    game->GetAvailFire(listed, gun, table, 0, false);
    myTable<int> cheapest;
    game->GetAvailFire(cheapest, gun, table, 0, false);

    std::set<std::pair<int, int>> seen;
    // The second part of insert's result is false when the hex was already in the set, which
    // reveals a duplicate.
    for (const XPOS& p : listed) EXPECT_TRUE(seen.insert({p.x, p.y}).second) << "listed twice";
    for (int y = 0; y < 12; ++y) {
      for (int x = 0; x < 16; ++x) {
        // Doubles as the mark for "not within fire". The table must hold this same value in such
        // cells, including those that are no hex at all.
        int best = COST_IMPASSABLE;
        if (game->IsValidXY(x, y))
          for (const PandR& r : reach) {
            const int d = XLogicMap::GetDistance(r.pos, XPOS(x, y));
            // Fire itself costs nothing here; the cost is that of the hex fired from. (2,10) is 2
            // away from the gun's start at (2,6), so its cheapest cost is 0.
            if (d >= 2 && d <= 4) best = std::min(best, r.cost);
          }
        EXPECT_EQ(seen.count({x, y}), best != COST_IMPASSABLE ? 1u : 0u) << x << "," << y;
        EXPECT_EQ(cheapest(x, y), best) << x << "," << y;
      }
    }
    // Remove takes the unit out of the list without destroying it, so it is deleted separately.
    // Left on the board, it would block hexes for the gun of the next pass.
    game->all_units->Remove(gun->id);
    delete gun;
  }
}

TEST_F(RulesQueries, TerritoryOfLandAndWater) {
  struct Case {
    XPOS hex;
    unsigned id;
  };
  // Land belongs to its country, and water to the country it touches when that is a single one.
  // Water between two countries has no owner and gives 0, the same answer as a cell that is no
  // hex.
  for (const Case& c : {Case{.hex = {2, 2}, .id = kArcadia}, Case{.hex = {7, 3}, .id = kBorduria},
                        Case{.hex = {6, 0}, .id = kArcadia},   // water touching Arcadia only
                        Case{.hex = {9, 1}, .id = kBorduria},  // water touching Borduria only
                        Case{.hex = {6, 4}, .id = 0},          // between Arcadia and Borduria
                        Case{.hex = {7, 9}, .id = 0},          // between Arcadia and Caledon
                        Case{.hex = {8, 6}, .id = kBorduria},  // off Borduria's spit
                        Case{.hex = {3, 2}, .id = 0}})         // no hex
    EXPECT_EQ(game->GetTerritoryID(c.hex.x, c.hex.y), c.id) << c.hex.x << "," << c.hex.y;
  // The answer is the id of the country whose capital lies there, or 0, and not a plain yes.
  EXPECT_EQ(game->IsCapital(2, 2), kArcadia);
  EXPECT_EQ(game->IsCapital(2, 4), 0u);
  EXPECT_EQ(game->IsCapital(12, 8), kCaledon);
  // Files written before capitals were one hex hold more hexes: each counts.
  CAPITAL& older = game->GetCountry(kArcadia)->capital;
  // The size says how many positions count, so the second entry takes effect only together with
  // it.
  older.capital_size = 2;
  older.capital_position[1] = XPOS(2, 4);
  EXPECT_EQ(game->IsCapital(2, 4), kArcadia) << "second hex of an older capital";
  EXPECT_EQ(game->IsCapital(2, 6), 0u);
}

// Deployment: buying new units where the side holds the land.
TEST_F(RulesQueries, SetUpNewUnitsWhereTheSideHoldsTheLand) {
  XCountry* arcadia = HoldFor(*game, kArcadia, RED);
  // Between the two prices: enough for the tank at 2, too little for the bot at 4.
  arcadia->nBank = 3;
  const UNIT* tank = XUnit::Get(U_TANK_A);  // price 2
  const UNIT* hbot = XUnit::Get(U_HBOT_A);  // price 4
  EXPECT_EQ(game->CanSetupNewUnitHere(2, 6, tank, RED, GPH_DEPLOYMENT), 1);
  EXPECT_EQ(game->CanSetupNewUnitHere(2, 6, hbot, RED, GPH_DEPLOYMENT), 0) << "too dear";
  EXPECT_EQ(game->CanSetupNewUnitHere(2, 6, tank, GREEN, GPH_DEPLOYMENT), 0) << "not GREEN's";
  EXPECT_EQ(game->CanSetupNewUnitHere(6, 6, tank, RED, GPH_DEPLOYMENT), 0) << "open sea";
  // The same hex takes a destroyer in the next check, so the water refuses the tank, not the owner
  // or the money.
  EXPECT_EQ(game->CanSetupNewUnitHere(6, 0, tank, RED, GPH_DEPLOYMENT), 0) << "tanks sink";
  EXPECT_EQ(game->CanSetupNewUnitHere(6, 0, XUnit::Get(U_DESTROYER_A), RED, GPH_DEPLOYMENT), 1)
      << "coastal water of Arcadia";
  PlaceUnit(*game, U_LBOT_A, {2, 8});
  EXPECT_EQ(game->CanSetupNewUnitHere(2, 8, tank, RED, GPH_DEPLOYMENT), 0) << "taken";

  // Phase money: the disclosure money in phase 4.
  arcadia->am.amDisclosure = 0;
  EXPECT_EQ(game->CanSetupNewUnitHere(2, 6, tank, RED, GPH_DISCLOSE), 0);
  // Borduria, just disclosed, not held: allowed this turn only.
  XCountry* borduria = game->GetCountry(kBorduria);
  // More than enough money, so the first refusal is about who holds the country. The flag set
  // afterwards is what opens it.
  borduria->nBank = 10;
  EXPECT_EQ(game->CanSetupNewUnitHere(12, 4, tank, RED, GPH_DEPLOYMENT), 0);
  borduria->bDisclosedThisTurn = 1;
  EXPECT_EQ(game->CanSetupNewUnitHere(12, 4, tank, RED, GPH_DEPLOYMENT), 1);
}

TEST_F(RulesQueries, PlanesAreBoughtOntoCapitalsOfTheirRacesColour) {
  XCountry* arcadia = HoldFor(*game, kArcadia, RED);
  // Exactly the price of the alien fighter, which is accepted; with 2 it is refused.
  arcadia->nBank = 3;
  const UNIT* alienPlane = XUnit::Get(U_FIGHTER_A);  // price 3
  const UNIT* humanPlane = XUnit::Get(U_FIGHTER);
  EXPECT_EQ(game->CanSetupNewUnitHere(2, 2, alienPlane, RED, GPH_DEPLOYMENT), 1);
  EXPECT_EQ(game->CanSetupNewUnitHere(2, 2, humanPlane, RED, GPH_DEPLOYMENT), 0);
  arcadia->nBank = 2;
  EXPECT_EQ(game->CanSetupNewUnitHere(2, 2, alienPlane, RED, GPH_DEPLOYMENT), 0);
  game->GOD_MODE = 1;
  EXPECT_EQ(game->CanSetupNewUnitHere(2, 2, alienPlane, RED, GPH_DEPLOYMENT), 1)
      << "god mode needs no money";
  // Planes bought on a capital stand on its city, which has an id of its own as a host. Strips 0
  // to 2 are its whole capacity, and unlike the price this limit holds in god mode too.
  const unsigned city = XCountryList::GetCityID(kArcadia);
  for (int strip = 0; strip < 3; ++strip) Tools::PlacePlane(*game, city, strip);
  EXPECT_EQ(game->CanSetupNewUnitHere(2, 2, alienPlane, RED, GPH_DEPLOYMENT), 0)
      << "never a fourth plane";
}

TEST_F(RulesQueries, GuerillasArePaidFromGuerillaMoney) {
  XCountry* arcadia = game->GetCountry(kArcadia);
  // The bank plays no part in these checks: 2 pays for the tank but not for the bot at 4 or the
  // fighter at 3.
  arcadia->am.amGuerilla = 2;
  arcadia->colCapitalColor = RED;
  const UNIT* tank = XUnit::Get(U_TANK_A);
  EXPECT_EQ(game->CanSetupGuerillaHere(2, 6, tank), 1);
  EXPECT_EQ(game->CanSetupGuerillaHere(2, 6, XUnit::Get(U_HBOT_A)), 0);
  EXPECT_EQ(game->CanSetupGuerillaHere(8, 6, tank), 0) << "no country";
  EXPECT_EQ(game->CanSetupGuerillaHere(2, 2, XUnit::Get(U_FIGHTER_A)), 0) << "plane price 3";
  arcadia->am.amGuerilla = 3;
  EXPECT_EQ(game->CanSetupGuerillaHere(2, 2, XUnit::Get(U_FIGHTER_A)), 1);
  // The money still suffices, so the refusal comes from the capital's colour: an alien plane needs
  // a RED capital.
  arcadia->colCapitalColor = GREEN;
  EXPECT_EQ(game->CanSetupGuerillaHere(2, 2, XUnit::Get(U_FIGHTER_A)), 0);
}

// Every table over the same board: a RED tank, a RED gun tower, a GREEN
// bot, our virgin ally Caledon and a disabled Borduria.
TEST_F(RulesQueries, ProhibitedTables) {
  PlaceUnit(*game, U_TANK_A, {2, 6});
  PlaceUnit(*game, U_GTOWER_A, {2, 8});
  PlaceUnit(*game, U_LBOT, {2, 10});
  HiddenAllyOf(*game, kCaledon, RED);
  game->GetCountry(kBorduria)->bDisabled = 1;
  struct Case {
    const char* name;
    // Lambdas that capture nothing convert to plain function pointers, so builders with different
    // arguments fit into one table.
    void (*build)(const XGameData&, myTable<bool>&);
    // The busy tables look at units and leave countries open. Soft ones let the side pass its own
    // mobile units but not its own tower, and the very soft one lets it pass enemy units as well.
    // Disabled Borduria is closed to both sides, whereas Caledon is closed to RED alone, whose
    // secret ally it is.
    bool tank, tower, bot, caledon, borduria, free;
  };
  // clang-format off
  const Case cases[] = {
      {"std busy", [](const XGameData& g, myTable<bool>& t) { g.BuildStdBusyTbl(t); }, true, true,
       true, false, false, false},
      {"soft busy", [](const XGameData& g, myTable<bool>& t) { g.BuildSoftBusyTbl(t, RED); },
       false, true, true, false, false, false},
      {"std prohibited",
       [](const XGameData& g, myTable<bool>& t) { g.BuildStdProhibitedTbl(t, RED); }, true, true,
       true, true, true, false},
      {"soft prohibited",
       [](const XGameData& g, myTable<bool>& t) { g.BuildSoftProhibitedTbl(t, RED); }, false,
       true, true, true, true, false},
      {"very soft prohibited",
       [](const XGameData& g, myTable<bool>& t) { g.BuildVerySoftProhibitedTbl(t, RED); }, false,
       true, false, true, true, false},
      {"std prohibited for GREEN",
       [](const XGameData& g, myTable<bool>& t) { g.BuildStdProhibitedTbl(t, GREEN); }, true,
       true, true, false, true, false},
  };
  // clang-format on
  for (const Case& c : cases) {
    // Starts with the wrong size on purpose: the builder has to bring the table to the 16 columns
    // of the board itself.
    myTable<bool> t(3, 3);
    t(1, 1) = true;
    c.build(*game, t);
    ASSERT_EQ(t.GetWidth(), 16) << c.name;
    EXPECT_EQ(t(2, 6), c.tank) << c.name;
    EXPECT_EQ(t(2, 8), c.tower) << c.name;
    EXPECT_EQ(t(2, 10), c.bot) << c.name;
    EXPECT_EQ(t(12, 8), c.caledon) << c.name;
    EXPECT_EQ(t(12, 2), c.borduria) << c.name;
    EXPECT_EQ(t(2, 4), c.free) << c.name;
    EXPECT_FALSE(t(3, 2)) << "never a cell that is no hex";
  }
}

TEST_F(RulesQueries, RelationsAndLists) {
  XUnit* mine = PlaceUnit(*game, U_TANK_A, {2, 6});
  XUnit* theirs = PlaceUnit(*game, U_TANK, {2, 8});
  XUnit* dead = PlaceUnit(*game, U_LBOT, {2, 10});
  // Hit points of 0 mean dead for this bot, while the plane below has 0 as its normal value. A
  // test for life that ignores the kind of unit would get one of them wrong.
  dead->hp = 0;
  XUnit* ship = PlaceUnit(*game, U_CARRIER, {8, 6});
  XUnit* plane = Tools::PlacePlane(*game, ship->id, 1);
  ASSERT_TRUE(plane);
  EXPECT_EQ(plane->hp, 0) << "a plane has no hit points and lives";
  EXPECT_EQ(game->IsEnemy(theirs), 1);
  EXPECT_EQ(game->IsEnemy(mine), 0);
  EXPECT_TRUE(theirs->IsEnemy(game->player));
  EXPECT_TRUE(mine->IsAlly(game->player));

  myList<XUnit*> list;
  game->GetAliveEnUnits(list);
  EXPECT_EQ(list, (myList<XUnit*>{theirs, ship, plane})) << "dead at 0, a plane only below 0";
  // Emptied between the calls so that the next comparison covers the result of one query.
  list.clear();
  game->GetMyUnits(list);
  EXPECT_EQ(list, (myList<XUnit*>{mine}));
  list.clear();
  game->GetPassangers(list, ship);
  EXPECT_EQ(list, (myList<XUnit*>{plane}));

  HiddenAllyOf(*game, kCaledon, RED);
  XCountry* caledon = game->GetCountry(kCaledon);
  // GREEN holds Arcadia, but control also depends on who stands there: with RED's tank inside it
  // is mixed, and GREEN's control becomes total once that tank is gone.
  XCountry* arcadia = HoldFor(*game, kArcadia, GREEN);
  EXPECT_EQ(game->IsAlly(caledon), 1);
  EXPECT_EQ(game->IsHiddenAlly(caledon), 1);
  EXPECT_EQ(game->IsDisclosedAlly(caledon), 0);
  EXPECT_EQ(game->IsDisclosedEnemy(arcadia), 1);
  EXPECT_EQ(game->IsMixedControl(arcadia), 1) << "tanks of both sides stand in it";
  // The unit leaves the list before it is deleted, as the queries that follow would otherwise
  // reach a destroyed unit.
  game->all_units->Remove(mine->id);
  delete mine;
  EXPECT_EQ(game->IsEnemyTotalControl(arcadia), 1);
  EXPECT_EQ(game->IsMyTotalControl(arcadia), 0);
  EXPECT_EQ(game->IsMyTerritoryControl(arcadia), 0);
  EXPECT_EQ(game->IsMixedControl(arcadia), 0);
  EXPECT_EQ(game->GetNumberOfEnabledCountries(), 3);
  game->GetCountry(kBorduria)->bDisabled = 1;
  EXPECT_EQ(game->GetNumberOfEnabledCountries(), 2);
  // Asking about a null country gives 0 and also leaves a log entry that names the argument, which
  // the capture lets the test read.
  unittest::LogCapture log;
  EXPECT_EQ(game->IsHiddenAlly(nullptr), 0);
  EXPECT_TRUE(log.Contains("pCountry"));
  // Caledon's hex has no unit, so the hidden ally alone makes this 0. Borduria's hex passes
  // although the country is disabled, which this query does not look at, and (2,8) fails because
  // of the GREEN tank.
  EXPECT_EQ(game->IsNotAnyUnitOrHiddenAlly(XPOS(12, 8)), 0);
  EXPECT_EQ(game->IsNotAnyUnitOrHiddenAlly(XPOS(12, 2)), 1);
  EXPECT_EQ(game->IsNotAnyUnitOrHiddenAlly(XPOS(2, 8)), 0);
}

}  // namespace
