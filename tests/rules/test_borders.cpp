// Rings, border and coast sides, border hexes and the traced outlines.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "lib/mapgen.h"
#include "lib/mapwriter.h"
#include "rules/board/country.h"
#include "rules/board/logicmap.h"
#include "rules/data/hooks.h"
#include "rules/data/stream.h"

using namespace Windows;
using PP = XLogicMap::Pos_Point;

namespace {

// Loads a map description into a hex map and its country list (with the
// countries' hexes filled in).
void Load(const Tools::MapDesc& d, XLogicMap& map, XCountryList& list) {
  Tools::Bytes bytes;
  std::string error;
  ASSERT_TRUE(Tools::BuildLogicPart(d, &bytes, &error)) << error;
  XMemoryStream s;
  s.Write(bytes.data(), static_cast<int>(bytes.size()));
  s.Seek(0, XSEEK_BEGIN);
  ASSERT_TRUE(map.Load(&s));
  ASSERT_EQ(list.Restore(&s), 1);
  list.Init(map, [&map](int x, int y) { return map.GetCountry(x, y); });
}

// A 9 x 9 map of plain land owned by country 2 (capital (0, 0)), with
// country 1 on the given hexes (capital the first) and sea on others.
Tools::MapDesc Layout(const std::vector<XPOS>& one, const std::vector<XPOS>& sea,
                      uint32_t rest = 2) {
  Tools::MapDesc d;
  d.width = d.height = 9;
  d.terrain.assign(81, 2);
  d.country.assign(81, rest);
  for (const XPOS& p : one) d.Country(p.x, p.y) = 1;
  for (const XPOS& p : sea) {
    d.Terrain(p.x, p.y) = 1;
    d.Country(p.x, p.y) = 0;
  }
  d.countries.push_back({1, "One", 0, {one.front()}, 0});
  if (rest == 2) d.countries.push_back({2, "Two", 0, {XPOS(0, 0)}, 0});
  return d;
}

// Country 1 on the single land hex (4, 4), sea everywhere else.
Tools::MapDesc IslandAtCentre() {
  Tools::MapDesc d = Layout({XPOS(4, 4)}, {}, 0);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 9; ++x)
      if (!(x == 4 && y == 4)) d.Terrain(x, y) = 1;
  return d;
}

std::vector<PP> Points(const myList<PP>& l) {
  return std::vector<PP>(l.begin(), l.end());
}

const PP SEP = PP::Separator();

TEST(Rings, RadiusOneWalksFromSideFour) {
  XLogicMap map(10, 10);
  myList<XPOS> out;
  map.GetCircumferenceHexes(XPOS(4, 4), 1, out);
  EXPECT_EQ(out, (myList<XPOS>{{3, 3}, {4, 2}, {5, 3}, {5, 5}, {4, 6}, {3, 5}}));
}

TEST(Rings, OffsetsWithoutValidityCheck) {
  XLogicMap map(4, 4);
  myList<XPOS> out;
  map.GetCircumferenceHexesNOVALIDCHECK(XPOS(0, 0), 2, out);
  const std::vector<XPOS> got(out.begin(), out.end());
  ASSERT_EQ(got.size(), 12u);
  EXPECT_EQ(got[0], XPOS(-2, -2));
  EXPECT_EQ(got[1], XPOS(-1, -3));
  EXPECT_EQ(got[2], XPOS(0, -4));
  EXPECT_EQ(got[3], XPOS(1, -3));
  std::set<std::pair<int, int>> distinct;
  for (const XPOS& p : got) {
    EXPECT_EQ(XLogicMap::GetDistance(XPOS(0, 0), p), 2);
    distinct.insert({p.x, p.y});
  }
  EXPECT_EQ(distinct.size(), 12u);
  // Radii 1 to 3: 6 + 12 + 18 offsets, ring by ring.
  myList<XPOS> many;
  map.GetCircumferenceHexesNOVALIDCHECK(XPOS(0, 0), 1, 3, many);
  EXPECT_EQ(many.size(), 36u);
  EXPECT_EQ(many.front(), XPOS(-1, -1));
}

TEST(Rings, CornerKeepsOnlyValidHexesRingByRing) {
  XLogicMap map(8, 8);
  myList<XPOS> out;
  out.push_back(XPOS(99, 99));  // lists are appended to, never cleared
  map.GetCircumferenceHexes(XPOS(0, 0), 1, 2, out);
  EXPECT_EQ(out, (myList<XPOS>{{99, 99}, {1, 1}, {0, 2}, {2, 0}, {2, 2}, {1, 3}, {0, 4}}));
}

