// The hex map of one planet: a rectangular grid of cells, each with a
// terrain, the id of the country that owns it and the unit standing on it.
//
// Cells are stored row by row, (x, y) at x + width * y. Only cells whose x
// and y have equal parity are hexes; the others exist in storage and in the
// file but are never hexes.
#pragma once

#include <cstdint>
#include <list>
#include <vector>

#include "rules/board/unittype.h"
#include "rules/data/basetypes.h"
#include "rules/data/helpers.h"
#include "rules/data/xpos.h"

namespace Windows {

class XStream;
class XUnit;
class XCountry;

// Row of the terrain cost table. Terrain 1 is the sea; terrains 5 and 11
// never belong to a country.
enum TERRAIN : uint32_t {
  T_SEA = 1,
  T_COUNT = 13,
  T_UNKNOWN = 65535,
};

// A terrain as one byte: itself below T_COUNT, else kTerrainCodeUnknown.
inline constexpr uint8_t kTerrainCodeUnknown = 255;
inline constexpr uint8_t TerrainCode(uint32_t terrain) {
  return terrain < T_COUNT ? static_cast<uint8_t>(terrain) : kTerrainCodeUnknown;
}

// Side of a hex: index into XLogicMap::pShifts. 6 is the hex itself.
enum HEX_SIDE : int32_t {
  HS_0 = 0,
  HS_1 = 1,
  HS_2 = 2,
  HS_3 = 3,
  HS_4 = 4,
  HS_5 = 5,
  HS_SELF = 6,
};

// Costs are in tenths of a hex step; this value means impassable, not yet
// reached and no path.
inline constexpr int32_t COST_IMPASSABLE = 16843009;  // 0x01010101

// Movement abilities beyond the unit types' five; they move by jumps.
inline constexpr int32_t UA_JUMP5 = 5;
inline constexpr int32_t UA_JUMP6 = 6;
inline constexpr int32_t UA_COUNT = 7;

// One cell of the map.
struct HEX {
  uint32_t country = 0;     // owning country 1..254, 0 = none
  TERRAIN terrain = T_SEA;  // T_UNKNOWN marks a missing hex
  XUnit* unit = nullptr;    // the unit standing on the hex
  int32_t block = 0;        // closes the hex to abilities other than 6 while > 0
  int32_t block6 = 0;       // closes the hex to ability 6 while > 0
};

// A hex position with a cost; heaps order by the cost, smallest first.
struct PandR {
  XPOS pos;
  int32_t cost = 0;

  PandR() = default;
  PandR(const XPOS& p, int32_t c) : pos(p), cost(c) {}
  // Heap order: the cost alone.
  friend bool operator<(const PandR& a, const PandR& b) { return a.cost < b.cost; }
};

class XLogicMap {
 public:
  // Largest width and height a map may have. The search heap keeps 7
  // entries per cell, so 7 * width * height must stay far inside int.
  static constexpr int MAX_SIDE = 1024;

  // Largest ring radius the unchecked ring query walks.
  static constexpr int MAX_RING = 1 << 16;

  // Neighbour offsets in side order; entry 6 is the hex itself.
  static XPOS pShifts[7];
  // Cost of entering a hex: [terrain 0..12][ability 0..6].
  static const int32_t std_terrains[T_COUNT][UA_COUNT];

  // Sizes the grid to width x height new cells (clamped to 1..MAX_SIDE) and
  // the search heap to 7 entries per cell.
  XLogicMap(int width = 1, int height = 1);
  ~XLogicMap();
  XLogicMap(const XLogicMap&) = delete;
  XLogicMap& operator=(const XLogicMap&) = delete;

  // Reads the logic part of a map file from the stream's position: height,
  // width (u32 LE each), then width * height cells of terrain and country
  // (u32 LE each), row by row. True when every read succeeded and every
  // value was in range. A header outside 1..MAX_SIDE changes nothing; a
  // short stream leaves the grid at the header's size with the cells read so
  // far; an out-of-range terrain reads as T_UNKNOWN and an out-of-range
  // country id as 0. The stream is left after the last cell.
  bool Load(XStream* stream);

  // Puts the unit (or none) on the hex; nothing for an invalid position.
  void SetUnit(int x, int y, XUnit* unit);

  int GetWidth() const { return cells.GetWidth(); }
  int GetHeight() const { return cells.GetHeight(); }

  // x and y of equal parity and inside the grid.
  bool IsValid(int x, int y) const {
    return ((x ^ y) & 1) == 0 && x >= 0 && y >= 0 && x < GetWidth() && y < GetHeight();
  }
  bool IsValid(const XPOS& p) const { return IsValid(p.x, p.y); }
  // Inside the grid, whatever the parity.
  bool IsInside(int x, int y) const {
    return x >= 0 && y >= 0 && x < GetWidth() && y < GetHeight();
  }

