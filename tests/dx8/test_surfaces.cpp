// Surfaces: refused rectangles and failed locks, the second lock's
// assertion, nearest-pixel copies between surfaces with clipping, and the
// back buffer drawing its pixels when unlocked.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dx8/core/dxerror.h"
#include "dx8/d3d/texture.h"
#include "dx8/d3dx/d3dx8tex.h"
#include "dx8_env.h"
#include "settings_env.h"

namespace {

using namespace Windows;
using Quarn::IDirect3DSurfaceImp;

// An image surface whose pixel at (x, y) is x + 100 y.
struct Numbered {
  // The kind and size are set before locking, as a surface without them refuses the lock. Values
  // stay distinct up to a width of 100: pixel (2, 1) holds 102.
  explicit Numbered(uint32_t width, uint32_t height) {
    surface.SetKind(IDirect3DSurfaceImp::kImage);
    surface.SetSize(width, height);
    D3DLOCKED_RECT locked;
    surface.LockRect(&locked, nullptr, 0);
    // Pitch counts bytes, so the row is found on a byte pointer before the cast to 32-bit pixels.
    for (uint32_t y = 0; y < height; ++y)
      for (uint32_t x = 0; x < width; ++x)
        reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch)[x] =
            x + 100 * y;
    surface.UnlockRect();
  }
  // Locks and unlocks for each read, so the lock count ends as it began. The coordinates are not
  // checked and must lie inside the surface.
  uint32_t at(uint32_t x, uint32_t y) {
    D3DLOCKED_RECT locked;
    surface.LockRect(&locked, nullptr, 0);
    const uint32_t value =
        reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch)[x];
    surface.UnlockRect();
    return value;
  }
  IDirect3DSurfaceImp surface;
};

class SurfaceLocks : public testenv::SettingsTest {};

TEST_F(SurfaceLocks, RectanglesOutsideAreRefusedAndTheCountStays) {
  Numbered image(8, 4);
  // For the 8 x 4 image in turn: a negative left edge, a top at the height, a left at the width, a
  // right one past the width, and a right edge before the left.
  const RECT cases[] = {
      {.left = -1, .top = 0, .right = 2, .bottom = 2},
      {.left = 0, .top = 4, .right = 2, .bottom = 5},
      {.left = 8, .top = 0, .right = 9, .bottom = 1},
      {.left = 2, .top = 1, .right = 9, .bottom = 2},
      {.left = 3, .top = 2, .right = 2, .bottom = 3},
  };
  for (const RECT& r : cases) {
    // pBits starts as a non-null address, so finding null proves that the failed lock cleared it.
    D3DLOCKED_RECT locked{.Pitch = 5, .pBits = &locked};
    EXPECT_EQ(image.surface.LockRect(&locked, &r, 0), Quarn::kDxFail) << r.left << "," << r.top;
    EXPECT_EQ(locked.pBits, nullptr);
    // A refused lock is not counted, so the caller must not answer it with UnlockRect.
    EXPECT_EQ(image.surface.lockCount(), 0);
  }
  // Left as constructed, with neither kind nor size set, so even a lock of the whole surface
  // fails.
  IDirect3DSurfaceImp depth;
  D3DLOCKED_RECT locked;
  EXPECT_EQ(depth.LockRect(&locked, nullptr, 0), Quarn::kDxFail);
  EXPECT_EQ(depth.lockCount(), 0);

  // A second lock while locked is told and goes on.
  testenv::takeLines();
  ASSERT_EQ(image.surface.LockRect(&locked, nullptr, 0), 0);
  ASSERT_EQ(image.surface.LockRect(&locked, nullptr, 0), 0);
  const auto lines = testenv::takeLines();
  // The assertion's line is recognised by the text of its condition, so renaming mLock or
  // rewording the check breaks this test.
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
    return line.find("mLock == 0") != std::string::npos;
  }));
  // Locks nest: each successful one adds to the count and needs its own UnlockRect, even after the
  // assertion.
  EXPECT_EQ(image.surface.lockCount(), 2);
  image.surface.UnlockRect();
  image.surface.UnlockRect();
  EXPECT_EQ(image.surface.lockCount(), 0);
}

TEST_F(SurfaceLocks, LoadSurfaceFromSurfaceTakesTheNearestPixel) {
  Numbered small(4, 4), large(8, 8);
  const RECT four{0, 0, 4, 4}, eight{0, 0, 8, 8};
  ASSERT_EQ(D3DXLoadSurfaceFromSurface(&large.surface, nullptr, &eight, &small.surface, nullptr,
                                       &four, 0, 0),
            0);
  // Doubling repeats each source pixel in a 2 x 2 block: large (5, 3) takes small (2, 1), which is
  // 102.
  for (uint32_t y = 0; y < 8; ++y)
    for (uint32_t x = 0; x < 8; ++x) EXPECT_EQ(large.at(x, y), x / 2 + 100 * (y / 2));

  Numbered source(8, 8), target(4, 4);
  ASSERT_EQ(D3DXLoadSurfaceFromSurface(&target.surface, nullptr, &four, &source.surface, nullptr,
                                       &eight, 0, 0),
            0);
  // Halving takes every second pixel and averages nothing: target (1, 1) is source (2, 2), which
  // is 202.
  for (uint32_t y = 0; y < 4; ++y)
    for (uint32_t x = 0; x < 4; ++x) EXPECT_EQ(target.at(x, y), 2 * x + 200 * y);

  // A null destination rectangle is refused here and not read as the whole surface. The source
  // must not stay locked after the failure.
  EXPECT_EQ(D3DXLoadSurfaceFromSurface(&target.surface, nullptr, nullptr, &source.surface, nullptr,
                                       &eight, 0, 0),
            Quarn::kDxFail);
  EXPECT_EQ(source.surface.lockCount(), 0);
}

