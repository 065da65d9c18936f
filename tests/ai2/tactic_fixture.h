// Fixture of the combat phase's tests: a plan game with a combat-phase
// object initialised on it and helpers that read what the phase issued.
#pragma once

#include <memory>
#include <vector>

#include "ai2/strategy/ai2manager.h"
#include "ai2/tactic/ai2tactic.h"
#include "plan_fixture.h"
#include "rules/game/command.h"
#include "rules/game/history.h"

namespace ai2test {

// Country 1 west, the target 2 in the middle, country 3 east, all plain
// land, ten rows.
inline Tools::MapDesc ThreeBands() {
  return GridMap(std::vector<std::string>(10, "............"),
                 std::vector<std::string>(10, "111122223333"));
}

struct CombatGame : PlanGame {
  explicit CombatGame(const Tools::MapDesc& map = ThreeBands()) : PlanGame(map) {
    if (Country(1)) HoldFor(*game, 1, Me());
    tactic.Initialize(game.get(), typer.get(), pre.get());
  }
  // A plan on the target with the given members, its tables built.
  ai2Plan& PlanWith(unsigned int target, const std::vector<XUnit*>& members) {
    plans.push_back(Plan(target));
    for (XUnit* u : members) plans.back()->Add(u);
    plans.back()->BuildTblsMPsToTarget();
    return *plans.back();
  }
  myList<ai2Plan*> PlanList() const {
    myList<ai2Plan*> list;
    for (const auto& p : plans) list.push_back(p.get());
    return list;
  }
  // The commands of this turn's history of the type, in order.
  std::vector<XBasicCmd*> Commands(COMMAND_TYPE type) const {
    std::vector<XBasicCmd*> out;
    for (XBasicCmd* c : game->turn_history->hlist)
      if (c->GetType() == type) out.push_back(c);
    return out;
  }

  std::vector<std::unique_ptr<ai2Plan>> plans;
  ai2Tactic tactic;
};

}  // namespace ai2test
