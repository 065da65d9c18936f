// Fonts and text strings: the ".fnt" reader and its refusals, fonts made by
// the tool through the cache, the words the tool bakes into the demo's
// pictures, and strings: width, buffer growth, centring, repeated text and
// the hand-over to the renderer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "device_env.h"
#include "dx8/gl/cardsettings.h"
#include "engine/base/hooks.h"
#include "engine/device/buffers.h"
#include "engine/device/texture.h"
#include "engine/render/renderer.h"
#include "engine/resource/resourcemanager.h"
#include "engine/text/font.h"
#include "engine/text/textstring.h"
#include "engine_env.h"
#include "letter_gaps.h"
#include "lib/fontwriter.h"
#include "lib/texturewriter.h"
#include "testsupport/imagereader.h"
#include "texture_env.h"

namespace {

using namespace Windows;

// A character's glyph table index.
constexpr unsigned code(char c) {
  // Plain char may be signed: '\xC8' would then be -56 and turn into a huge index, while the cast
  // gives 200.
  return static_cast<unsigned char>(c);
}

std::string asString(const Tools::Bytes& b) {
  // Built from a range, not from a C string, so zero bytes inside the file are kept.
  return std::string(b.begin(), b.end());
}

std::string repeated(const std::string& piece, int count) {
  std::string out;
  // A count of zero or less leaves the result empty.
  for (int i = 0; i < count; ++i) out += piece;
  return out;
}

Tools::FontGlyph glyph(uint32_t code, float advance, float height = 10.0f) {
  Tools::FontGlyph g;
  g.code = code;
  // The four values differ from one another in the reader's tests, so a value read into the wrong
  // place shows up.
  g.values[GLYPH_ADVANCE] = advance;
  g.values[GLYPH_HEIGHT] = height;
  g.values[GLYPH_TOPRIGHT_U] = 0.25f;
  g.values[GLYPH_BOTTOMRIGHT_V] = 0.5f;
  return g;
}

// --- The reader.

struct ReadCase {
  const char* what;
  std::string bytes;
  // A case that leaves this out expects the file to be refused.
  bool ok = false;
};

// An accepted file is a known id followed by whole glyph records, possibly none, with codes below
// 256. The cases sit on both sides of these limits: ids just before and just after the table, one
// byte too few, one too many, and code 256.
TEST(FontFile, RefusesBadFilesAndKeepsTheTable) {
  const std::string good =
      asString(Tools::FontFileBytes(kFontIdFirst + 2, {glyph('A', 7.5f), glyph(96, 2.7f)}));
  // The bad code comes second, after a valid 'A', so a reader that stored records as it went would
  // leave a trace in the table.
  std::string tooHigh =
      asString(Tools::FontFileBytes(kFontIdFirst, {glyph('A', 1), glyph(256, 1)}));
  // clang-format off
  const ReadCase cases[] = {
      {.what = "empty", .bytes = ""},
      {.what = "three bytes", .bytes = std::string(good, 0, 3)},
      {.what = "unknown id", .bytes = asString(Tools::FontFileBytes(kFontIdFirst + kFontIdCount, {}))},
      {.what = "id below the table", .bytes = asString(Tools::FontFileBytes(kFontIdFirst - 1, {}))},
      {.what = "a record cut short", .bytes = good.substr(0, good.size() - 1)},
      {.what = "a stray byte", .bytes = good + "x"},
      {.what = "code 256", .bytes = tooHigh},
      {.what = "code 0xFFFFFFFF", .bytes = asString(Tools::FontFileBytes(kFontIdFirst, {glyph(0xFFFFFFFFu, 1)}))},
      {.what = "id only", .bytes = asString(Tools::FontFileBytes(kFontIdFirst + 5, {})), .ok = true},
      {.what = "two glyphs", .bytes = good, .ok = true},
  };
  // clang-format on
  for (const ReadCase& c : cases) {
    enFontTable table;
    // Marks the table with values the files do not contain; after a refusal both must still be
    // there.
    table.id = 77;
    table.glyphs[200][0] = 9.0f;
    const char* error = nullptr;
    const HRESULT hr =
        enFont::ReadGlyphTable(reinterpret_cast<const unsigned char*>(c.bytes.data()),
                               static_cast<unsigned long>(c.bytes.size()), &table, &error);
    // Failure HRESULTs are negative, so zero and above count as success.
    EXPECT_EQ(hr >= 0, c.ok) << c.what;
    if (!c.ok) {
      EXPECT_NE(error, nullptr) << c.what;
      EXPECT_EQ(table.id, 77u) << c.what << ": a refused file changes nothing";
      EXPECT_EQ(table.glyphs[200][0], 9.0f) << c.what;
    }
  }
  enFontTable table;
  // Also shows that a caller who does not want the reason may pass a null error pointer.
  ASSERT_EQ(enFont::ReadGlyphTable(reinterpret_cast<const unsigned char*>(good.data()),
                                   static_cast<unsigned long>(good.size()), &table, nullptr),
            S_OK);
  EXPECT_EQ(table.id, kFontIdFirst + 2);
  EXPECT_EQ(table.glyphs[code('A')][GLYPH_ADVANCE], 7.5f);
  EXPECT_EQ(table.glyphs[code('A')][GLYPH_TOPRIGHT_U], 0.25f);
  EXPECT_EQ(table.glyphs[code('A')][GLYPH_BOTTOMRIGHT_V], 0.5f);
  EXPECT_EQ(table.glyphs[code('B')][GLYPH_ADVANCE], 0.0f)
      << "glyphs the file does not give are zero";
  EXPECT_EQ(table.letterSpacing, 2) << "whole part of character 96's advance";
}

TEST(FontFile, TextureNamesByIdFollowTheTable) {
  EXPECT_STREQ(fontTextureName(0x49000), "systemfont10.tga");
  EXPECT_STREQ(fontTextureName(0x49003), "systemfont22.tga");
  EXPECT_STREQ(fontTextureName(0x49005), "systemfont18.tga");
  EXPECT_EQ(fontTextureName(0x49006), nullptr);
  // The tool names its atlas the same way for every size.
  for (uint32_t i = 0; i < kFontIdCount; ++i) {
    // The same i picks the tool's size and the id's offset, so the tool's list of sizes and the
    // engine's list of names have to stay in the same order.
    Tools::BitmapFont f;
    std::string error;
    ASSERT_TRUE(Tools::BuildBitmapFont(Tools::kFontSizes[i], &f, &error)) << error;
    EXPECT_EQ(f.id, kFontIdFirst + i);
    EXPECT_EQ(f.textureName, fontTextureName(f.id));
    EXPECT_EQ("systemfont" + std::to_string(Tools::kFontSizes[i]) + ".tga", f.textureName);
  }
  Tools::BitmapFont f;
  std::string error;
  // Size 12 is not among the font sizes, and the message has to name the size that was asked for.
  EXPECT_FALSE(Tools::BuildBitmapFont(12, &f, &error));
  EXPECT_NE(error.find("12"), std::string::npos);
}

TEST(FontFile, TrueTypeFontsReadAtEverySize) {
  Tools::TrueTypeFace face;
  std::string error;
  ASSERT_TRUE(face.Load(TESSARCH_DEMO_FACE, &error)) << error;
  for (uint32_t i = 0; i < kFontIdCount; ++i) {
    const int size = Tools::kFontSizes[i];
    Tools::BitmapFont f;
    ASSERT_TRUE(Tools::BuildTrueTypeFont(size, face, &f, &error)) << error;
    EXPECT_EQ(f.id, kFontIdFirst + i);
    EXPECT_EQ(f.textureName, fontTextureName(f.id));
    const Tools::Bytes file = Tools::FontFileBytes(f.id, f.glyphs);
    enFontTable table;
    const char* why = nullptr;
    ASSERT_EQ(
        enFont::ReadGlyphTable(file.data(), static_cast<unsigned long>(file.size()), &table, &why),
        S_OK)
        << why;
    // The advances alone space these letters, unlike the tool's bitmap fonts, where a spacing of 2
    // is added.
    EXPECT_EQ(table.letterSpacing, 0) << size;
    // A line at least 13 pixels high, 12-pixel letters even for the
    // smallest size, and narrow letters narrower than wide ones.
    const float* m = table.glyphs[code('M')];
    EXPECT_GE(m[GLYPH_HEIGHT], std::max(13.0f, static_cast<float>(size))) << size;
    EXPECT_LT(table.glyphs[code('i')][GLYPH_ADVANCE], m[GLYPH_ADVANCE]) << size;
    // The letter's cell holds bright ink, and the space's none.
    auto inked = [&](char c) {
      const float* g = table.glyphs[code(c)];
      // Texture coordinates are fractions of the atlas, so they are scaled to texels; adding 0.5
      // before the cut rounds to the nearest one. In an atlas 256 wide, 0.25 becomes 64.
      const auto x0 = static_cast<uint32_t>(g[GLYPH_TOPLEFT_U] * f.atlas.width + 0.5f);
      const auto x1 = static_cast<uint32_t>(g[GLYPH_TOPRIGHT_U] * f.atlas.width + 0.5f);
      const auto y0 = static_cast<uint32_t>(g[GLYPH_TOPLEFT_V] * f.atlas.height + 0.5f);
      const auto y1 = static_cast<uint32_t>(g[GLYPH_BOTTOMLEFT_V] * f.atlas.height + 0.5f);
      int count = 0;
      for (uint32_t y = y0; y < y1; ++y)
        for (uint32_t x = x0; x < x1; ++x)
          count += f.atlas.pixels[size_t{y} * f.atlas.width + x] >= 0xC0C0C0C0u;
      return count;
    };
    // The least amount of ink grows with the size, so a few stray texels do not pass for a large
    // letter.
    EXPECT_GT(inked('M'), size) << size;
    EXPECT_EQ(inked(' '), 0) << size;
    // Text drawn off the pixel grid samples a texel or two past a cell:
    // the cells, so widened, stay clear of each other.
    struct Cell {
      float x0, y0, x1, y1;
    };
    std::vector<Cell> cells;
    // Codes 33 to 126, the visible ASCII characters. The space is left out, and entry a of the
    // list is character 33 + a, which the failure message relies on.
    for (int c = 33; c < 127; ++c) {
      const float* g = table.glyphs[code(static_cast<char>(c))];
      // Two texels on each side mean that neighbours need a gap of four. If one cell ends at 20
      // and the next begins at 24, both widened edges lie at 22 and do not overlap; with a gap of
      // three they would, unless the cells are apart vertically.
      cells.push_back(
          {g[GLYPH_TOPLEFT_U] * f.atlas.width - 2, g[GLYPH_TOPLEFT_V] * f.atlas.height - 2,
           g[GLYPH_TOPRIGHT_U] * f.atlas.width + 2, g[GLYPH_BOTTOMLEFT_V] * f.atlas.height + 2});
    }
    // Starting b after a compares each pair once and no cell with itself.
    for (size_t a = 0; a < cells.size(); ++a)
      for (size_t b = a + 1; b < cells.size(); ++b)
        EXPECT_FALSE(cells[a].x0 < cells[b].x1 && cells[b].x0 < cells[a].x1 &&
                     cells[a].y0 < cells[b].y1 && cells[b].y0 < cells[a].y1)
            << size << ": '" << static_cast<char>(33 + a) << "' beside '"
            << static_cast<char>(33 + b) << "'";
  }
  Tools::BitmapFont f;
  EXPECT_FALSE(Tools::BuildTrueTypeFont(12, face, &f, &error));
  Tools::TrueTypeFace missing;
  EXPECT_FALSE(missing.Load(TESSARCH_DEMO_DIR "/no-such-face.ttf", &error));
}

// The words the build bakes into the interface pictures keep their letters
// apart in every face and at every size it draws them: "First", "Arcadia"
// and "turn" drawn as the pictures' words are, at each face and size of the
// build's picture descriptions, keep a row of ground between the i's dot and
// its stem and a column of ground between r and n.
TEST(BakedWords, LettersStandApartInEveryFaceAndSizeTheBuildDraws) {
  std::ifstream list(TESSARCH_DEMO_PICTURES_LIST);
  ASSERT_TRUE(list) << "no list of the demo's pictures at " TESSARCH_DEMO_PICTURES_LIST;
  std::set<std::pair<std::string, float>> sizes;
  std::string line;
  while (std::getline(list, line)) {
    // The path ends at the first tab; a line without one is taken whole, since find then returns
    // npos.
    const std::string description = line.substr(0, line.find('\t'));
    std::ifstream in(description);
    std::stringstream text;
    text << in.rdbuf();
    // Pictures without text have no letters to check and are passed over before parsing.
    if (text.str().find("font ") == std::string::npos) continue;
    Tools::TextureDescription d;
    std::string error;
    ASSERT_TRUE(Tools::ParseTextureDescription(text.str(), &d, &error))
        << description << ": " << error;
    // The set merges repeats, so a face and size used by many pictures is checked once.
    for (const Tools::DrawnText& t : d.texts) sizes.insert({t.face, t.pixels});
  }
  std::set<std::string> faces;
  for (const auto& [face, pixels] : sizes) faces.insert(face);
  EXPECT_EQ(faces.size(), 2u) << "the fonts' face and the buttons' bold cut";
  // Keeps the test from passing with nothing checked, should the list come out empty or nearly so.
  ASSERT_GT(sizes.size(), 5u);
  std::map<std::string, std::unique_ptr<Tools::TrueTypeFace>> loaded;
  for (const auto& [path, size] : sizes) {
    const float pixels = size;
    SCOPED_TRACE(path + " at " + std::to_string(pixels) + " pixels");
    // A reference to the map's slot, so the face loaded below stays in the map and later sizes of
    // the same file use it again.
    std::unique_ptr<Tools::TrueTypeFace>& face = loaded[path];
    if (!face) {
      face = std::make_unique<Tools::TrueTypeFace>();
      std::string error;
      ASSERT_TRUE(face->Load(path, &error)) << error;
    }
    const int ascent = face->Ascent(pixels);
    auto picture = [&](const std::string& text) {
      Tools::ArgbImage image;
      // The 8 extra columns and 4 extra rows leave an empty border: the text starts at column 4
      // and its baseline is 2 rows below the ascent. Ink at the word's edge is thus not cut off.
      image.width = static_cast<uint32_t>(face->TextWidth(pixels, text) + 8);
      image.height = static_cast<uint32_t>(ascent + face->Descent(pixels) + 4);
      image.pixels.assign(size_t{image.width} * image.height, 0);
      face->DrawText(&image, pixels, 4, ascent + 2, 0xFFFFFFFFu, text);
      enginetest::WordPicture p{.width = static_cast<int>(image.width),
                                .height = static_cast<int>(image.height)};
      for (const uint32_t argb : image.pixels)
        p.pixels.push_back(argb >> 24 ? enginetest::WordPixel::kInk
                                      : enginetest::WordPixel::kGround);
      return p;
    };
    // The checker draws the words it needs through the lambda and returns one message per fault;
    // an empty list passes.
    for (const std::string& fault : enginetest::letterGapFaults(picture)) ADD_FAILURE() << fault;
  }
}

// --- Fonts through the cache, on the recording device.

class Fonts : public enginetest::TextureCacheTest {
 protected:
  void SetUp() override {
    TextureCacheTest::SetUp();
    // Has to come before a test asks the cache for a ".fnt" file, which needs this loader.
    registerFontLoader();
  }
  // The tool's font of the size, written into data/.
  void writeFont(int size, bool atlas = true) {
    Tools::BitmapFont f;
    std::string error;
    ASSERT_TRUE(Tools::BuildBitmapFont(size, &f, &error)) << error;
    const std::string name = "systemfont" + std::to_string(size);
    writeData(name + ".fnt", asString(Tools::FontFileBytes(f.id, f.glyphs)));
    // Leaving the atlas out gives a valid font file whose texture is missing.
    if (atlas) writeData(f.textureName, asString(Tools::TgaBytes(f.atlas)));
  }
  enFont* load(const char* name) { return get<enFont>(name, 0); }
};

TEST_F(Fonts, ToolFontLoadsWithItsAtlas) {
  writeFont(16);
  open();
  enFont* font = load("systemfont16.fnt");
  ASSERT_NE(font, nullptr);
  ASSERT_NE(font->mTexture, nullptr);
  EXPECT_STREQ(font->mTexture->mFileName, "systemfont16.tga");
  EXPECT_EQ(font->mLetterSpacing, 2);
  EXPECT_EQ(font->glyph('A')[GLYPH_ADVANCE], 10.0f);
  EXPECT_EQ(font->glyph('A')[GLYPH_HEIGHT], 16.0f);
  EXPECT_EQ(font->glyph(200)[GLYPH_ADVANCE], 0.0f);
}

TEST_F(Fonts, MissingAtlasOrBadFileLeavesNoFont) {
  writeFont(13, false);
  // Two bytes, too short even for the font's id.
  writeData("broken.fnt", "\x01\x90");
  open();
  EXPECT_EQ(load("systemfont13.fnt"), nullptr);
  EXPECT_EQ(load("broken.fnt"), nullptr);
  // A failed load must not leave its name in the shared list, or a later request could find a font
  // that was not completed.
  EXPECT_EQ(cache->sharedList().count("systemfont13.fnt"), 0u);
  EXPECT_EQ(cache->sharedList().count("broken.fnt"), 0u);
  bool logged = false;
  for (const std::string& line : testenv::takeLines())
    logged |= line.find("Font [broken.fnt]: file too short") != std::string::npos;
  EXPECT_TRUE(logged);
}

TEST_F(Fonts, CardSettingsSwitchTheCorrectionsOn) {
  writeFont(10);
  // The section of the card in use (another after a GL test of the run).
  const std::string card = Quarn::sharedCardSettings().section();
  // Both settings are stored before the font is loaded, since the corrections are expected in the
  // glyphs as loaded.
  Quarn::Prefs::instance()->set(card.c_str(), "textShiftPos", "1");
  Quarn::Prefs::instance()->set(card.c_str(), "textShiftSize", "1");
  open();
  enFont* font = load("systemfont10.fnt");
  ASSERT_NE(font, nullptr);
  Tools::BitmapFont plain;
  std::string error;
  ASSERT_TRUE(Tools::BuildBitmapFont(10, &plain, &error));
  const float* a = font->glyph('A');
  // The tool's glyph list begins at the space, code 32, so 'A' (65) is entry 33. The engine's
  // table is indexed by the code itself.
  const float* p = plain.glyphs['A' - 32].values;
  EXPECT_FLOAT_EQ(a[GLYPH_ADVANCE], p[GLYPH_ADVANCE] + 0.45f);
  // The corrections push a cell's edges outwards: left and top by 0.001, right and bottom by
  // 0.0009.
  EXPECT_FLOAT_EQ(a[GLYPH_TOPLEFT_U], p[GLYPH_TOPLEFT_U] - 0.001f);
  EXPECT_FLOAT_EQ(a[GLYPH_TOPLEFT_V], p[GLYPH_TOPLEFT_V] - 0.001f);
  EXPECT_FLOAT_EQ(a[GLYPH_TOPRIGHT_V], p[GLYPH_TOPRIGHT_V] - 0.001f);
  EXPECT_FLOAT_EQ(a[GLYPH_BOTTOMLEFT_U], p[GLYPH_BOTTOMLEFT_U] - 0.001f);
  EXPECT_FLOAT_EQ(a[GLYPH_TOPRIGHT_U], p[GLYPH_TOPRIGHT_U] + 0.0009f);
  EXPECT_FLOAT_EQ(a[GLYPH_BOTTOMLEFT_V], p[GLYPH_BOTTOMLEFT_V] + 0.0009f);
  EXPECT_FLOAT_EQ(a[GLYPH_BOTTOMRIGHT_U], p[GLYPH_BOTTOMRIGHT_U] + 0.0009f);
  EXPECT_FLOAT_EQ(a[GLYPH_BOTTOMRIGHT_V], p[GLYPH_BOTTOMRIGHT_V] + 0.0009f);
}

// --- Strings, on a hand-made font without a texture.

class Strings : public ::testing::Test {
 protected:
  void SetUp() override {
    font = new enFont;
    // Each glyph gets just the values its tests need. 'a' has width and height, 'W' only the
    // height used for centring, and 200 lies beyond signed char.
    font->mGlyphs[code('a')][GLYPH_ADVANCE] = 10.0f;
    font->mGlyphs[code('a')][GLYPH_HEIGHT] = 12.0f;
    font->mGlyphs[code('W')][GLYPH_HEIGHT] = 8.0f;
    font->mGlyphs[200][GLYPH_ADVANCE] = 7.0f;
    font->mGlyphs[code('|')][GLYPH_ADVANCE] = 3.0f;
    font->mLetterSpacing = 2;
  }
  void TearDown() override {
    // Both pointers start as null and SAFE_RELEASE skips null, so this also works for a test that
    // made no string.
    SAFE_RELEASE(text);
    SAFE_RELEASE(font);
  }
  void make(int cameraSpace, EN_CENTERING_TYPE centring) {
    text = new enString;
    ASSERT_EQ(text->Initialize(font, cameraSpace, kStringMaterial, centring), S_OK);
  }
  struct Vertex {
    float x, y, z, u, v;
  };
  Vertex vertex(uint32_t i) {
    unsigned char* bytes = nullptr;
    EXPECT_EQ(text->mVertexBuffer->apiLock(&bytes), S_OK);
    Vertex v;
    // Steps by the buffer's own stride and copies the first five floats, so the result does not
    // depend on what follows them in a vertex. The copy is made before the unlock, as the pointer
    // is good only while the buffer is locked.
    std::memcpy(&v, bytes + i * kStringVertexStride, sizeof v);
    text->mVertexBuffer->apiUnlock(0);
    return v;
  }

