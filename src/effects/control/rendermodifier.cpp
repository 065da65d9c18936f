// The render-state modifier's lists and their application to the device.
#include "effects/control/rendermodifier.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/device/device.h"

namespace Windows {

// Collects render states and texture-stage states in fixed arrays and plays them onto a device in
// the order they were added. Adding only records a state; applying the effect finds the engine's
// device and sends the lists. Stage lists take effect only as far as mStageCount reaches, and
// adding to a stage does not raise that count.
bool enRenderModifierEffect::addRenderState(uint32_t type, uint32_t value) {
  if (mRenderStateCount >= kMaxStates) return false;
  mRenderStates[mRenderStateCount++] = {type, value};
  return true;
}

bool enRenderModifierEffect::addStageState(uint32_t stage, uint32_t type, uint32_t value) {
  if (stage >= kMaxStages) return false;
  Stage& s = mStages[stage];
  if (s.count >= kMaxStates) return false;
  s.states[s.count++] = {type, value};
  return true;
}

int enRenderModifierEffect::apiApplyEffect() {
  enEngine* engine = enEngine::theEngine;
  if (engine && engine->mDevice) applyStates(*engine->mDevice);
  return 0;
}

void enRenderModifierEffect::applyStates(enDevice& device) const {
  // The counts are public fields, so they are limited here again before they index the arrays.
  const uint32_t states = std::min(mRenderStateCount, kMaxStates);
  for (uint32_t i = 0; i < states; ++i)
    device.apiSetRenderState(mRenderStates[i].type, mRenderStates[i].value);
  const uint32_t stages = std::min(mStageCount, kMaxStages);
  // An mStageCount of 2 applies stages 0 and 1; a stage with an empty list sets nothing.
  for (uint32_t stage = 0; stage < stages; ++stage) {
    const Stage& s = mStages[stage];
    const uint32_t count = std::min(s.count, kMaxStates);
    for (uint32_t i = 0; i < count; ++i)
      device.apiSetTextureStageState(stage, s.states[i].type, s.states[i].value);
  }
}

}  // namespace Windows
