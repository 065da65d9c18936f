// A generated planet on the display's OpenGL (llvmpipe under Xvfb): the
// 32 x 32 map with its land lighting, world tree and animated sea over a
// resource cache in a temporary data folder, the renderer, the scene's seams
// and a first camera; the drawing tests of the scene and of the effects use it.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>

#include "dx8/d3d/direct3d.h"
#include "engine/base/hooks.h"
#include "engine/base/timer.h"
#include "engine/device/device.h"
#include "engine/device/shaderprograms.h"
#include "engine/device/texture.h"
#include "engine/gl_env.h"
#include "engine/mesh/mesh.h"
#include "engine/render/renderer.h"
#include "engine/resource/datarchive.h"
#include "engine/resource/resourcemanager.h"
#include "lib/mapgen.h"
#include "lib/mapscenewriter.h"
#include "lib/meshwriter.h"
#include "lib/texturewriter.h"
#include "map_fixture.h"
#include "rules/data/stream.h"
#include "scene/camera/camera.h"
#include "scene/map/hmap.h"
#include "scene/map/map.h"
#include "scene/node/effect.h"
#include "scene/water/water.h"
#include "scene/world/mapscene.h"
#include "scene/world/world.h"
#include "testsupport/glharness.h"

namespace planettest {

using namespace Windows;

constexpr int kSize = 256;
constexpr EN_TEXTURE_TYPE kRenderTargetTexture = 8;

// The map's light for the device's land shading.
class PlanetHost : public enDeviceHost {
 public:
  const enSceneDescription* scene() override { return &description; }
  enSceneDescription description;
};
inline PlanetHost gHost;

// The 3D view's part for the renderer: the first camera's matrices for
// depth sorting and strings, and child effects drawn as the view draws them.
class PlanetHooks : public enRendererHooks {
 public:
  bool hasMap() override { return true; }
  void viewMatrix(D3DXMATRIX* out) override {
    if (camera)
      *out = camera->viewMatrix();
    else
      D3DXMatrixIdentity(out);
  }
  void projectionMatrix(D3DXMATRIX* out) override {
    if (camera)
      *out = camera->projectionMatrix();
    else
      D3DXMatrixIdentity(out);
  }
  HRESULT renderEffect(enEffect* effect) override { return effect ? effect->apiRenderEffect() : 0; }
  void patchScale(float* x, float* y) override {
    *x = width > 0 ? 1.0f / width : 1.0f;
    *y = depth > 0 ? 1.0f / depth : 1.0f;
  }
  enTexture* createRenderTarget(unsigned side) override {
    auto* t = new enTexture;
    if (t->Create(kRenderTargetTexture, side, side) < 0) {
      t->Release();
      return nullptr;
    }
    return t;
  }
  float width = 0, depth = 0;
  enCamera* camera = nullptr;
};

class GlPlanet : public enginetest::GlDeviceTest {
 protected:
  GlPlanet() : GlDeviceTest(kSize, &gHost) {}
  void TearDown() override {
    world.CleanUp();
    setEngineResources(nullptr);
    cache.reset();
    files.reset();
    for (int kind : {EN_FILE_TEXTURE, EN_FILE_FRAMETEXTURE, EN_FILE_STATICMESH, EN_FILE_FRAMEMESH,
                     EN_FILE_RIGIDMESH})
      setResourceKindLoader(kind, nullptr);
    setSceneHooks(nullptr);
    setEngineRenderer(nullptr);
    renderer.reset();
    engineHooks.reset();
    scene.reset();
    map.reset();
    camera.reset();
    GlDeviceTest::TearDown();
  }

  // The demo's water frame list and its frames, made from the demo sources
  // by the tool's writer into a data folder, and a cache over it.
  void openDemoWater() {
    const std::filesystem::path demo = TESSARCH_DEMO_DIR;
    const std::filesystem::path data = mRoot / "work" / "data";
    std::filesystem::create_directories(data);
    std::filesystem::copy_file(demo / "data" / kWaterTextureName, data / kWaterTextureName);
    const std::string list = testenv::readFile(data / kWaterTextureName);
    const auto frames =
        frameListNames(reinterpret_cast<const unsigned char*>(list.data()), list.size());
    ASSERT_FALSE(frames.empty());
    for (const std::string& name : frames) {
      Tools::TextureDescription d;
      std::string error;
      ASSERT_TRUE(Tools::ParseTextureDescription(
          testenv::readFile(demo / "textures" / (name + ".txt")), &d, &error))
          << name << ": " << error;
      ASSERT_TRUE(Tools::TextureFormatForName(name, &d.format)) << name;
      const Tools::Bytes bytes = Tools::TextureFileBytes(d);
      testenv::writeFile(data / name, std::string(bytes.begin(), bytes.end()));
    }
    std::filesystem::current_path(mRoot / "work");
    registerTextureLoaders();
    files = std::make_unique<enFileSystemManager>("data\\*.dat");
    cache = std::make_unique<enResourceManager>(files.get());
    setEngineResources(cache.get());
  }