  enFont* font = nullptr;
  enString* text = nullptr;
};

TEST_F(Strings, InitializeTakesTheFontAndMakesSixtyElementBuffers) {
  make(1, EN_CENTERING_BEGIN);
  // One reference is the test's, the other the string's.
  EXPECT_EQ(font->mRefCount, 2u);
  EXPECT_EQ(text->mKind, EN_RESOURCE_STRING);
  // A letter takes six vertices, so the first buffers have room for ten letters.
  EXPECT_EQ(text->mVertexBuffer->vertexCount(), 60u);
  EXPECT_EQ(text->mIndexBuffer->GetSize(), 60u);
  EXPECT_EQ(text->mLetterSpacing, 2.0f);
  EXPECT_EQ(text->mShadingGroup.materialType, kStringMaterial);
  EXPECT_EQ(text->mShadingGroup.material.Emissive.g, 1.0f);
  EXPECT_EQ(text->mShadingGroup.material.Emissive.a, 0.0f);
  EXPECT_EQ(text->mPosition.z, kStringDepth);
  text->Release();
  // Already released; clearing it keeps TearDown from releasing it again.
  text = nullptr;
  EXPECT_EQ(font->mRefCount, 1u) << "the string drops its font";
}

TEST_F(Strings, BuffersGrowByThirtyOrToTheText) {
  make(0, EN_CENTERING_BEGIN);
  struct Step {
    size_t length;
    uint32_t vertices;
  };
  // At six vertices a letter, 10 letters just fit into 60. 11 need 66, so 30 are added to make 90;
  // 20 need 120, again one step of 30. Three letters do not shrink the buffers. 40 need 240, more
  // than 120 + 30, so the size goes straight to the need.
  for (const Step s : {Step{.length = 10, .vertices = 60}, Step{.length = 11, .vertices = 90},
                       Step{.length = 20, .vertices = 120}, Step{.length = 3, .vertices = 120},
                       Step{.length = 40, .vertices = 240}}) {
    ASSERT_EQ(text->SetText(std::string(s.length, 'a').c_str()), S_OK);
    EXPECT_EQ(text->mVertexBuffer->vertexCount(), s.vertices) << s.length;
    EXPECT_EQ(text->mIndexBuffer->GetSize(), s.vertices) << s.length;
    EXPECT_EQ(text->mShadingGroup.vertexCount, 6 * s.length);
    EXPECT_EQ(text->mShadingGroup.primitiveCount, 2 * s.length);
  }
  unsigned char* bytes = nullptr;
  ASSERT_EQ(text->mIndexBuffer->apiLock(&bytes), S_OK);
  const auto* indices = reinterpret_cast<const uint16_t*>(bytes);
  // Letters do not share vertices, so every index is its own number; going up to 240 shows that
  // the grown part was filled as well.
  for (uint16_t i = 0; i < 240; ++i) ASSERT_EQ(indices[i], i);
  text->mIndexBuffer->apiUnlock(0);
}

TEST_F(Strings, WidthCountsSpacingAndAdvancesOfUnsignedCodes) {
  make(1, EN_CENTERING_BEGIN);
  struct Width {
    const char* text;
    unsigned width;
  };
  // Each character adds its advance plus the spacing of 2, the last one included: "a\xC8q" is 12 +
  // 9 + 2 = 23.
  const Width cases[] = {
      {.text = "", .width = 0},        {.text = "a", .width = 12},
      {.text = "aaa", .width = 36},    {.text = "\xC8", .width = 9},  // 200: its own entry
      {.text = "q", .width = 2},                                      // undefined: the spacing only
      {.text = "a\xC8q", .width = 23},
  };
  for (const Width& c : cases) EXPECT_EQ(text->getTextWidth(c.text), c.width) << c.text;
  // The scale covers the spacing as well as the advances: 36 x 0.5 = 18.
  text->mScale = 0.5f;
  EXPECT_EQ(text->getTextWidth("aaa"), 18u);
  // 10 - 30 = -20, halved to -10; returned as unsigned without the limit at 0, this would be a
  // huge width.
  text->mLetterSpacing = -30.0f;
  EXPECT_EQ(text->getTextWidth("a"), 0u) << "negative widths are 0";
  EXPECT_EQ(text->getTextWidth(nullptr), 0u);
}

TEST_F(Strings, EmptyTextDrawsNothing) {
  make(1, EN_CENTERING_BEGIN);
  enRenderer renderer;
  setEngineRenderer(&renderer);
  ASSERT_EQ(text->SetText(""), S_OK);
  EXPECT_EQ(text->GetTextWidth(), 0u);
  EXPECT_EQ(text->Draw(), S_OK);
  for (int i = 0; i < kRenderLists; ++i) EXPECT_EQ(renderer.list(i).count, 0u) << i;
  // The same string then draws with text in it, so the empty lists above are due to the empty text
  // and not to a missing renderer.
  ASSERT_EQ(text->SetText("aa"), S_OK);
  text->Draw();
  EXPECT_EQ(renderer.list(RENDERLIST_OPAQUE).count, 1u)
      << "without a device every preset goes to list 2";
  // The renderer lives on this function's stack, so the global pointer has to be cleared before it
  // goes.
  setEngineRenderer(nullptr);
}

TEST_F(Strings, QuadsFollowGlyphsAndSpacing) {
  make(0, EN_CENTERING_BEGIN);
  // One coordinate is set on the top left corner and one on the bottom right, so each expected u
  // or v shows which corner a vertex was made from.
  font->mGlyphs[code('a')][GLYPH_TOPLEFT_U] = 0.125f;
  font->mGlyphs[code('a')][GLYPH_BOTTOMRIGHT_V] = 0.75f;
  ASSERT_EQ(text->SetText("aa"), S_OK);
  // In the world one pixel is half a unit and the spacing counts whole
  // units; quads hang down from y 0.
  const Vertex expected[] = {
      {0, 0, 0, 0.125f, 0}, {5, 0, 0, 0, 0},  {0, -6, 0, 0, 0},
      {0, -6, 0, 0, 0},     {5, 0, 0, 0, 0},  {5, -6, 0, 0, 0.75f},
      {7, 0, 0, 0.125f, 0}, {12, 0, 0, 0, 0}, {7, -6, 0, 0, 0},
  };
  // Six vertices make a quad: top left, top right, bottom left, then bottom left, top right,
  // bottom right. The second letter starts at 10 x 0.5 + 2 = 7 and ends at 12; its first triangle
  // is enough to show the step.
  for (uint32_t i = 0; i < std::size(expected); ++i) {
    const Vertex v = vertex(i);
    EXPECT_FLOAT_EQ(v.x, expected[i].x) << i;
    EXPECT_FLOAT_EQ(v.y, expected[i].y) << i;
    EXPECT_FLOAT_EQ(v.u, expected[i].u) << i;
    EXPECT_FLOAT_EQ(v.v, expected[i].v) << i;
  }
}

// Strings laid out in camera space on a device of known size, with a known projection, so that
// vertex positions can be turned back into pixels.
class ScreenStrings : public enginetest::DeviceTest {
 protected:
  // A camera of the first camera's field of view on the 800 x 600 device.
  class Camera : public enRendererHooks {
   public:
    void projectionMatrix(D3DXMATRIX* out) override {
      D3DXMatrixPerspectiveFovLH(out, kFieldOfView, 800.0f / 600.0f, kNearPlane, kFarPlane);
    }
  };
  void SetUp() override {
    start();
    // The renderer needs the device that start() has brought up, and strings reach the renderer
    // through the global pointer.
    renderer.setDevice(&mDevice);
    setEngineRenderer(&renderer);
    font = new enFont;
    font->mGlyphs[code('a')][GLYPH_ADVANCE] = 20.0f;
    font->mGlyphs[code('W')][GLYPH_HEIGHT] = 16.0f;
    font->mLetterSpacing = 5;
  }
  void TearDown() override {
    // The string's buffers belong to the device, so string and font go before the base class takes
    // the device down.
    SAFE_RELEASE(text);
    SAFE_RELEASE(font);
    setEngineRenderer(nullptr);
    DeviceTest::TearDown();
  }
  // Vertex i's x and y in pixels from the string's position.
  std::pair<float, float> pixels(uint32_t i) {
    unsigned char* bytes = nullptr;
    EXPECT_EQ(text->mVertexBuffer->apiLock(&bytes), S_OK);
    float xy[2];
    std::memcpy(xy, bytes + i * kStringVertexStride, sizeof xy);
    text->mVertexBuffer->apiUnlock(0);
    D3DXMATRIX p;
    camera.projectionMatrix(&p);
    const float z = text->mPosition.z;
    // x times _11 over the depth runs from -1 to 1 across the screen, so one unit of it is 400
    // pixels, and for y 300. The result stays relative to the string's position, with y pointing
    // up.
    return {xy[0] * 800.0f * p._11 / (2 * z), xy[1] * 600.0f * p._22 / (2 * z)};
  }

