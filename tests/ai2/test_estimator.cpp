// The transport estimator on a line of twelve plain hexes: a land transport
// (50 points a turn, 10 a hex) and light bots (10 a turn).
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "ai2/core/ai2costflood.h"
#include "ai2/strategy/ai2transportestimator.h"
#include "plan_fixture.h"
#include "rules/board/unitlist.h"

namespace ai2test {
namespace {

class Ai2PlansEstimator : public Ai2PrecalcTest {};

constexpr int kHexes = 12;

struct Line {
  PlanGame g;
  myTable<bool> forbidden{g.game->logic_map->GetWidth(), g.game->logic_map->GetHeight()};
  ai2TransportEstimator est{g.game->logic_map, g.typer.get(), g.pre.get(), false};

  // A map table with `value` on every hex and the given hexes overridden.
  myTable<int> Table(int value, std::vector<std::pair<int, int>> cells = {}) const {
    myTable<int> t(forbidden.GetWidth(), forbidden.GetHeight());
    t.fill(value);
    for (auto [hex, v] : cells) t[Hex(hex)] = v;
    return t;
  }
  // 10 points a hex to walk to hex 11.
  myTable<int> ToEnd() const {
    myTable<int> t = Table(kNoPath);
    for (int i = 0; i < kHexes; ++i) t[Hex(i)] = 10 * (kHexes - 1 - i);
    return t;
  }
  // One passenger of the kind, who can board at hex 3 only, and the
  // transport ready at hex 0, asked of `e` (the line's own by default).
  ai2TransportUnitStruc AskFromHex3(AI_UNIT_KIND kind, const myTable<int>& toTarget,
                                    ai2TransportEstimator* e = nullptr) {
    const myTable<int> loadAt3 = Table(kNoPath, {{3, 10}});
    const myTable<int> transport = Table(kNoPath, {{0, 0}});
    ai2TransportUnitStruc S;
    S.nUnits = 1;
    S.kind[0] = kind;
    S.pTblToTarget[0] = &toTarget;
    S.pTblMPsToLoad[0] = &loadAt3;
    S.kind[4] = UK_LTRANSP;
    S.pTblMPsToLoad[4] = &transport;
    S.dTurns[0] = -1.0;
    (e ? *e : est).GetTurnsToTarget(S, UK_LTRANSP, forbidden, {});
    return S;
  }
};

TEST_F(Ai2PlansEstimator, PassengersAboardFromTheStart) {
  Line l;
  const myTable<int> toEnd = l.ToEnd();
  const myTable<int> nowhere = l.Table(200000);
  const myTable<int> load = l.Table(kNoPath);
  const myTable<int> transport = l.Table(kNoPath, {{2, 0}});
  struct Case {
    const char* name;
    const myTable<int>* toTarget;
    double turns;
    XPOS unloading;
  };
  // Carried to hex 11 (90 points, one turn and a bit); with nowhere to
  // unload, 10000 turns at the transport's own hex.
  for (const Case& c :
       {Case{.name = "reachable", .toTarget = &toEnd, .turns = 89 / 50, .unloading = Hex(11)},
        Case{.name = "stranded", .toTarget = &nowhere, .turns = 10000.0, .unloading = Hex(2)}}) {
    ai2TransportUnitStruc S;
    S.nUnits = 1;
    S.bInside[0] = 1;
    S.kind[0] = UK_LBOT;
    S.pTblToTarget[0] = c.toTarget;
    S.pTblMPsToLoad[0] = &load;
    S.kind[4] = UK_LTRANSP;
    S.pTblMPsToLoad[4] = &transport;
    l.est.GetTurnsToTarget(S, UK_LTRANSP, l.forbidden, {});
    EXPECT_DOUBLE_EQ(S.dTurns[0], c.turns) << c.name;
    EXPECT_EQ(S.nOrder[0], -2) << c.name;
    EXPECT_EQ(S.posLoad[0], Hex(2)) << c.name;
    EXPECT_EQ(S.posLoad[4], c.unloading) << c.name;
    EXPECT_EQ(S.posStart[4], Hex(2)) << c.name;
  }
  EXPECT_EQ(Asserts(), 0);
}

TEST_F(Ai2PlansEstimator, NoPlanAndImmobilePassengers) {
  Line l;
  const myTable<int> nowhere = l.Table(200000);
  const myTable<int> toEnd = l.ToEnd();
  const auto ask = [&](AI_UNIT_KIND kind, const myTable<int>& toTarget) {
    return l.AskFromHex3(kind, toTarget);
  };
  // No hex from which the passenger walks on: no plan.
  ai2TransportUnitStruc S = ask(UK_LBOT, nowhere);
  EXPECT_DOUBLE_EQ(S.dTurns[0], kEstimatorUnreached);
  EXPECT_EQ(S.posLoad[0], NO_XPOS);
  EXPECT_EQ(S.nOrder[0], -1);
  EXPECT_EQ(S.nPlanCost, -1);
  // A passenger kind that cannot move: 1e6 and nothing else written.
  S = ask(UK_GTOWER, toEnd);
  EXPECT_DOUBLE_EQ(S.dTurns[0], kEstimatorUnreached);
  EXPECT_EQ(S.nPlanCost, -1);
  // Picked up at hex 3 (30 points), carried on to hex 11 (80 more).
  S = ask(UK_LBOT, toEnd);
  EXPECT_DOUBLE_EQ(S.dTurns[0], 109 / 50);
  EXPECT_EQ(S.posLoad[0], Hex(3));
  EXPECT_EQ(S.nOrder[0], 1);
  EXPECT_EQ(S.nPlanCost, 110);
  EXPECT_EQ(Asserts(), 0);
}

// Through the wrappers, with loading tables built from the units' hexes.
TEST_F(Ai2PlansEstimator, WrappersPickUpInOrder) {
  Line l;
  XGameData& game = *l.g.game;
  XUnit* a = Tools::PlaceUnit(game, U_LBOT_A, Hex(4));
  XUnit* b = Tools::PlaceUnit(game, U_LBOT_A, Hex(6));
  XUnit* tower = Tools::PlaceUnit(game, U_GTOWER_A, Hex(8));
  XUnit* truck = Tools::PlaceUnit(game, U_LTRANSP_A, Hex(0));
  ASSERT_TRUE(a && b && tower && truck);
  const myTable<int> toEnd = l.ToEnd();

  myList<double> turns;
  l.est.GetTurnsToTargetRealUnits(turns, {&toEnd, &toEnd}, truck, {b, a}, l.forbidden, {});
  ASSERT_EQ(turns.size(), 2u);
  for (double t : turns) {
    EXPECT_GT(t, 0.0);
    EXPECT_LT(t, 10.0);
  }
  // The direct search shows the ranks: a (nearer) first, boarding next to
  // its hex.
  ai2TransportUnitStruc S;
  const myTable<int> loadA = l.Table(kNoPath, {{3, 10}});
  const myTable<int> loadB = l.Table(kNoPath, {{6, 10}});
  const myTable<int> start = l.Table(kNoPath, {{0, 0}});
  S.nUnits = 2;
  S.kind[0] = S.kind[1] = UK_LBOT;
  S.pTblToTarget[0] = S.pTblToTarget[1] = &toEnd;
  S.pTblMPsToLoad[0] = &loadB;
  S.pTblMPsToLoad[1] = &loadA;
  S.kind[4] = UK_LTRANSP;
  S.pTblMPsToLoad[4] = &start;
  l.est.GetTurnsToTarget(S, UK_LTRANSP, l.forbidden, {});
  EXPECT_EQ(S.nOrder[1], 1);
  EXPECT_EQ(S.nOrder[0], 2);
  EXPECT_EQ(S.posLoad[1], Hex(3));
  EXPECT_EQ(S.posLoad[0], Hex(6));

  // An immobile passenger: 0.0 for everybody through the wrappers.
  turns.clear();
  l.est.GetTurnsToTargetRealUnits(turns, {&toEnd, &toEnd}, truck, {a, tower}, l.forbidden, {});
  EXPECT_EQ(turns, (myList<double>{0.0, 0.0}));
  // A planned transport with no start: 168430 and no hex.
  turns.clear();
  const myTable<int> none = l.Table(kNoPath);
  const XPOS at = l.est.GetTurnsToTargetRealUnitsVirtTrans(turns, {&toEnd}, UK_LTRANSP, &none, {a},
                                                           l.forbidden, {});
  EXPECT_EQ(at, NO_XPOS);
  EXPECT_EQ(turns, myList<double>{kEstimatorNoStart});
  // Its candidates: the cheaper start wins.
  turns.clear();
  const myTable<int> two = l.Table(kNoPath, {{0, 0}, {10, 50}});
  EXPECT_EQ(l.est.GetTurnsToTargetRealUnitsVirtTrans(turns, {&toEnd}, UK_LTRANSP, &two, {a},
                                                     l.forbidden, {}),
            Hex(0));
  // More than four passengers are refused, not read past the arrays.
  turns.clear();
  l.est.GetTurnsToTargetRealUnits(turns, {&toEnd, &toEnd, &toEnd, &toEnd, &toEnd}, truck,
                                  {a, b, a, b, a}, l.forbidden, {});
  EXPECT_EQ(turns.size(), 5u);
  EXPECT_EQ(Asserts(), 1);
}

// One passenger more never makes the best plan cheaper by more than a hex's
// move cost (10 here), and no passenger arrives before the plan's cost in
// turns: the passenger choice bounds its trials by both.
TEST_F(Ai2PlansEstimator, PlanCostNeverFallsWithOneMorePassenger) {
  Line l;
  const myTable<int> toEnd = l.ToEnd();
  const myTable<int> toStart = l.Table(kNoPath, {{0, 0}, {1, 10}, {2, 20}});
  // Boarding hexes and costs (a late one waits a turn), the transport
  // ready at hex 0 or, later, at hex 10.
  const myTable<int> loads[kEstimatorPassengers] = {
      l.Table(kNoPath, {{3, 10}}), l.Table(kNoPath, {{9, 25}}),
      l.Table(kNoPath, {{1, 10}, {8, 10}}), l.Table(kNoPath, {{5, 60}})};
  const myTable<int>* toTarget[kEstimatorPassengers] = {&toEnd, &toEnd, &toEnd, &toStart};
  const myTable<int> start = l.Table(kNoPath, {{0, 0}, {10, 50}});
  const auto ask = [&](const std::vector<int>& group) {
    ai2TransportUnitStruc S;
    S.nUnits = static_cast<int32_t>(group.size());
    for (size_t k = 0; k < group.size(); ++k) {
      S.kind[k] = UK_LBOT;
      S.pTblToTarget[k] = toTarget[group[k]];
      S.pTblMPsToLoad[k] = &loads[group[k]];
    }
    S.kind[4] = UK_LTRANSP;
    S.pTblMPsToLoad[4] = &start;
    l.est.GetTurnsToTarget(S, UK_LTRANSP, l.forbidden, {});
    return S;
  };
  int planned = 0;
  for (int mask = 1; mask < (1 << kEstimatorPassengers); ++mask) {
    std::vector<int> group;
    for (int i = 0; i < kEstimatorPassengers; ++i)
      if (mask & (1 << i)) group.push_back(i);
    const ai2TransportUnitStruc S = ask(group);
    if (S.nPlanCost < 0) continue;
    ++planned;
    for (size_t k = 0; k < group.size(); ++k)
      EXPECT_GE(S.dTurns[k], (S.nPlanCost - 1) / 50) << "group " << mask << " passenger " << k;
    for (int x = 0; x < kEstimatorPassengers; ++x) {
      if (mask & (1 << x)) continue;
      std::vector<int> more(group);
      more.push_back(x);
      const ai2TransportUnitStruc M = ask(more);
      EXPECT_TRUE(M.nPlanCost < 0 ? M.dTurns[0] >= kEstimatorStranded
                                  : M.nPlanCost >= S.nPlanCost - 10)
          << "group " << mask << " plus " << x;
    }
  }
  EXPECT_GE(planned, 8);  // most groups have a plan: the comparisons above ran
  EXPECT_EQ(Asserts(), 0);
}

// Without the unloading hexes the answers are the same but for the
// unloading hex itself; a flood kept without them never serves a query that
// wants them.
TEST_F(Ai2PlansEstimator, AnswersWithoutUnloadingHexesDifferOnlyThere) {
  Line l;
  const myTable<int> toEnd = l.ToEnd();
  ai2TransportEstimator lean(l.g.game->logic_map, l.g.typer.get(), l.g.pre.get(), false);
  lean.KeepUnloadingHexes(false);
  const ai2TransportUnitStruc full = l.AskFromHex3(UK_LBOT, toEnd);
  ASSERT_EQ(full.posLoad[4], Hex(11));
  for (int round = 0; round < 2; ++round) {  // the second from the kept flood
    const ai2TransportUnitStruc S = l.AskFromHex3(UK_LBOT, toEnd, &lean);
    EXPECT_DOUBLE_EQ(S.dTurns[0], full.dTurns[0]) << round;
    EXPECT_EQ(S.posLoad[0], full.posLoad[0]) << round;
    EXPECT_EQ(S.nOrder[0], full.nOrder[0]) << round;
    EXPECT_EQ(S.posStart[4], full.posStart[4]) << round;
    EXPECT_EQ(S.nPlanCost, full.nPlanCost) << round;
    EXPECT_EQ(S.posLoad[4], NO_XPOS) << round;
  }
  lean.KeepUnloadingHexes(true);
  EXPECT_EQ(l.AskFromHex3(UK_LBOT, toEnd, &lean).posLoad[4], Hex(11));
  EXPECT_EQ(Asserts(), 0);
}

// A kept flood serves only queries of the same move costs: forbidding a hex
// of the way and freeing it again gives each time what a fresh estimator
// gives.
TEST_F(Ai2PlansEstimator, KeptFloodsFollowTheForbiddenHexes) {
  Line l;
  const myTable<int> toEnd = l.ToEnd();
  int32_t open = -1, closed = -1;
  for (int round = 0; round < 4; ++round) {
    const bool forbid = round % 2 == 1;
    l.forbidden[Hex(7)] = forbid;
    ai2TransportEstimator fresh(l.g.game->logic_map, l.g.typer.get(), l.g.pre.get(), false);
    const ai2TransportUnitStruc S = l.AskFromHex3(UK_LBOT, toEnd);
    const ai2TransportUnitStruc F = l.AskFromHex3(UK_LBOT, toEnd, &fresh);
    EXPECT_EQ(S.nPlanCost, F.nPlanCost) << round;
    EXPECT_DOUBLE_EQ(S.dTurns[0], F.dTurns[0]) << round;
    EXPECT_EQ(S.posLoad[4], F.posLoad[4]) << round;
    (forbid ? closed : open) = S.nPlanCost;
  }
  EXPECT_EQ(open, 110);
  EXPECT_GT(closed, open);  // a way round: the rounds differ
  EXPECT_EQ(Asserts(), 0);
}

// Stopping once no state left can end below the best plan gives the answers
// of the search run to its end: random targets, boarding hexes, starts and
// forbidden hexes for one to four passengers.
TEST_F(Ai2PlansEstimator, StoppingEarlyKeepsTheAnswers) {
  Line l;
  ai2TransportEstimator whole(l.g.game->logic_map, l.g.typer.get(), l.g.pre.get(), false);
  whole.StopEarly(false);
  const int width = l.forbidden.GetWidth(), height = l.forbidden.GetHeight();
  std::mt19937 random(65);
  const auto pick = [&](int below) { return static_cast<int>(random() % below); };
  const auto anyHex = [&] {
    const int y = pick(height);
    return XPOS(2 * pick((width - (y & 1) + 1) / 2) + (y & 1), y);
  };
  int planned = 0;
  for (int round = 0; round < 60; ++round) {
    const int n = 1 + round % kEstimatorPassengers;
    std::vector<myTable<int>> tables;  // per passenger: to target, loading; then the start
    for (int i = 0; i < n; ++i) {
      tables.push_back(l.Table(kNoPath));
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
          if (pick(4) != 0) tables.back()(x, y) = 10 * pick(20);
      tables.push_back(l.Table(kNoPath));
      for (int k = 1 + pick(3); k > 0; --k) tables.back()[anyHex()] = 10 * pick(8);
    }
    tables.push_back(l.Table(kNoPath));
    for (int k = 1 + pick(3); k > 0; --k) tables.back()[anyHex()] = 5 * pick(6);
    l.forbidden.fill(false);
    for (int k = pick(6); k > 0; --k) l.forbidden[anyHex()] = true;
    ai2TransportUnitStruc S;
    S.nUnits = n;
    for (int i = 0; i < n; ++i) {
      S.kind[i] = UK_LBOT;
      S.bInside[i] = pick(8) == 0;
      S.pTblToTarget[i] = &tables[2 * i];
      S.pTblMPsToLoad[i] = &tables[2 * i + 1];
    }
    S.kind[4] = UK_LTRANSP;
    S.pTblMPsToLoad[4] = &tables.back();
    ai2TransportUnitStruc W = S;
    l.est.GetTurnsToTarget(S, UK_LTRANSP, l.forbidden, {});
    whole.GetTurnsToTarget(W, UK_LTRANSP, l.forbidden, {});
    planned += S.nPlanCost >= 0;
    EXPECT_EQ(S.nPlanCost, W.nPlanCost) << round;
    EXPECT_EQ(S.posStart[4], W.posStart[4]) << round;
    EXPECT_EQ(S.posLoad[4], W.posLoad[4]) << round;
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(S.dTurns[i], W.dTurns[i]) << round << " passenger " << i;
      EXPECT_EQ(S.posLoad[i], W.posLoad[i]) << round << " passenger " << i;
      EXPECT_EQ(S.nOrder[i], W.nOrder[i]) << round << " passenger " << i;
    }
  }
  EXPECT_GE(planned, 30);  // most rounds have a plan to compare
  EXPECT_EQ(Asserts(), 0);
}

// An estimator rebound to another game's map after its first game is gone
// answers as a fresh one there.
TEST_F(Ai2PlansEstimator, ReboundAfterItsGameIsGoneAnswersAsAFreshOne) {
  auto first = std::make_unique<Line>();
  ai2TransportEstimator est(first->g.game->logic_map, first->g.typer.get(), first->g.pre.get(),
                            false);
  EXPECT_EQ(first->AskFromHex3(UK_LBOT, first->ToEnd(), &est).nPlanCost, 110);
  first.reset();
  Line second;
  est.Rebind(second.g.game->logic_map, second.g.typer.get(), second.g.pre.get());
  const myTable<int> toEnd = second.ToEnd();
  const ai2TransportUnitStruc again = second.AskFromHex3(UK_LBOT, toEnd, &est);
  const ai2TransportUnitStruc fresh = second.AskFromHex3(UK_LBOT, toEnd);
  EXPECT_DOUBLE_EQ(again.dTurns[0], fresh.dTurns[0]);
  EXPECT_EQ(again.posLoad[0], fresh.posLoad[0]);
  EXPECT_EQ(again.posLoad[4], fresh.posLoad[4]);
  EXPECT_EQ(again.nPlanCost, fresh.nPlanCost);
  EXPECT_EQ(Asserts(), 0);
}

// The state heap holds every state once, at most 16 per hex.
TEST_F(Ai2PlansEstimator, HeapKeepsEveryStateOnce) {
  Line l;
  EXPECT_EQ(l.est.GetHeapCapacity(), 17 * l.forbidden.GetWidth() * l.forbidden.GetHeight() + 1);
  const myTable<int> toEnd = l.ToEnd();
  const myTable<int> load = l.Table(10);
  const myTable<int> start = l.Table(kNoPath, {{0, 0}});
  ai2TransportUnitStruc S;
  S.nUnits = 4;
  for (int i = 0; i < 4; ++i) {
    S.kind[i] = UK_LBOT;
    S.pTblToTarget[i] = &toEnd;
    S.pTblMPsToLoad[i] = &load;
  }
  S.kind[4] = UK_LTRANSP;
  S.pTblMPsToLoad[4] = &start;
  l.est.GetTurnsToTarget(S, UK_LTRANSP, l.forbidden, {});
  // Everybody boards at the start at no cost; carried 110 points.
  for (int i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ(S.dTurns[i], 109 / 50) << i;
    EXPECT_EQ(S.nOrder[i], i + 1) << i;
  }
  EXPECT_EQ(Asserts(), 0);
}

// The integer scaling of costs between movement points answers as the
// doubles do for every cost up to the no-way limit, also where the doubles
// round a whole quotient below it.
TEST(Ai2EstimatorScaling, IntegerFormMatchesTheDoubles) {
  struct Case {
    int scale, div;
  };
  const Case cases[] = {{50, 10}, {10, 50}, {49, 49}, {150, 30}, {200, 7}, {1, 3}, {4095, 1}};
  int roundedBelow = 0;
  for (const Case& c : cases) {
    const uint64_t mul = ai2ExactScaleMul(c.scale, c.div, kEstimatorNoWay);
    ASSERT_NE(mul, 0u) << c.scale << "/" << c.div;
    const double s = c.scale;
    for (int t = 0; t <= kEstimatorNoWay; ++t) {
      const int expected = static_cast<int>(s * (static_cast<double>(t) / c.div));
      ASSERT_EQ(ai2ScaleExact(t, mul, s, c.div), expected) << c.scale << "/" << c.div << " t " << t;
      roundedBelow += expected != static_cast<int>(static_cast<int64_t>(t) * c.scale / c.div);
    }
  }
  EXPECT_GT(roundedBelow, 0);  // the plain quotient would differ somewhere
  // Out of reach: no multiplier.
  EXPECT_EQ(ai2ExactScaleMul(4096, 1, kEstimatorNoWay), 0u);
  EXPECT_EQ(ai2ExactScaleMul(50, 0, kEstimatorNoWay), 0u);
}

}  // namespace
}  // namespace ai2test
