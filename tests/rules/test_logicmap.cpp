// The hex grid: loading the logic part, cell reads, costs and neighbours.
#include <gtest/gtest.h>

#include <vector>

#include "rules/board/logicmap.h"
#include "rules/board/unit.h"
#include "rules/data/stream.h"
#include "test_unit_support.h"

using namespace Windows;

namespace {

// As an expected cost this marks a hex that the ability cannot enter or, in the searches, cannot
// reach.
constexpr int32_t X = COST_IMPASSABLE;

// Mirrors one record of the stream: terrain first, then country, four bytes each.
struct Cell {
  uint32_t terrain;
  uint32_t country;
};

// A logic part: height, width, then the cells row by row.
void WriteLogic(XMemoryStream& s, uint32_t height, uint32_t width, const std::vector<Cell>& cells) {
  WriteLE<uint32_t>(&s, height);
  WriteLE<uint32_t>(&s, width);
  for (const Cell& c : cells) {
    WriteLE<uint32_t>(&s, c.terrain);
    WriteLE<uint32_t>(&s, c.country);
  }
  // Load reads from the current position, so the stream has to be rewound after writing.
  s.Seek(0, XSEEK_BEGIN);
}

std::vector<Cell> Plain(int n, uint32_t terrain = 2, uint32_t country = 0) {
  return std::vector<Cell>(n, Cell{terrain, country});
}

TEST(LogicMap, LoadReadsHeightThenWidthAndEveryCell) {
  XMemoryStream s;
  std::vector<Cell> cells;
  // Each cell gets a pair of values of its own, so a read from the wrong cell or with the sides
  // swapped shows up. With 12 cells the terrain stays within the valid 0 to 12.
  for (uint32_t i = 0; i < 12; ++i) cells.push_back({i % 13, i + 1});
  WriteLogic(s, 3, 4, cells);
  // WriteLogic has rewound the stream, so without this seek the marker would overwrite the height.
  s.Seek(s.Size(), XSEEK_BEGIN);
  WriteLE<uint32_t>(&s, 0xABCD);  // what follows the cells
  s.Seek(0, XSEEK_BEGIN);

  XLogicMap map(1, 1);
  ASSERT_TRUE(map.Load(&s));
  EXPECT_EQ(map.GetWidth(), 4);
  EXPECT_EQ(map.GetHeight(), 3);
  // The stream stands just after the last cell.
  uint32_t tail = 0;
  ASSERT_TRUE(ReadLE(&s, &tail));
  EXPECT_EQ(tail, 0xABCDu);

  // Only cells of equal parity are hexes.
  std::vector<XPOS> hexes;
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x)
      if (map.IsValid(x, y)) hexes.emplace_back(x, y);
  EXPECT_EQ(hexes, (std::vector<XPOS>{{0, 0}, {2, 0}, {1, 1}, {3, 1}, {0, 2}, {2, 2}}));

  // (3, 1) is cell 7: terrain 7, country 8.
  EXPECT_EQ(map.GetTerrain(3, 1), 7u);
  EXPECT_EQ(map.GetCountry(3, 1), 8u);
  // (1, 0) is no hex: it reads as a missing hex although its record was read.
  EXPECT_EQ(map.GetTerrain(1, 0), T_UNKNOWN);
  EXPECT_EQ(map.GetCountry(1, 0), 0u);
  // The unchecked read returns the stored record: (1, 0) is cell 1 and holds terrain 1 and country
  // 2.
  EXPECT_EQ(map.GetCellNOVALIDCHECK(1, 0).terrain, 1u);
  EXPECT_EQ(map.GetCellNOVALIDCHECK(1, 0).country, 2u);
}

TEST(LogicMap, TerrainsFiveAndElevenBelongToNoCountry) {
  XMemoryStream s;
  // In row 0 only even x are hexes, so the cells under test stand at 0, 2 and 4 and the others are
  // filler.
  WriteLogic(s, 1, 6, {{5, 9}, {1, 9}, {11, 9}, {1, 9}, {1, 9}, {1, 9}});
  XLogicMap map;
  ASSERT_TRUE(map.Load(&s));
  EXPECT_EQ(map.GetCountry(0, 0), 0u);  // terrain 5
  EXPECT_EQ(map.GetCountry(2, 0), 0u);  // terrain 11
  EXPECT_EQ(map.GetCountry(4, 0), 9u);  // the sea keeps its country
}

