// The engine object: start-up in its fixed order over the recording device
// and fake input, ten loop passes, a quit from another thread and a clean
// shutdown; destruction without start-up.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "engine/base/timer.h"
#include "engine/core/profiler.h"
#include "engine/device/device.h"
#include "engine/device/texture.h"
#include "engine/input/input.h"
#include "engine/render/renderer.h"
#include "engine/resource/resourcemanager.h"
#include "engine/text/font.h"
#include "engine/text/textstring.h"
#include "engine_env.h"
#include "engine_settings_env.h"
#include "fake_input.h"
#include "lib/fontwriter.h"
#include "lib/texturewriter.h"
#include "testsupport/imagereader.h"

namespace {

// Writes a short word into one list for each start-up or shutdown service the engine calls, so a
// single vector comparison checks both which services ran and in what order.
class StartupHooks : public enginetest::RecordingHooks {
 public:
  void initializeScriptSets() override { order.push_back("scripts"); }
  void initializeUnitDescriptions() override { order.push_back("units"); }
  void initializeView() override { order.push_back("view"); }
  void uninitializeView() override { order.push_back("view end"); }
  void createEffectsFactory() override { order.push_back("effects"); }
  void createFirstCamera() override { order.push_back("camera 1"); }
  void createSecondCamera() override { order.push_back("camera 2"); }
  void deleteCameras() override { order.push_back("cameras end"); }
  // Counted apart from the list, because it comes once per loop pass and would otherwise mix with
  // the start-up words.
  void updateCreatedEffects() override { ++effectPasses; }
  std::vector<std::string> order;
  int effectPasses = 0;
};

// Ends the engine's loop from inside a pass and keeps the resolutions reported to the interface.
class PassCounter : public Windows::enToolkitHooks {
 public:
  void RunGUI() override {
    // The join makes the tenth pass wait until the other thread has made its request, so the loop
    // sees the quit before an eleventh pass can begin.
    if (++passes == 10) std::thread([] { Windows::engine_quitRequested(); }).join();
  }
  void onChangeResolution(unsigned long w, unsigned long h) override { sizes.push_back({w, h}); }
  int passes = 0;
  std::vector<std::pair<unsigned long, unsigned long>> sizes;
};

// In a working folder of its own with a "data" folder.
class SoundEngineStartup : public enginetest::DataFolderTest {};

TEST_F(SoundEngineStartup, StartsRunsTenPassesQuitsAndShutsDown) {
  enginetest::writeTestPrefs();
  // Images are read by the recording device's reader.
  static const Windows::enTextureReader kRecording{testsupport::readImage,
                                                   testsupport::readCubeImage};
  // The reader is handed over by address. Static storage keeps it valid even if a failed ASSERT
  // leaves the test before the reader is taken back at the end.
  Windows::setTextureReader(&kRecording);
  // The system font as the demo data has it.
  Tools::BitmapFont font;
  std::string error;
  // The font and its atlas have to be on disk before Initialize, which is expected to leave Font10
  // loaded with its texture.
  ASSERT_TRUE(Tools::BuildBitmapFont(10, &font, &error)) << error;
  std::filesystem::create_directories("data");
  ASSERT_TRUE(Tools::WriteFileBytes("data/systemfont10.fnt",
                                    Tools::FontFileBytes(font.id, font.glyphs), &error));
  ASSERT_TRUE(
      Tools::WriteFileBytes("data/" + font.textureName, Tools::TgaBytes(font.atlas), &error));
  testsupport::RecordingDevice recorder;
  testsupport::RecordingDirect3D d3d{&recorder};
  // Given up through Release at the end, not delete. The test's own reference keeps the object
  // alive until the engine is gone.
  auto* input = new enginetest::FakeDirectInput;
  StartupHooks hooks;
  PassCounter toolkit;
  std::vector<std::string> lines;
  // The pointer image the device's resets show.
  Tools::TextureDescription cursor;
  // The pixel vector has to hold width times height entries, here 8 x 8 = 64, each opaque white.
  cursor.image = Tools::ArgbImage{8, 8, std::vector<uint32_t>(64, 0xFFFFFFFFu)};
  const Tools::Bytes tga = Tools::TextureFileBytes(cursor);
  writeData("cursor_pointer.tga", std::string(tga.begin(), tga.end()));
  // Cleared first, so that the 1 found after Initialize must come from start-up and not from an
  // earlier test.
  Windows::enTexture::TextureOptions[2] = 0;
  {
    // Declared before the engine and so destroyed after it: the hooks are still installed while
    // the engine's destructor runs.
    Windows::ScopedEngineHooks installed(
        {.services = Quarn::hookTo<Windows::enEngineHooks>(&hooks),
         .toolkit = Quarn::hookTo<Windows::enToolkitHooks>(&toolkit)});
    Windows::enEngine engine;
    engine.useDirect3D(&d3d);
    engine.useDirectInput(input);
    // A made-up handle that is merely not null; no window is created in this test.
    engine.mWindow = reinterpret_cast<Windows::HWND>(intptr_t{0x1000});
    Quarn::Prefs::instance()->set("logging", "game", "2");
    Windows::XSmartLog::logger().reset();
    // The result is dropped, so lines logged before this engine do not count in the order check at
    // the end.
    testenv::takeLines();

    EXPECT_EQ(engine.Initialize(), 0);
    EXPECT_EQ(engine.mRunning, 1);
    EXPECT_EQ(engine.mActive, 1);
    ASSERT_NE(engine.mDevice, nullptr);
    EXPECT_EQ(engine.mDevice->params().width, 800u);
    EXPECT_EQ(engine.mDevice->params().fullScreen, 0u);
    EXPECT_NE(engine.mInput->mKeyboard.mDevice, nullptr);
    EXPECT_EQ(Windows::engineDevice(), engine.mDevice);
    // The device's start-up steps: texture loaders and the cache for frame
    // lists and skins, texture tables from the device, the texture options
    // of the settings ("TexturesResolution" 4), the pointer from the cache.
    EXPECT_EQ(Windows::engineResources(), engine.mResourceManager);
    EXPECT_EQ(Windows::enTexture::TextureOptions[2], 1);
    EXPECT_EQ(Windows::enTexture::TextureOptions[1], 4);
    // Keeps the surface argument of the last SetCursorProperties call. It stays 0 if there was no
    // such call, so one check covers both a missing call and a null surface.
    uint64_t cursorSurface = 0;
    for (const auto& c : recorder.calls)
      if (c.name == "SetCursorProperties") cursorSurface = c.args[2];
    EXPECT_NE(cursorSurface, 0u);
    EXPECT_EQ(hooks.order, (std::vector<std::string>{"scripts", "units", "view", "effects",
                                                     "camera 1", "camera 2"}));
    ASSERT_FALSE(toolkit.sizes.empty());
    EXPECT_EQ(toolkit.sizes.front(), (std::pair<unsigned long, unsigned long>{800, 600}));
    EXPECT_EQ(Windows::enVelkorProfile::GetInt("Graphix", "TexturesColorDepth", 0),
              32);  // settings applied

    // The demo data's system font and the overlay's lines in it.
    ASSERT_NE(Windows::Font10, nullptr);
    EXPECT_NE(Windows::Font10->mTexture, nullptr);
    for (Windows::enString* s : Windows::Info) EXPECT_NE(s, nullptr);

    // Ten passes with the profiler and the frame rate on.
    Windows::enEngine::ProfilerStatus = 1;
    engine.mShowFrameRate = 1;
    EXPECT_EQ(engine.Run(), 0);
    Windows::enEngine::ProfilerStatus = 0;
    EXPECT_EQ(toolkit.passes, 10);
    EXPECT_EQ(hooks.effectPasses, 10);
    std::vector<std::string> sections;
    for (int i = 0; i < engine.mProfiler->mCount; ++i) {
      sections.push_back(engine.mProfiler->mSections[i].name);
      EXPECT_NE(engine.mProfiler->mSections[i].text, nullptr) << sections.back();
    }
    EXPECT_EQ(sections, (std::vector<std::string>{"enRenderer::MainLoop", "XWin::RunGUI",
                                                  "enEngine::Render()", "Render():DrawStats"}));
    EXPECT_EQ(engine.mProfiler->mSections[0].ends, 10u);
    EXPECT_STREQ(Windows::Info[12]->text(), "RL[Private] size:0");
    EXPECT_STREQ(Windows::Info[20]->text(), "boxes:1");
    EXPECT_EQ(engine.mQuit, 1);
    EXPECT_EQ(recorder.count("Present"), 10);
    EXPECT_EQ(engine.Run(), 0);  // a quit engine runs no pass
    EXPECT_EQ(toolkit.passes, 10);
    // Called by hand, before the scope ends, so that the running flag and the log can be looked at
    // while the engine object still exists. The destructor then follows a finished cleanup.
    engine.grCleanup();
    EXPECT_EQ(engine.mRunning, 0);
    lines = testenv::takeLines();
  }
  EXPECT_EQ(hooks.order.back(), "view end");
  EXPECT_EQ(Windows::engineDevice(), nullptr);
  EXPECT_EQ(Windows::engineResources(), nullptr);
  EXPECT_EQ(Windows::enEngine::theEngine, nullptr);
  EXPECT_EQ(Windows::Font10, nullptr);
  EXPECT_EQ(Windows::Info[0], nullptr);
  Windows::setTextureReader(nullptr);
  // These values are static too; they are set again so that later tests in the run do not inherit
  // this engine's settings.
  Windows::enTexture::setTextureOptions(32, 1);
  Windows::enSurface::SurfacesBitDepth = 1;
  std::filesystem::remove_all("data");
  input->Release();
  std::vector<std::string> want = {"Timer initialized", "FileSystemManager created",
                                   "ResourceManager created", "Renderer initialized"};
  // Looks for the wanted lines in order and lets other lines stand between them. If "Renderer
  // initialized" came before "ResourceManager created", the count would stop at 3 instead of 4.
  // The size test comes first, so a full match does not read past the list.
  size_t at = 0;
  for (const std::string& l : lines)
    if (at < want.size() && l.find(want[at]) != std::string::npos) ++at;
  EXPECT_EQ(at, want.size()) << "start-up lines missing or out of order";
  Windows::XSmartLog::logger().reset();
}

// The constructor alone registers the engine and the destructor takes it back. The empty list
// shows that no view or cameras are torn down when none were set up.
TEST(EngineObject, DestructionWithoutStartUpDeletesNothing) {
  StartupHooks hooks;
  {
    Windows::ScopedEngineHooks installed(
        {.services = Quarn::hookTo<Windows::enEngineHooks>(&hooks)});
    Windows::enEngine engine;
    EXPECT_EQ(Windows::enEngine::theEngine, &engine);
  }
  EXPECT_TRUE(hooks.order.empty());
  EXPECT_EQ(Windows::enEngine::theEngine, nullptr);
}

}  // namespace
