// The height field and the land queries: interpolation, normals, the hex and
// world geometry, the picking ray march and the segment-triangle test.
#include <gtest/gtest.h>

#include <cmath>

#include "logcapture.h"
#include "map_fixture.h"
#include "scene/map/hmap.h"
#include "scene/map/map.h"
#include "scene/node/scenehooks.h"

using namespace Windows;
using maptest::Bytes;
using maptest::heightBlob;

namespace {

// A map of grid 10 x 10 with spacings 30 and 26 over the given height field.
struct FlatMap {
  explicit FlatMap(const Bytes& blob, float sea = 0.0f) {
    map.mGridWidth = map.mGridHeight = 10;
    map.mColumnSpacing = 30;
    map.mRowSpacing = 26;
    map.mSeaLevel = sea;
    map.mHeightField = new enHMap;
    EXPECT_EQ(map.mHeightField->CreateFromMemory(blob.data(), blob.size()), S_OK);
    map.mHeightField->mCellSpacingX = map.mHeightField->mCellSpacingZ = 1.0f;
  }
  enMap map;
};

void expectVector(const D3DXVECTOR3& v, float x, float y, float z) {
  EXPECT_NEAR(v.x, x, 1e-4f);
  EXPECT_NEAR(v.y, y, 1e-4f);
  EXPECT_NEAR(v.z, z, 1e-4f);
}

TEST(HeightField, RefusesBadBlobsAndAnswersEmpty) {
  struct Case {
    const char* name;
    Bytes blob;
    const char* assertion;
  };
  const Bytes good = heightBlob(3, 2, [](int i, int j) { return float(i + j); });
  Bytes longer = good;
  longer.push_back(0);
  Bytes shorter(good.begin(), good.end() - 1);
  // clang-format off
  const Case cases[] = {
      {.name = "empty", .blob = {}, .assertion = "DataSize > 2*sizeof(WORD)"},
      {.name = "head only", .blob = {3, 0, 2, 0}, .assertion = "DataSize > 2*sizeof(WORD)"},
      {.name = "width 0", .blob = heightBlob(0, 2, [](int, int) { return 1.0f; }),
       .assertion = "DataSize > 2*sizeof(WORD)"},
      {.name = "height 0 with bytes", .blob = {3, 0, 0, 0, 1, 2, 3, 4},
       .assertion = "Width*Height*sizeof(FLOAT)"},
      {.name = "one byte too many", .blob = longer, .assertion = "Width*Height*sizeof(FLOAT)"},
      {.name = "one byte short", .blob = shorter, .assertion = "Width*Height*sizeof(FLOAT)"},
      {.name = "huge size words", .blob = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0},
       .assertion = "Width*Height*sizeof(FLOAT)"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    enHMap field;
    ASSERT_EQ(field.CreateFromMemory(good.data(), good.size()), S_OK);
    LogCapture log;
    EXPECT_EQ(field.CreateFromMemory(c.blob.data(), c.blob.size()), E_FAIL);
    EXPECT_TRUE(log.Has(c.assertion));
    EXPECT_EQ(field.width(), 0);
    EXPECT_EQ(field.height(), 0);
    // Every query survives the empty field.
    EXPECT_EQ(field(0.5f, 0.5f), 0.0f);
    D3DXVECTOR3 n;
    field.getNormal(&n, 0.5f, 0.5f);
    expectVector(n, 0, 1, 0);
    field.getN(&n, 3, 3);
    expectVector(n, 0, 1, 0);
  }
}

TEST(HeightField, BilinearHeightsClampAtTheEdges) {
  // Samples 0, 10 in row 0 and 20, 30 in row 1.
  enHMap field;
  const Bytes blob = heightBlob(2, 2, [](int i, int j) { return 10.0f * i + 20.0f * j; });
  ASSERT_EQ(field.CreateFromMemory(blob.data(), blob.size()), S_OK);
  struct Case {
    float u, v, height;
  };
  const Case cases[] = {
      {.u = 0, .v = 0, .height = 0},          {.u = 0.25f, .v = 0, .height = 5},
      {.u = 0.25f, .v = 0.25f, .height = 15}, {.u = 0.5f, .v = 0.5f, .height = 30},
      {.u = 1e30f, .v = 0, .height = 10},     {.u = -1e30f, .v = -5, .height = 0},
      {.u = NAN, .v = 2, .height = 20},       {.u = 7, .v = 7, .height = 30},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(field(c.u, c.v), c.height) << c.u << ", " << c.v;
}

TEST(LandQueries, ConstantHeightRulesAndSeaLevel) {
  struct Case {
    float height, sea, geometry, land;
  };
  const Case cases[] = {
      {.height = 5, .sea = 0, .geometry = 5.2f, .land = 5.2f},
      {.height = -3, .sea = 0, .geometry = -2.8f, .land = 0.2f},
      {.height = 2, .sea = 2, .geometry = 2.2f, .land = 2.2f},
  };
  for (const Case& c : cases) {
    FlatMap m(heightBlob(8, 8, [&](int, int) { return c.height; }), c.sea);
    for (float x : {-1e6f, 0.0f, 150.0f, 299.0f, 5000.0f})
      for (float z : {1e6f, 0.0f, -130.0f, -1e5f}) {
        EXPECT_FLOAT_EQ(m.map.getLandGeometryLevel(x, z), c.geometry);
        EXPECT_FLOAT_EQ(m.map.getLandLevel(x, z), c.land);
        EXPECT_FLOAT_EQ(m.map.getFallLevel(x, z, nullptr), c.land);
      }
  }
}

TEST(LandQueries, NormalsOutsideTheLandAndAtTheBorder) {
  // Heights rise with the row: h = j * j; the normal leans towards +z.
  enHMap field;
  const Bytes blob = heightBlob(32, 32, [](int, int j) { return float(j * j); });
  ASSERT_EQ(field.CreateFromMemory(blob.data(), blob.size()), S_OK);
  field.mCellSpacingX = field.mCellSpacingZ = 1.0f;
  D3DXVECTOR3 n;
  for (float u : {1.5f, -0.01f, 1.0001f}) {
    field.getNormal(&n, u, 0.5f);
    expectVector(n, 0, 1, 0);
    field.getNormal(&n, 0.5f, u);
    expectVector(n, 0, 1, 0);
  }
  // Row 3 reaches back to row 0 (clamped): dz = h(13) - h(0) = 169, so the
  // normal is (0, 400, 3380) normalised.
  field.getN(&n, 5, 3);
  const float len = std::sqrt(400.0f * 400.0f + 3380.0f * 3380.0f);
  expectVector(n, 0, 400 / len, 3380 / len);
  // Row 15 reaches rows 5 and 25: dz = 625 - 25 = 600.
  field.getN(&n, 5, 15);
  const float len2 = std::sqrt(400.0f * 400.0f + 12000.0f * 12000.0f);
  expectVector(n, 0, 400 / len2, 12000 / len2);
  // Inside, the blend of four such normals still leans the same way.
  field.getNormal(&n, 0.5f, 0.5f);
  EXPECT_GT(n.z, 0.9f);
  EXPECT_NEAR(n.x, 0, 1e-5f);
}

TEST(LandQueries, MovementFrameOnFlatLand) {
  FlatMap m(heightBlob(8, 8, [](int, int) { return 1.0f; }));
  D3DXVECTOR3 side, up, forward;
  m.map.GetBasis(&side, &up, &forward, 30, -30, 90, -30, EN_MOVE_LAND);
  expectVector(up, 0, 1, 0);
  expectVector(forward, 1, 0, 0);
  // Straight up by mode; the caller's up kept for other modes.
  up = D3DXVECTOR3(0, 0, 1);
  m.map.GetBasis(&side, &up, &forward, 30, -30, 30, -90, EN_MOVE_UPRIGHT2);
  expectVector(up, 0, 1, 0);
  expectVector(forward, 0, 0, -1);
  up = D3DXVECTOR3(1, 0, 0);
  m.map.GetBasis(&side, &up, &forward, 30, -30, 90, -30, static_cast<EN_MOVE_TYPE>(0));
  expectVector(up, 1, 0, 0);
  // Equal points: no direction, so forward and side are zero.
  m.map.GetBasis(&side, &up, &forward, 30, -30, 30, -30, EN_MOVE_LAND);
  expectVector(forward, 0, 0, 0);
  expectVector(side, 0, 0, 0);
}

// Without a map the scene hooks give the frame of an empty height field
// (straight up), on the scene's z axis.
TEST(LandQueries, HooksWithoutMapFrameAsFlatLand) {
  struct Case {
    float fromX, fromZ, toX, toZ;
    int32_t mode;
  };
  const Case cases[] = {
      {.fromX = 3, .fromZ = 4, .toX = 10, .toZ = -2, .mode = EN_MOVE_LAND},
      {.fromX = -5, .fromZ = 1, .toX = -5, .toZ = 9, .mode = EN_MOVE_UPRIGHT},
      {.fromX = 0, .fromZ = 0, .toX = 2, .toZ = 7, .mode = EN_MOVE_UPRIGHT2},
      {.fromX = 1, .fromZ = 2, .toX = 6, .toZ = 3, .mode = 0},
      {.fromX = 1, .fromZ = 2, .toX = 1, .toZ = 2, .mode = EN_MOVE_LAND},
  };
  enSceneHooks hooks;
  const enHMap empty;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    D3DXVECTOR3 side, up(0.6f, 0.8f, 0), forward;
    D3DXVECTOR3 wantSide, wantUp = up, wantForward;
    hooks.landBasis(&side, &up, &forward, c.fromX, c.fromZ, c.toX, c.toZ, c.mode);
    empty.GetBasis(&wantSide, &wantUp, &wantForward, c.fromX, -c.fromZ, c.toX, -c.toZ,
                   EN_MOVE_TYPE{c.mode});
    expectVector(up, wantUp.x, wantUp.y, wantUp.z);
    expectVector(forward, wantForward.x, wantForward.y, wantForward.z);
    expectVector(side, wantSide.x, wantSide.y, wantSide.z);
  }
}

TEST(LandQueries, HexesAndWorldPoints) {
  FlatMap m(heightBlob(8, 8, [](int, int) { return 7.0f; }));
  D3DXVECTOR3 centre;
  m.map.LogicToWorld(centre, XPOS(2, 4));
  expectVector(centre, 80, 7.2f, -130);
  XPOS hex;
  m.map.WorldToLogic(hex, centre);
  EXPECT_EQ(hex, XPOS(2, 4));
  // Half-way between the centres of (2, 4) and (3, 5): the odd hex wins.
  m.map.WorldToLogic(hex, D3DXVECTOR3(95, 0, -143));
  EXPECT_EQ(hex, XPOS(3, 5));
  // Every hex of a 20 x 20 grid back from its centre and from near its
  // corners (a third of the way in).
  for (int y = 0; y < 20; ++y)
    for (int x = y & 1; x < 20; x += 2) {
      m.map.LogicToWorld(centre, XPOS(x, y));
      for (const auto& d : {D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(13, 0, 0), D3DXVECTOR3(-6, 0, 17),
                            D3DXVECTOR3(6, 0, -17)}) {
        m.map.WorldToLogic(hex, centre + d);
        EXPECT_EQ(hex, XPOS(x, y)) << x << ", " << y;
      }
    }
  // Far and odd points answer without overflow.
  m.map.WorldToLogic(hex, D3DXVECTOR3(1e30f, 0, NAN));
}

TEST(LandQueries, RayMarch) {
  // Land at 10 everywhere.
  FlatMap m(heightBlob(8, 8, [](int, int) { return 10.0f; }));
  D3DXVECTOR3 out;
  struct Case {
    const char* name;
    D3DXVECTOR3 origin, direction;
  };
  // Starting below the land, or with a ray that never descends over the same
  // spot, ends at the origin.
  const Case stays[] = {
      {.name = "below", .origin = {100, 5, -100}, .direction = {0, -1, 0}},
      {.name = "zero", .origin = {100, 50, -100}, .direction = {0, 0, 0}},
      {.name = "up", .origin = {100, 50, -100}, .direction = {0, 1, 0}},
  };
  for (const Case& c : stays) {
    m.map.apiGetIntersectionPoint(&out, &c.direction, &c.origin);
    expectVector(out, c.origin.x, c.origin.y, c.origin.z);
  }
  // Down from above: the first step at or below the land.
  const D3DXVECTOR3 origin(100, 95, -100), down(0.1f, -1, 0);
  m.map.apiGetIntersectionPoint(&out, &down, &origin);
  EXPECT_LE(out.y, 10.2f);
  EXPECT_GT(out.y + 20, 10.2f);
  EXPECT_FLOAT_EQ(out.x, 100 + 0.1f * 20 * 5);
  // A level ray leaves the picking area and stops just outside it.
  const D3DXVECTOR3 level(1, 0, 0);
  m.map.apiGetIntersectionPoint(&out, &level, &origin);
  EXPECT_GT(out.x, 6000);
  EXPECT_LT(out.x, 6021);
  // A rising ray with a tiny sideways step still ends.
  const D3DXVECTOR3 creeping(1e-7f, 1, 0);
  m.map.apiGetIntersectionPoint(&out, &creeping, &origin);
  EXPECT_GT(out.y, origin.y);
}

TEST(SegmentTriangle, HitsMissesAndDegenerates) {
  const D3DXVECTOR3 v0(0, 0, 0), v1(10, 0, 0), v2(0, 0, 10);
  struct Case {
    const char* name;
    D3DXVECTOR3 p0, p1, v2;
    int result;
  };
  const Case cases[] = {
      {.name = "through", .p0 = {2, 5, 2}, .p1 = {2, -5, 2}, .v2 = v2, .result = 1},
      {.name = "stops short", .p0 = {2, 5, 2}, .p1 = {2, 1, 2}, .v2 = v2, .result = 0},
      {.name = "starts past", .p0 = {2, -1, 2}, .p1 = {2, -5, 2}, .v2 = v2, .result = 0},
      {.name = "beside", .p0 = {8, 5, 8}, .p1 = {8, -5, 8}, .v2 = v2, .result = 0},
      {.name = "in the plane", .p0 = {1, 0, 1}, .p1 = {3, 0, 3}, .v2 = v2, .result = 2},
      {.name = "parallel above", .p0 = {1, 1, 1}, .p1 = {3, 1, 3}, .v2 = v2, .result = 0},
      {.name = "degenerate", .p0 = {2, 5, 2}, .p1 = {2, -5, 2}, .v2 = {20, 0, 0}, .result = -1},
  };
  for (const Case& c : cases) {
    D3DXVECTOR3 out(-1, -1, -1);
    EXPECT_EQ(intersect_RayTriangle(&c.p0, &c.p1, &v0, &v1, &c.v2, &out), c.result) << c.name;
    EXPECT_EQ(intersect_RayTriangle2(&c.p0, &c.p1, &v0, &v1, &c.v2, &out), c.result) << c.name;
    if (c.result == 1) expectVector(out, 2, 0, 2);
  }
}

}  // namespace
