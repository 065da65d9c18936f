// The game's SDL windows: the titled parent, the borderless game window and its OpenGL view.
#include "platform/window/gamewindow.h"

#include <map>
#include <mutex>

#include "platform/base/gldrivers.h"
#include "platform/input/gameview_input.h"
#include "platform/shell/entry.h"
#include "platform/shell/mainqueue.h"

namespace Quarn {

namespace {

// Atomic, so a function can be installed or replaced without a lock; while it is null,
// screenBounds falls back to the primary display.
std::atomic<ScreenBoundsFn> gScreenBoundsFn{nullptr};

std::mutex gWindowsLock;
// A function-local static, so the map exists at the first call whatever the order of static
// construction. Callers take gWindowsLock first. The entries do not own their windows; each
// window's destructor removes its own.
std::map<uint32_t, GameSubWindow*>& windowsById() {
  static std::map<uint32_t, GameSubWindow*> windows;
  return windows;
}

bool haveVideo() {
  return SDL_WasInit(SDL_INIT_VIDEO) != 0;
}

}  // namespace

void setScreenBoundsFunction(ScreenBoundsFn fn) {
  gScreenBoundsFn.store(fn);
}

// Asks SDL anew on each call, so a changed display mode is picked up. The conversions between
// bottom-left and SDL coordinates subtract from this height.
float primaryScreenHeight() {
  SDL_Rect r;
  if (haveVideo() && SDL_GetDisplayBounds(0, &r) == 0) return static_cast<float>(r.h);
  return 768.0f;
}

NSRect screenBounds() {
  if (ScreenBoundsFn fn = gScreenBoundsFn.load()) return fn();
  SDL_Rect r;
  if (haveVideo() && SDL_GetDisplayBounds(0, &r) == 0) {
    // SDL gives the top edge with y downwards, so r.y + r.h is the bottom edge, and what is left
    // of the height below it is the y wanted here. A primary display at 0, 0 and 1080 high gives
    // 1080 - 1080 = 0.
    return NSRect{static_cast<float>(r.x), primaryScreenHeight() - static_cast<float>(r.y + r.h),
                  static_cast<float>(r.w), static_cast<float>(r.h)};
  }
  return NSRect{0, 0, 1024, 768};
}

// ============================================================ GameOpenGLView

GameOpenGLView::GameOpenGLView() = default;

GameOpenGLView::~GameOpenGLView() {
  // The input object was built on a raw pointer to the host, so it has to go first.
  mInput.reset();
  mHost.reset();
}

// Rebuilds host and input from nothing, so no input state carries over from an earlier window.
// Without a window, or with one that has no SDL window, both stay null, which is why the other
// methods test mInput before using it.
void GameOpenGLView::viewDidMoveToWindow() {
  mThreadNotRendering = false;
  mInput.reset();
  mHost.reset();
  if (mWindow && mWindow->sdlWindow()) {
    mHost = std::make_unique<SdlGameViewHost>(mWindow->sdlWindow());
    mInput = std::make_unique<GameViewInput>(mHost.get());
    mInput->viewDidMoveToWindow(gRunLoopNS.load());
  }
}

NSRect GameOpenGLView::bounds() const {
  if (!mWindow) return NSRect{};
  NSRect f = mWindow->frame();
  return NSRect{0, 0, f.width, f.height};
}

void GameOpenGLView::handleEvent(const SDL_Event& event) {
  auto notePointer = [this](int32_t x, int32_t y) {
    // Both coordinates share one atomic word, so a reader on another thread cannot get x from one
    // event and y from the next. The cast through uint32_t keeps a negative x from spreading its
    // sign bits into y's half: x = -1, y = 2 is stored as 0x00000002FFFFFFFF.
    mPointer.store(static_cast<uint32_t>(x) | static_cast<uint64_t>(static_cast<uint32_t>(y))
                                                  << 32);
  };
  if (event.type == SDL_MOUSEMOTION) notePointer(event.motion.x, event.motion.y);
  if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP)
    notePointer(event.button.x, event.button.y);
  if (mInput) mInput->handleSDLEvent(event);
}

void GameOpenGLView::pointer(int* x, int* y) const {
  // A single load feeds both halves; the casts back to int32_t restore negative values, 0xFFFFFFFF
  // becoming -1.
  const uint64_t packed = mPointer.load();
  *x = static_cast<int32_t>(static_cast<uint32_t>(packed));
  *y = static_cast<int32_t>(static_cast<uint32_t>(packed >> 32));
}

bool GameOpenGLView::drawRect_() {
  if (mThreadNotRendering.load()) {
    gameSuspendedRender();
    return false;
  }
  return true;
}

