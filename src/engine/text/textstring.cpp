// Text strings: the text, its glyph quads, placement and drawing.
#include "engine/text/textstring.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <string>

#include "engine/device/buffers.h"
#include "engine/device/device.h"
#include "engine/render/renderer.h"
#include "engine/text/font.h"

namespace Windows {

namespace {

// Lays out a line of text as textured quads and queues them with the renderer. Initialize has to
// come first, because SetText fails without the buffers it makes. SetText and SetPosition both
// lead to FillVB, which builds the quads from the font, the current camera and the position's
// depth; Draw then only computes matrices and hands over the shading group. As screen quads depend
// on the viewport and projection, the constructor and destructor keep a set of live strings,
// through which restoreStrings can rebuild them.
const int* gDrawHitpoints = nullptr;
// Every string alive, for restoreStrings.
std::set<enString*>& liveStrings() {
  // Built on first use, so a string constructed during static initialisation still finds the set.
  static std::set<enString*> strings;
  return strings;
}

// Sixteen-bit indices address at most this many characters.
constexpr uint32_t kMaxCharacters = 0xFFFF / kStringVerticesPerChar;
// World size of one font pixel: a glyph 12 pixels wide becomes 6 units wide.
constexpr float kWorldUnit = 0.5f;
constexpr float kNearLabelDistance = 450.0f;
// The character whose height places centred text.
constexpr unsigned char kCentringGlyph = 87;

// FillVB writes this straight into the locked buffer, so its five floats must stay in step with
// the 20-byte stride of kStringVertexType.
struct StringVertex {
  float x, y, z, u, v;
};

// A width in pixels as the string reports it: whole part, 0 when negative.
unsigned wholePixels(float w) {
  // Written as a negation so that NaN also gives 0.
  if (!(w > 0.0f)) return 0;
  // This is the largest float below 2^32; converting anything bigger to unsigned would be
  // undefined.
  if (w >= 4294967040.0f) return 0xFFFFFF00u;
  return static_cast<unsigned>(w);
}

}  // namespace

void setDrawHitpointsSwitch(const int* value) {
  gDrawHitpoints = value;
}

enStringCamera currentStringCamera() {
  enStringCamera c;
  D3DXMatrixIdentity(&c.view);
  D3DXMatrixIdentity(&c.projection);
  if (enDevice* device = engineDevice()) {
    const D3DVIEWPORT8& v = device->viewport();
    // A zero size keeps the default of 1, since the position and pixel formulas divide by it.
    if (v.Width) c.width = static_cast<float>(v.Width);
    if (v.Height) c.height = static_cast<float>(v.Height);
  }
  if (enRenderer* renderer = engineRenderer()) {
    renderer->hooks()->viewMatrix(&c.view);
    renderer->hooks()->projectionMatrix(&c.projection);
  }
  return c;
}

enString::enString() {
  mKind = EN_RESOURCE_STRING;
  liveStrings().insert(this);
}

enString::~enString() {
  liveStrings().erase(this);
  delete[] mText;
  SAFE_RELEASE(mFont);
  SAFE_RELEASE(mVertexBuffer);
  SAFE_RELEASE(mIndexBuffer);
}

HRESULT enString::Initialize(enFont* font, int cameraSpace, EN_MATERIAL_TYPE material,
                             EN_CENTERING_TYPE centering) {
  mCentering = centering;
  mShadingGroup.materialType = material;
  mCameraSpace = cameraSpace;
  // The new font is referenced before the old one is released, so passing the font already held
  // cannot destroy it.
  if (font) font->AddRef();
  SAFE_RELEASE(mFont);
  mFont = font;
  mLetterSpacing = font ? static_cast<float>(font->mLetterSpacing) : 0.0f;

  HRESULT hr = S_OK;
  SAFE_RELEASE(mVertexBuffer);
  mVertexBuffer = CreateResourceVB(kStringVertexType, kStringInitialVertices, &hr);
  // A missing buffer is a failure even when hr reports success.
  if (!mVertexBuffer) return hr < 0 ? hr : E_FAIL;
  mShadingGroup.material.Emissive = D3DCOLORVALUE{0.0f, 1.0f, 0.0f, 0.0f};
  // Sets the depth that pixelUnits multiplies by; at the initial depth of 0 the glyphs of a screen
  // string would have no size.
  SetPosition(0, 0, kStringDepth);

  SAFE_RELEASE(mIndexBuffer);
  mIndexBuffer = CreateResourceIB(0, kStringInitialVertices, &hr);
  if (!mIndexBuffer) return hr < 0 ? hr : E_FAIL;
  unsigned char* bytes = nullptr;
  if (mIndexBuffer->apiLock(&bytes) == S_OK && bytes) {
    auto* indices = reinterpret_cast<uint16_t*>(bytes);
    // Each character has six vertices of its own, so the indices simply count up and do not depend
    // on the text.
    for (uint32_t i = 0; i < kStringInitialVertices; ++i) indices[i] = static_cast<uint16_t>(i);
    mIndexBuffer->apiUnlock(1);
  }
  apiFillShadingGroup();
  return S_OK;
}

// For example 0x80FF0000 gives alpha 128/255, about 0.5, and full red.
void enString::setColor(DWORD argb) {
  D3DCOLORVALUE& e = mShadingGroup.material.Emissive;
  e.a = static_cast<float>((argb >> 24) & 0xFF) / 255.0f;
  e.r = static_cast<float>((argb >> 16) & 0xFF) / 255.0f;
  e.g = static_cast<float>((argb >> 8) & 0xFF) / 255.0f;
  e.b = static_cast<float>(argb & 0xFF) / 255.0f;
}

// Both buffers must exist. Growth is by at least 30 elements, five characters, so that text
// getting longer letter by letter does not resize each time: 11 characters need 66, and a buffer
// of 60 goes to 90. Nothing ever shrinks.
HRESULT enString::reserve(uint32_t characters) {
  const uint32_t needed = characters * kStringVerticesPerChar;
  const uint32_t vertices = mVertexBuffer->vertexCount();
  if (vertices < needed) {
    const uint32_t grown = std::max(vertices + kStringVertexGrowth, needed);
    if (mVertexBuffer->apiSetSize(grown, 1) != S_OK) return E_FAIL;
  }
  const uint32_t indices = mIndexBuffer->GetSize();
  if (indices < needed) {
    const uint32_t grown = std::max(indices + kStringVertexGrowth, needed);
    if (mIndexBuffer->apiSetSize(grown, 1) != S_OK) return E_FAIL;
    unsigned char* bytes = nullptr;
    if (mIndexBuffer->apiLock(&bytes) != S_OK || !bytes) return E_FAIL;
    auto* out = reinterpret_cast<uint16_t*>(bytes);
    // Rewrites the whole sequence, so nothing depends on the old indices surviving the resize.
    for (uint32_t i = 0; i < grown; ++i) out[i] = static_cast<uint16_t>(i);
    mIndexBuffer->apiUnlock(1);
  }
  return S_OK;
}

HRESULT enString::SetText(const char* text) {
  if (!text) text = "";
  if (!mVertexBuffer || !mIndexBuffer) return E_FAIL;
  const size_t length = std::strlen(text);
  // The limit is 65535 / 6 = 10922 characters, whose highest index, 65531, still fits in 16 bits.
  if (length > kMaxCharacters) return E_FAIL;
  const auto n = static_cast<uint32_t>(length);
  if (reserve(n) != S_OK) return E_FAIL;
  if (!mText || mCapacity < n + 1) {
    // The text may be our own: copy before freeing.
    char* grown = new char[n + 1];
    std::memcpy(grown, text, n + 1);
    delete[] mText;
    mText = grown;
    mCapacity = n + 1;
  } else {
    // The source may overlap the destination, as when a caller passes a later part of text(), so
    // memcpy would not do.
    std::memmove(mText, text, n + 1);
  }
  mLength = n;
  FillVB();
  // Has to follow the change of mLength, from which the vertex and primitive counts are taken.
  apiFillShadingGroup();
  return S_OK;
}

HRESULT enString::setDuplicatedText(const char* text, int count) {
  std::string repeated;
  const size_t piece = text ? std::strlen(text) : 0;
  // Stops as soon as the limit is reached, so a huge count costs nothing: "ab" stops at 200
  // characters and is then cut to 199. A null or empty text or a count below 1 gives an empty
  // string.
  for (int i = 0; i < count && piece > 0 && repeated.size() < kDuplicatedTextMax; ++i)
    repeated.append(text, piece);
  if (repeated.size() > kDuplicatedTextMax) repeated.resize(kDuplicatedTextMax);
  return SetText(repeated.c_str());
}

unsigned enString::widthOf(const unsigned char* text, uint32_t length) const {
  if (!mFont) return 0;
  float advances = 0.0f;
  for (uint32_t i = 0; i < length; ++i) advances += mFont->glyph(text[i])[GLYPH_ADVANCE] * mScale;
  // The spacing counts once per character, the last included: three glyphs of advance 8 with
  // spacing 2 give 30. Text is read as unsigned char so that codes above 127 index the upper half
  // of the glyph table.
  return wholePixels(mLetterSpacing * mScale * static_cast<float>(length) + advances);
}

unsigned enString::GetTextWidth() const {
  return mText ? widthOf(reinterpret_cast<const unsigned char*>(mText), mLength) : 0;
}

unsigned enString::getTextWidth(const char* text) const {
  if (!text) return 0;
  return widthOf(reinterpret_cast<const unsigned char*>(text),
                 static_cast<uint32_t>(std::strlen(text)));
}

void enString::pixelUnits(const enStringCamera& camera, float* sx, float* sy) const {
  if (!mCameraSpace) {
    *sx = *sy = kWorldUnit;
    return;
  }
  // Projection maps x to x * p11 / z, and the viewport's width spans 2 of the resulting units, so
  // a pixel is 2z / (width * p11). With z 10, width 800 and p11 1 that is 0.025. A zero matrix
  // element gives 0 instead of a division by zero.
  const float z = mPosition.z;
  const float p11 = camera.projection._11, p22 = camera.projection._22;
  *sx = p11 != 0.0f ? 2.0f * z / (camera.width * p11) : 0.0f;
  *sy = p22 != 0.0f ? 2.0f * z / (camera.height * p22) : 0.0f;
}

HRESULT enString::SetPosition(int x, int y, float depth) {
  const enStringCamera camera = currentStringCamera();
  const float p11 = camera.projection._11, p22 = camera.projection._22;
  // The pixel's top left corner, so that each texel of a glyph covers one
  // pixel (its centre would put every sample on a texel's edge).
  const float nx = 2.0f * static_cast<float>(x) / camera.width - 1.0f;
  // Negated because pixel rows count downwards while y points up.
  const float ny = -(2.0f * static_cast<float>(y) / camera.height - 1.0f);
  // Undoes the projection at this depth: with width 800, p11 1 and depth 10, pixel 0 gives -10 and
  // pixel 400 gives 0.
  mPosition.x = p11 != 0.0f ? nx / p11 * depth : 0.0f;
  mPosition.y = p22 != 0.0f ? ny / p22 * depth : 0.0f;
  mPosition.z = depth;
  // The quads are rebuilt because the size of a pixel changes with the depth.
  return FillVB();
}

HRESULT enString::FillVB() {
  // Not an error: a position set before Initialize is just stored.
  if (!mVertexBuffer || !mFont) return S_OK;
  const enStringCamera camera = currentStringCamera();
  float sx = 0.0f, sy = 0.0f;
  pixelUnits(camera, &sx, &sy);
  float x = 0.0f, top = 0.0f;
  if (mCentering == EN_CENTERING_CENTER) {
    float halfWidth = static_cast<float>(GetTextWidth()) / 2.0f;
    // One fixed glyph gives the height, so the vertical placement does not change with the letters
    // in the text.
    float halfHeight = mFont->glyph(kCentringGlyph)[GLYPH_HEIGHT] / 2.0f;
    // On the screen the glyphs stay on whole pixels.
    if (mCameraSpace) {
      // A width of 31 gives 15 here instead of 15.5.
      halfWidth = std::floor(halfWidth);
      halfHeight = std::floor(halfHeight);
    }
    x = -halfWidth * sx;
    top = halfHeight * sx;
  }
  const float spacing = mLetterSpacing * (mCameraSpace ? sx : 1.0f);
  unsigned char* bytes = nullptr;
  if (mVertexBuffer->apiLock(&bytes) != S_OK || !bytes) return E_FAIL;
  // Caps the loop at what the buffer holds, whatever mLength says.
  const uint32_t room = mVertexBuffer->vertexCount() / kStringVerticesPerChar;
  auto* out = reinterpret_cast<StringVertex*>(bytes);
  for (uint32_t i = 0; i < mLength && i < room; ++i) {
    const float* g = mFont->glyph(static_cast<unsigned char>(mText[i]));
    const float left = x, right = left + g[GLYPH_ADVANCE] * sx;
    const float bottom = top - g[GLYPH_HEIGHT] * sy;
    const StringVertex tl{left, top, 0, g[GLYPH_TOPLEFT_U], g[GLYPH_TOPLEFT_V]};
    const StringVertex tr{right, top, 0, g[GLYPH_TOPRIGHT_U], g[GLYPH_TOPRIGHT_V]};
    const StringVertex bl{left, bottom, 0, g[GLYPH_BOTTOMLEFT_U], g[GLYPH_BOTTOMLEFT_V]};
    const StringVertex br{right, bottom, 0, g[GLYPH_BOTTOMRIGHT_U], g[GLYPH_BOTTOMRIGHT_V]};
    StringVertex* q = out + i * kStringVerticesPerChar;
    // Two triangles, tl-tr-bl and bl-tr-br, wound the same way so that culling treats them alike.
    q[0] = tl;
    q[1] = tr;
    q[2] = bl;
    q[3] = bl;
    q[4] = tr;
    q[5] = br;
    x = right + spacing;
  }
  mVertexBuffer->apiUnlock(1);
  return S_OK;
}

// Must run again after a change of font texture, buffers or length. Five characters make 30
// vertices and 10 triangles.
void enString::apiFillShadingGroup() {
  enShadingGroup& g = mShadingGroup;
  g.textures[0] = mFont ? mFont->mTexture : nullptr;
  g.vertexBuffer = mVertexBuffer;
  g.indexBuffer = mIndexBuffer;
  g.boneCount = 0;
  g.vertexShaderType = 7;
  g.primitiveType = 4;
  g.minIndex = 0;
  g.vertexCount = kStringVerticesPerChar * mLength;
  g.startIndex = 0;
  g.primitiveCount = 2 * mLength;
}

void enString::getWorldTransform(D3DXMATRIX* out) {
  if (mAnchor) {
    mAnchor->worldTransform(out);
    return;
  }
  D3DXMatrixTranslation(out, mPosition.x, mPosition.y, mPosition.z);
}

void enString::getVisualizationTransform(D3DXMATRIX* out) {
  const enStringCamera camera = currentStringCamera();
  if (mCameraSpace) {
    D3DXMATRIX local;
    D3DXMatrixTranslation(&local, mPosition.x, mPosition.y, mPosition.z);
    // The position is already relative to the camera, so the view matrix is left out.
    D3DXMatrixMultiply(out, &local, &camera.projection);
    return;
  }
  D3DXMATRIX m;
  getWorldTransform(&m);
  if (mEffectType == kHitPointLabelEffect) {
    D3DXVECTOR3 at{m._41, m._42, m._43}, inView;
    D3DXVec3TransformCoord(&inView, &at, &camera.view);
    const float distance = D3DXVec3Length(&inView);
    // Within 450 units the label shrinks in proportion to its distance, to half size at 225, so it
    // stops growing on the screen as the camera comes closer.
    if (distance < kNearLabelDistance) {
      D3DXMATRIX scale;
      const float s = distance / kNearLabelDistance;
      D3DXMatrixScaling(&scale, s, s, s);
      // The scale goes first, so it acts about the label's own origin and leaves its place in the
      // world unchanged.
      D3DXMatrixMultiply(&m, &scale, &m);
    }
  }
  D3DXMATRIX mv;
  D3DXMatrixMultiply(&mv, &m, &camera.view);
  D3DXMatrixMultiply(out, &mv, &camera.projection);
}

HRESULT enString::Draw() {
  if (mEffectType == kHitPointLabelEffect && gDrawHitpoints && *gDrawHitpoints == 0) return S_OK;
  if (mLength == 0) return S_OK;
  D3DXMATRIX world, visual;
  getWorldTransform(&world);
  getVisualizationTransform(&visual);
  mShadingGroup.worldMatrix = world;
  // This field takes the complete transform from the string's space to the screen, not the
  // projection alone.
  mShadingGroup.projectionMatrix = visual;
  if (enRenderer* renderer = engineRenderer()) renderer->apiAddShadingGroup(&mShadingGroup, 1, 1);
  return S_OK;
}

HRESULT enString::apiRenderEffect() {
  int x = 0, y = 0;
  float depth = 0.0f;
  // An anchor that reports no point leaves the string at its last position.
  if (mCameraSpace && mAnchor && mAnchor->followPoint(&x, &y, &depth)) SetPosition(x, y, depth);
  return Draw();
}

HRESULT CreateResourceString(enString** out, enFont* font) {
  auto* s = new enString;
  const HRESULT hr = s->Initialize(font, 1, kStringMaterial, EN_CENTERING_BEGIN);
  if (hr < 0) {
    // Nobody else holds the string yet, so it is deleted directly; the destructor drops whatever
    // Initialize had already made.
    delete s;
    *out = nullptr;
    return hr;
  }
  *out = s;
  return S_OK;
}

void restoreStrings() {
  // FillVB neither creates nor destroys strings, so the set stays unchanged during the walk.
  for (enString* s : liveStrings()) s->FillVB();
}

}  // namespace Windows
