// The plans' process-wide pointers and the goal table reached through a plan's
// link.
#include "ai/core/aiplanlink.h"

#include "rules/game/gamedata.h"

namespace Windows {

XGameData* aiPlanLink::pData = nullptr;
aiMyForces* aiPlanLink::myForces = nullptr;
aiEnForces* aiPlanLink::enForces = nullptr;

void BuildToTblOf(const aiPlanLink* plan, myTable<bool>& out, const aiMyUnit* unit, int turns,
                  bool ring, const myTable<bool>& prohibited,
                  const myTable<bool>& reachProhibited) {
  if (plan && aiPlanLink::pData && aiPlanLink::pData->logic_map) {
    plan->BuildToTbl(out, unit, turns, ring, prohibited, reachProhibited);
    return;
  }
  out.resize(prohibited.GetWidth(), prohibited.GetHeight());
  out.fill(false);
}

}  // namespace Windows
