// The hex map: its cells, loading, terrain costs, distances and neighbours.
#include "rules/board/logicmap.h"

#include "platform/base/logging.h"
#include "rules/data/stream.h"

namespace Windows {

namespace {

// Keeps the cell grid of a map and answers lookups, cost and distance questions on it. Load checks
// the header, lets Resize rebuild the storage and then fills it cell by cell. Each cell's terrain
// is held twice, in cells and as a byte in terrainCodes, and both must change together. Checked
// lookups answer an invalid position with a shared missing cell, while the NOVALIDCHECK forms skip
// the parity test and assert on the range. Both cost queries end in CostFromRow, which reads the
// static cost table.
Quarn::Logging sLogicMapLog("code", Quarn::sourceFileBaseName(__FILE__), 4);

constexpr int32_t X = COST_IMPASSABLE;

// What an invalid position reads as: no country, a missing hex, no unit,
// closed to every ability.
const HEX kMissingHex{0, T_UNKNOWN, nullptr, 1, 1};

// The cost row of a terrain without one.
const int32_t kImpassableRow[UA_COUNT] = {X, X, X, X, X, X, X};

int ClampSide(int n) {
  if (n < 1) return 1;
  if (n > XLogicMap::MAX_SIDE) return XLogicMap::MAX_SIDE;
  return n;
}

int64_t Abs64(int64_t v) {
  return v < 0 ? -v : v;
}

}  // namespace

// Sides i and i + 3 are opposite, so their offsets cancel: side 1 is (1, 1) and side 4 is (-1,
// -1). Every offset keeps the parity of x and y equal, so a step from a hex never lands on a
// non-hex cell.
XPOS XLogicMap::pShifts[7] = {XPOS(1, -1),  XPOS(1, 1),  XPOS(0, 2), XPOS(-1, 1),
                              XPOS(-1, -1), XPOS(0, -2), XPOS(0, 0)};

// Every entry must be above 0, as CostFromRow asserts it. A 20 costs as much as two plain steps of
// 10.
const int32_t XLogicMap::std_terrains[T_COUNT][UA_COUNT] = {
    {10, 10, 2, 3, 10, X, X},      // 0
    {X, X, 10, 10, 10, X, X},      // 1 sea
    {10, 10, 10, 10, 10, 10, 10},  // 2
    {10, 10, 10, X, 10, 10, 10},   // 3
    {5, 10, 10, X, 10, 10, 10},    // 4
    {X, X, X, X, 10, X, X},        // 5
    {10, 20, X, X, 10, X, X},      // 6
    {10, 20, 10, X, 10, 10, 10},   // 7
    {10, 20, 10, X, 10, 10, 10},   // 8
    {10, 20, 10, X, 10, 10, 10},   // 9
    {X, X, 10, X, 10, X, X},       // 10
    {X, X, X, X, 10, X, X},        // 11
    {10, 20, X, X, 10, 10, 10},    // 12
};

// pShifts is shared by all maps and writable, so each construction sets it back to the standard
// offsets.
XLogicMap::XLogicMap(int width, int height) {
  pShifts[0] = XPOS(1, -1);
  pShifts[1] = XPOS(1, 1);
  pShifts[2] = XPOS(0, 2);
  pShifts[3] = XPOS(-1, 1);
  pShifts[4] = XPOS(-1, -1);
  pShifts[5] = XPOS(0, -2);
  pShifts[6] = XPOS(0, 0);
  Resize(ClampSide(width), ClampSide(height));
}

XLogicMap::~XLogicMap() = default;

void XLogicMap::Resize(int width, int height) {
  cells.resize(width, height);
  // The codes start as the terrain of a new HEX, which keeps them in step with the new cells.
  terrainCodes.assign(static_cast<size_t>(width) * height, TerrainCode(HEX{}.terrain));
  // At the largest size this is 7 * 1024 * 1024 = 7340032, well inside int.
  heap.resize(7 * width * height);
}

bool XLogicMap::Load(XStream* stream) {
  if (!stream) {
    sLogicMapLog.error("Map logic part: no stream");
    return false;
  }
  uint32_t height = 0;
  uint32_t width = 0;
  if (!ReadLE(stream, &height) || !ReadLE(stream, &width)) {
    sLogicMapLog.error("Map logic part: the header (height, width) cannot be read");
    return false;
  }
  // Tested while still unsigned and before Resize, so a huge value cannot turn negative in the
  // casts and a bad header leaves the old map untouched.
  if (width < 1 || height < 1 || width > static_cast<uint32_t>(MAX_SIDE) ||
      height > static_cast<uint32_t>(MAX_SIDE)) {
    sLogicMapLog.error("Map logic part: size %u x %u out of range (1 to %d each)", width, height,
                       MAX_SIDE);
    return false;
  }

  Resize(static_cast<int>(width), static_cast<int>(height));

  // A bad value only sets its flag and reading goes on, so the stream still ends after the last
  // cell; a failed read clears result and stops both loops.
  bool result = true;
  bool badTerrain = false;
  bool badCountry = false;
  HEX* data = cells.GetData();
  for (int y = 0; y < static_cast<int>(height) && result; ++y) {
    for (int x = 0; x < static_cast<int>(width); ++x) {
      uint32_t terrain = 0;
      uint32_t country = 0;
      if (!ReadLE(stream, &terrain) || !ReadLE(stream, &country)) {
        // The rest of the cells stay new; the stream has nothing more.
        sLogicMapLog.error("Map logic part: stream ends in cell (%d, %d) of %u x %u", x, y, width,
                           height);
        result = false;
        break;
      }
      HEX& cell = data[x + static_cast<int>(width) * y];
      if (terrain >= T_COUNT && terrain != T_UNKNOWN) {
        // Only the first bad terrain is logged, so a damaged map does not flood the log.
        if (!badTerrain)
          sLogicMapLog.error("Map logic part: cell (%d, %d) has terrain %u (0 to 12 or 65535)", x,
                             y, terrain);
        badTerrain = true;
        terrain = T_UNKNOWN;
      }
      if (country > 254) {
        if (!badCountry)
          sLogicMapLog.error("Map logic part: cell (%d, %d) has country id %u (0 to 254)", x, y,
                             country);
        badCountry = true;
        country = 0;
      }
      // Runs after the range test, so a bad country id on these terrains still makes Load return
      // false.
      if (terrain == 5 || terrain == 11) country = 0;
      cell.terrain = static_cast<TERRAIN>(terrain);
      terrainCodes[x + static_cast<size_t>(width) * y] = TerrainCode(cell.terrain);
      cell.country = country;
      cell.block = 0;
      cell.block6 = 0;
    }
  }
  return result && !badTerrain && !badCountry;
}

// Stores the bare pointer; the map never deletes units.
void XLogicMap::SetUnit(int x, int y, XUnit* unit) {
  if (!IsValid(x, y)) return;
  cells(x, y).unit = unit;
}

const HEX& XLogicMap::GetHex(int x, int y) const {
  if (!IsValid(x, y)) return kMissingHex;
  return cells.GetData()[x + GetWidth() * y];
}

const HEX& XLogicMap::GetCellNOVALIDCHECK(int x, int y) const {
  if (!IsInside(x, y)) {
    QN_assert_failed(
        "xPos >= 0 && xPos<_width && yPos >= 0 && yPos<_height && \"myTable: Out of range\"",
        __FILE__, __LINE__);
    return kMissingHex;
  }
  return cells.GetData()[x + GetWidth() * y];
}

const int32_t* XLogicMap::GetTerraProps(TERRAIN terra) {
  if (terra == T_UNKNOWN) {
    QN_assert_failed("terra != T_UNKNOWN", __FILE__, __LINE__);
    return kImpassableRow;
  }
  if (static_cast<uint32_t>(terra) >= T_COUNT) {
    QN_assert_failed("terra < T_COUNT", __FILE__, __LINE__);
    return kImpassableRow;
  }
  return std_terrains[terra];
}

namespace {

int CostFromRow(TERRAIN terra, UNIT_ABILITY ua) {
  // Returns before GetTerraProps, which would assert a second time for the same hex.
  if (terra == T_UNKNOWN) {
    QN_assert_failed("terra != T_UNKNOWN", __FILE__, __LINE__);
    return COST_IMPASSABLE;
  }
  const int32_t* props = XLogicMap::GetTerraProps(terra);
  if (static_cast<uint32_t>(ua) >= static_cast<uint32_t>(UA_COUNT)) {
    QN_assert_failed("ua >= 0 && ua < 7", __FILE__, __LINE__);
    return COST_IMPASSABLE;
  }
  if (!(props[ua] > 0)) QN_assert_failed("(*props)[ ua ] > 0", __FILE__, __LINE__);
  return props[ua];
}

}  // namespace

int XLogicMap::GetCostOfMoving(XPOS pos, UNIT_ABILITY ua) const {
  const TERRAIN terra = IsValid(pos) ? GetHex(pos).terrain : T_UNKNOWN;
  return CostFromRow(terra, ua);
}

int XLogicMap::GetCostOfMovingNOVALIDCHECK(XPOS pos, UNIT_ABILITY ua) const {
  return CostFromRow(GetCellNOVALIDCHECK(pos.x, pos.y).terrain, ua);
}

// Looks at the block counts alone, not at terrain cost. Outside the grid the missing cell has both
// counts at 1, so the answer is false.
bool XLogicMap::CanFly(XPOS pos, UNIT_ABILITY ua) const {
  const HEX& cell = GetCellNOVALIDCHECK(pos.x, pos.y);
  if (ua == UA_JUMP6) return cell.block6 <= 0;
  return cell.block <= 0;
}

// A step straight along y changes it by 2, hence the halving: (0, 0) to (1, 3) gives (1 + 3) / 2 =
// 2, and (0, 0) to (4, 2) gives 4. The 64-bit differences cannot overflow, and the result is
// capped to fit int.
int XLogicMap::GetDistance(const XPOS& a, const XPOS& b) {
  const int64_t dx = Abs64(int64_t{a.x} - b.x);
  const int64_t dy = Abs64(int64_t{a.y} - b.y);
  const int64_t d = dx > dy ? dx : (dx + dy) / 2;
  return d > INT32_MAX ? INT32_MAX : static_cast<int>(d);
}

// Both positions need equal parity of x and y: (0, 0) and (1, 2) also give 3 / 2 = 1 after
// rounding down.
bool XLogicMap::AreNeighbors(const XPOS& a, const XPOS& b) {
  const int64_t dx = Abs64(int64_t{a.x} - b.x);
  const int64_t dy = Abs64(int64_t{a.y} - b.y);
  if (dx > dy) return dx == 1;
  return (dx + dy) / 2 == 1;
}

}  // namespace Windows
