// Small builders the table's fillers share: curves, tracks and names.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "scene/node/effectdescription.h"

namespace Windows::tablebuild {

// A curve of the given keys (at most ten).
enInterpolator makeCurve(std::initializer_list<enTimedBehaviorKey> keys, int32_t absolute,
                         int32_t restoreTransform = 0);
enInterpolator makeCurve(const std::vector<enTimedBehaviorKey>& keys, int32_t absolute,
                         int32_t restoreTransform = 0);
// Writes keys into a ten-key track and zeroes the rest.
void setTrack(enTimedBehaviorKey (&track)[enParticleSubEmitter::kTrackKeys],
              std::initializer_list<enTimedBehaviorKey> keys);
// Copies a zero-terminated name into a sub-emitter (cut to fit).
void setTextureName(enParticleSubEmitter& s, const char* name);

}  // namespace Windows::tablebuild
