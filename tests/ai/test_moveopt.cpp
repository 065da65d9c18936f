// The move generators: search widths, enumeration with its pruning,
// promotion and limit, the joint placement of task-moving units, and the
// desirability maps.
#include <map>
#include <random>
#include <set>

#include "ai/core/ailevel.h"
#include "ai/tactics/aimoveoptimizer.h"
#include "ai_fixture.h"
#include "rules/board/logicmap.h"

namespace aitest {
namespace {

class AiMoveGen : public AiForcesGame {
 protected:
  void SetUp() override {
    AiForcesGame::SetUp();
    UseMap(Field(16, 12));
    ailevel = 3;
    aiMoveArena::Collect();
  }
  void TearDown() override {
    for (aiEnUnit* e : enemies) SAFE_DELETE(e->pFireTable);
    delete_all_from_stlc(mine);
    delete_all_from_stlc(theirs);
    mine.clear();
    theirs.clear();
    targetFlags.clear();
    threatFlags.clear();
    aiMoveArena::Collect();
    ailevel = 0;
    AiForcesGame::TearDown();
  }

  void UseMap(const Tools::MapDesc& d) {
    game = BuildGame(d);
    ASSERT_TRUE(game);
    aiUnit::pData = game.get();
    aiMyGroup::pData = aiMyForces::pData = aiPlan::pData = game.get();
    aiEnGroup::pData = aiEnForces::pData = game.get();
    const XLogicMap* map = game->logic_map;
    none.resize(map->GetWidth(), map->GetHeight());
  }

  aiMyUnit* Mine(UNIT_TYPE t, XPOS p) {
    mine.push_back(new aiMyUnit(Place(t, p)));
    return mine.back();
  }
  aiEnUnit* Theirs(UNIT_TYPE t, XPOS p, bool target, bool threat) {
    theirs.push_back(new aiEnUnit(Place(t, p)));
    targetFlags.push_back(target);
    threatFlags.push_back(threat);
    return theirs.back();
  }

  // Fills the vectors the generator keeps references to.
  void Freeze() {
    ListToVector(units, mine);
    ListToVector(enemies, theirs);
    ListToVector(targets, targetFlags);
    ListToVector(threats, threatFlags);
  }
  template <class G = aiMoveOptimizer2>
  std::unique_ptr<G> Generator(const XCountry* target = nullptr) {
    Freeze();
    return std::make_unique<G>(units, enemies, targets, threats, game.get(), game->logic_map,
                               target);
  }
  template <class G>
  int Generate(G& g, myList<aiMove*>& out, aiMove* parent, int n, double threshold = 0.2,
               double bonus = 0.0) {
    return g.GenerateGoodMoves(out, parent, n, bonus, threshold, none, none, none);
  }

  // Units at (4, 4) and (5, 5) on flat desirability, both enumerated: every
  // combination was made and kept, any two distinct hexes of their lists
  // but the swap.
  template <class G>
  static void ExpectEveryPairButTheSwap(const G& g, int made, const myList<aiMove*>& out) {
    int expected = 0;
    for (const XPOS& a : g.GetCandidates(0))
      for (const XPOS& b : g.GetCandidates(1))
        if (!(a == b) && !(a == XPOS(5, 5) && b == XPOS(4, 4))) ++expected;
    EXPECT_EQ(g.GetCandidates(0).size(), 7u);
    EXPECT_EQ(made, expected);
    EXPECT_EQ(static_cast<int>(out.size()), expected) << "all can be made";
  }

