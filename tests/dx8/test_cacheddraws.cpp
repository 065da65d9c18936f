// Draws cached in display lists of their own (what they draw, when they are
// replayed and compiled again, what they refuse), and the dynamic buffers'
// own test drawing path.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "dx8/core/dxerror.h"
#include "dx8/d3d/cachedprimitives.h"
#include "dx8_env.h"

namespace {

using namespace Windows;
using Quarn::CachedPrimitives;
using Quarn::VertexBuffer;

// One vertex of FVF 142: position, colour word, texture set.
struct CachedVertex {
  float x, y, z;
  uint32_t colour;
  float u, v;
};

constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu;

struct Counts {
  uint32_t created = CachedPrimitives::gCreatedLists;
  uint32_t recreated = CachedPrimitives::gRecreatedLists;
  uint32_t called = CachedPrimitives::gCalledLists;
};

class GlCachedDraw : public dx8test::GlTest {
 protected:
  void SetUp() override {
    dx8test::GlTest::SetUp();
    if (IsSkipped()) return;
    makeDevice(256, 256);
    clear();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
  }
  void TearDown() override {
    if (device) {
      device->SetStreamSource(0, nullptr, 0);
      device->SetIndices(nullptr, 0);
    }
    SAFE_RELEASE(vertexBuffer);
    SAFE_RELEASE(indexBuffer);
    dx8test::GlTest::TearDown();
  }

  void clear() { device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1, 0); }

  // A red and green quad over the left half (shaded from corner to corner)
  // and a blue triangle in the top right corner: three triangles, six
  // vertices.
  void makeMesh() {
    ASSERT_EQ(
        device->CreateVertexBuffer(6 * sizeof(CachedVertex), 0, 0x142, D3DPOOL{}, &vertexBuffer),
        0);
    fillVertices(kRed, kGreen);
    const uint16_t indices[] = {0, 1, 2, 0, 2, 3, 2, 4, 5};
    indexBuffer = dx8test::makeIndexBuffer(device, indices);
    ASSERT_NE(indexBuffer, nullptr);
    device->SetVertexShader(0x142);
    device->SetStreamSource(0, vertexBuffer, sizeof(CachedVertex));
    device->SetIndices(indexBuffer, 0);
  }
  void fillVertices(uint32_t first, uint32_t second) {
    const CachedVertex mesh[] = {
        {-1, -1, 0.5f, first, 0, 0}, {-1, 1, 0.5f, second, 0, 1}, {0, 1, 0.5f, first, 1, 1},
        {0, -1, 0.5f, second, 1, 0}, {1, 1, 0.5f, kBlue, 1, 1},   {1, 0, 0.5f, kBlue, 1, 0},
    };
    ASSERT_TRUE(dx8test::fillBuffer(vertexBuffer, mesh, sizeof mesh));
  }
  // Near the triangle's blue corners (its third is red).
  static bool blueAtTopRight() { return dx8test::readPixel(250, 200)[2] > 200; }
  HRESULT drawCached(CachedPrimitives& cached, UINT primitives = 3) {
    return cached.DrawIndexedPrimitive(device, D3DPT_TRIANGLELIST, 0, 6, 0, primitives);
  }

  IDirect3DVertexBuffer8* vertexBuffer = nullptr;
  IDirect3DIndexBuffer8* indexBuffer = nullptr;
};

TEST_F(GlCachedDraw, ListDrawsWhatTheDirectCallDraws) {
  makeMesh();
  ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 6, 0, 3), 0);
  const std::vector<uint8_t> direct = testsupport::readFrame(256);
  // Not a blank frame: the triangle above the diagonal, black below.
  EXPECT_TRUE(blueAtTopRight());
  EXPECT_EQ(dx8test::readPixel(224, 16)[2], 0);

  const Counts before;
  CachedPrimitives cached;
  for (int draw = 0; draw < 2; ++draw) {
    SCOPED_TRACE(draw == 0 ? "compiled" : "replayed");
    clear();
    ASSERT_EQ(drawCached(cached), 0);
    const std::vector<uint8_t> frame = testsupport::readFrame(256);
    EXPECT_EQ(testsupport::matchingShare(frame.data(), direct.data(), 256 * 256), 1.0);
  }
  dx8test::saveFrame("cached_draw", 256, 256);
  EXPECT_NE(cached.list(), 0u);
  EXPECT_EQ(CachedPrimitives::gCreatedLists, before.created + 1);
  EXPECT_EQ(CachedPrimitives::gRecreatedLists, before.recreated);
  EXPECT_EQ(CachedPrimitives::gCalledLists, before.called + 1);
}

