// Geometry effects made by the effects factory from their descriptions
// (static meshes, rings, frame-animated meshes, step emitters), and the
// geometry services the scene reaches through its hooks: the bounding boxes'
// wire boxes and the 3D view's shape builders.
#pragma once

#include <cstdint>

#include "scene/node/effectdescription.h"
#include "scene/node/effectparameters.h"

namespace Windows {

class enEffect;
class enTransform;

// Geometry kinds of descriptions built here.
constexpr int32_t kGeometryKindUnitModel = 2;
constexpr int32_t kGeometryKindFrameMesh = 4;
constexpr int32_t kGeometryKindStaticMesh = 5;
constexpr int32_t kGeometryKindAnchor = 6;
constexpr int32_t kGeometryKindStepEmitter = 8;

// The effect of a geometry description (one reference, the caller's): a unit
// model (kind 2), frame-animated mesh (4), static mesh or ring (5), anchor
// (6) or step emitter (8); null for another kind or a unit model whose mesh
// is missing (logged). Then material, render type, type, owner, script set,
// placement, first update and child effects; under an owner the node runs a
// copy of the owner's command with the description's creation command type.
// Projectiles get activity type 1, vegetation a random scale in [0.85, 1.15].
// A mesh that cannot be loaded leaves the effect inert (logged). A ring takes
// its radius from the block; without one it has radius 0.
enEffect* buildGeometryEffect(EN_EFFECT_TYPE type, const enEffectsCreationParameters& d,
                              enTransform* owner, enEffectParameters* params);

class enBoxGeometryHooks;
class enGeometryShapes;

// The box geometry hooks and the geometry shape builders behind the scene's
// interfaces; they live as long as the process.
enBoxGeometryHooks* geometryBoxHooks();
enGeometryShapes* geometryShapeBuilders();

}  // namespace Windows
