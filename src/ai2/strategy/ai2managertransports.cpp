// The manager's distribution of the side's empty transports to the plans, by
// regret.
#include <vector>

#include "ai2/strategy/ai2manager.h"
#include "ai2/strategy/ai2plan.h"
#include "rules/game/gamedata.h"
#include "rules/units/unit.h"
#include "rules/units/unitlist.h"

namespace Windows {

void ai2Manager::DistributeTransports() {
  myList<XUnit*> mine;
  pGameData->all_units->GetUnits(mine, pGameData->player->color);
  std::vector<XUnit*> transports;
  for (XUnit* u : mine)
    if (u->m_info->slots > 0 && u->GetLoadedUnitCount() == 0) transports.push_back(u);
  const std::vector<ai2Plan*> list(plans.begin(), plans.end());
  const size_t T = transports.size();
  const size_t P = list.size();
  std::vector<double> U(T * P, 0.0);
  std::vector<char> assigned(T, 0);

  for (size_t j = 0; j < P; ++j) {
    ai2Plan& plan = *list[j];
    for (size_t i = 0; i < T; ++i)
      U[i * P + j] = plan.GetTransportAcceptance() ? plan.GetMyTransportUsability(transports[i]) : 0.0;
    // The plan's own transports (members with passengers) are registered
    // after its row.
    const myList<XUnit*> members(plan.GetMyUnits());
    for (XUnit* m : members)
      if (m->m_info->slots > 0) plan.UpdateGuaranteedAbsUsabilityForBestPassangers(m);
  }

  for (;;) {
    double bestRegret = 0.0;
    size_t chosen = T, chosenPlan = 0;
    for (size_t i = 0; i < T; ++i) {
      if (assigned[i]) continue;
      double best = 0.0, second = 0.0;
      size_t at = 0;
      for (size_t j = 0; j < P; ++j) {
        const double v = U[i * P + j];
        if (v > best) {
          second = best;
          best = v;
          at = j;
        } else if (v > second) {
          second = v;
        }
      }
      if (best - second > bestRegret) {
        bestRegret = best - second;
        chosen = i;
        chosenPlan = at;
      }
    }
    if (chosen == T) break;
    ai2Plan& plan = *list[chosenPlan];
    plan.Add(transports[chosen]);
    plan.UpdateGuaranteedAbsUsabilityForBestPassangers(transports[chosen]);
    assigned[chosen] = 1;
    for (size_t i = 0; i < T; ++i)
      U[i * P + chosenPlan] = assigned[i] ? 0.0 : plan.GetMyTransportUsability(transports[i]);
  }

  if (P > 0)
    for (size_t i = 0; i < T; ++i)
      if (!assigned[i]) list[0]->Add(transports[i]);
}

}  // namespace Windows