TEST_F(GlCachedDraw, ChangedBuffersAndDrawsAreCompiledAgain) {
  makeMesh();
  CachedPrimitives cached;
  ASSERT_EQ(drawCached(cached), 0);
  enum Change { kNothing, kNewVertices, kIndicesLocked };
  struct Step {
    const char* what;
    Change change = kNothing;
    UINT primitives = 3;
    bool compiled = true;
    uint32_t leftColour = kRed;  // at the quad's lower left corner
    bool blue = true;            // the triangle at the top right drawn
  };
  const Step steps[] = {
      {.what = "the same again", .compiled = false},
      {.what = "new vertices", .change = kNewVertices, .leftColour = kGreen},
      {.what = "replayed", .compiled = false, .leftColour = kGreen},
      {.what = "indices locked", .change = kIndicesLocked, .leftColour = kGreen},
      {.what = "two triangles", .primitives = 2, .leftColour = kGreen, .blue = false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    if (s.change == kNewVertices) fillVertices(kGreen, kRed);
    if (s.change == kIndicesLocked) {
      BYTE* at = nullptr;
      ASSERT_EQ(indexBuffer->Lock(0, 0, &at, 0), 0);
      indexBuffer->Unlock();
    }
    const Counts before;
    clear();
    ASSERT_EQ(drawCached(cached, s.primitives), 0);
    EXPECT_EQ(CachedPrimitives::gRecreatedLists, before.recreated + (s.compiled ? 1 : 0));
    EXPECT_EQ(CachedPrimitives::gCalledLists, before.called + (s.compiled ? 0 : 1));
    EXPECT_EQ(CachedPrimitives::gCreatedLists, before.created);
    // Near the corner vertex its colour all but alone.
    const auto corner = dx8test::readPixel(4, 4);
    EXPECT_EQ(corner[0] > 200, s.leftColour == kRed);
    EXPECT_EQ(corner[1] > 200, s.leftColour == kGreen);
    EXPECT_EQ(blueAtTopRight(), s.blue);
  }
}

TEST_F(GlCachedDraw, TheDevicesOwnListSeesWhatChangedMeanwhile) {
  makeMesh();
  ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 6, 0, 3), 0);  // its list
  fillVertices(kGreen, kRed);
  CachedPrimitives cached;
  ASSERT_EQ(drawCached(cached), 0);
  clear();
  ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 6, 0, 3), 0);
  const auto corner = dx8test::readPixel(4, 4);
  EXPECT_LT(corner[0], 60);
  EXPECT_GT(corner[1], 200);
}

TEST_F(GlCachedDraw, RefusedDrawsDrawNothingAndAreCompiledLater) {
  makeMesh();
  CachedPrimitives cached;
  const Counts before;
  EXPECT_EQ(cached.DrawIndexedPrimitive(device, D3DPT_TRIANGLEFAN, 0, 6, 0, 3), Quarn::kDxFail);
  EXPECT_EQ(drawCached(cached, 4), Quarn::kDxFail);  // past the indices
  EXPECT_EQ(cached.DrawIndexedPrimitive(device, D3DPT_TRIANGLELIST, 1, 5, 0, 3),
            Quarn::kDxFail);  // index 0 below the range
  device->SetIndices(nullptr, 0);
  EXPECT_EQ(drawCached(cached), Quarn::kDxFail);
  device->SetIndices(indexBuffer, 0);
  EXPECT_FALSE(blueAtTopRight());
  EXPECT_EQ(CachedPrimitives::gCalledLists, before.called);

  ASSERT_EQ(drawCached(cached), 0);
  EXPECT_TRUE(blueAtTopRight());
  ASSERT_EQ(drawCached(cached), 0);
  EXPECT_EQ(CachedPrimitives::gCalledLists, before.called + 1);
  EXPECT_EQ(CachedPrimitives::gCreatedLists, before.created + 1);

  // Setup forgets the list: the next draw makes a new one.
  cached.Setup();
  EXPECT_EQ(cached.list(), 0u);
  EXPECT_EQ(cached.handler(), nullptr);
  ASSERT_EQ(drawCached(cached), 0);
  EXPECT_EQ(CachedPrimitives::gCreatedLists, before.created + 2);

  // A row without an indexed renderer (FVF 352 has client arrays only),
  // taken at the first draw of a record.
  IDirect3DVertexBuffer8* plain = nullptr;
  ASSERT_EQ(device->CreateVertexBuffer(6 * 44, 0, 0, D3DPOOL{}, &plain), 0);
  device->SetStreamSource(0, plain, 44);
  device->SetVertexShader(0x352);
  CachedPrimitives arraysOnly;
  EXPECT_EQ(arraysOnly.DrawIndexedPrimitive(device, D3DPT_TRIANGLELIST, 0, 6, 0, 3),
            Quarn::kDxFail);
  EXPECT_EQ(arraysOnly.list(), 0u);
  device->SetStreamSource(0, nullptr, 0);
  plain->Release();
}

