// The effects' answer to the sound controller (the engine's effect layer):
// sounds made by the one effects factory, and the fire-and-forget sounds it
// keeps until they have played out.
#pragma once

#include <cstddef>
#include <list>

#include "engine/sound/soundeffects.h"

namespace Windows {

class enEffect;
class enTableEffectsFactory;

class enFactorySoundEffects : public enSoundEffectHooks {
 public:
  // Works through the factory (not owned); a null factory makes nothing.
  explicit enFactorySoundEffects(enTableEffectsFactory* factory = nullptr);
  ~enFactorySoundEffects() override;
  enFactorySoundEffects(const enFactorySoundEffects&) = delete;
  enFactorySoundEffects& operator=(const enFactorySoundEffects&) = delete;

  void setFactory(enTableEffectsFactory* factory);

  // An effect of type that is not a sound is released and gives null.
  enSoundEffect* addEffect(EN_EFFECT_TYPE type) override;
  // Kept until it no longer plays; the ended ones go on every call.
  void playEffect(EN_EFFECT_TYPE type) override;
  // A missing description or an empty name gives null.
  enSoundEffect* addFileEffect(EN_EFFECT_TYPE type, const char* fileName) override;
  EN_EFFECT_TYPE effectType(enSoundEffect* effect) override;
  int isPlayed(enSoundEffect* effect) override;
  void release(enSoundEffect* effect) override;
  // Nothing without a first camera.
  void testOnFirstCamera(EN_EFFECT_TYPE type) override;

  // Drops the fire-and-forget sounds whose voice ended (all with all).
  void sweep(bool all = false);
  size_t keptCount() const { return mPlaying.size(); }

 private:
  enTableEffectsFactory* mFactory = nullptr;
  std::list<enSoundEffect*> mPlaying;  // one reference each
};

}  // namespace Windows
