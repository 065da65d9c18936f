// What land lighting reads of the map and the first camera
// (EngineHooks::landLighting): the size of a land patch, the two land levels at
// a point and the camera's position. Without one nothing is lit.
#pragma once

#include "dx8/core/d3d8types.h"
#include "dx8/core/d3dx8math.h"

namespace Windows {

class enLandLightingSource {
 public:
  virtual ~enLandLightingSource() = default;
  // One land patch's width along x and depth along -z; false without a map.
  virtual bool patchSize(float* width, float* depth) = 0;
  // The land level (the sea level over water) and the land's own height
  // without the sea, at world x and z.
  virtual float landLevel(float x, float z) = 0;
  virtual float landGeometryLevel(float x, float z) = 0;
  // The first camera's world position.
  virtual D3DXVECTOR3 cameraPosition() = 0;
};

// World units per step of the lighting-texture chain.
inline constexpr float kLandLightingStep = 500.0f;
// Marks drawn with their own colour.
inline constexpr uint32_t kLandMarkOwnColour = 9;
// A land mark's brightness from its height above the land: 0.02 a unit, at
// least 0.35; above 0.49 it is not drawn.
inline constexpr float kLandMarkPerUnit = 0.02f;
inline constexpr float kLandMarkLowest = 0.35f;
inline constexpr float kLandMarkHighest = 0.49f;
// The vertex format of the marks (transformed, coloured, textured).
inline constexpr DWORD kLandMarkFormat = 0x144;
// The clear colour of a lighting texture when its type row gives none.
inline constexpr D3DCOLOR kLandLightingClear = 0xFF808080u;

}  // namespace Windows
