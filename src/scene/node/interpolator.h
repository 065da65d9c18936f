// A value interpolator: makes one float member of a scene node follow a
// looping piecewise-linear curve, and puts the member back when destroyed.
#pragma once

#include <cstdint>

#include "dx8/core/d3dx8math.h"

namespace Windows {

class enTransform;

class enInterpolator {
 public:
  static constexpr uint32_t kMaxKeys = 10;
  struct Key {
    float time = 0;
    float value = 0;
  };

  enInterpolator() = default;
  enInterpolator(const enInterpolator&) = default;
  enInterpolator& operator=(const enInterpolator&) = default;

  // Advances the clock by dt and writes the curve's value; returns 0.
  virtual int apiUpdate(float dt);
  // Writes the base value back into the driven member (when there is one).
  virtual ~enInterpolator();

  // Binds a copy of a curve: clock = startTime, base value = *target (0 when
  // target is null), and the node's local matrix when placement replays.
  void Instantiate(float startTime, float* target, enTransform* node);

  // Whether the curve can run: 2 to 10 keys and a last key time above 0.
  bool isValidCurve() const;

  float mBaseValue = 0;
  float* mTarget = nullptr;        // null in a curve that is not instantiated
  int32_t mAbsolute = 0;           // non-zero: values as they are; 0: factors of the base
  int32_t mModeWords[2] = {2, 2};  // copied with the curve; nothing reads them
  Key mKeys[kMaxKeys];
  uint32_t mKeyCount = 0;
  enTransform* mNode = nullptr;  // not referenced
  float mTime = 0;
  int32_t mReplayPlacement = 0;
  D3DXMATRIX mStartPlacement{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

}  // namespace Windows
