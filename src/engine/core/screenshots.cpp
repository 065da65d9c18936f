// Screenshots served after each rendered frame: single pictures, and the
// panorama composed of one column per frame while the first camera turns;
// and the top-down view of the strategic screenshot.
#include <cmath>

#include "dx8/d3dx/d3dx8tex.h"
#include "engine/base/timer.h"
#include "engine/base/viewsource.h"
#include "engine/core/engine.h"
#include "engine/device/device.h"
#include "platform/base/logging.h"

namespace Windows {

namespace {
// The panorama's surface: as wide as this, as high as the viewport.
constexpr UINT kPanoramaWidth = 8192;
constexpr float kPanoramaStepLimit = 0.04f;
constexpr const char* kPanoramaFile = "composed.bmp";
// The strategic view's height over the map: this many times half its width.
constexpr float kStrategicHeight = 1.75f;
constexpr float kDegree = 3.14159265f / 180.0f;

void setStepLimit(enTimer* timer, float limit) {
  if (timer) timer->mStepLimit = limit;
}
}  // namespace

void enEngine::serveScreenshots() {
  if (mStrategicMode) {
    composePanoramaColumn();
    return;
  }
  Pause(1);
  --mScreenshotFrames;
  const HRESULT result = mDevice ? mDevice->saveBackBufferToFile() : E_FAIL;
  if (result < 0)
    XSmartLog::WriteError("Screenshot could not be saved (0x%08X)", static_cast<unsigned>(result));
  Pause(0);
}

void enEngine::composePanoramaColumn() {
  D3DVIEWPORT8 viewport{};
  viewSource()->cameraViewport(&viewport);
  const LONG strip = static_cast<LONG>(mStripWidth);
  if (mStripIndex >= 0 && mComposed && mDevice) {
    // The emulated back buffer holds no drawn pixels: the column comes from
    // the frame on show.
    if (IDirect3DSurface8* frame = mDevice->grabFrontBuffer()) {
      RECT to{static_cast<LONG>(static_cast<float>(mStripIndex) * mStripWidth), 0, 0,
              static_cast<LONG>(viewport.Height)};
      to.right = to.left + strip;
      RECT from{static_cast<LONG>(viewport.Width / 2), 0, 0, static_cast<LONG>(viewport.Height)};
      from.right = from.left + strip;
      D3DXLoadSurfaceFromSurface(mComposed, nullptr, &to, frame, nullptr, &from, D3DX_FILTER_NONE,
                                 0);
    }
  }
  ++mStripIndex;
  viewSource()->rotateCameraY(mRotationStep);
  --mScreenshotFrames;
  if (mScreenshotFrames) return;

  if (mComposed) {
    const RECT region{0, 0, static_cast<LONG>(static_cast<float>(mStripIndex) * mStripWidth),
                      static_cast<LONG>(viewport.Height)};
    const HRESULT result =
        D3DXSaveSurfaceToFileA(kPanoramaFile, D3DXIFF_BMP, mComposed, nullptr, &region);
    if (result < 0)
      XSmartLog::WriteError("Panorama %s could not be saved (0x%08X)", kPanoramaFile,
                            static_cast<unsigned>(result));
  }
  SAFE_RELEASE(mComposed);
  mStrategicMode = 0;
  Pause(0);
}

bool enEngine::beginPanorama() {
  D3DVIEWPORT8 viewport{};
  if (!mDevice || !mDevice->device() || !viewSource()->cameraViewport(&viewport) ||
      !(mStripWidth > 0))
    return false;
  const float columns = std::floor(static_cast<float>(viewport.Height) * 6.0f / mStripWidth);
  // Every column, the last included, must lie on the surface.
  if (!(columns >= 1.0f) || columns * mStripWidth > static_cast<float>(kPanoramaWidth)) {
    XSmartLog::WriteError("Panorama refused: %.0f columns of %.1f pixels do not fit %u pixels",
                          static_cast<double>(columns), static_cast<double>(mStripWidth),
                          kPanoramaWidth);
    return false;
  }
  IDirect3DSurface8* surface = nullptr;
  if (mDevice->device()->CreateImageSurface(kPanoramaWidth, viewport.Height, D3DFMT_X8R8G8B8,
                                            &surface) < 0 ||
      !surface)
    return false;
  Pause(1);
  mStrategicMode = 1;
  mScreenshotFrames = static_cast<uint32_t>(columns);
  mRotationStep = 360.0f / columns * kDegree;
  ++mScreenshotFrames;
  setStepLimit(mTimer, kPanoramaStepLimit);
  SAFE_RELEASE(mComposed);
  mComposed = surface;
  mStripIndex = -1;
  return true;
}

void enEngine::takeStrategicScreenshot() {
  enViewSource* view = viewSource();
  float width = 0, depth = 0;
  if (view->mapExtent(&width, &depth)) {
    const float cx = width / 2, cz = -depth / 2;
    D3DXMATRIX before;
    view->cameraLocalTransform(&before);
    const float rows[16] = {1,  0,
                            0,  0,  //
                            0,  0,
                            1,  0,  //
                            0,  -1,
                            0,  0,  //
                            cx, kStrategicHeight * cx,
                            cz, 1};
    const D3DXMATRIX above(rows);
    view->pureSetCameraTransform(above);
    view->storeCameraTransform(before);
  }
  view->releaseModelGeometry();
}

}  // namespace Windows
