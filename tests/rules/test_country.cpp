// Countries: the stored record and list, names, money, alliance state,
// territory control and city ids.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "rules/board/country.h"
#include "rules/board/logicmap.h"
#include "rules/board/unit.h"
#include "rules/data/hooks.h"
#include "rules/data/stream.h"
#include "rules/stream_bytes.h"
#include "test_unit_support.h"

using namespace Windows;

namespace {

using testenv::FillStream;

// Reads a little-endian 32-bit word at a byte offset. Offsets need not be multiples of four: the
// record has words at 133, 137 and 141.
int32_t Word(const std::vector<uint8_t>& b, size_t at) {
  return GetLE<int32_t>(b.data() + at);
}
void SetWord(std::vector<uint8_t>& b, size_t at, int32_t v) {
  // A failed ASSERT leaves only this helper; the calling test runs on with its bytes unchanged.
  ASSERT_LE(at + 4, b.size());
  PutLE(b.data() + at, v);
}

// A country with every stored field set to something recognisable.
XCountry Sample() {
  XCountry c;
  // Copies exactly twelve bytes: eight letters, the zero and "xyz". The bytes behind the zero let
  // the tests see that the whole name field is stored, not just the text.
  std::memcpy(c.chName, "Borduria\0xyz", 12);
  c.capital.capital_size = 3;
  for (int i = 0; i < 7; ++i) c.capital.capital_position[i] = XPOS(10 + i, 20 + i);
  c.econ = ECON_MIDDLE;
  c.am = MONEY{1, 2, 3, 4, 5, 6};
  c.colSecretAlly = RED;
  c.bDisclosed = 1;
  c.colAttackedBy = GREEN;
  c.colContributionBy = RED;
  c.colCapitalColor = GREEN;
  c.nBank = -77;
  c.bDisclosedThisTurn = 1;
  // -1 is a legal value for the last border and for no other colour field; it marks a contested
  // country.
  c.colLastBorder = static_cast<COLOR>(-1);
  c.capital.nPlanesAction[0] = 2;
  c.capital.nPlanesAction[2] = 1;
  c.capital.bStrip[1] = true;
  c.capital.bStrip[3] = true;
  c.nSpare2 = 55;
  c.bDisabled = 1;
  return c;
}

// Text tables for the display names.
const char* FakeStrings(const char* key) {
  if (std::strcmp(key, "St_Kitts") == 0) return "Saint Kitts";
  if (std::strcmp(key, "Long") == 0) return "A name far longer than nineteen";
  if (std::strcmp(key, "Utf") == 0) return "abcdefghijklmnopqr\xC3\xA9z";  // é at bytes 18-19
  return "";
}

class StringsHook {
 public:
  // Must stay alive while names are restored and read, so a test declares it first.
  ScopedRulesHooks hooks{{.getString = &FakeStrings}};
};

TEST(Country, RecordLayout) {
  XMemoryStream s;
  const XCountry c = Sample();
  ASSERT_EQ(c.Store(&s), 1);
  const std::vector<uint8_t> b = testenv::StreamBytes(s);
  // The sum of the fields: 20 name, 4 capital size, 7 * 8 positions, 4 econ, 6 * 4 money, 5 * 4
  // alliance words, 4 bank, 1 flag byte, 8 for two constant words, 4 last border, 16 strip bytes
  // and 4 disabled. Saved games depend on it, so a new field can't simply be added.
  ASSERT_EQ(b.size(), 165u);
  EXPECT_EQ(std::memcmp(b.data(), "Borduria\0xyz\0\0\0\0\0\0\0\0", 20), 0);  // all 20 bytes
  EXPECT_EQ(Word(b, 20), 3);                                                 // capital size
  EXPECT_EQ(Word(b, 24), 10);                                                // position 0: x, y
  EXPECT_EQ(Word(b, 28), 20);
  // Position i starts at 24 + 8 * i, so the seventh is at 24 + 48 = 72. All seven are stored
  // although the capital size is 3.
  EXPECT_EQ(Word(b, 72), 16);  // position 6
  EXPECT_EQ(Word(b, 76), 26);
  EXPECT_EQ(Word(b, 80), 1);  // econ
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Word(b, 84 + 4 * i), i + 1);
  EXPECT_EQ(Word(b, 108), RED);    // secret ally
  EXPECT_EQ(Word(b, 112), 1);      // disclosed
  EXPECT_EQ(Word(b, 116), GREEN);  // attacked by
  EXPECT_EQ(Word(b, 120), RED);    // contribution by
  EXPECT_EQ(Word(b, 124), GREEN);  // capital colour
  EXPECT_EQ(Word(b, 128), -77);    // bank
  EXPECT_EQ(b[132], 1);            // disclosed this turn
  // Two words that are always written as 7; the flag byte before them puts every later word off
  // the four-byte grid.
  EXPECT_EQ(Word(b, 133), 7);
  EXPECT_EQ(Word(b, 137), 7);
  EXPECT_EQ(Word(b, 141), -1);  // last border
  // Four bytes for each strip: its planes count, then its flag three times. Strip 0 has two planes
  // and no flag, giving 2, 0, 0, 0; strip 1 has no planes but the flag, giving 0, 1, 1, 1.
  const uint8_t strips[16] = {2, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1};
  EXPECT_EQ(std::memcmp(b.data() + 145, strips, 16), 0);
  EXPECT_EQ(Word(b, 161), 1);  // disabled
}