// The checked ring is the unchecked ring less its invalid positions, also
// around centres off the map.
TEST(Rings, CheckedRingIsTheUncheckedRingFiltered) {
  XLogicMap map(10, 6);
  struct Case {
    XPOS centre;
    int r;
  };
  const Case cases[] = {
      {{4, 4}, 3},   {{0, 0}, 9},    {{9, 5}, 12},     {{-50, 0}, 50}, {{-50, 0}, 59},
      {{60, 2}, 55}, {{3, -40}, 30}, {{-30, -30}, 33}, {{4, 4}, 13},
  };
  for (const Case& c : cases) {
    myList<XPOS> all;
    map.GetCircumferenceHexesNOVALIDCHECK(c.centre, c.r, all);
    myList<XPOS> expected;
    for (const XPOS& p : all)
      if (map.IsValid(p)) expected.push_back(p);
    myList<XPOS> got;
    map.GetCircumferenceHexes(c.centre, c.r, got);
    EXPECT_EQ(got, expected) << "(" << c.centre.x << ", " << c.centre.y << ") r " << c.r;
  }
  // (0, 0) lies 50 steps from (-50, 0).
  myList<XPOS> far;
  map.GetCircumferenceHexes(XPOS(-50, 0), 50, far);
  EXPECT_FALSE(far.empty());
}

TEST(Rings, RadiusZeroAndBelow) {
  XLogicMap map(4, 4);
  myList<XPOS> out;
  map.GetCircumferenceHexes(XPOS(1, 0), 0, out);  // the centre, unchecked
  map.GetCircumferenceHexes(XPOS(1, 1), -1, out);
  map.GetCircumferenceHexesNOVALIDCHECK(XPOS(7, 7), 0, out);
  map.GetCircumferenceHexes(XPOS(1, 1), 100000, out);  // far beyond the map
  EXPECT_EQ(out, (myList<XPOS>{{1, 0}, {7, 7}}));
}

TEST(Borders, BorderAndCoastSides) {
  // Country 1 on (4, 4) and (0, 0); sea on (4, 6), below (4, 4).
  Tools::MapDesc d = Layout({XPOS(4, 4), XPOS(0, 0)}, {XPOS(4, 6)});
  d.countries.pop_back();
  d.countries.push_back({2, "Two", 0, {XPOS(2, 2)}, 0});
  d.Country(8, 0) = 0;  // ownerless land in the corner
  XLogicMap map;
  XCountryList list;
  Load(d, map, list);

  for (int s = 0; s < 6; ++s) {
    EXPECT_TRUE(map.IsBorder(XPOS(4, 4), static_cast<HEX_SIDE>(s))) << s;
    EXPECT_FALSE(map.IsCoast(XPOS(4, 6), static_cast<HEX_SIDE>(s))) << s;  // a sea hex
    EXPECT_EQ(map.IsCoast(XPOS(4, 4), static_cast<HEX_SIDE>(s)), s == 2) << s;
  }
  EXPECT_FALSE(map.IsBorder(XPOS(4, 4), HS_SELF));
  // The map's edge counts as country 0.
  EXPECT_TRUE(map.IsBorder(XPOS(0, 0), HS_4));
  EXPECT_TRUE(map.IsBorder(XPOS(2, 0), HS_5));
  EXPECT_FALSE(map.IsBorder(XPOS(8, 0), HS_0));  // ownerless at the edge
  EXPECT_FALSE(map.IsBorder(XPOS(2, 2), HS_2));  // same country
  // Positions outside the grid are never sea.
  EXPECT_FALSE(map.IsCoast(XPOS(0, 0), HS_4));
}

TEST(Borders, BorderHexesListAForeignHexOncePerSide) {
  XLogicMap map;
  XCountryList list;
  Load(Layout({XPOS(4, 4), XPOS(5, 5)}, {XPOS(6, 6)}), map, list);
  myList<XPOS> out;
  map.GetCountryBorderHexes(out, list.Get(1));
  // (4, 4) then (5, 5), each side in order; sea and own hexes left out.
  EXPECT_EQ(out, (myList<XPOS>{{5, 3},
                               {4, 6},
                               {3, 5},
                               {3, 3},
                               {4, 2},  // around (4, 4)
                               {6, 4},
                               {5, 7},
                               {4, 6},
                               {5, 3}}));  // around (5, 5)
  myList<XPOS> none;
  map.GetCountryBorderHexes(none, nullptr);
  EXPECT_TRUE(none.empty());
}

