// Reach flood fills of the hex map: edge cases on small maps, the orders in
// which the lists come out, what the computer opponents rely on, and
// comparisons with the plain model and the path search on generated maps.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "rules/board/unit.h"
#include "search_fixture.h"

namespace {

using namespace searchtest;
using Windows::UNIT_ABILITY;

constexpr UNIT_ABILITY kLight = Windows::UA_LIGHT;
constexpr UNIT_ABILITY kHeavy = Windows::UA_HEAVY;
constexpr UNIT_ABILITY kAmph = Windows::UA_AMPHIBIOUS;
constexpr UNIT_ABILITY kFly = Windows::UA_FLY;
constexpr UNIT_ABILITY kJump5 = static_cast<UNIT_ABILITY>(5);

// The six neighbours of (2, 2) in the order the heap yields equal costs
// pushed in side order: sides 0, 5, 4, 3, 2, 1.
const std::vector<XPOS> kRingOf22 = {{3, 1}, {2, 0}, {1, 1}, {1, 3}, {2, 4}, {3, 3}};

std::vector<XPOS> Hexes(const XLogicMap& map, UNIT_ABILITY ua, std::vector<XPOS> starts,
                        int allowance, int budget, bool reverse, bool include, bool wayOn,
                        const std::vector<XPOS>& prohibited = {}) {
  myList<XPOS> out{XPOS(9, 9)};  // cleared by the call
  map.GetNearestAreas(out, ua, myList<XPOS>(starts.begin(), starts.end()), allowance, budget,
                      reverse, Flags(map, prohibited), include, wayOn);
  return Positions(out);
}

std::vector<Step> Costs(const XLogicMap& map, UNIT_ABILITY ua, std::vector<XPOS> starts,
                        int allowance, int budget, bool reverse, bool include, bool wayOn,
                        const myTable<bool>& prohibited) {
  myList<PandR> out{PandR(XPOS(9, 9), 9)};
  map.GetNearestAreas(out, ua, myList<XPOS>(starts.begin(), starts.end()), allowance, budget,
                      reverse, prohibited, include, wayOn);
  return Steps(out);
}

myTable<int> Table(const XLogicMap& map, UNIT_ABILITY ua, std::vector<XPOS> starts, int allowance,
                   int budget, bool reverse, int seaPrice = kMark,
                   const std::vector<XPOS>& prohibited = {}) {
  myTable<int> out(3, 3);  // resized by the call
  map.GetNearestAreas(out, ua, myList<XPOS>(starts.begin(), starts.end()), allowance, budget,
                      reverse, Flags(map, prohibited), seaPrice);
  return out;
}

// ---- Lists ----------------------------------------------------------------------

TEST(FloodList, NoAllowanceOrBudgetGivesTheStarts) {
  auto map = PlainMap(8, 8);
  const std::vector<XPOS> starts = {{4, 4}, {2, 2}, {-2, 0}};
  const std::vector<XPOS> inGrid = {{4, 4}, {2, 2}};
  for (auto [allowance, budget] : {std::pair{0, 50}, std::pair{10, 0}}) {
    EXPECT_EQ(Hexes(*map, kLight, starts, allowance, budget, false, true, false), inGrid);
    EXPECT_TRUE(Hexes(*map, kLight, starts, allowance, budget, false, true, true).empty());
    EXPECT_TRUE(Hexes(*map, kLight, starts, allowance, budget, false, false, false).empty());
    EXPECT_EQ(Costs(*map, kLight, starts, allowance, budget, true, true, false, Flags(*map)),
              (std::vector<Step>{{{4, 4}, 0}, {{2, 2}, 0}}));
  }
}

TEST(FloodList, OneStepInHeapOrder) {
  auto map = PlainMap(8, 8);
  EXPECT_EQ(Hexes(*map, kLight, {{2, 2}}, 10, 10, false, false, false), kRingOf22);
  std::vector<XPOS> withStart = {{2, 2}};
  withStart.insert(withStart.end(), kRingOf22.begin(), kRingOf22.end());
  EXPECT_EQ(Hexes(*map, kLight, {{2, 2}}, 10, 10, false, true, false), withStart);
  // Neighbours off the map or prohibited are left out; the order of the
  // rest follows from the heap.
  EXPECT_EQ(Hexes(*map, kLight, {{0, 0}}, 10, 10, false, false, false),
            (std::vector<XPOS>{{1, 1}, {0, 2}}));
  EXPECT_EQ(Hexes(*map, kLight, {{2, 2}}, 10, 10, false, false, false, {{2, 0}, {3, 3}}),
            (std::vector<XPOS>{{3, 1}, {1, 1}, {1, 3}, {2, 4}}));
}

TEST(FloodList, TwoStartsReachEachOther) {
  auto map = PlainMap(8, 8);
  const std::vector<Step> got =
      Costs(*map, kLight, {{2, 2}, {3, 3}}, 10, 10, false, false, false, Flags(*map));
  int seen22 = 0, seen33 = 0;
  for (const Step& s : got) {
    EXPECT_GT(s.cost, 0);
    if (s.pos == XPOS(2, 2)) {
      ++seen22;
      EXPECT_EQ(s.cost, 10);
    }
    if (s.pos == XPOS(3, 3)) {
      ++seen33;
      EXPECT_EQ(s.cost, 10);
    }
  }
  EXPECT_EQ(seen22, 1);
  EXPECT_EQ(seen33, 1);
  // With the starts included they come first, at 0, once each.
  const std::vector<Step> incl =
      Costs(*map, kLight, {{2, 2}, {3, 3}}, 10, 10, false, true, false, Flags(*map));
  ASSERT_GE(incl.size(), 2u);
  EXPECT_EQ(incl[0], (Step{{2, 2}, 0}));
  EXPECT_EQ(incl[1], (Step{{3, 3}, 0}));
  EXPECT_EQ(
      std::count_if(incl.begin(), incl.end(), [](const Step& s) { return s.pos == XPOS(3, 3); }),
      1);
}

TEST(FloodList, OnlyWithAWayOn) {
  auto map = PlainMap(8, 8);
  EXPECT_TRUE(Hexes(*map, kLight, {{2, 2}}, 10, 10, false, false, true).empty());
  EXPECT_EQ(Hexes(*map, kLight, {{2, 2}}, 10, 10, false, true, true), (std::vector<XPOS>{{2, 2}}));
  // Budget 20: the first ring has a way on, the second does not. (Pushes
  // of the second ring reorder the heap, so only the set is fixed here.)
  std::vector<XPOS> got = Hexes(*map, kLight, {{2, 2}}, 10, 20, false, false, true);
  std::vector<XPOS> want = kRingOf22;
  auto less = [](const XPOS& a, const XPOS& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; };
  std::sort(got.begin(), got.end(), less);
  std::sort(want.begin(), want.end(), less);
  EXPECT_EQ(got, want);
}

TEST(FloodList, ReverseCountsTheStartsEntry) {
  std::vector<std::string> rows(8, "22222222");
  auto plain = MakeMap(rows);
  const std::vector<Step> got =
      Costs(*plain, kLight, {{2, 2}}, 10, 10, true, false, false, Flags(*plain));
  std::vector<Step> want;
  for (const XPOS& p : kRingOf22) want.push_back(Step{p, 10});
  EXPECT_EQ(got, want);

  // A start of terrain 4 costs 5 to enter: its neighbours come at 5, and
  // with budget 10 hexes two steps away (15) stay out.
  rows[2][2] = '4';
  auto cheap = MakeMap(rows);
  want.clear();
  for (const XPOS& p : kRingOf22) want.push_back(Step{p, 5});
  EXPECT_EQ(Costs(*cheap, kLight, {{2, 2}}, 10, 10, true, false, false, Flags(*cheap)), want);
  EXPECT_EQ(Costs(*cheap, kLight, {{2, 2}}, 10, 10, false, false, false, Flags(*cheap)).size(), 6u);
}

TEST(FloodList, GrowsInPlace) {
  auto map = PlainMap(10, 10);
  myList<XPOS> area{XPOS(4, 4)};
  for (int i = 0; i < 2; ++i)
    map->GetNearestAreas(area, kFly, area, 10, 10, true, Flags(*map), true, false);
  std::set<std::pair<int, int>> got;
  for (const XPOS& p : area) got.insert({p.x, p.y});
  EXPECT_EQ(got.size(), area.size());
  EXPECT_EQ(area.size(), 19u);  // the hex and two rings around it
  for (const XPOS& p : area) EXPECT_LE(XLogicMap::GetDistance(p, XPOS(4, 4)), 2);
}

TEST(FloodList, UnitForm) {
  const std::vector<std::string> band = {"222222", "222222", "222222", "666666",
                                         "666666", "666666", "222222", "222222"};
  auto map = MakeMap(band);
  Windows::XUnit tank(&Windows::_units_data[Windows::U_TANK], 3u, nullptr, false);
  tank.pos = XPOS(2, 2);
  myList<XPOS> out;
  map->GetNearestAreas(out, &tank, 20, false, Flags(*map), true, false);
  const std::vector<XPOS> got = Positions(out);
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got[0], XPOS(2, 2));
  EXPECT_EQ(got, Hexes(*map, kHeavy, {{2, 2}}, tank.m_info->mp, 20, false, true, false));
  // Terrain 6 costs a heavy unit 20: (2, 4) is in, (2, 6) behind it is not.
  EXPECT_NE(std::find(got.begin(), got.end(), XPOS(2, 4)), got.end());
  EXPECT_EQ(std::find(got.begin(), got.end(), XPOS(2, 6)), got.end());
  map->GetNearestAreas(out, static_cast<const Windows::XUnit*>(nullptr), 20, false, Flags(*map),
                       true, false);
  EXPECT_TRUE(out.empty());
}

