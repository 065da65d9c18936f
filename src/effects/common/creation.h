// Steps of effect creation that every class's builder takes.
#pragma once

#include "scene/node/effect.h"
#include "scene/node/effectdescription.h"

namespace Windows {

// Adds the description's additional effects to e, in their order.
inline void addChildEffects(enEffect* e, const enEffectsCreationParameters& d) {
  for (const AdditionalEffectsInfo_tag& extra : d.additionalEffects) {
    enEffectParameters params = extra.params;
    e->apiAddEffect(extra.type, &params);
  }
}

// The effect's local position from its description's offset and point type
// (type 16 takes the block's position, nothing without a block).
void placeByLocalPositionType(enEffect* e, const enEffectsCreationParameters& d,
                              const enEffectParameters* params);

// Hands the node's shading group to the renderer without geometry, so the
// node takes part in the frame (its children are drawn) but draws nothing.
// Returns 0.
int addEmptyShadingGroup(enTransform& node);

}  // namespace Windows
