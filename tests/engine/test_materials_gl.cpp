// The material presets drawn through the device wrapper and the emulation on
// the display's OpenGL (llvmpipe under Xvfb): a screen overlay drawn after a
// preset of more stages keeps the pixels it has on a fresh device, also when
// another texture reaches a higher stage in between, a preset of more stages
// draws alike after overlays, and a texture made where a released one lay is
// drawn.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "dx8/d3d/device.h"
#include "dx8/d3d/direct3d.h"
#include "dx8/d3d/texture.h"
#include "engine/device/device.h"
#include "engine/device/texture.h"
#include "gl_env.h"
#include "lib/texturewriter.h"
#include "testsupport/glharness.h"

namespace {

using namespace Windows;

constexpr int kSide = 32;

// A sprite's vertex: a screen position, a colour and two texture-coordinate
// sets.
struct ScreenVertex {
  float x, y, z, rhw;
  uint32_t colour;
  float u1, v1, u2, v2;
};
constexpr DWORD kScreenFormat = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | 2 * D3DFVF_TEX1;

using Pixel = std::array<uint8_t, 4>;

// The emulation's texture, always made in one place: a texture made after
// the previous one went lies at its address, as the allocator may have it.
class SlotTexture : public Quarn::ID3DXStandardTextureImp {
 public:
  static void* operator new(size_t size);
  static void operator delete(void*);
};

alignas(SlotTexture) unsigned char gSlot[sizeof(SlotTexture)];
bool gSlotTaken = false;

void* SlotTexture::operator new(size_t size) {
  if (gSlotTaken || size > sizeof gSlot) throw std::bad_alloc();
  gSlotTaken = true;
  return gSlot;
}

void SlotTexture::operator delete(void*) {
  gSlotTaken = false;
}

// The image reader of the engine's textures, making them in the slot.
HRESULT readIntoSlot(IDirect3DDevice8* device, const void* data, UINT size, UINT width, UINT height,
                     UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter,
                     DWORD mipFilter, D3DCOLOR colourKey, D3DXIMAGE_INFO* info,
                     PALETTEENTRY* palette, IDirect3DTexture8** out) {
  auto* made = new SlotTexture;
  Quarn::ID3DXTextureImp::SetupData setup{.Width = width,
                                          .Height = height,
                                          .MipLevels = static_cast<int32_t>(levels),
                                          .Usage = usage,
                                          .Format = format,
                                          .Pool = pool,
                                          .Filter = filter,
                                          .MipFilter = static_cast<int32_t>(mipFilter),
                                          .ColorKey = colourKey,
                                          .srcInfo = info,
                                          .palette = palette};
  made->SetupFromMemory(dynamic_cast<Quarn::IDirect3DDeviceImp*>(device),
                        static_cast<const uint8_t*>(data), size, setup);
  if (info) made->GetSourceImageInfo(info);
  *out = made;
  return S_OK;
}

class GlPresets : public enginetest::GlDeviceTest {
 protected:
  GlPresets() : GlDeviceTest(kSide) {}
  void TearDown() override {
    setTextureReader(nullptr);
    for (enTexture*& t : mTextures) SAFE_RELEASE(t);
    GlDeviceTest::TearDown();
  }

  // A texture of one colour through the engine's texture resource.
  enTexture* plainTexture(uint32_t argb) {
    Tools::TextureDescription d;
    std::string error;
    char text[64];
    std::snprintf(text, sizeof text, "size 4 4\nrect 0 0 4 4 %08X\n", argb);
    EXPECT_TRUE(Tools::ParseTextureDescription(text, &d, &error)) << error;
    d.format = Tools::TextureFileFormat::kTga;
    Tools::Bytes file = Tools::TextureFileBytes(d);
    auto* texture = new enTexture;
    unsigned char* cursor = file.data();
    EXPECT_EQ(texture->CreateFromMemory(&cursor, static_cast<unsigned long>(file.size()), 6), S_OK);
    mTextures.push_back(texture);
    return texture;
  }
  void release(enTexture* texture) {
    std::erase(mTextures, texture);
    texture->Release();
  }

