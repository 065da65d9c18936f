// The geometry effect on the synthetic map: laying on the land, drawing per
// land patch, hiding, recolouring, the river's scroll, the box; the shapes
// built from points (strips, markers, ring, river) and the quad grid.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <list>
#include <string>
#include <vector>

#include "effects/factory/effectsfactory.h"
#include "engine/mesh/mesh.h"
#include "geometry_fixture.h"
#include "scene/node/boundingbox.h"

namespace {

using namespace Windows;
using namespace geometrytest;

// Colours go in as r, g, b, a floats. The ring test shows the order: {0, 1, 1, 0.5} comes back in
// the vertices as g 1 and a 0.5.
const float kWhite[4] = {1, 1, 1, 1};

// A ring (land following, as the factory makes it) standing at p.
boost::intrusive_ptr<enGeometryEffect> ringAt(float x, float y, float z) {
  // The false keeps boost::intrusive_ptr from adding a reference, so the pointer takes over the
  // one the new object starts with. With the default the count would not come back to zero and the
  // effect would outlive the test.
  boost::intrusive_ptr<enGeometryEffect> e(new enGeometryEffect, false);
  // EXPECT and not ASSERT, because a failed ASSERT does a plain return, which does not compile in
  // a function that returns a value.
  EXPECT_TRUE(e->InitializeAsRing(10, 1.5f, 2, "select.txs", kWhite));
  e->LandFollowing = 1;
  e->setLocalPosition(x, y, z);
  return e;
}

using Effects = GeometryTest;

// Laying happens inside apiUpdate and is remembered by place: a later update lays again only if
// the node has moved more than two units from where it was last laid. A move of exactly two is not
// enough.
TEST_F(Effects, LandFollowingMeshIsLaidFirstThenOnlyAfterMovingMoreThanTwoUnits) {
  // At the world origin: the start value of the last laying is far away.
  auto origin = ringAt(0, 0, 0);
  origin->apiUpdate(0);
  EXPECT_FLOAT_EQ(borderVertices(*origin)[0].y, map.flat + kLaidHeight);

  auto e = ringAt(50, 4, -50);
  ASSERT_EQ(e->apiUpdate(0), 0u);
  // Vertex heights are relative to the node. The node stands at y 4, so a vertex at world height
  // flat + kLaidHeight is stored 4 lower.
  for (const auto& v : borderVertices(*e)) ASSERT_FLOAT_EQ(v.y, map.flat + kLaidHeight - 4);
  struct Case {
    float x, z;
    bool laid;
  };
  // Each move counts from the last laying; the land rises before every
  // update, so a laying shows.
  const Case cases[] = {{.x = 52, .z = -50, .laid = false},
                        {.x = 52.01f, .z = -50, .laid = true},
                        {.x = 52.01f, .z = -48, .laid = false},
                        {.x = 52.01f, .z = -47.99f, .laid = true}};
  // The land height the mesh should still show. From a flat height F, the four cases expect F, F +
  // 2, F + 2 and F + 4, while the land itself stands at F + 1 to F + 4. A skipped laying therefore
  // keeps the older value.
  float laidOn = map.flat;
  for (const Case& c : cases) {
    map.flat += 1;
    e->setLocalPosition(c.x, 4, c.z);
    e->apiUpdate(0);
    if (c.laid) laidOn = map.flat;
    for (const auto& v : borderVertices(*e))
      ASSERT_FLOAT_EQ(v.y, laidOn + kLaidHeight - 4) << c.x << "," << c.z;
  }
}

// A laying reads x and z from the untouched source vertices and writes heights into the drawn
// mesh. Working from the drawn mesh instead would let errors build up from one laying to the next.
TEST_F(Effects, LayingFollowsTheSlopeFromTheShapeAsBuilt) {
  auto e = ringAt(150, 0, -200);
  e->apiUpdate(0);
  const std::vector<enBorderMeshVertex> laid = borderVertices(*e);
  // The memory copy is a bare byte pointer without a vertex count of its own here, so the length
  // comes from the drawn mesh. That needs both buffers to hold the same number of vertices in the
  // same format.
  const std::vector<enBorderMeshVertex> source(
      reinterpret_cast<const enBorderMeshVertex*>(e->sourceVertices()->mMemoryCopy),
      reinterpret_cast<const enBorderMeshVertex*>(e->sourceVertices()->mMemoryCopy) + laid.size());
  for (size_t i = 0; i < laid.size(); ++i) {
    EXPECT_NEAR(laid[i].x, source[i].x, 1e-4);
    // The vertex x is local, so 150 is added to get the world place. The height is asked at z 0
    // although the node stands at z -200, which holds as long as the slope rises along x alone.
    EXPECT_NEAR(laid[i].y, map.level(150 + source[i].x, 0) + kLaidHeight, 1e-4);
    EXPECT_EQ(source[i].y, 0.0f);  // the source stays flat
  }
}

TEST_F(Effects, LandFollowingNodeIsLaidAndDrawnWithoutItsRotation) {
  auto e = ringAt(50, 0, -50);
  D3DXMATRIX turn;
  D3DXMatrixRotationY(&turn, 1.0f);
  // D3DXMatrixRotationY writes the whole matrix, so the position has to be filled in after it; the
  // other order would wipe it out.
  turn._41 = 50, turn._43 = -50;
  e->setLocalTransform(&turn);
  e->apiUpdate(0);
  // Vertex 0 is the inner circle's point at angle 0: still along +x.
  const enBorderMeshVertex v = borderVertices(*e)[0];
  // Had the turn of 1 radian been applied, the point would lie near x 5.4 and 8.4 away from the x
  // axis, far outside the tolerance.
  EXPECT_NEAR(v.x, 10, 1e-5);
  EXPECT_NEAR(v.z, 0, 1e-5);
  e->apiRenderEffect();
  ASSERT_EQ(map.batches.size(), 1u);
  // The matrix handed over for drawing must drop the turn as the laying did, or the heights would
  // end up over the wrong ground. With the turn kept, _11 would be cos 1, about 0.54. The position
  // stays.
  const D3DMATRIX& m = e->ShadingGroup.projectionMatrix;
  EXPECT_FLOAT_EQ(m._11, 1);
  EXPECT_FLOAT_EQ(m._13, 0);
  EXPECT_FLOAT_EQ(m._31, 0);
  EXPECT_FLOAT_EQ(m._41, 50);
}

// One step of 1 s passes the lifetime of 0.5 s, so the update reports the end and leaves the mesh
// alone: the vertex keeps its built height 0 and not the laid one.
TEST_F(Effects, EndedNodeIsNotLaid) {
  auto e = ringAt(50, 0, -50);
  e->LifeTime = 0.5f;
  EXPECT_EQ(e->apiUpdate(1), kDeadResult);
  EXPECT_EQ(borderVertices(*e)[0].y, 0.0f);
}

TEST_F(Effects, RecolouringBySide) {
  enPolylines lines{{{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}}};
  boost::intrusive_ptr<enGeometryEffect> e(new enGeometryEffect, false);
  ASSERT_TRUE(e->InitializeAsBorder(lines, 1, 3, "border.txs", 0, 2.5f));
  // The quads of a border alternate between two colours: even quads take the first side's, odd
  // quads the second's. A second side of 0 means there is no other side, so the odd quads take the
  // first colour too. In the table 1 gives red, 2 green, and 0 or -1 as first side the grey.
  struct Case {
    int first, second;
    float even[3], odd[3];
  };
  const Case cases[] = {
      {.first = 1, .second = 0, .even = {1, 0, 0}, .odd = {1, 0, 0}},
      {.first = 1, .second = 2, .even = {1, 0, 0}, .odd = {0, 1, 0}},
      {.first = 2, .second = 1, .even = {0, 1, 0}, .odd = {1, 0, 0}},
      {.first = 0, .second = 0, .even = {0.4f, 0.4f, 0.4f}, .odd = {0.4f, 0.4f, 0.4f}},
      // A contested country at start-up: the neutral grey, never garbage.
      {.first = -1, .second = 0, .even = {0.4f, 0.4f, 0.4f}, .odd = {0.4f, 0.4f, 0.4f}},
      {.first = -1, .second = 2, .even = {0.4f, 0.4f, 0.4f}, .odd = {0, 1, 0}},
  };
  for (const Case& c : cases) {
    // One effect runs through the whole table, so each recolouring must overwrite what the one
    // before left in the vertices.
    e->changeVertexMaterialColor(static_cast<COLOR>(c.first), static_cast<COLOR>(c.second));
    const auto v = borderVertices(*e);
    ASSERT_EQ(v.size(), 12u);
    for (size_t i = 0; i < v.size(); ++i) {
      // Four vertices make a quad: vertex 5 is in quad 5 / 4 = 1 and takes the odd colour, vertex
      // 9 is in quad 2 and takes the even one.
      const float* want = (i / 4) % 2 ? c.odd : c.even;
      EXPECT_FLOAT_EQ(v[i].r, want[0]) << c.first << "," << c.second << " vertex " << i;
      EXPECT_FLOAT_EQ(v[i].g, want[1]) << c.first << "," << c.second << " vertex " << i;
      EXPECT_FLOAT_EQ(v[i].b, want[2]) << c.first << "," << c.second << " vertex " << i;
      // Recolouring touches r, g and b only; alpha keeps the 0 it was built with.
      EXPECT_EQ(v[i].a, 0.0f);
    }
  }
}

TEST_F(Effects, RiverTextureScrollsByScaledCappedFrameTime) {
  boost::intrusive_ptr<enGeometryEffect> e(new enGeometryEffect, false);
  ASSERT_TRUE(e->InitializeAsRiver({{0, 0, 0}, {0, 0, -10}, {0, 0, -20}},
                                   {{10, 0, 0}, {10, 0, -10}, {10, 0, -20}}, "river.txs"));
  // The offsets add up over the table, at a tenth per scaled second: 0.1 s gives -0.01, then 0.05
  // s at scale 2 another -0.01. The 1 s frame counts as 0.2 s and gives -0.02, and a frame of no
  // length changes nothing. Reordering the cases changes the expected values.
  struct Case {
    float delta, scale, offset;  // offset after the frame
  };
  // Without the engine's timer the step is capped at 0.2 s.
  const Case cases[] = {{0.1f, 1, -0.01f}, {0.05f, 2, -0.02f}, {1.0f, 1, -0.04f}, {0, 1, -0.04f}};
  for (const Case& c : cases) {
    frame(c.delta, c.scale);
    e->apiRenderEffect();
    EXPECT_NEAR(e->ShadingGroup.vOffset[0], c.offset, 1e-6) << c.delta;
  }
  // Another shape does not scroll.
  auto ring = ringAt(0, 0, 0);
  frame(0.1f);
  ring->apiRenderEffect();
  EXPECT_EQ(ring->ShadingGroup.vOffset[0], 0.0f);
}

TEST_F(Effects, RenderTypeOneIsHandedOncePerLandPatchItReaches) {
  // Patches are 100 units wide, with x counted upwards and z downwards. At x 103 the box reaches
  // down to 95.86, which is in column 0, so a second batch is due; at x 150 it stops at 142.86 and
  // stays in column 1. The expected order is the node's own patch, the x neighbour, the z
  // neighbour, then the diagonal one.
  struct Case {
    float x, z;
    std::vector<std::pair<int, int>> patches;
  };
  // The box reaches |(5, 1, 5)| = 7.14 from the node.
  const Case cases[] = {
      {.x = 150, .z = -150, .patches = {{1, 1}}},
      {.x = 103, .z = -150, .patches = {{1, 1}, {0, 1}}},
      {.x = 150, .z = -103, .patches = {{1, 1}, {1, 0}}},
      {.x = 103, .z = -103, .patches = {{1, 1}, {0, 1}, {1, 0}, {0, 0}}},
      // Beyond the land's low edges: the first patch, no patch below it.
      {.x = -30, .z = 30, .patches = {{0, 0}}},
  };
  for (const Case& c : cases) {
    boost::intrusive_ptr<enGeometryEffect> e(new enGeometryEffect, false);
    const D3DXVECTOR3 low(-5, 0, -5), high(5, 1, 5);
    e->InitializeAsBox(&low, &high);
    e->setRenderType(1);
    e->setLocalPosition(c.x, 0, c.z);
    // The map collects batches across cases, so the list is emptied to make the count belong to
    // this draw alone.
    map.batches.clear();
    e->apiRenderEffect();
    ASSERT_EQ(map.batches.size(), c.patches.size()) << c.x << "," << c.z;
    for (size_t i = 0; i < c.patches.size(); ++i) {
      EXPECT_EQ(map.batches[i].patchX, c.patches[i].first) << c.x << "," << c.z;
      EXPECT_EQ(map.batches[i].patchY, c.patches[i].second) << c.x << "," << c.z;
      EXPECT_EQ(map.batches[i].queue, 1);
      EXPECT_EQ(map.batches[i].effects, 0);
      // Each patch gets the whole box and not a cut-out piece: 36 indices are 12 triangles.
      EXPECT_EQ(map.batches[i].primitives, 12u);
    }
  }
}

TEST_F(Effects, HiddenNodeHandsAnEmptyBatchAndStillItsEffects) {
  auto e = ringAt(50, 0, -50);
  // Bit 0 of Flags is the shown bit; the other bits are left as they are, here and when it is set
  // again below.
  e->Flags &= ~1;
  e->apiRenderEffect();
  ASSERT_EQ(map.batches.size(), 1u);
  EXPECT_EQ(map.batches[0].primitives, 0u);
  EXPECT_EQ(map.batches[0].queue, 0);
  EXPECT_EQ(map.batches[0].effects, 1);
  // Shown again, the whole mesh is drawn.
  e->Flags |= 1;
  e->apiRenderEffect();
  // The batches were not cleared, so index 1 is the second draw. A ring of radius 10 with segments
  // of 2 has 31 segments, hence 62 triangles.
  EXPECT_EQ(map.batches[1].primitives, 62u);
  EXPECT_EQ(map.batches[1].queue, 1);
}

TEST_F(Effects, WithoutAMeshTheEffectIsInert) {
  boost::intrusive_ptr<enGeometryEffect> e(new enGeometryEffect, false);
  e->apiSetMesh(nullptr);
  // Turned on so that the update also comes to the laying step, which has to cope with the missing
  // mesh. Recolouring and drawing are then tried on the same effect.
  e->LandFollowing = 1;
  EXPECT_EQ(e->apiUpdate(0.1f), 0u);
  e->changeVertexMaterialColor(RED, GREEN);
  EXPECT_EQ(e->apiRenderEffect(), 0);
  EXPECT_TRUE(map.batches.empty());
}

TEST_F(Effects, BoxAndItsResize) {
  boost::intrusive_ptr<enGeometryEffect> e(new enGeometryEffect, false);
  const D3DXVECTOR3 low(-1, -2, -3), high(4, 5, 6);
  e->InitializeAsBox(&low, &high);
  EXPECT_EQ(static_cast<int>(e->getType()), kBoxEffectType);
  EXPECT_EQ(e->ShadingGroup.materialType, 16u);
  EXPECT_EQ(e->ShadingGroup.material.Emissive.g, 1.0f);
  // Taken before any resize, to be compared byte for byte with the mesh after a resize to the same
  // bounds.
  const auto before = borderVertices(*e);
  ASSERT_EQ(before.size(), 8u);
  // Corner 0 (max x, max y, max z), corner 6 (min x, min y, min z).
  EXPECT_EQ(before[0].x, 4.0f);
  EXPECT_EQ(before[0].y, 5.0f);
  EXPECT_EQ(before[0].z, 6.0f);
  EXPECT_EQ(before[6].x, -1.0f);
  EXPECT_EQ(before[6].z, -3.0f);
  EXPECT_EQ(before[3].a, 0.5f);
  EXPECT_EQ(indices(*e).size(), 36u);
  e->changeBox(&low, &high);
  const auto same = borderVertices(*e);
  // Comparing the raw memory also covers colours and texture coordinates, so a resize may not
  // disturb anything but the positions.
  EXPECT_EQ(std::memcmp(same.data(), before.data(), same.size() * sizeof same[0]), 0);
  const D3DXVECTOR3 bigger(8, 5, 6);
  e->changeBox(&low, &bigger);
  // Corner 0 carries the maximum x, so the new bound of 8 must show there.
  EXPECT_EQ(borderVertices(*e)[0].x, 8.0f);
}

// --- Strips.

TEST_F(Effects, StripQuadCounts) {
  // A line of n points gives n - 1 quads, and a line of one point or none gives nothing. The
  // fourth case has lines of 3, 1 and 2 points: 2 + 0 + 1 = 3. Lines are not joined to one
  // another.
  struct Case {
    enPolylines lines;
    size_t quads;
  };
  const Case cases[] = {
      {.lines = {{{0, 0, 0}, {10, 0, 0}}}, .quads = 1},
      {.lines = {{{0, 0, 0}}}, .quads = 0},
      {.lines = {}, .quads = 0},
      {.lines = {{{0, 0, 0}, {10, 0, 0}, {20, 0, 5}}, {{1, 0, 1}}, {{0, 0, 0}, {0, 0, 9}}},
       .quads = 3},
      // Coincident points: a quad of no size, nothing undefined.
      {.lines = {{{5, 0, 5}, {5, 0, 5}, {5, 0, 5}}}, .quads = 2},
  };
  for (const Case& c : cases) {
    boost::intrusive_ptr<enGeometryEffect> border(new enGeometryEffect, false);
    ASSERT_TRUE(border->InitializeAsBorder(c.lines, 1, 3, "border.txs", 0, 2.5f));
    // Neighbouring quads do not share vertices, so each brings 4 vertices and 6 indices of its
    // own. This is what lets two adjoining quads have different colours.
    EXPECT_EQ(borderVertices(*border).size(), 4 * c.quads);
    EXPECT_EQ(indices(*border).size(), 6 * c.quads);
    // Coincident points give a direction of length zero. Dividing by that length would put NaN
    // into the vertices, which this check would catch.
    for (const auto& v : borderVertices(*border)) EXPECT_TRUE(finite(v));
    boost::intrusive_ptr<enGeometryEffect> surf(new enGeometryEffect, false);
    ASSERT_TRUE(surf->InitializeAsSurf(c.lines, 0, 0, "surf.txs", 0, 1, 0));
    EXPECT_EQ(surfVertices(*surf).size(), 4 * c.quads);
    for (const auto& v : surfVertices(*surf))
      EXPECT_TRUE(std::isfinite(v.nx) && std::isfinite(v.tx) && std::isfinite(v.x));
  }
  boost::intrusive_ptr<enGeometryEffect> two(new enGeometryEffect, false);
  two->InitializeAsBorder({{{0, 0, 0}, {10, 0, 0}}}, 1, 3, "border.txs", 0, 2.5f);
  EXPECT_EQ(indices(*two), (std::vector<uint16_t>{1, 0, 2, 1, 2, 3}));
  EXPECT_EQ(static_cast<int>(two->getType()), kBorderEffectType);
  EXPECT_EQ(two->ShadingGroup.vertexShaderType, kBorderMeshShader);
  EXPECT_EQ(two->ShadingGroup.material.Emissive.r, 1.0f);
}

TEST_F(Effects, BorderDirectionsAtInnerPointsAndEnds) {
  // Along +x, then turning to +z at (10, 0, 0).
  enPolylines lines{{{0, 0, 0}, {10, 0, 0}, {10, 0, 10}}};
  boost::intrusive_ptr<enGeometryEffect> e(new enGeometryEffect, false);
  ASSERT_TRUE(e->InitializeAsBorder(lines, 1, 3, "border.txs", 0, 2.5f));
  const auto v = borderVertices(*e);
  ASSERT_EQ(v.size(), 8u);
  // Either component of a unit vector along a diagonal, about 0.707. The chord at the inner point
  // runs along (h, 0, h), so its perpendicular is (h, 0, -h).
  const float h = std::sqrt(0.5f);
  // First point: the first segment's direction (-1, 0, 0), perpendicular (0, 0, -1).
  EXPECT_NEAR(v[0].x, 0, 1e-5);
  EXPECT_NEAR(v[0].z, -1, 1e-5);
  // The strip begins at the offset 1 from the line and is 3 wide, so its outer edge lies at 1 + 3
  // = 4.
  EXPECT_NEAR(v[1].z, -4, 1e-5);
  // Inner point: the chord from (0, 0, 0) to (10, 0, 10).
  EXPECT_NEAR(v[2].x, 10 + h, 1e-5);
  EXPECT_NEAR(v[2].z, -h, 1e-5);
  EXPECT_NEAR(v[3].x, 10 + 4 * h, 1e-5);
  EXPECT_NEAR(v[4].x, 10 + h, 1e-5);  // quad 1 starts at the same inner point
  // Last point: the last segment's direction, perpendicular (1, 0, 0).
  EXPECT_NEAR(v[6].x, 11, 1e-5);
  EXPECT_NEAR(v[6].z, 10, 1e-5);
  EXPECT_NEAR(v[7].x, 14, 1e-5);
  // Texture coordinates by corner.
  EXPECT_EQ(v[0].u, 1.0f);
  // Across the strip u falls from 1 at the edge near the line to 0 at the outer one, while v
  // reaches 1 at the quad's second point.
  EXPECT_EQ(v[1].u, 0.0f);
  EXPECT_EQ(v[2].v, 1.0f);
  EXPECT_EQ(v[0].a, 0.0f);
  EXPECT_EQ(v[0].r, 0.5f);
}

TEST_F(Effects, StripHeightsWithAndWithoutFollowingTheLand) {
  // Crossing from the flat land onto the slope, at height 7.
  enPolylines lines{{{90, 7, -50}, {120, 7, -50}}};
  struct Case {
    int followLand;
  };
  for (const Case c : {Case{0}, Case{1}}) {
    boost::intrusive_ptr<enGeometryEffect> e(new enGeometryEffect, false);
    ASSERT_TRUE(e->InitializeAsBorder(lines, 1, 30, "border.txs", c.followLand, 2.5f));
    for (const auto& v : borderVertices(*e)) {
      // When following the land, the line's own height 7 is ignored, and the land is asked under
      // each corner rather than under the line's point. Otherwise the lift is added to the line's
      // height: 9.5.
      const float expected = c.followLand ? map.level(v.x, v.z) + 2.5f : 7 + 2.5f;
      EXPECT_FLOAT_EQ(v.y, expected) << c.followLand << " at " << v.x << "," << v.z;
    }
  }
}

TEST_F(Effects, PerpendicularIsNotNormalisedAfterDroppingHeight) {
  // Rising 4 for 3 along x: the unit direction keeps 0.6 of its length flat.
  enPolylines lines{{{0, 0, 0}, {3, 4, 0}}};
  boost::intrusive_ptr<enGeometryEffect> e(new enGeometryEffect, false);
  ASSERT_TRUE(e->InitializeAsBorder(lines, 1, 3, "border.txs", 0, 0));
  const auto v = borderVertices(*e);
  // The unit direction is (0.6, 0.8, 0), and without its height 0.6 is left. Offset 1 becomes 0.6
  // and width 3 becomes 1.8, so a steep strip gets narrower. Normalising again would give 1 and 3
  // here.
  EXPECT_NEAR(v[0].z, -0.6f, 1e-5);
  EXPECT_NEAR(v[1].z - v[0].z, -1.8f, 1e-5);
}

TEST_F(Effects, SurfVerticesAndDirections) {
  // Line height 3 plus a lift of 1 gives the 4 expected below. With offset and width 0 the corners
  // of each pair coincide, and only their scale of 0 or 1 tells them apart.
  enPolylines lines{{{0, 3, 0}, {10, 3, 0}, {20, 3, 0}}};
  boost::intrusive_ptr<enGeometryEffect> e(new enGeometryEffect, false);
  ASSERT_TRUE(e->InitializeAsSurf(lines, 0, 0, "surf.txs", 0, 1, 0));
  EXPECT_EQ(static_cast<int>(e->getType()), kSurfEffectType);
  EXPECT_EQ(e->ShadingGroup.vertexShaderType, kSurfShader);
  EXPECT_EQ(e->ActivityType, 2);
  const auto v = surfVertices(*e);
  ASSERT_EQ(v.size(), 8u);
  for (size_t i = 0; i < v.size(); ++i) {
    // Offset and width 0: every corner on the line at the height.
    EXPECT_FLOAT_EQ(v[i].y, 4) << i;
    EXPECT_FLOAT_EQ(v[i].scale, i % 2 ? 1.0f : 0.0f) << i;
    // The quads take the direction of their first point: d = p - next = (-1, 0, 0).
    EXPECT_NEAR(v[i].nz, -1, 1e-6) << i;
    EXPECT_NEAR(v[i].nx, 0, 1e-6) << i;
  }
  // The last point's direction is zero: its corners are the point itself.
  EXPECT_FLOAT_EQ(v[6].x, 20);
  EXPECT_FLOAT_EQ(v[7].x, 20);
  // Tangents point away from the other end of the quad.
  EXPECT_NEAR(v[0].tx, -1, 1e-6);
  EXPECT_NEAR(v[1].tx, -1, 1e-6);
  EXPECT_NEAR(v[2].tx, 1, 1e-6);
  EXPECT_NEAR(v[3].tx, 1, 1e-6);
}

TEST_F(Effects, SurfCurvesOverItsElevenSecondPeriod) {
  // The phase is the starting time within the period, and the updates add to it. Steps of 5 and 6
  // s reach 11 and wrap to the start values; phase 5 with an empty step equals phase 0 after 5 s.
  // At 3 + 0.25 s the second value is 1.25 / 3 of its way from 5 to 18, about 10.42.
  struct Case {
    float phase;
    std::vector<float> steps;  // updates in seconds
    float sx, sy, sz, alpha;
  };
  const Case cases[] = {
      {.phase = 0, .steps = {0}, .sx = -36, .sy = 5, .sz = 10, .alpha = 0},
      {.phase = 0, .steps = {0, 5.0f}, .sx = -18, .sy = 18, .sz = 11, .alpha = 0.2f},
      {.phase = 0, .steps = {5.0f, 6.0f}, .sx = -36, .sy = 5, .sz = 10, .alpha = 0},
      {.phase = 5.0f, .steps = {0}, .sx = -18, .sy = 18, .sz = 11, .alpha = 0.2f},
      {.phase = 3.0f,
       .steps = {0.25f},
       .sx = -21.5f,
       .sy = 5 + 13 * 1.25f / 3,
       .sz = 11,
       .alpha = 0.1625f},
  };
  for (const Case& c : cases) {
    boost::intrusive_ptr<enGeometryEffect> e(new enGeometryEffect, false);
    ASSERT_TRUE(e->InitializeAsSurf({{{0, 0, 0}, {10, 0, 0}}}, 0, 0, "surf.txs", 0, 1, c.phase));
    // The alpha of 0.3 holds only until the first update, which replaces it with the curve's
    // value, even when the step is 0.
    EXPECT_FLOAT_EQ(e->ShadingGroup.material.Emissive.a, 0.3f);
    for (float dt : c.steps) e->apiUpdate(dt);
    const float* s = e->ShadingGroup.shaderParameter;
    EXPECT_NEAR(s[0], c.sx, 1e-4) << c.phase;
    EXPECT_NEAR(s[1], c.sy, 1e-4) << c.phase;
    EXPECT_NEAR(s[2], c.sz, 1e-4) << c.phase;
    EXPECT_NEAR(e->ShadingGroup.material.Emissive.a, c.alpha, 1e-5) << c.phase;
  }
}

// --- Markers, ring, river, grid.

TEST_F(Effects, TerritoryMarkerSquaresPerHex) {
  std::list<enSimpleEffectsContainerData> hexes;
  for (float x : {100.0f, 150.0f, 350.0f})
    hexes.push_back({.colour = {0.2f, 0.4f, 0.6f, 0.8f}, .position = {x, 3, -50}});
  struct Case {
    int followLand;
  };
  for (const Case c : {Case{0}, Case{1}}) {
    boost::intrusive_ptr<enGeometryEffect> e(new enGeometryEffect, false);
    ASSERT_TRUE(
        e->InitializeAsTerritoryMarker(hexes, 20, "territory_marker.txs", c.followLand, 1.5f));
    const auto v = borderVertices(*e);
    // Each of the three hexes gets its own square of 4 vertices and 6 indices, centred on the hex
    // with half the side, 10, to each side.
    ASSERT_EQ(v.size(), 12u);
    ASSERT_EQ(indices(*e).size(), 18u);
    EXPECT_EQ(static_cast<int>(e->getType()), kTerritoryMarkerEffectType);
    // The first hex spans x 90 ... 110 and z -60 ... -40.
    EXPECT_FLOAT_EQ(v[0].x, 90);
    EXPECT_FLOAT_EQ(v[0].z, -40);
    EXPECT_FLOAT_EQ(v[3].x, 110);
    EXPECT_FLOAT_EQ(v[3].z, -60);
    // The texture coordinates run from 0.05 to 0.95, a little inside the texture's border.
    EXPECT_FLOAT_EQ(v[0].u, 0.05f);
    EXPECT_FLOAT_EQ(v[3].v, 0.95f);
    for (const auto& p : v) {
      EXPECT_FLOAT_EQ(p.y, c.followLand ? map.level(p.x, p.z) + 1.5f : 4.5f);
      EXPECT_FLOAT_EQ(p.a, 0.8f);
    }
  }
  // Built again on a live effect; an empty list builds an empty mesh.
  boost::intrusive_ptr<enGeometryEffect> e(new enGeometryEffect, false);
  ASSERT_TRUE(e->InitializeAsTerritoryMarker(hexes, 20, "territory_marker.txs", 1, 1.5f));
  // An empty list counts as success and replaces the three squares. The effect can still be drawn:
  // it hands over a batch, but one with no primitives.
  ASSERT_TRUE(e->InitializeAsTerritoryMarker({}, 20, "territory_marker.txs", 1, 1.5f));
  EXPECT_TRUE(borderVertices(*e).empty());
  e->apiRenderEffect();
  EXPECT_EQ(map.batches.back().primitives, 0u);
}

TEST_F(Effects, RingSegmentsInSinglePrecision) {
  // The count is the circumference divided by the segment length, rounded down: 62.8 / 2 gives 31,
  // 62.8 / 6 gives 10, and 0.63 / 2 gives 0. A length of zero or below also gives no segments
  // instead of a division by zero or a negative count.
  struct Case {
    float radius, segment;
    uint32_t segments;
  };
  const Case cases[] = {{10, 2, 31}, {10, 6, 10}, {0.1f, 2, 0}, {0, 2, 0}, {10, 0, 0}, {10, -2, 0}};
  for (const Case& c : cases) {
    boost::intrusive_ptr<enGeometryEffect> e(new enGeometryEffect, false);
    ASSERT_TRUE(e->InitializeAsRing(c.radius, 1.5f, c.segment, "select.txs", kWhite));
    const auto v = borderVertices(*e);
    EXPECT_EQ(v.size(), 4u * c.segments) << c.radius << "/" << c.segment;
    EXPECT_EQ(indices(*e).size(), 6u * c.segments) << c.radius << "/" << c.segment;
    // Even a ring without segments has its source vertices, which the laying reads from.
    EXPECT_NE(e->sourceVertices(), nullptr);
  }
  boost::intrusive_ptr<enGeometryEffect> e(new enGeometryEffect, false);
  const float cyan[4] = {0, 1, 1, 0.5f};
  ASSERT_TRUE(e->InitializeAsRing(10, 1.5f, 2, "select.txs", cyan));
  // The largest distance from the centre, which should be radius plus width: 10 + 1.5.
  float outer = 0;
  for (const auto& p : borderVertices(*e)) {
    outer = std::max(outer, std::hypot(p.x, p.z));
    EXPECT_EQ(p.g, 1.0f);
    EXPECT_EQ(p.a, 0.5f);
  }
  EXPECT_NEAR(outer, 11.5f, 1e-5);
  // Indices 6 to 11 belong to the second segment, whose own vertices are 4 to 7.
  const auto idx = indices(*e);
  EXPECT_EQ(std::vector<uint16_t>(idx.begin() + 6, idx.begin() + 12),
            (std::vector<uint16_t>{4, 6, 5, 4, 7, 6}));
  // Built again on a live effect: the old mesh goes.
  ASSERT_TRUE(e->InitializeAsRing(10, 1.5f, 6, "select.txs", cyan));
  // 10 segments of 4 vertices; the first ring had 31, so leftovers would show in the count.
  EXPECT_EQ(borderVertices(*e).size(), 40u);
}

TEST_F(Effects, TheRiverMeshSaverWritesTheMeshChunkAndRefusesOtherEffects) {
  boost::intrusive_ptr<enGeometryEffect> e(new enGeometryEffect, false);
  ASSERT_TRUE(e->InitializeAsRiver({{0, 0, 0}, {0, 0, -10}, {0, 0, -20}},
                                   {{10, 0, 0}, {10, 0, -10}, {10, 0, -20}}, "river.txs"));
  const std::string path = ::testing::TempDir() + "river_edited_test.smd";
  // The saver is reached only through the hook table, which provideEffectsHooks fills in; the test
  // calls it as the program's other parts would.
  SceneHooks provided;
  provideEffectsHooks(provided);
  ASSERT_TRUE(provided.riverMeshSaver);
  ASSERT_TRUE(provided.riverMeshSaver(e.get(), path.c_str()));
  std::ifstream in(path, std::ios::binary);
  // The extra parentheses around the first iterator are needed: without them C++ reads the line as
  // the declaration of a function.
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string expected;
  e->mesh()->saveChunk(expected);
  EXPECT_EQ(bytes, expected);
  // Read back, the mesh has the river's vertices.
  boost::intrusive_ptr<enStaticMesh> back(new enStaticMesh, false);
  // CreateFromMemory takes the address of a non-const pointer, so it gets a writable copy of the
  // bytes and a separate cursor instead of the string's own data.
  std::vector<unsigned char> raw(bytes.begin(), bytes.end());
  unsigned char* cursor = raw.data();
  EXPECT_EQ(back->CreateFromMemory(&cursor, raw.size()), S_OK);

  // A river without a mesh writes nothing and leaves the file as it was.
  boost::intrusive_ptr<enGeometryEffect> empty(new enGeometryEffect, false);
  EXPECT_FALSE(provided.riverMeshSaver(empty.get(), path.c_str()));
  EXPECT_FALSE(provided.riverMeshSaver(nullptr, path.c_str()));
  // Opening a file for writing empties it, so unchanged contents show that the saver refuses
  // before it opens the file.
  std::ifstream again(path, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>()),
            expected);
  std::remove(path.c_str());
}

