// Fixture of the land plans' and the manager's tests: three countries on a
// line, without money, with the tables a pass has before plans are made.
#pragma once

#include <memory>

#include "ai2/strategy/ai2plan.h"
#include "ai2/strategy/ai2resource.h"
#include "precalc_fixture.h"

namespace ai2test {

// Country 1 west, the target 2 in the middle, country 3 east.
inline Tools::MapDesc ThreeCountries() {
  return LineMap("............", "111122223333");
}

// A country with no money at all: nothing but what a case gives it counts.
inline void Poor(XCountry* c) {
  c->am = MONEY{};
  c->nBank = 0;
}

struct PlanGame : PrecalcGame {
  explicit PlanGame(const Tools::MapDesc& map = ThreeCountries()) : PrecalcGame(map) {
    for (unsigned int id = 1; id <= 3; ++id)
      if (XCountry* c = Country(id)) Poor(c);
  }
  // The precalculated tables a pass has before plans are made.
  void Precalculate() {
    pre->PrecalculateTargetsForCountries();
    pre->BuildTblsLimitedCountries({});
    pre->PrecalculateTurnsForCountries();
    pre->PrecalculateTurnsForUnits();
  }
  std::unique_ptr<ai2Plan> Plan(unsigned int id) {
    return std::make_unique<ai2Plan>(Country(id), game.get(), util.get(), typer.get(), pre.get());
  }
  // n money records of the colour in the country, turn 0.
  void Money(ai2Plan& plan, COLOR color, int n, unsigned int country = 2) {
    for (int i = 0; i < n; ++i)
      plan.Add(new ai2Resource{.color = color, .pCountry = Country(country), .nTurn = 0});
  }
  ai2MyVirtualUnit* Planned(AI_UNIT_KIND kind) {
    auto* v = new ai2MyVirtualUnit;
    v->kind = kind;
    v->pCountry = Country(1);
    return v;
  }
};

inline int Price(UNIT_TYPE t) {
  return XUnit::Get(t)->price;
}

}  // namespace ai2test
