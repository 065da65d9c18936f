// The device on the harness window: creation and the Reset rule, clearing,
// viewport and scissor, bindings, render targets, rectangles and the cursor.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "dx8/core/dxerror.h"
#include "dx8/gl/recorder.h"
#include "dx8_env.h"

namespace {

using namespace Windows;
using dx8test::readPixel;
using dx8test::saveFrame;
using dx8test::WindowHarness;

class GlDevice : public dx8test::GlTest {};

// Walks through four Resets: the one inside CreateDevice and the third leave the window alone, the
// second and the fourth open it.
TEST_F(GlDevice, ResetIgnoresTheFirstAndThirdCall) {
  // The count belongs to the class, not to one device, so devices of earlier tests have moved it
  // on. The numbering below holds only from a fresh start.
  Quarn::IDirect3DDeviceImp::resetCountForTesting();
  WindowHarness& harness = WindowHarness::get();
  harness.opens.clear();
  // The harness window keeps the size an earlier test's device gave it.
  SDL_SetWindowSize(harness.window(), 800, 600);
  d3d = Direct3DCreate8(220);
  // CreateDevice writes the width it settles on back into params, so the 0 becomes 800 and the
  // later Resets ask for 800 by 600.
  params.BackBufferWidth = 0;  // take the window's size
  params.BackBufferHeight = 600;
  params.BackBufferFormat = D3DFMT_X8R8G8B8;
  params.Windowed = 1;
  IDirect3DDevice8* made = nullptr;
  ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &params, &made), 0);
  device = static_cast<Quarn::IDirect3DDeviceImp*>(made);
  EXPECT_EQ(params.BackBufferWidth, 800u);
  EXPECT_EQ(params.BackBufferHeight, 600u);
  // The first Reset (made by CreateDevice) did nothing.
  EXPECT_EQ(device->renderTarget(), nullptr);
  EXPECT_TRUE(harness.opens.empty());
  EXPECT_EQ(Quarn::gMainDevice, device);
  EXPECT_TRUE(std::filesystem::exists("rendering.3dmf"));

  // These three settings are told apart in the recorded open call: the interval becomes sync, the
  // sample type becomes fsaa 4 and the refresh rate becomes rate 75.
  params.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_ONE;
  params.MultiSampleType = D3DMULTISAMPLE_4_SAMPLES;
  params.FullScreen_RefreshRateInHz = 75;
  ASSERT_EQ(device->Reset(&params), 0);
  ASSERT_EQ(harness.opens.size(), 1u);
  const WindowHarness::OpenCall& open = harness.opens[0];
  EXPECT_EQ(open.width, 800);
  EXPECT_EQ(open.height, 600);
  EXPECT_EQ(open.depth, 32);
  EXPECT_FALSE(open.fullscreen);
  EXPECT_EQ(open.rate, 75);
  EXPECT_TRUE(open.sync);
  EXPECT_EQ(open.fsaa, 4);
  ASSERT_NE(device->renderTarget(), nullptr);
  // After an effective Reset the back buffer is bound as the render target without a
  // SetRenderTarget call.
  EXPECT_EQ(device->renderTarget(), device->backBuffer());
  EXPECT_EQ(device->drawingContext(), harness.pair());
  D3DSURFACE_DESC desc;
  device->backBuffer()->GetDesc(&desc);
  EXPECT_EQ(desc.Width, 800u);
  EXPECT_EQ(desc.Size, 800u * 600 * 4);

  ASSERT_EQ(device->Reset(&params), 0);  // the third: ignored
  EXPECT_EQ(harness.opens.size(), 1u);
  // A 16 bit format makes the fourth Reset visible: the window is opened again with depth 16
  // instead of 32.
  params.BackBufferFormat = D3DFMT_R5G6B5;
  ASSERT_EQ(device->Reset(&params), 0);
  ASSERT_EQ(harness.opens.size(), 2u);
  EXPECT_EQ(harness.opens[1].depth, 16);
}

