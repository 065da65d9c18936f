// Reach flood fills of the hex map: the cheapest cost of one movement
// ability from a set of start hexes to every hex within a budget, forward
// or in reverse (the cost of reaching the starts from each hex).
//
// The same search as the path search without a target. In step mode the
// cost of a step depends only on the hex entered, so the first cost given
// to a hex is final and every hex is taken from the heap once.

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/base/logging.h"
#include "rules/board/logicmap.h"
#include "rules/board/logicmap_walk.h"
#include "rules/board/unit.h"

namespace Windows {

namespace {

using walk::kMark;

struct FloodStart {
  XPOS pos;
  int32_t cost;
};

// Where the flood writes: a cost table (its own best costs) or a list.
struct FloodSink {
  int32_t* table = nullptr;
  ListFill<XPOS>* hexes = nullptr;
  ListFill<PandR>* costs = nullptr;
  bool includeStarts = false;
  bool onlyWayOn = false;

  void Append(const XPOS& p, int32_t value) const {
    if (hexes) hexes->Put(p);
    if (costs) costs->Put(PandR(p, value));
  }
};

// The best-cost tables of the two list forms with a list of starts.
thread_local walk::WorkTable sHexListWork;
thread_local walk::WorkTable sCostListWork;
// The starts of the running flood.
thread_local std::vector<FloodStart> sStarts;

// The main loop in step mode: every entry taken is expanded (none is
// outdated except a start reached again, whose second entry changes nothing
// around it) and valued.
template <bool kList, bool kReverse>
void StepLoop(const XLogicMap& map, int ua, myHeap<PandR>& heap, const uint8_t* terrain,
              const bool* forbidden, int32_t* best, int64_t budget, const walk::CostColumn& col,
              walk::WorkTable* work, const FloodSink& sink) {
  const int w = map.GetWidth();
  const int h = map.GetHeight();
  const bool reenterStarts = kList && !sink.includeStarts;
  const int32_t step[6] = {
      walk::kSideDx[0] + w * walk::kSideDy[0], walk::kSideDx[1] + w * walk::kSideDy[1],
      walk::kSideDx[2] + w * walk::kSideDy[2], walk::kSideDx[3] + w * walk::kSideDy[3],
      walk::kSideDx[4] + w * walk::kSideDy[4], walk::kSideDx[5] + w * walk::kSideDy[5],
  };

  while (!heap.IsEmpty()) {
    const PandR e = heap.Get();
    const int32_t x = e.pos.x;
    const int32_t y = e.pos.y;
    const int32_t c = e.cost;
    const int32_t idx = x + w * y;
    bool wayOn = false;

    auto visit = [&](int side) __attribute__((always_inline)) {
      const int32_t ni = idx + step[side];
      if (forbidden[ni]) return;
      const int64_t t = int64_t{c} + col(terrain[ni]);
      if ((kReverse ? int64_t{c} : t) > budget) return;
      wayOn = true;
      const int32_t b = best[ni];
      if (t < b) {
        if constexpr (kList) {
          if (b == kMark) work->Touch(ni);
        }
        best[ni] = static_cast<int32_t>(t);
        heap.Put(PandR(XPOS(x + walk::kSideDx[side], y + walk::kSideDy[side]), best[ni]));
      } else if (reenterStarts && b == 0) {
        best[ni] = walk::Saturate(t);
        heap.Put(PandR(XPOS(x + walk::kSideDx[side], y + walk::kSideDy[side]), best[ni]));
      }
    };
    if (((x ^ y) & 1) == 0) walk::ForEachSideInside(x, y, w, h, visit);

    int64_t value = c;
    if constexpr (kReverse) {
      // The hex's own entering cost; a start off the lattice has none and
      // reports it.
      value -= ((x ^ y) & 1) == 0 ? col(terrain[idx])
                                  : map.GetCostOfMoving(XPOS(x, y), static_cast<UNIT_ABILITY>(ua));
    }
    if constexpr (kList) {
      if ((sink.includeStarts || value > 0) && (!sink.onlyWayOn || wayOn))
        sink.Append(XPOS(x, y), walk::Saturate(value));
    } else {
      best[idx] = walk::Saturate(value);
    }
  }
}

// The table forms' loop in step mode with the entries waiting in buckets by
// cost, one for each cost from the current one to that plus the dearest
// step, used round: the entries leave in the heap's order of costs, and the
// order among equal costs changes no table value. Entries beyond the ring's
// reach (the starts, and a step of kMark or more onto a start dearer still)
// wait in a heap of their own until the current cost reaches theirs. Needs
// start costs of 0 or more. A hex waits as x | y << 16.
thread_local std::vector<std::vector<uint32_t>> sBuckets;
thread_local std::vector<PandR> sEntries;
thread_local std::vector<std::pair<int64_t, uint32_t>> sFar;

template <bool kReverse>
void StepBuckets(const XLogicMap& map, int ua, std::vector<PandR>& entries, const uint8_t* terrain,
                 const bool* forbidden, int32_t* best, int64_t budget, const walk::CostColumn& col,
                 int32_t dearest) {
  const int w = map.GetWidth();
  const int h = map.GetHeight();
  // The price of entering each terrain code, without a range test.
  int32_t enter[256];
  for (uint32_t t = 0; t < 256; ++t) enter[t] = col(t);
  const int32_t step[6] = {
      walk::kSideDx[0] + w * walk::kSideDy[0], walk::kSideDx[1] + w * walk::kSideDy[1],
      walk::kSideDx[2] + w * walk::kSideDy[2], walk::kSideDx[3] + w * walk::kSideDy[3],
      walk::kSideDx[4] + w * walk::kSideDy[4], walk::kSideDx[5] + w * walk::kSideDy[5],
  };
  size_t round = 1;
  while (round <= static_cast<size_t>(dearest)) round *= 2;
  std::vector<std::vector<uint32_t>>& buckets = sBuckets;
  if (buckets.size() < round) buckets.resize(round);
  const auto pack = [](int32_t x, int32_t y) {
    return static_cast<uint32_t>(x) | static_cast<uint32_t>(y) << 16;
  };
  std::vector<std::pair<int64_t, uint32_t>>& far = sFar;
  const auto later = [](const auto& a, const auto& b) { return a.first > b.first; };
  far.clear();
  int64_t base = 0;
  for (const PandR& e : entries) {
    base = far.empty() ? e.cost : std::min<int64_t>(base, e.cost);
    far.emplace_back(e.cost, pack(e.pos.x, e.pos.y));
  }
  std::make_heap(far.begin(), far.end(), later);
  const auto bucketOf = [&](int64_t c) -> std::vector<uint32_t>& {
    return buckets[static_cast<size_t>(c - base) & (round - 1)];
  };
  size_t waiting = 0;  // entries in the buckets
  int64_t now = base;
  while (!far.empty() || waiting > 0) {
    if (waiting == 0) now = std::max<int64_t>(now, far.front().first);
    std::vector<uint32_t>& bucket = bucketOf(now);
    while (!far.empty() && far.front().first == now) {
      std::pop_heap(far.begin(), far.end(), later);
      bucket.push_back(far.back().second);
      far.pop_back();
      ++waiting;
    }
    // A step of cost 0 adds to this bucket while it is read.
    for (size_t k = 0; k < bucket.size(); ++k) {
      const int32_t x = static_cast<int32_t>(bucket[k] & 0xffff);
      const int32_t y = static_cast<int32_t>(bucket[k] >> 16);
      const int32_t idx = x + w * y;
      const int32_t c = static_cast<int32_t>(now);
      auto visit = [&](int side) __attribute__((always_inline)) {
        const int32_t ni = idx + step[side];
        if (forbidden[ni]) return;
        const int64_t t = int64_t{c} + enter[terrain[ni]];
        if (!kReverse && t > budget) return;
        if (t < best[ni]) {
          best[ni] = static_cast<int32_t>(t);
          const uint32_t cell = pack(x + walk::kSideDx[side], y + walk::kSideDy[side]);
          if (t - now < static_cast<int64_t>(round)) {
            bucketOf(t).push_back(cell);
            ++waiting;
          } else {
            far.emplace_back(t, cell);
            std::push_heap(far.begin(), far.end(), later);
          }
        }
      };
      // In reverse the budget bounds the cost left from, the same for every
      // side.
      if (((x ^ y) & 1) == 0 && (!kReverse || int64_t{c} <= budget))
        walk::ForEachSideInside(x, y, w, h, visit);
      int64_t value = c;
      if constexpr (kReverse) {
        value -= ((x ^ y) & 1) == 0
                     ? col(terrain[idx])
                     : map.GetCostOfMoving(XPOS(x, y), static_cast<UNIT_ABILITY>(ua));
      }
      best[idx] = walk::Saturate(value);
    }
    waiting -= bucket.size();
    bucket.clear();
    ++now;
  }
}

// The dearest step below kMark of a cost column.
int32_t DearestStep(const walk::CostColumn& col) {
  int32_t dearest = 0;
  for (int32_t c : col.cost)
    if (c < kMark) dearest = std::max(dearest, c);
  return dearest;
}

// Dearest steps above this use the heap.
constexpr int32_t kMostBucketStep = 1 << 12;

// The flood itself, once the result has been prepared and when the
// allowance and budget are not 0. best is the cost table of a table form or
// the list form's working table (then work is set).
template <bool kList, bool kReverse>
void Run(const XLogicMap& map, int ua, const std::vector<FloodStart>& starts, int allowance,
         int budget, const myTable<bool>& prohibited, int seaPrice, bool startCostForm,
         int32_t* best, walk::WorkTable* work, const FloodSink& sink) {
  const int w = map.GetWidth();
  const int h = map.GetHeight();
  const bool jump = ua == UA_JUMP5 || ua == UA_JUMP6;
  seaPrice = walk::NormalSeaPrice(seaPrice);
  const walk::CostColumn stepCost(ua, seaPrice);
  const walk::CostColumn terrainCost(ua, kMark);
  walk::FlagView prohib(prohibited, w, h);
  const bool* forbidden = prohib.data();
  const HEX* cells = XLogicMapWalk::Cells(map);
  const uint8_t* terrain = XLogicMapWalk::TerrainCodes(map);
  myHeap<PandR>& heap = XLogicMapWalk::Heap(map);
  heap.Clear();

  auto touch = [&](int32_t idx) {
    if constexpr (kList) {
      if (best[idx] == kMark) work->Touch(idx);
    }
  };
  // Entering cost of a hex for the reverse prices: the step's price for a
  // hex of the lattice, the cost query's answer (an assertion and kMark) for
  // a start off it.
  auto enterCost = [&](int32_t x, int32_t y) -> int32_t {
    if (((x ^ y) & 1) == 0) return stepCost(terrain[x + w * y]);
    return map.GetCostOfMoving(XPOS(x, y), static_cast<UNIT_ABILITY>(ua));
  };

  const int64_t firstTurn = walk::FirstTurnAllowance(allowance, budget);
  static thread_local std::vector<walk::JumpOffset> fullJumps;
  static thread_local std::vector<walk::JumpOffset> firstJumps;
  if (jump) {
    walk::BuildJumpOffsets(allowance / 10, w, h, fullJumps);
    walk::BuildJumpOffsets(static_cast<int>(firstTurn / 10), w, h, firstJumps);
  }

  // The table forms in step mode keep their entries in buckets when they
  // can.
  const int32_t dearest = DearestStep(stepCost);
  bool buckets = !kList && !jump && dearest <= kMostBucketStep && w <= 0xffff && h <= 0xffff;
  for (const FloodStart& s : starts)
    if (s.cost < 0) buckets = false;
  std::vector<PandR>& entries = sEntries;
  entries.clear();
  for (const FloodStart& s : starts) {
    const int32_t idx = s.pos.x + w * s.pos.y;
    int64_t cost = s.cost;
    if (jump) {
      if (!map.CanFly(s.pos, static_cast<UNIT_ABILITY>(ua))) continue;
    } else {
      if (startCostForm && !map.CanFly(s.pos, static_cast<UNIT_ABILITY>(ua))) continue;
      if (kReverse) cost += enterCost(s.pos.x, s.pos.y);
    }
    touch(idx);
    best[idx] = walk::Saturate(cost);
    if (buckets)
      entries.push_back(PandR(s.pos, best[idx]));
    else
      heap.Put(PandR(s.pos, best[idx]));
  }

  if (!jump) {
    if constexpr (!kList) {
      if (buckets) {
        StepBuckets<kReverse>(map, ua, entries, terrain, forbidden, best, budget, stepCost,
                              dearest);
        return;
      }
    }
    StepLoop<kList, kReverse>(map, ua, heap, terrain, forbidden, best, budget, stepCost, work,
                              sink);
    return;
  }

  // Jump mode.
  while (!heap.IsEmpty()) {
    const PandR e = heap.Get();
    const int32_t x = e.pos.x;
    const int32_t y = e.pos.y;
    const int32_t c = e.cost;
    const int32_t idx = x + w * y;
    if (c > best[idx]) continue;  // outdated
    int64_t raised;
    const std::vector<walk::JumpOffset>* jumps;
    if (!kReverse) {
      raised = c == 0 ? 0 : walk::RaiseToTurn(c, allowance);
      jumps = c == 0 ? &firstJumps : &fullJumps;
    } else {
      raised = walk::RaiseToTurn(c, allowance);
      jumps = raised == int64_t{budget} - firstTurn ? &firstJumps : &fullJumps;
    }
    bool wayOn = false;
    if (kList || raised <= budget) {
      for (const walk::JumpOffset& j : *jumps) {
        if (!walk::JumpLanding(j, x, y, idx, w, h, forbidden, cells, terrainCost, ua)) continue;
        const int32_t ni = idx + j.didx;
        const int32_t nx = x + j.dx;
        const int32_t ny = y + j.dy;
        const int64_t t = raised + int64_t{10} * j.dist;
        if (t > budget) continue;
        wayOn = true;
        if (t < best[ni]) {
          touch(ni);
          best[ni] = static_cast<int32_t>(t);
          heap.Put(PandR(XPOS(nx, ny), best[ni]));
        }
      }
    }
    // The value is the cost raised to the turn; the table forms keep their
    // best costs.
    if constexpr (kList) {
      if ((sink.includeStarts || raised > 0) && (!sink.onlyWayOn || wayOn))
        sink.Append(XPOS(x, y), walk::Saturate(raised));
    }
  }
}

// The list forms, for a list of starts.
void FloodList(const XLogicMap& map, int ua, const myList<XPOS>& startList, int allowance,
               int budget, bool reverse, const myTable<bool>& prohibited, const FloodSink& sink,
               walk::WorkTable& work) {
  std::vector<FloodStart>& starts = sStarts;
  starts.clear();
  for (const XPOS& s : startList)
    if (map.IsInside(s.x, s.y)) starts.push_back(FloodStart{s, 0});

  if (allowance == 0 || budget == 0) {
    if (sink.includeStarts && !sink.onlyWayOn)
      for (const FloodStart& s : starts) sink.Append(s.pos, 0);
    return;
  }
  work.Prepare(map.GetWidth(), map.GetHeight());
  if (reverse)
    Run<true, true>(map, ua, starts, allowance, budget, prohibited, kMark, false, work.best(),
                    &work, sink);
  else
    Run<true, false>(map, ua, starts, allowance, budget, prohibited, kMark, false, work.best(),
                     &work, sink);
}

// The table forms, once the starts are known.
void FloodTable(const XLogicMap& map, myTable<int>& out, int ua,
                const std::vector<FloodStart>& starts, bool startCostForm, int allowance,
                int budget, bool reverse, const myTable<bool>& prohibited, int seaPrice) {
  const int w = map.GetWidth();
  const int h = map.GetHeight();
  if (out.GetWidth() != w || out.GetHeight() != h) out.resize(w, h);
  int32_t* table = out.GetData();
  // Every byte 01 gives kMark in each entry.
  std::memset(table, 0x01, static_cast<size_t>(w) * static_cast<size_t>(h) * sizeof(int32_t));

  if (allowance == 0 || budget == 0) {
    for (const FloodStart& s : starts) table[s.pos.x + w * s.pos.y] = s.cost;
    return;
  }
  FloodSink sink;
  sink.table = table;
  if (reverse)
    Run<false, true>(map, ua, starts, allowance, budget, prohibited, seaPrice, startCostForm, table,
                     nullptr, sink);
  else
    Run<false, false>(map, ua, starts, allowance, budget, prohibited, seaPrice, startCostForm,
                      table, nullptr, sink);
}

}  // namespace

// ---- Forms --------------------------------------------------------------------

void XLogicMap::GetNearestAreas(myTable<int>& out, UNIT_ABILITY ua, myList<XPOS> const& starts,
                                int allowance, int budget, bool reverse,
                                myTable<bool> const& prohibited, int seaPrice) const {
  std::vector<FloodStart>& list = sStarts;
  list.clear();
  for (const XPOS& s : starts)
    if (IsInside(s.x, s.y)) list.push_back(FloodStart{s, 0});
  FloodTable(*this, out, ua, list, false, allowance, budget, reverse, prohibited, seaPrice);
}

void XLogicMap::GetNearestAreas(myTable<int>& out, UNIT_ABILITY ua, myTable<int> const& startCosts,
                                int allowance, int budget, bool reverse,
                                myTable<bool> const& prohibited, int seaPrice) const {
  // The starts are read before the result is prepared, so the result may be
  // the start table itself.
  std::vector<FloodStart>& list = sStarts;
  list.clear();
  for (int x = 0; x < GetWidth(); ++x)
    for (int y = 0; y < GetHeight(); ++y)
      if (IsValid(x, y) && startCosts.IsValid(x, y) && startCosts(x, y) < kMark)
        list.push_back(FloodStart{XPOS(x, y), startCosts(x, y)});
  FloodTable(*this, out, ua, list, true, allowance, budget, reverse, prohibited, seaPrice);
}

void XLogicMap::GetNearestAreas(myTable<int>& out, UNIT_ABILITY ua, myTable<bool> const& startFlags,
                                int allowance, int budget, bool reverse,
                                myTable<bool> const& prohibited) const {
  std::vector<FloodStart>& list = sStarts;
  list.clear();
  for (int x = 0; x < GetWidth(); ++x)
    for (int y = 0; y < GetHeight(); ++y)
      if (IsValid(x, y) && startFlags.IsValid(x, y) && startFlags(x, y))
        list.push_back(FloodStart{XPOS(x, y), 0});
  FloodTable(*this, out, ua, list, false, allowance, budget, reverse, prohibited, kMark);
}

void XLogicMap::GetNearestAreas(myList<XPOS>& out, UNIT_ABILITY ua, XPOS const& start,
                                int allowance, int budget, bool reverse,
                                myTable<bool> const& prohibited, bool includeStarts,
                                bool onlyWayOn) const {
  myList<XPOS> starts;
  starts.push_back(start);
  GetNearestAreas(out, ua, starts, allowance, budget, reverse, prohibited, includeStarts,
                  onlyWayOn);
}

void XLogicMap::GetNearestAreas(myList<XPOS>& out, UNIT_ABILITY ua, myList<XPOS> const& starts,
                                int allowance, int budget, bool reverse,
                                myTable<bool> const& prohibited, bool includeStarts,
                                bool onlyWayOn) const {
  // The starts are read before the first hex is written, so the result may
  // be the list of starts itself (a flood grown in place).
  ListFill<XPOS> fill(out);
  FloodSink sink;
  sink.hexes = &fill;
  sink.includeStarts = includeStarts;
  sink.onlyWayOn = onlyWayOn;
  FloodList(*this, ua, starts, allowance, budget, reverse, prohibited, sink, sHexListWork);
  fill.Finish();
}

void XLogicMap::GetNearestAreas(myList<PandR>& out, UNIT_ABILITY ua, myList<XPOS> const& starts,
                                int allowance, int budget, bool reverse,
                                myTable<bool> const& prohibited, bool includeStarts,
                                bool onlyWayOn) const {
  ListFill<PandR> fill(out);
  FloodSink sink;
  sink.costs = &fill;
  sink.includeStarts = includeStarts;
  sink.onlyWayOn = onlyWayOn;
  FloodList(*this, ua, starts, allowance, budget, reverse, prohibited, sink, sCostListWork);
  fill.Finish();
}

void XLogicMap::GetNearestAreas(myList<XPOS>& out, XUnit const* unit, int budget, bool reverse,
                                myTable<bool> const& prohibited, bool includeStarts,
                                bool onlyWayOn) const {
  if (unit == nullptr || unit->m_info == nullptr) {
    out.clear();
    return;
  }
  GetNearestAreas(out, unit->m_info->ability, unit->GetPos(), unit->m_info->mp, budget, reverse,
                  prohibited, includeStarts, onlyWayOn);
}

}  // namespace Windows
