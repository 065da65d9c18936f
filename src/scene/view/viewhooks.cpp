// The 3D view's answers to the hooks of the libraries below it.
#include "scene/view/viewhooks.h"

#include "scene/map/hmap.h"
#include "scene/units/meshinstance.h"
#include "scene/view/x3dviewport.h"
#include "scene/world/mapscene.h"
#include "scene/world/world.h"

namespace Windows {

namespace {

// Connects the hook records of the engine, rules and scene libraries to the 3D view. The finders
// look the view up at call time, so the records can be filled before a view exists. The engine's
// finders go through X3DViewport::live(), the rules' and the scene's through X3DViewport::World.
enMapScene* liveScene() {
  X3DViewport* view = X3DViewport::live();
  return view ? view->getScene() : nullptr;
}

}  // namespace

void provideViewHooks(EngineHooks& engine, RulesHooks& rules, SceneHooks& scene) {
  engine.renderer = []() -> enRendererHooks* { return X3DViewport::live(); };
  engine.lightSource = []() -> enLightSourceQuery* { return X3DViewport::live(); };
  engine.landLighting = []() -> enLandLightingSource* { return liveScene(); };
  engine.smallMap = []() -> enSmallMapSource* { return liveScene(); };
  engine.view = []() -> enViewSource* { return liveScene(); };
  engine.segmentTriangleTest = [](const D3DXVECTOR3* p0, const D3DXVECTOR3* p1,
                                  const D3DXVECTOR3* v0, const D3DXVECTOR3* v1,
                                  const D3DXVECTOR3* v2, D3DXVECTOR3* out) {
    return enMapScene::anyMade() ? intersect_RayTriangle(p0, p1, v0, v1, v2, out) : 0;
  };

  rules.mapView = []() -> XMapView* { return X3DViewport::World; };

  scene.mapCollisionProbe = [](enMeshInstance* model, const D3DXVECTOR3& from,
                               const D3DXVECTOR3& to, D3DXVECTOR3* out) {
    // A view without a loaded map has no world, so both pointers are tested.
    enWorld* world = X3DViewport::World ? X3DViewport::World->getWorld() : nullptr;
    if (!world) return false;
    enTransform* hit = nullptr;
    world->detectCollision(model, &hit, &from, &to, out);
    // The node found tells a hit, so out counts only when the answer is true.
    return hit != nullptr;
  };
}

}  // namespace Windows
