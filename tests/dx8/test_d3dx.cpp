// D3DX maths against GLM on random inputs, and the rules where this program
// settles what GLM and the published definitions leave open.
//
// A D3DX matrix (row vectors) holds the transpose of the GLM matrix of the
// same transform; GLM keeps its matrices column by column, so both have the
// same sixteen floats in memory.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <limits>
#include <random>
#include <vector>

#include "dx8/core/d3dx8math.h"

namespace {

using namespace Windows;

constexpr float kRelative = 1e-5f;

// The tolerance grows with the largest of 1, the expected value and the caller's scale: for 1000
// it is 0.01, and near zero it stays at 0.00001. A not-a-number on either side compares false and
// so fails.
bool close(float a, float b, float scale = 1.0f) {
  return std::fabs(a - b) <= kRelative * std::max({1.0f, std::fabs(b), scale});
}

::testing::AssertionResult sameMatrix(const D3DXMATRIX& d, const glm::mat4& g) {
  const float* gf = glm::value_ptr(g);
  // Small elements are often what is left when large terms cancel, and their rounding error
  // follows the size of those terms. All sixteen are therefore judged against the largest element
  // of the matrix.
  float scale = 0;
  for (int i = 0; i < 16; ++i) scale = std::max(scale, std::fabs(gf[i]));
  for (int i = 0; i < 16; ++i) {
    const float a = (&d._11)[i];
    if (!close(a, gf[i], scale))
      return ::testing::AssertionFailure() << "element " << i << ": d3dx " << a << " glm " << gf[i];
  }
  return ::testing::AssertionSuccess();
}

// The sixteen floats are copied in order, without a transpose. A product therefore changes its
// order between the libraries: a times b in D3DX is b times a in GLM.
glm::mat4 toGlm(const D3DXMATRIX& d) {
  return glm::make_mat4(&d._11);
}

// The generator has a fixed seed and googletest makes a new fixture object for each test, so every
// test starts from the same sequence and a failing round can be repeated.
class RandomInputs : public ::testing::Test {
 protected:
  float next(float lo = -1.0f, float hi = 1.0f) {
    return std::uniform_real_distribution<float>(lo, hi)(mRandom);
  }
  // Entries in [-1, 1] plus 4 on the diagonal: well conditioned.
  D3DXMATRIX matrix() {
    D3DXMATRIX m;
    for (int i = 0; i < 16; ++i) (&m._11)[i] = next();
    // The diagonal lies between 3 and 5, while the other three entries of a row add up to at most
    // 3 in size. The matrix therefore stays clear of being singular and its inverse can be
    // compared closely.
    for (int i = 0; i < 4; ++i) m.m[i][i] += 4;
    return m;
  }
  D3DXVECTOR3 vector() { return D3DXVECTOR3(next(-10, 10), next(-10, 10), next(-10, 10)); }

