// A line of text through the engine's font, string and renderer on the
// display's OpenGL (llvmpipe under Xvfb), compared with its golden PNG in
// tests/engine/golden/ (TESSARCH_REGENERATE_GOLDEN=1 writes it anew).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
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
#include "letter_gaps.h"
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
  explicit GlText(unsigned size = kTextSize) : GlDeviceTest(size) {}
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
    useFont(f);
  }
  void useFont(const Tools::BitmapFont& f) {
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
  // Its 16 rows from y 100, nowhere else.
  EXPECT_GT(greenPixels(frame, 100, 116), 200);
  EXPECT_EQ(greenPixels(frame, 0, 100) + greenPixels(frame, 116, kTextSize), 0);
  int left = kTextSize, right = 0;
  for (int y = 100; y < 116; ++y)
    for (int x = 0; x < kTextSize; ++x)
      if (frame[(static_cast<size_t>(y) * kTextSize + x) * 4 + 1] > 150) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  EXPECT_EQ(left, 8);
  // The last glyph ends one letter spacing (2 pixels) before the width.
  EXPECT_EQ(right, 8 + static_cast<int>(text->GetTextWidth()) - 3);
}

// A frame whose sides are no power of two, as the game's window: a pixel's
// edge there is no exact binary fraction of the view.
class GlTextOffGrid : public GlText {
 protected:
  static constexpr int kSide = 300;
  GlTextOffGrid() : GlText(kSide) {}
};

// Each pixel of a word is the texel of its glyph's cell that it covers, at
// every whole-pixel position: the word "Exit" of the menus' 13-pixel face,
// white over black, drawn at a run of positions whose x and y fall on all
// remainders of a few small steps.
TEST_F(GlTextOffGrid, EveryPixelOfAWordIsItsGlyphsTexel) {
  Tools::TrueTypeFace face;
  std::string error;
  ASSERT_TRUE(face.Load(TESSARCH_DEMO_FACE, &error)) << error;
  Tools::BitmapFont f;
  ASSERT_TRUE(Tools::BuildTrueTypeFont(13, face, &f, &error)) << error;
  useFont(f);
  const char* word = "Exit";
  struct Spot {
    int x, y;
  };
  std::vector<Spot> spots;
  for (int i = 0; i < 40; ++i)
    spots.push_back({3 + (i % 8) * 36 + i / 8, 3 + (i / 8) * 50 + i % 8});
  std::vector<enString*> strings;
  engine.apiBeginScene();
  engine.apiClear();
  for (const Spot& s : spots) {
    enString* one = nullptr;
    ASSERT_EQ(CreateResourceString(&one, font), S_OK);
    strings.push_back(one);
    one->setColor(0xFFFFFFFF);
    ASSERT_EQ(one->SetText(word), S_OK);
    ASSERT_EQ(one->SetPosition(s.x, s.y, kStringDepth), S_OK);
    ASSERT_EQ(one->Draw(), S_OK);
  }
  renderer.apiDrawScene(0);
  const std::string saved = testsupport::saveFrame("text_on_grid", kSide, kSide);
  const std::vector<uint8_t> frame = testsupport::readFrame(kSide);
  engine.device()->EndScene();
  for (enString* one : strings) one->Release();

  const auto w = static_cast<float>(f.atlas.width), h = static_cast<float>(f.atlas.height);
  const int back = frame[frame.size() - 4];  // the clear colour's red, in the last corner
  for (const Spot& s : spots) {
    int pen = s.x, worst = 0;
    for (const char* c = word; *c; ++c) {
      const float* g = font->glyph(static_cast<unsigned char>(*c));
      const int u = static_cast<int>(g[GLYPH_TOPLEFT_U] * w + 0.5f);
      const int v = static_cast<int>(g[GLYPH_TOPLEFT_V] * h + 0.5f);
      const int across = static_cast<int>(g[GLYPH_ADVANCE]),
                down = static_cast<int>(g[GLYPH_HEIGHT]);
      for (int j = 0; j < down; ++j)
        for (int i = 0; i < across; ++i) {
          const uint32_t texel = f.atlas.pixels[size_t(v + j) * f.atlas.width + size_t(u + i)];
          const int alpha = static_cast<int>(texel >> 24);
          const int expected =
              (static_cast<int>(texel & 0xFF) * alpha + back * (255 - alpha)) / 255;
          const int got = frame[(size_t(s.y + j) * kSide + size_t(pen + i)) * 4];
          worst = std::max(worst, std::abs(got - expected));
        }
      pen += across + font->mLetterSpacing;
    }
    EXPECT_LE(worst, 4) << "the word at (" << s.x << ", " << s.y << ") is off its texels (" << saved
                        << ")";
  }
}

