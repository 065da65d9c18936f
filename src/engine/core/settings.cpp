// The engine's settings: reading them at start-up, the automatic choice of a
// performance profile, applying a changed record and writing it back.
#include <cstdio>
#include <cstring>

#include "dx8/gl/cardsettings.h"
#include "engine/base/timer.h"
#include "engine/core/engine.h"
#include "engine/core/machine.h"
#include "engine/device/device.h"
#include "engine/render/renderer.h"
#include "engine/resource/resourcemanager.h"
#include "engine/sound/soundcontroller.h"
#include "engine/sound/soundmanager.h"
#include "platform/base/logging.h"
#include "platform/settings/profile.h"

namespace Windows {

namespace {

int flag(int v) {
  return v != 0 ? 1 : 0;
}

// A negative stored value turns into a huge unsigned one and ends at kLowestShadowsLevel like any
// other value that is too large: -1 becomes 4294967295 and is then cut.
unsigned clampShadowsLevel(int stored) {
  unsigned level = static_cast<unsigned>(stored);
  return level > kLowestShadowsLevel ? kLowestShadowsLevel : level;
}

// The order is lowest height, highest height, lowest pitch, highest pitch. ApplySettings builds
// the array for setCameraLimits in the same order, so change both together.
void storeCameraLimits(enEngineParams& p, const float limits[4]) {
  p.CameraMinHeight = limits[0];
  p.CameraMaxHeight = limits[1];
  p.CameraMinPitch = limits[2];
  p.CameraMaxPitch = limits[3];
}

}  // namespace

// Converts the three volumes and copies the results to the shared sound context. Call it after
// every change to a volume in mParams. It only updates the numbers; pushSoundVolumes hands them on
// to the music and the loaded sounds.
void enEngine::computeDeviceVolumes() {
  mParams.MusicDeviceVolume = floatVolumeToD3Dvolume(mParams.MusicVolume);
  mParams.FXDeviceVolume = floatVolumeToD3Dvolume(mParams.FXVolume);
  mParams.GUIDeviceVolume = floatVolumeToD3Dvolume(mParams.GUIVolume);
  enSoundContext& c = soundContext();
  c.musicVolume = mParams.MusicDeviceVolume;
  c.effectsVolume = mParams.FXDeviceVolume;
  c.interfaceVolume = mParams.GUIDeviceVolume;
}

void enEngine::ReadInitializationParameters() {
  using P = enVelkorProfile;
  const char* g = kGraphixSection;
  if (P::GetInt(g, "AutoDetectSettings", 1) != 0) {
    // The flag is cleared before detection starts, so detection runs once and later starts take
    // the branch below until someone sets it again. A profile without the key counts as set.
    P::WriteInt(g, "AutoDetectSettings", 0);
    initializePerformanceParams();
    autoDetectPerformanceSettings();
  } else {
    enEngineParams& p = mParams;
    // pass sleeps at its end only when this is 0 or more, so the default of -1 turns that sleep
    // off.
    p.CPUSharing = P::GetInt(g, "CPUSharing", -1);
    p.WaterShading = P::GetInt(g, "WaterShading", 1);
    p.UnitsShading = flag(P::GetInt(g, "UnitsShading", 1));
    p.DrawShadows = P::GetInt(g, "DrawShadows", 1);
    p.ShadowsLevel = clampShadowsLevel(P::GetInt(g, "ShadowsLevel", 0));
    p.FixedCamera = P::GetInt(g, "FixedCamera", 1);
    p.HitPointsByNumbers = P::GetInt(g, "HitPointsByNumbers", 0);
    p.HitPoints3D = P::GetInt(g, "3DHitPoints", 0);
    p.TexturesResolution = P::GetInt(g, "TexturesResolution", 1);
    p.TexturesColorDepth = P::GetInt(g, "TexturesColorDepth", 16);
    p.Width = P::GetInt(g, "Width", 800);
    p.Height = P::GetInt(g, "Height", 600);
    p.ColorDepth = P::GetInt(g, "ColorDepth", 16);
    p.RefreshRate = P::GetInt(g, "RefreshRate", 60);
    p.vSync = P::GetInt(g, "vSync", 0);
    p.Gamma = P::GetFloat(g, "Gamma", 1.0f);
    p.SoftwareCursor = P::GetInt(g, "SoftwareCursor", 1);
    p.FullScreen = flag(P::GetInt(g, "FullScreen", 1));
    p.PSCap = P::GetFloat(g, "PSCap", 1.0f);
    readSoundSettings();
    p.timeScale = P::GetFloat(g, "timeScale", 1.0f);
    mSpecialKeys = P::GetInt(g, "SpecialKeys", 0);
    p.FancyCamera = P::GetInt(g, "FancyCamera", 0);
    p.DisableShake = P::GetInt(g, "DisableShake", 0);
  }
  hooks()->setParticleIntensityCap(mParams.PSCap);
  // Runs after both branches, so the stored fire arrow and hit point choices also replace the ones
  // a detected performance profile brought along.
  restoreGamePlaySettings();
}

// Besides start-up, this runs when the window becomes active again, to bring back the volumes that
// MsgProc set to zero. The device volumes are computed only after all three volumes have been
// read.
void enEngine::readSoundSettings() {
  using P = enVelkorProfile;
  const char* s = kSoundSection;
  mParams.Quality = P::GetInt(s, "Quality", 22050);
  mParams.FXVolume = P::GetFloat(s, "FXVolume", 1.0f);
  mParams.GUIVolume = P::GetFloat(s, "GUIVolume", 1.0f);
  mParams.MusicVolume = P::GetFloat(s, "MusicVolume", 1.0f);
  computeDeviceVolumes();
  mParams.UseHardware = flag(P::GetInt(s, "UseHardware", 0));
  mParams.Field = P::GetInt(s, "Field", 2);
}

void enEngine::restoreGamePlaySettings() {
  mParams.DrawFireArrows = enVelkorProfile::GetInt(kGraphixSection, "DrawFireArrows", 1);
  mParams.DrawHitpoints = enVelkorProfile::GetInt(kGraphixSection, "DrawHitpoints", 1);
}

void enEngine::saveGamePlaySettings() {
  enVelkorProfile::WriteInt(kGraphixSection, "DrawFireArrows",
                            static_cast<unsigned>(mParams.DrawFireArrows));
  enVelkorProfile::WriteInt(kGraphixSection, "DrawHitpoints",
                            static_cast<unsigned>(mParams.DrawHitpoints));
}

// Writes most of mParams but not all of it: CPUSharing, UnitsShading, FancyCamera and DisableShake
// keep their stored values, and the fire arrow and hit point choices are written by
// saveGamePlaySettings.
void enEngine::saveSettings() {
  using P = enVelkorProfile;
  const enEngineParams& p = mParams;
  const char* g = kGraphixSection;
  auto u = [](int v) { return static_cast<unsigned>(v); };
  P::WriteInt(g, "FullScreen", u(p.FullScreen));
  P::WriteInt(g, "Width", u(p.Width));
  P::WriteInt(g, "Height", u(p.Height));
  P::WriteInt(g, "ColorDepth", u(p.ColorDepth));
  P::WriteInt(g, "RefreshRate", u(p.RefreshRate));
  P::WriteFloat(g, "Gamma", p.Gamma);
  P::WriteInt(g, "vSync", u(p.vSync));
  P::WriteInt(g, "TexturesResolution", u(p.TexturesResolution));
  // Stores a constant instead of p.TexturesColorDepth, so the depth this session runs with has no
  // influence on what the next start reads.
  P::WriteInt(g, "TexturesColorDepth", u(kStoredTexturesColorDepth));
  P::WriteInt(g, "SoftwareCursor", u(p.SoftwareCursor));
  P::WriteInt(g, "WaterShading", u(p.WaterShading));
  P::WriteInt(g, "DrawShadows", u(p.DrawShadows));
  P::WriteInt(g, "ShadowsLevel", p.ShadowsLevel);
  P::WriteInt(g, "FixedCamera", u(p.FixedCamera));
  P::WriteInt(g, "HitPointsByNumbers", u(p.HitPointsByNumbers));
  P::WriteInt(g, "3DHitPoints", u(p.HitPoints3D));
  P::WriteFloat(g, "PSCap", p.PSCap);
  P::WriteFloat(g, "timeScale", p.timeScale);
  const char* s = kSoundSection;
  P::WriteFloat(s, "FXVolume", p.FXVolume);
  P::WriteFloat(s, "GUIVolume", p.GUIVolume);
  P::WriteFloat(s, "MusicVolume", p.MusicVolume);
  P::WriteInt(s, "UseHardware", u(p.UseHardware));
  P::WriteInt(s, "Quality", u(p.Quality));
  P::WriteInt(s, "Field", u(p.Field));
}

// Fills mPerformance with three full records that share one base and differ only in shadows,
// particle cap and textures. It must run before autoDetectPerformanceSettings, which copies one of
// them over mParams.
void enEngine::initializePerformanceParams() {
  enEngineParams base;
  base.CPUSharing = 0;
  base.WaterShading = 1;
  base.UnitsShading = 0;
  base.HitPointsByNumbers = 0;
  base.HitPoints3D = 1;
  base.SoftwareCursor = 0;
  base.Width = 800;
  base.Height = 600;
  base.ColorDepth = 32;
  base.RefreshRate = 0;
  base.vSync = 1;
  base.Gamma = 1.0f;
  storeCameraLimits(base, kFreeCameraLimits);
  base.FixedCamera = 0;
  base.MusicVolume = 0.25f;
  base.FXVolume = 1.0f;
  base.GUIVolume = 0.7f;
  base.MusicDeviceVolume = floatVolumeToD3Dvolume(base.MusicVolume);
  base.FXDeviceVolume = floatVolumeToD3Dvolume(base.FXVolume);
  base.GUIDeviceVolume = floatVolumeToD3Dvolume(base.GUIVolume);
  base.UseHardware = 0;
  base.Field = 2;
  base.FullScreen = 1;
  base.DrawFireArrows = 1;
  base.DrawHitpoints = 1;
  base.timeScale = 1.0f;
  base.VegetationOpaque = 1;
  base.FancyCamera = 0;
  base.DisableShake = 0;
  base.Quality = 22050;

  struct Differences {
    int drawShadows;
    unsigned shadowsLevel;
    float psCap;
    int texturesResolution;
    int texturesColorDepth;
  };
  // The rows go from low to high, the same order as the log texts in kSelected; the chosen profile
  // number indexes both.
  static constexpr Differences kProfiles[3] = {
      {.drawShadows = 0,
       .shadowsLevel = 4,
       .psCap = 0.1f,
       .texturesResolution = 4,
       .texturesColorDepth = 16},
      {.drawShadows = 1,
       .shadowsLevel = 3,
       .psCap = 0.5f,
       .texturesResolution = 2,
       .texturesColorDepth = 32},
      {.drawShadows = 1,
       .shadowsLevel = 1,
       .psCap = 1.0f,
       .texturesResolution = 1,
       .texturesColorDepth = 32},
  };
  for (int i = 0; i < 3; ++i) {
    mPerformance[i] = base;
    mPerformance[i].DrawShadows = kProfiles[i].drawShadows;
    mPerformance[i].ShadowsLevel = kProfiles[i].shadowsLevel;
    mPerformance[i].PSCap = kProfiles[i].psCap;
    mPerformance[i].TexturesResolution = kProfiles[i].texturesResolution;
    mPerformance[i].TexturesColorDepth = kProfiles[i].texturesColorDepth;
  }
}

void enEngine::autoDetectPerformanceSettings() {
  float rate = getCPUInfo();
  const enMachineFacts& facts = machineFacts();
  // Widened before the shift, because 4096 MB shifted by 20 bits is 2^32, too large for a 32-bit
  // int.
  int64_t memory = static_cast<int64_t>(facts.memoryMegs) << 20;
  XSmartLog::WriteInfo("Physical memory amount: %d Mb", facts.memoryMegs);
  // Compared in double: a float cannot tell 0x18FFFFF from 25 MB.
  double video = getVideoMemoryAmount();
  XSmartLog::WriteInfo("Video memory amount: %d Mb (%s)", facts.videoMegs, facts.videoSource);

  int profile = PERFORMANCE_LOW;
  // The limits are one byte below whole megabytes, so "greater than" means at least 380 MB of
  // memory and 25 MB of video memory here, and 768 MB and 48 MB in the inner test. A machine with
  // 512 MB, a rate of 2000 and 32 MB of video memory gets the medium profile.
  if (memory > 0x17BFFFFF && rate >= 730.0f && video > 0x18FFFFF) {
    if (memory > 0x2FFFFFFF && rate >= 1130.0f && video > 0x2FFFFFF) {
      profile = PERFORMANCE_HIGH;
    } else {
      profile = PERFORMANCE_MEDIUM;
    }
  }
  // More than 64 MB of video memory selects the high profile whatever the memory and processor
  // are. A rate of 600 with 128 MB of video memory gets it too, and the processor rules below then
  // take water and shadows away again.
  if (video > 0x4000000) profile = PERFORMANCE_HIGH;

  mParams = mPerformance[profile];
  static constexpr const char* kSelected[3] = {"LOW performance profile selected",
                                               "MEDIUM performance profile selected",
                                               "HIGH performance profile selected"};
  XSmartLog::WriteInfo("%s", kSelected[profile]);
  // These cuts have to follow the copy of the profile, which would overwrite them. At a rate of
  // 2000 the reflective water stays and the shadows go; below 1500 both go.
  if (rate < 1500.0f) {
    XSmartLog::WriteInfo("Also selected reflective water off (processor)");
    mParams.WaterShading = 0;
  }
  if (rate < 2400.0f) {
    XSmartLog::WriteInfo("Also selected shadows off (processor)");
    mParams.DrawShadows = 0;
    mParams.ShadowsLevel = kLowestShadowsLevel;
  }
  if (!facts.currentSystem) {
    XSmartLog::WriteInfo("Also selected reflective water, shadows off (OS)");
    mParams.ShadowsLevel = kLowestShadowsLevel;
    mParams.DrawShadows = 0;
    mParams.WaterShading = 0;
  }
  // The record held the profile's device volumes; the sound buffers read the
  // context.
  computeDeviceVolumes();
}

// Passes on what computeDeviceVolumes last worked out, so call that first. The listener's deferred
// settings are not committed here; ApplySettings does that itself when it silences the sound.
void enEngine::pushSoundVolumes() {
  if (mSoundController)
    mSoundController->setMusicSystemVolume(static_cast<float>(mParams.MusicDeviceVolume));
  if (mResourceManager) mResourceManager->applySoundVolumes();
}

// Starts from the device's present parameters, so fields the settings don't cover keep their
// values. RunningDepth comes last because it is given the filled record, and its answer replaces
// the requested colour depth. Needs a device.
enDeviceParams enEngine::deviceParamsFromSettings() const {
  enDeviceParams d = mDevice->params();
  d.fullScreen = static_cast<DWORD>(mParams.FullScreen);
  d.vsync = static_cast<DWORD>(mParams.vSync);
  d.width = static_cast<DWORD>(mParams.Width);
  d.height = static_cast<DWORD>(mParams.Height);
  d.colourDepth = static_cast<DWORD>(mParams.ColorDepth);
  d.textureDepth = static_cast<DWORD>(mParams.TexturesColorDepth);
  d.textureResolution = static_cast<DWORD>(mParams.TexturesResolution);
  d.refreshRate = static_cast<DWORD>(mParams.RefreshRate);
  d.softwareCursor = static_cast<DWORD>(mParams.SoftwareCursor);
  d.colourDepth = mDevice->RunningDepth(d);
  return d;
}

void enEngine::resetDeviceFromSettings() {
  enDeviceParams d = deviceParamsFromSettings();
  // The depth the device will really use goes back into mParams, so the save at the end of
  // ApplySettings stores that one and not the requested one.
  mParams.ColorDepth = static_cast<int>(d.colourDepth);
  mDevice->Reset(&d);
}

// params must be a separate record, not mParams itself: the first step sets the volumes in mParams
// to zero, and applyVolume later reads the wanted ones from params. The order matters throughout,
// as several steps compare params with old values before overwriting them.
int enEngine::ApplySettings(enEngineParams* params) {
  enEngineParams& p = mParams;

  // 1. Silence while the device and the view change.
  p.FXVolume = p.GUIVolume = p.MusicVolume = 0.0f;
  computeDeviceVolumes();
  pushSoundVolumes();
  if (mSoundManager && mSoundManager->mListener) mSoundManager->mListener->CommitDeferredSettings();

  // 2. Water.
  Quarn::CardSettings& card = Quarn::sharedCardSettings();
  // A feature the card settings rule out is set to 0 in the record itself, so the final save
  // stores it as off.
  p.WaterShading = card.get("reflections") ? params->WaterShading : 0;
  applyWaterType();

  // 3. Shadows.
  p.DrawShadows = card.get("shadows") ? params->DrawShadows : 0;
  p.ShadowsLevel = params->ShadowsLevel;

  // 4, 5. Display.
  bool sizeChanged = params->Width != p.Width || params->Height != p.Height;
  // A refresh rate picked for the old size is not carried over to a new one. Going from 800 x 600
  // to 1024 x 768 uses kDefaultRefreshRate even if params asks for another rate.
  p.RefreshRate = sizeChanged ? kDefaultRefreshRate : params->RefreshRate;
  // Kept because the field is overwritten just below, while the view may be reloaded only after
  // the device has been reset with the new resolution.
  int oldResolution = p.TexturesResolution;
  p.Width = params->Width;
  p.Height = params->Height;
  p.ColorDepth = params->ColorDepth;
  p.vSync = params->vSync;
  p.Gamma = params->Gamma;
  p.TexturesResolution = params->TexturesResolution;
  p.FullScreen = params->FullScreen;
  p.HitPoints3D = 1;
  // The hook is called only on a real change, and after the record has its new value.
  if (params->HitPointsByNumbers != p.HitPointsByNumbers) {
    p.HitPointsByNumbers = params->HitPointsByNumbers;
    hooks()->changeHitPointsRepresentation(p.HitPointsByNumbers);
  }
  p.PSCap = params->PSCap;
  p.SoftwareCursor = params->SoftwareCursor;

  // 6.
  if (mRenderer) mRenderer->setShadowsLevel(p.DrawShadows, p.ShadowsLevel);

  // 7. The system cursor serves on a current system.
  p.SoftwareCursor = machineFacts().currentSystem ? 0 : 1;

  // 8. The device.
  if (mDevice) {
    resetDeviceFromSettings();
    mDevice->setGamma(p.Gamma);
  }

  // 9.
  if (p.TexturesResolution != oldResolution) hooks()->reloadView();

  // 10. Camera.
  p.FixedCamera = params->FixedCamera;
  // The limits follow from FixedCamera alone; camera limits set in params are ignored.
  storeCameraLimits(p, p.FixedCamera ? kFixedCameraLimits : kFreeCameraLimits);
  const float limits[4] = {p.CameraMinHeight, p.CameraMaxHeight, p.CameraMinPitch,
                           p.CameraMaxPitch};
  hooks()->setCameraLimits(limits);
  hooks()->setParticleIntensityCap(p.PSCap);

  // 11-13.
  applyVolume(params);
  p.timeScale = params->timeScale;
  enTimer::TimeScale = p.timeScale;
  // applyVolume has already saved, but before the new time scale was in the record, so this second
  // save is what stores it.
  saveSettings();
  return 0;
}

void enEngine::applyVolume(enEngineParams* params) {
  enEngineParams& p = mParams;
  // After ApplySettings has silenced the sound, any wanted volume above zero counts as a
  // difference here, and that is how the sound comes back.
  bool same = params->FXVolume == p.FXVolume && params->MusicVolume == p.MusicVolume &&
              params->GUIVolume == p.GUIVolume && params->UseHardware == p.UseHardware;
  if (!same) {
    // Compared before UseHardware is overwritten further down; after that the two would always be
    // equal.
    if (params->UseHardware != p.UseHardware && mSoundManager)
      mSoundManager->mUseHardware = params->UseHardware;
    p.Quality = params->Quality;
    p.MusicVolume = params->MusicVolume;
    p.FXVolume = params->FXVolume;
    p.GUIVolume = params->GUIVolume;
    p.UseHardware = params->UseHardware;
    p.Field = params->Field;
    computeDeviceVolumes();
    pushSoundVolumes();
  }
  // Field and Quality are not part of the comparison above, so they are copied here for the case
  // where only they have changed.
  p.Field = params->Field;
  p.Quality = params->Quality;
  if (mSoundManager)
    mSoundManager->m3DAlgorithm = p.Field == 5 ? DS3DALG_HRTF_FULL : DS3DALG_NO_VIRTUALIZATION;
  saveSettings();
}

void enEngine::setGamma(float gamma) {
  mParams.Gamma = gamma;
  if (mDevice) mDevice->setGamma(gamma);
  saveSettings();
}

void enEngine::applyWaterType() {
  hooks()->applyWaterType(mParams.WaterShading);
}

void enEngine::getConfigString(char* out) {
  const enMachineFacts& f = machineFacts();
  // This call also fills CPUstring, which the text below prints, so it has to come first.
  float rate = getCPUInfo();
  char text[1024];
  std::snprintf(text, sizeof text,
                "{OS: %s} {CPU type: %s} {CPU rate: %.2f} {System Memory: %d} {Videocard: %s} "
                "{Video Memory: %d}",
                f.osVersion, CPUstring, static_cast<double>(rate), f.memoryMegs,
                mDevice ? mDevice->description() : "", f.videoMegs);
  // At most 254 characters and a terminator are written, so out needs room for 255 bytes. Longer
  // text is cut at the end, which loses the video memory first.
  const size_t n = strnlen(text, 254);
  std::memcpy(out, text, n);
  out[n] = 0;
}

}  // namespace Windows
