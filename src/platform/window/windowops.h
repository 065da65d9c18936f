// The game window's operations that the graphics emulation uses: opening the
// window on a display, its frame, showing a finished frame, the view's
// cursor, the display's gamma ramp and pixel formats for a screen state.
//
// The window object's code implements WindowOps and installs it with
// setWindowOps; tests install a harness. Without an implementation the calls
// do nothing (GetWindowRect gives an empty rectangle).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>

#include "platform/win32/wintypes.h"

namespace Quarn {

// A screen state the window can be opened in.
struct DisplayState {
  float width = 0;
  float height = 0;
  int depth = 32;  // colour bits, 16 or 32
  bool fullscreen = false;
  int rate = 0;  // refresh rate in hertz, 0 for any
  bool sync = false;
  int fsaa = 0;  // anti-aliasing samples, 0 or 4
};

// An OpenGL pixel format: what a context made for a display state gets.
struct GLPixelFormat {
  uint32_t display = 0;
  int colorBits = 32;
  int depthBits = 24;
  int stencilBits = 8;
  int samples = 0;
  bool doubleBuffer = true;
  bool accelerated = false;  // true insists on a hardware renderer
};

// Sets SDL's OpenGL attributes (compatibility profile) for the next window
// and context made with this format.
void applyPixelFormat(const GLPixelFormat& format);

class WindowOps {
 public:
  virtual ~WindowOps() = default;

  // openOnAdapter:withSize:andDepth:andFullscreen:andRate:andSync:andFSAA:
  // Switches the window to the state on the display when it can be prepared
  // there; that makes the window's OpenGL context the stage context
  // (SetStageContext). Otherwise the window stays as it was. Game thread.
  virtual void openOnAdapter(Windows::HWND window, uint32_t display, float width, float height,
                             int depth, bool fullscreen, int rate, bool sync, int fsaa) = 0;
  // The window's frame in whole pixels (right = left + width, bottom = top +
  // height); for a handle without a window yet 0, 0 and its stored size.
  virtual void windowRect(Windows::HWND window, Windows::RECT* rect) = 0;
  // Shows the finished frame of the window's OpenGL context.
  virtual void presentScreen() = 0;
  // The size in pixels of the drawable of the window that shows the frames;
  // false when there is none.
  virtual bool drawableSize(int* width, int* height) {
    (void)width;
    (void)height;
    return false;
  }
  // The view's setCursor: takes the cursor (and its ownership), shows it over
  // the view. Main thread.
  virtual void setViewCursor(SDL_Cursor* cursor) = 0;
  // Gives the window's display the gamma ramp: 256 entries a channel, 0 to
  // 65535. False when the display takes none; then nothing changed. Game
  // thread.
  virtual bool setGammaRamp(const uint16_t* red, const uint16_t* green, const uint16_t* blue) {
    (void)red;
    (void)green;
    (void)blue;
    return false;
  }
  // createPixelFormatForState:onDisplay:forDisplay: a new pixel format for
  // the state on the display, owned by the caller.
  virtual std::unique_ptr<GLPixelFormat> createPixelFormatForState(const DisplayState& state,
                                                                   uint32_t display) = 0;
};

// The installed implementation (not owned), or null.
void setWindowOps(WindowOps* ops);
WindowOps* windowOps();

// Shows the finished frame; nothing without an implementation.
void presentScreen();
// The drawable size of the window showing the frames (WindowOps::drawableSize);
// false without an implementation.
bool drawableSize(int* width, int* height);

}  // namespace Quarn

namespace Windows {

// Fills rect with the window's frame (see WindowOps::windowRect) and returns
// 1; without an implementation the rectangle is empty and the result 0.
BOOL GetWindowRect(HWND window, RECT* rect);

}  // namespace Windows
