// Setting units down: the setup commands of each phase (refused ones
// applied all the same), the guerrilla rings around invaders, the farthest
// free hex and the masking of a table to one country.
#include <set>
#include <vector>

#include "ai/plans/aimanager.h"
#include "ai/turn/aiguerilla.h"
#include "ai/turn/xai.h"
#include "ai_fixture.h"
#include "rules/board/logicmap.h"
#include "rules/board/unitlist.h"
#include "rules/game/history.h"
#include "rules/game/setupcmds.h"

namespace aitest {
namespace {

class AiDeploy : public AiForcesGame {
 protected:
  // The opponent over a new game on the map.
  void Start(const Tools::MapDesc& map) {
    ai.reset();
    game = BuildGame(map);
    ASSERT_TRUE(game);
    ai = std::make_unique<XAI>(game.get());
  }
  void TearDown() override {
    ai.reset();
    AiForcesGame::TearDown();
  }
  // The opponent's own parts, changed here as its turn would.
  aiMyForces& Mine() { return const_cast<aiMyForces&>(*ai->GetMyForces()); }
  aiEnForces& Enemies() { return const_cast<aiEnForces&>(*ai->GetEnForces()); }
  aiManager& Manager() { return const_cast<aiManager&>(*ai->GetManager()); }
  XBasicCmd* LastCommand() const { return game->turn_history->hlist.back(); }

