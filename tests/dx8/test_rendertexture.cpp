// Render textures (sizes, surfaces, the initial cross, drawing into them),
// the D3DX buffer's content rule and the effect that does nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <tuple>

#include "dx8/core/dxerror.h"
#include "dx8/d3d/rendertexture.h"
#include "dx8/d3dx/d3dxeffect.h"
#include "dx8/gl/hiddencontext.h"
#include "dx8_env.h"
#include "testsupport/xscreen.h"

namespace {

using namespace Windows;

// Exercises render textures from creation to sampling, and checks two plain D3DX objects that need
// no device. The GL tests share a fixture with a 256 x 256 device. A test binds a texture's level
// 0 surface as render target, draws into it, puts the back buffer's surface back, and lets
// drawFullScreen show the texture so that its pixels can be read from the back buffer. That order
// matters: a picture is sampled only after the target has been switched away from its texture.
// Interface pointers are counted references, released either by the test that got them or by the
// fixture's TearDown.
TEST(D3dxBuffer, ContentIsSetOnce) {
  auto* buffer = new Quarn::ID3DXBufferImp;
  // Seven letters and the terminator make the 8 bytes passed as the size. kDeleteArray matches the
  // new[] here, and the test never deletes the array itself.
  char* data = new char[8]{"abcdefg"};
  buffer->SetContent(data, 8, Quarn::ID3DXBufferImp::kDeleteArray);
  // Setting the identical pointer, size and flag again is accepted. The throwing call below
  // differs in all three, so this test does not show which difference decides.
  EXPECT_NO_THROW(buffer->SetContent(data, 8, Quarn::ID3DXBufferImp::kDeleteArray));
  void* other = std::malloc(4);
  EXPECT_THROW(buffer->SetContent(other, 4, Quarn::ID3DXBufferImp::kFree), std::logic_error);
  // Refused content stays with the caller, so it is freed here. The two checks below show that the
  // buffer still holds the first array and its size.
  std::free(other);
  EXPECT_EQ(buffer->GetBufferPointer(), data);
  EXPECT_EQ(buffer->GetBufferSize(), 8u);
  buffer->Release();
}

TEST(D3dxEffect, CreatedWithoutErrorsBufferAndDoesNothing) {
  ID3DXEffect* effect = nullptr;
  EXPECT_EQ(D3DXCreateEffect(nullptr, "", 0, &effect, nullptr), 0);
  ASSERT_NE(effect, nullptr);
  // 7 is a marker: Begin reports success yet leaves the count alone, so a caller that loops over
  // the passes must give the variable a value beforehand.
  UINT passes = 7;
  EXPECT_EQ(effect->Begin(&passes, 0), 0);
  EXPECT_EQ(passes, 7u);
  EXPECT_EQ(effect->End(), 0);
  // A junk address that is never dereferenced. Finding null afterwards proves that the call wrote
  // the pointer, which starting from null could not show.
  ID3DXBuffer* errors = reinterpret_cast<ID3DXBuffer*>(1);
  ID3DXEffect* second = nullptr;
  EXPECT_EQ(D3DXCreateEffect(nullptr, "", 0, &second, &errors), 0);
  EXPECT_EQ(errors, nullptr);
  effect->Release();
  second->Release();
}

// Field order follows D3DFVF_XYZ | D3DFVF_TEX1: a position, then one pair of texture coordinates.
// Five floats give a stride of 20 bytes, and an extra or reordered field would break the draw in
// drawFullScreen.
struct TexturedVertex {
  float x, y, z, u, v;
};

class GlRenderTexture : public dx8test::GlTest {
 protected:
  void SetUp() override {
    dx8test::GlTest::SetUp();
    // A skip in the base SetUp only returns from that function, so it has to be checked here
    // before a device is made.
    if (IsSkipped()) return;
    makeDevice(256, 256);
  }