TEST_F(GlDevice, ResetToAnotherSizeLaysTheBackBufferOutAnew) {
  makeDevice(800, 600);
  D3DLOCKED_RECT locked;
  Quarn::IDirect3DBackSurface* back = device->backBuffer();
  ASSERT_EQ(back->LockRect(&locked, nullptr, 0), 0);
  back->UnlockRect();
  // 800 pixels of 4 bytes. Pitch was copied into the struct, so it may be read after the unlock;
  // the pixels may not.
  EXPECT_EQ(locked.Pitch, 3200);
  params.BackBufferWidth = 1024;
  params.BackBufferHeight = 768;
  device->Reset(&params);
  // How many Resets came before depends on which tests ran earlier in the process. If the call
  // above happened to be the third, it did nothing and must be made again.
  if (Quarn::IDirect3DDeviceImp::resetCount() == 3) device->Reset(&params);  // the third is ignored
  // The same surface object is used on both sides of the Reset. The write below goes to byte 767 *
  // 4096 + 4095 = 3145727, the last of 1024 * 768 * 4 = 3145728, so a buffer still laid out for
  // 800 by 600 would be overrun.
  ASSERT_EQ(back->LockRect(&locked, nullptr, 0), 0);
  EXPECT_EQ(locked.Pitch, 4096);
  // The whole of the bigger surface is there to write.
  static_cast<uint8_t*>(locked.pBits)[767 * 4096 + 4095] = 1;
  back->UnlockRect();
  D3DSURFACE_DESC desc;
  back->GetDesc(&desc);
  EXPECT_EQ(desc.Size, 1024u * 768 * 4);
}

TEST_F(GlDevice, ClearFillsTheColourBuffer) {
  makeDevice();
  // The depth buffer is filled directly through GL with a value other than the 1 that Clear is
  // given, so a Clear that also wrote depth would show.
  glClearDepth(0.25);
  glClear(GL_DEPTH_BUFFER_BIT);
  // The colour is packed as ARGB while readPixel gives red first: 0x10, 0x20, 0x30 and 0xFF come
  // back as 16, 32, 48 and 255.
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030u, 1, 0), 0);
  const auto pixel = readPixel(400, 300);
  saveFrame("clear", 800, 600);
  EXPECT_EQ(pixel[0], 16);
  EXPECT_EQ(pixel[1], 32);
  EXPECT_EQ(pixel[2], 48);
  EXPECT_EQ(pixel[3], 255);
  float depth = 0;
  glReadPixels(400, 300, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
  EXPECT_NEAR(depth, 0.25f, 1e-3);  // depth not touched
}

TEST_F(GlDevice, StencilClearOpensTheWriteMaskForTheWhile) {
  makeDevice();
  // GL applies the write mask to stencil clears too, so with a mask of 0 a plain glClear would
  // leave the buffer as it was. Clear has to open the mask, write 0x5A and then put the 0 back;
  // the two checks below cover both halves.
  glStencilMask(0);
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1, 0x5A), 0);
  GLint mask = -1;
  glGetIntegerv(GL_STENCIL_WRITEMASK, &mask);
  EXPECT_EQ(mask, 0);
  GLint stencil = 0;
  glReadPixels(10, 10, 1, 1, GL_STENCIL_INDEX, GL_INT, &stencil);
  EXPECT_EQ(stencil, 0x5A);
  // Opens the mask again so that the zero does not stay behind in the GL state.
  glStencilMask(~0u);
}

