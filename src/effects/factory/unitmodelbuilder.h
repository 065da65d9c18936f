// The builder of unit models: descriptions of geometry kind 2 become an
// enMeshInstance over the description's skinned mesh.
#pragma once

#include <cstdint>

#include "scene/node/effectdescription.h"

namespace Windows {

class enEffect;
class enTransform;

// Geometry kind used by unit models and their shadows.
constexpr int32_t kGeometryKindUnitModel = 2;

// A unit model of the description (one reference, the caller's): mesh,
// material, render type, owner, position and additional effects. Null for
// another geometry kind or a mesh that cannot be loaded (logged).
enEffect* buildUnitModel(EN_EFFECT_TYPE type, const enEffectsCreationParameters& d,
                         enTransform* owner);

}  // namespace Windows
