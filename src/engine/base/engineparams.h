// The engine's settings record and the keys, defaults and performance
// profiles that fill it.
#pragma once

#include <cstdint>

#include "platform/win32/wintypes.h"

namespace Windows {

// One set of engine settings; the engine holds the current one and the
// three performance profiles. Flags are 0 or 1.
struct enEngineParams {
  int CPUSharing = -1;  // milliseconds slept per loop pass; negative: none
  int WaterShading = 1;
  int UnitsShading = 1;
  int DrawShadows = 1;
  unsigned ShadowsLevel = 0;  // 0..4, 4 the lowest quality
  int HitPointsByNumbers = 0;
  int HitPoints3D = 0;
  float PSCap = 1.0f;
  int TexturesResolution = 1;  // 1 full, 2 and 4 reduced
  int TexturesColorDepth = 16;
  int SoftwareCursor = 1;
  int Width = 800;
  int Height = 600;
  int ColorDepth = 16;
  int RefreshRate = 60;
  int vSync = 0;
  float Gamma = 1.0f;
  float CameraMinHeight = 100.0f;
  float CameraMaxHeight = 900.0f;
  float CameraMinPitch = 0.35f;
  float CameraMaxPitch = 1.5f;
  int FixedCamera = 1;
  int Quality = 22050;  // sample rate in hertz
  float MusicVolume = 1.0f;
  float FXVolume = 1.0f;
  float GUIVolume = 1.0f;
  LONG MusicDeviceVolume = 0;  // the linear volumes in hundredths of a decibel
  LONG FXDeviceVolume = 0;
  LONG GUIDeviceVolume = 0;
  int UseHardware = 0;
  int Field = 2;  // 5: full HRTF 3D sound
  int FullScreen = 1;
  int DrawFireArrows = 1;
  int DrawHitpoints = 1;
  float timeScale = 1.0f;
  int VegetationOpaque = 1;
  int FancyCamera = 0;
  int DisableShake = 0;
};

enum EN_PERFORMANCE_PROFILE : int {
  PERFORMANCE_LOW = 0,
  PERFORMANCE_MEDIUM = 1,
  PERFORMANCE_HIGH = 2
};

// The settings sections of the engine.
inline constexpr const char* kGraphixSection = "Graphix";
inline constexpr const char* kSoundSection = "Sound";

// The largest shadow quality step (the lowest quality).
inline constexpr unsigned kLowestShadowsLevel = 4;
// The display refresh rate taken when the resolution changes.
inline constexpr int kDefaultRefreshRate = 60;
// The texture colour depth the settings always store.
inline constexpr int kStoredTexturesColorDepth = 32;
// Camera limits (minimum height, maximum height, minimum pitch, maximum
// pitch) of the free and of the fixed camera.
inline constexpr float kFreeCameraLimits[4] = {100.0f, 900.0f, 0.35f, 1.5f};
inline constexpr float kFixedCameraLimits[4] = {100.0f, 450.0f, 0.96f, 1.5f};
// The device volume of silence.
inline constexpr LONG kSilentDeviceVolume = -10000;

}  // namespace Windows
