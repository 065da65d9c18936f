// The manager's support passes: supporting countries, holders, the ranking
// of candidates, the horizon, disclosure money, planes, wild groups and the
// money that covers a plan's bases.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ai/core/aitypes.h"
#include "ai/core/aiutil.h"
#include "ai/forces/aienforces.h"
#include "ai/forces/aimyforces.h"
#include "ai/plans/aimanager.h"
#include "ai/plans/aiplan.h"
#include "ai_fixture.h"
#include "rules/board/country.h"
#include "rules/board/unit.h"
#include "rules/game/gamedata.h"
#include "rules/game/scenario.h"
#include "rules/game_fixture.h"

namespace aitest {
namespace {

using gametest::HoldFor;

// Three two-column countries (1: x 0-1, 2: x 2-3, 3: x 4-5), sea east of
// them; the computer plays RED, the enemy GREEN.
class AiSupport : public AiForcesGame {
 protected:
  void SetUp() override {
    AiForcesGame::SetUp();
    util = std::make_unique<aiUtil>(game.get());
    util->BuildNeigborsVector();
    aiUtil::theUtil = util.get();
    typer = std::make_unique<aiTyper>(game->player->race);
    aiTyper::theTyper = typer.get();
    for (unsigned id = 1; id <= 3; ++id) {
      C(id)->am = MONEY{};
      C(id)->nBank = 0;
    }
    manager = std::make_unique<aiManager>(game.get(), &my, &en, nullptr);
  }
  void TearDown() override {
    manager.reset();
    aiTyper::theTyper = nullptr;
    aiUtil::theUtil = nullptr;
    AiForcesGame::TearDown();
  }
  std::vector<unsigned> Supporters(unsigned target, int depth, bool own) {
    myList<const XCountry*> out;
    manager->GetSupporters(out, C(target), depth, own);
    std::vector<unsigned> ids;
    for (const XCountry* c : out) ids.push_back(c->id);
    return ids;
  }

