// Unit kinds both ways, money phases, the planning curves and planned units.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "ai2/core/ai2defs.h"
#include "ai2_fixture.h"
#include "platform/settings_env.h"

namespace ai2test {
namespace {

// Checks the computer player's unit vocabulary and planning formulas against the rules' own unit
// table and hand-worked numbers. A typer is built from a race alone, so the kind tests need no
// game; they go from kind to type and back and compare the getters with the unit row. The
// planned-unit test does build a game, from kWalledMap, and passes its typer to a factory that
// creates the units. The test of bad input counts assertion lines in the captured log, and since
// counting empties that log, the order of calls and counts matters there.
TEST(Ai2DriverKinds, EveryTypeOfBothRacesHasOneKindAndComesBack) {
  const ai2Typer humans(HUMANS), aliens(ALIENS);
  std::set<int> seen;
  for (int k = 0; k < AI_UNIT_KINDS; ++k) {
    const auto kind = static_cast<AI_UNIT_KIND>(k);
    const UNIT_TYPE h = humans.GetRealUnit(kind), a = aliens.GetRealUnit(kind);
    // The two races' types lie AI_UNIT_KINDS apart. With 26 types for two races that is 13, so
    // type 1 has its alien twin at 14.
    EXPECT_EQ(a, h + AI_UNIT_KINDS) << k;
    EXPECT_EQ(XUnit::Get(h)->race, HUMANS) << k;
    EXPECT_EQ(XUnit::Get(a)->race, ALIENS) << k;
    EXPECT_EQ(XUnit::Get(a)->name, XUnit::Get(h)->name + "A") << k;
    EXPECT_EQ(humans.GetKind(h), kind);
    // The typer's race decides which type a kind becomes, but not which kind a type has: both
    // typers must accept types of either race.
    EXPECT_EQ(humans.GetKind(a), kind) << "the kind table maps both races";
    EXPECT_EQ(aliens.GetKind(h), kind);
    seen.insert(h);
    seen.insert(a);
  }
  // The set drops duplicates, so two kinds sharing a type would leave fewer than 26 entries.
  EXPECT_EQ(seen.size(), 26u) << "the kinds cover every type 0 to 25 once";
}

TEST(Ai2DriverKinds, NamedKindsAndTypes) {
  const ai2Typer humans(HUMANS), aliens(ALIENS);
  struct Case {
    UNIT_TYPE type;
    AI_UNIT_KIND kind;
    const char* name;
  };
  for (const Case c : {Case{.type = U_FIGHTER, .kind = UK_AVIA, .name = "AIR"},
                       Case{.type = U_FIGHTER_A, .kind = UK_AVIA, .name = "AIRA"},
                       Case{.type = U_CARRIER, .kind = UK_CARRIER, .name = "CARRIER"},
                       Case{.type = U_CARRIER_A, .kind = UK_CARRIER, .name = "CARRIERA"},
                       Case{.type = U_NTRANSP, .kind = UK_NTRANSP, .name = "NTRANSP"},
                       Case{.type = U_NTRANSP_A, .kind = UK_NTRANSP, .name = "NTRANSPA"},
                       Case{.type = U_DESTROYER, .kind = UK_DESTROYER, .name = "DESTROYER"},
                       Case{.type = U_DESTROYER_A, .kind = UK_DESTROYER, .name = "DESTROYERA"},
                       Case{.type = U_HBOT, .kind = UK_HBOT, .name = "HBOT"},
                       Case{.type = U_MORTAR, .kind = UK_MORTAR, .name = "MORTAR"}}) {
    EXPECT_EQ(humans.GetKind(c.type), c.kind) << c.name;
    EXPECT_EQ(XUnit::Get(c.type)->name, c.name);
  }
  EXPECT_EQ(humans.GetRealUnit(UK_AVIA), U_FIGHTER);
  EXPECT_EQ(aliens.GetRealUnit(UK_AVIA), U_FIGHTER_A);
  // Kinds and types are numbered in different orders, so casting one to the other picks the wrong
  // unit: kind 3 is type 1, while kind 2 is type 4.
  EXPECT_EQ(static_cast<int>(UK_HBOT), 3);
  EXPECT_EQ(humans.GetRealUnit(UK_HBOT), U_HBOT) << "kind 3 is type 1";
  EXPECT_EQ(humans.GetRealUnit(UK_MORTAR), U_MORTAR) << "kind 2 is type 4";
}

TEST(Ai2DriverKinds, GettersReadTheSideRaceRow) {
  const ai2Typer aliens(ALIENS);
  for (int k = 0; k < AI_UNIT_KINDS; ++k) {
    const auto kind = static_cast<AI_UNIT_KIND>(k);
    // The alien row is the reference, so a getter reading the human row fails wherever the races
    // differ in that field.
    const UNIT& row = *XUnit::Get(aliens.GetRealUnit(kind));
    EXPECT_EQ(aliens.GetAbility(kind), row.ability) << k;
    EXPECT_EQ(aliens.GetMaxWR(kind), row.wr) << k;
    EXPECT_EQ(aliens.GetMinWR(kind), row.wr_min) << k;
    EXPECT_EQ(aliens.GetMP(kind), row.mp) << k;
    EXPECT_EQ(aliens.GetValue(kind), row.price) << k;
    EXPECT_EQ(aliens.GetWD(kind), row.wd) << k;
    EXPECT_EQ(aliens.GetHP(kind), row.hp) << k;
    EXPECT_EQ(aliens.GetTransportCapacity(kind), row.slots) << k;
  }
  // The loop would also pass if getter and row were both zero, so a few values are pinned on their
  // own.
  EXPECT_GT(aliens.GetTransportCapacity(UK_LTRANSP), 0);
  EXPECT_GT(aliens.GetTransportCapacity(UK_NTRANSP), 0);
  EXPECT_EQ(aliens.GetAbility(UK_AVIA), UA_FLY);
  EXPECT_EQ(aliens.GetAbility(UK_DESTROYER), UA_NAVAL);
  EXPECT_EQ(aliens.GetAbility(UK_AMPHIBIA), UA_AMPHIBIOUS);
}

class Ai2DriverChecks : public testenv::SettingsTest {
 protected:
  // A line counts once however often it holds the mark. Taking the lines removes them, so the
  // result covers what was logged since the previous call.
  int Asserts() {
    int n = 0;
    for (const std::string& l : testenv::takeLines()) n += l.find("[assert]") != std::string::npos;
    return n;
  }
};

TEST_F(Ai2DriverChecks, TypesWithoutKindAndBadPhasesAreReportedNotRead) {
  const ai2Typer humans(HUMANS);
  // The fallback is itself a valid kind, so the answer alone cannot be told from a real light bot;
  // the single assertion line marks the bad input.
  for (UNIT_TYPE t : {U_EMPTY, U_REPAIRER, U_CITY, static_cast<UNIT_TYPE>(-1)}) {
    EXPECT_EQ(humans.GetKind(t), UK_LBOT) << t;
    EXPECT_EQ(Asserts(), 1) << t;
  }

  struct Case {
    GAME_PHASE game;
    AI2_MONEY_PHASE money;
  };
  for (const Case c : {Case{.game = GPH_GUERILLA, .money = AMP_GUERILLA},
                       Case{.game = GPH_DEPLOYMENT, .money = AMP_DEPLOYMENT},
                       Case{.game = GPH_DISCLOSE, .money = AMP_DISCLOSE}}) {
    // The argument's enum type selects the direction of the conversion.
    EXPECT_EQ(GetGamePhase(c.game), c.money);
    EXPECT_EQ(GetGamePhase(c.money), c.game);
  }
  EXPECT_EQ(Asserts(), 0);
  // These phases have no money phase of their own. They become AMP_ALL with one assertion each,
  // and AMP_ALL turns back into GPH_NONE, so the original phase cannot be recovered.
  for (GAME_PHASE g : {GPH_NONE, GPH_COMBAT, GPH_CONTRIBUTION, GPH_END_TURN, GPH_SHOW_MOVEMENT}) {
    EXPECT_EQ(GetGamePhase(g), AMP_ALL) << g;
    EXPECT_EQ(Asserts(), 1) << g;
  }
  EXPECT_EQ(GetGamePhase(AMP_ALL), GPH_NONE);
  EXPECT_EQ(Asserts(), 1);
}

TEST(Ai2DriverCurves, EfficiencyTurnsAndSqueeze) {
  struct Case {
    double t, efficiency;
  };
  // The curve is exp(-t / 3.5) up to and including turn 15, then drops straight to zero; 15.0001
  // pins the cut just past the limit.
  for (const Case c :
       {Case{.t = 0, .efficiency = 1.0}, Case{.t = 1, .efficiency = std::exp(-1 / 3.5)},
        Case{.t = 15, .efficiency = std::exp(-15 / 3.5)}, Case{.t = 15.0001, .efficiency = 0.0},
        Case{.t = 40, .efficiency = 0.0}}) {
    EXPECT_DOUBLE_EQ(_GetEfficiency(c.t), c.efficiency) << c.t;
  }
  EXPECT_NEAR(_GetEfficiency(1), 0.75, 0.01);
  EXPECT_NEAR(_GetEfficiency(15), 0.014, 0.001);

  // The inverse of the curve has no finite value at zero efficiency, so zero and tiny efficiencies
  // give one large finite number instead of infinity.
  EXPECT_DOUBLE_EQ(_GetTurns(0), 16843009.0);
  EXPECT_DOUBLE_EQ(_GetTurns(0.00000009), 16843009.0);
  EXPECT_DOUBLE_EQ(_GetTurns(1), 0.0);
  // The times stay below 15: past the cut the efficiency is 0 and the turn cannot be recovered.
  for (double t : {0.5, 3.0, 14.0}) EXPECT_NEAR(_GetTurns(_GetEfficiency(t)), t, 1e-9) << t;

  struct Squeeze {
    double x, y;
  };
  // The points fit x / 2 up to 1 and 1 - 1 / (2x) above it: 2 gives 1 - 1/4 = 0.75 and 100 gives 1
  // - 1/200 = 0.995. Both parts meet at 0.5, and the result stays below 1.
  for (const Squeeze c :
       {Squeeze{.x = 0, .y = 0}, Squeeze{.x = 0.5, .y = 0.25}, Squeeze{.x = 1, .y = 0.5},
        Squeeze{.x = 2, .y = 0.75}, Squeeze{.x = 100, .y = 0.995}}) {
    EXPECT_DOUBLE_EQ(GetMTransform(c.x), c.y) << c.x;
  }
}

TEST(Ai2DriverPlannedUnits, CandidatesFollowTheAbilityAndReadinessThePhase) {
  auto game = BuildGame(kWalledMap);
  ASSERT_TRUE(game);
  const XCountry* beyond = game->GetCountry(2u);
  const ai2Typer typer(ALIENS);
  const ai2Factory factory(&typer);
  auto isSea = [&](const XPOS& p) { return game->logic_map->GetTerrain(p.x, p.y) == T_SEA; };
  auto count = [&](const myList<XPOS>& l, bool sea) {
    int n = 0;
    for (const XPOS& p : l) n += isSea(p) == sea;
    return n;
  };
  ASSERT_FALSE(beyond->land_hexes.empty());
  // The country needs both land and sea hexes; otherwise an expected count of 0 could not show
  // that the wrong terrain was left out.
  const int land = static_cast<int>(beyond->land_hexes.size());
  const int water = static_cast<int>(beyond->sea_hexes.size());
  ASSERT_GT(water, 0);

  struct Case {
    AI_UNIT_KIND kind;
    AI2_MONEY_PHASE phase;
    int turn, ready, land, water;
  };
  // A guerrilla-phase unit is ready in its own turn (3 stays 3), one of the other two phases a
  // turn later (2 becomes 3). Land kinds get the land hexes, the destroyer the sea hexes, and the
  // amphibian both.
  for (const Case c : {
           Case{.kind = UK_TANK,
          .phase = AMP_GUERILLA,
          .turn = 0,
          .ready = 0,
          .land = land,
          .water = 0},
           Case{.kind = UK_DESTROYER,
           .phase = AMP_DEPLOYMENT,
           .turn = 0,
           .ready = 1,
           .land = 0,
           .water = water},
           Case{.kind = UK_AMPHIBIA,
           .phase = AMP_DISCLOSE,
           .turn = 2,
           .ready = 3,
           .land = land,
           .water = water},
           Case{.kind = UK_LBOT,
           .phase = AMP_GUERILLA,
           .turn = 3,
           .ready = 3,
           .land = land,
           .water = 0},
       }) {
    std::unique_ptr<ai2MyVirtualUnit> v(
        factory.CreateMyVirtualUnit(c.kind, beyond, c.phase, c.turn));
    EXPECT_EQ(v->kind, c.kind);
    // No hex is chosen at creation; the candidates wait in places.
    EXPECT_EQ(v->pos, NO_XPOS);
    EXPECT_EQ(v->pCountry, beyond);
    EXPECT_EQ(v->phase, c.phase);
    EXPECT_EQ(v->nTurn, c.turn);
    EXPECT_EQ(v->nTurnReady, c.ready) << c.kind;
    EXPECT_EQ(count(v->places, false), c.land) << c.kind;
    EXPECT_EQ(count(v->places, true), c.water) << c.kind;
    EXPECT_EQ(static_cast<int>(v->places.size()), c.land + c.water);
    for (int s : v->spent) EXPECT_EQ(s, 0);
  }
}

}  // namespace
}  // namespace ai2test
