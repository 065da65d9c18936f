// Plans of the first opponent: group membership, and the plans' process-wide
// pointers.
#include "ai/plans/aiplan.h"

#include "ai/forces/aimyforces.h"
#include "rules/game/gamedata.h"
#include "rules/units/country.h"

namespace Windows {

XGameData* aiPlanLink::pData = nullptr;
aiMyForces* aiPlanLink::myForces = nullptr;
aiEnForces* aiPlanLink::enForces = nullptr;

namespace {

const XCountry* CountryAtCenter(const aiMyGroup* g) {
  return aiPlan::pData ? aiPlan::pData->GetCountry(g->GetCenter()) : nullptr;
}

}  // namespace

aiPlan::~aiPlan() {
  RemoveAllGroups();
}

int aiPlan::GetID() const {
  return mTarget ? mTarget->id : 0;
}

void aiPlan::Add(aiMyGroup* group) {
  if (group->GetPlan()) QN_assert_failed("! pMyGroup->GetPlan()", __FILE__, __LINE__);
  mGroups.push_back(group);
  group->SetPlan(this);
  const bool real = group->GetVirtualType() == VGT_NONE;
  if (real && !group->IsDegenerate()) group->SetBase(CountryAtCenter(group));
  group->SetTarget(mTarget);
  if (real)
    report("G%d was added to P%d", group->GetID(), GetID());
  else
    report("Support P%d by G%d(C%d)", GetID(), group->GetID(),
           group->GetBase() ? group->GetBase()->id : 0);
}

void aiPlan::Remove(aiMyGroup* group) {
  auto it = mGroups.begin();
  while (it != mGroups.end() && (*it)->GetID() != group->GetID()) ++it;
  if (it == mGroups.end()) {
    QN_assert_failed("0", __FILE__, __LINE__);
    return;
  }
  mGroups.erase(it);
  group->SetPlan(nullptr);
  group->SetTurnsToTarget(0.0);
  if (group->GetVirtualType() == VGT_NONE && !group->IsDegenerate()) {
    const XCountry* c = CountryAtCenter(group);
    group->SetTarget(c);
    group->SetBase(c);
  } else {
    group->SetTarget(nullptr);
  }
  report("G%d was removed from P%d", group->GetID(), GetID());
}

void aiPlan::RemoveAllGroups() {
  for (aiMyGroup* g : mGroups) {
    g->SetPlan(nullptr);
    g->SetTask(TSK_READY);
    if (!g->IsDegenerate()) {
      const XCountry* c = CountryAtCenter(g);
      g->SetTarget(c);
      g->SetBase(c);
    }
  }
  mGroups.clear();
}

}  // namespace Windows
