// The vertex handler table and the device's draws: lookups, primitive
// mapping, display-list recording and replay, sequential and user-memory
// draws, and draws refused for reading outside their buffers.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "dx8/core/dxerror.h"
#include "dx8/d3d/vertexhandler.h"
#include "dx8_env.h"

namespace {

using namespace Windows;
using dx8test::readPixel;
using Quarn::dxPrimitives;
using Quarn::dxVertexHandler;
using Quarn::gDrawListCounts;

// The declaration token that selects stream 0; the register tokens after it describe that stream's
// data.
constexpr uint32_t kS0 = 0x20000000u;
// Builds a register token with the data type from bit 16 up and the register number below: reg(2,
// kF2) is 0x40010002. The parts are added, not masked, so n must stay below 0x10000.
constexpr uint32_t reg(uint32_t n, uint32_t type) {
  return 0x40000000u + type * 0x10000u + n;
}
// Data type codes for two and three floats; the code is one less than the number of floats.
constexpr uint32_t kF2 = 1, kF3 = 2;

// The subtraction is defined only for pointers into gHandlers. gWireframe is a separate object, so
// the tests compare its address and never pass it here.
int rowOf(const dxVertexHandler* row) {
  return static_cast<int>(row - dxVertexHandler::gHandlers);
}

// Both lookups return a usable pointer for unknown input: gWireframe stands in where no row
// matches, so callers need no null check on the row itself, though they do on its draw functions.
TEST(VertexHandler, LookupsByFormatAndDeclaration) {
  struct Case {
    uint32_t fvf;
    int row;  // -1: gWireframe
  };
  const Case cases[] = {
      {.fvf = 0x112, .row = 0},  {.fvf = 0x144, .row = 3},  {.fvf = 0x152, .row = 6},
      {.fvf = 0x104, .row = 14}, {.fvf = 0x252, .row = -1}, {.fvf = 0, .row = -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fvf);
    const dxVertexHandler* row = dxVertexHandler::getEntryForFVF(c.fvf);
    if (c.row < 0)
      EXPECT_EQ(row, &Quarn::gWireframe);
    else
      EXPECT_EQ(rowOf(row), c.row);
  }
  // Row 12 has the FVF of row 3 and is never found; row 3 cannot draw.
  EXPECT_EQ(dxVertexHandler::gHandlers[12].fvf, 0x144u);
  // A row can be found and still have null draw functions. RefusedDraws covers what the device
  // does then: a draw with FVF 0x144 returns kDxFail.
  EXPECT_EQ(dxVertexHandler::gHandlers[3].indexed, nullptr);
  EXPECT_EQ(dxVertexHandler::gHandlers[3].arrays, nullptr);

  const uint32_t row23[] = {kS0, reg(0, kF3), reg(1, kF3), reg(2, kF2), Quarn::kDeclarationEnd};
  const dxVertexHandler* found = dxVertexHandler::getEntryForDesc(row23);
  EXPECT_EQ(rowOf(found), 23);
  // Row 23 describes the same data as FVF 0x112 in row 0 (three floats, three floats, two floats),
  // and so both rows share one draw function.
  EXPECT_EQ(found->indexed, dxVertexHandler::gHandlers[0].indexed);
  // The declaration of row 23 without its last register. It finds row 15, so a match needs the
  // whole declaration and not just a common beginning.
  const uint32_t shorter[] = {kS0, reg(0, kF3), reg(1, kF3), Quarn::kDeclarationEnd};
  EXPECT_EQ(rowOf(dxVertexHandler::getEntryForDesc(shorter)), 15);
  const uint32_t unknown[] = {kS0, reg(0, kF2), Quarn::kDeclarationEnd};
  EXPECT_EQ(dxVertexHandler::getEntryForDesc(unknown), &Quarn::gWireframe);
  // No end token: counting stops at the cap and nothing matches.
  std::vector<uint32_t> endless(Quarn::kMaxDeclarationTokens, kS0);
  // The vector holds exactly kMaxDeclarationTokens tokens, so a lookup that went one token further
  // would read past its end.
  EXPECT_EQ(dxVertexHandler::getEntryForDesc(endless.data()), &Quarn::gWireframe);
}

TEST(VertexHandler, PrimitiveMappingAndVertexSizes) {
  struct Case {
    uint32_t type;
    int primitives;
    uint32_t mode;
    int count;
  };
  // The counts follow from the primitive: n points need n vertices, a line strip n + 1, a triangle
  // list 3n, a triangle strip n + 2. Type 7 is no Direct3D primitive type; here it maps to quads
  // with 4n, so 2 give 8.
  const Case cases[] = {
      {.type = D3DPT_POINTLIST, .primitives = 5, .mode = GL_POINTS, .count = 5},
      {.type = D3DPT_LINESTRIP, .primitives = 4, .mode = GL_LINE_STRIP, .count = 5},
      {.type = D3DPT_TRIANGLELIST, .primitives = 10, .mode = GL_TRIANGLES, .count = 30},
      {.type = D3DPT_TRIANGLESTRIP, .primitives = 10, .mode = GL_TRIANGLE_STRIP, .count = 12},
      {.type = 7, .primitives = 2, .mode = GL_QUADS, .count = 8},
  };
  for (const Case& c : cases) {
    // Neither start value is a valid result. GL_POINTS is 0, so a mode that began at 0 would hide
    // a missing write in the first case.
    uint32_t mode = 99;
    int count = -1;
    dxPrimitives::DXPrim2GLPrim(c.type, &mode, c.primitives, &count);
    EXPECT_EQ(mode, c.mode) << c.type;
    EXPECT_EQ(count, c.count) << c.type;
  }
  // Line lists and triangle fans are valid Direct3D types but have no mapping here, and are
  // treated like the out-of-range 0 and 8. The device turns the same two types into kDxFail, as
  // RefusedDraws checks.
  for (uint32_t type : {uint32_t{D3DPT_LINELIST}, uint32_t{D3DPT_TRIANGLEFAN}, 0u, 8u}) {
    uint32_t mode = 0;
    EXPECT_THROW(dxPrimitives::DXPrim2GLPrim(type, &mode, 1, nullptr), Quarn::osExcept) << type;
  }
  // Sizes add up by FVF part: 0x152 is position 12, normal 12, colour 4 and one texture set 8, so
  // 36. 0x104 has a four-float position, 16 + 8 = 24, and 0x112 is 12 + 12 + 8 = 32.
  EXPECT_EQ(dxPrimitives::BytesPerVertex(0x152), 36);
  EXPECT_EQ(dxPrimitives::BytesPerVertex(0x104), 24);
  EXPECT_EQ(dxPrimitives::BytesPerVertex(0x112), 32);
  // Two sets, the second of 3 floats (size code 1 at bit 18).
  EXPECT_EQ(dxPrimitives::BytesPerVertex(0x202 | (1u << 18)), 12 + 8 + 12);
}

// One vertex of FVF 142: position, colour word, texture set.
struct ColourVertex {
  float x, y, z;
  uint32_t colour;
  float u, v;
};
// The struct is copied raw into buffers and its size is the stride, so it must match the FVF
// without padding: 12 + 4 + 8.
static_assert(sizeof(ColourVertex) == 24);

// The time in seconds that the buffers see. Tests move it by hand, so the two-second wait before a
// new recording needs no sleeping.
std::time_t gDrawNow = 5000;
std::time_t fakeDrawNow() {
  return gDrawNow;
}

// Fixture for draws on a 256 x 256 device. Clip x from -1 to 1 spans pixels 0 to 255, so tests
// read x = 64 for the left half and x = 192 for the right.
class GlDraw : public dx8test::GlTest {
 protected:
  void SetUp() override {
    dx8test::GlTest::SetUp();
    // A skip in the base SetUp returns only from that function, so without this check the device
    // would be made with no GL to run on.
    if (IsSkipped()) return;
    // The clock is a global that earlier tests may have advanced, so it is set back for each test.
    gDrawNow = 5000;
    // Installed before the tests create their buffers, so that change times and draw times come
    // from the same clock.
    Quarn::setBufferClock(fakeDrawNow);
    makeDevice(256, 256);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1, 0), 0);
    // These states are switched off directly in GL so that the vertex colour reaches the pixel
    // unaltered and no triangle is lost to depth or winding.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
  }
  void TearDown() override {
    // The buffers are released before the base TearDown runs, while the device they came from is
    // still there.
    SAFE_RELEASE(vertexBuffer);
    SAFE_RELEASE(indexBuffer);
    Quarn::setBufferClock(nullptr);
    dx8test::GlTest::TearDown();
  }

  // A quad covering the left half (two triangles) in the colour.
  void makeQuad(uint32_t colour, DWORD usage = 0) {
    // Corners run bottom left, top left, top right, bottom right, with x from -1 to 0. The
    // positions are used as clip coordinates.
    const ColourVertex quad[] = {
        {-1, -1, 0.5f, colour, 0, 0},
        {-1, 1, 0.5f, colour, 0, 1},
        {0, 1, 0.5f, colour, 1, 1},
        {0, -1, 0.5f, colour, 1, 0},
    };
    // Overwrites the fixture's pointer without releasing an older buffer, so a test calls makeQuad
    // at most once and does not create vertexBuffer itself as well.
    ASSERT_EQ(device->CreateVertexBuffer(sizeof quad, usage, 0x142, D3DPOOL{}, &vertexBuffer), 0);
    fillVertices(quad, sizeof quad);
    // Nine indices, though drawQuad uses six. The third triangle serves draws that start at index
    // 6, and the total of nine sets the limit for the draw that must fail for too few indices.
    const uint16_t indices[] = {0, 1, 2, 0, 2, 3, 3, 2, 1};
    indexBuffer = dx8test::makeIndexBuffer(device, indices);
    ASSERT_NE(indexBuffer, nullptr);
    device->SetVertexShader(0x142);
    device->SetStreamSource(0, vertexBuffer, sizeof(ColourVertex));
    device->SetIndices(indexBuffer, 0);
  }
  void fillVertices(const void* data, UINT size) {
    ASSERT_TRUE(dx8test::fillBuffer(vertexBuffer, data, size));
  }
  // Draws two triangles and declares vertices 0 to 3 as the range the indices may use.
  HRESULT drawQuad(UINT start = 0) {
    return device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, start, 2);
  }

  // Both references belong to the fixture: tests fill them in and TearDown releases them.
  IDirect3DVertexBuffer8* vertexBuffer = nullptr;
  IDirect3DIndexBuffer8* indexBuffer = nullptr;
};

