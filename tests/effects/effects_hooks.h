// The effects' answers to the scene's hooks (the factory, the box geometry,
// the shape builders), installed for a test's lifetime and then put back.
#pragma once

#include "effects/factory/effectsfactory.h"
#include "scene/base/hooks.h"

namespace effectstest {

class EffectsHooks : public Windows::ScopedSceneHooks {
 public:
  EffectsHooks() : Windows::ScopedSceneHooks(provided()) {}

 private:
  static Windows::SceneHooks provided() {
    Windows::SceneHooks hooks;
    Windows::provideEffectsHooks(hooks);
    return hooks;
  }
};

}  // namespace effectstest