void GameOpenGLView::setThreadNotRendering(bool on) {
  mThreadNotRendering.store(on);
  if (mInput) mInput->setThreadNotRendering(on);
}

void GameOpenGLView::setCursorVisible_(bool visible) {
  if (mInput) mInput->setCursorVisible(visible);
}

// ============================================================ GameSubWindow

GameSubWindow::GameSubWindow(const NSRect& contentRect, uint32_t sdlFlags, bool createNative)
    : mFrame(contentRect) {
  if (createNative && haveVideo()) {
    // SDL wants the distance from the display's top to the window's top edge: on a 1080 high
    // display, y = 100 and height 600 give 1080 - 700 = 380.
    int topY = static_cast<int>(primaryScreenHeight() - (contentRect.y + contentRect.height));
    mWindow = SDL_CreateWindow(
        "", static_cast<int>(contentRect.x), topY, static_cast<int>(contentRect.width),
        static_cast<int>(contentRect.height), SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | sdlFlags);
    // When SDL cannot create the window, mWindow stays null and mWindowID 0, and the object
    // carries on with geometry only.
    if (mWindow) {
      // The window's OpenGL visual has loaded the driver.
      keepOpenGLDriversLoaded();
      mWindowID = SDL_GetWindowID(mWindow);
      std::lock_guard<std::mutex> guard(gWindowsLock);
      windowsById()[mWindowID] = this;
    }
  }
}

GameSubWindow::~GameSubWindow() {
  // The parent may have taken another child since, so its link is cleared only while it still
  // points here.
  if (mParent && mParent->mChild == this) {
    mParent->mChild = nullptr;
    mParent->mAttached = false;
  }
  // A view that has moved to another window names that one in mWindow and is left alone.
  if (mContentView && mContentView->mWindow == this) {
    // The view's input code uses the SDL window: it goes first.
    mContentView->mInput.reset();
    mContentView->mHost.reset();
    mContentView->mWindow = nullptr;
  }
  if (mWindow) {
    {
      // The entry goes before the SDL window is destroyed, so a lookup by ID cannot find an object
      // whose window is already gone.
      std::lock_guard<std::mutex> guard(gWindowsLock);
      windowsById().erase(mWindowID);
    }
    SDL_DestroyWindow(mWindow);
  }
}

GameSubWindow* GameSubWindow::fromWindowID(uint32_t id) {
  // SDL gives no window the ID 0; it is also the mWindowID of an object without an SDL window.
  if (id == 0) return nullptr;
  std::lock_guard<std::mutex> guard(gWindowsLock);
  auto it = windowsById().find(id);
  return it == windowsById().end() ? nullptr : it->second;
}

void GameSubWindow::sendEvent_(const SDL_Event& event) {
  if (mEventHandler) {
    mEventHandler(event);
    return;
  }
  if (!mContentView) return;
  // scrollWheel_ ends in handleEvent too, so both paths reach the same input code.
  if (event.type == SDL_MOUSEWHEEL) {
    mContentView->scrollWheel_(event);
    return;
  }
  mContentView->handleEvent(event);
}

void GameSubWindow::setContentView_(GameOpenGLView* view) {
  // Setting the same view again skips the detaching; viewDidMoveToWindow below still rebuilds its
  // host and input.
  if (mContentView && mContentView != view && mContentView->mWindow == this) {
    mContentView->mInput.reset();
    mContentView->mHost.reset();
    mContentView->mWindow = nullptr;
  }
  mContentView = view;
  if (view) {
    // Must be set before viewDidMoveToWindow, which reads mWindow to build the host.
    view->mWindow = this;
    view->viewDidMoveToWindow();
  }
}

NSRect GameSubWindow::frame() const {
  return mFrame;
}

void GameSubWindow::setFrameOrigin_(float x, float y) {
  mFrame.x = x;
  mFrame.y = y;
  if (mWindow) {
    int topY = static_cast<int>(primaryScreenHeight() - (y + mFrame.height));
    SDL_SetWindowPosition(mWindow, static_cast<int>(x), topY);
  }
}

void GameSubWindow::setFrame_(const NSRect& frame) {
  // The whole frame is stored first because setFrameOrigin_ works out SDL's top edge from
  // mFrame.height; with the old height the window would land too high or too low.
  mFrame = frame;
  if (mWindow) {
    SDL_SetWindowSize(mWindow, static_cast<int>(frame.width), static_cast<int>(frame.height));
  }
  setFrameOrigin_(frame.x, frame.y);
}

void GameSubWindow::setTitle_(const char* title) {
  if (mWindow) SDL_SetWindowTitle(mWindow, title ? title : "");
}