TEST_F(GlDevice, ViewportAndScissorCountRowsFromTheTop) {
  makeDevice();
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1, 0);
  // Covers rows 100 to 499 counted from the top. GL counts from the bottom, where the lower edge
  // is 600 - 100 - 400 = 100.
  const D3DVIEWPORT8 part{.X = 0, .Y = 100, .Width = 800, .Height = 400, .MinZ = 0, .MaxZ = 1};
  ASSERT_EQ(device->SetViewport(&part), 0);
  GLint box[4];
  glGetIntegerv(GL_VIEWPORT, box);
  EXPECT_EQ(std::vector<GLint>(box, box + 4), (std::vector<GLint>{0, 100, 800, 400}));
  glGetIntegerv(GL_SCISSOR_BOX, box);
  EXPECT_EQ(std::vector<GLint>(box, box + 4), (std::vector<GLint>{0, 100, 800, 400}));
  EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));

  // A clear covers the scissor box only.
  const D3DVIEWPORT8 whole{.X = 0, .Y = 0, .Width = 800, .Height = 600, .MinZ = 0, .MaxZ = 1};
  // The viewport is still the part set above, so white goes to its rows only and the rest keeps
  // the black of the first clear.
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFFu, 1, 0);
  saveFrame("scissor", 800, 600);
  EXPECT_EQ(readPixel(400, 50)[0], 0);     // below the box
  EXPECT_EQ(readPixel(400, 300)[0], 255);  // inside
  // A viewport over the whole target needs no scissor box, and the test is switched off so that
  // later clears reach every pixel.
  ASSERT_EQ(device->SetViewport(&whole), 0);
  EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
  D3DVIEWPORT8 back;
  device->GetViewport(&back);
  EXPECT_EQ(back.Height, 600u);
}

TEST_F(GlDevice, BindingsAndStates) {
  makeDevice();
  // A made-up address, not an object: the test relies on the device storing the pointer without
  // calling through it.
  auto* buffer = reinterpret_cast<IDirect3DVertexBuffer8*>(0x1000);
  EXPECT_EQ(device->SetStreamSource(4, buffer, 32), static_cast<HRESULT>(0x8876086Cu));
  EXPECT_EQ(device->SetStreamSource(3, buffer, 32), 0);
  EXPECT_EQ(device->state().streams[3].buffer, buffer);
  // Takes only the buffer, not a device. A stream that still points to it is set to null, so no
  // draw can follow a dead pointer; the stride stays.
  Quarn::IDirect3DDeviceImp::warnVertexBufferDelete(buffer);
  EXPECT_EQ(device->state().streams[3].buffer, nullptr);
  EXPECT_EQ(device->state().streams[3].stride, 32u);

  EXPECT_EQ(device->SetRenderState(173, 1), Quarn::kDxFail);
  EXPECT_EQ(device->SetRenderState(10, 1), 0);  // handled by nobody: fine
  DWORD passes = 0;
  device->ValidateDevice(&passes);
  EXPECT_EQ(passes, 1u);
  GLint front = 0;
  glGetIntegerv(GL_FRONT_FACE, &front);
  // GL itself starts with GL_CCW, so making the device must have changed the winding.
  EXPECT_EQ(front, GL_CW);
}

TEST_F(GlDevice, RenderTargetsShareTheBackBufferSafely) {
  makeDevice();
  Quarn::IDirect3DBackSurface* back = device->backBuffer();
  // Counts are compared with this starting value rather than with fixed numbers.
  const int before = back->refCount();  // the device's and the binding's

  IDirect3DSurface8* depth = nullptr;
  // The back buffer also stands in for the depth surface. The caller receives a reference of its
  // own and has to release it.
  ASSERT_EQ(device->GetDepthStencilSurface(&depth), 0);
  EXPECT_EQ(depth, static_cast<IDirect3DSurface8*>(back));
  EXPECT_EQ(back->refCount(), before + 1);
  depth->Release();

  // A null target is refused and the current binding stays in place.
  EXPECT_EQ(device->SetRenderTarget(nullptr, nullptr), Quarn::kDxFail);
  EXPECT_EQ(device->renderTarget(), back);

  IDirect3DSurface8* image = nullptr;
  ASSERT_EQ(device->CreateImageSurface(64, 64, D3DFMT_A8R8G8B8, &image), 0);
  // Binding another surface gives up the binding's reference to the back buffer; binding the back
  // buffer again takes a new one.
  ASSERT_EQ(device->SetRenderTarget(image, nullptr), 0);
  EXPECT_EQ(back->refCount(), before - 1);  // the device still holds one
  ASSERT_EQ(device->SetRenderTarget(back, nullptr), 0);
  EXPECT_EQ(back->refCount(), before);
  EXPECT_EQ(device->state().fvf, 0x44u);
  // The back buffer is bound again by now, so the image is no longer the render target when the
  // test lets it go.
  image->Release();
}

