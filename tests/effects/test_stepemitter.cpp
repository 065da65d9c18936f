// The step emitter on the synthetic map: grid sizes, steps by distance and
// by the owner's walking animation, fading, expiry and the shifted buffer,
// suspension, the explosion mark and the cap of 16-bit indices.
#include <gtest/gtest.h>

#include <string>

#include "effects/geometry/stepemitter.h"
#include "geometry_fixture.h"
#include "lib/meshwriter.h"
#include "scene/node/boundingbox.h"
#include "scene/units/meshinstance.h"

namespace {

using namespace Windows;
using namespace geometrytest;

// Pairs of age and opacity: full until 50, then straight down to 0 at 60. Age 55 gives 0.5, the
// value the fading tests look for.
const enTimedBehaviorKey kFade[3] = {{0, 1}, {50, 1}, {60, 0}};

class StepEmitter : public GeometryTest {
 protected:
  StepEmitter() { owner->setLocalPosition(50, 0, -200); }

  // An emitter under the owner, as the factory hangs it.
  boost::intrusive_ptr<enDynamicGeometryEffect> make(float length, float spacing, float width,
                                                     int centred = 0, enTransform* on = nullptr,
                                                     std::vector<float> times = {}) {
    // The false makes the pointer take over the reference a new object is born with instead of
    // adding one.
    boost::intrusive_ptr<enDynamicGeometryEffect> e(new enDynamicGeometryEffect, false);
    e->setTransformOwner(on ? on : owner.get());
    // An empty times list selects laying by distance, a filled one laying by animation frame. With
    // spacing 0 the steps follow each other at their own length.
    e->InitializeAsStepEmitter("lighttank_track.txs", length, spacing, width, kFade, 3, 60,
                               times.empty() ? 0 : 1, times.data(),
                               static_cast<uint32_t>(times.size()), centred);
    return e;
  }
  void moveOwner(float x, float z) { owner->setLocalPosition(x, 0, z); }