// The letters of the game's faces stand apart at every size: "First" and
// "Arcadia" keep a row of ground between the i's dot and its stem, "turn" a
// column of ground between r and n, with the rim the fonts draw around their
// ink. Each word and its prefixes are drawn white over a grey ground, a row
// each, and read back; ground is the clear colour, within the 4 levels by
// which the frame may be off its texels.
TEST_F(GlText, LettersOfEveryFaceStandApart) {
  Tools::TrueTypeFace face;
  std::string error;
  ASSERT_TRUE(face.Load(TESSARCH_DEMO_FACE, &error)) << error;
  engine.setClearColor({.r = 0.5f, .g = 0.5f, .b = 0.5f, .a = 1.0f});
  const std::vector<std::string> texts = enginetest::letterGapTexts();
  for (const int size : Tools::kFontSizes) {
    SCOPED_TRACE("the " + std::to_string(size) + "-pixel face");
    Tools::BitmapFont f;
    ASSERT_TRUE(Tools::BuildTrueTypeFont(size, face, &f, &error)) << error;
    SAFE_RELEASE(font);
    useFont(f);
    enFont* const current = font;
    const int rowHeight = static_cast<int>(current->glyph('W')[GLYPH_HEIGHT]) + 2;
    ASSERT_LE(rowHeight * static_cast<int>(texts.size()), kTextSize);
    constexpr int kLeft = 8;
    std::vector<enString*> strings;
    engine.apiBeginScene();
    engine.apiClear();
    for (size_t i = 0; i < texts.size(); ++i) {
      enString* one = nullptr;
      ASSERT_EQ(CreateResourceString(&one, current), S_OK);
      strings.push_back(one);
      one->setColor(0xFFFFFFFF);
      ASSERT_EQ(one->SetText(texts[i].c_str()), S_OK);
      ASSERT_EQ(one->SetPosition(kLeft, static_cast<int>(i) * rowHeight, kStringDepth), S_OK);
      ASSERT_EQ(one->Draw(), S_OK);
    }
    renderer.apiDrawScene(0);
    const std::string saved = testsupport::saveFrame(
        ("letter_gaps_" + std::to_string(size)).c_str(), kTextSize, kTextSize);
    const std::vector<uint8_t> frame = testsupport::readFrame(kTextSize);
    engine.device()->EndScene();
    for (enString* one : strings) one->Release();
    const uint8_t* ground = &frame[frame.size() - 4];
    auto picture = [&](const std::string& text) {
      const auto row =
          static_cast<int>(std::find(texts.begin(), texts.end(), text) - texts.begin());
      enginetest::WordPicture p{.width = kTextSize - kLeft, .height = rowHeight};
      for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
          const uint8_t* c =
              &frame[(size_t(row * rowHeight + y) * kTextSize + size_t(kLeft + x)) * 4];
          int near = 0, lighter = 0;
          for (int k = 0; k < 3; ++k) {
            near += std::abs(c[k] - ground[k]) <= 4;
            lighter += c[k] - ground[k];
          }
          p.pixels.push_back(near == 3 ? enginetest::WordPixel::kGround
                                       : (lighter > 0 ? enginetest::WordPixel::kInk
                                                      : enginetest::WordPixel::kShade));
        }
      return p;
    };
    for (const std::string& fault : enginetest::letterGapFaults(picture))
      ADD_FAILURE() << fault << " (" << saved << ")";
  }
}

TEST_F(GlText, LineOfTextMatchesItsGolden) {
  drawLine();
  testsupport::saveFrame("text_line", kTextSize, kTextSize);
  testsupport::checkGolden(ENGINE_GOLDEN_DIR, "text_line", kTextSize);
  engine.device()->EndScene();
}

}  // namespace
