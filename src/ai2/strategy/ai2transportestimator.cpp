// The transport estimator: the cost-to-go flood, the state search and the
// wrappers for real and planned transports.
#include "ai2/strategy/ai2transportestimator.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "ai2/core/ai2costflood.h"
#include "ai2/core/ai2loadtable.h"
#include "ai2/precalc/ai2precalculator.h"
#include "platform/base/logging.h"
#include "rules/board/logicmap.h"
#include "rules/board/unit.h"

namespace Windows {

namespace {

bool OnMap(const XLogicMap& map, int x, int y) {
  return x >= 0 && y >= 0 && x < map.GetWidth() && y < map.GetHeight() && ((x + y) & 1) == 0;
}

// A table of the map's size with every cell `value` (filled in memory
// order).
template <class T>
void SizeAndFill(myTable<T>& t, const XLogicMap& map, const T& value) {
  if (t.GetWidth() != map.GetWidth() || t.GetHeight() != map.GetHeight())
    t.resize(map.GetWidth(), map.GetHeight());
  std::fill_n(t.GetData(), static_cast<size_t>(t.GetWidth()) * t.GetHeight(), value);
}

// Folds one passenger's costs to the target `to` (map-sized) into the
// latest arrivals `out` (the map's hexes in row order; below 0: a hex some
// passenger has no way from), scaling them as the search does; a hex this
// one has no way from gets `none`: -1, or kNoPathCost for the last one. With
// `under`, t in 0..kEstimatorNoWay scales to (t * mul) >> 32 less its bit
// in `under`.
template <bool kUnder>
void FoldArrivals(int* out, const int* to, int width, int height, bool first, int none,
                  uint64_t mul, const uint64_t* under, double scale, int div) {
  for (int y = 0; y < height; ++y) {
    const int* const row = to + static_cast<size_t>(width) * y;
    for (int x = (y & 1); x < width; x += 2, ++out) {
      const int t = row[x];
      const int prev = first ? 0 : *out;
      if (t > kEstimatorNoWay || prev < 0) {
        *out = none;
        continue;
      }
      int scaled;
      if (t >= 0 && kUnder)
        scaled = static_cast<int>((static_cast<uint64_t>(t) * mul) >> 32) -
                 static_cast<int>((under[t >> 6] >> (t & 63)) & 1);
      else if (t >= 0 && mul != 0)
        scaled = ai2ScaleExact(t, mul, scale, div);
      else
        scaled = static_cast<int>(scale * (static_cast<double>(t) / div));
      *out = std::max(prev, scaled);
    }
  }
}

// Calls f(cell, x, y) for every hex of a map-sized table `own` below
// 16843009, in memory order. Few cells are: blocks of cells without any are
// passed over whole.
template <class F>
void ForEachReached(const int* own, size_t cells, int width, F&& f) {
  constexpr size_t kBlock = 16;
  for (size_t b = 0; b < cells; b += kBlock) {
    const size_t e = std::min(b + kBlock, cells);
    if (e - b == kBlock) {
      int any = 0;
      for (size_t i = 0; i < kBlock; ++i) any += own[b + i] < kNoPathCost;
      if (any == 0) continue;
    }
    for (size_t i = b; i < e; ++i) {
      const int x = static_cast<int>(i % static_cast<size_t>(width));
      const int y = static_cast<int>(i / static_cast<size_t>(width));
      if (((x + y) & 1) == 0 && own[i] < kNoPathCost) f(i, x, y);
    }
  }
}

// A digest of a flood's start costs, to tell most unequal ones apart
// without comparing them.
uint64_t StartKey(const std::vector<int>& start) {
  uint32_t sum = 0, placed = 0;
  for (size_t k = 0; k < start.size(); ++k) {
    const uint32_t v = static_cast<uint32_t>(start[k]);
    sum += v;
    placed += v ^ static_cast<uint32_t>(k);
  }
  return (static_cast<uint64_t>(placed) << 32) | sum;
}

}  // namespace

ai2TransportEstimator::ai2TransportEstimator(const XLogicMap* map, const ai2Typer* typer,
                                             ai2Precalculator* precalc, bool usePrecalculated)
    : pMap(map), bUsePrecalculated(usePrecalculated), pTyper(typer), pPrecalc(precalc) {
  mMapWidth = map->GetWidth();
  mMapHeight = map->GetHeight();
  _size = 17 * map->GetWidth() * map->GetHeight() + 1;
  pHeap = new Item[static_cast<size_t>(_size)];
}

ai2TransportEstimator::~ai2TransportEstimator() {
  delete[] pHeap;
}

void ai2TransportEstimator::Rebind(const XLogicMap* map, const ai2Typer* typer,
                                   ai2Precalculator* precalc) {
  // A kept flood is only good for a map of the same shape (the last map
  // may be gone: only its shape is read).
  if (mMapWidth != map->GetWidth() || mMapHeight != map->GetHeight()) {
    floodMemo.clear();
    moveTables.clear();
  }
  mMapWidth = map->GetWidth();
  mMapHeight = map->GetHeight();
  pMap = map;
  pTyper = typer;
  pPrecalc = precalc;
  const int size = 17 * map->GetWidth() * map->GetHeight() + 1;
  if (size != _size) {
    delete[] pHeap;
    _size = size;
    pHeap = new Item[static_cast<size_t>(_size)];
  }
  _numelements = 1;
  // The kept move costs were the last map's; the floods depend only on the
  // tables they were made from.
  moveForbidden.clear();
  for (MoveTable& t : moveTables) t.forbidden.clear();
  moveAbility = static_cast<UNIT_ABILITY>(UA_COUNT);
}

// ---- The state heap ------------------------------------------------------------------

ai2TransportEstimator::StateHead* ai2TransportEstimator::HeadOf(Item item) {
  const int mask = MaskOf(item);
  const XPOS pos = PosOf(item);
  const std::vector<StateHead>& heads = stateHeads[mask];
  const size_t i = Slot(static_cast<size_t>(pos.x) + static_cast<size_t>(mWidth) * pos.y);
  if (pos.x >= mWidth || i >= heads.size()) {
    QN_assert_failed(
        "xPos >= 0 && xPos<_width && yPos >= 0 && yPos<_height && \"myTable: Out of range\"",
        __FILE__, __LINE__);
    return nullptr;
  }
  if (((pos.x + pos.y) & 1) != 0) {
    QN_assert_failed("((x + y) & 1) == 0 && \"a hex\"", __FILE__, __LINE__);
    return nullptr;
  }
  return &stateHeads[mask][i];
}

template <bool kOwn>
void ai2TransportEstimator::Place(Item item, int k) {
  pHeap[k] = item;
  if constexpr (kOwn) {
    const XPOS pos = PosOf(item);
    queryHeads[MaskOf(item)][Slot(static_cast<size_t>(pos.x) + static_cast<size_t>(mWidth) * pos.y)]
        .nHeapPos = k;
  } else {
    if (StateHead* head = HeadOf(item)) head->nHeapPos = k;
  }
}

template <bool kOwn>
void ai2TransportEstimator::SiftUp(Item item, int k) {
  while (k >= 2 && Less(item, pHeap[k / 2])) {
    Place<kOwn>(pHeap[k / 2], k);
    k /= 2;
  }
  Place<kOwn>(item, k);
}

template <bool kOwn>
void ai2TransportEstimator::SiftDown(Item item, int k) {
  const int count = _numelements;
  for (;;) {
    int child = 2 * k;
    if (child >= count) break;
    // The lesser child, the left one on a tie; without a right child the
    // left one is compared with itself. Chosen without a branch: either
    // side is as likely.
    const Item left = pHeap[child];
    const Item right = pHeap[std::min(child + 1, count - 1)];
    const bool takeRight = Less(right, left);
    const Item least = left ^ ((left ^ right) & (Item{0} - takeRight));
    child += takeRight;
    if (!Less(least, item)) break;
    Place<kOwn>(least, k);
    k = child;
  }
  Place<kOwn>(item, k);
}

namespace {

void AssertUnpackable() {
  QN_assert_failed("item.nMask < 16 && pos within 16384x16384 && \"myHeap: item names no state\"",
                   __FILE__, __LINE__);
}

}  // namespace

void ai2TransportEstimator::HeapPut(const ai2TransStruc& item) {
  if (!(_numelements < _size)) {
    QN_assert_failed("_numelements<_size && \"myHeap: Can't put element - out of space\"", __FILE__,
                     __LINE__);
    return;
  }
  if (!Packable(item)) {
    AssertUnpackable();
    return;
  }
  SiftUp<false>(Pack(item.nMask, item.nCost, item.pos), _numelements++);
}

ai2TransStruc ai2TransportEstimator::HeapGet() {
  if (_numelements < 2) {
    QN_assert_failed("j<_numelements", __FILE__, __LINE__);
    return ai2TransStruc{};
  }
  const Item top = pHeap[1];
  if (StateHead* head = HeadOf(top)) head->nHeapPos = -1;
  --_numelements;
  if (_numelements > 1) SiftDown<false>(pHeap[_numelements], 1);
  return Unpack(top);
}

ai2TransportEstimator::Item ai2TransportEstimator::TakeTop() {
  const Item top = pHeap[1];
  const XPOS pos = PosOf(top);
  queryHeads[MaskOf(top)][Slot(static_cast<size_t>(pos.x) + static_cast<size_t>(mWidth) * pos.y)]
      .nHeapPos = -1;
  --_numelements;
  if (_numelements > 1) SiftDown<true>(pHeap[_numelements], 1);
  return top;
}

template <bool kOwn>
void ai2TransportEstimator::PutAt(Item item, int pos) {
  if (!(pos < _numelements)) {
    QN_assert_failed("pos<_numelements", __FILE__, __LINE__);
    return;
  }
  if (!(pos >= 1)) {
    QN_assert_failed("pos>=1", __FILE__, __LINE__);
    return;
  }
  const Item old = pHeap[pos];
  if (!Less(old, item))
    SiftUp<kOwn>(item, pos);
  else
    SiftDown<kOwn>(item, pos);
}

void ai2TransportEstimator::HeapPutAt(const ai2TransStruc& item, int pos) {
  if (!Packable(item)) {
    AssertUnpackable();
    return;
  }
  PutAt<false>(Pack(item.nMask, item.nCost, item.pos), pos);
}

void ai2TransportEstimator::Push(Item item, int at) {
  if (at != 0) {
    PutAt<true>(item, at);
  } else if (_numelements < _size) {
    SiftUp<true>(item, _numelements++);
  } else {
    QN_assert_failed("_numelements<_size && \"myHeap: Can't put element - out of space\"", __FILE__,
                     __LINE__);
  }
}

// ---- The cost-to-go flood ------------------------------------------------------------

ai2TransportEstimator::MoveTable& ai2TransportEstimator::NameMoveTable() {
  const size_t cells = static_cast<size_t>(tblMove.GetWidth()) * tblMove.GetHeight();
  const int* const cost = tblMove.GetData();
  ++floodClock;
  for (MoveTable& t : moveTables)
    if (t.cost.size() == cells && std::equal(t.cost.begin(), t.cost.end(), cost)) {
      t.lastUse = floodClock;
      moveId = t.id;
      moveLeast = t.least;
      moveDearest = t.dearest;
      return t;
    }
  MoveTable* slot = nullptr;
  if (moveTables.size() < kMoveTables) {
    slot = &moveTables.emplace_back();
  } else {
    slot = &moveTables.front();
    for (MoveTable& t : moveTables)
      if (t.lastUse < slot->lastUse) slot = &t;
  }
  slot->cost.assign(cost, cost + cells);
  int least = kNoPathCost, dearest = 0;
  for (size_t i = 0; i < cells; ++i) {
    least = std::min(least, cost[i]);
    if (cost[i] < kNoPathCost) dearest = std::max(dearest, cost[i]);
  }
  slot->least = least < kNoPathCost ? std::max(least, 0) : 0;
  slot->dearest = dearest;
  moveLeast = slot->least;
  moveDearest = dearest;
  slot->forbidden.clear();
  slot->ability = static_cast<UNIT_ABILITY>(UA_COUNT);
  slot->id = ++moveIdLast;
  slot->lastUse = floodClock;
  moveId = slot->id;
  return *slot;
}

const ai2TransportEstimator::FloodMemo& ai2TransportEstimator::Flood(
    const std::vector<int>& start) {
  const XLogicMap& map = *pMap;
  const int width = map.GetWidth();
  const int height = map.GetHeight();
  const size_t cells = static_cast<size_t>(width) * height;
  const uint64_t startKey = StartKey(start);
  ++floodClock;
  for (FloodMemo& m : floodMemo)
    if (m.startKey == startKey && m.moveId == moveId && m.arrival.size() == cells &&
        m.start.size() == start.size() && (!bKeepUnloading || !m.unloading.empty()) &&
        std::equal(m.start.begin(), m.start.end(), start.begin())) {
      m.lastUse = floodClock;
      return m;
    }
  FloodMemo* slot = nullptr;
  if (floodMemo.size() < (bKeepUnloading ? kFloodMemosUnloading : kFloodMemos)) {
    slot = &floodMemo.emplace_back();
  } else {
    slot = &floodMemo.front();
    for (FloodMemo& m : floodMemo)
      if (m.lastUse < slot->lastUse) slot = &m;
  }
  slot->lastUse = floodClock;
  slot->start = start;
  slot->startKey = startKey;
  slot->moveId = moveId;
  // The start costs on their hexes; the cells between hexes stay 16843009.
  slot->arrival.assign(cells, kNoPathCost);
  {
    size_t k = 0;
    for (int y = 0; y < height; ++y)
      for (int x = (y & 1); x < width; x += 2)
        slot->arrival[static_cast<size_t>(x) + static_cast<size_t>(width) * y] = start[k++];
  }
  const int* const cost = tblMove.GetData();
  if (!bKeepUnloading) {
    // The costs alone: the order among equal costs, which decides the
    // unloading hexes, does not matter.
    slot->unloading.clear();
    ai2FloodCosts(width, height, cost, moveDearest, kNoPathCost, slot->arrival.data());
    return *slot;
  }
  slot->unloading.assign(cells, NO_XPOS);
  int* const arrival = slot->arrival.data();
  XPOS* const unloadAt = slot->unloading.data();
  const auto cell = [width](XPOS p) {
    return static_cast<size_t>(p.x) + static_cast<size_t>(width) * p.y;
  };

  // Each hex is expanded once at its final cost and pushes at most six
  // items, so the queue never fills.
  myHeap<PandR>& queue = costQueue;
  if (queue.GetCapacity() != 7 * width * height + 2) queue.resize(7 * width * height + 2);
  queue.Clear();
  for (int x = 0; x < width; ++x)
    for (int y = (x & 1); y < height; y += 2) {
      const size_t i = cell(XPOS(x, y));
      if (arrival[i] != kNoPathCost) {
        unloadAt[i] = XPOS(x, y);
        queue.Put(PandR(XPOS(x, y), arrival[i]));
      }
    }
  while (!queue.IsEmpty()) {
    const PandR top = queue.Get();
    const int R = top.cost;
    const size_t at = cell(top.pos);
    if (R > arrival[at]) continue;
    for (int s = 0; s < 6; ++s) {
      const XPOS g = XLogicMap::Neighbor(top.pos, s);
      if (!OnMap(map, g.x, g.y)) continue;
      const size_t gi = cell(g);
      const int c = cost[gi];
      if (c >= kNoPathCost) continue;
      if (R + c < arrival[gi]) {
        arrival[gi] = R + c;
        unloadAt[gi] = unloadAt[at];
        queue.Put(PandR(g, R + c));
      }
    }
  }
  return *slot;
}

size_t ai2TransportEstimator::ScaleMulOf(int scale, int div) {
  for (size_t k = 0; k < scaleMuls.size(); ++k)
    if (scaleMuls[k].scale == scale && scaleMuls[k].div == div) return k;
  ScaleMul& s = scaleMuls.emplace_back();
  s.scale = scale;
  s.div = div;
  s.mul = ai2ExactScaleMul(scale, div, kEstimatorNoWay);
  if (s.mul != 0) {
    // (t * mul) >> 32 is the quotient's floor; the doubles give it or,
    // on some whole quotients, one less.
    s.under.assign(kEstimatorNoWay / 64 + 1, 0);
    const double d = scale;
    for (int t = 0; t <= kEstimatorNoWay; ++t) {
      const int q = static_cast<int>((static_cast<uint64_t>(t) * s.mul) >> 32);
      const int r = static_cast<int>(d * (static_cast<double>(t) / div));
      if (r == q - 1) {
        s.under[static_cast<size_t>(t) >> 6] |= uint64_t{1} << (t & 63);
      } else if (r != q) {
        s.under.clear();
        break;
      }
    }
  }
  return scaleMuls.size() - 1;
}

// ---- The search ----------------------------------------------------------------------

void ai2TransportEstimator::GetTurnsToTarget(ai2TransportUnitStruc& S, AI_UNIT_KIND K,
                                             const myTable<bool>& forbidden,
                                             myList<XUnit*> /*units*/) {
  const int n = S.nUnits;
  if (n > kEstimatorPassengers || n <= 0) return;
  int mp[kEstimatorPassengers];
  for (int i = 0; i < n; ++i) {
    mp[i] = pTyper->GetMP(S.kind[i]);
    if (mp[i] == 0) {
      for (int j = 0; j < n; ++j) S.dTurns[j] = kEstimatorUnreached;
      return;
    }
  }
  const int mpT = pTyper->GetMP(K);
  if (mpT <= 0) return;  // a transport that cannot move starts nowhere
  const XLogicMap& map = *pMap;
  const int width = map.GetWidth();
  const int height = map.GetHeight();
  if (width > kCoordLimit || height > kCoordLimit) {  // the heap items hold 14-bit coordinates
    QN_assert_failed("width <= 16384 && height <= 16384", __FILE__, __LINE__);
    return;
  }
  const UNIT_ABILITY ability = pTyper->GetAbility(K);
  const auto free = [&](int x, int y) { return !forbidden(x, y); };

  // 2. Best so far.
  double turns[kEstimatorPassengers];
  XPOS board[kEstimatorPassengers];
  int order[kEstimatorPassengers];
  for (int i = 0; i < n; ++i) {
    turns[i] = kEstimatorUnreached;
    board[i] = NO_XPOS;
    order[i] = -1;
  }
  XPOS unloading = NO_XPOS;
  XPOS start = NO_XPOS;
  int best = kEstimatorCostLimit;
  _numelements = 1;

  // 3. Unloading hexes: every passenger walks on to the target from there.
  // Every hex of the map in row order, each on its own.
  std::vector<int>& arrival = hexArrival;
  arrival.resize(static_cast<size_t>((height + 1) / 2) * static_cast<size_t>((width + 1) / 2) +
                 static_cast<size_t>(height / 2) * static_cast<size_t>(width / 2));
  const int mpKind = pTyper->GetMP(S.kind[4]);
  const double mpK = mpKind;
  // int(mpK * (t / mp[i])) mostly in integers for 0 <= t <= 100000.
  size_t scaleAt[kEstimatorPassengers] = {};
  for (int i = 0; i < n; ++i) scaleAt[i] = ScaleMulOf(mpKind, mp[i]);
  bool mapSized = true;
  for (int i = 0; i < n; ++i)
    mapSized = mapSized && S.pTblToTarget[i]->GetWidth() == width &&
               S.pTblToTarget[i]->GetHeight() == height;
  if (mapSized) {
    // One passenger after the other.
    for (int i = 0; i < n; ++i) {
      const ScaleMul& sc = scaleMuls[scaleAt[i]];
      (sc.under.empty() ? FoldArrivals<false>
                        : FoldArrivals<true>)(arrival.data(), S.pTblToTarget[i]->GetData(), width,
                                              height, i == 0, i == n - 1 ? kNoPathCost : -1, sc.mul,
                                              sc.under.data(), mpK, mp[i]);
    }
  } else {
    size_t hex = 0;
    for (int y = 0; y < height; ++y)
      for (int x = (y & 1); x < width; x += 2) {
        int latest = 0;
        int count = 0;
        for (int i = 0; i < n; ++i) {
          const int t = (*S.pTblToTarget[i])(x, y);
          if (t > kEstimatorNoWay) continue;
          ++count;
          const uint64_t mul = scaleMuls[scaleAt[i]].mul;
          const int scaled = mul != 0 && t >= 0
                                 ? ai2ScaleExact(t, mul, mpK, mp[i])
                                 : static_cast<int>(mpK * (static_cast<double>(t) / mp[i]));
          latest = std::max(latest, scaled);
        }
        arrival[hex++] = count == n ? latest : kNoPathCost;
      }
  }

  // The transport's cost of entering each hex; forbidden and impassable
  // hexes cost 16843009. Kept while the forbidden hexes and the ability
  // stay the same.
  myTable<int>& move = tblMove;
  const size_t cells = static_cast<size_t>(width) * height;
  const bool forbiddenMapSized = forbidden.GetWidth() == width && forbidden.GetHeight() == height;
  if (!forbiddenMapSized || move.GetWidth() != width || move.GetHeight() != height ||
      moveAbility != ability || moveForbidden.size() != cells ||
      std::memcmp(moveForbidden.data(), forbidden.GetData(), cells) != 0) {
    // A kept table made for the same forbidden hexes and ability.
    const MoveTable* kept = nullptr;
    if (forbiddenMapSized)
      for (MoveTable& t : moveTables)
        if (t.ability == ability && t.cost.size() == cells && t.forbidden.size() == cells &&
            std::memcmp(t.forbidden.data(), forbidden.GetData(), cells) == 0) {
          t.lastUse = ++floodClock;
          kept = &t;
          break;
        }
    if (kept) {
      if (move.GetWidth() != width || move.GetHeight() != height) move.resize(width, height);
      std::copy(kept->cost.begin(), kept->cost.end(), move.GetData());
      moveId = kept->id;
      moveLeast = kept->least;
      moveDearest = kept->dearest;
    } else {
      SizeAndFill(move, map, kNoPathCost);
      for (int x = 0; x < width; ++x)
        for (int y = (x & 1); y < height; y += 2)
          if (free(x, y))
            move(x, y) =
                std::min(map.GetCostOfMovingNOVALIDCHECK(XPOS(x, y), ability), kNoPathCost);
      MoveTable& named = NameMoveTable();
      if (forbiddenMapSized) {
        named.forbidden.assign(forbidden.GetData(), forbidden.GetData() + cells);
        named.ability = ability;
      }
    }
    if (forbiddenMapSized) {
      moveForbidden.resize(cells);
      std::memcpy(moveForbidden.data(), forbidden.GetData(), cells);
      moveAbility = ability;
    } else {
      moveForbidden.clear();
    }
  }

  // 4. Cost-to-go: carry everybody from a hex to the best unloading hex.
  // The flood depends only on the unloading hexes' costs and the move costs,
  // so a flood of the same two tables is taken from the memo.
  const FloodMemo& flood = Flood(arrival);
  const int* const arrivalAt = flood.arrival.data();
  const XPOS* const unloadAt = flood.unloading.empty() ? nullptr : flood.unloading.data();
  const auto cell = [width](XPOS p) {
    return static_cast<size_t>(p.x) + static_cast<size_t>(width) * p.y;
  };

  // 5. States enter the heap when first reached; until then a state costs
  // 16843009, is in no heap slot and reads as the template (it gets its
  // record when it is first improved).
  const int masks = 1 << n;
  mWidth = width;
  StateCost* costs[kEstimatorMasks] = {};
  StateHead* heads[kEstimatorMasks] = {};
  for (int m = 0; m < masks; ++m) {
    if (stateCosts[m].size() != Slots(cells)) stateCosts[m].assign(Slots(cells), StateCost{});
    if (stateHeads[m].size() != Slots(cells)) stateHeads[m].assign(Slots(cells), StateHead{});
    costs[m] = stateCosts[m].data();
    heads[m] = stateHeads[m].data();
    queryHeads[m] = heads[m];
  }
  boardings.clear();
  if (++generation == 0) {  // wrapped: every stamp is stale again
    for (std::vector<StateCost>& t : stateCosts)
      for (StateCost& e : t) e.nStamp = 0;
    generation = 1;
  }
  const uint32_t stamp = generation;
  // The state's cost, with its head made fresh when this query has not
  // reached it yet.
  const auto fresh = [&costs, &heads, stamp](int m, size_t slot) -> StateCost& {
    StateCost& e = costs[m][slot];
    if (e.nStamp != stamp) {
      e.nStamp = stamp;
      e.nCost = kNoPathCost;
      heads[m][slot] = StateHead{};
    }
    return e;
  };
  Boarding tmpl;
  for (int i = 0; i < kEstimatorPassengers; ++i) {
    tmpl.nLoadMP[i] = kEstimatorNoWay;
    tmpl.SetPosLoad(i, NO_XPOS);
    tmpl.nOrder[i] = -1;
  }
  tmpl.SetPosLoad(4, NO_XPOS);
  tmpl.nLoaded = 0;

  // 6. Passengers aboard from the start board at the transport's last hex.
  const myTable<int>& own = *S.pTblMPsToLoad[4];
  bool anyInside = false;
  for (int i = 0; i < n; ++i) anyInside = anyInside || S.bInside[i];
  XPOS q = NO_XPOS;
  if (anyInside && own.GetWidth() == width && own.GetHeight() == height) {
    // The last such hex in scan order (x ascending, then y).
    ForEachReached(own.GetData(), cells, width, [&](size_t, int x, int y) {
      if ((x > q.x || (x == q.x && y > q.y)) && free(x, y)) q = XPOS(x, y);
    });
  } else if (anyInside) {
    for (int x = 0; x < width; ++x)
      for (int y = (x & 1); y < height; y += 2)
        if (free(x, y) && own(x, y) < kNoPathCost) q = XPOS(x, y);
  }
  int m0 = 0;
  for (int i = 0; i < n; ++i)
    if (S.bInside[i]) {
      tmpl.nLoadMP[i] = -1;
      tmpl.SetPosLoad(i, q);
      tmpl.nOrder[i] = static_cast<int8_t>(-2 - i);
      m0 |= 1 << i;
    }

  // 7. Start states; a hex the transport cannot enter has no state.
  const int* const moveAt = move.GetData();
  // The start hexes in scan order (x ascending, then y); a map-sized table
  // is read in memory order and its few starts put in that order.
  std::vector<XPOS>& starts = startHexes;
  starts.clear();
  if (own.GetWidth() == width && own.GetHeight() == height) {
    ForEachReached(own.GetData(), cells, width, [&](size_t i, int x, int y) {
      if (moveAt[i] < kNoPathCost && free(x, y)) starts.push_back(XPOS(x, y));
    });
    std::sort(starts.begin(), starts.end(),
              [](const XPOS& a, const XPOS& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
  } else {
    for (int x = 0; x < width; ++x)
      for (int y = (x & 1); y < height; y += 2)
        if (free(x, y) && own(x, y) < kNoPathCost && move(x, y) < kNoPathCost)
          starts.push_back(XPOS(x, y));
  }
  const bool started = !starts.empty();
  for (const XPOS& p : starts) {
    const int w = own[p];
    const size_t slot = Slot(cell(p));
    StateCost& e = fresh(m0, slot);
    StateHead& eh = heads[m0][slot];
    tmpl.SetPosLoad(4, p);
    const int at = eh.nHeapPos;
    eh.nBoarding = static_cast<int32_t>(boardings.size());
    boardings.push_back(tmpl);
    e.nCost = w;
    Push(Pack(m0, w, p), at);
  }
  if (!started || IsHeapEmpty()) return;

  // 9. The search.
  const int full = masks - 1;
  // (t - 1) / mp[i] for 1 <= t <= kEstimatorLoadLimit as ((t - 1) * mul) >> 40:
  // the multiplier exceeds 2^40 / mp[i] by less than 1, which moves a
  // quotient below 2^20 by less than 1 / mp[i].
  static_assert(kEstimatorLoadLimit < (1 << 20));
  uint64_t turnMul[kEstimatorPassengers] = {};
  for (int i = 0; i < n; ++i)
    if (mp[i] > 0 && mp[i] < (1 << 20))
      turnMul[i] = (uint64_t{1} << 40) / static_cast<uint64_t>(mp[i]) + 1;
  const auto turnOf = [&](int L, int i) {
    return L >= 1 && turnMul[i] != 0
               ? static_cast<int>((static_cast<uint64_t>(L - 1) * turnMul[i]) >> 40)
               : (L - 1) / mp[i];
  };
  // The sides' steps; a hex at least nearX and nearY from the edges has all
  // its neighbours on the map (and on the lattice).
  XPOS shift[6];
  ptrdiff_t step[6];
  int nearX = 0, nearY = 0;
  for (int s = 0; s < 6; ++s) {
    shift[s] = XLogicMap::Neighbor(XPOS(0, 0), s);
    step[s] = shift[s].x + static_cast<ptrdiff_t>(width) * shift[s].y;
    nearX = std::max(nearX, std::abs(shift[s].x));
    nearY = std::max(nearY, std::abs(shift[s].y));
    if (((shift[s].x + shift[s].y) & 1) != 0) nearX = width;  // off the lattice: test each
  }
  // The turn of the last cost taken and the first cost of the next one;
  // equal costs are taken one after the other.
  int turnCost = 0;
  int turnLast = (turnCost - 1) / mpT;
  int turnNext = (turnCost / mpT + 1) * mpT;
  // The passengers' loading tables, read directly when map-sized.
  const int* loadAt[kEstimatorPassengers] = {};
  for (int i = 0; i < n; ++i)
    if (S.pTblMPsToLoad[i]->GetWidth() == width && S.pTblMPsToLoad[i]->GetHeight() == height)
      loadAt[i] = S.pTblMPsToLoad[i]->GetData();
  // Stopping early. Along any plan the transport pays at least the move cost
  // of every hex it enters, and the cost-to-go grows by at most a hex's move
  // cost from one hex to its neighbour; so every plan that goes on from a
  // state (m, h) of cost c, and ends where it is or on a hex it enters,
  // ends at no less than c + arrival(h) - move(h) + the least move cost
  // (c + arrival(h) for a complete one, which moves no more).
  // Every later state comes from one in the heap (a pickup costs no less,
  // a move no less than its hex's move cost more): once none of those can
  // end below the best plan, no later item changes the answer, and the
  // search stops.
  const auto bound = [&](int mask, int cost, size_t ei) {
    // A complete plan moves no more: it ends at its cost plus the cost-to-go.
    const int slack = mask == full ? 0 : moveAt[ei] - moveLeast;
    return static_cast<int64_t>(cost) + arrivalAt[ei] - slack;
  };
  // The heap items whose bound is below the best plan; counted again from
  // the heap when the best plan changed.
  int below = 0;
  bool recount = true;
  // Push, keeping the count.
  const auto push = [&](int mask, int cost, XPOS p, int at, size_t ei) {
    if (at > 0 && at < _numelements) {
      below -= bound(mask, CostOf(pHeap[at]), ei) < best;
      below += bound(mask, cost, ei) < best;
    } else if (at == 0 && _numelements < _size) {
      below += bound(mask, cost, ei) < best;
    }
    Push(Pack(mask, cost, p), at);
  };
  while (!IsHeapEmpty()) {
    if (bStopEarly && best < kEstimatorCostLimit) {
      if (recount) {
        below = 0;
        for (int k = 1; k < _numelements; ++k) {
          const Item e = pHeap[k];
          below += bound(MaskOf(e), CostOf(e), cell(PosOf(e))) < best;
        }
        recount = false;
      }
      if (below == 0) break;
    }
    const Item item = TakeTop();
    if (_numelements > 1) {
      // The next item's loading costs, read while this one is expanded.
      const Item after = pHeap[1];
      const XPOS p = PosOf(after);
      const size_t pi = cell(p);
      const int pm = MaskOf(after);
      for (int i = 0; i < n; ++i)
        if (loadAt[i] && !(pm & (1 << i))) __builtin_prefetch(loadAt[i] + pi);
    }
    const int m = MaskOf(item);
    const int c = CostOf(item);
    const XPOS h = PosOf(item);
    if (c >= kEstimatorCostLimit) break;
    const size_t hi = cell(h);
    below -= bound(m, c, hi) < best;
    const size_t hs = Slot(hi);
    if (c > costs[m][hs].nCost) continue;
    if (c >= best) break;
    const int32_t curAt = heads[m][hs].nBoarding;
    if (m == full) {
      const Boarding& cur = boardings[static_cast<size_t>(curAt)];
      const int a = arrivalAt[hi];
      if (c == 0 && best == kEstimatorCostLimit && a > kEstimatorLoadLimit) {
        unloading = h;
        start = cur.PosLoad(4);
        for (int i = 0; i < n; ++i) {
          turns[i] = kEstimatorStranded;
          board[i] = cur.PosLoad(i);
          order[i] = cur.nOrder[i];
        }
      }
      if (c + a < best) {
        best = c + a;
        recount = true;
        unloading = unloadAt ? unloadAt[hi] : NO_XPOS;
        start = cur.PosLoad(4);
        const int tu = (best - 1) / mpT;
        for (int i = 0; i < n; ++i) {
          int t = std::max((cur.nLoadMP[i] - 1) / mp[i], (c - 1) / mpT) + (a - 1) / mpT;
          turns[i] = std::max(t, tu);
          board[i] = cur.PosLoad(i);
          order[i] = cur.nOrder[i];
        }
      }
      continue;
    }
    // Pickups.
    if (c != turnCost) {
      turnCost = c;
      turnLast = (c - 1) / mpT;
      turnNext = c >= 0 ? (c / mpT + 1) * mpT : 0;
    }
    const int tc = turnLast;
    for (int i = 0; i < n; ++i) {
      if (m & (1 << i)) continue;
      const int L = loadAt[i] ? loadAt[i][hi] : (*S.pTblMPsToLoad[i])[h];
      if (L > kEstimatorLoadLimit) continue;
      const int nm = m | (1 << i);
      const int ti = turnOf(L, i);
      const int cost = ti > tc ? ti * mpT : c;
      StateCost& old = fresh(nm, hs);
      StateHead& oldHead = heads[nm][hs];
      if (cost < old.nCost ||
          (cost == old.nCost &&
           L < (oldHead.nBoarding >= 0
                    ? boardings[static_cast<size_t>(oldHead.nBoarding)].nLoadMP[i]
                    : kEstimatorNoWay))) {
        oldHead.nBoarding = static_cast<int32_t>(boardings.size());
        boardings.push_back(boardings[static_cast<size_t>(curAt)]);
        Boarding& next = boardings.back();
        next.nLoadMP[i] = L;
        next.SetPosLoad(i, h);
        next.nLoaded = static_cast<int8_t>(next.nLoaded + 1);
        next.nOrder[i] = next.nLoaded;
        old.nCost = cost;
        push(nm, cost, h, oldHead.nHeapPos, hi);
      }
    }
    // Moves. A move that ends in a later turn than it started pays for the
    // rest of the turn: from a cost of no less than 0, one ends in the same
    // turn exactly when it stays below the next turn's first cost.
    const int nextTurn = turnNext;
    const bool inner = h.x >= nearX && h.x < width - nearX && h.y >= nearY && h.y < height - nearY;
    for (int s = 0; s < 6; ++s) {
      const XPOS g(h.x + shift[s].x, h.y + shift[s].y);
      if (!inner && !OnMap(map, g.x, g.y)) continue;
      const size_t gi = hi + static_cast<size_t>(step[s]);
      const int d = moveAt[gi];
      if (d >= kNoPathCost) continue;
      const size_t gs = Slot(gi);
      StateCost& next = fresh(m, gs);
      int nc = c + d;
      if (nc > next.nCost) continue;
      if (c >= 0 && d >= 0 ? nc >= nextTurn : c / mpT != nc / mpT) nc = d + (tc + 1) * mpT;
      if (nc < next.nCost) {
        StateHead& nextHead = heads[m][gs];
        nextHead.nBoarding = curAt;
        next.nCost = nc;
        push(m, nc, g, nextHead.nHeapPos, gi);
      }
    }
  }

  // 10. The answer.
  for (int i = 0; i < n; ++i) {
    S.posLoad[i] = board[i];
    S.dTurns[i] = turns[i];
    S.nOrder[i] = order[i];
  }
  S.posLoad[4] = unloading;
  S.posStart[4] = start;
  S.nPlanCost = best < kEstimatorCostLimit ? best : -1;
}

// ---- Wrappers ------------------------------------------------------------------------

void ai2TransportEstimator::BuildLoadTable(myTable<int>& out, const XUnit* passenger,
                                           const myTable<bool>& forbidden) const {
  ai2BuildLoadTable(out, *pMap, passenger->m_info->ability, passenger->m_info->mp, passenger->pos,
                    forbidden, 0);
}

bool ai2TransportEstimator::Prepare(ai2TransportUnitStruc& S,
                                    const myList<const myTable<int>*>& tables,
                                    const XUnit* transport, const myList<XUnit*>& passengers,
                                    const myTable<bool>& forbidden, myList<myTable<int>>& built) {
  S.nUnits = static_cast<int>(passengers.size());
  for (const XUnit* p : passengers)
    if (p->m_info->mp == 0) return false;
  auto table = tables.begin();
  int i = 0;
  for (const XUnit* p : passengers) {
    S.kind[i] = pTyper->GetKind(p->GetType());
    S.bInside[i] = transport && p->IsInside() && p->host == transport->id ? 1 : 0;
    S.dTurns[i] = kEstimatorNoStart;
    S.pTblToTarget[i] = *table++;
    if (bUsePrecalculated) {
      S.pTblMPsToLoad[i] = &pPrecalc->FindTblMPsToLoad(p);
    } else {
      built.emplace_back();
      BuildLoadTable(built.back(), p, forbidden);
      S.pTblMPsToLoad[i] = &built.back();
    }
    ++i;
  }
  return true;
}

namespace {

// The wrappers take at most four passengers and one table each.
bool CheckedCounts(const myList<const myTable<int>*>& tables, const myList<XUnit*>& passengers) {
  if (passengers.size() <= static_cast<size_t>(kEstimatorPassengers) &&
      tables.size() >= passengers.size())
    return true;
  QN_assert_failed("passengers.size()<=4 && tables.size()>=passengers.size()", __FILE__, __LINE__);
  return false;
}

}  // namespace

void ai2TransportEstimator::GetTurnsToTargetRealUnits(myList<double>& result,
                                                      myList<const myTable<int>*> tables,
                                                      const XUnit* transport,
                                                      const myList<XUnit*>& passengers,
                                                      const myTable<bool>& forbidden,
                                                      myList<XUnit*> units, int32_t* planCost) {
  const size_t n = passengers.size();
  if (planCost) *planCost = -1;
  if (!CheckedCounts(tables, passengers)) {
    result.insert(result.end(), n, kEstimatorUnreached);
    return;
  }
  ai2TransportUnitStruc S;
  myList<myTable<int>> built;
  if (!Prepare(S, tables, transport, passengers, forbidden, built)) {
    result.insert(result.end(), n, 0.0);
    return;
  }
  S.kind[4] = pTyper->GetKind(transport->GetType());
  S.bInside[4] = 0;
  if (bUsePrecalculated) {
    S.pTblMPsToLoad[4] = &pPrecalc->FindTblMPs(transport);
  } else {
    built.emplace_back();
    SizeAndFill(built.back(), *pMap, kNoPathCost);
    built.back()[transport->pos] = transport->m_info->mp - transport->GetMP(0);
    S.pTblMPsToLoad[4] = &built.back();
  }
  GetTurnsToTarget(S, S.kind[4], forbidden, std::move(units));
  for (size_t i = 0; i < n; ++i) result.push_back(S.dTurns[i]);
  if (planCost) *planCost = S.nPlanCost;
}

XPOS ai2TransportEstimator::GetTurnsToTargetRealUnitsVirtTrans(
    myList<double>& result, myList<const myTable<int>*> tables, AI_UNIT_KIND transportKind,
    const myTable<int>* transportTable, const myList<XUnit*>& passengers,
    const myTable<bool>& forbidden, myList<XUnit*> units, int32_t* planCost) {
  const size_t n = passengers.size();
  if (planCost) *planCost = -1;
  if (!CheckedCounts(tables, passengers)) {
    result.insert(result.end(), n, kEstimatorUnreached);
    return NO_XPOS;
  }
  ai2TransportUnitStruc S;
  myList<myTable<int>> built;
  if (!Prepare(S, tables, nullptr, passengers, forbidden, built)) {
    result.insert(result.end(), n, 0.0);
    return NO_XPOS;
  }
  S.kind[4] = transportKind;
  S.bInside[4] = 0;
  S.pTblMPsToLoad[4] = transportTable;
  S.posStart[4] = NO_XPOS;
  GetTurnsToTarget(S, transportKind, forbidden, std::move(units));
  for (size_t i = 0; i < n; ++i) result.push_back(S.dTurns[i]);
  if (planCost) *planCost = S.nPlanCost;
  return S.posStart[4];
}

}  // namespace Windows
