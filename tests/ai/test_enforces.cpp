// Enemy groups: the clustering, groups kept across regroupings, the marking
// passes and the queries of the enemy forces.
#include <algorithm>
#include <vector>

#include "ai/forces/aienforces.h"
#include "ai/forces/aimyforces.h"
#include "ai/plans/aimanager.h"
#include "ai/plans/aiplan.h"
#include "ai_fixture.h"
#include "lib/gamebuilder.h"
#include "rules/board/country.h"
#include "rules/board/logicmap.h"
#include "rules/board/unit.h"
#include "rules/board/unitlist.h"
#include "rules/game/gamedata.h"

namespace aitest {
namespace {

// The enemy-cluster fixture: three two-column countries (1: x 0-1, 2: x 2-3,
// 3: x 4-5) with sea east of them; the computer plays RED, the enemy GREEN.
class AiEnemy : public AiForcesGame {
 protected:
  XUnit* Enemy(XPOS p, UNIT_TYPE t = U_TANK) { return Place(t, p); }
  // The old hex has to be cleared before pos is overwritten, because unit->pos is what names it.
  // Afterwards map and unit must agree on the same hex.
  void Move(XUnit* unit, XPOS to) {
    game->logic_map->SetUnit(unit->pos.x, unit->pos.y, nullptr);
    unit->pos = to;
    game->logic_map->SetUnit(to.x, to.y, unit);
  }
  void Regroup(aiEnForces& forces, const aiManager* manager = nullptr) {
    myList<XUnit*> units;
    game->GetEnUnits(units);
    forces.UpdateGroups(manager, units);
  }
  // The ids of the units of each live group.
  static std::vector<std::vector<uint32_t>> Members(const aiEnForces& forces) {
    // Ids are sorted inside each group, so the comparison does not depend on member order. The
    // groups stay in the order of the forces' list, which the expected values must follow.
    std::vector<std::vector<uint32_t>> out;
    for (const aiEnGroup* g : forces.GetGroups()) {
      out.emplace_back();
      for (const aiEnUnit* u : g->GetMembers()) out.back().push_back(u->GetID());
      std::sort(out.back().begin(), out.back().end());
    }
    return out;
  }
  // Runs the marking passes as the manager does.
  void Mark(aiEnForces& en, aiMyForces* my, const aiManager* manager) {
    // Kind, target and opponents from an earlier run would mix with the new result, so each group
    // first goes back to a plain defender and Mark can be called repeatedly.
    for (aiEnGroup* g : en.GetGroups()) {
      g->SetKind(EGT_DEFENDER);
      g->SetTarget(nullptr);
      g->ClearOpponents();
    }
    aiGrouper grouper(my, &en, game.get(), manager);
    // The order counts, since a later pass may change what an earlier one set: the invader pass
    // turns an active group into an invader but keeps the target the first pass gave it.
    grouper.MarkActiveAndSaboteurGroups();
    grouper.MarkBorderGroups();
    grouper.MarkCombatGroups();
    grouper.MarkInvaderGroups();
    en.UpdateUnits();
  }
};

TEST_F(AiEnemy, ClusteringByFireWithinOneCountry) {
  XUnit* a = Enemy({0, 2});
  XUnit* b = Enemy({1, 3});                         // in reach of a, same country
  XUnit* c = Enemy({2, 2});                         // in reach of b, but in country 2
  XUnit* d = Enemy({4, 4});                         // alone in country 3
  XUnit* city = ai2test::AddCity(*game, 3, GREEN);  // no kind: left out
  aiEnForces forces;
  Regroup(forces);
  EXPECT_EQ(forces.GetGroupFor(city), nullptr);
  EXPECT_EQ(Assertions("[assert]"), 0);
  ASSERT_EQ(forces.GetGroups().size(), 3u);
  EXPECT_EQ(Members(forces),
            (std::vector<std::vector<uint32_t>>{{a->id, b->id}, {c->id}, {d->id}}));
  auto g = forces.GetGroups().begin();
  EXPECT_EQ((*g)->GetHome(), C(1));
  // The increment moves g on to the second group, and the check of c further down relies on it.
  EXPECT_EQ((*++g)->GetHome(), C(2));
  for (const aiEnGroup* group : forces.GetGroups()) {
    EXPECT_EQ(group->GetKind(), EGT_DEFENDER);
    for (const aiEnUnit* u : group->GetMembers()) EXPECT_EQ(u->pGroup, group);
  }
  EXPECT_EQ(forces.GetGroupFor(c), *g);
  EXPECT_EQ(forces.GetUnit(c)->pUnit, c);
  EXPECT_EQ(forces.GetUnit(nullptr), nullptr);
  myList<aiEnGroup*> list;
  forces.GetGroups(list, nullptr, C(2));
  EXPECT_EQ(list.size(), 1u);
  list.clear();
  // Every group is still EGT_DEFENDER at this point, so the group found for country 1 is not
  // picked by an EGT_INVADER kind.
  forces.GetInvaders(list, C(1));
  EXPECT_EQ(list.size(), 1u);
  EXPECT_EQ(list.front()->GetID(), forces.GetGroups().front()->GetID());
}

TEST_F(AiEnemy, RegroupingKeepsIdsWhileUnitsStayTogether) {
  XUnit* a = Enemy({0, 2});
  Enemy({4, 4});
  aiEnForces forces;
  Regroup(forces);
  ASSERT_EQ(forces.GetGroups().size(), 2u);
  aiEnGroup* first = forces.GetGroups().front();
  aiEnGroup* second = forces.GetGroups().back();
  const int firstId = first->GetID(), secondId = second->GetID();
  // Set by hand so that a kept kind can be told from the EGT_DEFENDER which new groups start with.
  first->SetKind(EGT_ACTIVE);

  // A new unit joins the first group: same object, id and kind.
  XUnit* joiner = Enemy({1, 1});
  Regroup(forces);
  ASSERT_EQ(forces.GetGroups().size(), 2u);
  EXPECT_EQ(forces.GetGroupFor(joiner), first);
  EXPECT_EQ(first->GetID(), firstId);
  EXPECT_EQ(first->GetKind(), EGT_ACTIVE);
  EXPECT_TRUE(first->IsAlive());
  EXPECT_EQ(first->GetMembers().size(), 2u);
  EXPECT_EQ(forces.GetGroupFor(a), first);

  // An own group that chose it as victim.
  aiMyForces mine;
  aiMyGroup* hunter = mine.CreateGroup(TSK_PURSUE, nullptr, C(1));
  hunter->SetVictim(first);

  // The group splits over two countries: the old group is dropped, both
  // parts are new.
  Move(joiner, {2, 4});
  // Read before regrouping, this is the id the next new group will get. The two parts of the split
  // must then be next and next + 1, and the id of the first group is not used again.
  const int next = aiEnGroup::next_id;
  Regroup(forces);
  // The dropped group is emptied but still exists, so a group holding it as victim can ask whether
  // it is alive.
  EXPECT_FALSE(first->IsAlive());
  EXPECT_TRUE(first->GetMembers().empty());
  ASSERT_EQ(forces.GetDropped().size(), 1u);
  std::vector<int> ids;
  for (const aiEnGroup* g : forces.GetGroups()) ids.push_back(g->GetID());
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<int>{secondId, next, next + 1}));
  // UpdateVictim finds the victim no longer alive, clears the pointer and takes the hunter from
  // TSK_PURSUE back to TSK_READY.
  hunter->UpdateVictim();
  EXPECT_EQ(hunter->GetVictim(), nullptr);
  EXPECT_EQ(hunter->GetTask(), TSK_READY);
}

