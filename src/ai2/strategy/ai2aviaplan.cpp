// The air plan: money for planes at one base, counted per paying country,
// and the worth of money and planes by how soon a plane reaches the base.
#include "ai2/strategy/ai2aviaplan.h"

#include <algorithm>

#include "ai2/precalc/ai2precalculator.h"
#include "ai2/strategy/ai2money.h"
#include "ai2/strategy/ai2resource.h"
#include "platform/base/logging.h"
#include "rules/board/country.h"
#include "rules/board/unit.h"
#include "rules/game/gamedata.h"

namespace Windows {

// vecMoney has one counter per country id; slot 0 serves records that name no country.
ai2AviaPlan::ai2AviaPlan(XCountry* country, XGameData* game, ai2Typer* typer,
                         ai2Precalculator* precalculator)
    : pGameData(game),
      pTyper(typer),
      pPrecalculator(precalculator),
      pCountry(country),
      vecMoney(256) {
  // The best price per hp among the targets sets the priority: price 10 at 4 hp gives 2.5, so (2.5
  // + 0.2) * 40 = 108. Without a target of some worth it is 0, and the plan's usabilities with it.
  double m = 0.0;
  for (const XUnit* u : pPrecalculator->GetMyBomderPotentialTargets(pCountry))
    if (u->m_info->hp > 0)
      m = std::max(m, static_cast<double>(u->m_info->price) / static_cast<double>(u->m_info->hp));
  dPriority = m <= 0.0001 ? 0.0 : (m + 0.2) * 40.0;
}

ai2AviaPlan::~ai2AviaPlan() {
  delete_all_from_stlc(lstBombers);
  delete_all_from_stlc(lstMyResources);
  delete_all_from_stlc(lstMyVUnits);
}

double ai2AviaPlan::GetUsability(const ai2Bomber* bomber) const {
  const XCountry* at = pGameData->GetCountry(bomber->pos);
  return dPriority * _GetEfficiency(pPrecalculator->GetMyTurnsBetweenBases(at, pCountry));
}

double ai2AviaPlan::GetUsability(const ai2Resource* res) const {
  return dPriority *
         _GetEfficiency(pPrecalculator->GetMyTurnsBetweenBases(res->pCountry, pCountry) +
                        res->nDelay);
}

bool ai2AviaPlan::BeginsPlane(const ai2Resource* res) const {
  // At price 3 a country's record begins a plane when 0, 3 or 6 came before it. Testing for a
  // price of 0 first keeps it out of the modulo.
  const int price = pTyper->GetValue(UK_AVIA);
  const int id = res->pCountry ? res->pCountry->id : 0;
  return price <= 0 || vecMoney[id] % price == 0;
}

bool ai2AviaPlan::HasSpaceFor(const ai2Bomber*) const {
  return static_cast<int>(lstBombers.size() + lstMyVUnits.size()) + nPlanes < kMaxPlanes;
}

bool ai2AviaPlan::HasSpaceFor(const ai2Resource* res) const {
  int n = static_cast<int>(lstBombers.size() + lstMyVUnits.size()) + nPlanes;
  if (BeginsPlane(res)) ++n;
  // With three planes counted, a record that continues one still fits (3 < 4), but one that would
  // begin a fourth does not (4 < 4 fails).
  return n < kMaxPlanes + 1;
}

void ai2AviaPlan::Add(ai2Resource* res) {
  lstMyResources.push_back(res);
  // Must be asked before the counter moves, or the first unit of money would no longer look like
  // the start of a plane.
  if (BeginsPlane(res)) ++nPlanes;
  ++vecMoney[res->pCountry ? res->pCountry->id : 0];
}

void ai2AviaPlan::Add(ai2MyVirtualUnit* vunit) {
  lstMyVUnits.push_back(vunit);
}

void ai2AviaPlan::GetMyVUnits(myList<ai2MyVirtualUnit*>& list, AI2_MONEY_PHASE phase) const {
  ListVUnits(lstMyVUnits, list, phase);
}

void ai2AviaPlan::RemoveMyVUnits(AI2_MONEY_PHASE phase) {
  // Only the pointers go, so the caller must have fetched them with GetMyVUnits first.
  std::erase_if(lstMyVUnits, [&](const ai2MyVirtualUnit* v) { return v->phase == phase; });
}

int ai2AviaPlan::GetMyResources(const XCountry* country, int nTurn, AI2_MONEY_PHASE phase) const {
  return CountResources(lstMyResources, country, nTurn, phase);
}

void ai2AviaPlan::SpendResources(int32_t* spent, int nSpending, const XCountry* country, int nTurn,
                                 AI2_MONEY_PHASE phase) {
  if (nSpending != pTyper->GetValue(UK_AVIA))
    QN_assert_failed("nSpending == pTyper->GetValue( UK_AVIA )", __FILE__, __LINE__);
  // The begun plane gives up its slot here. vecMoney stays, since it counts money received, and a
  // full price would not change the remainder anyway.
  --nPlanes;
  if (PayResources(lstMyResources, spent, nSpending, country, nTurn, phase) != 0)
    QN_assert_failed("nSpending == 0", __FILE__, __LINE__);
}

}  // namespace Windows
