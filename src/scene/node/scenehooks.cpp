// The installed scene hooks.
#include "scene/node/scenehooks.h"

#include "scene/base/movebasis.h"

namespace Windows {

namespace {
// Keeps the installed hooks pointer, which starts at this inert object and returns to it on null.
enSceneHooks gNoHooks;
enSceneHooks* gHooks = &gNoHooks;
}  // namespace

void enSceneHooks::landBasis(D3DXVECTOR3* side, D3DXVECTOR3* up, D3DXVECTOR3* forward, float fromX,
                             float fromZ, float toX, float toZ, int32_t mode) {
  // Both z values change sign, so 5 to 8 goes in as -5 to -8, with straight up as the normal.
  MoveBasis(side, up, forward, D3DXVECTOR3{0.0f, 1.0f, 0.0f}, fromX, -fromZ, toX, -toZ,
            EN_MOVE_TYPE{mode});
}

enSceneHooks* sceneHooks() {
  return gHooks;
}
void setSceneHooks(enSceneHooks* hooks) {
  gHooks = hooks ? hooks : &gNoHooks;
}

}  // namespace Windows
