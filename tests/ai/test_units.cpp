// Unit kinds per race, unit wrappers, their values and the risk settings.
#include <cmath>

#include "ai/core/aitypes.h"
#include "ai_fixture.h"
#include "platform/settings/profile.h"

namespace aitest {
namespace {

using AiUnits = AiGame;

TEST_F(AiUnits, TyperMapsKindsToEachRacesTypes) {
  const aiTyper humans(HUMANS), aliens(ALIENS);
  EXPECT_EQ(humans.GetRealUnit(UK_AVIA), U_FIGHTER);
  EXPECT_EQ(aliens.GetRealUnit(UK_AVIA), U_FIGHTER_A);
  EXPECT_EQ(humans.GetRealUnit(UK_NTRN), U_NTRANSP);
  EXPECT_EQ(aliens.GetRealUnit(UK_NTRN), U_NTRANSP_A);
  // Fills the table from type to kind that is checked at the end of the loop.
  aiUnit::Init();
  for (int k = 0; k < AI_UNIT_KINDS; ++k) {
    const auto kind = static_cast<AI_UNIT_KIND>(k);
    // The two races' type numbers lie a fixed distance apart, so one kind can be converted between
    // races by adding the number of kinds.
    EXPECT_EQ(aliens.GetRealUnit(kind), humans.GetRealUnit(kind) + AI_UNIT_KINDS) << k;
    for (const aiTyper* t : {&humans, &aliens}) {
      const UNIT& row = *XUnit::Get(t->GetRealUnit(kind));
      EXPECT_EQ(row.race, t->GetRace()) << k;
      EXPECT_EQ(t->GetHP(kind), row.hp);
      EXPECT_EQ(t->GetMP(kind), row.mp);
      EXPECT_EQ(t->GetMaxWR(kind), row.wr);
      EXPECT_EQ(t->GetMinWR(kind), row.wr_min);
      EXPECT_EQ(t->GetWD(kind), row.wd);
      EXPECT_EQ(t->GetValue(kind), row.price);
      EXPECT_EQ(t->GetAbility(kind), row.ability);
      // The wrappers' table is the inverse, aircraft aside.
      EXPECT_EQ(aiUnit::tblUK[t->GetRealUnit(kind)], kind == UK_AVIA ? UK_INFA : kind) << k;
    }
  }
  // Kind 13 is past the end of the range. The call logs one assertion and still returns a usable
  // type, U_LBOT.
  EXPECT_EQ(humans.GetRealUnit(static_cast<AI_UNIT_KIND>(13)), U_LBOT);
  EXPECT_EQ(Assertions("kind >= 0 && kind < AI_UNIT_KINDS"), 1);
}

// The value rule itself is shared with the second opponent and tested there;
// here the wrapper's bonus and cargo lookup through pData.
TEST_F(AiUnits, ValueTakesTheBonusAndTheCargo) {
  XUnit* transport = Place(U_LTRANSP_A, {2, 0});
  XUnit* tower = Place(U_GTOWER_A, {0, 4});
  aiMyUnit t(transport), g(tower);
  t.nValueBonus = g.nValueBonus = 5;
  // An empty transport counts half its price and a loaded one its full price plus that of its
  // cargo. The bonus is added afterwards and is not halved.
  EXPECT_EQ(t.GetValue(), Price(U_LTRANSP_A) / 2 + 5) << "empty";
  EXPECT_EQ(g.GetValue(), Price(U_GTOWER_A) + 1 + 5);
  ASSERT_TRUE(Tools::Board(*game, transport, Place(U_TANK_A, {1, 1})));
  EXPECT_EQ(t.GetValue(), Price(U_LTRANSP_A) + Price(U_TANK_A) + 5);
  // The cargo is looked up through pData, so without a game the loaded transport is valued like an
  // empty one.
  aiUnit::pData = nullptr;
  EXPECT_EQ(t.GetValue(), Price(U_LTRANSP_A) / 2 + 5) << "no game state, no cargo prices";
}

TEST_F(AiUnits, ValueAfterDamageAndPriceOfDamage) {
  XUnit* tank = Place(U_TANK_A, {1, 1});
  const aiMyUnit w(tank);
  const int hp = tank->hp;
  // At full strength the current and the maximum hit points are the same number, which the
  // formulas below rely on.
  ASSERT_EQ(hp, tank->m_info->hp) << "full strength";
  ASSERT_GT(hp, 1);
  EXPECT_DOUBLE_EQ(w.GetXValue(0), w.GetValue());
  EXPECT_DOUBLE_EQ(w.GetXValue(hp), 0.0);
  const double x = static_cast<double>(hp - 1) / hp;
  // The value left is the mean of the remaining share and its square root. With 10 hit points, x
  // is 0.9 and its root about 0.949, so one point of damage leaves about 92 percent of the value.
  EXPECT_DOUBLE_EQ(w.GetXValue(1), w.GetValue() * 0.5 * (x + std::sqrt(x)));
  EXPECT_DOUBLE_EQ(w.GetCostHP(), static_cast<double>(w.GetValue()) / hp);
  // With 10 hit points this comes to 2/19 of the price, slightly more than the plain tenth that
  // GetCostHP gives for a unit with no bonus.
  EXPECT_DOUBLE_EQ(w.GetMeatCost(1), 2.0 * Price(U_TANK_A) / (2.0 * hp - 1));

  EXPECT_DOUBLE_EQ(GetRiskFor(w, hp), w.GetValue()) << "a lethal damage costs the whole value";
  // Damage beyond the hit points costs no more than the unit is worth.
  EXPECT_DOUBLE_EQ(GetRiskFor(w, hp + 3), w.GetValue());
  EXPECT_DOUBLE_EQ(GetRiskFor(w, hp - 1), w.GetXValue(0) - w.GetXValue(hp - 1));
  EXPECT_DOUBLE_EQ(GetRiskFor(w, 0), 0.0);
}

TEST_F(AiUnits, TurnsNeeded) {
  XUnit* tank = Place(U_TANK_A, {1, 1});
  const aiMyUnit w(tank);
  const int now = w.GetMP(0);
  ASSERT_GT(now, 1);
  EXPECT_DOUBLE_EQ(w.GetTurnsNeeded(now), 1.0);
  EXPECT_DOUBLE_EQ(w.GetTurnsNeeded(now - 1), static_cast<double>(now - 1) / now);
  // The points left now cover the first turn, and the rest is divided by a full turn's points.
  // With 50 left and 60 at most, 170 points take 1 + 120 / 60 = 3 turns, while 49 take 0.98.
  EXPECT_DOUBLE_EQ(w.GetTurnsNeeded(now + 2 * w.GetMaxMP()), 3.0);
}

TEST_F(AiUnits, AircraftHaveKindZero) {
  XUnit* carrier = Place(U_CARRIER_A, {6, 0});
  XUnit* plane = Tools::PlacePlane(*game, carrier->id, 0);
  ASSERT_TRUE(plane);
  const aiMyUnit w(plane);
  EXPECT_EQ(w.GetKind(), UK_INFA);
  // Having kind UK_INFA, a plane also takes that kind's risk coefficient and not the entry for
  // UK_AVIA, which is zero.
  EXPECT_EQ(w.GetRiskKoeff(), aiMyUnit::aRK[UK_INFA]);
  EXPECT_EQ(aiMyUnit(carrier).GetKind(), UK_CARR);
}

TEST_F(AiUnits, RiskCoefficientsFromSettings) {
  struct Case {
    const char* name;
    const char* common;  // null: not stored
    double factor;
  };
  // The float suffix matters: the coefficients carry float precision, and a plain double 0.005
  // differs from 0.005f by more than EXPECT_DOUBLE_EQ tolerates.
  const double infa = 0.005f, carr = 0.7f, ltrn = 5.0f;
  for (const Case c : {
           Case{.name = "defaults", .common = nullptr, .factor = 1.0},
           Case{.name = "doubled", .common = "2", .factor = 2.0},
           Case{.name = "again, not compounded", .common = "2", .factor = 2.0},
       }) {
    if (c.common) {
      ASSERT_TRUE(enVelkorProfile::WriteString("ai", "COMMON_RISK", c.common));
    }
    // Settings are read only here, so Init has to follow each write. It starts from the defaults
    // again, which is why a repeated factor of 2 does not become 4.
    aiMyUnit::Init();
    EXPECT_DOUBLE_EQ(aiMyUnit::aRK[UK_INFA], infa * c.factor) << c.name;
    EXPECT_DOUBLE_EQ(aiMyUnit::aRK[UK_CARR], carr * c.factor) << c.name;
    EXPECT_DOUBLE_EQ(aiMyUnit::aRK[UK_LTRN], ltrn * c.factor) << c.name;
    EXPECT_EQ(aiMyUnit::aRK[UK_TOWR], 0.0) << c.name;
    EXPECT_EQ(aiMyUnit::aRK[UK_AVIA], 0.0) << c.name;
  }
  ASSERT_TRUE(enVelkorProfile::WriteString("ai", "ARTI_RISK", "1.5"));
  aiMyUnit::Init();
  // The common factor of 2 is still stored, so 1.5 becomes 3.0.
  EXPECT_DOUBLE_EQ(aiMyUnit::aRK[UK_ARTI], 3.0);
  EXPECT_DOUBLE_EQ(aiMyUnit(Place(U_ARTILLERY_A, {1, 1})).GetRiskKoeff(), 3.0);
}

TEST(AiScripter, DisablesInvasionByScenarioLine) {
  aiScripter s;
  // Before any line is parsed the answer is 0 for each id tried, including ids far above the
  // country range.
  for (unsigned id : {0u, 7u, 254u, 255u, 100000u})
    EXPECT_EQ(s.IsInvasionInGuerilledCountryAllowed(id), 0) << id;
  // A line of over a hundred words, to show that the id is taken from the last word however long
  // the line is.
  std::string longLine = "DisableInvasionInGuerilledCountry";
  for (int i = 0; i < 100; ++i) longLine += " word";
  longLine += " 9";
  // The list holds bare pointers, one of them into longLine, which must stay unchanged until Parse
  // is done.
  myList<const char*> lines;
  for (const char* l : {"DisableInvasionInGuerilledCountry 7", "SomethingElse 8",
                        "DisableInvasionInGuerilledCountry 255", "", longLine.c_str(),
                        "DisableInvasionInGuerilledCountry x y 254"})
    lines.push_back(l);
  s.Parse(lines);
  // Going by the results, a nonzero answer marks a country named in a Disable line, despite the
  // method's name. The line with 255 has to leave the ids below it untouched.
  for (unsigned id = 0; id < 255; ++id)
    EXPECT_EQ(s.IsInvasionInGuerilledCountryAllowed(id), id == 7 || id == 9 || id == 254) << id;
}

}  // namespace
}  // namespace aitest
