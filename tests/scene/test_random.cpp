// The scene's random source and the variation and orientation helpers, with
// scripted draws: how many are drawn, in which order, and the shapes.
#include <gtest/gtest.h>

#include <cmath>

#include "scene/base/variation.h"
#include "scene_fakes.h"

namespace scenetest {
namespace {

constexpr int32_t kHalf = 1 << 30;     // r = 0.5
constexpr int32_t kQuarter = 1 << 29;  // r = 0.25
constexpr int32_t kTop = 0x7FFFFFFF;   // r = 1 after rounding to float

// Compares component by component, so a failure names the axis that is off. Callers going through
// a rotation matrix pass a looser eps.
void expectNearRandom(const D3DXVECTOR3& a, const D3DXVECTOR3& b, float eps = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(SceneRandomTest, BuiltInSourceRepeatsFromASeed) {
  seedSceneRand(42);
  std::vector<int32_t> first;
  for (int i = 0; i < 100; ++i) first.push_back(sceneRand());
  seedSceneRand(42);
  for (int32_t v : first) EXPECT_EQ(sceneRand(), v);
  EXPECT_TRUE(std::all_of(first.begin(), first.end(), [](int32_t v) { return v >= 0; }));
}

// Draws are used up in list order, one per call. Floats just below 2^31 are 128 apart, so 2^31 -
// 64 is a tie that rounds up and yields the upper end itself. Equal ends still take a draw, which
// keeps the count at five.
TEST(SceneRandomTest, IntervalEndpoints) {
  ScriptedRandom draws({kTop, 0, kTop - 63, kTop - 64, kHalf});
  EXPECT_EQ(interval_rand(0, 1), 1.0f);
  EXPECT_EQ(interval_rand(0, 1), 0.0f);
  EXPECT_EQ(interval_rand(0, 1), 1.0f);  // 2^31 - 64 rounds up to 2^31
  EXPECT_LT(interval_rand(0, 1), 1.0f);  // 2^31 - 65 does not
  EXPECT_EQ(interval_rand(2, 2), 2.0f);
  EXPECT_EQ(draws.draws, 5u);

  // The axes draw in the order x, y, z: 0 stays at 0, half of 10 to 14 is 12, and the top draw
  // reaches 24.
  ScriptedRandom ordered({0, kHalf, kTop});
  const D3DXVECTOR3 a(0, 10, 20), b(4, 14, 24);
  D3DXVECTOR3 p;
  expectNearRandom(*position_rand(&p, &a, &b), {0, 12, 24});
}

// The results fit 1 + v * (2r - 1): r = 0.5 gives 1 for 0.4, and r = 1 gives 1.5 for 0.5. A
// variation of 0 must still take its draw, or later values in a seeded sequence would shift.
TEST(SceneRandomTest, VariationAlwaysDraws) {
  ScriptedRandom draws({kQuarter, kHalf, kTop});
  EXPECT_EQ(GetVariation(0), 1.0f);
  EXPECT_EQ(GetVariation(0.4f), 1.0f);
  EXPECT_FLOAT_EQ(GetVariation(0.5f), 1.5f);
  EXPECT_EQ(draws.draws, 3u);
}

// Each row scripts the draws for one shape and gives the resulting point and how many draws were
// taken. The box maps r to center + extent * (2r - 1), so 0, 0.5 and 1 around (7, 8, 9) give 6, 8
// and 12. The ball scales its direction by 4 * 0.25 = 1, while shape 3 takes no radius draw and
// lands at the full distance 2. The line's value is a quarter of the way from 10 to 20, hence
// 12.5.
TEST(SceneRandomTest, EmittingShapes) {
  struct Case {
    int shape;
    std::vector<int32_t> draws;
    D3DXVECTOR3 center, extent;
    int normalize = 0;
    size_t used;
    D3DXVECTOR3 point;
    float value = -1;  // written by the line only
  };
  const D3DXVECTOR3 c(7, 8, 9);
  // clang-format off
  const Case cases[] = {
      {.shape = 0, .draws = {kHalf, kHalf, kHalf}, .center = c, .extent = {0, 0, 0}, .used = 3,
       .point = c},
      {.shape = 0, .draws = {0, kHalf, kTop}, .center = c, .extent = {1, 2, 3}, .used = 3,
       .point = {6, 8, 12}},
      {.shape = 1, .draws = {}, .center = c, .extent = {1, 2, 3}, .used = 0, .point = {3, 0, 4}},
      {.shape = 1, .draws = {}, .center = c, .extent = {1, 2, 3}, .normalize = 1, .used = 0,
       .point = {0.6f, 0, 0.8f}},
      // Ball: the direction (1, 0, 0) from x, y, z, then the radius draw.
      {.shape = 2, .draws = {kTop, kHalf, kHalf, kQuarter}, .center = c, .extent = {4, 0, 0},
       .used = 4, .point = {8, 8, 9}},
      {.shape = 3, .draws = {kHalf, 0, kHalf}, .center = c, .extent = {2, 0, 0}, .used = 3,
       .point = {7, 6, 9}},
      // Helix: a quarter of the length is a quarter turn (pitch = length).
      {.shape = 4, .draws = {kQuarter}, .center = c, .extent = {8, 1, 8}, .used = 1,
       .point = {6, 8, 7}},
      {.shape = 4, .draws = {kQuarter}, .center = c, .extent = {8, 1, 0}, .used = 1,
       .point = {7, 9, 7}},
      {.shape = 5, .draws = {kQuarter}, .center = c, .extent = {10, 20, 4}, .used = 1,
       .point = {0, 0, 10}, .value = 12.5f},
      {.shape = 6, .draws = {}, .center = c, .extent = {1, 1, 1}, .used = 0, .point = {3, 0, 4}},
  };
  // clang-format on
  for (const Case& k : cases) {
    SCOPED_TRACE(k.shape);
    ScriptedRandom draws(k.draws);
    // Shapes 1 and 6 leave this starting point as it is. With normalize set, its length of 5 turns
    // it into (0.6, 0, 0.8).
    D3DXVECTOR3 out(3, 0, 4);
    float value = -1;
    GetVectorVariance(&out, &k.center, &k.extent, k.normalize, EN_EMITTINGSURFACE_TYPE{k.shape},
                      &value);
    EXPECT_EQ(draws.draws, k.used);
    expectNearRandom(out, k.point);
    EXPECT_FLOAT_EQ(value, k.value);
    EXPECT_TRUE(std::isfinite(out.x) && std::isfinite(out.y) && std::isfinite(out.z));
  }
}

D3DXVECTOR3 rotated(const D3DXQUATERNION& q, const D3DXVECTOR3& v) {
  D3DXMATRIX m;
  D3DXMatrixRotationQuaternion(&m, &q);
  D3DXVECTOR3 out;
  D3DXVec3TransformNormal(&out, &v, &m);
  return out;
}

// Parallel vectors of different lengths must give the exact identity, so the inputs need not be
// normalized.
TEST(SceneRandomTest, RotationArcTurnsFromOntoTo) {
  const D3DXQUATERNION same = RotationArc({0, 0, 2}, {0, 0, 5});
  EXPECT_EQ(same.x, 0);
  EXPECT_EQ(same.y, 0);
  EXPECT_EQ(same.z, 0);
  EXPECT_EQ(same.w, 1);
  struct Case {
    D3DXVECTOR3 from, to;
  };
  // Opposite vectors have a zero cross product and so no axis of their own; these rows make sure a
  // usable one is still found.
  const Case cases[] = {
      {.from = {1, 0, 0}, .to = {0, 1, 0}},
      {.from = {1, 2, 3}, .to = {-3, 1, 0.5f}},
      {.from = {0, 0, 1}, .to = {0, 0, -1}},  // opposite: a half turn
      {.from = {1, 0, 0}, .to = {-4, 0, 0}},
      {.from = {0.3f, -0.2f, 0.9f}, .to = {-0.3f, 0.2f, -0.9f}},
  };
  for (const Case& c : cases) {
    const D3DXQUATERNION q = RotationArc(c.from, c.to);
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    EXPECT_NEAR(length, 1, 1e-5f);
    D3DXVECTOR3 from, to;
    D3DXVec3Normalize(&from, &c.from);
    D3DXVec3Normalize(&to, &c.to);
    // The effect of the quaternion is compared, not its components, because a half turn has many
    // valid axes.
    expectNearRandom(rotated(q, from), to, 1e-4f);
  }
}

TEST(SceneRandomTest, SlerpBetweenPlacements) {
  D3DXMATRIX a, b, out;
  D3DXMatrixRotationY(&a, 0.3f);
  a._41 = 1, a._42 = 2, a._43 = 3;
  D3DXMatrixRotationX(&b, 1.1f);
  b._41 = -5, b._42 = 0, b._43 = 7;
  // The sixteen floats lie row by row from _11, so one index walks the whole matrix.
  const float* ea = &a._11;
  const float* eb = &b._11;
  const float* eo = &out._11;
  MatrixToMatrixSlerp(&out, &a, &b, 0);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(eo[i], ea[i], 1e-5f) << i;
  MatrixToMatrixSlerp(&out, &a, &b, 1);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(eo[i], eb[i], 1e-5f) << i;
  // Halfway, written over one of its inputs: the translation is the middle.
  D3DXMATRIX c = a;
  MatrixToMatrixSlerp(&c, &c, &b, 0.5f);
  expectNearRandom({c._41, c._42, c._43}, {-2, 1, 5});

  // The three vectors become the rows: _21 is y.x and _33 is z.z. The fourth row and column are
  // those of the identity.
  D3DXMATRIX m;
  const D3DXVECTOR3 x(1, 2, 3), y(4, 5, 6), z(7, 8, 9);
  InitializeMatrix(&m, &x, &y, &z);
  EXPECT_EQ(m._21, 4);
  EXPECT_EQ(m._33, 9);
  EXPECT_EQ(m._14, 0);
  EXPECT_EQ(m._41, 0);
  EXPECT_EQ(m._44, 1);
}

}  // namespace
}  // namespace scenetest