TEST(Country, RestoreAndStoreAgainIsByteIdentical) {
  XMemoryStream s;
  const XCountry c = Sample();
  ASSERT_EQ(c.Store(&s), 1);
  const std::vector<uint8_t> first = testenv::StreamBytes(s);
  s.Seek(0, XSEEK_BEGIN);
  XCountry r;
  ASSERT_EQ(r.Restore(&s), 1);
  // Restore has to read exactly one record, because in a country list the next slot follows
  // directly.
  EXPECT_EQ(s.Position(), 165);
  EXPECT_EQ(r.capital.capital_size, 3);
  EXPECT_EQ(r.capital.capital_position[6], XPOS(16, 26));
  EXPECT_EQ(r.nBank, -77);
  EXPECT_EQ(r.colLastBorder, static_cast<COLOR>(-1));
  EXPECT_TRUE(r.capital.bStrip[3]);
  EXPECT_FALSE(r.capital.bStrip[0]);
  EXPECT_EQ(r.nSpare2, 0);  // not stored
  EXPECT_STREQ(r.GetName(), "Borduria");
  XMemoryStream s2;
  ASSERT_EQ(r.Store(&s2), 1);
  // Comparing the bytes also covers what the single checks leave out, such as the characters
  // behind the zero in the name.
  EXPECT_EQ(testenv::StreamBytes(s2), first);
}

TEST(Country, RestoreReadsTheLastStripCopyAndIgnoresTheSevens) {
  XMemoryStream s;
  ASSERT_EQ(XCountry().Store(&s), 1);
  std::vector<uint8_t> b = testenv::StreamBytes(s);
  SetWord(b, 133, 99);
  SetWord(b, 137, -5);
  // The three copies of a flag disagree here on purpose. Strip 0 reads 1, 1, 0 and comes out
  // false; strip 1 reads 0, 0, 9 and comes out true, so the last copy decides and any non-zero
  // byte counts as set.
  const uint8_t strips[16] = {1, 1, 1, 0, 2, 0, 0, 9, 0, 0, 9, 0, 0, 9, 9, 9};
  std::memcpy(b.data() + 145, strips, 16);
  // Restore follows without a Seek, so FillStream has to leave the stream at its start.
  FillStream(s, b);
  XCountry r;
  ASSERT_EQ(r.Restore(&s), 1);
  EXPECT_FALSE(r.capital.bStrip[0]);
  EXPECT_TRUE(r.capital.bStrip[1]);
  EXPECT_FALSE(r.capital.bStrip[2]);
  EXPECT_TRUE(r.capital.bStrip[3]);
  EXPECT_EQ(r.capital.nPlanesAction[0], 1);
  EXPECT_EQ(r.capital.nPlanesAction[1], 2);
}

