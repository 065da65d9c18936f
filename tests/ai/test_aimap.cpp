// The sea-route map: borders, ports, zones, water nodes and ways, forbidden
// water and future revenue.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ai/map/aimap.h"
#include "ai2/ai2_fixture.h"
#include "lib/gamebuilder.h"
#include "platform/settings_env.h"
#include "rules/board/country.h"
#include "rules/board/logicmap.h"
#include "rules/game/gamedata.h"

namespace aitest {
namespace {

using namespace Windows;

// A sea of w x h; `land(x, y)` gives the country of a land hex (0: sea).
template <class F>
Tools::MapDesc SeaDesc(int w, int h, F land, std::vector<Tools::MapCountryDesc> countries) {
  // Everything starts as sea without a country; a hex for which `land` gives a nonzero id becomes
  // plain land of that country. The callers list a country for each id their `land` returns.
  Tools::MapDesc d;
  d.width = w;
  d.height = h;
  d.terrain.assign(static_cast<size_t>(w) * h, 1);
  d.country.assign(static_cast<size_t>(w) * h, 0);
  for (int x = 0; x < w; ++x)
    for (int y = 0; y < h; ++y)
      if (const uint32_t c = land(x, y)) {
        d.Terrain(x, y) = 2;
        d.Country(x, y) = c;
      }
  d.countries = std::move(countries);
  return d;
}

Tools::MapCountryDesc SeaCountry(uint32_t id, XPOS capital) {
  return {.id = id, .name = "C" + std::to_string(id), .econ = 1, .capital = {capital}};
}

// Adds nothing to the settings fixture: each test that needs a map builds its own, as the shapes
// differ.
class AiSeaMap : public testenv::SettingsTest {};

// Steps from `from` to the farthest hex of `hexes`, walking inside them;
// -1 when one cannot be reached.
int JunctionEccentricity(const std::vector<XPOS>& hexes, XPOS from) {
  // A breadth-first walk: wave d holds the hexes first reached in d steps. For three hexes in a
  // row the result is 2 from an end and 1 from the middle; for a single hex it is 0. `from` must
  // be one of `hexes`, because its index is used unchecked.
  std::vector<int> steps(hexes.size(), -1);
  auto at = [&](XPOS p) {
    return static_cast<int>(std::find(hexes.begin(), hexes.end(), p) - hexes.begin());
  };
  std::vector<XPOS> wave{from};
  steps[static_cast<size_t>(at(from))] = 0;
  for (int d = 1; !wave.empty(); ++d) {
    std::vector<XPOS> next;
    for (const XPOS& p : wave)
      for (int s = 0; s < 6; ++s) {
        const int i = at(XLogicMap::Neighbor(p, s));
        // An index equal to the size means the neighbour is not in the set, which also covers
        // hexes off the map. A hex that already has a step count keeps it, as an earlier wave is
        // never longer.
        if (i == static_cast<int>(hexes.size()) || steps[static_cast<size_t>(i)] != -1) continue;
        steps[static_cast<size_t>(i)] = d;
        next.push_back(hexes[static_cast<size_t>(i)]);
      }
    wave = std::move(next);
  }
  if (std::find(steps.begin(), steps.end(), -1) != steps.end()) return -1;
  return *std::max_element(steps.begin(), steps.end());
}

TEST_F(AiSeaMap, IslandZonesNodesAndPorts) {
  // An island country in the middle of a 20 x 16 sea.
  auto game = ai2test::BuildGame(
      SeaDesc(20, 16, [](int x, int y) { return x >= 8 && x <= 11 && y >= 6 && y <= 9 ? 1u : 0u; },
              {SeaCountry(1, {8, 6})}));
  ASSERT_TRUE(game);
  AIMap map(game->logic_map, game->country_list);
  ASSERT_EQ(map.GetCountries().size(), 1u);
  const AICountry& island = *map.GetCountries().front();
  EXPECT_TRUE(island.GetBorders().empty()) << "no neighbours";
  ASSERT_EQ(island.GetPorts().size(), 1u) << "one ring of coastal water";
  for (const XPOS& p : island.GetPorts().front()->hexes)
    EXPECT_EQ(game->logic_map->GetTerrain(p.x, p.y), T_SEA);

  EXPECT_EQ(map.GetZone({8, 6}), AIMap::LAND_ZONE);
  EXPECT_EQ(map.GetZone({11, 9}), AIMap::LAND_ZONE);
  EXPECT_EQ(map.GetZoneDistance({10, 8}), 0);
  // The corner belongs to both the top and the left edge, so it shows which zone wins. Edge hexes
  // are at distance 1, while land is at 0.
  EXPECT_EQ(map.GetZone({0, 0}), AIMap::LEFT_ZONE) << "written last";
  EXPECT_EQ(map.GetZoneDistance({0, 0}), 1);
  EXPECT_EQ(map.GetZone({4, 0}), AIMap::TOP_ZONE);
  EXPECT_EQ(map.GetZone({19, 5}), AIMap::RIGHT_ZONE);
  EXPECT_EQ(map.GetZone({5, 15}), AIMap::BOTTOM_ZONE);

  // Junctions where the island's zone meets two edge zones.
  const auto& nodes = map.GetNodes();
  ASSERT_GE(nodes.size(), 2u);
  const XLogicMap& logic = *game->logic_map;
  for (size_t i = 0; i < nodes.size(); ++i) {
    const AIWaterNode& node = *nodes[i];
    const XPOS c = node.center;
    EXPECT_TRUE(map.IsFrontier(c));
    EXPECT_EQ(map.GetNodeOf(c), static_cast<int>(i));
    EXPECT_FALSE(node.hexes.empty());
    for (const XPOS& p : node.hexes) EXPECT_EQ(map.GetNodeOf(p), static_cast<int>(i));
    // Every pair has a way object, a node with itself included; pairs that are not joined are told
    // by a negative length, not by a null pointer. The loop further down relies on this when it
    // reads the length unchecked.
    for (size_t j = 0; j < nodes.size(); ++j) ASSERT_TRUE(map.GetWay(int(i), int(j)));
    // Each junction hex sees frontier hexes of two zones other than its own.
    for (const XPOS& p : node.junction) {
      std::vector<int> others;
      for (int s = 0; s < 6; ++s) {
        const XPOS n = XLogicMap::Neighbor(p, s);
        // The validity test comes first because Neighbor can step off the map. With the hex's own
        // zone, two others mean that at least three zones meet here.
        if (logic.IsValid(n) && map.IsFrontier(n) && map.GetZone(n) != map.GetZone(p) &&
            std::find(others.begin(), others.end(), map.GetZone(n)) == others.end())
          others.push_back(map.GetZone(n));
      }
      EXPECT_GE(others.size(), 2u) << p.x << "," << p.y;
    }
    // The centre is the first junction hex from which the walk is shortest.
    const int best = JunctionEccentricity(node.junction, c);
    ASSERT_GE(best, 0);
    // Hexes before the centre must be strictly worse, later ones may tie. With distances 3, 2, 2,
    // 3 the centre is the second hex: 3 > 2 holds before it, and the loop below finds nothing
    // under 2.
    for (const XPOS& p : node.junction) {
      if (p == c) break;
      EXPECT_GT(JunctionEccentricity(node.junction, p), best) << "an earlier hex is as central";
    }
    for (const XPOS& p : node.junction) EXPECT_GE(JunctionEccentricity(node.junction, p), best);
  }
  EXPECT_EQ(map.GetNodeOf({-1, -1}), -1) << "off the map";
  EXPECT_FALSE(map.IsFrontier({100, 100}));
  EXPECT_EQ(map.GetWay(0, static_cast<int>(nodes.size())), nullptr);
  // Neighbouring nodes along the frontier are joined by a way of even length.
  bool joined = false;
  for (size_t i = 1; i < nodes.size(); ++i) {
    const AIWaterWay* way = map.GetWay(0, static_cast<int>(i));
    // A negative length marks two nodes without a way between them.
    if (way->length < 0) continue;
    joined = true;
    EXPECT_EQ(way->length % 2, 0);
    // The way from node 0 to node i keeps a position inside node 0, the end it starts from.
    EXPECT_EQ(map.GetNodeOf(way->pos), 0);
  }
  EXPECT_TRUE(joined);

  const int last = static_cast<int>(nodes.size()) - 1;
  // Holds the last node twice, an index below the range and one just past it. With 4 nodes that
  // would be 3, 3, -1, 4, and only node 3's hexes may come out, once.
  myVector<int> wanted(4);
  wanted[0] = last;
  wanted[1] = last;
  wanted[2] = -1;
  wanted[3] = last + 1;
  myList<XPOS> water;
  map.GetForbiddenWaterList(water, wanted);
  EXPECT_EQ(water.size(), nodes.back()->hexes.size()) << "the node once, bad indices skipped";
}

TEST_F(AiSeaMap, BordersOfTwoStretches) {
  // Country 1 west of country 2; a lake at x 6-7, rows 4-5, cuts their
  // border in two.
  auto game = ai2test::BuildGame(SeaDesc(16, 10,
                                         [](int x, int y) -> uint32_t {
                                           // Land covers x 2-13 and y 1-8, and the countries meet
                                           // between x 6 and x 7. The lake takes both sides of
                                           // that line in rows 4 and 5, which leaves the stretches
                                           // of rows 1-3 and 6-8.
                                           if (x < 2 || x > 13 || y < 1 || y > 8) return 0;
                                           if ((x == 6 || x == 7) && (y == 4 || y == 5)) return 0;
                                           return x < 7 ? 1 : 2;
                                         },
                                         {SeaCountry(1, {2, 2}), SeaCountry(2, {12, 2})}));
  ASSERT_TRUE(game);
  AIMap map(game->logic_map, game->country_list);
  ASSERT_EQ(map.GetCountries().size(), 2u);
  for (int i = 0; i < 2; ++i) {
    const auto& borders = map.GetCountries()[static_cast<size_t>(i)]->GetBorders();
    ASSERT_EQ(borders.size(), 2u) << i;
    for (const auto& b : borders) {
      // `neighbor` is an index into GetCountries, not a country id: 0 and 1 here, for the ids 1
      // and 2. The hexes of a border lie on the country's own side, hence the id i + 1 below.
      EXPECT_EQ(b->neighbor, 1 - i);
      for (const XPOS& p : b->hexes)
        EXPECT_EQ(game->logic_map->GetCountry(p.x, p.y), static_cast<uint32_t>(i + 1));
    }
  }
  // Ports: sea hexes off the coast, the lake's among them.
  bool lake = false;
  for (const auto& port : map.GetCountries()[0]->GetPorts())
    for (const XPOS& p : port->hexes) {
      EXPECT_EQ(game->logic_map->GetTerrain(p.x, p.y), T_SEA);
      // (6, 4) is a lake hex, so enclosed water counts as a port just as the outer sea does.
      lake = lake || p == XPOS(6, 4);
    }
  EXPECT_TRUE(lake);
}

// One column of land and one of sea leave no place for a junction. Without nodes any index is out
// of range, so the forbidden list stays empty whatever `wanted` holds.
TEST_F(AiSeaMap, NoJunctionsNoNodes) {
  auto game = ai2test::BuildGame(
      SeaDesc(2, 2, [](int x, int y) { return x == 0 ? 1u : 0u; }, {SeaCountry(1, {0, 0})}));
  ASSERT_TRUE(game);
  AIMap map(game->logic_map, game->country_list);
  EXPECT_TRUE(map.GetNodes().empty());
  EXPECT_EQ(map.GetWay(0, 0), nullptr);
  myVector<int> wanted(1);
  myList<XPOS> water;
  map.GetForbiddenWaterList(water, wanted);
  EXPECT_TRUE(water.empty());
  // Nothing is checked afterwards; the call only has to get through a map without nodes.
  map.CalcSeaForces(game.get());
}

TEST_F(AiSeaMap, FutureRevenue) {
  // The amounts are changed after `country` is built, so it has to read them through the pointer
  // at each call. `c` is declared first and so outlives it.
  XCountry c;
  AICountry country(&c);
  struct Case {
    int perTurn, remaining, from, to, expected;
  };
  // Both ends of the range count: turns 3 to 5 are three turns of 5, giving 15. Turns 25 to 40
  // give 0 although the money lasts 30 turns, because only the first 20 count. With 12 left at 5 a
  // turn, 12 / 5 gives 2 full turns, and the rest of 2 is dropped. No revenue per turn and a range
  // that ends before it starts both give 0.
  for (const Case& k :
       {Case{5, 150, 0, 100, 100},  // 30 turns left: 20 count
        Case{5, 150, 3, 5, 15}, Case{5, 150, 25, 40, 0}, Case{5, 12, 0, 100, 10},  // lasts 2 turns
        Case{0, 50, 0, 100, 0}, Case{5, 150, 6, 2, 0}}) {
    c.am.amRevenueDoze = k.perTurn;
    c.am.amTotalRevenue = k.remaining;
    EXPECT_EQ(country.GetMoneyValue(k.from, k.to), k.expected)
        << k.perTurn << " " << k.remaining << " " << k.from << ".." << k.to;
  }
}

}  // namespace
}  // namespace aitest
