// Value-returning forms of the vector operations the scene and the effects
// use in expressions.
#pragma once

#include "dx8/core/d3dx8math.h"

namespace Windows {

// v scaled to length 1 (a zero vector stays zero).
inline D3DXVECTOR3 normalised(const D3DXVECTOR3& v) {
  D3DXVECTOR3 out;
  D3DXVec3Normalize(&out, &v);
  return out;
}

inline D3DXVECTOR3 cross(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
  D3DXVECTOR3 out;
  D3DXVec3Cross(&out, &a, &b);
  return out;
}

// Row r (0 to 3) of m as a vector: its first three columns.
inline D3DXVECTOR3 row(const D3DXMATRIX& m, int r) {
  return D3DXVECTOR3(m.m[r][0], m.m[r][1], m.m[r][2]);
}

// Sets the first three columns of row r of m; the fourth stays.
inline void setRow(D3DXMATRIX& m, int r, const D3DXVECTOR3& v) {
  m.m[r][0] = v.x;
  m.m[r][1] = v.y;
  m.m[r][2] = v.z;
}

}  // namespace Windows
