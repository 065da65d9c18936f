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

}  // namespace Windows
