// The engine object: one per run, reached through enEngine::theEngine. It
// holds the settings (current record and the three performance profiles)
// and owns the engine's services.
#pragma once

#include <atomic>
#include <list>

#include "dx8/d3d/d3d8.h"
#include "dx8/input/dinput.h"
#include "engine/base/engineparams.h"
#include "engine/base/toolkithooks.h"
#include "engine/core/enginehooks.h"
#include "platform/shell/windowcore.h"

namespace Windows {

class enComplexSprite;
class enDevice;
class enFont;
class enProfiler;
class enString;
struct enDeviceParams;
class enDeviceHost;
struct enSceneDescription;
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

  // --- Start-up and shutdown.
  // Starts every service in the engine's fixed order; each step runs
  // whatever the previous one gave. Returns 0.
  int Initialize();
  // Clears the running flag and releases the device environment.
  void grCleanup();
  int grReleaseDeviceObjects();
  int grRestoreDeviceObjects();
  int grDestroyDeviceObjects(int flag);
  int grCreateDeviceObjects(int flag);
  // The Direct3D and DirectInput objects to use instead of the platform's
  // (tests); each is given to its service at start-up.
  void useDirect3D(IDirect3D8* d3d) { mInjectedD3D = d3d; }
  void useDirectInput(IDirectInput8A* input) { mInjectedInput = input; }

  // --- Main loop and window messages.
  // The engine's window-message handler.
  virtual LRESULT MsgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // Runs one loop level until its break flag or the quit flag is set.
  // Returns 0. More than 48 caught failures end the process (exit code 1).
  int MainLoop();
  // Ends the innermost loop level.
  void BreakLoop();
  // Drains the posted messages; a quit message ends every loop. Returns 0.
  int ProcessQueuedMessages();
  // Every loop ends, now and later; a second call changes nothing. Game
  // thread only; other threads call engine_quitRequested.
  void quitRequested();
  // Nonzero pauses one level more, zero resumes one; the timer runs only
  // at level 0.
  void Pause(int pause);
  int isPaused() const { return mRunning == 0 ? 1 : 0; }
  // One frame, then the screenshot frames pending. Returns 0.
  int Render();

  // --- Screenshots.
  // Does nothing.
  void takeScreenShot() {}
  // Shows the first camera's view straight down from over the middle of the
  // map (the camera's own matrix is kept) and releases the geometry of the
  // unit models' attachments.
  void takeStrategicScreenshot();
  // Starts a panorama of one column per frame while the camera turns: the
  // engine pauses one level, columns = viewport height x 6 / strip width;
  // false (nothing changed) without a camera or device, or when the columns
  // would not fit the 8192-pixel surface.
  bool beginPanorama();
  // The statistics overlay: the frame rate when shown, and while profiling
  // the device, cache and scene counters and the profiler's lines.
  void drawStats();
  // Asks every loop to end from any thread: the game thread turns the
  // request into quitRequested at its next test.
  void requestQuit() { mQuitRequest.store(true); }
  // Takes a pending request as loopEnded does; true once the engine is
  // quitting. For the start-up's own loops and steps.
  bool quitPending();
  int Run() { return MainLoop(); }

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

  // The installed services above the engine; inert ones without any.
  static enEngineHooks* hooks();

  // --- Input dispatch.
  // The full-screen key combination, or the first key that went down (with
  // the key change just taken) to the focused window.
  void HandleKeyboard();
  // The keyboard's part of a loop pass: every waiting key change in order
  // (enKeyboard::takeChange), each handled by HandleKeyboard and followed by
  // the window messages that came with it, the character the key typed
  // among them. Stops when a handler ran a loop of its own, which went on
  // with the keys.
  void HandleKeyChanges();
  // Hover, capture, focus, buttons and wheel to the window tree.
  void HandleMouse();
  // Acquires (nonzero) or releases both devices, then flushes them.
  void SetAcquire(int acquire);
  // The device wrapper's full-screen flag; 0 without a device.
  int IsFullScreen();
  int IsWindowed() { return IsFullScreen() ^ 1; }
  // The device's cursor.
  void grSetCursor(DWORD cursor);

  // The installed window toolkit; an inert one (no windows) without any.
  static enToolkitHooks* toolkit();

  static enEngine* theEngine;
  // The profiler's switch, copied into it at every loop pass.
  static int ProfilerStatus;

  // Loop state.
  std::list<bool> mLoopStack;  // break flags, innermost first
  int mLoops = 0;              // levels running
  int mFailures = 0;           // caught since start, never reset
  int mMinimised = 0;
  int mCloseRequested = 0;
  int mQuit = 0;
  int mActive = 0;
  int mRunning = 0;
  unsigned mPauseCount = 0;
  bool mRenderInside = false;

