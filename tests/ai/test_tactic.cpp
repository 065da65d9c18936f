// The tactical search of a group's turn: ranking of moves, the fear rule's
// searches, the progress steps per group, and the plan it returns.
#include <memory>
#include <string>
#include <vector>

#include "ai/core/ailevel.h"
#include "ai/tactics/aitactic.h"
#include "ai2/core/hooks.h"
#include "ai_fixture.h"
#include "rules/board/logicmap.h"
#include "rules/board/unit.h"

namespace aitest {
namespace {

// Counts the steps of the progress bar.
class CountingBar : public XAI2ProgressBar {
 public:
  void Show(int, const char*) override {}
  void Update(int) override {}
  void Inc() override { ++steps; }
  void Hide() override {}
  int steps = 0;

 private:
  ScopedAi2Hooks mHooks{{.progressBar = Quarn::hookTo<XAI2ProgressBar>(this)}};
};

// 16 x 12 of plain land, the west half country 1, the east half country 2.
Tools::MapDesc TacticField() {
  Tools::MapDesc d;
  d.width = 16;
  d.height = 12;
  d.terrain.assign(static_cast<size_t>(d.width) * d.height, 2);
  d.country.assign(static_cast<size_t>(d.width) * d.height, 0);
  for (int x = 0; x < d.width; ++x)
    for (int y = 0; y < d.height; ++y) d.Country(x, y) = x < 8 ? 1 : 2;
  d.countries.push_back({.id = 1, .name = "West", .econ = 1, .capital = {0, 0}});
  d.countries.push_back({.id = 2, .name = "East", .econ = 1, .capital = {8, 0}});
  return d;
}

int Count(const std::vector<std::string>& lines, const std::string& text) {
  int n = 0;
  for (const std::string& l : lines)
    if (l.find(text) != std::string::npos) ++n;
  return n;
}

class AiTacticSearch : public AiForcesGame {
 protected:
  void SetUp() override {
    AiForcesGame::SetUp();
    game = BuildGame(TacticField());
    ASSERT_TRUE(game);
    aiUnit::pData = aiMyGroup::pData = aiMyForces::pData = aiPlan::pData = game.get();
    aiEnGroup::pData = aiEnForces::pData = game.get();
    none.resize(game->logic_map->GetWidth(), game->logic_map->GetHeight());
    ailevel = 3;
    my = std::make_unique<aiMyForces>();
    en = std::make_unique<aiEnForces>();
    aiMoveArena::Collect();
  }
  void TearDown() override {
    my.reset();
    en.reset();
    aiMoveArena::Collect();
    ailevel = 0;
    AiForcesGame::TearDown();
  }
  // A land group of the unit types at the hexes, in contact with every
  // enemy unit placed so far.
  aiMyGroup* Group(AI_TASK task, std::initializer_list<std::pair<UNIT_TYPE, XPOS>> units) {
    aiMyGroup* g = my->CreateGroup(task, C(2), C(1));
    for (const auto& [type, at] : units) g->Add(Place(type, at));
    myList<XUnit*> theirs;
    game->GetEnUnits(theirs);
    en->UpdateGroups(nullptr, theirs);
    for (aiEnGroup* e : en->GetGroups()) g->AddEnemy(e);
    return g;
  }
  // Runs GetOptimal; the number of searches it made and the plan.
  std::unique_ptr<aiFire> Optimal(const aiMyGroup* g, int* searches = nullptr) {
    aiTactic tactic(game->logic_map, game.get());
    std::unique_ptr<aiFire> plan(tactic.GetOptimal(g, 0.0, none, none, none));
    if (searches) *searches = tactic.GetSearches();
    return plan;
  }

