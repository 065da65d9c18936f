// Shared set-up of the engine's GL tests: the device wrapper over the
// emulation on the harness window (windowed, square), as the engine's device.
#pragma once

#include <gtest/gtest.h>

#include "dx8/d3d/direct3d.h"
#include "engine/device/device.h"
#include "settings_env.h"
#include "testsupport/enginedevice.h"
#include "testsupport/glharness.h"

namespace enginetest {

class GlDeviceTest : public testenv::SettingsTest {
 protected:
  // host (null for none) outlives the test.
  explicit GlDeviceTest(unsigned size, Windows::enDeviceHost* host = nullptr)
      : engine(host), mSide(size) {}

  void SetUp() override {
    testenv::SettingsTest::SetUp();
    REQUIRE_DISPLAY();
    Quarn::SetStageContext(testsupport::WindowHarness::get().pair());
    d3d = Windows::Direct3DCreate8(220);
    ASSERT_NE(d3d, nullptr);
    ASSERT_TRUE(testsupport::startEngineDevice(engine, d3d, mSide, mSide));
  }
  void TearDown() override {
    engine.Cleanup3DEnvironment();
    SAFE_RELEASE(d3d);
    Windows::setEngineDevice(nullptr);
    testenv::SettingsTest::TearDown();
  }

  Windows::IDirect3D8* d3d = nullptr;
  Windows::enDevice engine;

 private:
  unsigned mSide;
};

}  // namespace enginetest
