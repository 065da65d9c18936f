// Small builders the table's fillers share: curves, tracks and names.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "scene/node/effectdescription.h"

namespace Windows::tablebuild {

// Plain row fields of the data tables.
struct Vec3 {
  float x = 0, y = 0, z = 0;
};
struct Color {
  float r = 0, g = 0, b = 0, a = 0;
};

inline D3DXVECTOR3 vec(const Vec3& v) {
  return D3DXVECTOR3(v.x, v.y, v.z);
}

// A curve of the given keys (at most ten).
enInterpolator makeCurve(std::initializer_list<enTimedBehaviorKey> keys, int32_t absolute,
                         int32_t restoreTransform = 0);
enInterpolator makeCurve(const std::vector<enTimedBehaviorKey>& keys, int32_t absolute,
                         int32_t restoreTransform = 0);
// Writes keys into a ten-key track and zeroes the rest.
void setTrack(enTimedBehaviorKey (&track)[enParticleSubEmitter::kTrackKeys],
              std::initializer_list<enTimedBehaviorKey> keys);
void setTrack(enTimedBehaviorKey (&track)[enParticleSubEmitter::kTrackKeys],
              const std::vector<enTimedBehaviorKey>& keys);
// Copies a zero-terminated name into a sub-emitter (cut to fit).
void setTextureName(enParticleSubEmitter& s, const char* name);

}  // namespace Windows::tablebuild
