// The timer effect: counts periods of its own clock and ends after a number
// of them. It is not drawn and does not run the node's own update.
#pragma once

#include <cstdint>

#include "scene/node/effect.h"

namespace Windows {

class enTimerEffect : public enEffect {
 public:
  // A timer of period seconds ending after repeats periods (0 or less:
  // never), with a tag for whoever added it. Class id stays the node's.
  enTimerEffect() = default;
  enTimerEffect(float period, int32_t repeats, int32_t tag = 0);

  // Adds dt to the elapsed time; once it exceeds the period (strictly), one
  // period is taken off and one repetition counted. kDeadResult when the
  // last repetition was counted, else 0. One period at most per update.
  uint32_t apiUpdate(float dt) override;
  int apiApplyEffect() override { return 0; }
  int apiRenderEffect() override { return 0; }

  float mElapsed = 0;  // seconds since the last period ended
  float mPeriod = 0;   // seconds
  int32_t mTag = 0;
  int32_t mRepeats = 0;  // periods still to run; 0 or less never ends
};

}  // namespace Windows