// ---- the dynamic buffers' test path -----------------------------------------

// What TestBind reads of a vertex: position, texture coordinates, colour.
struct TestVertex {
  float x, y, z;
  float u, v;
  float r, g, b, a;
};
static_assert(sizeof(TestVertex) == 36);

class GlTestDraw : public dx8test::GlTest {
 protected:
  void SetUp() override {
    dx8test::GlTest::SetUp();
    if (IsSkipped()) return;
    makeDevice(256, 256);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1, 0);
    device->SetRenderState(D3DRS_ZENABLE, 0);
    device->SetRenderState(D3DRS_LIGHTING, 0);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetTexture(0, static_cast<IDirect3DBaseTexture8*>(nullptr));
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  }
  void TearDown() override {
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    Quarn::forgetClientArrays();
    dx8test::GlTest::TearDown();
  }
  // Positions only (FVF 2), white: a quad over the right half, through the
  // device's client arrays.
  void drawWhiteRightHalf() {
    const float quad[6][3] = {{0, -1, 0.5f}, {0, 1, 0.5f}, {1, 1, 0.5f},
                              {0, -1, 0.5f}, {1, 1, 0.5f}, {1, -1, 0.5f}};
    device->SetVertexShader(D3DFVF_XYZ);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, quad, 12), 0);
  }
};

TEST_F(GlTestDraw, DrawsTheRenderBlockAndLeavesNoArrayBehind) {
  drawWhiteRightHalf();
  // Room for eight vertices: a red triangle over the left half, then red
  // vertices a stale colour array would read.
  VertexBuffer buffer(8 * sizeof(TestVertex), sizeof(TestVertex));
  std::vector<TestVertex> vertices(8, TestVertex{0, 0, 0.5f, 0, 0, 1, 0, 0, 1});
  vertices[0].x = -1, vertices[0].y = -1;
  vertices[1].x = -1, vertices[1].y = 1;
  vertices[2].x = 0, vertices[2].y = 0;
  uint8_t* at = nullptr;
  buffer.Lock(&at);
  std::memcpy(at, vertices.data(), vertices.size() * sizeof(TestVertex));
  buffer.Unlock();
  buffer.RenderLock_Part1();

  EXPECT_FALSE(buffer.TestDraw(GL_TRIANGLES, 3));  // nothing bound yet
  buffer.TestBind();
  EXPECT_FALSE(buffer.TestDraw(GL_TRIANGLES, 9));  // more than the block holds
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  EXPECT_TRUE(buffer.TestDraw(GL_TRIANGLES, 3));
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  dx8test::saveFrame("test_draw", 256, 256);
  const auto left = dx8test::readPixel(20, 128);
  EXPECT_EQ(left[0], 255);
  EXPECT_EQ(left[1], 0);
  EXPECT_EQ(dx8test::readPixel(100, 200)[0], 0);  // right of the triangle

  // The device's next draw reads no colour array of the test path.
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1, 0);
  drawWhiteRightHalf();
  dx8test::saveFrame("test_draw_then_white", 256, 256);
  const auto right = dx8test::readPixel(192, 128);
  EXPECT_EQ(right[0], 255);
  EXPECT_EQ(right[1], 255);
  EXPECT_EQ(right[2], 255);
}

}  // namespace
