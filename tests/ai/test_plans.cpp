// Plans: membership, force estimates and support need, priorities and
// efficiency, bases, the update of their groups, joining and splitting,
// holders, and the strategic manager's life cycle of plans.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ai/core/aiutil.h"
#include "ai/forces/aienforces.h"
#include "ai/forces/aimyforces.h"
#include "ai/plans/aimanager.h"
#include "ai/plans/aiplan.h"
#include "ai_fixture.h"
#include "lib/gamebuilder.h"
#include "rules/board/country.h"
#include "rules/board/unit.h"
#include "rules/game/gamedata.h"
#include "rules/game_fixture.h"

namespace aitest {
namespace {

using gametest::HoldFor;

constexpr double kInf = HUGE_VAL;

// Three two-column countries (1: x 0-1, 2: x 2-3, 3: x 4-5), sea east of
// them; the computer plays RED, the enemy GREEN. The country graph is built.
class AiPlans : public AiForcesGame {
 protected:
  void SetUp() override {
    AiForcesGame::SetUp();
    util = std::make_unique<aiUtil>(game.get());
    // Plans find neighbouring countries through the static theUtil, so the graph has to be ready
    // before a test builds its first plan.
    util->BuildNeigborsVector();
    aiUtil::theUtil = util.get();
    for (unsigned id = 1; id <= 3; ++id) {
      // Revenue, guerrilla money and bank start at 0, so the figures a test expects come only from
      // what it sets itself.
      C(id)->am = MONEY{};
      C(id)->nBank = 0;
    }
  }
  void TearDown() override {
    // The static pointer is cleared first, so that nothing can reach the helper once the game it
    // was built on is gone.
    aiUtil::theUtil = nullptr;
    AiForcesGame::TearDown();
  }
  // A money group of exactly `value`, `turns` from the target.
  aiMyVirtualGroup* Money(int value, AI_DUTY duty = DT_LAND, double turns = 0.0) {
    auto* g = new aiMyVirtualGroup(VGT_TREASURE, nullptr, C(1));
    g->SetValue(value);
    g->SetDuty(duty);
    g->SetTurnsToTarget(turns);
    // The fixture owns the group and the plan only refers to it, so the group outlives a plan that
    // is local to a test.
    owned.emplace_back(g);
    return g;
  }
  // An enemy group of one tank worth exactly `value`, at home in `home`.
  aiEnGroup* EnemyGroup(int value, XPOS at, XCountry* home) {
    aiEnGroup* g = en.CreateGroup(EGT_DEFENDER, home);
    aiEnUnit* u = g->Add(Place(U_TANK, at));
    // GetValue() includes the bonus, so the old bonus is taken off to get the plain value. If
    // GetValue() is 7 with a bonus of 2, the plain value is 5, and a wanted 6 needs a bonus of 1.
    // The bonus may be negative.
    u->nValueBonus = value - (u->GetValue() - u->nValueBonus);
    return g;
  }

  // Takes the units off the map.
  template <class U>
  void Lift(const myList<U*>& units) {
    for (const U* u : units) {
      // The map slot is cleared while the unit's position can still be read; the next line deletes
      // the unit. The wrappers in the list then point to nothing and must not be used again.
      game->logic_map->SetUnit(u->pUnit->pos.x, u->pUnit->pos.y, nullptr);
      delete game->all_units->Remove(u->pUnit->id);
    }
  }

