// How a mover's up vector is chosen, and the movement frame it gives.
#pragma once

#include <cstdint>

#include "dx8/core/d3dx8math.h"

namespace Windows {

// How a mover's up vector is chosen: along the land normal, straight up, or
// as the caller gives it (every other value).
enum EN_MOVE_TYPE : int32_t {
  EN_MOVE_LAND = 1,
  EN_MOVE_UPRIGHT = 2,
  EN_MOVE_UPRIGHT2 = 5,
};

// A movement frame from (fromU, fromV) towards (toU, toV): up becomes
// landNormal for EN_MOVE_LAND, (0, 1, 0) for the upright types, and is left
// as given otherwise. Equal points give a zero forward and side.
void MoveBasis(D3DXVECTOR3* side, D3DXVECTOR3* up, D3DXVECTOR3* forward,
               const D3DXVECTOR3& landNormal, float fromU, float fromV, float toU, float toV,
               EN_MOVE_TYPE mode);

}  // namespace Windows
