// The animation state a scene node carries and a mesh's animation player
// reads and advances: five fields in this order.
#pragma once

#include <cstdint>

namespace Windows {

struct enAnimationState {
  int32_t CurrentAnimation = 0;           // animation id being played, 0 none
  int32_t DefaultAnimation = 0;           // played when the queue runs dry
  float AnimationTime = 0;                // play time advanced each frame
  int32_t AnimationRepeats = 0x0FFFFFFF;  // runs left; the large counts mean until replaced
  float CurrentFrame = 0;                 // the frame the mesh last wrote
};

}  // namespace Windows
