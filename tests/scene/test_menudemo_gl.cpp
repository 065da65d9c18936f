// The menu demo on "intro.map" drawn on the display's OpenGL (llvmpipe under
// Xvfb): the view loads the demo map made from demo/maps/intro.txt, places
// the demo camera and plays the demo player for a fixed number of frames at a
// fixed step and seed; the factory double stands in for the effect table, so
// the frame shows the land and the sea. It matches
// tests/scene/golden/menudemo.png (TESSARCH_REGENERATE_GOLDEN=1 writes it
// anew).
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/timer.h"
#include "engine/core/engine.h"
#include "engine/device/device.h"
#include "engine/device/shaderprograms.h"
#include "engine/device/texture.h"
#include "engine/gl_env.h"
#include "engine/render/renderer.h"
#include "lib/mapwriter.h"
#include "scene/camera/camera.h"
#include "scene/map/map.h"
#include "scene/map/mapfilehooks.h"
#include "scene/view/demobattle.h"
#include "scene/view/viewhooks.h"
#include "scene/view/x3dviewport.h"
#include "scene_fakes.h"
#include "testsupport/glharness.h"

namespace {

using namespace Windows;

constexpr int kMenuDemoSize = 256;
constexpr int kFrames = 60;
constexpr float kStep = 0.05f;

// The device reads the scene description of the engine object.
class DemoHost : public enDeviceHost {
 public:
  const enSceneDescription* scene() override {
    return enEngine::theEngine ? enEngine::theEngine->mScene : nullptr;
  }
};
DemoHost gHost;

// The game's engine and rules fields of the view and the map files.
struct GameViewHooks {
  GameViewHooks() {
    SceneHooks scene;
    provideViewHooks(engine, rules, scene);
    provideMapFileHooks(rules);
  }
  EngineHooks engine;
  RulesHooks rules;
};

class GlMenuDemo : public enginetest::GlDeviceTest {
 protected:
  GlMenuDemo() : GlDeviceTest(kMenuDemoSize, &gHost) {}
  void TearDown() override {
    X3DViewport::Uninitialize();
    enPlayer::Clock = &::time;
    enTimer::TimeScale = 1.0f;  // the scripts' last time scale stays after them
    setEngineCameras(nullptr, nullptr);
    camera.reset();
    shadows.reset();
    installedScene.reset();
    setSceneHooks(nullptr);
    setEngineRenderer(nullptr);
    renderer.reset();
    game.reset();
    GlDeviceTest::TearDown();
  }

  // The view in its menu demo mode on the demo map, made by the tools'
  // writer from its description.
  X3DViewport* startDemo() {
    std::filesystem::create_directories("maps");
    std::string error;
    EXPECT_TRUE(Tools::MakeMapFromTextFile(std::string(TESSARCH_DEMO_DIR) + "/maps/intro.txt",
                                           "maps/intro.map", &error))
        << error;
    initShaderPrograms();
    enTexture::setTextureOptions(32, 1);
    enTexture::InitializeUsageSpecifiers();
    game->mRunning = 1;
    game->mScene = new enSceneDescription;
    renderer->setDevice(&engine);
    setEngineRenderer(renderer.get());
    renderer->setShadowsLevel(1, 4);
    installedScene.emplace(SceneHooks{.effectsFactory = Quarn::hookTo<enEffectsFactory>(&factory)});
    camera.reset(new enCamera, false);
    shadows.reset(new enCamera, false);
    setEngineCameras(camera.get(), shadows.get());
    enPlayer::Clock = [](time_t*) -> time_t { return 1781265600; };  // a June day
    X3DViewport::SeedSource = [] { return 11u; };
    X3DViewport::Initialize();
    X3DViewport* view = X3DViewport::World;
    EXPECT_EQ(renderer->hooks(), view);
    view->beginMenuDemoMode();
    enTimer::m_lastFrameTime = 1.0f;
    return view;
  }
  // One frame of the given step: the toolkit's pass runs the camera (the
  // view's Run) before drawing.
  void frame(X3DViewport* view, float step) {
    enTimer::m_lastFrameDelta = step;
    enTimer::m_lastFrameTime += step;
    camera->apiUpdate(step);
    engine.apiBeginScene();
    engine.apiClear();
    view->onDraw();
    renderer->apiDrawScene(0);
    engine.device()->EndScene();
  }

