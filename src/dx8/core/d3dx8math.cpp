// D3DX maths on float.
#include "dx8/core/d3dx8math.h"

#include <cmath>
#include <cstring>

namespace Windows {

// A null f leaves the zero matrix of the base initialiser, not the identity. Any other f must
// point to 16 floats in row order, so f[12] to f[14] become the translation.
D3DXMATRIX::D3DXMATRIX(const float* f) : D3DMATRIX{} {
  if (f) std::memcpy(&_11, f, sizeof(float) * 16);
}

D3DXMATRIX::D3DXMATRIX(float f11, float f12, float f13, float f14, float f21, float f22, float f23,
                       float f24, float f31, float f32, float f33, float f34, float f41, float f42,
                       float f43, float f44)
    : D3DMATRIX{} {
  _11 = f11, _12 = f12, _13 = f13, _14 = f14;
  _21 = f21, _22 = f22, _23 = f23, _24 = f24;
  _31 = f31, _32 = f32, _33 = f33, _34 = f34;
  _41 = f41, _42 = f42, _43 = f43, _44 = f44;
}

// With row vectors the left factor acts first: v * (A * B) equals (v * A) * B.
D3DXMATRIX D3DXMATRIX::operator*(const D3DXMATRIX& other) const {
  D3DXMATRIX out;
  D3DXMatrixMultiply(&out, this, &other);
  return out;
}

// Here the output is also the first factor, which D3DXMatrixMultiply handles by working in a
// temporary.
D3DXMATRIX& D3DXMATRIX::operator*=(const D3DXMATRIX& other) {
  D3DXMatrixMultiply(this, this, &other);
  return *this;
}

// Compares exactly, element by element: 0 equals -0, and a NaN makes a matrix unequal even to
// itself.
bool D3DXMATRIX::operator==(const D3DXMATRIX& other) const {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      if (m[i][j] != other.m[i][j]) return false;
  return true;
}

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out) {
  *out = D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
  return out;
}

// There is no tolerance, so a product that should cancel out but is off by one rounding step does
// not count as the identity.
bool D3DXMatrixIsIdentity(const D3DXMATRIX* m) {
  D3DXMATRIX id;
  D3DXMatrixIdentity(&id);
  return *m == id;
}

float D3DXVec3LengthSq(const D3DXVECTOR3* v) {
  return v->x * v->x + v->y * v->y + v->z * v->z;
}

float D3DXVec3Length(const D3DXVECTOR3* v) {
  return std::sqrt(D3DXVec3LengthSq(v));
}

float D3DXVec3Dot(const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
  return a->x * b->x + a->y * b->y + a->z * b->z;
}

// The result is finished in r before out is written, because out may be a or b. The order of the
// inputs sets the sign: (1,0,0) x (0,1,0) is (0,0,1), and swapping them gives (0,0,-1).
D3DXVECTOR3* D3DXVec3Cross(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
  const D3DXVECTOR3 r(a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z,
                      a->x * b->y - a->y * b->x);
  *out = r;
  return out;
}

D3DXVECTOR3* D3DXVec3Add(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
  *out = D3DXVECTOR3(a->x + b->x, a->y + b->y, a->z + b->z);
  return out;
}

D3DXVECTOR3* D3DXVec3Subtract(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
  *out = D3DXVECTOR3(a->x - b->x, a->y - b->y, a->z - b->z);
  return out;
}

D3DXVECTOR3* D3DXVec3Scale(D3DXVECTOR3* out, const D3DXVECTOR3* v, float s) {
  *out = D3DXVECTOR3(v->x * s, v->y * s, v->z * s);
  return out;
}

D3DXVECTOR3* D3DXVec3Lerp(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b, float s) {
  *out = D3DXVECTOR3(a->x + s * (b->x - a->x), a->y + s * (b->y - a->y), a->z + s * (b->z - a->z));
  return out;
}

float D3DXQuaternionDot(const D3DXQUATERNION* a, const D3DXQUATERNION* b) {
  return a->x * b->x + a->y * b->y + a->z * b->z + a->w * b->w;
}

D3DXQUATERNION* D3DXQuaternionIdentity(D3DXQUATERNION* out) {
  *out = D3DXQUATERNION(0, 0, 0, 1);
  return out;
}