TEST(Country, RestoreRefusesBadRecordsAndChangesNothing) {
  struct Case {
    const char* what;
    size_t at;
    int32_t value;
    bool ok;
  };
  // The offsets are those of the record layout. Each limit is tried on both sides: a capital size
  // of 7 fills the position array and 8 would run past it, econ ends at 2, and colours end at 2.
  // Money and bank have no limit.
  const Case cases[] = {
      {"capital size 7", 20, 7, true},
      {"capital size 8", 20, 8, false},
      {"capital size -1", 20, -1, false},
      {"econ 2", 80, 2, true},
      {"econ 3", 80, 3, false},
      {"econ -1", 80, -1, false},
      {"secret ally 3", 108, 3, false},
      {"attacked by -1", 116, -1, false},
      {"contribution by 9", 120, 9, false},
      {"capital colour 3", 124, 3, false},
      {"last border -1", 141, -1, true},
      {"last border -2", 141, -2, false},
      {"last border 3", 141, 3, false},
      // Money may be any 32-bit amount: a scenario sets what it likes.
      {"revenue doze 4 with its top byte 0xB1", 92, static_cast<int32_t>(0xB1000004u), true},
      {"a bank of two million", 128, 2000000, true},
      {"contribution at the highest", 96, INT32_MAX, true},
      {"guerrilla money at the lowest", 100, INT32_MIN, true},
  };
  XMemoryStream s;
  ASSERT_EQ(XCountry().Store(&s), 1);
  const std::vector<uint8_t> base = testenv::StreamBytes(s);
  for (const Case& c : cases) {
    // Starts from the good record every time, so that a single word is responsible for the
    // outcome.
    std::vector<uint8_t> b = base;
    SetWord(b, c.at, c.value);
    FillStream(s, b);
    // The target is already filled with recognisable values: a Restore that assigned fields before
    // finding the bad one would show up as a changed bank or capital size.
    XCountry r = Sample();
    unittest::LogCapture log;
    EXPECT_EQ(r.Restore(&s), c.ok ? 1 : 0) << c.what;
    if (c.ok) {
      XMemoryStream again;
      ASSERT_EQ(r.Store(&again), 1);
      // An accepted value must come back unaltered; silently limiting it to a range would fail
      // here.
      EXPECT_EQ(testenv::StreamBytes(again), b) << c.what << ": read as it was stored";
    } else {
      EXPECT_EQ(r.nBank, -77) << c.what;  // untouched
      EXPECT_EQ(r.capital.capital_size, 3) << c.what;
      EXPECT_FALSE(log.Lines().empty()) << c.what;
    }
  }
  // A short record.
  std::vector<uint8_t> b = base;
  // One byte short, which cuts into the last word. Even then no earlier field may have been taken
  // over.
  b.resize(164);
  FillStream(s, b);
  XCountry r = Sample();
  EXPECT_EQ(r.Restore(&s), 0);
  EXPECT_EQ(r.nBank, -77);
  EXPECT_EQ(r.Restore(nullptr), 0);
}

TEST(Country, NeutralButDisclosedAssertsAndStays) {
  XCountry c;
  // A new country has no secret ally, so this flag contradicts the rest of the record. Restore
  // reports it but accepts the record and keeps the flag.
  c.bDisclosed = 1;
  XMemoryStream s;
  ASSERT_EQ(c.Store(&s), 1);
  s.Seek(0, XSEEK_BEGIN);
  XCountry r;
  // Set up after Store, so the message can only come from reading the record.
  unittest::LogCapture log;
  EXPECT_EQ(r.Restore(&s), 1);
  EXPECT_EQ(r.bDisclosed, 1);
  EXPECT_EQ(r.colSecretAlly, COLOR_NONE);
  EXPECT_TRUE(log.Contains("colSecretAlly"));
}

TEST(Country, DisplayNameFromTheTextTables) {
  StringsHook hook;
  struct Case {
    const char* name;
    const char* display;
  };
  // The display name has room for 19 bytes and an ending zero. In the last case the letters a to r
  // fill 18 bytes and the two-byte character would need bytes 18 and 19; as only the first of them
  // fits, the whole character is dropped.
  const Case cases[] = {
      {"St. Kitts", "Saint Kitts"},     // looked up as St_Kitts
      {"Nowhere", "Nowhere"},           // no text: the name itself
      {"Long", "A name far longer t"},  // cut to 19 bytes
      {"Utf", "abcdefghijklmnopqr"},    // never inside a UTF-8 sequence
  };
  for (const Case& c : cases) {
    XCountry country;
    country.SetName(c.name);
    XMemoryStream s;
    ASSERT_EQ(country.Store(&s), 1);
    s.Seek(0, XSEEK_BEGIN);
    XCountry r;
    ASSERT_EQ(r.Restore(&s), 1);
    EXPECT_STREQ(r.GetName(), c.display) << c.name;
    // The stored name stays as it was: only GetName shows the looked-up text, so saving again
    // doesn't write a translated name.
    EXPECT_STREQ(r.chName, c.name);
  }
  // A stored name of 20 bytes without an ending zero.
  XCountry full;
  // All 20 bytes are letters, so chName is not always a C string and has to be compared by length;
  // GetName cuts it to 19 letters to make room for the zero.
  std::memcpy(full.chName, "ABCDEFGHIJKLMNOPQRST", 20);
  XMemoryStream s;
  ASSERT_EQ(full.Store(&s), 1);
  s.Seek(0, XSEEK_BEGIN);
  XCountry r;
  ASSERT_EQ(r.Restore(&s), 1);
  EXPECT_STREQ(r.GetName(), "ABCDEFGHIJKLMNOPQRS");
  EXPECT_EQ(std::memcmp(r.chName, "ABCDEFGHIJKLMNOPQRST", 20), 0);
}

