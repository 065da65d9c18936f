// Water: the grid of a surface over one land patch, dry cells left out, the
// 16-bit index limit, texture stage scrolling, and the pipe solver's
// invariants.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/engine.h"
#include "scene/map/map.h"
#include "scene/node/boundingbox.h"
#include "scene/water/water.h"

namespace {

using namespace Windows;

// A flat map without a height field (its land stands at 0.2): 4 x 4 patches
// of 10 x 10 cells of 24 x 20 units.
struct FlatMap {
  // Ten cells per patch make a patch 10 * 24 = 240 units wide and 10 * 20 = 200 deep, the sizes
  // the tests pass to Initialize. The patch array has its full 4 x 4 size but holds null pointers.
  explicit FlatMap(float sea) {
    map.mGridWidth = 40;
    map.mGridHeight = 40;
    map.mColumnSpacing = 24;
    map.mRowSpacing = 20;
    map.mSeaLevel = sea;
    map.mPatches.resize(4, 4);
    map.mPatches.fill(nullptr);
  }
  // Surfaces are given a pointer to this map. The tests declare them after the FlatMap, so they
  // are destroyed before it.
  enMap map;
};

// Eight by eight cells need 9 * 9 = 81 vertices, 8 * 8 * 2 = 128 triangles and 128 * 3 = 384
// indices. With the sea at -10, below the land at 0.2, the buffers keep these sizes but no
// triangle is left to draw.
TEST(WaterSurface, OnePatchHasEightByEightCellsOrNoneOverDryLand) {
  struct Case {
    float sea;
    uint32_t primitives;
  };
  for (const Case& c : {Case{.sea = 10, .primitives = 128}, Case{.sea = -10, .primitives = 0}}) {
    FlatMap flat(c.sea);
    // The false makes the pointer adopt the reference that new created; true would add a second
    // one and leak the surface.
    boost::intrusive_ptr<enWaterSurface> s(new enWaterSurface(&flat.map), false);
    s->Initialize(c.sea, 240, 200, 1, 2, static_cast<enTexture*>(nullptr));
    ASSERT_NE(s->vertexBuffer(), nullptr);
    EXPECT_EQ(s->vertexBuffer()->vertexCount(), 81u);
    EXPECT_EQ(s->indexBuffer()->GetSize(), 384u);
    EXPECT_EQ(s->ShadingGroup.primitiveCount, c.primitives) << c.sea;
    EXPECT_EQ(s->ShadingGroup.patchX, 1);
    EXPECT_EQ(s->ShadingGroup.patchY, 2);
    EXPECT_EQ(s->getClassID(), ENCLASS_WATERSURFACE);
    // The box covers the patch at the level.
    EXPECT_FLOAT_EQ(s->BoundingBox->Minimum.x, 240);
    EXPECT_FLOAT_EQ(s->BoundingBox->Maximum.x, 480);
    // Rows run towards negative z, so patch row 2 with a depth of 200 covers -400 down to -600.
    EXPECT_FLOAT_EQ(s->BoundingBox->Maximum.z, -400);
    EXPECT_FLOAT_EQ(s->BoundingBox->Minimum.z, -600);
    EXPECT_FLOAT_EQ(s->BoundingBox->Maximum.y, c.sea);
  }
}

TEST(WaterSurface, GridVerticesAndIndices) {
  FlatMap flat(10);
  boost::intrusive_ptr<enWaterSurface> s(new enWaterSurface(&flat.map), false);
  s->Initialize(10, 240, 200, 0, 0, static_cast<enTexture*>(nullptr));
  unsigned char* bytes = nullptr;
  ASSERT_GE(s->vertexBuffer()->apiLock(&bytes), 0);
  // One vertex is read as twelve floats: position at 0, normal at 3, then three texture pairs at
  // 6, 8 and 10.
  float v[12];
  // Vertex row 0 lies on the far (lower z) edge; the last vertex at (240, -0).
  std::memcpy(v, bytes, sizeof v);
  EXPECT_FLOAT_EQ(v[0], 0);
  EXPECT_FLOAT_EQ(v[2], -200);
  EXPECT_FLOAT_EQ(v[4], 1);      // normal up
  EXPECT_FLOAT_EQ(v[7], 2);      // texture 0: -z / 100
  EXPECT_FLOAT_EQ(v[9], 0.25f);  // texture 1: (py + 1) / Q
  // Vertex 80 is the last of the 81.
  std::memcpy(v, bytes + 80 * kWaterVertexSize, sizeof v);
  EXPECT_FLOAT_EQ(v[0], 240);
  EXPECT_FLOAT_EQ(v[2], 0);
  EXPECT_FLOAT_EQ(v[10], 1);  // texture 2
  s->vertexBuffer()->apiUnlock(0);
  ASSERT_GE(s->indexBuffer()->apiLock(&bytes), 0);
  uint16_t first[12];
  std::memcpy(first, bytes, sizeof first);
  // A row has 9 vertices, so the first cell has corners 0, 1, 9 and 10 and splits into 0-9-10 and
  // 0-10-1. The next cell repeats the pattern one higher.
  const uint16_t expected[12] = {0, 9, 10, 0, 10, 1, 1, 10, 11, 1, 11, 2};
  for (int k = 0; k < 12; ++k) EXPECT_EQ(first[k], expected[k]) << k;
  s->indexBuffer()->apiUnlock(0);
}

// A square 40000 units wide must not produce more vertices than a 16-bit index can reach. The grid
// still has over 100 rows and two triangles for each cell, so none is dropped as dry.
TEST(WaterSurface, ALargeSurfaceStaysWithinSixteenBitIndices) {
  FlatMap flat(10);
  boost::intrusive_ptr<enWaterSurface> s(new enWaterSurface(&flat.map), false);
  const D3DXVECTOR3 a(-20000, 10, 20000), b(20000, 10, -20000);
  s->Initialize(&a, &b, nullptr, 0, 0);
  // A surface built from two corners belongs to no land patch and carries this marker in place of
  // a patch column.
  EXPECT_EQ(s->ShadingGroup.patchX, static_cast<int32_t>(kWaterOutsideLand));
  ASSERT_NE(s->vertexBuffer(), nullptr);
  EXPECT_LE(s->vertexBuffer()->vertexCount(), kWaterMaxVertices);
  EXPECT_EQ(s->ShadingGroup.primitiveCount, s->gridRows() * s->gridColumns() * 2);
  EXPECT_GT(s->gridRows(), 100u);
}

// Stage 1 is read right after an update of half a second, and stage 0 after two draws.
TEST(WaterSurface, StageOffsetsScrollWithTheSteps) {
  FlatMap flat(10);
  boost::intrusive_ptr<enWaterSurface> s(new enWaterSurface(&flat.map), false);
  s->Initialize(10, 240, 200, 0, 0, static_cast<enTexture*>(nullptr));
  s->apiUpdate(0.5f);
  EXPECT_FLOAT_EQ(s->ShadingGroup.uOffset[1], 0.2f);
  EXPECT_FLOAT_EQ(s->ShadingGroup.vOffset[1], 0.1f);
  s->Draw();
  s->Draw();
  EXPECT_FLOAT_EQ(s->ShadingGroup.uOffset[0], 0.2f);
  EXPECT_FLOAT_EQ(s->ShadingGroup.vOffset[0], 0.2f);
  // The material: the map's specular, ambient 0, diffuse 1.
  EXPECT_FLOAT_EQ(s->ShadingGroup.material.Diffuse.r, 1);
  EXPECT_FLOAT_EQ(s->ShadingGroup.material.Ambient.g, 0);
}

// Switching the type is enough to change the pixel shader, even on a surface that was never
// initialized.
TEST(WaterSurface, PlainShadingLeavesTheSecondTextureEmpty) {
  FlatMap flat(10);
  boost::intrusive_ptr<enWaterSurface> s(new enWaterSurface(&flat.map), false);
  s->applyWaterType(0);
  EXPECT_EQ(s->secondTexture(), nullptr);
  EXPECT_EQ(s->ShadingGroup.pixelShaderType, kWaterPlainPixelShader);
  s->applyWaterType(1);
  EXPECT_EQ(s->ShadingGroup.pixelShaderType, kWaterBumpPixelShader);
}

// With no force applied, fifty steps must not let any height drift. The solver's normals point up
// along z, unlike the surface vertices, whose normal points up along y.
TEST(WaterSolver, AStillSolverKeepsEveryHeightAtOne) {
  enWaterSolver solver(16, 12);
  for (int step = 0; step < 50; ++step) solver.Simulate();
  for (int j = 0; j < 12; ++j)
    for (int i = 0; i < 16; ++i) ASSERT_FLOAT_EQ(solver.heightAt(i, j), 1.0f) << i << "," << j;
  const D3DXVECTOR3& n = solver.normalAt(5, 5);
  EXPECT_FLOAT_EQ(n.z, 1.0f);
}

// Force 1000 gives d = 0.0042. The cell loses 0.24 * d = 0.001008 and each of its eight neighbours
// gains 0.03 * d = 0.000126; since 8 * 0.03 = 0.24, the total stays at 2. Cell (3, 4) lies inside
// the grid, so all eight neighbours exist.
TEST(WaterSolver, AForcePushesWaterIntoTheEightNeighboursAndKeepsTheVolume) {
  const int W = 8, H = 8;
  enWaterSolver solver(W, H);
  const float v0 = solver.volumeAt(3, 4);
  const float force = 1000.0f;
  solver.ApplyForce(3, 4, force);
  solver.Simulate();
  const float d = force * 4.2e-6f;
  EXPECT_NEAR(solver.volumeAt(3, 4), v0 - 0.24f * d, 1e-9);
  float total = 0;
  for (int j = 0; j < H; ++j)
    for (int i = 0; i < W; ++i) {
      total += solver.volumeAt(i, j);
      const bool neighbour = std::abs(i - 3) <= 1 && std::abs(j - 4) <= 1 && !(i == 3 && j == 4);
      if (neighbour) {
        EXPECT_NEAR(solver.volumeAt(i, j), v0 + 0.03f * d, 1e-9) << i << "," << j;
      } else if (!(i == 3 && j == 4)) {
        // One step carries water no further than the adjacent cells.
        EXPECT_FLOAT_EQ(solver.volumeAt(i, j), v0) << i << "," << j;
      }
    }
  EXPECT_NEAR(total, 2.0f, 1e-5);
  // The dip shows in the normals around it; forces outside the grid do nothing.
  EXPECT_GT(solver.normalAt(2, 4).x, 0);
  // Valid cells run from 0 to 7, so (-1, 0) and (8, 8) are just outside and the calls must return
  // without touching the arrays.
  solver.ApplyForce(-1, 0, force);
  solver.ApplyForce(W, H, force);
}

}  // namespace
