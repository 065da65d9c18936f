// Value interpolators and the node's list of them.
#include <cmath>

#include "platform/base/logging.h"
#include "scene/node/interpolator.h"
#include "scene/node/transform.h"

namespace Windows {

// Drives a node's float member along a looping curve. AddInterpolatorInstance stores a copy and
// binds it to the member, whose current value becomes the base. Each apiUpdate then overwrites the
// member, and destruction restores the base.
bool enInterpolator::isValidCurve() const {
  return mKeyCount >= 2 && mKeyCount <= kMaxKeys && mKeys[mKeyCount - 1].time > 0;
}

void enInterpolator::Instantiate(float startTime, float* target, enTransform* node) {
  mTime = startTime;
  mNode = node;
  mTarget = target;
  mBaseValue = target ? *target : 0.0f;
  if (mReplayPlacement && node) node->getMemberLocalTransform(&mStartPlacement);
}

enInterpolator::~enInterpolator() {
  if (mTarget) *mTarget = mBaseValue;
}

int enInterpolator::apiUpdate(float dt) {
  if (!isValidCurve()) return 0;
  const float period = mKeys[mKeyCount - 1].time;
  // A change in whole loops marks a wrap: with period 2, time 1.9 and dt 0.2 the count goes from 0
  // to 1 and the phase is 0.1.
  const float loopsBefore = std::trunc(mTime / period);
  mTime += dt;
  const float loopsAfter = std::trunc(mTime / period);
  const float phase = mTime - loopsAfter * period;
  if (loopsAfter != loopsBefore && mReplayPlacement && mNode) {
    mNode->apiAddEffect(EN_EFFECT_TYPE{164}, nullptr);
    // The saved matrix is local, so it goes in before type 15 detaches the node at its world
    // placement.
    mNode->setLocalTransform(&mStartPlacement);
    mNode->apiAddEffect(EN_EFFECT_TYPE{15}, nullptr);
  }
  uint32_t i = 0;
  if (phase > mKeys[1].time) {
    while (i + 2 < mKeyCount && mKeys[i + 1].time < phase) ++i;
  }
  const Key& a = mKeys[i];
  const Key& b = mKeys[i + 1];
  const float span = b.time - a.time;
  // Keys (0, 1) and (2, 3) at phase 0.5 give 1.5, written as 6 for base 4 unless mAbsolute is set.
  // A zero span takes the later key instead of dividing by zero.
  const float value = span > 0 ? a.value + (phase - a.time) / span * (b.value - a.value) : b.value;
  if (mTarget) *mTarget = mAbsolute ? value : value * mBaseValue;
  return 0;
}

int enTransform::AddInterpolatorInstance(enInterpolator* curve, unsigned long member,
                                         float startTime) {
  // A curve that cannot run (fewer than two keys, no period) is refused.
  QN_ASSERT(curve && curve->isValidCurve());
  if (!curve || !curve->isValidCurve()) return 0;
  Interpolators.emplace_back(*curve);
  Interpolators.back().mTarget = nullptr;
  Interpolators.back().Instantiate(startTime, interpolatedMember(member), this);
  return 0;
}

void enTransform::destroyInterpolators() {
  Interpolators.clear();
}

}  // namespace Windows
