// The light map effect: a patch of light on the land (a texture, a size and
// a colour) listed in the current map's light maps while it exists. It
// draws nothing itself.
#pragma once

#include <cstdint>

#include "scene/node/effect.h"

namespace Windows {

class enTexture;

class enLigtMapEffect : public enEffect {
 public:
  static constexpr EN_MATERIAL_TYPE kMaterial = 9;

  // Takes "shadowmap.tga" (shadow non-zero) or "lightmap.tga" and appends
  // itself to the current map's light maps (when there is a map).
  enLigtMapEffect(float size, unsigned long colour, unsigned long shadow);
  // Leaves the current map's list and drops the texture.
  ~enLigtMapEffect() override;

  int apiApplyEffect() override { return 0; }
  int apiRenderEffect() override { return 0; }

  uint32_t lightMapColour = 0;           // bytes a, r, g, b from the most significant
  enTexture* lightMapTexture = nullptr;  // one reference; null when it failed to load
  float lightMapSize = 0;
};

}  // namespace Windows