TEST_F(GlDraw, IndexedDrawRecordsItsListThenReplaysIt) {
  makeQuad(0xFFFF0000u);
  // The counts are global and keep running from test to test, so only differences from this copy
  // mean anything.
  const Quarn::DrawListCounts before = gDrawListCounts;
  // The recording draw must also show its result, which the pixel checks below confirm.
  ASSERT_EQ(drawQuad(), 0);
  EXPECT_EQ(gDrawListCounts.recorded, before.recorded + 1);
  auto pixel = readPixel(64, 128);
  EXPECT_EQ(pixel[0], 255);
  EXPECT_EQ(pixel[1], 0);
  EXPECT_EQ(readPixel(192, 128)[0], 0);  // the right half stays clear

  // Clearing first means that red at this pixel can come only from the replaying draws, not from
  // the recording one.
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1, 0);
  ASSERT_EQ(drawQuad(), 0);
  ASSERT_EQ(drawQuad(), 0);
  EXPECT_EQ(gDrawListCounts.replayed, before.replayed + 2);
  EXPECT_EQ(readPixel(64, 128)[0], 255);

  // Start 6 draws the third triangle directly, never through the list.
  ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 6, 1), 0);
  EXPECT_EQ(gDrawListCounts.recorded, before.recorded + 1);
  EXPECT_EQ(gDrawListCounts.replayed, before.replayed + 2);
  // Another draw of the same buffers does not replay the recorded one.
  ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 1), 0);
  // This draw starts at 0 like the recorded one but has one triangle instead of two, so a matching
  // start is not enough for a replay.
  EXPECT_EQ(gDrawListCounts.replayed, before.replayed + 2);
}