TEST(Country, NewCountryHasTheRichestMoney) {
  // The defaults are the last row of the Money table, row 2; rows 0 and 1 are sampled below.
  XCountry c;
  EXPECT_EQ(c.am.amResources, 40);
  EXPECT_EQ(c.am.amTotalRevenue, 40);
  EXPECT_EQ(c.am.amRevenueDoze, 4);
  EXPECT_EQ(c.am.amContribution, 18);
  EXPECT_EQ(c.am.amGuerilla, 8);
  EXPECT_EQ(c.am.amDisclosure, 18);
  EXPECT_EQ(XCountry::Money[0].amResources, 15);
  EXPECT_EQ(XCountry::Money[1].amGuerilla, 6);
  EXPECT_EQ(c.capital.capital_size, 0);
  EXPECT_EQ(c.id, 0);
}

TEST(Country, RevenueAndContribution) {
  XCountry c;
  // The payment is the smaller of the dose and what is left: with 3 left and a dose of 4 the bank
  // gets 3, and the dose itself drops to 3. The next call finds nothing left and pays nothing.
  c.am.amTotalRevenue = 3;
  c.am.amRevenueDoze = 4;
  c.CollectRevenue();
  EXPECT_EQ(c.nBank, 3);
  EXPECT_EQ(c.am.amTotalRevenue, 0);
  EXPECT_EQ(c.am.amRevenueDoze, 3);
  c.CollectRevenue();
  EXPECT_EQ(c.nBank, 3);

  XCountry rich;  // row 2: ten payments of 4, then nothing
  // 40 in doses of 4 lasts for ten calls; the two extra calls must not add money or push the total
  // below zero.
  for (int i = 0; i < 12; ++i) rich.CollectRevenue();
  EXPECT_EQ(rich.nBank, 40);
  EXPECT_EQ(rich.am.amTotalRevenue, 0);

  XCountry d;
  // Unlike revenue, the contribution is paid in one go: the first call moves all 18 to the bank
  // and the second finds 0.
  d.CollectContribution();
  d.CollectContribution();
  EXPECT_EQ(d.nBank, 18);
  EXPECT_EQ(d.am.amContribution, 0);
}

TEST(Country, AllianceQueries) {
  struct Case {
    COLOR ally, attacked, contribution;
    int disclosed;
    int statusRed;
    bool virgin, hiddenRed, disclosedAllyRed, disclosedEnemyRed, guerillaRed;
  };
  // The queries are all asked from RED's side. A secret ally alone leaves the country virgin;
  // disclosure or an attack ends that. Rows five and six differ in the attacker: when GREEN
  // attacked, RED has guerrillas to set up, and when RED attacked it has none. The last two rows
  // differ in who contributed, which gives status 1 for RED and 0 for GREEN, against 2 with no
  // contribution.
  const Case cases[] = {
      {COLOR_NONE, COLOR_NONE, COLOR_NONE, 0, 6, true, false, false, false, false},
      {RED, COLOR_NONE, COLOR_NONE, 0, 4, true, true, false, false, false},
      {RED, COLOR_NONE, COLOR_NONE, 1, 2, false, false, true, false, false},
      {GREEN, COLOR_NONE, COLOR_NONE, 1, 3, false, false, false, true, false},
      {GREEN, GREEN, COLOR_NONE, 0, 5, false, false, false, false, true},
      {GREEN, RED, COLOR_NONE, 0, 6, false, false, false, false, false},
      {RED, COLOR_NONE, RED, 1, 1, false, false, true, false, false},
      {RED, COLOR_NONE, GREEN, 1, 0, false, false, true, false, false},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& k = cases[i];
    XCountry c;
    c.colSecretAlly = k.ally;
    c.colAttackedBy = k.attacked;
    c.colContributionBy = k.contribution;
    c.bDisclosed = k.disclosed;
    EXPECT_EQ(c.GetAllianceStatus(RED), k.statusRed) << i;
    EXPECT_EQ(c.isVirgin(), k.virgin) << i;
    EXPECT_EQ(c.isHiddenAlly(RED), k.hiddenRed) << i;
    EXPECT_EQ(c.isDisclosedAlly(RED), k.disclosedAllyRed) << i;
    EXPECT_EQ(c.isDisclosedEnemy(RED), k.disclosedEnemyRed) << i;
    EXPECT_EQ(c.isMustSetupGuerilla(RED), k.guerillaRed) << i;
  }
  XCountry c;
  c.colAttackedBy = GREEN;
  c.am.amGuerilla = 0;
  EXPECT_FALSE(c.isMustSetupGuerilla(RED));  // no guerrilla money left
  EXPECT_TRUE(c.WasAttackedByEnemy(RED));
  EXPECT_FALSE(c.WasAttackedByEnemy(GREEN));
  // Nobody's enemy attacked a country that nobody attacked.
  XCountry v;
  EXPECT_FALSE(v.isMustSetupGuerilla(COLOR_NONE));
}

