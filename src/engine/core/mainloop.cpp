// The engine's main loop, its window-message handler, pausing and the frame.
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "dx8/d3d/device.h"
#include "engine/base/timer.h"
#include "engine/core/engine.h"
#include "engine/core/profiler.h"
#include "engine/device/device.h"
#include "engine/input/input.h"
#include "engine/render/renderer.h"
#include "engine/resource/resourcemanager.h"
#include "engine/sound/soundcontroller.h"
#include "engine/sound/soundmanager.h"
#include "platform/app/appdelegate.h"
#include "platform/base/logging.h"
#include "platform/base/stubs.h"
#include "platform/base/timestuff.h"
#include "platform/system/sysmedia.h"

namespace Windows {

char WM_MESSAGESTRING[256] = {};

namespace {

// More caught failures than this end the process.
constexpr int kFailureLimit = 48;

constexpr UINT WM_ERASEBKGND_ = 0x14;
constexpr UINT WM_ACTIVATEAPP_ = 0x1C;
constexpr UINT WM_SETCURSOR_ = 0x20;
constexpr UINT WM_SYSCOMMAND_ = 0x112;
constexpr UINT WM_POWERBROADCAST_ = 0x218;
constexpr LRESULT kPowerRefusal = 0x424D5144;
constexpr WPARAM kSwallowedCommands[] = {0xF000, 0xF010, 0xF030, 0xF100, 0xF170};

}  // namespace

void fillMessageString(UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_ACTIVATEAPP_) {
    std::snprintf(WM_MESSAGESTRING, sizeof WM_MESSAGESTRING, "WM_ACTIVATEAPP %d",
                  wParam == 1 ? 1 : 0);
  } else {
    std::snprintf(WM_MESSAGESTRING, sizeof WM_MESSAGESTRING, "message %d",
                  static_cast<int>(message));
  }
}

LRESULT WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return enEngine::theEngine ? enEngine::theEngine->MsgProc(window, message, wParam, lParam) : 0;
}

void engine_quitRequested() {
  if (enEngine* engine = enEngine::theEngine) engine->requestQuit();
}

void enEngine::osSleep(DWORD milliseconds) {
  Sleep(milliseconds);
}
void enEngine::osGiveTime(long milliseconds) {
  Quarn::giveOSTime(milliseconds);
}

// Runs one step of a pass so that an exception costs only that step: it is logged and counted, and
// the pass goes on with the next step. Work the step had not reached is not made up. The count is
// not reset here, so failures add up over passes until pass ends the process.
template <class Step>
void enEngine::guarded(const char* failure, Step step) {
  try {
    step();
  } catch (const std::exception& e) {
    XSmartLog::WriteError("%s", failure);
    XSmartLog::WriteError("%s", e.what());
    ++mFailures;
  } catch (...) {
    XSmartLog::WriteError("%s", failure);
    ++mFailures;
  }
}

// exchange reads and clears the request in one step, so each request is handled once, and one
// arriving just afterwards is kept for the next call. The quit itself is therefore carried out by
// the loop, not by whoever asked for it.
bool enEngine::quitPending() {
  if (mQuitRequest.exchange(false)) quitRequested();
  return mQuit != 0;
}

bool enEngine::loopEnded() {
  // Called before the loop flag is looked at, because a short-circuited test would leave a quit
  // request untaken when this loop has already been broken.
  const bool quitting = quitPending();
  return mLoopStack.front() || quitting;
}

// Loops can nest: each call pushes its own end flag to the front of mLoopStack and pops it on the
// way out. BreakLoop sets only the front flag and so ends the innermost loop, while a quit sets
// all the flags and lets every nested loop unwind.
int enEngine::MainLoop() {
  // A release that opened this loop has done what it logs.
  logRelease();
  mLoopStack.push_front(false);
  ++mLoops;
  while (!loopEnded()) pass();
  --mLoops;
  mLoopStack.pop_front();
  return 0;
}

void enEngine::pass() {
  // Tested at the start of a pass, so the 49th caught failure still lets its own pass finish and
  // the next one exits.
  if (mFailures > kFailureLimit) {
    XSmartLog::WriteError("FATAL: To lot of critical errors! Exiting.");
    std::exit(1);
  }
  Quarn::goodSuspendPoint();
  ++mPasses;
  if (mProfiler) mProfiler->mEnabled = ProfilerStatus;
  enProfiler::Start("enRenderer::MainLoop");
  // A minimised window skips input, GUI, rendering and sound, but the message calls at the end of
  // the pass still run. They must, since the WM_SIZE that clears mMinimised arrives through them.
  if (mMinimised) {
    osGiveTime(1000);
    toolkit()->RunIdle();
  } else {
    // An inactive window reads no keyboard or mouse and sleeps 100 ms instead, yet its GUI,
    // rendering and sound still run below.
    if (!mActive) {
      osSleep(100);
    } else {
      guarded("ERROR: Keyborad cheking failed.", [this] { HandleKeyChanges(); });
      guarded("ERROR: Mouse cheking failed.", [this] {
        if (!mInput) return;
        enMouse& m = mInput->mMouse;
        m.checkIt();
        POINT p{};
        GetCursorPos(&p);
        // The old position is saved before the new one is stored, so that HandleMouse can tell how
        // far the cursor moved in this pass.
        m.mPrevX = m.mX;
        m.mPrevY = m.mY;
        m.mX = p.x;
        m.mY = p.y;
        if (mDevice && mDevice->device()) mDevice->device()->SetCursorPosition(p.x, p.y, 1);
        HandleMouse();
      });
      sendWindowMessages(&WndProc);
      osGiveTime(0);
    }
    enProfiler::Start("XWin::RunGUI");
    guarded("ERROR: Run GUI failed.", [] {
      toolkit()->RunGUI();
      toolkit()->RunGUIOnce();
    });
    logRelease();
    enProfiler::End("XWin::RunGUI");
    enProfiler::Start("enEngine::Render()");
    guarded("ERROR: Rendering failed.", [this] {
      hooks()->updateCreatedEffects();
      Render();
    });
    enProfiler::End("enEngine::Render()");
    guarded("ERROR: Resouce manager failed.", [this] {
      if (mResourceManager) mResourceManager->RemoveUnused();
    });
    if (mSoundController && mTimer)
      mSoundController->apiUpdate(std::min(mTimer->mStepLimit, enTimer::m_lastFrameDelta));
    if (mParams.CPUSharing >= 0) osSleep(static_cast<DWORD>(mParams.CPUSharing));
  }
  sendWindowMessages(&WndProc);
  ProcessQueuedMessages();
  enProfiler::End("enRenderer::MainLoop");
}