  void setIdentityTransforms() {
    D3DXMATRIX identity;
    // Every fifth element is on the diagonal: i = 0, 5, 10 and 15 give m[0][0], m[1][1], m[2][2]
    // and m[3][3].
    for (int i = 0; i < 16; ++i) identity.m[i / 4][i % 4] = i % 5 == 0 ? 1.0f : 0.0f;
    device->SetTransform(D3DTS_WORLD, &identity);
    device->SetTransform(D3DTS_VIEW, &identity);
    device->SetTransform(D3DTS_PROJECTION, &identity);
  }

  // A 64 x 64 render texture, its surface and the back buffer's surface.
  void makeSmallTarget() {
    // A failing ASSERT returns only from this helper. Callers therefore wrap it in
    // ASSERT_NO_FATAL_FAILURE, or they would go on with null pointers.
    ASSERT_EQ(device->CreateTexture(64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &texture), 0);
    ASSERT_EQ(texture->GetSurfaceLevel(0, &surface), 0);
    ASSERT_EQ(device->GetRenderTarget(&back), 0);
  }
  void TearDown() override {
    // The pointers are still null in tests that do not call makeSmallTarget. They are released
    // before the base class tears down its own part.
    if (back) back->Release();
    if (surface) surface->Release();
    if (texture) texture->Release();
    dx8test::GlTest::TearDown();
  }

  // Draws the texture over the whole back buffer.
  void drawFullScreen(IDirect3DTexture8* texture) {
    setIdentityTransforms();
    // Covers the 256 x 256 back buffer made in SetUp, because a test may have left a smaller
    // viewport on it.
    const D3DVIEWPORT8 viewport{0, 0, 256, 256, 0, 1};
    device->SetViewport(&viewport);
    device->SetRenderState(D3DRS_ZENABLE, 0);
    device->SetRenderState(D3DRS_LIGHTING, 0);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetTexture(0, texture);
    // Selecting the texture argument alone passes texels through unmixed with any vertex colour.
    // Together with point filtering this lets tests compare exact colours, even next to an edge in
    // the picture.
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
    device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
    // With identity transforms these are clip coordinates. v = 0 goes with y = +1, so the
    // texture's top row lands at the top of the screen. The six corners form two triangles.
    const TexturedVertex quad[] = {
        {-1, -1, 0.5f, 0, 1}, {-1, 1, 0.5f, 0, 0}, {1, 1, 0.5f, 1, 0},
        {-1, -1, 0.5f, 0, 1}, {1, 1, 0.5f, 1, 0},  {1, -1, 0.5f, 1, 1},
    };
    // Black first, so that a quad that failed to draw cannot pass for an earlier frame.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1, 0);
    device->SetVertexShader(D3DFVF_XYZ | D3DFVF_TEX1);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, quad, sizeof(TexturedVertex)), 0);
    // Leaves stage 0 empty, so the texture is not still bound when a test draws into it or
    // releases it.
    device->SetTexture(0, static_cast<IDirect3DBaseTexture8*>(nullptr));
  }

  // References filled by makeSmallTarget and given up in TearDown. A test using them must not
  // release them itself.
  IDirect3DTexture8* texture = nullptr;
  IDirect3DSurface8* surface = nullptr;
  IDirect3DSurface8* back = nullptr;
};