TEST(LogicMap, ShortStreamLeavesTheHeaderSize) {
  XMemoryStream s;
  // The header promises 3 * 4 = 12 cells and the stream holds 7, so reading stops at cell 7. The
  // grid has its new size by then and is not rolled back.
  WriteLogic(s, 3, 4, Plain(7, 4, 3));  // 5 of 12 cells missing
  XLogicMap map(2, 2);
  unittest::LogCapture log;
  EXPECT_FALSE(map.Load(&s));
  EXPECT_EQ(map.GetWidth(), 4);
  EXPECT_EQ(map.GetHeight(), 3);
  EXPECT_EQ(map.GetTerrain(2, 0), 4u);                   // read
  // (3, 2) is cell 2 * 4 + 3 = 11, beyond the 7 written. It is no hex either, so only the
  // unchecked read shows its content.
  EXPECT_EQ(map.GetCellNOVALIDCHECK(3, 2).terrain, 1u);  // never read: a new cell
  EXPECT_TRUE(log.Contains("stream ends in cell"));
}

TEST(LogicMap, HeaderOutOfRangeChangesNothing) {
  struct Case {
    uint32_t height, width;
  };
  // Each side has to be checked by itself before the two are multiplied. In 32 bits 0x80000000 * 2
  // wraps to 0 and 0xFFFFFFFF squared wraps to 1, so a check of the product alone would miss both.
  const Case cases[] = {{0, 4},          {4, 0}, {1025, 4}, {4, 1025}, {0xFFFFFFFFu, 0xFFFFFFFFu},
                        {0x80000000u, 2}};
  for (const Case& c : cases) {
    XMemoryStream s;
    WriteLogic(s, c.height, c.width, Plain(16));
    XLogicMap map(6, 4);
    unittest::LogCapture log;
    EXPECT_FALSE(map.Load(&s)) << c.height << " x " << c.width;
    EXPECT_EQ(map.GetWidth(), 6);
    EXPECT_EQ(map.GetHeight(), 4);
    EXPECT_TRUE(log.Contains("out of range")) << c.height << " x " << c.width;
  }
  // A header that ends early changes nothing either.
  XMemoryStream s;
  // Only the height is there. The grid must not be touched until both sides have been read and
  // checked.
  WriteLE<uint32_t>(&s, 3);
  s.Seek(0, XSEEK_BEGIN);
  XLogicMap map(6, 4);
  EXPECT_FALSE(map.Load(&s));
  EXPECT_EQ(map.GetWidth(), 6);
}

TEST(LogicMap, OutOfRangeCellValuesFailTheLoad) {
  struct Case {
    Cell cell;
    uint32_t terrain, country;  // what the hex reads as
    const char* log;
  };
  // A bad value costs only its own field: terrain 13, one past the last, reads as unknown while
  // country 1 stays, and a bad country reads as 0 while terrain 2 stays.
  const Case cases[] = {
      {{13, 1}, T_UNKNOWN, 1, "terrain 13"},
      {{65535, 1}, T_UNKNOWN, 1, nullptr},  // a missing hex is allowed
      {{2, 255}, 2, 0, "country id 255"},
      {{2, 0xFFFFFFFFu}, 2, 0, "country id 4294967295"},
  };
  for (const Case& c : cases) {
    XMemoryStream s;
    WriteLogic(s, 2, 2, {c.cell, {2, 1}, {2, 1}, {2, 1}});
    XLogicMap map;
    unittest::LogCapture log;
    // A null log text marks the row whose load must succeed, so one field gives both the expected
    // result and the expected message.
    EXPECT_EQ(map.Load(&s), c.log == nullptr);
    EXPECT_EQ(map.GetTerrain(0, 0), c.terrain);
    EXPECT_EQ(map.GetCountry(0, 0), c.country);
    if (c.log) {
      EXPECT_TRUE(log.Contains(c.log)) << c.log;
    }
    EXPECT_EQ(map.GetCountry(1, 1), 1u);  // later cells are still read
  }
}