float D3DXPlaneDot(const D3DXPLANE* p, const D3DXVECTOR4* v) {
  return p->a * v->x + p->b * v->y + p->c * v->z + p->d * v->w;
}

// Treats the point as having w = 1, so d counts. With a unit normal the result is the signed
// distance from the plane, positive on the side the normal points to.
float D3DXPlaneDotCoord(const D3DXPLANE* p, const D3DXVECTOR3* v) {
  return p->a * v->x + p->b * v->y + p->c * v->z + p->d;
}

// Treats the vector as having w = 0, so d drops out: a direction has no position relative to the
// plane.
float D3DXPlaneDotNormal(const D3DXPLANE* p, const D3DXVECTOR3* v) {
  return p->a * v->x + p->b * v->y + p->c * v->z;
}

namespace {

// out = a * b; out is neither a nor b.
void multiplyInto(D3DXMATRIX* __restrict out, const D3DXMATRIX* __restrict a,
                  const D3DXMATRIX* __restrict b) {
  // The __restrict pointers promise that writes to out change neither factor, which lets the
  // compiler vectorise the loops. Callers have to keep that promise.
  for (int i = 0; i < 4; ++i) {
    const float a0 = a->m[i][0], a1 = a->m[i][1], a2 = a->m[i][2], a3 = a->m[i][3];
    for (int j = 0; j < 4; ++j) {
      out->m[i][j] = a0 * b->m[0][j] + a1 * b->m[1][j] + a2 * b->m[2][j] + a3 * b->m[3][j];
    }
  }
}

}  // namespace

D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* m1, const D3DXMATRIX* m2) {
  // Writing straight into a factor would destroy elements that later rows still need, so an
  // aliased output goes through a temporary. m1 and m2 may be the same matrix, as both are only
  // read.
  if (out == m1 || out == m2) {
    D3DXMATRIX product;
    multiplyInto(&product, m1, m2);
    *out = product;
  } else {
    multiplyInto(out, m1, m2);
  }
  return out;
}

D3DXMATRIX* D3DXMatrixMultiplyTranspose(D3DXMATRIX* out, const D3DXMATRIX* m1,
                                        const D3DXMATRIX* m2) {
  D3DXMATRIX product;
  D3DXMatrixMultiply(&product, m1, m2);
  return D3DXMatrixTranspose(out, &product);
}

D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* m) {
  // The copy makes transposing in place work: otherwise m[0][1] would be overwritten before
  // m[1][0] had read it.
  const D3DXMATRIX a = *m;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) out->m[i][j] = a.m[j][i];
  return out;
}

namespace {

// The adjugate (transposed cofactors) of a, built from shared 2 x 2 minors.
void adjugate(const D3DXMATRIX& a, float adj[4][4]) {
  // s0 to s5 are the minors of the first two rows and c0 to c5 those of the last two. Equal
  // numbers use the same column pair: 0 is columns 1 and 2, then 1-3, 1-4, 2-3, 2-4, and 5 is 3-4.
  const float s0 = a._11 * a._22 - a._21 * a._12;
  const float s1 = a._11 * a._23 - a._21 * a._13;
  const float s2 = a._11 * a._24 - a._21 * a._14;
  const float s3 = a._12 * a._23 - a._22 * a._13;
  const float s4 = a._12 * a._24 - a._22 * a._14;
  const float s5 = a._13 * a._24 - a._23 * a._14;
  const float c5 = a._33 * a._44 - a._43 * a._34;
  const float c4 = a._32 * a._44 - a._42 * a._34;
  const float c3 = a._32 * a._43 - a._42 * a._33;
  const float c2 = a._31 * a._44 - a._41 * a._34;
  const float c1 = a._31 * a._43 - a._41 * a._33;
  const float c0 = a._31 * a._42 - a._41 * a._32;
  // The first two columns of adj combine the c minors with rows 2 and 1, the last two combine the
  // s minors with rows 4 and 3. For diag(2, 4, 5, 1), c5 is 5 and adj[0][0] is 4 * 5 = 20; over
  // the determinant 40 that gives 0.5, the inverse of 2.
  adj[0][0] = a._22 * c5 - a._23 * c4 + a._24 * c3;
  adj[0][1] = -a._12 * c5 + a._13 * c4 - a._14 * c3;
  adj[0][2] = a._42 * s5 - a._43 * s4 + a._44 * s3;
  adj[0][3] = -a._32 * s5 + a._33 * s4 - a._34 * s3;
  adj[1][0] = -a._21 * c5 + a._23 * c2 - a._24 * c1;
  adj[1][1] = a._11 * c5 - a._13 * c2 + a._14 * c1;
  adj[1][2] = -a._41 * s5 + a._43 * s2 - a._44 * s1;
  adj[1][3] = a._31 * s5 - a._33 * s2 + a._34 * s1;
  adj[2][0] = a._21 * c4 - a._22 * c2 + a._24 * c0;
  adj[2][1] = -a._11 * c4 + a._12 * c2 - a._14 * c0;
  adj[2][2] = a._41 * s4 - a._42 * s2 + a._44 * s0;
  adj[2][3] = -a._31 * s4 + a._32 * s2 - a._34 * s0;
  adj[3][0] = -a._21 * c3 + a._22 * c1 - a._23 * c0;
  adj[3][1] = a._11 * c3 - a._12 * c1 + a._13 * c0;
  adj[3][2] = -a._41 * s3 + a._42 * s1 - a._43 * s0;
  adj[3][3] = a._31 * s3 - a._32 * s1 + a._33 * s0;
}

// The determinant expanded along the fourth row: the cofactors of that row
// are the adjugate's fourth column.
float determinantFromAdjugate(const D3DXMATRIX& a, const float adj[4][4]) {
  return a._41 * adj[0][3] + a._42 * adj[1][3] + a._43 * adj[2][3] + a._44 * adj[3][3];
}

}  // namespace

