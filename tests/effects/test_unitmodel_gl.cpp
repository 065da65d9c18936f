// A demo unit model on the generated planet, made by the effects factory as
// the game makes it: the tracked vehicle, skinned with its turret turned and
// its low-damage skin, its ground shadow drawn into the land's lighting, and
// its hit-point label above it; the frame matches
// tests/effects/golden/unitmodel.png (TESSARCH_REGENERATE_GOLDEN=1 writes it
// anew).
#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>

#include "effects/factory/effectsfactory.h"
#include "effects/factory/textlabels.h"
#include "effects_hooks.h"
#include "engine/text/font.h"
#include "lib/effectassets.h"
#include "planet_fixture.h"
#include "scene/units/meshinstance.h"

namespace {

using namespace Windows;
using planettest::kSize;

constexpr int kTankType = 84;
constexpr int kTankShadowType = 332;

class GlUnitModel : public planettest::GlPlanet {
 protected:
  // Each test starts from the frame clock of a fresh process: the water's
  // texture animation takes its phase from it when the planet is built.
  void SetUp() override {
    enTimer::resetStatics();
    GlPlanet::SetUp();
  }
  void TearDown() override {
    setEngineCameras(nullptr, nullptr);
    shadowCamera.reset();
    deleteEffectsFactory();
    setResourceKindLoader(EN_FILE_FONT, nullptr);
    GlPlanet::TearDown();
  }

  // The planet, the factory, the demo tank and its shadow, the label font,
  // and the second camera at the map's light as the 3D view places it.
  void buildScene() {
    ASSERT_NO_FATAL_FAILURE(buildPlanet());
    registerMeshLoaders();
    registerFontLoader();
    ASSERT_NO_FATAL_FAILURE(
        writeDemoModel("tank", {"unit_red.tga", "unit_green.tga", "not_damaged.dds",
                                "low_damaged.dds", "environment_map.dds"}));
    ASSERT_NO_FATAL_FAILURE(writeDemoModel("tank_shadow", {"unit_shadow.tga"}));
    std::vector<std::string> written, needs;
    std::string error;
    ASSERT_TRUE(Tools::WriteEffectPlaceholder((mRoot / "work" / "data").string(),
                                              "systemfont22.fnt", &written, &needs, &error))
        << error;
    factory = createEffectsFactory();
    shadowCamera.reset(new enCamera, false);
    const float* light = map->mLightDirection;
    shadowCamera->setLocalPosition(light[0], light[1], light[2]);
    setEngineCameras(camera.get(), shadowCamera.get());
  }

  // The point nearest the map's middle with land all round it for 60 units.
  bool landNearTheMiddle(D3DXVECTOR3* out) const {
    const float step = map->extentX() / 64, mx = map->extentX() / 2, mz = -map->extentZ() / 2;
    float best = -1;
    for (float x = step; x < map->extentX() - step; x += step)
      for (float z = -step; z > -map->extentZ() + step; z -= step) {
        bool dry = true;
        for (float dx : {-60.0f, 0.0f, 60.0f})
          for (float dz : {-60.0f, 0.0f, 60.0f})
            dry = dry && map->getLandGeometryLevel(x + dx, z + dz) > map->mSeaLevel + 1;
        const float d = (x - mx) * (x - mx) + (z - mz) * (z - mz);
        if (dry && (best < 0 || d < best)) {
          best = d;
          *out = D3DXVECTOR3(x, map->getLandLevel(x, z), z);
        }
      }
    return best >= 0;
  }

  // Seventy behind and above the point, looking down at it.
  void lookAt(const D3DXVECTOR3& at) {
    D3DXMATRIX pose;
    D3DXMatrixRotationYawPitchRoll(&pose, 0.5f, 0.6f, 0);
    pose._41 = at.x - 30;
    pose._42 = at.y + 45;
    pose._43 = at.z - 55;
    camera->pureSetLocalTransform(&pose);
    camera->apiUpdate(0);
  }

  // The land, then what the test draws over it, then the frame against the
  // golden.
  void beginFrame() {
    engine.apiBeginScene();
    engine.apiClear();
    world.Draw(1);
  }
  void endFrame(const char* golden) {
    renderer->apiDrawScene(0);
    engine.device()->EndScene();
    testsupport::checkGolden(EFFECTS_GOLDEN_DIR, golden, kSize);
  }

