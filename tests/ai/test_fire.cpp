// The fire assignment search: its scoring rules, targets, limits and ties,
// and the best assignment against a plain enumeration of every assignment.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "ai/core/ailevel.h"
#include "ai/forces/aiplane.h"
#include "ai/tactics/aifire.h"
#include "ai_fixture.h"
#include "lib/gamebuilder.h"
#include "rules/board/unit.h"

namespace aitest {
namespace {

// Fixture for the assignment search. It owns the units of both sides and hands the optimizer
// vectors of plain pointers, whose order gives the unit and enemy indices seen in choices, target
// lists and plans.
class AiFireSearch : public AiGame {
 protected:
  void SetUp() override {
    AiGame::SetUp();
    // ailevel is a global that the search limit depends on, so it is set for each test and put
    // back to 0 afterwards.
    ailevel = 3;
  }
  void TearDown() override {
    mine.clear();
    theirs.clear();
    ailevel = 0;
    AiGame::TearDown();
  }
  aiMyUnit* Mine(UNIT_TYPE t, XPOS p) {
    mine.push_back(std::make_unique<aiMyUnit>(Place(t, p)));
    return mine.back().get();
  }
  aiMyUnit* Plane(XPOS base) {
    mine.push_back(std::make_unique<aiMyPlane>(base));
    return mine.back().get();
  }
  aiEnUnit* Theirs(UNIT_TYPE t, XPOS p) {
    theirs.push_back(std::make_unique<aiEnUnit>(Place(t, p)));
    return theirs.back().get();
  }
  myVector<aiMyUnit*> Units() const {
    myVector<aiMyUnit*> v(static_cast<int>(mine.size()));
    for (int i = 0; i < v.size(); ++i) v[i] = mine[i].get();
    return v;
  }
  myVector<aiEnUnit*> Enemies() const {
    myVector<aiEnUnit*> v(static_cast<int>(theirs.size()));
    for (int i = 0; i < v.size(); ++i) v[i] = theirs[i].get();
    return v;
  }
  // The plan for the units where they stand.
  std::unique_ptr<aiFire> Best(aiFireOptimizer& opt, const myVector<aiMyUnit*>& units) {
    return std::unique_ptr<aiFire>(opt.GetBestFire(new aiMove(units)));
  }
  static myVector<int> Choice(std::initializer_list<int> list) {
    myVector<int> v(static_cast<int>(list.size()));
    int i = 0;
    for (int c : list) v[i++] = c;
    return v;
  }

