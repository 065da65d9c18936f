// The engine's device wrapper in the engine's tests and benchmarks: started
// the way the engine's start-up does, and a texture that is only a handle
// (header only: the test support library itself stays below the engine).
#pragma once

#include "engine/device/device.h"
#include "engine/device/texture.h"

namespace testsupport {

// A texture with only its Direct3D object (set mTexture; null it before
// destruction when it is not a real texture).
struct PlainTexture : Windows::enTexture {
  Windows::HRESULT CreateCopy(Windows::enResource**) override { return Windows::S_OK; }
  Windows::HRESULT grDestroyDeviceObjects(int) override { return Windows::S_OK; }
  Windows::HRESULT grCreateDeviceObjects(int) override { return Windows::S_OK; }
  Windows::HRESULT grReleaseDeviceObjects() override { return Windows::S_OK; }
  Windows::HRESULT grRestoreDeviceObjects() override { return Windows::S_OK; }
};

// Creates the wrapper over d3d, windowed at width x height, makes it the
// engine's device and starts it as the engine does: a reset with the display
// parameters, the default state into the mirror, and the reset of applying
// the settings, which sends that state to the device (until then the device
// holds what the first reset sent). False when no device was made or a
// reset failed.
inline bool startEngineDevice(Windows::enDevice& device, Windows::IDirect3D8* d3d,
                              unsigned width = 800, unsigned height = 600) {
  device.useDirect3D(d3d);
  Windows::enEngineInitializeParams creation;
  creation.fullScreen = 0;
  creation.width = width;
  creation.height = height;
  device.Initialize(&creation);
  if (!device.device()) return false;
  Windows::setEngineDevice(&device);
  Windows::enDeviceParams params;
  params.width = width;
  params.height = height;
  if (device.Reset(&params) != Windows::S_OK) return false;
  device.SetDeviceDefaultState();
  return device.Reset(&params) == Windows::S_OK;
}

}  // namespace testsupport
