// The manager's choice of secret allies to disclose: which would be safe,
// which are urgent, and which disclosure serves the plans best, each found
// by what-if runs of its own planning.
#include <algorithm>
#include <set>
#include <vector>

#include "ai2/core/ai2parallel.h"
#include "ai2/precalc/ai2precalculator.h"
#include "ai2/strategy/ai2aviaplan.h"
#include "ai2/strategy/ai2manager.h"
#include "ai2/strategy/ai2money.h"
#include "ai2/strategy/ai2navalplan.h"
#include "ai2/strategy/ai2plan.h"
#include "ai2/strategy/ai2resource.h"
#include "rules/board/country.h"
#include "rules/board/unit.h"
#include "rules/game/gamedata.h"

namespace Windows {

// Picks hidden allies to disclose by repeating the manager's own distribution on throwaway plans
// and reading the results. GetCountriesToDisclose drives it: a safety run and an urgency run yield
// two lists, and the most valuable countries are drawn from the urgent list first, then the other,
// up to the limit. Every trial goes through WhatIf, which builds records and plans, distributes,
// lets the caller inspect and then frees everything. FreeUnowned deletes the records that none of
// the given plans holds, leaving the rest to their plans. The runs share usability values through
// the manager's kept maps, which are valid during one choice.
void ai2Manager::FreeUnowned(myList<ai2Resource*>& resources, const myList<ai2Plan*>& owners,
                             const myList<ai2NavalPlan*>& navalOwners,
                             const myList<ai2AviaPlan*>& aviaOwners) {
  std::set<const ai2Resource*> owned;
  const auto take = [&](const myList<ai2Resource*>& held) {
    owned.insert(held.begin(), held.end());
  };
  for (const ai2Plan* plan : owners) {
    take(plan->GetMyResourceList());
    take(plan->GetEnResourceList());
  }
  for (const ai2NavalPlan* plan : navalOwners) {
    take(plan->GetMyResourceList());
    take(plan->GetEnResourceList());
  }
  for (const ai2AviaPlan* plan : aviaOwners) take(plan->GetMyResourceList());
  for (ai2Resource* r : resources)
    if (!owned.contains(r)) delete r;
  resources.clear();
}

// The caller's prepare step may alter the plans and add records before they are distributed;
// inspect sees the filled plans. Both get objects that die before the return, so nothing from the
// trial may be kept by pointer.
template <class Prepare, class Inspect>
double ai2Manager::WhatIf(const myList<XCountry*>& disclosed, Prepare prepare,
                          Inspect inspect) const {
  myList<ai2Resource*> resources;
  GetAllResources(resources, disclosed);
  myList<ai2Plan*> trial;
  CreatePlans(trial);
  prepare(trial, resources);
  const double value = PreliminaryDistributeResources(trial, resources, {});
  inspect(trial);
  // The plans must still exist here, because their resource lists tell which records are held and
  // which are loose.
  FreeUnowned(resources, trial);
  delete_all_from_stlc(trial);
  return value;
}

int ai2Manager::DisclosureLimit() const {
  return pGameData->CanDiscloseMore();
}

void ai2Manager::GetCountriesToDisclose(myList<XCountry*>& out, bool carryShares) const {
  // The what-if runs below share their units' usability shares and the
  // values of single disclosures.
  struct KeepShares {
    const ai2Manager& manager;
    KeepShares(const ai2Manager& m, bool carry) : manager(m) {
      manager.bCarryShares = carry;
      manager.keptUsabilityShares.clear();
      manager.keptDisclosureValues.clear();
      manager.carriedShares.clear();
      manager.keptResourceShares.clear();
      manager.carriedResourceShares.clear();
      manager.bKeepUsabilityShares = true;
      // The limited tables are copied so that the later distribution can compare them with its own
      // and drop shares that no longer apply.
      if (manager.bCarryShares) {
        manager.carriedMyLimited = manager.pPrecalculator->myLimitedCountries;
        manager.carriedEnLimited = manager.pPrecalculator->enLimitedCountries;
      }
    }
    ~KeepShares() {
      manager.bKeepUsabilityShares = false;
      // The swaps must precede the clears below, or the shares meant for the next distribution
      // would be lost.
      if (manager.bCarryShares) {
        manager.carriedShares.swap(manager.keptUsabilityShares);
        manager.carriedResourceShares.swap(manager.keptResourceShares);
      }
      manager.bCarryShares = false;
      manager.keptUsabilityShares.clear();
      manager.keptResourceShares.clear();
      manager.keptDisclosureValues.clear();
    }
    KeepShares(const KeepShares&) = delete;
    KeepShares& operator=(const KeepShares&) = delete;
  } keep(*this, carryShares);
  // A negative limit is raised to 0 before the cast, which would otherwise turn it into a huge
  // unsigned number.
  const size_t limit = static_cast<size_t>(std::max(0, DisclosureLimit()));
  myList<XCountry*> safe, urgent, others;
  // The urgency run reads nothing the safety runs find, so it runs beside
  // them; without secret allies nobody is safe and it has nothing to split.
  bool allies = false;
  for (unsigned int id = 1; id <= 254 && !allies; ++id) {
    const XCountry* c = pGameData->GetCountry(id);
    allies = c && c->bDisabled != 1 && pGameData->IsHiddenAlly(c);
  }
  std::vector<std::pair<uint32_t, bool>> threatened;
  // The two tasks write separate results, and the share maps they both fill are locked where they
  // are used.
  ai2ParallelFor(allies ? 2 : 1, [&](size_t k) {
    if (k == 0)
      GetSafeCountriesForDisclosure(safe);
    else
      threatened = UrgencyRun();
  });
  SplitByUrgency(threatened, urgent, others, safe);
  size_t chosen = 0;
  while (!urgent.empty() && chosen < limit) {
    out.push_back(GetMostUsableCountryForDisclosure(urgent));
    ++chosen;
  }
  // The other countries get the slots left over: with a limit of 2, one urgent and three others,
  // the urgent one and the best other are chosen.
  while (!others.empty() && chosen < limit) {
    out.push_back(GetMostUsableCountryForDisclosure(others));
    ++chosen;
  }
}

void ai2Manager::GetSafeCountriesForDisclosure(myList<XCountry*>& safe) const {
  const COLOR own = pGameData->player->color;
  const bool guerrillaPhase = GetGamePhase(pGameData->game_phase) == AMP_GUERILLA;
  // Indexed directly by country id, 1 to 254; slot 0 is unused.
  bool unsafe[255];
  std::fill(std::begin(unsafe), std::end(unsafe), true);
  size_t candidates = 0;
  for (unsigned int id = 1; id <= 254; ++id) {
    const XCountry* c = pGameData->GetCountry(id);
    candidates += c && c->bDisabled != 1 && pGameData->IsHiddenAlly(c);
  }
  // Each round treats the allies already found safe as disclosed, since their money may make
  // further allies safe. It ends when a round finds nobody new or every candidate is safe, so
  // without candidates no trial is run.
  for (;;) {
    if (candidates <= safe.size()) break;
    bool found = false;
    const auto prepare = [&](myList<ai2Plan*>& trial, myList<ai2Resource*>& resources) {
      for (ai2Plan* p : trial) {
        const XCountry* t = p->GetCountry();
        if (!pGameData->IsHiddenAlly(t)) continue;
        // Allies from earlier rounds get the same timing arguments GetAllResources uses for
        // disclosed countries; those still being tested get 0 and -1 for the disclosure itself.
        const bool earlier = !unsafe[t->id];
        p->TargetWillBeDisclosed();
        myList<ai2Resource*> disclosure;
        AppendRecords(disclosure, t->am.amDisclosure, own, t, AMP_DISCLOSE, earlier ? 1 : 0,
                      earlier ? 0 : -1);
        // Disclosure money goes straight into the country's own plan, not into the shared pool, so
        // the distribution cannot hand it to another plan.
        for (ai2Resource* r : disclosure) p->Add(r);
        const long long R = t->am.amTotalRevenue;
        const long long V = t->am.amRevenueDoze;
        const bool total = pGameData->IsMyTotalControl(t) != 0;
        if (total)
          AppendRecords(resources, t->nBank + (guerrillaPhase ? std::min(R, V) : 0), own, t,
                        AMP_DEPLOYMENT, earlier ? 1 : 0, earlier ? 0 : -1);
        // Later revenue comes in slices of at most V: with R = 14 and V = 4, the three records are
        // worth 4, 4 and 2.
        if (total || t->isVirgin())
          for (int j = 1; j <= 3; ++j)
            AppendRecords(resources, std::min(V, R - j * V), own, t, AMP_DEPLOYMENT,
                          earlier ? j + 1 : 0, earlier ? j : -1);
      }
    };
    const auto inspect = [&](const myList<ai2Plan*>& trial) {
      for (const ai2Plan* p : trial) {
        const XCountry* t = p->GetCountry();
        if (!pGameData->IsHiddenAlly(t) || !unsafe[t->id]) continue;
        const double E = p->GetEstEnForces();
        const double M = p->GetEstMyForces();
        const double H = p->GetEstEnHolders();
        // With M = 10, E = 14 passes with H = 4 but fails with H = 6, as H is then above half of M
        // while E exceeds M. E = 10 with H = 12 passes; either one above 15 fails.
        if (E <= 1.5 * M && !(H > 0.5 * M && E > M) && H <= 1.5 * M) {
          safe.push_back(pGameData->GetCountry(static_cast<unsigned int>(t->id)));
          unsafe[t->id] = false;
          found = true;
          report("Country %d is Safe for Disclosure", static_cast<int>(t->id));
        }
      }
    };
    // The list passed as disclosed is the one inspect appends to; this works because WhatIf reads
    // it before inspect runs.
    WhatIf(safe, prepare, inspect);
    if (!found) break;
  }
  if (safe.size() < candidates) report("There are same Unsafe Countries for Disclosure");
}

// Does the run and the split in sequence; GetCountriesToDisclose calls the two halves itself to
// run the first in parallel.
void ai2Manager::GetCountriesForUrgentDisclosure(myList<XCountry*>& urgent,
                                                 myList<XCountry*>& others,
                                                 const myList<XCountry*>& safe) const {
  SplitByUrgency(UrgencyRun(), urgent, others, safe);
}

std::vector<std::pair<uint32_t, bool>> ai2Manager::UrgencyRun() const {
  std::vector<std::pair<uint32_t, bool>> threatened;
  const auto inspect = [&](const myList<ai2Plan*>& trial) {
    for (const ai2Plan* p : trial) {
      const XCountry* t = p->GetCountry();
      if (!pGameData->IsHiddenAlly(t)) continue;
      myList<XPOS> land;
      t->GetTerritoryFor(land, UA_LIGHT);
      double threat = 0.0;
      for (const XUnit* u : p->GetEnUnits()) {
        const ai2TurnTable& turns = pPrecalculator->GetTblTurnsToGet(u, false);
        // Validity is tested before the table is indexed. A unit counts once, however many hexes
        // it reaches.
        const bool reaches = std::any_of(land.begin(), land.end(), [&](const XPOS& h) {
          return turns.IsValid(h.x, h.y) && turns[h] <= 1.5;
        });
        if (reaches) threat += u->hp;
      }
      // Unthreatened allies are recorded too, since the split needs both kinds. With amGuerilla at
      // 6, reaching units of 4 and 3 hp make a threat, while exactly 6 does not.
      threatened.emplace_back(t->id, threat > t->am.amGuerilla);
    }
  };
  WhatIf(
      {}, [](myList<ai2Plan*>&, myList<ai2Resource*>&) {}, inspect);
  return threatened;
}

void ai2Manager::SplitByUrgency(const std::vector<std::pair<uint32_t, bool>>& threatened,
                                myList<XCountry*>& urgent, myList<XCountry*>& others,
                                const myList<XCountry*>& safe) const {
  std::set<uint32_t> safeIds;
  for (const XCountry* c : safe) safeIds.insert(c->id);
  for (const auto& [id, urgentOne] : threatened) {
    // An ally not found safe is dropped here even when threatened.
    if (!safeIds.contains(id)) continue;
    XCountry* country = pGameData->GetCountry(id);
    if (urgentOne) {
      urgent.push_back(country);
      report("Urgent Disclose of %d needed", static_cast<int>(id));
    } else {
      others.push_back(country);
    }
  }
}

XCountry* ai2Manager::GetMostUsableCountryForDisclosure(myList<XCountry*>& list) const {
  // One what-if run per country, in parallel (or its kept value); the first
  // best wins.
  const std::vector<XCountry*> countries(list.begin(), list.end());
  std::vector<double> value(countries.size());
  std::vector<size_t> runs;
  for (size_t k = 0; k < countries.size(); ++k) {
    // A value comes from disclosing that country alone, so it does not depend on earlier picks and
    // can be reused when the shrunken list is searched again.
    const auto kept = keptDisclosureValues.find(countries[k]->id);
    if (bKeepUsabilityShares && kept != keptDisclosureValues.end())
      value[k] = kept->second;
    else
      runs.push_back(k);
  }
  ai2ParallelFor(runs.size(), [&](size_t r) {
    const size_t k = runs[r];
    const myList<XCountry*> one{countries[k]};
    value[k] = WhatIf(
        one, [](myList<ai2Plan*>&, myList<ai2Resource*>&) {}, [](const myList<ai2Plan*>&) {});
  });
  // The map is filled after the parallel runs have finished, so they never write to it at the same
  // time.
  if (bKeepUsabilityShares)
    for (const size_t k : runs) keptDisclosureValues.emplace(countries[k]->id, value[k]);
  // Starting below zero lets a country worth 0 be chosen; an empty list gives null.
  double best = -1.0;
  XCountry* choice = nullptr;
  for (size_t k = 0; k < countries.size(); ++k)
    if (value[k] > best) {
      best = value[k];
      choice = countries[k];
    }
  // Removing the choice from the caller's list keeps the next call from picking it again.
  if (choice) std::erase_if(list, [&](const XCountry* c) { return c->id == choice->id; });
  return choice;
}

}  // namespace Windows
