// The factory's creation of trajectory effects (class code 5).
#pragma once

#include "scene/node/effectdescription.h"
#include "scene/node/effectparameters.h"

namespace Windows {

class enEffect;
class enTransform;

// A trajectory effect (one reference, the caller's) from description d for
// owner: set up with matrix (may be null), the position, target and paths
// of owner's current command and the block's speed, step and acceleration;
// its type set, the description's curves (at time 0) and child effects
// added. A null block reads as all zero; without an owner the effect hangs
// on nothing and ends on its first update.
enEffect* CreateTrajectoryEffect(EN_EFFECT_TYPE type, const enEffectsCreationParameters& d,
                                 enTransform* owner, const enEffectParameters* params,
                                 const D3DXMATRIX* matrix);

}  // namespace Windows
