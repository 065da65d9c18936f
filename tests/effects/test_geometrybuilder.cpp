// Geometry effects made by the engine's factory from the table (a ring, a
// step emitter, a frame-animated and a static mesh whose files are missing),
// and the services installed with it: bounding boxes' wire boxes and the
// shape builders the 3D view reaches through the scene.
#include <gtest/gtest.h>

#include "effects/factory/effectsfactory.h"
#include "effects/geometry/animatedgeometry.h"
#include "effects/geometry/geometrybuilder.h"
#include "effects/geometry/stepemitter.h"
#include "effects_hooks.h"
#include "geometry_fixture.h"
#include "scene/node/boundingbox.h"
#include "scene/node/geometryshapes.h"

namespace {

using namespace Windows;
using namespace geometrytest;

// The tests ask the installed factory for effects by type, or reach its services through the
// scene, and then look at the vertices and at the batches the map collects. The hooks are declared
// before the factory and so exist when it is created.
class GeometryBuilder : public GeometryTest {
 protected:
  GeometryBuilder() : factory(createEffectsFactory()) { setSceneHooks(&map); }
  // Runs before the members go, so the owner and its effects outlive the factory. It may also be
  // the second deletion, as the last test deletes the factory itself.
  ~GeometryBuilder() override { deleteEffectsFactory(); }

