// Sprites: the quad and its cache, clipping, tiling and the hand-over to the
// frame renderer.
#include "engine/render/sprite.h"

#include <cstring>

#include "engine/device/buffers.h"
#include "engine/device/texture.h"
#include "engine/render/renderer.h"
#include "engine/resource/resourcemanager.h"

namespace Windows {

namespace {

uint32_t channel(float value) {
  return static_cast<uint32_t>(static_cast<int32_t>(value * 255.0f));
}

// Adds the sprite's own reference; a null texture is allowed and needs none.
void take(enTexture* texture) {
  if (texture) texture->AddRef();
}

}  // namespace

// Alpha needs no mask, as the shift by 24 pushes its higher bits out of the word; the other
// channels would spill into their neighbours without one. Opaque red gives 0xFFFF0000.
uint32_t spriteColour(const D3DCOLORVALUE& c) {
  return (channel(c.a) << 24) | ((channel(c.r) & 0xFF) << 16) | ((channel(c.g) & 0xFF) << 8) |
         (channel(c.b) & 0xFF);
}

enComplexSprite::~enComplexSprite() {
  SAFE_RELEASE(mTexture1);
  SAFE_RELEASE(mTexture2);
  SAFE_RELEASE(mVertices);
  SAFE_RELEASE(mIndices);
}

HRESULT enComplexSprite::Initialize(enTexture* first, enTexture* second) {
  // The new references are taken before the old ones are dropped, so passing a texture the sprite
  // already holds cannot destroy it in between.
  take(first);
  take(second);
  SAFE_RELEASE(mTexture1);
  SAFE_RELEASE(mTexture2);
  mTexture1 = first;
  mTexture2 = second;
  SAFE_RELEASE(mVertices);
  SAFE_RELEASE(mIndices);
  HRESULT hr = S_OK;
  mVertices = CreateResourceVB(kSpriteVertexType, kSpriteVertices, &hr);
  if (hr < 0) return hr;
  mIndices = CreateResourceIB(0, kSpriteVertices, &hr);
  // A failed index buffer does not stop the setup: the size and the shading group are still filled
  // in, and its error is returned at the end.
  if (mIndices) {
    unsigned char* bytes = nullptr;
    if (mIndices->apiLock(&bytes) == S_OK && bytes) {
      const uint16_t order[kSpriteVertices] = {0, 1, 2, 3};
      std::memcpy(bytes, order, sizeof order);
      mIndices->apiUnlock(1);
    }
  }
  if (mTexture1) {
    mWidth = static_cast<float>(mTexture1->mDesc.Width);
    mHeight = static_cast<float>(mTexture1->mDesc.Height);
  }
  apiFillShadingGroup();
  return hr;
}

void enComplexSprite::Replace1stTexture(enTexture* texture) {
  if (texture == mTexture1) return;
  take(texture);
  SAFE_RELEASE(mTexture1);
  mTexture1 = texture;
  if (mTexture1) {
    float width = static_cast<float>(mTexture1->mDesc.Width);
    float height = static_cast<float>(mTexture1->mDesc.Height);
    // The type is bounded before it indexes the table; a type beyond the table counts as not
    // scalable.
    const bool scalable = mTexture1->mType < EN_TEXTURE_TYPE_COUNT &&
                          enTexture::UsageSpecifiers[mTexture1->mType].scalable;
    const int divisor = enTexture::TextureOptions[1];
    // A divisor of zero or less leaves the size alone. With a divisor of 2, a 256 x 128 texture of
    // a type that is not scalable makes a 128 x 64 sprite.
    if (!scalable && divisor > 0) {
      width /= static_cast<float>(divisor);
      height /= static_cast<float>(divisor);
    }
    mWidth = width;
    mHeight = height;
  }
  apiFillShadingGroup();
}

void enComplexSprite::Replace2ndTexture(enTexture* texture) {
  if (texture == mTexture2) return;
  take(texture);
  SAFE_RELEASE(mTexture2);
  mTexture2 = texture;
  apiFillShadingGroup();
}

// Copies the sprite's current pointers into the group, so it must run again after a texture or
// buffer member changes. The material is left as it was set.
void enComplexSprite::apiFillShadingGroup() {
  enShadingGroup& g = mShadingGroup;
  g.textures[0] = mTexture1;
  g.textures[1] = mTexture2;
  g.vertexBuffer = mVertices;
  g.indexBuffer = mIndices;
  g.boneCount = 0;
  g.vertexShaderType = kSpriteShader;
  g.primitiveType = kSpritePrimitive;
  g.minIndex = 0;
  g.vertexCount = kSpriteVertices;
  g.startIndex = 0;
  g.primitiveCount = 2;
}

void enComplexSprite::writeQuad(const float corners[4], const float uv1[4], const float uv2[4]) {
  unsigned char* bytes = nullptr;
  if (!mVertices || mVertices->apiLock(&bytes) != S_OK || !bytes) return;
  const uint32_t colour = spriteColour(mShadingGroup.material.Emissive);
  // corners: left, top, right, bottom; uv: u left, v top, u right, v bottom.
  enSpriteVertex quad[kSpriteVertices];
  for (uint32_t i = 0; i < kSpriteVertices; ++i) {
    // Bit 0 of the index picks the right side and bit 1 the bottom, so 0 to 3 run top left, top
    // right, bottom left, bottom right, the order the strip needs.
    const bool right = (i & 1) != 0, bottom = (i & 2) != 0;
    enSpriteVertex& v = quad[i];
    v.x = right ? corners[2] : corners[0];
    v.y = bottom ? corners[3] : corners[1];
    v.colour = colour;
    v.u1 = right ? uv1[2] : uv1[0];
    v.v1 = bottom ? uv1[3] : uv1[1];
    v.u2 = right ? uv2[2] : uv2[0];
    v.v2 = bottom ? uv2[3] : uv2[1];
  }
  // The buffer was sized with the stride of vertex type 0, so a struct of another size would
  // misplace the vertices or overrun the copy.
  static_assert(sizeof(enSpriteVertex) == 36);
  std::memcpy(bytes, quad, sizeof quad);
  mVertices->apiUnlock(1);
}

void enComplexSprite::handOver() {
  if (enRenderer* renderer = engineRenderer()) renderer->apiAddShadingGroup(&mShadingGroup, 1, 1);
}

void enComplexSprite::Draw(float x, float y) {
  if (!mTexture1) return;
  const float alpha = mShadingGroup.material.Emissive.a;
  if (mQuadCached && (x != mCachedX || y != mCachedY || alpha != mCachedAlpha)) mQuadCached = false;
  if (!mQuadCached) {
    const float corners[4] = {x, y, x + mWidth, y + mHeight};
    const float whole[4] = {0, 0, 1, 1};
    writeQuad(corners, whole, whole);
    mCachedX = x;
    mCachedY = y;
    mCachedAlpha = alpha;
    mQuadCached = true;
  }
  handOver();
}

void enComplexSprite::Draw(float x, float y, const enRect* destination, const enRect* source) {
  if (!mTexture1 || mWidth <= 0 || mHeight <= 0) return;
  if (!mQuadCached) {
    enRect s = source ? *source : enRect{0, 0, mWidth, mHeight};
    if (destination) {
      const enRect& d = *destination;
      // The overhang is measured from the unmoved corner, so the right and bottom tests must come
      // before the left and top ones change x and y.
      if (x + mWidth > d.right) s.right -= x + mWidth - d.right;
      if (y + mHeight > d.bottom) s.bottom -= y + mHeight - d.bottom;
      // With the whole of a 100 pixel wide picture at x = -10 and a destination starting at 0,
      // s.left becomes 10 and x becomes 0: the quad spans 0 to 90 and u starts at 0.1.
      if (x < d.left) {
        s.left += d.left - x;
        x = d.left;
      }
      if (y < d.top) {
        s.top += d.top - y;
        y = d.top;
      }
    }
    // Clipped away: an inverted quad would draw outside the destination.
    if (s.right <= s.left || s.bottom <= s.top) return;
    const float corners[4] = {x, y, x + (s.right - s.left), y + (s.bottom - s.top)};
    const float part[4] = {s.left / mWidth, s.top / mHeight, s.right / mWidth, s.bottom / mHeight};
    const float whole[4] = {0, 0, 1, 1};
    writeQuad(corners, part, whole);
  }
  handOver();
}

void enComplexSprite::Tile(const enRect* rect) {
  if (!rect || !mTexture1 || mWidth <= 0 || mHeight <= 0) return;
  if (!mQuadCached) {
    // These are repeat counts used as the far texture coordinates: a 64 pixel wide picture over
    // 160 pixels runs u from 0 to 2.5.
    const float across = (rect->right - rect->left) / mWidth;
    const float down = (rect->bottom - rect->top) / mHeight;
    const float corners[4] = {rect->left, rect->top, rect->right, rect->bottom};
    const float repeat[4] = {0, 0, across, down};
    writeQuad(corners, repeat, repeat);
  }
  handOver();
}

void enComplexSprite::Tile(float left, float top, float right, float bottom) {
  const enRect rect{left, top, right, bottom};
  Tile(&rect);
}

HRESULT enComplexSprite::apiRenderEffect() {
  if (mVisible) Draw(100.0f, 100.0f);
  return S_OK;
}

HRESULT createSpriteFromFile(const char* name, enComplexSprite** out) {
  enResource* found = nullptr;
  HRESULT hr = E_FAIL;
  if (enResourceManager* cache = engineResources()) hr = cache->GetResource(name, &found, 0, true);
  enTexture* texture = nullptr;
  // static_cast checks nothing, so the kind is tested first. Another kind, or success without a
  // resource, becomes E_FAIL.
  if (hr >= 0 && found &&
      (found->mKind == EN_RESOURCE_TEXTURE || found->mKind == EN_RESOURCE_FRAMEANIMATEDTEXTURE))
    texture = static_cast<enTexture*>(found);
  else if (hr >= 0)
    hr = E_FAIL;
  auto* sprite = new enComplexSprite;
  const HRESULT made = sprite->Initialize(texture, nullptr);
  // Initialize has taken the sprite's own reference by now, so the one from the lookup can go;
  // dropping it earlier could free the texture before the sprite holds it.
  SAFE_RELEASE(found);
  *out = sprite;
  return hr < 0 ? hr : made;
}

}  // namespace Windows
