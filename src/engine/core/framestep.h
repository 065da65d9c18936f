// The scaled frame time by which the scene and the effects advance.
#pragma once

namespace Windows {

// The last frame's duration times enTimer::TimeScale, at most the engine
// timer's step limit (0.2 s without a timer).
float scaledFrameTime();

}  // namespace Windows
