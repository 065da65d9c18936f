// The unit-type table against the balance and the carrier rules.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

#include "rules/board/unit.h"
#include "rules/board/unittype.h"
#include "rules/data/hooks.h"
#include "test_unit_support.h"

using namespace Windows;

namespace {

// Compares the unit-type table, the matrix of who carries whom and the lookups built on them with
// values written out by hand. Row is one expected table line; its initialisers are positional, so
// the order of its fields must match the columns of kGolden. The first tests pin the data itself,
// the later ones the accessors: what they return inside the table, and that a type outside it
// gives null, 0 or an empty string instead of a read past the end.
struct Row {
  UNIT_TYPE type;
  const char* name;
  unsigned model_id;
  const char* picture;
  const char* icon;
  // Eight plain ints in a row: swapping two of them here would still compile, yet each golden row
  // would then be read into the wrong fields.
  int hp, mp, wr, wr_min, wd, wr2, wr2_min, wd2;
  UNIT_ABILITY ability;
  int slots, price;
  RACE race;
  float fire_speed, move_speed, aux_factor;
};

// The game's balance, row by row.
// clang-format off
const Row kGolden[] = {
  {U_LBOT,        "LBOT",       81,  "8F20.tga", "80A0.tga", 4, 10,  1, 1, 1, 0, 0, 0, UA_LIGHT,      0, 1, HUMANS, 0.2f,  0.5f, 0.08f},
  {U_HBOT,        "HBOT",       82,  "8F24.tga", "80A1.tga", 7, 20,  2, 1, 3, 0, 0, 0, UA_HEAVY,      0, 4, HUMANS, 0.6f,  0.7f, 0.07f},
  {U_TANK,        "TANK",       84,  "8F27.tga", "80A2.tga", 5, 20,  1, 1, 2, 0, 0, 0, UA_HEAVY,      0, 2, HUMANS, 0.6f,  0.5f, 0.07f},
  {U_ARTILLERY,   "ARTILLERY",  85,  "8F14.tga", "80A3.tga", 3, 10,  4, 2, 3, 0, 0, 0, UA_LIGHT,      0, 4, HUMANS, 5.0f,  0.7f, 0.06f},
  {U_MORTAR,      "MORTAR",     83,  "8F15.tga", "80A4.tga", 4, 10,  2, 1, 2, 0, 0, 0, UA_LIGHT,      0, 2, HUMANS, 1.0f,  0.7f, 0.06f},
  {U_GTOWER,      "GTOWER",     87,  "8F18.tga", "80A5.tga", 9, 0,   4, 1, 2, 0, 0, 0, UA_HEAVY,      0, 4, HUMANS, 0.75f, 0.7f, 0.03f},
  {U_LTRANSP,     "LTRANSP",    88,  "8F16.tga", "80A6.tga", 3, 50,  0, 0, 0, 0, 0, 0, UA_HEAVY,      2, 2, HUMANS, 10.0f, 10.0f, 0.06f},
  {U_AMPHIBIA,    "AMPHIBIA",   86,  "8F23.tga", "80A7.tga", 4, 30,  1, 1, 2, 0, 0, 0, UA_AMPHIBIOUS, 0, 3, HUMANS, 0.75f, 1.0f, 0.06f},
  {U_DESTROYER,   "DESTROYER",  90,  "8F25.tga", "80A8.tga", 5, 30,  2, 1, 1, 0, 0, 0, UA_NAVAL,      0, 2, HUMANS, 0.8f,  1.0f, 0.04f},
  {U_BSHIP,       "BSHIP",      93,  "8F19.tga", "80A9.tga", 8, 40,  3, 1, 3, 0, 0, 0, UA_NAVAL,      0, 5, HUMANS, 2.0f,  1.0f, 0.04f},
  {U_NTRANSP,     "NTRANSP",    92,  "8F26.tga", "80AA.tga", 4, 60,  0, 0, 0, 0, 0, 0, UA_NAVAL,      4, 2, HUMANS, 1.0f,  3.0f, 0.04f},
  {U_FIGHTER,     "AIR",        91,  "8F22.tga", "80AB.tga", 0, 120, 6, 1, 1, 0, 0, 0, UA_FLY,        0, 3, HUMANS, 10.0f, 10.0f, 0.1f},
  {U_CARRIER,     "CARRIER",    156, "8F17.tga", "80AC.tga", 7, 30,  6, 1, 0, 0, 0, 0, UA_NAVAL,      0, 6, HUMANS, 1.0f,  2.0f, 0.04f},
  {U_LBOT_A,      "LBOTA",      135, "8F30.tga", "8070.tga", 4, 10,  1, 1, 1, 0, 0, 0, UA_LIGHT,      0, 1, ALIENS, 0.2f,  0.5f, 0.08f},
  {U_HBOT_A,      "HBOTA",      136, "8F31.tga", "8071.tga", 7, 20,  2, 1, 3, 0, 0, 0, UA_HEAVY,      0, 4, ALIENS, 0.6f,  0.7f, 0.07f},
  {U_TANK_A,      "TANKA",      138, "8F32.tga", "8072.tga", 5, 20,  1, 1, 2, 0, 0, 0, UA_HEAVY,      0, 2, ALIENS, 0.6f,  0.5f, 0.07f},
  {U_ARTILLERY_A, "ARTILLERYA", 139, "8F33.tga", "8073.tga", 3, 10,  4, 2, 3, 0, 0, 0, UA_LIGHT,      0, 4, ALIENS, 5.0f,  0.7f, 0.06f},
  {U_MORTAR_A,    "MORTARA",    137, "8F34.tga", "8074.tga", 4, 10,  2, 1, 2, 0, 0, 0, UA_LIGHT,      0, 2, ALIENS, 1.0f,  0.7f, 0.06f},
  {U_GTOWER_A,    "GTOWERA",    141, "8F35.tga", "8075.tga", 9, 0,   4, 1, 2, 0, 0, 0, UA_HEAVY,      0, 4, ALIENS, 0.75f, 0.7f, 0.03f},
  {U_LTRANSP_A,   "LTRANSPA",   142, "8F36.tga", "8076.tga", 3, 50,  0, 0, 0, 0, 0, 0, UA_HEAVY,      2, 2, ALIENS, 10.0f, 10.0f, 0.06f},
  {U_AMPHIBIA_A,  "AMPHIBIAA",  140, "8F37.tga", "8077.tga", 4, 30,  1, 1, 2, 0, 0, 0, UA_AMPHIBIOUS, 0, 3, ALIENS, 0.75f, 1.0f, 0.06f},
  {U_DESTROYER_A, "DESTROYERA", 144, "8F38.tga", "8078.tga", 5, 30,  2, 1, 1, 0, 0, 0, UA_NAVAL,      0, 2, ALIENS, 0.8f,  1.0f, 0.04f},
  {U_BSHIP_A,     "BSHIPA",     147, "8F39.tga", "8079.tga", 8, 40,  3, 1, 3, 0, 0, 0, UA_NAVAL,      0, 5, ALIENS, 2.0f,  1.0f, 0.04f},
  {U_NTRANSP_A,   "NTRANSPA",   146, "8F40.tga", "807A.tga", 4, 60,  0, 0, 0, 0, 0, 0, UA_NAVAL,      4, 2, ALIENS, 1.0f,  3.0f, 0.04f},
  {U_FIGHTER_A,   "AIRA",       145, "8F41.tga", "807B.tga", 0, 120, 6, 1, 1, 0, 0, 0, UA_FLY,        0, 3, ALIENS, 10.0f, 10.0f, 0.1f},
  {U_CARRIER_A,   "CARRIERA",   157, "8F42.tga", "807C.tga", 7, 30,  6, 1, 0, 0, 0, 0, UA_NAVAL,      0, 6, ALIENS, 1.0f,  2.0f, 0.04f},
  {U_EMPTY,       "---------",  0,   "",         "",         0, 0,   0, 0, 0, 1, 0, 0, UA_LIGHT,      0, 0, HUMANS, 0.0f,  0.0f, 0.0f},
  {U_REPAIRER,    "Repairer",   89,  "8F21.tga", "8F21.tga", 3, 20,  0, 0, -1, 1, 0, 3, UA_LIGHT,     0, 0, HUMANS, 0.0f,  0.0f, 0.0f},
  {U_CITY,        "City",       417, "8F30.tga", "8F21.tga", 0, 0,   0, 0, 0, 0, 0, 0, UA_HEAVY,      4, 0, HUMANS, 0.0f,  0.0f, 0.0f},
};
// clang-format on

TEST(UnitTypeTable, EveryRowMatchesTheBalance) {
  // Thirteen human kinds, thirteen alien kinds and three others make 29 rows. A new unit type
  // fails here until it gets its golden row.
  ASSERT_EQ(sizeof(kGolden) / sizeof(kGolden[0]), static_cast<size_t>(U_EOF));
  for (const Row& g : kGolden) {
    SCOPED_TRACE(g.name);
    const UNIT* r = XUnit::Get(g.type);
    ASSERT_NE(r, nullptr);
    // Get hands out the table row itself, not a copy, and the type is its index, so the rows must
    // stand in enum order.
    EXPECT_EQ(r, &_units_data[g.type]);
    EXPECT_EQ(r->type, g.type);
    EXPECT_EQ(r->name, g.name);
    EXPECT_EQ(r->model_id, g.model_id);
    EXPECT_EQ(r->picture, g.picture);
    EXPECT_EQ(r->icon, g.icon);
    EXPECT_EQ(r->hp, g.hp);
    EXPECT_EQ(r->mp, g.mp);
    EXPECT_EQ(r->wr, g.wr);
    EXPECT_EQ(r->wr_min, g.wr_min);
    EXPECT_EQ(r->wd, g.wd);
    EXPECT_EQ(r->wr2, g.wr2);
    EXPECT_EQ(r->wr2_min, g.wr2_min);
    EXPECT_EQ(r->wd2, g.wd2);
    EXPECT_EQ(r->ability, g.ability);
    EXPECT_EQ(r->slots, g.slots);
    EXPECT_EQ(r->price, g.price);
    EXPECT_EQ(r->race, g.race);
    // The speeds and the factor are compared exactly, so the table must use the same float
    // literals as the golden rows.
    EXPECT_EQ(r->fire_speed, g.fire_speed);
    EXPECT_EQ(r->move_speed, g.move_speed);
    EXPECT_EQ(r->aux_factor, g.aux_factor);
  }
}

TEST(UnitTypeTable, AlienKindsMirrorHumanKindsInRulesValues) {
  for (int h = U_LBOT; h <= U_CARRIER; ++h) {
    const UNIT& a = _units_data[h];
    // The alien kinds follow the human ones in the same order, thirteen places on, so U_TANK + 13
    // is U_TANK_A. A kind inserted in only one half would break every later pair.
    const UNIT& b = _units_data[h + 13];
    SCOPED_TRACE(a.name);
    // The name doubles as the text key, and the alien key is the human one plus an A: TANK and
    // TANKA, AIR and AIRA.
    EXPECT_EQ(b.name, a.name + "A");
    EXPECT_EQ(a.hp, b.hp);
    EXPECT_EQ(a.mp, b.mp);
    EXPECT_EQ(a.wr, b.wr);
    EXPECT_EQ(a.wr_min, b.wr_min);
    EXPECT_EQ(a.wd, b.wd);
    EXPECT_EQ(a.ability, b.ability);
    EXPECT_EQ(a.slots, b.slots);
    EXPECT_EQ(a.price, b.price);
    EXPECT_EQ(a.fire_speed, b.fire_speed);
    EXPECT_EQ(a.move_speed, b.move_speed);
    // Only the looks and the race may differ. wr2, wr2_min, wd2 and aux_factor are not compared
    // here; the golden rows pin them for both races.
    EXPECT_NE(a.model_id, b.model_id);
    EXPECT_NE(a.picture, b.picture);
    EXPECT_NE(a.icon, b.icon);
    EXPECT_EQ(a.race, HUMANS);
    EXPECT_EQ(b.race, ALIENS);
  }
}

TEST(UnitTypeTable, LoadabilityHasExactlyTheListedEntries) {
  // The gun tower is left out on purpose: no transport takes it.
  const UNIT_TYPE land[] = {U_LBOT, U_HBOT, U_TANK, U_ARTILLERY, U_MORTAR, U_AMPHIBIA};
  int expected[26][26] = {};
  // The same offset goes on passenger and carrier, so each pair stays within one race and the
  // mixed entries keep their 0.
  for (int o : {0, 13}) {
    for (UNIT_TYPE p : land) {
      // The first index is the passenger, the second the carrier. The values equal the transports'
      // own slots, 2 for the land one and 4 for the naval one.
      expected[p + o][U_LTRANSP + o] = 2;
      expected[p + o][U_NTRANSP + o] = 4;
    }
    // A land transport may itself ride on a naval one, which makes seven kinds of passenger there.
    expected[U_LTRANSP + o][U_NTRANSP + o] = 4;
    expected[U_FIGHTER + o][U_CARRIER + o] = 4;
  }
  int nonzero = 0;
  for (int p = 0; p < 26; ++p) {
    for (int c = 0; c < 26; ++c) {
      EXPECT_EQ(_unit_loadability[p][c], expected[p][c]) << "passenger " << p << " carrier " << c;
      // The function takes the carrier first, the reverse of the matrix, so the two arguments are
      // swapped here.
      EXPECT_EQ(XUnit::CanOneTransportAnother(static_cast<UNIT_TYPE>(c), static_cast<UNIT_TYPE>(p)),
                expected[p][c]);
      if (_unit_loadability[p][c]) ++nonzero;
    }
  }
  // Per race, 6 kinds ride the land transport, 7 the naval one and 1 the carrier, which gives 2 *
  // 14 = 28 entries.
  EXPECT_EQ(nonzero, 2 * (6 + 7 + 1));
}

TEST(UnitTypeTable, CanOneTransportAnotherTakesCarrierFirst) {
  struct Case {
    UNIT_TYPE carrier, passenger;
    int result;
  };
  // The first two cases swap the same pair and would catch arguments taken in the wrong order. The
  // city, the repairer, -1 and 1000 lie outside the 26 x 26 matrix and must give 0.
  const Case cases[] = {
      {U_NTRANSP, U_LTRANSP, 4},
      {U_LTRANSP, U_NTRANSP, 0},
      {U_NTRANSP, U_GTOWER, 0},
      {U_NTRANSP_A, U_LBOT, 0},
      {U_CARRIER, U_FIGHTER, 4},
      {U_LTRANSP, U_TANK, 2},
      {U_CARRIER_A, U_FIGHTER_A, 4},
      {U_CITY, U_LBOT, 0},
      {U_NTRANSP, U_REPAIRER, 0},
      {static_cast<UNIT_TYPE>(-1), U_LBOT, 0},
      {U_NTRANSP, static_cast<UNIT_TYPE>(1000), 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(XUnit::CanOneTransportAnother(c.carrier, c.passenger), c.result)
        << c.carrier << " carries " << c.passenger;
  // Planes ride on strips, not in passenger slots.
  EXPECT_EQ(XUnit::Get(U_CARRIER)->slots, 0);
}

TEST(UnitTypeTable, GetOutsideTheTableAssertsAndYieldsNoRow) {
  unittest::LogCapture log;
  const UNIT* city = XUnit::Get(U_CITY);
  ASSERT_NE(city, nullptr);
  EXPECT_EQ(city->name, "City");
  EXPECT_EQ(city->slots, 4);
  EXPECT_EQ(city->hp, 0);
  // The city is the last row, index 28, and must pass without an assertion.
  EXPECT_TRUE(log.Lines().empty());

  // 29 is the first index past the table. The negative value meets the same assertion, although
  // its text speaks only of an ID too high.
  for (int t : {29, 30, -1, 1 << 30}) {
    // Cleared for each value, so that a message left by the one before cannot satisfy the check.
    log.Clear();
    EXPECT_EQ(XUnit::Get(static_cast<UNIT_TYPE>(t)), nullptr) << t;
    EXPECT_TRUE(log.Contains("0 && \"unit ID too high!\"")) << t;
  }
}

TEST(UnitTypeTable, StaticNameIsLookedUpByKeyMemberNameIsTheKey) {
  // Static, because the hook is a plain function pointer and its lambda can capture nothing.
  static std::string asked;
  // Held in an optional so that the hooks can be taken away in the middle of the test.
  std::optional<ScopedRulesHooks> hooks;
  hooks.emplace(RulesHooks{.getString = [](const char* key) -> const char* {
    asked = key;
    return std::strcmp(key, "AIR") == 0 ? "Fighter plane" : "";
  }});
  EXPECT_STREQ(XUnit::GetUnitName(U_FIGHTER), "Fighter plane");
  EXPECT_EQ(asked, "AIR");
  // An empty answer is passed on as it is; the key does not step in for it.
  EXPECT_STREQ(XUnit::GetUnitName(U_TANK), "");
  EXPECT_EQ(asked, "TANK");
  hooks.reset();
  // Without text tables the lookup is empty, never null.
  EXPECT_STREQ(XUnit::GetUnitName(U_FIGHTER), "");
  {
    unittest::LogCapture log;
    // Type 29 has no row and so no key, but callers still get a string they can read.
    EXPECT_STREQ(XUnit::GetUnitName(static_cast<UNIT_TYPE>(29)), "");
  }

  XUnit plane(XUnit::Get(U_FIGHTER), 8300u, nullptr, false);
  // The member returns the row's key without a text lookup, and it works for a unit that belongs
  // to no game.
  EXPECT_STREQ(plane.GetUnitName(), "AIR");
}

TEST(UnitTypeTable, RowConstructorOwnsItsStrings) {
  char picture[] = "P.tga";
  // Unlike in Row, the name comes after the picture and the icon here. The ints count upwards from
  // hp = 1, so wd2, the eighth, must end up as 8.
  UNIT row(U_TANK, 7, picture, nullptr, "KEY", 1, 2, 3, 4, 5, 6, 7, 8, UA_NAVAL, 9, 10, ALIENS,
           1.5f, 2.5f, 3.5f);
  // The caller's buffer changes after the row was built; a row that had kept the pointer would now
  // read X.tga.
  picture[0] = 'X';
  EXPECT_EQ(row.picture, "P.tga");
  // A null icon becomes an empty string.
  EXPECT_EQ(row.icon, "");
  EXPECT_EQ(row.name, "KEY");
  EXPECT_EQ(row.wd2, 8);
  EXPECT_EQ(row.ability, UA_NAVAL);
  EXPECT_EQ(row.race, ALIENS);
  EXPECT_EQ(row.aux_factor, 3.5f);

  UNIT copy = row;
  // Copies share no text, so changing one leaves the table row it came from alone.
  copy.name[0] = 'Z';
  EXPECT_EQ(row.name, "KEY");
}

TEST(UnitTypeTable, DescriptorAccessorByPlainInteger) {
  for (int n = 0; n < U_EOF; ++n) {
    UNIT* r = lua_logic_getUnitDescP(n);
    // The returned pointer is not const and leads into the shared table, so a write through it
    // would change the type for the whole program.
    ASSERT_EQ(r, &_units_data[n]);
    EXPECT_EQ(r->type, n);
  }
  // This accessor answers with null on either side of the table, as Get does.
  EXPECT_EQ(lua_logic_getUnitDescP(29), nullptr);
  EXPECT_EQ(lua_logic_getUnitDescP(-1), nullptr);
}

}  // namespace
