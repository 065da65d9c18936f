// The first opponent's strategic manager.
#include "ai/plans/aimanager.h"

#include "ai/core/aitypes.h"
#include "ai/forces/aienforces.h"
#include "ai/forces/aimyforces.h"
#include "rules/board/country.h"
#include "rules/game/gamedata.h"

namespace Windows {

// Carries a side's plans from turn to turn: drops those whose bases fail or whose target is won,
// regroups the enemy, rebuilds the plan list and turns it into display orders. Manage ties these
// steps together. They share mPlans, which owns its plans, and the two forces objects, which are
// borrowed and checked for null before use. Deleting plans and moving groups changes who faces
// whom, so UpdateEnemies runs again after such steps, and enemy group pointers must not be kept
// across it.
aiManager::aiManager(XGameData* game, aiMyForces* mine, aiEnForces* enemies,
                     const aiScripter* scripter)
    : pGameData(game),
      pMyForces(mine),
      pEnForces(enemies),
      mAviation(new aiPlan(PLN_AVIATION, nullptr)),
      pScripter(scripter) {}

aiManager::~aiManager() {
  // Units killed since the last turn are gone: the groups are only detached.
  mAviation->DetachAllGroups();
  delete mAviation;
  for (aiPlan* p : mPlans) {
    p->DetachAllGroups();
    delete p;
  }
}

template <class Pred>
void aiManager::DeletePlansIf(Pred pred) {
  // erase returns the next position, so the iterator steps on only when the plan stays. The
  // predicate therefore sees each plan exactly once, which Manage needs because its predicate also
  // changes the plan.
  for (auto it = mPlans.begin(); it != mPlans.end();) {
    if (pred(*it)) {
      delete *it;
      it = mPlans.erase(it);
    } else {
      ++it;
    }
  }
}

void aiManager::Manage() {
  mDisclosures = 0;
  // Test and update share one pass: a plan with failed bases is deleted without UpdateBases being
  // called on it.
  DeletePlansIf([](aiPlan* p) {
    if (!p->AreBasesOK()) return true;
    p->UpdateBases();
    return false;
  });
  UpdateEnemies();
  if (pMyForces) pMyForces->UpdateTask();
  UpdatePlans();
  // Completion is judged on plans just updated against the regrouped enemy. The deletions here
  // make the next UpdateEnemies necessary before rebuilding.
  ClearFinishedPlans();
  UpdateEnemies();
  RebuildPlans();
  UpdateEnemies();
  // RebuildPlans has handed groups around, so tasks and plans are updated a second time. Groups
  // still without a plan are dealt with last.
  if (pMyForces) pMyForces->UpdateTask();
  UpdatePlans();
  ControlWildGroups();
}

aiPlan* aiManager::CreatePlan(AI_PLAN type, const XCountry* target) {
  mPlans.push_back(new aiPlan(type, target));
  return mPlans.back();
}

aiPlan* aiManager::GetPlanForCountry(const XCountry* country) const {
  // Countries are matched by id, not by pointer, and plans without a target are passed over. The
  // country itself must not be null.
  for (aiPlan* p : mPlans)
    if (p->GetTarget() && p->GetTarget()->id == country->id) return p;
  return nullptr;
}

void aiManager::GenerateNewPlans() {
  if (!pGameData || !pGameData->player) return;
  const COLOR side = pGameData->player->color;
  // On turn 0 of a deathmatch the priority test below is bypassed, so a country that passes the
  // other filters gets a plan even at priority 0.
  const bool everyCountry =
      (pGameData->game_type & GT_DEATHMATCH) != 0 && pGameData->GetTurnNumber() == 0;
  for (unsigned id = 1; id < XCountryList::SLOTS; ++id) {
    const XCountry* c = pGameData->GetCountry(id);
    if (!c || c->bDisabled) continue;
    // Keeps it to one plan per target and lets RebuildPlans call this method twice.
    if (GetPlanForCountry(c)) continue;
    if (pGameData->IsHiddenAlly(c) && c->isVirgin()) continue;
    // Total control alone does not rule a country out: it still gets a plan while guerrillas must
    // be set up there.
    if (pGameData->IsMyTotalControl(c) && !c->isMustSetupGuerilla(side)) continue;
    if (c->am.amGuerilla > 0 && pScripter && pScripter->IsInvasionInGuerilledCountryAllowed(id))
      continue;
    if (!everyCountry && GetPriorityOfFuturePlan(pGameData, c) <= 0.0) continue;
    CreatePlan(PLN_OFFENSIVE, c);
  }
}

void aiManager::RebuildPlans() {
  GenerateNewPlans();
  LeaveHolders();
  UpdateEnemies();
  // Holders are chosen before the plans are stripped, and the support passes below then hand the
  // freed groups out again.
  for (aiPlan* p : mPlans) p->RemoveAlmostAllGroups();
  ShowStatusQuo();
  TakeCareForAlmostMyCountries();
  CoverBases();
  report("Limited Support of Normal Plans");
  SupportPlans(true, false);
  // Plans the first pass left without groups go, so the second limited pass divides the groups
  // among the survivors only.
  RemoveDegeneratePlans();
  UpdateEnemies();
  report("2-nd Limited Support of Normal Plans");
  SupportPlans(true, false);
  RemoveDegeneratePlans();
  UpdateEnemies();
  report("Support of Aviation");
  SupportAviation();
  // Countries whose plans were just removed as degenerate can get a new one here, in time for the
  // wider passes.
  GenerateNewPlans();
  UpdateEnemies();
  report("Limited Support of All Plans");
  SupportPlans(true, true);
  report("Unlimited Support of Normal Plans");
  SupportPlans(false, true);
  if (pMyForces) pMyForces->RemoveDegenerateGroups();
  RemoveDegeneratePlans();
  UpdateEnemies();
  AllocateSurplus();
}

void aiManager::UpdatePlans() {
  for (aiPlan* p : mPlans) p->Update();
}

void aiManager::ClearFinishedPlans() {
  DeletePlansIf([](const aiPlan* p) { return p->IsCompleted(); });
}

void aiManager::RemoveDegeneratePlans() {
  DeletePlansIf([](const aiPlan* p) { return p->IsDegenerate(); });
}

void aiManager::UpdateEnemies() {
  if (!pGameData || !pEnForces) return;
  // Own groups and plans forget enemy groups the regrouping may free.
  for (aiPlan* p : mPlans) p->UpdateEnemies({});
  if (pMyForces)
    for (aiMyGroup* g : pMyForces->GetGroups()) {
      g->ClearEnemies();
      if (g->GetVictim() && !g->GetVictim()->IsAlive()) g->UpdateVictim();
    }
  myList<XUnit*> units;
  pGameData->GetEnUnits(units);
  pEnForces->UpdateGroups(this, units);
  if (pMyForces)
    for (aiMyGroup* g : pMyForces->GetGroups()) g->ClearEnemies();
  for (aiEnGroup* g : pEnForces->GetGroups()) {
    // Each enemy group starts over as a defender without opponents or target, so no mark from the
    // previous regrouping lingers when the grouper marks them below.
    g->SetKind(EGT_DEFENDER);
    g->ClearOpponents();
    g->SetTarget(nullptr);
  }
  aiGrouper grouper(pMyForces, pEnForces, pGameData, this);
  grouper.MarkActiveAndSaboteurGroups();
  grouper.MarkBorderGroups();
  grouper.MarkCombatGroups();
  grouper.MarkInvaderGroups();
  pEnForces->UpdateUnits();
  RefreshEnemies();
}

void aiManager::RefreshEnemies() {
  if (pMyForces)
    for (aiMyGroup* g : pMyForces->GetGroups()) g->UpdateVictim();
  if (!pEnForces) return;
  for (aiPlan* p : mPlans) {
    myList<aiEnGroup*> list;
    pEnForces->GetGroups(list, p->GetTarget(), nullptr);
    p->UpdateEnemies(list);
  }
}

void aiManager::JoinGroups(bool strict) {
  if (!pGameData || !pGameData->player) return;
  static myTable<bool> tblIsProhibited;
  pGameData->BuildSoftProhibitedTbl(tblIsProhibited, pGameData->player->color);
  for (aiPlan* p : mPlans) p->JoinGroups(tblIsProhibited, nullptr, strict);
}

void aiManager::ShowStatusQuo() const {
  report("Status Quo");
  for (const aiPlan* p : mPlans) p->ShowStatusQuo();
}

void aiManager::ShowPlans(myList<COMMAND_DATA*>& orders) const {
  for (const aiPlan* p : mPlans) {
    // The orders are allocated here and not deleted here; they pass to whoever holds the list.
    auto* cd = new COMMAND_DATA;
    p->Show(*cd);
    orders.push_back(cd);
  }
  if (!pGameData || !pGameData->country_list) return;
  myList<XCountry*> countries;
  pGameData->country_list->GetCountries(countries);
  for (const XCountry* c : countries) {
    if (GetPlanForCountry(c)) continue;
    auto* cd = new COMMAND_DATA;
    cd->code = 164;
    cd->id = XCountryList::GetCityID(c);
    cd->id2 = 1;
    cd->amount = 1.0f;
    orders.push_back(cd);
  }
}

}  // namespace Windows
