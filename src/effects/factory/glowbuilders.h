// The factory's builders of the glowing effects: particle systems, oriented
// sprites and light sources by class code, and the hand-built direct-fire
// beam (type 5) and light maps (types 36 and 118). Each returns the new
// effect with one reference, hung on owner (when given), or null.
#pragma once

#include "scene/node/effectsfactory.h"

namespace Windows {

class enEffect;
class enTransform;

// Null while particle systems are switched off ("PSCap" 0); the first short
// update (bursts) runs when there is an owner.
enEffect* buildParticleSystem(enEffectsFactory& factory, EN_EFFECT_TYPE type,
                              const enEffectsCreationParameters& d, enTransform* owner);
enEffect* buildOrientedSprite(enEffectsFactory& factory, EN_EFFECT_TYPE type,
                              const enEffectsCreationParameters& d, enTransform* owner,
                              enEffectParameters* params);
// Also adds its ground spot (type 361) and enters the view's light list.
enEffect* buildLightSource(const enEffectsCreationParameters& d, EN_EFFECT_TYPE type,
                           enTransform* owner);
// "Laser_Beam.dds" aimed at the owner's command target; script set 24.
enEffect* buildDirectFireBeam(enTransform* owner);
// Types 36 and 118.
enEffect* buildLightMap(EN_EFFECT_TYPE type, enTransform* owner);

}  // namespace Windows