TEST_F(GlDraw, ChangedVerticesAreRecordedAgainAfterTwoQuietSeconds) {
  makeQuad(0xFFFF0000u);
  // The first recording needs no quiet time: the buffer was filled at second 5000 and is recorded
  // in the same second. The wait applies to changes made after a recording.
  ASSERT_EQ(drawQuad(), 0);
  const Quarn::DrawListCounts recorded = gDrawListCounts;
  const ColourVertex green[] = {
      {-1, -1, 0.5f, 0xFF00FF00u, 0, 0},
      {-1, 1, 0.5f, 0xFF00FF00u, 0, 1},
      {0, 1, 0.5f, 0xFF00FF00u, 1, 1},
      {0, -1, 0.5f, 0xFF00FF00u, 1, 0},
  };
  // Refilling at second 5000 makes the recorded red quad out of date; replaying it from here on
  // would show old vertices.
  fillVertices(green, sizeof green);
  gDrawNow += 1;
  ASSERT_EQ(drawQuad(), 0);  // changed a second ago: drawn directly
  EXPECT_EQ(readPixel(64, 128)[1], 255);
  EXPECT_EQ(gDrawListCounts.recorded, recorded.recorded);
  EXPECT_EQ(gDrawListCounts.replayed, recorded.replayed);
  gDrawNow += 1;
  ASSERT_EQ(drawQuad(), 0);  // two seconds: recorded anew
  EXPECT_EQ(gDrawListCounts.recorded, recorded.recorded + 1);
  // Cleared again so that the green read below must come from the replayed new list.
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1, 0);
  ASSERT_EQ(drawQuad(), 0);
  EXPECT_EQ(gDrawListCounts.replayed, recorded.replayed + 1);
  auto pixel = readPixel(64, 128);
  EXPECT_EQ(pixel[0], 0);
  EXPECT_EQ(pixel[1], 255);

  // Recorded with one vertex buffer, the index buffer is never recorded
  // with another.
  auto* indices = dynamic_cast<Quarn::IDirect3DIndexBufferImp*>(indexBuffer);
  // Same size (4 x 24 = 96 bytes) and same FVF as the recorded buffer, so only its identity can be
  // the reason for the refusal.
  auto* other = new Quarn::IDirect3DVertexBufferImp(96, 0, 0x142, D3DPOOL{});
  // Well past the two seconds, so the quiet time cannot explain the 0 below.
  gDrawNow += 10;
  EXPECT_EQ(indices->AllowRecreateRegistration(other), 0);
  EXPECT_EQ(indices->AllowRecreateRegistration(
                dynamic_cast<Quarn::IDirect3DVertexBufferImp*>(vertexBuffer)),
            1);
  other->Release();
}

