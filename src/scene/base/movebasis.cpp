// The movement frame of a mover.
#include "scene/base/movebasis.h"

namespace Windows {

void MoveBasis(D3DXVECTOR3* side, D3DXVECTOR3* up, D3DXVECTOR3* forward,
               const D3DXVECTOR3& landNormal, float fromU, float fromV, float toU, float toV,
               EN_MOVE_TYPE mode) {
  if (mode == EN_MOVE_LAND)
    *up = landNormal;
  else if (mode == EN_MOVE_UPRIGHT || mode == EN_MOVE_UPRIGHT2)
    *up = D3DXVECTOR3{0.0f, 1.0f, 0.0f};
  // v runs against z. From (0, 0) to (1, 0) with up (0, 1, 0), d is (1, 0, 0), p is (0, 0, 1),
  // forward is (1, 0, 0) and side is (0, 0, -1).
  D3DXVECTOR3 d{toU - fromU, 0.0f, fromV - toV};
  D3DXVec3Normalize(&d, &d);
  D3DXVECTOR3 p{-d.z, 0.0f, d.x};
  D3DXVec3Normalize(&p, &p);
  D3DXVec3Cross(forward, up, &p);
  D3DXVec3Normalize(forward, forward);
  D3DXVec3Cross(side, up, forward);
}

}  // namespace Windows
