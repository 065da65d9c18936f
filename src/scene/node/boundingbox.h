// An axis-aligned box kept as a scene node, so that a local box moves with
// the node it measures: corners, named points, culling, ray and point tests,
// and a geometry that shows the box for debugging.
#pragma once

#include "scene/node/transform.h"

namespace Windows {

// Named points of a box (the values descriptions and callers store): 0 the
// origin, 1-8 corners 0-7, 9-14 face centres, 15 the middle, 16 a point the
// factory resolves itself, 17-20 ray hits, 21-24 ground points, 25 a random
// ground point.
enum EN_LOCALPOSITION_TYPE : int32_t {
  ENLOCALPOS_ORIGIN = 0,
  ENLOCALPOS_BBOX_TOP = 9,
  ENLOCALPOS_BBOX_MIDDLE = 15,
  ENLOCALPOS_PARAMETERS = 16,
  ENLOCALPOS_RANDOM_GROUND = 25,
};

// Which screen point getProjectionPoint gives; every value gives the same.
enum EN_PROJECTIONPOINT_TYPE : int32_t {
  ENPROJPOINT_TOP = 0,
};

// What a box needs of the geometry effects, provided by the effects library
// (SceneHooks::boxGeometry); without one a box shows nothing and no mesh is
// hit.
class enBoxGeometryHooks {
 public:
  virtual ~enBoxGeometryHooks() = default;
  // A new geometry effect shaped as the box (one reference), or null.
  virtual enTransform* createBoxGeometry(const D3DXVECTOR3& minimum, const D3DXVECTOR3& maximum) {
    return nullptr;
  }
  // Resizes a geometry that createBoxGeometry made.
  virtual void changeBox(enTransform* geometry, const D3DXVECTOR3& minimum,
                         const D3DXVECTOR3& maximum) {}
  // Draws it (its apiRenderEffect).
  virtual int renderBoxGeometry(enTransform* geometry) { return 0; }
  // The hit of the segment from a to b (the geometry's coordinates) on a
  // geometry effect's static mesh, written to out; 0 when none.
  virtual int staticMeshIntersection(enTransform* geometry, D3DXVECTOR3* out, const D3DXVECTOR3& a,
                                     const D3DXVECTOR3& b) {
    return 0;
  }
};

// The geometry hooks the installed record finds; never null (inert ones
// without any).
enBoxGeometryHooks* boxGeometryHooks();

class enBoundingBox : public enTransform {
 public:
  // Class id 11, all values 0, no debug geometry, no owner.
  enBoundingBox();
  // Releases the debug geometry.
  ~enBoundingBox() override;

  // Sets both corners, then updateCentre.
  void setCorners(const D3DXVECTOR3& minimum, const D3DXVECTOR3& maximum);
  // The corner update rule: centre = (minimum + maximum) / 2, radius =
  // |maximum - centre|, and a shown box resizes its debug geometry.
  void updateCentre();
  // Corner k (0 to 7: top face 0-3 from (max x, max z) round, bottom face 4-7
  // below them); for k above 7 out is left unchanged. Returns out.
  D3DXVECTOR3* getPoint(D3DXVECTOR3* out, unsigned long k) const;

  // 1 when the box may be seen by the current camera: exact 0 tests the
  // centre against the side planes only; exact 1 also needs a corner, an edge
  // or a corner ray of the view. Without a camera every box is visible.
  int IsVisible(int exact);
  // This = the box enclosing a and b (in the owner's space when it has one).
  void mergeBoxes(enBoundingBox* a, enBoundingBox* b);
  // This (a world box) = the world box of a local box; a local box under 0.1
  // in radius gives the single point of its corner 0.
  void buildWorldBoxFromLocalBox(enBoundingBox* local);
  // Grows this world box by another's corners.
  void uniteWithWorldBox(enBoundingBox* other);
  // The screen point above the box: mean x, top y, mean depth. Returns out.
  D3DXVECTOR3* getProjectionPoint(D3DXVECTOR3* out, EN_PROJECTIONPOINT_TYPE type);
  // A named point in box coordinates; from (a world point) is read by types
  // 17 to 20 only. An unknown type, or a ray that misses, leaves out as it
  // was (with an assertion line for the type). Returns out.
  D3DXVECTOR3* getPositionByLocalPositionTypeLocal(D3DXVECTOR3* out, EN_LOCALPOSITION_TYPE type,
                                                   const D3DXVECTOR3* from);
  // The same point in world and in camera coordinates.
  D3DXVECTOR3* getPositionByLocalPositionTypeWorld(D3DXVECTOR3* out, EN_LOCALPOSITION_TYPE type,
                                                   const D3DXVECTOR3* from);
  D3DXVECTOR3* getPositionByLocalPositionTypeCameraSpace(D3DXVECTOR3* out,
                                                         EN_LOCALPOSITION_TYPE type,
                                                         const D3DXVECTOR3* from);
  // 1 when the ray from start through the point through meets the sphere.
  int IsSphereIntersected(const D3DXVECTOR3* start, const D3DXVECTOR3* through);
  // 1 and the face where the ray from start toward toward enters the box
  // (leaves it, from inside), in box or world coordinates; 0 and out
  // unchanged when it misses.
  int getBBoxIntersectionPointLocal(D3DXVECTOR3* out, const D3DXVECTOR3* start,
                                    const D3DXVECTOR3* toward);
  int getBBoxIntersectionPointWorld(D3DXVECTOR3* out, const D3DXVECTOR3* start,
                                    const D3DXVECTOR3* toward);
  // 1 and the hit of the segment on the mesh of the box's owner (a unit model
  // or a geometry effect); 0 for any other owner or none.
  int getPolygonIntersectionPointLocal(D3DXVECTOR3* out, const D3DXVECTOR3* start,
                                       const D3DXVECTOR3* toward);
  int getPolygonIntersectionPointWorld(D3DXVECTOR3* out, const D3DXVECTOR3* start,
                                       const D3DXVECTOR3* toward);
  // Tests on a world point: a cube of half-edge radius round the centre
  // (strict), the box strictly, and the box's x and z inclusively.
  int IsPointInside_Sphere(const D3DXVECTOR3* p);
  int IsPointInside_Box(const D3DXVECTOR3* p);
  int IsPointInside_BoxXZ(const D3DXVECTOR3* p);
  // Makes or resizes the debug geometry, which hangs on the box.
  void makeVisuable();
  // Draws the debug geometry; 0 without one.
  int apiRenderEffect();

  D3DXVECTOR3 Minimum;
  D3DXVECTOR3 Maximum;
  D3DXVECTOR3 Centre;
  float Radius = 0;
  enTransform* DebugGeometry = nullptr;  // a geometry effect; one reference

 private:
  // The local point of a type; false when out was left alone.
  bool localPoint(D3DXVECTOR3* out, EN_LOCALPOSITION_TYPE type, const D3DXVECTOR3* from);
  D3DXVECTOR3 worldPoint(const D3DXVECTOR3& local);
};

// The segment p to q against the triangle a, b, c: 1 hit (out the point),
// 0 none, -1 degenerate triangle, 2 the segment lies in the triangle's plane.
// out gets the plane point whenever the segment reaches the plane, also when
// the point lies outside the triangle.
int intersect_RayTriangle3(const D3DXVECTOR3* p, const D3DXVECTOR3* q, const D3DXVECTOR3* a,
                           const D3DXVECTOR3* b, const D3DXVECTOR3* c, D3DXVECTOR3* out);

}  // namespace Windows