TEST_F(GlRenderTexture, SizeSurfaceAndTheCrossOnMagenta) {
  // This local and the two surfaces below hide the fixture's members of the same names. TearDown
  // therefore sees null, and the test releases its own references.
  IDirect3DTexture8* texture = nullptr;
  ASSERT_EQ(device->CreateTexture(100, 20, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &texture), 0);
  ASSERT_NE(texture, nullptr);
  D3DSURFACE_DESC desc;
  ASSERT_EQ(texture->GetLevelDesc(0, &desc), 0);
  // The requested 100 x 20 grows: 100 becomes 128, the next power of two, while 20 becomes 64 and
  // not 32, so the height is not simply rounded to the next power.
  EXPECT_EQ(desc.Width, 128u);
  EXPECT_EQ(desc.Height, 64u);
  IDirect3DSurface8* surface = nullptr;
  IDirect3DSurface8* again = nullptr;
  // The texture was made with one level, so level 1 is refused. Level 0 yields the same surface on
  // both calls, and each successful call is paired with a Release.
  EXPECT_EQ(texture->GetSurfaceLevel(1, &surface), Quarn::kDxFail);
  ASSERT_EQ(texture->GetSurfaceLevel(0, &surface), 0);
  ASSERT_EQ(texture->GetSurfaceLevel(0, &again), 0);
  EXPECT_EQ(surface, again);
  again->Release();

  // Nothing has been drawn into the texture yet, so this shows the picture it starts with.
  drawFullScreen(texture);
  dx8test::saveFrame("render_texture_cross", 256, 256);
  const auto corner = dx8test::readPixel(20, 128);
  EXPECT_EQ(corner[0], 255);  // magenta
  EXPECT_EQ(corner[1], 0);
  EXPECT_EQ(corner[2], 255);
  const auto centre = dx8test::readPixel(128, 128);
  // Loose bounds: only a clearly dominant green is required here, while the magenta ground is
  // compared exactly.
  EXPECT_GT(centre[1], 200);  // on the cross: green
  EXPECT_LT(centre[0], 100);

  // Drawn into: cleared to blue while it is the render target.
  IDirect3DSurface8* back = nullptr;
  ASSERT_EQ(device->GetRenderTarget(&back), 0);
  ASSERT_EQ(device->SetRenderTarget(surface, nullptr), 0);
  auto* rt = static_cast<Quarn::ID3DXRenderTextureImp*>(texture);
  // True as soon as the surface is the target, before anything is drawn. The opposite state is
  // checked only after both the switch back and a draw with the texture, so the test does not tell
  // which of the two ends the rendering.
  EXPECT_TRUE(rt->rendered());
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FFu, 1, 0);
  ASSERT_EQ(device->SetRenderTarget(back, nullptr), 0);
  drawFullScreen(texture);
  EXPECT_FALSE(rt->rendered());
  EXPECT_TRUE(rt->finished());
  const auto blue = dx8test::readPixel(128, 128);
  EXPECT_EQ(blue[0], 0);
  EXPECT_EQ(blue[2], 255);
  back->Release();
  surface->Release();
  texture->Release();
}

// Each target keeps its own viewport, its whole size until one is set: a
// dot in pixel coordinates lands where it belongs on a smaller target.
TEST_F(GlRenderTexture, EachTargetKeepsItsOwnViewport) {
  ASSERT_NO_FATAL_FAILURE(makeSmallTarget());
  D3DVIEWPORT8 corner;
  // The rectangle reaches to 116 and 112, which fits the 256 x 256 back buffer but not the 64 x 64
  // texture. A viewport carried over to the texture would show in the values read below.
  corner.X = 16;
  corner.Y = 32;
  corner.Width = 100;
  corner.Height = 80;
  corner.MaxZ = 1;
  ASSERT_EQ(device->SetViewport(&corner), 0);

  ASSERT_EQ(device->SetRenderTarget(surface, nullptr), 0);
  D3DVIEWPORT8 seen;
  ASSERT_EQ(device->GetViewport(&seen), 0);
  EXPECT_EQ(seen.X, 0u);
  EXPECT_EQ(seen.Y, 0u);
  EXPECT_EQ(seen.Width, 64u);
  EXPECT_EQ(seen.Height, 64u);
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FFu, 1, 0);
  struct ScreenVertex {
    float x, y, z, rhw;
    uint32_t colour;
  };
  // Near the top right corner of the 64 x 64 target. Counting rows from the wrong end would put
  // the dot at row 59 instead of 4.
  const ScreenVertex dot{60, 4, 0, 1, 0xFFFF0000u};
  float size = 3.0f;
  DWORD bits = 0;
  // The point size state takes the bits of a float in a DWORD, so they are copied. A numeric
  // conversion would store the integer 3, which as a float is almost zero.
  std::memcpy(&bits, &size, 4);
  device->SetRenderState(D3DRS_POINTSIZE, bits);
  device->SetRenderState(D3DRS_ZENABLE, 0);
  device->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_POINTLIST, 1, &dot, sizeof dot), 0);
  const auto red = dx8test::readPixel(60, 4);  // a texture's rows run top first
  EXPECT_EQ(red[0], 255);
  // Zero blue shows that the dot really replaced the blue the target was cleared to.
  EXPECT_EQ(red[2], 0);

  // The back buffer gets back the rectangle set before the switch, untouched by the drawing done
  // on the texture.
  ASSERT_EQ(device->SetRenderTarget(back, nullptr), 0);
  ASSERT_EQ(device->GetViewport(&seen), 0);
  EXPECT_EQ(seen.X, 16u);
  EXPECT_EQ(seen.Y, 32u);
  EXPECT_EQ(seen.Width, 100u);
  EXPECT_EQ(seen.Height, 80u);
}

