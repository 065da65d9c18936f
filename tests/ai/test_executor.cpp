// The order execution: chains of moves with loads and unloads, fire plans,
// straight moves to firing positions, plane transfers and bombings.
#include <string>
#include <vector>

#include "ai/core/aimove.h"
#include "ai/forces/aimyforces.h"
#include "ai/forces/aiplane.h"
#include "ai/tactics/aifire.h"
#include "ai/turn/aiexecutor.h"
#include "ai_fixture.h"
#include "rules/board/country.h"
#include "rules/board/unit.h"
#include "rules/game/firecmds.h"
#include "rules/game/history.h"
#include "rules/game/movecmds.h"
#include "rules/game_fixture.h"

namespace aitest {
namespace {

using gametest::HoldFor;

// Fixture for the order execution: tests describe a chain of moves, run the executor and read the
// commands back from the turn's history as short texts. The order of the Mine calls gives each
// unit the index that positions, vOrder and vTargets go by.
class AiExecute : public AiGame {
 protected:
  void SetUp() override {
    AiGame::SetUp();
    group = std::make_unique<aiMyGroup>(TSK_READY, nullptr, nullptr);
    executor = std::make_unique<aiExecutor>(game->turn_history, game.get());
  }
  // The plan refers to its chain, so it goes before Collect, which deals with the moves that Chain
  // made with plain new. The base class comes last, since the group's units point into the game.
  void TearDown() override {
    aiExecutor::FreeTables();
    fire.reset();
    group.reset();
    aiMoveArena::Collect();
    AiGame::TearDown();
  }
  // An own unit of the group.
  aiMyUnit* Mine(UNIT_TYPE t, XPOS p) {
    // The group takes the unit over; units holds plain pointers only and has to be cleared
    // whenever group is replaced.
    auto* u = new aiMyUnit(Place(t, p));
    group->Add(u);
    units.push_back(u);
    return u;
  }
  myVector<aiMyUnit*> Units() const {
    myVector<aiMyUnit*> v(static_cast<int>(units.size()));
    for (size_t i = 0; i < units.size(); ++i) v[static_cast<int>(i)] = units[i];
    return v;
  }
  // The root move, then one move per list of positions.
  aiMove* Chain(const std::vector<std::vector<XPOS>>& steps) {
    // Every step hangs on the one before it, and the last move is returned. Each step needs a
    // position for each unit, also for one that stays: {0, 2}, {1, 1} moves the first unit and
    // leaves the second on (1, 1).
    aiMove* m = new aiMove(Units());
    for (const auto& step : steps) {
      myVector<XPOS> pos(static_cast<int>(step.size()));
      for (size_t i = 0; i < step.size(); ++i) pos[static_cast<int>(i)] = step[i];
      m = new aiMove(pos, m);
    }
    return m;
  }
  // A fire plan over the chain with one target per unit.
  aiFire& Plan(aiMove* last, const std::vector<aiEnUnit*>& targets) {
    // A new plan replaces the former one. Targets go by unit index and null means no target; the
    // chain may be null as well, as for planes, which bomb without a move.
    fire = std::make_unique<aiFire>(last);
    fire->vTargets.resize(static_cast<int>(targets.size()));
    for (size_t i = 0; i < targets.size(); ++i) fire->vTargets[static_cast<int>(i)] = targets[i];
    return *fire;
  }
  // "1 u a,b>c,d" for a move, "16 u>t", "17 u<t c,d", "2 a>v", else the code.
  std::vector<std::string> Issued() const {
    std::vector<std::string> out;
    for (XBasicCmd* c : game->turn_history->hlist) {
      auto p = [](XPOS q) { return std::to_string(q.x) + "," + std::to_string(q.y); };
      if (auto* m = dynamic_cast<XMoveCmd*>(c))
        out.push_back("1 " + std::to_string(m->uid) + " " + p(m->from) + ">" + p(m->to));
      else if (auto* l = dynamic_cast<XLoadCmd*>(c))
        out.push_back("16 " + std::to_string(l->uid) + ">" + std::to_string(l->transport));
      else if (auto* u = dynamic_cast<XUnloadCmd*>(c))
        out.push_back("17 " + std::to_string(u->uid) + "<" + std::to_string(u->transport) + " " +
                      p(u->to));
      else if (auto* f = dynamic_cast<XFireCmd*>(c))
        out.push_back("2 " + std::to_string(f->attacker) + ">" + std::to_string(f->victim));
      else
        out.push_back(std::to_string(c->GetType()));
    }
    return out;
  }
  // Gives the expected text in the format of Issued; a unit with id 7 going from (0, 0) to (0, 2)
  // reads 1 7 0,0>0,2.
  static std::string Move(const aiMyUnit* u, XPOS a, XPOS b) {
    return "1 " + std::to_string(u->pUnit->id) + " " + std::to_string(a.x) + "," +
           std::to_string(a.y) + ">" + std::to_string(b.x) + "," + std::to_string(b.y);
  }

