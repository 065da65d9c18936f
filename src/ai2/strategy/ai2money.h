// What the land, naval and air plans share about the money records and
// planned units they hold: counting, paying and listing by phase and turn.
#pragma once

#include <cstdint>

#include "ai2/core/ai2defs.h"
#include "ai2/strategy/ai2resource.h"
#include "platform/base/logging.h"
#include "rules/board/country.h"
#include "rules/data/helpers.h"

namespace Windows {

// Records of the country (by id) and phase with nTurn at most `nTurn`.
inline int CountResources(const myList<ai2Resource*>& list, const XCountry* country, int nTurn,
                          AI2_MONEY_PHASE phase) {
  int n = 0;
  for (const ai2Resource* r : list)
    n += AreSameID(r->pCountry, country) && r->phase == phase && r->nTurn <= nTurn;
  return n;
}

// Pays up to nSpending such records in list order: each leaves the list, is
// counted in spent[its nTurn] and deleted. Returns what is still unpaid. A
// record whose nTurn is outside 0..3 is paid without a counter (reported).
inline int PayResources(myList<ai2Resource*>& list, int32_t* spent, int nSpending,
                        const XCountry* country, int nTurn, AI2_MONEY_PHASE phase) {
  for (auto it = list.begin(); it != list.end() && nSpending > 0;) {
    ai2Resource* r = *it;
    if (!(AreSameID(r->pCountry, country) && r->phase == phase && r->nTurn <= nTurn)) {
      ++it;
      continue;
    }
    --nSpending;
    it = list.erase(it);
    if (r->nTurn >= 0 && r->nTurn < 4)
      ++spent[r->nTurn];
    else
      QN_assert_failed("res->nTurn >= 0 && res->nTurn < 4", __FILE__, __LINE__);
    delete r;
  }
  return nSpending;
}

// Appends the planned units of the phase (all with AMP_ALL), in order.
inline void ListVUnits(const myList<ai2MyVirtualUnit*>& from, myList<ai2MyVirtualUnit*>& to,
                       AI2_MONEY_PHASE phase) {
  for (ai2MyVirtualUnit* v : from)
    if (phase == AMP_ALL || v->phase == phase) to.push_back(v);
}

// Takes the planned units of the phase out of the list (not deleted);
// returns the sum of their kinds' values.
inline double TakeVUnits(myList<ai2MyVirtualUnit*>& list, AI2_MONEY_PHASE phase,
                         const ai2Typer& typer) {
  double value = 0.0;
  for (auto it = list.begin(); it != list.end();) {
    if ((*it)->phase != phase) {
      ++it;
      continue;
    }
    value += typer.GetValue((*it)->kind);
    it = list.erase(it);
  }
  return value;
}

// Appends k new records {color, country, phase, delay, turn} (none when
// k <= 0); the list owns them.
inline void AppendRecords(myList<ai2Resource*>& out, long long k, COLOR color, const XCountry* c,
                          AI2_MONEY_PHASE phase, int delay, int turn) {
  for (long long i = 0; i < k; ++i)
    out.push_back(new ai2Resource{
        .color = color, .pCountry = c, .phase = phase, .nDelay = delay, .nTurn = turn});
}

}  // namespace Windows
