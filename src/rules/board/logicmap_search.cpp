// Path search of the hex map: the cheapest way for one movement ability
// from a set of start hexes to a target hex (or a radius around it) or to
// any hex of a target table.
//
// Dijkstra over the hex grid with the map's heap and lazily dropped
// outdated entries. Equal costs are decided by the heap's order, the side
// order of pShifts and the order of the jump offsets; an update needs a
// strictly smaller cost, so the first way found among equal ones stays.

#include <cstring>

#include "platform/base/logging.h"
#include "rules/board/logicmap.h"
#include "rules/board/logicmap_walk.h"
#include "rules/board/unit.h"

namespace Windows {

// ---- Shared helpers ---------------------------------------------------------

namespace walk {

CostColumn::CostColumn(int ua, int seaPrice) {
  for (int t = 0; t < static_cast<int>(T_COUNT); ++t)
    cost[t] = (ua >= 0 && ua < UA_COUNT) ? XLogicMap::std_terrains[t][ua] : kMark;
  if (seaPrice != kMark) cost[T_SEA] = seaPrice;
}

int32_t NormalSeaPrice(int32_t seaPrice) {
  if (seaPrice == kMark) return kMark;
  if (seaPrice < 0) return 0;
  if (seaPrice > kMark) return kMark + 1;
  return seaPrice;
}

void BuildJumpOffsets(int maxRadius, int width, int height, std::vector<JumpOffset>& out) {
  out.clear();
  // No two hexes of the grid lie further apart than its larger side.
  const int extent = width > height ? width : height;
  if (maxRadius > extent) maxRadius = extent;
  for (int r = 1; r <= maxRadius; ++r) {
    XPOS p(XLogicMap::pShifts[4].x * r, XLogicMap::pShifts[4].y * r);
    for (int side = 0; side < 6; ++side) {
      for (int i = 0; i < r; ++i) {
        out.push_back(JumpOffset{p.x, p.y, p.x + width * p.y,
                                 static_cast<int32_t>(Distance(0, 0, p.x, p.y))});
        p += XLogicMap::pShifts[side];
      }
    }
  }
}

int64_t FirstTurnAllowance(int allowance, int budget) {
  if (allowance == 0) return 0;
  int64_t first = int64_t{budget} % allowance;
  if (first == 0) first = allowance;
  if (first > budget) first = budget;
  return first;
}

int64_t RaiseToTurn(int64_t c, int allowance) {
  if (allowance <= 0) return c;
  int64_t q = c / allowance;
  if (c > 0 && c % allowance != 0) ++q;
  return q * allowance;
}

FlagView::FlagView(const myTable<bool>& table, int width, int height) {
  if (table.GetWidth() == width && table.GetHeight() == height && table.GetData()) {
    mData = table.GetData();
    return;
  }
  QN_assert_failed(
      "xPos >= 0 && xPos<_width && yPos >= 0 && yPos<_height && \"myTable: Out of range\"",
      __FILE__, __LINE__);
  mCopy = std::make_unique<bool[]>(static_cast<size_t>(width) * height);
  const int w = table.GetWidth() < width ? table.GetWidth() : width;
  const int h = table.GetHeight() < height ? table.GetHeight() : height;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) mCopy[x + width * y] = table.GetData()[x + table.GetWidth() * y];
  mData = mCopy.get();
}

void WorkTable::Prepare(int width, int height, bool withPred) {
  const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
  if (width != mWidth || height != mHeight || mBest.size() != n) {
    mWidth = width;
    mHeight = height;
    mBest.assign(n, kMark);
    mPred.assign(withPred ? n : 0, -1);
    mTouched.clear();
    mTouched.reserve(n / 8 + 16);
    mTouchLimit = n / 8 + 16;
    mOverflow = false;
    return;
  }
  if (withPred && mPred.size() != n) mPred.assign(n, -1);
  if (mOverflow) {
    // Every byte 01 gives kMark in each entry; every byte FF gives -1.
    std::memset(mBest.data(), 0x01, n * sizeof(int32_t));
    if (withPred) std::memset(mPred.data(), 0xFF, n * sizeof(int32_t));
  } else {
    for (int32_t idx : mTouched) {
      mBest[idx] = kMark;
      if (withPred) mPred[idx] = -1;
    }
  }
  mTouched.clear();
  mOverflow = false;
}

}  // namespace walk

// ---- The search --------------------------------------------------------------