// Shares both steps with D3DXMatrixInverse, so the two report the same determinant for the same
// matrix.
float D3DXMatrixDeterminant(const D3DXMATRIX* m) {
  float adj[4][4];
  adjugate(*m, adj);
  return determinantFromAdjugate(*m, adj);
}

D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, float* determinant, const D3DXMATRIX* m) {
  float adj[4][4];
  adjugate(*m, adj);
  const float det = determinantFromAdjugate(*m, adj);
  // Stored before the zero test, so the caller also gets the value when the inversion fails.
  if (determinant) *determinant = det;
  // Only an exact 0 is refused. A nearly singular matrix passes and yields very large elements.
  if (det == 0.0f) {
    D3DXMatrixIdentity(out);
    return nullptr;
  }
  const float inv = 1.0f / det;
  // adj was computed in full from the input, so out may be m itself.
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) out->m[i][j] = adj[i][j] * inv;
  return out;
}

D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, float sx, float sy, float sz) {
  *out = D3DXMATRIX(sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, sz, 0, 0, 0, 0, 1);
  return out;
}

D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z) {
  *out = D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1);
  return out;
}

// Angles are in radians. A quarter turn takes +y to +z: the second row becomes (0, 0, 1).
D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* out, float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  *out = D3DXMATRIX(1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1);
  return out;
}

// A quarter turn takes +z to +x, which is why the minus sign sits in the first row here and not in
// the third.
D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* out, float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  *out = D3DXMATRIX(c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1);
  return out;
}

// A quarter turn takes +x to +y.
D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  *out = D3DXMATRIX(c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
  return out;
}

// Builds the axis-angle matrix from cos, sin and 1 - cos, which holds for a unit axis. For the
// axis (0, 0, 1) the terms reduce to D3DXMatrixRotationZ. The normalised axis is a local copy, so
// the caller's stays unchanged.
D3DXMATRIX* D3DXMatrixRotationAxis(D3DXMATRIX* out, const D3DXVECTOR3* axis, float angle) {
  D3DXVECTOR3 v;
  D3DXVec3Normalize(&v, axis);
  const float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
  *out = D3DXMATRIX(t * v.x * v.x + c, t * v.x * v.y + s * v.z, t * v.x * v.z - s * v.y, 0,
                    t * v.x * v.y - s * v.z, t * v.y * v.y + c, t * v.y * v.z + s * v.x, 0,
                    t * v.x * v.z + s * v.y, t * v.y * v.z - s * v.x, t * v.z * v.z + c, 0,  //
                    0, 0, 0, 1);
  return out;
}

