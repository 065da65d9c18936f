// Country border lines and territory points on the 3D land: the shared
// offset cache, smoothing, shared corners between neighbours and the hexes a
// territory marker skips.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <vector>

#include "map_fixture.h"
#include "scene/map/map.h"

using namespace Windows;

namespace {

using Points = std::vector<D3DXVECTOR3>;

// Flat land at 0 (no height field): every land level is 0.2.
constexpr float kLand = 0.2f;

class BorderGeometry : public ::testing::Test {
 protected:
  void SetUp() override {
    clearBorderOffsets();
    mMap.mColumnSpacing = 12.0f;
    mMap.mRowSpacing = 9.0f;
  }
  void TearDown() override { clearBorderOffsets(); }

  Points smoothed(Points in) {
    enMapLine line(in.begin(), in.end());
    mMap.SmoothPoints(line);
    return Points(line.begin(), line.end());
  }
  // The world position of a hex corner before smoothing.
  D3DXVECTOR3 corner(int x, int y, int k) const {
    const float sx = mMap.mColumnSpacing, sz = mMap.mRowSpacing, a = 2 * sx / 3;
    const float dx[6] = {a / 2, a, a / 2, -a / 2, -a, -a / 2};
    const float dz[6] = {sz, 0, -sz, -sz, 0, sz};
    return D3DXVECTOR3(x * sx + a + dx[k], kLand, -(y * sz + sz) + dz[k]);
  }

  enMap mMap;
};

void expectNear(const D3DXVECTOR3& got, const D3DXVECTOR3& want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
  EXPECT_NEAR(got.z, want.z, 1e-4f) << what;
}

float distanceSq(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
  const D3DXVECTOR3 d = a - b;
  return d.x * d.x + d.y * d.y + d.z * d.z;
}

TEST_F(BorderGeometry, OffsetIsSharedWithinDistanceTwoAndTheOldestWins) {
  const D3DXVECTOR3 first = GetOffset({10, 0, 10}, {1, 2, 3});
  expectNear(first, {0.6f, 1.2f, 1.8f}, "new point: 60 % of the wanted move");
  struct Case {
    D3DXVECTOR3 point;
    D3DXVECTOR3 want;
    const char* what;
  };
  const Case cases[] = {
      {{11.9f, 0, 10}, {0.6f, 1.2f, 1.8f}, "1.9 away along x"},
      {{10, 1.1f, 11.1f}, {0.6f, 1.2f, 1.8f}, "about 1.56 away across y and z"},
      // Exactly 2 away is not shared: a new entry of its own.
      {{10, 0, 12}, {0, 0, 3}, "2 away"},
  };
  for (const Case& c : cases) expectNear(GetOffset(c.point, {0, 0, 5}), c.want, c.what);
  EXPECT_EQ(borderOffsetCount(), 2u);
  // (10, 0, 11) lies within 2 of both cached points; the older one gives.
  expectNear(GetOffset({10, 0, 11}, {9, 9, 9}), {0.6f, 1.2f, 1.8f}, "oldest entry");
  // The cache also works across the grid of its cells' boundaries and signs.
  expectNear(GetOffset({-0.5f, -0.5f, -0.5f}, {1, 0, 0}), {0.6f, 0, 0}, "negative cell");
  expectNear(GetOffset({0.5f, 0.5f, 0.5f}, {5, 5, 5}), {0.6f, 0, 0}, "neighbouring cell");
  clearBorderOffsets();
  EXPECT_EQ(borderOffsetCount(), 0u);
  expectNear(GetOffset({10, 0, 11}, {1, 0, 0}), {0.6f, 0, 0}, "after clearing");
}

TEST_F(BorderGeometry, SmoothingPullsInnerPointsAndSetsThemOnTheLand) {
  // The middle point lies 1 beside the midpoint of two points 20 apart.
  const Points line = smoothed({{0, 7, 0}, {10, 3, 1}, {20, 0, 0}});
  ASSERT_EQ(line.size(), 3u);
  expectNear(line[0], {0, kLand, 0}, "first end: no cached offset, kept");
  expectNear(line[1], {10, kLand, 0.4f}, "middle: 0.6 of the way to the midpoint");
  expectNear(line[2], {20, kLand, 0}, "last end kept");

  // A two-point line keeps its corners unless the cache holds a point near one.
  const Points two = smoothed({{100, 0, 0}, {200, 0, 0}});
  expectNear(two[0], {100, kLand, 0}, "two points: first kept");
  expectNear(two[1], {200, kLand, 0}, "two points: last kept");
  GetOffset({300.5f, 0.2f, 0}, {0, 0, 5});  // a neighbour moved a point here
  const Points cached = smoothed({{100, 0, 50}, {300, 0.2f, 0}});
  expectNear(cached[1], {300, kLand, 3}, "end moved by the cached offset");

  // Inner points see their predecessor already moved.
  clearBorderOffsets();
  const Points chain = smoothed({{0, 0, 0}, {10, 0, 5}, {20, 0, 5}, {30, 0, 0}});
  const float z1 = 5 + 0.6f * (2.5f - 5);          // towards (0 + 5) / 2
  const float z2 = 5 + 0.6f * ((z1 + 0) / 2 - 5);  // towards (moved z1 + 0) / 2
  expectNear(chain[1], {10, kLand, z1}, "second point");
  expectNear(chain[2], {20, kLand, z2}, "third point");

  // Empty and single-point lines are fine.
  EXPECT_TRUE(smoothed({}).empty());
  expectNear(smoothed({{500, 9, 500}})[0], {500, kLand, 500}, "single point on the land");
}

TEST_F(BorderGeometry, NeighbouringBordersMeetAtSharedCorners) {
  XLogicMap logic;
  XCountryList list;
  maptest::loadLogic(maptest::twoCountries(), logic, list);
  myList<XLogicMap::Pos_Point> records;
  logic.GetCountryBorderPoints(records, list.Get(1));

  std::list<enMapLine> one, two;
  mMap.GetCountriesBorderPoints(one, list.Get(1), &logic);
  ASSERT_EQ(one.size(), 1u);
  // One point per record but the separator; the first is its corner, moved
  // only by what the cache held (nothing: it was the first point seen).
  ASSERT_EQ(one.front().size() + 1, records.size());
  expectNear(one.front().front(),
             corner(records.front().pos.x, records.front().pos.y, records.front().side),
             "first corner");
  for (const D3DXVECTOR3& p : one.front()) EXPECT_FLOAT_EQ(p.y, kLand);

  mMap.GetCountriesBorderPoints(two, list.Get(2), &logic);
  ASSERT_FALSE(two.empty());
  // Every corner of country 2 that country 1 also has lies exactly on it.
  int shared = 0;
  for (const enMapLine& l : two)
    for (const D3DXVECTOR3& p : l)
      for (const D3DXVECTOR3& q : one.front())
        if (distanceSq(p, q) < 4.0f) {
          EXPECT_EQ(distanceSq(p, q), 0.0f);
          ++shared;
        }
  EXPECT_GE(shared, static_cast<int>(one.front().size()) - 2);

  // Building again after the same load gives the same points.
  std::list<enMapLine> again;
  mMap.GetCountriesBorderPoints(again, list.Get(1), &logic);
  EXPECT_EQ(again, one);
  // Lines are appended; null inputs add nothing.
  mMap.GetCountriesBorderPoints(again, nullptr, &logic);
  mMap.GetCountriesBorderPoints(again, list.Get(1), nullptr);
  EXPECT_EQ(again.size(), 1u);
}

TEST_F(BorderGeometry, AnIslandCountryHasNoBorderLine) {
  Tools::MapDesc d = maptest::twoCountries();
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 9; ++x) {
      const bool island = x == 4 && y == 4;
      d.Terrain(x, y) = island ? 2 : 1;
      d.Country(x, y) = island ? 1 : 0;
    }
  d.countries = {{1, "One", 0, {XPOS(4, 4)}, 0}};
  XLogicMap logic;
  XCountryList list;
  maptest::loadLogic(d, logic, list);
  std::list<enMapLine> lines;
  mMap.GetCountriesBorderPoints(lines, list.Get(1), &logic);
  EXPECT_TRUE(lines.empty());
}

