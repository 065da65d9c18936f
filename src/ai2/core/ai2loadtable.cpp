// The boarding table: a unit's movement points to board a transport on each hex.
#include "ai2/core/ai2loadtable.h"

#include <algorithm>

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
  const auto reached = [&](const XPOS& at, int cost) {
    int m = cost + offset;
    // A boarding that does not fit into this turn starts the next one.
    if ((m + 9) / mv > (m - 1) / mv) m = ((m - 1) / mv + 1) * mv;
    const int v = m + 10;
    for (int side = 0; side < 6; ++side) {
      const XPOS n = at + XLogicMap::pShifts[side];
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
    for (const PandR& r : list) reached(r.pos, r.cost);
    return;
  }
  // In steps the table holds the costs the list would give, in any order.
  static thread_local myTable<int> costs;
  map.GetNearestAreas(costs, ua, myList<XPOS>{pos}, mv, kLoadBudget, false, prohibited,
                      COST_IMPASSABLE);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int c = costs(x, y);
      if (c < COST_IMPASSABLE) reached(XPOS(x, y), c);
    }
}

}  // namespace Windows
