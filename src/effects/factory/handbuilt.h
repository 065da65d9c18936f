// The effect types that the factory builds by hand, whatever their
// descriptions say: the render modifier (1), the beam (5), the timers (11,
// 18), the light maps (36, 118), the turning and described trajectories
// (40, 41, 56, 57, 64, 65, 385), the labels (75, 78, 228) and the air-unit
// icons (126, 224).
#pragma once

namespace Windows {

class enTableEffectsFactory;

// Registers the builder of every hand-built type with the factory.
void registerHandBuiltTypes(enTableEffectsFactory& factory);

}  // namespace Windows