// Fills a surface with pixel values row * 1000 + column.
void fill(IDirect3DSurface8* surface, unsigned width, unsigned height) {
  D3DLOCKED_RECT locked;
  ASSERT_EQ(surface->LockRect(&locked, nullptr, 0), 0);
  // Rows are stepped by Pitch in bytes, since a row can be longer than its pixels. With fewer than
  // 1000 columns each value names its place: 5007 is row 5, column 7.
  for (unsigned y = 0; y < height; ++y)
    for (unsigned x = 0; x < width; ++x)
      reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch)[x] =
          y * 1000 + x;
  surface->UnlockRect();
}

// Reads one 32 bit pixel. The point must lie inside the surface, as nothing here checks it, and
// the value is copied out before the unlock.
uint32_t pixelAt(IDirect3DSurface8* surface, unsigned x, unsigned y) {
  D3DLOCKED_RECT locked;
  surface->LockRect(&locked, nullptr, 0);
  const uint32_t value =
      reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch)[x];
  surface->UnlockRect();
  return value;
}

TEST_F(GlDevice, CopyRects) {
  makeDevice();
  IDirect3DSurface8 *source = nullptr, *dest = nullptr, *narrow = nullptr;
  device->CreateImageSurface(8, 6, D3DFMT_A8R8G8B8, &source);
  device->CreateImageSurface(10, 10, D3DFMT_A8R8G8B8, &dest);
  device->CreateImageSurface(8, 6, D3DFMT_R5G6B5, &narrow);
  fill(source, 8, 6);

  // Different pixel sizes: refused before either surface is locked.
  auto* narrowImp = static_cast<Quarn::IDirect3DSurfaceImp*>(narrow);
  // One surface has 4 bytes per pixel and the other 2; CopyRects does not convert between them.
  EXPECT_EQ(device->CopyRects(source, nullptr, 0, narrow, nullptr), Quarn::kDxFail);
  EXPECT_EQ(narrowImp->lockCount(), 0);
  EXPECT_EQ(device->CopyRects(nullptr, nullptr, 0, dest, nullptr), Quarn::kDxFail);

  // No rectangles and no points: the whole source to the top left.
  ASSERT_EQ(device->CopyRects(source, nullptr, 0, dest, nullptr), 0);
  // Column 7 of row 5 is the last source pixel. Column 8 is outside the copy and still has the
  // zero of a new surface.
  EXPECT_EQ(pixelAt(dest, 7, 5), 5007u);
  EXPECT_EQ(pixelAt(dest, 8, 5), 0u);

  // A rectangle placed near the edge is clipped to both surfaces.
  const RECT rect{.left = 2, .top = 1, .right = 8, .bottom = 6};
  const POINT at{.x = 7, .y = 8};
  // The rectangle is 6 by 5, but from (7, 8) a 10 by 10 surface has room for only 3 columns and 2
  // rows. Source (2, 1) lands at (7, 8) and source (4, 2) at (9, 9).
  ASSERT_EQ(device->CopyRects(source, &rect, 1, dest, &at), 0);
  EXPECT_EQ(pixelAt(dest, 7, 8), 1002u);
  EXPECT_EQ(pixelAt(dest, 9, 9), 2004u);
  const RECT all{.left = 0, .top = 0, .right = 8, .bottom = 6};
  const POINT negative{.x = -2, .y = -3};
  // A negative point cuts off the first 2 columns and 3 rows, and what is left keeps its offset:
  // source (7, 5) lands at (5, 2).
  ASSERT_EQ(device->CopyRects(source, &all, 1, dest, &negative), 0);
  EXPECT_EQ(pixelAt(dest, 0, 0), 3002u);  // source (2, 3) lands at (0, 0)
  EXPECT_EQ(pixelAt(dest, 5, 2), 5007u);
  const RECT outside{.left = -4, .top = -4, .right = 20, .bottom = 20};
  const POINT origin{.x = 0, .y = 0};
  // The rectangle starts 4 pixels before the source in both directions. Clipping it must move the
  // destination by the same 4, or the image would land at (0, 0).
  ASSERT_EQ(device->CopyRects(source, &outside, 1, dest, &origin), 0);
  EXPECT_EQ(pixelAt(dest, 5, 5), 1001u);  // the rectangle's (0, 0) is at (4, 4)
  EXPECT_EQ(pixelAt(dest, 9, 9), 5005u);

  source->Release();
  dest->Release();
  narrow->Release();
}