  std::unique_ptr<enEngine> game = std::make_unique<enEngine>();
  std::unique_ptr<enRenderer> renderer = std::make_unique<enRenderer>();
  boost::intrusive_ptr<enCamera> camera, shadows;
  scenetest::FakeFactory factory;
  std::optional<ScopedSceneHooks> installedScene;
  // The game's engine and rules hooks into the scene: the view and the map
  // files.
  ScopedEngineHooks engineHooks{GameViewHooks().engine};
  ScopedRulesHooks rulesHooks{GameViewHooks().rules};
};

TEST_F(GlMenuDemo, IntroMapAfterFixedFramesMatchesItsGolden) {
  X3DViewport* view = startDemo();
  ASSERT_FALSE(HasFailure());
  ASSERT_EQ(view->mMapLoaded, 1);
  ASSERT_NE(view->getPlayer(), nullptr);
  ASSERT_GT(view->getMap()->patchColumns(), 0);
  EXPECT_EQ(game->mParams.DrawFireArrows, 0);
  for (int i = 0; i < kFrames; ++i) frame(view, kStep);
  // The player has placed the camera and waits before its first batch.
  EXPECT_FLOAT_EQ(enTimer::TimeScale, 1.0f);
  EXPECT_EQ(view->getPlayer()->mWork.size(), 179u);
  testsupport::checkGolden(SCENE_GOLDEN_DIR, "menudemo", kMenuDemoSize);

  view->endMenuDemoMode();
  EXPECT_EQ(view->getPlayer(), nullptr);
  EXPECT_EQ(view->mMapLoaded, 0);
}

// Each script plays to its end (its last step, the removal of the units it
// placed) with no error line: every order names a unit the view holds.
TEST_F(GlMenuDemo, BothScriptsPlayToTheirEndWithoutAnError) {
  X3DViewport* view = startDemo();
  ASSERT_FALSE(HasFailure());
  enPlayer* player = view->getPlayer();
  ASSERT_NE(player, nullptr);
  // The frames are as long as the view takes them: waits pass in game time.
  constexpr float kLongStep = 0.2f;
  constexpr int kFrameCap = 20000;
  for (const bool second : {false, true}) {
    SCOPED_TRACE(second ? "the second script" : "the main script");
    if (second) {
      player->Init0();
      player->Reset();
    }
    const size_t steps = player->mWork.size();
    ASSERT_GT(steps, 0u);
    testenv::takeLines();
    int frames = 0;
    while (!player->mWork.empty() && frames < kFrameCap) {
      frame(view, kLongStep);
      ++frames;
    }
    ASSERT_TRUE(player->mWork.empty()) << player->mWork.size() << " of " << steps << " steps left";
    std::vector<std::string> errors;
    for (const std::string& line : testenv::takeLines())
      if (line.rfind("ERROR", 0) == 0 || line.find("ssertion") != std::string::npos)
        errors.push_back(line);
    EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
  }
  view->endMenuDemoMode();
}

// Without its map the view says so once and plays nothing: no player, no
// units to move, no lines frame after frame.
TEST_F(GlMenuDemo, WithoutItsMapStaysQuiet) {
  initShaderPrograms();
  game->mRunning = 1;
  game->mScene = new enSceneDescription;
  renderer->setDevice(&engine);
  setEngineRenderer(renderer.get());
  installedScene.emplace(SceneHooks{.effectsFactory = Quarn::hookTo<enEffectsFactory>(&factory)});
  camera.reset(new enCamera, false);
  shadows.reset(new enCamera, false);
  setEngineCameras(camera.get(), shadows.get());
  // The resources folder is the whole run's: another test may have left the map.
  std::filesystem::remove("maps/intro.map");
  testenv::takeLines();
  X3DViewport::Initialize();
  X3DViewport* view = X3DViewport::World;
  view->beginMenuDemoMode();
  EXPECT_EQ(view->getPlayer(), nullptr);
  const std::vector<std::string> told = testenv::takeLines();
  EXPECT_GE(told.size(), 1u);
  EXPECT_LE(told.size(), 3u) << ::testing::PrintToString(told);
  enTimer::m_lastFrameTime = 1.0f;
  for (int frame = 0; frame < 30; ++frame) {
    enTimer::m_lastFrameDelta = kStep;
    enTimer::m_lastFrameTime += kStep;
    camera->apiUpdate(kStep);
    engine.apiBeginScene();
    engine.apiClear();
    view->onDraw();
    renderer->apiDrawScene(0);
    engine.device()->EndScene();
  }
  const std::vector<std::string> later = testenv::takeLines();
  EXPECT_TRUE(later.empty()) << later.size() << " lines, the first: " << later.front();
  view->endMenuDemoMode();
}

}  // namespace