// ---- Cost tables ------------------------------------------------------------------

TEST(FloodTable, SizedFilledAndStartsAtZero) {
  auto map = PlainMap(8, 6);
  const myTable<int> t = Table(*map, kLight, {{2, 2}, {40, 40}}, 10, 20, false);
  ASSERT_EQ(t.GetWidth(), 8);
  ASSERT_EQ(t.GetHeight(), 6);
  EXPECT_EQ(t(2, 2), 0);
  EXPECT_EQ(t(2, 4), 10);
  EXPECT_EQ(t(4, 2), 20);
  EXPECT_EQ(t(6, 2), kMark);
  EXPECT_EQ(t(1, 2), kMark);  // not a hex
  const myTable<int> none = Table(*map, kLight, {{2, 2}, {40, 40}}, 0, 20, false);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(none(x, y), (x == 2 && y == 2) ? 0 : kMark);
}

TEST(FloodTable, SeaPrice) {
  const std::vector<std::string> rows = {"22222222", "22222222", "~~~~~~~~", "~~~~~~~~",
                                         "~~~~~~~~", "~~~~~~~~", "22222222", "22222222"};
  auto map = MakeMap(rows);
  // No sea price: the sea at its terrain cost; a walker stays on land.
  myTable<int> t = Table(*map, kAmph, {{2, 0}}, 10, 1000, false);
  EXPECT_EQ(t(2, 2), 10);
  EXPECT_EQ(t(2, 4), 20);
  EXPECT_EQ(t(2, 6), 30);
  t = Table(*map, kLight, {{2, 0}}, 10, 1000, false);
  EXPECT_EQ(t(3, 1), 10);
  EXPECT_EQ(t(2, 2), kMark);
  EXPECT_EQ(t(2, 6), kMark);
  // Sea price 5: every sea hex entered adds 5.
  t = Table(*map, kAmph, {{2, 0}}, 10, 1000, false, 5);
  EXPECT_EQ(t(2, 2), 5);
  EXPECT_EQ(t(2, 4), 10);
  EXPECT_EQ(t(2, 6), 20);
  // A sea price also carries a walker over the sea.
  t = Table(*map, kLight, {{2, 0}}, 10, 1000, false, 7);
  EXPECT_EQ(t(2, 4), 14);
  EXPECT_EQ(t(2, 6), 24);
}

