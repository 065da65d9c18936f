// The first opponent's strategic manager: its plans against countries and
// the groups that serve them. The turn calls these steps in a fixed order;
// the plans fill them, until then each leaves the forces as they are.
#pragma once

#include "rules/data/helpers.h"
#include "rules/units/seams.h"

namespace Windows {

class XGameData;
class aiEnForces;
class aiMyForces;
class aiScripter;

class aiManager {
 public:
  // None of the parts is owned.
  aiManager(XGameData* game, aiMyForces* mine, aiEnForces* enemies, const aiScripter* scripter)
      : pGameData(game), pMyForces(mine), pEnForces(enemies), pScripter(scripter) {}

  void Manage() {}
  void UpdateEnemies() {}
  void RefreshEnemies() {}
  void JoinGroups(bool all) {}
  void ShowStatusQuo() const {}
  // Appends the display orders that draw the plans.
  void ShowPlans(myList<COMMAND_DATA*>& orders) const {}

 private:
  XGameData* pGameData = nullptr;
  aiMyForces* pMyForces = nullptr;
  aiEnForces* pEnForces = nullptr;
  const aiScripter* pScripter = nullptr;
};

}  // namespace Windows
