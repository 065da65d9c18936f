// A line of text through the engine's font, string and renderer on the
// display's OpenGL (llvmpipe under Xvfb), compared with its golden PNG in
// tests/engine/golden/ (TESSARCH_REGENERATE_GOLDEN=1 writes it anew).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/hooks.h"
#include "engine/device/buffers.h"
#include "engine/device/device.h"
#include "engine/device/texture.h"
#include "engine/render/renderer.h"
#include "engine/text/font.h"
#include "engine/text/textstring.h"
#include "gl_env.h"
#include "lib/fontwriter.h"
#include "lib/texturewriter.h"
#include "testsupport/glharness.h"

namespace {

using namespace Windows;

constexpr int kTextSize = 256;
constexpr EN_TEXTURE_TYPE kFontTextureType = 1;

// The first camera's projection on the square frame.
class Camera : public enRendererHooks {
 public:
  void projectionMatrix(D3DXMATRIX* out) override {
    D3DXMatrixPerspectiveFovLH(out, kFieldOfView, 1.0f, kNearPlane, kFarPlane);
  }
};

class GlText : public enginetest::GlDeviceTest {
 protected:
  GlText() : GlDeviceTest(kTextSize) {}
  void SetUp() override {
    GlDeviceTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    enTexture::setTextureOptions(32, 1);
    enTexture::InitializeUsageSpecifiers();
    renderer.setDevice(&engine);
    setEngineRenderer(&renderer);
  }
  void TearDown() override {
    SAFE_RELEASE(text);
    SAFE_RELEASE(font);
    setEngineRenderer(nullptr);
    GlDeviceTest::TearDown();
  }

  // The tool's font of the size with its atlas as the font texture.
  void makeFont(int size) {
    Tools::BitmapFont f;
    std::string error;
    ASSERT_TRUE(Tools::BuildBitmapFont(size, &f, &error)) << error;
    const Tools::Bytes file = Tools::FontFileBytes(f.id, f.glyphs);
    enFontTable table;
    ASSERT_EQ(enFont::ReadGlyphTable(file.data(), static_cast<unsigned long>(file.size()), &table,
                                     nullptr),
              S_OK);
    font = new enFont;
    std::memcpy(font->mGlyphs, table.glyphs, sizeof table.glyphs);
    font->mLetterSpacing = table.letterSpacing;
    Tools::Bytes atlas = Tools::TgaBytes(f.atlas);
    font->mTexture = new enTexture;
    unsigned char* cursor = atlas.data();
    ASSERT_EQ(font->mTexture->CreateFromMemory(&cursor, static_cast<unsigned long>(atlas.size()),
                                               kFontTextureType),
              S_OK);
  }

  void drawLine();
  // Pixels of the frame's rows [top, bottom) that are text green.
  static int greenPixels(const std::vector<uint8_t>& frame, int top, int bottom) {
    int n = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = 0; x < kTextSize; ++x) {
        const uint8_t* p = &frame[(static_cast<size_t>(y) * kTextSize + x) * 4];
        n += (p[1] > 150 && p[0] < 80 && p[2] < 80) ? 1 : 0;
      }
    return n;
  }

  Camera camera;
  ScopedEngineHooks hooks{{.renderer = Quarn::hookTo<enRendererHooks>(&camera)}};
  enRenderer renderer;
  enFont* font = nullptr;
  enString* text = nullptr;
};

// "Tessarch 0123" in the 16-pixel font, opaque green, at (8, 100).
void GlText::drawLine() {
  makeFont(16);
  ASSERT_EQ(CreateResourceString(&text, font), S_OK);
  text->setColor(0xFF00FF00);
  ASSERT_EQ(text->SetText("Tessarch 0123"), S_OK);
  ASSERT_EQ(text->SetPosition(8, 100, kStringDepth), S_OK);
  engine.apiBeginScene();
  engine.apiClear();
  ASSERT_EQ(text->Draw(), S_OK);
  ASSERT_EQ(renderer.list(RENDERLIST_OVERLAY).count, 1u);
  renderer.apiDrawScene(0);
}

TEST_F(GlText, LineLandsWhereItIsPlacedAsWideAsItMeasures) {
  drawLine();
  const std::vector<uint8_t> frame = testsupport::readFrame(kTextSize);
  engine.device()->EndScene();
  // Its 16 rows from y 100 (rasterised one row lower at most), nowhere else.
  EXPECT_GT(greenPixels(frame, 100, 118), 200);
  EXPECT_EQ(greenPixels(frame, 0, 100) + greenPixels(frame, 118, kTextSize), 0);
  int left = kTextSize, right = 0;
  for (int y = 100; y < 118; ++y)
    for (int x = 0; x < kTextSize; ++x)
      if (frame[(static_cast<size_t>(y) * kTextSize + x) * 4 + 1] > 150) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  EXPECT_NEAR(left, 8, 1);
  // The last glyph ends one letter spacing (2 pixels) before the width.
  EXPECT_NEAR(right, 8 + static_cast<int>(text->GetTextWidth()) - 3, 2);
}

TEST_F(GlText, LineOfTextMatchesItsGolden) {
  drawLine();
  testsupport::saveFrame("text_line", kTextSize, kTextSize);
  testsupport::checkGolden(ENGINE_GOLDEN_DIR, "text_line", kTextSize);
  engine.device()->EndScene();
}

}  // namespace