// A 6 x 4 map of plain land owned by country 1.
class TerritoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    XMemoryStream s;
    // The map stream starts with the number of rows, then the number of columns; each cell is a
    // terrain word followed by a country word.
    WriteLE<uint32_t>(&s, 4);
    WriteLE<uint32_t>(&s, 6);
    for (int i = 0; i < 24; ++i) {
      WriteLE<uint32_t>(&s, 2);
      WriteLE<uint32_t>(&s, 1);
    }
    s.Seek(0, XSEEK_BEGIN);
    ASSERT_TRUE(map.Load(&s));
    country.id = 1;
    // Territory checks go by this list and not by the owners on the map: (4, 0) belongs to country
    // 1 on the map but is left out here. (9, 9) lies outside the 6 x 4 map, so the checks must
    // also survive a hex that isn't there.
    country.land_hexes = {XPOS(0, 0), XPOS(2, 0), XPOS(1, 1), XPOS(3, 1), XPOS(9, 9)};
    country.colAttackedBy = RED;
    country.colCapitalColor = GREEN;
    // Without guerrilla money the tests can reach total control for RED; with some left it would
    // be refused, as RED is the attacker.
    country.am.amGuerilla = 0;
  }
  XUnit* Place(COLOR colour, int hp, XPOS p) {
    // The vector owns the unit while the map gets the bare pointer. Since the unit is allocated on
    // its own, that pointer stays valid when the vector grows.
    units.push_back(std::make_unique<XUnit>(&_units_data[U_LBOT], 1, nullptr, false));
    XUnit* u = units.back().get();
    u->color = colour;
    u->hp = hp;
    map.SetUnit(p.x, p.y, u);
    return u;
  }
  XLogicMap map;
  XCountry country;
  std::vector<std::unique_ptr<XUnit>> units;
};

TEST_F(TerritoryTest, NoUnitsMeanTheCapitalColour) {
  // The country was attacked, but with no unit on its land the holder of the capital counts as
  // controlling it.
  EXPECT_EQ(country.GetTerrCtrl(&map), GREEN);
  EXPECT_EQ(country.GetBorderColor(&map), GREEN);
  EXPECT_TRUE(country.isTotalControl(GREEN, &map));
  EXPECT_FALSE(country.isTotalControl(RED, &map));
}

TEST_F(TerritoryTest, BothSidesOnTheLandContest) {
  Place(RED, 3, XPOS(0, 0));
  Place(GREEN, 1, XPOS(3, 1));
  // -1 means contested. Presence alone counts: 3 hit points against 1 give RED no advantage.
  EXPECT_EQ(country.GetTerrCtrl(&map), static_cast<COLOR>(-1));
  EXPECT_EQ(country.GetBorderColor(&map), static_cast<COLOR>(-1));
  EXPECT_FALSE(country.isTotalControl(GREEN, &map));
}

TEST_F(TerritoryTest, DeadUnitsAndUnitsOffTheLandDoNotCount) {
  Place(RED, 0, XPOS(0, 0));  // dead
  Place(RED, 2, XPOS(4, 0));  // not the country's land
  Place(GREEN, 2, XPOS(2, 0));
  // The two RED units must both be ignored; if either counted, the result would be -1.
  EXPECT_EQ(country.GetTerrCtrl(&map), GREEN);
  EXPECT_EQ(country.GetBorderColor(&map), GREEN);
}

