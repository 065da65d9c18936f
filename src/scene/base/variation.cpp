// Random variation and orientation helpers.
#include "scene/base/variation.h"

#include <cmath>

#include "scene/base/random.h"

namespace Windows {

namespace {
// Turns unit draws into floats, vectors and points of shapes, and builds, reads and blends
// rotations. The random helpers stack: position_rand goes through interval_rand, the ball and the
// sphere through cubeDirection, and each ends in sceneRandUnit(). Draws go into named locals, one
// statement each, because C++ leaves the order of constructor arguments open and a scripted source
// must meet the same order each time. The orientation helpers draw nothing and keep no state.
constexpr float kPi = 3.1415927f;

// Normalises a point of the cube -1 to 1, so directions crowd somewhat towards the cube's corners.
D3DXVECTOR3 cubeDirection() {
  const float x = 2 * sceneRandUnit() - 1;
  const float y = 2 * sceneRandUnit() - 1;
  const float z = 2 * sceneRandUnit() - 1;
  D3DXVECTOR3 d(x, y, z);
  D3DXVec3Normalize(&d, &d);
  return d;
}
}  // namespace

float interval_rand(float a, float b) {
  return a + sceneRandUnit() * (b - a);
}

D3DXVECTOR3* position_rand(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
  const float x = interval_rand(a->x, b->x);
  const float y = interval_rand(a->y, b->y);
  const float z = interval_rand(a->z, b->z);
  *out = D3DXVECTOR3(x, y, z);
  return out;
}

float GetVariation(float variation) {
  return 1 + variation * (2 * sceneRandUnit() - 1);
}

D3DXVECTOR3* GetVectorVariance(D3DXVECTOR3* out, const D3DXVECTOR3* center,
                               const D3DXVECTOR3* extent, int normalize,
                               EN_EMITTINGSURFACE_TYPE type, float* value) {
  const D3DXVECTOR3& c = *center;
  const D3DXVECTOR3& e = *extent;
  switch (static_cast<int32_t>(type)) {
    case 0: {
      const float x = c.x + e.x * (2 * sceneRandUnit() - 1);
      const float y = c.y + e.y * (2 * sceneRandUnit() - 1);
      const float z = c.z + e.z * (2 * sceneRandUnit() - 1);
      *out = D3DXVECTOR3(x, y, z);
      break;
    }
    case 2: {
      const D3DXVECTOR3 d = cubeDirection();
      *out = c + d * (sceneRandUnit() * e.x);
      break;
    }
    case 3:
      *out = c + cubeDirection() * e.x;
      break;
    case 4: {
      // Here e.x is the height, e.y the radius and e.z the climb per turn. With e.x = 10, e.z = 4
      // and a draw of 0.5, s is 5, turns 1.25 and a a quarter turn, which gives (c.x - e.y, c.y,
      // c.z).
      const float s = sceneRandUnit() * e.x;
      // Without a pitch the helix does not turn.
      const float turns = e.z != 0 ? s / e.z : 0.0f;
      const float a = 2 * kPi * (turns - std::trunc(turns));
      *out = D3DXVECTOR3(c.x - std::sin(a) * e.y, c.y + std::cos(a) * e.y, c.z + s - 0.5f * e.x);
      break;
    }
    case 5: {
      const float r = sceneRandUnit();
      *out = D3DXVECTOR3(0, 0, c.z + r * e.z);
      // One draw sets both place and value, so value runs from e.x to e.y along the line.
      if (value) *value = e.x + (e.y - e.x) * r;
      break;
    }
    default:
      break;
  }
  if (normalize == 1) D3DXVec3Normalize(out, out);
  return out;
}

D3DXQUATERNION RotationArc(D3DXVECTOR3 from, D3DXVECTOR3 to) {
  D3DXVec3Normalize(&from, &from);
  D3DXVec3Normalize(&to, &to);
  D3DXVECTOR3 c;
  D3DXVec3Cross(&c, &from, &to);
  const float d = D3DXVec3Dot(&from, &to);
  // Near d = -1 the divisor s below goes to zero, so this case needs its own axis.
  if (!(1 + d > 1e-6f)) {
    // Opposite: a half turn about an axis perpendicular to from.
    const D3DXVECTOR3 xAxis(1, 0, 0), yAxis(0, 1, 0);
    D3DXVECTOR3 axis;
    D3DXVec3Cross(&axis, &from, std::fabs(from.x) < 0.9f ? &xAxis : &yAxis);
    D3DXVec3Normalize(&axis, &axis);
    return D3DXQUATERNION(axis.x, axis.y, axis.z, 0);
  }
  // s is twice the cosine of the half angle. At 90 degrees d = 0, s = 1.414, and both w and the
  // length of c / s are 0.707.
  const float s = std::sqrt(2 * (1 + d));
  return D3DXQUATERNION(c.x / s, c.y / s, c.z / s, s * 0.5f);
}

void MatrixToMatrixSlerp(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b, float t) {
  const D3DXVECTOR3 ta(a->_41, a->_42, a->_43), tb(b->_41, b->_42, b->_43);
  D3DXQUATERNION qa, qb, q;
  D3DXQuaternionRotationMatrix(&qa, a);
  D3DXQuaternionRotationMatrix(&qb, b);
  D3DXQuaternionSlerp(&q, &qa, &qb, t);
  D3DXMatrixRotationQuaternion(out, &q);
  out->_44 = 1;
  out->_41 = ta.x + t * (tb.x - ta.x);
  out->_42 = ta.y + t * (tb.y - ta.y);
  out->_43 = ta.z + t * (tb.z - ta.z);
}

void InitializeMatrix(D3DXMATRIX* out, const D3DXVECTOR3* x, const D3DXVECTOR3* y,
                      const D3DXVECTOR3* z) {
  InitializeMatrix2(out, x, y, z);
}

// Undoes D3DXMatrixRotationYawPitchRoll with zero roll, where _11 and _13 hold cos and -sin of the
// yaw, _22 and _32 those of the pitch.
D3DXVECTOR3* eulerFromMatrix(const D3DXMATRIX* m, D3DXVECTOR3* out) {
  out->y = std::atan2(-m->_13, m->_11);
  out->x = std::atan2(-m->_32, m->_22);
  out->z = 0;
  return out;
}

D3DXMATRIX* InitializeMatrix2(D3DXMATRIX* m, const D3DXVECTOR3* r0, const D3DXVECTOR3* r1,
                              const D3DXVECTOR3* r2) {
  const D3DXVECTOR3* rows[3] = {r0, r1, r2};
  for (int i = 0; i < 3; ++i) {
    m->m[i][0] = rows[i]->x;
    m->m[i][1] = rows[i]->y;
    m->m[i][2] = rows[i]->z;
    m->m[i][3] = 0;
  }
  m->m[3][0] = m->m[3][1] = m->m[3][2] = 0;
  m->m[3][3] = 1;
  return m;
}

}  // namespace Windows