TEST(FloodTable, StartCostsAboveACheaperWay) {
  auto map = PlainMap(8, 8);
  myTable<int> starts(8, 8);
  starts.fill(kMark);
  starts(2, 2) = 0;
  starts(2, 4) = 50;
  myTable<int> out;
  map->GetNearestAreas(out, kLight, starts, 10, 100, false, Flags(*map), kMark);
  EXPECT_EQ(out(2, 2), 0);
  EXPECT_EQ(out(2, 6), 20);  // beyond it, priced from the cheaper way
  EXPECT_EQ(out(2, 4), 50);  // its own entry ends as its given cost
  // Allowance 0: only the starts, at their costs.
  map->GetNearestAreas(out, kLight, starts, 0, 100, false, Flags(*map), kMark);
  EXPECT_EQ(out(2, 4), 50);
  EXPECT_EQ(out(2, 6), kMark);
  // The start table may be the result table itself.
  map->GetNearestAreas(starts, kLight, starts, 10, 100, false, Flags(*map), kMark);
  EXPECT_EQ(starts(2, 6), 20);
  EXPECT_EQ(starts(2, 4), 50);
}

TEST(FloodTable, ReverseFromStartCostsOnTheSea) {
  // Every step onto the sea costs the sea price, the step onto the start
  // included; a start keeps its given cost.
  auto map = MakeMap(std::vector<std::string>(8, "~~~~~~~~"));
  myTable<int> starts(8, 8);
  starts.fill(kMark);
  starts(2, 2) = 7;
  myTable<int> out;
  map->GetNearestAreas(out, kAmph, starts, 10, 10000, true, Flags(*map), 20);
  EXPECT_EQ(out(2, 2), 7);
  EXPECT_EQ(out(2, 4), 27);
  EXPECT_EQ(out(2, 6), 47);
  map->GetNearestAreas(out, kAmph, starts, 10, 10000, true, Flags(*map), kMark);
  EXPECT_EQ(out(2, 2), 7);
  EXPECT_EQ(out(2, 4), 17);
}