// Roll is applied to a vector first, then pitch, then yaw; the products do not commute, so this
// order matters.
D3DXMATRIX* D3DXMatrixRotationYawPitchRoll(D3DXMATRIX* out, float yaw, float pitch, float roll) {
  D3DXMATRIX z, x, y;
  D3DXMatrixRotationZ(&z, roll);
  D3DXMatrixRotationX(&x, pitch);
  D3DXMatrixRotationY(&y, yaw);
  D3DXMatrixMultiply(&z, &z, &x);
  return D3DXMatrixMultiply(out, &z, &y);
}

// The formula gives a pure rotation only for a unit quaternion. For a quarter turn about z, z * z
// and z * w are both 0.5, so _11 = 1 - 1 = 0 and _12 = 2 * 0.5 = 1, as in D3DXMatrixRotationZ.
D3DXMATRIX* D3DXMatrixRotationQuaternion(D3DXMATRIX* out, const D3DXQUATERNION* q) {
  const float x = q->x, y = q->y, z = q->z, w = q->w;
  *out = D3DXMATRIX(1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w), 0,
                    2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w), 0,
                    2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y), 0,  //
                    0, 0, 0, 1);
  return out;
}

namespace {

// v over its length; a zero vector as it is. Inline, for the camera
// matrices made every frame.
inline D3DXVECTOR3 Normalized(const D3DXVECTOR3& v) {
  const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  // Avoids dividing by zero; the test is exact, so very short vectors are still scaled up.
  if (length == 0.0f) return v;
  const float inv = 1.0f / length;
  return D3DXVECTOR3(v.x * inv, v.y * inv, v.z * inv);
}

}  // namespace

D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at,
                               const D3DXVECTOR3* up) {
  // In the left-handed view space +z points from the eye to the target.
  const D3DXVECTOR3 zaxis = Normalized(*at - *eye);
  D3DXVECTOR3 xaxis;
  D3DXVec3Cross(&xaxis, up, &zaxis);
  // The cross product is shorter than 1 unless up is a unit vector perpendicular to the view
  // direction, so it needs normalising. An up parallel to the view leaves xaxis, and therefore
  // yaxis, zero.
  xaxis = Normalized(xaxis);
  D3DXVECTOR3 yaxis;
  // zaxis and xaxis are perpendicular unit vectors here, so yaxis has length 1 without another
  // normalisation. The axes fill the columns of the matrix, and the negated dot products in the
  // fourth row move the eye to the origin.
  D3DXVec3Cross(&yaxis, &zaxis, &xaxis);
  *out = D3DXMATRIX(xaxis.x, yaxis.x, zaxis.x, 0, xaxis.y, yaxis.y, zaxis.y, 0, xaxis.z, yaxis.z,
                    zaxis.z, 0, -D3DXVec3Dot(&xaxis, eye), -D3DXVec3Dot(&yaxis, eye),
                    -D3DXVec3Dot(&zaxis, eye), 1);
  return out;
}

// fovy is the full vertical angle in radians and aspect is width over height. With fovy at 90
// degrees and zn = 1, top is 1 and _22 becomes 2 / 2 = 1.
D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, float fovy, float aspect, float zn,
                                       float zf) {
  const float top = zn * std::tan(fovy / 2);
  const float right = top * aspect;
  return D3DXMatrixPerspectiveOffCenterLH(out, -right, right, -top, top, zn, zf);
}

// The 1 in _34 copies the view z into w, and dividing by w then maps depth zn to 0 and zf to 1.
// For zn = 1 and zf = 5, _33 is 1.25 and _43 is -1.25, so z = 5 gives (6.25 - 1.25) / 5 = 1. The
// divisions need l and r, b and t, and zn and zf to differ.
D3DXMATRIX* D3DXMatrixPerspectiveOffCenterLH(D3DXMATRIX* out, float l, float r, float b, float t,
                                             float zn, float zf) {
  *out = D3DXMATRIX(2 * zn / (r - l), 0, 0, 0,  //
                    0, 2 * zn / (t - b), 0, 0,  //
                    (l + r) / (l - r), (t + b) / (b - t), zf / (zf - zn), 1, 0, 0,
                    zn * zf / (zn - zf), 0);
  return out;
}

// w stays 1, so depth is linear: with zn = 1 and zf = 5, z = 3 gives 0.75 - 0.25 = 0.5.
D3DXMATRIX* D3DXMatrixOrthoLH(D3DXMATRIX* out, float w, float h, float zn, float zf) {
  *out =
      D3DXMATRIX(2 / w, 0, 0, 0, 0, 2 / h, 0, 0, 0, 0, 1 / (zf - zn), 0, 0, 0, zn / (zn - zf), 1);
  return out;
}

