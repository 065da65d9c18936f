// Sprites: textured rectangles in screen pixels (the software cursor, the
// toolkit's pictures, the logo screens), one pre-transformed quad handed to
// the frame renderer each time it is drawn.
#pragma once

#include <cstdint>

#include "engine/base/resource.h"
#include "engine/device/shadinggroup.h"

namespace Windows {

class enTexture;
class enVertexBuffer;
class enIndexBuffer;

// A rectangle in screen pixels.
struct enRect {
  float left = 0;
  float top = 0;
  float right = 0;
  float bottom = 0;
};

// The sprite's quad: vertex type 0 (x, y, z, rhw, colour, two texture
// coordinate pairs; 36 bytes), drawn as a strip of two triangles.
struct enSpriteVertex {
  float x = 0, y = 0, z = 0.7f, rhw = 0.5f;
  uint32_t colour = 0;
  float u1 = 0, v1 = 0, u2 = 0, v2 = 0;
};
inline constexpr uint32_t kSpriteVertexType = 0;
inline constexpr uint32_t kSpriteVertices = 4;
inline constexpr EN_VERTEXSHADER_TYPE kSpriteShader = 2;  // fixed function, transformed
inline constexpr EN_PRIM_TYPE kSpritePrimitive = 5;       // triangle strip

// A material colour as the sprite's vertices carry it: each channel times
// 255, the low 8 bits of red, green and blue, alpha shifted into the top byte.
uint32_t spriteColour(const D3DCOLORVALUE& colour);

class enComplexSprite : public RefCounted {
 public:
  enComplexSprite() = default;
  // Drops both textures and both buffers.
  ~enComplexSprite() override;
  enComplexSprite(const enComplexSprite&) = delete;
  enComplexSprite& operator=(const enComplexSprite&) = delete;

  // Takes a reference of each given texture (either may be null), makes the
  // quad's vertex buffer and its index buffer (0, 1, 2, 3), sizes the sprite
  // from the first texture's top level and fills the shading group. The
  // vertex buffer's failure, else the index buffer's result.
  HRESULT Initialize(enTexture* first, enTexture* second);
  // A new first texture (nothing when it is the current one); a non-null one
  // sizes the sprite: its own size for a scalable texture type, else divided
  // by the texture size divisor. The quad cache is kept.
  void Replace1stTexture(enTexture* texture);
  // A new second texture; the size stays.
  void Replace2ndTexture(enTexture* texture);

  // The whole picture with its top-left corner at (x, y). The quad is
  // rebuilt only when the place or the material's emissive alpha changed.
  void Draw(float x, float y);
  // The source part (the whole picture when null) at (x, y), clipped to the
  // destination. Rebuilds the quad while the quad cache is not valid; a
  // part clipped away entirely draws nothing.
  void Draw(float x, float y, const enRect* destination, const enRect* source);
  // The picture repeated over the rectangle (the texture wraps). Rebuilds
  // the quad while the quad cache is not valid.
  void Tile(const enRect* rect);
  void Tile(float left, float top, float right, float bottom);

  void apiFillShadingGroup();
  // While visible, the picture at (100, 100).
  HRESULT apiRenderEffect();
  HRESULT apiApplyEffect() { return S_OK; }

  // The material preset and the material of the shading group.
  void setMaterialType(EN_MATERIAL_TYPE type) { mShadingGroup.materialType = type; }
  void setMaterial(const D3DMATERIAL8& material) { mShadingGroup.material = material; }

  float width() const { return mWidth; }
  float height() const { return mHeight; }
  enTexture* firstTexture() const { return mTexture1; }
  enTexture* secondTexture() const { return mTexture2; }
  enVertexBuffer* vertexBuffer() const { return mVertices; }
  const enShadingGroup& shadingGroup() const { return mShadingGroup; }
  bool quadCached() const { return mQuadCached; }

  bool mVisible = true;

 private:
  // Writes the four vertices (top left, top right, bottom left, bottom
  // right) with the material's colour and flushes them.
  void writeQuad(const float corners[4], const float uv1[4], const float uv2[4]);
  void handOver();

  enTexture* mTexture1 = nullptr;
  enTexture* mTexture2 = nullptr;
  enVertexBuffer* mVertices = nullptr;
  enIndexBuffer* mIndices = nullptr;
  float mWidth = 0;
  float mHeight = 0;
  bool mQuadCached = false;
  float mCachedX = 0;
  float mCachedY = 0;
  float mCachedAlpha = 0;
  enShadingGroup mShadingGroup;
};

// A new sprite over the named texture of the engine's resource cache (one
// reference for the caller). The sprite is made also when the texture cannot
// be loaded, then without a picture, and the cache's failure is returned.
HRESULT createSpriteFromFile(const char* name, enComplexSprite** out);

}  // namespace Windows
