// The small map of a generated 64 x 64 planet drawn on the display's OpenGL
// (llvmpipe under Xvfb) through the scene's source: highlighted countries,
// borders, units, capitals and the camera's frame in the small-map texture;
// the texture matches tests/scene/golden/smallmap.png
// (TESSARCH_REGENERATE_GOLDEN=1 writes it anew).
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "engine/base/hooks.h"
#include "engine/base/viewsource.h"
#include "engine/device/shaderprograms.h"
#include "engine/device/texture.h"
#include "engine/gl_env.h"
#include "engine/render/renderer.h"
#include "lib/gamebuilder.h"
#include "lib/mapgen.h"
#include "lib/mapscenewriter.h"
#include "map_fixture.h"
#include "rules/board/country.h"
#include "rules/board/logicmap.h"
#include "rules/board/unitlist.h"
#include "rules/data/stream.h"
#include "rules/game/gamedata.h"
#include "scene/camera/camera.h"
#include "scene/map/map.h"
#include "scene/world/mapscene.h"
#include "scene/world/world.h"
#include "testsupport/glharness.h"

namespace {

using namespace Windows;

constexpr int kSide = 128;

class GlSmallMap : public enginetest::GlDeviceTest {
 protected:
  GlSmallMap() : GlDeviceTest(256) {}
  void TearDown() override {
    engineHooks.reset();
    setSceneHooks(nullptr);
    renderer.reset();
    scene.reset();
    camera.reset();
    map.reset();
    GlDeviceTest::TearDown();
  }

  std::unique_ptr<enMap> map = std::make_unique<enMap>();
  boost::intrusive_ptr<enCamera> camera;
  enWorld world;
  std::unique_ptr<enMapScene> scene;
  std::unique_ptr<enRenderer> renderer = std::make_unique<enRenderer>();
  std::optional<ScopedEngineHooks> engineHooks;
};

TEST_F(GlSmallMap, GeneratedPlanetMatchesItsGolden) {
  initShaderPrograms();
  enTexture::setTextureOptions(32, 1);
  enTexture::InitializeUsageSpecifiers();

  Tools::MapGenParams params;
  params.seed = 7;
  std::string error;
  auto game = Tools::GameBuilder().GeneratedMap(params).Build(&error);
  ASSERT_NE(game, nullptr) << error;
  ASSERT_NO_FATAL_FAILURE(maptest::loadGeneratedMap(*map, params));

  // Two countries taken by the sides, one unit of each side, one of them on
  // a capital, and the first country highlighted.
  myList<XCountry*> countries;
  game->country_list->GetCountries(countries);
  ASSERT_GE(countries.size(), 3u);
  auto it = countries.begin();
  XCountry* red = *it++;
  XCountry* green = *it++;
  red->colCapitalColor = RED;
  red->colAttackedBy = RED;
  green->colCapitalColor = GREEN;
  green->colAttackedBy = GREEN;
  ASSERT_NE(Tools::PlaceUnit(*game, U_TANK, green->capital.capital_position[0], RED), nullptr);
  ASSERT_NE(Tools::PlaceUnit(*game, U_TANK_A, red->land_hexes.back(), GREEN), nullptr);
  EXPECT_FALSE(red->land_hexes.empty());
  EXPECT_EQ(game->all_units->GetCount(), 2);
  myList<XCountry*> highlighted;
  highlighted.push_back(red);

  camera.reset(new enCamera, false);
  scene = std::make_unique<enMapScene>(map.get(), camera.get(), &world);
  setSceneHooks(scene.get());
  engineHooks.emplace(EngineHooks{.smallMap = Quarn::hookTo<enSmallMapSource>(scene.get()),
                                  .view = Quarn::hookTo<enViewSource>(scene.get())});
  // Over the land's middle, looking north and down.
  D3DXMATRIX pose;
  D3DXMatrixRotationYawPitchRoll(&pose, 0, 0.9f, 0);
  pose._41 = map->extentX() * 0.5f;
  pose._42 = 900;
  pose._43 = -map->extentZ() * 0.7f;
  camera->pureSetLocalTransform(&pose);

  renderer->setDevice(&engine);
  renderer->Initialize();
  ASSERT_NE(renderer->smallMapTexture(0), nullptr);

  engine.apiBeginScene();
  renderer->DrawOriginalSmallMap(0, nullptr);
  renderer->DrawHighlightedCountriesOnSmallMap(0, highlighted, game->logic_map);
  renderer->DrawBordersOnSmallMap(0, game->country_list, game->logic_map);
  renderer->DrawFeaturesOnSmallMap(0, map.get(), game->all_units, game->country_list,
                                   game->logic_map);
  engine.device()->EndScene();

  // Read the texture back through its own target.
  IDirect3DSurface8* surface = nullptr;
  static_cast<IDirect3DTexture8*>(renderer->smallMapTexture(0)->apiGetTexture())
      ->GetSurfaceLevel(0, &surface);
  ASSERT_NE(surface, nullptr);
  IDirect3DSurface8* kept = nullptr;
  engine.device()->GetRenderTarget(&kept);
  engine.apiSetRenderTarget(surface, nullptr);
  // Its first row is the top of the map as the small map control shows it.
  testsupport::checkGolden(SCENE_GOLDEN_DIR, "smallmap", kSide, true);
  engine.apiSetRenderTarget(kept, nullptr);
  SAFE_RELEASE(kept);
  surface->Release();
}

}  // namespace
