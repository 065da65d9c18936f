// The sky: a geometry effect with the sky's start values; it draws, updates
// and is freed as a geometry effect.
#pragma once

#include "effects/geometry/geometryeffect.h"

namespace Windows {

class enSky : public enGeometryEffect {
 public:
  // Class id 5, skin nationality 1, never projected, no mesh.
  enSky();
};

}  // namespace Windows
