// Screenshots on the recording device: one picture per pending frame under
// the run's next free name with the pause count kept, the panorama's turns,
// columns and saved width, its refusal beyond the surface, a failed write,
// and the strategic view from above the map.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dx8/d3dx/d3dx8tex.h"
#include "engine/base/viewsource.h"
#include "engine_settings_env.h"

namespace {

using Windows::D3DXMATRIX;

// A first camera of a given viewport that records its turns and poses.
class RecordingView : public Windows::enViewSource {
 public:
  bool cameraViewport(Windows::D3DVIEWPORT8* out) override {
    *out = viewport;
    return true;
  }
  void rotateCameraY(float angle) override { turns.push_back(angle); }
  void cameraLocalTransform(D3DXMATRIX* out) override { *out = pose; }
  void pureSetCameraTransform(const D3DXMATRIX& m) override {
    shown.push_back(m);
    pose = m;
  }
  void storeCameraTransform(const D3DXMATRIX& m) override { pose = m; }
  bool mapExtent(float* x, float* z) override {
    *x = extentX;
    *z = extentZ;
    return extentX > 0;
  }
  void releaseModelGeometry() override { ++releases; }

  Windows::D3DVIEWPORT8 viewport{0, 0, 64, 8, 0, 1};
  std::vector<float> turns;
  std::vector<D3DXMATRIX> shown;
  D3DXMATRIX pose;
  float extentX = 0, extentZ = 0;
  int releases = 0;
};

// The width and height a BMP file's header gives; 0 when it is none.
std::pair<int32_t, int32_t> bmpSize(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  char head[26] = {};
  if (!f.read(head, sizeof head) || head[0] != 'B' || head[1] != 'M') return {0, 0};
  int32_t w = 0, h = 0;
  std::memcpy(&w, head + 18, 4);
  std::memcpy(&h, head + 22, 4);
  return {w, h < 0 ? -h : h};
}

class Screenshots : public enginetest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    startDevice();
    changeHooks([&](Windows::EngineHooks& hooks) {
      hooks.view = Quarn::hookTo<Windows::enViewSource>(&view);
    });
  }
  RecordingView view;
};

TEST_F(Screenshots, EachPendingFrameSavesOnePictureUnderTheNextFreeName) {
  for (const char* taken : {"screen0000.jpg", "screen0001.jpg"}) std::ofstream(taken) << "x";
  mEngine.Pause(1);
  const unsigned pauses = mEngine.mPauseCount;
  mEngine.mScreenshotFrames = 1;
  mEngine.Render();
  EXPECT_EQ(mEngine.mScreenshotFrames, 0u);
  EXPECT_EQ(mEngine.mPauseCount, pauses);
  // BMP data of the camera's viewport whatever the name says.
  EXPECT_EQ(bmpSize("screen0002.jpg"), std::make_pair(64, 8));
  EXPECT_EQ(mRecorder.count("GetFrontBuffer"), 1);
  // No frame pending, no picture.
  mEngine.Render();
  EXPECT_EQ(mRecorder.count("GetFrontBuffer"), 1);
  // Later pictures count on without looking.
  std::ofstream("screen0003.jpg") << "x";
  mEngine.mScreenshotFrames = 2;
  mEngine.Render();
  mEngine.Render();
  EXPECT_EQ(bmpSize("screen0003.jpg"), std::make_pair(64, 8));
  EXPECT_EQ(bmpSize("screen0004.jpg"), std::make_pair(64, 8));
  EXPECT_EQ(mEngine.mPauseCount, pauses);
}

