// The effect base: bounding boxes, the dummy effect and the bone node.
#include <gtest/gtest.h>

#include <cmath>

#include "scene_fakes.h"

namespace scenetest {
namespace {

using EffectBaseTest = SceneTest;

// Checks the box, drawing and pose rules that effect nodes build on, using nodes on the stack and
// the hooks of the shared fixture. A box works in the space of its transform owner: an effect owns
// its own box, while the merged box has no owner. World boxes, inside tests and bone matrices are
// then compared with values worked out by hand.
TEST_F(EffectBaseTest, EffectsCarryTheirOwnBox) {
  enDummyEffect e;
  EXPECT_EQ(e.getClassID(), ENCLASS_DUMMYEFFECT);
  ASSERT_NE(e.BoundingBox, nullptr);
  EXPECT_EQ(e.BoundingBox->getClassID(), ENCLASS_BOUNDINGBOX);
  EXPECT_EQ(e.BoundingBox->getTransformOwner(), &e);
  EXPECT_EQ(e.MergedBoundingBox->getTransformOwner(), nullptr);
  EXPECT_EQ(e.BoundingBox->Radius, 0);
}

TEST_F(EffectBaseTest, BoxGeometry) {
  enTransform owner;
  D3DXMATRIX m;
  D3DXMatrixRotationY(&m, 1.5707964f);  // x goes to -z
  m._41 = 10;
  owner.setLocalTransform(&m);
  enBoundingBox local, world;
  local.setTransformOwner(&owner);
  // The centre is (1, 1, 2), so the radius is the half diagonal, sqrt(1 + 1 + 4).
  local.setCorners({0, 0, 0}, {2, 2, 4});
  EXPECT_FLOAT_EQ(local.Centre.z, 2);
  EXPECT_FLOAT_EQ(local.Radius, std::sqrt(6.0f));
  // The turn maps local z 0..4 to world x, giving 10..14 after the shift, and local x 0..2 to
  // world z -2..0.
  world.buildWorldBoxFromLocalBox(&local);
  EXPECT_NEAR(world.Minimum.x, 10, 1e-4f);
  EXPECT_NEAR(world.Maximum.x, 14, 1e-4f);
  EXPECT_NEAR(world.Minimum.z, -2, 1e-4f);
  EXPECT_NEAR(world.Maximum.z, 0, 1e-4f);

  struct Case {
    D3DXVECTOR3 p;
    int inside;
    int insideXZ;
  };
  // The second point is above the top at y 2, so only the XZ test, which ignores height, accepts
  // it.
  const Case points[] = {
      {.p = {11, 1, -1}, .inside = 1, .insideXZ = 1},
      {.p = {11, 5, -1}, .inside = 0, .insideXZ = 1},
      {.p = {9, 1, -1}, .inside = 0, .insideXZ = 0},
  };
  for (const Case& c : points) {
    EXPECT_EQ(world.IsPointInside_Box(&c.p), c.inside);
    EXPECT_EQ(world.IsPointInside_BoxXZ(&c.p), c.insideXZ);
  }

  enBoundingBox other, merged;
  other.setCorners({-5, 0, 0}, {0, 1, 1});
  merged.mergeBoxes(&world, &other);
  EXPECT_FLOAT_EQ(merged.Minimum.x, -5);
  EXPECT_NEAR(merged.Maximum.x, 14, 1e-4f);
  D3DXVECTOR3 middle;
  // The local centre (1, 1, 2) lands at x 10 + 2 and z -1.
  local.getPositionByLocalPositionTypeWorld(&middle, ENLOCALPOS_BBOX_MIDDLE, nullptr);
  EXPECT_NEAR(middle.x, 12, 1e-4f);
  EXPECT_NEAR(middle.z, -1, 1e-4f);
  local.setTransformOwner(nullptr);
}

TEST_F(EffectBaseTest, DummyDrawsOnlyItsChildren) {
  enDummyEffect e;
  EXPECT_EQ(e.apiRenderEffect(), 0);
  ASSERT_EQ(hooks.queued.size(), 1u);
  EXPECT_EQ(hooks.queued[0].first, &e.ShadingGroup);
  EXPECT_EQ(hooks.queued[0].second, 0);
  EXPECT_EQ(e.ShadingGroup.owner, &e);
}

TEST_F(EffectBaseTest, BoneFollowsTheModelPose) {
  enTransform model;
  model.setLocalPosition(5, 0, 0);
  enBoneTransform bone;
  bone.setLocalPosition(0, 0, 7);
  D3DXVECTOR3 p;
  EXPECT_FLOAT_EQ(bone.getWorldPosition(&p)->z, 7);  // no owner: its own matrix
  bone.setTransformOwner(&model);
  bone.BoneIndex = 3;
  D3DXMATRIX world, local;
  // The x of 5 comes from the model and the y of 2 from the pose of bone 3; the pose replaces the
  // bone's own matrix.
  bone.getWorldTransform(&world);
  EXPECT_FLOAT_EQ(world._41, 5);
  EXPECT_FLOAT_EQ(world._42, 2);
  EXPECT_FLOAT_EQ(bone.getLocalTransform(&local)->_42, 2);
  // With no such bone in the pose, the bone's own z of 7 counts again.
  bone.BoneIndex = enBoneTransform::kNoBone;  // a bone the model lacks
  bone.getWorldTransform(&world);
  EXPECT_FLOAT_EQ(world._43, 7);
  bone.setTransformOwner(nullptr);
}

}  // namespace
}  // namespace scenetest
