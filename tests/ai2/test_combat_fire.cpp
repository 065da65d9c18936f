// The combat phase's fire optimiser: records from units, the recursive
// distribution with its kill test and chains, the leftover and greedy passes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai2/tactic/ai2fire.h"
#include "combat_fixture.h"

namespace ai2test {
namespace {

class Ai2CombatFireTest : public Ai2PrecalcTest {
 protected:
  // Debug lines of the game log are written while the object lives.
  struct DebugLog {
    DebugLog() {
      Quarn::setLogLevelLookup([](const char*, int) { return 1; });
      XSmartLog::logger().reset();
    }
    ~DebugLog() {
      Quarn::useSettingsForLogLevels();
      XSmartLog::logger().reset();
    }
  };
};

struct Shooter {
  int power = 2;
  std::string reach;  // one character per enemy: '1' in range
  int target = -1;
  int locked = 0;
};
struct Enemy {
  int hp = 3;
  double value = 2.0;
  int maxHp = 5;
};

// Shooter and enemy records written by hand, and the can-fire table.
void Arrange(ai2TacticFire& fire, const std::vector<Shooter>& shooters,
             const std::vector<Enemy>& enemies) {
  fire.shooters.resize(static_cast<int>(shooters.size()));
  fire.enemies.resize(static_cast<int>(enemies.size()));
  fire.canFire.resize(static_cast<int>(shooters.size()), static_cast<int>(enemies.size()));
  for (int e = 0; e < fire.enemies.GetSize(); ++e) {
    fire.enemies[e].unitIndex = e;
    fire.enemies[e].hp = enemies[e].hp;
    fire.enemies[e].value = enemies[e].value;
    fire.enemies[e].maxHp = enemies[e].maxHp;
  }
  for (int s = 0; s < fire.shooters.GetSize(); ++s) {
    fire.shooters[s].unitIndex = s;
    fire.shooters[s].power = shooters[s].power;
    fire.shooters[s].target = shooters[s].target;
    fire.shooters[s].locked = shooters[s].locked;
    for (int e = 0; e < fire.enemies.GetSize(); ++e)
      fire.canFire(s, e) =
          e < static_cast<int>(shooters[s].reach.size()) && shooters[s].reach[e] == '1';
  }
}
std::vector<int> Targets(const ai2TacticFire& fire) {
  std::vector<int> out;
  for (const ai2MyUnitFire& s : fire.shooters) out.push_back(s.target);
  return out;
}
std::vector<int> Hp(const ai2TacticFire& fire) {
  std::vector<int> out;
  for (const ai2EnUnitFire& e : fire.enemies) out.push_back(e.hp);
  return out;
}

TEST_F(Ai2CombatFireTest, HexDistance) {
  struct Case {
    XPOS a, b;
    int distance;
  };
  const Case cases[] = {
      {{4, 4}, {5, 7}, 2}, {{4, 4}, {8, 6}, 4}, {{5, 7}, {4, 4}, 2},
      {{4, 4}, {4, 4}, 0}, {{0, 0}, {1, 1}, 1}, {{0, 0}, {0, 2}, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ai2TacticFire::Distance(c.a, c.b), c.distance) << c.a.x << "," << c.a.y;
    EXPECT_EQ(ai2TacticFire::Distance(c.a, c.b), XLogicMap::GetDistance(c.a, c.b));
  }
}

// Records from units of a game: minimum range, units aboard transports.
TEST_F(Ai2CombatFireTest, OptimizeFireFromUnits) {
  CombatBoard b(PlainMap(10, 10));
  auto none = [](XPOS) { return 0.0; };
  b.Add(U_ARTILLERY_A, XPOS(4, 4), none);  // range 2 to 4
  b.Add(U_LTRANSP_A, XPOS(8, 8), none);
  b.Add(U_LBOT_A, XPOS(9, 9), none);  // then boarded: no shooter
  Tools::Board(*b.game, b.records[1].unit, b.records[2].unit);
  XUnit* near = Tools::PlaceUnit(*b.game, U_TANK, {5, 5});        // distance 1
  XUnit* far = Tools::PlaceUnit(*b.game, U_LBOT, {4, 8});         // distance 2
  XUnit* carrier = Tools::PlaceUnit(*b.game, U_LTRANSP, {6, 6});  // distance 2
  XUnit* aboard = Tools::PlaceUnit(*b.game, U_HBOT, {7, 7});
  Tools::Board(*b.game, carrier, aboard);
  ASSERT_TRUE(near && far && carrier && aboard);
  myVector<ai2TacticEnUnit> enemies(4);
  enemies[0].unit = near;
  enemies[1].unit = aboard;
  enemies[2].unit = far;
  enemies[3].unit = carrier;
  auto records = b.Records();
  ai2TacticFire fire(b.game.get(), nullptr);
  fire.OptimizeFire(records, enemies);
  ASSERT_EQ(fire.shooters.GetSize(), 2);  // the artillery and the transport
  ASSERT_EQ(fire.enemies.GetSize(), 3);   // not the one aboard
  EXPECT_EQ(fire.enemies[1].unitIndex, 2);
  EXPECT_EQ(fire.shooters[0].minRange, 2);
  EXPECT_EQ(fire.shooters[0].power, 3);
  EXPECT_FALSE(fire.canFire(0, 0));  // inside the minimum range
  EXPECT_TRUE(fire.canFire(0, 1));
  EXPECT_TRUE(fire.canFire(0, 2));
  // The two in range are worth 1 (far) and 2 (the transport): the transport
  // (3 hit points) dies to the artillery's 3.
  EXPECT_EQ(records[0].target, 3);
  EXPECT_EQ(records[1].target, -1);  // a transport has no range
  EXPECT_EQ(records[2].target, -1);
  EXPECT_EQ(Asserts(), 0);
}

TEST_F(Ai2CombatFireTest, NoShooterOrNoEnemy) {
  for (bool withEnemy : {false, true}) {
    ai2TacticFire fire(nullptr, nullptr);
    Arrange(fire, withEnemy ? std::vector<Shooter>{} : std::vector<Shooter>{{.reach = ""}},
            withEnemy ? std::vector<Enemy>{{}} : std::vector<Enemy>{});
    fire.DistributeFireVer3();
    for (int t : Targets(fire)) EXPECT_EQ(t, -1);
    EXPECT_EQ(fire.variants, 0);
  }
}

TEST_F(Ai2CombatFireTest, NoChoiceShootersAreFixed) {
  ai2TacticFire fire(nullptr, nullptr);
  Arrange(fire, {{.power = 2, .reach = "1"}, {.power = 2, .reach = "1"}}, {{.hp = 3}});
  fire.DistributeFireVer3();
  EXPECT_EQ(Targets(fire), (std::vector<int>{0, 0}));
  EXPECT_EQ(Hp(fire), (std::vector<int>{-1}));
  EXPECT_EQ(fire.shooters[0].locked, 1);
  EXPECT_EQ(fire.variants, 0);  // nothing left to search
}

// A shooter whose only living target dies to the no-choice shots of others
// gets nothing, and the leftover pass skips an enemy at 0 even when it is the
// most valuable in range.
TEST_F(Ai2CombatFireTest, LeftoverSkipsDestroyedEnemies) {
  ai2TacticFire fire(nullptr, nullptr);
  Arrange(fire,
          {{.power = 2, .reach = "10"}, {.power = 2, .reach = "10"}, {.power = 1, .reach = "11"}},
          {{.hp = 4, .value = 9}, {.hp = 0, .value = 1}});
  fire.DistributeFireVer3();
  EXPECT_EQ(Targets(fire), (std::vector<int>{0, 0, -1}));
  EXPECT_EQ(Hp(fire), (std::vector<int>{0, 0}));

  Arrange(fire, {{.power = 1, .reach = "11"}}, {{.hp = 0, .value = 9}, {.hp = 2, .value = 1}});
  fire.DistributeFireVer1();
  EXPECT_EQ(Targets(fire), (std::vector<int>{1}));
}

// One potential kill of 3 hit points that two free shooters of power 2 can
// reach (each with another living enemy in range): both go to it.
TEST_F(Ai2CombatFireTest, KillTestCombinesTwoShooters) {
  ai2TacticFire fire(nullptr, nullptr);
  Arrange(fire, {{.power = 2, .reach = "11"}, {.power = 2, .reach = "11"}},
          {{.hp = 3, .value = 4}, {.hp = 9, .value = 1, .maxHp = 9}});
  fire.DistributeFireVer3();
  EXPECT_EQ(Targets(fire), (std::vector<int>{0, 0}));
  EXPECT_EQ(Hp(fire), (std::vector<int>{-1, 9}));
  EXPECT_EQ(fire.bestKillValue, 4.0);
  EXPECT_EQ(fire.potentialKills.GetSize(), 1);
}

// The kill test moves a shot: the second kill needs the shooter that the
// first one took, so a free shooter takes over the first kill.
TEST_F(Ai2CombatFireTest, KillTestRedirectsAShot) {
  ai2TacticFire fire(nullptr, nullptr);
  Arrange(fire, {{.power = 2, .reach = "110"}, {.power = 2, .reach = "101"}},
          {{.hp = 2, .value = 10}, {.hp = 2, .value = 5}, {.hp = 9, .value = 1, .maxHp = 9}});
  fire.DistributeFireVer3();
  EXPECT_EQ(Targets(fire), (std::vector<int>{1, 0}));
  EXPECT_EQ(Hp(fire), (std::vector<int>{0, 0, 9}));
  EXPECT_EQ(fire.bestKillValue, 15.0);
}

// In a chain search a shooter on an enemy at -3 counts as free with power 2
// and not with power 4.
TEST_F(Ai2CombatFireTest, OverkillFreesOnlyShootersItCovers) {
  for (int power : {2, 4}) {
    SCOPED_TRACE(power);
    ai2TacticFire fire(nullptr, nullptr);
    Arrange(fire, {{.power = power, .reach = "11", .target = 1}}, {{.hp = 5}, {.hp = 3}});
    fire.enemies[0].potentialKill = 1;
    fire.DistributeFireVer3RecalculateAlternateTargetValue();
    myVector<int> targets(1);
    targets[0] = 1;
    myVector<int> hp(2);
    hp[0] = 5;
    hp[1] = -3;
    fire.DistributeFireVer3BuildBestRedirectionSequence(targets, hp, 0);
    const ai2RedirectItem& chain = fire.bestChain[power];
    if (power == 2) {
      EXPECT_EQ(chain.shooter, 0);
      EXPECT_EQ(chain.level, 3);
      EXPECT_EQ(chain.cost, fire.shooters[0].alternativeValue);
    } else {
      EXPECT_EQ(chain.cost, kFireNoCost);
    }
  }
}

// Two plans of equal value: the one found first (the earlier potential kill
// in sorted order) is applied.
TEST_F(Ai2CombatFireTest, EqualPlansKeepTheFirst) {
  ai2TacticFire fire(nullptr, nullptr);
  Arrange(fire, {{.power = 2, .reach = "11"}}, {{.hp = 2, .value = 4}, {.hp = 2, .value = 4}});
  fire.DistributeFireVer3();
  EXPECT_EQ(Targets(fire), (std::vector<int>{0}));
  EXPECT_EQ(fire.bestKillValue, 4.0);
  EXPECT_EQ(fire.variants, 3);  // kill 0 (then 1 fails), skip 0 (kill 1)
}

// Twenty potential kills, each reachable by two shooters: more plans than
// the variant limit explores. The log tells the count.
TEST_F(Ai2CombatFireTest, VariantLimitEndsTheSearch) {
  DebugLog debug;
  const int n = 20;
  std::vector<Shooter> shooters(n);
  std::vector<Enemy> enemies(n, Enemy{.hp = 1, .value = 1});
  for (int i = 0; i < n; ++i) {
    shooters[i].power = 1;
    shooters[i].reach.assign(n, '0');
    shooters[i].reach[i] = shooters[i].reach[(i + 1) % n] = '1';
  }
  ai2TacticFire fire(nullptr, nullptr);
  Arrange(fire, shooters, enemies);
  testenv::takeLines();
  fire.DistributeFireVer3();
  EXPECT_GT(fire.variants, kFireVariantLimit);
  EXPECT_EQ(fire.bestKillValue, 20.0);  // the first path already kills all
  for (int hp : Hp(fire)) EXPECT_EQ(hp, 0);
  bool logged = false;
  for (const std::string& l : testenv::takeLines())
    logged |= l.find("Final Fire Distribution. Variants = " + std::to_string(fire.variants) +
                     ", KillValue = 20.000000") != std::string::npos;
  EXPECT_TRUE(logged);
}

// Levels outside -8..15, targets with more than 15 hit points, enemies past
// the first 1,000: skipped, nothing written out of range.
TEST_F(Ai2CombatFireTest, OutOfRangeLevelsAndEnemiesAreSkipped) {
  {
    // Power 12 on one hit point: the link's level is -11.
    ai2TacticFire fire(nullptr, nullptr);
    Arrange(fire, {{.power = 12, .reach = "11"}}, {{.hp = 1}, {.hp = 1}});
    fire.DistributeFireVer3();
    EXPECT_EQ(fire.bestKillValue, 0.0);
    EXPECT_EQ(Targets(fire), (std::vector<int>{0}));  // the leftover pass
  }
  {
    // 20 hit points and 24 points of fire: no potential kill.
    ai2TacticFire fire(nullptr, nullptr);
    Arrange(fire, {{.power = 12, .reach = "11"}, {.power = 12, .reach = "11"}},
            {{.hp = 20, .maxHp = 20}, {.hp = 20, .maxHp = 20}});
    fire.DistributeFireVer3();
    EXPECT_EQ(fire.potentialKills.GetSize(), 0);
  }
  {
    // 1,001 enemies: the last is not tracked; the one before it is.
    const int n = kFireCellEnemies + 1;
    std::vector<Enemy> enemies(n, Enemy{.hp = 9, .maxHp = 9});
    enemies[n - 1].hp = enemies[n - 2].hp = 2;
    std::vector<Shooter> shooters(2, Shooter{.power = 2, .reach = std::string(n, '0')});
    for (Shooter& s : shooters) s.reach[n - 1] = s.reach[n - 2] = '1';
    ai2TacticFire fire(nullptr, nullptr);
    Arrange(fire, shooters, enemies);
    fire.DistributeFireVer3();
    EXPECT_EQ(fire.enemies[n - 1].potentialKill, 0);
    EXPECT_EQ(fire.enemies[n - 2].potentialKill, 1);
    EXPECT_EQ(fire.enemies[n - 2].hp, 0);
  }
  EXPECT_EQ(Asserts(), 0);
}

TEST_F(Ai2CombatFireTest, GreedyDistribution) {
  ai2TacticFire fire(nullptr, nullptr);
  // Powers 1, 1, 3 on 3 hit points: the overkill takes the first two back.
  Arrange(fire,
          {{.power = 1, .reach = "1"}, {.power = 1, .reach = "1"}, {.power = 3, .reach = "1"}},
          {{.hp = 3}});
  EXPECT_TRUE(fire.DistributeFireVer2CanKill(0));
  fire.DistributeFireVer2Kill(0);
  EXPECT_EQ(Targets(fire), (std::vector<int>{-1, -1, 0}));
  EXPECT_EQ(Hp(fire), (std::vector<int>{0}));
  EXPECT_FALSE(fire.DistributeFireVer2CanKill(0));

  // The whole pass: the dearer enemy first, the rest to the leftover pass.
  Arrange(fire,
          {{.power = 2, .reach = "11"}, {.power = 2, .reach = "11"}, {.power = 2, .reach = "11"}},
          {{.hp = 3, .value = 1}, {.hp = 4, .value = 5}});
  fire.DistributeFireVer2();
  EXPECT_EQ(Targets(fire), (std::vector<int>{1, 1, 0}));
  EXPECT_EQ(Hp(fire), (std::vector<int>{1, 0}));
}

}  // namespace
}  // namespace ai2test