void enEngine::BreakLoop() {
  if (!mLoopStack.empty()) mLoopStack.front() = true;
}

int enEngine::ProcessQueuedMessages() {
  MSG message{};
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      mQuit = 1;
      for (bool& b : mLoopStack) b = true;
    } else {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }
  return 0;
}

void enEngine::quitRequested() {
  if (mQuit) return;
  for (bool& b : mLoopStack) b = true;
  mCloseRequested = 1;
  mQuit = 1;
}

// Pauses nest: after two Pause(1) calls, one Pause(0) leaves the timer stopped and the second
// restarts it. A surplus Pause(0) keeps the count at 0 rather than making it negative, so the next
// Pause(1) still stops the timer.
void enEngine::Pause(int pause) {
  if (pause) {
    ++mPauseCount;
  } else if (mPauseCount > 0) {
    --mPauseCount;
  }
  mRunning = mPauseCount == 0 ? 1 : 0;
  if (mPauseCount == 0) {
    enTimer::apiStartTimer();
  } else {
    enTimer::apiPauseTimer();
  }
}

int enEngine::Render() {
  if (mRenderInside)
    QN_assert_failed("!Inside && \"enEngine recursive Render() calls not allowed!!!\"",
                     "Original_Source/cpp/enEngine", __LINE__);
  mRenderInside = true;
  // A frame to be saved is kept as it goes on show.
  if (mScreenshotFrames) Quarn::keepNextPresentedFrame();
  if (mRenderer) mRenderer->renderFrame();
  // The toggle is carried out after renderFrame, so mFreezeScene is not switched here until the
  // current frame is done.
  if (mFreezeToggle) {
    mFreezeScene = mFreezeScene ? 0 : 1;
    mFreezeToggle = 0;
  }
  if (mScreenshotFrames) serveScreenshots();
  mRenderInside = false;
  return 0;
}

// Messages dealt with completely return from their case; the others, including window commands
// that are not swallowed, break out to DefWindowProcA.
LRESULT enEngine::MsgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      mMinimised = wParam == 1 ? 1 : 0;
      return 1;
    case WM_CLOSE:
      mCloseRequested = 1;
      // Closing only posts WM_QUIT. The loop flags are set when that message is handled, either in
      // ProcessQueuedMessages or in the case below.
      PostQuitMessage(0);
      return 0;
    case WM_QUIT:
      // The quit message shares the window-message queue here.
      mQuit = 1;
      for (bool& b : mLoopStack) b = true;
      return 0;
    case WM_ERASEBKGND_:
      return 1;
    case WM_ACTIVATEAPP_: {
      mActive = wParam == 1 ? 1 : 0;
      SetAcquire(mActive);
      if (!mActive) {
        // Losing the focus overwrites the volumes in mParams and keeps no copy. On return
        // readSoundSettings takes them from the stored profile, so a volume that was never saved
        // is lost here.
        mParams.FXVolume = mParams.GUIVolume = mParams.MusicVolume = 0.0f;
        computeDeviceVolumes();
        if (mSoundController)
          mSoundController->setMusicSystemVolume(static_cast<float>(mParams.MusicDeviceVolume));
      } else {
        readSoundSettings();
      }
      if (mResourceManager) mResourceManager->applySoundVolumes();
      if (mSoundManager && mSoundManager->mListener)
        mSoundManager->mListener->CommitDeferredSettings();
      return 0;
    }
    case WM_SETCURSOR_: {
      SetCursor(nullptr);
      const bool software = mParams.SoftwareCursor != 0;
      ShowCursor(software ? 0 : 1);
      if (mDevice && mDevice->device()) mDevice->device()->ShowCursor(software ? 0 : 1);
      return 1;
    }
    case WM_CHAR:
      if (XWin* focused = toolkit()->focused())
        toolkit()->onChar(focused, static_cast<int>(wParam));
      return 0;
    case WM_SYSCOMMAND_:
      // These commands are swallowed only in full screen; in a window they reach the default
      // handler.
      if (IsFullScreen())
        for (WPARAM c : kSwallowedCommands)
          if (wParam == c) return 1;
      break;
    case WM_POWERBROADCAST_:
      return kPowerRefusal;
    default:
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace Windows