  boost::intrusive_ptr<enTransform> owner{new enTransform, false};
};

TEST_F(StepEmitter, GridSizeByLengthAndWidth) {
  struct Case {
    float length, width;
    uint32_t rows, columns, vertices, indices;
  };
  // A grid has (rows + 1) x (columns + 1) vertices and six indices per cell. For length 60 and
  // width 34 that is 8 x 5 = 40 vertices and 7 x 4 x 6 = 168 indices.
  const Case cases[] = {{8, 2, 1, 1, 4, 6}, {18, 9, 2, 1, 6, 12}, {60, 34, 7, 4, 40, 168}};
  for (const Case& c : cases) {
    auto e = make(c.length, 0, c.width);
    EXPECT_EQ(e->Rows, c.rows) << c.length;
    EXPECT_EQ(e->Columns, c.columns) << c.length;
    EXPECT_EQ(e->VerticesPerStep, c.vertices) << c.length;
    EXPECT_EQ(e->IndicesPerStep, c.indices) << c.length;
    EXPECT_EQ(e->getClassID(), ENCLASS_DYNAMICGEOMETRY);
    EXPECT_EQ(e->BoundingBox->getTransformOwner(), nullptr);
  }
}

TEST_F(StepEmitter, TrackLaysStepsByDistanceAsOneStrip) {
  auto e = make(8, 0, 2);
  e->apiUpdate(0);
  EXPECT_EQ(e->stepCount(), 0u);
  EXPECT_EQ(e->ShadingGroup.primitiveCount, 0u);
  moveOwner(70, -200);
  e->apiUpdate(0.1f);
  ASSERT_EQ(e->stepCount(), 2u);
  EXPECT_FLOAT_EQ(e->LastStepEnd.x, 66);  // 4 units are laid later
  EXPECT_EQ(e->ShadingGroup.primitiveCount, 4u);
  EXPECT_EQ(e->ShadingGroup.vertexCount, 8u);
  const auto v = borderVertices(*e);
  // Step 0 from x 50 to 58, 2 to each side of the line; step 1 continues
  // from step 0's last row.
  EXPECT_FLOAT_EQ(v[0].x, 50);
  EXPECT_FLOAT_EQ(v[0].z, -198);
  EXPECT_FLOAT_EQ(v[1].z, -202);
  EXPECT_FLOAT_EQ(v[2].x, 58);
  EXPECT_FLOAT_EQ(v[4].x, v[2].x);
  EXPECT_FLOAT_EQ(v[4].z, v[2].z);
  EXPECT_FLOAT_EQ(v[5].x, v[3].x);
  EXPECT_FLOAT_EQ(v[6].x, 66);
  for (size_t k = 0; k < 8; ++k) {
    const enBorderMeshVertex& p = v[k];
    EXPECT_FLOAT_EQ(p.y, map.flat + kLaidHeight);
    EXPECT_EQ(p.a, 1.0f);
  }
  EXPECT_EQ(indices(*e)[6], 4);  // index block 1 addresses step 1's vertices
  // The box holds the steps laid before this update.
  moveOwner(74, -200);
  // The 4 units kept from the last update and 4 more fill a third step, from 66 to 74.
  e->apiUpdate(0.1f);
  EXPECT_EQ(e->stepCount(), 3u);
  EXPECT_FLOAT_EQ(e->BoundingBox->Minimum.x, 50);
  EXPECT_FLOAT_EQ(e->BoundingBox->Maximum.x, 66);
}

TEST_F(StepEmitter, StepsFadeExpireAndTheBufferShifts) {
  auto e = make(8, 0, 2);
  moveOwner(58, -200);
  e->apiUpdate(0);
  ASSERT_EQ(e->stepCount(), 1u);
  moveOwner(66, -200);
  // Steps are aged before new ones are laid: this update takes the first to age 5, while the
  // second starts at 0.
  e->apiUpdate(5);
  ASSERT_EQ(e->stepCount(), 2u);
  // Ages 55 and 50.
  e->apiUpdate(50);
  auto v = borderVertices(*e);
  for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(v[k].a, 0.5f);
  for (int k = 4; k < 8; ++k) EXPECT_FLOAT_EQ(v[k].a, 1.0f);
  // At 60 the first goes; the second's vertices move to the front.
  e->apiUpdate(5);
  ASSERT_EQ(e->stepCount(), 1u);
  v = borderVertices(*e);
  EXPECT_FLOAT_EQ(v[0].x, 58);
  EXPECT_FLOAT_EQ(v[2].x, 66);
  EXPECT_FLOAT_EQ(v[0].a, 0.5f);
  EXPECT_EQ(e->ShadingGroup.primitiveCount, 2u);
  // After the last one the box collapses to the effect's position.
  e->apiUpdate(5);
  EXPECT_EQ(e->stepCount(), 0u);
  EXPECT_FLOAT_EQ(e->BoundingBox->Minimum.x, 66);
  EXPECT_FLOAT_EQ(e->BoundingBox->Maximum.z, -200);
}

TEST_F(StepEmitter, SuspendedEmitterLaysNothingButStillFades) {
  auto e = make(8, 0, 2);
  moveOwner(58, -200);
  e->apiUpdate(0);
  ASSERT_EQ(e->stepCount(), 1u);
  e->Suspended = 1;
  moveOwner(90, -200);
  // The owner has gone 32 units, enough for four steps, yet only the age moves on, to 55.
  e->apiUpdate(55);
  EXPECT_EQ(e->stepCount(), 1u);
  EXPECT_FLOAT_EQ(borderVertices(*e)[0].a, 0.5f);
  e->apiUpdate(5);
  EXPECT_EQ(e->stepCount(), 0u);
}

// A centred step needs no travel: the first update lays it round the owner, 30 units to each side
// of x 50 and 34 to each side of z -200. The width counts from the middle line, so the mark is 68
// across.
TEST_F(StepEmitter, ExplosionMarkLaysOneCentredStep) {
  auto e = make(60, 28, 34, 1);
  e->apiUpdate(0);
  ASSERT_EQ(e->stepCount(), 1u);
  const auto v = borderVertices(*e);
  ASSERT_GE(v.size(), 40u);
  float low = 1e9f, high = -1e9f, near = 1e9f, far = -1e9f;
  for (int k = 0; k < 40; ++k) {
    low = std::min(low, v[k].x), high = std::max(high, v[k].x);
    near = std::min(near, v[k].z), far = std::max(far, v[k].z);
  }
  EXPECT_FLOAT_EQ(low, 20);
  EXPECT_FLOAT_EQ(high, 80);
  EXPECT_FLOAT_EQ(far - near, 68);
  // The step starts at 20 and the spacing is 28, so the next one is measured from 48. The owner
  // stands only 2 units past that, and the second update lays nothing.
  EXPECT_FLOAT_EQ(e->LastStepEnd.x, 48);
  e->apiUpdate(0.1f);
  EXPECT_EQ(e->stepCount(), 1u);
}

TEST_F(StepEmitter, LiveStepsStayWithinSixteenBitIndices) {
  auto e = make(60, 0, 34);
  moveOwner(50 + 60.0f * 5000, -200);
  e->apiUpdate(0);
  // The travel would fill 5000 steps, but a 16-bit index ends at 65535. At 40 vertices a step 1638
  // steps fit, and their highest index is 65519.
  EXPECT_EQ(e->stepCount(), 65535u / 40);
  const auto idx = indices(*e);
  ASSERT_GE(idx.size(), e->stepCount() * 168u);
  for (size_t k = 0; k < e->stepCount() * 168u; ++k) ASSERT_LT(idx[k], e->stepCount() * 40);
  e->resetLastFrameMotion();
  EXPECT_FLOAT_EQ(e->LastStepEnd.x, 50 + 60.0f * 5000);
}

// --- Steps on the walking animation of a unit model.

class StepsOnAnimation : public StepEmitter {
 protected:
  // Builds a small model with frames to walk through: the text is parsed into a description,
  // packed into a mesh chunk and loaded from memory. Its one animation runs from frame 0 to 19.
  StepsOnAnimation() {
    Tools::MeshDescription d;
    std::string error, chunk;
    // EXPECT and not ASSERT, because a failing ASSERT returns from the function, which a
    // constructor does not allow.
    EXPECT_TRUE(
        Tools::ParseMeshDescription("bone root - 0 0 0 0\nbone foot root 0 0 0 0\n"
                                    "box foot 0 0 0 1 1 1\nkeys 20\nanim 0 0 19\n",
                                    &d, &error))
        << error;
    EXPECT_TRUE(Tools::MeshChunk(d, &chunk, &error)) << error;
    mesh = new enRigidSkinnedMesh;
    auto* cursor = reinterpret_cast<unsigned char*>(chunk.data());
    EXPECT_EQ(mesh->CreateFromMemory(&cursor, chunk.size()), S_OK);
    D3DXVECTOR3 at(50, 0, -200);
    model.reset(new enMeshInstance(mesh, &at, 1, 84), false);
    // Gives up the fixture's reference. The model goes on using the mesh, so it has to hold one of
    // its own.
    mesh->Release();
  }
  void animate(float frame) { model->Animation.CurrentFrame = frame; }