TEST_F(Effects, RiverAlphaRampsAndRefusedBanks) {
  boost::intrusive_ptr<enGeometryEffect> e(new enGeometryEffect, false);
  ASSERT_TRUE(e->InitializeAsRiver({{0, 0, 0}, {0, 0, -10}, {0, 0, -20}},
                                   {{10, 0, 0}, {10, 0, -10}, {10, 0, -20}}, "river.txs"));
  const auto v = borderVertices(*e);
  ASSERT_EQ(v.size(), 8u);
  EXPECT_EQ(indices(*e).size(), 12u);
  for (size_t k = 0; k < 8; ++k) {
    // Alpha grows by 0.5 from vertex to vertex and does not start again at the next segment: it
    // runs from 0 to 3.5 over the 8 vertices and is not clamped to 1.
    EXPECT_FLOAT_EQ(v[k].a, k / 2.0f) << k;
    // The banks were given at height 0, yet the vertices take the land's height plus the lift.
    EXPECT_FLOAT_EQ(v[k].y, map.flat + kLaidHeight) << k;
    EXPECT_EQ(v[k].r, 0.5f);
  }
  EXPECT_FLOAT_EQ(v[5].x, 10);  // segment 1, corner 1: the right bank
  EXPECT_FLOAT_EQ(v[5].z, -10);
  EXPECT_EQ(static_cast<int>(e->getType()), kRiverEffectType);
  EXPECT_EQ(e->ShadingGroup.materialType, 16u);

  // A river needs at least three points on each bank and the same number on both. Otherwise it
  // returns false and the effect is left without a mesh.
  struct Bad {
    std::vector<D3DXVECTOR3> left, right;
  };
  const Bad bad[] = {
      {.left = {}, .right = {}},
      {.left = {{0, 0, 0}, {0, 0, 1}}, .right = {{1, 0, 0}, {1, 0, 1}}},
      {.left = {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}}, .right = {{1, 0, 0}, {1, 0, 1}}},
  };
  for (const Bad& b : bad) {
    boost::intrusive_ptr<enGeometryEffect> r(new enGeometryEffect, false);
    EXPECT_FALSE(r->InitializeAsRiver(b.left, b.right, "river.txs"));
    EXPECT_EQ(r->mesh(), nullptr);
  }
}