  effectstest::EffectsHooks effectsHooks;
  enTableEffectsFactory* factory;
  boost::intrusive_ptr<enTransform> owner{new enTransform, false};
};

TEST_F(GeometryBuilder, RingFromTheTableTakesItsRadiusFromTheBlock) {
  owner->setLocalPosition(50, 0, -50);
  enEffectParameters params;
  params.radius = 10;
  // The cast gives null both for a missing effect and for one of another class, so the assertion
  // below covers both.
  auto* ring = dynamic_cast<enGeometryEffect*>(
      factory->apiAddEffect(EN_EFFECT_TYPE{301}, owner.get(), &params));
  ASSERT_NE(ring, nullptr);
  EXPECT_EQ(owner->effects().front(), ring);
  EXPECT_EQ(static_cast<int>(ring->getType()), 301);
  EXPECT_EQ(ring->LandFollowing, 1);
  EXPECT_EQ(ring->getTransformOwner(), owner.get());
  EXPECT_EQ(borderVertices(*ring).size(), 124u);
  EXPECT_EQ(ring->ShadingGroup.materialType, 11u);
  // The vertex colour is the description's emissive colour (cyan), and the
  // first update laid the ring on the land.
  const auto v = borderVertices(*ring);
  EXPECT_EQ(v[0].g, 1.0f);
  EXPECT_EQ(v[0].r, 0.0f);
  // The test calls no update itself; the ring was laid on the land while it was being created.
  EXPECT_FLOAT_EQ(v[0].y, map.flat + kLaidHeight);
  // Without a block the ring has no quads.
  auto* bare = dynamic_cast<enGeometryEffect*>(
      factory->apiAddEffect(EN_EFFECT_TYPE{301}, owner.get(), nullptr));
  // A missing block does not refuse the ring: the effect is made, but without a radius it has no
  // vertices.
  ASSERT_NE(bare, nullptr);
  EXPECT_TRUE(borderVertices(*bare).empty());
}

TEST_F(GeometryBuilder, StepEmitterAndMissingMeshes) {
  auto* track = dynamic_cast<enDynamicGeometryEffect*>(
      factory->apiAddEffect(EN_EFFECT_TYPE{296}, owner.get(), nullptr));
  ASSERT_NE(track, nullptr);
  EXPECT_EQ(track->getTransformOwner(), owner.get());
  EXPECT_EQ(track->StepLifeTime, 60.0f);
  EXPECT_EQ(track->FadeKeys.size(), 3u);
  EXPECT_EQ(track->StepSpacing, 0.0f);
  // No resource cache: the meshes cannot be had and the effects stay inert.
  auto* cloud = dynamic_cast<enAnimatedGeometryEffect*>(
      factory->apiAddEffect(EN_EFFECT_TYPE{69}, owner.get(), nullptr));
  ASSERT_NE(cloud, nullptr);
  EXPECT_EQ(cloud->mesh(), nullptr);
  EXPECT_EQ(cloud->ShadingGroup.materialType, 14u);
  auto* marker = dynamic_cast<enGeometryEffect*>(
      factory->apiAddEffect(EN_EFFECT_TYPE{94}, owner.get(), nullptr));
  ASSERT_NE(marker, nullptr);
  EXPECT_EQ(marker->mesh(), nullptr);
  // Emptied first, so that the check at the end speaks only of the update and the render calls
  // that follow.
  map.batches.clear();
  owner->apiUpdate(0.1f);
  // Without a mesh, rendering returns 0 and hands over no batch. The casts give the two classes
  // the common type that the list needs.
  for (enEffect* e : {static_cast<enEffect*>(cloud), static_cast<enEffect*>(marker)})
    EXPECT_EQ(e->apiRenderEffect(), 0);
  EXPECT_TRUE(map.batches.empty());
}

TEST_F(GeometryBuilder, BoundingBoxesShowTheirWireBox) {
  enBoundingBox box;
  box.setCorners(D3DXVECTOR3(-1, 0, -1), D3DXVECTOR3(1, 2, 1));
  box.makeVisuable();
  auto* wire = dynamic_cast<enGeometryEffect*>(box.DebugGeometry);
  ASSERT_NE(wire, nullptr);
  EXPECT_EQ(static_cast<int>(wire->getType()), kBoxEffectType);
  EXPECT_EQ(borderVertices(*wire)[0].y, 2.0f);
  // The same geometry follows the box: its first vertex lies on the top face and moves from 2 to 5
  // without a second makeVisuable().
  box.setCorners(D3DXVECTOR3(-1, 0, -1), D3DXVECTOR3(1, 5, 1));
  EXPECT_EQ(borderVertices(*wire)[0].y, 5.0f);
  EXPECT_EQ(box.apiRenderEffect(), 0);
  // Drawing the box drew its wire geometry, as a single batch.
  EXPECT_EQ(map.batches.size(), 1u);
}

TEST_F(GeometryBuilder, ViewBuildsItsShapesThroughTheScene) {
  enGeometryShapes* shapes = geometryShapes();
  boost::intrusive_ptr<enEffect> border(shapes->newGeometryEffect(), false);
  ASSERT_NE(border, nullptr);
  // The interface hands out plain effects; this check is what makes the static cast further down
  // valid.
  EXPECT_EQ(border->getClassID(), ENCLASS_GEOMETRY);
  ASSERT_TRUE(shapes->InitializeAsBorder(border.get(), {{{0, 0, 0}, {10, 0, 0}, {20, 0, 0}}}, 1, 3,
                                         "border.txs", 0, 2.5f));
  shapes->changeVertexMaterialColor(border.get(), RED, GREEN);
  auto* g = static_cast<enGeometryEffect*>(border.get());
  // The two colours go to different parts of the band: vertex 0 takes the first, vertex 4 the
  // second.
  EXPECT_EQ(borderVertices(*g)[0].r, 1.0f);
  EXPECT_EQ(borderVertices(*g)[4].g, 1.0f);

  boost::intrusive_ptr<enEffect> marker(shapes->newGeometryEffect(), false);
  std::list<enSimpleEffectsContainerData> hexes{{.colour = {1, 1, 1, 1}, .position = {5, 0, -5}}};
  EXPECT_TRUE(shapes->InitializeAsTerritoryMarker(marker.get(), hexes, 20, "territory_marker.txs",
                                                  1, 1.5f));
  boost::intrusive_ptr<enEffect> river(shapes->newGeometryEffect(), false);
  // One point in each list is too few for a river, so the builder reports failure.
  EXPECT_FALSE(shapes->InitializeAsRiver(river.get(), {{0, 0, 0}}, {{1, 0, 0}}, "river.txs"));
  const float white[4] = {1, 1, 1, 1};
  boost::intrusive_ptr<enEffect> ring(shapes->newGeometryEffect(), false);
  EXPECT_TRUE(shapes->InitializeAsRing(ring.get(), 10, 1.5f, 2, "select.txs", white));
  boost::intrusive_ptr<enEffect> surf(shapes->newGeometryEffect(), false);
  EXPECT_TRUE(
      shapes->InitializeAsSurf(surf.get(), {{{0, 0, 0}, {10, 0, 0}}}, 0, 0, "surf.txs", 0, 1, 0));
  // Any other effect is refused.
  boost::intrusive_ptr<enEffect> dummy(new enDummyEffect, false);
  // A dummy effect is no geometry, so the builder returns false. The two calls after it return
  // nothing and only have to leave the effect alone.
  EXPECT_FALSE(shapes->InitializeAsRing(dummy.get(), 10, 1.5f, 2, "select.txs", white));
  shapes->changeVertexMaterialColor(dummy.get(), RED, RED);
  shapes->resetLastFrameMotion(dummy.get());

  // The shapes made above are still held and go after the factory. The scene still answers with a
  // shapes object, but that one makes no effects, so callers must be ready for null.
  deleteEffectsFactory();
  EXPECT_EQ(geometryShapes()->newGeometryEffect(), nullptr);
}

}  // namespace