// Moves a point by minus twice its signed distance along the normal, which needs a unit normal.
// For the plane y = 3, (0, 1, 0, -3), _22 is -1 and _42 is 6, so y = 5 becomes 1. A reflection
// also reverses the winding of triangles.
D3DXMATRIX* D3DXMatrixReflect(D3DXMATRIX* out, const D3DXPLANE* plane) {
  D3DXPLANE p;
  D3DXPlaneNormalize(&p, plane);
  *out = D3DXMATRIX(1 - 2 * p.a * p.a, -2 * p.b * p.a, -2 * p.c * p.a, 0,  //
                    -2 * p.a * p.b, 1 - 2 * p.b * p.b, -2 * p.c * p.b, 0,  //
                    -2 * p.a * p.c, -2 * p.b * p.c, 1 - 2 * p.c * p.c, 0,  //
                    -2 * p.a * p.d, -2 * p.b * p.d, -2 * p.c * p.d, 1);
  return out;
}

D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v) {
  *out = Normalized(*v);
  return out;
}

// The fourth row is left out, so translation has no effect on a direction. The result is not
// renormalised: scaling in m changes its length.
D3DXVECTOR3* D3DXVec3TransformNormal(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
  const float x = v->x, y = v->y, z = v->z;
  out->x = x * m->_11 + y * m->_21 + z * m->_31;
  out->y = x * m->_12 + y * m->_22 + z * m->_32;
  out->z = x * m->_13 + y * m->_23 + z * m->_33;
  return out;
}

// Keeps the resulting w and does not divide by it, unlike D3DXVec3TransformCoord.
D3DXVECTOR4* D3DXVec4Transform(D3DXVECTOR4* out, const D3DXVECTOR4* v, const D3DXMATRIX* m) {
  const D3DXVECTOR4 a = *v;
  out->x = a.x * m->_11 + a.y * m->_21 + a.z * m->_31 + a.w * m->_41;
  out->y = a.x * m->_12 + a.y * m->_22 + a.z * m->_32 + a.w * m->_42;
  out->z = a.x * m->_13 + a.y * m->_23 + a.z * m->_33 + a.w * m->_43;
  out->w = a.x * m->_14 + a.y * m->_24 + a.z * m->_34 + a.w * m->_44;
  return out;
}

D3DXVECTOR3* D3DXVec3Hermite(D3DXVECTOR3* out, const D3DXVECTOR3* p1, const D3DXVECTOR3* t1,
                             const D3DXVECTOR3* p2, const D3DXVECTOR3* t2, float s) {
  const float s2 = s * s, s3 = s2 * s;
  // h1 and h3 weight the end points and add up to 1; h2 and h4 weight the tangents and vanish at
  // both ends. At s = 0.5 they are 0.5, 0.125, 0.5 and -0.125.
  const float h1 = 2 * s3 - 3 * s2 + 1, h2 = s3 - 2 * s2 + s, h3 = 3 * s2 - 2 * s3, h4 = s3 - s2;
  *out = D3DXVECTOR3(h1 * p1->x + h2 * t1->x + h3 * p2->x + h4 * t2->x,
                     h1 * p1->y + h2 * t1->y + h3 * p2->y + h4 * t2->y,
                     h1 * p1->z + h2 * t1->z + h3 * p2->z + h4 * t2->z);
  return out;
}

// The curve runs from p1 at s = 0 to p2 at s = 1; p0 and p3 only shape the tangents there.
D3DXVECTOR3* D3DXVec3CatmullRom(D3DXVECTOR3* out, const D3DXVECTOR3* p0, const D3DXVECTOR3* p1,
                                const D3DXVECTOR3* p2, const D3DXVECTOR3* p3, float s) {
  *out = D3DXVECTOR3(CatmullRom1d(s, p0->x, p1->x, p2->x, p3->x),
                     CatmullRom1d(s, p0->y, p1->y, p2->y, p3->y),
                     CatmullRom1d(s, p0->z, p1->z, p2->z, p3->z));
  return out;
}

