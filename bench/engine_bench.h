// Shared pieces of the engine benchmarks: a texture that is only a handle,
// and a device wrapper started over the recording Direct3D object.
#pragma once

#include "engine/device/device.h"
#include "engine/resource/texture.h"
#include "testsupport/recordingdevice.h"

namespace enginebench {

struct PlainTexture : Windows::enTexture {
  Windows::HRESULT CreateCopy(Windows::enResource**) override { return Windows::S_OK; }
  Windows::HRESULT grDestroyDeviceObjects(int) override { return Windows::S_OK; }
  Windows::HRESULT grCreateDeviceObjects(int) override { return Windows::S_OK; }
  Windows::HRESULT grReleaseDeviceObjects() override { return Windows::S_OK; }
  Windows::HRESULT grRestoreDeviceObjects() override { return Windows::S_OK; }
};

// Windowed 800 x 600, the engine's device, first default state.
inline void startDevice(Windows::enDevice& device, testsupport::RecordingDirect3D& d3d) {
  device.useDirect3D(&d3d);
  Windows::enEngineInitializeParams params;
  params.fullScreen = 0;
  params.width = 800;
  params.height = 600;
  device.Initialize(&params);
  Windows::setEngineDevice(&device);
  Windows::enDeviceParams p;
  device.Reset(&p);
  device.SetDeviceDefaultState();
}

}  // namespace enginebench
