// The material presets drawn through the device wrapper and the emulation on
// the display's OpenGL (llvmpipe under Xvfb): a screen overlay drawn after a
// preset of more stages keeps the pixels it has on a fresh device, also when
// another texture reaches a higher stage in between, and a preset of more
// stages draws alike after overlays.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "dx8/d3d/direct3d.h"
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

class GlPresets : public enginetest::GlDeviceTest {
 protected:
  GlPresets() : GlDeviceTest(kSide) {}
  void TearDown() override {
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

}  // namespace