D3DXQUATERNION* D3DXQuaternionSlerp(D3DXQUATERNION* out, const D3DXQUATERNION* q1,
                                    const D3DXQUATERNION* q2, float t) {
  float c = D3DXQuaternionDot(q1, q2);
  float sign = 1.0f;
  // q and -q are the same rotation, and a negative dot product means the stored signs lead the
  // long way round. Flipping the second weight takes the short way.
  if (c < 0) {
    c = -c;
    sign = -1.0f;
  }
  float w1, w2;
  // Near c = 1 the sine below approaches 0 and the division would be unstable. This branch also
  // catches a c that rounding has pushed above 1, for which acos would return NaN.
  if (1.0f - c <= 0.001f) {
    w1 = 1.0f - t;
    w2 = t;
  } else {
    const float theta = std::acos(c);
    const float s = std::sin(theta);
    // At 90 degrees apart and t = 0.5 both weights are sin 45 / sin 90, about 0.707, which keeps
    // the result of unit inputs at length 1.
    w1 = std::sin((1.0f - t) * theta) / s;
    w2 = std::sin(t * theta) / s;
  }
  w2 *= sign;
  const D3DXQUATERNION a = *q1, b = *q2;
  *out = D3DXQUATERNION(w1 * a.x + w2 * b.x, w1 * a.y + w2 * b.y, w1 * a.z + w2 * b.z,
                        w1 * a.w + w2 * b.w);
  return out;
}

D3DXQUATERNION* D3DXQuaternionNormalize(D3DXQUATERNION* out, const D3DXQUATERNION* q) {
  const float length = std::sqrt(D3DXQuaternionDot(q, q));
  if (length == 0.0f) {
    *out = *q;
    return out;
  }
  *out = D3DXQUATERNION(q->x / length, q->y / length, q->z / length, q->w / length);
  return out;
}

// Expects a pure rotation in the upper 3 x 3; scale is not removed. Each branch takes the root for
// a component that is not small and divides by s, four times that component, so the divisor stays
// well away from 0.
D3DXQUATERNION* D3DXQuaternionRotationMatrix(D3DXQUATERNION* out, const D3DXMATRIX* m) {
  const float trace = m->_11 + m->_22 + m->_33;
  D3DXQUATERNION q;
  if (trace > 0) {
    // For the identity the trace is 3, s is 4 and w is 1.
    const float s = std::sqrt(trace + 1.0f) * 2;
    q = D3DXQUATERNION((m->_23 - m->_32) / s, (m->_31 - m->_13) / s, (m->_12 - m->_21) / s,
                       0.25f * s);
  } else if (m->_11 >= m->_22 && m->_11 >= m->_33) {
    // A half turn about x has the diagonal 1, -1, -1 and w = 0, so the trace branch could not
    // divide by it. Here s = sqrt(4) * 2 = 4 and x = 1.
    const float s = std::sqrt(1.0f + m->_11 - m->_22 - m->_33) * 2;
    q = D3DXQUATERNION(0.25f * s, (m->_12 + m->_21) / s, (m->_13 + m->_31) / s,
                       (m->_23 - m->_32) / s);
  } else if (m->_22 >= m->_33) {
    const float s = std::sqrt(1.0f + m->_22 - m->_11 - m->_33) * 2;
    q = D3DXQUATERNION((m->_12 + m->_21) / s, 0.25f * s, (m->_23 + m->_32) / s,
                       (m->_31 - m->_13) / s);
  } else {
    const float s = std::sqrt(1.0f + m->_33 - m->_11 - m->_22) * 2;
    q = D3DXQUATERNION((m->_13 + m->_31) / s, (m->_23 + m->_32) / s, 0.25f * s,
                       (m->_12 - m->_21) / s);
  }
  *out = q;
  return out;
}

// d is divided along with the normal, so the plane keeps the same points: (0, 0, 2, -6) becomes
// (0, 0, 1, -3), still z = 3.
D3DXPLANE* D3DXPlaneNormalize(D3DXPLANE* out, const D3DXPLANE* p) {
  const float length = std::sqrt(p->a * p->a + p->b * p->b + p->c * p->c);
  if (length == 0.0f) {
    *out = *p;
    return out;
  }
  *out = D3DXPLANE(p->a / length, p->b / length, p->c / length, p->d / length);
  return out;
}

