// The engine object: one per run, reached through enEngine::theEngine. It
// holds the settings (current record and the three performance profiles)
// and owns the engine's services.
#pragma once

#include "engine/core/engineparams.h"
#include "engine/core/enginehooks.h"
#include "engine/core/toolkithooks.h"

namespace Windows {

class enDevice;
class enFileSystemManager;
class enInput;
class enRenderer;
class enResourceManager;
class enSoundController;
class enSoundManager;
class enTimer;

class enEngine {
 public:
  // Sets theEngine to the new engine. Creates no service.
  enEngine();
  // Deletes the services that exist, the sound controller before the sound
  // manager; clears theEngine.
  virtual ~enEngine();
  enEngine(const enEngine&) = delete;
  enEngine& operator=(const enEngine&) = delete;

  // --- Settings.
  // Fills the current record at start-up: from the "Graphix" and "Sound"
  // keys, or on the first run ("AutoDetectSettings" nonzero, written back as
  // 0) from the detected performance profile. Then the particle cap and the
  // game-play flags.
  void ReadInitializationParameters();
  // The six "Sound" keys and the three device volumes.
  void readSoundSettings();
  // "DrawFireArrows" and "DrawHitpoints" only.
  void restoreGamePlaySettings();
  void saveGamePlaySettings();
  // Applies a whole record to the device, renderer, view, cameras, sound and
  // effects and writes all settings. Returns 0.
  int ApplySettings(enEngineParams* params);
  // Applies the sound part of a record and writes all settings.
  void applyVolume(enEngineParams* params);
  // Stores the gamma, passes it to the device and writes all settings.
  void setGamma(float gamma);
  // Writes all settings in their fixed order.
  void saveSettings();
  void initializePerformanceParams();
  void autoDetectPerformanceSettings();
  // Passes WaterShading to the water surfaces of the 3D view's world.
  void applyWaterType();
  // A one-line system description in out (255 bytes, always terminated).
  void getConfigString(char* out);

  // The hooks of the services above the engine; null restores the inert
  // ones. The hooks must outlive their use.
  void setHooks(enEngineHooks* hooks) { mHooks = hooks ? hooks : &mNoHooks; }
  enEngineHooks* hooks() const { return mHooks; }

  // --- Input dispatch.
  // The full-screen key combination, or the first key that went down this
  // pass to the focused window.
  void HandleKeyboard();
  // Hover, capture, focus, buttons and wheel to the window tree.
  void HandleMouse();
  // Acquires (nonzero) or releases both devices, then flushes them.
  void SetAcquire(int acquire);
  // The device wrapper's full-screen flag; 0 without a device.
  int IsFullScreen();
  int IsWindowed() { return IsFullScreen() ^ 1; }
  // The device's cursor.
  void grSetCursor(DWORD cursor);

  // The window toolkit's hooks; null restores the inert ones.
  void setToolkit(enToolkitHooks* toolkit) { mToolkit = toolkit ? toolkit : &mNoToolkit; }
  enToolkitHooks* toolkit() const { return mToolkit; }

  static enEngine* theEngine;

  enEngineParams mParams;
  enEngineParams mPerformance[3];  // LOW, MEDIUM, HIGH
  int mSpecialKeys = 0;
  // The renderer's scene freeze (1: lists kept and redrawn, windows not
  // drawn) and its toggle request; the display changed since the last frame.
  int mFreezeScene = 0;
  int mFreezeToggle = 0;
  int mDisplayChanged = 0;

  // Owned services; null until created.
  enFileSystemManager* mFileSystem = nullptr;
  enResourceManager* mResourceManager = nullptr;
  enDevice* mDevice = nullptr;
  enTimer* mTimer = nullptr;
  enInput* mInput = nullptr;
  enRenderer* mRenderer = nullptr;
  enSoundManager* mSoundManager = nullptr;
  enSoundController* mSoundController = nullptr;

 private:
  // The device volumes from the linear ones, also into the sound context.
  void computeDeviceVolumes();
  // The music device volume to the sound controller, every cached sound
  // re-applies its volume.
  void pushSoundVolumes();

  enToolkitHooks mNoToolkit;
  enToolkitHooks* mToolkit = &mNoToolkit;
  // HandleMouse's capture point; the cursor position at the first call.
  POINT mCapturePoint{};
  bool mCapturePointSet = false;
  enEngineHooks mNoHooks;
  enEngineHooks* mHooks = &mNoHooks;
};

}  // namespace Windows