  std::unique_ptr<aiUtil> util;
  aiEnForces en;
  aiMyForces my;
  std::vector<std::unique_ptr<aiMyGroup>> owned;
};

TEST_F(AiPlans, PriorityOfAFuturePlan) {
  struct Case {
    const char* name;
    void (*setup)(XGameData&);
    double expected;
  };
  // Money not set by a case is 0. Guerrillas in a virgin country weigh three times, 10 giving -30,
  // but in a disclosed ally once, 20 - 4 = 16. An enemy-held neighbour takes its revenue off, 6 -
  // 5 = 1.
  const Case cases[] = {
      {.name = "virgin with guerrilla money",
       .setup = [](XGameData& g) { g.GetCountry(2)->am.amGuerilla = 10; },
       .expected = -30.0},
      {.name = "disclosed, held by the enemy, attacked by it",
       .setup =
           [](XGameData& g) {
             XCountry* c = HoldFor(g, 2, GREEN);
             c->am.amContribution = 10;
             c->am.amTotalRevenue = 20;
             ai2test::AddCity(g, 2, GREEN);
             c->colAttackedBy = GREEN;
           },
       .expected = 15.0 + 30.0},
      {.name = "disclosed ally, not attacked",
       .setup =
           [](XGameData& g) {
             XCountry* c = HoldFor(g, 2, RED);
             c->am.amTotalRevenue = 20;
             c->am.amGuerilla = 4;
           },
       .expected = 20.0 - 4.0},
      {.name = "virgin next to an enemy-held country",
       .setup =
           [](XGameData& g) {
             g.GetCountry(2)->am.amTotalRevenue = 6;
             HoldFor(g, 1, GREEN)->am.amTotalRevenue = 5;
             ai2test::AddCity(g, 1, GREEN);
           },
       .expected = 6.0 - 5.0},
      {.name = "in both victory lists",
       .setup =
           [](XGameData& g) {
             g.player->victory_list.push_back(2);
             g.opponent->victory_list.push_back(2);
           },
       .expected = 100.0},
  };
  for (const Case& c : cases) {
    // Each case needs a fresh game, so the fixture's own set-up and tear-down run inside the loop.
    SetUp();
    c.setup(*game);
    EXPECT_DOUBLE_EQ(GetPriorityOfFuturePlan(game.get(), C(2)), c.expected) << c.name;
    aiPlan plan(PLN_OFFENSIVE, C(2));
    // The plan's own method must come to the same number as the free function for its target.
    plan.UpdatePriority();
    EXPECT_DOUBLE_EQ(plan.GetPriority(), c.expected) << c.name;
    TearDown();
  }
  // The last pass tore the fixture down; it is set up once more so that the framework's final
  // TearDown finds a game.
  SetUp();
}

TEST_F(AiPlans, EfficiencyAndSupportFactors) {
  EXPECT_DOUBLE_EQ(GetFactorOfEfficiency(DT_LAND, 0.0), 1.0);
  EXPECT_DOUBLE_EQ(GetFactorOfEfficiency(DT_NONE, 0.0), 1.0);
  EXPECT_DOUBLE_EQ(GetFactorOfEfficiency(DT_NAVAL, 0.0), 0.4);
  EXPECT_DOUBLE_EQ(GetFactorOfEfficiency(DT_AMPH, 0.0), 0.2);
  EXPECT_DOUBLE_EQ(GetFactorOfEfficiency(DT_LAND, 1.0), 1.0 / 1.2);
  // Distance costs more than in proportion: 1 / (1 + 0.2 x 4) would be 0.556, while four turns
  // leave only about 0.385.
  EXPECT_NEAR(GetFactorOfEfficiency(DT_LAND, 4.0), 0.385, 0.001);
  // DT_ANY is no duty a single group can have here: the factor is 0 and one assertion is logged,
  // without stopping the run.
  EXPECT_EQ(GetFactorOfEfficiency(DT_ANY, 0.0), 0.0);
  EXPECT_EQ(Assertions(" 0 (aiplan.cpp"), 1);
  // The factor is 2.0 up to 8, then falls by 0.0625 for each point of value and stays at 1.5 from
  // 16 on. For 12 this gives 2.0 - 4 x 0.0625 = 1.75.
  for (auto [m, k] :
       std::vector<std::pair<double, double>>{{0, 2.0}, {8, 2.0}, {12, 1.75}, {16, 1.5}, {20, 1.5}})
    EXPECT_DOUBLE_EQ(aiPlan::SupportFactor(m), k) << m;
}

TEST_F(AiPlans, ForceEstimatesSupportNeedAndType) {
  aiPlan plan(PLN_OFFENSIVE, C(2));
  EXPECT_TRUE(plan.IsLandSupportNeeded(false)) << "0 <= 0";
  EXPECT_FALSE(plan.IsNavalSupportNeeded(false)) << "0 < 0 fails";
  // With no forces on either side the ratio is 0 / 0, so callers have to reckon with NaN.
  EXPECT_TRUE(std::isnan(plan.GetEstEnToMyLandRatio(false)));

  // Unattacked target: 1.3 x guerrilla money; enemy-held neighbour: 1.5 x
  // (bank + the smaller of remaining revenue and revenue per turn).
  C(2)->am.amGuerilla = 10;
  XCountry* held = HoldFor(*game, 3, GREEN);
  held->nBank = 10;
  held->am.amTotalRevenue = 3;
  held->am.amRevenueDoze = 5;
  // The neighbour counts 10 in the bank plus the smaller of 3 and 5, which is 13, times 1.5 =
  // 19.5. The guerrillas add 1.3 x 10 = 13, in all 32.5. Once the target is attacked only the 19.5
  // is left.
  EXPECT_DOUBLE_EQ(plan.GetEstEnForces(), 13.0 + 1.5 * 13);
  C(2)->colAttackedBy = GREEN;
  EXPECT_DOUBLE_EQ(plan.GetEstEnForces(), 1.5 * 13);
  C(2)->colAttackedBy = COLOR_NONE;
  C(2)->am.amGuerilla = 0;

  // Both groups are tanks. The one at (7, 1), out at sea and without a home country, counts as
  // naval force.
  myList<aiEnGroup*> enemies{EnemyGroup(6, {2, 2}, C(2)), EnemyGroup(4, {7, 1}, nullptr)};
  plan.UpdateEnemies(enemies);
  EXPECT_DOUBLE_EQ(plan.GetEstEnLandForces(), 6.0);
  EXPECT_DOUBLE_EQ(plan.GetEstEnNavalForces(), 4.0);
  EXPECT_EQ(plan.GetType(), PLN_DEFENSIVE) << "no own forces";

  aiMyVirtualGroup* land = Money(4);
  plan.Add(land);
  EXPECT_DOUBLE_EQ(plan.GetEstEnToMyLandRatio(true), 1.5);
  EXPECT_EQ(plan.GetType(), PLN_DEFENSIVE) << "exactly 1.5 times";
  // One turn away, 4 is worth 4 / 1.2 = 3.33, and 6 / 3.33 = 1.8 keeps the plan defensive.
  land->SetTurnsToTarget(1.0);
  EXPECT_EQ(plan.GetType(), PLN_DEFENSIVE) << "weighted: 4 / 1.2";
  // At value 5 and no distance the ratio is 6 / 5 = 1.2, under the limit of 1.5, so the plan turns
  // offensive. It may still ask for support, since 5 is below 2.0 x 6 = 12.
  land->SetValue(5);
  land->SetTurnsToTarget(0.0);
  EXPECT_EQ(plan.GetType(), PLN_OFFENSIVE);
  EXPECT_TRUE(plan.IsLandSupportNeeded(true)) << "5 <= 2.0 x 6";
  // At 13 the support factor has dropped to 2.0 - 5 x 0.0625 = 1.6875, and 13 is more than 1.6875
  // x 6 = 10.125.
  land->SetValue(13);
  EXPECT_FALSE(plan.IsLandSupportNeeded(true)) << "13 > 1.6875 x 6";

  // Weighted, the naval group is worth 3 x 0.4 / 1.2 = 1; unweighted it adds its full 3 to the 13
  // on land.
  plan.Add(Money(3, DT_NAVAL, 1.0));
  EXPECT_DOUBLE_EQ(plan.GetEstMyNavalForces(false), 3.0);
  EXPECT_DOUBLE_EQ(plan.GetEstMyNavalForces(true), 3.0 * 0.4 / 1.2);
  EXPECT_DOUBLE_EQ(plan.GetEstMyForces(false), 16.0);
  EXPECT_TRUE(plan.IsNavalSupportNeeded(false)) << "3 < 2.0 x 4";
  EXPECT_TRUE(plan.IsSupportNeeded(false));
  // A group keeps a pointer to its plan, and these groups live longer than this local plan, so
  // they are released first.
  plan.RemoveAllGroups();
}

TEST_F(AiPlans, MembershipAndRelease) {
  aiPlan plan(PLN_OFFENSIVE, C(2));
  aiMyGroup* holder = my.CreateGroup(TSK_AVOID, nullptr, nullptr);
  holder->Add(Place(U_TANK_A, {2, 2}));
  aiMyGroup* pursuer = my.CreateGroup(TSK_PURSUE, nullptr, nullptr);
  pursuer->Add(Place(U_TANK_A, {4, 2}));
  aiMyGroup* other = my.CreateGroup(TSK_COMBAT, nullptr, nullptr);
  other->Add(Place(U_TANK_A, {0, 2}));
  // Joining hands the plan's target country to the group, although all three were created without
  // one.
  for (aiMyGroup* g : {holder, pursuer, other}) plan.Add(g);
  EXPECT_EQ(holder->GetBase(), C(2));
  EXPECT_EQ(other->GetTarget(), C(2));
  EXPECT_EQ(plan.GetMainGroup(), holder);
  plan.Add(other);
  EXPECT_EQ(Assertions("! pMyGroup->GetPlan()"), 1);
  plan.Remove(other);
  EXPECT_EQ(other->GetPlan(), nullptr);
  EXPECT_EQ(other->GetTurnsToTarget(), 0.0);
  // This group never belonged to the plan; taking it out logs an assertion and leaves the list as
  // it was.
  plan.Remove(my.CreateGroup(TSK_READY, nullptr, nullptr));
  EXPECT_EQ(Assertions(" 0 (aiplan.cpp"), 1);
  // The repeated Add entered the group a second time in spite of its assertion, and Remove took
  // out one entry: 3 + 1 - 1 = 3.
  ASSERT_EQ(plan.GetGroups().size(), 3u);

  // Groups that avoid or pursue stay in the plan. The fighting one is let go, goes back to ready
  // and gets as target the country it stands in.
  plan.RemoveAlmostAllGroups();
  std::vector<int> kept;
  for (const aiMyGroup* g : plan.GetGroups()) kept.push_back(g->GetID());
  EXPECT_EQ(kept, (std::vector<int>{holder->GetID(), pursuer->GetID()}));
  EXPECT_EQ(other->GetTask(), TSK_READY);
  EXPECT_EQ(other->GetTarget(), C(1));
  EXPECT_TRUE(aiPlan::AreSameID(nullptr, nullptr));
  EXPECT_FALSE(aiPlan::AreSameID(&plan, nullptr));
}

TEST_F(AiPlans, BasesHoldersAndInvasionPhase) {
  // Built before country 1 is ours, so this plan has no neighbour to start from. An empty list of
  // bases counts as good.
  aiPlan free(PLN_OFFENSIVE, C(2));
  EXPECT_TRUE(free.GetBases().empty());
  EXPECT_TRUE(free.AreBasesOK()) << "no bases";
  EXPECT_TRUE(free.IsInvasionPhase()) << "no holders: 0 >= 0";
  HoldFor(*game, 1, RED);
  ai2test::AddCity(*game, 1, RED);
  aiPlan plan(PLN_OFFENSIVE, C(2));
  ASSERT_EQ(plan.GetBases().size(), 1u);
  EXPECT_EQ(plan.GetBases().front(), C(1));
  EXPECT_TRUE(plan.AreBasesOK());

  aiMyGroup* g = my.CreateGroup(TSK_COMBAT, nullptr, nullptr);
  // The bot counts as a holder and the tank added after it does not, which is why one holder is
  // expected.
  XUnit* holder = Place(U_HBOT_A, {3, 5});
  g->Add(holder);
  g->Add(Place(U_TANK_A, {1, 1}));
  plan.Add(g);
  myList<aiMyUnit*> holders;
  plan.GetMyHolders(holders);
  ASSERT_EQ(holders.size(), 1u);
  EXPECT_EQ(plan.GetMyHoldersTotalHP(), holder->hp);
  // The 0 is for the enemy's holders, none being known yet. 1.5 times their hit points has to
  // reach ours, which fails for a living holder.
  EXPECT_EQ(plan.IsInvasionPhase(), 1.5 * 0 >= holder->hp);
  C(2)->am.amGuerilla = holder->hp;
  EXPECT_TRUE(plan.IsInvasionPhase()) << "guerrillas rising";
  C(2)->am.amGuerilla = 0;
  myList<aiEnGroup*> enemies{EnemyGroup(3, {2, 2}, C(2))};
  plan.UpdateEnemies(enemies);
  EXPECT_EQ(plan.GetEnHoldersTotalHP(), enemies.front()->GetTotalHP());
  // The plan remembers the base it was built with. A list worked out anew would be empty and so
  // count as good, and the loss would go unseen.
  C(1)->colCapitalColor = GREEN;
  EXPECT_FALSE(plan.AreBasesOK()) << "the base is lost";
  plan.RemoveAllGroups();
}

TEST_F(AiPlans, GroupToSupportPrefersFightersInTheCountry) {
  myTable<bool> none(game->logic_map->GetWidth(), game->logic_map->GetHeight());
  aiPlan plan(PLN_OFFENSIVE, C(3));
  // Each better candidate joins after the weaker ones, so a search that simply took the first
  // group would fail. The order of preference is fighting in the country, standing in it, then
  // being able to reach it.
  aiMyGroup* reacher = my.CreateGroup(TSK_READY, nullptr, nullptr);
  reacher->Add(Place(U_TANK_A, {3, 1}));
  plan.Add(reacher);
  EXPECT_EQ(plan.GetGroupToSupport(C(3), none), reacher);
  EXPECT_EQ(plan.GetGroupToSupport(C(1), none), reacher) << "it reaches country 1 too";
  aiMyGroup* there = my.CreateGroup(TSK_READY, nullptr, nullptr);
  there->Add(Place(U_TANK_A, {4, 4}));
  plan.Add(there);
  EXPECT_EQ(plan.GetGroupToSupport(C(3), none), there);
  aiMyGroup* fighter = my.CreateGroup(TSK_READY, nullptr, nullptr);
  fighter->Add(Place(U_TANK_A, {5, 5}));
  plan.Add(fighter);
  fighter->SetTask(TSK_COMBAT);
  EXPECT_EQ(plan.GetGroupToSupport(C(3), none), fighter);
  there->ChangeDuty(DT_NAVAL);
  fighter->ChangeDuty(DT_NAVAL);
  EXPECT_EQ(plan.GetGroupToSupport(C(3), none), reacher) << "naval groups are not supported";
  plan.RemoveAllGroups();
}

TEST_F(AiPlans, UpdateSetsTasksByType) {
  aiPlan plan(PLN_OFFENSIVE, C(3));
  aiMyGroup* g = my.CreateGroup(TSK_READY, nullptr, nullptr);
  g->Add(Place(U_TANK_A, {1, 1}));
  plan.Add(g);
  // Update first settles the type of the plan from the balance of forces and then gives the groups
  // tasks to match, so the two are checked in pairs.
  plan.Update();
  EXPECT_EQ(plan.GetPlanType(), PLN_OFFENSIVE);
  EXPECT_EQ(g->GetTask(), TSK_INVASION) << "no enemies, the target is not ours";
  EXPECT_GT(g->GetTurnsToTarget(), 0.0);

  // A strong enemy: defensive, a group without enemies holds.
  aiEnGroup* e = EnemyGroup(1000, {5, 5}, C(3));
  myList<aiEnGroup*> enemies{e};
  plan.UpdateEnemies(enemies);
  plan.Update();
  EXPECT_EQ(plan.GetPlanType(), PLN_DEFENSIVE);
  EXPECT_EQ(g->GetTask(), TSK_AVOID);

  // Weak again: offensive, it moves on the nearest enemy group.
  e->GetMembers().front()->nValueBonus =
      -e->GetMembers().front()->GetValue() + 1 + e->GetMembers().front()->nValueBonus;
  // The bonus is now 1 less the tank's plain value, so the enemy group is worth 1. The plan holds
  // a pointer to the group and sees this without another UpdateEnemies.
  plan.Update();
  EXPECT_EQ(plan.GetPlanType(), PLN_OFFENSIVE);
  EXPECT_EQ(g->GetTask(), TSK_MOVE);
  EXPECT_EQ(g->GetVictim(), e);
  EXPECT_EQ(plan.GetNearestEnGroup(g, true), e);
  // An enemy that already has its pursuers is marked EGT_TARGET, and with the flag true such a
  // group is passed over.
  e->SetKind(EGT_TARGET);
  EXPECT_EQ(plan.GetNearestEnGroup(g, true), nullptr);
  g->ChangeDuty(DT_NAVAL);
  EXPECT_EQ(plan.GetNearestEnGroup(g, false), nullptr) << "naval groups skip land enemies";
  plan.Update();
  EXPECT_EQ(g->GetTask(), TSK_READY) << "no enemy at sea";
  plan.RemoveAllGroups();
}

TEST_F(AiPlans, JoiningAndSplittingOversizedGroups) {
  myTable<bool> none(game->logic_map->GetWidth(), game->logic_map->GetHeight());
  aiPlan plan(PLN_OFFENSIVE, C(2));
  aiMyGroup* a = my.CreateGroup(TSK_READY, nullptr, nullptr);
  a->Add(Place(U_TANK_A, {2, 2}));
  aiMyGroup* b = my.CreateGroup(TSK_READY, nullptr, nullptr);
  b->Add(Place(U_HBOT_A, {3, 3}));
  aiMyGroup* naval = my.CreateGroup(TSK_READY, nullptr, nullptr);
  naval->Add(Place(U_TANK_A, {2, 4}));
  naval->ChangeDuty(DT_NAVAL);
  for (aiMyGroup* g : {a, b, naval}) plan.Add(g);
  plan.JoinGroups(none, nullptr, true);
  ASSERT_EQ(plan.GetGroups().size(), 2u) << "the naval group stays apart";
  // Joining empties one of the two groups and drops it from the plan and from the forces, so the
  // result is fetched from the plan and not through a or b.
  aiMyGroup* joined = plan.GetGroups().front();
  EXPECT_EQ(joined->GetMembers().size(), 2u);
  EXPECT_EQ(my.GetGroups().size(), 2u);
  plan.RemoveAllGroups();

  // 25 members stay whole, 26 are split: the first unit and every unit in
  // the new group's base (country 1) leave.
  for (int n : {25, 26}) {
    // The forces are declared before the plan and so are destroyed after it.
    aiMyForces forces;
    aiPlan big(PLN_OFFENSIVE, C(3));
    aiMyGroup* g = forces.CreateGroup(TSK_READY, nullptr, nullptr);
    std::vector<XUnit*> units;
    for (int i = 0; i < n; ++i) {
      XUnit* u = Place(U_TANK_A, {2, 0});
      units.push_back(u);
      // The hex is freed at once so that the next unit can be placed on it. The units then get
      // their positions by hand and may share a hex, without being entered on the map there.
      game->logic_map->SetUnit(u->pos.x, u->pos.y, nullptr);
      // The first three stand in country 1 and the rest in country 2, so 26 units split into 3 and
      // 23.
      u->pos = i < 3 ? XPOS(1, 1) : XPOS(2, 2);
      g->Add(u);
    }
    big.Add(g);
    big.JoinGroups(none, g, true);
    if (n == 25) {
      EXPECT_EQ(big.GetGroups().size(), 1u);
      EXPECT_EQ(g->GetMembers().size(), 25u);
    } else {
      // Three units in country 1 (the base: the centre's country), 23 in
      // country 2.
      std::vector<size_t> sizes;
      for (const aiMyGroup* x : big.GetGroups()) sizes.push_back(x->GetMembers().size());
      EXPECT_EQ(sizes, (std::vector<size_t>{23, 3}));
      EXPECT_EQ(big.GetGroups().back()->GetBase(), C(1));
      EXPECT_EQ(big.GetGroups().back()->GetMembers().front()->pUnit, units.front());
    }
    big.RemoveAllGroups();
  }
}

TEST_F(AiPlans, HuntSplitSendsPursuersAfterFarSaboteurs) {
  for (bool strong : {true, false}) {
    aiMyForces forces;
    aiEnForces enemies;
    aiPlan plan(PLN_HUNT, C(3));
    aiMyGroup* main = forces.CreateGroup(TSK_READY, nullptr, nullptr);
    // Three tanks of equal value, all far from the saboteur at (5, 5).
    for (XPOS p : {XPOS(0, 0), XPOS(1, 1), XPOS(0, 2)}) main->Add(Place(U_TANK_A, p));
    plan.Add(main);
    const int tank = main->GetMembers().front()->GetValue();
    aiEnGroup* saboteur = enemies.CreateGroup(EGT_SABOTEUR, C(3));
    aiEnUnit* s = saboteur->Add(Place(U_LBOT, {5, 5}));
    // In the strong case the saboteur is worth half a tank, so one tank is enough. In the weak
    // case it is worth four tanks, more than the three there are.
    s->nValueBonus = (strong ? tank / 2 : 4 * tank) - (s->GetValue() - s->nValueBonus);
    aiEnGroup* active = enemies.CreateGroup(EGT_ACTIVE, C(3));
    active->Add(Place(U_TANK, {4, 4}));
    myList<aiEnGroup*> list{saboteur, active};
    plan.UpdateEnemies(list);
    EXPECT_EQ(plan.GetFreeFarestEnGroup(), saboteur);
    EXPECT_NE(plan.GetFreeNearestUnit(saboteur), nullptr);
    // The split takes units out of the main group one by one into a hunter until it is strong
    // enough for the victim, and undoes this if it never is.
    plan.HuntSplit();
    if (strong) {
      // One tank is worth twice the saboteur: it hunts, the rest stays.
      ASSERT_EQ(plan.GetGroups().size(), 2u);
      aiMyGroup* hunter = plan.GetGroups().back();
      EXPECT_EQ(hunter->GetTask(), TSK_PURSUE);
      EXPECT_EQ(hunter->GetDuty(), DT_NONE);
      EXPECT_EQ(hunter->GetVictim(), saboteur);
      EXPECT_EQ(hunter->GetMembers().size(), 1u);
      EXPECT_EQ(main->GetMembers().size(), 2u);
      // The new kind keeps the saboteur from being picked for a second hunter.
      EXPECT_EQ(saboteur->GetKind(), EGT_TARGET);
      EXPECT_EQ(plan.GetFreeFarestEnGroup(), nullptr) << "no free saboteur left";
    } else {
      // Every tank together is too weak: the hunter goes back.
      ASSERT_EQ(plan.GetGroups().size(), 1u);
      EXPECT_EQ(main->GetMembers().size(), 3u);
      EXPECT_EQ(saboteur->GetKind(), EGT_DEFENDER);
      // The hunter group that was tried is gone from the forces too, not only from the plan.
      EXPECT_EQ(forces.GetGroups().size(), 1u);
    }
    plan.RemoveAllGroups();
    // The next pass places units on the same hexes, so these must leave the map first. It comes
    // last because it deletes the units behind the wrappers.
    for (const aiMyGroup* g : forces.GetGroups()) Lift(g->GetMembers());
    for (aiEnGroup* g : {saboteur, active}) Lift(g->GetMembers());
  }
}

TEST_F(AiPlans, GoalTableAndSuspiciousTargets) {
  aiPlan plan(PLN_OFFENSIVE, C(3));
  myTable<bool> none(game->logic_map->GetWidth(), game->logic_map->GetHeight());
  myTable<bool> to;
  // The defender at (1, 1) adds its ring: (0, 2) touches it, while (0, 4) and (1, 5) are two hexes
  // from it.
  myList<aiEnGroup*> enemies{EnemyGroup(3, {1, 1}, C(1))};
  plan.UpdateEnemies(enemies);
  // The goal table starts without a size and is given that of the map by the call.
  plan.BuildToTbl(to, none);
  ASSERT_EQ(to.GetWidth(), game->logic_map->GetWidth());
  EXPECT_TRUE(to(4, 2)) << "the target";
  EXPECT_TRUE(to(3, 3)) << "the ring around it";
  EXPECT_FALSE(to(1, 5)) << "two hexes away";
  EXPECT_TRUE(to(0, 2)) << "next to a defender";
  EXPECT_FALSE(to(0, 4));

  EXPECT_FALSE(plan.IsTargetSuspiciousVirgin()) << "virgin neighbours";
  // Suspicion needs both a target nobody has attacked and an attacked neighbour that is not ours.
  // The attack on country 2 stays in place below, so the last check turns on the target alone.
  C(2)->colAttackedBy = GREEN;
  EXPECT_TRUE(plan.IsTargetSuspiciousVirgin()) << "an attacked neighbour not ours";
  C(3)->colAttackedBy = GREEN;
  EXPECT_FALSE(plan.IsTargetSuspiciousVirgin()) << "not virgin";
}

TEST_F(AiPlans, StatusLineAndDisplayOrder) {
  aiPlan plan(PLN_OFFENSIVE, C(2));
  aiMyGroup* g = my.CreateGroup(TSK_READY, nullptr, nullptr);
  g->Add(Place(U_TANK_A, {2, 2}));
  plan.Add(g);
  myList<aiEnGroup*> enemies{EnemyGroup(2, {3, 5}, C(2))};
  plan.UpdateEnemies(enemies);
  COMMAND_DATA cd;
  plan.Show(cd);
  EXPECT_EQ(cd.code, 164u);
  EXPECT_EQ(cd.id, XCountryList::GetCityID(2u));
  EXPECT_EQ(cd.id2, 1u);
  EXPECT_EQ(cd.amount, 1.0f);
  // The group numbers are given out at run time, so the expected start of the line is put together
  // from them.
  const std::string text = "OFN 2 : G" + std::to_string(g->GetID()) + " vs G" +
                           std::to_string(enemies.front()->GetID()) + " (";
  EXPECT_EQ(std::string(cd.text).rfind(text, 0), 0u) << cd.text;
  EXPECT_NE(std::string(cd.text).find(" vs 2.000000)"), std::string::npos) << cd.text;
  // An aviation plan has no text of its own in the status line, and asking for one logs an
  // assertion.
  plan.SetPlanType(PLN_AVIATION);
  plan.Show(cd);
  EXPECT_EQ(Assertions(" 0 (aiplan.cpp"), 1);
  plan.RemoveAllGroups();
}

TEST_F(AiPlans, GreaterPriorityIsAStrictOrderWithNaN) {
  aiPlan a(PLN_OFFENSIVE, C(1)), b(PLN_OFFENSIVE, C(2)), c(PLN_OFFENSIVE, C(3));
  // NaN and infinity rank as equals, both above every finite number. A plain > would make NaN
  // equal to 5 and to infinity while infinity is greater than 5, and std::sort needs an order
  // without such a contradiction.
  a.SetPriority(std::nan(""));
  b.SetPriority(kInf);
  c.SetPriority(5.0);
  EXPECT_FALSE(GreaterPriority(&a, &a));
  EXPECT_FALSE(GreaterPriority(&a, &b));
  EXPECT_FALSE(GreaterPriority(&b, &a));
  EXPECT_TRUE(GreaterPriority(&a, &c));
  std::vector<aiPlan*> v{&c, &a, &b};
  std::sort(v.begin(), v.end(), GreaterPriority);
  // Only the last place is checked, because std::sort leaves the order of equals open.
  EXPECT_EQ(v.back(), &c);
}

// ---- The manager

TEST_F(AiPlans, NewPlansSkipWhatTheyShould) {
  struct Case {
    const char* name;
    void (*setup)(XGameData&);
    std::vector<int> plans;  // target ids
    GAME_TYPE type = GT_SCENARIO;
  };
  // Priorities: revenue makes 2 and 3 worth a plan, 1 is worth nothing.
  // clang-format off
  const Case cases[] = {
      {.name = "priority", .setup = [](XGameData&) {}, .plans = {2, 3}},
      {.name = "deathmatch first turn",
       .setup = [](XGameData&) {},
       .plans = {1, 2, 3},
       .type = GT_DEATHMATCH},
      {.name = "disabled", .setup = [](XGameData& g) { g.GetCountry(2)->bDisabled = 1; },
       .plans = {3}},
      {.name = "virgin hidden ally",
       .setup = [](XGameData& g) { gametest::HiddenAllyOf(g, 2, RED); },
       .plans = {3}},
      {.name = "attacked hidden ally",
       .setup =
           [](XGameData& g) {
             gametest::HiddenAllyOf(g, 2, RED);
             g.GetCountry(2)->colAttackedBy = GREEN;
           },
       .plans = {2, 3}},
      {.name = "own, no guerrillas awaited",
       .setup =
           [](XGameData& g) {
             HoldFor(g, 2, RED);
             ai2test::AddCity(g, 2, RED);
           },
       .plans = {3}},
      {.name = "own, awaiting guerrillas",
       .setup =
           [](XGameData& g) {
             HoldFor(g, 2, RED);
             ai2test::AddCity(g, 2, RED);
             g.GetCountry(2)->colAttackedBy = GREEN;
             g.GetCountry(2)->am.amGuerilla = 1;
           },
       .plans = {2, 3}},
  };
  // clang-format on
  for (const Case& c : cases) {
    game = BuildGame(StripesMap(3), ALIENS, c.type);
    // The old game is gone after the assignment above, so the static pointers and the country
    // graph must be renewed before the manager runs.
    aiUnit::pData = aiMyGroup::pData = aiMyForces::pData = aiPlan::pData = game.get();
    aiEnGroup::pData = aiEnForces::pData = game.get();
    util = std::make_unique<aiUtil>(game.get());
    util->BuildNeigborsVector();
    aiUtil::theUtil = util.get();
    game->GetCountry(1)->am = MONEY{};
    for (unsigned id : {2u, 3u}) {
      game->GetCountry(id)->am = MONEY{};
      // A revenue of 10 gives countries 2 and 3 a positive priority; the setup runs afterwards and
      // may change this.
      game->GetCountry(id)->am.amTotalRevenue = 10;
    }
    c.setup(*game);
    aiManager manager(game.get(), &my, &en, nullptr);
    manager.GenerateNewPlans();
    std::vector<int> ids;
    for (const aiPlan* p : manager.GetPlans()) ids.push_back(p->GetID());
    EXPECT_EQ(ids, c.plans) << c.name;
    // A second run must find the existing plans and add none.
    manager.GenerateNewPlans();
    EXPECT_EQ(manager.GetPlans().size(), c.plans.size()) << "one plan per country";
    EXPECT_EQ(manager.GetPlanForCountry(C(1)) != nullptr, c.plans.front() == 1) << c.name;
  }
}

TEST_F(AiPlans, ScripterForbidsGuerrilledCountries) {
  // By the weights of a virgin country this is worth 40 - 3 x 5 = 25, so without the script a plan
  // would be made, as the second manager shows.
  C(2)->am.amTotalRevenue = 40;
  C(2)->am.amGuerilla = 5;
  aiScripter scripter;
  scripter.Parse("DisableInvasionInGuerilledCountry 2");
  aiManager manager(game.get(), &my, &en, &scripter);
  manager.GenerateNewPlans();
  EXPECT_EQ(manager.GetPlanForCountry(C(2)), nullptr);
  aiManager free(game.get(), &my, &en, nullptr);
  free.GenerateNewPlans();
  EXPECT_NE(free.GetPlanForCountry(C(2)), nullptr);
}

TEST_F(AiPlans, ManagerLifeCycleAndDisplay) {
  aiManager manager(game.get(), &my, &en, nullptr);
  myList<COMMAND_DATA*> orders;
  // A country without a plan still gets an order, with empty text. The orders are made with new,
  // and the caller has to delete them.
  manager.ShowPlans(orders);
  ASSERT_EQ(orders.size(), 3u) << "one order per country";
  unsigned id = 1;
  for (COMMAND_DATA* cd : orders) {
    EXPECT_EQ(cd->code, 164u);
    EXPECT_EQ(cd->id, XCountryList::GetCityID(id++));
    EXPECT_EQ(cd->id2, 1u);
    EXPECT_EQ(cd->amount, 1.0f);
    EXPECT_EQ(cd->text[0], '\0');
    delete cd;
  }
  // The list still holds the deleted pointers and must be emptied before it is filled again.
  orders.clear();
  EXPECT_FALSE(manager.HasAviation());

  aiPlan* p = manager.CreatePlan(PLN_OFFENSIVE, C(2));
  manager.ShowPlans(orders);
  ASSERT_EQ(orders.size(), 3u);
  // The planned country comes first, ahead of the two without a plan.
  EXPECT_NE(orders.front()->text[0], '\0');
  for (COMMAND_DATA* cd : orders) delete cd;

  aiMyGroup* g = my.CreateGroup(TSK_READY, nullptr, nullptr);
  g->Add(Place(U_TANK_A, {1, 1}));
  p->Add(g);
  // The plan survives here because it has a group with a unit in it.
  manager.RemoveDegeneratePlans();
  EXPECT_EQ(manager.GetPlans().size(), 1u);
  HoldFor(*game, 2, RED);
  ai2test::AddCity(*game, 2, RED);
  // Finishing a plan also releases its groups, so the group must end up ready and without a plan.
  manager.ClearFinishedPlans();
  EXPECT_TRUE(manager.GetPlans().empty()) << "the target is won";
  EXPECT_EQ(g->GetPlan(), nullptr);
  EXPECT_EQ(g->GetTask(), TSK_READY);

  // A plane at an own capital makes the aviation plan live.
  Tools::PlacePlane(*game, XCountryList::GetCityID(2u), 0);
  EXPECT_TRUE(manager.HasAviation());
  C(2)->colCapitalColor = GREEN;
  EXPECT_FALSE(manager.HasAviation()) << "the capital is lost";
}

TEST_F(AiPlans, ManageRefreshesEnemiesAndDropsPlansWithLostBases) {
  HoldFor(*game, 1, RED);
  ai2test::AddCity(*game, 1, RED);
  C(2)->am.amTotalRevenue = 30;
  XUnit* e = Place(U_TANK, {3, 3});
  aiManager manager(game.get(), &my, &en, nullptr);
  // The first pass makes the wrapper for the enemy tank, which GetUnit needs; the second, after
  // the plan exists, hands the group to the plan.
  manager.UpdateEnemies();
  aiEnUnit* w = en.GetUnit(e);
  w->nValueBonus = 3 - (w->GetValue() - w->nValueBonus);
  aiPlan* p = manager.CreatePlan(PLN_OFFENSIVE, C(2));
  ASSERT_EQ(p->GetBases().size(), 1u);
  manager.UpdateEnemies();
  ASSERT_EQ(p->GetEnemies().size(), 1u);
  EXPECT_EQ(p->GetEnemies().front()->GetKind(), EGT_ACTIVE);
  EXPECT_TRUE(p->GetEnemies().front()->IsMember(e));
  // The log is emptied so that the count below covers only what Manage itself reports.
  testenv::takeLines();
  manager.Manage();
  // No support pass hands groups to plans yet: every plan is dropped again.
  EXPECT_TRUE(manager.GetPlans().empty());
  EXPECT_EQ(Assertions("[assert]"), 0);

  aiPlan* q = manager.CreatePlan(PLN_OFFENSIVE, C(2));
  // The plan's only base falls to the enemy, so Manage must not keep the plan; its pointer is not
  // used afterwards.
  C(1)->colCapitalColor = GREEN;
  testenv::takeLines();
  manager.Manage();
  EXPECT_EQ(manager.GetPlanForCountry(C(2)), nullptr);
  (void)q;
}

}  // namespace
}  // namespace aitest
