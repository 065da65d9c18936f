// Oriented sprites (orient modes, binding to a target, drawing per land
// patch, the aiming arrow's setting), the 3D sprite's quad and the
// direct-fire beam.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "effects/sprites/orientedsprite.h"
#include "effects/sprites/sprite.h"
#include "engine/core/engine.h"
#include "engine/device/buffers.h"
#include "engine/device/texture.h"
#include "glow_fixture.h"
#include "logcapture.h"
#include "scene/node/boundingbox.h"

namespace {

using namespace Windows;

// Matrices here are for row vectors: rows 0 to 2 are the node's axes in the world and row 3 is its
// position. The fourth column is not compared.
void expectRow(const D3DXMATRIX& m, int row, D3DXVECTOR3 v, float tolerance = 1e-5f) {
  EXPECT_NEAR(m.m[row][0], v.x, tolerance) << "row " << row;
  EXPECT_NEAR(m.m[row][1], v.y, tolerance) << "row " << row;
  EXPECT_NEAR(m.m[row][2], v.z, tolerance) << "row " << row;
}

// A texture object without device data: enough for the effects to hold.
enTexture* plainTexture() {
  // The new texture starts with one reference, which belongs to the caller. The beam test counts
  // from there.
  return new enTexture;
}

class SpriteTest : public ::testing::Test {
 protected:
  // As a fixture member it is made anew for each test and goes only after the test's local
  // effects, so they can still reach it while being destroyed.
  glowtest::GlowHooks hooks;
};

TEST_F(SpriteTest, CameraFacingDropsTheNodesOwnTurnAndScale) {
  enOrientedSpriteEffect sprite;
  D3DXMATRIX local, scale, turn;
  // A scale of 3 and a turn of 0.7 that must both be gone from the result; only the position (4,
  // 5, 6) may survive.
  D3DXMatrixScaling(&scale, 3, 3, 3);
  D3DXMatrixRotationY(&turn, 0.7f);
  D3DXMatrixMultiply(&local, &scale, &turn);
  local._41 = 4, local._42 = 5, local._43 = 6;
  sprite.setLocalTransform(&local);
  // A camera turned about y by 0.3.
  D3DXMatrixRotationY(&hooks.viewTransform, 0.3f);
  // A shift in the view matrix, to show that only the camera's rotation enters the sprite's axes.
  hooks.viewTransform._41 = 7;
  // The qualified name calls the wrapper's Initialize and not the sprite's, so only the
  // orientation is set up and no quad is built. With neither axis given the mode becomes camera
  // facing.
  sprite.enOrientedGeometryWrapper::Initialize(nullptr, nullptr, nullptr, 0, ENLOCALPOS_ORIGIN, 0);
  EXPECT_EQ(sprite.orientMode, enOrientedGeometryWrapper::kCameraFacing);
  D3DXMATRIX world, expected;
  sprite.getWorldTransform(&world);
  // The inverse of the view's turn: a view turned by 0.3 is undone by -0.3, which makes the quad
  // parallel to the screen.
  D3DXMatrixRotationY(&expected, -0.3f);
  for (int r = 0; r < 3; ++r)
    expectRow(world, r, {expected.m[r][0], expected.m[r][1], expected.m[r][2]});
  expectRow(world, 3, {4, 5, 6});
}

TEST_F(SpriteTest, AxisFollowsTheOwnersTurnOnlyWhenAsked) {
  struct Case {
    int follow;
    D3DXVECTOR3 up;  // the world direction of the turning axis
  };
  // The owner is turned a quarter about z: its x axis points up the world y.
  const Case cases[] = {{.follow = 0, .up = {1, 0, 0}}, {.follow = 1, .up = {0, 1, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.follow);
    // Declared before the sprite, so it is destroyed after it and the sprite's owner pointer stays
    // valid.
    enTransform owner;
    D3DXMATRIX turn;
    D3DXMatrixRotationZ(&turn, 1.5707964f);
    turn._41 = 10;
    owner.setLocalTransform(&turn);
    enOrientedSpriteEffect sprite;
    sprite.setTransformOwner(&owner);
    const D3DXVECTOR3 axis(1, 0, 0);
    hooks.viewTransform._43 = 50;  // the eye at z = -50
    // One axis without a second one selects turning about that axis. The last argument decides
    // whether the owner's rotation is applied to the axis: (1, 0, 0) stays, or becomes (0, 1, 0).
    sprite.enOrientedGeometryWrapper::Initialize(&axis, nullptr, nullptr, 0, ENLOCALPOS_ORIGIN,
                                                 c.follow);
    EXPECT_EQ(sprite.orientMode, enOrientedGeometryWrapper::kAboutAxis);
    D3DXMATRIX world;
    sprite.getWorldTransform(&world);
    expectRow(world, 1, c.up);
    expectRow(world, 3, {10, 0, 0});
    // Row 2 faces the eye side-on about the axis.
    D3DXVECTOR3 forward(world._31, world._32, world._33);
    EXPECT_NEAR(D3DXVec3Dot(&forward, &c.up), 0.0f, 1e-5f);
  }
}

TEST_F(SpriteTest, FixedAxesTakeTheOwnersFlatHeading) {
  enTransform owner;
  D3DXMATRIX m;
  D3DXMatrixRotationY(&m, 1.5707964f);  // heading along +x
  owner.setLocalTransform(&m);
  enOrientedSpriteEffect sprite;
  sprite.setTransformOwner(&owner);
  const D3DXVECTOR3 up(0, 1, 0), forward(0, 0, 1);
  // Two axes fix the orientation whatever the camera does. The forward axis (0, 0, 1) is turned by
  // the owner's quarter turn to (1, 0, 0), although the last argument is 0.
  sprite.enOrientedGeometryWrapper::Initialize(&up, &forward, nullptr, 0, ENLOCALPOS_ORIGIN, 0);
  EXPECT_EQ(sprite.orientMode, enOrientedGeometryWrapper::kFixedAxes);
  D3DXMATRIX world;
  sprite.getWorldTransform(&world);
  expectRow(world, 1, {0, 1, 0});
  expectRow(world, 2, {1, 0, 0});
}

TEST_F(SpriteTest, BoundSpriteRunsToTheTargetsPoint) {
  enDummyEffect target;
  target.setLocalPosition(0, 0, 30);
  target.BoundingBox->setCorners({-1, 0, -1}, {1, 4, 1});
  enOrientedSpriteEffect arrow;
  arrow.setLocalPosition(0, 0, 10);
  // Binding replaces the given height 1 by the distance to the target's point, 30 - 10 = 20, and
  // makes the direction to it the turning axis. The axis has no y part, so the point lies level
  // with the arrow and not at the box's top of 4.
  ASSERT_EQ(arrow.Initialize("arrow.tga", 2, 1, nullptr, nullptr, nullptr, 4, &target, 1,
                             ENLOCALPOS_ORIGIN, 0),
            0);
  EXPECT_EQ(arrow.orientMode, enOrientedGeometryWrapper::kAboutAxis);
  EXPECT_FLOAT_EQ(arrow.height, 20.0f);
  EXPECT_NEAR(arrow.orientAxis.z, 1.0f, 1e-6f);
  EXPECT_NEAR(arrow.orientAxis.y, 0.0f, 1e-6f);
  // Centring 4: the quad stands on its origin and runs the height along y.
  EXPECT_FLOAT_EQ(arrow.BoundingBox->Minimum.y, 0.0f);
  EXPECT_FLOAT_EQ(arrow.BoundingBox->Maximum.y, 20.0f);
  target.setLocalPosition(0, 0, 60);
  // Moving the target does not change the height by itself: the length was worked out in
  // Initialize, and no update of the arrow has run since.
  EXPECT_FLOAT_EQ(arrow.height, 20.0f);
}

TEST_F(SpriteTest, QuadCornersByCentring) {
  // The centring says where the node's origin lies on the 4 x 2 quad: 0 in the middle, 1 at the
  // top left corner, 3 in the middle of the top edge, 4 in the middle of the bottom edge, 5 at the
  // top right corner.
  struct Case {
    EN_CENTERING_TYPE centring;
    float left, right, bottom, top;
  };
  const Case cases[] = {
      {0, -2, 2, -1, 1}, {1, 0, 4, -2, 0}, {3, -2, 2, -2, 0}, {4, -2, 2, 0, 2}, {5, -4, 0, -2, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.centring);
    enOrientedSpriteEffect sprite;
    ASSERT_EQ(sprite.Initialize("x.tga", 4, 2, nullptr, nullptr, nullptr, c.centring, nullptr, 0,
                                ENLOCALPOS_ORIGIN, 0),
              0);
    unsigned char* bytes = nullptr;
    sprite.vertexBuffer->apiLock(&bytes);
    const auto* v = reinterpret_cast<const enOrientedSpriteVertex*>(bytes);
    const float expected[4][4] = {{c.left, c.top, 0, 0},
                                  {c.right, c.top, 1, 0},
                                  {c.right, c.bottom, 1, 1},
                                  {c.left, c.bottom, 0, 1}};
    for (int k = 0; k < 4; ++k) {
      EXPECT_FLOAT_EQ(v[k].position[0], expected[k][0]) << k;
      EXPECT_FLOAT_EQ(v[k].position[1], expected[k][1]) << k;
      EXPECT_FLOAT_EQ(v[k].uv[0], expected[k][2]) << k;
      EXPECT_FLOAT_EQ(v[k].uv[1], expected[k][3]) << k;
    }
    sprite.vertexBuffer->apiUnlock(0);
    EXPECT_EQ(sprite.ShadingGroup.vertexShaderType, 7u);
    // Three floats of position and two of texture coordinates, 4 bytes each. A change of the
    // vertex struct has to keep this in step with the shader type.
    EXPECT_EQ(sprite.vertexBuffer->stride(), 20u);
    EXPECT_EQ(sprite.ShadingGroup.primitiveCount, 2u);
  }
  LogCapture log;
  enOrientedSpriteEffect bad;
  // 2 is not an accepted centring and is reported in the log, so the capture has to exist before
  // this call.
  bad.Initialize("x.tga", 4, 2, nullptr, nullptr, nullptr, 2, nullptr, 0, ENLOCALPOS_ORIGIN, 0);
  EXPECT_TRUE(log.Has("Must specify correct centering type"));
}

TEST_F(SpriteTest, GroundSpritesDrawOnEachPatchTheyReach) {
  hooks.patchWidth = 100;
  hooks.patchDepth = 100;
  // At x 95 the sprite covers 85 to 105 and crosses the patch edge at 100, so it is queued twice;
  // crossing in x and z at once makes four. At x 150 it covers 140 to 160 and stays in one patch.
  struct Case {
    float x, z;
    size_t groups;
  };
  // Width 20: half 10; the reference corner is (x + 10, z - 10).
  const Case cases[] = {{.x = 150, .z = -150, .groups = 1},
                        {.x = 95, .z = -150, .groups = 2},
                        {.x = 150, .z = -95, .groups = 2},
                        {.x = 95, .z = -95, .groups = 4},
                        // On the first row and column nothing lies beyond.
                        {.x = -5, .z = 5, .groups = 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    enOrientedSpriteEffect sprite;
    sprite.Initialize("spot.tga", 20, 20, nullptr, nullptr, nullptr, 0, nullptr, 0,
                      ENLOCALPOS_ORIGIN, 0);
    sprite.setRenderType(1);
    // Put in by hand, since a sprite without a texture queues nothing and the counts would all be
    // 0.
    sprite.texture = plainTexture();
    sprite.ShadingGroup.textures[0] = sprite.texture;
    sprite.setLocalPosition(c.x, 0, c.z);
    hooks.queued.clear();
    hooks.regions.clear();
    sprite.apiRenderEffect();
    EXPECT_EQ(hooks.queued.size(), c.groups);
    ASSERT_FALSE(hooks.regions.empty());
    // Patch coordinates never wrap below 0.
    for (const auto& r : hooks.regions) {
      // The coordinates are unsigned, so one step below 0 would turn into a huge number; the bound
      // catches that.
      EXPECT_LT(r.first, 100u);
      EXPECT_LT(r.second, 100u);
    }
  }
}

TEST_F(SpriteTest, AimingArrowFollowsTheDrawFireArrowsSetting) {
  enEngine engine;
  for (int setting : {0, 1}) {
    // For a sprite of type 106 the setting works as a switch: 0 queues nothing and 1 queues one
    // group, so the number itself can serve as the expected count.
    engine.mParams.DrawFireArrows = setting;
    enOrientedSpriteEffect arrow;
    arrow.setType(EN_EFFECT_TYPE{106});
    arrow.Initialize("arrow.tga", 2, 2, nullptr, nullptr, nullptr, 0, nullptr, 0, ENLOCALPOS_ORIGIN,
                     0);
    arrow.texture = plainTexture();
    hooks.queued.clear();
    arrow.apiRenderEffect();
    EXPECT_EQ(hooks.queued.size(), static_cast<size_t>(setting)) << setting;
  }
  // A sprite whose texture did not load draws nothing.
  enOrientedSpriteEffect blank;
  blank.Initialize("missing.tga", 2, 2, nullptr, nullptr, nullptr, 0, nullptr, 0, ENLOCALPOS_ORIGIN,
                   0);
  hooks.queued.clear();
  blank.apiRenderEffect();
  EXPECT_TRUE(hooks.queued.empty());
}

TEST_F(SpriteTest, FlatSpriteCornersAndRepeats) {
  struct Case {
    EN_CENTERING_TYPE centring;
    float uRepeat;
    float offsets[4][2];
  };
  const Case cases[] = {{1, 1, {{0, 0}, {4, 0}, {4, -2}, {0, -2}}},
                        {0, 1, {{-2, 1}, {2, 1}, {2, -1}, {-2, -1}}},
                        {1, 2, {{0, 0}, {8, 0}, {8, -2}, {0, -2}}}};
  for (const Case& c : cases) {
    enSpriteEffect sprite;
    // Has to be set before Initialize, which builds the vertices from it. A repeat of 2 doubles
    // the width from 4 to 8 and lets u run to 2, so each copy of the texture keeps its size.
    sprite.uRepeat = c.uRepeat;
    ASSERT_EQ(sprite.Initialize(nullptr, 4, 2, {1, 0.5f, 0.25f, 1}, c.centring), 0);
    unsigned char* bytes = nullptr;
    sprite.vertexBuffer->apiLock(&bytes);
    const auto* v = reinterpret_cast<const enSpriteVertex*>(bytes);
    for (int k = 0; k < 4; ++k) {
      EXPECT_FLOAT_EQ(v[k].offset[0], c.offsets[k][0]) << k;
      EXPECT_FLOAT_EQ(v[k].offset[1], c.offsets[k][1]) << k;
    }
    EXPECT_FLOAT_EQ(v[1].uv[0], c.uRepeat);
    sprite.vertexBuffer->apiUnlock(0);
    EXPECT_EQ(sprite.ShadingGroup.vertexShaderType, 6u);
    EXPECT_EQ(sprite.ShadingGroup.material.Emissive.g, 0.5f);
  }
}

TEST_F(SpriteTest, BeamWaitsForATargetAndMayHaveNoLength) {
  enTransform owner;
  owner.setLocalPosition(3, 4, 5);
  // Made with new because it is reference counted and ends with Release, unlike the sprites on the
  // stack above.
  auto* beam = new enDirectFireEffect;
  beam->setTransformOwner(&owner);
  enTexture* texture = plainTexture();
  ASSERT_EQ(beam->Initialize(texture, nullptr), 0);
  // One reference is the test's own, the other was taken by the beam.
  EXPECT_EQ(texture->mRefCount, 2u);
  EXPECT_EQ(beam->apiUpdate(0.5f), 0u);
  // Without a target the beam's time stands still, so a late target does not shorten its life.
  EXPECT_EQ(beam->Age, 0.0f);
  beam->apiRenderEffect();
  EXPECT_TRUE(hooks.queued.empty());
  // A target at the owner's place: both end squares coincide.
  enTransform target;
  target.setLocalPosition(3, 4, 5);
  beam->CurrentCommand.Target = &target;
  EXPECT_EQ(beam->apiUpdate(0.5f), 0u);
  EXPECT_EQ(beam->Age, 0.5f);
  unsigned char* bytes = nullptr;
  beam->vertexBuffer->apiLock(&bytes);
  const auto* v = reinterpret_cast<const enMeshVertex*>(bytes);
  // The beam's vertices are written out per triangle corner, 36 of them without an index buffer.
  // Corners 0 to 3 and 4 to 7 are the two end squares; owner and target coincide here, so % 4
  // finds the place for both. The squares reach 1 to each side of (3, 4).
  for (int k = 0; k < 36; ++k) {
    const D3DXVECTOR3 corners[4] = {{2, 5, 5}, {4, 5, 5}, {4, 3, 5}, {2, 3, 5}};
    const D3DXVECTOR3& want = corners[enDirectFireEffectIndices[k] % 4];
    EXPECT_FLOAT_EQ(v[k].position[0], want.x) << k;
    EXPECT_FLOAT_EQ(v[k].position[1], want.y) << k;
  }
  EXPECT_FLOAT_EQ(v[2].uv[0], 1.0f);
  EXPECT_FLOAT_EQ(v[5].uv[1], 1.0f);
  beam->vertexBuffer->apiUnlock(0);
  beam->apiRenderEffect();
  ASSERT_EQ(hooks.queued.size(), 1u);
  EXPECT_EQ(hooks.queued[0].first->indexBuffer, nullptr);
  EXPECT_EQ(hooks.queued[0].first->primitiveCount, 12u);
  // The target was set directly, without taking a reference, so the pointer is cleared first and
  // the beam has none to give back when it goes.
  beam->CurrentCommand.Target = nullptr;
  beam->Release();
  // The beam has returned its reference; the one left is the test's, released next.
  EXPECT_EQ(texture->mRefCount, 1u);
  texture->Release();
}

}  // namespace
