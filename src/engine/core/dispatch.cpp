// Input dispatch: the engine turns the polled keyboard and mouse into calls
// on the window tree, and switches full screen on Command+Option+Return.
#include <cstring>

#include "engine/core/engine.h"
#include "engine/device/device.h"
#include "engine/input/input.h"
#include "platform/base/logging.h"
#include "platform/settings/profile.h"
#include "platform/shell/windowcore.h"

namespace Windows {

namespace {

Quarn::Logging sClickLog("code", Quarn::sourceFileBaseName(__FILE__), 2);

// With "Debug" "LogButtonRects" 1 (as the buttons' rectangles), each press
// and release of the left button the engine sees is logged: "mouse-left-down
// X Y" before the press is dispatched, "mouse-left-up X Y" once what the
// release did is logged (logRelease). A driver of the game waits for them
// instead of for time.
bool logClicks() {
  return enVelkorProfile::GetInt("Debug", "LogButtonRects", 0) == 1;
}

// A window held for the length of a dispatch.
class HeldWindow {
 public:
  HeldWindow(enToolkitHooks* toolkit, XWin* window) : mToolkit(toolkit), mWindow(window) {
    if (mWindow) mToolkit->addRef(mWindow);
  }
  ~HeldWindow() {
    if (mWindow) mToolkit->release(mWindow);
  }
  HeldWindow(const HeldWindow&) = delete;
  HeldWindow& operator=(const HeldWindow&) = delete;
  void reset(XWin* window) {
    if (window) mToolkit->addRef(window);
    if (mWindow) mToolkit->release(mWindow);
    mWindow = window;
  }
  XWin* get() const { return mWindow; }