TEST(Borders, OutlineOfACountryInsideAnotherIsOneRun) {
  XLogicMap map;
  XCountryList list;
  Load(Layout({XPOS(4, 4), XPOS(5, 5)}, {}), map, list);
  myList<PP> out;
  map.GetCountryBorderPoints(out, list.Get(1));
  const std::vector<PP> expected = {{{4, 4}, 0}, {{5, 5}, 5}, {{5, 5}, 0}, {{5, 5}, 1},
                                    {{5, 5}, 2}, {{5, 5}, 3}, {{4, 4}, 2}, {{4, 4}, 3},
                                    {{4, 4}, 4}, {{4, 4}, 5}, {{4, 4}, 0}, SEP};
  EXPECT_EQ(Points(out), expected);
}

TEST(Borders, OutlineRunsEndWhereTheBorderMeetsTheSea) {
  XLogicMap map;
  XCountryList list;
  Load(Layout({XPOS(4, 4), XPOS(5, 5)}, {XPOS(6, 6)}), map, list);
  myList<PP> out;
  out.push_back(PP(XPOS(1, 1), 3));  // kept
  map.GetCountryBorderPoints(out, list.Get(1));
  const std::vector<PP> expected = {
      {{1, 1}, 3},
      // The run begins after the sea side (5, 5)/1 and is closed by it.
      {{5, 5}, 2},
      {{5, 5}, 3},
      {{4, 4}, 2},
      {{4, 4}, 3},
      {{4, 4}, 4},
      {{4, 4}, 5},
      {{4, 4}, 0},
      {{4, 4}, 0},
      {{5, 5}, 5},
      {{5, 5}, 0},
      {{5, 5}, 1},
      SEP};
  EXPECT_EQ(Points(out), expected);
}

TEST(Borders, IslandCountryGivesOnlyTheSeparator) {
  Tools::MapDesc d = IslandAtCentre();
  XLogicMap map;
  XCountryList list;
  Load(d, map, list);
  myList<PP> out;
  map.GetCountryBorderPoints(out, list.Get(1));
  EXPECT_EQ(Points(out), std::vector<PP>{SEP});
  // A country without land adds nothing.
  XCountry empty;
  myList<PP> none;
  map.GetCountryBorderPoints(none, &empty);
  map.GetCountryBorderPoints(none, nullptr);
  EXPECT_TRUE(none.empty());
}

TEST(Coasts, AnIslandIsOneClosedChain) {
  Tools::MapDesc d = IslandAtCentre();
  XLogicMap map;
  XCountryList list;
  Load(d, map, list);
  myList<myList<PP>> coasts;
  map.GetSeaCoastPoints(coasts);
  ASSERT_EQ(coasts.size(), 1u);
  const std::vector<PP> expected = {{{4, 4}, 0}, {{4, 4}, 1}, {{4, 4}, 2}, {{4, 4}, 3},
                                    {{4, 4}, 4}, {{4, 4}, 5}, {{4, 4}, 0}};
  EXPECT_EQ(Points(coasts.front()), expected);
}

TEST(Coasts, LandThatRunsOffTheMapGivesNoChain) {
  // Sea everywhere but a strip of land along the left edge and an island.
  Tools::MapDesc d = Layout({XPOS(6, 4)}, {}, 0);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 9; ++x) d.Terrain(x, y) = (x <= 1 || (x == 6 && y == 4)) ? 2 : 1;
  XLogicMap map;
  XCountryList list;
  Load(d, map, list);
  myList<myList<PP>> coasts;
  map.GetSeaCoastPoints(coasts);
  ASSERT_EQ(coasts.size(), 1u);
  EXPECT_EQ(coasts.front().front(), PP(XPOS(6, 4), 0));
}

