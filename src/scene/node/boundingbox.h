// An axis-aligned box kept as a scene node, so that a local box moves with
// the node it measures: corners, centre, radius and the tests on them.
#pragma once

#include "scene/node/transform.h"

namespace Windows {

// Named points of a box; 15 is its middle.
enum EN_LOCALPOSITION_TYPE : int32_t {
  ENLOCALPOS_BBOX_MIDDLE = 15,
};

class enBoundingBox : public enTransform {
 public:
  enBoundingBox();

  // Sets both corners, then the centre and radius.
  void setCorners(const D3DXVECTOR3& minimum, const D3DXVECTOR3& maximum);
  // Centre = (minimum + maximum) / 2, radius = |maximum - centre|.
  void updateCentre();
  // Corner i (0..7): bit 0 picks max x, bit 1 max y, bit 2 max z.
  D3DXVECTOR3* getPoint(D3DXVECTOR3* out, unsigned long i) const;

  // Non-zero when the box lies within the first camera's view (with exact,
  // also by its corners).
  int IsVisible(int exact);
  // This = the world box of local under the local box's world matrix.
  void buildWorldBoxFromLocalBox(enBoundingBox* local);
  // Widens this world box to contain other.
  void uniteWithWorldBox(const enBoundingBox* other);
  // This = the box enclosing a and b.
  void mergeBoxes(const enBoundingBox* a, const enBoundingBox* b);
  // A named point in world space plus offset (may be null); returns out.
  D3DXVECTOR3* getPositionByLocalPositionTypeWorld(D3DXVECTOR3* out, EN_LOCALPOSITION_TYPE t,
                                                   const D3DXVECTOR3* offset);
  int IsPointInside_Box(const D3DXVECTOR3* p) const;
  int IsPointInside_BoxXZ(const D3DXVECTOR3* p) const;
  // Whether the ray from origin along direction meets the box's sphere.
  int IsSphereIntersected(const D3DXVECTOR3* origin, const D3DXVECTOR3* direction) const;
  // Where the ray from start toward a second point enters the box (the face
  // where it leaves when it starts inside), in box coordinates or in world
  // space; 0 on a miss, out unchanged.
  int getBBoxIntersectionPointLocal(D3DXVECTOR3* out, const D3DXVECTOR3* start,
                                    const D3DXVECTOR3* toward);
  int getBBoxIntersectionPointWorld(D3DXVECTOR3* out, const D3DXVECTOR3* start,
                                    const D3DXVECTOR3* toward);
  // The hit of the segment on the measured node's mesh (asked of the scene
  // hooks), in box coordinates or in world space; 0 without one.
  int getPolygonIntersectionPointLocal(D3DXVECTOR3* out, const D3DXVECTOR3* start,
                                       const D3DXVECTOR3* toward);
  int getPolygonIntersectionPointWorld(D3DXVECTOR3* out, const D3DXVECTOR3* start,
                                       const D3DXVECTOR3* toward);

  D3DXVECTOR3 Minimum;
  D3DXVECTOR3 Maximum;
  D3DXVECTOR3 Centre;
  float Radius = 0;
  int32_t DisplayFlag = 0;
};

}  // namespace Windows
