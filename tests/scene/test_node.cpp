// Scene node: matrices, owners, land placement, draw matrix, life time.
#include <gtest/gtest.h>

#include <cmath>

#include "scene/base/variation.h"
#include "scene_fakes.h"

namespace scenetest {
namespace {

// Returns the position by value so a check can take it in one expression. Reading goes through
// getWorldPosition, which also brings a node's matrix up to date after a change higher up its
// owner chain.
D3DXVECTOR3 worldPos(enTransform& n) {
  D3DXVECTOR3 p;
  n.getWorldPosition(&p);
  return p;
}

// Compares each component on its own with an absolute tolerance of 1e-4, enough for rounding at
// the small distances used here.
void expectNear(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

using NodeTest = SceneTest;

TEST_F(NodeTest, RootReportsItsLocalMatrix) {
  enTransform n;
  // Facing +z with up +y leaves the axes unturned, so only the translation shows in the matrices.
  // Without an owner the world matrix has nothing to be multiplied by and must equal the local one
  // exactly, hence the comparison without tolerance.
  n.setLocalOrientation(0, 0, 1, 0, 1, 0);
  n.setLocalPosition(1, 2, 3);
  D3DXMATRIX world, local;
  n.getWorldTransform(&world);
  n.getLocalTransform(&local);
  EXPECT_TRUE(world == local);
  expectNear(worldPos(n), {1, 2, 3});
  EXPECT_EQ(n.getClassID(), ENCLASS_TRANSFORM);
  // A new node starts with one reference, the creator's, which is why heap nodes in these tests
  // end with a single Release.
  EXPECT_EQ(n.mRefCount, 1u);
  EXPECT_EQ(n.mId, -1);
}

// Any setter on any level makes every node below it recompute.
TEST_F(NodeTest, OwnersAtAnyDepthPropagateDirtiness) {
  struct Case {
    const char* name;
    void (*move)(enTransform&);
    D3DXVECTOR3 leafWorld;
  };
  // clang-format off
  const Case cases[] = {
      {.name = "position", .move = [](enTransform& n) { n.setLocalPosition(10, 0, 0); }, .leafWorld = {13, 0, 0}},
      {.name = "matrix",
       .move = [](enTransform& n) {
         D3DXMATRIX m;
         D3DXMatrixTranslation(&m, 0, 5, 0);
         n.setLocalTransform(&m);
       },
       .leafWorld = {3, 5, 0}},
      // Facing -x, up y: local x becomes +z (up x facing).
      {.name = "orientation", .move = [](enTransform& n) { n.setLocalOrientation(-1, 0, 0, 0, 1, 0); }, .leafWorld = {0, 0, 3}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The chain is root, a, b, leaf. Each of the three carried nodes sits 1 along x from its
    // owner, so the leaf starts at 3 and a root moved to x = 10 puts it at 13.
    enTransform root, a, b, leaf;
    a.setTransformOwner(&root);
    b.setTransformOwner(&a);
    leaf.setTransformOwner(&b);
    a.setLocalPosition(1, 0, 0);
    b.setLocalPosition(1, 0, 0);
    leaf.setLocalPosition(1, 0, 0);
    // This read is needed for more than its value: it recomputes the leaf and clears
    // TransformDirty, so the flag seen after the move can only come from the root's setter.
    expectNear(worldPos(leaf), {3, 0, 0});
    EXPECT_EQ(leaf.TransformDirty, 0);
    c.move(root);
    // The flag is raised by the setter itself, three levels down, before anything reads the leaf
    // again.
    EXPECT_EQ(leaf.TransformDirty, 1);
    expectNear(worldPos(leaf), c.leafWorld);
    // The links are undone from the leaf upwards before the stack nodes go out of scope.
    leaf.setTransformOwner(nullptr);
    b.setTransformOwner(nullptr);
    a.setTransformOwner(nullptr);
  }
}

TEST_F(NodeTest, NewOwnerGivesNewPlacementWithoutTouchingLocal) {
  enTransform first, second, n;
  first.setLocalPosition(5, 0, 0);
  second.setLocalPosition(0, 0, 7);
  n.setLocalPosition(1, 1, 1);
  n.setTransformOwner(&first);
  // First owner (5, 0, 0) plus local (1, 1, 1) gives (6, 1, 1). The second owner then gives (0, 0,
  // 7) plus the same local, (1, 1, 8).
  expectNear(worldPos(n), {6, 1, 1});
  n.setTransformOwner(&second);
  expectNear(worldPos(n), {1, 1, 8});
  D3DXVECTOR3 local;
  expectNear(*n.getLocalPosition(&local), {1, 1, 1});
  // The first owner also became the parent, and a later change of owner does not replace it.
  // Dependants does follow the change: the node leaves the first owner's set and enters the
  // second's.
  EXPECT_EQ(n.getParent(), &first);
  EXPECT_EQ(first.Dependants.count(&n), 0u);
  EXPECT_EQ(second.Dependants.count(&n), 1u);
  n.setTransformOwner(nullptr);
}

TEST_F(NodeTest, DetachingKeepsParentAndCameraSpaceFlag) {
  enTransform owner, n;
  // The flag is taken over from the owner on attaching, so it has to be set before
  // setTransformOwner. Detaching does not take it back.
  owner.CameraSpaceFlag = 1;
  n.setTransformOwner(&owner);
  EXPECT_EQ(n.CameraSpaceFlag, 1);
  n.setTransformOwner(nullptr);
  EXPECT_EQ(n.getTransformOwner(), nullptr);
  EXPECT_EQ(n.getParent(), &owner);
  EXPECT_EQ(n.CameraSpaceFlag, 1);
}

// Nodes carried by a dying owner, or whose parent dies, do not keep it.
TEST_F(NodeTest, DyingOwnerAndParentAreForgotten) {
  // The two nodes hold different links to the same object: carried has it as transform owner,
  // child only as parent.
  enTransform carried, child;
  auto* owner = new enTransform;
  owner->setLocalPosition(4, 0, 0);
  carried.setLocalPosition(1, 0, 0);
  carried.setTransformOwner(owner);
  child.lua_setParent(owner);
  expectNear(worldPos(carried), {5, 0, 0});
  // This drops the only reference, so the owner is destroyed here. Both links must read as null
  // afterwards, and carried falls back from 4 + 1 = 5 to its own local x of 1.
  owner->Release();
  EXPECT_EQ(carried.getTransformOwner(), nullptr);
  EXPECT_EQ(child.getParent(), nullptr);
  expectNear(worldPos(carried), {1, 0, 0});
}

TEST_F(NodeTest, LandPlacementByOrientationMode) {
  // The cases that settle on the land expect this 2 as their height, while mode 4 ignores it and
  // stays at 0.
  hooks.fall = 2.0f;
  struct Case {
    const char* name;
    int mode;
    std::vector<D3DXVECTOR3> contacts = {};
    float height;
    D3DXVECTOR3 up;
  };
  const Case cases[] = {
      {.name = "upright", .mode = 0, .height = 2.0f, .up = {0, 1, 0}},
      // Free modes keep the position and pitch towards the target.
      {.name = "free", .mode = 4, .height = 0.0f, .up = {0, 0.70710677f, -0.70710677f}},
      // Contact points on a plane rising along x: the node sits on it.
      {.name = "contacts",
       .mode = 1,
       .contacts = {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}},
       .height = 2.0f,
       .up = {0, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Assigned for every case, so a case that lists no contacts clears those of the case before.
    hooks.contacts = c.contacts;
    enTransform n;
    n.OrientationMode = c.mode;
    // Seen from the origin the target lies 45 degrees up along +z. Mode 4 tilts the node to face
    // it, which leans the up axis back to (0, 0.707, -0.707).
    const D3DXVECTOR3 target(0, 10, 10);
    n.setLocalOrientationLandRelative(&target, nullptr);
    D3DXVECTOR3 p;
    n.getLocalPosition(&p);
    EXPECT_NEAR(p.y, c.height, 1e-4f);
    // With row vectors the second matrix row is the node's local y axis, so these three elements
    // are its up direction.
    expectNear({n.LocalMatrix._21, n.LocalMatrix._22, n.LocalMatrix._23}, c.up);
  }
}

TEST_F(NodeTest, VisualizationWithoutRotationKeepsTranslationAndScales) {
  enTransform n;
  // Facing +x turns the local x axis to -z, which would put 0 in _11 and -1 in _13. The 1 and 0
  // expected below therefore show that the rotation was dropped.
  n.setLocalOrientation(1, 0, 0, 0, 1, 0);
  n.setLocalPosition(3, 4, 5);
  D3DXMATRIX out;
  n.getVisualizationTransform(&out, 0, 0, 0, 0, 1);
  EXPECT_FLOAT_EQ(out._11, 1);
  EXPECT_FLOAT_EQ(out._13, 0);
  EXPECT_FLOAT_EQ(out._31, 0);
  EXPECT_FLOAT_EQ(out._41, 3);
  EXPECT_FLOAT_EQ(out._43, 5);
  // Only the x axis is stretched. The translation stays 3 instead of becoming 6, so the scale acts
  // before the translation.
  n.ShadingGroup.scale[0] = 2;
  n.getVisualizationTransform(&out, 0, 0, 0, 0, 1);
  EXPECT_FLOAT_EQ(out._11, 2);
  EXPECT_FLOAT_EQ(out._22, 1);
  EXPECT_FLOAT_EQ(out._41, 3);
  // With the first switch set and the last one clear the translation goes as well.
  n.getVisualizationTransform(&out, 1, 0, 0, 0, 0);
  EXPECT_FLOAT_EQ(out._41, 0);
}

TEST_F(NodeTest, DiesOfAgeAfterFlushingAndRemoving) {
  // The second step waits on its effect, which keeps the command running so that there is
  // something to flush when the node dies.
  registerScript(kTestSet, 4, {{.type = kDummy}, {.type = kBusy, .wait = 1}}, 0);
  enTransform owner;
  auto* n = new enDummyEffect;
  n->setTransformOwner(&owner);
  n->ScriptSetIndex = kTestSet;
  n->LifeTime = 0.5f;
  enCommandData c = command(4);
  n->apiExecuteCommand(&c, 0);
  // Age 0.25 is below the life time of 0.5. The next equal frame reaches exactly 0.5, and reaching
  // the limit is enough to die.
  EXPECT_EQ(n->apiUpdate(0.25f), 0u);
  // A running command is counted on the node and also on the owner above it, so death has to take
  // it off both.
  EXPECT_EQ(owner.ActiveCommandsCount, 1u);
  EXPECT_EQ(n->effects().size(), 2u);
  EXPECT_EQ(n->apiUpdate(0.25f), kDeadResult);
  EXPECT_EQ(n->DeathFlag, 1);
  EXPECT_EQ(n->effects().size(), 0u);
  EXPECT_EQ(n->ActiveCommandsCount, 0u);
  EXPECT_EQ(owner.ActiveCommandsCount, 0u);
  // kDeadResult only reports the death. The object stays valid for the checks above until its
  // holder releases it.
  n->Release();

  enTransform kept;
  kept.lua_suspend();
  // A suspended node survives 100 frames of 1000 s. After lua_delayedDestroy(0) even a frame of no
  // length ends it.
  for (int i = 0; i < 100; ++i) ASSERT_EQ(kept.apiUpdate(1000.0f), 0u);
  kept.lua_delayedDestroy(0);
  EXPECT_EQ(kept.apiUpdate(0.0f), kDeadResult);
}

// A child effect that dies while the script waits on it lets the next steps
// run in the same update.
TEST_F(NodeTest, DeadChildEndsTheWaitInTheSameUpdate) {
  registerScript(kTestSet, 4, {{.type = kTimer, .wait = 1, .time = 0.1f}, {.type = kDummy}}, 0);
  enTransform n;
  n.ScriptSetIndex = kTestSet;
  enCommandData c = command(4);
  n.apiExecuteCommand(&c, 0);
  n.apiUpdate(0.05f);
  EXPECT_EQ(factory.types(), (std::vector<int>{kTimer}));
  // A non-zero WaitValue is what holds the script at the timer step.
  EXPECT_NE(n.WaitValue, 0u);
  n.apiUpdate(0.05f);
  EXPECT_EQ(factory.types(), (std::vector<int>{kTimer}));
  // The third frame sees the timer gone, starts the dummy step and finishes the script at once, so
  // the current command is back to 0 without a fourth frame.
  n.apiUpdate(0.05f);
  EXPECT_EQ(factory.types(), (std::vector<int>{kTimer, kDummy}));
  EXPECT_EQ(n.CurrentCommand.Type, 0);
}

TEST_F(NodeTest, EulerAnglesReadYawAndPitch) {
  D3DXMATRIX m;
  D3DXVECTOR3 e;
  D3DXMatrixIdentity(&m);
  expectNear(*eulerFromMatrix(&m, &e), {0, 0, 0});
  // Angles are in radians with pitch in x and yaw in y. Each rotation is tried alone, so the order
  // in which combined angles apply is not covered.
  D3DXMatrixRotationY(&m, 0.5f);
  expectNear(*eulerFromMatrix(&m, &e), {0, 0.5f, 0});
  D3DXMatrixRotationX(&m, 0.3f);
  expectNear(*eulerFromMatrix(&m, &e), {0.3f, 0, 0});
}

TEST_F(NodeTest, PassGroupsGetTheirOwnBoneArrays) {
  enTransform n;
  // The test owns this array. Each of the three pass groups must have a pointer of its own while
  // taking over the count of 2.
  D3DMATRIX bones[2]{};
  n.ShadingGroup.boneMatrices = bones;
  n.ShadingGroup.boneCount = 2;
  n.setRenderType(1);
  ASSERT_NE(n.PassShadingGroups, nullptr);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NE(n.PassShadingGroups[i].boneMatrices, bones);
    EXPECT_EQ(n.PassShadingGroups[i].boneCount, 2u);
  }
  enShadingGroup* groups = n.PassShadingGroups;
  // Going to type 0 and back must reuse the same groups, so pointers taken earlier still hold.
  n.setRenderType(0);
  n.setRenderType(1);
  EXPECT_EQ(n.PassShadingGroups, groups);
}

TEST_F(NodeTest, MergedBoxTakesModelChildren) {
  enDummyEffect n;
  n.BoundingBox->setCorners({-1, -1, -1}, {1, 1, 1});
  n.setLocalPosition(10, 0, 0);
  auto* child = new enDummyEffect;
  child->MergedBoundingBox->setCorners({0, 0, 0}, {20, 1, 1});
  n.apiAddEffect(child);
  // The effect list keeps its own reference, so the child lives on until n lets go of it.
  child->Release();
  n.recalculateMergedBBox();
  // The box from -1 to 1 around a node at x = 10 covers 9 to 11. Taking in the child's box, 20
  // wide, would push the maximum past 11.
  EXPECT_FLOAT_EQ(n.MergedBoundingBox->Minimum.x, 9);
  EXPECT_FLOAT_EQ(n.MergedBoundingBox->Maximum.x, 11);  // a dummy is not merged
}

}  // namespace
}  // namespace scenetest

namespace scenetest {
namespace {

// A node that leaves its patch's area, or changes its activity type, is fed
// to the tree again; a node outside the tree is left alone.
TEST_F(NodeTest, WorldTreeMembership) {
  auto* n = new enDummyEffect;
  EXPECT_TRUE(hooks.feedTree(n));
  n->WorldPatch = reinterpret_cast<enWorldPatch*>(n);  // any patch; the fake only compares x
  hooks.patchEdge = 5;
  n->setLocalPosition(1, 0, 0);
  // x = 1 is inside the edge at 5, so nothing is fed again and the world still holds one entry. At
  // x = 6 the node has left the area.
  n->relocateInWorldTreeIfNeeded();
  EXPECT_EQ(hooks.world.size(), 1u);
  n->setLocalPosition(6, 0, 0);
  hooks.hasWorld = false;  // no patch takes it: it becomes an outer object
  n->relocateInWorldTreeIfNeeded();
  EXPECT_FALSE(hooks.inWorld(n));
  ASSERT_EQ(hooks.outer.size(), 1u);
  EXPECT_EQ(hooks.outer[0], n);
  hooks.hasWorld = true;
  // The change of type feeds the node again, and with a world present it moves from the outer
  // objects back into the tree.
  n->setActivityType(0);
  EXPECT_EQ(n->ActivityType, 0);
  EXPECT_TRUE(hooks.inWorld(n));
  // A null patch marks a node as outside the tree, so the next change of type must not feed it and
  // the count stays at 1.
  n->WorldPatch = nullptr;
  n->setActivityType(1);
  EXPECT_EQ(hooks.world.size(), 1u);
  hooks.clearWorld();
  n->Release();
}

}  // namespace
}  // namespace scenetest
