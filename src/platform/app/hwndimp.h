// The game window object (BasicHWNDImpOBJC): the HWND the game holds. It
// owns the game window, its OpenGL view and context and the current screen
// state; chooses display modes and goes full screen; keeps the stack of
// states of the temporary windowed mode; owns the wait panel. One at a time
// (gLastWind). Installed as the shell's GameWindowWrapper and as the
// graphics emulation's WindowOps.
//
// Window-system calls run on the main thread (runOnMainThreadAndWait); the
// OpenGL context is made on, and current on, the thread that resets the
// window (the game thread).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>

#include "platform/base/hooks.h"
#include "platform/shell/entry.h"
#include "platform/window/gamewindow.h"
#include "platform/window/windowops.h"

namespace Quarn {

// One display mode; modes live for the whole run, so a pointer names one.
struct DisplayMode {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 32;
  int refreshRate = 0;
  SDL_DisplayMode sdl{};
};

// One screen configuration.
struct ScreenState {
  int32_t mFullscreen = 0;
  int32_t mRefreshRate = 0;
  int32_t mForceSync = 0;
  int32_t mWide = 0;
  int32_t mHigh = 0;
  int32_t mColorBits = 0;
  int32_t mDepthBits = 0;
  int32_t mStencilBits = 0;
  int32_t mAntiAlias = 0;
  const DisplayMode* mFullMode = nullptr;
  int32_t mRendererID = 0;

  bool operator==(const ScreenState&) const = default;
};

// The display services the window object uses. The default works on SDL
// (capturing is part of SDL's full-screen windows, so capture and release
// succeed and switching a mode applies when the game window goes full
// screen); tests install their own.
struct DisplayServices {
  // Bounds in bottom-left screen coordinates.
  NSRect (*bounds)(uint32_t display) = nullptr;
  const DisplayMode* (*currentMode)(uint32_t display) = nullptr;
  // The best mode for the size and colour depth (and rate), or null.
  const DisplayMode* (*bestModeWithRate)(uint32_t display, int bits, int width, int height,
                                         int rate) = nullptr;
  const DisplayMode* (*bestMode)(uint32_t display, int bits, int width, int height) = nullptr;
  // 0 or an error code.
  int (*captureAllDisplays)() = nullptr;
  int (*releaseAllDisplays)() = nullptr;
  int (*switchToMode)(uint32_t display, const DisplayMode* mode) = nullptr;
  // Whether a context can be made with the format.
  bool (*pixelFormatAvailable)(const GLPixelFormat& format) = nullptr;
};
// Null restores the SDL services.
void setDisplayServices(const DisplayServices* services);
const DisplayServices& displayServices();

// The wait panel: a transparent 300 x 200 panel with a spinner, shown as a
// sheet over the game window while the game loads.
struct OverlayPanel {
  NSRect frame{0, 0, 300, 200};
  bool sheetShown = false;
  bool visible = false;
  // The button answers a click with the system beep (none here).
  void performClick_(void* sender) {}
};
struct ProgressSpinner {
  NSRect frame{134, 19, 32, 32};
  bool animating = false;
};

class BasicHWNDImpOBJC : public GameWindowWrapper, public WindowOps {
 public:
  // Errors of a reset (also returned by resetToState).
  static constexpr int kResetOk = 0;

  // initWith::: — the size and title given at creation; sets gLastWind.
  BasicHWNDImpOBJC(int width, int height, const char* title);
  ~BasicHWNDImpOBJC() override;

  // openOnAdapter:withSize:andDepth:andFullscreen:andRate:andSync:andFSAA:
  // Returns the reset's result: 0 when the window set is in the state, -1
  // when the state was refused (nothing changed), else the failed step's
  // error code (the error was logged).
  int openOnAdapter_(uint32_t display, float width, float height, int depth, bool fullscreen,
                     int rate, bool sync, int fsaa);
  // resetToState:onDisplay: 0, or the error code of the failure (logged).
  int resetToState_onDisplay_(ScreenState* state, uint32_t display);
  void prepareForReset();
  static bool prepareScreenStateForUse_onDisplay_(ScreenState* state, uint32_t display);
  static std::unique_ptr<GLPixelFormat> createPixelFormatForState_onDisplay_forDisplay_(
      const ScreenState& state, uint32_t display, bool forDisplay);

  bool isFullscreenState() const { return now.mFullscreen != 0; }
  void present();
  static void presentLast();