// A draw without indices runs through a shared buffer of indices 0, 1, 2 and so on. Two limits
// follow: start 65530 with 4 triangles would need index 65541, beyond 16 bits, and start 6 with 2
// triangles needs vertices 6 to 11 where the buffer has nine.
TEST_F(GlDraw, SequentialDrawUsesTheUnityBuffer) {
  // Vertices 0 to 2 stay on one point and cover nothing, so a draw that ignored its start would
  // leave part of the right half unpainted.
  std::vector<ColourVertex> vertices(9, ColourVertex{0, 0, 0.5f, 0xFF0000FFu, 0, 0});
  // Vertices 3-8: two triangles covering the right half.
  const float xy[6][2] = {{0, -1}, {0, 1}, {1, 1}, {0, -1}, {1, 1}, {1, -1}};
  for (int i = 0; i < 6; ++i) vertices[3 + i].x = xy[i][0], vertices[3 + i].y = xy[i][1];
  const UINT bytes = static_cast<UINT>(vertices.size() * sizeof(ColourVertex));
  ASSERT_EQ(device->CreateVertexBuffer(bytes, 0, 0x142, D3DPOOL{}, &vertexBuffer), 0);
  fillVertices(vertices.data(), bytes);
  device->SetVertexShader(0x142);
  device->SetStreamSource(0, vertexBuffer, sizeof(ColourVertex));
  ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 3, 2), 0);
  ASSERT_NE(device->sequentialBuffer(), nullptr);
  // The sequential buffer must reach the end of the draw, not just its length: start 3 plus 6
  // vertices makes 9.
  EXPECT_GE(device->sequentialBuffer()->indexCount(), 9u);
  EXPECT_EQ(readPixel(192, 128)[2], 255);
  EXPECT_EQ(readPixel(64, 128)[2], 0);
  EXPECT_EQ(device->state().indices, nullptr);  // the binding is put back
  // Past the 16-bit sequential indices: refused, nothing drawn.
  EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 65530, 4), Quarn::kDxFail);
  // Past the vertex buffer: refused.
  EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 6, 2), Quarn::kDxFail);
}

