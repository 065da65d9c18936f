// The 3D view over the engine device on the recording device: the fake
// effects factory (whose free-standing effects play the test script set), the
// two engine cameras, a scratch folder with a maps/ folder as the current
// directory, and generated maps written into it.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "lib/mapgen.h"
#include "lib/mapwriter.h"
#include "map_fixture.h"
#include "platform/base/logging.h"
#include "platform/settings/prefs.h"
#include "scene/camera/camera.h"
#include "scene/view/viewhooks.h"
#include "scene/view/x3dviewport.h"
#include "scene/world/mapscene.h"
#include "scene/world/world.h"
#include "scene_fakes.h"

namespace viewtest {

using namespace Windows;
using namespace scenetest;

// Free-standing effects (unit models, trees, the sky) play the test set.
class ViewFactory : public FakeFactory {
 public:
  enEffect* apiAddEffect(EN_EFFECT_TYPE type, enTransform* owner, enEffectParameters* p) override {
    enEffect* e = FakeFactory::apiAddEffect(type, owner, p);
    if (e && !owner) e->ScriptSetIndex = kTestSet;
    return e;
  }
};

class ViewTest : public maptest::MapDeviceTest {
 protected:
  void SetUp() override {
    MapDeviceTest::SetUp();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    mDir = std::filesystem::temp_directory_path() /
           ("tessarch-view-" + std::to_string(getpid()) + "-" + info->name());
    std::filesystem::remove_all(mDir);
    std::filesystem::create_directories(mDir / "maps");
    mOldDir = std::filesystem::current_path();
    std::filesystem::current_path(mDir);
    // The game log writes debug lines; settings live in the scratch folder.
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) mOldConfig = old, mHadConfig = true;
    setenv("XDG_CONFIG_HOME", (mDir / "config").c_str(), 1);
    Quarn::Prefs::resetForTesting();
    Quarn::useSettingsForLogLevels();
    Quarn::Prefs::instance()->set("logging", "game", "1");
    XSmartLog::logger().reset();
    installedScene.emplace(SceneHooks{.effectsFactory = Quarn::hookTo<enEffectsFactory>(&factory)});
    camera = new enCamera;
    shadows = new enCamera;
    camera->ScriptSetIndex = kTestSet;
    setEngineCameras(camera, shadows);
    // Every command holds its node for a long timer, so what arrives later
    // waits in the queue where the tests read it.
    for (int t = 1; t < 20; ++t)
      registerScript(kTestSet, t, {{.type = kTimer, .wait = 1, .time = 100}}, 1);
    X3DViewport::SeedSource = [] { return 7u; };
    installedEngine.emplace(viewEngineHooks());
    X3DViewport::Initialize();
    view = X3DViewport::World;
  }
  void TearDown() override {
    X3DViewport::Uninitialize();
    installedEngine.reset();
    setEngineCameras(nullptr, nullptr);
    camera->Release();
    shadows->Release();
    installedScene.reset();
    setSceneHooks(nullptr);
    enTransform::ScriptSets[kTestSet].clear();
    if (mHadConfig)
      setenv("XDG_CONFIG_HOME", mOldConfig.c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
    Quarn::Prefs::resetForTesting();
    XSmartLog::logger().reset();
    std::filesystem::current_path(mOldDir);
    std::filesystem::remove_all(mDir);
    MapDeviceTest::TearDown();
  }

  // Writes the generated map with its scene as maps/<name>.
  Tools::MapDesc writeMap(const std::string& name, int side = 16, uint64_t seed = 3) {
    Tools::MapGenParams params;
    params.width = params.height = side;
    params.seed = seed;
    Tools::MapDesc desc;
    std::string error;
    EXPECT_TRUE(Tools::GenerateMap(params, &desc, &error)) << error;
    EXPECT_TRUE(Tools::WriteMapFile(desc, "maps/" + name, &error, true)) << error;
    return desc;
  }

  // Every node of the world tree and the outer objects of a type.
  std::list<enTransform*> nodesOfType(int type) {
    std::list<enTransform*> out;
    if (view->getWorld() && view->getWorld()->root())
      view->getWorld()->root()->findEffects(&out, EN_EFFECT_TYPE{type});
    if (view->getWorld())
      for (enTransform* n : view->getWorld()->outerObjects())
        if (auto* e = dynamic_cast<enEffect*>(n); e && e->getType() == type) out.push_back(n);
    return out;
  }

  // The engine's fields the view answers, as the game installs them.
  static EngineHooks viewEngineHooks() {
    EngineHooks engine;
    RulesHooks rules;
    SceneHooks scene;
    provideViewHooks(engine, rules, scene);
    return engine;
  }

  ViewFactory factory;
  std::optional<ScopedSceneHooks> installedScene;
  std::optional<ScopedEngineHooks> installedEngine;
  enCamera* camera = nullptr;
  enCamera* shadows = nullptr;
  X3DViewport* view = nullptr;
  std::filesystem::path mDir, mOldDir;
  std::string mOldConfig;
  bool mHadConfig = false;
};

}  // namespace viewtest