// Laid out as D3DFVF_XYZRHW | D3DFVF_DIFFUSE: positions are already in pixels, so the transforms
// do not apply to them.
struct ScreenVertex {
  float x, y, z, rhw;
  uint32_t colour;
};
// Laid out as D3DFVF_XYZ | D3DFVF_NORMAL, 24 bytes. The vertex program's draw reads the same
// layout from a vertex buffer.
struct NormalVertex {
  float x, y, z, nx, ny, nz;
};

// A picture drawn into a texture is sampled the way up it was drawn: its
// top (pixel row 0, clip y = +1) at v = 0, whichever way it was drawn, with
// the front faces kept and the viewport counted from the top.
TEST_F(GlRenderTexture, PictureDrawnIntoATextureIsSampledTheWayUpItWasDrawn) {
  ASSERT_NO_FATAL_FAILURE(makeSmallTarget());
  ASSERT_EQ(device->SetRenderTarget(surface, nullptr), 0);
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1, 0);
  setIdentityTransforms();
  device->SetRenderState(D3DRS_ZENABLE, 0);
  device->SetRenderState(D3DRS_LIGHTING, 0);
  // Culls what is counter-clockwise on the screen. If the picture were mirrored on its way into
  // the texture without the winding being adjusted, red and green would vanish and yellow would
  // appear.
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  device->SetTexture(0, static_cast<IDirect3DBaseTexture8*>(nullptr));
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);

  // Pixel coordinates: red over the top-left quarter's upper half, wound
  // clockwise on the screen (front); a counter-clockwise yellow one is culled.
  const uint32_t kRed = 0xFFFF0000u, kYellow = 0xFFFFFF00u;
  const ScreenVertex top[] = {
      {0, 0, 0.5f, 1, kRed},      {32, 0, 0.5f, 1, kRed},     {32, 16, 0.5f, 1, kRed},
      {0, 0, 0.5f, 1, kRed},      {32, 16, 0.5f, 1, kRed},    {0, 16, 0.5f, 1, kRed},
      {32, 48, 0.5f, 1, kYellow}, {64, 64, 0.5f, 1, kYellow}, {64, 48, 0.5f, 1, kYellow},
  };
  device->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 3, top, sizeof(ScreenVertex)), 0);
  // Transformed: green (the material's own light) over clip y 0.5..1 on
  // the right.
  const uint32_t kGreen = 0xFF00FF00u;
  // On 64 rows, clip y maps to row (1 - y) * 32, so y 1..0.5 covers rows 0..15, and x 0..1 covers
  // columns 32..63.
  const NormalVertex right[] = {
      {0, 1, 0.5f, 0, 0, -1}, {1, 1, 0.5f, 0, 0, -1},    {1, 0.5f, 0.5f, 0, 0, -1},
      {0, 1, 0.5f, 0, 0, -1}, {1, 0.5f, 0.5f, 0, 0, -1}, {0, 0.5f, 0.5f, 0, 0, -1},
  };
  // The rest of the material is zero and so is the ambient light, so the emissive green is the
  // whole result whatever the normals are.
  D3DMATERIAL8 material{};
  material.Emissive = {0, 1, 0, 1};
  device->SetMaterial(&material);
  device->SetRenderState(D3DRS_AMBIENT, 0);
  device->SetRenderState(D3DRS_LIGHTING, 1);
  device->SetVertexShader(D3DFVF_XYZ | D3DFVF_NORMAL);
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, right, sizeof(NormalVertex)), 0);
  device->SetRenderState(D3DRS_LIGHTING, 0);
  // A vertex program: blue over clip y -1..-0.5 on the left.
  constexpr char kBlueProgram[] =
      "!!ARBvp1.0\nPARAM blue = {0, 0, 1, 1};\nMOV result.position, vertex.position;\n"
      "MOV result.color, blue;\nEND\n";
  DWORD program = 0;
  ASSERT_EQ(device->CreateVertexShader(
                reinterpret_cast<const DWORD*>(Quarn::dxVertexHandler::gHandlers[15].declaration),
                reinterpret_cast<const DWORD*>(kBlueProgram), &program, 0),
            0);
  // Rows 48..63 and columns 0..31. The corners run clockwise so that culling keeps them, and the
  // six indices share the diagonal from corner 0 to corner 2.
  const NormalVertex corners[] = {{-1, -0.5f, 0.5f, 0, 0, 1},
                                  {0, -0.5f, 0.5f, 0, 0, 1},
                                  {0, -1, 0.5f, 0, 0, 1},
                                  {-1, -1, 0.5f, 0, 0, 1}};
  const uint16_t indices[] = {0, 1, 2, 0, 2, 3};
  IDirect3DVertexBuffer8* vb = nullptr;
  IDirect3DIndexBuffer8* ib = nullptr;
  ASSERT_EQ(device->CreateVertexBuffer(sizeof corners, 0, 0, D3DPOOL{}, &vb), 0);
  ASSERT_EQ(device->CreateIndexBuffer(sizeof indices, 0, D3DFMT_INDEX16, D3DPOOL{}, &ib), 0);
  BYTE* at = nullptr;
  // An offset and size of zero lock the whole buffer. Each buffer is unlocked before the draw
  // reads it.
  vb->Lock(0, 0, &at, 0);
  std::memcpy(at, corners, sizeof corners);
  vb->Unlock();
  ib->Lock(0, 0, &at, 0);
  std::memcpy(at, indices, sizeof indices);
  ib->Unlock();
  ASSERT_EQ(device->SetVertexShader(program), 0);
  device->SetStreamSource(0, vb, sizeof(NormalVertex));
  device->SetIndices(ib, 0);
  ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2), 0);
  device->SetVertexShader(D3DFVF_XYZ | D3DFVF_NORMAL);
  // A viewport over rows 32..39 (counted from the top) clears only them.
  const D3DVIEWPORT8 band{0, 32, 64, 8, 0, 1};
  ASSERT_EQ(device->SetViewport(&band), 0);
  // Clear without rectangles is bounded by the viewport. Were it counted from the bottom, rows
  // 24..31 would turn white instead, which the probes at rows 36 and 30 would notice.
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFFu, 1, 0);

  ASSERT_EQ(device->SetRenderTarget(back, nullptr), 0);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  drawFullScreen(texture);
  dx8test::saveFrame("render_texture_way_up", 256, 256);
  struct Probe {
    int column, row;  // texture pixels, rows from the top
    uint32_t colour;
  };
  // Each drawn area has a probe inside and one beyond its edge. An upside-down picture would
  // exchange the red of row 8 with the blue near row 55.
  const Probe probes[] = {
      {.column = 16, .row = 8, .colour = kRed},
      {.column = 16, .row = 24, .colour = 0xFF000000u},
      {.column = 48, .row = 8, .colour = kGreen},
      {.column = 48, .row = 24, .colour = 0xFF000000u},
      {.column = 16, .row = 56, .colour = 0xFF0000FFu},
      {.column = 16, .row = 44, .colour = 0xFF000000u},
      {.column = 60, .row = 52, .colour = 0xFF000000u},  // the culled triangle
      {.column = 8, .row = 36, .colour = 0xFFFFFFFFu},
      {.column = 8, .row = 30, .colour = 0xFF000000u},
  };
  // Texel (16, 8) for instance is read at column 66, row 221, inside its 4 x 4 block of screen
  // pixels.
  for (const Probe& p : probes) {
    // Four screen pixels a texel; the screen's rows are read from the bottom.
    const auto pixel = dx8test::readPixel(p.column * 4 + 2, 255 - (p.row * 4 + 2));
    // Channels 0, 1 and 2 shift by 16, 8 and 0 bits: red, green, blue. Alpha is not compared.
    for (int c = 0; c < 3; ++c)
      EXPECT_EQ(pixel[static_cast<size_t>(c)], (p.colour >> (16 - 8 * c)) & 0xFFu)
          << p.column << "," << p.row << " channel " << c;
  }
  // Detached before the release below, so the device is not left set to draw from these buffers.
  device->SetStreamSource(0, nullptr, 0);
  device->SetIndices(nullptr, 0);
  vb->Release();
  ib->Release();
}

