// The strategic map: country borders and ports, and the sea map's zones,
// nodes and ways.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "ai2/tactic/ai2map.h"
#include "lib/mapgen.h"
#include "rules/board/logicmap.h"
#include "tactic_fixture.h"

namespace ai2test {
namespace {

// Tests here build an ai2Map straight from the logic map and the country list of a small game,
// without plans or a tactic run, and compare its lists with hexes worked out by hand.
class Ai2CombatMap : public Ai2PrecalcTest {};

// Turns a hex list into a sorted set, so that comparisons do not depend on the order of the list.
// Repeated hexes fall together, and a set smaller than its list therefore reveals a duplicate.
std::set<std::pair<int, int>> HexSet(const myList<XPOS>& hexes) {
  std::set<std::pair<int, int>> s;
  for (const XPOS& h : hexes) s.insert({h.x, h.y});
  return s;
}

// Looks a country up by its id and gives null if there is none. The tests use the result without a
// check, so they must ask only for ids that are on their map.
const ai2Country* Record(const ai2Map& m, int id) {
  for (const ai2Country* c : m.countries)
    if (c->country->id == id) return c;
  return nullptr;
}

TEST_F(Ai2CombatMap, BordersPerStretchAndNeighbour) {
  // Country 1 west; 2 east at the top and bottom, 3 east in between; 4 an
  // enclave in no man's land at the far east, touching nobody.
  std::vector<std::string> o;
  // Rows 3 to 6 belong to country 3, which splits the side facing country 2 into an upper and a
  // lower stretch.
  for (int y = 0; y < 10; ++y) o.push_back(y < 3 || y > 6 ? "11112222..44" : "11113333..44");
  CombatGame g(GridMap(std::vector<std::string>(10, "............"), o));
  ai2Map map(g.game->logic_map, g.game->country_list);
  ASSERT_EQ(map.countries.size(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(map.countries[i]->country->id, i + 1) << "by id";

  const ai2Country* one = Record(map, 1);
  std::map<int, std::vector<std::set<std::pair<int, int>>>> byNeighbour;
  for (const ai2Border* b : one->borders) {
    // The neighbour is the index of a country record, not an id: index 1 is country 2 and index 2
    // is country 3.
    byNeighbour[b->neighbour].push_back(HexSet(b->hexes));
    EXPECT_EQ(HexSet(b->hexes).size(), b->hexes.size()) << "each hex once";
  }
  ASSERT_EQ(byNeighbour[1].size(), 2u) << "two stretches toward 2 that do not touch";
  // The order in which the two stretches were found does not matter, so they are sorted before the
  // comparison.
  std::sort(byNeighbour[1].begin(), byNeighbour[1].end());
  // Hex (3, 3) touches (4, 2) of country 2 and (4, 4) of country 3, so it appears here and again
  // in the border toward 3.
  EXPECT_EQ(byNeighbour[1][0], (std::set<std::pair<int, int>>{{3, 1}, {3, 3}}));
  EXPECT_EQ(byNeighbour[1][1], (std::set<std::pair<int, int>>{{3, 7}, {3, 9}}));
  ASSERT_EQ(byNeighbour[2].size(), 1u);
  EXPECT_EQ(byNeighbour[2][0], (std::set<std::pair<int, int>>{{3, 3}, {3, 5}, {3, 7}}))
      << "hexes touching 2 and 3 belong to a border of each";
  // Two stretches toward 2 and one toward 3. The map's outer edge adds no border.
  EXPECT_EQ(one->borders.size(), 3u);
  EXPECT_TRUE(Record(map, 4)->borders.empty());
  EXPECT_TRUE(one->ports.empty()) << "no coast";
}

TEST_F(Ai2CombatMap, PortsListCoastalWaterOnce) {
  // Country 1's coast at x = 3 faces the sea, each water hex touched from
  // two land hexes; a lake of two hexes inside makes a second port.
  std::vector<std::string> t(8, "....~~~~");
  // The two lake hexes (2, 2) and (2, 4) are direct neighbours, as steps within a column are two
  // rows, so they form one port and not two.
  t[2] = "..~.~~~~";
  t[4] = "..~.~~~~";
  CombatGame g(GridMap(t, std::vector<std::string>(8, "1111....")));
  ai2Map map(g.game->logic_map, g.game->country_list);
  const ai2Country* one = Record(map, 1);
  ASSERT_EQ(one->ports.size(), 2u);
  std::vector<std::set<std::pair<int, int>>> ports;
  for (const ai2Port* p : one->ports) {
    // Hex (4, 2), for example, touches the land hexes (3, 1) and (3, 3) but may be listed only
    // once.
    EXPECT_EQ(HexSet(p->hexes).size(), p->hexes.size()) << "each water hex once";
    ports.push_back(HexSet(p->hexes));
  }
  // Sorting puts the lake, with its smaller x, before the sea port, whichever was found first.
  std::sort(ports.begin(), ports.end());
  EXPECT_EQ(ports[0], (std::set<std::pair<int, int>>{{2, 2}, {2, 4}}));
  EXPECT_EQ(ports[1], (std::set<std::pair<int, int>>{{4, 0}, {4, 2}, {4, 4}, {4, 6}}));
}

TEST_F(Ai2CombatMap, SeaMapZonesAndEdges) {
  // One capital's region touching the bottom edge.
  std::vector<std::string> t(10, "~~~~~~~~~~~~");
  std::vector<std::string> o(10, "............");
  // Land in columns 4 to 7 from row 5 down to the bottom edge, with open sea on its other sides.
  for (int y = 5; y < 10; ++y) {
    t[y] = "~~~~....~~~~";
    o[y] = "....1111....";
  }
  CombatGame g(GridMap(t, o));
  ai2Map map(g.game->logic_map, g.game->country_list);
  const XLogicMap& lm = *g.game->logic_map;
  for (int x = 0; x < 12; ++x) {
    for (int y = x & 1; y < 10; y += 2) {
      const int d = map.tblDistance(x, y);
      // The order of the branches matters where they overlap: the corner (0, 0) counts as left
      // edge and gets 1 although row 0 gives 0, and land in row 9 counts as bottom edge and gets 1
      // although other land gives 0.
      if (x == 0 || x == 11 || y == 9)
        EXPECT_EQ(d, 1) << x << "," << y << ": edge zones start one step behind";
      else if (y == 0)
        EXPECT_EQ(d, 0) << x << "," << y;
      else if (lm.GetTerrain(x, y) != T_SEA)
        EXPECT_EQ(d, 0) << x << "," << y << ": the capital's land";
      else
        EXPECT_GT(d, 0) << x << "," << y;
    }
  }
  // Nodes and ways stay consistent.
  const int n = map.waterNodes.size();
  // The ways form a square table with one entry for each ordered pair of nodes, the pair of a node
  // with itself included.
  EXPECT_EQ(map.waterWays.GetWidth(), n);
  for (int i = 0; i < n; ++i) {
    const ai2WaterNode* node = map.waterNodes[i];
    // The hex table and the node list must agree in both directions: the centre and each listed
    // hex lead back to the number of their node.
    EXPECT_EQ(map.tblNodeId[node->center], i);
    for (const XPOS& h : node->hexes) EXPECT_EQ(map.tblNodeId[h], i);
    for (int j = 0; j < n; ++j) {
      const ai2WaterWay* w = map.waterWays(i, j);
      // A length of -1 means that there is no way. Any other length is even.
      EXPECT_TRUE(w->length == -1 || (w->length >= 0 && w->length % 2 == 0));
      // The meeting hex is set exactly when a way exists, so either field can be used to test for
      // one.
      EXPECT_EQ(w->length == -1, w->meetHex == NO_XPOS);
    }
  }
}

TEST_F(Ai2CombatMap, NoThreeZonesNoNodes) {
  // One row: no hex has a neighbour, so no zone meets another.
  Tools::MapDesc d;
  d.width = 8;
  d.height = 1;
  d.terrain.assign(8, 1);
  d.country.assign(8, 0);
  CombatGame g(d);
  ai2Map map(g.game->logic_map, g.game->country_list);
  EXPECT_EQ(map.waterNodes.size(), 0);
  EXPECT_EQ(map.waterWays.GetWidth() * map.waterWays.GetHeight(), 0);
  myList<XPOS> out;
  myVector<int> nodes(2);
  nodes[0] = 0;
  // With no nodes at all, 0 is as much out of range as -1. Both must be skipped without touching
  // the empty node list.
  nodes[1] = -1;
  map.GetForbiddenWaterList(out, nodes);
  EXPECT_TRUE(out.empty());
}

TEST_F(Ai2CombatMap, GeneratedMapHasNodesAndWays) {
  // A larger map with fixed parameters, since the small maps above do not insist on having any
  // nodes. The seed keeps the result repeatable.
  Tools::MapGenParams p;
  p.width = p.height = 64;
  p.countries = 12;
  p.seed = 11;
  Tools::MapDesc d;
  std::string error;
  ASSERT_TRUE(Tools::GenerateMap(p, &d, &error)) << error;
  CombatGame g(d);
  ai2Map map(g.game->logic_map, g.game->country_list);
  const int n = map.waterNodes.size();
  // Stops here if there are no nodes, because waterNodes[0] is used further down.
  ASSERT_GT(n, 0);
  int reached = 0;
  for (int i = 0; i < n; ++i) {
    EXPECT_EQ(map.tblNodeId[map.waterNodes[i]->center], i);
    for (const XPOS& h : map.waterNodes[i]->hexes) EXPECT_EQ(map.tblNodeId[h], i);
    for (int j = 0; j < n; ++j) reached += map.waterWays(i, j)->length >= 0;
  }
  EXPECT_GT(reached, 0);
  // The water list of the nodes 0, 0 and n: node 0's once.
  myList<XPOS> out;
  myVector<int> nodes(3);
  nodes[0] = 0;
  nodes[1] = 0;
  // Valid numbers end at n - 1, so n is the first one out of range and must add nothing.
  nodes[2] = n;
  map.GetForbiddenWaterList(out, nodes);
  EXPECT_EQ(out.size(), map.waterNodes[0]->hexes.size());
}

TEST_F(Ai2CombatMap, MoneyValueCountsTheTurnsLeft) {
  CombatGame g;
  XCountry* c = g.Country(1);
  // 40 in total at 4 a turn lasts ten turns, numbered 0 to 9.
  c->am.amRevenueDoze = 4;
  c->am.amTotalRevenue = 40;  // ten more turns
  ai2Country rec(c);
  struct Case {
    int first, last;
    double value;
  };
  // Both ends of the span count: 2 to 4 is three turns, so 12. A span past the end is cut off: 9
  // to 30 holds only turn 9, so 4, and 10 to 30 nothing.
  for (const Case k : {Case{0, 100, 40.0}, Case{2, 4, 12.0}, Case{9, 30, 4.0}, Case{10, 30, 0.0}})
    EXPECT_DOUBLE_EQ(rec.GetMoneyValue(k.first, k.last), k.value) << k.first << ".." << k.last;
  // Changed after the record was made, so the record must read the country at each call. With no
  // income per turn the value is 0, even though 40 is left in total.
  c->am.amRevenueDoze = 0;
  EXPECT_DOUBLE_EQ(rec.GetMoneyValue(0, 100), 0.0);
}

}  // namespace
}  // namespace ai2test
