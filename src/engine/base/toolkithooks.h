// What the engine's loop, input dispatch and renderer ask of the window
// toolkit above it, found through EngineHooks::toolkit; every call has an
// inert default (no windows), so the engine runs without a toolkit.
// Windows stay opaque here: the engine only passes their pointers back.
#pragma once

#include "platform/win32/wintypes.h"

namespace Windows {

class XWin;

// The notifications input dispatch sends to one window.
enum EN_WINDOW_EVENT : int {
  WINDOW_MOUSE_MOVE,  // position, movement
  WINDOW_MOUSE_DRAG,  // position, drag since the capture point
  WINDOW_MOUSE_IN,
  WINDOW_MOUSE_OUT,
  WINDOW_LEFT_DOWN,  // position
  WINDOW_LEFT_UP,
  WINDOW_MID_DOWN,
  WINDOW_MID_UP,
  WINDOW_RIGHT_DOWN,
  WINDOW_RIGHT_UP,
  WINDOW_MOUSE_WHEEL,  // position
  WINDOW_ANY_KEY_DOWN,
  WINDOW_GET_FOCUS,
  WINDOW_LOST_FOCUS,
};

// Window flag bits dispatch reads.
inline constexpr DWORD kWindowTakesFocus = 4;
inline constexpr DWORD kWindowCapturesLeft = 8;

class enToolkitHooks {
 public:
  virtual ~enToolkitHooks() = default;

  // --- The loop.
  virtual void RunGUI() {}
  virtual void RunGUIOnce() {}
  virtual void RunIdle() {}
  // The window tree takes a new screen size.
  virtual void onChangeResolution(unsigned long, unsigned long) {}

  // --- The window tree.
  virtual XWin* mainWindow() { return nullptr; }
  // The first window of the exclusive list, null when the list is empty.
  virtual XWin* firstExclusive() { return nullptr; }
  virtual XWin* progressBar() { return nullptr; }
  // The deepest window under the point, starting at root.
  virtual XWin* getTopWindow(XWin*, POINT*) { return nullptr; }
  virtual XWin* parent(XWin*) { return nullptr; }
  virtual DWORD flags(XWin*) { return 0; }
  virtual DWORD cursorKind(XWin*) { return 0; }
  // Counted references around the engine's own use of a window.
  virtual void addRef(XWin*) {}
  virtual void release(XWin*) {}
  // The toolkit's focused, captured and last hovered windows (counted
  // assignment).
  virtual XWin* focused() { return nullptr; }
  virtual void setFocused(XWin*) {}
  virtual XWin* captured() { return nullptr; }
  virtual void setCaptured(XWin*) {}
  virtual XWin* lastTop() { return nullptr; }
  virtual void setLastTop(XWin*) {}
  // The screen size of the current screen layout (bounds of the full-screen
  // mouse).
  virtual void screenSize(LONG* width, LONG* height) {
    *width = 800;
    *height = 600;
  }

  // --- Notifications.
  // One notification to a window (never null); the points are the event's
  // (see EN_WINDOW_EVENT), null where the event has none.
  virtual void notify(XWin*, EN_WINDOW_EVENT, POINT*, POINT*) {}
  virtual void onChar(XWin*, int) {}
  // Draws a window (its onDraw).
  virtual void draw(XWin*) {}
};

}  // namespace Windows