namespace {

using walk::kMark;

// What ends the search: one hex (within a radius) or a table of hexes.
struct PathTarget {
  bool isTable = false;
  XPOS target;
  int radius = 0;
  const myTable<bool>* targets = nullptr;
  bool skipStarts = false;
};

// The best-cost and predecessor tables of the two core forms.
thread_local walk::WorkTable sOneTargetWork;
thread_local walk::WorkTable sTableTargetWork;

int Search(const XLogicMap& map, myList<PandR>& path, int ua, const myList<XPOS>& starts,
           const PathTarget& goal, int allowance, int budget, const myTable<bool>& prohibited,
           int seaPrice, walk::WorkTable& work) {
  path.clear();
  const int w = map.GetWidth();
  const int h = map.GetHeight();

  // No movement at all: only a start can satisfy the target.
  if (allowance == 0 || budget == 0) {
    if (!goal.isTable) {
      for (const XPOS& s : starts) {
        if (map.IsInside(s.x, s.y) && s == goal.target) {
          path.push_back(PandR(goal.target, 0));
          return 0;
        }
      }
      return kMark;
    }
    walk::FlagView targets(*goal.targets, w, h);
    for (const XPOS& s : starts) {
      if (map.IsInside(s.x, s.y) && targets.data()[s.x + w * s.y]) {
        path.push_back(PandR(s, 0));
        return 0;
      }
    }
    return kMark;
  }

  const bool jump = ua == UA_JUMP5 || ua == UA_JUMP6;
  seaPrice = walk::NormalSeaPrice(seaPrice);
  const bool hasSeaPrice = seaPrice != kMark;
  const walk::CostColumn stepCost(ua, seaPrice);
  const walk::CostColumn terrainCost(ua, kMark);
  walk::FlagView prohib(prohibited, w, h);
  std::unique_ptr<walk::FlagView> targetView;
  const bool* targetFlags = nullptr;
  if (goal.isTable) {
    targetView = std::make_unique<walk::FlagView>(*goal.targets, w, h);
    targetFlags = targetView->data();
  }

  work.Prepare(w, h, true);
  int32_t* best = work.best();
  int32_t* pred = work.pred();
  const bool* forbidden = prohib.data();
  const HEX* cells = XLogicMapWalk::Cells(map);
  const uint8_t* terrain = XLogicMapWalk::TerrainCodes(map);
  myHeap<PandR>& heap = XLogicMapWalk::Heap(map);
  heap.Clear();

  std::vector<walk::JumpOffset> fullJumps;
  std::vector<walk::JumpOffset> firstJumps;
  if (jump) {
    walk::BuildJumpOffsets(allowance / 10, w, h, fullJumps);
    walk::BuildJumpOffsets(static_cast<int>(walk::FirstTurnAllowance(allowance, budget) / 10), w, h,
                           firstJumps);
  }

  for (const XPOS& s : starts) {
    if (!map.IsInside(s.x, s.y)) continue;
    if (jump && !map.CanFly(s, static_cast<UNIT_ABILITY>(ua))) continue;
    const int32_t idx = s.x + w * s.y;
    if (best[idx] == kMark) work.Touch(idx);
    best[idx] = 0;
    pred[idx] = -1;
    heap.Put(PandR(s, 0));
  }

  int32_t sideStep[6];
  for (int side = 0; side < 6; ++side)
    sideStep[side] = walk::kSideDx[side] + w * walk::kSideDy[side];

  int32_t found = -1;
  while (!heap.IsEmpty()) {
    const PandR e = heap.Get();
    const int32_t x = e.pos.x;
    const int32_t y = e.pos.y;
    const int32_t c = e.cost;
    const int32_t idx = x + w * y;
    if (c > best[idx]) continue;  // outdated
    if (c > budget) break;        // nothing cheaper is left

    if (!goal.isTable) {
      if (walk::Distance(x, y, goal.target.x, goal.target.y) <= goal.radius) {
        found = idx;
        break;
      }
    } else if (!(goal.skipStarts && c == 0) && targetFlags[idx]) {
      found = idx;
      break;
    }

    if (!jump) {
      if (((x ^ y) & 1) != 0) continue;  // a start off the hex lattice has no neighbours
      // Away from the edges every neighbour lies inside the grid.
      const bool inner = x >= 1 && x < w - 1 && y >= 2 && y < h - 2;
      for (int side = 0; side < 6; ++side) {
        const int32_t nx = x + walk::kSideDx[side];
        const int32_t ny = y + walk::kSideDy[side];
        if (!inner && (static_cast<uint32_t>(nx) >= static_cast<uint32_t>(w) ||
                       static_cast<uint32_t>(ny) >= static_cast<uint32_t>(h)))
          continue;
        const int32_t ni = idx + sideStep[side];
        if (forbidden[ni]) continue;
        const int64_t t = int64_t{c} + stepCost(terrain[ni]);
        if (t <= budget && t < best[ni]) {
          if (best[ni] == kMark) work.Touch(ni);
          best[ni] = static_cast<int32_t>(t);
          pred[ni] = idx;
          heap.Put(PandR(XPOS(nx, ny), static_cast<int32_t>(t)));
        }
      }
    } else {
      const std::vector<walk::JumpOffset>& jumps = c == 0 ? firstJumps : fullJumps;
      const int64_t raised = c == 0 ? 0 : walk::RaiseToTurn(c, allowance);
      for (const walk::JumpOffset& j : jumps) {
        const HEX* landing =
            walk::JumpLanding(j, x, y, idx, w, h, forbidden, cells, terrainCost, ua);
        if (!landing) continue;
        const HEX& cell = *landing;
        const int32_t ni = idx + j.didx;
        const int32_t nx = x + j.dx;
        const int32_t ny = y + j.dy;
        const int64_t price =
            hasSeaPrice && cell.terrain == T_SEA ? int64_t{seaPrice} : int64_t{10} * j.dist;
        const int64_t t = raised + price;
        if (t <= budget && t < best[ni]) {
          if (best[ni] == kMark) work.Touch(ni);
          best[ni] = static_cast<int32_t>(t);
          pred[ni] = idx;
          heap.Put(PandR(XPOS(nx, ny), static_cast<int32_t>(t)));
        }
      }
    }
  }

  if (found < 0) return kMark;
  // With radius 0 the hex found is the target itself, which must have been
  // reached by a move. A hex found within a larger radius is accepted as it
  // is; a start found there gives cost 0 and an empty path.
  if (!goal.isTable && goal.radius < 1 && pred[found] < 0) return kMark;

  const int32_t result = best[found];
  const size_t cellCount = static_cast<size_t>(w) * static_cast<size_t>(h);
  for (int32_t cur = found; pred[cur] >= 0 && path.size() < cellCount; cur = pred[cur])
    path.push_front(PandR(XPOS(cur % w, cur / w), best[cur]));
  if (!(path.size() < 100)) QN_assert_failed("res.size() < 100", __FILE__, __LINE__);
  return result;
}

myList<XPOS> OneStart(const XPOS& start) {
  myList<XPOS> starts;
  starts.push_back(start);
  return starts;
}

bool UnitUsable(const XUnit* unit) {
  return unit != nullptr && unit->m_info != nullptr;
}

}  // namespace

