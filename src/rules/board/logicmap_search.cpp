// Path search of the hex map: the cheapest way for one movement ability
// from a set of start hexes to a target hex (or a radius around it) or to
// any hex of a target table.
//
// Dijkstra over the hex grid with a queue of the map heap's rule. A jump can
// lower a cost already given, and the outdated entry is dropped when it
// leaves the queue; a step cannot, so in step mode no entry is outdated.
// Equal costs are decided by the heap's order, the side order of pShifts and
// the order of the jump offsets; an update needs a strictly smaller cost, so
// the first way found among equal ones stays.

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <optional>
#include <type_traits>
#include <vector>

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

void WorkTable::Prepare(int width, int height) {
  const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
  if (width != mWidth || height != mHeight || mBest.size() != n) {
    mWidth = width;
    mHeight = height;
    mBest.assign(n, kMark);
    mTouched.clear();
    mTouched.reserve(n / 8 + 16);
    mTouchLimit = n / 8 + 16;
    mOverflow = false;
    return;
  }
  if (mOverflow) {
    // Every byte 01 gives kMark in each entry.
    std::memset(mBest.data(), 0x01, n * sizeof(int32_t));
  } else {
    for (int32_t idx : mTouched) mBest[idx] = kMark;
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

// The start hexes: a list or one hex.
struct StartHexes {
  const myList<XPOS>* list = nullptr;
  const XPOS* one = nullptr;

  template <class Visit>
  void ForEach(Visit&& visit) const {
    if (one) {
      visit(*one);
      return;
    }
    for (const XPOS& s : *list) visit(s);
  }
};

// A hex as the queue holds it: x | y << 16.
inline uint32_t Pack(int32_t x, int32_t y) {
  return static_cast<uint32_t>(x) | static_cast<uint32_t>(y) << 16;
}
inline int32_t HexX(uint32_t hex) {
  return static_cast<int32_t>(hex & 0xffff);
}
inline int32_t HexY(uint32_t hex) {
  return static_cast<int32_t>(hex >> 16);
}

// One queued hex with the cost it was reached at: its cell index in step
// mode, x | y << 16 in jump mode.
struct Pending {
  int32_t cost;
  uint32_t hex;
};

// The rings of jump offsets for one radius on one grid size, rebuilt only
// when either changes.
struct JumpRings {
  int radius = -1;
  int width = 0;
  int height = 0;
  std::vector<walk::JumpOffset> offsets;

  const std::vector<walk::JumpOffset>& For(int r, int w, int h) {
    if (r != radius || w != width || h != height) {
      walk::BuildJumpOffsets(r, w, h, offsets);
      radius = r;
      width = w;
      height = h;
    }
    return offsets;
  }
};

// A key holds a cost in its low kCostBits bits (no cost reaches kMark) and
// a search's stamp, inverted, in the bits above.
constexpr uint32_t kCostBits = 25;
constexpr uint32_t kStampMask = (1u << (32 - kCostBits)) - 1;
static_assert(kMark < (1u << kCostBits));

// What a thread keeps between searches: the queue's storage, the best costs,
// the predecessors, the sides of each cell, the starts of the running search
// and the jump rings.
//
// A best cost is kept as a key, so a key left by an earlier search is
// greater than every key of the running one and reads as not reached: the
// best costs are cleared only when the stamps run out. A predecessor is read
// only where the running search set it.
struct SearchStore {
  std::vector<Pending> queue;
  std::vector<uint32_t> best;
  std::vector<int32_t> pred;
  // Per cell, bit s set when side s leads to a cell of the grid; 0 off the
  // hex lattice, where a start has no neighbours.
  std::vector<uint8_t> sides;
  std::vector<XPOS> starts;
  uint32_t stamp = 0;
  int width = 0;
  int height = 0;
  JumpRings fullJumps;
  JumpRings firstJumps;

  // Sizes the tables for the grid and takes a new stamp; returns its key.
  uint32_t Prepare(int w, int h) {
    const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
    if (w != width || h != height || best.size() != n) {
      width = w;
      height = h;
      best.assign(n, UINT32_MAX);
      pred.assign(n, -1);
      sides.assign(n, 0);
      for (int y = 0; y < h; ++y)
        for (int x = y & 1; x < w; x += 2)
          walk::ForEachSideInside(x, y, w, h, [&](int side) {
            sides[x + static_cast<size_t>(w) * y] |= static_cast<uint8_t>(1u << side);
          });
      stamp = 0;
    }
    if (++stamp > kStampMask) {
      std::fill(best.begin(), best.end(), UINT32_MAX);
      stamp = 1;
    }
    if (queue.size() < 64) queue.resize(64);
    return (~stamp & kStampMask) << kCostBits;
  }
};

thread_local SearchStore sStore;

inline int32_t CostOfKey(uint32_t key) {
  return static_cast<int32_t>(key & ((1u << kCostBits) - 1));
}

// The search's queue: a 1-based binary min-heap with the rule of the map's
// heap, so that equal costs leave in the same order: an entry rises only
// past a dearer parent; sinking takes the right child only when it is
// cheaper than the left, and moves a child up only when it is cheaper than
// the entry sinking. It holds fewer entries than the map's heap capacity
// and reports the map heap's overflow assertion when full.
//
// Slot 0 is below every cost and the slot after the last entry above every
// cost, so neither walk tests the ends. Sinking reads two levels at once
// (the four grandchildren lie side by side), so the storage keeps more than
// twice the entries' slots.
class PendingHeap {
 public:
  PendingHeap(std::vector<Pending>& storage, int capacity)
      : mStorage(storage),
        mItems(storage.data()),
        mLimit(capacity - 1),
        mRoom(Room(storage, mLimit)) {
    mItems[0] = Pending{INT32_MIN, 0};
  }

  bool IsEmpty() const { return mCount == 0; }

  __attribute__((always_inline)) void Put(Pending e) {
    if (mCount >= mRoom) {
      if (mCount >= mLimit) {
        QN_assert_failed(detail::kHeapFull, __FILE__, __LINE__);
        return;
      }
      mItems = Grow(mStorage);
      mRoom = Room(mStorage, mLimit);
    }
    int32_t hole = ++mCount;
    while (e.cost < mItems[hole >> 1].cost) {
      mItems[hole] = mItems[hole >> 1];
      hole >>= 1;
    }
    mItems[hole] = e;
  }

  __attribute__((always_inline)) Pending Get() {
    Pending* const a = mItems;
    const Pending top = a[1];
    const int32_t n = --mCount;
    const Pending last = a[n + 1];
    a[n + 1].cost = INT32_MAX;
    int32_t hole = 1;
    for (;;) {
      int32_t child = hole << 1;
      if (child > n) break;
      const int32_t left = a[child].cost;
      const int32_t right = a[child + 1].cost;
      const Pending* g = a + (child << 1);
      const int32_t g0 = g[0].cost, g1 = g[1].cost, g2 = g[2].cost, g3 = g[3].cost;
      const bool takeRight = right < left;
      child += takeRight ? 1 : 0;
      if (!((takeRight ? right : left) < last.cost)) break;
      a[hole] = a[child];
      hole = child;

      child = hole << 1;
      if (child > n) break;
      const int32_t left2 = takeRight ? g2 : g0;
      const int32_t right2 = takeRight ? g3 : g1;
      const bool takeRight2 = right2 < left2;
      child += takeRight2 ? 1 : 0;
      if (!((takeRight2 ? right2 : left2) < last.cost)) break;
      a[hole] = a[child];
      hole = child;
    }
    a[hole] = last;
    return top;
  }

 private:
  __attribute__((noinline)) static Pending* Grow(std::vector<Pending>& storage) {
    storage.resize(storage.size() * 2);
    return storage.data();
  }
  // Entries the storage takes: an entry in slot k may read up to slot
  // 2k + 3 when it sinks.
  static int32_t Room(const std::vector<Pending>& storage, int32_t limit) {
    const int64_t room = (static_cast<int64_t>(storage.size()) - 6) / 2;
    return static_cast<int32_t>(room < limit ? room : limit);
  }

  std::vector<Pending>& mStorage;
  Pending* mItems;
  int32_t mCount = 0;
  int32_t mLimit;
  int32_t mRoom;
};

// One search's view of the grid and its tables.
struct SearchGrid {
  int32_t w = 0;
  int32_t h = 0;
  const bool* forbidden = nullptr;
  const uint8_t* terrain = nullptr;
  const HEX* cells = nullptr;
  uint32_t* best = nullptr;
  int32_t* pred = nullptr;
  const uint8_t* sides = nullptr;
  uint32_t stampKey = 0;
  int32_t budget = 0;
  // The dearest cost a hex may be given: the budget, below kMark.
  int64_t limit = 0;
  int heapCapacity = 0;
};

// The search: the cell index of the hex found, or -1. Step mode prices a
// step by the hex entered (stepCost); jump mode jumps along the rings.
template <bool kJump, class IsGoal>
int32_t Walk(const SearchGrid& grid, SearchStore& store, int ua, int allowance,
             const walk::CostColumn& stepCost, int32_t seaPrice, IsGoal isGoal) {
  const int32_t w = grid.w;
  const int32_t h = grid.h;
  const bool* const forbidden = grid.forbidden;
  const uint8_t* const terrain = grid.terrain;
  uint32_t* const best = grid.best;
  int32_t* const pred = grid.pred;
  const uint32_t stampKey = grid.stampKey;
  const int64_t limit = grid.limit;
  const int32_t budget = grid.budget;
  const int32_t step[6] = {
      walk::kSideDx[0] + w * walk::kSideDy[0], walk::kSideDx[1] + w * walk::kSideDy[1],
      walk::kSideDx[2] + w * walk::kSideDy[2], walk::kSideDx[3] + w * walk::kSideDy[3],
      walk::kSideDx[4] + w * walk::kSideDy[4], walk::kSideDx[5] + w * walk::kSideDy[5],
  };
  const bool hasSeaPrice = seaPrice != kMark;
  // The step prices by terrain code: codes are below T_COUNT or
  // kTerrainCodeUnknown, whose low four bits give an entry above T_COUNT.
  static_assert(T_COUNT < 16 && (kTerrainCodeUnknown & 15) >= T_COUNT);
  // A closed terrain's price is far above every key, so that no step enters
  // it; steps from a cost up to easyLimit stay within the limit whatever
  // they enter, and need no test of it.
  constexpr int64_t kClosed = int64_t{1} << 40;
  int64_t price[16];
  int64_t dearest = 0;
  for (int t = 0; t < 16; ++t) {
    const int32_t p = stepCost(static_cast<uint32_t>(t));
    price[t] = p >= kMark ? kClosed : p;
    if (p < kMark && p > dearest) dearest = p;
  }
  const int64_t easyLimit = limit - dearest;
  const walk::CostColumn terrainCost(ua, kMark);
  const std::vector<walk::JumpOffset>* fullJumps = nullptr;
  const std::vector<walk::JumpOffset>* firstJumps = nullptr;
  if constexpr (kJump) {
    fullJumps = &store.fullJumps.For(allowance / 10, w, h);
    firstJumps = &store.firstJumps.For(
        static_cast<int>(walk::FirstTurnAllowance(allowance, budget) / 10), w, h);
  }

  PendingHeap heap(store.queue, grid.heapCapacity);
  for (const XPOS& s : store.starts) {
    const int32_t idx = s.x + w * s.y;
    best[idx] = stampKey;
    pred[idx] = -1;
    heap.Put(Pending{0, kJump ? Pack(s.x, s.y) : static_cast<uint32_t>(idx)});
  }
  while (!heap.IsEmpty()) {
    const Pending e = heap.Get();
    const int32_t c = e.cost;
    const int32_t idx = kJump ? HexX(e.hex) + w * HexY(e.hex) : static_cast<int32_t>(e.hex);
    // In step mode the first cost a hex is given is final, so no entry is
    // ever outdated.
    if (kJump && (stampKey | static_cast<uint32_t>(c)) > best[idx]) continue;
    if (c > budget) break;  // nothing cheaper is left
    if (isGoal(idx, c)) return idx;

    if constexpr (!kJump) {
      auto side = [&](int s, auto checkLimit) __attribute__((always_inline)) {
        const int32_t ni = idx + step[s];
        if (forbidden[ni]) return;
        const int64_t t = int64_t{c} + price[terrain[ni] & 15];
        if (decltype(checkLimit)::value && t > limit) return;
        const uint64_t key = uint64_t{stampKey} + static_cast<uint64_t>(t);
        if (key >= best[ni]) return;
        best[ni] = static_cast<uint32_t>(key);
        pred[ni] = idx;
        heap.Put(Pending{static_cast<int32_t>(t), static_cast<uint32_t>(ni)});
      };
      const uint32_t open = grid.sides[idx];
      if (open == 0x3f && c <= easyLimit) {
        const std::false_type inLimit;
        side(0, inLimit);
        side(1, inLimit);
        side(2, inLimit);
        side(3, inLimit);
        side(4, inLimit);
        side(5, inLimit);
      } else {
        for (int s = 0; s < 6; ++s)
          if ((open >> s) & 1) side(s, std::true_type());
      }
    } else {
      const int32_t x = HexX(e.hex);
      const int32_t y = HexY(e.hex);
      const int64_t raised = c == 0 ? 0 : walk::RaiseToTurn(c, allowance);
      for (const walk::JumpOffset& j : c == 0 ? *firstJumps : *fullJumps) {
        const HEX* landing =
            walk::JumpLanding(j, x, y, idx, w, h, forbidden, grid.cells, terrainCost, ua);
        if (!landing) continue;
        const int64_t t =
            raised +
            (hasSeaPrice && landing->terrain == T_SEA ? int64_t{seaPrice} : int64_t{10} * j.dist);
        if (t > limit) continue;
        const int32_t ni = idx + j.didx;
        const uint32_t key = stampKey | static_cast<uint32_t>(t);
        if (key >= best[ni]) continue;
        best[ni] = key;
        pred[ni] = idx;
        heap.Put(Pending{static_cast<int32_t>(t), Pack(x + j.dx, y + j.dy)});
      }
    }
  }
  return -1;
}

// Runs the walk of the ability's mode with the goal.
template <class IsGoal>
int32_t WalkTo(const SearchGrid& grid, SearchStore& store, int ua, int allowance, int32_t seaPrice,
               IsGoal isGoal) {
  const walk::CostColumn stepCost(ua, seaPrice);
  if (ua == UA_JUMP5 || ua == UA_JUMP6)
    return Walk<true>(grid, store, ua, allowance, stepCost, seaPrice, isGoal);
  return Walk<false>(grid, store, ua, allowance, stepCost, seaPrice, isGoal);
}

// The path from the hex found back to a start, written into the path
// (whose nodes are reused).
void BuildPath(myList<PandR>& path, int32_t found, const int32_t* pred, const uint32_t* best, int w,
               size_t cellCount) {
  size_t length = 0;
  for (int32_t cur = found; pred[cur] >= 0 && length < cellCount; cur = pred[cur]) ++length;
  path.resize(length);
  auto it = path.end();
  int32_t cur = found;
  for (size_t i = 0; i < length; ++i, cur = pred[cur]) {
    --it;
    *it = PandR(XPOS(cur % w, cur / w), CostOfKey(best[cur]));
  }
}

int Search(const XLogicMap& map, myList<PandR>& path, int ua, const StartHexes& starts,
           const PathTarget& goal, int allowance, int budget, const myTable<bool>& prohibited,
           int seaPrice) {
  const int w = map.GetWidth();
  const int h = map.GetHeight();

  // No movement at all: only a start can satisfy the target.
  if (allowance == 0 || budget == 0) {
    path.clear();
    bool found = false;
    if (!goal.isTable) {
      starts.ForEach([&](const XPOS& s) {
        if (!found && map.IsInside(s.x, s.y) && s == goal.target) found = true;
      });
      if (!found) return kMark;
      path.push_back(PandR(goal.target, 0));
      return 0;
    }
    walk::FlagView targets(*goal.targets, w, h);
    starts.ForEach([&](const XPOS& s) {
      if (!found && map.IsInside(s.x, s.y) && targets.data()[s.x + w * s.y]) {
        found = true;
        path.push_back(PandR(s, 0));
      }
    });
    return found ? 0 : kMark;
  }

  const bool jump = ua == UA_JUMP5 || ua == UA_JUMP6;
  seaPrice = walk::NormalSeaPrice(seaPrice);
  walk::FlagView prohib(prohibited, w, h);
  std::optional<walk::FlagView> targetView;
  if (goal.isTable) targetView.emplace(*goal.targets, w, h);

  SearchStore& store = sStore;
  SearchGrid grid;
  grid.w = w;
  grid.h = h;
  grid.forbidden = prohib.data();
  grid.terrain = XLogicMapWalk::TerrainCodes(map);
  grid.cells = XLogicMapWalk::Cells(map);
  grid.stampKey = store.Prepare(w, h);
  grid.best = store.best.data();
  grid.pred = store.pred.data();
  grid.sides = store.sides.data();
  grid.budget = budget;
  grid.limit = budget < kMark - 1 ? budget : kMark - 1;
  grid.heapCapacity = map.GetHeap().GetCapacity();
  store.starts.clear();
  starts.ForEach([&](const XPOS& s) {
    if (!map.IsInside(s.x, s.y)) return;
    if (jump && !map.CanFly(s, static_cast<UNIT_ABILITY>(ua))) return;
    store.starts.push_back(s);
  });

  int32_t found;
  if (goal.isTable) {
    const bool* flags = targetView->data();
    const bool skipStarts = goal.skipStarts;
    found =
        WalkTo(grid, store, ua, allowance, seaPrice, [flags, skipStarts](int32_t idx, int32_t c) {
          return !(skipStarts && c == 0) && flags[idx];
        });
  } else if (goal.radius == 0) {
    // The target hex itself.
    const int32_t target =
        map.IsInside(goal.target.x, goal.target.y) ? goal.target.x + w * goal.target.y : -1;
    found = WalkTo(grid, store, ua, allowance, seaPrice,
                   [target](int32_t idx, int32_t) { return idx == target; });
  } else {
    const XPOS target = goal.target;
    const int radius = goal.radius;
    // A hex within the radius lies at most 2 * radius + 1 rows away: only
    // the cells of those rows need their distance worked out.
    const int64_t rows = 2 * int64_t{radius} + 1;
    const int64_t first = (target.y - rows) * w;
    const int64_t end = (target.y + rows + 1) * w;
    found = WalkTo(grid, store, ua, allowance, seaPrice,
                   [target, radius, w, first, end](int32_t idx, int32_t) {
                     if (idx < first || idx >= end) return false;
                     return walk::Distance(idx % w, idx / w, target.x, target.y) <= radius;
                   });
  }

  // With radius 0 the hex found is the target itself, which must have been
  // reached by a move. A hex found within a larger radius is accepted as it
  // is; a start found there gives cost 0 and an empty path.
  if (found < 0 || (!goal.isTable && goal.radius < 1 && grid.pred[found] < 0)) {
    path.clear();
    return kMark;
  }
  BuildPath(path, found, grid.pred, grid.best, w, static_cast<size_t>(w) * static_cast<size_t>(h));
  if (!(path.size() < 100)) QN_assert_failed("res.size() < 100", __FILE__, __LINE__);
  return CostOfKey(grid.best[found]);
}

PathTarget OneHex(const XPOS& target, int radius) {
  PathTarget goal;
  goal.target = target;
  goal.radius = radius;
  return goal;
}

PathTarget AnyFlagged(const myTable<bool>& targets, bool skipStarts) {
  PathTarget goal;
  goal.isTable = true;
  goal.targets = &targets;
  goal.skipStarts = skipStarts;
  return goal;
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
  return Search(*this, path, ua, StartHexes{.list = &starts}, OneHex(target, radius), allowance,
                budget, prohibited, kMark);
}

int XLogicMap::GetOptimalPathAndCost(myList<PandR>& path, UNIT_ABILITY ua, XPOS const& start,
                                     XPOS const& target, int allowance, int budget,
                                     myTable<bool> const& prohibited, int radius) const {
  return Search(*this, path, ua, StartHexes{.one = &start}, OneHex(target, radius), allowance,
                budget, prohibited, kMark);
}

int XLogicMap::GetOptimalPathAndCost(myList<PandR>& path, UNIT_ABILITY ua,
                                     myList<XPOS> const& starts, myTable<bool> const& targets,
                                     int allowance, int budget, myTable<bool> const& prohibited,
                                     bool skipStarts, int seaPrice) const {
  return Search(*this, path, ua, StartHexes{.list = &starts}, AnyFlagged(targets, skipStarts),
                allowance, budget, prohibited, seaPrice);
}

int XLogicMap::GetOptimalPathAndCost(myList<PandR>& path, UNIT_ABILITY ua, XPOS const& start,
                                     myTable<bool> const& targets, int allowance, int budget,
                                     myTable<bool> const& prohibited, bool skipStarts,
                                     int seaPrice) const {
  return Search(*this, path, ua, StartHexes{.one = &start}, AnyFlagged(targets, skipStarts),
                allowance, budget, prohibited, seaPrice);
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
