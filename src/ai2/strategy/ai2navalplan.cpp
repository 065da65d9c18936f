// The naval plan: members, money and planned ships, its support need, and
// the targets within weapon range of the enemy's ships.
#include "ai2/strategy/ai2navalplan.h"

#include <algorithm>

#include "ai2/precalc/ai2precalculator.h"
#include "ai2/strategy/ai2money.h"
#include "ai2/strategy/ai2resource.h"
#include "platform/base/logging.h"
#include "rules/board/logicmap.h"
#include "rules/board/unit.h"
#include "rules/game/gamedata.h"

namespace Windows {

ai2NavalPlan::ai2NavalPlan(XGameData* game, ai2Typer* typer, ai2Precalculator* precalculator)
    : pGameData(game), pTyper(typer), pPrecalculator(precalculator) {}

// The XUnit pointers in the two unit lists are left alone; the plan only refers to them.
ai2NavalPlan::~ai2NavalPlan() {
  delete_all_from_stlc(lstMyResources);
  delete_all_from_stlc(lstEnResources);
  delete_all_from_stlc(lstMyVUnits);
}

void ai2NavalPlan::Add(XUnit* unit) {
  if (unit->color == pGameData->player->color) {
    lstMyUnits.push_back(unit);
    dEstMyForces += unit->m_info->price;
  } else {
    lstEnUnits.push_back(unit);
    dEstEnForces += unit->m_info->price;
  }
}

void ai2NavalPlan::Add(ai2Resource* res) {
  if (res->color == pGameData->player->color) {
    lstMyResources.push_back(res);
    dEstMyForces += 1.0;
  } else {
    lstEnResources.push_back(res);
    dEstEnForces += 1.0;
  }
}

// Must add the same GetValue figure that RemoveMyVUnits later subtracts, or the estimate would
// drift as planned ships come and go.
void ai2NavalPlan::Add(ai2MyVirtualUnit* vunit) {
  lstMyVUnits.push_back(vunit);
  dEstMyForces += pTyper->GetValue(vunit->kind);
}

void ai2NavalPlan::SpendResources(int32_t* spent, int nSpending, const XCountry* country, int nTurn,
                                  AI2_MONEY_PHASE phase) {
  // Each record added 1.0 to the estimate, so paying n of them takes n off.
  dEstMyForces -= nSpending;
  if (PayResources(lstMyResources, spent, nSpending, country, nTurn, phase) != 0)
    QN_assert_failed("nSpending == 0", __FILE__, __LINE__);
}

int ai2NavalPlan::GetMyResources(const XCountry* country, int nTurn, AI2_MONEY_PHASE phase) const {
  return CountResources(lstMyResources, country, nTurn, phase);
}

void ai2NavalPlan::GetMyVUnits(myList<ai2MyVirtualUnit*>& list, AI2_MONEY_PHASE phase) const {
  ListVUnits(lstMyVUnits, list, phase);
}

// The caller should collect the pointers with GetMyVUnits first, since the list drops them here.
// The phase is matched exactly: AMP_ALL is no wildcard as it is in GetMyVUnits.
void ai2NavalPlan::RemoveMyVUnits(AI2_MONEY_PHASE phase) {
  dEstMyForces -= TakeVUnits(lstMyVUnits, phase, *pTyper);
}

double ai2NavalPlan::GetMySupportNeed() const {
  // The estimate starts at 0.0001 rather than zero, so the division below is defined even with no
  // enemy counted.
  const double e = dEstEnForces;
  const double r = dEstMyForces / e;
  // The superiority asked for shrinks as the enemy grows. With e = 14, a is 1, lo 2 and hi 2.5: a
  // ratio of 2.25 gives 0.65 and a ratio of 5 gives 0.15. Both branches meet at 0.3 when r equals
  // hi, so the need has no jump.
  const double a = 1.0 / (0.05 * e + 0.3);
  const double lo = a + 1.0;
  const double hi = a + 1.5;
  if (r < lo) return 1.0;
  if (r < hi) return 1.0 - 0.7 * (r - lo) / (hi - lo);
  return 0.3 * hi / r;
}

const myList<XPOS>& ai2NavalPlan::GetLstTo(AI_UNIT_KIND kind) const {
  // Kinds that outrange the last list share it, which keeps the index inside the array.
  const int range = std::clamp(pTyper->GetMaxWR(kind), 0, kRanges - 1);
  return lstTargets[range];
}

double ai2NavalPlan::GetEfficiencyOf(AI_UNIT_KIND kind, const ai2TurnTable& turns) const {
  // Stays at 1000 turns when the list is empty or no target lies on the turn table.
  double best = 1000.0;
  for (const XPOS& h : GetLstTo(kind))
    if (turns.IsValid(h.x, h.y)) best = std::min(best, turns[h]);
  return _GetEfficiency(best);
}

double ai2NavalPlan::GetUsability(const XUnit* unit) const {
  return dPriority * GetEfficiencyOf(pTyper->GetKind(unit->GetType()),
                                     pPrecalculator->GetTblTurnsToGet(unit, false));
}

double ai2NavalPlan::GetUsability(const ai2Resource* res) const {
  const bool mine = res->color == pGameData->player->color;
  const ai2TurnTable& turns = mine ? pPrecalculator->GetTblMyNavalTurnsToGet(res->pCountry)
                                   : pPrecalculator->GetTblEnNavalTurnsToGet(res->pCountry);
  return dPriority * GetEfficiencyOf(UK_DESTROYER, turns);
}

// Rebuilds everything from the enemy ships' present positions, so it has to run again after ships
// are added or move; until the first run the target lists are empty.
void ai2NavalPlan::BuildTargets() {
  const XLogicMap& map = *pGameData->logic_map;
  const int width = map.GetWidth();
  const int height = map.GetHeight();
  if (tblIsNoProhibited.GetWidth() != width || tblIsNoProhibited.GetHeight() != height) {
    tblIsNoProhibited.resize(width, height);
    tblIsNoProhibited.fill(false);
  }
  for (int k = 0; k < kRanges; ++k) {
    myTable<bool>& flags = tblTargets[k];
    if (flags.GetWidth() != width || flags.GetHeight() != height) flags.resize(width, height);
    flags.fill(false);
    lstTargets[k].clear();
    for (const XUnit* e : lstEnUnits) {
      myList<XPOS> near;
      map.GetNearestAreas(near, UA_FLY, e->pos, 10, 10 * k, false, tblIsNoProhibited, true, false);
      for (const XPOS& h : near) {
        // The flag keeps a hex near several enemy ships from being listed more than once.
        if (!flags.IsValid(h.x, h.y) || flags[h]) continue;
        flags[h] = true;
        lstTargets[k].push_back(h);
      }
    }
  }
}

}  // namespace Windows