TEST_F(GlRenderTexture, DebugWindowShowsTheContentTheWayUp) {
  ASSERT_NO_FATAL_FAILURE(makeSmallTarget());
  // The debug window calls belong to the implementation class, not to the interface the device
  // returns.
  auto* target = dynamic_cast<Quarn::ID3DXRenderTextureImp*>(texture);
  ASSERT_NE(target, nullptr);
  // Blue, with red over the top quarter.
  ASSERT_EQ(device->SetRenderTarget(surface, nullptr), 0);
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FFu, 1, 0);
  device->SetRenderState(D3DRS_ZENABLE, 0);
  device->SetRenderState(D3DRS_LIGHTING, 0);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->SetTexture(0, static_cast<IDirect3DBaseTexture8*>(nullptr));
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  const uint32_t kRed = 0xFFFF0000u;
  // Covers rows 0..15, the top quarter of the 64.
  const ScreenVertex band[] = {
      {0, 0, 0.5f, 1, kRed}, {64, 0, 0.5f, 1, kRed},  {64, 16, 0.5f, 1, kRed},
      {0, 0, 0.5f, 1, kRed}, {64, 16, 0.5f, 1, kRed}, {0, 16, 0.5f, 1, kRed},
  };
  device->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, band, sizeof(ScreenVertex)), 0);
  ASSERT_EQ(device->SetRenderTarget(back, nullptr), 0);

  // No window exists until debugBringForward is first called, so a texture that is never inspected
  // has none.
  EXPECT_EQ(target->debugWindow(), nullptr);
  target->debugBringForward(false);
  const Quarn::HiddenContext* window = target->debugWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(SDL_GetWindowFlags(window->window()) & SDL_WINDOW_SHOWN);
  int width = 0, height = 0;
  SDL_GetWindowSize(window->window(), &width, &height);
  EXPECT_EQ(width, 64);
  EXPECT_EQ(height, 64);
  EXPECT_TRUE(Quarn::OurContext::gCur == device->drawingContext());  // put back

  // What the window shows, read from the display: red above, blue below.
  // In the display's corner no other test's window covers it.
  SDL_Rect display{};
  ASSERT_EQ(SDL_GetDisplayBounds(0, &display), 0);
  // The window is 64 pixels each way, so this places it flush in the bottom right corner.
  SDL_SetWindowPosition(window->window(), display.w - 64, display.h - 64);
  target->debugBringForward(true);
  const auto shown = testsupport::shownImage(window->window());
  ASSERT_TRUE(shown);
  testsupport::saveShown("render_texture_debug_window", window->window());
  ASSERT_EQ(shown->width, 64);
  // Rows 4 and 59 mirror each other in a 64-row window, so an upside-down picture fails at both.
  for (const auto& [y, red, blue] : {std::tuple{4, 255, 0}, std::tuple{59, 0, 255}}) {
    EXPECT_EQ(shown->at(32, y)[0], red) << y;
    EXPECT_EQ(shown->at(32, y)[2], blue) << y;
  }

  // Shown already: a second call keeps the one window.
  target->debugBringForward(false);
  EXPECT_EQ(target->debugWindow(), window);
}

}  // namespace