TEST(LogicMap, LoadReplacesGridAndEmptiesUnitLayer) {
  XMemoryStream s;
  WriteLogic(s, 4, 4, Plain(16, 2, 1));
  XLogicMap map;
  ASSERT_TRUE(map.Load(&s));
  XUnit unit(&_units_data[U_LBOT], 1, nullptr, false);
  map.SetUnit(2, 2, &unit);
  EXPECT_EQ(map.GetUnit(2, 2), &unit);

  XMemoryStream s2;
  WriteLogic(s2, 2, 6, Plain(12, 3, 4));
  ASSERT_TRUE(map.Load(&s2));
  EXPECT_EQ(map.GetWidth(), 6);
  EXPECT_EQ(map.GetHeight(), 2);
  EXPECT_EQ(map.GetUnit(2, 0), nullptr);
  EXPECT_EQ(map.GetTerrain(2, 0), 3u);
  // The heap is sized anew with the grid, at 7 entries per cell. The second map has 12 cells
  // instead of 16, so the capacity goes down to 84.
  EXPECT_EQ(map.GetHeap().GetCapacity(), 7 * 12);
}

TEST(LogicMap, SetUnitOnlyOnHexes) {
  XLogicMap map(4, 4);
  XUnit unit(&_units_data[U_LBOT], 1, nullptr, false);
  // The first and the last position fail on parity, the three between them lie outside the 4 by 4
  // grid.
  const XPOS refused[] = {{1, 0}, {-1, -1}, {4, 0}, {0, 4}, {3, 2}};
  for (const XPOS& p : refused) {
    map.SetUnit(p.x, p.y, &unit);
    // GetUnit returns null for a position that is no hex even if a unit had been stored there, so
    // the raw cell is read as well.
    EXPECT_EQ(map.GetCellNOVALIDCHECK(1, 0).unit, nullptr);
    EXPECT_EQ(map.GetUnit(p.x, p.y), nullptr);
  }
  map.SetUnit(3, 1, &unit);
  EXPECT_EQ(map.GetUnit(3, 1), &unit);
  map.SetUnit(3, 1, nullptr);
  EXPECT_EQ(map.GetUnit(3, 1), nullptr);
}

TEST(LogicMap, CostsFollowTheTerrainTable) {
  XMemoryStream s;
  std::vector<Cell> cells;
  for (uint32_t t = 0; t < 13; ++t) cells.push_back({t, 0});
  cells.push_back({T_UNKNOWN, 0});
  // One row of 28 cells: terrain t at x = 2t.
  std::vector<Cell> row;
  // Odd x are no hexes in row 0, so a filler follows each terrain. The 14 entries, the unknown one
  // included, take 28 cells.
  for (const Cell& c : cells) {
    row.push_back(c);
    row.push_back({1, 0});
  }
  WriteLogic(s, 1, 28, row);
  XLogicMap map;
  ASSERT_TRUE(map.Load(&s));

  struct Case {
    uint32_t terrain;
    int ability;
    int cost;
  };
  const Case cases[] = {
      {4, UA_LIGHT, 5},        {6, UA_HEAVY, 20},  {1, UA_LIGHT, X},       {1, UA_NAVAL, 10},
      {0, UA_AMPHIBIOUS, 2},   {0, UA_NAVAL, 3},   {5, UA_FLY, 10},        {5, UA_LIGHT, X},
      {10, UA_AMPHIBIOUS, 10}, {12, UA_HEAVY, 20}, {2, UA_JUMP5, 10},      {0, UA_JUMP6, X},
      {3, UA_NAVAL, X},        {11, UA_FLY, 10},   {9, UA_AMPHIBIOUS, 10},
  };
  for (const Case& c : cases) {
    // Terrain 12, for example, is found at x = 24. The checked read, the unchecked read and the
    // table row must agree on its cost.
    const XPOS p(static_cast<int>(2 * c.terrain), 0);
    const auto ua = static_cast<UNIT_ABILITY>(c.ability);
    EXPECT_EQ(map.GetCostOfMoving(p, ua), c.cost) << c.terrain << "/" << c.ability;
    EXPECT_EQ(map.GetCostOfMovingNOVALIDCHECK(p, ua), c.cost);
    EXPECT_EQ(XLogicMap::GetTerraProps(static_cast<TERRAIN>(c.terrain))[c.ability], c.cost);
  }
  // Every table entry is above 0.
  for (const auto& row2 : XLogicMap::std_terrains)
    for (int32_t v : row2) EXPECT_GT(v, 0);
}