TEST_F(TerritoryTest, OneSideOnTheLandThatDoesNotHoldTheCapital) {
  Place(RED, 2, XPOS(1, 1));
  EXPECT_EQ(country.GetTerrCtrl(&map), RED);
  // The border needs both signs to agree: RED holds the land but GREEN the capital, so the border
  // is contested although the territory is RED's.
  EXPECT_EQ(country.GetBorderColor(&map), static_cast<COLOR>(-1));
  EXPECT_FALSE(country.isTotalControl(RED, &map));  // capital still GREEN
  country.colCapitalColor = RED;
  EXPECT_TRUE(country.isTotalControl(RED, &map));
  country.am.amGuerilla = 4;  // RED attacked: guerrillas still to come
  EXPECT_FALSE(country.isTotalControl(RED, &map));
}

TEST_F(TerritoryTest, VirginCountryIsControlledByNobody) {
  country.colAttackedBy = COLOR_NONE;
  Place(RED, 2, XPOS(1, 1));
  // Neither the RED unit on the land nor the GREEN capital matters as long as nobody has attacked
  // and the country isn't disclosed.
  EXPECT_EQ(country.GetTerrCtrl(&map), COLOR_NONE);
  EXPECT_EQ(country.GetBorderColor(&map), COLOR_NONE);
}

TEST(Country, CentreAndTerritory) {
  XCountry c;
  // Without land there is no mean to take, so the empty list has to be caught before dividing.
  EXPECT_EQ(c.GetCenter(), NO_XPOS);
  c.land_hexes = {XPOS(0, 0), XPOS(2, 0), XPOS(1, 1)};  // mean (1, 0): odd, x moves away
  // A hex exists only where x + y is even. The sums 3 and 1 over three hexes give (1, 0), which is
  // no hex, so x goes to 2.
  EXPECT_EQ(c.GetCenter(), XPOS(2, 0));
  // The y sum is -4, and -4 / 3 is cut towards zero to -1. As x is negative here, the step away
  // from zero goes down, from -2 to -3.
  c.land_hexes = {XPOS(-3, -1), XPOS(-1, -1), XPOS(-2, -2)};  // mean (-2, -1): odd
  EXPECT_EQ(c.GetCenter(), XPOS(-3, -1));
  c.land_hexes = {XPOS(2, 2), XPOS(4, 4)};
  EXPECT_EQ(c.GetCenter(), XPOS(3, 3));

  c.land_hexes = {XPOS(1, 1)};
  c.sea_hexes = {XPOS(5, 5)};
  struct Case {
    UNIT_ABILITY ua;
    std::vector<XPOS> hexes;
  };
  // Amphibious units get both lists, land first; flying units get the land only.
  const Case cases[] = {
      {UA_LIGHT, {{1, 1}}}, {UA_HEAVY, {{1, 1}}}, {UA_AMPHIBIOUS, {{1, 1}, {5, 5}}},
      {UA_NAVAL, {{5, 5}}}, {UA_FLY, {{1, 1}}},
  };
  for (const Case& k : cases) {
    myList<XPOS> out;
    // GetTerritoryFor appends to the list it is given, so a caller who wants only the territory
    // must pass an empty one.
    out.push_back(XPOS(7, 7));  // kept
    c.GetTerritoryFor(out, k.ua);
    std::vector<XPOS> got(std::next(out.begin()), out.end());
    EXPECT_EQ(got, k.hexes) << k.ua;
  }
}

TEST(CountryList, StoreAndRestoreTwoCountries) {
  XCountryList list;
  for (int id : {1, 3}) {
    auto* c = new XCountry(Sample());
    c->id = id;
    c->nBank = id * 10;
    // Once Set has accepted a country, the list owns it; the test doesn't delete it.
    ASSERT_TRUE(list.Set(c));
  }
  XMemoryStream s;
  ASSERT_EQ(list.Store(&s), 1);
  const std::vector<uint8_t> bytes = testenv::StreamBytes(s);
  // All 255 slots write a four-byte presence word, and only occupied ones add a record: 1020 + 330
  // = 1350 bytes.
  ASSERT_EQ(bytes.size(), 255u * 4 + 2 * 165);
  EXPECT_EQ(Word(bytes, 0), 0);  // slot 0
  EXPECT_EQ(Word(bytes, 4), 1);  // slot 1 present
  // The record of slot 1 lies between the words of slots 1 and 2, so from slot 2 on the offsets
  // are shifted by 165.
  EXPECT_EQ(Word(bytes, 8 + 165), 0);
  EXPECT_EQ(Word(bytes, 12 + 165), 1);  // slot 3

  s.Seek(0, XSEEK_BEGIN);
  XCountryList back;
  ASSERT_EQ(back.Restore(&s), 1);
  EXPECT_EQ(back.GetCountryCount(), 2);
  ASSERT_NE(back.Get(1), nullptr);
  ASSERT_NE(back.Get(3), nullptr);
  // The record itself holds no id; the list gives each country the number of its slot.
  EXPECT_EQ(back.Get(1)->id, 1);
  EXPECT_EQ(back.Get(3)->id, 3);
  EXPECT_EQ(back.Get(3)->nBank, 30);
  EXPECT_EQ(back.Get(2), nullptr);
  myList<XCountry*> all;
  back.GetCountries(all);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all.front()->id, 1);
  XMemoryStream again;
  ASSERT_EQ(back.Store(&again), 1);
  EXPECT_EQ(testenv::StreamBytes(again), bytes);
}