TEST_F(GlDevice, CursorFromSurfaces) {
  makeDevice();
  IDirect3DSurface8 *argb = nullptr, *rgb16 = nullptr;
  device->CreateImageSurface(32, 32, D3DFMT_A8R8G8B8, &argb);
  device->CreateImageSurface(32, 32, D3DFMT_R5G6B5, &rgb16);
  fill(argb, 32, 32);
  WindowHarness& harness = WindowHarness::get();
  const int before = harness.cursors;

  // Drops the lines logged so far, so the search below sees only what the refusal wrote.
  testenv::takeLines();
  EXPECT_EQ(device->SetCursorProperties(0, 0, rgb16), Quarn::kDxFail);
  bool logged = false;
  for (const std::string& line : testenv::takeLines())
    logged = logged || line.find("only support 4 byte ARGB right now") != std::string::npos;
  EXPECT_TRUE(logged);
  EXPECT_EQ(device->SetCursorProperties(0, 0, nullptr), Quarn::kDxFail);
  // Neither refusal made a cursor.
  EXPECT_EQ(harness.cursors, before);

  EXPECT_EQ(device->SetCursorProperties(3, 4, argb), 0);
  EXPECT_EQ(harness.cursors, before + 1);
  // The lock needed to read the cursor's pixels has been given back.
  EXPECT_EQ(static_cast<Quarn::IDirect3DSurfaceImp*>(argb)->lockCount(), 0);
  argb->Release();
  rgb16->Release();
}

// The ramp reaches the window; one the display does not take changes
// nothing, and the ramp in effect is the one it last took.
TEST_F(GlDevice, GammaRampGoesToTheWindowWhereTheDisplayTakesIt) {
  makeDevice();
  WindowHarness& harness = WindowHarness::get();
  harness.gammaRamps.clear();
  harness.takesGamma = true;
  // Scale 257 stretches 0 to 255 over the full 16 bit range, since 255 * 257 = 65535. The other
  // scales stay below that, so no entry wraps.
  const auto ramp = [](int scale) {
    D3DGAMMARAMP r;
    for (int i = 0; i < 256; ++i) r.red[i] = r.green[i] = r.blue[i] = static_cast<WORD>(i * scale);
    return r;
  };
  // The ramp is three arrays of WORD without padding, so comparing bytes compares all the entries.
  const auto same = [](const D3DGAMMARAMP& a, const D3DGAMMARAMP& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
  };
  D3DGAMMARAMP inEffect{};
  device->GetGammaRamp(&inEffect);
  EXPECT_TRUE(same(inEffect, ramp(257))) << "the identity before any";

  const D3DGAMMARAMP dim = ramp(128);
  device->SetGammaRamp(0, &dim);
  ASSERT_EQ(harness.gammaRamps.size(), 1u);
  EXPECT_TRUE(same(harness.gammaRamps[0], dim));
  device->GetGammaRamp(&inEffect);
  EXPECT_TRUE(same(inEffect, dim));

  harness.takesGamma = false;
  const D3DGAMMARAMP bright = ramp(200);
  device->SetGammaRamp(0, &bright);
  // Switched back at once, so the refusal applies to the one call above and not to later tests.
  harness.takesGamma = true;
  // The harness records a ramp even when it refuses it, so two entries mean that the device did
  // ask.
  EXPECT_EQ(harness.gammaRamps.size(), 2u) << "asked all the same";
  device->GetGammaRamp(&inEffect);
  EXPECT_TRUE(same(inEffect, dim)) << "a refused ramp changes nothing";
}

