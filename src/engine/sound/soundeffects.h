// What the sound controller needs of the effect layer and the first camera,
// which live in higher libraries: the effect layer answers it through
// EngineHooks::soundEffects; until it does (null) no effect sound plays.
#pragma once

#include "engine/base/effecttype.h"

namespace Windows {

class enSoundEffect;

class enSoundEffectHooks {
 public:
  virtual ~enSoundEffectHooks() = default;
  // The effects factory's apiAddEffect(type, nullptr, nullptr): a free-standing
  // effect whose creation reference the caller holds, or null.
  virtual enSoundEffect* addEffect(EN_EFFECT_TYPE type) = 0;
  // apiAddEffect(type, nullptr, nullptr) for an effect nobody keeps: the
  // effect layer lets it play out and frees it.
  virtual void playEffect(EN_EFFECT_TYPE type) = 0;
  // An effect made from the factory's description of type, its sound file
  // replaced by fileName, marked with type; the caller holds the creation
  // reference. Null when it could not be made.
  virtual enSoundEffect* addFileEffect(EN_EFFECT_TYPE type, const char* fileName) = 0;
  // The effect's type and enSoundEffect::isPlayed().
  virtual EN_EFFECT_TYPE effectType(enSoundEffect* effect) = 0;
  virtual int isPlayed(enSoundEffect* effect) = 0;
  // Drops the caller's reference; the sound stops when the effect goes.
  virtual void release(enSoundEffect* effect) = 0;
  // Adds an effect of type to the first camera and removes the camera's
  // effects of that type again.
  virtual void testOnFirstCamera(EN_EFFECT_TYPE type) = 0;
};

// The installed effect layer (not owned), or null.
enSoundEffectHooks* soundEffectHooks();

}  // namespace Windows