  std::unique_ptr<aiMyForces> my;
  std::unique_ptr<aiEnForces> en;
  myTable<bool> none;
};

aiMove* Move(double estimate, double positive, double negative, int mp) {
  myVector<XPOS> pos(1);
  myVector<int> left(1);
  left[0] = mp;
  return new aiMove(pos, left, nullptr, estimate, positive, negative);
}

TEST_F(AiTacticSearch, BestMovesFirstAndTheEarlierOfEqualOnes) {
  aiMove* a = Move(1.0, 5.0, -1.0, 1);  // sum 4
  aiMove* b = Move(3.0, 2.0, 0.0, 0);   // sum 2, cannot move on
  aiMove* c = Move(3.0, 6.0, -2.0, 1);  // sum 4
  aiMove* d = Move(2.0, 1.0, 0.0, 2);   // sum 1
  const myList<aiMove*> in{a, b, c, d};
  struct Case {
    const char* name;
    int n;
    bool byEstimate;
    std::vector<aiMove*> want;
  };
  const Case cases[] = {
      {.name = "by sum", .n = 10, .byEstimate = false, .want = {a, c, b, d}},
      {.name = "by estimate", .n = 10, .byEstimate = true, .want = {b, c, d, a}},
      {.name = "two by sum", .n = 2, .byEstimate = false, .want = {a, c}},
  };
  for (const Case& k : cases) {
    myList<aiMove*> out;
    GetBestMoves(out, in, k.n, k.byEstimate);
    EXPECT_EQ(std::vector<aiMove*>(out.begin(), out.end()), k.want) << k.name;
  }
  myList<aiMove*> roots{b};
  GetRootMoves(roots, in);
  EXPECT_EQ(std::vector<aiMove*>(roots.begin(), roots.end()), (std::vector<aiMove*>{a, c, d}))
      << "the output is replaced";
  myList<aiMove*> best;
  GetBestRootMoves(best, in, 2);
  EXPECT_EQ(std::vector<aiMove*>(best.begin(), best.end()), (std::vector<aiMove*>{c, d}));
}

TEST_F(AiTacticSearch, ThreeProgressStepsPerNewGroup) {
  Place(U_LBOT, {10, 4});
  aiMyGroup* fighting = Group(TSK_COMBAT, {{U_TANK_A, {6, 4}}, {U_LBOT_A, {6, 6}}});
  aiMyGroup* moving = Group(TSK_MOVE, {{U_TANK_A, {2, 8}}});
  // The search remembers the last group across calls (and games): start
  // after another one.
  Optimal(Group(TSK_MOVE, {{U_LBOT_A, {0, 10}}}));
  CountingBar bar;
  int searches = 0;
  Optimal(fighting, &searches);
  EXPECT_EQ(bar.steps, 3);
  EXPECT_GE(searches, 2) << "fearing nobody, then the survivors";
  Optimal(fighting);
  EXPECT_EQ(bar.steps, 3) << "the same group again";
  Optimal(moving, &searches);
  EXPECT_EQ(bar.steps, 6);
  EXPECT_EQ(searches, 1) << "a moving group fears every enemy unit at once";
  Optimal(fighting);
  EXPECT_EQ(bar.steps, 9);
}

TEST_F(AiTacticSearch, WhoIsFeared) {
  Place(U_LBOT, {12, 4});
  struct Case {
    const char* name = "";
    AI_TASK task = TSK_COMBAT;
    int units = 1;
    AI_DUTY duty = DT_LAND;
    int searches = 1;  // at least, unless exact
    bool exact = false;
  };
  const Case cases[] = {
      {.name = "land group", .task = TSK_COMBAT, .units = 2, .duty = DT_LAND, .searches = 2},
      {.name = "16 units",
       .task = TSK_COMBAT,
       .units = 16,
       .duty = DT_LAND,
       .searches = 1,
       .exact = true},
      {.name = "naval duty",
       .task = TSK_COMBAT,
       .units = 1,
       .duty = DT_NAVAL,
       .searches = 1,
       .exact = true},
      {.name = "moving",
       .task = TSK_MOVE,
       .units = 1,
       .duty = DT_LAND,
       .searches = 1,
       .exact = true},
  };
  // The west half's hexes, row by row (rows 0 to 11 hold 48).
  std::vector<XPOS> west;
  for (int y = 0; y < 12; ++y)
    for (int x = y % 2; x < 8; x += 2) west.push_back({x, y});
  size_t next = 0;
  for (const Case& c : cases) {
    aiMyGroup* g = my->CreateGroup(c.task, C(2), C(1));
    for (int i = 0; i < c.units; ++i) {
      XUnit* u = Place(U_LBOT_A, west[next++]);
      u->mp = 0;  // the tree ends after one level
      g->Add(u);
    }
    g->SetDuty(c.duty);
    for (aiEnGroup* e : en->GetGroups()) g->AddEnemy(e);
    int searches = 0;
    Optimal(g, &searches);
    EXPECT_EQ(searches, c.searches) << c.name;
  }
}

TEST_F(AiTacticSearch, DisagreeingPlansAreDecidedByFearingAll) {
  // The artillery (one hex a turn, range 2 to 4) can step to (5, 5) and
  // finish the robot from there, but a tower fires on that hex. Fearing
  // nobody it steps and destroys the robot; fearing the tower it stays and
  // destroys nothing; so a third plan fearing all decides.
  XUnit* robot = Place(U_LBOT, {9, 5});
  robot->hp = 2;
  Place(U_GTOWER, {9, 3});
  aiMyGroup* g = Group(TSK_COMBAT, {{U_ARTILLERY_A, {4, 4}}});
  int searches = 0;
  std::unique_ptr<aiFire> plan = Optimal(g, &searches);
  EXPECT_EQ(searches, 3);
  ASSERT_TRUE(plan && plan->pMove);
  EXPECT_EQ(plan->pMove->vPos[0], XPOS(4, 4));
  EXPECT_EQ(plan->vTargets[0], nullptr);
}

TEST_F(AiTacticSearch, PlanOwnsACopyOfItsChainAndFires) {
  // A tank that cannot move, next to an enemy robot it can destroy.
  XUnit* robot = Place(U_LBOT, {7, 5});
  robot->hp = 2;
  aiMyGroup* g = Group(TSK_COMBAT, {{U_TANK_A, {6, 4}}});
  g->GetMembers().front()->pUnit->mp = 0;
  std::unique_ptr<aiFire> plan = Optimal(g);
  ASSERT_TRUE(plan);
  ASSERT_TRUE(plan->pMove);
  EXPECT_EQ(plan->pMove->vPos[0], XPOS(6, 4));
  ASSERT_TRUE(plan->pMove->pParent) << "the stored move and the root";
  EXPECT_EQ(plan->pMove->pParent->pParent, nullptr);
  EXPECT_EQ(plan->pMove->pParent->vPos[0], XPOS(6, 4));
  ASSERT_EQ(plan->vTargets.size(), 1);
  ASSERT_TRUE(plan->vTargets[0]);
  EXPECT_EQ(plan->vTargets[0]->pUnit, robot);
  ASSERT_EQ(plan->vDestroyed.size(), 1);
  EXPECT_TRUE(plan->vDestroyed[0]);
  EXPECT_EQ(plan->GetFinalEst(), plan->GetEst() + plan->pMove->dNegative + plan->pMove->dPositive);
  // The plan owns its two copies and nothing else.
  const int alive = aiMoveArena::Alive();
  plan.reset();
  EXPECT_EQ(aiMoveArena::Alive(), alive - 2);
}

TEST_F(AiTacticSearch, PassengersOfOneTransportStayTogether) {
  // Two robots aboard one transport share its hex; with no movement left
  // both can only stay there, and the group still finds its moves.
  Place(U_LBOT, {12, 4});
  XUnit* transport = Place(U_LTRANSP_A, {6, 4});
  XUnit* first = Place(U_LBOT_A, {5, 5});
  XUnit* second = Place(U_LBOT_A, {5, 3});
  first->GoIn(transport);
  second->GoIn(transport);
  aiMyGroup* g = Group(TSK_COMBAT, {});
  g->Add(first);
  g->Add(second);
  XUnit* tank = Place(U_TANK_A, {2, 4});
  g->Add(tank);
  first->mp = second->mp = 0;
  // Level 3 enumerates the robots; level 1 places them jointly.
  for (int level : {3, 1}) {
    SCOPED_TRACE(level);
    ailevel = level;
    testenv::takeLines();
    std::unique_ptr<aiFire> plan = Optimal(g);
    EXPECT_EQ(Assertions("lstBestMoves"), 0);
    ASSERT_TRUE(plan);
    ASSERT_TRUE(plan->pMove);
    ASSERT_TRUE(plan->pMove->pParent) << "a stored move, not the root alone";
    int i = 0;
    for (const aiMyUnit* u : g->GetMembers()) {
      if (u->pUnit != tank) {
        EXPECT_EQ(plan->pMove->vPos[i], XPOS(6, 4)) << i;
      }
      ++i;
    }
  }
}

TEST_F(AiTacticSearch, AvoidingWithoutAPlanIsReported) {
  Place(U_LBOT, {7, 5});
  aiMyGroup* g = Group(TSK_AVOID, {{U_TANK_A, {6, 4}}});
  g->GetMembers().front()->pUnit->mp = 0;
  testenv::takeLines();
  aiTactic tactic(game->logic_map, game.get());
  std::unique_ptr<aiFire> plan(tactic.GetSubOptimal(g, myVector<bool>(), 0.0, none, none, none));
  EXPECT_EQ(Count(testenv::takeLines(), "Plan (aitactic.cpp"), 1);
  ASSERT_TRUE(plan);
  EXPECT_EQ(plan->vTargets[0], nullptr) << "no enemy units to weigh";
}

}  // namespace
}  // namespace aitest