TEST(CountryList, RestoreEdgeCases) {
  XMemoryStream one;
  ASSERT_EQ(XCountry().Store(&one), 1);
  const std::vector<uint8_t> record = testenv::StreamBytes(one);

  // Slot 0 present in the data: read, then dropped. Any non-zero word means
  // present.
  std::vector<uint8_t> data;
  for (int i = 0; i < 255; ++i) {
    // Three slots carry a record: 0, 7 and 254. The odd presence values check that the word is
    // tested against zero and not against 1.
    const uint32_t present = (i == 0 || i == 254) ? 0xFFFFFFFFu : (i == 7 ? 2u : 0u);
    uint8_t w[4];
    PutLE(w, present);
    data.insert(data.end(), w, w + 4);
    if (present) data.insert(data.end(), record.begin(), record.end());
  }
  XMemoryStream s;
  FillStream(s, data);
  XCountryList list;
  ASSERT_EQ(list.Restore(&s), 1);
  // Slot 0 is not a valid country, but its record has to be read all the same, or slot 7 would be
  // looked for in the wrong place.
  EXPECT_EQ(list.GetCountryCount(), 2);
  EXPECT_NE(list.Get(7), nullptr);
  EXPECT_NE(list.Get(254), nullptr);
  EXPECT_EQ(list.Get(0), nullptr);
  EXPECT_EQ(list.Get(255), nullptr);

  // Every prefix of the data fails and leaves the list as it was.
  for (size_t cut : {size_t{0}, size_t{3}, size_t{4}, size_t{100}, data.size() - 1}) {
    std::vector<uint8_t> part(data.begin(), data.begin() + static_cast<long>(cut));
    FillStream(s, part);
    unittest::LogCapture log;
    EXPECT_EQ(list.Restore(&s), 0) << cut;
    EXPECT_EQ(list.GetCountryCount(), 2) << cut;
    EXPECT_NE(list.Get(7), nullptr) << cut;
    EXPECT_TRUE(log.Contains("Country list")) << cut;
  }
  // A bad record inside fails the same way.
  std::vector<uint8_t> bad = data;
  // Skips slot 0's presence word to reach the capital size at offset 20 of its record. The record
  // would be dropped anyway, but a bad one still makes the whole list fail.
  SetWord(bad, 4 + 20, 99);  // slot 0's capital size
  FillStream(s, bad);
  EXPECT_EQ(list.Restore(&s), 0);
  EXPECT_EQ(list.GetCountryCount(), 2);
}

TEST(CountryList, CityIds) {
  XCountryList list;
  auto* two = new XCountry();
  two->id = 2;
  list.Set(two);
  // A city id is the country id * 256 + 13000: country 1 gives 13256 and country 2 gives 13512.
  EXPECT_EQ(XCountryList::GetCityID(1u), 13256u);
  EXPECT_EQ(XCountryList::GetCityID(254u), 254u * 256 + 13000);
  EXPECT_EQ(XCountryList::GetCityID(two), 13512u);
  EXPECT_EQ(list.GetCountryByCityID(13512), two);
  // 13000 is 50 * 256 + 200, so every valid city id has 200 as its low byte, and 13255 fails on
  // that. 13000 itself would be country 0, which doesn't exist.
  EXPECT_EQ(list.GetCountryByCityID(13255), nullptr);
  EXPECT_EQ(list.GetCountryByCityID(13000), nullptr);
  EXPECT_EQ(list.GetCountryByCityID(13513), nullptr);               // low byte not 200
  EXPECT_EQ(list.GetCountryByCityID(13768), nullptr);               // country 3 missing
  EXPECT_EQ(list.GetCountryByCityID(255u * 256 + 13000), nullptr);  // above 254
  // The low byte is 200 here as well, so only the upper limit on the country id rejects this
  // value.
  EXPECT_EQ(list.GetCountryByCityID(0xFFFFFFC8u), nullptr);
  unittest::LogCapture log;
  // A bad argument is reported, yet the call still returns the bare base of 13000, which no lookup
  // turns into a country.
  EXPECT_EQ(XCountryList::GetCityID(0u), 13000u);
  EXPECT_TRUE(log.Contains("cid"));
  log.Clear();
  EXPECT_EQ(XCountryList::GetCityID(static_cast<const XCountry*>(nullptr)), 13000u);
  EXPECT_TRUE(log.Contains("pCountry"));
}

