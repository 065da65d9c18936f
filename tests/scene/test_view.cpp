// The 3D game view: loading a generated map into water, sky, lighting and
// forest; the islands effect; the frame hooks; the light sources; the seed;
// the layout; unloading; the collision probe it provides.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/base/timer.h"
#include "engine/core/engine.h"
#include "platform/settings/profile.h"
#include "scene/base/random.h"
#include "scene/map/map.h"
#include "scene/view/viewhooks.h"
#include "ui/core/scrdata.h"
#include "view_fixture.h"

namespace {

using namespace viewtest;

// A light source at a place with a range, counting its updates.
class FakeLight : public enDummyEffect, public enViewLight {
 public:
  // The place goes in as the local position and the range is kept as given, so a light made at (3,
  // 0, 0) with range 5 reaches the origin at distance 3.
  FakeLight(D3DXVECTOR3 at, float range) : range(range) { setLocalPosition(&at); }
  // One object plays both parts: the registered light hands itself back as the effect, which is
  // where its position is held.
  enEffect* lightEffect() override { return this; }
  float lightRange() override { return range; }
  void lightColour(float out[4]) override { std::fill(out, out + 4, 0.5f); }
  void lightAttenuation(float out[3]) override { out[0] = 1, out[1] = 0, out[2] = 0; }
  // The count shows whether a frame pass reached the light. The call still goes on to the base so
  // that the effect updates as usual.
  uint32_t apiUpdate(float dt) override {
    ++updates;
    return enDummyEffect::apiUpdate(dt);
  }
  float range;
  int updates = 0;
};

TEST_F(ViewTest, LoadBuildsWaterSkyLightingAndForest) {
  writeMap("gen.map", 32);
  view->Load("gen.map");
  ASSERT_EQ(view->mMapLoaded, 1);
  enMap* map = view->getMap();
  ASSERT_NE(map, nullptr);
  // An empty land would make the later formulas meaningless, so the patch count has to be positive
  // before anything is compared with it.
  ASSERT_GT(map->patchColumns(), 0);
  EXPECT_STREQ(view->GetLoadedMapName(), "gen.map");

  // One surface per land patch and the ring of eight.
  EXPECT_EQ(nodesOfType(410).size(),
            static_cast<size_t>(map->patchColumns() * map->patchRows() + 8));

  // The sky: an outer object with the map's sky texture in slot 4, moving.
  const auto skies = nodesOfType(231);
  // This has to be fatal, because front() on an empty list is undefined.
  ASSERT_EQ(skies.size(), 1u);
  enTransform* sky = skies.front();
  EXPECT_EQ(sky->ShadingGroup.textures[4], map->mSkyTexture);
  EXPECT_FLOAT_EQ(sky->ShadingGroup.depthBias, 10000.0f);
  D3DXVECTOR3 at;
  sky->getWorldPosition(&at);
  // The land runs from 0 along positive x and negative z, so its centre is at half the x extent
  // and minus half the z extent. The sky sits there, one unit under sea level.
  EXPECT_FLOAT_EQ(at.x, map->extentX() / 2);
  EXPECT_FLOAT_EQ(at.y, map->mSeaLevel - 1.0f);
  EXPECT_FLOAT_EQ(at.z, -map->extentZ() / 2);
  // The factory records its creation calls, so the effect attached to the sky is recognised by the
  // owner in the recorded call and not by a search of the tree.
  EXPECT_TRUE(std::any_of(
      factory.calls.begin(), factory.calls.end(),
      [&](const FakeFactory::Call& c) { return c.type == 217 && c.owner == sky && c.hadBlock; }));

  // The shadow camera stands at the light direction.
  D3DXVECTOR3 light;
  shadows->getWorldPosition(&light);
  EXPECT_FLOAT_EQ(light.x, map->mLightDirection[0]);
  EXPECT_FLOAT_EQ(light.z, map->mLightDirection[2]);

  // Every placement but types 319 and 320 is planted, free-standing.
  size_t planted = 0;
  // The comparison gives 0 or 1, so the sum is the number of placements whose type is neither 319
  // nor 320.
  for (const auto& tree : map->mVegetation) planted += tree.type != 319 && tree.type != 320;
  ASSERT_GT(planted, 0u);
  // At least one placement must be of a skipped type. If none were, the counts would agree even if
  // the loader skipped nothing.
  ASSERT_LT(planted, map->mVegetation.size()) << "the map holds no placement of the skipped types";
  size_t made = 0;
  for (const FakeFactory::Call& c : factory.calls) {
    // Calls with an owner are attachments to another object and are left out. The tree types run
    // from 304 to 329 and include the two skipped ones, so a wrongly planted 319 or 320 would be
    // caught here.
    if (c.owner || c.type < 304 || c.type > 329) continue;
    EXPECT_NE(c.type, 319);
    EXPECT_NE(c.type, 320);
    ++made;
  }
  EXPECT_EQ(made, planted);
  // The std::string makes this a comparison of characters; two char pointers would be compared by
  // address.
  EXPECT_EQ(view->getCurrentMapName(), std::string("gen.map"));
}

TEST_F(ViewTest, IslandsEffectOnlyForTheExactName) {
  struct Case {
    const char* name;
    bool effect;
  };
  // The second name differs in case alone and the third in its digit alone, so a comparison that
  // ignores case or looks at a prefix would fail here.
  for (const Case& c :
       {Case{.name = "islands4.map", .effect = true}, Case{.name = "Islands4.map", .effect = false},
        Case{.name = "islands5.map", .effect = false}}) {
    SCOPED_TRACE(c.name);
    writeMap(c.name);
    // The case with the effect runs first, so its recorded call would otherwise be counted for the
    // two names that must not have it.
    factory.calls.clear();
    view->Load(c.name);
    const bool added =
        std::any_of(factory.calls.begin(), factory.calls.end(),
                    [&](const FakeFactory::Call& k) { return k.type == 411 && k.owner == camera; });
    EXPECT_EQ(added, c.effect);
  }
}

TEST_F(ViewTest, LoadAfterLoadReplacesTheWorld) {
  writeMap("a.map", 16);
  writeMap("b.map", 32, 5);
  view->Load("a.map");
  // The count is taken before the second load, because that load replaces the nodes being counted.
  const size_t first = nodesOfType(410).size();
  view->Load("b.map");
  enMap* map = view->getMap();
  EXPECT_EQ(nodesOfType(410).size(),
            static_cast<size_t>(map->patchColumns() * map->patchRows() + 8));
  // The two maps must give different counts, or surfaces left over from the first map could pass
  // for those of the second. If both sets stayed, the total would be too high for the check above.
  EXPECT_NE(nodesOfType(410).size(), first);
  EXPECT_EQ(nodesOfType(231).size(), 1u);
}

// A geometry effect whose mesh is its box: a segment hits the box's top face.
class Crate : public enDummyEffect, public enBoxGeometryHooks {
 public:
  // The height is shared with the test, which expects a drop onto the crate to stop this far above
  // the land.
  static constexpr float kHeight = 30;
  // The box starts at y = 0 and spreads 5 to each side, so the crate's position is the middle of
  // its base and it covers x and z from -5 to 5.
  Crate() {
    setClassID(ENCLASS_GEOMETRY);
    BoundingBox->setCorners(D3DXVECTOR3(-5, 0, -5), D3DXVECTOR3(5, kHeight, 5));
    ActivityType = 3;
  }
  // Two ends on the same side of the top plane give a positive product and no hit. Otherwise the
  // crossing point is interpolated: from y = 100 to y = 0 the factor is (30 - 100) / (0 - 100) =
  // 0.7, which puts the point at y = 30. The point's x and z are not compared with the box's sides
  // here.
  int staticMeshIntersection(enTransform*, D3DXVECTOR3* out, const D3DXVECTOR3& a,
                             const D3DXVECTOR3& b) override {
    if ((a.y - kHeight) * (b.y - kHeight) > 0) return 0;
    *out = a + (b - a) * ((kHeight - a.y) / (b.y - a.y));
    return 1;
  }
};

// getFallLevel lands on a collidable object under the drop point through the
// probe the view provides, and on the land without it; an object that does
// not collide is fallen through.
TEST_F(ViewTest, FallLevelLandsOnACollidableObjectThroughTheViewsProbe) {
  writeMap("gen.map", 16);
  view->Load("gen.map");
  enMap* map = view->getMap();
  ASSERT_NE(view->getWorld(), nullptr);
  // The drop point is the middle of the land, where the crate will stand; z is negative because
  // the land extends that way.
  const float x = map->extentX() / 2, z = -map->extentZ() / 2;
  const float land = map->getLandLevel(x, z);
  // The false adopts the reference the new object already holds. Adding another would leave the
  // crate alive after the pointer is gone.
  boost::intrusive_ptr<Crate> crate(new Crate, false);
  crate->setLocalPosition(x, land, z);
  // The merged box is worked out again after the move and before the crate enters the tree, so
  // that it describes the crate where it now stands.
  crate->recalculateMergedBBox();
  crate->Collidable = 1;
  ASSERT_TRUE(view->getWorld()->feedTree(crate.get()));

  // Both sets start from the installed hooks plus the crate's mesh test. The copy is taken before
  // provideViewHooks fills in withView, so the two differ in nothing but what the view provides.
  SceneHooks withView = installedSceneHooks();
  withView.boxGeometry = Quarn::hookTo<enBoxGeometryHooks>(crate.get());
  SceneHooks without = withView;
  EngineHooks engine;
  RulesHooks rules;
  provideViewHooks(engine, rules, withView);
  {
    // The inner block ends this installation before the full set is installed below.
    ScopedSceneHooks installed(without);
    EXPECT_FLOAT_EQ(map->getFallLevel(x, z, nullptr), land);
  }
  ScopedSceneHooks installed(withView);
  // The hit height comes from an interpolation along the segment, so a small tolerance is allowed.
  EXPECT_NEAR(map->getFallLevel(x, z, nullptr), land + Crate::kHeight, 1e-3f);
  // A point 20 to the side is well past the crate's half width of 5, so the plain land level is
  // expected there.
  EXPECT_FLOAT_EQ(map->getFallLevel(x + 20, z, nullptr), map->getLandLevel(x + 20, z));
  // The crate stays in the tree and the hooks stay installed, so the flag alone accounts for the
  // changed result.
  crate->Collidable = 0;
  EXPECT_FLOAT_EQ(map->getFallLevel(x, z, nullptr), land);
}

TEST_F(ViewTest, MissingMapLeavesAnEmptyLandAndStillCountsAsLoaded) {
  // The capture has to exist before the load, which is what writes the message.
  LogCapture log;
  view->Load("nothere.map");
  EXPECT_EQ(view->mMapLoaded, 1);
  ASSERT_NE(view->getMap(), nullptr);
  EXPECT_EQ(view->getMap()->patchColumns(), 0);
  // With no patches the ring of eight is missing too, so the total is 0 and not 8.
  EXPECT_TRUE(nodesOfType(410).empty());
  EXPECT_TRUE(log.Has("cannot be opened"));
}

TEST_F(ViewTest, TheGameStateLoadsThroughTheView) {
  EngineHooks engine;
  RulesHooks rules;
  SceneHooks scene;
  provideViewHooks(engine, rules, scene);
  // The hooks are moved in after provideViewHooks has filled them. GetMapView can find the view
  // once they are installed.
  ScopedRulesHooks hooks(std::move(rules));
  ASSERT_EQ(GetMapView(), view);
  writeMap("game.map");
  XMapView* mapView = GetMapView();
  // Before a load the name is a null pointer and not an empty string, so callers must check it
  // before reading it.
  EXPECT_EQ(mapView->GetLoadedMapName(), nullptr);
  mapView->Load("game.map");
  // Connecting with null pointers must leave the loaded map usable, as the calls after it show.
  mapView->ConnectToLogic(nullptr, nullptr, false);
  EXPECT_STREQ(mapView->GetLoadedMapName(), "game.map");
  int wide = 0, high = 0;
  float cw = 0, ch = 0;
  mapView->GetMapSize(wide, high, cw, ch);
  EXPECT_GT(wide, 0);
  EXPECT_GT(cw, 0.0f);
  mapView->SetCamera(0, 0.5f, 0, 100, 450, -200);
  D3DXVECTOR3 at;
  camera->getWorldPosition(&at);
  EXPECT_FLOAT_EQ(at.x, 100.0f);
  // Once the view is gone the hook must answer null, not the old address. The local pointers must
  // not be used after this.
  X3DViewport::Uninitialize();
  EXPECT_EQ(GetMapView(), nullptr);
}

TEST_F(ViewTest, ReloadRereadsTheLandAndKeepsTheWorld) {
  LogCapture log;
  view->Reload();  // no name: nothing
  EXPECT_FALSE(log.Has("strlen(getCurrentMapName())"));
  writeMap("gen.map");
  view->Load("gen.map");
  // The world's address and the water count are kept to show that a reload touches the land and
  // leaves the tree standing.
  enWorld* world = view->getWorld();
  const size_t water = nodesOfType(410).size();
  view->Reload();
  EXPECT_EQ(view->getWorld(), world);
  EXPECT_EQ(nodesOfType(410).size(), water);
  EXPECT_GT(view->getMap()->patchColumns(), 0);
  // make_unique zeroes its array, so the name is now present but empty. That case is logged, while
  // the null name at the start returns without a message.
  view->mMapName = std::make_unique<char[]>(1);
  view->Reload();
  EXPECT_TRUE(log.Has("strlen(getCurrentMapName())"));
}

TEST_F(ViewTest, UnloadLeavesNoMapNoWorldNoPlayer) {
  writeMap("gen.map");
  view->Load("gen.map");
  // The player is made after the load so that the unload has a map, a world and a player to drop.
  view->createPlayer();
  ASSERT_NE(view->getPlayer(), nullptr);
  view->Unload();
  EXPECT_EQ(view->mMapLoaded, 0);
  EXPECT_EQ(view->getMap(), nullptr);
  EXPECT_EQ(view->getWorld(), nullptr);
  EXPECT_EQ(view->getPlayer(), nullptr);
  EXPECT_EQ(view->GetLoadedMapName(), nullptr);
  EXPECT_EQ(view->getScene(), nullptr);
}

TEST_F(ViewTest, RenderWorldAdvancesTimeOnlyInTheMainPass) {
  writeMap("gen.map");
  view->Load("gen.map");
  auto* light = new FakeLight(D3DXVECTOR3(0, 0, 0), 10);
  registerLightSource(light);
  // The step is the frame time multiplied by the scale: 0.1 x 1 = 0.1, which takes the hold time
  // from 1.0 to 0.9 in the main pass.
  enTimer::m_lastFrameDelta = 0.1f;
  enTimer::TimeScale = 1.0f;
  view->mHoldTime = 1.0f;
  // Pass 0 must leave both the hold time and the light as they are, or a frame drawn in several
  // passes would advance time more than once.
  view->renderWorld(0);
  EXPECT_FLOAT_EQ(view->mHoldTime, 1.0f);
  EXPECT_EQ(light->updates, 0);
  view->renderWorld(1);
  EXPECT_FLOAT_EQ(view->mHoldTime, 0.9f);
  EXPECT_EQ(light->updates, 1);
  // The light leaves the registry before its reference is dropped, so that no pointer to a deleted
  // light stays registered.
  unregisterLightSource(light);
  light->Release();
}

TEST_F(ViewTest, NearestSourceCountsOnlySourcesWithinTheirRange) {
  // One source is in reach, 3 away with range 5, and the other is out of reach, 20 away with range
  // 10.
  auto* near = new FakeLight(D3DXVECTOR3(3, 0, 0), 5);
  auto* far = new FakeLight(D3DXVECTOR3(0, 0, 20), 10);
  D3DXVECTOR3 origin(0, 0, 0);
  float distance = 0;
  // With nothing registered the distance is still written: the 0 set above becomes 1e10.
  EXPECT_EQ(view->getNearestSource(&origin, &distance), nullptr);
  EXPECT_FLOAT_EQ(distance, 1e10f);
  registerLightSource(far);
  EXPECT_EQ(view->getNearestSource(&origin, &distance), nullptr);  // 20 is beyond its 10
  EXPECT_FLOAT_EQ(distance, 1e10f);
  registerLightSource(near);
  EXPECT_EQ(view->getNearestSource(&origin, &distance), near);
  EXPECT_FLOAT_EQ(distance, 3.0f);
  // The device's seam answers with the same source.
  enNearestLight found;
  // The seam takes the point as three plain floats, here the same origin as above.
  const float p[3] = {0, 0, 0};
  ASSERT_TRUE(lightSourceQuery()->nearestLight(p, &found));
  EXPECT_FLOAT_EQ(found.position[0], 3.0f);
  EXPECT_FLOAT_EQ(found.colour.r, 0.5f);
  unregisterLightSource(near);
  unregisterLightSource(far);
  near->Release();
  far->Release();
}

TEST_F(ViewTest, TheInjectedSeedGivesTheSameDraws) {
  // This is the first draw after the fixture's seeding. Without a new seed the next draw would
  // continue the sequence instead of repeating it.
  const int32_t first = sceneRand();
  X3DViewport::Initialize();  // a new view seeds again
  // The local pointer has to follow the new view, because the earlier one has been replaced.
  view = X3DViewport::World;
  EXPECT_EQ(sceneRand(), first);
}

TEST_F(ViewTest, OnResizeTakesTheScreenLayout) {
  // The layout is static and shared with other tests, so it is saved here and put back at the end.
  const XScrData saved = XScrData::current;
  XScrData::current.viewLeft = 10;
  XScrData::current.viewTop = 20;
  XScrData::current.viewWidth = 300;
  XScrData::current.viewHeight = 200;
  view->onResize();
  EXPECT_EQ(view->mLeft, 10);
  EXPECT_EQ(view->mTop, 20);
  // The right and bottom edges are sums and not sizes: 10 + 300 = 310 and 20 + 200 = 220.
  EXPECT_EQ(view->mRight, 310);
  EXPECT_EQ(view->mBottom, 220);
  XScrData::current = saved;
}

TEST_F(ViewTest, LandRegionCameraAimsTheSecondCameraAtThePatch) {
  writeMap("gen.map", 32);
  view->Load("gen.map");
  ASSERT_EQ(sceneHooks(), static_cast<enSceneHooks*>(view->getScene()));
  D3DXMATRIX first, projection, second, projection2;
  sceneHooks()->landRegionCamera(0, 0, &first, &projection);
  // For patch (0, 0) the matrices are the shadow camera's own, so they can be compared byte by
  // byte without a tolerance.
  EXPECT_EQ(std::memcmp(&first, &shadows->viewMatrix(), sizeof first), 0);
  EXPECT_EQ(std::memcmp(&projection, &shadows->projectionMatrix(), sizeof projection), 0);
  sceneHooks()->landRegionCamera(1, 1, &second, &projection2);
  // Another patch must change at least one of the two matrices; which one is left open.
  EXPECT_TRUE(std::memcmp(&first, &second, sizeof first) != 0 ||
              std::memcmp(&projection, &projection2, sizeof projection) != 0);
  // With the second camera taken away, the view matrix for the same patch has to come back as the
  // identity.
  setEngineCameras(camera, nullptr);
  sceneHooks()->landRegionCamera(1, 1, &second, &projection);
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  EXPECT_EQ(std::memcmp(&second, &identity, sizeof second), 0);
}

TEST_F(ViewTest, MenuDemoModeFollowsShowIntro) {
  writeMap("intro.map");
  enEngine engine;
  // Both flags start at 1 so that the demo mode can be seen to clear them.
  engine.mParams.DrawFireArrows = engine.mParams.DrawHitpoints = 1;
  // Switched off: neither call does anything.
  ASSERT_EQ(enVelkorProfile::WriteString("Misc", "ShowIntro", "0"), 1);
  view->beginMenuDemoMode();
  EXPECT_EQ(view->mMapLoaded, 0);
  EXPECT_EQ(view->getPlayer(), nullptr);
  writeMap("other.map");
  // A different map is loaded so that the end call has something it could wrongly unload while the
  // setting is off.
  view->Load("other.map");
  view->endMenuDemoMode();
  EXPECT_EQ(view->mMapLoaded, 1);

  ASSERT_EQ(enVelkorProfile::WriteString("Misc", "ShowIntro", "1"), 1);
  view->beginMenuDemoMode();
  // The demo's map takes the place of other.map, which was still loaded when the demo began.
  EXPECT_STREQ(view->getCurrentMapName(), "intro.map");
  ASSERT_NE(view->getPlayer(), nullptr);
  EXPECT_EQ(engine.mParams.DrawFireArrows, 0);
  EXPECT_EQ(engine.mParams.DrawHitpoints, 0);
  D3DXVECTOR3 at;
  camera->getWorldPosition(&at);
  EXPECT_FLOAT_EQ(at.x, 900.0f);
  EXPECT_FLOAT_EQ(at.z, -990.0f);
  view->endMenuDemoMode();
  EXPECT_EQ(view->getPlayer(), nullptr);
  EXPECT_EQ(view->mMapLoaded, 0);
}

TEST_F(ViewTest, VisibilityBoxRightEdgeIsHalf) {
  struct Case {
    D3DXVECTOR3 p;
    bool inside;
  };
  // The box is not symmetric: x = 0.6 is outside on the right while x = -0.65 is inside on the
  // left. The last case is centred and fails on depth alone, as 0.999 lies past the far side.
  for (const Case& c :
       {Case{.p = {0.45f, 0, 0.5f}, .inside = true}, Case{.p = {0.6f, 0, 0.5f}, .inside = false},
        Case{.p = {-0.65f, 0.65f, 0.5f}, .inside = true},
        Case{.p = {0, 0, 0.999f}, .inside = false}}) {
    // The check takes a pointer to a vector it may write to, so it gets a copy of the constant
    // case.
    D3DXVECTOR3 p = c.p;
    EXPECT_EQ(view->mVisibilityBox->IsPointInside_Box(&p) != 0, c.inside)
        << p.x << " " << p.y << " " << p.z;
  }
}

}  // namespace