TEST(LogicMap, CostOfAMissingHexIsImpassableAndAsserts) {
  XMemoryStream s;
  WriteLogic(s, 2, 2, {{T_UNKNOWN, 0}, {2, 0}, {2, 0}, {2, 0}});
  XLogicMap map;
  ASSERT_TRUE(map.Load(&s));
  unittest::LogCapture log;
  EXPECT_EQ(map.GetCostOfMoving(XPOS(0, 0), UA_FLY), X);  // terrain T_UNKNOWN
  EXPECT_TRUE(log.Contains("terra != T_UNKNOWN"));
  // The next calls log the same text, so the capture is emptied each time to keep an earlier line
  // from satisfying a later check.
  log.Clear();
  EXPECT_EQ(map.GetCostOfMoving(XPOS(1, 0), UA_FLY), X);  // wrong parity
  EXPECT_TRUE(log.Contains("terra != T_UNKNOWN"));
  log.Clear();
  EXPECT_EQ(map.GetCostOfMoving(XPOS(5, 5), UA_FLY), X);  // outside
  EXPECT_TRUE(log.Contains("terra != T_UNKNOWN"));
  log.Clear();
  // Without the hex check the position goes straight to the table, whose own range check reports
  // it. The cost is still impassable.
  EXPECT_EQ(map.GetCostOfMovingNOVALIDCHECK(XPOS(2, 0), UA_FLY), X);  // outside the table
  EXPECT_TRUE(log.Contains("myTable: Out of range"));
  log.Clear();
  // Abilities run from 0 to 6. The hex (1, 1) is a real one, so the bad ability is the only cause
  // of the result.
  EXPECT_EQ(map.GetCostOfMoving(XPOS(1, 1), static_cast<UNIT_ABILITY>(7)), X);
  EXPECT_FALSE(log.Lines().empty());
}

TEST(LogicMap, NeighboursAndDistance) {
  struct Case {
    XPOS a, b;
    bool neighbours;
    int distance;
  };
  // A step to the next column also moves one row, a step within the column moves two. From (0, 0)
  // to (1, 5) one column step covers one row and two more steps cover the other four, which makes
  // 3. From (0, 0) to (3, 1) the three column steps already cover the row.
  const Case cases[] = {
      {{2, 2}, {3, 1}, true, 1},  {{2, 2}, {2, 6}, false, 2}, {{2, 2}, {2, 4}, true, 1},
      {{2, 2}, {2, 2}, false, 0}, {{2, 2}, {4, 2}, false, 2}, {{0, 0}, {3, 1}, false, 3},
      {{0, 0}, {1, 5}, false, 3}, {{5, 5}, {4, 4}, true, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(XLogicMap::AreNeighbors(c.a, c.b), c.neighbours)
        << c.a.x << "," << c.a.y << " " << c.b.x << "," << c.b.y;
    EXPECT_EQ(XLogicMap::GetDistance(c.a, c.b), c.distance);
  }
  // The six sides lead to the six neighbours, in order; side 6 is the hex.
  const XPOS c(4, 4);
  const XPOS expected[7] = {{5, 3}, {5, 5}, {4, 6}, {3, 5}, {3, 3}, {4, 2}, {4, 4}};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(XLogicMap::Neighbor(c, i), expected[i]);
    if (i < 6) {
      EXPECT_TRUE(XLogicMap::AreNeighbors(c, expected[i]));
      // The opposite side leads back.
      EXPECT_EQ(XLogicMap::Neighbor(expected[i], (i + 3) % 6), c);
    }
  }
  // Far-apart positions do not overflow.
  EXPECT_EQ(XLogicMap::GetDistance(XPOS(INT32_MIN, 0), XPOS(INT32_MAX, 0)), INT32_MAX);
}

