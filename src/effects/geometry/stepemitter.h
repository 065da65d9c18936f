// The step emitter: a geometry effect whose mesh grows with marks laid on
// the land behind its moving owner (tracks, footprints, explosion marks),
// each mark fading with its age and dropped at the end of its life.
#pragma once

#include <cstdint>
#include <list>
#include <vector>

#include "effects/geometry/geometryeffect.h"
#include "scene/node/effectdescription.h"

namespace Windows {

class enDynamicGeometryEffect : public enGeometryEffect {
 public:
  struct enStepData {
    float age = 0;          // seconds
    uint32_t keyIndex = 0;  // the fade key at or before the age
  };

  static constexpr uint32_t kMaxEmitTimes = 9;  // the tenth slot holds the end mark
  static constexpr float kEmitEndMark = 1e10f;
  // Grid cells are about this long and wide.
  static constexpr float kGridCell = 10.0f;

  // Class id 8, no steps, no fade keys, steps by distance.
  enDynamicGeometryEffect();

  // Call once, after the transform owner is set. Emit times beyond nine are
  // ignored (logged).
  void InitializeAsStepEmitter(const char* skin, float stepLength, float stepSpacing,
                               float stepWidth, const enTimedBehaviorKey* fadeKeys,
                               uint32_t fadeKeyCount, float stepLifeTime, int onAnimation,
                               const float* emitTimes, uint32_t emitTimeCount, int centred);
  // Ages, drops and lays steps; the dead code when the node ended, else 0.
  uint32_t apiUpdate(float dt) override;
  int apiRenderEffect() override;

  // The trail starts again where the effect stands.
  void resetLastFrameMotion();
  // Rows, columns and per-step counts stay as they were.
  void setStepWidth(float width) { StepWidth = width; }
  // The emit times t with from <= t < to.
  uint32_t getNumberOfEmittingPoints(float from, float to) const;

  uint32_t stepCount() const { return static_cast<uint32_t>(Steps.size()); }
  // The most live steps whose vertices 16-bit indices still reach.
  uint32_t maxSteps() const;

  std::vector<enTimedBehaviorKey> FadeKeys;
  float StepLifeTime = 0;
  float StepLength = 0;
  float StepSpacing = 0;
  float StepWidth = 0;
  uint32_t VerticesPerStep = 0;
  uint32_t IndicesPerStep = 0;
  uint32_t Rows = 0;
  uint32_t Columns = 0;
  int32_t Centred = 0;
  std::list<enStepData> Steps;
  D3DXVECTOR3 LastStepEnd;
  int32_t OnAnimation = 0;
  float EmitTimes[kMaxEmitTimes + 1] = {};
  uint32_t EmitTimeCount = 0;
  float PreviousAnimationTime = 0;
  float PreviousAnimationStart = 0;
  float PreviousAnimationEnd = 0;

 private:
  // The animation time, start and end of the unit model carrying the owner;
  // false without one.
  bool ownerAnimation(float* time, float* start, float* end) const;
  // Steps to lay this update and their direction.
  uint32_t newStepCount(const D3DXVECTOR3& position, D3DXVECTOR3* direction);
  float fadeAlpha(enStepData& step) const;
  float firstKeyValue() const { return FadeKeys.empty() ? 1.0f : FadeKeys.front().value; }
};

}  // namespace Windows
