// The precalculator: its accessors, the turn-table search and the turn
// tables of countries, units and planned units, on small maps.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ai2/xai2.h"
#include "lib/selfplaygame.h"
#include "precalc_fixture.h"

namespace ai2test {
namespace {

// ---- Object and accessors -------------------------------------------------------

TEST_F(Ai2PrecalcTest, ConstructionSizesTheQueueAndLeavesTablesEmpty) {
  // The queue gets seven entries for each cell of the 14 x 6 map, 588 in all, already at
  // construction. Its count stays 0 because no search has run.
  PrecalcGame g(CoastMap());
  EXPECT_EQ(g.pre->GetSearchQueueCapacity(), 7 * 14 * 6);
  EXPECT_EQ(g.pre->GetSearchQueueCount(), 0);
  // A width of 0 marks a table that has not been computed. Later tests use the same sign to tell a
  // missing table from one whose cells are all unreached.
  EXPECT_EQ(g.pre->GetPossibleBorderViolationsTbl().GetWidth(), 0);
  EXPECT_EQ(g.pre->GetEnFireTbl().GetWidth(), 0);
  EXPECT_EQ(g.pre->myLimitedCountries.GetWidth(), 0);
  const XCountry* land = g.game->GetCountry(1);
  EXPECT_TRUE(g.pre->GetMyHolders(land).empty());
  EXPECT_TRUE(g.pre->GetEnHolders(land).empty());
  EXPECT_EQ(Asserts(), 0);
}

TEST_F(Ai2PrecalcTest, MapAccessorsInsertAnEmptyEntryOnce) {
  PrecalcGame g(CoastMap());
  XUnit* tank = Tools::PlaceUnit(*g.game, U_TANK_A, {2, 2});
  ASSERT_TRUE(tank);
  const XCountry* land = g.game->GetCountry(1);
  ai2MyVirtualUnit planned;

  // The getter inserts on first use and returns a reference to the stored entry. Asking again must
  // give the same address, and the table with transports must be a separate entry from the one
  // without.
  ai2TurnTable& t = g.pre->GetTblTurnsToGet(tank, false);
  EXPECT_EQ(t.GetWidth(), 0);
  EXPECT_EQ(&g.pre->GetTblTurnsToGet(tank, false), &t);
  EXPECT_NE(&g.pre->GetTblTurnsToGet(tank, true), &t);
  ai2TurnTable& v = g.pre->GetTblTurnsToGet(&planned, true);
  EXPECT_EQ(v.GetWidth(), 0);
  EXPECT_EQ(&g.pre->GetTblTurnsToGet(&planned, true), &v);
  // Both calls sit in one expression, so the second must find the entry the first one inserted and
  // not add or move anything.
  EXPECT_EQ(&g.pre->GetTblMyTurnsToGet(land, true), &g.pre->GetTblMyTurnsToGet(land, true));
  EXPECT_EQ(g.pre->GetTblEnNavalTurnsToGet(land).GetWidth(), 0);
  EXPECT_TRUE(g.pre->GetMyBestGuerillaPoses(land).empty());
  // A turn that was never computed reads as 0, which by itself cannot be told from a computed 0.
  EXPECT_EQ(g.pre->GetTurnToMyBestGuerilla(land), 0);
  EXPECT_EQ(g.pre->GetTurnToEnBestGuerilla(land), 0);
  EXPECT_EQ(g.pre->GetTblMPsToLoad(tank).GetWidth(), 0);
  EXPECT_EQ(Asserts(), 0);
}

TEST_F(Ai2PrecalcTest, TargetGettersRefuseBadRangesAndCountries) {
  PrecalcGame g(CoastMap());
  const XCountry* land = g.game->GetCountry(1);
  EXPECT_TRUE(g.pre->Get1LstTo(land, 0, true).empty());  // nothing computed: no report
  EXPECT_EQ(g.pre->Get2TblTo(land, 6, false).GetWidth(), 0);
  EXPECT_EQ(Asserts(), 0);
  // Valid ranges run from 0 to 6, so -1 and 7 are the nearest bad ones on either side. Each
  // refused call files one report. The expected count is 2 in both passes because reading
  // Asserts() also starts the count over.
  for (int range : {-1, 7}) {
    EXPECT_TRUE(g.pre->Get1LstTo(land, range, true).empty()) << range;
    EXPECT_EQ(g.pre->Get1TblTo(land, range, false).GetWidth(), 0) << range;
    EXPECT_EQ(Asserts(), 2) << range;
  }
  // A null country yields an empty list and one report, so a caller can go on iterating over the
  // result.
  EXPECT_TRUE(g.pre->GetMyHolders(nullptr).empty());
  EXPECT_EQ(Asserts(), 1);
  // Fire men are not sized before their tables are computed.
  EXPECT_TRUE(g.pre->GetMyFireMans(land).empty());
  EXPECT_EQ(Asserts(), 1);
}

// ---- Turn tables --------------------------------------------------------------

TEST_F(Ai2PrecalcTest, SearchEdgeCases) {
  // A cell of the result is its path cost divided by the allowance, plus the offset. The far cost
  // of an unreached hex goes through the same formula, which is why the expected values below are
  // kFar / 20 + 0.5 and not plain kFar.
  PrecalcGame g(CoastMap());
  ai2Precalculator& p = *g.pre;
  ai2TurnTable out;

  // No start: every hex unreached.
  p.GetSelfTblTurns(out, {}, UA_HEAVY, 20, g.free, 0.5);
  ASSERT_EQ(out.GetWidth(), 14);
  ASSERT_EQ(out.GetHeight(), 6);
  EXPECT_DOUBLE_EQ(out(2, 2), kFar / 20 + 0.5);
  EXPECT_DOUBLE_EQ(out(9, 1), kFar / 20 + 0.5);

  // A start on water it cannot enter still holds the offset; it cannot leave
  // over water either.
  p.GetSelfTblTurns(out, {{8, 2}}, UA_HEAVY, 20, g.free, 1.0);
  EXPECT_DOUBLE_EQ(out(8, 2), 1.0);
  EXPECT_DOUBLE_EQ(out(9, 1), kFar / 20 + 1.0);

  // Starts off the map are skipped; an allowance of 0 gives raw costs.
  p.GetTblTurns(out, {{-1, -1}, {40, 2}, {2, 2}}, UA_HEAVY, 0, g.free, 3.0, kFar);
  // Only the start on the map counts, and it holds the offset 3. A step costs 10, so a neighbour
  // reads 10 + 3 = 13. Hexes in the same column are two rows apart, which makes (2, 0) and (2, 4)
  // neighbours of (2, 2).
  EXPECT_DOUBLE_EQ(out(2, 2), 3.0);
  EXPECT_DOUBLE_EQ(out(3, 1), 13.0);
  EXPECT_DOUBLE_EQ(out(2, 4), 13.0);
  EXPECT_DOUBLE_EQ(out(2, 0), 13.0);
  // Two steps from the start nothing is reached: the horizon grows with the allowance, so at 0
  // only the start itself is expanded.
  EXPECT_DOUBLE_EQ(out(3, 5), kFar + 3.0);
  EXPECT_DOUBLE_EQ(out(0, 2), kFar + 3.0);
  // The queue must be empty again after a search, since the next one on this precalculator uses it
  // too.
  EXPECT_EQ(p.GetSearchQueueCount(), 0);
  EXPECT_EQ(Asserts(), 0);
}

TEST_F(Ai2PrecalcTest, CoastTankOnItsOwnAndWithTransports) {
  PrecalcGame g(CoastMap());
  ai2Precalculator& p = *g.pre;
  ai2TurnTable self, trans;
  p.GetSelfTblTurns(self, {{3, 1}}, UA_HEAVY, 20, g.free, 0.0);
  p.GetTransTblTurns(trans, {{3, 1}}, UA_HEAVY, 20, g.free, 0.0);
  const int ltMP = g.typer->GetMP(UK_LTRANSP);
  // The expected values below divide by this allowance, so a 0 has to stop the test here.
  ASSERT_GT(ltMP, 0);

  struct Case {
    XPOS hex;
    double self, trans;
  };
  // On land the transport carries the tank, so one step takes 10 / ltMP turns. Over water the
  // first step costs 10 and each further one 4, counted against the tank's own allowance: (5, 1)
  // is two steps out, 10 + 4 = 14, or 0.7 turns. On its own the tank never gets there.
  const Case cases[] = {
      {.hex = {3, 1}, .self = 0.0, .trans = 0.0},
      {.hex = {2, 0}, .self = 0.5, .trans = 10.0 / ltMP},
      // One step onto the sea on its own feet, then no further.
      {.hex = {4, 2}, .self = 0.5, .trans = 10.0 / ltMP},
      {.hex = {5, 1}, .self = kFar / 20, .trans = 14.0 / 20},
      // Five steps out: 10 + 4 x 4.
      {.hex = {8, 2}, .self = kFar / 20, .trans = 1.3},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(self[c.hex], c.self) << c.hex.x << "," << c.hex.y;
    EXPECT_DOUBLE_EQ(trans[c.hex], c.trans) << c.hex.x << "," << c.hex.y;
  }
  // Allowance 0 with transports is the search on its own.
  ai2TurnTable tower;
  p.GetTransTblTurns(tower, {{3, 1}}, UA_HEAVY, 0, g.free, 0.0);
  EXPECT_DOUBLE_EQ(tower(4, 2), 10.0);
  EXPECT_DOUBLE_EQ(tower(5, 1), kFar);

  // An ability that crosses the sea by itself: with transports, each hex is
  // the better of a land transport and its own way.
  ai2TurnTable byLand;
  // The land transport's search is made once with its own ability and allowance, from the same sea
  // hex as the searches below. It serves as one side of the minimum for all three abilities.
  p.GetSelfTblTurns(byLand, {{4, 2}}, g.typer->GetAbility(UK_LTRANSP), ltMP, g.free, 0.0);
  for (const UNIT_ABILITY a : {UA_AMPHIBIOUS, UA_NAVAL, UA_FLY}) {
    ai2TurnTable own, both;
    p.GetSelfTblTurns(own, {{4, 2}}, a, 20, g.free, 0.0);
    p.GetTransTblTurns(both, {{4, 2}}, a, 20, g.free, 0.0);
    // The comparison is exact because the combined table has to take one of the two values
    // unchanged. Cells that neither search reached are compared as well, and there the larger
    // allowance gives the smaller far value.
    for (int y = 0; y < both.GetHeight(); ++y)
      for (int x = 0; x < both.GetWidth(); ++x)
        EXPECT_EQ(both(x, y), std::min(byLand(x, y), own(x, y))) << a << " " << x << "," << y;
  }
}

TEST_F(Ai2PrecalcTest, HorizonIsTwentyTurns) {
  // Two rows: each step east costs 10.
  const std::vector<std::string> t(2, std::string(50, '.'));
  const std::vector<std::string> o(2, std::string(50, '1'));
  PrecalcGame g(GridMap(t, o));
  ai2TurnTable out;
  // The start is at (0, 0) and a step east changes the row too, so even columns are read in row 0
  // and odd ones in row 1. Column 39 costs 390, which is 19.5 turns of 20.
  g.pre->GetSelfTblTurns(out, {{0, 0}}, UA_HEAVY, 20, g.free, 0.0);
  EXPECT_DOUBLE_EQ(out(39, 1), 19.5);
  EXPECT_DOUBLE_EQ(out(40, 0), 20.0);  // cost 400: expanded
  EXPECT_DOUBLE_EQ(out(41, 1), 20.5);  // reached from it
  // Column 41 got its cost of 410 from column 40, but 410 lies past the horizon of 400. It is not
  // expanded, so column 42 stays unreached.
  EXPECT_DOUBLE_EQ(out(42, 0), kFar / 20);
  // The horizon follows the allowance: 200 for 10.
  ai2TurnTable half;
  g.pre->GetSelfTblTurns(half, {{0, 0}}, UA_HEAVY, 10, g.free, 0.0);
  // With an allowance of 10 the last expanded hex is column 20 at cost 200. Column 21 still gets
  // 210 / 10 = 21 turns, and column 22 nothing.
  EXPECT_DOUBLE_EQ(half(20, 0), 20.0);
  EXPECT_DOUBLE_EQ(half(21, 1), 21.0);
  EXPECT_DOUBLE_EQ(half(22, 0), kFar / 10);
}

TEST_F(Ai2PrecalcTest, LimitedCountryIsCrossedOnlyAround) {
  PrecalcGame open(NeutralMap(false));
  PrecalcGame walled(NeutralMap(true));
  // A cell holds the id of the limited country it belongs to, or 0 where movement is free. Country
  // 2 fills columns 4 to 7 in rows 0 to 7, which leaves rows 8 and 9 as the way round it.
  myTable<unsigned int> limited(12, 10);
  for (int x = 4; x < 8; ++x)
    for (int y = 0; y < 8; ++y) limited(x, y) = 2;

  ai2TurnTable free, around, wall;
  open.pre->GetSelfTblTurns(free, {{2, 2}}, UA_HEAVY, 20, open.free, 0.0);
  open.pre->GetSelfTblTurns(around, {{2, 2}}, UA_HEAVY, 20, limited, 0.0);
  walled.pre->GetSelfTblTurns(wall, {{2, 2}}, UA_HEAVY, 20, walled.free, 0.0);

  // Six steps straight through the neutral cost 60, which is 3 turns of 20.
  EXPECT_DOUBLE_EQ(free(8, 2), 3.0);
  // Behind the neutral: as if it were a wall.
  for (XPOS hex : {XPOS{8, 2}, XPOS{10, 0}, XPOS{9, 7}, XPOS{11, 9}})
    EXPECT_DOUBLE_EQ(around[hex], wall[hex]) << hex.x << "," << hex.y;
  // The walled map proves the detour only if it really is longer. Without this line the test would
  // also pass if both searches ignored the neutral.
  EXPECT_GT(around(8, 2), free(8, 2));
  // Inside it, entered from outside and walked on.
  EXPECT_DOUBLE_EQ(around(4, 2), 1.0);
  // Five steps from the start, two hexes deeper than the border. A path that came from outside may
  // go on inside the country; it just may not come out on the other side.
  EXPECT_DOUBLE_EQ(around(7, 3), free(7, 3));

  // A start inside the limited country may leave it.
  ai2TurnTable inside;
  open.pre->GetSelfTblTurns(inside, {{7, 3}}, UA_HEAVY, 20, limited, 0.0);
  // One step out of the country and then a second one, at 10 each: 0.5 and 1.0 turns.
  EXPECT_DOUBLE_EQ(inside(8, 2), 0.5);
  EXPECT_DOUBLE_EQ(inside(9, 1), 1.0);
}

TEST_F(Ai2PrecalcTest, ScratchFollowsTheMapSize) {
  PrecalcGame big(NeutralMap(false));
  PrecalcGame small(CoastMap());
  ai2TurnTable a, b, again;
  // The order is the point: a 12 x 10 map, then a 14 x 6 one, then the first again. Anything the
  // smaller search leaves behind, or a buffer still shaped for it, would make the third table
  // differ from the first.
  big.pre->GetSelfTblTurns(a, {{2, 2}}, UA_HEAVY, 20, big.free, 0.0);
  small.pre->GetSelfTblTurns(b, {{3, 1}}, UA_HEAVY, 20, small.free, 0.0);
  big.pre->GetSelfTblTurns(again, {{2, 2}}, UA_HEAVY, 20, big.free, 0.0);
  EXPECT_EQ(b.GetWidth(), 14);
  ASSERT_EQ(again.GetWidth(), a.GetWidth());
  EXPECT_TRUE(a == again);
  EXPECT_EQ(Asserts(), 0);
}

// Tables keep only the box of hexes a search reached: every cell reads as
// the plain map-sized table would, and a merge is the smaller cell by cell.
TEST_F(Ai2PrecalcTest, BoxedTablesReadLikeWholeOnes) {
  constexpr int kW = 9, kH = 6;
  struct Search {
    std::vector<std::pair<XPOS, int>> reached;  // hex, cost
    int allowance;
    double offset;
  };
  // The entries overlap on (3, 1) with different costs and allowances, and one search reached
  // nothing, so its box is empty. With allowance 0 the cost is taken as turns directly: 3 + 2.0 =
  // 5.0.
  const Search searches[] = {
      {.reached = {{{1, 1}, 10}, {{3, 1}, 40}, {{2, 2}, 0}}, .allowance = 20, .offset = 0.5},
      {.reached = {{{3, 1}, 10}, {{6, 2}, 5}, {{8, 4}, 70}}, .allowance = 10, .offset = 0.5},
      {.reached = {}, .allowance = 30, .offset = 1.0},
      {.reached = {{{4, 4}, 3}}, .allowance = 0, .offset = 2.0},
      // A cost beyond two bytes: the box keeps four a cell.
      {.reached = {{{5, 1}, 12}, {{2, 4}, 70000}}, .allowance = 20, .offset = 0.0},
  };
  // The whole table a search stands for.
  auto whole = [&](const Search& s) {
    myTable<double> t(kW, kH);
    auto turns = [&](int v) {
      return s.allowance == 0 ? v + s.offset : static_cast<double>(v) / s.allowance + s.offset;
    };
    // Unreached cells are not one common value: the far cost is divided by each search's own
    // allowance and shifted by its offset. A merge therefore has to compare them as turns, like
    // any other cell.
    t.fill(turns(kNoPathCost));
    for (const auto& [hex, cost] : s.reached) t[hex] = turns(cost);
    return t;
  };
  auto boxed = [&](const Search& s) {
    std::vector<int32_t> cells;
    for (const auto& r : s.reached) cells.push_back(r.first.x + kW * r.first.y);
    // Cells are numbered row by row, x + width * y, and the callback below is asked for the cost
    // of the n-th listed cell, not of a cell number.
    ai2TurnTable t;
    t.SetCosts(kW, kH,
               ai2CostBox::Of(
                   kW, cells.data(), static_cast<int>(cells.size()),
                   [&](int n) { return s.reached[static_cast<size_t>(n)].second; }, kNoPathCost),
               kNoPathCost, s.allowance, s.offset);
    return t;
  };
  // The same box copied row by row out of a whole cost table.
  auto boxedFromTable = [&](const Search& s) {
    std::vector<int32_t> cells;
    // Cells that are not listed must hold the no-path cost here, because copying the box out of
    // the table also takes the unlisted cells that lie inside it.
    std::vector<int> costs(static_cast<size_t>(kW) * kH, kNoPathCost);
    for (const auto& [hex, cost] : s.reached) {
      cells.push_back(hex.x + kW * hex.y);
      costs[static_cast<size_t>(cells.back())] = cost;
    }
    ai2TurnTable t;
    t.SetCosts(kW, kH,
               ai2CostBox::OfTable(kW, cells.data(), static_cast<int>(cells.size()), costs.data(),
                                   kNoPathCost),
               kNoPathCost, s.allowance, s.offset);
    return t;
  };
  for (const Search& a : searches) {
    // The right side is built from a plain table of doubles, so equality has to go by the values
    // read and not by how either side stores them.
    EXPECT_TRUE(boxed(a) == ai2TurnTable(whole(a))) << a.allowance;
    EXPECT_TRUE(boxedFromTable(a) == ai2TurnTable(whole(a))) << a.allowance;
    // All 25 ordered pairs are merged, each search with itself too. At (3, 1) the first search
    // gives 40 / 20 + 0.5 = 2.5 and the second 10 / 10 + 0.5 = 1.5, so the merge must read 1.5 in
    // either order.
    for (const Search& b : searches) {
      ai2TurnTable merged = boxed(a);
      merged.MinWith(boxed(b));
      const myTable<double> wa = whole(a), wb = whole(b);
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
          EXPECT_EQ(merged(x, y), std::min(wa(x, y), wb(x, y)))
              << x << "," << y << " allowances " << a.allowance << ", " << b.allowance;
    }
  }
  // Reading the count also clears it, so the single report expected below belongs to the read at
  // column 9. Counted row by row that cell would be (0, 1), so the column has to be checked by
  // itself.
  EXPECT_EQ(Asserts(), 0);
  // Cells outside the map report, as a plain table's do.
  EXPECT_EQ(boxed(searches[0])(kW, 0), 0.0);
  EXPECT_EQ(Asserts(), 1);
}

// ---- Precalculated turns --------------------------------------------------------

bool SameTable(const ai2TurnTable& a, const ai2TurnTable& b) {
  return a == b;
}

TEST_F(Ai2PrecalcTest, UnitOffsetsByPhaseAndSide) {
  PrecalcGame g(CoastMap());
  XUnit* mine = Tools::PlaceUnit(*g.game, U_TANK_A, {2, 2});
  XUnit* theirs = Tools::PlaceUnit(*g.game, U_TANK, {1, 5});
  XUnit* tower = Tools::PlaceUnit(*g.game, U_GTOWER_A, {0, 0});
  ASSERT_TRUE(mine && theirs && tower);

  struct Case {
    GAME_PHASE phase;
    double mine, theirs;
  };
  // The offset is the turn at which a unit can start moving. Mine start at 0, except in
  // deployment, where they wait one turn; the enemy's start at 0.5 in all three phases.
  for (const Case& c : {Case{.phase = GPH_GUERILLA, .mine = 0.0, .theirs = 0.5},
                        Case{.phase = GPH_COMBAT, .mine = 0.0, .theirs = 0.5},
                        Case{.phase = GPH_DEPLOYMENT, .mine = 1.0, .theirs = 0.5}}) {
    g.game->game_phase = c.phase;
    // The same precalculator goes through all three phases, so a table kept from the phase before
    // has to be given the new offset.
    g.pre->PrecalculateTurnsForUnits();
    const ai2TurnTable& m = g.pre->GetTblTurnsToGet(mine, false);
    const ai2TurnTable& e = g.pre->GetTblTurnsToGet(theirs, false);
    ASSERT_EQ(m.GetWidth(), 14);
    EXPECT_DOUBLE_EQ(m(2, 2), c.mine) << c.phase;
    EXPECT_DOUBLE_EQ(m(3, 3), c.mine + 0.5) << c.phase;
    EXPECT_DOUBLE_EQ(e(1, 5), c.theirs) << c.phase;
    EXPECT_TRUE(SameTable(m, g.pre->GetTblTurnsToGet(mine, true))) << "transports off";
    EXPECT_EQ(g.pre->GetTblTurnsToFire(mine, false).GetWidth(), 0);
    // The tower's table is raw costs plus the offset.
    const ai2TurnTable& t = g.pre->GetTblTurnsToGet(tower, false);
    // A tower has allowance 0, so its table is not divided: the neighbour of (0, 0) reads 10 plus
    // the offset, which makes 11 in deployment.
    EXPECT_DOUBLE_EQ(t(1, 1), 10.0 + c.mine) << c.phase;
  }

  bUseTransports = 1;
  g.pre->PrecalculateTurnsForUnits();
  const ai2TurnTable& trans = g.pre->GetTblTurnsToGet(mine, true);
  EXPECT_FALSE(SameTable(trans, g.pre->GetTblTurnsToGet(mine, false)));
  // The tank cannot cross the sea by itself, so a reading below 20 turns at (8, 2) can only come
  // from the table with transports.
  EXPECT_LT(trans(8, 2), 20.0);
  EXPECT_EQ(Asserts(), 0);
}

// A precalculator that lives through phases, moves, disclosures and attacks
// writes the same tables as a fresh one computing them once.
TEST_F(Ai2PrecalcTest, LongLivedTablesEqualFreshOnes) {
  PrecalcGame g(NeutralMap(false));
  bUseTransports = 1;
  XUnit* west = Tools::PlaceUnit(*g.game, U_TANK_A, {2, 4});
  XUnit* bot = Tools::PlaceUnit(*g.game, U_LBOT_A, {2, 4 + 2});
  XUnit* enemy = Tools::PlaceUnit(*g.game, U_TANK, {10, 4});
  XUnit* tower = Tools::PlaceUnit(*g.game, U_GTOWER_A, {0, 0});
  ai2Factory factory(g.typer.get());
  std::unique_ptr<ai2MyVirtualUnit> planned(
      factory.CreateMyVirtualUnit(UK_HBOT, g.Country(1), AMP_DEPLOYMENT, 1));
  ASSERT_TRUE(west && bot && enemy && tower && planned);
  // The factory does not place the unit. The hex has to be set by hand before its turns can be
  // computed.
  planned->pos = {1, 1};
  const myList<ai2MyVirtualUnit*> plannedList{planned.get()};
  XCountry* middle = g.Country(2);

  struct Step {
    const char* what;
    std::function<void()> change;
  };
  // The steps build on each other, and each is chosen to change the western tank's table: by the
  // offset, the start hex, the countries it may cross or the use of transports. A new step has to
  // do so as well, or the check at the end of the loop fails.
  const std::vector<Step> steps = {
      {"first phase", [&] { g.game->game_phase = GPH_GUERILLA; }},
      {"deployment", [&] { g.game->game_phase = GPH_DEPLOYMENT; }},
      {"tank moved",
       [&] {
         // The map and the unit each store the position, so the old hex is cleared, the unit moved
         // and the new hex set. Leaving one out would put the two at odds.
         g.game->logic_map->SetUnit(2, 4, nullptr);
         west->SetPos(4, 8);
         g.game->logic_map->SetUnit(4, 8, west);
       }},
      {"guerrilla again", [&] { g.game->game_phase = GPH_GUERILLA; }},
      {"middle attacked", [&] { middle->colAttackedBy = g.Me(); }},
      {"transports off", [] { bUseTransports = 0; }},
  };
  ai2TurnTable before;
  for (const Step& step : steps) {
    step.change();
    // The limited countries come first because the searches read them. The planned units are
    // computed twice in a row to show that a repeated call changes nothing.
    g.pre->BuildTblsLimitedCountries({});
    g.pre->PrecalculateTurnsForCountries();
    g.pre->PrecalculateTurnsForUnits();
    g.pre->PrecalculateTurnsForVUnits(plannedList);
    g.pre->PrecalculateTurnsForVUnits(plannedList);

    ai2Precalculator fresh(g.game.get(), g.util.get(), g.typer.get());
    fresh.BuildTblsLimitedCountries({});
    fresh.PrecalculateTurnsForCountries();
    fresh.PrecalculateTurnsForUnits();
    fresh.PrecalculateTurnsForVUnits(plannedList);
    for (bool trans : {false, true}) {
      for (const XUnit* u : {west, bot, enemy, tower})
        EXPECT_TRUE(SameTable(g.pre->GetTblTurnsToGet(u, trans), fresh.GetTblTurnsToGet(u, trans)))
            << step.what << " unit " << u->id << " trans " << trans;
      EXPECT_TRUE(SameTable(g.pre->GetTblTurnsToGet(planned.get(), trans),
                            fresh.GetTblTurnsToGet(planned.get(), trans)))
          << step.what << " planned, trans " << trans;
      for (unsigned int id = 1; id <= 3; ++id) {
        const XCountry* c = g.Country(id);
        EXPECT_TRUE(
            SameTable(g.pre->GetTblMyTurnsToGet(c, trans), fresh.GetTblMyTurnsToGet(c, trans)))
            << step.what << " country " << id;
        EXPECT_TRUE(
            SameTable(g.pre->GetTblEnTurnsToGet(c, trans), fresh.GetTblEnTurnsToGet(c, trans)))
            << step.what << " country " << id;
      }
    }
    // Each step changes the tank's table: a stale one would show.
    const ai2TurnTable& now = g.pre->GetTblTurnsToGet(west, true);
    // The first pass has no earlier table to compare with, which the width of 0 shows.
    if (before.GetWidth() > 0) {
      EXPECT_FALSE(SameTable(before, now)) << step.what;
    }
    // This has to be a copy: the reference points at the stored table, which the next step
    // overwrites.
    before = now;
  }
  EXPECT_EQ(Asserts(), 0);
}

// A strip of country 1 with a neutral 2 on its north side, sea to the east
// with an island of country 3 off the coast.
Tools::MapDesc StripAndIslandMap() {
  // Four rows of 64 columns: country 2 takes columns 20 to 25 of the two northern rows, the sea
  // begins at column 48 and the island is columns 58 and 59. The island must be written last,
  // since filling the sea overwrites those columns.
  std::vector<std::string> t(4, std::string(64, '.')), o(4, std::string(64, '1'));
  for (int y = 0; y < 2; ++y) std::fill(o[y].begin() + 20, o[y].begin() + 26, '2');
  for (std::string& row : t) std::fill(row.begin() + 48, row.end(), '~');
  for (std::string& row : o) std::fill(row.begin() + 48, row.end(), '.');
  for (int y = 0; y < 4; ++y) t[y][58] = t[y][59] = '.', o[y][58] = o[y][59] = '3';
  return GridMap(t, o);
}

// A unit that moves like the land transport has its own table and the
// transport's cut from one flood: both equal the searches made one by one,
// whether the flood passes the unit's horizon (the long strip), ends before
// it (the island) or only one of the two is kept from an earlier phase.
TEST_F(Ai2PrecalcTest, TablesOfOneFloodEqualSeparateSearches) {
  PrecalcGame g(StripAndIslandMap());
  g.game->game_phase = GPH_GUERILLA;
  bUseTransports = 1;
  XUnit* strip = Tools::PlaceUnit(*g.game, U_TANK_A, {2, 0});
  XUnit* island = Tools::PlaceUnit(*g.game, U_TANK, {58, 0});
  XUnit* bot = Tools::PlaceUnit(*g.game, U_LBOT_A, {10, 2});
  ASSERT_TRUE(strip && island && bot);
  // One flood can serve both tables only if the tank and the transport have the same ability. The
  // allowances must differ, or the two tables would be equal and a mix-up would not show.
  ASSERT_EQ(g.typer->GetAbility(UK_TANK), g.typer->GetAbility(UK_LTRANSP));
  ASSERT_NE(g.typer->GetMP(UK_TANK), g.typer->GetMP(UK_LTRANSP));

  const auto check = [&](const char* what, const std::vector<XUnit*>& units) {
    g.pre->BuildTblsLimitedCountries({});
    g.pre->PrecalculateTurnsForUnits();
    // The second precalculator makes one search per table and keeps nothing from earlier phases,
    // so it gives the values to compare with. It still needs its own limited countries, because
    // the searches take them as an argument.
    ai2Precalculator fresh(g.game.get(), g.util.get(), g.typer.get());
    fresh.BuildTblsLimitedCountries({});
    for (const XUnit* u : units) {
      const bool enemy = g.game->IsEnemy(u);
      const myTable<unsigned int>& limited =
          enemy ? fresh.enLimitedCountries : fresh.myLimitedCountries;
      // These are the offsets of the guerrilla phase set above. In deployment mine would be 1.
      const double offset = enemy ? 0.5 : 0.0;
      ai2TurnTable self, trans;
      fresh.GetSelfTblTurns(self, {u->GetPos()}, u->m_info->ability, u->m_info->mp, limited,
                            offset);
      fresh.GetTransTblTurns(trans, {u->GetPos()}, u->m_info->ability, u->m_info->mp, limited,
                             offset);
      EXPECT_TRUE(SameTable(g.pre->GetTblTurnsToGet(u, false), self)) << what << " " << u->id;
      EXPECT_TRUE(SameTable(g.pre->GetTblTurnsToGet(u, true), trans)) << what << " " << u->id;
    }
  };
  check("first phase", {strip, island, bot});
  // The bot's hex keeps the transport's costs, not the tank's own.
  g.game->all_units->units.remove(bot);
  g.game->logic_map->SetUnit(10, 2, nullptr);
  delete bot;
  XUnit* tank = Tools::PlaceUnit(*g.game, U_TANK_A, {10, 2});
  ASSERT_TRUE(tank);
  check("tank on the bot's hex", {strip, island, tank});
  // The strip tank's own horizon lies inside the map, the transport's
  // beyond the coast.
  EXPECT_DOUBLE_EQ(g.pre->GetTblTurnsToGet(strip, false)(43, 1), 20.5);
  // From column 2, column 43 is 41 steps away: 410 / 20 = 20.5 turns, past the horizon but reached
  // from column 42. Column 44 is one step too far.
  EXPECT_DOUBLE_EQ(g.pre->GetTblTurnsToGet(strip, false)(44, 0), kFar / 20);
  // Column 47 costs 450, which would be 22.5 turns on the tank's own allowance. Under 20 it must
  // come from the transport's larger one.
  EXPECT_LT(g.pre->GetTblTurnsToGet(strip, true)(47, 1), 20.0);
  EXPECT_EQ(Asserts(), 0);
}

// A search over water goes on from the unit's own search: from inland, the
// coast, the water and the island, for a unit that moves like the land
// transport and for two that do not, it equals the search made alone.
TEST_F(Ai2PrecalcTest, SearchOverWaterFromOwnSearchEqualsOneMadeAlone) {
  PrecalcGame g(StripAndIslandMap());
  g.game->game_phase = GPH_GUERILLA;
  bUseTransports = 1;
  ai2Factory factory(g.typer.get());
  std::vector<std::unique_ptr<ai2MyVirtualUnit>> units;
  myList<ai2MyVirtualUnit*> planned;
  // Three kinds at four places make twelve units: inland south of the neutral, near the coast, on
  // the water and on the island.
  for (const AI_UNIT_KIND kind : {UK_TANK, UK_LBOT, UK_HBOT})
    for (const XPOS pos : {XPOS{22, 2}, XPOS{46, 2}, XPOS{52, 2}, XPOS{58, 0}}) {
      units.emplace_back(factory.CreateMyVirtualUnit(kind, g.Country(1), AMP_DEPLOYMENT, 1));
      ASSERT_TRUE(units.back());
      units.back()->pos = pos;
      // The plain pointers stay valid while the vector grows, because only the owning pointers
      // move, not the units. They are good only as long as the vector lives.
      planned.push_back(units.back().get());
    }
  g.pre->BuildTblsLimitedCountries({});
  g.pre->PrecalculateTurnsForVUnits(planned);
  for (const ai2MyVirtualUnit* v : planned) {
    const myList<XPOS> at{v->pos};
    const UNIT_ABILITY ability = g.typer->GetAbility(v->kind);
    const int mp = g.typer->GetMP(v->kind);
    // A planned unit's offset is the turn it becomes ready, not the phase offset that real units
    // get.
    const double offset = v->nTurnReady;
    ai2TurnTable self, trans;
    // These searches write to local tables, so the stored ones compared below are still those of
    // the pass over the planned units.
    g.pre->GetSelfTblTurns(self, at, ability, mp, g.pre->myLimitedCountries, offset);
    g.pre->GetTransTblTurns(trans, at, ability, mp, g.pre->myLimitedCountries, offset);
    EXPECT_TRUE(SameTable(g.pre->GetTblTurnsToGet(v, false), self))
        << v->kind << " at " << v->pos.x << "," << v->pos.y;
    EXPECT_TRUE(SameTable(g.pre->GetTblTurnsToGet(v, true), trans))
        << v->kind << " at " << v->pos.x << "," << v->pos.y;
  }
  EXPECT_EQ(Asserts(), 0);
}

TEST_F(Ai2PrecalcTest, TablesOfGoneUnitsAreDropped) {
  PrecalcGame g(CoastMap());
  XUnit* tank = Tools::PlaceUnit(*g.game, U_TANK_A, {2, 2});
  ASSERT_TRUE(tank);
  g.pre->PrecalculateTurnsForUnits();
  ASSERT_EQ(g.pre->GetTblTurnsToGet(tank, false).GetWidth(), 14);
  const uint32_t id = tank->id;
  g.game->all_units->units.remove(tank);
  g.game->logic_map->SetUnit(2, 2, nullptr);
  delete tank;
  // Dropping happens in this pass: it has to notice that a unit it holds tables for is no longer
  // in the game.
  g.pre->PrecalculateTurnsForUnits();

  // A new unit with the same id gets no stale table.
  XUnit* next = Tools::PlaceUnit(*g.game, U_TANK_A, {0, 4});
  ASSERT_TRUE(next);
  // Giving the new tank the old id imitates a reused id. No pass runs after this, so a width other
  // than 0 could only be a table left over from the deleted unit.
  next->id = id;
  EXPECT_EQ(g.pre->GetTblTurnsToGet(next, false).GetWidth(), 0);
  EXPECT_EQ(g.pre->GetTblTurnsToGet(next, true).GetWidth(), 0);
}

TEST_F(Ai2PrecalcTest, CountryTables) {
  PrecalcGame g(CoastMap());
  const XCountry* land = g.game->GetCountry(1);
  ASSERT_TRUE(land);
  g.pre->PrecalculateTurnsForCountries();

  const ai2TurnTable& my = g.pre->GetTblMyTurnsToGet(land, false);
  ASSERT_EQ(my.GetWidth(), 14);
  // The search starts from the country's own land, so (0, 0) costs nothing and the first sea hex,
  // one step out, takes 10 / 20 = 0.5 turns. With transports off and no limited countries built,
  // both sides and both variants agree.
  EXPECT_DOUBLE_EQ(my(0, 0), 0.0);
  EXPECT_DOUBLE_EQ(my(4, 0), 0.5);
  EXPECT_TRUE(SameTable(my, g.pre->GetTblEnTurnsToGet(land, false)));
  EXPECT_TRUE(SameTable(my, g.pre->GetTblMyTurnsToGet(land, true)));
  // The destroyer starts on the country's own water.
  ASSERT_FALSE(land->sea_hexes.empty());
  const XPOS water = land->sea_hexes.front();
  EXPECT_DOUBLE_EQ(g.pre->GetTblMyNavalTurnsToGet(land)[water], 0.0);

  // A country without water: every hex unreached by the destroyer.
  PrecalcGame inland(NeutralMap(false));
  const XCountry* middle = inland.game->GetCountry(2);
  ASSERT_TRUE(middle && middle->sea_hexes.empty());
  inland.pre->PrecalculateTurnsForCountries();
  const ai2TurnTable& naval = inland.pre->GetTblEnNavalTurnsToGet(middle);
  const double shipMP = inland.typer->GetMP(UK_DESTROYER);
  ASSERT_EQ(naval.GetWidth(), 12);
  // With no water there is no start hex, yet the table has the full map size and the far value in
  // its cells, unlike a table that was never computed.
  EXPECT_DOUBLE_EQ(naval(4, 0), kFar / shipMP);
  EXPECT_DOUBLE_EQ(naval(11, 9), kFar / shipMP);

  bUseTransports = 1;
  g.pre->PrecalculateTurnsForCountries();
  // Four sea steps beyond the first one: 10 + 4 x 4 = 26, or 1.3 turns of 20. The table without
  // transports must stay unreached there.
  EXPECT_DOUBLE_EQ(g.pre->GetTblMyTurnsToGet(land, true)(8, 2), 1.3);
  EXPECT_DOUBLE_EQ(g.pre->GetTblMyTurnsToGet(land, false)(8, 2), kFar / 20);

  // A disabled country keeps its tables.
  g.game->GetCountry(1)->bDisabled = 1;
  // With transports off, a recomputed table would read kFar / 20 at (8, 2). Finding 1.3 again
  // shows that the disabled country was skipped.
  bUseTransports = 0;
  g.pre->PrecalculateTurnsForCountries();
  EXPECT_DOUBLE_EQ(g.pre->GetTblMyTurnsToGet(land, true)(8, 2), 1.3);
}

TEST_F(Ai2PrecalcTest, PlannedUnits) {
  PrecalcGame g(CoastMap());
  ai2Factory factory(g.typer.get());
  const XCountry* land = g.game->GetCountry(1);
  std::unique_ptr<ai2MyVirtualUnit> ready(
      factory.CreateMyVirtualUnit(UK_TANK, land, AMP_DEPLOYMENT, 1));
  std::unique_ptr<ai2MyVirtualUnit> noHex(
      factory.CreateMyVirtualUnit(UK_TANK, land, AMP_GUERILLA, 0));
  ready->pos = {2, 2};
  // The ready turn becomes the offset of the table, so the start hex below reads 2.0 and its
  // neighbour 2.0 + 10 / 20 = 2.5.
  ASSERT_EQ(ready->nTurnReady, 2);
  myList<ai2MyVirtualUnit*> list{ready.get(), noHex.get()};
  testenv::takeLines();
  g.pre->PrecalculateTurnsForVUnits(list);

  const ai2TurnTable& t = g.pre->GetTblTurnsToGet(ready.get(), false);
  ASSERT_EQ(t.GetWidth(), 14);
  EXPECT_DOUBLE_EQ(t(2, 2), 2.0);
  EXPECT_DOUBLE_EQ(t(3, 3), 2.5);
  EXPECT_TRUE(SameTable(t, g.pre->GetTblTurnsToGet(ready.get(), true)));
  EXPECT_EQ(Asserts(), 1) << "the planned unit without a hex";
  // The unit without a hex is reported and passed over: its table stays empty, while the other
  // unit in the list is still computed.
  EXPECT_EQ(g.pre->GetTblTurnsToGet(noHex.get(), false).GetWidth(), 0);

  // Forgetting empties the entries but leaves the planned units themselves alone; the test still
  // owns them.
  g.pre->ForgetVUnits();
  EXPECT_EQ(g.pre->GetTblTurnsToGet(ready.get(), false).GetWidth(), 0);
}

// ---- Limited countries and border violations ---------------------------------------

TEST_F(Ai2PrecalcTest, LimitedCountriesBySide) {
  PrecalcGame g(NeutralMap(false));
  const COLOR me = g.game->player->color;
  XCountry* west = g.game->GetCountry(1);
  XCountry* middle = g.game->GetCountry(2);
  XCountry* east = g.game->GetCountry(3);
  west->colAttackedBy = me;    // attacked: free for both
  middle->colSecretAlly = me;  // my disclosed ally: limited for the enemy only
  middle->bDisclosed = 1;
  // east: never attacked, nobody's disclosed ally

  struct Case {
    bool discloseEast;
    unsigned int myWest, myMiddle, myEast, enWest, enMiddle, enEast;
  };
  // The expected numbers are what the tables hold: the country's id where it is limited, 0 where
  // it is free. Between the two cases only my view of the east changes, from 3 to 0.
  for (const Case& c : {Case{.discloseEast = false,
                       .myWest = 0,
                       .myMiddle = 0,
                       .myEast = 3,
                       .enWest = 0,
                       .enMiddle = 2,
                       .enEast = 3},
                        Case{.discloseEast = true,
                        .myWest = 0,
                        .myMiddle = 0,
                        .myEast = 0,
                        .enWest = 0,
                        .enMiddle = 2,
                        .enEast = 3}}) {
    myList<XCountry*> toDisclose;
    if (c.discloseEast) toDisclose.push_back(east);
    // Countries in this list count as already disclosed by me, though nothing is changed in the
    // countries themselves. The enemy's table does not take the list into account.
    g.pre->BuildTblsLimitedCountries(toDisclose);
    const auto& my = g.pre->myLimitedCountries;
    const auto& en = g.pre->enLimitedCountries;
    ASSERT_EQ(my.GetWidth(), 12);
    EXPECT_EQ(my(0, 0), c.myWest);
    EXPECT_EQ(my(5, 3), c.myMiddle);
    EXPECT_EQ(my(9, 9), c.myEast);
    EXPECT_EQ(en(0, 0), c.enWest);
    EXPECT_EQ(en(5, 3), c.enMiddle);
    EXPECT_EQ(en(9, 9), c.enEast);
    EXPECT_EQ(en(5, 9), 0u) << "the corridor belongs to the attacked west";
  }
  // A disabled country is never limited.
  east->bDisabled = 1;
  g.pre->BuildTblsLimitedCountries({});
  EXPECT_EQ(g.pre->enLimitedCountries(9, 9), 0u);
}

TEST_F(Ai2PrecalcTest, BorderViolations) {
  PrecalcGame g(NeutralMap(false));
  const COLOR me = g.game->player->color;
  g.game->GetCountry(1)->colAttackedBy = me;
  g.game->GetCountry(3)->colAttackedBy = me;
  // Country 2 stays virgin.
  g.pre->PrecalculatePossibleBorderViolationsTbl({});
  const myTable<bool>& t = g.pre->GetPossibleBorderViolationsTbl();
  ASSERT_EQ(t.GetWidth(), 12);
  int marked = 0;
  // All 12 x 10 cells are counted, not just the hexes near the border.
  for (int i = 0; i < 120; ++i) marked += t.GetData()[i];
  EXPECT_EQ(marked, 0) << "no enemy unit";

  ASSERT_TRUE(Tools::PlaceUnit(*g.game, U_GTOWER, {0, 8}));
  ASSERT_TRUE(Tools::PlaceUnit(*g.game, U_TANK, {3, 3}));
  g.pre->PrecalculatePossibleBorderViolationsTbl({});
  struct Case {
    XPOS hex;
    bool marked;
  };
  // The tank has 20 points and a step costs 10, so it reaches two steps. (5, 3) would also cost
  // 20, but it is the second hex inside the virgin country: entering is marked, going deeper is
  // not.
  for (const Case& c : {Case{.hex = {0, 8}, .marked = true},   // the tower's own hex
                        Case{.hex = {1, 9}, .marked = false},  // nothing around the tower
                        Case{.hex = {3, 3}, .marked = true},
                        Case{.hex = {1, 3}, .marked = true},    // two steps, cost 20
                        Case{.hex = {0, 2}, .marked = false},   // three steps
                        Case{.hex = {4, 2}, .marked = true},    // into the virgin country
                        Case{.hex = {5, 3}, .marked = false}})  // but no farther
    EXPECT_EQ(t[c.hex], c.marked) << c.hex.x << "," << c.hex.y;
}

TEST_F(Ai2PrecalcTest, HeldCountryIsNotEnteredDeeper) {
  PrecalcGame g(NeutralMap(false));
  myTable<unsigned int> control(12, 10);
  for (const XPOS& hex : g.game->GetCountry(2)->land_hexes) control[hex] = 2;
  myTable<bool> t(12, 10);
  t(11, 9) = true;  // cells it does not reach keep their value
  // The allowance of 20 covers two steps, so (5, 3) and (5, 5) stay unmarked because of the
  // control table and not for lack of points.
  g.pre->FillPossibleBorderViolations(t, {{3, 3}}, UA_HEAVY, 20, control);
  struct Case {
    XPOS hex;
    bool marked;
  };
  for (const Case& c : {Case{.hex = {4, 2}, .marked = true},  // first hexes on its side
                        Case{.hex = {4, 4}, .marked = true},
                        Case{.hex = {5, 3}, .marked = false},  // two steps inside
                        Case{.hex = {5, 5}, .marked = false},
                        Case{.hex = {3, 5}, .marked = true},  // around, in the west
                        Case{.hex = {11, 9}, .marked = true}})
    EXPECT_EQ(t[c.hex], c.marked) << c.hex.x << "," << c.hex.y;
}

// Every value the precalculator holds after a whole refresh in the
// manager's order, on a generated game with units, transports and planned
// units, flattened in a fixed order.
std::vector<double> RefreshAll(int width, int height) {
  // The seed is fixed, so two calls with the same size build the same game and their results can
  // be compared value by value.
  Tools::SelfPlayParams params;
  params.map.width = width;
  params.map.height = height;
  params.map.countries = 10;
  params.map.seed = 3;
  params.units = 30;
  params.transports = true;
  Tools::SelfPlayGame built;
  std::string error;
  EXPECT_TRUE(Tools::BuildSelfPlayGame(params, &built, &error)) << error;
  // An empty result tells the caller that no game was built, and the test checks for it before
  // reading the first element.
  if (!built.red) return {};
  XGameData* game = built.red.get();
  game->game_phase = GPH_GUERILLA;
  ai2Util util(game);
  ai2Typer typer(game->player->race);
  ai2Precalculator pre(game, &util, &typer);
  ai2Factory factory(&typer);
  const XCountry* home = game->GetCountry(built.redHome);
  std::unique_ptr<ai2MyVirtualUnit> planned(
      factory.CreateMyVirtualUnit(UK_TANK, home, AMP_DEPLOYMENT, 0));
  planned->pos = home->land_hexes.back();
  const myList<ai2MyVirtualUnit*> plans{planned.get()};

  // The order carries data from step to step: limited countries are built before the searches that
  // read them, and planned units get their turns before the enemy fire that takes them as input,
  // then once more after it.
  pre.ForgetVUnits();
  pre.PrecalculateBestGuerillaPosesForCountries();
  pre.PrecalculateTargetsForCountries();
  pre.BuildTblsLimitedCountries({});
  pre.PrecalculateTurnsForCountries();
  pre.PrecalculateTurnsForUnits();
  pre.PrecalculateMyTurnsBetweenBases();
  pre.PrecalculateBomdersPotentialTargets();
  pre.BuildTblsLimitedCountries({});
  pre.PrecalculatePossibleBorderViolationsTbl({});
  pre.PrecalculateTurnsForVUnits(plans);
  pre.PrecalculateEnemyFire(plans);
  pre.PrecalculateTurnsForVUnits(plans);
  pre.PrecalculateMPsForMyTransports();
  pre.PrecalculateMPsToLoadForMyUnits();

  std::vector<double> out;
  auto table = [&](const auto& t) {
    // The width goes in front of the cells, so a table of another size shifts everything after it,
    // and an uncomputed one still leaves a 0.
    out.push_back(t.GetWidth());
    for (int y = 0; y < t.GetHeight(); ++y)
      for (int x = 0; x < t.GetWidth(); ++x) out.push_back(t(x, y));
  };
  auto hexes = [&](const myList<XPOS>& l) {
    out.push_back(static_cast<double>(l.size()));
    for (const XPOS& h : l) out.insert(out.end(), {double(h.x), double(h.y)});
  };
  auto units = [&](const myList<XUnit*>& l) {
    out.push_back(static_cast<double>(l.size()));
    // Ids are stored and not pointers, because every call builds new units at addresses of their
    // own.
    for (const XUnit* u : l) out.push_back(u->id);
  };
  for (unsigned int id = 1; id <= 254; ++id) {
    const XCountry* c = game->GetCountry(id);
    if (!c) continue;
    table(pre.GetTblMyTurnsToGet(c, true));
    table(pre.GetTblEnNavalTurnsToGet(c));
    hexes(pre.GetMyBestGuerillaPoses(c));
    out.push_back(pre.GetTurnToEnBestGuerilla(c));
    // Seven target ranges, 0 to 6, are all that the getters accept; one more would file a report
    // and break the count checked by the caller.
    for (int k = 0; k < 7; ++k) {
      hexes(pre.Get1LstTo(c, k, true));
      hexes(pre.Get2LstTo(c, k, false));
    }
    units(pre.GetMyHolders(c));
    units(pre.GetEnFireMans(c));
    units(pre.GetMyBomderPotentialTargets(c));
    for (unsigned int other = 1; other <= 254; ++other)
      if (const XCountry* o = game->GetCountry(other))
        out.push_back(pre.GetMyTurnsBetweenBases(c, o));
  }
  myList<XUnit*> all;
  game->GetMyUnits(all);
  game->GetEnUnits(all);
  for (const XUnit* u : all) {
    table(pre.GetTblTurnsToGet(u, true));
    table(pre.GetTblMPsToLoad(u));
    table(pre.GetTblMPs(u));
  }
  table(pre.GetTblTurnsToGet(planned.get(), true));
  table(pre.GetPossibleBorderViolationsTbl());
  table(pre.GetEnFireTbl());
  table(pre.GetDirectEnFireTbl());
  return out;
}

TEST_F(Ai2PrecalcTest, RefreshOnMapsOfTwoSizes) {
  bUseTransports = 1;
  const auto first = RefreshAll(96, 64);
  ASSERT_FALSE(first.empty());
  // The first value is the width of the first country's turn table, so it must equal the map's
  // width.
  EXPECT_EQ(first[0], 96);
  // The smaller map in between is what the test is about: whatever is kept from one size must not
  // leak into the second run at 96 x 64.
  EXPECT_FALSE(RefreshAll(64, 64).empty());
  const auto again = RefreshAll(96, 64);
  ASSERT_EQ(again.size(), first.size());
  size_t differ = 0;
  // The differences are counted and checked once, so a mismatch gives one failure with a number
  // instead of one for each of the many cells.
  for (size_t i = 0; i < first.size(); ++i) differ += first[i] != again[i];
  EXPECT_EQ(differ, 0u);
  EXPECT_EQ(Asserts(), 0);
}

}  // namespace
}  // namespace ai2test
