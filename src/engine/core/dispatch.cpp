// Input dispatch: the engine turns the polled keyboard and mouse into calls
// on the window tree, and switches full screen on Command+Option+Return.
#include <cstring>

#include "engine/core/engine.h"
#include "engine/device/device.h"
#include "engine/input/input.h"
#include "platform/shell/windowcore.h"

namespace Windows {

namespace {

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

bool isDown(BYTE b) { return b != 0; }

}  // namespace

int enEngine::IsFullScreen() { return mDevice ? static_cast<int>(mDevice->params().fullScreen) : 0; }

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
    if (XWin* focused = mToolkit->focused()) mToolkit->notify(focused, WINDOW_ANY_KEY_DOWN, nullptr, nullptr);
    return;
  }
}

void enEngine::HandleMouse() {
  XWin* mainWindow = mToolkit->mainWindow();
  if (!mInput || !mainWindow) return;
  enMouse& m = mInput->mMouse;
  POINT position{m.mX, m.mY};
  POINT movement{m.mMoveX, m.mMoveY};
  if (!mCapturePointSet) {
    mCapturePoint = position;
    mCapturePointSet = true;
  }

  XWin* root = mToolkit->firstExclusive();
  HeldWindow window(mToolkit, mToolkit->getTopWindow(root ? root : mainWindow, &position));
  if (XWin* captured = mToolkit->captured()) {
    POINT drag{position.x - mCapturePoint.x, position.y - mCapturePoint.y};
    mToolkit->notify(captured, WINDOW_MOUSE_DRAG, &position, &drag);
    mCapturePoint = position;
    window.reset(captured);
    mToolkit->setLastTop(captured);
  } else if (window.get()) {
    mToolkit->notify(window.get(), WINDOW_MOUSE_MOVE, &position, &movement);
  }
  XWin* w = window.get();
  if (w) grSetCursor(mToolkit->cursorKind(w));

  if (w != mToolkit->lastTop()) {
    if (XWin* last = mToolkit->lastTop()) mToolkit->notify(last, WINDOW_MOUSE_OUT, nullptr, nullptr);
    if (w) mToolkit->notify(w, WINDOW_MOUSE_IN, nullptr, nullptr);
  }

  auto went = [&](int button, bool down) {
    return isDown(m.mButtons[button]) == down && isDown(m.mPrevButtons[button]) != down;
  };
  if (went(0, true) && w) {
    if (mToolkit->flags(w) & kWindowCapturesLeft) {
      mToolkit->setCaptured(w);
      mCapturePoint = position;
    }
    for (XWin* f = w; f; f = mToolkit->parent(f)) {
      if (!(mToolkit->flags(f) & kWindowTakesFocus)) continue;
      if (XWin* old = mToolkit->focused()) mToolkit->notify(old, WINDOW_LOST_FOCUS, nullptr, nullptr);
      mToolkit->setFocused(f);
      mToolkit->notify(f, WINDOW_GET_FOCUS, nullptr, nullptr);
      break;
    }
    mToolkit->notify(w, WINDOW_LEFT_DOWN, &position, nullptr);
  }
  if (went(0, false)) {
    mToolkit->setCaptured(nullptr);
    if (w) mToolkit->notify(w, WINDOW_LEFT_UP, &position, nullptr);
  }
  if (w) {
    if (went(2, true)) mToolkit->notify(w, WINDOW_MID_DOWN, &position, nullptr);
    if (went(2, false)) mToolkit->notify(w, WINDOW_MID_UP, &position, nullptr);
    if (went(1, true)) mToolkit->notify(w, WINDOW_RIGHT_DOWN, &position, nullptr);
    if (went(1, false)) mToolkit->notify(w, WINDOW_RIGHT_UP, &position, nullptr);
    if (m.mWheel != 0) mToolkit->notify(w, WINDOW_MOUSE_WHEEL, &position, nullptr);
  }
  mToolkit->setLastTop(w);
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