  myList<aiMyUnit*> mine;
  myList<aiEnUnit*> theirs;
  myList<bool> targetFlags, threatFlags;
  myVector<aiMyUnit*> units;
  myVector<aiEnUnit*> enemies;
  myVector<bool> targets, threats;
  myTable<bool> none;
};

TEST(AiSearchSize, WidthsFromTheGroupSize) {
  struct Case {
    int units = 1;
    bool naval = false;
    int n = 0;
    int k = 0;
  };
  const Case cases[] = {
      {.units = 1, .n = 30, .k = 10},
      {.units = 1, .naval = true, .n = 30, .k = 10},  // 150 and 25, clamped
      {.units = 15, .n = 20, .k = 3},
      {.units = 15, .naval = true, .n = 10, .k = 2},
      {.units = 40, .n = 7, .k = 2},
      {.units = 60, .n = 5, .k = 2},  // clamped up from 5 and 0
      {.units = 0, .n = 30, .k = 10},
  };
  for (const Case& c : cases) {
    const aiSearchSize s = GetSearchSize(c.units, c.naval);
    EXPECT_EQ(s.n, c.n) << c.units << (c.naval ? " naval" : "");
    EXPECT_EQ(s.k, c.k) << c.units << (c.naval ? " naval" : "");
  }
}

TEST_F(AiMoveGen, AGroupThatCanOnlyStayGivesTheParentMove) {
  Mine(U_TANK_A, {4, 4})->pUnit->mp = 0;
  Mine(U_LBOT_A, {6, 4})->pUnit->mp = 0;
  auto g = Generator();
  aiMove root(units);
  myList<aiMove*> out;
  EXPECT_EQ(Generate(*g, out, &root, 30), 0);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_TRUE(AreSame(out.front(), &root));
  EXPECT_EQ(out.front()->pParent, &root);
  EXPECT_EQ(g->GetCandidates(0), std::vector<XPOS>{XPOS(4, 4)})
      << "its neighbours cost more than 0";
  EXPECT_EQ(g->GetNoMoveFlag(), 0);
  delete_all_from_stlc(out);
}

// On flat desirability every combination ties: the moves come out in the
// order they were found, the unit's own hex first, then its neighbours in
// side order.
TEST_F(AiMoveGen, EqualMovesKeepTheOrderTheyWereFound) {
  const XPOS at(4, 4);
  Mine(U_TANK_A, at);
  auto g = Generator();
  aiMove root(units);
  myList<aiMove*> out;
  Generate(*g, out, &root, 30);
  std::vector<XPOS> found, expected{at};
  for (const aiMove* m : out) found.push_back(m->vPos[0]);
  for (int side = 0; side < 6; ++side) expected.push_back(at + XLogicMap::pShifts[side]);
  EXPECT_EQ(found, expected);
  for (const aiMove* m : out) EXPECT_EQ(m->dEstimate, out.front()->dEstimate);
  delete_all_from_stlc(out);
}

// Two enumerated neighbours on flat desirability: every combination is
// kept as a move, so the moves made count the combinations, which a plain
// model counts: any two distinct hexes of the two lists except the swap.
TEST_F(AiMoveGen, CombinationsSkipSharedHexesAndSwaps) {
  Mine(U_TANK_A, {4, 4});
  Mine(U_TANK_A, {5, 5});
  auto g = Generator();
  aiMove root(units);
  myList<aiMove*> out;
  const int before = aiMoveArena::Allocated();
  Generate(*g, out, &root, 100);
  const int made = aiMoveArena::Allocated() - before;
  ASSERT_EQ(units[0]->nTaskValue, 1);
  ASSERT_EQ(units[1]->nTaskValue, 1);
  ExpectEveryPairButTheSwap(*g, made, out);
  delete_all_from_stlc(out);
}

// Without targets every unit starts task-moving; the promotion then makes
// the most valuable units with the longest lists enumerated, the first of
// equal ones, until the enumerated lists multiply to more than 39.
TEST_F(AiMoveGen, PromotionTakesTheFirstOfEqualUnits) {
  Mine(U_TANK_A, {4, 4});
  Mine(U_TANK_A, {8, 4});
  Mine(U_TANK_A, {12, 4});
  auto g = Generator();
  aiMove root(units);
  myList<aiMove*> out;
  Generate(*g, out, &root, 30, 1e9);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(g->GetCandidates(i).size(), 7u) << i;
  EXPECT_EQ(units[0]->nTaskValue, 1);
  EXPECT_EQ(units[1]->nTaskValue, 1);
  EXPECT_EQ(units[2]->nTaskValue, 10) << "7 x 7 is above 39";
  EXPECT_FALSE(out.empty());
  delete_all_from_stlc(out);
}

// Six tanks that can all reach a hex next to a target enemy are enumerated;
// their choices (less one each) multiply to 6^6 > 15000, so the first of the
// equally weighed becomes task-moving; the other five still have more than
// 10000 combinations.
TEST_F(AiMoveGen, PruningAndTheCombinationLimit) {
  Theirs(U_TANK, {8, 6}, true, false);
  const XPOS around[] = {{6, 4}, {10, 4}, {5, 7}, {11, 7}, {6, 8}, {10, 8}};
  for (const XPOS& p : around) Mine(U_TANK_A, p);
  auto g = Generator();
  aiMove root(units);
  myList<aiMove*> out;
  EXPECT_EQ(Generate(*g, out, &root, 30, 1e9), 1) << "stopped at the limit";
  EXPECT_EQ(units[0]->nTaskValue, 10) << "threshold 5 + 5, kept after the call";
  for (int i = 1; i < 6; ++i) EXPECT_EQ(units[i]->nTaskValue, 5) << i;
  ASSERT_FALSE(out.empty()) << "the moves kept so far";
  EXPECT_LE(out.size(), 30u);
  double last = 1e300;
  for (const aiMove* m : out) {
    EXPECT_LE(m->dEstimate, last);
    last = m->dEstimate;
  }
  delete_all_from_stlc(out);
}

// Every move the generator returns can be made: each unit stays or enters a
// neighbour it can pay for, no two units share a hex or swap hexes, and the
// execution order moves each unit onto a free hex.
TEST_F(AiMoveGen, ReturnedMovesCanBeMadeOnSeededLayouts) {
  for (int seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    TearDown();
    SetUp();
    ailevel = seed % 3 + 1;
    std::mt19937 rng(seed);
    std::set<std::pair<int, int>> used;
    const int count = 3 + seed % 5;
    const UNIT_TYPE types[] = {U_TANK_A, U_LBOT_A, U_HBOT_A, U_ARTILLERY_A};
    while (static_cast<int>(mine.size()) < count) {
      const int y = 2 + static_cast<int>(rng() % 6),
                x = 2 * static_cast<int>(rng() % 4) + y % 2 + 4;
      if (!used.insert({x, y}).second) continue;
      aiMyUnit* u = Mine(types[rng() % 4], {x, y});
      u->pUnit->mp = static_cast<int>(rng() % 3) * 10;
    }
    if (seed % 2) Theirs(U_TANK, {14, 4}, true, true);
    auto g = Generator(game->GetCountry(2u));
    aiMove root(units);
    for (int step = 0; step < 2; ++step) {
      myList<aiMove*> out;
      Generate(*g, out, &root, 10, step == 0 ? 0.2 : 1e9, 50.0);
      EXPECT_LE(out.size(), 10u);
      for (const aiMove* m : out) {
        std::set<std::pair<int, int>> taken;
        for (int i = 0; i < count; ++i) {
          const XPOS s = root.vPos[i], p = m->vPos[i];
          EXPECT_TRUE(taken.insert({p.x, p.y}).second) << "shared hex";
          EXPECT_LE(XLogicMap::GetDistance(s, p), 1);
          const int cost = p == s ? 0 : game->logic_map->GetCostOfMoving(p, units[i]->GetAbility());
          EXPECT_EQ(m->vMP[i], root.vMP[i] - cost) << i;
          EXPECT_GE(m->vMP[i], 0) << i;
          for (int j = 0; j < count; ++j)
            EXPECT_FALSE(i != j && p == root.vPos[j] && m->vPos[j] == s) << "swap " << i << j;
        }
        // Walk the execution order.
        std::map<std::pair<int, int>, int> at;
        for (int i = 0; i < count; ++i) at[{root.vPos[i].x, root.vPos[i].y}] = i;
        ASSERT_EQ(m->vOrder.size(), count);
        for (int k = 0; k < count; ++k) {
          const int i = m->vOrder[k];
          const XPOS s = root.vPos[i], p = m->vPos[i];
          if (p == s) continue;
          EXPECT_EQ(at.count({p.x, p.y}), 0u) << "unit " << i << " enters a taken hex";
          at.erase({s.x, s.y});
          at[{p.x, p.y}] = i;
        }
      }
      delete_all_from_stlc(out);
    }
  }
}

TEST_F(AiMoveGen, ExecutionOrderAndBlockedRings) {
  Mine(U_TANK_A, {4, 4});
  Mine(U_TANK_A, {4, 6});
  Mine(U_TANK_A, {5, 5});
  auto g = Generator();
  aiMove root(units);
  myList<aiMove*> out;
  Generate(*g, out, &root, 5);
  delete_all_from_stlc(out);

  struct Case {
    const char* name;
    std::vector<XPOS> to;
    bool realizable;
    std::vector<int> order = {};
  };
  const Case cases[] = {
      {.name = "a chain: 0 follows 1, 1 goes to a free hex",
       .to = {{4, 6}, {4, 8}, {5, 5}},
       .realizable = true,
       .order = {2, 1, 0}},
      {.name = "three units in a ring", .to = {{4, 6}, {5, 5}, {4, 4}}, .realizable = false},
      {.name = "everyone stays",
       .to = {{4, 4}, {4, 6}, {5, 5}},
       .realizable = true,
       .order = {0, 1, 2}},
  };
  for (const Case& c : cases) {
    myVector<XPOS> to(3);
    for (int i = 0; i < 3; ++i) to[i] = c.to[i];
    aiMove m(to, &root);
    EXPECT_EQ(g->IsRealizable(&m), c.realizable ? 1 : 0) << c.name;
    std::vector<int> order(m.vOrder.begin(), m.vOrder.end());
    EXPECT_EQ(order, c.order) << c.name;
  }
}

TEST_F(AiMoveGen, DesirabilityWithoutEnemiesOrTarget) {
  Mine(U_TANK_A, {4, 4});
  auto g = Generator();
  aiMove root(units);
  myList<aiMove*> out;
  Generate(*g, out, &root, 5);
  EXPECT_EQ(g->GetPosDesirability(0, {4, 4}), -1000.0);
  EXPECT_EQ(g->GetNegDesirability(0, {10, 10}), 0.0);
  EXPECT_EQ(units[0]->nTaskValue, 1) << "10, then promoted";
  delete_all_from_stlc(out);
}

TEST_F(AiMoveGen, AttackAndThreatTerms) {
  aiEnUnit* enemy = Theirs(U_TANK, {8, 4}, true, true);
  aiMyUnit* near = Mine(U_TANK_A, {6, 4});
  aiMyUnit* far = Mine(U_LBOT_A, {2, 10});
  auto g = Generator();
  aiMove root(units);
  myList<aiMove*> out;
  Generate(*g, out, &root, 5);
  EXPECT_EQ(g->GetPosDesirability(0, {7, 5}), GetRiskFor(*enemy, near->GetWD()))
      << "fires from where it stands: the full value";
  EXPECT_EQ(g->GetPosDesirability(1, {14, 10}), -1000.0) << "out of reach";
  EXPECT_GT(g->GetPosDesirability(1, {2, 10}), -1000.0) << "a way towards the target";
  EXPECT_LT(g->GetPosDesirability(1, {2, 10}), g->GetPosDesirability(0, {7, 5}));
  const double risk = std::min(GetRiskFor(*near, enemy->GetWD()), 1.0 * near->GetValue());
  EXPECT_EQ(g->GetNegDesirability(0, {7, 5}), -risk * near->GetRiskKoeff())
      << "the enemy fires there without moving";
  EXPECT_LT(g->GetNegDesirability(1, {2, 10}), 0.0);
  EXPECT_GT(g->GetNegDesirability(1, {2, 10}), g->GetNegDesirability(0, {7, 5}))
      << "a threat that must move first weighs less";
  EXPECT_EQ(near->nTaskValue, 5);
  EXPECT_NE(far->nTaskValue, 5);
  EXPECT_EQ(enemy->pFireTable, nullptr) << "freed after the maps";
  delete_all_from_stlc(out);
}

TEST_F(AiMoveGen, TargetCountryTerms) {
  XCountry* east = game->GetCountry(2u);
  const XPOS capital = east->capital.capital_position[0];
  aiMyUnit* tank = Mine(U_TANK_A, capital);
  aiMyUnit* gun = Mine(U_ARTILLERY_A, capital + XPOS(1, 1));
  tank->pUnit->mp = gun->pUnit->mp = 0;
  auto g = Generator(east);
  aiMove root(units);
  myList<aiMove*> out;
  Generate(*g, out, &root, 5);
  EXPECT_EQ(g->GetPosDesirability(0, capital), -1000.0 + tank->GetHP() * 0.03)
      << "no way to go, inside the country";
  const double gunAtCapital = g->GetPosDesirability(1, capital);
  EXPECT_EQ(gunAtCapital, -1000.0) << "artillery gets no bonus for standing inside";
  delete_all_from_stlc(out);

  const XPOS inside = capital + XPOS(2, 2);
  EXPECT_LT(g->GetPosDesirability(1, inside), -1000.0) << "the way to the capital counts";

  // A group holding the country feels no pull from its capital.
  aiMyGroup avoid(TSK_AVOID, east, nullptr);
  gun->pGroup = &avoid;
  out.clear();
  Generate(*g, out, &root, 5);
  EXPECT_EQ(g->GetPosDesirability(1, inside), -1000.0);
  gun->pGroup = nullptr;
  delete_all_from_stlc(out);
}

TEST_F(AiMoveGen, CapitalPull) {
  XCountry* east = game->GetCountry(2u);
  const XPOS capital = east->capital.capital_position[0];
  Mine(U_LBOT_A, capital + XPOS(2, 4));
  Mine(U_TANK_A, capital + XPOS(1, 1));
  auto g = Generator(east);
  aiMove root(units);
  myList<aiMove*> out;
  Generate(*g, out, &root, 5, 0.2, 100.0);
  EXPECT_EQ(g->GetPosDesirability(1, capital), 200.0) << "the unit with the fewest turns, 2b at 0";
  EXPECT_LT(g->GetPosDesirability(0, capital), 0.0) << "only one unit is pulled";
  delete_all_from_stlc(out);

  aiMyGroup pursue(TSK_PURSUE, east, nullptr);
  units[1]->pGroup = &pursue;
  out.clear();
  Generate(*g, out, &root, 5, 0.2, 100.0);
  EXPECT_EQ(g->GetPosDesirability(1, capital), 200.0 / 3);
  units[1]->pGroup = nullptr;
  delete_all_from_stlc(out);
}

TEST_F(AiMoveGen, NoPullToACapitalNoUnitReaches) {
  Tools::MapDesc d = Field(16, 12);
  for (int y = 0; y < 12; ++y) {  // a wall of no country
    d.Terrain(6, y) = d.Terrain(7, y) = 5;
    d.Country(6, y) = d.Country(7, y) = 0;
  }
  UseMap(d);
  XCountry* east = game->GetCountry(2u);
  Mine(U_TANK_A, {2, 4});
  auto g = Generator(east);
  aiMove root(units);
  myList<aiMove*> out;
  Generate(*g, out, &root, 5, 0.2, 100.0);
  EXPECT_LT(g->GetPosDesirability(0, east->capital.capital_position[0]), 0.0);
  delete_all_from_stlc(out);
}

// The first generator enumerates every unit, whatever the level and the
// task values: two neighbours give every pair of distinct hexes but the
// swap, and the task values are left alone.
TEST_F(AiMoveGen, FirstGeneratorEnumeratesEveryUnit) {
  ailevel = 1;
  Mine(U_TANK_A, {4, 4})->nTaskValue = 42;
  Mine(U_TANK_A, {5, 5})->nTaskValue = 42;
  auto g = Generator<aiMoveOptimizer>();
  aiMove root(units);
  myList<aiMove*> out;
  const int before = aiMoveArena::Allocated();
  EXPECT_EQ(Generate(*g, out, &root, 100, 1e9), 0);
  const int made = aiMoveArena::Allocated() - before;
  ExpectEveryPairButTheSwap(*g, made, out);
  EXPECT_EQ(units[0]->nTaskValue, 42);
  EXPECT_EQ(units[1]->nTaskValue, 42);
  // Ranked by the mean of the present and the next step's desirability.
  double last = 1e300;
  for (const aiMove* m : out) {
    EXPECT_EQ(m->dEstimate, (m->dPositive + m->dNegative + g->EstimateMoveForFuture(m)) * 0.5);
    EXPECT_LE(m->dEstimate, last);
    last = m->dEstimate;
  }
  delete_all_from_stlc(out);
}

TEST_F(AiMoveGen, FirstGeneratorStaysOrStopsAtTheLimit) {
  myList<aiMove*> out;
  {
    Mine(U_TANK_A, {4, 4})->pUnit->mp = 0;
    auto still = Generator<aiMoveOptimizer>();
    aiMove root(units);
    EXPECT_EQ(Generate(*still, out, &root, 30), 0);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_TRUE(AreSame(out.front(), &root));
    delete_all_from_stlc(out);
    out.clear();
  }
  TearDown();
  SetUp();

  // Six tanks, all enumerated: 7^6 combinations run into the limit.
  const XPOS around[] = {{6, 4}, {10, 4}, {5, 7}, {11, 7}, {6, 8}, {10, 8}};
  for (const XPOS& p : around) Mine(U_TANK_A, p);
  auto g = Generator<aiMoveOptimizer>();
  aiMove start(units);
  EXPECT_EQ(Generate(*g, out, &start, 30, 1e9), 1);
  EXPECT_EQ(out.size(), 30u) << "the moves kept so far";
  delete_all_from_stlc(out);
}

// The attack term searches outward from the ring of firing hexes; an
// immobile unit counts only its own hex, when the enemy is in its range.
// Fire tables are made per unit and never left on the enemy.
TEST_F(AiMoveGen, FirstGeneratorAttackTerm) {
  aiEnUnit* enemy = Theirs(U_TANK, {8, 4}, true, true);
  aiMyUnit* tank = Mine(U_TANK_A, {5, 3});
  aiMyUnit* near = Mine(U_GTOWER_A, {8, 6});
  aiMyUnit* far = Mine(U_GTOWER_A, {4, 10});
  auto g = Generator<aiMoveOptimizer>();
  aiMove root(units);
  myList<aiMove*> out;
  Generate(*g, out, &root, 5);
  const double w = GetRiskFor(*enemy, tank->GetWD());
  ASSERT_EQ(tank->GetMaxWR(), 1);
  const XPOS firing(7, 5);  // next to the enemy, two steps away
  EXPECT_EQ(g->GetPosDesirability(0, firing), w) << "a firing hex within reach";
  const XPOS beyond(5, 5);
  EXPECT_LT(g->GetPosDesirability(0, beyond), w) << "one more step to fire";
  EXPECT_GT(g->GetPosDesirability(0, beyond), -1000.0);
  EXPECT_EQ(g->GetPosDesirability(1, {8, 6}), GetRiskFor(*enemy, near->GetWD()));
  EXPECT_EQ(g->GetPosDesirability(2, {4, 10}), -1000.0) << "out of its range";
  EXPECT_EQ(near->nTaskValue, 0) << "no task values";
  EXPECT_LT(g->GetNegDesirability(0, {4, 4}), 0.0) << "the threat is counted";
  EXPECT_EQ(enemy->pFireTable, nullptr);
  EXPECT_EQ(far->nTaskValue, 0);
  delete_all_from_stlc(out);
}

TEST(AiPandRealHeap, GrowingKeepsTheOrderOfEqualEntries) {
  const double values[] = {3, 5, 5, 1, 5, 3, 3, 5, 2, 5, 3};
  myRevertHeap<PandReal> fixed(20), grown(4);
  for (int i = 0; i < 11; ++i) {
    fixed.Put(PandReal(XPOS(i, 0), values[i]));
    if (grown.GetCount() + 1 >= grown.GetCapacity()) grown.Grow(2 * grown.GetCapacity());
    grown.Put(PandReal(XPOS(i, 0), values[i]));
  }
  std::vector<int> a, b;
  while (!fixed.IsEmpty()) a.push_back(fixed.Get().pos.x);
  while (!grown.IsEmpty()) b.push_back(grown.Get().pos.x);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.front(), 1) << "the first 5 put rises to the top and stays";
}

// More units than the design's fixed arrays held are searched all the same.
TEST_F(AiMoveGen, AGroupOfMoreThanAThousandUnits) {
  UseMap(Field(64, 40));
  for (int y = 0; y < 40 && mine.size() < 1001; ++y)
    for (int x = y % 2; x < 64 && mine.size() < 1001; x += 2) Mine(U_LBOT_A, {x, y})->pUnit->mp = 0;
  auto g = Generator();
  aiMove root(units);
  myList<aiMove*> out;
  EXPECT_EQ(Generate(*g, out, &root, 5), 0);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_TRUE(AreSame(out.front(), &root));
  delete_all_from_stlc(out);
}

}  // namespace
}  // namespace aitest
