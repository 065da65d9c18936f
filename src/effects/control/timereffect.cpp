// The timer effect's clock.
#include "effects/control/timereffect.h"

namespace Windows {

enTimerEffect::enTimerEffect(float period, int32_t repeats, int32_t tag)
    : mPeriod(period), mTag(tag), mRepeats(repeats) {}

uint32_t enTimerEffect::apiUpdate(float dt) {
  mElapsed += dt;
  if (!(mElapsed > mPeriod)) return 0;
  mElapsed -= mPeriod;
  // A timer without a count of repetitions runs on.
  if (mRepeats > 0 && --mRepeats == 0) return kDeadResult;
  return 0;
}

}  // namespace Windows
