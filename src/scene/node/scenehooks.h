// What scene nodes ask of the services built above them: the 3D view's world
// tree, map and cameras, unit models' bones, and the engine's switches. Each
// service installs its part; every call has an inert default (no world, no
// map, no camera, no bones), so nodes run without them.
#pragma once

#include <list>
#include <vector>

#include "dx8/core/d3dx8math.h"
#include "scene/node/effectparameters.h"

namespace Windows {

class enTransform;
class enEffect;
class enShadingGroup;
class enWorldPatch;

// What box tests read of the engine's current camera.
struct enCameraView {
  D3DXPLANE sides[4];      // side planes; positive distance lies outside
  D3DXVECTOR3 eye;         // world position
  D3DXVECTOR3 corners[4];  // unit directions through the viewport corners, in order round it
  float width = 0;         // viewport in pixels
  float height = 0;
};

class enSceneHooks {
 public:
  virtual ~enSceneHooks() = default;

  // --- The engine.
  // The bounding-box switch (on from the engine's construction).
  virtual bool boundingBoxesOn() { return true; }

  // --- The renderer: queues a group (queue 0: draw only its child effects).
  virtual int addShadingGroup(enShadingGroup* group, int queue, int renderEffects) { return 0; }

  // --- The 3D view's world tree. False when there is no view or world.
  // Removes every effect of type (0: any) whose Parent is parent (their
  // death flag is set).
  virtual bool removeEffectsOfParent(enTransform* parent, EN_EFFECT_TYPE type) { return false; }
  // Whether a world point lies in a patch's area (x and z).
  virtual bool isInsidePatch(enWorldPatch* patch, const D3DXVECTOR3& p) { return true; }
  // Takes node out of its patch.
  virtual void removeTransform(enTransform* node) {}
  // Feeds node to the tree from the root; false when no patch takes it, in
  // which case the caller adds it as an outer object.
  virtual bool feedTree(enTransform* node) { return false; }
  virtual void addOuterObject(enTransform* node) {}
  // The first node of the tree whose Parent is parent and whose type is type.
  virtual enEffect* findEffectOfParent(enTransform* parent, EN_EFFECT_TYPE type) { return nullptr; }
  // The nodes of a class within distance of a point.
  virtual void findEffectsByClassIDAndMaxDistance(EN_CLASS_ID id, const D3DXVECTOR3& at,
                                                  float distance, std::vector<enTransform*>* out) {}
  // --- Lights. The current map's list of light maps (entries not owned);
  // null without a map. Light sources register in scene/world/lightsources.h.
  virtual std::list<enTransform*>* lightMaps() { return nullptr; }

  // --- The map.
  virtual float fallLevel(float x, float z) { return 0.0f; }
  virtual D3DXVECTOR3 landNormal(float x, float z) { return {0, 1, 0}; }
  virtual float landGeometryLevel(float x, float z) { return 0.0f; }
  virtual float mapWaterLevel() { return 0.0f; }
  // The land level (the sea level over water); 0 without a map.
  virtual float landLevel(float x, float z) { return 0.0f; }
  // The land's extent along x and along -z; false without a map.
  virtual bool landExtent(float* x, float* z) { return false; }
  // One land patch's width along x and depth along -z; false without a map.
  virtual bool landPatchSize(float* width, float* depth) { return false; }
  // The map's movement frame from (fromX, fromZ) towards (toX, toZ) with
  // the up vector of move type mode (enMap::GetBasis; up is left as given
  // for another mode); without a map the frame on flat land.
  virtual void landBasis(D3DXVECTOR3* side, D3DXVECTOR3* up, D3DXVECTOR3* forward, float fromX,
                         float fromZ, float toX, float toZ, int32_t mode);

  // --- Cameras.
  // The current camera's view for box tests; false without a camera.
  virtual bool currentCameraView(enCameraView* out) { return false; }
  // The engine's active camera, a scene node; null without one.
  virtual enTransform* activeCamera() { return nullptr; }
  virtual void viewMatrix(D3DXMATRIX* out) { D3DXMatrixIdentity(out); }
  virtual void projectionMatrix(D3DXMATRIX* out) { D3DXMatrixIdentity(out); }
  // The land-region camera takes the region as its frustum and gives its
  // view and projection matrices.
  virtual void landRegionCamera(unsigned long x, unsigned long y, D3DXMATRIX* view,
                                D3DXMATRIX* projection) {
    D3DXMatrixIdentity(view);
    D3DXMatrixIdentity(projection);
  }
  virtual void shakeCamera(float strength, float duration) {}
  virtual void bindToBullet(enTransform* camera, enEffect* bullet) {}

  // --- Unit models.
  // A model's free fire spot, its bone of a kind and index, and the world
  // positions of its contact bones (at most four; returns their count).
  virtual enTransform* findFreeFireSpot(enTransform* model) { return nullptr; }
  virtual enTransform* getBone(enTransform* model, int kind, int index) { return nullptr; }
  virtual int contactPoints(enTransform* model, D3DXVECTOR3 out[4]) { return 0; }
  // The hit of the segment from a to b (model coordinates) on a unit model's
  // mesh in its current pose, written to out; 0 when none.
  virtual int modelIntersection(enTransform* model, D3DXVECTOR3* out, const D3DXVECTOR3& a,
                                const D3DXVECTOR3& b) {
    return 0;
  }
  // A bone's pose matrix in its model (false when the model has no such bone).
  virtual bool bonePose(enTransform* model, unsigned index, D3DXMATRIX* out) { return false; }

  // --- The 3D game view.
  virtual bool viewCentring() { return false; }
  virtual void setFollowedNodes(enTransform* first, enTransform* second) {}
  virtual bool hasDemoPlayer() { return false; }
};

// The installed hooks; never null (the inert defaults without any).
enSceneHooks* sceneHooks();
// Installs hooks (null restores the defaults). The caller keeps ownership.
void setSceneHooks(enSceneHooks* hooks);

}  // namespace Windows
