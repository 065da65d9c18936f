// Single screenshots: the frame on show read into a kept surface of the
// camera's viewport size and saved under the run's next free picture name.
#include <cstdio>
#include <string>

#include "dx8/d3dx/d3dx8tex.h"
#include "engine/base/viewsource.h"
#include "engine/device/device.h"

namespace Windows {

namespace {
std::string pictureName(int number) {
  char name[32];
  // Pads to four digits: 7 gives screen0007.jpg, and 10000 simply grows to five.
  std::snprintf(name, sizeof name, "screen%04d.jpg", number);
  return name;
}

bool exists(const std::string& name) {
  // A file that cannot be opened for reading counts as absent.
  if (FILE* f = std::fopen(name.c_str(), "rb")) {
    std::fclose(f);
    return true;
  }
  return false;
}
}  // namespace

void enDevice::releaseScreenshotSurface() {
  SAFE_RELEASE(mScreenshotSurface);
}

// The returned surface stays owned by the device object and is reused by the next grab, so callers
// must not release it. Null means no picture could be taken.
IDirect3DSurface8* enDevice::grabFrontBuffer() {
  if (!mDevice) return nullptr;
  D3DVIEWPORT8 viewport{};
  if (!viewSource()->cameraViewport(&viewport)) viewport = mViewport;
  if (viewport.Width == 0 || viewport.Height == 0) return nullptr;
  if (mScreenshotSurface) {
    D3DSURFACE_DESC desc{};
    mScreenshotSurface->GetDesc(&desc);
    // Releasing also has to clear the pointer, because the test below creates a new surface when
    // it is null.
    if (desc.Width != viewport.Width || desc.Height != viewport.Height) releaseScreenshotSurface();
  }
  if (!mScreenshotSurface &&
      mDevice->CreateImageSurface(viewport.Width, viewport.Height, D3DFMT_A8R8G8B8,
                                  &mScreenshotSurface) < 0) {
    mScreenshotSurface = nullptr;
    return nullptr;
  }
  if (!mScreenshotSurface || mDevice->GetFrontBuffer(mScreenshotSurface) < 0) return nullptr;
  return mScreenshotSurface;
}

HRESULT enDevice::saveBackBufferToFile() {
  // A negative number means this run has not searched yet. The first shot looks for a gap on disk;
  // later shots count up without looking.
  if (mScreenshotNumber < 0) {
    mScreenshotNumber = 0;
    while (exists(pictureName(mScreenshotNumber))) ++mScreenshotNumber;
  } else {
    ++mScreenshotNumber;
  }
  const std::string name = pictureName(mScreenshotNumber);
  IDirect3DSurface8* frame = grabFrontBuffer();
  // The number is already taken here, so a failed grab leaves a gap in the names.
  if (!frame) return E_FAIL;
  return D3DXSaveSurfaceToFileA(name.c_str(), D3DXIFF_BMP, frame, nullptr, nullptr);
}

}  // namespace Windows
