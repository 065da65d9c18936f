// Steps of effect creation that every class's builder takes: placement by
// the description's local-position type, the material of all shading groups,
// the first short update, the child effects and an empty shading group.
#pragma once

#include "scene/node/effect.h"
#include "scene/node/effectdescription.h"

namespace Windows {

// The first update of an effect made under an owner, in seconds.
constexpr float kFirstUpdateTime = 0.0001f;

// Adds the description's additional effects to e, in their order.
inline void addChildEffects(enEffect* e, const enEffectsCreationParameters& d) {
  for (const AdditionalEffectsInfo_tag& extra : d.additionalEffects) {
    enEffectParameters params = extra.params;
    e->apiAddEffect(extra.type, &params);
  }
}

// Ages e by the first short update when it was made under an owner.
inline void firstUpdate(enEffect* e, const enTransform* owner) {
  if (owner) e->apiUpdate(kFirstUpdateTime);
}

// Sets e's local position from d's offset and local-position type: type 0
// the offset; 16 the block's position (unchanged without a block); 20 the
// point of the transform owner's command target's box seen from the owner;
// any other the point of the owner's own box; each plus the offset, (0, 0, 0)
// for the point without an owner or box.
void placeByLocalPositionType(enEffect* e, const enEffectsCreationParameters& d,
                              const enEffectParameters* params);

// Hands the node's shading group to the renderer without geometry, so the
// node takes part in the frame (its children are drawn) but draws nothing.
// Returns 0.
int addEmptyShadingGroup(enTransform& node);

}  // namespace Windows