TEST_F(AiEnemy, CenterValueAndLookUps) {
  aiEnForces forces;
  aiEnGroup* g = forces.CreateGroup(EGT_DEFENDER, C(1));
  EXPECT_EQ(g->GetCenter(), XPOS(0, 0));
  EXPECT_EQ(Assertions("lstMembers.size()"), 1);
  XUnit* transport = Enemy({1, 1}, U_LTRANSP);
  XUnit* cargo = Enemy({0, 4}, U_LBOT);
  ASSERT_TRUE(Tools::Board(*game, transport, cargo));
  g->Add(transport);
  aiEnUnit* inside = g->Add(cargo);
  EXPECT_TRUE(inside->IsInside());
  const int transportValue = g->GetMembers().front()->GetValue();
  EXPECT_EQ(g->GetValue(), transportValue) << "the cargo counts in the transport's value";
  EXPECT_EQ(g->GetTotalHP(), transport->hp + cargo->hp);
  forces.UpdateUnits();
  EXPECT_EQ(inside->pCarrier, g->GetMembers().front());
  // Mean (1, 1) of two members on one hex; (0, 0) is nearer than neither.
  EXPECT_EQ(g->GetCenter(), XPOS(1, 1));
  EXPECT_EQ(forces.GetGroup(g->GetID()), g);
  // An id past the last one given out yields null and one reported assertion. Assertions counts
  // only what came since its last call, so the kind set below gives 1 again and not 2.
  EXPECT_EQ(forces.GetGroup(g->GetID() + 100), nullptr);
  EXPECT_EQ(Assertions(" 0 (aienforces.cpp"), 1);
  g->SetKind(AI_ENGROUP_TYPE(9));
  g->ShowTask();
  EXPECT_EQ(Assertions(" 0 (aienforces.cpp"), 1);
}