TEST_F(Effects, GridFromQuad) {
  enBorderMeshVertex quad[4] = {{.x = 0, .z = 0, .u = 0, .v = 0},
                                {.x = 30, .z = 0, .u = 1, .v = 0},
                                {.x = 0, .z = -20, .u = 0, .v = 1},
                                {.x = 30, .z = -20, .u = 1, .v = 1}};
  {
    enBorderMeshVertex out[4];
    uint16_t idx[6];
    // The 7 is the number of the first vertex and is added to each index, so several grids can
    // share a buffer. The cell's own indices 0, 2, 3 and 0, 3, 1 become 7, 9, 10 and 7, 10, 8.
    generateGridFromQuad(quad, out, kBorderVertexType, idx, kShortIndexType, 7, 1, 1);
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(out[k].x, quad[k].x);
      EXPECT_EQ(out[k].z, quad[k].z);
      EXPECT_EQ(out[k].u, quad[k].u);
      EXPECT_EQ(out[k].v, quad[k].v);
      EXPECT_FLOAT_EQ(out[k].y, map.flat + kLaidHeight);
    }
    EXPECT_EQ(std::vector<uint16_t>(idx, idx + 6), (std::vector<uint16_t>{7, 9, 10, 7, 10, 8}));
  }
  // 2 rows of 3 cells need 3 rows of 4 vertices, 12 in all, and 6 * 6 = 36 indices. The vertex at
  // row r and column c is number 4r + c.
  enBorderMeshVertex out[12];
  uint16_t idx[36];
  generateGridFromQuad(quad, out, kBorderVertexType, idx, kShortIndexType, 0, 2, 3);
  // Row 1, column 2: half way down, two thirds across.
  EXPECT_FLOAT_EQ(out[6].x, 20);
  EXPECT_FLOAT_EQ(out[6].z, -10);
  EXPECT_FLOAT_EQ(out[6].u, 2.0f / 3);
  EXPECT_FLOAT_EQ(out[6].v, 0.5f);
  // Cell 4 (row 1, column 1) has top-left vertex 5.
  EXPECT_EQ(std::vector<uint16_t>(idx + 24, idx + 30), (std::vector<uint16_t>{5, 9, 10, 5, 10, 6}));
  // The last cell has top-left vertex 6, and a cell's sixth index is its top-right corner, 7.
  EXPECT_EQ(idx[35], 7);
}

}  // namespace
