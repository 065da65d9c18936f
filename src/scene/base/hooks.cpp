// The scene's installed hook record.
#include "scene/base/hooks.h"

#include <utility>

namespace Windows {

// Takes the record by value and moves it on, so a temporary's function objects are not copied.
SceneHooks installSceneHooks(SceneHooks hooks) {
  return Quarn::InstalledHooks<SceneHooks>::install(std::move(hooks));
}

const SceneHooks& installedSceneHooks() {
  return Quarn::InstalledHooks<SceneHooks>::get();
}

void listHooks(const SceneHooks& hooks, Quarn::HookList& list) {
  // A field added to or taken from the record stops the build here until the list is brought up to
  // date; the names are not checked.
  static_assert(Quarn::kHookFields<SceneHooks> == 5, "every field is listed below");
  Quarn::listHook(list, "scene.effectsFactory", hooks.effectsFactory);
  Quarn::listHook(list, "scene.boxGeometry", hooks.boxGeometry);
  Quarn::listHook(list, "scene.geometryShapes", hooks.geometryShapes);
  Quarn::listHook(list, "scene.mapCollisionProbe", hooks.mapCollisionProbe);
  Quarn::listHook(list, "scene.riverMeshSaver", hooks.riverMeshSaver);
}

}  // namespace Windows
