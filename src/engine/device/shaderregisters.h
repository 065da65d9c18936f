// The constant registers the shader programs read, by their names in the
// program texts.
#pragma once

#include "platform/win32/wintypes.h"

namespace Windows {

// Constant registers the programs read.
enum : DWORD {
  CV_WORLDVIEWPROJ = 0,
  CV_BONE_MATRICES = 0,
  CV_WORLD = 4,
  CV_DISPLACEMENT_SCALE = 4,
  CV_FRAMEWEIGHTS = 16,
  CV_CLEAN_CONSTS = 17,
  CV_PROJECTOR_WORLDVIEWPROJ = 20,
  CV_MAP_DIMS1 = 50,
  CV_MAP_DIMS2 = 51,
  VSR_TEXTURECOORDMODIFIERS = 80,
  CV_RIGIDBUMP1 = 82,
  CV_WATERSURFACE1 = 86,
  CV_RIGIDBUMP2 = 86,
  VSR_GLIGHT_POSITION = 87,
  CV_INVPROJxINVVIEW = 88,
  VSR_SPRITECOLOR = 89,
  CV_CONSTANTS = 90,
  VSR_MAT_DIFFUSExLOCALLIGHT = 91,
  VSR_LIGHT_POSITION = 92,
  VSR_MAT_DIFFUSExLIGHT = 93,
  VSR_MAT_EMISSIVE_AMBIENT = 94,
  VSR_LOCALLIGHT_POSITION = 95,
};

}  // namespace Windows