  effectstest::EffectsHooks effectsHooks;
  enTableEffectsFactory* factory = nullptr;
  boost::intrusive_ptr<enCamera> shadowCamera;
};

TEST_F(GlUnitModel, DemoTankWithItsShadowAndHitPointLabelMatchesItsGolden) {
  ASSERT_NO_FATAL_FAILURE(buildScene());
  boost::intrusive_ptr<enEffect> made(
      factory->apiAddEffect(EN_EFFECT_TYPE{kTankType}, nullptr, nullptr), false);
  auto* model = dynamic_cast<enMeshInstance*>(made.get());
  ASSERT_NE(model, nullptr);

  // On dry land nearest the map's middle, its turret turned.
  D3DXVECTOR3 at;
  ASSERT_TRUE(landNearTheMiddle(&at));
  model->setLocalPosition(&at);
  enBoneTransform* turret = model->apiGetBone(kBoneTurret, 0);
  ASSERT_NE(turret, nullptr);
  D3DXMATRIX turn;
  D3DXMatrixRotationY(&turn, 0.8f);
  turret->setLocalTransform(&turn);

  // What the unit's scripts add: the shadow, the green label, then its life.
  enEffectParameters zero{};
  model->apiAddEffect(EN_EFFECT_TYPE{kTankShadowType}, &zero);
  enEffectParameters green{};
  green.colorGreen = 1.0f;
  model->apiAddEffect(EN_EFFECT_TYPE{kHitPointLabelEffectType}, &green);
  auto* shadow =
      dynamic_cast<enMeshInstance*>(model->apiFindEffect(EN_EFFECT_TYPE{kTankShadowType}, 0));
  ASSERT_NE(shadow, nullptr);
  EXPECT_EQ(shadow->RenderType, 1);
  EXPECT_EQ(shadow->getTransformOwner(), model);
  auto* label = dynamic_cast<enTextEffect*>(
      model->apiFindEffect(EN_EFFECT_TYPE{kHitPointLabelEffectType}, 0));
  ASSERT_NE(label, nullptr);
  model->lua_setLifeParams(10, 0.7f);
  EXPECT_EQ(model->DamageAmount, 1u);
  // Seven of ten hit points as a bar of seven blocks.
  EXPECT_EQ(std::string(label->text()), std::string(7, '\x7F'));

  enTimer::m_lastFrameTime = 1.0f;
  enTimer::m_lastFrameDelta = 0.05f;
  model->apiUpdate(0);

  lookAt(at);

  beginFrame();
  model->Draw();
  // The shadow is a land-lighting mark on the patch under the model.
  const enRenderer::List& marks = renderer->list(RENDERLIST_LAND_LIGHTING);
  ASSERT_GT(marks.count, 0u);
  float width = 0, depth = 0;
  scene->landPatchSize(&width, &depth);
  bool underModel = false;
  for (uint32_t i = 0; i < marks.count; ++i)
    underModel |= marks.groups[i]->patchX == static_cast<int32_t>(at.x / width) &&
                  marks.groups[i]->patchY == static_cast<int32_t>(-at.z / depth);
  EXPECT_TRUE(underModel);
  EXPECT_GT(renderer->list(RENDERLIST_OPAQUE).count, 0u);
  EXPECT_GT(renderer->list(RENDERLIST_ALPHATEST).count, 0u);
  endFrame("unitmodel");
}

// A tank of each side, undamaged, side by side: lit, in their nations'
// colours (red, green), not black shapes.
TEST_F(GlUnitModel, RedAndGreenTanksSideBySideMatchTheirGolden) {
  ASSERT_NO_FATAL_FAILURE(buildScene());
  D3DXVECTOR3 at;
  ASSERT_TRUE(landNearTheMiddle(&at));
  std::vector<boost::intrusive_ptr<enEffect>> tanks;
  const struct {
    EN_TEXTURESKIN_NATIONALITY nation;
    float dx;
  } sides[] = {{EN_TEXTURESKIN_NATION0, -14}, {EN_TEXTURESKIN_NATION1, 14}};
  for (const auto& side : sides) {
    tanks.emplace_back(factory->apiAddEffect(EN_EFFECT_TYPE{kTankType}, nullptr, nullptr), false);
    auto* model = dynamic_cast<enMeshInstance*>(tanks.back().get());
    ASSERT_NE(model, nullptr);
    D3DXVECTOR3 p(at.x + side.dx, 0, at.z);
    p.y = map->getLandLevel(p.x, p.z);
    model->setLocalPosition(&p);
    model->Nationality = side.nation;
    model->fetchSkinTextures();
    enTimer::m_lastFrameTime = 1.0f;
    enTimer::m_lastFrameDelta = 0.05f;
    model->apiUpdate(0);
  }
  lookAt(at);

  beginFrame();
  for (auto& t : tanks) dynamic_cast<enMeshInstance*>(t.get())->Draw();
  endFrame("units_red_green");
}

}  // namespace