// Choosing d this way makes D3DXPlaneDotCoord give 0 at the point, up to rounding.
D3DXPLANE* D3DXPlaneFromPointNormal(D3DXPLANE* out, const D3DXVECTOR3* point,
                                    const D3DXVECTOR3* normal) {
  *out = D3DXPLANE(normal->x, normal->y, normal->z, -D3DXVec3Dot(point, normal));
  return out;
}

D3DXPLANE* D3DXPlaneFromPoints(D3DXPLANE* out, const D3DXVECTOR3* p1, const D3DXVECTOR3* p2,
                               const D3DXVECTOR3* p3) {
  // The order of the points decides which side the normal faces; swapping two of them flips it.
  const D3DXVECTOR3 e1 = *p3 - *p2, e2 = *p1 - *p2;
  D3DXVECTOR3 normal;
  D3DXVec3Cross(&normal, &e1, &e2);
  D3DXPLANE plane(normal.x, normal.y, normal.z, -D3DXVec3Dot(p2, &normal));
  const float length = D3DXVec3Length(&normal);
  // Points on one line have no normal; the plane then stays undivided with a zero normal.
  if (length != 0.0f) {
    plane = D3DXPLANE(plane.a / length, plane.b / length, plane.c / length, plane.d / length);
  }
  *out = plane;
  return out;
}

D3DXVECTOR3* D3DXPlaneIntersectLine(D3DXVECTOR3* out, const D3DXPLANE* plane, const D3DXVECTOR3* p1,
                                    const D3DXVECTOR3* p2) {
  const D3DXVECTOR3 n(plane->a, plane->b, plane->c);
  const D3DXVECTOR3 dir = *p2 - *p1;
  // How much the plane's value changes from p1 to p2. The limit below is absolute, so it depends
  // on the length of the normal and the distance between the points as well as on the angle.
  const float d = D3DXVec3Dot(&n, &dir);
  if (std::fabs(d) < 1e-8f) return nullptr;
  D3DXVECTOR3 p0;
  // Finds some point of the plane on a coordinate axis, dividing by a coefficient that is not 0.
  // If c and b are both 0, a cannot be, since d would have been 0.
  if (plane->c != 0) {
    p0 = D3DXVECTOR3(0, 0, -plane->d / plane->c);
  } else if (plane->b != 0) {
    p0 = D3DXVECTOR3(0, -plane->d / plane->b, 0);
  } else {
    p0 = D3DXVECTOR3(-plane->d / plane->a, 0, 0);
  }
  const D3DXVECTOR3 rel = *p1 - p0;
  // s is not limited to 0 to 1, so the hit may lie outside the segment. For the plane z = 3, p1 at
  // z = 1 and p2 at z = 2, d is 1, rel.z is -2 and s is 2, which gives z = 3.
  const float s = -D3DXVec3Dot(&n, &rel) / d;
  *out = *p1 + dir * s;
  return out;
}

BOOL D3DXSphereBoundProbe(const D3DXVECTOR3* centre, float radius, const D3DXVECTOR3* rayPosition,
                          const D3DXVECTOR3* rayDirection) {
  const D3DXVECTOR3 offset = *rayPosition - *centre;
  // Negative inside the sphere, 0 on its surface and positive outside.
  const float c = D3DXVec3LengthSq(&offset) - radius * radius;
  if (c < 0) return 1;
  const float b = D3DXVec3Dot(&offset, rayDirection);
  if (b >= 0) return 0;
  // This is a quarter of the discriminant of the ray-sphere equation, so the direction need not be
  // a unit vector, and a tangent ray counts as a hit. With radius 1, an offset of (0, 0, -3) and
  // direction (0, 0, 1), b is -3 and c is 8: 9 - 8 = 1, a hit.
  return b * b - D3DXVec3LengthSq(rayDirection) * c >= 0 ? 1 : 0;
}

}  // namespace Windows

// The cubic in nested form. At s = 0 only p1 remains, at s = 1 the terms add up to p2, and the
// slope at p1 is (p2 - p0) / 2. Evenly spaced values stay linear: 0, 1, 2, 3 at s = 0.5 give 1.5.
float CatmullRom1d(float s, float p0, float p1, float p2, float p3) {
  return ((((-p0 + 3 * p1 - 3 * p2 + p3) / 2) * s + (2 * p0 - 5 * p1 + 4 * p2 - p3) / 2) * s +
          (p2 - p0) / 2) *
             s +
         p1;
}