  // Wait panel.
  void createWaitPanel();

  // GameWindowWrapper
  void close() override;
  void startTemporaryWindowedMode() override;
  void doneTemporaryWindowedMode() override;
  void startWaitState() override;
  void doneWaitState() override;
  GameSubWindow* getGameWindow() override { return window.get(); }
  GameOpenGLView* getResponder() override { return theView.get(); }
  bool isFullscreen() override { return isFullscreenState(); }

  // WindowOps
  void openOnAdapter(Windows::HWND hwnd, uint32_t display, float width, float height, int depth,
                     bool fullscreen, int rate, bool sync, int fsaa) override;
  void windowRect(Windows::HWND hwnd, Windows::RECT* rect) override;
  void presentScreen() override { present(); }
  bool drawableSize(int* width, int* height) override;
  void setViewCursor(SDL_Cursor* cursor) override;
  // SDL_SetWindowGammaRamp on the main thread.
  bool setGammaRamp(const uint16_t* red, const uint16_t* green, const uint16_t* blue) override;
  std::unique_ptr<GLPixelFormat> createPixelFormatForState(const DisplayState& state,
                                                           uint32_t display) override;

  // The window object behind a game handle, or null.
  static BasicHWNDImpOBJC* fromHandle(Windows::HWND hwnd);

  // Fields (read directly by the graphics emulation).
  uint32_t display = 0;
  std::unique_ptr<GameParentWindow> mParent;
  std::unique_ptr<GameSubWindow> window;
  std::unique_ptr<GameOpenGLView> theView;
  SDL_GLContext context = nullptr;
  const DisplayMode* originalDisplayMode = nullptr;
  ScreenState now;
  ScreenState stateStack[3];
  int32_t stateUsed = 0;
  std::unique_ptr<OverlayPanel> mWaitPanel;
  std::unique_ptr<ProgressSpinner> mWaitSpinner;
  int32_t mWidth = 0;
  int32_t mHeight = 0;
  const char* mName = nullptr;
  int32_t firstTimeEver = 1;
  // How long a full-screen mode switch is given to settle.
  long mSettleMs = 2000;

 private:
  void makeToState_onDisplay_(ScreenState* state, uint32_t display);
  void changeToState_onDisplay_(ScreenState* state, uint32_t display);
  // Restores the display after a failed full-screen reset.
  void giveDisplayBack();

  bool mCaptured = false;
  SDL_Cursor* mViewCursor = nullptr;
};

// The window object, or null.
extern BasicHWNDImpOBJC* gLastWind;
// The game display's bounds at the start of the first reset.
extern NSRect gOrgDisplayBounds;
// Set when the game's context could not share with the stage context.
extern bool gRecreateResources;

// Fills the window object's fields of the platform hooks (installs nothing):
// Windows::CreateWindowExA makes a BasicHWNDImpOBJC, and Windows::GetCursorPos
// reads the pointer its game view last saw.
void provideWindowObjectHooks(PlatformHooks& hooks);

// ---- Screen queries and window rectangles ----------------------------------

// A screen: its display identifier (the device description's
// "NSScreenNumber") and frame.
struct NSScreen {
  uint32_t number = 0;
  bool hasNumber = true;
  NSRect frame;
};

BasicHWNDImpOBJC* getGameWindowObject();
GameSubWindow* getMainWindow();
SDL_GLContext getGLContext();
uint32_t getDisplay();
// The screen object of the display (a copy), or false when none names it.
bool CGDisplayIDToNSScreen(uint32_t display, NSScreen* screen);
uint32_t NSScreenToCGDisplayID(const NSScreen* screen);
bool getScreen(NSScreen* screen);
// The game screen's bounds, corrected for a changed mode when full screen.
// Only while a window object exists.
NSRect getScreenBoundsNS();
struct QDRect {
  int16_t top = 0;
  int16_t left = 0;
  int16_t bottom = 0;
  int16_t right = 0;
};
QDRect getScreenBounds();
// True once after a context was made without sharing; clears the flag.
bool needRecreateResources();
void startOtherWindow();
void doneOtherWindow();
bool ResetMouseToCenter(int* x, int* y);

}  // namespace Quarn

namespace Windows {

// The client rectangle of the game window object: the size given at
// creation before the window exists, else the content view's bounds. 1.
BOOL GetClientRect(HWND window, RECT* rect);

}  // namespace Windows
