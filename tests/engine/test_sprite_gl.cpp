// Sprites and the logo screens drawn through the frame renderer and the
// emulation on the display's OpenGL (llvmpipe under Xvfb): a frame with a
// clipped sprite, a tiled one and the demo cursor matches its golden image;
// a logo at 2.5 s reads back at half brightness.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "dx8/d3d/direct3d.h"
#include "engine/base/timer.h"
#include "engine/core/logo.h"
#include "engine/device/device.h"
#include "engine/device/texture.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "engine/resource/resourcemanager.h"
#include "engine_env.h"
#include "lib/texturewriter.h"
#include "testsupport/enginedevice.h"
#include "testsupport/glharness.h"

namespace {

using namespace Windows;

constexpr int kSpriteSize = 256;
constexpr EN_MATERIAL_TYPE kCursorPreset = 4;
constexpr EN_MATERIAL_TYPE kOverlayPreset = 41;  // alpha from the vertex colour, no depth

std::string readText(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class GlSprites : public enginetest::DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    REQUIRE_DISPLAY();
    Quarn::SetStageContext(testsupport::WindowHarness::get().pair());
    mD3D = Direct3DCreate8(220);
    ASSERT_NE(mD3D, nullptr);
    ASSERT_TRUE(testsupport::startEngineDevice(mDevice, mD3D, kSpriteSize, kSpriteSize));
    mDevice.setClearColor({0, 0, 0, 0});
    registerTextureLoaders();
    enTexture::setTextureOptions(32, 1);
    enTexture::InitializeUsageSpecifiers();
    mRenderer.setDevice(&mDevice);
    setEngineRenderer(&mRenderer);
    enLogo::skippedLogosCount = 0;
    mStarted = true;
  }
  void TearDown() override {
    if (mStarted) {
      mHeld.clear();
      setEngineRenderer(nullptr);
      setEngineResources(nullptr);
      mCache.reset();
      mFiles.reset();
      for (int kind : {EN_FILE_TEXTURE, EN_FILE_FRAMETEXTURE, EN_FILE_SKIN})
        setResourceKindLoader(kind, nullptr);
      mDevice.Cleanup3DEnvironment();
      SAFE_RELEASE(mD3D);
      setEngineDevice(nullptr);
    }
    DataFolderTest::TearDown();
  }

  // Writes the image of a texture description under data/.
  void writeImage(const std::string& name, const std::string& description) {
    Tools::TextureDescription d;
    std::string error;
    ASSERT_TRUE(Tools::ParseTextureDescription(description, &d, &error)) << error;
    ASSERT_TRUE(Tools::TextureFormatForName(name, &d.format));
    const Tools::Bytes bytes = Tools::TextureFileBytes(d);
    writeData(name, std::string(bytes.begin(), bytes.end()));
  }
  void openCache() {
    mFiles = std::make_unique<enFileSystemManager>("data\\*.dat");
    mCache = std::make_unique<enResourceManager>(mFiles.get());
    setEngineResources(mCache.get());
  }
  enComplexSprite* sprite(const char* name, EN_MATERIAL_TYPE preset) {
    if (!mCache) openCache();
    enComplexSprite* s = nullptr;
    EXPECT_EQ(createSpriteFromFile(name, &s), S_OK) << name;
    s->setMaterialType(preset);
    D3DMATERIAL8 opaque{};
    opaque.Emissive = {1, 1, 1, 1};
    s->setMaterial(opaque);
    mHeld.emplace_back(s, false);
    return s;
  }
  void beginFrame() {
    mDevice.apiBeginScene();
    mDevice.apiClear();
  }
  void endFrame() {
    mRenderer.apiDrawScene(0);
    mDevice.device()->EndScene();
  }

  IDirect3D8* mD3D = nullptr;
  enDevice mDevice;
  enRenderer mRenderer;
  std::unique_ptr<enFileSystemManager> mFiles;
  std::unique_ptr<enResourceManager> mCache;
  std::vector<boost::intrusive_ptr<RefCounted>> mHeld;
  bool mStarted = false;
};