  static constexpr int kRounds = 200;
  std::mt19937 mRandom{20261214};
};

TEST_F(RandomInputs, MatrixProductsTransposesAndInverses) {
  for (int round = 0; round < kRounds; ++round) {
    const D3DXMATRIX a = matrix(), b = matrix();
    D3DXMATRIX out;
    ASSERT_TRUE(sameMatrix(*D3DXMatrixMultiply(&out, &a, &b), toGlm(b) * toGlm(a)));
    ASSERT_TRUE(sameMatrix(*D3DXMatrixMultiplyTranspose(&out, &a, &b),
                           glm::transpose(toGlm(b) * toGlm(a))));
    ASSERT_TRUE(sameMatrix(*D3DXMatrixTranspose(&out, &a), glm::transpose(toGlm(a))));
    float det = 0;
    ASSERT_NE(D3DXMatrixInverse(&out, &det, &a), nullptr);
    ASSERT_TRUE(sameMatrix(out, glm::inverse(toGlm(a))));
    // The determinant is in the region of 4 to the fourth power, 256, so its own size is passed as
    // the scale. At 256 the tolerance is about 0.0026.
    ASSERT_TRUE(close(det, glm::determinant(toGlm(a)), std::fabs(det)));
    // The output may be an input.
    D3DXMATRIX c = a;
    D3DXMatrixMultiply(&c, &c, &b);
    ASSERT_TRUE(sameMatrix(c, toGlm(b) * toGlm(a)));
  }
}

TEST_F(RandomInputs, TransformsAndProjections) {
  for (int round = 0; round < kRounds; ++round) {
    D3DXMATRIX out;
    const float angle = next(-3.1f, 3.1f);
    D3DXVECTOR3 axis = vector();
    // The axis is not of unit length. GLM normalises it, so the D3DX function has to do so too for
    // the matrices to agree.
    ASSERT_TRUE(sameMatrix(*D3DXMatrixRotationAxis(&out, &axis, angle),
                           glm::rotate(glm::mat4(1), angle, glm::vec3(axis.x, axis.y, axis.z))));
    ASSERT_TRUE(sameMatrix(*D3DXMatrixRotationX(&out, angle),
                           glm::rotate(glm::mat4(1), angle, glm::vec3(1, 0, 0))));
    ASSERT_TRUE(sameMatrix(*D3DXMatrixRotationY(&out, angle),
                           glm::rotate(glm::mat4(1), angle, glm::vec3(0, 1, 0))));
    ASSERT_TRUE(sameMatrix(*D3DXMatrixRotationZ(&out, angle),
                           glm::rotate(glm::mat4(1), angle, glm::vec3(0, 0, 1))));
    const D3DXVECTOR3 t = vector();
    ASSERT_TRUE(sameMatrix(*D3DXMatrixTranslation(&out, t.x, t.y, t.z),
                           glm::translate(glm::mat4(1), glm::vec3(t.x, t.y, t.z))));
    ASSERT_TRUE(sameMatrix(*D3DXMatrixScaling(&out, t.x, t.y, t.z),
                           glm::scale(glm::mat4(1), glm::vec3(t.x, t.y, t.z))));

    const D3DXVECTOR3 eye = vector(), at = vector(), up(0, 1, 0);
    ASSERT_TRUE(sameMatrix(*D3DXMatrixLookAtLH(&out, &eye, &at, &up),
                           glm::lookAtLH(glm::vec3(eye.x, eye.y, eye.z),
                                         glm::vec3(at.x, at.y, at.z), glm::vec3(0, 1, 0))));
    const float fovy = next(0.3f, 2.5f), aspect = next(0.5f, 2.0f);
    // The far plane is at least 1 beyond the near one, so the division by zf - zn in both
    // projections stays well defined.
    const float zn = next(0.1f, 5.0f), zf = zn + next(1.0f, 1000.0f);
    ASSERT_TRUE(sameMatrix(*D3DXMatrixPerspectiveFovLH(&out, fovy, aspect, zn, zf),
                           glm::perspectiveLH_ZO(fovy, aspect, zn, zf)));
    const float w = next(1, 1000), h = next(1, 1000);
    // D3DX takes the width and height of a box centred on the axis, GLM its four edges. The ZO
    // variants map depth to 0 to 1, as Direct3D does, and not to -1 to 1.
    ASSERT_TRUE(sameMatrix(*D3DXMatrixOrthoLH(&out, w, h, zn, zf),
                           glm::orthoLH_ZO(-w / 2, w / 2, -h / 2, h / 2, zn, zf)));

    const D3DXMATRIX m = matrix();
    const D3DXVECTOR3 v = vector();
    D3DXVECTOR3 r;
    D3DXVec3TransformCoord(&r, &v, &m);
    // A point gets w = 1, so the translation row counts, and is divided by the resulting w. The
    // normal below gets w = 0, which leaves translation out and needs no division.
    glm::vec4 g = toGlm(m) * glm::vec4(v.x, v.y, v.z, 1);
    g /= g.w;
    ASSERT_TRUE(close(r.x, g.x) && close(r.y, g.y) && close(r.z, g.z));
    D3DXVec3TransformNormal(&r, &v, &m);
    const glm::vec4 n = toGlm(m) * glm::vec4(v.x, v.y, v.z, 0);
    // The components go up to 10, so the terms of each sum are about ten times larger than 1 and
    // the tolerance is widened to match.
    ASSERT_TRUE(close(r.x, n.x, 10) && close(r.y, n.y, 10) && close(r.z, n.z, 10));
  }
}

TEST_F(RandomInputs, Quaternions) {
  for (int round = 0; round < kRounds; ++round) {
    D3DXQUATERNION a(next(), next(), next(), next()), b(next(), next(), next(), next());
    D3DXQuaternionNormalize(&a, &a);
    D3DXQuaternionNormalize(&b, &b);
    // GLM's constructor takes w first, while D3DX stores it last.
    const glm::quat ga(a.w, a.x, a.y, a.z), gb(b.w, b.x, b.y, b.z);
    D3DXMATRIX out;
    ASSERT_TRUE(sameMatrix(*D3DXMatrixRotationQuaternion(&out, &a), glm::mat4_cast(ga)));

    const float t = next(0, 1);
    D3DXQUATERNION s;
    D3DXQuaternionSlerp(&s, &a, &b, t);
    const glm::quat gs = glm::slerp(ga, gb, t);
    // Both take the shorter arc; compare up to the sign of the whole.
    const float sign = (s.w * gs.w + s.x * gs.x + s.y * gs.y + s.z * gs.z) < 0 ? -1.0f : 1.0f;
    ASSERT_TRUE(std::fabs(s.x - sign * gs.x) < 1e-4f && std::fabs(s.y - sign * gs.y) < 1e-4f &&
                std::fabs(s.z - sign * gs.z) < 1e-4f && std::fabs(s.w - sign * gs.w) < 1e-4f)
        << "round " << round;

    // Back from the matrix: the same rotation (q or -q).
    D3DXQUATERNION q;
    // out still holds the matrix made from a at the top of the round; nothing in between may
    // overwrite it.
    D3DXQuaternionRotationMatrix(&q, &out);
    // For unit quaternions the dot product is 1 for the same one and -1 for its negative. Both are
    // the same rotation, so the sign is dropped.
    const float dot = std::fabs(D3DXQuaternionDot(&q, &a));
    ASSERT_NEAR(dot, 1.0f, 1e-4f);
  }
}

TEST(D3dxRules, SingularInverseIsIdentityWithDeterminantZero) {
  // The second row is all zeros, which makes the determinant exactly 0 without any rounding. The
  // output starts as a copy of m and the determinant as 7, so the checks pass only if the call
  // writes both before it returns null.
  D3DXMATRIX m(1, 2, 3, 4, 0, 0, 0, 0, 5, 6, 7, 8, 9, 1, 2, 3);
  D3DXMATRIX out(m);
  float det = 7;
  EXPECT_EQ(D3DXMatrixInverse(&out, &det, &m), nullptr);
  EXPECT_EQ(det, 0.0f);
  EXPECT_TRUE(D3DXMatrixIsIdentity(&out));
}

TEST(D3dxRules, TransformCoordWithWZeroIsNotDivided) {
  D3DXMATRIX m;
  D3DXMatrixTranslation(&m, 10, 20, 30);
  // With the whole fourth column at 0, w is 0 for any point. What remains is the plain sum: 1 +
  // 10, 2 + 20, 3 + 30. The vector is input and output at once, so the call must read all of it
  // before writing.
  m._44 = 0;  // fourth column all 0
  D3DXVECTOR3 v(1, 2, 3);
  D3DXVec3TransformCoord(&v, &v, &m);
  EXPECT_EQ(v, D3DXVECTOR3(11, 22, 33));
}

// The transform step by step: each sum from the left, and no division at
// all when w is exactly 0.
D3DXVECTOR3 transformCoordByHand(const D3DXVECTOR3& v, const D3DXMATRIX& m) {
  float r[4];
  for (int k = 0; k < 4; ++k)
    r[k] = v.x * m.m[0][k] + v.y * m.m[1][k] + v.z * m.m[2][k] + m.m[3][k];
  // Negative zero also compares equal to 0, so it is not divided either. A not-a-number does not,
  // and goes through the multiplication below.
  if (r[3] == 0.0f) return D3DXVECTOR3(r[0], r[1], r[2]);
  // One reciprocal and three products are not the same as three divisions: the results can differ
  // in the last bit, and the test compares every bit.
  const float inv = 1.0f / r[3];
  return D3DXVECTOR3(r[0] * inv, r[1] * inv, r[2] * inv);
}

// Compares what == on floats cannot: 0 and -0 have different bits, and a not-a-number can match
// itself. memcpy is the permitted way to read the bytes of one type as another.
uint32_t bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

TEST(D3dxRules, TransformCoordGivesTheBitsOfTheStepByStepDivision) {
  constexpr float kTiny = std::numeric_limits<float>::denorm_min();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The matrix's fourth column (w = x c0 + y c1 + z c2 + c3) and the point.
  struct Case {
    const char* name;
    // Examples: {2, 0, 0, -2} with x = 1 gives 2 - 2 = 0, so a zero w can come from a sum. {0.25,
    // -0.5, 0.125, 1.5} with (7.5, -3.25, 11) gives 1.875 + 1.625 + 1.375 + 1.5 = 6.375. The
    // infinite point makes w infinity times 0, which is not a number, so it is not treated as a
    // zero w.
    float column[4];
    D3DXVECTOR3 point;
  };
  // clang-format off
  const Case cases[] = {
      {"w 1",                 {0, 0, 0, 1},            {1, 2, 3}},
      {"w 0",                 {0, 0, 0, 0},            {1, 2, 3}},
      {"w -0",                {0, 0, 0, -0.0f},        {1, 2, 3}},
      {"w sums to 0",         {2, 0, 0, -2},           {1, 2, 3}},
      {"tiny w",              {0, 0, 0, kTiny},        {1, 2, 3}},
      {"tiny negative w",     {0, 0, 0, -kTiny},       {1, 2, 3}},
      {"smallest normal w",   {0, 0, 0, std::numeric_limits<float>::min()}, {1, 2, 3}},
      {"w from the point",    {0.25f, -0.5f, 0.125f, 1.5f}, {7.5f, -3.25f, 11}},
      {"negative w",          {0, 0, 0, -3},           {1, 2, 3}},
      {"huge w",              {0, 0, 0, 3e38f},        {1, 2, 3}},
      {"infinite w",          {0, 0, 0, kInf},         {1, 2, 3}},
      {"not-a-number w",      {0, 0, 0, nan},          {1, 2, 3}},
      {"infinite point",      {0, 0, 0, 0},            {kInf, 0, 0}},
      {"zero point, w 0",     {0, 0, 0, 0},            {0, 0, 0}},
  };
  // clang-format on
  // The rows that give x, y and z, with sums that round.
  D3DXMATRIX m(1.1f, 0.3f, -2.7f, 0, 0.7f, -1.9f, 0.35f, 0, -0.45f, 2.3f, 1.7f, 0, 0.1f, -0.2f,
               0.3f, 0);
  // Transformed as a caller does, a whole array in one loop, so a
  // vectorised loop is checked as well as a single call.
  for (const Case& c : cases) {
    // Only the fourth column changes from case to case, so x, y and z before the division depend
    // on the point alone.
    for (int k = 0; k < 4; ++k) m.m[k][3] = c.column[k];
    // Thirteen is not a multiple of 4 or 8, so a loop working on groups of that size also has
    // single points left over at the end, and these must give the same bits.
    std::vector<D3DXVECTOR3> points(13, c.point), got(points.size());
    for (size_t i = 0; i < points.size(); ++i) D3DXVec3TransformCoord(&got[i], &points[i], &m);
    const D3DXVECTOR3 want = transformCoordByHand(c.point, m);
    for (const D3DXVECTOR3& g : got) {
      EXPECT_EQ(bits(g.x), bits(want.x)) << c.name;
      EXPECT_EQ(bits(g.y), bits(want.y)) << c.name;
      EXPECT_EQ(bits(g.z), bits(want.z)) << c.name;
    }
  }
}

// The two have a dot product of -1 and are the same rotation. One has to be negated first; the
// ends then coincide and halfway is q itself. Without that, the halfway sum would cancel to zero.
TEST(D3dxRules, SlerpOfOppositeQuaternionsTakesTheShortPath) {
  D3DXQUATERNION q(0.5f, 0.5f, 0.5f, 0.5f), minus(-0.5f, -0.5f, -0.5f, -0.5f), out;
  D3DXQuaternionSlerp(&out, &q, &minus, 0.5f);
  EXPECT_EQ(out, q);
}

// The direction from a to b is (5, 0, 5), whose dot product with the normal is 0, so there is no
// meeting point and out must keep its 9s. From c to d, y runs from 0 to 4 and reaches 2 halfway.
TEST(D3dxRules, ParallelLineDoesNotMeetThePlane) {
  const D3DXPLANE plane(0, 1, 0, -2);  // y = 2
  const D3DXVECTOR3 a(0, 0, 0), b(5, 0, 5), c(0, 0, 0), d(0, 4, 0);
  D3DXVECTOR3 out(9, 9, 9);
  EXPECT_EQ(D3DXPlaneIntersectLine(&out, &plane, &a, &b), nullptr);
  EXPECT_EQ(out, D3DXVECTOR3(9, 9, 9));
  ASSERT_EQ(D3DXPlaneIntersectLine(&out, &plane, &c, &d), &out);
  EXPECT_EQ(out, D3DXVECTOR3(0, 2, 0));
}

// A depth range of 0 to 1 gives the orthographic _33 as 1 / (1 - 0) = 1. For the perspective
// matrix, half of the right-angle field of view is 45 degrees, whose cotangent is 1. _33 is zf /
// (zf - zn) = 101 / 100, and _43 is -zn times that.
TEST(D3dxRules, ProjectionValues) {
  D3DXMATRIX m;
  D3DXMatrixOrthoLH(&m, 800, 600, 0, 1);
  EXPECT_FLOAT_EQ(m._11, 2.0f / 800);
  EXPECT_FLOAT_EQ(m._22, 2.0f / 600);
  EXPECT_FLOAT_EQ(m._33, 1);
  EXPECT_FLOAT_EQ(m._44, 1);

  D3DXMatrixPerspectiveFovLH(&m, 3.14159265f / 2, 1, 1, 101);
  EXPECT_NEAR(m._11, 1, 1e-6);
  EXPECT_NEAR(m._22, 1, 1e-6);
  EXPECT_FLOAT_EQ(m._33, 1.01f);
  EXPECT_FLOAT_EQ(m._43, -1.01f);
  EXPECT_FLOAT_EQ(m._34, 1);
}

// A length of zero must not be divided by, as that would fill the result with not-a-numbers. The
// plane even keeps its distance of 3.
TEST(D3dxRules, ZeroInputsAreReturnedUnchanged) {
  D3DXVECTOR3 zero(0, 0, 0), out(1, 1, 1);
  D3DXVec3Normalize(&out, &zero);
  EXPECT_EQ(out, zero);
  D3DXQUATERNION q0(0, 0, 0, 0), qo;
  D3DXQuaternionNormalize(&qo, &q0);
  EXPECT_EQ(qo, q0);
  D3DXPLANE p0(0, 0, 0, 3), po;
  D3DXPlaneNormalize(&po, &p0);
  EXPECT_EQ(po, p0);
  // Not of unit length, but the matrix terms that differ from the identity are products containing
  // x, y or z, which are all 0 here, so w = 5 has no effect.
  D3DXQUATERNION noRotation(0, 0, 0, 5);
  D3DXMATRIX m;
  D3DXMatrixRotationQuaternion(&m, &noRotation);
  EXPECT_TRUE(D3DXMatrixIsIdentity(&m));
}

TEST(D3dxRules, YawPitchRollIsRollThenPitchThenYaw) {
  D3DXMATRIX ypr, z, x, y, expected;
  D3DXMatrixRotationYawPitchRoll(&ypr, 0.3f, -0.7f, 1.1f);
  D3DXMatrixRotationZ(&z, 1.1f);
  D3DXMatrixRotationX(&x, -0.7f);
  D3DXMatrixRotationY(&y, 0.3f);
  // With row vectors the leftmost matrix acts first, so this product rolls, then pitches, then
  // yaws. The call takes the angles the other way round, yaw first.
  expected = z * x * y;
  for (int i = 0; i < 16; ++i) EXPECT_NEAR((&ypr._11)[i], (&expected._11)[i], 1e-6);
}

TEST(D3dxRules, PlanesAndSplines) {
  const D3DXVECTOR3 p1(0, 0, 0), p2(1, 0, 0), p3(0, 0, 1);
  D3DXPLANE plane;
  D3DXPlaneFromPoints(&plane, &p1, &p2, &p3);
  // With p3 - p2 = (-1, 0, 1) and p1 - p2 = (-1, 0, 0) the product is (0, -1, 0). Exchanging two
  // of the points would turn the normal round.
  EXPECT_EQ(plane, D3DXPLANE(0, -1, 0, 0));  // (p3 - p2) x (p1 - p2)
  const D3DXVECTOR3 normal(0, 2, 0), point(0, 3, 0);
  D3DXPlaneFromPointNormal(&plane, &point, &normal);
  // The distance is minus the dot product of normal and point, -(2 * 3) = -6, so it carries the
  // normal's length of 2 as well.
  EXPECT_EQ(plane, D3DXPLANE(0, 2, 0, -6));  // the normal is kept as given

  const D3DXVECTOR3 a(0, 0, 0), b(1, 2, 3), c(4, 5, 6), d(9, 9, 9);
  D3DXVECTOR3 out;
  // The curve runs from b at 0 to c at 1; the outer points a and d only shape it in between.
  D3DXVec3CatmullRom(&out, &a, &b, &c, &d, 0);
  EXPECT_EQ(out, b);
  D3DXVec3CatmullRom(&out, &a, &b, &c, &d, 1);
  EXPECT_EQ(out, c);
  // At one half the inner points weigh 9/16 and the outer ones -1/16: (9 * 1 + 9 * 4 - 0 - 9) / 16
  // = 2.25.
  EXPECT_FLOAT_EQ(CatmullRom1d(0.5f, 0, 1, 4, 9), 2.25f);
  // The zero vector a serves as both tangents, so the middle of the curve is the plain average of
  // b and c.
  D3DXVec3Hermite(&out, &b, &a, &c, &a, 0.5f);
  EXPECT_EQ(out, D3DXVECTOR3(2.5f, 3.5f, 4.5f));
}

}  // namespace

