// Light sources (life, attenuation, colour packing, children, the view's
// light list) and light maps (the map's list), built directly and through
// the factory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "effects/factory/effectsfactory.h"
#include "effects/lights/lightmap.h"
#include "effects/lights/lightsource.h"
#include "effects/sprites/orientedsprite.h"
#include "effects_hooks.h"
#include "glow_fixture.h"
#include "settings_env.h"

namespace {

using namespace Windows;

// Steps light sources and light maps by hand and compares the results with numbers worked out from
// the inputs. steady gives flat curves, so the expected range and colour are simply the values
// passed in. Initialize comes first; an apiUpdate then turns the curves into range, colour and
// attenuation and hands them to the light's children. The hooks in the fixture stand for the view
// and the map, and their lists show which lights and light maps are registered at the moment.
enInterpolator curve(std::initializer_list<enInterpolator::Key> keys) {
  enInterpolator c;
  c.mAbsolute = 1;
  for (const auto& k : keys) c.mKeys[c.mKeyCount++] = k;
  return c;
}

// Two keys with the same value, at 0 and 10, keep a curve level between them, so the moment of
// sampling does not change the result. A life of 0 gives a light without an end.
enLightDescription steady(float range, float r, float g, float b, float life) {
  enLightDescription d;
  d.rangeCurve = curve({{0, range}, {10, range}});
  d.redCurve = curve({{0, r}, {10, r}});
  d.greenCurve = curve({{0, g}, {10, g}});
  d.blueCurve = curve({{0, b}, {10, b}});
  d.lifeTime = life;
  return d;
}

class LightTest : public testenv::SettingsTest {
 protected:
  glowtest::GlowHooks hooks;
};

TEST_F(LightTest, EndsOnlyOnceItsAgePassesItsLife) {
  auto* light = new enLightSource;
  const enLightDescription d = steady(100, 1, 1, 1, 0.45f);
  light->Initialize(&d, 0, 0);
  // 0.225f is exactly half of 0.45f in binary, so the two steps add up without rounding and the
  // second one lands on the limit itself. Age equal to life still counts as alive.
  EXPECT_EQ(light->apiUpdate(0.225f), 0u);
  EXPECT_EQ(light->apiUpdate(0.225f), 0u);  // exactly 0.45
  EXPECT_EQ(light->apiUpdate(0.001f), kDeadResult);
  light->Release();
  auto* forever = new enLightSource;
  const enLightDescription none = steady(100, 1, 1, 1, 0);
  forever->Initialize(&none, 0, 0);
  // 100 steps of 50 reach an age of 5000, and a life of 0 still does not end the light.
  for (int i = 0; i < 100; ++i) ASSERT_EQ(forever->apiUpdate(50.0f), 0u);
  forever->Release();
}

TEST_F(LightTest, ColourAndAttenuationFollowTheCurves) {
  enLightSource light;
  const enLightDescription d = steady(40, 0.5f, 0.25f, 1, 0);
  light.Initialize(&d, 0, 0);
  // Initialize alone leaves the quadratic term at 0; the first apiUpdate fills it in.
  EXPECT_EQ(light.attenuation[2], 0.0f);
  light.apiUpdate(0.1f);
  EXPECT_FLOAT_EQ(light.range, 40.0f);
  EXPECT_FLOAT_EQ(light.ShadingGroup.material.Ambient.r, 0.5f);
  EXPECT_FLOAT_EQ(light.attenuation[0], 1.0f);
  // The quadratic term is 8 over the range squared: 8 / (40 * 40) = 0.005.
  EXPECT_FLOAT_EQ(light.attenuation[2], 8.0f / 1600.0f);
  EXPECT_TRUE(light.lit());
  EXPECT_FLOAT_EQ(light.lightRange(), 40.0f);
  // A range of 0 lights nothing and hands on no infinite attenuation.
  enLightSource dark;
  const enLightDescription zero = steady(0, 1, 1, 1, 0);
  dark.Initialize(&zero, 0, 0);
  dark.apiUpdate(0.1f);
  EXPECT_FALSE(dark.lit());
  EXPECT_EQ(dark.lightRange(), 0.0f);  // the view finds it near nothing
  EXPECT_TRUE(std::isfinite(dark.attenuation[2]));
}

TEST_F(LightTest, ColourPacksIntoLightMapBytes) {
  struct Case {
    float r, g, b, a;
    uint32_t packed;
  };
  // The bytes run alpha, red, green, blue from the top. Channels are clamped to 0..1, scaled by
  // 255 and cut off, not rounded: 0.5 gives 127.5 and so 0x7F, 0.2 gives 0x33, 10 gives 0xFF and
  // -1 gives 0.
  const Case cases[] = {{1, 1, 1, 1, 0xFFFFFFFFu},
                        {1, 0.5f, 0, 1, 0xFFFF7F00u},
                        {10, 0, 0.2f, 1, 0xFFFF0033u},
                        {-1, 0, 0, 0, 0x00000000u}};
  for (const Case& c : cases) {
    enLightSource light;
    light.ShadingGroup.material.Diffuse = {c.r, c.g, c.b, c.a};
    EXPECT_EQ(light.packedColour(), c.packed) << c.r << " " << c.g;
  }
}

TEST_F(LightTest, ChildrenTakeRangeAndColour) {
  enLightSource light;
  const enLightDescription d = steady(60, 1, 0.5f, 0, 0);
  light.Initialize(&d, 0, 0);
  light.apiUpdate(0.1f);  // without children only its own values change
  // Size and colour differ from the light's own, so the values checked below can only come from
  // the update.
  auto* map = new enLigtMapEffect(100, 0x80804040u, 0);
  map->setType(EN_EFFECT_TYPE{enLightSource::kLightMapChild});
  light.apiAddEffect(map);
  // The light holds its own reference after apiAddEffect, so the map can still be read once this
  // one is dropped.
  map->Release();
  auto* spot = new enOrientedSpriteEffect;
  spot->setType(EN_EFFECT_TYPE{enLightSource::kGroundSpotChild});
  spot->setRenderType(1);
  light.apiAddEffect(spot);
  spot->Release();
  light.apiUpdate(0.1f);
  EXPECT_FLOAT_EQ(map->lightMapSize, 60.0f);
  EXPECT_EQ(map->lightMapColour, 0xFFFF7F00u);
  EXPECT_FLOAT_EQ(spot->ShadingGroup.scale[0], 60.0f);
  EXPECT_FLOAT_EQ(spot->ShadingGroup.scale[2], 60.0f);
  // The spot glows with twice the light's colour, 1 to 2 and 0.5 to 1, and takes nothing from
  // diffuse light.
  EXPECT_FLOAT_EQ(spot->ShadingGroup.material.Emissive.r, 2.0f);
  EXPECT_FLOAT_EQ(spot->ShadingGroup.material.Emissive.g, 1.0f);
  EXPECT_FLOAT_EQ(spot->ShadingGroup.material.Diffuse.r, 0.0f);
  // The third pass has a material of its own, which must follow the colour too.
  EXPECT_FLOAT_EQ(spot->PassShadingGroups[2].material.Emissive.r, 2.0f);
}

TEST_F(LightTest, LightMapsStayListedWhileTheyExist) {
  auto* first = new enLigtMapEffect(100, 1, 0);
  auto* second = new enLigtMapEffect(50, 2, 0);
  ASSERT_EQ(hooks.maps.size(), 2u);
  // Construction lists a light map, and dropping its last reference takes it off again.
  first->Release();
  ASSERT_EQ(hooks.maps.size(), 1u);
  EXPECT_EQ(hooks.maps.front(), second);
  second->Release();
  EXPECT_TRUE(hooks.maps.empty());
  // Without a map nothing is listed and destruction finds nothing.
  hooks.hasWorld = false;
  auto* lone = new enLigtMapEffect(10, 0, 1);
  EXPECT_EQ(lone->lightMapTexture, nullptr);
  lone->Release();
}

TEST_F(LightTest, FactoryLightStandsFirstInTheViewUntilDestroyed) {
  effectstest::EffectsHooks effectsHooks;
  enTableEffectsFactory& factory = *createEffectsFactory();
  {
    enTransform owner;
    auto* earlier = new enLightSource;
    // Registered before the factory's light, yet expected behind it: the factory's light goes to
    // the front.
    registerLightSource(earlier);
    enEffect* light = factory.apiAddEffect(EN_EFFECT_TYPE{50}, &owner, nullptr);
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->getClassID(), ENCLASS_LIGHTSOURCE);
    ASSERT_EQ(hooks.lights.sources().size(), 2u);
    EXPECT_EQ(hooks.lights.sources().front()->lightEffect(), light);
    // The factory also adds the children from the description, among them the ground spot.
    EXPECT_NE(light->apiFindEffect(EN_EFFECT_TYPE{enLightSource::kGroundSpotChild}, 0), nullptr);
    earlier->Release();
    EXPECT_EQ(hooks.lights.sources().size(), 1u);
  }
  // Nothing released the factory's light by hand. It left the list when its owner went out of
  // scope.
  EXPECT_TRUE(hooks.lights.sources().empty());
  // Light maps by hand-built type.
  enEffect* small = factory.apiAddEffect(EN_EFFECT_TYPE{118}, nullptr, nullptr);
  auto* map = dynamic_cast<enLigtMapEffect*>(small);
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->lightMapSize, 50.0f);
  EXPECT_EQ(map->lightMapColour, 0x00A0A080u);
  EXPECT_EQ(map->ShadingGroup.materialType, enLigtMapEffect::kMaterial);
  map->Release();
  deleteEffectsFactory();
}

}  // namespace
