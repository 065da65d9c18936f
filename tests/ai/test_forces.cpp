// Own groups: the initial grouping, tasks, centres, money groups, dismissal
// and the forces' queries.
#include <cmath>

#include "ai/forces/aienforces.h"
#include "ai/forces/aimyforces.h"
#include "ai/plans/aiplan.h"
#include "ai_fixture.h"
#include "rules/board/country.h"
#include "rules/game/gamedata.h"

namespace aitest {
namespace {

// The assertion of a group or enemy looked for and not found.
constexpr const char* kNotFound = " 0 (aimyforces.cpp";

// Each test places units on the fixture's small board, builds groups through an aiMyForces and
// checks the state they are left in. Where enemies matter, an aiEnForces holds them, and an aiPlan
// on the stack takes groups in. Faulty use is tested by counting reported assertions by their
// text, so those tests depend on the exact wording. Units belong to the board and not to the
// groups, which is why a test that reuses a hex must end its forces before it lifts the unit.
class AiForces : public AiForcesGame {
 protected:
  // Takes a unit off the map.
  void Lift(XUnit* unit) { delete game->all_units->Remove(unit->id); }
  // The hexes come out in the group's member order, so comparing the result checks that order as
  // well as the membership.
  static std::vector<XPOS> Positions(const aiMyGroup* g) {
    std::vector<XPOS> out;
    for (const aiMyUnit* u : g->GetMembers()) out.push_back(u->GetPos());
    return out;
  }
};

TEST_F(AiForces, GroupingByContactWithinOneCountry) {
  // Country 1 holds columns 0-1, country 2 columns 2-3, country 3 columns 4-5.
  myList<XUnit*> units;
  // The order of this list matters: groups appear in the order of their first units, and the
  // checks below walk them in that order.
  for (auto [type, pos] : std::vector<std::pair<UNIT_TYPE, XPOS>>{
           {U_LTRANSP_A, {0, 2}},   // a transport at the head stays alone
           {U_TANK_A, {1, 1}},      // starts a group in country 1
           {U_TANK_A, {2, 2}},      // in contact, but in country 2
           {U_LBOT_A, {1, 5}},      // joins the tank's group
           {U_AMPHIBIA_A, {4, 2}},  // starts an amphibious group in country 3
           {U_TANK_A, {5, 3}},      // next to it, but not amphibious
           {U_AMPHIBIA_A, {5, 1}},  // joins the amphibious group
       })
    units.push_back(Place(type, pos));
  aiMyForces forces;
  forces.Group(units);
  const auto& groups = forces.GetGroups();
  // Seven units make five groups: the transport, the pair in country 1, the tank at (2, 2), the
  // amphibious pair and the tank at (5, 3).
  ASSERT_EQ(groups.size(), 5u);
  auto g = groups.begin();
  EXPECT_EQ((*g)->GetTask(), TSK_MOBILE);
  EXPECT_EQ(Positions(*g), (std::vector<XPOS>{{0, 2}}));
  ++g;
  EXPECT_EQ((*g)->GetTask(), TSK_READY);
  EXPECT_EQ((*g)->GetDuty(), DT_LAND);
  EXPECT_EQ((*g)->GetBase(), C(1));
  // Contact reaches further than the next hex: (1, 1) and (1, 5) are two steps apart and still
  // share a group.
  EXPECT_EQ(Positions(*g), (std::vector<XPOS>{{1, 1}, {1, 5}})) << "by value";
  ++g;
  EXPECT_EQ(Positions(*g), (std::vector<XPOS>{{2, 2}}));
  EXPECT_EQ((*g)->GetBase(), C(2));
  ++g;
  EXPECT_EQ((*g)->GetDuty(), DT_AMPH);
  // The group was a land group before its amphibious unit changed the duty, and the earlier duty
  // is remembered.
  EXPECT_EQ((*g)->GetPrevDuty(), DT_LAND);
  EXPECT_EQ(Positions(*g), (std::vector<XPOS>{{4, 2}, {5, 1}}));
  ++g;
  EXPECT_EQ(Positions(*g), (std::vector<XPOS>{{5, 3}}));
  // Regrouping starts afresh; ids keep counting.
  const int last = groups.back()->GetID();
  // The last id has to be read before this call, because the list is filled with new groups and
  // the old iterator g must not be used again.
  forces.Group(units);
  EXPECT_EQ(forces.GetGroups().size(), 5u);
  EXPECT_EQ(forces.GetGroups().front()->GetID(), last + 1);
}

TEST_F(AiForces, TaskUpdate) {
  aiEnForces enemies;
  aiEnGroup* foe = enemies.CreateGroup(EGT_DEFENDER);
  foe->Add(Place(U_TANK, {3, 3}));
  struct Case {
    AI_TASK task = TSK_READY;
    bool enemy = false, victim = false, onCapital = false;
    AI_TASK expected = TSK_READY;
  };
  // Having an enemy sends a ready group into combat, but it does not keep a pursuit going: that
  // needs a victim. An invasion ends once the unit stands on the target's capital, and a mobile
  // group ignores its enemies.
  const Case cases[] = {
      {.task = TSK_COMBAT, .expected = TSK_READY},
      {.task = TSK_READY, .enemy = true, .expected = TSK_COMBAT},
      {.task = TSK_PURSUE, .enemy = true, .victim = true, .expected = TSK_PURSUE},
      {.task = TSK_PURSUE, .enemy = true, .expected = TSK_READY},
      {.task = TSK_INVASION, .onCapital = true, .expected = TSK_READY},
      {.task = TSK_INVASION, .expected = TSK_INVASION},
      {.task = TSK_MOBILE, .enemy = true, .expected = TSK_MOBILE},
      {.task = TSK_AVOID, .expected = TSK_AVOID},
  };
  for (const Case& c : cases) {
    XUnit* unit = Place(U_LBOT_A, c.onCapital ? XPOS{2, 0} : XPOS{1, 1});
    {
      // This inner scope ends the forces before the unit is deleted below, so no group is left
      // holding a pointer to it.
      aiMyForces forces;
      aiMyGroup* g = forces.CreateGroup(c.task, C(2), C(1));
      g->Add(unit);
      if (c.enemy) g->AddEnemy(foe);
      if (c.victim) g->SetVictim(foe);
      g->UpdateTask();
      EXPECT_EQ(g->GetTask(), c.expected) << c.task;
    }
    // The next case places its unit on one of the same two hexes, so the hex must be free again.
    Lift(unit);
  }
}

TEST_F(AiForces, DutyFollowsTheMembersAndMobileStays) {
  aiMyForces forces;
  aiMyGroup* amph = forces.CreateGroup(TSK_READY, C(1), C(1));
  amph->Add(Place(U_AMPHIBIA_A, {1, 1}));
  amph->UpdateTask();
  EXPECT_EQ(amph->GetDuty(), DT_AMPH);
  // UpdateTask puts the duty right and also reports that it was wrong, since adding an amphibious
  // unit does not set it.
  EXPECT_EQ(Assertions("GetDuty() == DT_AMPH"), 1) << "the duty had not been set";
  amph->UpdateTask();
  // Reading a count also clears it, so this 0 covers just the second update, which found the duty
  // already right.
  EXPECT_EQ(Assertions("GetDuty() == DT_AMPH"), 0);
  aiMyGroup* transport = forces.CreateGroup(TSK_MOBILE, C(1), C(1));
  // A mobile group refuses another task without any change.
  transport->SetTask(TSK_COMBAT);
  EXPECT_EQ(transport->GetTask(), TSK_MOBILE);
  EXPECT_FALSE(transport->CanJoin());
  EXPECT_FALSE(transport->CanBeSupported());
}

TEST_F(AiForces, VictimTurnsIntoTargetOrIsDropped) {
  aiEnForces enemies;
  aiEnGroup* foe = enemies.CreateGroup(EGT_DEFENDER);
  XUnit* enemy = Place(U_TANK, {3, 3});
  foe->Add(enemy);
  aiMyForces forces;
  aiMyGroup* g = forces.CreateGroup(TSK_PURSUE, C(2), C(1));
  g->SetVictim(foe);
  g->UpdateVictim();
  EXPECT_EQ(foe->GetKind(), EGT_TARGET);
  enemy->hp = 0;
  // The victim's only unit must be taken out before UpdateVictim looks again; g then drops the
  // victim and falls back from pursuit to ready.
  enemies.RemoveDead();
  g->UpdateVictim();
  EXPECT_EQ(g->GetVictim(), nullptr);
  EXPECT_EQ(g->GetTask(), TSK_READY);
}

TEST_F(AiForces, CenterIsTheMemberNearestTheWeightedCentre) {
  struct Case {
    std::vector<std::pair<UNIT_TYPE, XPOS>> units = {};
    XPOS expected = {};
  };
  // The results fit a search that starts at the origin and takes a member only when it is strictly
  // nearer. In the first case (0, 4), (4, 0) and (0, 0) all lie 2 steps from (2, 2), so the origin
  // stays although nobody stands there. In the second the origin is 3 steps from (3, 3), so the
  // first member at 2 replaces it and the second, also at 2, does not.
  const Case cases[] = {
      // Weighted centre (2, 2) is no nearer to either than to the origin.
      {.units = {{U_TANK_A, {0, 4}}, {U_TANK_A, {4, 0}}}, .expected = {0, 0}},
      // Centre (3, 3): both members at distance 2, the earliest wins.
      {.units = {{U_TANK_A, {5, 5}}, {U_TANK_A, {1, 1}}}, .expected = {5, 5}},
      // The heavier member pulls the centre to itself.
      {.units = {{U_LBOT_A, {1, 1}}, {U_HBOT_A, {5, 5}}}, .expected = {5, 5}},
  };
  for (const Case& c : cases) {
    std::vector<XUnit*> placed;
    for (auto [type, pos] : c.units) placed.push_back(Place(type, pos));
    {
      aiMyForces forces;
      aiMyGroup* g = forces.CreateGroup(TSK_READY, nullptr, nullptr);
      for (XUnit* u : placed) g->Add(u);
      EXPECT_EQ(g->GetCenter(), c.expected) << c.units.front().second.x;
    }
    for (XUnit* u : placed) Lift(u);
  }
  aiMyForces forces;
  aiMyGroup* empty = forces.CreateGroup(TSK_READY, nullptr, nullptr);
  empty->SetPosition({3, 5});
  EXPECT_EQ(empty->GetCenter(), XPOS(3, 5)) << "no members: the position field";
  // Column 3 belongs to country 2, so the position (3, 5) set above decides the answer.
  EXPECT_EQ(empty->GetTarget(), C(2)) << "no target: the country at the centre";
}

TEST_F(AiForces, MoneyGroupsSplitAndTheirPlans) {
  // A secret ally of the player with disclosure money yields one group worth that amount; the
  // other countries yield none.
  C(1)->colSecretAlly = game->player->color;
  C(1)->am.amDisclosure = 50;
  aiMyForces forces;
  forces.CreateVirtualGroups(VGT_DISCLOSURE);
  ASSERT_EQ(forces.GetGroups().size(), 1u);
  auto* money = static_cast<aiMyVirtualGroup*>(forces.GetGroups().front());
  EXPECT_EQ(money->GetVirtualType(), VGT_DISCLOSURE);
  EXPECT_EQ(money->GetValue(), 50);
  EXPECT_EQ(money->GetCenter(), C(1)->capital.capital_position[0]);
  EXPECT_FALSE(money->IsDegenerate());
  EXPECT_FALSE(money->CanJoin());
  EXPECT_EQ(forces.GetFreeVirtualGroup(C(1), nullptr), money);
  EXPECT_EQ(forces.GetFreeVirtualGroup(C(2), nullptr), nullptr);

  aiPlan plan(PLN_OFFENSIVE, C(2));
  plan.Add(money);
  money->SetTurnsToTarget(3.0);
  // The value passed is what the base group keeps, and the new group gets the remainder: 50 splits
  // into 20 and 30.
  aiMyVirtualGroup* rest = forces.SeparateGroup(money, 20);
  EXPECT_EQ(money->GetValue(), 20);
  EXPECT_EQ(rest->GetValue(), 30);
  EXPECT_EQ(rest->GetVirtualType(), VGT_DISCLOSURE);
  EXPECT_EQ(rest->GetBase(), C(1));
  EXPECT_EQ(rest->GetPlan(), &plan);
  EXPECT_EQ(rest->GetTurnsToTarget(), 3.0);
  // The present turns are taken over from the base group, but the new group has no earlier value
  // to compare with.
  EXPECT_EQ(rest->GetPrevTurnsToTarget(), aiMyGroup::NO_TURNS);
  EXPECT_EQ(plan.GetGroups().size(), 2u);
  EXPECT_EQ(forces.GetGroups().back(), rest);
  EXPECT_EQ(Assertions("pBaseGroup->GetValue() > nValue"), 0);
  // Keeping all 30 leaves nothing for the new group. The call is reported but still creates one,
  // which is why three groups are counted below.
  forces.SeparateGroup(rest, 30);
  EXPECT_EQ(Assertions("pBaseGroup->GetValue() > nValue"), 1) << "nothing left to split off";

  // Planned money groups stay; removing a type with a plan is reported.
  forces.RemoveNotUsedVirtualGroups();
  EXPECT_EQ(forces.GetGroups().size(), 3u);
  forces.RemoveVirtualGroups(VGT_DISCLOSURE);
  EXPECT_TRUE(forces.GetGroups().empty());
  // One report for each of the three planned groups; the report does not stop their removal.
  EXPECT_EQ(Assertions("! pGroup->GetPlan()"), 3);
}

TEST_F(AiForces, DismissalSplitsPlannedGroups) {
  aiMyForces forces;
  aiPlan plan(PLN_OFFENSIVE, C(2));
  aiMyGroup* planned = forces.CreateGroup(TSK_READY, C(2), C(1));
  for (XPOS p : {XPOS{1, 1}, XPOS{1, 3}, XPOS{0, 4}}) planned->Add(Place(U_TANK_A, p));
  plan.Add(planned);
  aiMyGroup* pursuer = forces.CreateGroup(TSK_PURSUE, C(2), C(1));
  pursuer->Add(Place(U_TANK_A, {3, 1}));
  pursuer->Add(Place(U_TANK_A, {3, 3}));
  plan.Add(pursuer);
  aiMyGroup* free = forces.CreateGroup(TSK_READY, C(3), C(3));
  free->Add(Place(U_TANK_A, {4, 2}));
  free->Add(Place(U_TANK_A, {5, 3}));

  // Only the planned group that is not pursuing is split: its three tanks become three single
  // groups. With the pursuer and the group without a plan that makes 5 in the forces, and 3 + 1 =
  // 4 in the plan.
  forces.DismissGroups();
  EXPECT_EQ(planned->GetMembers().size(), 1u);
  EXPECT_EQ(pursuer->GetMembers().size(), 2u);
  EXPECT_EQ(free->GetMembers().size(), 2u);
  ASSERT_EQ(forces.GetGroups().size(), 5u);
  ASSERT_EQ(plan.GetGroups().size(), 4u);
  for (aiMyGroup* g : plan.GetGroups()) {
    EXPECT_EQ(g->GetTarget(), C(2));
    EXPECT_EQ(g->GetPlan(), &plan);
    EXPECT_FALSE(g->IsDegenerate());
  }
  // Groups split off are appended to both lists, so the newest one ends each of them.
  EXPECT_EQ(plan.GetGroups().back(), forces.GetGroups().back());
}

TEST_F(AiForces, JoinRemoveAndQueries) {
  aiMyForces forces;
  aiPlan plan(PLN_OFFENSIVE, C(1));
  aiMyGroup* a = forces.CreateGroup(TSK_READY, C(1), C(1));
  a->Add(Place(U_LBOT_A, {1, 1}));
  aiMyGroup* b = forces.CreateGroup(TSK_READY, C(1), C(2));
  b->Add(Place(U_TANK_A, {1, 3}));
  // Joining the plan changes b's base from country 2 to the country of its centre, (1, 3), which
  // is country 1. The query for base country 2 below therefore finds nothing.
  plan.Add(b);
  aiMyGroup* c = forces.CreateGroup(TSK_AVOID, C(3), C(3));
  c->Add(Place(U_AMPHIBIA_A, {4, 2}));
  c->ApplyAbility(UA_AMPHIBIOUS);

  myList<aiMyGroup*> all, free, avoiding, amph, fromTwo;
  forces.GetGroups(all, false, nullptr, nullptr, TSK_ANY, VGT_ANY, DT_ANY);
  // The second argument asks for groups without a plan, which leaves out b.
  forces.GetGroups(free, true, nullptr, nullptr, TSK_ANY, VGT_ANY, DT_ANY);
  forces.GetGroups(avoiding, false, nullptr, C(3), TSK_AVOID, VGT_NONE, DT_ANY);
  forces.GetGroups(amph, false, nullptr, nullptr, TSK_ANY, VGT_ANY, DT_AMPH);
  forces.GetGroups(fromTwo, false, C(2), nullptr, TSK_ANY, VGT_ANY, DT_ANY);
  EXPECT_EQ(all, (myList<aiMyGroup*>{a, b, c}));
  EXPECT_EQ(free, (myList<aiMyGroup*>{a, c}));
  EXPECT_EQ(avoiding, (myList<aiMyGroup*>{c}));
  EXPECT_EQ(amph, (myList<aiMyGroup*>{c}));
  EXPECT_TRUE(fromTwo.empty()) << "joining the plan moved b's base to its centre";
  EXPECT_EQ(forces.GetGroup(b->GetID()), b);
  EXPECT_EQ(Assertions(kNotFound), 0);
  EXPECT_EQ(forces.GetGroup(-5), nullptr);
  EXPECT_EQ(Assertions(kNotFound), 1);

  // The id is saved now because b is no longer among the groups after Join and must not be used.
  const int bId = b->GetID();
  plan.Remove(b);
  forces.Join(a, b);
  EXPECT_EQ(forces.GetGroup(bId), nullptr);
  EXPECT_EQ(Assertions(kNotFound), 1);
  EXPECT_EQ(Positions(a), (std::vector<XPOS>{{1, 3}, {1, 1}})) << "the tank is worth more";
  EXPECT_EQ(forces.GetGroups().size(), 2u);
  EXPECT_TRUE(a->IsSolid() == false);

  // A planned group left without units leaves its plan too.
  plan.Add(c);
  // The death of c's only unit empties the group, so RemoveDead has to take it out of both the
  // forces and the plan; only a remains.
  c->GetMembers().front()->pUnit->hp = 0;
  forces.RemoveDead();
  EXPECT_EQ(forces.GetGroups().size(), 1u);
  EXPECT_TRUE(plan.GetGroups().empty());
}

TEST_F(AiForces, EnemiesOfAGroup) {
  aiEnForces enemies;
  aiEnGroup* home = enemies.CreateGroup(EGT_DEFENDER, C(2), nullptr);
  home->Add(Place(U_TANK, {3, 3}));
  aiEnGroup* away = enemies.CreateGroup(EGT_DEFENDER, C(3), nullptr);
  aiMyForces forces;
  aiMyGroup* a = forces.CreateGroup(TSK_READY, C(2), C(1));
  a->Add(Place(U_TANK_A, {1, 1}));
  aiMyGroup* b = forces.CreateGroup(TSK_READY, C(3), C(1));
  a->AddEnemy(away);
  EXPECT_FALSE(a->HasMainEnemies());
  EXPECT_FALSE(HaveCommonEnemies(a, b));
  a->AddEnemy(home);
  b->AddEnemy(home);
  EXPECT_TRUE(a->HasMainEnemies());
  EXPECT_TRUE(HaveCommonEnemies(a, b));
  // The group away has no units, so it adds nothing to the sum and home's value is the whole of
  // it.
  EXPECT_EQ(a->GetEnValue(), home->GetValue());
  myList<aiEnUnit*> units;
  a->GetEnUnits(units);
  EXPECT_EQ(units.size(), 1u);
  EXPECT_EQ(Assertions("! IsEnemy( pGroup )"), 0);
  a->AddEnemy(home);
  // Adding the same enemy group twice breaks a rule that AddEnemy checks and reports.
  EXPECT_EQ(Assertions("! IsEnemy( pGroup )"), 1);
  b->RemoveEnemy(home);
  EXPECT_EQ(Assertions(kNotFound), 0);
  // The enemy is already gone, so this second removal finds nothing and is reported as a failed
  // search.
  b->RemoveEnemy(home);
  EXPECT_EQ(Assertions(kNotFound), 1);
  EXPECT_FALSE(b->HasEnemies());
  myTable<bool> soft;
  game->BuildSoftProhibitedTbl(soft, game->player->color);
  EXPECT_TRUE(a->HasEnemiesToCombat(soft)) << "a tank two hexes away";
}

TEST_F(AiForces, TurnsToTargetAndTheirOrder) {
  aiMyForces forces;
  aiMyGroup* near = forces.CreateGroup(TSK_READY, C(1), C(1));
  near->Add(Place(U_TANK_A, {4, 2}));
  aiMyGroup* far = forces.CreateGroup(TSK_READY, C(1), C(1));
  far->Add(Place(U_TANK_A, {0, 4}));
  aiMyGroup* empty = forces.CreateGroup(TSK_READY, C(1), C(1));
  myTable<bool> target(game->logic_map->GetWidth(), game->logic_map->GetHeight());
  // The only target hex is one step from near at (4, 2) and five steps from far at (0, 4).
  target(5, 1) = true;
  myTable<bool> prohibited(target.GetWidth(), target.GetHeight());
  const double tn = near->GetTurnsTo(target, prohibited);
  const double tf = far->GetTurnsTo(target, prohibited);
  EXPECT_GE(tn, 0.0);
  EXPECT_GT(tf, tn);
  EXPECT_TRUE(std::isnan(empty->GetTurnsTo(target, prohibited))) << "0 / 0";
  near->SetTurnsToTarget(tn);
  far->SetTurnsToTarget(tf);
  empty->SetTurnsToTarget(empty->GetTurnsTo(target, prohibited));
  // A first SetTurnsToTarget leaves the previous value unset, as there was nothing before it.
  EXPECT_EQ(near->GetPrevTurnsToTarget(), aiMyGroup::NO_TURNS);
  EXPECT_TRUE(LessTurnsToTarget(near, far));
  EXPECT_TRUE(LessTurnsToTarget(far, empty)) << "not-a-number sorts last";
  EXPECT_FALSE(LessTurnsToTarget(empty, far));
  // A sort needs an order in which nothing is less than itself. Not-a-number compares false with
  // every number, so a plain less-than would make the empty group seem equal to all others and
  // upset the order.
  EXPECT_FALSE(LessTurnsToTarget(empty, empty));
}

}  // namespace
}  // namespace aitest