TEST_F(Screenshots, AFailedWriteIsReportedAndLeavesNoFile) {
  // The working folder is gone: nothing can be written into it.
  const std::filesystem::path gone = std::filesystem::current_path() / "gone";
  std::filesystem::create_directories(gone);
  std::filesystem::current_path(gone);
  std::filesystem::remove(gone);
  EXPECT_LT(mDevice.saveBackBufferToFile(), 0);
  mEngine.mScreenshotFrames = 1;
  mEngine.mPauseCount = 0;
  mEngine.Render();
  EXPECT_EQ(mEngine.mPauseCount, 0u);
  EXPECT_EQ(mEngine.mScreenshotFrames, 0u);
  std::filesystem::current_path(mRoot);
  // Saving refuses other formats and empty regions outright.
  Windows::IDirect3DSurface8* s = nullptr;
  ASSERT_EQ(mRecorder.CreateImageSurface(4, 4, Windows::D3DFMT_A8R8G8B8, &s), 0);
  EXPECT_LT(Windows::D3DXSaveSurfaceToFileA("a.png", Windows::D3DXIFF_PNG, s, nullptr, nullptr), 0);
  const Windows::RECT empty{2, 0, 2, 4};
  EXPECT_LT(Windows::D3DXSaveSurfaceToFileA("a.bmp", Windows::D3DXIFF_BMP, s, nullptr, &empty), 0);
  EXPECT_FALSE(std::filesystem::exists("a.png"));
  EXPECT_FALSE(std::filesystem::exists("a.bmp"));
  s->Release();
}

TEST_F(Screenshots, PanoramaOfNColumnsTurnsNPlusOneTimes) {
  const unsigned pauses = mEngine.mPauseCount;
  ASSERT_TRUE(mEngine.beginPanorama());
  // 8 pixels high: 48 columns of one pixel, a full turn, one frame more.
  const uint32_t columns = 48;
  EXPECT_EQ(mEngine.mScreenshotFrames, columns + 1);
  EXPECT_EQ(mEngine.mStrategicMode, 1);
  EXPECT_EQ(mEngine.mStripIndex, -1);
  EXPECT_NEAR(mEngine.mRotationStep, 2 * 3.14159265f / columns, 1e-6f);
  EXPECT_EQ(mEngine.mPauseCount, pauses + 1);
  EXPECT_EQ(mRecorder.count("CreateImageSurface"), 1);
  for (uint32_t i = 0; i <= columns; ++i) mEngine.Render();
  EXPECT_EQ(view.turns.size(), columns + 1);
  for (float t : view.turns) EXPECT_EQ(t, mEngine.mRotationStep);
  // The first pass copies no column.
  EXPECT_EQ(mRecorder.count("GetFrontBuffer"), static_cast<int>(columns));
  EXPECT_EQ(bmpSize("composed.bmp"), std::make_pair(48, 8));
  EXPECT_EQ(mEngine.mStrategicMode, 0);
  EXPECT_EQ(mEngine.mComposed, nullptr);
  EXPECT_EQ(mEngine.mPauseCount, pauses);
}

TEST_F(Screenshots, PanoramaWiderThanItsSurfaceIsRefused) {
  struct Case {
    Windows::UINT height = 0;
    float strip = 1.0f;
    bool starts = false;
  };
  for (const Case& c : {Case{.height = 1365, .starts = true}, Case{.height = 1366},
                        Case{.height = 100, .strip = 7.0f, .starts = true}, Case{.height = 0}}) {
    view.viewport.Height = c.height;
    mEngine.mStripWidth = c.strip;
    mEngine.mScreenshotFrames = 0;
    mEngine.mPauseCount = 0;
    EXPECT_EQ(mEngine.beginPanorama(), c.starts) << c.height;
    EXPECT_EQ(mEngine.mPauseCount, c.starts ? 1u : 0u);
    EXPECT_EQ(mEngine.mStrategicMode, c.starts ? 1 : 0);
    EXPECT_EQ(mEngine.mScreenshotFrames == 0, !c.starts);
    mEngine.mStrategicMode = 0;
  }
}

TEST_F(Screenshots, StrategicViewLooksDownFromOverTheMapsMiddle) {
  view.extentX = 400;
  view.extentZ = 300;
  D3DXMatrixTranslation(&view.pose, 1, 2, 3);
  const D3DXMATRIX before = view.pose;
  mEngine.takeStrategicScreenshot();
  ASSERT_EQ(view.shown.size(), 1u);
  const D3DXMATRIX& m = view.shown[0];
  EXPECT_EQ(m._22, 0.0f);
  EXPECT_EQ(m._23, 1.0f);
  EXPECT_EQ(m._32, -1.0f);
  EXPECT_EQ(m._41, 200.0f);
  EXPECT_EQ(m._42, 350.0f);
  EXPECT_EQ(m._43, -150.0f);
  // The camera's own matrix is put back.
  EXPECT_EQ(std::memcmp(&view.pose, &before, sizeof before), 0);
  EXPECT_EQ(view.releases, 1);
}

}  // namespace
