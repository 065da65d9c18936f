// The installed scene hooks.
#include "scene/node/scenehooks.h"

#include "scene/map/hmap.h"

namespace Windows {

namespace {
enSceneHooks gNoHooks;
enSceneHooks* gHooks = &gNoHooks;
}  // namespace

void enSceneHooks::landBasis(D3DXVECTOR3* side, D3DXVECTOR3* up, D3DXVECTOR3* forward, float fromX,
                             float fromZ, float toX, float toZ, int32_t mode) {
  const enHMap flat;
  flat.GetBasis(side, up, forward, fromX, -fromZ, toX, -toZ, EN_MOVE_TYPE{mode});
}

enSceneHooks* sceneHooks() { return gHooks; }
void setSceneHooks(enSceneHooks* hooks) { gHooks = hooks ? hooks : &gNoHooks; }

}  // namespace Windows