  std::unique_ptr<XAI> ai;
};

TEST_F(AiDeploy, SetUnitMakesTheCommandOfThePhaseWithMinusOneLast) {
  struct Case {
    GAME_PHASE phase;
    uint32_t code;
  };
  for (const Case c : {Case{GPH_GUERILLA, CMD_SETUP_GUERILLA}, Case{GPH_DEPLOYMENT, CMD_SETUP},
                       Case{GPH_DISCLOSE, CMD_SETUP}}) {
    SCOPED_TRACE(c.phase);
    Start(Field(20, 6));
    C(1)->nBank = C(1)->am.amGuerilla = C(1)->am.amDisclosure = 10;
    C(1)->bDisclosedThisTurn = 1;  // RED may set up there
    ai->GoToNextPhase(c.phase);
    const uint32_t id = ai->SetUnit(UK_TANK, C(1), XPOS(2, 2));
    auto* cmd = dynamic_cast<XUnitSetupCmd*>(LastCommand());
    ASSERT_TRUE(cmd);
    EXPECT_EQ(cmd->GetType(), c.code);
    EXPECT_EQ(cmd->nStrip, -1);
    EXPECT_EQ(cmd->unit_type, U_TANK_A);
    if (auto* setup = dynamic_cast<XSetupCmd*>(cmd)) {
      EXPECT_EQ(setup->phase, c.phase);
    }
    const XUnit* unit = game->all_units->Find(id);
    ASSERT_TRUE(unit);
    EXPECT_TRUE(unit->pos == XPOS(2, 2));
  }
}

// A set-up the rules refuse (money short, a hex the unit cannot stand on)
// is not made: no command, no unit, no money spent; the turn's end counts it
// in one line.
TEST_F(AiDeploy, ASetupTheRulesRefuseIsNotMade) {
  struct Case {
    const char* name;
    int bank = 10;
    bool water = false;  // the hex is water of the country
  };
  for (const Case& c :
       {Case{.name = "money short", .bank = 0}, Case{.name = "a tank on water", .water = true}}) {
    SCOPED_TRACE(c.name);
    Tools::MapDesc map = Field(20, 6);
    if (c.water) map.Terrain(2, 2) = 1;
    Start(map);
    C(1)->nBank = c.bank;
    C(1)->bDisclosedThisTurn = 1;  // RED may set up there
    ai->GoToNextPhase(GPH_DEPLOYMENT);
    const size_t commands = game->turn_history->hlist.size();
    const size_t units = game->all_units->units.size();
    Assertions("");
    EXPECT_EQ(ai->SetUnit(UK_TANK, C(1), XPOS(2, 2)), 0u);
    EXPECT_EQ(Assertions("Can't add a command"), 0) << "nothing refused reaches the history";
    EXPECT_EQ(game->turn_history->hlist.size(), commands);
    EXPECT_EQ(game->all_units->units.size(), units);
    EXPECT_EQ(C(1)->nBank, c.bank);
  }
}

// An enemy tank stands amid country 1 (x < 10) of 20 x 12 plain land; the
// country's guerrilla money pays six infantry units on its neighbours, then
// two mortars two hexes away.
TEST_F(AiDeploy, GuerrillaRingsOfInfantryAndMortarsAroundTheInvaders) {
  Start(Field(20, 12));
  const XPOS invader(4, 6);
  Enemies().CreateGroup(EGT_INVADER, C(2), C(1))->Add(Place(U_TANK, invader));
  C(1)->colAttackedBy = GREEN;
  C(1)->am.amGuerilla = 6 * Price(U_LBOT_A) + 2 * Price(U_MORTAR_A);
  Mine().CreateVirtualGroups(VGT_GUERILLA);
  myList<aiMyGroup*> virtuals;
  Mine().GetVirtualGroups(virtuals, VGT_GUERILLA);
  ASSERT_EQ(virtuals.size(), 1u);
  aiPlan* plan = Manager().CreatePlan(PLN_DEFENSIVE, C(1));
  plan->Add(virtuals.front());
  ai->GoToNextPhase(GPH_GUERILLA);
  const size_t before = game->turn_history->hlist.size();

  ai->SetupGuerilla();

  std::set<std::pair<int, int>> infantry, mortars;
  for (auto it = std::next(game->turn_history->hlist.begin(), static_cast<long>(before));
       it != game->turn_history->hlist.end(); ++it) {
    auto* cmd = dynamic_cast<XSetupGuerillaCmd*>(*it);
    ASSERT_TRUE(cmd);
    const int d = XLogicMap::GetDistance(XPOS(cmd->x, cmd->y), invader);
    if (cmd->unit_type == U_LBOT_A) {
      EXPECT_EQ(d, 1);
      infantry.insert({cmd->x, cmd->y});
    } else {
      EXPECT_EQ(cmd->unit_type, U_MORTAR_A);
      EXPECT_EQ(d, 2);
      mortars.insert({cmd->x, cmd->y});
    }
  }
  EXPECT_EQ(infantry.size(), 6u) << "every neighbour";
  EXPECT_EQ(mortars.size(), 2u);
  EXPECT_EQ(C(1)->am.amGuerilla, 0);
  // One combat group of the plan holds them; the virtual group has left.
  ASSERT_EQ(plan->GetGroups().size(), 1u);
  const aiMyGroup* main = plan->GetGroups().front();
  EXPECT_EQ(main->GetTask(), TSK_COMBAT);
  EXPECT_EQ(main->GetVirtualType(), VGT_NONE);
  EXPECT_EQ(main->GetMembers().size(), 8u);
}

// Commands of the types added since `from` in this turn's history.
std::vector<XBasicCmd*> Since(const XGameData& g, size_t from) {
  return {std::next(g.turn_history->hlist.begin(), static_cast<long>(from)),
          g.turn_history->hlist.end()};
}

TEST_F(AiDeploy, ThePlanWithoutTargetBuysAircraftOnTheCapitalOnly) {
  for (int bank : {2, 7}) {
    SCOPED_TRACE(bank);
    Start(Field(20, 6));
    C(1)->colCapitalColor = RED;
    C(1)->bDisclosed = 1;
    C(1)->nBank = bank;
    Mine().CreateVirtualGroups(VGT_TREASURE);
    myList<aiMyGroup*> virtuals;
    Mine().GetVirtualGroups(virtuals, VGT_TREASURE);
    ASSERT_EQ(virtuals.size(), 1u);
    Manager().GetAviationPlan()->Add(virtuals.front());
    ai->GoToNextPhase(GPH_DEPLOYMENT);
    C(1)->nBank = bank;  // after the phase's revenue
    const size_t before = game->turn_history->hlist.size();
    ai->PurchaseUnits(VGT_TREASURE);
    const auto added = Since(*game, before);
    EXPECT_EQ(added.size(), static_cast<size_t>(bank / Price(U_FIGHTER_A)));
    for (XBasicCmd* c : added) {
      auto* setup = dynamic_cast<XSetupCmd*>(c);
      ASSERT_TRUE(setup);
      EXPECT_EQ(setup->unit_type, U_FIGHTER_A);
      EXPECT_TRUE(XPOS(setup->x, setup->y) == C(1)->capital.capital_position[0]);
    }
    virtuals.clear();
    Mine().GetVirtualGroups(virtuals, VGT_TREASURE);
    EXPECT_TRUE(virtuals.empty()) << "the pass removes its virtual groups";
  }
}

// A virtual group whose base country is gone buys nothing and leaves its
// plan, so removing the pass's virtual groups finds none still planned.
TEST_F(AiDeploy, AVirtualGroupWithoutACountryLeavesItsPlanUnserved) {
  Start(Field(20, 6));
  C(1)->colCapitalColor = RED;
  C(1)->bDisclosed = 1;
  C(1)->nBank = 7;
  Mine().CreateVirtualGroups(VGT_TREASURE);
  myList<aiMyGroup*> virtuals;
  Mine().GetVirtualGroups(virtuals, VGT_TREASURE);
  ASSERT_EQ(virtuals.size(), 1u);
  virtuals.front()->SetBase(nullptr);
  Manager().GetAviationPlan()->Add(virtuals.front());
  ai->GoToNextPhase(GPH_DEPLOYMENT);
  C(1)->nBank = 7;
  Assertions("");
  const size_t before = game->turn_history->hlist.size();
  ai->PurchaseUnits(VGT_TREASURE);
  EXPECT_TRUE(Since(*game, before).empty());
  EXPECT_EQ(Assertions("[assert]"), 0);
  virtuals.clear();
  Mine().GetVirtualGroups(virtuals, VGT_TREASURE);
  EXPECT_TRUE(virtuals.empty());
}

// A hidden ally's money with a transport the support planned: the ally is
// disclosed (unless it was earlier in the turn) and the transport gets a
// transport group of its own in the plan.
TEST_F(AiDeploy, DisclosureDisclosesOnceAndPlannedTransportsGetTransportGroups) {
  for (bool disclosedEarlier : {false, true}) {
    SCOPED_TRACE(disclosedEarlier);
    Start(Field(20, 6));
    C(1)->colSecretAlly = RED;
    C(1)->am.amDisclosure = 10;
    Mine().CreateVirtualGroups(VGT_DISCLOSURE);
    myList<aiMyGroup*> virtuals;
    Mine().GetVirtualGroups(virtuals, VGT_DISCLOSURE);
    ASSERT_EQ(virtuals.size(), 1u);
    auto* vg = static_cast<aiMyVirtualGroup*>(virtuals.front());
    vg->GetPurchases().push_back(new AI_PURCHASE{.kind = UK_LTRN, .pos = XPOS(2, 2)});
    aiPlan* plan = Manager().CreatePlan(PLN_OFFENSIVE, C(2));
    plan->Add(vg);
    if (disclosedEarlier) C(1)->bDisclosed = C(1)->bDisclosedThisTurn = 1;
    ai->GoToNextPhase(GPH_DISCLOSE);
    const size_t before = game->turn_history->hlist.size();
    ai->PurchaseUnits(VGT_DISCLOSURE);
    int disclosures = 0;
    for (XBasicCmd* c : Since(*game, before)) disclosures += c->GetType() == CMD_DISCLOSE_COUNTRY;
    EXPECT_EQ(disclosures, disclosedEarlier ? 0 : 1);
    ASSERT_EQ(plan->GetGroups().size(), 1u);
    auto* mobile = dynamic_cast<const aiMyMobileGroup*>(plan->GetGroups().front());
    ASSERT_TRUE(mobile);
    ASSERT_TRUE(mobile->GetTransport());
    EXPECT_TRUE(mobile->GetTransport()->GetPos() == XPOS(2, 2));
  }
}

TEST_F(AiDeploy, FreeFarestTakesTheFirstHexOfTheGreatestCost) {
  Start(Field(10, 6));
  const XCountry* west = C(1);
  const myList<XPOS> source{XPOS(0, 2)};
  myTable<bool> prohibited(10, 6);

  // Plain land: the farthest hex by distance, the first of equals.
  XPOS expected = NO_XPOS;
  int farthest = 0;
  for (const XPOS& h : west->land_hexes)
    if (XLogicMap::GetDistance(h, source.front()) > farthest) {
      farthest = XLogicMap::GetDistance(h, source.front());
      expected = h;
    }
  EXPECT_TRUE(GetFreeFarest(west, source, UK_TANK, game->logic_map, prohibited) == expected);

  // Behind a prohibited column nothing is reached, and an unreached hex
  // beats every reached one.
  for (int y = 0; y < 6; ++y) prohibited(2, y) = true;
  expected = NO_XPOS;
  for (const XPOS& h : west->land_hexes)
    if (h.x > 2) {
      expected = h;
      break;
    }
  EXPECT_TRUE(GetFreeFarest(west, source, UK_TANK, game->logic_map, prohibited) == expected);

  prohibited.fill(true);
  EXPECT_TRUE(GetFreeFarest(west, source, UK_TANK, game->logic_map, prohibited) == NO_XPOS);
}

TEST_F(AiDeploy, DisableAllExceptMarksEveryOtherHex) {
  Start(Field(10, 6));
  myTable<bool> t(10, 6);
  t(1, 1) = true;
  DisableAllExcept(t, C(1), game.get());
  for (int x = 0; x < 10; ++x)
    for (int y = 0; y < 6; ++y) {
      const bool own = game->logic_map->IsValid(x, y) && x < 5;
      EXPECT_EQ(t(x, y), !own || (x == 1 && y == 1)) << x << "," << y;
    }
}

}  // namespace
}  // namespace aitest
