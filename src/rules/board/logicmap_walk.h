// Working storage and helpers shared by the path search
// (logicmap_search.cpp) and the reach flood fills (logicmap_flood.cpp).
// Internal to those two files.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "rules/board/logicmap.h"

namespace Windows {

namespace walk {

inline constexpr int32_t kMark = COST_IMPASSABLE;

// The neighbour offsets of XLogicMap::pShifts, side 0 to 5, as constants for
// the inner loops.
inline constexpr int32_t kSideDx[6] = {1, 1, 0, -1, -1, 0};
inline constexpr int32_t kSideDy[6] = {-1, 1, 2, 1, -1, -2};

// Calls visit(side) for each side of the hex (x, y) whose neighbour lies
// inside the w x h grid.
template <class Visit>
__attribute__((always_inline)) inline void ForEachSideInside(int32_t x, int32_t y, int32_t w,
                                                             int32_t h, Visit&& visit) {
  if (x >= 1 && x < w - 1 && y >= 2 && y < h - 2) {
    // Away from the edges every neighbour lies inside the grid.
    visit(0);
    visit(1);
    visit(2);
    visit(3);
    visit(4);
    visit(5);
    return;
  }
  for (int side = 0; side < 6; ++side) {
    if (static_cast<uint32_t>(x + kSideDx[side]) < static_cast<uint32_t>(w) &&
        static_cast<uint32_t>(y + kSideDy[side]) < static_cast<uint32_t>(h))
      visit(side);
  }
}

// Cost of entering each terrain for one ability; a terrain outside the
// table costs kMark. With a sea price (anything but kMark) terrain 1 costs
// that price instead.
struct CostColumn {
  int32_t cost[T_COUNT];

  CostColumn(int ua, int seaPrice);
  int32_t operator()(uint32_t terrain) const {
    return terrain < static_cast<uint32_t>(T_COUNT) ? cost[terrain] : kMark;
  }
};

// A sea price as the searches use it: kMark (none) stays; anything else is
// held to 0..kMark + 1 so that no step costs less than nothing and no sum
// overflows.
int32_t NormalSeaPrice(int32_t seaPrice);

// One jump: the offset, its step in cell index and its length in hexes.
struct JumpOffset {
  int32_t dx;
  int32_t dy;
  int32_t didx;
  int32_t dist;
};

// The cell a jump from (x, y) at cell index idx lands on, or null when it
// leaves the map, lands on a hex of the wrong parity, a forbidden hex,
// impassable terrain or a hex blocked for the ability.
inline const HEX* JumpLanding(const JumpOffset& j, int32_t x, int32_t y, int32_t idx, int32_t w,
                              int32_t h, const bool* forbidden, const HEX* cells,
                              const CostColumn& terrainCost, int ua) {
  const int32_t nx = x + j.dx;
  const int32_t ny = y + j.dy;
  if (static_cast<uint32_t>(nx) >= static_cast<uint32_t>(w) ||
      static_cast<uint32_t>(ny) >= static_cast<uint32_t>(h) || ((nx ^ ny) & 1) != 0)
    return nullptr;
  const int32_t ni = idx + j.didx;
  if (forbidden[ni]) return nullptr;
  const HEX& cell = cells[ni];
  if (terrainCost(cell.terrain) == kMark) return nullptr;
  if ((ua == UA_JUMP6 ? cell.block6 : cell.block) > 0) return nullptr;
  return &cell;
}

// The rings of radius 1 to maxRadius around (0, 0), ring by ring, each in
// its walking order. Rings beyond the map's extent reach no hex and are
// left out.
void BuildJumpOffsets(int maxRadius, int width, int height, std::vector<JumpOffset>& out);

// Budget mod allowance, or the allowance when that is 0, at most the budget.
int64_t FirstTurnAllowance(int allowance, int budget);

// c raised to the next multiple of the allowance (a multiple stays).
int64_t RaiseToTurn(int64_t c, int allowance);

// Hex distance.
inline int64_t Distance(int32_t ax, int32_t ay, int32_t bx, int32_t by) {
  int64_t dx = int64_t{ax} - bx;
  int64_t dy = int64_t{ay} - by;
  if (dx < 0) dx = -dx;
  if (dy < 0) dy = -dy;
  return dx > dy ? dx : (dx + dy) / 2;
}

inline int32_t Saturate(int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// A caller's flag table seen as one map-sized array. A table of another
// size reports the range assertion once; its cells outside the map are
// ignored and the map's cells outside it read as false.
class FlagView {
 public:
  FlagView(const myTable<bool>& table, int width, int height);
  const bool* data() const { return mData; }

 private:
  std::unique_ptr<bool[]> mCopy;
  const bool* mData = nullptr;
};

// A best-cost table of a flood that lives between calls. Prepare gives
// every cost kMark; it resets only the cells the previous call touched
// unless that call touched many.
class WorkTable {
 public:
  void Prepare(int width, int height);
  // Must be called before the cost of a cell that still holds kMark changes.
  void Touch(int32_t idx) {
    if (!mOverflow) {
      if (mTouched.size() < mTouchLimit)
        mTouched.push_back(idx);
      else
        mOverflow = true;
    }
  }
  int32_t* best() { return mBest.data(); }

 private:
  std::vector<int32_t> mBest;
  std::vector<int32_t> mTouched;
  size_t mTouchLimit = 0;
  int mWidth = 0;
  int mHeight = 0;
  bool mOverflow = false;
};

}  // namespace walk

// The engines of the searches; a friend of XLogicMap.
struct XLogicMapWalk {
  static const HEX* Cells(const XLogicMap& map) { return map.cells.GetData(); }
  // Each cell's terrain code (TerrainCode), in the cells' order.
  static const uint8_t* TerrainCodes(const XLogicMap& map) { return map.terrainCodes.data(); }
  // The calling thread's heap, of the map's heap's capacity: floods and
  // searches of one map may run on several threads at once.
  static myHeap<PandR>& Heap(const XLogicMap& map) {
    static thread_local myHeap<PandR> heap;
    if (heap.GetCapacity() != map.heap.GetCapacity()) heap.resize(map.heap.GetCapacity());
    return heap;
  }
};

}  // namespace Windows
