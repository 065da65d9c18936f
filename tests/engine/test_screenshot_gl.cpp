// A screenshot on the display's OpenGL (llvmpipe under Xvfb): a frame of
// coloured rectangles is shown, one pending frame is served, and the saved
// picture decodes to the frame read back from the window.
#include <gtest/gtest.h>

#include <SDL.h>
#include <GL/gl.h>
#include <stb_image.h>

#include <vector>

#include "engine/core/engine.h"
#include "engine/core/viewsource.h"
#include "engine/gl_env.h"
#include "testsupport/glharness.h"

namespace {

using namespace Windows;

constexpr int kSide = 64;

class SquareView : public enViewSource {
 public:
  bool cameraViewport(D3DVIEWPORT8* out) override {
    *out = D3DVIEWPORT8{0, 0, kSide, kSide, 0, 1};
    return true;
  }
};

class GlScreenshot : public enginetest::GlDeviceTest {
 protected:
  GlScreenshot() : GlDeviceTest(kSide) {}
};

TEST_F(GlScreenshot, SavedPictureIsTheFrameOnShow) {
  SquareView view;
  setViewSource(&view);
  IDirect3DDevice8* d = engine.device();
  engine.apiBeginScene();
  d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF2040C0u, 1.0f, 0);
  const D3DRECT red{8, 8, 40, 24};
  d->Clear(1, &red, D3DCLEAR_TARGET, 0xFFE02010u, 1.0f, 0);
  const D3DRECT green{40, 30, 60, 60};
  d->Clear(1, &green, D3DCLEAR_TARGET, 0xFF10C030u, 1.0f, 0);
  d->EndScene();
  d->Present(nullptr, nullptr, nullptr, nullptr);
  // What the game window's present does: the frame goes on show.
  SDL_GL_SwapWindow(testsupport::WindowHarness::get().window());

  enEngine shots;
  shots.mDevice = &engine;
  shots.mScreenshotFrames = 1;
  shots.Render();
  shots.mDevice = nullptr;
  setViewSource(nullptr);
  EXPECT_EQ(shots.mScreenshotFrames, 0u);

  glReadBuffer(GL_FRONT);
  const std::vector<uint8_t> shown = testsupport::readFrame(kSide);
  glReadBuffer(GL_BACK);
  int w = 0, h = 0, channels = 0;
  stbi_uc* saved = stbi_load("screen0000.jpg", &w, &h, &channels, 4);
  ASSERT_NE(saved, nullptr) << "no picture";
  ASSERT_EQ(w, kSide);
  ASSERT_EQ(h, kSide);
  EXPECT_GE(testsupport::matchingShare(saved, shown.data(), kSide * kSide), 0.999);
  // The picture is the frame, not an empty one: the red rectangle is there.
  const stbi_uc* p = saved + (16 * kSide + 20) * 4;
  EXPECT_GT(p[0], 200);
  EXPECT_LT(p[2], 60);
  stbi_image_free(saved);
}

}  // namespace