  Camera camera;
  // Declared after the camera whose address it takes, so it is built later and destroyed earlier.
  ScopedEngineHooks hooks{{.renderer = Quarn::hookTo<enRendererHooks>(&camera)}};
  enRenderer renderer;
  enFont* font = nullptr;
  enString* text = nullptr;
};

TEST_F(ScreenStrings, CentredTextStartsHalfItsWidthLeft) {
  text = new enString;
  ASSERT_EQ(text->Initialize(font, 1, kStringMaterial, EN_CENTERING_CENTER), S_OK);
  ASSERT_EQ(text->SetText("aaaa"), S_OK);  // 4 x 20 + 4 x 5 = 100 pixels
  ASSERT_EQ(text->GetTextWidth(), 100u);
  EXPECT_NEAR(pixels(0).first, -50.0f, 1e-3);
  EXPECT_NEAR(pixels(0).second, 8.0f, 1e-3) << "half the height of W, measured across";
  // Vertex 6 opens the second quad, one advance and one spacing further on: -50 + 20 + 5 = -25.
  // Vertex 23, the last corner of the fourth, lies at -50 + 3 x 25 + 20 = 45.
  EXPECT_NEAR(pixels(6).first, -25.0f, 1e-3);
  EXPECT_NEAR(pixels(23).first, 45.0f, 1e-3) << "the last quad ends where the spacing begins";
  // An odd width starts on the whole pixel left of its half.
  ASSERT_EQ(text->SetText("aaa"), S_OK);  // 75 pixels
  EXPECT_NEAR(pixels(0).first, -37.0f, 1e-3);
  // Half of 15 is also cut to whole pixels, giving 7. Setting the same text again must lay the
  // quads out anew, or the old height would remain.
  font->mGlyphs[code('W')][GLYPH_HEIGHT] = 15.0f;
  ASSERT_EQ(text->SetText("aaa"), S_OK);
  EXPECT_NEAR(pixels(0).second, 7.0f, 1e-3);
}

TEST_F(ScreenStrings, PositionAndDrawReachTheScreenPixel) {
  ASSERT_EQ(CreateResourceString(&text, font), S_OK);
  ASSERT_EQ(text->SetText("a"), S_OK);
  ASSERT_EQ(text->SetPosition(100, 50, 10.0f), S_OK);
  // Without centring, the first corner is the position itself.
  EXPECT_NEAR(pixels(0).first, 0.0f, 1e-4);
  ASSERT_EQ(text->Draw(), S_OK);
  ASSERT_EQ(renderer.list(RENDERLIST_OVERLAY).count, 1u) << "material 3 draws as an overlay";
  EXPECT_EQ(renderer.list(RENDERLIST_OVERLAY).groups[0], &text->mShadingGroup);
  // The top-left corner's clip position lands on the top left corner of
  // pixel (100, 50).
  const D3DXMATRIX m(text->mShadingGroup.projectionMatrix);
  D3DXVECTOR4 clip;
  const D3DXVECTOR4 corner{0, 0, 0, 1};
  D3DXVec4Transform(&clip, &corner, &m);
  // Clip coordinates run from -1 to 1, so pixel 100 of 800 is -0.75. The y axis is turned round,
  // as clip space counts upwards and pixels downwards.
  EXPECT_NEAR((clip.x / clip.w + 1) / 2 * 800, 100.0f, 1e-2);
  EXPECT_NEAR((1 - clip.y / clip.w) / 2 * 600, 50.0f, 1e-2);
  EXPECT_EQ(text->mShadingGroup.vertexShaderType, 7u);
  EXPECT_EQ(text->mShadingGroup.primitiveCount, 2u);
}

TEST_F(ScreenStrings, HitPointLabelsFollowTheSetting) {
  int drawHitpoints = 0;
  // The string sees the setting through this pointer at each Draw, so changing the variable is
  // enough to show the label. The variable is local, hence the null at the end.
  setDrawHitpointsSwitch(&drawHitpoints);
  text = new enString;
  ASSERT_EQ(text->Initialize(font, 0, kStringMaterial, EN_CENTERING_CENTER), S_OK);
  text->SetText("a");
  text->mEffectType = kHitPointLabelEffect;
  text->Draw();
  EXPECT_EQ(renderer.list(RENDERLIST_OVERLAY).count, 0u);
  drawHitpoints = 1;
  text->Draw();
  EXPECT_EQ(renderer.list(RENDERLIST_OVERLAY).count, 1u);
  setDrawHitpointsSwitch(nullptr);
}

TEST_F(Strings, DuplicatedTextRepeatsAndIsCut) {
  make(1, EN_CENTERING_BEGIN);
  struct Dup {
    const char* text;
    int count;
    std::string expected;
  };
  // Results are cut at 199 characters, even inside a repeat: 150 times "ab" keeps 99 pairs and one
  // "a". The count of 1 << 30 would take a gigabyte if the copies were made before the cut.
  const Dup cases[] = {
      {.text = "|", .count = 5, .expected = "|||||"},
      {.text = "ab", .count = 0, .expected = ""},
      {.text = "ab", .count = -3, .expected = ""},
      {.text = "", .count = 1000, .expected = ""},
      {.text = "ab", .count = 150, .expected = repeated("ab", 99) + "a"},
      {.text = "|", .count = 199, .expected = std::string(199, '|')},
      {.text = "|", .count = 1 << 30, .expected = std::string(199, '|')},
  };
  for (const Dup& c : cases) {
    ASSERT_EQ(text->setDuplicatedText(c.text, c.count), S_OK);
    EXPECT_EQ(std::string(text->text()), c.expected) << c.text << " x " << c.count;
    EXPECT_EQ(text->length(), c.expected.size());
  }
  // The last case is still set: 199 bars, each with an advance of 3 and a spacing of 2.
  EXPECT_EQ(text->GetTextWidth(), 199u * 5u);
}

TEST_F(Strings, TextBeyondSixteenBitIndicesIsRefusedAndTheOldStays) {
  make(1, EN_CENTERING_BEGIN);
  ASSERT_EQ(text->SetText("aa"), S_OK);
  // 0xFFFF / 6 is 10922 letters, or 65532 vertices. One more letter needs 65538, beyond what a
  // 16-bit index can reach.
  EXPECT_EQ(text->SetText(std::string(0xFFFF / 6 + 1, 'a').c_str()), E_FAIL);
  EXPECT_STREQ(text->text(), "aa");
  // Two triangles for each letter of the old "aa": the refusal has to come before the drawing data
  // is touched.
  EXPECT_EQ(text->mShadingGroup.primitiveCount, 4u);
  EXPECT_EQ(text->SetText(std::string(0xFFFF / 6, 'a').c_str()), S_OK);
}

TEST_F(Strings, SetTextAcceptsItsOwnText) {
  make(1, EN_CENTERING_BEGIN);
  ASSERT_EQ(text->SetText("aaa"), S_OK);
  // The argument points into the string's own storage, so the new text has to be copied before the
  // old one is freed or overwritten.
  ASSERT_EQ(text->SetText(text->text() + 1), S_OK);
  EXPECT_STREQ(text->text(), "aa");
}

}  // namespace
