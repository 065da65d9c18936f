// The effects emitter (class code 9): an effect that keeps adding effects
// of one type at a steady rate and sets each free in the world, so smoke
// and sparks stay where they were made.
#pragma once

#include <cstdint>

#include "dx8/core/d3dx8math.h"
#include "scene/node/effect.h"
#include "scene/node/effectdescription.h"

namespace Windows {

class enEffectsFactory;

class enEffectsEmitter : public enEffect {
 public:
  // Spawns beyond this many in one update are dropped.
  static constexpr uint32_t kMaxSpawnsPerUpdate = 64;
  // A box whose corners both lie nearer the origin than this is no box.
  static constexpr float kTinyBox = 1.0f;

  // An emitter of nothing (rate 0). Class id stays the node's.
  enEffectsEmitter() = default;
  enEffectsEmitter(EN_EFFECT_TYPE emittedType, float rate);

  // The node's update (its kDeadResult is returned at once), the world
  // position, then while not suspended the spawns due in this update, each
  // detached into the world (node operation 15). A rate (times the scale)
  // that is not a positive finite number spawns nothing and gathers no
  // time. Returns 0 while alive.
  uint32_t apiUpdate(float dt) override;
  int apiApplyEffect() override { return 0; }
  // Takes part in the frame without geometry; 0.
  int apiRenderEffect() override;

  EN_EFFECT_TYPE mEmittedType{};
  float mRate = 0;         // spawns per second
  float mAccumulator = 0;  // seconds not yet spent on spawns
  float mRateScale = 1.0f;
  D3DXVECTOR3 mWorldPosition;  // refreshed at every update

 private:
  // The box a spawn relates to: its own, or the first real box up the
  // parent links; its own gets the fixed extent when none is real.
  enBoundingBox* spawnBox();
  void spawn();
};

// Builds an emitter from a description for owner (one reference, in no
// list): emitted type and rate from the description, placed by its local
// position type, curves, first update, child effects and activity type.
enEffect* buildEffectsEmitter(enEffectsFactory& factory, EN_EFFECT_TYPE type,
                              const enEffectsCreationParameters& d, enTransform* owner);

}  // namespace Windows