TEST_F(GlDraw, UserMemoryDrawLeavesTheBindingsAlone) {
  // The quad is never drawn here; it only sets up stream, stride and indices, so that the checks
  // below can see whether the user-memory draw disturbed them.
  makeQuad(0xFFFF0000u);
  const ColourVertex right[] = {
      {0, -1, 0.5f, 0xFF00FF00u, 0, 0}, {0, 1, 0.5f, 0xFF00FF00u, 0, 0},
      {1, 1, 0.5f, 0xFF00FF00u, 0, 0},  {0, -1, 0.5f, 0xFF00FF00u, 0, 0},
      {1, 1, 0.5f, 0xFF00FF00u, 0, 0},  {1, -1, 0.5f, 0xFF00FF00u, 0, 0},
  };
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, right, sizeof(ColourVertex)), 0);
  EXPECT_EQ(readPixel(192, 128)[1], 255);
  EXPECT_EQ(device->state().streams[0].buffer, vertexBuffer);
  EXPECT_EQ(device->state().streams[0].stride, sizeof(ColourVertex));
  EXPECT_EQ(device->state().indices, indexBuffer);
  EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, nullptr, 24), Quarn::kDxFail);
}

TEST_F(GlDraw, UnknownFormatsDrawAGreenLineStrip) {
  makeQuad(0xFFFF0000u);
  device->SetVertexShader(0x252);
  // The buffer's own FVF decides: give it none through DrawPrimitiveUP.
  const float strip[] = {-0.5f, -0.5f, 0.5f, 0.5f,  0.5f, 0.5f,
                         0.5f,  -0.5f, 0.5f, -0.5f, 0.5f, 0.5f};
  // Three line segments need four points, and the 12 floats at a stride of 12 bytes supply exactly
  // those. FVF 0x252 has no row, so the draw goes to gWireframe.
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_LINESTRIP, 3, strip, 12), 0);
  bool green = false;
  // Row 160 lies at about y = 0.25, where the strip crosses near x = 96, 160 and 192. The whole
  // row is searched because the exact column depends on line rasterisation, and 120 is enough
  // green for a line dimmer than full.
  for (int x = 0; x < 256 && !green; ++x) {
    const auto p = readPixel(x, 160);
    green = p[0] == 0 && p[1] >= 120 && p[2] == 0;
  }
  EXPECT_TRUE(green);
  GLfloat colour[4];
  glGetFloatv(GL_CURRENT_COLOR, colour);
  EXPECT_EQ(colour[1], 1.0f);  // white again afterwards
}

