// Grouping of enemy combat ships by their turns-to-fire tables.
#include "ai2/precalc/ai2grouper.h"

#include <deque>
#include <vector>

#include "ai2/core/ai2defs.h"
#include "ai2/precalc/ai2precalculator.h"
#include "rules/board/unit.h"

namespace Windows {

namespace {

// Turns within which a ship covers another.
constexpr double kCoverTurns = 2.5;

// On water only, and neither carrying units nor aircraft.
bool IsCombatShip(const XUnit& u) {
  const UNIT_TYPE type = u.GetType();
  return u.m_info->ability == UA_NAVAL && u.m_info->slots == 0 && type != U_CARRIER &&
         type != U_CARRIER_A;
}

}  // namespace

void ai2Grouper::GroupEnNavalUnits(myList<myList<XUnit*>>& groups) const {
  myList<XUnit*> units;
  GetEnKindUnits(*pGameData, units);
  std::vector<XUnit*> ships;
  for (XUnit* u : units)
    if (IsCombatShip(*u)) ships.push_back(u);
  const size_t n = ships.size();
  if (n == 0) return;

  // Row i, column j of an n by n matrix sits at i * n + j; with three ships, a link between 0 and
  // 2 sets cells 2 and 6.
  std::vector<bool> linked(n * n, false);
  for (size_t i = 0; i < n; ++i) {
    const myTable<double>& turns = pPrecalculator->GetTblTurnsToFire(ships[i], false);
    for (size_t j = 0; j < n; ++j) {
      const XPOS& p = ships[j]->GetPos();
      // A ship whose position is outside the table gets no link from this one; exactly 2.5 turns
      // still links.
      if (!turns.IsValid(p.x, p.y) || turns(p.x, p.y) > kCoverTurns) continue;
      linked[i * n + j] = true;
      // Fire in one direction is enough, but the walk below reads only row q, so without this
      // mirrored cell the groups would depend on which ship comes first.
      linked[j * n + i] = true;
    }
  }

  std::vector<bool> grouped(n, false);
  for (size_t first = 0; first < n; ++first) {
    if (grouped[first]) continue;
    myList<XUnit*> group;
    std::deque<size_t> queue{first};
    grouped[first] = true;
    while (!queue.empty()) {
      const size_t q = queue.front();
      queue.pop_front();
      for (size_t k = 0; k < n; ++k) {
        if (grouped[k] || !linked[q * n + k]) continue;
        // Marked when queued rather than when taken out, so a ship linked to several members
        // enters the queue, and the group, once.
        grouped[k] = true;
        queue.push_back(k);
      }
      group.push_back(ships[q]);
    }
    groups.push_back(std::move(group));
  }
}

}  // namespace Windows