TEST(FloodTable, FromFlags) {
  auto map = PlainMap(8, 8);
  myTable<int> out;
  map->GetNearestAreas(out, kLight, Flags(*map, {{2, 2}, {6, 6}, {1, 2}}), 10, 10, false,
                       Flags(*map));
  EXPECT_EQ(out(2, 2), 0);
  EXPECT_EQ(out(6, 6), 0);
  EXPECT_EQ(out(1, 2), kMark);  // not a hex: not a start
  EXPECT_EQ(out(5, 5), 10);
  EXPECT_EQ(out(3, 3), 10);
  EXPECT_EQ(out(4, 4), kMark);
}

TEST(FloodJump, FirstTurnForwardAndReverse) {
  auto map = PlainMap(24, 24);
  const XPOS s(10, 10);
  // Allowance 20, budget 20: every hex within 2 at 10 x its distance; the
  // list forms report the cost raised to the turn.
  std::vector<std::string> rows(24, std::string(24, '2'));
  rows[12][10] = '0';  // (10, 12): never landed on
  auto closed = MakeMap(rows);
  const myTable<int> t = Table(*closed, kJump5, {s}, 20, 20, false);
  const std::vector<Step> list =
      Costs(*closed, kJump5, {s}, 20, 20, false, false, false, Flags(*closed));
  int listed = 0;
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 24; ++x) {
      const XPOS p(x, y);
      if (!closed->IsValid(p)) continue;
      const int d = XLogicMap::GetDistance(s, p);
      const bool in = d >= 1 && d <= 2 && !(p == XPOS(10, 12));
      EXPECT_EQ(t(x, y), in ? 10 * d : (p == s ? 0 : kMark)) << x << "," << y;
      const bool isListed = std::find(list.begin(), list.end(), Step{p, 20}) != list.end();
      EXPECT_EQ(isListed, in) << x << "," << y;
      listed += in;
    }
  }
  EXPECT_EQ(static_cast<int>(list.size()), listed);

  // Allowance 30, budget 50. Forward: a first jump of at most 2 (20), then
  // jumps of up to 3 from 30. Reverse: jumps of up to 3 first, the last
  // turn's jump (from 30) at most 2.
  const int forward[] = {0, 10, 20, 40, 50, kMark, kMark};
  const int reverse[] = {0, 10, 20, 30, 40, 50, kMark};
  const myTable<int> f = Table(*map, kJump5, {s}, 30, 50, false);
  const myTable<int> r = Table(*map, kJump5, {s}, 30, 50, true);
  for (int d = 0; d <= 6; ++d) {
    EXPECT_EQ(f(s.x, s.y + 2 * d), forward[d]) << "forward, distance " << d;
    EXPECT_EQ(r(s.x, s.y + 2 * d), reverse[d]) << "reverse, distance " << d;
  }
  // The list forms report whole turns, which may exceed the budget.
  const std::vector<Step> raised =
      Costs(*map, kJump5, {s}, 20, 35, false, false, false, Flags(*map));
  EXPECT_NE(std::find(raised.begin(), raised.end(), Step{{s.x, s.y + 4}, 40}), raised.end());
}