TEST_F(GlDraw, RefusedDraws) {
  makeQuad(0xFFFF0000u);
  struct Case {
    const char* what;
    D3DPRIMITIVETYPE type;
    UINT minIndex, vertices, start, primitives;
  };
  // The last three cases use the indices 0, 1, 2, 0, 2, 3, 3, 2, 1. Start 6 with two triangles
  // needs 12 indices of nine; three vertices from 0 allow 0 to 2, but index 3 occurs; three from 1
  // allow 1 to 3, but index 0 occurs.
  const Case cases[] = {
      {.what = "fan",
       .type = D3DPT_TRIANGLEFAN,
       .minIndex = 0,
       .vertices = 4,
       .start = 0,
       .primitives = 2},
      {.what = "line list",
       .type = D3DPT_LINELIST,
       .minIndex = 0,
       .vertices = 4,
       .start = 0,
       .primitives = 2},
      {.what = "past the indices",
       .type = D3DPT_TRIANGLELIST,
       .minIndex = 0,
       .vertices = 4,
       .start = 6,
       .primitives = 2},
      {.what = "index above the range",
       .type = D3DPT_TRIANGLELIST,
       .minIndex = 0,
       .vertices = 3,
       .start = 0,
       .primitives = 2},
      {.what = "index below the range",
       .type = D3DPT_TRIANGLELIST,
       .minIndex = 1,
       .vertices = 3,
       .start = 0,
       .primitives = 2},
  };
  for (const Case& c : cases)
    EXPECT_EQ(device->DrawIndexedPrimitive(c.type, c.minIndex, c.vertices, c.start, c.primitives),
              Quarn::kDxFail)
        << c.what;

  // A stride that puts the last vertex past the buffer's end.
  device->SetStreamSource(0, vertexBuffer, 32);
  // At stride 32 vertex 3 would begin at byte 96, which is the end of the 4 x 24 byte buffer.
  EXPECT_EQ(drawQuad(), Quarn::kDxFail);
  device->SetStreamSource(0, vertexBuffer, sizeof(ColourVertex));

  // FVF 144 has no renderer for any draw.
  device->SetStreamSource(0, nullptr, 0);
  device->SetVertexShader(0x144);
  // Seven floats match the 28 bytes of FVF 0x144 (16 + 4 + 8), so the data fits and the refusal
  // comes from row 3 having no draw functions.
  const float screen[3][7] = {};
  EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, screen, 28), Quarn::kDxFail);

  // 32-bit indices cannot be drawn; no buffers, no draw.
  IDirect3DIndexBuffer8* wide = nullptr;
  // 24 bytes hold six 32-bit indices, as many as drawQuad reads, so the refusal is not for lack of
  // indices.
  ASSERT_EQ(device->CreateIndexBuffer(24, 0, D3DFMT_INDEX32, D3DPOOL{}, &wide), 0);
  device->SetStreamSource(0, vertexBuffer, sizeof(ColourVertex));
  device->SetIndices(wide, 0);
  EXPECT_EQ(drawQuad(), Quarn::kDxFail);
  // This drops the test's reference while the buffer is still bound. The binding does not keep the
  // buffer alive, so the device must clear its pointer or the next draw would use freed memory.
  wide->Release();
  EXPECT_EQ(device->state().indices, nullptr);  // told on deletion
  EXPECT_EQ(drawQuad(), Quarn::kDxFail);
}

