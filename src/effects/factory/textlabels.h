// Text labels over scene nodes: the computer opponent's information label
// (type 75), the hit-point label (78) and the plain label (228), each a
// text string carried by an effect node.
#pragma once

#include <cstdint>

#include "scene/node/effect.h"

namespace Windows {

class enFont;
class enString;

// An effect node that draws a text string at its world place (world
// strings) or at the screen point of its place (camera-space strings).
class enTextEffect : public enEffect {
 public:
  enTextEffect();
  // Drops the string.
  ~enTextEffect() override;

  // Sets the string up in font (which keeps its own reference) with the
  // string's centring type; false when the string's buffers cannot be made.
  bool Initialize(enFont* font, int cameraSpace, EN_MATERIAL_TYPE material, uint32_t centering);
  void SetText(const char* text) override;
  // The packed colour 0xRRGGBB (any top byte is the alpha) as the emissive
  // colour of the string.
  void SetColor(uint32_t colour) override;
  int apiApplyEffect() override { return 0; }
  // Draws the string (nothing before Initialize).
  int apiRenderEffect() override;

  const char* text() const;
  // The string's emissive colour (its text colour).
  D3DCOLORVALUE emissive() const;
  uint32_t colour() const { return mColour; }

 private:
  class Anchor;

  enString* mString = nullptr;  // one reference
  Anchor* mAnchor = nullptr;
  uint32_t mColour = 0;
  bool mReady = false;
};

// Builders of the label types for owner (null: hung on nothing); one
// reference for the caller.
enEffect* buildAILabel(enTransform* owner);
enEffect* buildHitPointLabel(enTransform* owner, const enEffectParameters* params);
enEffect* buildPlainLabel(enTransform* owner);

}  // namespace Windows
