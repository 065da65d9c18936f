// The sides of a plan and of the plans' manager that groups and forces reach,
// kept apart from the plans so that forces and plans need not include each
// other.
#pragma once

#include "rules/data/helpers.h"

namespace Windows {

class XCountry;
class XGameData;
class aiEnForces;
class aiMyForces;
class aiMyGroup;
class aiMyUnit;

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
  // The hexes from which the unit, within `turns`, can fire on the plan's
  // goal (aiPlan::BuildToTbl).
  virtual void BuildToTbl(myTable<bool>& out, const aiMyUnit* unit, int turns, bool ring,
                          const myTable<bool>& prohibited,
                          const myTable<bool>& reachProhibited) const = 0;

  static XGameData* pData;
  // Set by the constructors of the own and the enemy forces.
  static aiMyForces* myForces;
  static aiEnForces* enForces;
};

// What the marking of the enemy groups sees of the plans' manager. The
// manager derives from it.
class aiManagerLink {
 public:
  virtual ~aiManagerLink() = default;
  // The first plan whose target has the country's id; null when none.
  virtual aiPlanLink* GetPlanForCountry(const XCountry* country) const = 0;
};

// BuildToTbl of the plan behind the link; without a plan, or without a game
// and its map, the table is sized to the map and left clear.
void BuildToTblOf(const aiPlanLink* plan, myTable<bool>& out, const aiMyUnit* unit, int turns,
                  bool ring, const myTable<bool>& prohibited, const myTable<bool>& reachProhibited);

}  // namespace Windows
