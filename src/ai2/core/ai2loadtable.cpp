// The boarding table: a unit's movement points to board a transport on each hex.
#include "ai2/core/ai2loadtable.h"

#include <algorithm>
#include <cstdint>

#include "rules/board/logicmap.h"

namespace Windows {

namespace {

// The most a search of the table goes.
constexpr int kLoadBudget = 10000000;

}  // namespace

void ai2BuildLoadTable(myTable<int>& out, const XLogicMap& map, int ability, int mv,
                       const XPOS& pos, const myTable<bool>& prohibited, int offset) {
  const int w = map.GetWidth();
  const int h = map.GetHeight();
  if (out.GetWidth() != w || out.GetHeight() != h) out.resize(w, h);
  std::fill_n(out.GetData(), static_cast<size_t>(w) * h, COST_IMPASSABLE);
  if (out.IsValid(pos.x, pos.y)) out[pos] = 10;
  if (mv <= 0) return;
  int* const cells = out.GetData();
  // A prohibited table of the map's size is read directly.
  const bool* const shut =
      prohibited.GetWidth() == w && prohibited.GetHeight() == h ? prohibited.GetData() : nullptr;
  // (m - 1) / mv as (m - 1) * inverse >> 38 for 1 <= m < 2^25: exact while
  // mv <= 2^13 (the error stays below 2^25 / 2^38 <= 1 / mv).
  const bool byInverse = mv <= (1 << 13);
  const uint64_t inverse = byInverse ? ((uint64_t{1} << 38) + mv - 1) / mv : 0;
  int32_t step[6];
  for (int side = 0; side < 6; ++side)
    step[side] = XLogicMap::pShifts[side].x + w * XLogicMap::pShifts[side].y;
  const auto reached = [&](int x, int y, int cost) {
    int m = cost + offset;
    // A boarding that does not fit into this turn starts the next one
    // (m + 9 is never below 0, so its quotient reaches q + 1 exactly when
    // m + 9 reaches (q + 1) * mv).
    const int turn = byInverse && m >= 1 && m < (1 << 25)
                         ? static_cast<int>((static_cast<uint64_t>(m - 1) * inverse) >> 38)
                         : (m - 1) / mv;
    const int next = (turn + 1) * mv;
    if (m + 9 >= next) m = next;
    const int v = m + 10;
    if (shut && x >= 1 && x < w - 1 && y >= 2 && y < h - 2) {
      // Away from the edges every neighbour is a hex of the map.
      const int32_t i = x + w * y;
      for (const int32_t d : step)
        if (!shut[i + d]) cells[i + d] = std::min(cells[i + d], v);
      return;
    }
    for (int side = 0; side < 6; ++side) {
      const XPOS n = XPOS(x, y) + XLogicMap::pShifts[side];
      if (!map.IsValid(n) || prohibited[n]) continue;
      int& cell = out[n];
      cell = std::min(cell, v);
    }
  };
  const auto ua = static_cast<UNIT_ABILITY>(ability);
  if (ability == UA_JUMP5 || ability == UA_JUMP6) {
    // A jump's list gives its costs raised to the turn.
    myList<PandR> list;
    map.GetNearestAreas(list, ua, myList<XPOS>{pos}, mv, kLoadBudget, false, prohibited, true,
                        false);
    for (const PandR& r : list) reached(r.pos.x, r.pos.y, r.cost);
    return;
  }
  // In steps the table holds the costs the list would give, in any order.
  static thread_local myTable<int> scratch;
  myTable<int>& costs = scratch;
  map.GetNearestAreas(costs, ua, myList<XPOS>{pos}, mv, kLoadBudget, false, prohibited,
                      COST_IMPASSABLE);
  if (costs.GetWidth() != w || costs.GetHeight() != h) return;
  const int* const cost = costs.GetData();
  // The cells reached are few: blocks of cells without any are passed over
  // whole.
  constexpr int kBlock = 16;
  for (int y = 0; y < h; ++y) {
    const int* const row = cost + static_cast<size_t>(w) * y;
    for (int b = 0; b < w; b += kBlock) {
      const int e = std::min(b + kBlock, w);
      if (e - b == kBlock) {
        int any = 0;
        for (int x = b; x < b + kBlock; ++x) any += row[x] < COST_IMPASSABLE;
        if (any == 0) continue;
      }
      for (int x = b; x < e; ++x)
        if (row[x] < COST_IMPASSABLE) reached(x, y, row[x]);
    }
  }
}

}  // namespace Windows
