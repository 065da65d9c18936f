// Shared set-up of the engine object tests: the settings store in a
// temporary folder, fixed machine facts, an engine with a device wrapper
// over the recording Direct3D object, and hooks that record what the engine
// told the services above it.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "device_env.h"
#include "engine/base/hooks.h"
#include "engine/core/engine.h"
#include "engine/core/machine.h"
#include "platform/settings/profile.h"
#include "settings_env.h"

namespace enginetest {

// The prefs of engine tests: no automatic detection, low settings, window.
inline void writeTestPrefs() {
  using P = Windows::enVelkorProfile;
  P::WriteInt("Graphix", "AutoDetectSettings", 0);
  P::WriteInt("Graphix", "FullScreen", 0);
  P::WriteInt("Graphix", "Width", 800);
  P::WriteInt("Graphix", "Height", 600);
  P::WriteInt("Graphix", "WaterShading", 0);
  P::WriteInt("Graphix", "DrawShadows", 0);
  P::WriteInt("Graphix", "ShadowsLevel", 4);
  P::WriteInt("Graphix", "TexturesResolution", 4);
  P::WriteFloat("Graphix", "PSCap", 0.1f);
  P::WriteInt("Graphix", "CPUSharing", -1);
  P::WriteFloat("Sound", "MusicVolume", 0.0f);
}

// A machine of a given size on a current system.
inline Windows::enMachineFacts machine(int memoryMegs, float mhz, int processors, int videoMegs) {
  Windows::enMachineFacts f;
  f.memoryMegs = memoryMegs;
  f.processorMHz = mhz;
  f.processors = processors;
  f.videoMegs = videoMegs;
  std::snprintf(f.videoSource, sizeof f.videoSource, "testcard's query");
  std::snprintf(f.processorName, sizeof f.processorName, "testcpu");
  std::snprintf(f.osVersion, sizeof f.osVersion, "Linux 6.1");
  return f;
}

class RecordingHooks : public Windows::enEngineHooks {
 public:
  void setParticleIntensityCap(float cap) override { caps.push_back(cap); }
  void applyWaterType(int shading) override { water.push_back(shading); }
  void changeHitPointsRepresentation(int numbers) override { hitPoints.push_back(numbers); }
  void reloadView() override { ++reloads; }
  void setCameraLimits(const float l[4]) override { limits.push_back({l[0], l[1], l[2], l[3]}); }

  std::vector<float> caps;
  std::vector<int> water, hitPoints;
  int reloads = 0;
  std::vector<std::array<float, 4>> limits;
};

class EngineTest : public testenv::SettingsTest {
 protected:
  void SetUp() override {
    testenv::SettingsTest::SetUp();
    // The game log at information level and up.
    Quarn::Prefs::instance()->set("logging", "game", "2");
    Windows::XSmartLog::logger().reset();
    Windows::enMachineFacts facts = machine(2048, 3000.0f, 4, 256);
    Windows::setMachineFacts(&facts);
    mEngineHooks.emplace(
        Windows::EngineHooks{.services = Quarn::hookTo<Windows::enEngineHooks>(&mHooks)});
  }
  void TearDown() override {
    mEngine.mDevice = nullptr;  // not the engine's
    Windows::setEngineDevice(nullptr);
    Windows::setMachineFacts(nullptr);
    testenv::SettingsTest::TearDown();
    Windows::XSmartLog::logger().reset();
  }

  // Sets fields of the installed record until the test ends.
  void changeHooks(const std::function<void(Windows::EngineHooks&)>& change) {
    Windows::EngineHooks hooks = Windows::installedEngineHooks();
    change(hooks);
    mEngineHooks.emplace(std::move(hooks));
  }

  // Creates the device wrapper (windowed 800 x 600) and hands it to the engine.
  void startDevice() {
    ASSERT_TRUE(testsupport::startEngineDevice(mDevice, &mD3D));
    mEngine.mDevice = &mDevice;
  }

  testsupport::RecordingDevice mRecorder;
  testsupport::RecordingDirect3D mD3D{&mRecorder};
  RecordingHost mHost;
  Windows::enDevice mDevice{&mHost};
  RecordingHooks mHooks;
  std::optional<Windows::ScopedEngineHooks> mEngineHooks;
  Windows::enEngine mEngine;
};

}  // namespace enginetest
