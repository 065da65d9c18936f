// The toolkit's frames on the display's OpenGL (llvmpipe under Xvfb): the
// engine's device on a square frame of FrameSize pixels, its renderer,
// sprites, strings and fonts from a data folder written by the test, a
// settable toolkit clock; the main window in mMain is ended with the test.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <optional>
#include <string>

#include "dx8/d3d/direct3d.h"
#include "engine/base/hooks.h"
#include "engine/device/device.h"
#include "engine/device/texture.h"
#include "engine/engine_env.h"
#include "engine/render/renderer.h"
#include "engine/render/rendererhooks.h"
#include "engine/resource/resourcemanager.h"
#include "engine/text/font.h"
#include "lib/fontwriter.h"
#include "lib/texturewriter.h"
#include "testsupport/enginedevice.h"
#include "testsupport/glharness.h"
#include "ui/controls/button.h"
#include "ui/core/enginegraphics.h"
#include "ui/core/hooks.h"
#include "ui/core/scrdata.h"
#include "ui/core/uiengine.h"

namespace gltoolkit {

using namespace Windows;

// The toolkit clock's milliseconds.
inline DWORD gNow = 0;
inline DWORD fakeClock() {
  return gNow;
}

// The first camera's projection on the square frame, which places screen
// strings.
class Camera : public enRendererHooks {
 public:
  void projectionMatrix(D3DXMATRIX* out) override {
    D3DXMatrixPerspectiveFovLH(out, kFieldOfView, 1.0f, kNearPlane, kFarPlane);
  }
};

template <int FrameSize>
class GlToolkitTest : public enginetest::DataFolderTest {
 public:
  static constexpr int kSize = FrameSize;

 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    REQUIRE_DISPLAY();
    Quarn::SetStageContext(testsupport::WindowHarness::get().pair());
    mD3D = Direct3DCreate8(220);
    ASSERT_NE(mD3D, nullptr);
    ASSERT_TRUE(testsupport::startEngineDevice(mDevice, mD3D, kSize, kSize));
    mDevice.setClearColor({0, 0, 0, 0});
    registerTextureLoaders();
    registerFontLoader();
    enTexture::setTextureOptions(32, 1);
    enTexture::InitializeUsageSpecifiers();
    mRenderer.setDevice(&mDevice);
    mEngineHooks.emplace(EngineHooks{.renderer = Quarn::hookTo<enRendererHooks>(&mCamera)});
    setEngineRenderer(&mRenderer);
    setUiClock(&fakeClock);
    mUiHooks.emplace(UiHooks{.graphics = Quarn::hookTo<XUiGraphics>(&mGraphics)});
    XScrData::SetResolution(kSize, kSize);
    mStarted = true;
  }
  void TearDown() override {
    if (mStarted) {
      XWin::focused.reset();
      XWin::last_top.reset();
      XWin::captured.reset();
      if (mMain) mMain->Invalidate();
      XWin::Finit();
      XLocalButton::button_hash_table.Clear();
      mUiHooks.reset();
      mEngineHooks.reset();
      setUiClock(nullptr);
      XScrData::SetResolution(800, 600);
      setEngineRenderer(nullptr);
      setEngineResources(nullptr);
      mCache.reset();
      mFiles.reset();
      for (int kind : {EN_FILE_TEXTURE, EN_FILE_FRAMETEXTURE, EN_FILE_SKIN, EN_FILE_FONT})
        setResourceKindLoader(kind, nullptr);
      mDevice.Cleanup3DEnvironment();
      SAFE_RELEASE(mD3D);
      setEngineDevice(nullptr);
    }
    DataFolderTest::TearDown();
  }
  void writeImage(const std::string& name, const std::string& description) {
    Tools::TextureDescription d;
    std::string error;
    ASSERT_TRUE(Tools::ParseTextureDescription(description, &d, &error)) << error;
    ASSERT_TRUE(Tools::TextureFormatForName(name, &d.format));
    const Tools::Bytes bytes = Tools::TextureFileBytes(d);
    writeData(name, std::string(bytes.begin(), bytes.end()));
  }
  void writeFont(int size) {
    Tools::BitmapFont font;
    std::string error;
    ASSERT_TRUE(Tools::BuildBitmapFont(size, &font, &error)) << error;
    const Tools::Bytes fnt = Tools::FontFileBytes(font.id, font.glyphs);
    const Tools::Bytes atlas = Tools::TgaBytes(font.atlas);
    writeData("systemfont" + std::to_string(size) + ".fnt", std::string(fnt.begin(), fnt.end()));
    writeData(font.textureName, std::string(atlas.begin(), atlas.end()));
  }

  // The five sizes the toolkit's fonts come in.
  void writeFonts() {
    for (int size : {10, 13, 16, 18, 24}) writeFont(size);
  }
  // Loose data files are looked up by their lower-case names.
  void writeLooseImage(std::string name, const std::string& description) {
    for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    writeImage(name, description);
  }
  // The data written so far as the engine's archives and resource cache, and
  // the toolkit's fonts and tables loaded from it.
  void openData() {
    mFiles = std::make_unique<enFileSystemManager>("data\\*.dat");
    mCache = std::make_unique<enResourceManager>(mFiles.get());
    setEngineResources(mCache.get());
    XWin::Init();
  }
  // The data opened, and the text tables and button table of the folder (a
  // path ending in '/').
  void startToolkit(const std::string& tables) {
    openData();
    XWin::LoadTextTables(tables.c_str());
    XLocalButton::button_hash_table.Restore((tables + "buttons.txt").c_str());
  }

  // The window's frame, saved as a PNG under the name; the file.
  std::string saveFrame(XWin* w, const char* name) {
    mDevice.apiBeginScene();
    mDevice.apiClear();
    w->onDraw();
    mRenderer.apiDrawScene(0);
    mDevice.device()->EndScene();
    return testsupport::saveFrame(name, kSize, kSize);
  }
  std::string saveMainFrame(const char* name) { return saveFrame(mMain, name); }

  IDirect3D8* mD3D = nullptr;
  enDevice mDevice;
  Camera mCamera;
  enRenderer mRenderer;
  std::unique_ptr<enFileSystemManager> mFiles;
  std::unique_ptr<enResourceManager> mCache;
  XEngineGraphics mGraphics;
  std::optional<ScopedUiHooks> mUiHooks;
  std::optional<ScopedEngineHooks> mEngineHooks;
  XWin* mMain = nullptr;
  bool mStarted = false;
};

}  // namespace gltoolkit