TEST(FloodJump, OffsetOrder) {
  // Budget 10: one ring of jumps, pushed in the ring's walking order (from
  // the offset (-1, -1) towards side 0) and taken in the heap's order.
  auto map = PlainMap(8, 8);
  std::vector<Step> want;
  for (const XPOS& p : std::vector<XPOS>{{1, 1}, {1, 3}, {2, 4}, {3, 3}, {3, 1}, {2, 0}})
    want.push_back(Step{p, 10});
  EXPECT_EQ(Costs(*map, kJump5, {{2, 2}}, 10, 10, false, false, false, Flags(*map)), want);
}

// A light bot's one move around a country's hexes, counted back to them
// (reverse, starts included): the hexes themselves and every neighbour a
// light bot can stand on, each once.
TEST(FloodList, OneMoveAroundHexes) {
  const std::vector<std::string> rows = {"22222222", "222~2222", "22b22222", "22222322",
                                         "22222222", "22222222", "22226222", "22222222"};
  auto map = MakeMap(rows);
  const std::vector<XPOS> land = {{3, 3}, {4, 4}};
  std::vector<XPOS> got = Hexes(*map, kLight, land, 10, 10, true, true, false, {{5, 3}});
  std::vector<XPOS> want = land;
  for (const XPOS& s : land)
    for (int side = 0; side < 6; ++side) {
      const XPOS n = s + XLogicMap::pShifts[side];
      if (!map->IsValid(n) || n == XPOS(5, 3)) continue;  // prohibited
      if (map->GetCostOfMoving(n, kLight) == kMark) continue;
      if (std::find(want.begin(), want.end(), n) == want.end()) want.push_back(n);
    }
  auto less = [](const XPOS& a, const XPOS& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; };
  ASSERT_EQ(got.size(), want.size());
  EXPECT_EQ(got[0], land[0]);
  EXPECT_EQ(got[1], land[1]);
  std::sort(got.begin(), got.end(), less);
  std::sort(want.begin(), want.end(), less);
  EXPECT_EQ(got, want);
  EXPECT_EQ(std::find(got.begin(), got.end(), XPOS(2, 2)), got.end());  // terrain 11
  EXPECT_EQ(std::find(got.begin(), got.end(), XPOS(3, 1)), got.end());  // the sea
  EXPECT_NE(std::find(got.begin(), got.end(), XPOS(4, 6)), got.end());  // terrain 6 costs 10
}

// ---- Generated maps ------------------------------------------------------------------