TEST_F(AiEnemy, ActiveSaboteurAndInvader) {
  XUnit* weak = Enemy({2, 2});
  XUnit* other = Enemy({4, 4});
  aiEnForces en;
  aiMyForces my;
  Regroup(en);
  aiManager manager(game.get(), &my, &en, nullptr);
  manager.CreatePlan(PLN_OFFENSIVE, C(2));
  manager.CreatePlan(PLN_OFFENSIVE, C(3));
  aiEnUnit* w = en.GetUnit(weak);
  aiEnUnit* o = en.GetUnit(other);
  // GetValue includes the bonus, so taking the bonus off gives the unit's own worth, and the new
  // bonus fills the gap. With an own worth of 4 the bonus becomes 1 for a total of 5, and -2 for a
  // total of 2.
  o->nValueBonus = 5 - (o->GetValue() - o->nValueBonus);
  // The two values lie on either side of the limit: a group worth 2 is a saboteur, one worth 3 is
  // active.
  for (int worth : {2, 3}) {
    w->nValueBonus = worth - (w->GetValue() - w->nValueBonus);
    Mark(en, &my, &manager);
    EXPECT_EQ(w->pGroup->GetValue(), worth);
    EXPECT_EQ(w->pGroup->GetKind(), worth < 3 ? EGT_SABOTEUR : EGT_ACTIVE) << worth;
    EXPECT_EQ(w->pGroup->GetTarget(), C(2));
  }
  // Attacked by the enemy itself and still holding guerrilla money.
  C(3)->colAttackedBy = GREEN;
  C(3)->am.amGuerilla = 5;
  Mark(en, &my, &manager);
  EXPECT_EQ(o->pGroup->GetKind(), EGT_INVADER);
  EXPECT_EQ(o->pGroup->GetTarget(), C(3)) << "the target of the earlier pass stays";
  // The country still counts as attacked by GREEN; with the guerrilla money gone that alone no
  // longer makes an invader.
  C(3)->am.amGuerilla = 0;
  Mark(en, &my, &manager);
  EXPECT_EQ(o->pGroup->GetKind(), EGT_ACTIVE);
}

