// The plans' process-wide pointers to the current opponent.
#include "ai/aiplan.h"

namespace Windows {

XGameData* aiPlan::pData = nullptr;
aiMyForces* aiPlan::myForces = nullptr;
aiEnForces* aiPlan::enForces = nullptr;

}  // namespace Windows
