// The installed geometry shape builders.
#include "scene/node/geometryshapes.h"

#include "scene/base/hooks.h"

namespace Windows {

namespace {
enGeometryShapes gNoShapes;
}  // namespace

enGeometryShapes* geometryShapes() {
  return Quarn::findHook(installedSceneHooks().geometryShapes, &gNoShapes);
}

}  // namespace Windows