// The list forms agree with the plain model exactly, order included, over
// many calls on maps of two sizes.
TEST(FloodProperties, ListsMatchModel) {
  RandomMap maps[] = {MakeRandomMap(21, 17, 31), MakeGeneratedMap(32, 32)};
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> pct(0, 99);
  const int allowances[] = {10, 20, 30, 40};
  for (int iter = 0; iter < 700; ++iter) {
    const RandomMap& m = maps[iter % 4 == 0 ? 1 : 0];
    const XLogicMap& map = *m.map;
    const int ua = iter % 7;
    const int allowance = allowances[pct(rng) % 4];
    const int budget = pct(rng) < 5 ? 0 : allowance * (1 + pct(rng) % 4) - (pct(rng) % 3) * 5;
    const bool reverse = pct(rng) < 40, include = pct(rng) < 50, wayOn = pct(rng) < 30;
    std::vector<XPOS> starts;
    for (int i = 0, n = 1 + pct(rng) % 3; i < n; ++i) {
      starts.push_back(RandomHex(map, rng));
      if (pct(rng) < 20) starts.push_back(starts.back() + XLogicMap::pShifts[pct(rng) % 6]);
    }
    std::erase_if(starts, [&](const XPOS& p) { return !map.IsValid(p); });
    if (starts.empty()) continue;
    SCOPED_TRACE(::testing::Message() << "iteration " << iter << " ua " << ua);
    const std::vector<Step> want =
        ModelFloodList(map, ua, starts, allowance, budget, reverse, m.prohibited, include, wayOn);
    ASSERT_EQ(Costs(map, static_cast<UNIT_ABILITY>(ua), starts, allowance, budget, reverse, include,
                    wayOn, m.prohibited),
              want);
    std::vector<XPOS> wantHexes;
    for (const Step& s : want) wantHexes.push_back(s.pos);
    myList<XPOS> hexes;
    map.GetNearestAreas(hexes, static_cast<UNIT_ABILITY>(ua),
                        myList<XPOS>(starts.begin(), starts.end()), allowance, budget, reverse,
                        m.prohibited, include, wayOn);
    ASSERT_EQ(Positions(hexes), wantHexes);
  }
}

// In step mode no value exceeds the budget, in either direction and form;
// the table and the list of a flood hold the same costs.
TEST(FloodProperties, StepValuesWithinBudget) {
  RandomMap m = MakeGeneratedMap(40, 41);
  const XLogicMap& map = *m.map;
  std::mt19937 rng(3);
  for (int ua = 0; ua <= 4; ++ua) {
    for (int budget : {10, 25, 60, 150}) {
      for (bool reverse : {false, true}) {
        std::vector<XPOS> starts = {RandomHex(map, rng), RandomHex(map, rng)};
        myList<XPOS> startList(starts.begin(), starts.end());
        myTable<int> t;
        map.GetNearestAreas(t, static_cast<UNIT_ABILITY>(ua), startList, 10, budget, reverse,
                            m.prohibited, kMark);
        const std::vector<Step> list = Costs(map, static_cast<UNIT_ABILITY>(ua), starts, 10, budget,
                                             reverse, true, false, m.prohibited);
        size_t reached = 0;
        for (int y = 0; y < map.GetHeight(); ++y)
          for (int x = 0; x < map.GetWidth(); ++x)
            if (t(x, y) != kMark) {
              EXPECT_LE(t(x, y), budget);
              EXPECT_GE(t(x, y), 0);
              ++reached;
            }
        std::set<std::pair<int, int>> seen;
        for (const Step& s : list) {
          EXPECT_LE(s.cost, budget);
          EXPECT_EQ(s.cost, t(s.pos.x, s.pos.y));
          seen.insert({s.pos.x, s.pos.y});
        }
        EXPECT_EQ(seen.size(), reached);
      }
    }
  }
}

