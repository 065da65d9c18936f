// The installed effect layer of the sound controller.
#include "engine/sound/soundeffects.h"

#include "engine/base/hooks.h"

namespace Windows {

enSoundEffectHooks* soundEffectHooks() {
  return Quarn::findHook<enSoundEffectHooks>(installedEngineHooks().soundEffects, nullptr);
}

}  // namespace Windows
