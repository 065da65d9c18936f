// A screenshot on the display's OpenGL (llvmpipe under Xvfb): a frame of
// coloured rectangles is presented, one pending frame is served, and the
// saved picture decodes to the frame read back before it went on show.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <filesystem>
#include <vector>

#include "dx8/d3d/device.h"
#include "engine/base/hooks.h"
#include "engine/base/viewsource.h"
#include "engine/core/engine.h"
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
  ScopedEngineHooks hooks({.view = Quarn::hookTo<enViewSource>(&view)});
  IDirect3DDevice8* d = engine.device();
  engine.apiBeginScene();
  d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF2040C0u, 1.0f, 0);
  // Rectangles through the scissor (rows counted from the top here).
  auto rectangle = [d](int left, int top, int right, int bottom, D3DCOLOR colour) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(left, kSide - bottom, right - left, bottom - top);
    d->Clear(0, nullptr, D3DCLEAR_TARGET, colour, 1.0f, 0);
    glDisable(GL_SCISSOR_TEST);
  };
  rectangle(8, 8, 40, 24, 0xFFE02010u);
  rectangle(40, 30, 60, 60, 0xFF10C030u);
  d->EndScene();
  // What Render asks before its frame while a picture is pending.
  Quarn::keepNextPresentedFrame();
  const std::vector<uint8_t> drawn = testsupport::readFrame(kSide);
  d->Present(nullptr, nullptr, nullptr, nullptr);

  // The first free name is looked for from 0: an earlier test of the process
  // may have left its picture in this folder.
  std::filesystem::remove("screen0000.jpg");
  // The image writer's row order is one setting of the process, which
  // another writer may have left flipped: the picture keeps its own order.
  stbi_flip_vertically_on_write(1);
  enEngine shots;
  shots.mDevice = &engine;
  shots.mScreenshotFrames = 1;
  shots.Render();
  shots.mDevice = nullptr;
  stbi_flip_vertically_on_write(0);
  EXPECT_EQ(shots.mScreenshotFrames, 0u);

  int w = 0, h = 0, channels = 0;
  stbi_uc* saved = stbi_load("screen0000.jpg", &w, &h, &channels, 4);
  ASSERT_NE(saved, nullptr) << "no picture";
  ASSERT_EQ(w, kSide);
  ASSERT_EQ(h, kSide);
  EXPECT_GE(testsupport::matchingShare(saved, drawn.data(), kSide * kSide), 0.999);
  // The picture is the frame, not an empty one: the red rectangle is there.
  const stbi_uc* p = saved + (16 * kSide + 20) * 4;
  EXPECT_GT(p[0], 200) << int(p[0]) << " " << int(p[1]) << " " << int(p[2]);
  EXPECT_LT(p[2], 60);
  const stbi_uc* q = saved + (50 * kSide + 50) * 4;
  EXPECT_GT(q[1], 150);
  EXPECT_LT(q[0], 60);
  stbi_image_free(saved);
  std::filesystem::remove("screen0000.jpg");
}

}  // namespace