// Every chain and run the traces give on generated maps is well formed, and
// the traces end.
TEST(Coasts, TracesEndAndAreWellFormedOnGeneratedMaps) {
  for (uint64_t seed = 1; seed <= 12; ++seed) {
    Tools::MapGenParams p;
    p.width = 16 + static_cast<int>(seed * 7 % 50);
    p.height = 16 + static_cast<int>(seed * 13 % 40);
    p.countries = 2 + static_cast<int>(seed % 9);
    p.landPercent = 20 + static_cast<int>(seed * 11 % 60);
    p.seed = seed;
    Tools::MapDesc d;
    std::string error;
    ASSERT_TRUE(Tools::GenerateMap(p, &d, &error)) << error;
    XLogicMap map;
    XCountryList list;
    Load(d, map, list);

    myList<myList<PP>> coasts;
    map.GetSeaCoastPoints(coasts);
    for (const auto& chain : coasts) {
      ASSERT_GE(chain.size(), 2u);
      EXPECT_EQ(chain.front(), chain.back());
      for (const PP& pt : chain) {
        EXPECT_TRUE(map.IsValid(pt.pos));
        EXPECT_TRUE(map.IsCoast(pt.pos, static_cast<HEX_SIDE>(pt.side)));
      }
    }

    myList<XCountry*> countries;
    list.GetCountries(countries);
    for (XCountry* c : countries) {
      myList<PP> out;
      map.GetCountryBorderPoints(out, c);
      if (c->land_hexes.empty()) continue;
      ASSERT_FALSE(out.empty());
      EXPECT_TRUE(out.back().IsSeparator());
      for (const PP& pt : out) {
        if (pt.IsSeparator()) continue;
        EXPECT_TRUE(map.IsBorder(pt.pos, static_cast<HEX_SIDE>(pt.side)));
      }
    }
  }
}

// Noise maps: random terrain and owners in every cell; the traces end.
TEST(Coasts, TracesEndOnNoise) {
  uint64_t state = 99;
  auto next = [&state]() {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>(state >> 33);
  };
  for (int round = 0; round < 20; ++round) {
    Tools::MapDesc d;
    d.width = 3 + round;
    d.height = 2 + (round * 3) % 17;
    const size_t n = static_cast<size_t>(d.width) * d.height;
    d.terrain.resize(n);
    d.country.resize(n);
    for (size_t i = 0; i < n; ++i) {
      d.terrain[i] = next() % 3 == 0 ? 1 : 2;
      d.country[i] = next() % 4;
    }
    const XPOS capitals[3] = {{0, 0}, {2, 0}, {1, 1}};
    for (uint32_t id = 1; id <= 3; ++id) {
      const XPOS cap = capitals[id - 1];
      d.Country(cap.x, cap.y) = id;
      d.countries.push_back({id, std::string(1, static_cast<char>('A' + id)), 0, {cap}, 0});
    }
    XLogicMap map;
    XCountryList list;
    Load(d, map, list);
    myList<myList<PP>> coasts;
    map.GetSeaCoastPoints(coasts);
    myList<XCountry*> countries;
    list.GetCountries(countries);
    for (XCountry* c : countries) {
      myList<PP> out;
      map.GetCountryBorderPoints(out, c);
      EXPECT_EQ(out.empty(), c->land_hexes.empty());
    }
    // A stale land list (hexes the country no longer owns) still ends.
    XCountry stale;
    stale.land_hexes = {XPOS(0, 0)};
    myList<PP> out;
    map.GetCountryBorderPoints(out, &stale);
  }
}

XCountryList* gCurrentList = nullptr;
XCountryList* CurrentList() {
  return gCurrentList;
}

TEST(Borders, GetBordersMasksSidesFacingOtherCountries) {
  XLogicMap map;
  XCountryList list;
  Load(Layout({XPOS(4, 4), XPOS(5, 5)}, {XPOS(6, 6)}), map, list);
  COLOR colour = RED;
  unsigned char mask = 0xFF;

  // No game running: nothing.
  std::optional<ScopedRulesHooks> hooks;
  map.GetBorders(4, 4, colour, mask);
  EXPECT_EQ(mask, 0);
  EXPECT_EQ(colour, RED);

  gCurrentList = &list;
  hooks.emplace(RulesHooks{.currentCountryList = &CurrentList});
  map.GetBorders(4, 4, colour, mask);
  EXPECT_EQ(colour, static_cast<COLOR>(-1));
  EXPECT_EQ(mask, 0x3D);  // all sides but 1, which leads to (5, 5)
  map.GetBorders(5, 5, colour, mask);
  EXPECT_EQ(mask, 0x2D);  // sides 0, 2, 3, 5; 1 is the sea, 4 is (4, 4)

  // Invalid hex, and a hex whose country the game does not have.
  colour = RED;
  map.GetBorders(1, 0, colour, mask);
  EXPECT_EQ(mask, 0);
  EXPECT_EQ(colour, RED);
  map.GetBorders(6, 6, colour, mask);  // the sea: country 0
  EXPECT_EQ(mask, 0);
  EXPECT_EQ(colour, RED);
}

}  // namespace