  // The generated 32 x 32 map with its lighting, world tree and sea.
  void buildPlanet() {
    initShaderPrograms();
    enTexture::setTextureOptions(32, 1);
    enTexture::InitializeUsageSpecifiers();
    ASSERT_NO_FATAL_FAILURE(openDemoWater());

    Tools::MapGenParams params;
    params.width = params.height = 32;
    params.seed = 7;
    ASSERT_NO_FATAL_FAILURE(maptest::loadGeneratedMap(*map, params));
    const float* d = map->mLightDirection;
    const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // The map gives the way the light shines; the device wants the way to it.
    for (int i = 0; i < 3; ++i) gHost.description.lightDirection[i] = -d[i] / length;
    gHost.description.landMaterial = map->mLightColours;
    for (int i = 0; i < 4; ++i) gHost.description.colour[i] = map->mLightColour[i];

    renderer->setDevice(&engine);
    setEngineRenderer(renderer.get());
    camera.reset(new enCamera, false);
    hooks.camera = camera.get();
    scene = std::make_unique<enMapScene>(map.get(), camera.get(), &world);
    setSceneHooks(scene.get());
    engineHooks.emplace(EngineHooks{
        .renderer = Quarn::hookTo<enRendererHooks>(&hooks),
        .landLighting = Quarn::hookTo<enLandLightingSource>(scene.get()),
        .segmentTriangleTest = intersect_RayTriangle,
    });
    scene->landPatchSize(&hooks.width, &hooks.depth);
    renderer->setShadowsLevel(1, 4);
    ASSERT_GT(renderer->landLightingCount(), 0);
    world.initializeTree(scene.get());
    ASSERT_NE(world.root(), nullptr);
    // The sea's texture is the demo's frame list.
    enResource* water = nullptr;
    ASSERT_GE(cache->GetResource(kWaterTextureName, &water, 0, true), 0);
    const boost::intrusive_ptr<enResource> held(water, false);
    auto* frames = dynamic_cast<enFrameAnimatedTexture*>(water);
    ASSERT_NE(frames, nullptr);
    EXPECT_GT(frames->mFrames, 1u);
    for (int y = 0; y < map->patchRows(); ++y)
      for (int x = 0; x < map->patchColumns(); ++x) {
        auto* w = new enWaterSurface(map.get());
        w->Initialize(map->mSeaLevel, hooks.width, hooks.depth, x, y, kWaterTextureName);
        EXPECT_EQ(world.feedWater(w), 1);
        w->Release();
      }
  }

  // A demo model's first mesh file and descriptor, and the demo textures
  // named, made by the tools' writers into data/.
  void writeDemoModel(const char* model, std::initializer_list<const char*> textures) {
    const std::filesystem::path demo = TESSARCH_DEMO_DIR;
    const std::filesystem::path data = mRoot / "work" / "data";
    Tools::MeshDescription d;
    std::string error, chunk;
    ASSERT_TRUE(Tools::ReadMeshDescription(
        (demo / "models" / (std::string(model) + ".txt")).string(), &d, &error))
        << error;
    ASSERT_TRUE(Tools::MeshChunk(d, &chunk, &error)) << error;
    testenv::writeFile(data / d.names[0], chunk);
    testenv::writeFile(data / (d.names[0] + ".ini"), Tools::MeshDescriptor(d));
    for (const char* name : textures) {
      Tools::TextureDescription t;
      ASSERT_TRUE(Tools::ParseTextureDescription(
          testenv::readFile(demo / "textures" / (std::string(name) + ".txt")), &t, &error))
          << name << ": " << error;
      ASSERT_TRUE(Tools::TextureFormatForName(name, &t.format)) << name;
      const Tools::Bytes bytes = Tools::TextureFileBytes(t);
      testenv::writeFile(data / name, std::string(bytes.begin(), bytes.end()));
    }
  }

  std::unique_ptr<enFileSystemManager> files;
  std::unique_ptr<enResourceManager> cache;
  std::unique_ptr<enMap> map = std::make_unique<enMap>();
  boost::intrusive_ptr<enCamera> camera;
  enWorld world;
  std::unique_ptr<enMapScene> scene;
  PlanetHooks hooks;
  std::unique_ptr<enRenderer> renderer = std::make_unique<enRenderer>();
  std::optional<ScopedEngineHooks> engineHooks;
};

}  // namespace planettest
