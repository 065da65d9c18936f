// A plan of the first opponent's strategic manager: the own groups working
// on one target country, and the process-wide pointers through which plans
// reach the current opponent.
#pragma once

#include "rules/data/helpers.h"

namespace Windows {

class XCountry;
class XGameData;
class aiMyForces;
class aiEnForces;
class aiMyGroup;

class aiPlan {
 public:
  // No groups; the target may be null.
  explicit aiPlan(const XCountry* target) : mTarget(target) {}
  // Releases every group.
  ~aiPlan();
  aiPlan(const aiPlan&) = delete;
  aiPlan& operator=(const aiPlan&) = delete;

  // The target's id; 0 without a target.
  int GetID() const;
  const XCountry* GetTarget() const { return mTarget; }
  const myList<aiMyGroup*>& GetGroups() const { return mGroups; }

  // Reports "! pMyGroup->GetPlan()" for a planned group; appends it and
  // makes this its plan; a real group's base becomes the country at its
  // centre; the group's target becomes the plan's.
  void Add(aiMyGroup* group);
  // Takes the group (by id) out; reports "0" when absent. Its turns become
  // 0.0; a real group's target and base become the country at its centre,
  // a virtual group's target is cleared.
  void Remove(aiMyGroup* group);
  // Every group leaves free and ready.
  void RemoveAllGroups();

  static XGameData* pData;
  // Set by the constructors of the own and the enemy forces.
  static aiMyForces* myForces;
  static aiEnForces* enForces;

 private:
  const XCountry* mTarget = nullptr;
  myList<aiMyGroup*> mGroups;
};

}  // namespace Windows
