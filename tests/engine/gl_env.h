// Shared set-up of the engine's GL tests: the device wrapper over the
// emulation on the harness window (windowed, square), as the engine's device.
#pragma once

#include <gtest/gtest.h>

#include "dx8/d3d/direct3d.h"
#include "engine/device/device.h"
#include "settings_env.h"
#include "testsupport/glharness.h"

namespace enginetest {

class GlDeviceTest : public testenv::SettingsTest {
 protected:
  explicit GlDeviceTest(unsigned size) : mSide(size) {}

  void SetUp() override {
    testenv::SettingsTest::SetUp();
    REQUIRE_DISPLAY();
    Quarn::SetStageContext(testsupport::WindowHarness::get().pair());
    d3d = Windows::Direct3DCreate8(220);
    ASSERT_NE(d3d, nullptr);
    engine.useDirect3D(d3d);
    Windows::enEngineInitializeParams params;
    params.fullScreen = 0;
    params.width = mSide;
    params.height = mSide;
    engine.Initialize(&params);
    ASSERT_NE(engine.device(), nullptr) << "the wrapper made no device";
    Windows::setEngineDevice(&engine);
    Windows::enDeviceParams p;
    p.width = mSide;
    p.height = mSide;
    ASSERT_EQ(engine.Reset(&p), 0);
    engine.SetDeviceDefaultState();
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