TEST_F(GlSprites, FrameWithSpritesAndTheCursorMatchesItsGolden) {
  writeImage("panel.tga", "size 64 64\ngradient FF2040C0 FFC04020 h\nrect 0 0 64 8 FFFFFF00\n");
  writeImage("tile.tga", "size 16 16\nchecker 8 FF30A030 FF105010\n");
  writeImage("cursor_pointer.tga", readText(std::filesystem::path(TESSARCH_DEMO_DIR) / "textures" /
                                            "cursor_pointer.tga.txt"));
  enComplexSprite* panel = sprite("panel.tga", kOverlayPreset);
  enComplexSprite* clipped = sprite("panel.tga", kOverlayPreset);
  enComplexSprite* tiles = sprite("tile.tga", kOverlayPreset);
  enComplexSprite* cursor = sprite("cursor_pointer.tga", kCursorPreset);
  beginFrame();
  tiles->Tile(0, 160, 256, 256);
  panel->Draw(16, 16);
  // The panel's left 10 pixels cut off and its right edge cut at 140.
  const enRect destination{110, 0, 140, 256};
  clipped->Draw(100, 16, &destination, nullptr);
  cursor->Draw(180, 40);
  endFrame();
  const std::string saved = testsupport::saveFrame("sprites_and_cursor", kSpriteSize, kSpriteSize);
  SCOPED_TRACE(saved);
  // Spot checks beside the golden image (y counted from the bottom).
  const auto at = [](int x, int y) { return testsupport::readPixel(x, kSpriteSize - 1 - y); };
  const auto rgb = [&](int x, int y) {
    const std::array<uint8_t, 4> p = at(x, y);
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  using Rgb = std::array<int, 3>;
  EXPECT_EQ(rgb(20, 10), (Rgb{0, 0, 0}));         // clear above the panel
  EXPECT_EQ(rgb(20, 18), (Rgb{255, 255, 0}));     // the panel's yellow top rows
  EXPECT_EQ(rgb(105, 40), (Rgb{0, 0, 0}));        // left of the clip
  EXPECT_EQ(rgb(145, 40), (Rgb{0, 0, 0}));        // right of it
  EXPECT_GT(rgb(112, 40)[2], rgb(112, 40)[0]);    // the panel's bluer left part shows ...
  EXPECT_EQ(rgb(181, 41), (Rgb{255, 255, 255}));  // the cursor's white arrow
  EXPECT_EQ(rgb(195, 42), (Rgb{0, 0, 0}));        // its transparent part
  EXPECT_NE(rgb(8, 200), rgb(8, 208));            // the checker tiles
  testsupport::checkGolden(ENGINE_GOLDEN_DIR, "sprites_and_cursor", kSpriteSize);
}

TEST_F(GlSprites, LogoAtTwoAndAHalfSecondsIsAtHalfBrightness) {
  for (const char* name : {"pellwick.jpg", "extra1.jpg", "extra2.jpg", "halvorn.jpg"})
    writeImage(name, "size 800 600\nfill FFFFFFFF\n");
  openCache();
  enLogo logo;
  // The logo is centred for the "Width" and "Height" of 800 x 600: the
  // window's corner moves the 256-pixel view to the picture's middle.
  logo.mLeft = -272;
  logo.mTop = -172;
  enTimer::TimeScale = 1.0f;
  enTimer::m_lastFrameDelta = 0.125f;
  for (int frame = 0; frame < 20; ++frame) {
    beginFrame();
    logo.onDraw();
    endFrame();
  }
  ASSERT_FLOAT_EQ(logo.elapsed(), 2.5f);
  const std::string saved = testsupport::saveFrame("logo_half", kSpriteSize, kSpriteSize);
  // Points of the view well inside the picture's top-left part (the
  // emulation keeps a picture that is not a power of two in the top-left
  // corner of its texture, unscaled).
  for (const auto& [x, y] :
       {std::pair{kSpriteSize / 2, kSpriteSize / 2}, std::pair{4, kSpriteSize - 4},
        std::pair{kSpriteSize - 4, kSpriteSize - 4}}) {
    const std::array<uint8_t, 4> p = testsupport::readPixel(x, y);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(p[c], 128, 3) << x << "," << y << " " << saved;
  }
  EXPECT_NEAR(logo.picture()->shadingGroup().material.Emissive.a, 0.5f, 1e-5f);
}

}  // namespace
