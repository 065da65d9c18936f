// The whole engine on the display's OpenGL (Xvfb) and the platform's own
// DirectInput and sound, with the later services left empty: start-up with
// the software cursor's picture, ten loop passes, a quit from another thread
// through engine_quitRequested, and a clean shutdown.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/base/hooks.h"
#include "engine/core/engine.h"
#include "engine/device/device.h"
#include "engine/device/texture.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "engine/resource/resourcemanager.h"
#include "engine_env.h"
#include "engine_settings_env.h"
#include "lib/texturewriter.h"
#include "testsupport/glharness.h"

namespace {

using namespace Windows;

class QuitAtTenthPass : public enToolkitHooks {
 public:
  void RunGUI() override {
    if (++passes == 10) std::thread([] { engine_quitRequested(); }).join();
  }
  int passes = 0;
};

class GlEngineSmoke : public enginetest::DataFolderTest {};

TEST_F(GlEngineSmoke, StartsRunsTenPassesQuitsAndShutsDown) {
  REQUIRE_DISPLAY();
  Quarn::SetStageContext(testsupport::WindowHarness::get().pair());
  enginetest::writeTestPrefs();
  enVelkorProfile::WriteInt("Graphix", "SoftwareCursor", 1);
  std::ifstream in(std::filesystem::path(TESSARCH_DEMO_DIR) / "textures" /
                   "cursor_pointer.tga.txt");
  std::stringstream text;
  text << in.rdbuf();
  Tools::TextureDescription cursor;
  std::string error;
  ASSERT_TRUE(Tools::ParseTextureDescription(text.str(), &cursor, &error)) << error;
  const Tools::Bytes bytes = Tools::TextureFileBytes(cursor);
  writeData("cursor_pointer.tga", std::string(bytes.begin(), bytes.end()));
  Tools::TextureDescription attack;
  ASSERT_TRUE(Tools::ParseTextureDescription("size 16 16\nfill FFFF0000\n", &attack, &error))
      << error;
  const Tools::Bytes attackBytes = Tools::TextureFileBytes(attack);
  writeData("cursor_attack_1.tga", std::string(attackBytes.begin(), attackBytes.end()));

  QuitAtTenthPass toolkit;
  const int presentsBefore = testsupport::WindowHarness::get().presents;
  const int cursorsBefore = testsupport::WindowHarness::get().cursors;
  {
    ScopedEngineHooks hooks({.toolkit = Quarn::hookTo<enToolkitHooks>(&toolkit)});
    enEngine engine;
    EXPECT_EQ(engine.Initialize(), 0);
    ASSERT_NE(engine.mDevice, nullptr);
    ASSERT_NE(engine.mDevice->device(), nullptr);
    EXPECT_EQ(engineRenderer(), engine.mRenderer);
    EXPECT_EQ(engineResources(), engine.mResourceManager);
    ASSERT_NE(engine.mCursor, nullptr);
    ASSERT_NE(engine.mCursor->firstTexture(), nullptr);
    EXPECT_FLOAT_EQ(engine.mCursor->width(), 32);
    EXPECT_EQ(engine.mCursor->shadingGroup().materialType, 4u);
    EXPECT_EQ(engine.mActive, 1);
    // The system's cursor from the cached pointer (shrunk by the texture
    // resolution setting).
    const int cursorsStarted = testsupport::WindowHarness::get().cursors;
    EXPECT_GT(cursorsStarted, cursorsBefore);
    // The applied settings choose the system's cursor on a current system;
    // the frames draw the engine's own once it is switched on.
    EXPECT_EQ(engine.mParams.SoftwareCursor, 0);
    engine.mParams.SoftwareCursor = 1;

    EXPECT_EQ(engine.Run(), 0);
    EXPECT_EQ(toolkit.passes, 10);
    EXPECT_EQ(engine.mQuit, 1);
    EXPECT_TRUE(engine.mCursor->quadCached());  // drawn by the frames
    EXPECT_GE(testsupport::WindowHarness::get().presents - presentsBefore, 10);
    // A new cursor kind gives the software cursor its picture too.
    engine.mDevice->apiSetCursor(CURSOR_ATTACK_1);
    EXPECT_EQ(testsupport::WindowHarness::get().cursors, cursorsStarted + 1);
    EXPECT_FLOAT_EQ(engine.mCursor->width(), 16);
    EXPECT_STREQ(engine.mCursor->firstTexture()->mFileName, "cursor_attack_1.tga");
    engine.mDevice->apiSetCursor(CURSOR_POINTER);
    EXPECT_FLOAT_EQ(engine.mCursor->width(), 32);
    engine.grCleanup();
    EXPECT_EQ(engine.mRunning, 0);
  }
  EXPECT_EQ(enEngine::theEngine, nullptr);
  EXPECT_EQ(engineRenderer(), nullptr);
  EXPECT_EQ(engineResources(), nullptr);
  EXPECT_EQ(engineDevice(), nullptr);
}

}  // namespace
