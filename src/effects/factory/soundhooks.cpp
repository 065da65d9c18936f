// Sounds of the sound controller made by the effects factory.
#include "effects/factory/soundhooks.h"

#include "effects/factory/effectsfactory.h"
#include "effects/sound/soundeffect.h"
#include "platform/base/logging.h"
#include "scene/camera/camera.h"

namespace Windows {

namespace {

// The sound of a new effect, or null (the effect released) when it is none.
enSoundEffect* soundOf(enEffect* effect, EN_EFFECT_TYPE type) {
  auto* sound = dynamic_cast<enSoundEffect*>(effect);
  if (!sound && effect) {
    XSmartLog::WriteError("Sound effects: effect type %d is no sound", static_cast<int>(type));
    effect->Release();
  }
  return sound;
}

}  // namespace

enFactorySoundEffects::enFactorySoundEffects(enTableEffectsFactory* factory) : mFactory(factory) {}

enFactorySoundEffects::~enFactorySoundEffects() {
  sweep(true);
}

// Leaves the playing list alone; deleteEffectsFactory sweeps it before it clears the pointer.
void enFactorySoundEffects::setFactory(enTableEffectsFactory* factory) {
  mFactory = factory;
}

// Each request first clears out finished sounds. With no owner given, the caller holds the only
// reference and hands it back through release.
enSoundEffect* enFactorySoundEffects::addEffect(EN_EFFECT_TYPE type) {
  sweep();
  if (!mFactory) return nullptr;
  return soundOf(mFactory->apiAddEffect(type, nullptr, nullptr), type);
}

// Here the list keeps the reference, until a sweep finds the sound dead.
void enFactorySoundEffects::playEffect(EN_EFFECT_TYPE type) {
  if (enSoundEffect* sound = addEffect(type)) mPlaying.push_back(sound);
}

enSoundEffect* enFactorySoundEffects::addFileEffect(EN_EFFECT_TYPE type, const char* fileName) {
  sweep();
  enEffectsCreationParameters d;
  if (!mFactory || !fileName || !*fileName || !mFactory->getEffectDescription(type, &d))
    return nullptr;
  // Changes a local copy, so the table's own entry keeps its resource name.
  d.resourceName = fileName;
  enSoundEffect* sound = soundOf(mFactory->CreateEffect(&d, nullptr, nullptr), type);
  // Creation from a description goes through the scratch type 780, so the type asked for is set
  // again for effectType to report.
  if (sound) sound->setType(type);
  return sound;
}

EN_EFFECT_TYPE enFactorySoundEffects::effectType(enSoundEffect* effect) {
  return effect ? effect->getType() : EN_EFFECT_TYPE{};
}

int enFactorySoundEffects::isPlayed(enSoundEffect* effect) {
  return effect ? effect->isPlayed() : 0;
}

void enFactorySoundEffects::release(enSoundEffect* effect) {
  if (effect) effect->Release();
}

void enFactorySoundEffects::testOnFirstCamera(EN_EFFECT_TYPE type) {
  enCamera* camera = firstCamera();
  if (!camera) return;
  camera->apiAddEffect(type, nullptr);
  camera->apiRemoveEffect(type, 0);
}

void enFactorySoundEffects::sweep(bool all) {
  for (auto it = mPlaying.begin(); it != mPlaying.end();) {
    // With all set, the update is skipped and every sound is released. Otherwise an update of zero
    // length asks whether the sound has ended without advancing its time.
    if (all || (*it)->apiUpdate(0.0f) == kDeadResult) {
      (*it)->Release();
      // erase returns the next element, so the iterator is advanced only in the other branch.
      it = mPlaying.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace Windows