TEST(LogicMap, CanFlyOnEveryHexAfterLoading) {
  XMemoryStream s;
  std::vector<Cell> cells;
  // Thirty cells run through all 13 terrains more than twice, so loading is seen to open the hexes
  // whatever their terrain, and for each ability, not just UA_FLY.
  for (int i = 0; i < 30; ++i) cells.push_back({static_cast<uint32_t>(i % 13), 0});
  WriteLogic(s, 5, 6, cells);
  XLogicMap map;
  ASSERT_TRUE(map.Load(&s));
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x)
      if (map.IsValid(x, y)) {
        for (int ua = 0; ua < 7; ++ua)
          EXPECT_TRUE(map.CanFly(XPOS(x, y), static_cast<UNIT_ABILITY>(ua)));
      }
  // Outside the grid: the range assertion, and closed.
  unittest::LogCapture log;
  EXPECT_FALSE(map.CanFly(XPOS(6, 0), UA_LIGHT));
  EXPECT_TRUE(log.Contains("myTable: Out of range"));
}

TEST(LogicMap, ConstructionSizesGridAndHeap) {
  XLogicMap map(10, 6);
  EXPECT_EQ(map.GetWidth(), 10);
  EXPECT_EQ(map.GetHeight(), 6);
  EXPECT_EQ(map.GetHeap().GetCapacity(), 7 * 60);
  // New cells: no country, the sea, no unit.
  EXPECT_EQ(map.GetTerrain(4, 2), T_SEA);
  EXPECT_EQ(map.GetCountry(4, 2), 0u);
  // Sizes outside 1..MAX_SIDE are pulled in.
  XLogicMap big(100000, -3);
  EXPECT_EQ(big.GetWidth(), XLogicMap::MAX_SIDE);
  EXPECT_EQ(big.GetHeight(), 1);
}

}  // namespace

// Floods and searches read the terrain the last load gave: a map loaded over
// a larger all-sea one, with a missing hex at (2, 0) and the sea at (2, 2),
// which cut (3, 1) and (3, 3) off by land.
TEST(LogicMap, SearchesReadTheTerrainOfTheLastLoad) {
  XLogicMap map;
  XMemoryStream first;
  // The first map is larger and all sea, so terrain left over from it would close the land hexes
  // to UA_LIGHT and change the costs below.
  WriteLogic(first, 6, 6, Plain(36, 1));
  ASSERT_TRUE(map.Load(&first));
  std::vector<Cell> cells = Plain(16);
  // Cells are numbered row by row with 4 to a row: index 2 is (2, 0), and 2 + 4 * 2 = 10 is (2,
  // 2).
  cells[2] = {T_UNKNOWN, 0};
  cells[2 + 4 * 2] = {1, 0};
  XMemoryStream second;
  WriteLogic(second, 4, 4, cells);
  ASSERT_TRUE(map.Load(&second));
  const myTable<bool> none(4, 4);
  const XPOS hexes[] = {{0, 0}, {1, 1}, {0, 2}, {1, 3}, {2, 0}, {2, 2}, {3, 1}, {3, 3}};
  struct Case {
    UNIT_ABILITY ua;
    int cost[8];  // of each hex above
  };
  // By land (1, 1) and (0, 2) cost 10 and (1, 3) costs 20. The amphibious ability can also go from
  // (1, 1) into the sea at (2, 2) for 20 and from there to (3, 1) or (3, 3) for 30. The missing
  // hex stays closed to both.
  for (const Case& c : {Case{UA_LIGHT, {0, 10, 10, 20, X, X, X, X}},
                        Case{UA_AMPHIBIOUS, {0, 10, 10, 20, X, 20, 30, 30}}}) {
    myTable<int> costs;
    map.GetNearestAreas(costs, c.ua, myList<XPOS>{XPOS(0, 0)}, 10, 100, false, none, X);
    for (int k = 0; k < 8; ++k) {
      const XPOS& h = hexes[k];
      EXPECT_EQ(costs(h.x, h.y), c.cost[k]) << c.ua << " at " << h.x << "," << h.y;
      myList<PandR> path;
      // The path search to one target must give the same cost as the flood, including X where
      // there is no way.
      const int found =
          map.GetOptimalPathAndCost(path, c.ua, myList<XPOS>{XPOS(0, 0)}, h, 10, 100, none, 0);
      // The first hex is the start itself, so no path cost is checked for it.
      if (k > 0) {
        EXPECT_EQ(found, c.cost[k]) << c.ua << " to " << h.x << "," << h.y;
      }
    }
  }
}
