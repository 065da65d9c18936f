// Enemy groups and forces of the first opponent.
#include "ai/forces/aienforces.h"

#include <cstdio>

#include "ai/core/aiplanlink.h"
#include "rules/units/unit.h"

namespace Windows {

int aiEnGroup::next_id = 0;
XGameData* aiEnGroup::pData = nullptr;
XGameData* aiEnForces::pData = nullptr;

aiEnGroup::aiEnGroup(AI_ENGROUP_TYPE kind, XCountry* target, XCountry* home)
    : mId(next_id++), mKind(kind), mTarget(target), mHome(home) {}

aiEnGroup::~aiEnGroup() {
  for (aiEnUnit* u : mMembers) delete u;
}

aiEnUnit* aiEnGroup::Add(XUnit* unit) {
  auto* wrapper = new aiEnUnit(unit);
  const int value = wrapper->GetValue();
  auto at = mMembers.begin();
  while (at != mMembers.end() && (*at)->GetValue() >= value) ++at;
  mMembers.insert(at, wrapper);
  wrapper->pGroup = this;
  return wrapper;
}

int aiEnGroup::GetValue() const {
  int sum = 0;
  for (const aiEnUnit* u : mMembers) sum += u->GetValue();
  return sum;
}

void aiEnGroup::RemoveDead() {
  for (auto it = mMembers.begin(); it != mMembers.end();) {
    if ((*it)->IsDead()) {
      delete *it;
      it = mMembers.erase(it);
    } else {
      ++it;
    }
  }
  if (mMembers.empty()) mAlive = 0;
}

void aiEnGroup::ShowTask() const {
  static constexpr const char* kLabels[] = {"inv", "cmb", "act", "sbt", "trg", "brd", "dfn"};
  char text[32];
  std::snprintf(text, sizeof text, " G%d:%s", mId,
                mKind >= EGT_INVADER && mKind <= EGT_DEFENDER ? kLabels[mKind] : "");
  for (aiEnUnit* u : mMembers) u->pUnit->ChangeThoughts(text, true);
}

aiEnForces::aiEnForces() {
  aiPlanLink::enForces = this;
}

aiEnForces::~aiEnForces() {
  for (aiEnGroup* g : mGroups) delete g;
  for (aiEnGroup* g : mDropped) delete g;
  if (aiPlanLink::enForces == this) aiPlanLink::enForces = nullptr;
}

aiEnGroup* aiEnForces::CreateGroup(AI_ENGROUP_TYPE kind, XCountry* home, XCountry* target) {
  mGroups.push_back(new aiEnGroup(kind, target, home));
  return mGroups.back();
}

void aiEnForces::RemoveDead() {
  for (auto it = mGroups.begin(); it != mGroups.end();) {
    (*it)->RemoveDead();
    if (!(*it)->IsAlive()) {
      mDropped.push_back(*it);
      it = mGroups.erase(it);
    } else {
      ++it;
    }
  }
}

void aiEnForces::ShowTask() const {
  for (const aiEnGroup* g : mGroups) g->ShowTask();
}

void aiEnForces::FlushFireRangeBuffers() {
  for (aiEnGroup* g : mGroups)
    for (aiEnUnit* u : g->GetMembers()) u->FlushFireRangeBuffer();
}

}  // namespace Windows