  // The hex at a position. An invalid position reads as country 0, terrain
  // T_UNKNOWN and no unit.
  const HEX& GetHex(int x, int y) const;
  const HEX& GetHex(const XPOS& p) const { return GetHex(p.x, p.y); }
  uint32_t GetCountry(int x, int y) const { return GetHex(x, y).country; }
  TERRAIN GetTerrain(int x, int y) const { return GetHex(x, y).terrain; }
  XUnit* GetUnit(int x, int y) const { return GetHex(x, y).unit; }
  // The cell at a position inside the grid (any parity); a position outside
  // reports the table's range assertion and reads the missing-hex cell.
  const HEX& GetCellNOVALIDCHECK(int x, int y) const;

  // The row of 7 costs for a terrain. T_UNKNOWN (or any terrain outside the
  // table) asserts and gives a row that is impassable for every ability.
  static const int32_t* GetTerraProps(TERRAIN terra);
  // Cost of entering the hex; an invalid position or a missing hex asserts
  // and costs COST_IMPASSABLE, as does an ability outside 0..6.
  int GetCostOfMoving(XPOS pos, UNIT_ABILITY ua) const;
  // The same for a position the caller knows is inside the grid (no parity
  // test).
  int GetCostOfMovingNOVALIDCHECK(XPOS pos, UNIT_ABILITY ua) const;
  // Ability 6: second block count <= 0; others: first block count <= 0.
  bool CanFly(XPOS pos, UNIT_ABILITY ua) const;

  // dx > dy ? dx : (dx + dy) / 2 over the absolute coordinate differences.
  static int GetDistance(const XPOS& a, const XPOS& b);
  // Distance 1 (for two valid hexes: exactly the six neighbours).
  static bool AreNeighbors(const XPOS& a, const XPOS& b);
  // The neighbour across a side (side 6: the hex itself).
  static XPOS Neighbor(const XPOS& p, int side) { return p + pShifts[side]; }

  // ---- Rings, borders and coasts ----------------------------------------

  // One side of one hex; the separator (-10, -10, side 6) ends a run.
  struct Pos_Point {
    XPOS pos;
    int32_t side = 0;

    Pos_Point() = default;
    Pos_Point(const XPOS& p, int32_t s) : pos(p), side(s) {}
    friend bool operator==(const Pos_Point& a, const Pos_Point& b) = default;
    bool IsSeparator() const { return side == 6; }
    static Pos_Point Separator() { return Pos_Point(XPOS(-10, -10), 6); }
  };

  // The valid hexes of the ring of radius r around the centre (r = 0: the
  // centre itself, unchecked; r < 0: nothing). Appends.
  void GetCircumferenceHexes(XPOS const& centre, int r, myList<XPOS>& out) const;
  // Rings r1 to r2, in that order.
  void GetCircumferenceHexes(XPOS const& centre, int r1, int r2, myList<XPOS>& out) const;
  // Every position of the ring, valid or not (offsets around (0, 0)).
  void GetCircumferenceHexesNOVALIDCHECK(XPOS const& centre, int r, myList<XPOS>& out) const;
  void GetCircumferenceHexesNOVALIDCHECK(XPOS const& centre, int r1, int r2,
                                         myList<XPOS>& out) const;

  // The country of the hex differs from the country across the side.
  bool IsBorder(XPOS const& pos, HEX_SIDE side) const;
  // A hex that is not a valid sea hex, whose neighbour across the side is.
  bool IsCoast(XPOS const& pos, HEX_SIDE side) const;
  // For each land hex of the country and each side: the neighbour when it is
  // valid and owned by another country (once per such side).
  void GetCountryBorderHexes(myList<XPOS>& out, XCountry* country) const;
  // The traced outline of the country's land borders: runs of points, each
  // ended by a separator.
  void GetCountryBorderPoints(myList<Pos_Point>& out, XCountry* country) const;
  // One closed chain of coast points per traced coast.
  void GetSeaCoastPoints(myList<myList<Pos_Point> >& out) const;
  // Bit i of mask set when side i of (x, y) faces another country; colour
  // becomes -1 when the hex belongs to a country of the current game.
  void GetBorders(int x, int y, COLOR& colour, unsigned char& mask) const;

  // ---- Reach flood fills and path search ---------------------------------
  // (declared and defined in logicmap_search.cpp / logicmap_flood.cpp)
  // SEARCH-DECLARATIONS-BEGIN
  //
  // Costs are in tenths of a step; COST_IMPASSABLE is the result for no
  // path and marks what a flood did not reach. The allowance is the movement
  // of one full turn, the budget the highest total cost. Hexes flagged in the
  // prohibited table are never entered (starts are used even when flagged);
  // starts outside the grid are skipped. Abilities 5 and 6 move by jumps.
  //
  // Not re-entrant: every search and flood uses its thread's heap and
  // working tables, kept between calls. Several threads may search one map
  // at once; never call one from inside another search.

