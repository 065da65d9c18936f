// The engine's installed hook record.
#include "engine/base/hooks.h"

#include <utility>

namespace Windows {

// Forwards the engine's hook record to the shared hook store, which installs it and gives it back
// by reference, and lists its fields under fixed names.
EngineHooks installEngineHooks(EngineHooks hooks) {
  return Quarn::InstalledHooks<EngineHooks>::install(std::move(hooks));
}

const EngineHooks& installedEngineHooks() {
  return Quarn::InstalledHooks<EngineHooks>::get();
}

void listHooks(const EngineHooks& hooks, Quarn::HookList& list) {
  // Adding or removing a field of EngineHooks stops the build here until the number is changed,
  // which is the reminder to update the list below as well.
  static_assert(Quarn::kHookFields<EngineHooks> == 10, "every field is listed below");
  Quarn::listHook(list, "engine.services", hooks.services);
  Quarn::listHook(list, "engine.toolkit", hooks.toolkit);
  Quarn::listHook(list, "engine.renderer", hooks.renderer);
  Quarn::listHook(list, "engine.landLighting", hooks.landLighting);
  Quarn::listHook(list, "engine.smallMap", hooks.smallMap);
  Quarn::listHook(list, "engine.view", hooks.view);
  Quarn::listHook(list, "engine.lightSource", hooks.lightSource);
  Quarn::listHook(list, "engine.segmentTriangleTest", hooks.segmentTriangleTest);
  Quarn::listHook(list, "engine.precacheProgress", hooks.precacheProgress);
  Quarn::listHook(list, "engine.soundEffects", hooks.soundEffects);
}

}  // namespace Windows
