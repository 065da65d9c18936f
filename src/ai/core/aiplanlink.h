// The side of a plan that groups and forces reach, kept apart from the plan so
// that groups and plans need not include each other.
#pragma once

namespace Windows {

class XGameData;
class aiEnForces;
class aiMyForces;
class aiMyGroup;

// What the groups see of the plan they serve, and the process-wide pointers
// through which plans reach the current opponent. The plan derives from it.
class aiPlanLink {
 public:
  virtual ~aiPlanLink() = default;
  // The plan's id.
  virtual int GetID() const = 0;
  // Takes the group in and makes this its plan.
  virtual void Add(aiMyGroup* group) = 0;
  // Takes the group (by id) out and clears its plan.
  virtual void Remove(aiMyGroup* group) = 0;

  static XGameData* pData;
  // Set by the constructors of the own and the enemy forces.
  static aiMyForces* myForces;
  static aiEnForces* enForces;
};

}  // namespace Windows