TEST_F(BorderGeometry, TerritorySkipsTerrainsFiveAndElevenOnLandOnly) {
  XLogicMap logic;
  XCountryList list;
  Tools::MapDesc d = maptest::twoCountries();
  d.Terrain(0, 0) = 5;
  d.Terrain(1, 1) = 11;
  d.Country(0, 0) = d.Country(1, 1) = 0;
  d.Terrain(2, 2) = 1;  // sea
  d.Country(2, 2) = 1;
  maptest::loadLogic(d, logic, list);
  ASSERT_FALSE(HasFatalFailure());
  XCountry* c = list.Get(1);
  // The rules never give such hexes a country; put them in by hand.
  c->land_hexes.push_front(XPOS(1, 1));
  c->land_hexes.push_front(XPOS(0, 0));
  c->land_hexes.push_back(XPOS(-2, 0));  // off the map: still a point
  const size_t landHexes = c->land_hexes.size();
  ASSERT_FALSE(c->sea_hexes.empty());

  std::list<D3DXVECTOR3> land, sea;
  land.push_back({1, 2, 3});  // appended to
  mMap.GetCountriesTerritoryPoints(land, sea, c, &logic);
  EXPECT_EQ(land.size(), 1 + landHexes - 2);
  EXPECT_EQ(sea.size(), c->sea_hexes.size());
  D3DXVECTOR3 centre;
  mMap.LogicToWorld(centre, c->land_hexes.back());
  expectNear(land.back(), centre, "last land hex");
  mMap.LogicToWorld(centre, XPOS(2, 2));
  expectNear(sea.front(), centre, "the sea hex");
  for (XPOS skipped : {XPOS(0, 0), XPOS(1, 1)}) {
    mMap.LogicToWorld(centre, skipped);
    for (const D3DXVECTOR3& p : land) EXPECT_GT(distanceSq(p, centre), 0.0f);
  }
}

class BorderCacheLoad : public maptest::MapDeviceTest {};

TEST_F(BorderCacheLoad, ASuccessfulLoadEmptiesTheCache) {
  enMap map;
  GetOffset({1, 2, 3}, {1, 0, 0});
  EXPECT_FALSE(load(map, {1, 2, 3}));  // refused: the old land's offsets stay
  EXPECT_EQ(borderOffsetCount(), 1u);
  ASSERT_TRUE(load(map, maptest::Section{}.bytes()));
  EXPECT_EQ(borderOffsetCount(), 0u);
}

}  // namespace