  std::vector<std::unique_ptr<aiMyUnit>> mine;
  std::vector<std::unique_ptr<aiEnUnit>> theirs;
  myVector<bool> flags;
};

// What an enemy unit is worth to the estimate with `damage` taken.
double Term(const aiEnUnit& e, int damage) {
  // Damage short of destroying counts as the loss in GetXValue: 2 damage on 4 hit points leave 2
  // and give GetXValue(0) - GetXValue(2), and no damage gives 0. From 0 hit points down the whole
  // value plus the fire power counts, however large the overkill.
  const int left = e.GetHP() - damage;
  if (left > 0) return e.GetXValue(0) - e.GetXValue(e.GetHP() - left);
  return static_cast<double>(e.GetValue() + e.GetWD());
}

TEST_F(AiFireSearch, DestroyBonusAndOverkill) {
  // Three tanks (fire power 2) round a small robot of 4 hit points.
  aiEnUnit* bot = Theirs(U_LBOT, {2, 2});
  Mine(U_TANK_A, {1, 1});
  Mine(U_TANK_A, {3, 1});
  Mine(U_TANK_A, {1, 3});
  const auto units = Units();
  const auto enemies = Enemies();
  aiFireOptimizer opt(units, enemies, flags);
  std::unique_ptr<aiMove> at(new aiMove(units));
  // Target lists are filled by GetTargets, so it has to run before they are read; the other tests
  // read them after GetBestFire, which fills them too.
  opt.GetTargets(at.get());
  ASSERT_EQ(opt.GetTargetLists()[0], std::vector<int>{0});

  const double destroyed = bot->GetValue() + bot->GetWD();
  EXPECT_EQ(Term(*bot, 2), bot->GetXValue(0) - bot->GetXValue(2));
  EXPECT_GT(destroyed, 2 * Term(*bot, 2)) << "destroying beats two partial hits";
  // Every tank fires: 6 damage on 4 hit points scores as 4 would.
  EXPECT_EQ(opt.EstimateFire(Choice({0, 0, 0})), destroyed);
  opt.GetHPLeft(Choice({0, 0, 0}));
  EXPECT_EQ(opt.GetHPLeftOf(0), -2) << "hit points left may fall below 0";

  auto plan = Best(opt, units);
  // The plan's estimate has single precision, so the expected value goes through float too before
  // the exact comparison.
  EXPECT_EQ(plan->GetEst(), static_cast<double>(static_cast<float>(destroyed)));
  ASSERT_EQ(plan->vDestroyed.size(), 1);
  EXPECT_TRUE(plan->vDestroyed[0]);
  for (aiEnUnit* t : plan->vTargets) EXPECT_EQ(t, bot) << "a unit with a target always fires";
}

TEST_F(AiFireSearch, TargetsFollowRangeAndState) {
  Mine(U_ARTILLERY_A, {0, 0});  // range 2..4
  Mine(U_TANK_A, {5, 5});       // range 1, nothing next to it
  Theirs(U_LBOT, {1, 1});       // too near for the artillery
  aiEnUnit* far = Theirs(U_LBOT, {4, 2});
  aiEnUnit* dead = Theirs(U_LBOT, {2, 0});
  // Distance 2 is within the artillery's range, so it is the missing hit points that keep this
  // robot off the list.
  dead->pUnit->hp = 0;
  aiEnUnit* aboard = Theirs(U_LBOT, {0, 2});
  aboard->pUnit->inside = 1;
  const auto units = Units();
  const auto enemies = Enemies();
  aiFireOptimizer opt(units, enemies, flags);
  auto plan = Best(opt, units);
  const auto& lists = opt.GetTargetLists();
  EXPECT_EQ(lists[0], std::vector<int>{1});
  EXPECT_EQ(lists[1], std::vector<int>{4}) << "no target: the number of enemy units";
  EXPECT_EQ(plan->vTargets[0], far);
  EXPECT_EQ(plan->vTargets[1], nullptr);
  EXPECT_TRUE(plan->vDestroyed[2]) << "a unit without hit points counts as destroyed";
  EXPECT_FALSE(plan->vDestroyed[3]);

  mine[0]->bStand = 1;
  auto standing = Best(opt, units);
  EXPECT_EQ(opt.GetTargetLists()[0], std::vector<int>{4}) << "a standing unit fires at nobody";
  EXPECT_EQ(standing->vTargets[0], nullptr);
}

TEST_F(AiFireSearch, NoTargetsEstimateNothing) {
  Mine(U_TANK_A, {0, 0});
  Theirs(U_TANK, {4, 4});
  const auto units = Units();
  const auto enemies = Enemies();
  aiFireOptimizer opt(units, enemies, flags);
  auto plan = Best(opt, units);
  EXPECT_EQ(plan->GetEst(), 0.0);
  EXPECT_EQ(plan->vTargets[0], nullptr);
  // A unit without a target still has one choice, to fire at nobody, so one assignment is counted.
  EXPECT_EQ(opt.GetCount(), 1);
  EXPECT_EQ(plan->GetFinalEst(), 0.0) << "a root move has no desirability sums";
}

TEST_F(AiFireSearch, EqualEstimatesKeepTheFirstFound) {
  // Two equal robots next to two tanks: all fire on robot 0 or all on
  // robot 1 score the same; unit 0 turns fastest, so (0, 0) comes first.
  aiEnUnit* first = Theirs(U_LBOT, {2, 2});
  Theirs(U_LBOT, {2, 4});
  Mine(U_TANK_A, {1, 3});
  Mine(U_TANK_A, {3, 3});
  const auto units = Units();
  const auto enemies = Enemies();
  aiFireOptimizer opt(units, enemies, flags);
  // The four assignments come as (0, 0), (1, 0), (0, 1), (1, 1). The mixed ones hurt both robots
  // and destroy neither; (1, 1) only equals (0, 0) and so does not replace it.
  auto plan = Best(opt, units);
  EXPECT_EQ(opt.EstimateFire(Choice({0, 0})), opt.EstimateFire(Choice({1, 1})));
  EXPECT_EQ(plan->vTargets[0], first);
  EXPECT_EQ(plan->vTargets[1], first);
  EXPECT_EQ(opt.GetCount(), 4);
}

TEST_F(AiFireSearch, LimitsStopOneAssignmentAfterTheirCount) {
  // Eight robots in range of every plane at (0, 0): 8^k assignments.
  for (XPOS p : {XPOS{2, 0}, XPOS{4, 0}, XPOS{1, 1}, XPOS{3, 1}, XPOS{5, 1}, XPOS{0, 2}, XPOS{2, 2},
                 XPOS{4, 2}})
    Theirs(U_LBOT, p);
  for (int i = 0; i < 6; ++i) Plane({0, 0});
  {
    const auto units = Units();
    const auto enemies = Enemies();
    aiFireOptimizer opt(units, enemies, flags);
    EXPECT_EQ(opt.GetLimit(), 250000);
    auto plan = Best(opt, units);
    // The counter passes the limit by one before the search stops, and the best assignment found
    // up to then is still returned.
    EXPECT_EQ(opt.GetCount(), 250001) << "8^6 = 262144 assignments";
    EXPECT_GT(plan->GetEst(), 0.0);
  }
  struct Case {
    int level;
    int limit;
  };
  // An artillery first: a real unit sets the level's limit.
  mine.insert(mine.begin(), std::make_unique<aiMyUnit>(Place(U_ARTILLERY_A, {0, 4})));
  // From (0, 4) the robot on (0, 2) is too near at distance 1 and the one on (5, 1) too far at 5,
  // which leaves six of the eight. One plane goes, to keep six units in all.
  mine.pop_back();  // 6 targets for it: 6 x 8^5 = 196608 assignments
  for (const Case& c : {Case{.level = 1, .limit = 25000}, Case{.level = 2, .limit = 50000}}) {
    ailevel = c.level;
    const auto units = Units();
    const auto enemies = Enemies();
    aiFireOptimizer opt(units, enemies, flags);
    EXPECT_EQ(opt.GetLimit(), c.limit);
    auto plan = Best(opt, units);
    EXPECT_EQ(opt.GetCount(), c.limit + 1) << c.level;
  }
  ailevel = 3;
  mine.pop_back();  // 6 x 8^4 = 24576
  const auto units = Units();
  const auto enemies = Enemies();
  aiFireOptimizer opt(units, enemies, flags);
  auto plan = Best(opt, units);
  EXPECT_EQ(opt.GetCount(), 24576) << "every assignment tried below the limit";
}

// Every assignment in the search's order, scored term by term, keeping the
// first strictly better single-precision estimate.
struct ModelResult {
  // Starting below 0 lets the first assignment be taken even when it scores 0.
  float best = -1.0f;
  std::vector<int> targets;  // enemy index, or -1
};
ModelResult Model(const myVector<aiMyUnit*>& units, const myVector<aiEnUnit*>& enemies) {
  const int n = units.size(), m = enemies.size();
  std::vector<std::vector<int>> lists(n);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < m; ++j) {
      const int d = HexDistance(units[i]->GetPos(), enemies[j]->GetPos());
      if (!enemies[j]->IsDead() && !enemies[j]->IsInside() && d >= units[i]->GetMinWR() &&
          d <= units[i]->GetMaxWR())
        lists[i].push_back(j);
    }
    // The entry -1 gives a unit without targets exactly one choice; an empty list would break the
    // indexing by pick below.
    if (lists[i].empty()) lists[i].push_back(-1);
  }
  ModelResult r;
  std::vector<int> pick(n, 0);
  for (bool more = true; more;) {
    // Damage is added up per enemy before scoring, since two hits together can destroy what each
    // alone only hurts.
    std::vector<int> damage(m, 0);
    for (int i = 0; i < n; ++i)
      if (lists[i][pick[i]] >= 0) damage[lists[i][pick[i]]] += units[i]->GetWD();
    double sum = 0.0;
    for (int j = 0; j < m; ++j) sum += Term(*enemies[j], damage[j]);
    // The comparison is made in single precision like the search's own: sums that differ only
    // beyond it count as equal, and the earlier assignment stays.
    if (static_cast<float>(sum) > r.best) {
      r.best = static_cast<float>(sum);
      r.targets.assign(n, -1);
      for (int i = 0; i < n; ++i) r.targets[i] = lists[i][pick[i]];
    }
    more = false;
    // Counts like an odometer with unit 0 turning fastest. List sizes 2 and 3 give (0, 0), (1, 0),
    // (0, 1), (1, 1), (0, 2), (1, 2); then every place falls back to 0, more stays false and the
    // loop ends.
    for (int i = 0; i < n && !more; ++i) {
      if (++pick[i] < static_cast<int>(lists[i].size()))
        more = true;
      else
        pick[i] = 0;
    }
  }
  return r;
}