#include <sstream>

#include "dx8/d3dx/d3dx8stream.h"

namespace {

TEST(D3dxText, WritesAndReadsBack) {
  std::ostringstream out;
  out << Windows::D3DXQUATERNION(1, -2.5f, 0, 0.125f);
  EXPECT_EQ(out.str(), "\n[ 1.000000, -2.500000, 0.000000, 0.125000 ]\n");
  // The flag is not set in a new stream, so writing the quaternion changes the stream's format and
  // leaves it changed for whatever is written next.
  EXPECT_TRUE(out.flags() & std::ios::scientific);

  Windows::D3DXMATRIX m, back;
  Windows::D3DXMatrixRotationYawPitchRoll(&m, 0.25f, 0.5f, 1);
  // Puts a value larger than any rotation entry into the translation row, so numbers with two
  // digits before the point are read back too.
  m._41 = 12.5f;
  std::stringstream text;
  // Matrix and vector are written back to back. The vector comes back right only if reading the
  // matrix takes in all of its text, including the end, and stops there.
  text << m << Windows::D3DXVECTOR3(1, 2, 3);
  Windows::D3DXVECTOR3 v;
  text >> back >> v;
  // The text has six decimals, so a value may come back off by half of the last one. The vector's
  // whole numbers are exact and can be compared with ==.
  for (int i = 0; i < 16; ++i) EXPECT_NEAR((&back._11)[i], (&m._11)[i], 1e-6);
  EXPECT_EQ(v, Windows::D3DXVECTOR3(1, 2, 3));
}

}  // namespace