 private:
  enToolkitHooks* mToolkit;
  XWin* mWindow;
};

bool isDown(BYTE b) {
  return b != 0;
}

}  // namespace

int enEngine::IsFullScreen() {
  return mDevice ? static_cast<int>(mDevice->params().fullScreen) : 0;
}

void enEngine::grSetCursor(DWORD cursor) {
  if (mDevice) mDevice->apiSetCursor(static_cast<STD_CURSOR>(cursor));
}

void enEngine::HandleKeyboard() {
  if (!mInput) return;
  const enKeyboard& k = mInput->mKeyboard;
  if (k.down(DIK_COMMAND) && k.down(DIK_LMENU) && k.wentDown(DIK_RETURN)) {
    enEngineParams copy = mParams;
    copy.FullScreen = copy.FullScreen ? 0 : 1;
    ApplySettings(&copy);
    return;
  }
  if (k.wentDown(DIK_TAB) && (k.down(DIK_RMENU) || k.down(DIK_LMENU))) return;
  for (int key = 0; key < 256; ++key) {
    if (!k.wentDown(key)) continue;
    if (XWin* focused = toolkit()->focused())
      toolkit()->notify(focused, WINDOW_ANY_KEY_DOWN, nullptr, nullptr);
    return;
  }
}

void enEngine::HandleKeyChanges() {
  if (!mInput) return;
  enKeyboard& k = mInput->mKeyboard;
  if (!k.mDevice) {
    HandleKeyboard();  // the states as they stand
    return;
  }
  k.beginPass();
  const unsigned passes = mPasses;
  while (k.takeChange()) {
    HandleKeyboard();
    // The character the key typed: the keyboard posted it as it gave the key.
    sendWindowMessages(&WndProc);
    // A handler ran a loop of its own, which went on with the keys.
    if (mPasses != passes) return;
  }
  k.endPass();
}

void enEngine::logRelease() {
  if (!mReleaseUnlogged) return;
  mReleaseUnlogged = false;
  sClickLog.info("mouse-left-up %d %d", mReleasePoint.x, mReleasePoint.y);
}

void enEngine::HandleMouse() {
  XWin* mainWindow = toolkit()->mainWindow();
  if (!mInput || !mainWindow) return;
  enMouse& m = mInput->mMouse;
  POINT position{m.mX, m.mY};
  POINT movement{m.mMoveX, m.mMoveY};
  if (!mCapturePointSet) {
    mCapturePoint = position;
    mCapturePointSet = true;
  }

  XWin* root = toolkit()->firstExclusive();
  HeldWindow window(toolkit(), toolkit()->getTopWindow(root ? root : mainWindow, &position));
  if (XWin* captured = toolkit()->captured()) {
    POINT drag{position.x - mCapturePoint.x, position.y - mCapturePoint.y};
    toolkit()->notify(captured, WINDOW_MOUSE_DRAG, &position, &drag);
    mCapturePoint = position;
    window.reset(captured);
    toolkit()->setLastTop(captured);
  } else if (window.get()) {
    toolkit()->notify(window.get(), WINDOW_MOUSE_MOVE, &position, &movement);
  }
  XWin* w = window.get();
  if (w) grSetCursor(toolkit()->cursorKind(w));

  if (w != toolkit()->lastTop()) {
    if (XWin* last = toolkit()->lastTop())
      toolkit()->notify(last, WINDOW_MOUSE_OUT, nullptr, nullptr);
    if (w) toolkit()->notify(w, WINDOW_MOUSE_IN, nullptr, nullptr);
  }

  auto went = [&](int button, bool down) {
    return isDown(m.mButtons[button]) == down && isDown(m.mPrevButtons[button]) != down;
  };
  if (went(0, true) && logClicks()) sClickLog.info("mouse-left-down %d %d", position.x, position.y);
  if (went(0, true) && w) {
    if (toolkit()->flags(w) & kWindowCapturesLeft) {
      toolkit()->setCaptured(w);
      mCapturePoint = position;
    }
    for (XWin* f = w; f; f = toolkit()->parent(f)) {
      if (!(toolkit()->flags(f) & kWindowTakesFocus)) continue;
      if (XWin* old = toolkit()->focused())
        toolkit()->notify(old, WINDOW_LOST_FOCUS, nullptr, nullptr);
      toolkit()->setFocused(f);
      toolkit()->notify(f, WINDOW_GET_FOCUS, nullptr, nullptr);
      break;
    }
    toolkit()->notify(w, WINDOW_LEFT_DOWN, &position, nullptr);
  }
  if (went(0, false)) {
    // A button acts on its release, or in its own step of the pass when the
    // press left it: the release is logged after.
    if (logClicks()) {
      logRelease();
      mReleaseUnlogged = true;
      mReleasePoint = position;
    }
    toolkit()->setCaptured(nullptr);
    if (w) toolkit()->notify(w, WINDOW_LEFT_UP, &position, nullptr);
  }
  if (w) {
    if (went(2, true)) toolkit()->notify(w, WINDOW_MID_DOWN, &position, nullptr);
    if (went(2, false)) toolkit()->notify(w, WINDOW_MID_UP, &position, nullptr);
    if (went(1, true)) toolkit()->notify(w, WINDOW_RIGHT_DOWN, &position, nullptr);
    if (went(1, false)) toolkit()->notify(w, WINDOW_RIGHT_UP, &position, nullptr);
    if (m.mWheel != 0) toolkit()->notify(w, WINDOW_MOUSE_WHEEL, &position, nullptr);
  }
  toolkit()->setLastTop(w);
}

void enEngine::SetAcquire(int acquire) {
  if (!mInput) return;
  enInputDevice* devices[2] = {&mInput->mMouse, &mInput->mKeyboard};
  for (enInputDevice* d : devices) {
    if (!d->mDevice) continue;
    if (acquire) {
      d->ClearBuffer();
      d->mDevice->Acquire();
    } else {
      d->mDevice->Unacquire();
    }
  }
  if (IsWindowed()) {
    enMouse& m = mInput->mMouse;
    m.mPrevX = m.mX;
    m.mPrevY = m.mY;
    POINT p{};
    GetCursorPos(&p);
    m.mX = p.x;
    m.mY = p.y;
  }
  mInput->flushBuffers();
}

}  // namespace Windows
