// The scaled frame time over the engine's timer.
#include "engine/core/framestep.h"

#include <algorithm>

#include "engine/core/timer.h"
#include "engine/resource/resource.h"

namespace Windows {

float scaledFrameTime() {
  const enTimer* timer = engineTimer();
  const float limit = timer ? timer->mStepLimit : 0.2f;
  return std::min(enTimer::m_lastFrameDelta * enTimer::TimeScale, limit);
}

}  // namespace Windows
