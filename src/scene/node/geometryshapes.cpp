// The installed geometry shape builders.
#include "scene/node/geometryshapes.h"

namespace Windows {

namespace {
enGeometryShapes gNoShapes;
enGeometryShapes* gShapes = &gNoShapes;
}  // namespace

enGeometryShapes* geometryShapes() { return gShapes; }
void setGeometryShapes(enGeometryShapes* shapes) { gShapes = shapes ? shapes : &gNoShapes; }

}  // namespace Windows
