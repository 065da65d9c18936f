// The simple effects container: one ground effect per listed position.
#include "effects/control/container.h"

#include "effects/common/creation.h"
#include "scene/node/scenehooks.h"

namespace Windows {

// Rebuilds the container's ground effects from a list of positions, clearing the old ones first so
// that repeated calls do not pile up, and enters the node into the frame without geometry.
void enSimpleEffectsContainer::Initialize(const std::list<enSimpleEffectsContainerData>* list) {
  removeAllEffects();
  if (!list) return;
  enSceneHooks* hooks = sceneHooks();
  for (const enSimpleEffectsContainerData& entry : *list) {
    enEffectParameters params;
    const float x = entry.position.x;
    const float z = entry.position.z;
    // The entry's own height is ignored: a land level of 12.5 gives a y of 17.5.
    params.position = D3DXVECTOR3(x, hooks->landLevel(x, z) + kContainerHeightAboveLand, z);
    apiAddEffect(EN_EFFECT_TYPE{kContainerGroundEffectType}, &params);
  }
}

int enSimpleEffectsContainer::apiRenderEffect() {
  return addEmptyShadingGroup(*this);
}

}  // namespace Windows