  enRigidSkinnedMesh* mesh = nullptr;
  boost::intrusive_ptr<enMeshInstance> model;
};

TEST_F(StepsOnAnimation, StepsAtTheEmitTimesPassed) {
  struct Case {
    std::vector<float> times;
    float from, to;
    uint32_t steps;
  };
  // The start of the span counts: 8.0 to 8.2 steps at 8, while 8.1 to 8.1 passes nothing. Over the
  // wrap, 18 to 2 meets 18.5 and 1 but not 8.
  const Case cases[] = {
      {.times = {8}, .from = 7.5f, .to = 8.2f, .steps = 1},
      {.times = {8}, .from = 8.0f, .to = 8.2f, .steps = 1},
      {.times = {8}, .from = 8.1f, .to = 8.3f, .steps = 0},
      {.times = {8}, .from = 8.1f, .to = 8.1f, .steps = 0},
      // The cycle wraps from near its end (19) back to its start (0).
      {.times = {1, 8, 18.5f}, .from = 18, .to = 2, .steps = 2},
      {.times = {1, 8, 18.5f}, .from = 18.6f, .to = 0.5f, .steps = 0},
  };
  for (const Case& c : cases) {
    // The frame has to be set before make: the emitter starts from it, and the update looks for
    // emit times between it and the new frame.
    animate(c.from);
    auto e = make(18, 40, 9, 0, model.get(), c.times);
    animate(c.to);
    e->apiUpdate(0.05f);
    EXPECT_EQ(e->stepCount(), c.steps) << c.from << " to " << c.to;
    e->setTransformOwner(nullptr);
  }
}

TEST_F(StepsOnAnimation, StepIsCentredOnTheEffectAlongTheOwnersHeading) {
  animate(7);
  // The owner does not travel. Passing frame 8 on the way from 7 to 9 is what lays the step, 9
  // units to either side of z -200.
  auto e = make(18, 40, 9, 0, model.get(), {8});
  animate(9);
  e->apiUpdate(0.05f);
  ASSERT_EQ(e->stepCount(), 1u);
  // The model faces +z: the step runs from z -209 to -191.
  const auto v = borderVertices(*e);
  float near = 1e9f, far = -1e9f;
  for (int k = 0; k < 6; ++k) near = std::min(near, v[k].z), far = std::max(far, v[k].z);
  EXPECT_FLOAT_EQ(near, -209);
  EXPECT_FLOAT_EQ(far, -191);
  EXPECT_EQ(e->getNumberOfEmittingPoints(0, 100), 1u);
  e->setTransformOwner(nullptr);
  // Without an owner no step is laid.
  animate(7);
  e->apiUpdate(0.05f);
  EXPECT_EQ(e->stepCount(), 1u);
}

}  // namespace
