// The combat phase's move search, best-move storage, move optimizer and move
// sequences on small maps built in code.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "ai2/tactic/ai2move.h"
#include "ai2/tactic/ai2moveoptimizer.h"
#include "ai2/tactic/ai2tacticsequence.h"
#include "combat_fixture.h"

namespace ai2test {
namespace {

class Ai2CombatMoveTest : public Ai2PrecalcTest {};

// A root move over the board's records, its estimate the summed desirability.
std::unique_ptr<ai2Move> Root(CombatBoard& b, ai2MoveStorage* storage) {
  auto m = std::make_unique<ai2Move>(b.Map(), &b.prohibited, storage);
  m->units = b.Records();
  for (const ai2TacticMyUnit& u : m->units) m->estimate += (*u.des)[u.path[u.step]];
  return m;
}

// Checks one step of a candidate against its parent: every unit stays or
// steps to a neighbour it may enter and pay for, no two on one hex.
void ExpectValidStep(const CombatBoard& b, const ai2Move& parent, const ai2Move& next) {
  std::set<std::pair<int, int>> seen;
  for (int i = 0; i < next.units.GetSize(); ++i) {
    const ai2TacticMyUnit& before = parent.units[i];
    const ai2TacticMyUnit& u = next.units[i];
    ASSERT_EQ(u.step, before.step + 1);
    const XPOS from = before.path[before.step], to = u.path[u.step];
    EXPECT_TRUE(seen.insert({to.x, to.y}).second) << "two units on " << to.x << "," << to.y;
    EXPECT_TRUE(b.Map()->IsValid(to));
    if (to == from) {
      EXPECT_EQ(u.mp[u.step], before.mp[before.step]);
      continue;
    }
    EXPECT_TRUE(XLogicMap::AreNeighbors(from, to));
    EXPECT_FALSE(b.prohibited[to]);
    EXPECT_EQ(u.mp[u.step],
              before.mp[before.step] - b.Map()->GetCostOfMoving(to, u.unit->m_info->ability));
    EXPECT_GE(u.mp[u.step], 0);
  }
}

// Runs the chain of estimates from the root, checking every step; returns the
// number of valid steps.
int WalkChain(CombatBoard& b, ai2Move& root) {
  ai2MoveStorage storage;
  std::unique_ptr<ai2Move> parent;
  const ai2Move* at = &root;
  int steps = 0;
  for (;;) {
    auto next = std::make_unique<ai2Move>(b.Map(), &b.prohibited, &storage);
    next->units = at->units;
    if (!next->GetEst()) {
      EXPECT_EQ(next->estimate, kMoveFailed);
      for (int i = 0; i < next->units.GetSize(); ++i)
        EXPECT_EQ(next->units[i].step, at->units[i].step);
      return steps;
    }
    ExpectValidStep(b, *at, *next);
    ++steps;
    parent = std::move(next);
    at = parent.get();
  }
}

TEST_F(Ai2CombatMoveTest, HeapGivesEqualValuesInPutOrder) {
  ai2MoveHeap heap(4);
  heap.Put({XPOS(1, 1), 5.0});
  heap.Put({XPOS(2, 2), 5.0});
  heap.Put({XPOS(3, 3), 7.0});
  EXPECT_EQ(heap.Get().hex, XPOS(3, 3));
  EXPECT_EQ(heap.Get().hex, XPOS(1, 1));
  EXPECT_EQ(heap.Get().hex, XPOS(2, 2));
  EXPECT_TRUE(heap.IsEmpty());
}

// Candidates with set estimates; a map-less candidate's successor always fails.
ai2Move* Candidate(ai2MoveStorage* s, double estimate) {
  auto* m = new ai2Move(nullptr, nullptr, s);
  m->estimate = estimate;
  return m;
}
std::vector<double> Estimates(const myList<ai2Move*>& list) {
  std::vector<double> out;
  for (const ai2Move* m : list) out.push_back(m->estimate);
  return out;
}

TEST_F(Ai2CombatMoveTest, StorageKeepsFiveBestAndExpandsTwo) {
  ai2MoveStorage storage;
  std::unique_ptr<ai2Move> root(Candidate(&storage, 3.0));
  storage.AddNewMove(root.get());
  for (double e : {5.0, 1.0, 4.0, 2.0}) storage.AddNewMove(Candidate(&storage, e));
  EXPECT_EQ(Estimates(storage.GetCandidates()), (std::vector<double>{1, 2, 3, 4, 5}));
  // A sixth equal to the worst is dropped; a better one replaces the worst.
  storage.AddNewMove(Candidate(&storage, 1.0));
  EXPECT_EQ(Estimates(storage.GetCandidates()), (std::vector<double>{1, 2, 3, 4, 5}));
  ai2Move* newer = Candidate(&storage, 4.0);
  storage.AddNewMove(newer);
  EXPECT_EQ(Estimates(storage.GetCandidates()), (std::vector<double>{2, 3, 4, 4, 5}));
  EXPECT_EQ(*std::next(storage.GetCandidates().begin(), 2), newer);  // in front of the equal one
  // Only the best two are expanded; the others (the root among them) go.
  EXPECT_EQ(storage.SelectBestMoves(), 1);
  EXPECT_EQ(Estimates(storage.GetExpanded()), (std::vector<double>{4, 5}));
  EXPECT_TRUE(storage.GetCandidates().empty());
  EXPECT_EQ(storage.SelectBestMoves(), 0);
  EXPECT_EQ(storage.GetBestMove()->estimate, 5.0);
}

TEST_F(Ai2CombatMoveTest, StorageBestPrefersSuccessorOnEqualEstimate) {
  ai2MoveStorage storage;
  std::unique_ptr<ai2Move> root(Candidate(&storage, 2.0));
  storage.AddNewMove(root.get());
  EXPECT_EQ(storage.GetBestMove(), nullptr);
  storage.SelectBestMoves();  // the root's successor fails
  EXPECT_EQ(storage.GetBestMove(), root.get());
  ai2Move* successor = Candidate(&storage, 2.0);
  storage.AddNewMove(successor);
  storage.SelectBestMoves();
  EXPECT_EQ(storage.GetBestMove(), successor);
}

TEST_F(Ai2CombatMoveTest, UnitWalksToGoalStepByStep) {
  CombatBoard b(LineMap("..........", "1111111111"));
  b.Add(U_TANK_A, Hex(0), Towards(Hex(3)));  // 20 points: two hexes of cost 10
  ai2MoveStorage storage;
  auto root = Root(b, &storage);
  EXPECT_EQ(WalkChain(b, *root), 2);
  storage.AddNewMove(root.get());
  while (storage.SelectBestMoves()) {
  }
  ai2Move* best = storage.GetBestMove();
  ASSERT_NE(best, root.get());
  EXPECT_EQ(best->units[0].step, 2);
  EXPECT_EQ(best->units[0].path[2], Hex(2));
  EXPECT_EQ(best->units[0].mp[2], 0);
  EXPECT_EQ(best->estimate, -10.0);
  best->ApplyMove(b.game.get());
  const uint32_t id = b.records[0].unit->id;
  EXPECT_EQ(b.Moves(),
            (std::vector<CombatBoard::Move>{{id, Hex(0), Hex(1)}, {id, Hex(1), Hex(2)}}));
  EXPECT_EQ(b.records[0].unit->pos, Hex(2));
  EXPECT_EQ(Asserts(), 0);
}

TEST_F(Ai2CombatMoveTest, ThreeInALineMoveFrontFirst) {
  CombatBoard b(LineMap("......", "111111"));
  // Index order: rear, front, middle.
  const int rear = b.Add(U_LBOT_A, Hex(0), Towards(Hex(5)));
  const int front = b.Add(U_LBOT_A, Hex(2), Towards(Hex(5)));
  const int middle = b.Add(U_LBOT_A, Hex(1), Towards(Hex(5)));
  ai2MoveStorage storage;
  auto root = Root(b, &storage);
  auto next = std::make_unique<ai2Move>(b.Map(), &b.prohibited, &storage);
  next->units = root->units;
  ASSERT_EQ(next->GetEst(), 1);
  ExpectValidStep(b, *root, *next);
  EXPECT_EQ(next->units[rear].path[1], Hex(1));
  EXPECT_EQ(next->units[middle].path[1], Hex(2));
  EXPECT_EQ(next->units[front].path[1], Hex(3));
  next->ApplyMove(b.game.get());
  auto id = [&](int r) { return b.records[r].unit->id; };
  EXPECT_EQ(b.Moves(), (std::vector<CombatBoard::Move>{{id(front), Hex(2), Hex(3)},
                                                       {id(middle), Hex(1), Hex(2)},
                                                       {id(rear), Hex(0), Hex(1)}}));
}

TEST_F(Ai2CombatMoveTest, EstimateFailsWhenNothingCanMove) {
  struct Case {
    const char* name;
    bool spent = false;     // movement points used up
    bool prohibit = false;  // every neighbour prohibited
    bool atBest = false;    // already on the best hex
    bool swap = false;      // two units that want each other's hex
  };
  const Case cases[] = {
      {.name = "spent", .spent = true},
      {.name = "prohibited", .prohibit = true},
      {.name = "at best", .atBest = true},
      {.name = "swap", .swap = true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CombatBoard b(PlainMap(6, 6));
    const XPOS at(2, 2);
    b.Add(U_TANK_A, at, Towards(c.atBest ? at : XPOS(4, 4)));
    if (c.swap) {
      // Only each other's hexes are open to them.
      b.Add(U_TANK_A, XPOS(3, 3), Towards(at));
      for (int x = 0; x < 6; ++x)
        for (int y = 0; y < 6; ++y) b.prohibited(x, y) = true;
      b.prohibited[at] = b.prohibited[XPOS(3, 3)] = false;
    }
    if (c.spent) b.records[0].mp[0] = 0;
    if (c.prohibit)
      for (int side = 0; side < 6; ++side) b.prohibited[XLogicMap::Neighbor(at, side)] = true;
    ai2MoveStorage storage;
    auto root = Root(b, &storage);
    const double rootEstimate = root->estimate;
    auto next = std::make_unique<ai2Move>(b.Map(), &b.prohibited, &storage);
    next->units = root->units;
    EXPECT_EQ(next->GetEst(), 0);
    EXPECT_EQ(next->estimate, kMoveFailed);
    EXPECT_EQ(next->units[0].step, 0);
    // Through the storage, the root is the best and nothing is issued.
    storage.AddNewMove(root.get());
    while (storage.SelectBestMoves()) {
    }
    ASSERT_EQ(storage.GetBestMove(), root.get());
    EXPECT_EQ(root->estimate, rootEstimate);
    root->ApplyMove(b.game.get());
    EXPECT_TRUE(b.Moves().empty());
  }
}

// A unit record holds seven positions: on cheap terrain an amphibian could
// step on, but the search ends its chain at step six.
TEST_F(Ai2CombatMoveTest, ChainEndsAtSixSteps) {
  CombatBoard b(LineMap(std::string(16, '0'), std::string(16, '1')));
  b.Add(U_AMPHIBIA_A, Hex(0), Towards(Hex(15)));
  ASSERT_EQ(b.records[0].mp[0], 30);  // 15 steps of cost 2
  ai2MoveStorage storage;
  auto root = Root(b, &storage);
  EXPECT_EQ(WalkChain(b, *root), 6);
  storage.AddNewMove(root.get());
  while (storage.SelectBestMoves()) {
  }
  const ai2Move* best = storage.GetBestMove();
  EXPECT_EQ(best->units[0].step, 6);
  EXPECT_EQ(best->units[0].path[6], Hex(6));
  EXPECT_EQ(best->units[0].mp[6], 18);
  EXPECT_EQ(Asserts(), 0);
}

// Units on the edges and corners of a small map: neighbours off the map are
// never candidates and no table is read outside it.
TEST_F(Ai2CombatMoveTest, EdgesNeverLeadOffTheMap) {
  CombatBoard b(PlainMap(5, 5));
  for (XPOS p : {XPOS(0, 0), XPOS(4, 0), XPOS(0, 4), XPOS(4, 4), XPOS(2, 0)})
    b.Add(U_LBOT_A, p, [](XPOS q) { return -10.0 * (q.x + q.y); });  // pulls off the map
  ai2MoveStorage storage;
  auto root = Root(b, &storage);
  WalkChain(b, *root);
  EXPECT_EQ(Asserts(), 0);
}

// Random groups on a map with prohibited hexes and rough terrain: every step
// of the search keeps own units on distinct hexes they can reach.
TEST_F(Ai2CombatMoveTest, EveryStepKeepsUnitsOnDistinctHexes) {
  const UNIT_TYPE types[] = {U_LBOT_A, U_TANK_A, U_HBOT_A, U_AMPHIBIA_A, U_MORTAR_A};
  for (unsigned seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    std::vector<std::string> terrain(12, std::string(12, '.'));
    for (auto& row : terrain)
      for (char& c : row) c = "..047"[rng() % 5];
    CombatBoard b(GridMap(terrain, std::vector<std::string>(12, std::string(12, '1'))));
    const XPOS goal(static_cast<int>(rng() % 6) * 2, static_cast<int>(rng() % 6) * 2);
    const int want = 6 + static_cast<int>(rng() % 20);
    for (int tries = 0; static_cast<int>(b.records.size()) < want && tries < 200; ++tries) {
      const int y = static_cast<int>(rng() % 12);
      const int x = static_cast<int>(rng() % 6) * 2 + (y & 1);
      const XPOS p(x, y);
      const UNIT_TYPE t = types[rng() % 5];
      if (!b.Map()->IsValid(p) || b.Map()->GetUnit(x, y) ||
          b.Map()->GetCostOfMoving(p, XUnit::Get(t)->ability) >= COST_IMPASSABLE)
        continue;
      const double noise = static_cast<double>(rng() % 7);
      b.Add(t, p, [goal, noise](XPOS q) {
        return -10.0 * XLogicMap::GetDistance(q, goal) + ((q.x * 7 + q.y * 3) % 5) * noise;
      });
    }
    for (int k = 0; k < 10; ++k) {
      const XPOS q(static_cast<int>(rng() % 12), static_cast<int>(rng() % 12));
      if (b.Map()->IsValid(q) && !b.Map()->GetUnit(q.x, q.y)) b.prohibited[q] = true;
    }
    ai2MoveStorage storage;
    auto root = Root(b, &storage);
    WalkChain(b, *root);
    EXPECT_EQ(Asserts(), 0);
  }
}

// ---- The move optimizer --------------------------------------------------------

TEST_F(Ai2CombatMoveTest, OptimizerSortsByPriceThenMovesAndWritesBack) {
  CombatBoard b(PlainMap(8, 8));
  // Prices 2, 2, 4 in record order come out 4, the second 2, the first 2.
  b.Add(U_TANK_A, XPOS(0, 0), Towards(XPOS(6, 6)));
  b.Add(U_MORTAR_A, XPOS(0, 4), Towards(XPOS(6, 6)));
  b.Add(U_HBOT_A, XPOS(4, 0), Towards(XPOS(6, 6)));
  auto records = b.Records();
  myVector<ai2TacticEnUnit> enemies;
  ai2TacticOptimizer optimizer(b.Map(), b.game.get());
  optimizer.GenerateMoves(records, enemies, 0, b.prohibited);
  ASSERT_EQ(optimizer.GetUnits().GetSize(), 3);
  EXPECT_EQ(optimizer.GetUnits()[0], &records[2]);
  EXPECT_EQ(optimizer.GetUnits()[1], &records[1]);
  EXPECT_EQ(optimizer.GetUnits()[2], &records[0]);
  // Every unit walked towards the goal; the records hold the steps made and
  // the units stand where their paths end.
  for (int i = 0; i < 3; ++i) {
    const ai2TacticMyUnit& r = records[i];
    EXPECT_GT(r.step, 0);
    EXPECT_EQ(r.unit->pos, r.path[r.step]);
    EXPECT_LT(XLogicMap::GetDistance(r.path[r.step], XPOS(6, 6)),
              XLogicMap::GetDistance(r.path[0], XPOS(6, 6)));
    EXPECT_EQ(r.des, b.tables[i].get());
  }
  EXPECT_FALSE(b.Moves().empty());
  EXPECT_EQ(Asserts(), 0);
}

// The hexes of transports, of units of other groups, of passengers still
// waiting on the map and of units without a record are never entered; a
// passenger aboard blocks nothing.
TEST_F(Ai2CombatMoveTest, OptimizerLeavesOtherUnitsAlone) {
  struct Case {
    const char* name;
    UNIT_TYPE blocker;
    int group = 0;
    int transport = -1;
    bool aboard = false;    // the blocker's unit is off the map
    bool noRecord = false;  // the blocker has no record
    bool entered = false;   // the free unit steps onto the blocker's hex
  };
  const Case cases[] = {
      {.name = "transport", .blocker = U_LTRANSP_A},
      {.name = "other group", .blocker = U_LBOT_A, .group = -1},
      {.name = "passenger aboard",
       .blocker = U_LBOT_A,
       .group = -1,
       .transport = 2,
       .aboard = true,
       .entered = true},
      {.name = "passenger waiting", .blocker = U_LBOT_A, .group = -1, .transport = 2},
      {.name = "no record", .blocker = U_LBOT_A, .noRecord = true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CombatBoard b(LineMap("......", "111111"));
    b.Add(U_LBOT_A, Hex(0), Towards(Hex(1)));
    if (c.noRecord) {
      ASSERT_TRUE(Tools::PlaceUnit(*b.game, c.blocker, Hex(1)));
    } else {
      b.Add(c.blocker, Hex(1), [](XPOS) { return 0.0; });
      b.records[1].group = c.group;
      b.records[1].transport = c.transport;
    }
    if (c.aboard) b.Map()->SetUnit(1, 1, nullptr);
    auto records = b.Records();
    myVector<ai2TacticEnUnit> enemies;
    ai2TacticOptimizer optimizer(b.Map(), b.game.get());
    optimizer.GenerateMoves(records, enemies, 0, b.prohibited);
    EXPECT_EQ(optimizer.GetUnits().GetSize(), 1);
    EXPECT_EQ(records[0].step > 0 && records[0].path[records[0].step] == Hex(1), c.entered);
    if (!c.noRecord) {
      EXPECT_EQ(records[1].step, 0);
    }
    EXPECT_FALSE(b.prohibited[Hex(1)]);  // the caller's table is not changed
    EXPECT_EQ(Asserts(), 0);
  }
}

TEST_F(Ai2CombatMoveTest, OptimizerWithoutFreeUnitsMakesNoCommand) {
  CombatBoard b(LineMap("......", "111111"));
  b.Add(U_LTRANSP_A, Hex(0), Towards(Hex(5)));
  b.Add(U_LBOT_A, Hex(2), Towards(Hex(5)));
  b.records[1].group = -1;
  auto records = b.Records();
  myVector<ai2TacticEnUnit> enemies;
  ai2TacticOptimizer optimizer(b.Map(), b.game.get());
  optimizer.GenerateMoves(records, enemies, 0, b.prohibited);
  EXPECT_EQ(optimizer.GetUnits().GetSize(), 0);
  EXPECT_TRUE(b.Moves().empty());
  EXPECT_EQ(records[0].step, 0);
  EXPECT_EQ(records[1].step, 0);
}

// ---- Move sequences -----------------------------------------------------------

TEST_F(Ai2CombatMoveTest, SequenceListsPassagesPerHex) {
  CombatBoard b(LineMap("......", "111111"));
  b.Add(U_LBOT_A, Hex(0), Towards(Hex(5)));
  b.Add(U_LBOT_A, Hex(3), Towards(Hex(5)));
  auto records = b.Records();
  records[0].step = 2;
  records[0].path[1] = Hex(1);
  records[0].path[2] = Hex(2);
  ai2TacticSequence sequence;
  EXPECT_EQ(sequence.CheckValidity(records, b.Map()), 1);
  auto passages = [&](XPOS p) {
    std::vector<std::pair<int, int>> out;
    if (const auto* list = sequence.GetSegments(p.x, p.y))
      for (auto* it = list->first(); it != list->sentinel(); it = it->next)
        out.push_back({it->value.unit, it->value.step});
    return out;
  };
  EXPECT_EQ(passages(Hex(0)), (std::vector<std::pair<int, int>>{{0, 0}}));
  EXPECT_EQ(passages(Hex(1)), (std::vector<std::pair<int, int>>{{0, 1}}));
  EXPECT_TRUE(passages(Hex(2)).empty());  // the current hex is no passage
  EXPECT_TRUE(passages(Hex(3)).empty());  // a unit without a step passes nothing
  EXPECT_EQ(sequence.GetNotedMaxMove(0), 1);
  EXPECT_EQ(sequence.GetNotedMaxMove(1), -1);
  EXPECT_EQ(Asserts(), 0);  // every list went back before its storage
}

}  // namespace
}  // namespace ai2test