  std::unique_ptr<aiMyGroup> group;
  std::unique_ptr<aiExecutor> executor;
  std::unique_ptr<aiFire> fire;
  std::vector<aiMyUnit*> units;
};

TEST_F(AiExecute, ChainOfMovesInStepOrder) {
  aiMyUnit* a = Mine(U_TANK_A, {0, 0});
  aiMyUnit* b = Mine(U_TANK_A, {1, 1});
  executor->Execute(Units(), Chain({}));
  EXPECT_TRUE(Issued().empty()) << "a chain of the root alone issues nothing";

  aiMove* last = Chain({{{0, 2}, {1, 1}}, {{1, 3}, {0, 0}}});
  // The order is set on the second step alone. Index 1 goes first, so b enters (0, 0), which a
  // left in the first step, and a then goes on to (1, 3).
  last->vOrder.resize(2);
  last->vOrder[0] = 1;
  last->vOrder[1] = 0;
  executor->Execute(Units(), last);
  EXPECT_EQ(Issued(), (std::vector<std::string>{Move(a, {0, 0}, {0, 2}), Move(b, {1, 1}, {0, 0}),
                                                Move(a, {0, 2}, {1, 3})}))
      << "b stays in the first step; the second runs in its own order";
  EXPECT_EQ(a->GetPos(), XPOS(1, 3));
  EXPECT_EQ(b->GetPos(), XPOS(0, 0));
}

TEST_F(AiExecute, LoadOntoATransportAndUnloadFromIt) {
  group->SetTask(TSK_MOBILE);
  aiMyUnit* bot = Mine(U_LBOT_A, {0, 0});
  // The transport is placed outside the group, so the chain has a position for the robot only. A
  // step onto its hex becomes a load, and the next step away from it an unload.
  XUnit* transport = Place(U_LTRANSP_A, {0, 2});
  testenv::takeLines();
  executor->Execute(Units(), Chain({{{0, 2}}}));
  ASSERT_TRUE(bot->IsInside());
  bot->pUnit->mp = bot->GetMaxMP();  // a new turn's movement
  executor->Execute(Units(), Chain({{{1, 3}}}));
  const std::string id = std::to_string(bot->pUnit->id), t = std::to_string(transport->id);
  EXPECT_EQ(Issued(),
            (std::vector<std::string>{"16 " + id + ">" + t, "17 " + id + "<" + t + " 1,3"}));
  EXPECT_EQ(bot->GetPos(), XPOS(1, 3));
  for (const std::string& l : testenv::takeLines()) ADD_FAILURE() << l;
}

TEST_F(AiExecute, LoadOutsideATransportGroupIsReported) {
  Mine(U_LBOT_A, {0, 0});
  Place(U_TANK_A, {0, 2});
  testenv::takeLines();
  executor->Execute(Units(), Chain({{{0, 2}}}));
  EXPECT_EQ(Assertions("pTargetUnit->IsTransport()"), 1);
  testenv::takeLines();
}

TEST_F(AiExecute, FiresAtLivingTargetsAndStands) {
  aiMyUnit* a = Mine(U_ARTILLERY_A, {0, 0});
  aiMyUnit* b = Mine(U_ARTILLERY_A, {1, 1});
  aiEnUnit living(Place(U_TANK, {2, 2}));
  aiEnUnit dead(Place(U_TANK, {3, 3}));
  // The dead tank is as far from b as the living one from a, two hexes, so only its hit points
  // keep b from firing.
  dead.pUnit->hp = 0;
  executor->Execute(Units(), Plan(Chain({}), {&living, &dead}));
  EXPECT_EQ(Issued(), (std::vector<std::string>{"2 " + std::to_string(a->pUnit->id) + ">" +
                                                std::to_string(living.pUnit->id)}));
  // Firing ends the unit's turn: its movement drops to 0 and it is marked as standing. No order
  // was given for b, which keeps its full movement.
  EXPECT_EQ(a->pUnit->mp, 0);
  EXPECT_EQ(a->bStand, 1);
  EXPECT_EQ(b->bStand, 0);
  EXPECT_EQ(b->pUnit->mp, b->pUnit->m_info->mp);
}

TEST_F(AiExecute, StraightMoveWhereNothingStandsInTheWay) {
  HoldFor(*game, 1, RED);
  aiMyUnit* a = Mine(U_TANK_A, {0, 0});
  aiEnUnit target(Place(U_TANK, {3, 5}));
  aiFire& plan = Plan(Chain({{{0, 2}}, {{1, 3}}}), {&target});
  executor->OptimizedExecute(Units(), plan);
  EXPECT_EQ(Issued(), (std::vector<std::string>{Move(a, {0, 0}, {1, 3}),
                                                "2 " + std::to_string(a->pUnit->id) + ">" +
                                                    std::to_string(target.pUnit->id)}));
  EXPECT_EQ(plan.vTargets[0], nullptr) << "its target is cleared";
}

TEST_F(AiExecute, SwappingUnitsAndUnitsInPlaceGoStepByStep) {
  HoldFor(*game, 1, RED);
  aiMyUnit* a = Mine(U_TANK_A, {0, 0});
  aiMyUnit* b = Mine(U_TANK_A, {0, 2});
  aiMyUnit* c = Mine(U_ARTILLERY_A, {1, 5});
  aiEnUnit target(Place(U_TANK, {3, 5}));
  // a and b change places by way of (1, 1); c fires from where it stands.
  aiFire& plan = Plan(Chain({{{1, 1}, {0, 0}, {1, 5}}, {{0, 2}, {0, 0}, {1, 5}}}),
                      {nullptr, nullptr, &target});
  // Straight moves are out, as each of the two would end on the hex the other starts from. The
  // free hex (1, 1) lets a step aside, b take (0, 0) and a take (0, 2); c has no move to make and
  // fires last.
  executor->OptimizedExecute(Units(), plan);
  EXPECT_EQ(Issued(),
            (std::vector<std::string>{
                Move(a, {0, 0}, {1, 1}), Move(b, {0, 2}, {0, 0}), Move(a, {1, 1}, {0, 2}),
                "2 " + std::to_string(c->pUnit->id) + ">" + std::to_string(target.pUnit->id)}));
}

TEST_F(AiExecute, PathThroughAnUnattackedNeutralCountryGoesStepByStep) {
  for (bool ally : {false, true}) {
    // Each round needs a new game. Units, group and plan of the old one go first, then pData must
    // name the new game before units are made, and the executor is built again because it was
    // given the old history.
    units.clear();
    group.reset();
    fire.reset();
    game = BuildGame(StripesMap(3));
    ASSERT_TRUE(game);
    aiUnit::pData = game.get();
    group = std::make_unique<aiMyGroup>(TSK_READY, nullptr, nullptr);
    executor = std::make_unique<aiExecutor>(game->turn_history, game.get());
    HoldFor(*game, 1, RED);
    XCountry* middle = game->GetCountry(2u);
    // Only the standing of the middle country differs between the rounds: a disclosed ally of RED
    // lets the two steps join into one move, a neutral nobody attacked keeps the stop at (3, 1).
    middle->colSecretAlly = ally ? RED : COLOR_NONE;
    middle->bDisclosed = ally ? 1 : 0;
    middle->colAttackedBy = COLOR_NONE;
    HoldFor(*game, 3, RED);
    aiMyUnit* a = Mine(U_TANK_A, {1, 1});
    executor->OptimizedExecute(Units(), Plan(Chain({{{3, 1}}, {{5, 1}}}), {nullptr}));
    const std::vector<std::string> issued = Issued();
    if (ally) {
      EXPECT_EQ(issued, (std::vector<std::string>{Move(a, {1, 1}, {5, 1})}));
    } else {
      EXPECT_EQ(issued,
                (std::vector<std::string>{Move(a, {1, 1}, {3, 1}), Move(a, {3, 1}, {5, 1})}));
    }
  }
}

TEST_F(AiExecute, BombsLivingTargetsAndClearsDeadOnes) {
  HoldFor(*game, 1, RED);
  const XPOS capital = game->GetCountry(1u)->capital.capital_position[0];
  aiMyPlane p1(capital), p2(capital);
  aiEnUnit living(Place(U_TANK, {3, 1}));
  aiEnUnit dead(Place(U_TANK, {3, 3}));
  dead.pUnit->hp = 0;
  myVector<aiMyUnit*> planes(2);
  planes[0] = &p1;
  planes[1] = &p2;
  aiFire& plan = Plan(nullptr, {&dead, &living});
  executor->BombByPlanes(planes, plan);
  // The first plane's dead target is cleared without a command, so the single bombing in the
  // history comes from the second plane.
  EXPECT_EQ(plan.vTargets[0], nullptr);
  ASSERT_EQ(game->turn_history->hlist.size(), 1u);
  auto* bomb = dynamic_cast<XBombCmd*>(game->turn_history->hlist.front());
  ASSERT_NE(bomb, nullptr);
  EXPECT_EQ(bomb->base, XCountryList::GetCityID(1u));
  EXPECT_EQ(bomb->victim, living.pUnit->id);
}

TEST_F(AiExecute, TransfersPlanesBetweenCapitals) {
  HoldFor(*game, 1, RED);
  HoldFor(*game, 2, RED);
  aiMyPlane plane(game->GetCountry(1u)->capital.capital_position[0]);
  // A transfer pairs the plane with its destination; the source in the command comes from the
  // plane's base.
  myList<std::pair<aiMyPlane*, XCountry*>> transfers;
  transfers.push_back({&plane, game->GetCountry(2u)});
  executor->TransferPlanes(transfers);
  ASSERT_EQ(game->turn_history->hlist.size(), 1u);
  auto* t = dynamic_cast<XTransferCmd*>(game->turn_history->hlist.front());
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->source, XCountryList::GetCityID(1u));
  EXPECT_EQ(t->destination, XCountryList::GetCityID(2u));
  EXPECT_EQ(t->GetColor(), RED);
}

}  // namespace
}  // namespace aitest