// What the computer opponents rely on, on a generated map: the cost list
// from a passenger's hex (starts included, all listed) holds each reachable
// hex once with the movement points from the start, 0 at the start; a
// reverse flood from start costs holds, per hex, the cheapest way onto a
// start (entering costs on the way, the start's included, the hex's own not)
// plus that start's cost.
TEST(FloodProperties, CostsAreMovementPoints) {
  RandomMap m = MakeGeneratedMap(32, 51);
  const XLogicMap& map = *m.map;
  std::mt19937 rng(4);
  for (int ua = 0; ua <= 4; ++ua) {
    XPOS start = RandomHex(map, rng);
    while (m.prohibited(start.x, start.y)) start = RandomHex(map, rng);
    const std::vector<Step> list = Costs(map, static_cast<UNIT_ABILITY>(ua), {start}, 30, 10000000,
                                         false, true, false, m.prohibited);
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list[0], (Step{start, 0}));
    std::set<std::pair<int, int>> seen;
    for (size_t i = 1; i < list.size(); ++i) {
      const Step& s = list[i];
      EXPECT_TRUE(seen.insert({s.pos.x, s.pos.y}).second);
      myList<PandR> path;
      EXPECT_EQ(s.cost, map.GetOptimalPathAndCost(path, static_cast<UNIT_ABILITY>(ua), start, s.pos,
                                                  30, 10000000, m.prohibited, 0));
    }

    // Two starts with costs, reverse.
    XPOS a = RandomHex(map, rng), b = RandomHex(map, rng);
    while (m.prohibited(a.x, a.y)) a = RandomHex(map, rng);
    while (m.prohibited(b.x, b.y) || b == a) b = RandomHex(map, rng);
    myTable<int> startCosts(map.GetWidth(), map.GetHeight());
    startCosts.fill(kMark);
    startCosts(a.x, a.y) = 0;
    startCosts(b.x, b.y) = 35;
    myTable<int> out;
    map.GetNearestAreas(out, static_cast<UNIT_ABILITY>(ua), startCosts, 30, 100000, true,
                        m.prohibited, kMark);
    for (int y = 0; y < map.GetHeight(); ++y) {
      for (int x = 0; x < map.GetWidth(); ++x) {
        const XPOS h(x, y);
        // A hex that the ability cannot enter has no entering cost to add.
        if (!map.IsValid(h) || m.prohibited(x, y) || h == a || h == b ||
            map.GetCostOfMoving(h, static_cast<UNIT_ABILITY>(ua)) == kMark)
          continue;
        myList<PandR> path;
        const int toA = map.GetOptimalPathAndCost(path, static_cast<UNIT_ABILITY>(ua), h, a, 30,
                                                  100000, m.prohibited, 0);
        const int toB = map.GetOptimalPathAndCost(path, static_cast<UNIT_ABILITY>(ua), h, b, 30,
                                                  100000, m.prohibited, 0);
        const int want = std::min(toA, toB == kMark ? kMark : toB + 35);
        ASSERT_EQ(out(x, y), want) << "ua " << ua << " at " << x << "," << y;
      }
    }
    EXPECT_EQ(out(a.x, a.y), 0);
    EXPECT_EQ(out(b.x, b.y), 35);  // a start ends at its given cost
  }
}

// The table forms read step by step: every entry taken is expanded and
// writes its value, so a start reached cheaper than its given cost ends at
// that cost.
myTable<int> ModelFloodTable(const XLogicMap& map, int ua, const myTable<int>& startCosts,
                             int budget, bool reverse, const myTable<bool>& prohibited,
                             int seaPrice) {
  const int w = map.GetWidth(), h = map.GetHeight();
  myTable<int> best(w, h);
  best.fill(kMark);
  auto step = [&](XPOS p) {
    if (seaPrice != kMark && map.GetTerrain(p.x, p.y) == 1) return seaPrice;
    return map.GetCostOfMoving(p, static_cast<UNIT_ABILITY>(ua));
  };
  ModelHeap heap;
  for (int x = 0; x < w; ++x)
    for (int y = 0; y < h; ++y) {
      const XPOS s(x, y);
      if (!map.IsValid(s) || startCosts(x, y) >= kMark) continue;
      if (!map.CanFly(s, static_cast<UNIT_ABILITY>(ua))) continue;
      best[s] = startCosts(x, y) + (reverse ? step(s) : 0);
      heap.Put(PandR(s, best[s]));
    }
  while (!heap.Empty()) {
    const PandR e = heap.Get();
    const int c = e.cost;
    for (int side = 0; side < 6; ++side) {
      const XPOS n = e.pos + XLogicMap::pShifts[side];
      if (!map.IsValid(n) || prohibited(n.x, n.y)) continue;
      const int64_t t = int64_t{c} + step(n);
      if ((reverse ? c : t) > budget) continue;
      if (t < best[n]) {
        best[n] = static_cast<int>(t);
        heap.Put(PandR(n, best[n]));
      }
    }
    best[e.pos] = reverse ? c - step(e.pos) : c;
  }
  return best;
}

