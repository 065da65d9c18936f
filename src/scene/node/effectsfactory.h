// The effects factory as the scene sees it: effects are requested by type or
// made from a description. The effects library provides the real factory
// (SceneHooks::effectsFactory); without one nothing is created.
#pragma once

#include <cstdint>

#include "scene/node/effectdescription.h"
#include "scene/node/effectparameters.h"

namespace Windows {

class enTransform;
class enEffect;

// Usage types of descriptions.
constexpr int32_t kUsageOrdinary = 0;
constexpr int32_t kUsageBullet = 1;
constexpr int32_t kUsageVegetation = 2;

class enEffectsFactory {
 public:
  virtual ~enEffectsFactory() = default;

  // Creates an effect of type. With an owner it goes to the front of the
  // child list of the owner's effect host (the list takes the creation
  // reference); without one the caller holds it. Null when none is made.
  virtual enEffect* apiAddEffect(EN_EFFECT_TYPE type, enTransform* owner, enEffectParameters* p) {
    return nullptr;
  }
  // Creates an effect from a description (one reference, the caller's).
  virtual enEffect* CreateEffect(enEffectsCreationParameters* d, enTransform* owner,
                                 enEffectParameters* p) {
    return nullptr;
  }
  // Copies the description of a type; false for an unknown type.
  virtual bool getEffectDescription(EN_EFFECT_TYPE type, enEffectsCreationParameters* out) {
    return false;
  }
  virtual int32_t getEffectClassType(EN_EFFECT_TYPE type) { return 0; }
  virtual int32_t getEffectUsageType(EN_EFFECT_TYPE type) { return kUsageOrdinary; }
  // Adds an instance of each curve of e's description to e.
  virtual void AddInterpolantsToEffect(float startTime, enEffect* e) {}
  // Finishes the effects created since the last main-loop pass.
  virtual void updateCreatedEffects() {}
};

// The factory the installed hooks find; never null (an inert one without
// any).
enEffectsFactory* effectsFactory();

// Adds an instance of every curve of a description to a node (what a
// factory's AddInterpolantsToEffect does with the description it found).
void addInterpolantsFromDescription(const enEffectsCreationParameters& d, float startTime,
                                    enTransform* node);

}  // namespace Windows