TEST_F(AiFireSearch, MatchesEveryAssignmentScoredOneByOne) {
  static constexpr UNIT_TYPE kMine[] = {U_TANK_A, U_ARTILLERY_A, U_HBOT_A, U_MORTAR_A, U_LBOT_A};
  static constexpr UNIT_TYPE kTheirs[] = {U_LBOT, U_TANK, U_ARTILLERY, U_HBOT, U_MORTAR};
  std::vector<XPOS> hexes;
  // Only hexes with x + y even are used, which gives 18 in the 6 by 6 area. At most 5 own and 6
  // enemy units are placed, so take never runs out.
  for (int y = 0; y < 6; ++y)
    for (int x = y % 2; x < 6; x += 2) hexes.push_back({x, y});
  // A fixed start value repeats the same draws on each run. The shift leaves 31 bits, and the
  // remainder lies in 0 to bound - 1; bound must not be 0.
  uint64_t state = 12345;
  auto next = [&](uint64_t bound) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<int>((state >> 33) % bound);
  };
  for (int round = 0; round < 12; ++round) {
    mine.clear();
    theirs.clear();
    game = BuildGame(StripesMap(3));
    aiUnit::pData = game.get();
    std::vector<XPOS> free = hexes;
    auto take = [&] {
      const int k = next(free.size());
      const XPOS p = free[k];
      free.erase(free.begin() + k);
      return p;
    };
    const int own = 2 + next(4), enemy = 2 + next(5);
    for (int i = 0; i < own; ++i) Mine(kMine[next(5)], take());
    for (int j = 0; j < enemy; ++j) {
      aiEnUnit* e = Theirs(kTheirs[next(5)], take());
      e->pUnit->hp = 1 + next(e->GetMaxHP());
    }
    const auto units = Units();
    const auto enemies = Enemies();
    const ModelResult want = Model(units, enemies);
    aiFireOptimizer opt(units, enemies, flags);
    // At most 6 targets for each of 5 units make 6^5 = 7776 assignments, fewer than the 24576
    // tried in full at this level above, so the limit does not cut the search short.
    auto plan = Best(opt, units);
    EXPECT_EQ(plan->GetEst(), static_cast<double>(want.best)) << round;
    for (int i = 0; i < own; ++i)
      EXPECT_EQ(plan->vTargets[i], want.targets[i] < 0 ? nullptr : enemies[want.targets[i]])
          << round << " unit " << i;
  }
}

}  // namespace
}  // namespace aitest