  // Path search: the cheapest way from one of the starts to the target (or,
  // with a radius of 1 or more, to the first hex within that distance of it).
  // The path lists the hexes after the start with their accumulated costs;
  // the result is the total cost or COST_IMPASSABLE.
  int GetOptimalPathAndCost(myList<PandR>& path, UNIT_ABILITY ua, myList<XPOS> const& starts,
                            XPOS const& target, int allowance, int budget,
                            myTable<bool> const& prohibited, int radius) const;
  int GetOptimalPathAndCost(myList<PandR>& path, UNIT_ABILITY ua, XPOS const& start,
                            XPOS const& target, int allowance, int budget,
                            myTable<bool> const& prohibited, int radius) const;
  // To the cheapest hex flagged in the target table. With skipStarts a hex
  // reached at cost 0 does not count. A sea price other than COST_IMPASSABLE
  // is the cost of entering any sea hex.
  int GetOptimalPathAndCost(myList<PandR>& path, UNIT_ABILITY ua, myList<XPOS> const& starts,
                            myTable<bool> const& targets, int allowance, int budget,
                            myTable<bool> const& prohibited, bool skipStarts, int seaPrice) const;
  int GetOptimalPathAndCost(myList<PandR>& path, UNIT_ABILITY ua, XPOS const& start,
                            myTable<bool> const& targets, int allowance, int budget,
                            myTable<bool> const& prohibited, bool skipStarts, int seaPrice) const;
  // For a unit: its type's ability and movement per turn, from its hex or
  // from the given start.
  int GetOptimalPathAndCost(myList<PandR>& path, XUnit const* unit, myTable<bool> const& targets,
                            int budget, myTable<bool> const& prohibited) const;
  int GetOptimalPathAndCost(myList<PandR>& path, XUnit const* unit, XPOS const& target, int budget,
                            myTable<bool> const& prohibited, int radius) const;
  int GetOptimalPathAndCost(myList<PandR>& path, XUnit const* unit, XPOS const& start,
                            myTable<bool> const& targets, int budget,
                            myTable<bool> const& prohibited) const;
  int GetOptimalPathAndCost(myList<PandR>& path, XUnit const* unit, XPOS const& start,
                            XPOS const& target, int budget, myTable<bool> const& prohibited,
                            int radius) const;

  // Reach flood fills. Reverse floods price the way from a hex to the starts
  // (entering costs of the hexes on the way, the start's included, the hex's
  // own not). Cost tables are sized to the map; what was not reached holds
  // COST_IMPASSABLE.
  void GetNearestAreas(myTable<int>& out, UNIT_ABILITY ua, myList<XPOS> const& starts,
                       int allowance, int budget, bool reverse, myTable<bool> const& prohibited,
                       int seaPrice) const;
  // Every valid hex whose entry is below COST_IMPASSABLE starts at that cost.
  void GetNearestAreas(myTable<int>& out, UNIT_ABILITY ua, myTable<int> const& startCosts,
                       int allowance, int budget, bool reverse, myTable<bool> const& prohibited,
                       int seaPrice) const;
  // Every valid flagged hex starts.
  void GetNearestAreas(myTable<int>& out, UNIT_ABILITY ua, myTable<bool> const& startFlags,
                       int allowance, int budget, bool reverse,
                       myTable<bool> const& prohibited) const;
  // The hexes reached, in the order the flood took them. includeStarts lets
  // starts appear with cost 0; onlyWayOn lists only hexes from which a
  // further move fitted the budget.
  void GetNearestAreas(myList<XPOS>& out, UNIT_ABILITY ua, XPOS const& start, int allowance,
                       int budget, bool reverse, myTable<bool> const& prohibited,
                       bool includeStarts, bool onlyWayOn) const;
  void GetNearestAreas(myList<XPOS>& out, UNIT_ABILITY ua, myList<XPOS> const& starts,
                       int allowance, int budget, bool reverse, myTable<bool> const& prohibited,
                       bool includeStarts, bool onlyWayOn) const;
  void GetNearestAreas(myList<PandR>& out, UNIT_ABILITY ua, myList<XPOS> const& starts,
                       int allowance, int budget, bool reverse, myTable<bool> const& prohibited,
                       bool includeStarts, bool onlyWayOn) const;
  void GetNearestAreas(myList<XPOS>& out, XUnit const* unit, int budget, bool reverse,
                       myTable<bool> const& prohibited, bool includeStarts, bool onlyWayOn) const;

 private:
  friend struct XLogicMapWalk;

 public:
  // SEARCH-DECLARATIONS-END

  // The size of heap every flood fill and path search of this map uses
  // (each thread has its own).
  myHeap<PandR>& GetHeap() const { return heap; }
  // Each cell's terrain as TerrainCode gives it, in the cells' order.
  const uint8_t* GetTerrainCodes() const { return terrainCodes.data(); }

 private:
  // Resizes the cells (all new) and the heap for width x height.
  void Resize(int width, int height);

  myTable<HEX> cells;
  // Each cell's terrain as one byte (T_UNKNOWN as kTerrainCodeUnknown), for
  // the searches: a whole map's terrain in a few cache lines per row.
  std::vector<uint8_t> terrainCodes;
  mutable myHeap<PandR> heap;
};

}  // namespace Windows