TEST_F(GlDraw, DynamicBufferDrawsThroughArraysAndAlternates) {
  // FVF 1C2 (position, colour, specular, texture set) has client arrays.
  struct Vertex {
    float x, y, z;
    uint32_t colour, specular;
    float u, v;
  };
  // A buffer made with both flags comes back as the dynamic class, which the cast below confirms.
  const DWORD usage = D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY;
  ASSERT_EQ(device->CreateVertexBuffer(6 * sizeof(Vertex), usage, 0x1C2, D3DPOOL{}, &vertexBuffer),
            0);
  ASSERT_NE(dynamic_cast<Quarn::IDirect3DDynamicVertexBufferImp*>(vertexBuffer), nullptr);
  device->SetVertexShader(0x1C2);
  device->SetStreamSource(0, vertexBuffer, sizeof(Vertex));
  // The second round refills the same buffer and draws at once, without moving the clock, so green
  // shows that the new contents are used straight away.
  for (uint32_t colour : {0xFFFF0000u, 0xFF00FF00u}) {
    const Vertex quad[] = {{-1, -1, 0.5f, colour, 0, 0, 0}, {-1, 1, 0.5f, colour, 0, 0, 0},
                           {1, 1, 0.5f, colour, 0, 0, 0},   {-1, -1, 0.5f, colour, 0, 0, 0},
                           {1, 1, 0.5f, colour, 0, 0, 0},   {1, -1, 0.5f, colour, 0, 0, 0}};
    fillVertices(quad, sizeof quad);
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), 0);
    const auto pixel = readPixel(128, 128);
    EXPECT_EQ(pixel[0], colour == 0xFFFF0000u ? 255 : 0);
    EXPECT_EQ(pixel[1], colour == 0xFF00FF00u ? 255 : 0);
  }
  // Switched off so that later GL calls do not read through array pointers into a buffer that
  // TearDown releases.
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
}

TEST_F(GlDraw, RowWithTwoOrThreeTextureSetsFollowsTheCaps) {
  const uint32_t declaration[] = {kS0,         reg(0, kF3), reg(1, kF3),           reg(2, kF2),
                                  reg(3, kF2), reg(4, kF2), Quarn::kDeclarationEnd};
  dxVertexHandler* row = dxVertexHandler::getEntryForDesc(declaration);
  ASSERT_EQ(rowOf(row), Quarn::kRow25);
  // The row's draw functions are picked from this record when setupFromDevice runs, so changing
  // the record has no effect on the table until that call.
  device->capsRecord()->MaxSimultaneousTextures = 2;
  dxVertexHandler::setupFromDevice(*device->capsRecord());
  // Copied before the second setup, because row points into the shared table and its entry is
  // rewritten there.
  const auto twoSets = row->indexed;
  device->capsRecord()->MaxSimultaneousTextures = 4;
  dxVertexHandler::setupFromDevice(*device->capsRecord());
  EXPECT_NE(row->indexed, twoSets);
  EXPECT_NE(row->arrays, nullptr);
}

TEST_F(GlDraw, PretransformedPointsHonourThePointSize) {
  struct ScreenVertex {
    float x, y, z, rhw;
    uint32_t colour;
  };
  // Two dots of five pixels in pixel coordinates, y from the top.
  const ScreenVertex dots[] = {{64, 64, 0, 1, 0xFFFFFF00u}, {192, 200, 0, 1, 0xFFFFFF00u}};
  ASSERT_EQ(device->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE), 0);
  float size = 5.0f;
  DWORD bits = 0;
  // SetRenderState takes a DWORD, and the point size travels as the float's bit pattern. A plain
  // conversion would pass the integer 5, which read as a float is almost 0.
  std::memcpy(&bits, &size, 4);
  ASSERT_EQ(device->SetRenderState(D3DRS_POINTSIZE, bits), 0);
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_POINTLIST, 2, dots, sizeof(ScreenVertex)), 0);
  // readPixel counts rows from the bottom.
  for (const auto& [x, y] : {std::pair{64, 64}, std::pair{66, 62}, std::pair{192, 200}}) {
    // Flips the row: y = 64 from the top is row 191 from the bottom.
    const auto p = readPixel(x, 256 - 1 - y);
    EXPECT_EQ(p[0], 255) << x << "," << y;
    EXPECT_EQ(p[2], 0) << x << "," << y;
  }
  EXPECT_EQ(readPixel(70, 256 - 1 - 64)[0], 0);  // beyond the dot
}

}  // namespace