// ---- Forms --------------------------------------------------------------------

int XLogicMap::GetOptimalPathAndCost(myList<PandR>& path, UNIT_ABILITY ua,
                                     myList<XPOS> const& starts, XPOS const& target, int allowance,
                                     int budget, myTable<bool> const& prohibited,
                                     int radius) const {
  PathTarget goal;
  goal.target = target;
  goal.radius = radius;
  return Search(*this, path, ua, starts, goal, allowance, budget, prohibited, kMark,
                sOneTargetWork);
}

int XLogicMap::GetOptimalPathAndCost(myList<PandR>& path, UNIT_ABILITY ua, XPOS const& start,
                                     XPOS const& target, int allowance, int budget,
                                     myTable<bool> const& prohibited, int radius) const {
  return GetOptimalPathAndCost(path, ua, OneStart(start), target, allowance, budget, prohibited,
                               radius);
}

int XLogicMap::GetOptimalPathAndCost(myList<PandR>& path, UNIT_ABILITY ua,
                                     myList<XPOS> const& starts, myTable<bool> const& targets,
                                     int allowance, int budget, myTable<bool> const& prohibited,
                                     bool skipStarts, int seaPrice) const {
  PathTarget goal;
  goal.isTable = true;
  goal.targets = &targets;
  goal.skipStarts = skipStarts;
  return Search(*this, path, ua, starts, goal, allowance, budget, prohibited, seaPrice,
                sTableTargetWork);
}

int XLogicMap::GetOptimalPathAndCost(myList<PandR>& path, UNIT_ABILITY ua, XPOS const& start,
                                     myTable<bool> const& targets, int allowance, int budget,
                                     myTable<bool> const& prohibited, bool skipStarts,
                                     int seaPrice) const {
  return GetOptimalPathAndCost(path, ua, OneStart(start), targets, allowance, budget, prohibited,
                               skipStarts, seaPrice);
}

int XLogicMap::GetOptimalPathAndCost(myList<PandR>& path, XUnit const* unit,
                                     myTable<bool> const& targets, int budget,
                                     myTable<bool> const& prohibited) const {
  if (!UnitUsable(unit)) {
    path.clear();
    return kMark;
  }
  return GetOptimalPathAndCost(path, unit, unit->GetPos(), targets, budget, prohibited);
}

int XLogicMap::GetOptimalPathAndCost(myList<PandR>& path, XUnit const* unit, XPOS const& target,
                                     int budget, myTable<bool> const& prohibited,
                                     int radius) const {
  if (!UnitUsable(unit)) {
    path.clear();
    return kMark;
  }
  return GetOptimalPathAndCost(path, unit, unit->GetPos(), target, budget, prohibited, radius);
}

int XLogicMap::GetOptimalPathAndCost(myList<PandR>& path, XUnit const* unit, XPOS const& start,
                                     myTable<bool> const& targets, int budget,
                                     myTable<bool> const& prohibited) const {
  if (!UnitUsable(unit)) {
    path.clear();
    return kMark;
  }
  return GetOptimalPathAndCost(path, unit->m_info->ability, start, targets, unit->m_info->mp,
                               budget, prohibited, false, kMark);
}

int XLogicMap::GetOptimalPathAndCost(myList<PandR>& path, XUnit const* unit, XPOS const& start,
                                     XPOS const& target, int budget,
                                     myTable<bool> const& prohibited, int radius) const {
  if (!UnitUsable(unit)) {
    path.clear();
    return kMark;
  }
  return GetOptimalPathAndCost(path, unit->m_info->ability, start, target, unit->m_info->mp, budget,
                               prohibited, radius);
}

}  // namespace Windows
