// Random variation and orientation helpers of the scene and the effects:
// draws in an interval, random points of emitting shapes, the shortest-arc
// rotation and the blend of two rigid placements. Every draw is one
// sceneRandUnit() in the order each call states.
#pragma once

#include <cstdint>

#include "dx8/core/d3dx8math.h"

namespace Windows {

// The shapes of GetVectorVariance (used by number): 0 box, 1 none, 2 ball,
// 3 sphere surface, 4 helix, 5 line along z with a value range.
enum EN_EMITTINGSURFACE_TYPE : int32_t {};

// a + r (b - a), one draw; r may be exactly 1, so the result lies in [a, b].
float interval_rand(float a, float b);
// interval_rand per component, x then y then z. Returns out.
D3DXVECTOR3* position_rand(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b);

// 1 + variation (2r - 1); always one draw, also for variation 0.
float GetVariation(float variation);
// A random point of the shape round center with extent, written to out
// (shape 1 and shapes above 5 write nothing; shape 5 also writes value when
// given). With normalize exactly 1, out is then normalised in place.
// Draws: box 3, ball 4, sphere 3, helix 1, line 1. Returns out.
D3DXVECTOR3* GetVectorVariance(D3DXVECTOR3* out, const D3DXVECTOR3* center,
                               const D3DXVECTOR3* extent, int normalize,
                               EN_EMITTINGSURFACE_TYPE type, float* value);
// The shortest-arc rotation turning from onto to (both normalised first);
// opposite directions give a half turn about an axis perpendicular to from.
D3DXQUATERNION RotationArc(D3DXVECTOR3 from, D3DXVECTOR3 to);
// out = the rotations of a and b slerped by t, translation lerped by t (t is
// not clamped; scale is dropped). out may be a or b.
void MatrixToMatrixSlerp(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b, float t);
// Rows one to three = x, y, z (fourth column 0), row four (0, 0, 0, 1).
void InitializeMatrix(D3DXMATRIX* out, const D3DXVECTOR3* x, const D3DXVECTOR3* y,
                      const D3DXVECTOR3* z);
// The yaw in y and pitch in x of a matrix; z = 0.
D3DXVECTOR3* eulerFromMatrix(const D3DXMATRIX* m, D3DXVECTOR3* out);
// Rows 0 to 2 from r0, r1, r2 (fourth element 0), row 3 = (0, 0, 0, 1).
D3DXMATRIX* InitializeMatrix2(D3DXMATRIX* m, const D3DXVECTOR3* r0, const D3DXVECTOR3* r1,
                              const D3DXVECTOR3* r2);

}  // namespace Windows
