// A plan of the first opponent's strategic manager: the own groups working
// on one target country.
#pragma once

#include "ai/core/aiplanlink.h"
#include "rules/data/helpers.h"

namespace Windows {

class XCountry;

class aiPlan : public aiPlanLink {
 public:
  // No groups; the target may be null.
  explicit aiPlan(const XCountry* target) : mTarget(target) {}
  // Releases every group.
  ~aiPlan() override;
  aiPlan(const aiPlan&) = delete;
  aiPlan& operator=(const aiPlan&) = delete;

  // The target's id; 0 without a target.
  int GetID() const override;
  const XCountry* GetTarget() const { return mTarget; }
  const myList<aiMyGroup*>& GetGroups() const { return mGroups; }

  // Reports "! pMyGroup->GetPlan()" for a planned group; appends it and
  // makes this its plan; a real group's base becomes the country at its
  // centre; the group's target becomes the plan's.
  void Add(aiMyGroup* group) override;
  // Takes the group (by id) out; reports "0" when absent. Its turns become
  // 0.0; a real group's target and base become the country at its centre,
  // a virtual group's target is cleared.
  void Remove(aiMyGroup* group) override;
  // Every group leaves free and ready.
  void RemoveAllGroups();

 private:
  const XCountry* mTarget = nullptr;
  myList<aiMyGroup*> mGroups;
};

}  // namespace Windows