  std::unique_ptr<aiUtil> util;
  std::unique_ptr<aiTyper> typer;
  aiEnForces en;
  aiMyForces my;
  std::unique_ptr<aiManager> manager;
};

TEST_F(AiSupport, SupportersWalkOwnTerritoryAndStopAtTheEnemy) {
  HoldFor(*game, 1, RED);
  HoldFor(*game, 2, RED);
  HoldFor(*game, 3, RED);
  EXPECT_EQ(Supporters(1, 0, true), (std::vector<unsigned>{1}));
  EXPECT_EQ(Supporters(1, 1, true), (std::vector<unsigned>{1, 2}));
  EXPECT_EQ(Supporters(1, 5, true), (std::vector<unsigned>{1, 2, 3}));
  // An enemy country cuts the walk; what lies behind it is not listed.
  HoldFor(*game, 2, GREEN);
  EXPECT_EQ(Supporters(1, 5, true), (std::vector<unsigned>{1}));
  EXPECT_EQ(Supporters(1, 5, false), (std::vector<unsigned>{1}));
  // A virgin hidden ally is listed but not walked through.
  gametest::HiddenAllyOf(*game, 2, RED);
  EXPECT_EQ(Supporters(1, 5, true), (std::vector<unsigned>{1, 2}));
}

TEST_F(AiSupport, HoldersComeFromUnitsStandingInTheTarget) {
  // Both sides stand in the targets: neither controls their territory.
  HoldFor(*game, 1, GREEN);
  Place(U_TANK, {1, 5});
  aiPlan* plan = manager->CreatePlan(PLN_OFFENSIVE, C(1));
  // A group of two: the better unit leaves it for a new holder group.
  aiMyGroup* pair = my.CreateGroup(TSK_READY, nullptr, C(2));
  pair->Add(Place(U_LBOT_A, {0, 2}));
  pair->Add(Place(U_TANK_A, {1, 3}));
  manager->LeaveHolders();
  ASSERT_EQ(plan->GetGroups().size(), 1u);
  aiMyGroup* holder = plan->GetGroups().front();
  EXPECT_NE(holder, pair);
  EXPECT_EQ(holder->GetTask(), TSK_AVOID);
  EXPECT_EQ(holder->GetBase()->id, 1u);
  ASSERT_EQ(holder->GetMembers().size(), 1u);
  EXPECT_EQ(holder->GetMembers().front()->pUnit->GetType(), U_TANK_A);
  EXPECT_EQ(pair->GetMembers().size(), 1u);
  // A holder exists: nothing more.
  manager->LeaveHolders();
  EXPECT_EQ(plan->GetGroups().size(), 1u);

  // A lone unit's own group becomes the holder.
  aiPlan* second = manager->CreatePlan(PLN_OFFENSIVE, C(2));
  HoldFor(*game, 2, GREEN);
  Place(U_TANK, {3, 5});
  aiMyGroup* lone = my.CreateGroup(TSK_READY, nullptr, C(3));
  lone->Add(Place(U_LBOT_A, {2, 2}));
  manager->LeaveHolders();
  ASSERT_EQ(second->GetGroups().size(), 1u);
  EXPECT_EQ(second->GetGroups().front(), lone);
  EXPECT_EQ(lone->GetTask(), TSK_AVOID);
  EXPECT_EQ(lone->GetBase()->id, 2u);

  // A target the side holds by territory gets no holder.
  HoldFor(*game, 3, RED);
  aiPlan* third = manager->CreatePlan(PLN_OFFENSIVE, C(3));
  my.CreateGroup(TSK_READY, nullptr, C(3))->Add(Place(U_LBOT_A, {4, 2}));
  manager->LeaveHolders();
  EXPECT_TRUE(third->GetGroups().empty());
}

TEST_F(AiSupport, RankingIsStableAndUndoesItsShift) {
  struct Spec {
    bool money;
    AI_DUTY duty;
    double turns;
  };
  // Money at 5 turns ranks as 8, amphibians 100 turns later; equal turns
  // keep their order.
  const std::vector<Spec> specs = {{false, DT_LAND, 8.0}, {true, DT_LAND, 5.0},
                                   {false, DT_AMPH, 1.0}, {false, DT_LAND, 3.0},
                                   {false, DT_LAND, 8.0}, {true, DT_LAND, 0.5}};
  std::vector<std::unique_ptr<aiMyGroup>> owned;
  std::vector<aiMyGroup*> groups;
  for (const Spec& s : specs) {
    aiMyGroup* g = s.money ? new aiMyVirtualGroup(VGT_TREASURE, nullptr, C(1))
                           : new aiMyGroup(TSK_READY, nullptr, C(1));
    g->SetDuty(s.duty);
    g->SetTurnsToTarget(7.5);
    g->SetTurnsToTarget(s.turns);
    owned.emplace_back(g);
    groups.push_back(g);
  }
  RankCandidates(groups);
  const std::vector<int> order = {5, 3, 0, 1, 4, 2};
  for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(groups[i], owned[order[i]].get()) << i;
  for (size_t i = 0; i < specs.size(); ++i) {
    EXPECT_NEAR(owned[i]->GetTurnsToTarget(), specs[i].turns, 1e-12) << i;
    EXPECT_EQ(owned[i]->GetPrevTurnsToTarget(), 7.5) << i;
  }
  // The undo multiplies by the constant, which is not exactly a division by
  // 1.2: 0.5 comes back as (0.5 x 1.2 + 2 - 2) x 0.8333333333333334.
  EXPECT_EQ(owned[5]->GetTurnsToTarget(), (0.5 * 1.2 + 2.0 - 2.0) * 0.8333333333333334);
}

TEST_F(AiSupport, HorizonIsNineSixtyFourthsOfTheWidth) {
  EXPECT_EQ(SupportHorizon(64), 9.0);
  EXPECT_EQ(SupportHorizon(100), 14.0625);
  EXPECT_EQ(SupportHorizon(8), 1.125);
}

TEST_F(AiSupport, OneUnsplitDisclosurePerTurnWithALimitOfOne) {
  HoldFor(*game, 1, GREEN);
  game->GetCountry(1)->am.amGuerilla = 0;
  gametest::HiddenAllyOf(*game, 2, RED)->am.amDisclosure = 20;
  gametest::HiddenAllyOf(*game, 3, RED)->am.amDisclosure = 20;
  game->scenario->nDiscloseFirst = 1;
  game->scenario->nDiscloseFurther = 1;
  aiPlan* plan = manager->CreatePlan(PLN_OFFENSIVE, C(1));
  en.CreateGroup(EGT_DEFENDER, C(1))->Add(Place(U_TANK, {0, 2}));
  manager->RefreshEnemies();
  my.CreateVirtualGroups(VGT_DISCLOSURE);
  manager->ExSupportPlans(manager->GetPlans(), 5, false, true, TSK_ANY);
  int taken = 0;
  for (const aiMyGroup* g : plan->GetGroups()) taken += g->GetVirtualType() == VGT_DISCLOSURE;
  EXPECT_EQ(taken, 1);
  EXPECT_EQ(manager->GetDisclosureCount(), 1);
}

// A whole ally's money no plan took goes to the plan against the ally while
// the first turn owes obligatory disclosures, so the ally is disclosed; the
// parts of split money go in any turn.
TEST_F(AiSupport, SurplusTakesWholeAlliesTheFirstTurnMustDisclose) {
  struct Case {
    const char* name;
    int quota = 2;
    int obligatory = 1;
    bool laterTurn = false;
    bool split = false;             // country 3's money split in two
    std::vector<unsigned> planned;  // bases of the groups that got a plan
  };
  // clang-format off
  const Case cases[] = {
      {.name = "two owed", .planned = {2, 3}},
      {.name = "one owed", .quota = 1, .planned = {2}},
      {.name = "free disclosure", .obligatory = 0, .planned = {}},
      {.name = "a later turn", .laterTurn = true, .planned = {}},
      {.name = "split money, free disclosure", .obligatory = 0, .split = true, .planned = {3, 3}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (unsigned id : {2u, 3u}) gametest::HiddenAllyOf(*game, id, RED)->am.amDisclosure = 20;
    game->scenario->nDiscloseFirst = c.quota;
    game->scenario->nDiscloseFurther = c.quota;
    game->scenario->bDiscloseObligatory = c.obligatory;
    game->history->Clear();
    if (c.laterTurn) gametest::EndTurn(*game, RED);
    aiMyForces forces;
    aiManager surplus(game.get(), &forces, &en, nullptr);
    forces.CreateVirtualGroups(VGT_DISCLOSURE);
    myList<aiMyGroup*> money;
    forces.GetVirtualGroups(money, VGT_DISCLOSURE);
    ASSERT_EQ(money.size(), 2u);
    if (c.split) forces.SeparateGroup(static_cast<aiMyVirtualGroup*>(money.back()), 15);
    surplus.AllocateSurplus();
    std::vector<unsigned> planned;
    money.clear();
    forces.GetVirtualGroups(money, VGT_DISCLOSURE);
    for (const aiMyGroup* g : money) {
      if (!g->GetPlan()) continue;
      planned.push_back(g->GetBase()->id);
      const aiPlan* p = surplus.GetPlanForCountry(g->GetBase());
      ASSERT_NE(p, nullptr);
      EXPECT_NE(std::find(p->GetGroups().begin(), p->GetGroups().end(), g), p->GetGroups().end());
    }
    std::sort(planned.begin(), planned.end());
    EXPECT_EQ(planned, c.planned);
  }
}

TEST_F(AiSupport, AviationSkipsFullBasesAndWildGroupsStayIdleWithoutSeaEnemies) {
  HoldFor(*game, 1, RED);
  C(1)->nBank = 30;
  for (int strip = 0; strip < 3; ++strip)
    Tools::PlacePlane(*game, XCountryList::GetCityID(1u), strip);
  my.CreateVirtualGroups(VGT_TREASURE);
  manager->SupportAviation();
  EXPECT_TRUE(manager->GetAviationPlan()->GetGroups().empty());

  aiMyGroup* wild = my.CreateGroup(TSK_READY, nullptr, nullptr);
  wild->Add(Place(U_LBOT_A, {7, 1}));
  wild->SetBase(nullptr);
  en.CreateGroup(EGT_DEFENDER, C(3))->Add(Place(U_TANK, {5, 5}));
  manager->ControlWildGroups();
  EXPECT_EQ(wild->GetTask(), TSK_READY);
  // An enemy at sea becomes its victim.
  aiEnGroup* sea = en.CreateGroup(EGT_DEFENDER, nullptr);
  sea->Add(Place(U_NTRANSP, {7, 5}));
  manager->ControlWildGroups();
  EXPECT_EQ(wild->GetTask(), TSK_MOVE);
  EXPECT_EQ(wild->GetVictim(), sea);
}

}  // namespace
}  // namespace aitest
