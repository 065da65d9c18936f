// A plan of the first opponent's strategic manager. So far only the
// process-wide pointers through which plans reach the current opponent.
#pragma once

namespace Windows {

class XGameData;
class aiMyForces;
class aiEnForces;

class aiPlan {
 public:
  static XGameData* pData;
  // Set by the constructors of the own and the enemy forces.
  static aiMyForces* myForces;
  static aiEnForces* enForces;
};

}  // namespace Windows