// The table forms agree with the model on generated maps: starts with
// costs (some above a cheaper way from another start), sea prices from free
// to dear, both directions and budgets from short to the whole map.
TEST(FloodProperties, TablesMatchModel) {
  RandomMap maps[] = {MakeRandomMap(21, 17, 31), MakeGeneratedMap(32, 33)};
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> pct(0, 99);
  const int seaPrices[] = {kMark, 0, 7, 20, 300};
  for (int iter = 0; iter < 300; ++iter) {
    const RandomMap& m = maps[iter % 3 == 0 ? 1 : 0];
    const XLogicMap& map = *m.map;
    const int ua = iter % 5;
    const int seaPrice = seaPrices[pct(rng) % 5];
    const int budget = pct(rng) < 30 ? 1000000 : 10 + pct(rng) * 3;
    const bool reverse = pct(rng) < 50;
    myTable<int> starts(map.GetWidth(), map.GetHeight());
    starts.fill(kMark);
    for (int i = 0, n = 1 + pct(rng) % 4; i < n; ++i) {
      const XPOS s = RandomHex(map, rng);
      starts[s] = pct(rng) < 50 ? 0 : pct(rng) % 60;
    }
    SCOPED_TRACE(::testing::Message() << "iteration " << iter << " ua " << ua << " sea " << seaPrice
                                      << " budget " << budget);
    const myTable<int> want =
        ModelFloodTable(map, ua, starts, budget, reverse, m.prohibited, seaPrice);
    myTable<int> got;
    map.GetNearestAreas(got, static_cast<UNIT_ABILITY>(ua), starts, 10, budget, reverse,
                        m.prohibited, seaPrice);
    for (int y = 0; y < map.GetHeight(); ++y)
      for (int x = 0; x < map.GetWidth(); ++x)
        if (map.IsValid(XPOS(x, y))) {
          ASSERT_EQ(got(x, y), want(x, y)) << "at " << x << "," << y;
        }
  }
}

// In reverse a start on terrain the ability cannot enter costs more than
// kMark; a neighbour reaches it cheaper by a step of kMark and that entry
// must wait its turn like any other (it ends at the start's own cost).
TEST(FloodProperties, ReverseStartOnImpassableTerrain) {
  auto map = MakeMap({"22222222", "22222222", "22222222", "22222222", "22a22222", "22222222",
                      "22222222", "22222222"});
  myTable<int> starts(8, 8);
  starts.fill(kMark);
  starts(2, 2) = 0;
  starts(2, 4) = 50;  // terrain 10
  const myTable<bool> none = Flags(*map);
  for (int budget : {15, 163, 1000000}) {
    SCOPED_TRACE(::testing::Message() << "budget " << budget);
    const myTable<int> want = ModelFloodTable(*map, kLight, starts, budget, true, none, kMark);
    myTable<int> got;
    map->GetNearestAreas(got, kLight, starts, 10, budget, true, none, kMark);
    EXPECT_EQ(got(2, 4), 50);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        if (map->IsValid(XPOS(x, y))) {
          ASSERT_EQ(got(x, y), want(x, y)) << "at " << x << "," << y;
        }
  }
}

}  // namespace