TEST_F(AiEnemy, BorderGroupsFavourPlannedCountries) {
  // In country 1 at its east edge: it can fire on hexes of 1 and of 2.
  XUnit* border = Enemy({1, 3});
  aiEnForces en;
  aiMyForces my;
  Regroup(en);
  aiManager manager(game.get(), &my, &en, nullptr);
  aiEnGroup* g = en.GetGroupFor(border);
  Mark(en, &my, &manager);
  EXPECT_EQ(g->GetTarget(), C(1)) << "mostly its own country";
  EXPECT_EQ(g->GetKind(), EGT_DEFENDER);
  manager.CreatePlan(PLN_OFFENSIVE, C(2));
  Mark(en, &my, &manager);
  EXPECT_EQ(g->GetTarget(), C(2));
  EXPECT_EQ(g->GetKind(), EGT_BORDER);
}

TEST_F(AiEnemy, CombatWithPlannedOwnGroups) {
  XUnit* e = Enemy({2, 2});
  XUnit* far = Enemy({4, 4});
  // (1, 3) and (2, 2) are neighbouring hexes on either side of the border between countries 1 and
  // 2, which gives the contact.
  XUnit* own = Place(U_TANK_A, {1, 3});
  aiEnForces en;
  aiMyForces my;
  myList<XUnit*> mine{own};
  my.Group(mine);
  Regroup(en);
  aiManager manager(game.get(), &my, &en, nullptr);
  // The plan aims at country 3 while the contact is in country 2, so the target checked below can
  // only come from the plan of the own group.
  aiPlan* plan = manager.CreatePlan(PLN_OFFENSIVE, C(3));
  aiMyGroup* m = my.GetGroups().front();
  plan->Add(m);
  Mark(en, &my, &manager);
  aiEnGroup* g = en.GetGroupFor(e);
  EXPECT_EQ(g->GetKind(), EGT_COMBAT);
  EXPECT_EQ(g->GetTarget(), C(3)) << "the own group's target";
  ASSERT_EQ(g->GetOpponents().size(), 1u);
  EXPECT_EQ(g->GetOpponents().front(), m);
  EXPECT_TRUE(m->IsEnemy(g));
  // In the planned country: marked active first, which the contact keeps.
  const aiEnGroup* planned = en.GetGroupFor(far);
  EXPECT_EQ(planned->GetKind(), planned->GetValue() < 3 ? EGT_SABOTEUR : EGT_ACTIVE);
  EXPECT_EQ(planned->GetTarget(), C(3));
}

TEST_F(AiEnemy, DeadMembersAndCarriersStayValidAcrossTurns) {
  XUnit* transport = Enemy({1, 1}, U_LTRANSP);
  XUnit* cargo = Enemy({0, 4}, U_LBOT);
  ASSERT_TRUE(Tools::Board(*game, transport, cargo));
  XUnit* lone = Enemy({4, 4});
  aiEnForces en;
  for (int turn = 0; turn < 4; ++turn) {
    Regroup(en);
    en.UpdateUnits();
    aiEnUnit* c = en.GetUnit(cargo);
    ASSERT_TRUE(c);
    ASSERT_TRUE(c->pCarrier);
    EXPECT_EQ(c->pCarrier->pUnit, transport);
    if (turn == 1) {
      // RemoveDead goes by hit points and runs while the unit still exists, since the forces'
      // entry points to it. Only then is the unit taken off the game's list and deleted here.
      lone->hp = 0;
      en.RemoveDead();
      EXPECT_EQ(en.GetGroupFor(lone), nullptr);
      ASSERT_EQ(en.GetDropped().size(), 1u);
      EXPECT_FALSE(en.GetDropped().front()->IsAlive());
      delete game->all_units->Remove(lone->id);
    }
  }
  EXPECT_EQ(en.GetGroups().size(), 1u);
}

}  // namespace
}  // namespace aitest