TEST_F(SurfaceLocks, LoadSurfaceFromSurfaceClipsItsRectangles) {
  Numbered source(4, 4), target(4, 4);
  // Rectangles reaching past both surfaces: only pixels inside both move.
  const RECT from{-2, 0, 10, 4}, to{0, -2, 12, 2};
  // Both rectangles measure 12 x 4, so nothing is scaled and only the offset counts: target (x, y)
  // takes source (x - 2, y + 2).
  ASSERT_EQ(D3DXLoadSurfaceFromSurface(&target.surface, nullptr, &to, &source.surface, nullptr,
                                       &from, 0, 0),
            0);
  EXPECT_EQ(target.at(2, 0), 200u);  // source (0, 2)
  EXPECT_EQ(target.at(3, 1), 301u);  // source (1, 3)
  EXPECT_EQ(target.at(1, 1), 101u);  // its source lies left of the surface: unchanged
  EXPECT_EQ(target.at(2, 2), 202u);  // below the rectangle: unchanged
  EXPECT_EQ(source.surface.lockCount(), 0);
  EXPECT_EQ(target.surface.lockCount(), 0);
  // One surface as both source and destination locks it twice and copies.
  const RECT left{0, 0, 2, 4}, right{2, 0, 4, 4};
  // The halves do not overlap, so the order in which pixels are copied cannot matter. Pixel (3, 1)
  // changes from its own 103 to the 101 of (1, 1).
  EXPECT_EQ(D3DXLoadSurfaceFromSurface(&source.surface, nullptr, &right, &source.surface, nullptr,
                                       &left, 0, 0),
            0);
  EXPECT_EQ(source.at(3, 1), 101u);
  EXPECT_EQ(source.surface.lockCount(), 0);
}

TEST_F(SurfaceLocks, DebugSaveWritesATrueColourTga) {
  Numbered image(3, 2);
  const std::string base = (mRoot / "surface").string();
  // The name is passed without an extension, and the file is then found with .tga added.
  image.surface.debugSave(base.c_str());
  int width = 0, height = 0, channels = 0;
  // Asking for 4 channels makes every pixel four bytes in the order red, green, blue, alpha,
  // whatever the file stores.
  stbi_uc* pixels = stbi_load((base + ".tga").c_str(), &width, &height, &channels, 4);
  ASSERT_NE(pixels, nullptr);
  EXPECT_EQ(width, 3);
  EXPECT_EQ(height, 2);
  // Pixel (2, 1) is 102: blue 102, green 0, red 0; alpha is byte 3 (0).
  const stbi_uc* p = pixels + (1 * 3 + 2) * 4;
  // 102 belongs to the second row. A file written upside down would give 2 here, the value of
  // pixel (2, 0).
  EXPECT_EQ(p[2], 102);
  EXPECT_EQ(p[0], 0);
  stbi_image_free(pixels);
}

class GlBackBuffer : public dx8test::GlTest {};

TEST_F(GlBackBuffer, UnlockingDrawsThePixelsEachTime) {
  makeDevice(64, 32);
  IDirect3DSurface8* back = nullptr;
  ASSERT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE{}, &back), 0);
  auto* surface = static_cast<Quarn::IDirect3DBackSurface*>(back);
  // Black first, so the colours read later can only come from the unlocked pixels.
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1, 0);
  D3DLOCKED_RECT locked;
  ASSERT_EQ(back->LockRect(&locked, nullptr, 0), 0);
  // Row 0 red, the rest blue.
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 64; ++x)
      reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch)[x] =
          y < 4 ? 0xFFFF0000u : 0xFF0000FFu;
  // The counter is static and shared by all back surfaces, so only its growth is compared: one for
  // each of the two unlocks below.
  const int before = Quarn::IDirect3DBackSurface::displayCount();
  ASSERT_EQ(back->UnlockRect(), 0);
  Quarn::ID3DXStandardTextureImp* display = surface->displayTexture();
  ASSERT_NE(display, nullptr);
  dx8test::saveFrame("back_buffer", 64, 32);
  // Rows are read from the bottom: row 30 of 32 is row 1 from the top, within the four red rows,
  // and row 5 is row 26, in the blue.
  EXPECT_EQ(dx8test::readPixel(30, 30)[0], 255);  // top rows: red
  EXPECT_EQ(dx8test::readPixel(30, 5)[2], 255);   // below: blue
  EXPECT_EQ(dx8test::readPixel(30, 5)[0], 0);

  // Again, green: the same texture, sent again, drawn again.
  ASSERT_EQ(back->LockRect(&locked, nullptr, 0), 0);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 64; ++x)
      reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch)[x] =
          0xFF00FF00u;
  ASSERT_EQ(back->UnlockRect(), 0);
  // The texture object made by the first unlock is used again, and only its content is replaced.
  EXPECT_EQ(surface->displayTexture(), display);
  EXPECT_EQ(Quarn::IDirect3DBackSurface::displayCount(), before + 2);
  // This spot was red after the first unlock, so green here proves that the new pixels were both
  // sent and drawn.
  EXPECT_EQ(dx8test::readPixel(30, 30)[1], 255);
  EXPECT_EQ(dx8test::readPixel(30, 30)[0], 0);
  back->Release();
}

}  // namespace
