// Own groups and forces of the first opponent.
#include "ai/aimyforces.h"

#include <cstdio>

#include "ai/aiplan.h"
#include "rules/units/unit.h"

namespace Windows {

// Ownership runs downward: the forces own their groups, and a group owns its aiMyUnit wrappers,
// whose pGroup points back to it. Destroying a group deletes its wrappers, while Remove only
// unlinks one and leaves it to the caller. The constructor of the forces publishes them through
// aiPlan::myForces.
int aiMyGroup::next_id = 0;
XGameData* aiMyGroup::pData = nullptr;
XGameData* aiMyForces::pData = nullptr;

namespace {

const char* TaskLabel(AI_TASK task) {
  // Indexed by the task's value, so the order must follow AI_TASK; TSK_ANY gives an empty label.
  static constexpr const char* kLabels[] = {"cmb", "inv", "prs", "avd", "mbl", "mov", "rdy"};
  return task >= TSK_COMBAT && task < TSK_ANY ? kLabels[task] : "";
}

}  // namespace

aiMyGroup::aiMyGroup(AI_TASK task, const XCountry* target, const XCountry* base)
    : mId(next_id++), mTask(task), mTarget(target), mBase(base) {
  report(" G%d : was created", mId);
}

aiMyGroup::~aiMyGroup() {
  report(" G%d : was erased", mId);
  for (aiMyUnit* u : mMembers) delete u;
}

void aiMyGroup::Add(XUnit* unit) { Add(new aiMyUnit(unit)); }

void aiMyGroup::Add(aiMyUnit* unit) {
  if (unit->GetGroup()) QN_assert_failed("! pUnit->GetGroup()", __FILE__, __LINE__);
  const int value = unit->GetValue();
  // The search passes transports whatever their value, and >= puts a newcomer behind its equals:
  // adding 5 to 8, 5, 3 gives 8, 5, 5, 3.
  auto at = mMembers.begin();
  while (at != mMembers.end() && ((*at)->GetKind() == UK_LTRN || (*at)->GetValue() >= value)) ++at;
  mMembers.insert(at, unit);
  unit->pGroup = this;
}

void aiMyGroup::Remove(aiMyUnit* unit) {
  for (auto it = mMembers.begin(); it != mMembers.end(); ++it) {
    // Matched by unit id, so a different wrapper of the same unit also finds the member.
    if ((*it)->GetID() == unit->GetID()) {
      (*it)->pGroup = nullptr;
      mMembers.erase(it);
      return;
    }
  }
}

void aiMyGroup::RemoveDead() {
  for (auto it = mMembers.begin(); it != mMembers.end();) {
    if ((*it)->GetHP() < 1) {
      delete *it;
      it = mMembers.erase(it);
    } else {
      ++it;
    }
  }
}

void aiMyGroup::SetTask(AI_TASK task) {
  if (mTask != TSK_MOBILE) mTask = task;
}

void aiMyGroup::ShowTask() const {
  char text[32];
  std::snprintf(text, sizeof text, " G%d:%s", mId, TaskLabel(mTask));
  for (aiMyUnit* u : mMembers) u->pUnit->ChangeThoughts(text, true);
}

aiMyForces::aiMyForces() { aiPlan::myForces = this; }

aiMyForces::~aiMyForces() {
  for (aiMyGroup* g : mGroups) delete g;
  // Newer forces may have replaced the pointer, and theirs must stay.
  if (aiPlan::myForces == this) aiPlan::myForces = nullptr;
}

aiMyGroup* aiMyForces::CreateGroup(AI_TASK task, const XCountry* target, const XCountry* base) {
  mGroups.push_back(new aiMyGroup(task, target, base));
  return mGroups.back();
}

void aiMyForces::RemoveDead() {
  // Members go first, so a group that loses its last one here is dropped in the same call.
  for (aiMyGroup* g : mGroups) g->RemoveDead();
  for (auto it = mGroups.begin(); it != mGroups.end();) {
    if ((*it)->IsDegenerate()) {
      delete *it;
      it = mGroups.erase(it);
    } else {
      ++it;
    }
  }
}

void aiMyForces::ShowTask() const {
  for (const aiMyGroup* g : mGroups) g->ShowTask();
}

}  // namespace Windows
