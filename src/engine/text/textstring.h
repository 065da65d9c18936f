// Text strings: a line of text built into a vertex buffer of glyph quads in a
// font, drawn on the screen at a pixel position (camera space) or in the
// world, through the frame renderer.
#pragma once

#include <cstdint>

#include "dx8/core/d3dx8math.h"
#include "engine/base/resource.h"
#include "engine/device/shadinggroup.h"

namespace Windows {

class enFont;
class enVertexBuffer;
class enIndexBuffer;

enum EN_CENTERING_TYPE : uint32_t {
  EN_CENTERING_CENTER = 0,  // centred on the position
  EN_CENTERING_BEGIN = 1,   // starting at the position
};

// The text label effect: not drawn while "DrawHitpoints" is 0, scaled down
// near the camera.
inline constexpr int kHitPointLabelEffect = 78;
// Glyph quads: six vertices (two triangles) of position and texture
// coordinates each.
inline constexpr uint32_t kStringVertexType = 10;
inline constexpr uint32_t kStringVertexStride = 20;
inline constexpr uint32_t kStringVerticesPerChar = 6;
inline constexpr uint32_t kStringInitialVertices = 60;
inline constexpr uint32_t kStringVertexGrowth = 30;
inline constexpr float kStringDepth = 10.0f;
// The longest text setDuplicatedText makes; the rest is cut.
inline constexpr int kDuplicatedTextMax = 199;

// What a string reads of the scene node that carries it in the world or
// that it follows on the screen. The scene installs one per string; without
// one the string stands alone at its own position.
class enStringAnchor {
 public:
  virtual ~enStringAnchor() = default;
  // The string's world transform.
  virtual void worldTransform(D3DXMATRIX* out) = 0;
  // The screen point (pixels and depth) of the owner's box that a screen
  // string follows; false when it follows none.
  virtual bool followPoint(int* x, int* y, float* depth) { return false; }
};

// The current camera as strings see it: the engine device's viewport and the
// renderer hooks' view and projection (identity without them).
struct enStringCamera {
  float width = 1.0f;
  float height = 1.0f;
  D3DXMATRIX view;
  D3DXMATRIX projection;
};
enStringCamera currentStringCamera();

class enString : public enResource {
 public:
  enString();
  // Frees the text and drops the font and the two buffers.
  ~enString() override;

  // Stores centring, material and the camera-space flag, takes a reference
  // of the font and its letter spacing, makes the buffers (60 vertices, 60
  // indices 0..59), sets the text colour to green and places the string at
  // pixel (0, 0), depth 10. The first failure of the buffers, else S_OK.
  HRESULT Initialize(enFont* font, int cameraSpace, EN_MATERIAL_TYPE material,
                     EN_CENTERING_TYPE centering);
  // Copies the text (null counts as empty), grows the buffers to six
  // vertices and indices a character, rebuilds the quads and refills the
  // shading group. S_OK; E_FAIL before Initialize or when a buffer cannot
  // grow (the old text stays).
  HRESULT SetText(const char* text);
  // SetText of the text repeated count times, cut at 199 characters.
  HRESULT setDuplicatedText(const char* text, int count);
  // The width in pixels of the string's own text, or of any text in its
  // font and scale; 0 when negative or without a font.
  unsigned GetTextWidth() const;
  unsigned getTextWidth(const char* text) const;
  // Places the string at pixel (x, y) at the depth and rebuilds the quads.
  HRESULT SetPosition(int x, int y, float depth);
  // Rebuilds the quads from the text, the font and the position's depth.
  HRESULT FillVB();
  void apiFillShadingGroup();
  // Hands the shading group to the engine's renderer (not while empty, and
  // not for a hit-point label while "DrawHitpoints" is 0).
  HRESULT Draw();
  // Follows the anchor's point (screen strings), then Draw.
  HRESULT apiRenderEffect();
  HRESULT apiUpdate() { return S_OK; }
  HRESULT apiApplyEffect() { return S_OK; }
  // Screen: local x projection. World: world x view x projection, scaled
  // down near the camera for a hit-point label.
  void getVisualizationTransform(D3DXMATRIX* out);
  // The anchor's world transform, else the local translation.
  void getWorldTransform(D3DXMATRIX* out);

  // The text colour (the emissive colour of the shading group's material)
  // from an A8R8G8B8 word.
  void setColor(DWORD argb);
  void setAnchor(enStringAnchor* anchor) { mAnchor = anchor; }

  const char* text() const { return mText ? mText : ""; }
  uint32_t length() const { return mLength; }

  HRESULT CreateCopy(enResource**) override { return S_OK; }
  HRESULT grDestroyDeviceObjects(int) override { return S_OK; }
  HRESULT grCreateDeviceObjects(int) override { return S_OK; }
  HRESULT grReleaseDeviceObjects() override { return S_OK; }
  HRESULT grRestoreDeviceObjects() override { return S_OK; }

  enShadingGroup mShadingGroup;
  enFont* mFont = nullptr;                  // one reference
  enVertexBuffer* mVertexBuffer = nullptr;  // one reference
  enIndexBuffer* mIndexBuffer = nullptr;    // one reference
  uint32_t mCapacity = 0;                   // bytes of mText
  char* mText = nullptr;                    // new[]
  uint32_t mLength = 0;
  float mScale = 1.0f;
  float mSecondScale = 1.0f;
  float mLetterSpacing = 0.0f;
  uint32_t mFlags = 0xFF00;
  EN_CENTERING_TYPE mCentering = EN_CENTERING_BEGIN;
  int mCameraSpace = 0;
  int mEffectType = 0;
  D3DXVECTOR3 mPosition{0.0f, 0.0f, 0.0f};  // local position

 private:
  // Units of one pixel across and down at the string's depth.
  void pixelUnits(const enStringCamera& camera, float* sx, float* sy) const;
  unsigned widthOf(const unsigned char* text, uint32_t length) const;
  // Both buffers hold at least the elements of count characters.
  HRESULT reserve(uint32_t characters);

  enStringAnchor* mAnchor = nullptr;
};

// The material of strings made by CreateResourceString.
inline constexpr EN_MATERIAL_TYPE kStringMaterial = 3;

// A screen string (material 3, starting at its position) in the font, not
// cached; *out gets one reference, or null and the failure.
HRESULT CreateResourceString(enString** out, enFont* font);
// Rebuilds the quads of every string (after a display change).
void restoreStrings();

// The engine's "DrawHitpoints" setting as hit-point labels read it; null
// (the default) counts as on. The value must outlive its use.
void setDrawHitpointsSwitch(const int* value);

}  // namespace Windows
