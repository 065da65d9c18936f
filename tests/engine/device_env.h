// Shared set-up of the device tests: a device wrapper created over the
// recording Direct3D object, with a host that records what it was told.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/device/device.h"
#include "testsupport/enginedevice.h"
#include "testsupport/recordingdevice.h"

namespace enginetest {

class RecordingHost : public Windows::enDeviceHost {
 public:
  Windows::HWND window() override { return reinterpret_cast<Windows::HWND>(intptr_t{0x1000}); }
  void pause() override { ++pauses; }
  void resume() override { ++resumes; }
  void displayChanged(Windows::UINT w, Windows::UINT h) override { changes.push_back({w, h}); }
  void reloadSoftwareCursor(const char* file) override { cursors.push_back(file); }
  void messageBox(const char* text, const char*, Windows::UINT) override { boxes.push_back(text); }
  void sleep(Windows::DWORD ms) override { slept += ms; }
  const Windows::enSceneDescription* scene() override { return &sceneDescription; }
  bool nearestLight(const float*, Windows::enNearestLight* out) override {
    if (!light) return false;
    *out = *light;
    return true;
  }

  int pauses = 0, resumes = 0;
  Windows::DWORD slept = 0;
  std::vector<std::pair<Windows::UINT, Windows::UINT>> changes;
  std::vector<std::string> cursors, boxes;
  Windows::enSceneDescription sceneDescription;
  const Windows::enNearestLight* light = nullptr;
};

class DeviceTest : public ::testing::Test {
 protected:
  // Creates the wrapper (windowed 800 x 600) and starts it as the engine does.
  void start() { ASSERT_TRUE(testsupport::startEngineDevice(mDevice, &mD3D)); }
  void TearDown() override { Windows::setEngineDevice(nullptr); }

  testsupport::RecordingDevice mRecorder;
  testsupport::RecordingDirect3D mD3D{&mRecorder};
  RecordingHost mHost;
  Windows::enDevice mDevice{&mHost};
};

}  // namespace enginetest
