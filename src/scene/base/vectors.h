// Value-returning forms of the vector operations the scene and the effects
// use in expressions.
#pragma once

#include "dx8/d3dx/d3dx8math.h"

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

}  // namespace Windows