TEST(CountryList, CountsRandomPicksAndDisable) {
  XCountryList list;
  // Countries 10 to 13 in this order; number 11 is the only one with a low economy.
  const COLOR allies[] = {RED, RED, GREEN, COLOR_NONE};
  for (int i = 0; i < 4; ++i) {
    auto* c = new XCountry();
    c->id = 10 + i;
    c->colSecretAlly = allies[i];
    c->econ = i == 1 ? ECON_LOW : ECON_HIGH;
    list.Set(c);
  }
  list.Get(11)->bDisclosed = 1;
  // Countries 10 and 11 are both RED's secret allies, but 11 has just been disclosed and no longer
  // counts as hidden.
  EXPECT_EQ(list.GetHiddenAllyCount(RED), 1);
  EXPECT_EQ(list.GetHiddenAllyCount(GREEN), 1);

  static int next;
  // Reset by hand, since a static keeps its value when the test is repeated in one run. It is
  // static so that the lambda can use it without a capture.
  next = 0;
  auto counting = []() { return next++; };
  // The draws serve as ids until one fits. Draws 0 to 9 find no country, 10 and 11 belong to RED,
  // and 12 has both the high economy and GREEN as its ally.
  EXPECT_EQ(list.GetRandomCountry(ECON_HIGH, GREEN, counting), list.Get(12));
  EXPECT_EQ(next, 13);  // draws 0..12
  // No country fits, so the search has to end with null instead of drawing for ever.
  EXPECT_EQ(list.GetRandomCountry(ECON_MIDDLE, RED, counting), nullptr);

  EXPECT_FALSE(list.Set(nullptr));
  auto* outside = new XCountry();
  outside->id = 255;
  // 254 is the highest id. A refused country stays with the caller, hence the delete.
  EXPECT_FALSE(list.Set(outside));
  delete outside;

  list.DisableAll();
  myList<XCountry*> all;
  list.GetCountries(all);
  for (XCountry* c : all) EXPECT_EQ(c->bDisabled, 1);
}

TEST(CountryList, InitFillsLandAndSeaHexes) {
  // Row 0: land of 1, sea of 1, land of 2; row 1: sea of nobody, land of 1.
  XMemoryStream s;
  WriteLE<uint32_t>(&s, 2);
  WriteLE<uint32_t>(&s, 6);
  // Two rows of six cells. Cells where x + y is odd are no hexes and hold only filler. Terrain 1
  // is sea here, while 2, 3 and 4 are land.
  const uint32_t cells[12][2] = {{2, 1}, {0, 0}, {1, 1}, {0, 0}, {3, 2}, {0, 0},
                                 {0, 0}, {1, 0}, {0, 0}, {4, 1}, {0, 0}, {1, 2}};
  for (const auto& c : cells) {
    WriteLE<uint32_t>(&s, c[0]);
    WriteLE<uint32_t>(&s, c[1]);
  }
  s.Seek(0, XSEEK_BEGIN);
  XLogicMap map;
  ASSERT_TRUE(map.Load(&s));
  XCountryList list;
  for (int id : {1, 2}) {
    auto* c = new XCountry();
    c->id = id;
    list.Set(c);
  }
  // Init asks the callback for the owner of a hex; the map supplies the terrain that sorts it into
  // land or sea.
  list.Init(map, [&map](int x, int y) { return map.GetCountry(x, y); });
  // Hexes are collected row by row, so (0, 0) comes before (3, 1). The unowned sea hex (1, 1) ends
  // up in neither country's lists.
  EXPECT_EQ(list.Get(1)->land_hexes, (myList<XPOS>{{0, 0}, {3, 1}}));
  EXPECT_EQ(list.Get(1)->sea_hexes, (myList<XPOS>{{2, 0}}));
  EXPECT_EQ(list.Get(2)->land_hexes, (myList<XPOS>{{4, 0}}));
  EXPECT_EQ(list.Get(2)->sea_hexes, (myList<XPOS>{{5, 1}}));
}

}  // namespace