void GameSubWindow::makeKeyWindow() {
  // A request made before orderFront_ is dropped, not remembered.
  if (mWindow && mVisible) {
    SDL_RaiseWindow(mWindow);
    SDL_SetWindowInputFocus(mWindow);
  }
}

void GameSubWindow::becomeKeyWindow() {
  makeKeyWindow();
}

bool GameSubWindow::isKeyWindow() const {
  return mWindow && haveVideo() && SDL_GetKeyboardFocus() == mWindow;
}

void GameSubWindow::becomeMainWindow() {
  mIsMain = true;
}

void GameSubWindow::orderFront_(void* /*sender*/) {
  mVisible = true;
  if (mWindow) SDL_ShowWindow(mWindow);
}

void GameSubWindow::orderOut_(void* /*sender*/) {
  mVisible = false;
  if (mWindow) SDL_HideWindow(mWindow);
}

void GameSubWindow::miniaturize_(void* /*sender*/) {
  if (mWindow) SDL_MinimizeWindow(mWindow);
}

// ============================================================ GameParentWindow

GameParentWindow::GameParentWindow(const NSRect& contentRect)
    : mFrame(frameRectForContentRect(contentRect)) {}

// The title bar lies on top and y runs upwards, so frame and content share their origin and only
// the height differs: a 600 high content area has a 622 high frame.
NSRect GameParentWindow::contentRectForFrameRect(const NSRect& frame) {
  return NSRect{frame.x, frame.y, frame.width, frame.height - kTitleBarHeight};
}

NSRect GameParentWindow::frameRectForContentRect(const NSRect& content) {
  return NSRect{content.x, content.y, content.width, content.height + kTitleBarHeight};
}

void GameParentWindow::connectChildWindow_(GameSubWindow* window) {
  mChild = window;
  if (!window) return;
  NSRect content = contentRectForFrameRect(mFrame);
  NSRect child = window->frame();
  // Lines up the top edges: content at y = 100 and 600 high with a 480 high child puts the child
  // at y = 100 + 600 - 480 = 220.
  window->setFrameOrigin_(content.x, content.y + content.height - child.height);
  window->mParent = this;
  mAttached = true;
}

void GameParentWindow::center() {
  if (!mChild) return;
  NSRect s = screenBounds();
  NSRect c = mChild->frame();
  NSRect r{s.x + (s.width - c.width) * 0.5f, s.y + (s.height - c.height) * 0.5f, c.width, c.height};
  NSRect content = contentRectForFrameRect(mFrame);
  // r is the child's centred place; the parent goes where its content's top left corner meets r's.
  // With r.y = 300, a 480 high child and 600 high content, y is 180. The move carries an attached
  // child along, so one still in that corner lands on r.
  setFrameOrigin_(r.x, r.y + c.height - content.height);
}

void GameParentWindow::setFrameOrigin_(float x, float y) {
  float dx = x - mFrame.x;
  float dy = y - mFrame.y;
  mFrame.x = x;
  mFrame.y = y;
  // The child moves by the parent's offset and so keeps its relative place. One set only through
  // setChildWindowReference_ is not attached and stays put.
  if (mAttached && mChild) {
    NSRect c = mChild->frame();
    mChild->setFrameOrigin_(c.x + dx, c.y + dy);
  }
}

void GameParentWindow::setContentSize_(float width, float height) {
  // The frame grows or shrinks downwards, keeping its top edge.
  float top = mFrame.y + mFrame.height;
  // A frame at y = 100 and 622 high has its top at 722; a new content height of 480 makes it 502
  // high at y = 220. The child is neither moved nor resized here.
  mFrame.width = width;
  mFrame.height = height + kTitleBarHeight;
  mFrame.y = top - mFrame.height;
}

void GameParentWindow::setTitle_(const char* title) {
  if (mChild) mChild->setTitle_(title);
}

void GameParentWindow::becomeKeyWindow() {
  if (mChild) mChild->makeKeyWindow();
}

void GameParentWindow::becomeMainWindow() {
  mIsMain = true;
  if (mChild) mChild->becomeMainWindow();
}

// ============================================================ QNTextField

void QNTextField::awakeFromNib() {
  // Saved before setEnabled_ runs, since that overwrites mTextColor with one of the two stored
  // colours.
  mSavedTextColor = mTextColor;
  mDisabledTextColor = NSColor{0.5f, 0.5f, 0.5f, 1.0f};
  setEnabled_(mEnabled);
}

void QNTextField::setEnabled_(bool enabled) {
  mEnabled = enabled;
  mTextColor = enabled ? mSavedTextColor : mDisabledTextColor;
}

}  // namespace Quarn