TEST_F(GlDevice, PresentSwapsThroughTheWindow) {
  makeDevice();
  // The harness outlives the single test, so only the difference counts.
  const int before = WindowHarness::get().presents;
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(WindowHarness::get().presents, before + 1);
}

TEST(Surface, LayoutAndLocks) {
  Quarn::IDirect3DSurfaceImp a, b;
  // Declared together, a is constructed before b, and the next surface made gets an offset 19
  // further on.
  EXPECT_EQ(b.vertexProgramOffset() - a.vertexProgramOffset(), 19);
  a.SetKind(Quarn::IDirect3DSurfaceImp::kImage);
  a.SetSize(100, 50);
  D3DSURFACE_DESC desc;
  a.GetDesc(&desc);
  // 100 * 50 pixels of 4 bytes, although no format was set.
  EXPECT_EQ(desc.Size, 20000u);
  D3DLOCKED_RECT whole, part;
  ASSERT_EQ(a.LockRect(&whole, nullptr, 0), 0);
  a.UnlockRect();
  const RECT at{.left = 2, .top = 3, .right = 4, .bottom = 5};
  ASSERT_EQ(a.LockRect(&part, &at, 0), 0);
  a.UnlockRect();
  EXPECT_EQ(whole.Pitch, 400);
  // Three rows of 400 bytes and two pixels of 4 bytes: 1200 + 8 = 1208. The pointers are only
  // subtracted after the unlocks, so the storage has to stay in place between two locks.
  EXPECT_EQ(static_cast<uint8_t*>(part.pBits) - static_cast<uint8_t*>(whole.pBits), 1208);

  Quarn::IDirect3DSurfaceImp narrow;
  narrow.SetKind(Quarn::IDirect3DSurfaceImp::kImage);
  narrow.SetSize(3, 1);
  narrow.LockRect(&whole, nullptr, 0);
  narrow.UnlockRect();
  // Three pixels take 12 bytes, yet the row is padded to 16. Code that steps by width instead of
  // Pitch would go wrong here.
  EXPECT_EQ(whole.Pitch, 16);

  Quarn::IDirect3DSurfaceImp depth;  // never lockable
  EXPECT_EQ(depth.LockRect(&whole, nullptr, 0), Quarn::kDxFail);
  // The struct still held the address from the narrow surface, so the failed lock itself must have
  // cleared it.
  EXPECT_EQ(whole.pBits, nullptr);

  EXPECT_FALSE(a.isVertexProgramKnown(0));
  EXPECT_FALSE(a.isVertexProgramKnown(5));
  a.setVertexProgramKnown(5, true);
  EXPECT_TRUE(a.isVertexProgramKnown(5));
}

TEST(Unknown, ReleaseAlwaysReturnsZero) {
  auto* surface = new Quarn::IDirect3DSurfaceImp;
  EXPECT_EQ(surface->AddRef(), 2u);
  // One reference is left here, yet the result is 0. Callers cannot use it to tell whether the
  // object is gone; refCount() has the real number.
  EXPECT_EQ(surface->Release(), 0u);
  EXPECT_EQ(surface->refCount(), 1);
  void* out = reinterpret_cast<void*>(0x1234);
  // Reports success but leaves the output untouched, so a caller must not take the pointer as
  // filled in.
  EXPECT_EQ(surface->QueryInterface(GUID_NULL, &out), 0);
  EXPECT_EQ(out, reinterpret_cast<void*>(0x1234));
  EXPECT_EQ(surface->Release(), 0u);
}

TEST(OsExcept, WhatCarriesCodeAndPlace) {
  // The place is added after the code only when a file and line are passed.
  EXPECT_STREQ(Quarn::osExcept("NULL Index buffer!", 0, "a", 7).what(),
               "NULL Index buffer! (0) a:7");
  EXPECT_STREQ(Quarn::osExcept("NULL Index buffer!", 0).what(), "NULL Index buffer! (0)");
}

}  // namespace
