// The game's windows over SDL: the titled parent window (GameParentWindow),
// the borderless game window that holds the game view (GameSubWindow) and
// the OpenGL view (GameOpenGLView).
//
// One SDL window stands for both windows: it is the game window, and its
// native title bar is the parent's. The parent keeps its own frame so that
// attaching and centring place the game window exactly where a separate
// parent would; moving the parent moves the attached game window.
//
// Rectangles are in screen coordinates with the origin at the bottom left of
// the primary display (y upwards), as the window operations expect; the SDL
// window is placed by converting to SDL's top-left coordinates.
//
// All of it is main-thread code, except where the game thread holds the
// application lock (the main thread then waits in its idle tick).
#pragma once

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace Quarn {

struct NSRect {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
};

class GameSubWindow;
class GameParentWindow;
class GameViewInput;
class GameViewHost;

// The bounds of the game's screen (bottom-left origin). The window object's
// code may install its own; the default is the primary display's bounds, or
// 1024 x 768 without video.
using ScreenBoundsFn = NSRect (*)();
void setScreenBoundsFunction(ScreenBoundsFn fn);
NSRect screenBounds();

// Height of the primary display, for converting between bottom-left and SDL
// coordinates.
float primaryScreenHeight();

// The game view: fills the game window, receives its mouse, wheel and key
// events and hands them to the input code, and owns the OpenGL context's
// drawable.
class GameOpenGLView {
 public:
  GameOpenGLView();
  ~GameOpenGLView();
  GameOpenGLView(const GameOpenGLView&) = delete;
  GameOpenGLView& operator=(const GameOpenGLView&) = delete;

  // Set-up each time the view is placed in a window.
  void viewDidMoveToWindow();
  GameSubWindow* window() const { return mWindow; }

  // The view's coordinates are flipped: origin top left, y downwards.
  bool isFlipped() const { return true; }
  NSRect bounds() const;

  // Event handlers (main thread); each hands its event to the input code.
  void mouseMoved_(const SDL_Event& event) { handleEvent(event); }
  void mouseDragged_(const SDL_Event& event) { handleEvent(event); }
  void rightMouseDragged_(const SDL_Event& event) { handleEvent(event); }
  void mouseEntered_(const SDL_Event& event) { handleEvent(event); }
  void mouseExited_(const SDL_Event& event) { handleEvent(event); }
  void mouseDown_(const SDL_Event& event) { handleEvent(event); }
  void mouseUp_(const SDL_Event& event) { handleEvent(event); }
  void rightMouseDown_(const SDL_Event& event) { handleEvent(event); }
  void rightMouseUp_(const SDL_Event& event) { handleEvent(event); }
  void scrollWheel_(const SDL_Event& event) { handleEvent(event); }
  void keyDown_(const SDL_Event& event) { handleEvent(event); }
  void keyUp_(const SDL_Event& event) { handleEvent(event); }
  void insertText_(const SDL_Event& event) { handleEvent(event); }
  // Hands any input event of the view to the input code; a mouse event's
  // position becomes the pointer's.
  void handleEvent(const SDL_Event& event);
  // The pointer in view coordinates as the last mouse event of the view gave
  // it, unclamped (outside the view while a button is held); (0, 0) before
  // the first. Set on the main thread, read on any.
  void pointer(int* x, int* y) const;

  // Draws unless the game thread is parked; false when it drew nothing.
  bool drawRect_();
  void setThreadNotRendering(bool on);
  bool threadNotRendering() const { return mThreadNotRendering.load(); }

  // The game's wish to see its cursor (Windows::ShowCursor); any thread.
  void setCursorVisible_(bool visible);

  // The input code's state for this view; null while the view is not in a
  // window on screen.
  GameViewInput* input() const { return mInput.get(); }

  // The OpenGL context that draws into the view (set by the window object).
  SDL_GLContext openGLContext() const { return mContext; }
  void setOpenGLContext_(SDL_GLContext context) { mContext = context; }

 private:
  friend class GameSubWindow;
  GameSubWindow* mWindow = nullptr;
  std::unique_ptr<GameViewHost> mHost;
  std::unique_ptr<GameViewInput> mInput;
  SDL_GLContext mContext = nullptr;
  std::atomic<bool> mThreadNotRendering{false};
  std::atomic<uint64_t> mPointer{0};  // x in the low half, y in the high
};

// The borderless game window. With video it owns an SDL window; without, it
// only keeps its frame.
class GameSubWindow {
 public:
  // contentRect in bottom-left screen coordinates; sdlFlags are added to
  // SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN. createNative false keeps the
  // window off screen (geometry only).
  GameSubWindow(const NSRect& contentRect, uint32_t sdlFlags, bool createNative = true);
  ~GameSubWindow();
  GameSubWindow(const GameSubWindow&) = delete;
  GameSubWindow& operator=(const GameSubWindow&) = delete;

  // The window an SDL event names, or null.
  static GameSubWindow* fromWindowID(uint32_t id);

  SDL_Window* sdlWindow() const { return mWindow; }
  uint32_t windowID() const { return mWindowID; }

  bool canBecomeKeyWindow() const { return true; }
  bool canBecomeMainWindow() const { return true; }

  // A wheel event goes straight to the content view, wherever the pointer
  // is; every other event takes the normal path to the view. A window with
  // an event handler gives every event to the handler instead.
  void sendEvent_(const SDL_Event& event);
  // For windows without a game view (the movie window). Main thread.
  using EventHandler = std::function<void(const SDL_Event&)>;
  void setEventHandler_(EventHandler handler) { mEventHandler = std::move(handler); }

  void setContentView_(GameOpenGLView* view);
  GameOpenGLView* contentView() const { return mContentView; }

  NSRect frame() const;
  void setFrameOrigin_(float x, float y);
  void setFrame_(const NSRect& frame);
  void setTitle_(const char* title);

  void makeKeyWindow();
  void becomeKeyWindow();
  bool isKeyWindow() const;
  void becomeMainWindow();
  bool isMainWindow() const { return mIsMain; }
  void orderFront_(void* sender);
  void orderOut_(void* sender);
  bool isVisible() const { return mVisible; }
  void miniaturize_(void* sender);

  GameParentWindow* parentWindow() const { return mParent; }

 private:
  friend class GameParentWindow;
  SDL_Window* mWindow = nullptr;
  uint32_t mWindowID = 0;
  GameOpenGLView* mContentView = nullptr;
  EventHandler mEventHandler;
  GameParentWindow* mParent = nullptr;
  NSRect mFrame;
  bool mIsMain = false;
  bool mVisible = false;
};

// The titled parent window. It has no SDL window of its own: its title bar
// is the game window's native one.
class GameParentWindow {
 public:
  // Height of the title bar above the content area.
  static constexpr float kTitleBarHeight = 22.0f;

  explicit GameParentWindow(const NSRect& contentRect);

  // child = window; nothing else.
  void setChildWindowReference_(GameSubWindow* window) { mChild = window; }
  // Attaches the window as the child ordered above the parent, its top left
  // corner at the top left of the parent's content area.
  void connectChildWindow_(GameSubWindow* window);
  // Centres the pair on the screen.
  void center();

  bool canBecomeKeyWindow() const { return true; }
  bool canBecomeMainWindow() const { return true; }
  // The child takes the keyboard focus, not the parent.
  void becomeKeyWindow();
  void becomeMainWindow();
  bool isMainWindow() const { return mIsMain; }

  NSRect frame() const { return mFrame; }
  void setFrameOrigin_(float x, float y);
  void setContentSize_(float width, float height);
  void setTitle_(const char* title);
  void orderFront_(void* sender) { mVisible = true; }
  void orderOut_(void* sender) { mVisible = false; }
  bool isVisible() const { return mVisible; }

  // The content rectangle of a frame of this (titled) window and back.
  static NSRect contentRectForFrameRect(const NSRect& frame);
  static NSRect frameRectForContentRect(const NSRect& content);

  GameSubWindow* child() const { return mChild; }
  bool childAttached() const { return mAttached; }

 private:
  friend class GameSubWindow;
  NSRect mFrame;
  GameSubWindow* mChild = nullptr;
  bool mAttached = false;
  bool mIsMain = false;
  bool mVisible = false;
};

struct NSColor {
  float red = 0;
  float green = 0;
  float blue = 0;
  float alpha = 1;
  bool operator==(const NSColor&) const = default;
};

// A text field of the application's interface that greys its text while
// disabled. Only the field's state lives here; whoever draws it reads
// textColor().
class QNTextField {
 public:
  explicit QNTextField(NSColor textColor = NSColor{}, bool enabled = true)
      : mTextColor(textColor), mEnabled(enabled) {}

  // When loaded: remembers the loaded colour, takes calibrated white 0.5 for
  // the disabled state and matches the colour to the enabled state.
  void awakeFromNib();
  void setEnabled_(bool enabled);
  bool isEnabled() const { return mEnabled; }
  NSColor textColor() const { return mTextColor; }
  void setTextColor_(NSColor color) { mTextColor = color; }

 private:
  NSColor mSavedTextColor;
  NSColor mDisabledTextColor;
  NSColor mTextColor;
  bool mEnabled;
};

}  // namespace Quarn
