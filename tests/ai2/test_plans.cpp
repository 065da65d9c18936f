// The land plan: construction, priorities, force estimates and support need,
// efficiency and usability, and the movement tables to the target.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ai2/strategy/ai2plan.h"
#include "ai2/strategy/ai2resource.h"
#include "plan_fixture.h"

namespace ai2test {
namespace {

class Ai2PlansObject : public Ai2PrecalcTest {};
class Ai2PlansEfficiency : public Ai2PrecalcTest {};

// ---- Object, estimates --------------------------------------------------------------

TEST_F(Ai2PlansObject, EstimatesFollowMembers) {
  PlanGame g;
  g.Precalculate();
  auto plan = g.Plan(2);
  EXPECT_EQ(plan->GetID(), 2u);
  EXPECT_DOUBLE_EQ(plan->GetEstMyForces(), 0.0001);
  EXPECT_DOUBLE_EQ(plan->GetEstEnForces(), 0.0001);
  EXPECT_TRUE(plan->IsDegenerative());

  XUnit* myTank = Tools::PlaceUnit(*g.game, U_TANK_A, Hex(1));
  XUnit* myBot = Tools::PlaceUnit(*g.game, U_LBOT_A, Hex(2));
  XUnit* enTank = Tools::PlaceUnit(*g.game, U_TANK, Hex(10));
  ASSERT_TRUE(myTank && myBot && enTank);
  plan->Add(myTank);
  plan->Add(myBot);
  plan->Add(enTank);
  plan->Add(g.Planned(UK_TANK));
  plan->Add(g.Planned(UK_MORTAR));
  g.Money(*plan, g.Me(), 3);
  g.Money(*plan, g.Enemy(), 2);
  EXPECT_FALSE(plan->IsDegenerative());
  EXPECT_EQ(plan->GetMyUnits(), (myList<XUnit*>{myTank, myBot}));
  EXPECT_EQ(plan->GetEnUnits(), myList<XUnit*>{enTank});

  const double tank = Price(U_TANK_A) + g.typer->GetValue(UK_TANK);
  EXPECT_DOUBLE_EQ(plan->GetEstMyForces(),
                   0.0001 + tank + Price(U_LBOT_A) + g.typer->GetValue(UK_MORTAR) + 3.0);
  EXPECT_DOUBLE_EQ(plan->GetEstEnForces(), 0.0001 + Price(U_TANK) + 2.0);
  // By kind: neither money nor other kinds.
  EXPECT_DOUBLE_EQ(plan->GetEstMyForces(UK_TANK), 0.0001 + tank);
  EXPECT_DOUBLE_EQ(plan->GetEstMyForces(UK_ARTILLERY), 0.0001);
  EXPECT_EQ(Asserts(), 0);
  // The plan deletes its money and planned units (the leak check sees it).
}

TEST_F(Ai2PlansObject, HoldersBalanceAndWeight) {
  PlanGame g;
  XCountry* two = g.Country(2);
  two->colAttackedBy = g.Me();
  two->colCapitalColor = g.Enemy();
  two->am.amGuerilla = 2;
  XUnit* holder = Tools::PlaceUnit(*g.game, U_TANK, Hex(5));
  XUnit* mine = Tools::PlaceUnit(*g.game, U_LBOT_A, Hex(6));
  ASSERT_TRUE(holder && mine);
  g.Precalculate();
  ASSERT_EQ(g.pre->GetEnHolders(two), myList<XUnit*>{holder});
  ASSERT_EQ(g.pre->GetMyHolders(two), myList<XUnit*>{mine});
  auto plan = g.Plan(2);
  EXPECT_DOUBLE_EQ(plan->GetEstEnHolders(), 0.0001 + Price(U_TANK) + 1.3 * 2 + 1.0);
  EXPECT_DOUBLE_EQ(plan->GetEstMyHolders(), 0.0001 + Price(U_LBOT_A));
  // The enemy must set up two light bots' worth of guerrillas.
  const int e = 1 + holder->hp + g.typer->GetHP(UK_LBOT) * 2;
  const int m = 1 + mine->hp;
  EXPECT_DOUBLE_EQ(plan->GetHoldBalance(), GetMTransform(static_cast<double>(m) / e));
  EXPECT_DOUBLE_EQ(plan->GetTargetWeight(), plan->GetHoldBalance());

  // Total control fixes the weight, whoever holds the target.
  struct Case {
    COLOR holder;
    double weight;
  };
  for (const Case& c :
       {Case{.holder = g.Me(), .weight = 0.75}, Case{.holder = g.Enemy(), .weight = 0.25}}) {
    PlanGame h;
    HoldFor(*h.game, 2, c.holder);
    h.Precalculate();
    EXPECT_DOUBLE_EQ(h.Plan(2)->GetTargetWeight(), c.weight) << c.holder;
  }
}

// ---- Priorities ---------------------------------------------------------------------

TEST_F(Ai2PlansObject, Priorities) {
  struct Case {
    std::string name;
    std::function<void(PlanGame&, XCountry*)> setUp;
    double my;  // negative: computed from the secret-ally estimate below
    double en;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {.name = "virgin neutral",
       .setUp = [](PlanGame&, XCountry* c) {
         c->am.amContribution = 10;
         c->am.amTotalRevenue = 20;
         c->am.amGuerilla = 4;
       },
       .my = -1.0,
       .en = 20.0 - 8.0},
      {.name = "disclosed, attacked",
       .setUp = [](PlanGame& g, XCountry* c) {
         c->colSecretAlly = g.Enemy();
         c->bDisclosed = 1;
         c->colAttackedBy = g.Me();
         c->colCapitalColor = COLOR_NONE;
         c->am.amContribution = 10;
         c->am.amTotalRevenue = 20;
         c->am.amGuerilla = 4;
       },
       .my = 15.0 + 20.0,
       .en = 15.0 + 20.0},
      {.name = "total control",
       .setUp = [](PlanGame& g, XCountry* c) {
         HoldFor(*g.game, 2, g.Me());
         c->am.amTotalRevenue = 20;
       },
       .my = 30.0,
       .en = 30.0},
      {.name = "worthless", .setUp = [](PlanGame&, XCountry*) {}, .my = 1.0, .en = 1.0},
      {.name = "victory country",
       .setUp = [](PlanGame& g, XCountry* c) {
         g.game->opponent->victory_list.push_back(2);
         c->colAttackedBy = g.Me();
         c->am.amTotalRevenue = 5;
       },
       .my = 15.0,
       .en = 15.0},
      {.name = "hidden ally of mine",
       .setUp = [](PlanGame& g, XCountry* c) {
         c->colSecretAlly = g.Me();
         g.game->player->victory_list.push_back(2);
       },
       .my = 1e-11,
       .en = 15.0},
  };
  // clang-format on
  for (const Case& c : cases) {
    PlanGame g;
    XCountry* two = g.Country(2);
    c.setUp(g, two);
    g.Precalculate();
    auto plan = g.Plan(2);
    double my = c.my;
    if (my < 0) {
      const double p = g.util->GetProbabilityToBeEnSecretAlly(two);
      my = std::max(1.0, 20.0 - (2.0 - p) * 4.0 + p * 15.0);
    }
    EXPECT_DOUBLE_EQ(plan->GetMyPriority(), my) << c.name;
    EXPECT_DOUBLE_EQ(plan->GetEnPriority(), c.en) << c.name;
    EXPECT_DOUBLE_EQ(plan->GetPriority(g.Me()), my) << c.name;
    EXPECT_DOUBLE_EQ(plan->GetPriority(g.Enemy()), c.en) << c.name;
  }
}

TEST_F(Ai2PlansObject, TargetWillBeDisclosed) {
  PlanGame g;
  XCountry* two = g.Country(2);
  two->colSecretAlly = g.Me();
  two->am.amContribution = 10;
  two->am.amTotalRevenue = 20;
  g.Precalculate();
  auto plan = g.Plan(2);
  EXPECT_DOUBLE_EQ(plan->GetMyPriority(), 1e-11);
  const double p = g.util->GetProbabilityToBeEnSecretAlly(two);
  EXPECT_DOUBLE_EQ(plan->CalculateMyPriority(true), 15.0 + 20.0 + p * 15.0);
  plan->TargetWillBeDisclosed();
  EXPECT_DOUBLE_EQ(plan->GetMyPriority(), 15.0 + 20.0 + p * 15.0);
  EXPECT_DOUBLE_EQ(plan->GetEnPriority(), 15.0 + 20.0);
  EXPECT_DOUBLE_EQ(plan->GetTargetWeight(), 0.75);
}

// ---- Support need -------------------------------------------------------------------

TEST_F(Ai2PlansObject, SupportNeedCurve) {
  // An attacked target under mixed control: the enemy brings 100 units of
  // money, I bring the given number. lo = 1 + 1/3.5, hi = lo + 0.5.
  struct Case {
    int mine;
    double need;
  };
  const double lo = 1.0 + 1.0 / 3.5;
  for (const Case& c : {Case{.mine = 129, .need = 1.0}, Case{.mine = 179, .need = 0.3},
                        Case{.mine = 357, .need = 0.15}, Case{.mine = 50, .need = 2.0 - 0.5 / lo},
                        Case{.mine = 150, .need = 1.0 - 0.7 * (1.5 - lo) / 0.5}}) {
    PlanGame g;
    g.Country(2)->colAttackedBy = g.Enemy();
    g.Precalculate();
    auto plan = g.Plan(2);
    g.Money(*plan, g.Enemy(), 100);
    g.Money(*plan, g.Me(), c.mine);
    EXPECT_NEAR(plan->GetMySupportNeed(), c.need, 0.01) << c.mine;
    EXPECT_DOUBLE_EQ(plan->GetSupportNeed(g.Me()), plan->GetMySupportNeed());
    // The enemy's view of the same forces, from its side of the curve.
    const double r = 100.0001 / (c.mine + 0.0001);
    const double k = 1.0 / (0.03 * (c.mine + 0.0001) + 0.5);
    const double expected = r < k + 1.0   ? 2.0 - r / (k + 1.0)
                            : r < k + 1.5 ? 1.0 - 0.7 * (r - k - 1.0) / 0.5
                                          : 0.3 * (k + 1.5) / r;
    EXPECT_NEAR(plan->GetEnSupportNeed(), expected, 1e-9) << c.mine;
    EXPECT_DOUBLE_EQ(plan->GetSupportNeed(g.Enemy()), plan->GetEnSupportNeed());
  }
}

TEST_F(Ai2PlansObject, SupportNeedEdges) {
  // My total control: lo 1.0, hi 1.01; r = 201/200 gives 0.65.
  {
    PlanGame g;
    HoldFor(*g.game, 2, g.Me());
    g.Precalculate();
    auto plan = g.Plan(2);
    g.Money(*plan, g.Enemy(), 200);
    g.Money(*plan, g.Me(), 201);
    EXPECT_NEAR(plan->GetMySupportNeed(), 0.65, 1e-4);
  }
  // No enemy strength and no guerrillas to split: nothing needed.
  {
    PlanGame g;
    g.Country(2)->colAttackedBy = g.Enemy();
    g.Precalculate();
    auto plan = g.Plan(2);
    g.Money(*plan, g.Me(), 5);
    EXPECT_EQ(plan->GetMySupportNeed(), 0.0);
    // The enemy, with nothing against my 5 under mixed control, needs up to 2.
    EXPECT_NEAR(plan->GetEnSupportNeed(), 2.0, 1e-3);
  }
  // A never-attacked neutral with nothing on it: at x = 1 its guerrillas are
  // split half and half, so g = 4 lifts both sides to 2 and g = 1 to 0.5.
  struct Case {
    int g;
    COLOR ally;
    double my, en;
  };
  for (const Case& c : {Case{.g = 4, .ally = COLOR_NONE, .my = 1.0, .en = 1.0},
                        Case{.g = 1, .ally = COLOR_NONE, .my = 0.0, .en = 0.0},
                        Case{.g = 4, .ally = RED, .my = 0.0, .en = 1.0}}) {
    PlanGame g;
    g.Country(2)->am.amGuerilla = c.g;
    g.Country(2)->colSecretAlly = c.ally;
    g.Precalculate();
    auto plan = g.Plan(2);
    const std::string label = std::to_string(c.g) + " ally " + std::to_string(c.ally);
    EXPECT_EQ(plan->GetMySupportNeed(), c.my) << label;
    // An ally of mine adds its guerrillas to my holders, not to the sums.
    EXPECT_EQ(plan->GetEnSupportNeed(), c.en) << label;
  }
}

// ---- Efficiency and usability -------------------------------------------------------

ai2TurnTable Uniform(const PlanGame& g, double t) {
  myTable<double> out(g.game->logic_map->GetWidth(), g.game->logic_map->GetHeight());
  out.fill(t);
  return ai2TurnTable(out);
}

TEST_F(Ai2PlansEfficiency, ProbabilityOfTransporting) {
  struct Case {
    double x, p;
  };
  for (const Case& c :
       {Case{.x = 0.0, .p = 0.0}, Case{.x = 0.5, .p = 0.25}, Case{.x = 0.999, .p = 0.4995},
        Case{.x = 1.0, .p = 0.0}, Case{.x = 7.0, .p = 0.0}})
    EXPECT_DOUBLE_EQ(GetProbabilityOfTransporting(c.x), c.p) << c.x;
  EXPECT_DOUBLE_EQ(dTransK, 0.4);
}

TEST_F(Ai2PlansEfficiency, WeightOfTheTwoLists) {
  // Untouched target, hold balance 0.5: the enemy has only list 2.
  {
    PlanGame g;
    g.Precalculate();
    auto plan = g.Plan(2);
    ASSERT_DOUBLE_EQ(plan->GetTargetWeight(), 0.5);
    ASSERT_TRUE(plan->Get1LstTo(UK_TANK, false).empty());
    EXPECT_DOUBLE_EQ(plan->GetEfficiencyOf(UK_TANK, false, Uniform(g, 2.0)),
                     0.5 * _GetEfficiency(2.0));
    // A table that covers nothing reaches nothing.
    EXPECT_EQ(plan->GetEfficiencyOf(UK_TANK, false, ai2TurnTable()), 0.0);
  }
  // My total control, w = 0.75: my list 1 alone counts a quarter, the
  // enemy's two lists (the same hexes) count whole.
  {
    PlanGame g;
    gametest::HoldFor(*g.game, 2, g.Me());
    g.Precalculate();
    auto plan = g.Plan(2);
    ASSERT_TRUE(plan->Get2LstTo(UK_TANK, true).empty());
    EXPECT_DOUBLE_EQ(plan->GetEfficiencyOf(UK_TANK, true, Uniform(g, 2.0)),
                     0.25 * _GetEfficiency(2.0));
    EXPECT_DOUBLE_EQ(plan->GetEfficiencyOf(UK_TANK, false, Uniform(g, 2.0)), _GetEfficiency(2.0));
  }
}

TEST_F(Ai2PlansEfficiency, LimitedCountriesDoNotCount) {
  PlanGame g;
  g.Country(2)->colAttackedBy = g.Me();
  ASSERT_TRUE(Tools::PlaceUnit(*g.game, U_TANK, Hex(5)));
  ASSERT_TRUE(Tools::PlaceUnit(*g.game, U_TANK_A, Hex(2)));
  g.Precalculate();
  auto plan = g.Plan(2);
  // The artillery's target hexes reach into the virgin countries 1 and 3;
  // only those are near.
  myTable<double> turns(g.game->logic_map->GetWidth(), g.game->logic_map->GetHeight());
  turns.fill(1000.0);
  int outside = 0;
  for (const XPOS& h : plan->Get1LstTo(UK_ARTILLERY, true))
    if (g.game->logic_map->GetCountry(h.x, h.y) != 2) {
      turns[h] = 1.0;
      ++outside;
    }
  ASSERT_GT(outside, 0);
  EXPECT_EQ(plan->GetEfficiencyOf(UK_ARTILLERY, true, ai2TurnTable(turns)), 0.0);
  g.pre->myLimitedCountries.fill(0);
  EXPECT_GT(plan->GetEfficiencyOf(UK_ARTILLERY, true, ai2TurnTable(turns)), 0.0);
  EXPECT_EQ(Asserts(), 0);
}

TEST_F(Ai2PlansEfficiency, UsabilityOfUnits) {
  PlanGame g;
  gametest::HoldFor(*g.game, 1, g.Me());
  XUnit* transport = Tools::PlaceUnit(*g.game, U_LTRANSP_A, Hex(1));
  XUnit* tank = Tools::PlaceUnit(*g.game, U_TANK_A, Hex(3));
  XUnit* free = Tools::PlaceUnit(*g.game, U_TANK_A, Hex(2));
  XUnit* tower = Tools::PlaceUnit(*g.game, U_GTOWER_A, Hex(0));
  ASSERT_TRUE(transport && tank && free && tower);
  ASSERT_TRUE(Tools::Board(*g.game, transport, tank));
  g.Precalculate();
  auto plan = g.Plan(2);
  // Near with a transport, far on their own feet.
  for (XUnit* u : {tank, free, tower}) {
    g.pre->GetTblTurnsToGet(u, true) = Uniform(g, 1.0);
    g.pre->GetTblTurnsToGet(u, false) = Uniform(g, 4.0);
  }
  const double p = plan->GetMyPriority();
  const double e1 = plan->GetEfficiency(free, true);
  const double e0 = plan->GetEfficiency(free, false);
  ASSERT_GT(e1, e0);
  EXPECT_DOUBLE_EQ(plan->GetUsability(tank), p * e1);  // carried already
  EXPECT_DOUBLE_EQ(plan->GetUsability(tower), p * plan->GetEfficiency(tower, false));
  tower->inside = transport->id;  // immobile wins over inside
  EXPECT_DOUBLE_EQ(plan->GetUsability(tower), p * plan->GetEfficiency(tower, false));
  tower->inside = 0;
  const double u = plan->GetUsability(free);
  EXPECT_GT(u, p * e0);
  EXPECT_LT(u, p * e1);
  // An enemy unit is valued with the enemy's lists and priority.
  XUnit* theirs = Tools::PlaceUnit(*g.game, U_TANK, Hex(10));
  ASSERT_TRUE(theirs);
  g.pre->GetTblTurnsToGet(theirs, true) = Uniform(g, 1.0);
  g.pre->GetTblTurnsToGet(theirs, false) = Uniform(g, 1.0);
  EXPECT_DOUBLE_EQ(plan->GetUsability(theirs),
                   plan->GetEnPriority() * plan->GetEfficiencyOf(UK_TANK, false, Uniform(g, 1.0)));
  EXPECT_EQ(Asserts(), 0);
}

TEST_F(Ai2PlansEfficiency, PlannedUnitsSwapTheRoles) {
  // A planned tank with the tables of a real tank exchanged is worth the
  // same: its own efficiency plays the part the transported one plays for
  // the real unit.
  PlanGame g;
  XUnit* tank = Tools::PlaceUnit(*g.game, U_TANK_A, Hex(2));
  ASSERT_TRUE(tank);
  ASSERT_EQ(Price(U_TANK_A), g.typer->GetValue(UK_TANK));
  g.Precalculate();
  auto plan = g.Plan(2);
  auto* v = g.Planned(UK_TANK);
  plan->Add(v);
  g.pre->GetTblTurnsToGet(tank, true) = Uniform(g, 1.0);
  g.pre->GetTblTurnsToGet(tank, false) = Uniform(g, 5.0);
  g.pre->GetTblTurnsToGet(v, false) = Uniform(g, 1.0);
  g.pre->GetTblTurnsToGet(v, true) = Uniform(g, 5.0);
  EXPECT_DOUBLE_EQ(plan->GetUsability(v), plan->GetUsability(tank));
  EXPECT_DOUBLE_EQ(plan->GetEfficiency(v, false), plan->GetEfficiency(tank, true));
}

TEST_F(Ai2PlansEfficiency, UsabilityOfMoney) {
  PlanGame g;
  g.Precalculate();
  auto plan = g.Plan(2);
  struct Case {
    COLOR color;
    unsigned int country;
    int nTurn;
    bool worth;
  };
  for (const Case& c : {Case{.color = RED, .country = 1, .nTurn = -1, .worth = false},
                        Case{.color = RED, .country = 2, .nTurn = -1, .worth = true},
                        Case{.color = GREEN, .country = 3, .nTurn = -1, .worth = false},
                        Case{.color = RED, .country = 1, .nTurn = 0, .worth = true},
                        Case{.color = GREEN, .country = 3, .nTurn = 2, .worth = true}}) {
    const ai2Resource res{.color = c.color, .pCountry = g.Country(c.country), .nTurn = c.nTurn};
    const double u = plan->GetUsability(&res);
    const std::string label =
        std::to_string(c.color) + "/" + std::to_string(c.country) + "/" + std::to_string(c.nTurn);
    if (c.worth) {
      EXPECT_GT(u, 0.0) << label;
      EXPECT_LE(u, plan->GetPriority(c.color)) << label;
    } else {
      EXPECT_EQ(u, 0.0) << label;
    }
  }
  EXPECT_EQ(Asserts(), 0);
}

TEST_F(Ai2PlansEfficiency, MovementTablesToTarget) {
  PlanGame g;
  g.Precalculate();
  auto plan = g.Plan(2);
  plan->BuildTblsMPsToTarget();
  const myTable<int>& tower = plan->GetTblMPsToTarget(UK_GTOWER);
  const myTable<int>& tank = plan->GetTblMPsToTarget(UK_TANK);
  ASSERT_EQ(tower.GetWidth(), g.game->logic_map->GetWidth());
  // A kind that cannot move never gets there.
  for (int x = 0; x < tower.GetWidth(); ++x)
    for (int y = 0; y < tower.GetHeight(); ++y) EXPECT_EQ(tower(x, y), kNoPath);
  // The tank's points grow with the distance from the target's hexes.
  for (int i = 0; i < 4; ++i) {
    EXPECT_GT(tank[Hex(i)], tank[Hex(i + 1)]) << i;
    EXPECT_LT(tank[Hex(i)], kNoPath) << i;
  }
  EXPECT_EQ(tank[Hex(4)], tank[Hex(5)]);
  // Kinds of other allowances or abilities get tables of their own.
  for (const AI_UNIT_KIND other : {UK_LBOT, UK_DESTROYER}) {
    ASSERT_TRUE(g.typer->GetMP(other) != g.typer->GetMP(UK_TANK) ||
                g.typer->GetAbility(other) != g.typer->GetAbility(UK_TANK));
    const myTable<int>& t = plan->GetTblMPsToTarget(other);
    bool differs = false;
    for (int i = 0; i < 6; ++i) differs |= t[Hex(i)] != tank[Hex(i)];
    EXPECT_TRUE(differs) << other;
  }
  XUnit* u = Tools::PlaceUnit(*g.game, U_TANK_A, Hex(0));
  ASSERT_TRUE(u);
  EXPECT_EQ(&plan->GetTblMPsToTarget(u), &tank);
  // Rebuilding gives the same tables.
  const myTable<int> before = tank;
  plan->BuildTblsMPsToTarget();
  for (int i = 0; i < 12; ++i) EXPECT_EQ(tank[Hex(i)], before[Hex(i)]) << i;
  EXPECT_EQ(Asserts(), 0);
}

}  // namespace
}  // namespace ai2test