  // Clears the frame and draws a quad over it with the preset, wound both
  // ways so that no cull mode drops it; the colour of its middle.
  Pixel draw(EN_MATERIAL_TYPE type) {
    constexpr uint32_t kColour = 0xFFE0C8B0u;
    const float s = kSide;
    const ScreenVertex quad[] = {
        {0, 0, 0.5f, 1, kColour, 0, 0, 0, 0}, {s, 0, 0.5f, 1, kColour, 1, 0, 1, 0},
        {s, s, 0.5f, 1, kColour, 1, 1, 1, 1}, {0, 0, 0.5f, 1, kColour, 0, 0, 0, 0},
        {s, s, 0.5f, 1, kColour, 1, 1, 1, 1}, {0, s, 0.5f, 1, kColour, 0, 1, 0, 1},
        {0, 0, 0.5f, 1, kColour, 0, 0, 0, 0}, {s, s, 0.5f, 1, kColour, 1, 1, 1, 1},
        {s, 0, 0.5f, 1, kColour, 1, 0, 1, 0}, {0, 0, 0.5f, 1, kColour, 0, 0, 0, 0},
        {0, s, 0.5f, 1, kColour, 0, 1, 0, 1}, {s, s, 0.5f, 1, kColour, 1, 1, 1, 1},
    };
    engine.apiBeginScene();
    engine.apiClear();
    engine.apiApplyMaterial(type);
    engine.apiSetVertexShaderLegacy(kScreenFormat);
    engine.apiDrawPrimitiveUP(D3DPT_TRIANGLELIST, 4, quad, sizeof(ScreenVertex));
    engine.device()->EndScene();
    return testsupport::readPixel(kSide / 2, kSide / 2);
  }

 private:
  std::vector<enTexture*> mTextures;
};

void expectSame(const Pixel& pixel, const Pixel& expected, const char* what) {
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(pixel[c], expected[c], 1) << what << ", channel " << c;
}

TEST_F(GlPresets, PresetsDrawAlikeWhateverWasDrawnBefore) {
  std::vector<EN_MATERIAL_TYPE> overlays, wider;
  for (EN_MATERIAL_TYPE t = 0; t < EN_MATERIAL_COUNT; ++t) {
    const enMaterialPreset& p = engine.preset(t);
    if (p.stages > 1)
      wider.push_back(t);
    else if (p.renderList == 8 || p.renderList == 9)
      overlays.push_back(t);
  }
  ASSERT_FALSE(overlays.empty());
  ASSERT_FALSE(wider.empty());

  enTexture* overlay = plainTexture(0xFFF0D0B0u);
  // A unit model's environment map, which it binds to stage 2 before its
  // material.
  enTexture* environment = plainTexture(0xFF405060u);
  enTexture* stageTextures[4] = {plainTexture(0xFFC0A080u), plainTexture(0xFF808080u),
                                 plainTexture(0xFF9090C0u), plainTexture(0xFFA0C0A0u)};

  // Each overlay on the fresh device, and each wider preset as it first draws.
  std::map<EN_MATERIAL_TYPE, Pixel> fresh, wide;
  for (EN_MATERIAL_TYPE q : overlays) {
    engine.apiSetTexture(0, overlay);
    fresh[q] = draw(q);
  }
  for (EN_MATERIAL_TYPE p : wider) {
    for (EN_MATERIAL_TYPE q : overlays) {
      for (bool bindFirst : {true, false}) {
        SCOPED_TRACE(testing::Message()
                     << "preset " << p << " (" << engine.preset(p).stages
                     << " stages), then overlay preset " << q << ", environment map "
                     << (bindFirst ? "before" : "after") << " an overlay");
        for (DWORD s = 0; s < 4; ++s) engine.apiSetTexture(s, stageTextures[s]);
        const Pixel pixel = draw(p);
        if (!wide.contains(p)) wide[p] = pixel;
        expectSame(pixel, wide[p], "the wider preset");
        engine.apiSetTexture(0, overlay);
        if (!bindFirst) expectSame(draw(q), fresh[q], "the overlay");
        engine.apiSetTexture(2, environment);
        expectSame(draw(q), fresh[q], "the overlay after the environment map");
      }
    }
  }
}

// A texture made where a released one lay (the same Direct3D object's
// address) is bound and drawn, not skipped as the texture already bound.
TEST_F(GlPresets, ATextureMadeWhereAReleasedOneLayIsDrawn) {
  constexpr EN_MATERIAL_TYPE kTextureAlone = 8;
  const enTextureReader slot{.texture = readIntoSlot};
  setTextureReader(&slot);
  enTexture* red = plainTexture(0xFFFF0000u);
  IDirect3DBaseTexture8* const place = red->apiGetTexture();
  ASSERT_NE(place, nullptr);
  engine.apiSetTexture(0, red);
  expectSame(draw(kTextureAlone), {255, 0, 0, 255}, "the first texture");
  release(red);
  enTexture* green = plainTexture(0xFF00FF00u);
  ASSERT_EQ(green->apiGetTexture(), place);
  engine.apiSetTexture(0, green);
  expectSame(draw(kTextureAlone), {0, 255, 0, 255}, "the texture made in its place");
}

}  // namespace
