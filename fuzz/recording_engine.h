// The engine's device wrapper over the recording device, made once for the
// fuzz targets that load buffers and textures.
#pragma once

#include "engine/device/device.h"
#include "testsupport/recordingdevice.h"

namespace fuzzing {

// The engine's device (set as such on the first call); its recorder's calls
// are cleared at each call.
inline Windows::enDevice& RecordingEngineDevice() {
  static testsupport::RecordingDevice recorder;
  static testsupport::RecordingDirect3D d3d(&recorder);
  static Windows::enDevice* device = [] {
    auto* d = new Windows::enDevice;
    d->useDirect3D(&d3d);
    Windows::enEngineInitializeParams params;
    params.fullScreen = 0;
    d->Initialize(&params);
    Windows::setEngineDevice(d);
    return d;
  }();
  recorder.clearCalls();
  return *device;
}

}  // namespace fuzzing
