// The factory's builders of the glowing effects: particle systems, oriented
// sprites and light sources by class code, and the hand-built direct-fire
// beam (type 5) and light maps (types 36 and 118).
#pragma once

namespace Windows {

class enTableEffectsFactory;

// Registers the builders with the factory.
void registerGlowEffectBuilders(enTableEffectsFactory& factory);

}  // namespace Windows
