// The builder of unit models: descriptions of geometry kind 2 become an
// enMeshInstance over the description's skinned mesh.
#pragma once

#include <cstdint>

namespace Windows {

class enTableEffectsFactory;

// Geometry kind used by unit models and their shadows.
constexpr int32_t kGeometryKindUnitModel = 2;

// Registers the builder for the geometry class; other geometry kinds build
// nothing here.
void registerUnitModelBuilder(enTableEffectsFactory& factory);

}  // namespace Windows