  enEngineParams mParams;
  enEngineParams mPerformance[3];  // LOW, MEDIUM, HIGH
  int mSpecialKeys = 0;
  // The renderer's scene freeze (1: lists kept and redrawn, windows not
  // drawn) and its toggle request; the display changed since the last frame.
  int mFreezeScene = 0;
  int mFreezeToggle = 0;
  int mDisplayChanged = 0;
  // Frame statistics that the scene fills and the overlay prints; the
  // bounding-box switch; the world's draw-everything switch (nodes drawn
  // without their visibility test); the frame-rate display flag.
  int mMeshInstances = 0;
  int mUpdatedUnits = 0;
  int mUpdatedEffects = 0;
  int mEffects = 0;
  int mUpdatedSurfs = 0;
  int mVisiblePatches = 0;
  int mBoxes = 1;
  int mDrawEverything = 0;
  int mShowFrameRate = 0;
  // Path movers are made for their effect type while it is on.
  int mMoverSwitch = 1;

  // Screenshots: frames still to capture (0: none); 1 while a panorama is
  // composed; the camera's turn per panorama column; the panorama's surface
  // (owned while composing); a column's width in pixels; the next column.
  uint32_t mScreenshotFrames = 0;
  int mStrategicMode = 0;
  float mRotationStep = 0.0061359233f;
  IDirect3DSurface8* mComposed = nullptr;
  float mStripWidth = 1.0f;
  int mStripIndex = 0;

  // The software cursor's picture; owned, made at start-up.
  enComplexSprite* mCursor = nullptr;

  // Owned services; null until created.
  enFileSystemManager* mFileSystem = nullptr;
  enResourceManager* mResourceManager = nullptr;
  enDevice* mDevice = nullptr;
  enTimer* mTimer = nullptr;
  enInput* mInput = nullptr;
  enRenderer* mRenderer = nullptr;
  enSceneDescription* mScene = nullptr;
  // The game window and instance, given before Initialize.
  HWND mWindow = nullptr;
  HINSTANCE mInstance = nullptr;
  enSoundManager* mSoundManager = nullptr;
  enSoundController* mSoundController = nullptr;
  enProfiler* mProfiler = nullptr;  // made with the engine

 protected:
  // The operating system's time: Sleep and the platform's giveOSTime. Tests
  // override them.
  virtual void osSleep(DWORD milliseconds);
  virtual void osGiveTime(long milliseconds);

 private:
  // The device's current parameters with the display settings of the
  // current record in place; the colour depth the one the device runs at
  // for them (enDevice::RunningDepth).
  enDeviceParams deviceParamsFromSettings() const;
  // Resets the device with those parameters; the record's ColorDepth becomes
  // the depth the device runs at, so that it is stored and shown as such.
  void resetDeviceFromSettings();
  // One pass of the loop.
  void pass();
  // Font10 from the cache and the overlay's Info lines in it.
  void loadSystemFont();
  // Runs a step, catching and counting what it throws.
  template <class Step>
  void guarded(const char* failure, Step step);
  bool loopEnded();
  // The pending screenshot frames, after a rendered frame.
  void serveScreenshots();
  void composePanoramaColumn();

  std::atomic<bool> mQuitRequest{false};
  enDeviceHost* mDeviceHost = nullptr;
  IDirect3D8* mInjectedD3D = nullptr;
  IDirectInput8A* mInjectedInput = nullptr;

  // The device volumes from the linear ones, also into the sound context.
  void computeDeviceVolumes();
  // The music device volume to the sound controller, every cached sound
  // re-applies its volume.
  void pushSoundVolumes();

  // HandleMouse's capture point; the cursor position at the first call.
  POINT mCapturePoint{};
  bool mCapturePointSet = false;
  // Loop passes run so far.
  unsigned mPasses = 0;
  // A release of the left button whose line ("mouse-left-up X Y") waits
  // until what the release did is logged: the pass's windows have run, or a
  // loop started from it.
  bool mReleaseUnlogged = false;
  POINT mReleasePoint{};
  void logRelease();
};

// The system font ("systemfont10.fnt", loaded at start-up, one reference)
// and the overlay's lines, made with it.
inline constexpr int kInfoStrings = 30;
extern enFont* Font10;
extern enString* Info[kInfoStrings];
// Allocation counters that the overlay prints.
extern int allocCount;
extern int allocSumm;
extern int unknownPointers;

// The engine's window procedure: MsgProc of theEngine (0 without one).
LRESULT WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The platform's quit request, from any thread.
void engine_quitRequested();
// The last message description of fillMessageString.
extern char WM_MESSAGESTRING[256];
void fillMessageString(UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace Windows
