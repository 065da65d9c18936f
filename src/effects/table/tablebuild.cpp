// Small builders the table's fillers share.
#include "effects/table/tablebuild.h"

#include <cstring>

namespace Windows::tablebuild {

namespace {

// Copies key lists into the fixed-size key arrays of interpolators and sub-emitter tracks. Each
// public overload reduces its container to a pointer and a count and hands them to one shared
// helper, so both container types are cut alike. Keys past the array's capacity are dropped
// silently, and a count of 0 means the pointer is not read.
enInterpolator curveOf(const enTimedBehaviorKey* keys, size_t count, int32_t absolute,
                       int32_t restoreTransform) {
  enInterpolator c;
  uint32_t n = 0;
  for (; n < count && n < enInterpolator::kMaxKeys; ++n) c.mKeys[n] = {keys[n].time, keys[n].value};
  c.mKeyCount = n;
  c.mAbsolute = absolute;
  c.mReplayPlacement = restoreTransform;
  return c;
}

void trackOf(enTimedBehaviorKey (&track)[enParticleSubEmitter::kTrackKeys],
             const enTimedBehaviorKey* keys, size_t count) {
  uint32_t n = 0;
  for (; n < count && n < enParticleSubEmitter::kTrackKeys; ++n) track[n] = keys[n];
  // The slots left over are cleared so that keys of an earlier call do not survive; three keys
  // leave index 3 onwards zeroed.
  for (; n < enParticleSubEmitter::kTrackKeys; ++n) track[n] = {};
}

}  // namespace

enInterpolator makeCurve(std::initializer_list<enTimedBehaviorKey> keys, int32_t absolute,
                         int32_t restoreTransform) {
  return curveOf(keys.begin(), keys.size(), absolute, restoreTransform);
}

enInterpolator makeCurve(const std::vector<enTimedBehaviorKey>& keys, int32_t absolute,
                         int32_t restoreTransform) {
  return curveOf(keys.data(), keys.size(), absolute, restoreTransform);
}

void setTrack(enTimedBehaviorKey (&track)[enParticleSubEmitter::kTrackKeys],
              std::initializer_list<enTimedBehaviorKey> keys) {
  trackOf(track, keys.begin(), keys.size());
}

void setTrack(enTimedBehaviorKey (&track)[enParticleSubEmitter::kTrackKeys],
              const std::vector<enTimedBehaviorKey>& keys) {
  trackOf(track, keys.data(), keys.size());
}

void setTextureName(enParticleSubEmitter& s, const char* name) {
  std::strncpy(s.textureName, name, sizeof s.textureName - 1);
  // strncpy writes no terminator when the name fills its limit.
  s.textureName[sizeof s.textureName - 1] = '\0';
}

}  // namespace Windows::tablebuild
