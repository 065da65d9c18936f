// The animated geometry effect over a three-frame ".fmd" written by the mesh
// writer: frame blending from the scaled frame time, no advance while out of
// view or hidden, and a mesh without frames left inert (holding no script).
#include <gtest/gtest.h>

#include <string>

#include "effects/geometry/animatedgeometry.h"
#include "geometry_fixture.h"
#include "lib/meshwriter.h"
#include "scene/node/boundingbox.h"

namespace {

using namespace Windows;
using namespace geometrytest;

// Three frames of animation 0, each a box shifted one unit further along x.
const char* const kCloud = R"(
kind frames
names explosion_mushroom.fmd
box - 0 2 0 4 4 4
frame 0 0 0 0
frame 0 1 0 0
frame 0 2 0 0
)";

class AnimatedGeometry : public GeometryTest {
 protected:
  AnimatedGeometry() {
    Tools::MeshDescription d;
    std::string error, chunk;
    EXPECT_TRUE(Tools::ParseMeshDescription(kCloud, &d, &error)) << error;
    EXPECT_TRUE(Tools::MeshChunk(d, &chunk, &error)) << error;
    auto* cursor = reinterpret_cast<unsigned char*>(chunk.data());
    EXPECT_EQ(mesh->CreateFromMemory(&cursor, chunk.size()), S_OK);
    effect->apiSetMesh(mesh.get());
  }
  enVertexBuffer* keyFrame(int k) const { return mesh->sequences[0].frames[k]->vertexBuffer; }

  boost::intrusive_ptr<enFrameAnimatedMesh> mesh{new enFrameAnimatedMesh, false};
  boost::intrusive_ptr<enAnimatedGeometryEffect> effect{new enAnimatedGeometryEffect, false};
};

TEST_F(AnimatedGeometry, SetMeshStartsTheFirstAnimation) {
  ASSERT_EQ(mesh->sequences[0].frames.size(), 3u);
  EXPECT_EQ(effect->getClassID(), ENCLASS_ANIMATEDGEOMETRY);
  EXPECT_EQ(effect->Animation.AnimationRepeats, 0xFFFF);
  EXPECT_EQ(effect->ShadingGroup.vertexBuffer, keyFrame(0));
  EXPECT_EQ(effect->ShadingGroup.secondVertexBuffer, keyFrame(1));
  EXPECT_EQ(effect->ShadingGroup.vertexShaderType, mesh->vertexShaderType);
  EXPECT_EQ(effect->ShadingGroup.primitiveCount, 12u);
  EXPECT_EQ(mesh->mRefCount, 2u);
  EXPECT_FLOAT_EQ(effect->BoundingBox->Maximum.y, 4);
}

TEST_F(AnimatedGeometry, BlendFollowsTheScaledCappedFrameTimeNotDt) {
  struct Case {
    float delta, scale;
    float time;  // animation time after the frame
    int first;
    float blend;
  };
  // Frames last 0.041666 s; without the engine's timer a step is at most 0.2 s.
  const Case cases[] = {
      {.delta = 0.02f, .scale = 1, .time = 0.02f, .first = 0, .blend = 0.02f / 0.041666f},
      {.delta = 0.01f, .scale = 2, .time = 0.04f, .first = 0, .blend = 0.04f / 0.041666f},
      {.delta = 0.02f, .scale = 1, .time = 0.06f, .first = 1, .blend = 0.06f / 0.041666f - 1},
  };
  for (const Case& c : cases) {
    frame(c.delta, c.scale);
    effect->apiUpdate(5.0f);
    EXPECT_NEAR(effect->Animation.AnimationTime, c.time, 1e-6) << c.time;
    EXPECT_EQ(effect->ShadingGroup.vertexBuffer, keyFrame(c.first)) << c.time;
    EXPECT_NEAR(effect->ShadingGroup.streamBlend[0], c.blend, 1e-4) << c.time;
    EXPECT_NEAR(effect->ShadingGroup.streamBlend[1], 1 - c.blend, 1e-4) << c.time;
  }
  // A long frame advances by the cap only.
  const float before = effect->Animation.AnimationTime;
  frame(3.0f);
  effect->apiUpdate(3.0f);
  EXPECT_NEAR(effect->Animation.AnimationTime, before + 0.2f - 3 * 0.041666f, 1e-5);
  EXPECT_FLOAT_EQ(effect->Age, 5.0f * 3 + 3.0f);
}

TEST_F(AnimatedGeometry, OutOfViewOrHiddenItNeitherAdvancesNorDraws) {
  map.hidden = true;
  frame(0.02f);
  effect->apiUpdate(0.02f);
  EXPECT_EQ(effect->Animation.AnimationTime, 0.0f);
  EXPECT_EQ(effect->Visible, 0);
  effect->apiRenderEffect();
  ASSERT_EQ(map.batches.size(), 1u);
  EXPECT_EQ(map.batches[0].queue, 0);
  EXPECT_EQ(map.batches[0].effects, 1);

  map.hidden = false;
  effect->Flags &= ~1;
  effect->apiUpdate(0.02f);
  EXPECT_EQ(effect->Animation.AnimationTime, 0.0f);
  effect->apiRenderEffect();
  EXPECT_EQ(map.batches[1].queue, 1);
  EXPECT_EQ(map.batches[1].primitives, 0u);

  effect->Flags |= 1;
  effect->setLocalPosition(10, 0, -10);
  effect->apiUpdate(0.02f);
  EXPECT_NEAR(effect->Animation.AnimationTime, 0.02f, 1e-6);
  effect->apiRenderEffect();
  EXPECT_EQ(map.batches[2].primitives, 12u);
  EXPECT_FLOAT_EQ(effect->ShadingGroup.worldMatrix._41, 10);
}

TEST_F(AnimatedGeometry, MeshWithoutFramesLeavesTheEffectInert) {
  boost::intrusive_ptr<enFrameAnimatedMesh> empty(new enFrameAnimatedMesh, false);
  boost::intrusive_ptr<enAnimatedGeometryEffect> e(new enAnimatedGeometryEffect, false);
  e->apiSetMesh(empty.get());
  e->apiSetMesh(nullptr);
  EXPECT_EQ(e->mesh(), nullptr);
  EXPECT_EQ(empty->mRefCount, 1u);
  frame(0.02f);
  EXPECT_EQ(e->apiUpdate(0.02f), 0u);
  EXPECT_EQ(e->apiRenderEffect(), 0);
  EXPECT_TRUE(map.batches.empty());
  // A script step that plays an animation and waits on it goes on at the
  // next update: nothing can play.
  enEffectParameters p{};
  p.animation = 7;
  p.animationRepeat = 1;
  e->WaitValue = e->apiAddEffect(EN_EFFECT_TYPE{23}, &p);
  ASSERT_EQ(e->WaitValue, kWaitAnimation);
  frame(0.02f);
  e->apiUpdate(0.02f);
  EXPECT_EQ(e->WaitValue, 0u);
}

}  // namespace
