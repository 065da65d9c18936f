// The 3D view's answers to the hooks of the libraries below it.
#include "scene/view/viewhooks.h"

#include "scene/units/meshinstance.h"
#include "scene/view/x3dviewport.h"
#include "scene/world/world.h"

namespace Windows {

void provideViewHooks(SceneHooks& scene) {
  scene.mapCollisionProbe = [](enMeshInstance* model, const D3DXVECTOR3& from,
                               const D3DXVECTOR3& to, D3DXVECTOR3* out) {
    enWorld* world = X3DViewport::World ? X3DViewport::World->getWorld() : nullptr;
    if (!world) return false;
    enTransform* hit = nullptr;
    world->detectCollision(model, &hit, &from, &to, out);
    return hit != nullptr;
  };
}

}  // namespace Windows
