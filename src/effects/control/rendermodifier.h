// The render-state modifier: a list of render states and texture-stage
// states that it sets on the device when applied, through the device
// wrapper's cache (a state already holding the value is counted, not set).
#pragma once

#include <cstdint>

#include "scene/node/effect.h"

namespace Windows {

class enDevice;

class enRenderModifierEffect : public enEffect {
 public:
  static constexpr uint32_t kMaxStates = 20;
  static constexpr uint32_t kMaxStages = 8;

  struct State {
    uint32_t type = 0;
    uint32_t value = 0;
  };
  struct Stage {
    State states[kMaxStates];
    uint32_t count = 0;
  };

  // Appends a render state; false (nothing kept) when the list is full.
  bool addRenderState(uint32_t type, uint32_t value);
  // Appends a texture-stage state to stage's list (the stage count is left
  // as it is); false for a stage outside 0..7 or a full list.
  bool addStageState(uint32_t stage, uint32_t type, uint32_t value);

  // Sets the states on the engine's device (nothing without one); 0.
  int apiApplyEffect() override;
  int apiRenderEffect() override { return 0; }
  // The states in order onto device: the render states, then for each of
  // the first mStageCount stages its texture-stage states. Counts beyond
  // the arrays are read as the array sizes.
  void applyStates(enDevice& device) const;

  State mRenderStates[kMaxStates];
  uint32_t mRenderStateCount = 0;
  Stage mStages[kMaxStages];
  uint32_t mStageCount = 0;  // stages applied
};

}  // namespace Windows
