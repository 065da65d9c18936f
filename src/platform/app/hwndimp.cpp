// The game window object over SDL: display modes, the window set and its
// OpenGL context, resets, the temporary windowed mode, close, the wait
// panel state and the screen queries.
#include "platform/app/hwndimp.h"

#include <GL/gl.h>

#include <cmath>
#include <deque>
#include <map>
#include <mutex>
#include <tuple>

#include "platform/app/appdelegate.h"
#include "platform/base/logging.h"
#include "platform/base/picture.h"
#include "platform/input/gameview_input.h"
#include "platform/shell/mainthread.h"
#include "platform/shell/windowcore.h"
#include "platform/win32/osexcept.h"
#include "platform/window/ourcontext.h"

namespace Quarn {

namespace {

QN_FILE_LOGGER(hwndImpLog);
// The swap interval each context got, told at information level.
Logging swapIntervalLog("code", "swapInterval", 2);

constexpr GLenum kMultisample = 0x809D;

// ---- SDL display services ----

std::mutex gModesLock;
// A deque keeps its elements in place when push_back adds one, so the pointers that internMode
// hands out stay valid while the list grows. Entries are not removed here. The list is built on
// first use.
std::deque<DisplayMode>& modeStore() {
  static std::deque<DisplayMode> modes;
  return modes;
}

// The one DisplayMode record of an SDL mode. Xvfb's 24-bit depth counts as 32.
const DisplayMode* internMode(const SDL_DisplayMode& m) {
  int bits = static_cast<int>(SDL_BITSPERPIXEL(m.format));
  if (bits == 24) bits = 32;
  std::lock_guard<std::mutex> guard(gModesLock);
  for (const DisplayMode& d : modeStore()) {
    if (d.width == m.w && d.height == m.h && d.bitsPerPixel == bits &&
        d.refreshRate == m.refresh_rate && d.sdl.format == m.format) {
      return &d;
    }
  }
  modeStore().push_back(DisplayMode{m.w, m.h, bits, m.refresh_rate, m});
  return &modeStore().back();
}

// Turns SDL's rectangle, with y growing downwards, into one with its origin at the bottom left of
// the primary screen. With a primary height of 1080, a 768-high display placed at SDL y 1080 gets
// y = 1080 - (1080 + 768) = -768. The preset 1024 by 768 stands in when SDL cannot tell the
// bounds.
NSRect sdlBounds(uint32_t display) {
  SDL_Rect r{0, 0, 1024, 768};
  SDL_GetDisplayBounds(static_cast<int>(display), &r);
  return NSRect{static_cast<float>(r.x), primaryScreenHeight() - static_cast<float>(r.y + r.h),
                static_cast<float>(r.w), static_cast<float>(r.h)};
}

const DisplayMode* sdlCurrentMode(uint32_t display) {
  SDL_DisplayMode m{};
  if (SDL_GetCurrentDisplayMode(static_cast<int>(display), &m) != 0) return nullptr;
  return internMode(m);
}

// SDL picks the closest mode that is at least as large as the request, so the result can be bigger
// than asked; prepareScreenStateForUse_onDisplay_ copies the real size back into the state for
// that reason. Null means that no mode is large enough.
const DisplayMode* sdlBestModeWithRate(uint32_t display, int bits, int width, int height,
                                       int rate) {
  SDL_DisplayMode want{};
  want.format = bits <= 16 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB888;
  want.w = width;
  want.h = height;
  want.refresh_rate = rate;
  SDL_DisplayMode got{};
  if (!SDL_GetClosestDisplayMode(static_cast<int>(display), &want, &got)) return nullptr;
  return internMode(got);
}

// A rate of 0 leaves the choice of refresh rate to SDL.
const DisplayMode* sdlBestMode(uint32_t display, int bits, int width, int height) {
  return sdlBestModeWithRate(display, bits, width, height, 0);
}

// Fills the capture and release slots of the table below: SDL has no such step, so both report
// success.
int sdlNoError() {
  return 0;
}

// Changes nothing on the display; it only refuses a missing mode. The mode takes effect later in
// resetToState_onDisplay_, through SDL_SetWindowDisplayMode and SDL_SetWindowFullscreen.
int sdlSwitchToMode(uint32_t, const DisplayMode* mode) {
  return mode ? 0 : -1;
}

// Whether SDL can make a context with the format: a hidden window and a
// context are made once per format, on the main thread.
bool sdlPixelFormatAvailable(const GLPixelFormat& f) {
  static std::mutex lock;
  static std::map<std::tuple<int, int, int, int, bool>, bool> known;
  auto key = std::make_tuple(f.colorBits, f.depthBits, f.stencilBits, f.samples, f.doubleBuffer);
  {
    // The lock covers only the lookup and, further down, the store. It is not held while waiting
    // for the main thread, which could itself be waiting for this lock. Two threads may thus probe
    // the same format at once, and the second store merely replaces the first.
    std::lock_guard<std::mutex> guard(lock);
    auto it = known.find(key);
    if (it != known.end()) return it->second;
  }
  bool ok = false;
  runOnMainThreadAndWait([&] {
    // The probe makes its own context current on the main thread, so whatever was current there is
    // remembered and put back at the end, whether or not the probe succeeded.
    SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext previous = SDL_GL_GetCurrentContext();
    // Sets SDL's global GL attributes, which stay set after the probe. That is why
    // makeToState_onDisplay_ applies its own format again just before it creates the window.
    applyPixelFormat(f);
    SDL_Window* w = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (w) {
      SDL_GLContext c = SDL_GL_CreateContext(w);
      if (c) {
        ok = true;
        SDL_GL_MakeCurrent(nullptr, nullptr);
        SDL_GL_DeleteContext(c);
      }
      SDL_DestroyWindow(w);
    }
    SDL_GL_MakeCurrent(previous ? previousWindow : nullptr, previous);
  });
  std::lock_guard<std::mutex> guard(lock);
  known[key] = ok;
  return ok;
}

const DisplayServices kSdlServices{
    sdlBounds,  sdlCurrentMode, sdlBestModeWithRate, sdlBestMode,
    sdlNoError, sdlNoError,     sdlSwitchToMode,     sdlPixelFormatAvailable};
// Not null at any time: setDisplayServices puts the SDL table back when it is given null, so
// displayServices can dereference it without a test.
const DisplayServices* gServices = &kSdlServices;

// Hashes the renderer string with 32-bit FNV-1a and clears the top bit, so the value stays
// non-negative when stored in the int32_t mRendererID. Needs a current GL context; without a
// renderer string the answer is 0.
uint32_t rendererIdentifier() {
  const GLubyte* r = glGetString(GL_RENDERER);
  if (!r) return 0;
  uint32_t h = 2166136261u;
  for (const GLubyte* p = r; *p; ++p) h = (h ^ *p) * 16777619u;
  return h & 0x7FFFFFFF;
}

// The result is a plain owning pointer. The constructor has already entered the object in the
// global registrations by the time this returns.
GameWindowWrapper* createHook(int width, int height, const char* title) {
  return new BasicHWNDImpOBJC(width, height, title);
}

// The pointer as the game view last saw it, taken from the picture's top
// left corner (a full-screen window may hold the picture centred), turned
// to the game window's coordinates (origin bottom left), and the window's
// height.
bool mouseInGameWindowHook(double* x, double* y, double* frameHeight) {
  // The three results are written only when the answer is true. With a frame height of 600, a
  // picture origin of 0 and the pointer at y 100, the game gets y = 600 - 100 = 500.
  BasicHWNDImpOBJC* w = gLastWind;
  if (!w || !w->window || !w->theView) return false;
  int px = 0, py = 0;
  w->theView->pointer(&px, &py);
  const PictureOrigin origin = pictureOrigin();
  const double height = w->window->frame().height;
  *x = px - origin.x;
  *y = height - (py - origin.y);
  *frameHeight = height;
  return true;
}

NSRect screenBoundsHook() {
  return gLastWind ? getScreenBoundsNS() : sdlBounds(0);
}

}  // namespace

BasicHWNDImpOBJC* gLastWind = nullptr;
// Bounds of the display before the first reset touched its mode. getScreenBoundsNS measures later
// full-screen bounds against them.
NSRect gOrgDisplayBounds;
// Set when the stage context had to be thrown away, taking its textures and other GL objects with
// it; needRecreateResources reads and clears it.
bool gRecreateResources = false;

void setDisplayServices(const DisplayServices* services) {
  gServices = services ? services : &kSdlServices;
}

const DisplayServices& displayServices() {
  return *gServices;
}

void provideWindowObjectHooks(PlatformHooks& hooks) {
  hooks.createWindowObject = &createHook;
  hooks.mouseInGameWindow = &mouseInGameWindowHook;
}

// ============================================================ object

BasicHWNDImpOBJC::BasicHWNDImpOBJC(int width, int height, const char* title)
    : mWidth(width), mHeight(height), mName(title) {
  // Construction only registers the object, and a later object replaces an earlier one. The SDL
  // window, view and context do not exist until resetToState_onDisplay_ succeeds in making them,
  // so other methods test for them.
  gLastWind = this;
  setGameWindowWrapper(this);
  setWindowOps(this);
  setScreenBoundsFunction(&screenBoundsHook);
}

BasicHWNDImpOBJC::~BasicHWNDImpOBJC() {
  // Each registration is cleared only if it still points at this object; otherwise destroying an
  // old window object would unregister its successor.
  if (gLastWind == this) gLastWind = nullptr;
  if (getGameWindowWrapper() == this) setGameWindowWrapper(nullptr);
  if (windowOps() == this) setWindowOps(nullptr);
  if (mViewCursor) {
    SDL_Cursor* cursor = mViewCursor;
    runOnMainThreadAndWait([cursor] { SDL_FreeCursor(cursor); });
  }
}

// A handle is the wrapper's address in disguise. It is compared with the registered wrapper before
// any use, so a stale handle gives null instead of being dereferenced.
BasicHWNDImpOBJC* BasicHWNDImpOBJC::fromHandle(Windows::HWND hwnd) {
  auto* wrapper = reinterpret_cast<GameWindowWrapper*>(hwnd);
  if (!wrapper || wrapper != getGameWindowWrapper()) return nullptr;
  return dynamic_cast<BasicHWNDImpOBJC*>(wrapper);
}

// Builds a state from the arguments, lets prepareScreenStateForUse_onDisplay_ fit it to what the
// display offers, then resets to it. Returns -1 when the state cannot be prepared, otherwise the
// result of the reset. The depth-buffer size of -1 asks the preparation step to choose, which
// gives 24.
int BasicHWNDImpOBJC::openOnAdapter_(uint32_t onDisplay, float width, float height, int depth,
                                     bool fullscreen, int rate, bool sync, int fsaa) {
  ScreenState state;
  state.mFullscreen = fullscreen ? 1 : 0;
  state.mRefreshRate = rate;
  state.mForceSync = sync ? 1 : 0;
  state.mWide = static_cast<int32_t>(width);
  state.mHigh = static_cast<int32_t>(height);
  state.mColorBits = depth;
  state.mDepthBits = -1;
  state.mStencilBits = 0;
  state.mAntiAlias = fsaa;
  if (!prepareScreenStateForUse_onDisplay_(&state, onDisplay)) return -1;
  return resetToState_onDisplay_(&state, onDisplay);
}

void BasicHWNDImpOBJC::openOnAdapter(Windows::HWND, uint32_t onDisplay, float width, float height,
                                     int depth, bool fullscreen, int rate, bool sync, int fsaa) {
  openOnAdapter_(onDisplay, width, height, depth, fullscreen, rate, sync, fsaa);
}

// Rewrites the state in place so that it can be used: full screen takes size and depth from the
// mode found, windowed takes the desktop's depth. False means no mode, or a windowed size of zero.
// True does not promise a pixel format; makeToState_onDisplay_ asks again and throws if there is
// none.
bool BasicHWNDImpOBJC::prepareScreenStateForUse_onDisplay_(ScreenState* s, uint32_t onDisplay) {
  const DisplayServices& ds = displayServices();
  // The exceptions thrown in this block serve as jumps to the false answer and do not reach the
  // caller.
  try {
    if (s->mFullscreen) {
      const DisplayMode* mode = nullptr;
      if (s->mRefreshRate != 0) {
        mode = ds.bestModeWithRate(onDisplay, s->mColorBits, s->mWide, s->mHigh, s->mRefreshRate);
      }
      // The wanted refresh rate is a preference: when no mode is found with it, or none was asked
      // for, the search runs without one.
      if (!mode) mode = ds.bestMode(onDisplay, s->mColorBits, s->mWide, s->mHigh);
      if (!mode) throw osExcept("Cannot find a fullscreen display mode!", 0, __FILE__, __LINE__);
      s->mFullMode = mode;
      s->mWide = mode->width;
      s->mHigh = mode->height;
      s->mColorBits = mode->bitsPerPixel;
    } else {
      if (s->mWide == 0 || s->mHigh == 0) throw std::exception();
      const DisplayMode* current = ds.currentMode(onDisplay);
      s->mColorBits = current ? current->bitsPerPixel : 32;
    }
  } catch (const std::exception&) {
    return false;
  }
  if (s->mDepthBits == -1) s->mDepthBits = 24;
  auto found = [&] {
    return createPixelFormatForState_onDisplay_forDisplay_(*s, 0, true) != nullptr;
  };
  // From here the state is lowered step by step until a format exists, and each lowered value
  // stays in the state. A request for 8 samples and 24 depth bits tries 8, 4, 2 and 0 samples,
  // then no stencil, then 16 and 0 depth bits. Multisampling goes first and the depth buffer last.
  if (found()) return true;
  if (s->mAntiAlias != 0) {
    for (int samples : {4, 2, 0}) {
      s->mAntiAlias = samples;
      if (found()) return true;
    }
  }
  s->mStencilBits = 0;
  if (found()) return true;
  if (s->mDepthBits != 0) {
    for (int bits : {16, 0}) {
      s->mDepthBits = bits;
      if (found()) return true;
    }
  }
  return true;
}

// Translates the state into a format and returns it only if the display services can provide it,
// null otherwise. forDisplay decides whether the format is double-buffered.
std::unique_ptr<GLPixelFormat> BasicHWNDImpOBJC::createPixelFormatForState_onDisplay_forDisplay_(
    const ScreenState& s, uint32_t onDisplay, bool forDisplay) {
  auto format = std::make_unique<GLPixelFormat>();
  format->display = onDisplay;
  format->colorBits = s.mColorBits;
  format->depthBits = s.mDepthBits;
  format->stencilBits = s.mStencilBits;
  format->samples = s.mAntiAlias;
  format->doubleBuffer = forDisplay;
  // Software renderers are accepted, so that the game also runs without a
  // graphics card.
  format->accelerated = false;
  if (!displayServices().pixelFormatAvailable(*format)) return nullptr;
  return format;
}

// Starts from the state in use, so depth and stencil bits follow the game window, and replaces
// only size, colour depth and samples. The format is single-buffered, as it is not meant for
// display.
std::unique_ptr<GLPixelFormat> BasicHWNDImpOBJC::createPixelFormatForState(
    const DisplayState& state, uint32_t onDisplay) {
  ScreenState s = now;
  s.mWide = static_cast<int32_t>(state.width);
  s.mHigh = static_cast<int32_t>(state.height);
  s.mColorBits = state.depth;
  s.mAntiAlias = state.fsaa;
  return createPixelFormatForState_onDisplay_forDisplay_(s, onDisplay, false);
}

// Works on the state still in use: it reads now to decide whether full screen must be left and the
// display given back. It must therefore run before now is overwritten. Before the first window
// exists it does nothing but log.
void BasicHWNDImpOBJC::prepareForReset() {
  hwndImpLog.info("prepareForReset start");
  hwndImpLog.info("prepareForReset stuff");
  runOnMainThreadAndWait([this] {
    if (mParent) mParent->orderOut_(nullptr);
    if (window) {
      // Full screen is left before the window is hidden, so the display is back in its desktop
      // mode by then.
      if (now.mFullscreen && window->sdlWindow()) SDL_SetWindowFullscreen(window->sdlWindow(), 0);
      window->orderOut_(nullptr);
    }
  });
  if (now.mFullscreen && mCaptured) giveDisplayBack();
  hwndImpLog.info("prepareForReset ending");
}

// Undoes the capture made in resetToState_onDisplay_: original mode, release, visible cursor.
// Clearing mCaptured keeps a later prepareForReset or error path from doing it twice.
void BasicHWNDImpOBJC::giveDisplayBack() {
  const DisplayServices& ds = displayServices();
  if (originalDisplayMode) ds.switchToMode(display, originalDisplayMode);
  ds.releaseAllDisplays();
  runOnMainThreadAndWait([] { SDL_ShowCursor(SDL_ENABLE); });
  mCaptured = false;
}

// The one way to a new display state: hide the old window, record the state, capture the display
// if needed, then make or change the window, show it and set up GL on the calling thread. Returns
// kResetOk or a non-zero error code. Expects a state already passed through
// prepareScreenStateForUse_onDisplay_, since mFullMode must be set for full screen.
int BasicHWNDImpOBJC::resetToState_onDisplay_(ScreenState* state, uint32_t onDisplay) {
  const DisplayServices& ds = displayServices();
  int result = kResetOk;
  try {
    // Must come before any mode switch, as these bounds are the reference for all later ones.
    if (firstTimeEver) gOrgDisplayBounds = ds.bounds(onDisplay);
    prepareForReset();
    runOnMainThreadAndWait([this] {
      if (mParent) {
        hwndImpLog.info("Order out parent...");
        mParent->orderOut_(nullptr);
        hwndImpLog.info("Disasociate parent...");
      }
      if (window) {
        hwndImpLog.info("Order out window...");
        window->orderOut_(nullptr);
      }
    });
    // From here on now describes the new state, although the window does not match it yet; the
    // steps below that show the window rely on it.
    now = *state;
    display = onDisplay;
    // Read after prepareForReset has given the display back, so this is the desktop's mode and not
    // the one of an earlier full-screen state.
    originalDisplayMode = ds.currentMode(onDisplay);
    if (state->mFullscreen) {
      hwndImpLog.info("Capture displays...");
      int err = ds.captureAllDisplays();
      if (err != 0) throw osExcept("Unable to capture displays.", err, __FILE__, __LINE__);
      mCaptured = true;
      hwndImpLog.info("switching modes...");
      err = ds.switchToMode(onDisplay, state->mFullMode);
      if (err != 0) throw osExcept("Unable to change inDisplay mode.", err, __FILE__, __LINE__);
      if (GameViewInput* input = theView ? theView->input() : nullptr) {
        runOnMainThreadAndWait([input] { input->resetSystemCursorFlagTo(true); });
      }
      // Only a display that changes its size has anything to settle.
      const DisplayMode* to = state->mFullMode;
      // An unknown current mode counts as a change. Going from 1920 by 1080 to the same size skips
      // the wait, even if the refresh rate differs.
      const DisplayMode* from = originalDisplayMode;
      const bool modeChanges =
          to && (!from || to->sdl.w != from->sdl.w || to->sdl.h != from->sdl.h);
      if (mSettleMs > 0 && modeChanges) giveOSTime(mSettleMs);
    }
    // An existing window is resized and keeps its context, so GL objects survive the reset. Only
    // if the window, view or context is missing is the whole set created.
    if (window && theView && context) {
      changeToState_onDisplay_(state, onDisplay);
    } else {
      makeToState_onDisplay_(state, onDisplay);
    }
    hwndImpLog.info("make visible...");
    runOnMainThreadAndWait([this] {
      if (!now.mFullscreen && mParent) {
        mParent->orderFront_(nullptr);
        mParent->becomeMainWindow();
      }
      window->orderFront_(nullptr);
      if (now.mFullscreen && window->sdlWindow()) {
        // The mode has to be set before the full-screen flag, because SDL_WINDOW_FULLSCREEN
        // switches to the mode the window holds at that moment.
        if (now.mFullMode) SDL_SetWindowDisplayMode(window->sdlWindow(), &now.mFullMode->sdl);
        SDL_SetWindowFullscreen(window->sdlWindow(), SDL_WINDOW_FULLSCREEN);
      }
      window->becomeMainWindow();
      window->makeKeyWindow();
    });
    // Cleared only once a window has been made and shown, so a failed first attempt leaves the
    // first-time work to the next one. The panel must exist before startWaitState, which otherwise
    // returns without effect.
    if (firstTimeEver) {
      if (!mWaitPanel) createWaitPanel();
      startWaitState();
      firstTimeEver = 0;
    }
    // A context is current per thread, and the GL calls below run on the calling thread, so it is
    // bound here and not inside the main-thread steps above.
    SDL_GL_MakeCurrent(window->sdlWindow(), context);
    // Swaps wait for the display's refresh wherever the driver allows it,
    // sync asked or not: a game at rest would otherwise draw as fast as it
    // can and keep a core busy. A display without a refresh (a virtual
    // frame buffer) does not wait either way.
    if (SDL_GL_SetSwapInterval(1) == 0) {
      swapIntervalLog.info("swap interval 1: buffer swaps wait for the display's refresh");
    } else {
      swapIntervalLog.info("swap interval 0: the driver cannot wait for the display's refresh (%s)",
                           SDL_GetError());
      SDL_GL_SetSwapInterval(0);
    }
    if (!mWaitPanel) createWaitPanel();
    hwndImpLog.info("gl reset...");
    glViewport(0, 0, now.mWide, now.mHigh);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 1);
    if (now.mAntiAlias != 0) glEnable(kMultisample);
    // Clears just the buffers the state has, then swaps, so that the window shows black and not
    // leftover memory until the game draws.
    GLbitfield mask = GL_COLOR_BUFFER_BIT;
    if (now.mDepthBits != 0) mask |= GL_DEPTH_BUFFER_BIT;
    if (now.mStencilBits != 0) mask |= GL_STENCIL_BUFFER_BIT;
    glClear(mask);
    SDL_GL_SwapWindow(window->sdlWindow());
    hwndImpLog.info("done.");
  } catch (const osExcept& e) {
    hwndImpLog.message("ERROR", e);
    // An exception with code 0 is reported as -1, so a failure cannot be read as success.
    result = e.code() != 0 ? e.code() : -1;
    if (mCaptured) giveDisplayBack();
  }
  return result;
}

// Creates parent window, game window, view and context from nothing. Windows are made and
// destroyed on the main thread, the context on the calling thread. Throws osExcept on failure,
// which resetToState_onDisplay_ catches. The members window, context and theView are filled only
// after the context exists.
void BasicHWNDImpOBJC::makeToState_onDisplay_(ScreenState* state, uint32_t onDisplay) {
  OurContext stage = GetStageContext();
  std::unique_ptr<GLPixelFormat> format =
      createPixelFormatForState_onDisplay_forDisplay_(*state, onDisplay, true);
  if (!format) {
    throw osExcept("Unable to find a pixel format matching these attributes.", -1, __FILE__,
                   __LINE__);
  }
  NSRect content =
      state->mFullscreen
          ? NSRect{0, 0, static_cast<float>(state->mWide), static_cast<float>(state->mHigh)}
          : NSRect{25, 5, static_cast<float>(state->mWide), static_cast<float>(state->mHigh)};
  hwndImpLog.info("creating parent...");
  hwndImpLog.info("creating window...");
  std::unique_ptr<GameSubWindow> made;
  runOnMainThreadAndWait([&] {
    // SDL reads the GL attributes when it creates the window, so the format must be applied first,
    // in the same main-thread step.
    applyPixelFormat(*format);
    mParent = std::make_unique<GameParentWindow>(
        NSRect{content.x, content.y, content.width, GameParentWindow::kTitleBarHeight + 10});
    made = std::make_unique<GameSubWindow>(content, 0);
  });
  // The window's constructor does not throw for a failed SDL window; a null sdlWindow is the sign.
  // The half-made object is still destroyed on the main thread.
  if (!made->sdlWindow()) {
    runOnMainThreadAndWait([&] { made.reset(); });
    throw osExcept("Unable to create an OpenGL context.", -1, __FILE__, __LINE__);
  }
  // The context, sharing objects with the stage's when there is one.
  SDL_GLContext shareWith = static_cast<SDL_GLContext>(stage.cocoa);
  SDL_GLContext made_context = nullptr;
  if (shareWith) {
    // SDL shares objects with whichever context is current on this thread, so the stage context is
    // bound first. The attribute is set back to 0 afterwards, or the fallback context below would
    // try to share as well.
    SDL_GL_MakeCurrent(contextWindow(shareWith), shareWith);
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
    made_context = SDL_GL_CreateContext(made->sdlWindow());
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
    // Sharing failed, so the old stage context is useless to the new window. It is deleted, the
    // game is told to load its resources again, and an unshared context is created below.
    if (!made_context) {
      unregisterContextWindow(shareWith);
      SDL_GL_DeleteContext(shareWith);
      gStageContext = OurContext{};
      gRecreateResources = true;
      shareWith = nullptr;
    }
  }
  if (!made_context) made_context = SDL_GL_CreateContext(made->sdlWindow());
  if (!made_context) {
    runOnMainThreadAndWait([&] { made.reset(); });
    throw osExcept("Unable to create an OpenGL context.", -1, __FILE__, __LINE__);
  }
  // Ties the context to its window, so that contextWindow can find the window when this context is
  // later made current for sharing.
  registerContextWindow(made_context, made->sdlWindow());
  context = made_context;
  theView = std::make_unique<GameOpenGLView>();
  runOnMainThreadAndWait([&] {
    window = std::move(made);
    const char* title = localizedGameWrapperString("windTitle", "");
    mParent->setTitle_(title);
    window->setTitle_(title);
    mParent->setChildWindowReference_(window.get());
    window->setContentView_(theView.get());
    theView->setOpenGLContext_(context);
    if (!state->mFullscreen) {
      mParent->connectChildWindow_(window.get());
      mParent->center();
    }
  });
  OurContext pair;
  // The stage stays the context that was shared with. Without one, the new context becomes the
  // stage itself, so context and stage can be the same object; close has to allow for that.
  pair.SetCocoa(shareWith ? static_cast<void*>(shareWith) : static_cast<void*>(context));
  SetStageContext(pair);
  SDL_GL_MakeCurrent(window->sdlWindow(), context);
  state->mRendererID = static_cast<int32_t>(rendererIdentifier());
  // resetToState_onDisplay_ copied the state before the renderer was known; this second copy
  // brings mRendererID into now.
  now = *state;
  display = onDisplay;
}

// Only moves and resizes. Full screen places the window at the display's corner; windowed keeps
// the frame's position as a start, then fits the parent, joins the two windows and centres them.
void BasicHWNDImpOBJC::changeToState_onDisplay_(ScreenState* state, uint32_t onDisplay) {
  runOnMainThreadAndWait([&] {
    if (state->mFullscreen) {
      hwndImpLog.info("altering for inState->mFullscreen...");
      NSRect b = displayServices().bounds(onDisplay);
      window->setFrame_(
          NSRect{b.x, b.y, static_cast<float>(state->mWide), static_cast<float>(state->mHigh)});
    } else {
      hwndImpLog.info("altering for windowed...");
      NSRect f = window->frame();
      window->setFrame_(
          NSRect{f.x, f.y, static_cast<float>(state->mWide), static_cast<float>(state->mHigh)});
      mParent->setContentSize_(static_cast<float>(state->mWide),
                               GameParentWindow::kTitleBarHeight + 10);
      mParent->connectChildWindow_(window.get());
      mParent->center();
    }
  });
}

void BasicHWNDImpOBJC::present() {
  if (window && context) SDL_GL_SwapWindow(window->sdlWindow());
}

// Reports pixels, which can differ from the window's size on a high-density display. Both pointers
// must be valid, since the results are read back to reject an empty surface.
bool BasicHWNDImpOBJC::drawableSize(int* width, int* height) {
  if (!window || !window->sdlWindow()) return false;
  SDL_GL_GetDrawableSize(window->sdlWindow(), width, height);
  return *width > 0 && *height > 0;
}

void BasicHWNDImpOBJC::presentLast() {
  if (gLastWind) gLastWind->present();
}

// Saves the current state on a stack of at most three and leaves full screen if needed. The push
// happens even when already windowed, so each successful call needs one doneTemporaryWindowedMode.
void BasicHWNDImpOBJC::startTemporaryWindowedMode() {
  if (stateUsed >= 3) {
    hwndImpLog.error("push() called when stack full");
    return;
  }
  // Entry 0 is the top. The copy runs from the high end down so that no entry is overwritten
  // before it has moved: with two used, 1 goes to 2, then 0 to 1.
  for (int i = stateUsed; i > 0; --i) stateStack[i] = stateStack[i - 1];
  stateStack[0] = now;
  ++stateUsed;
  if (now.mFullscreen) {
    ScreenState windowed = now;
    windowed.mFullscreen = 0;
    if (prepareScreenStateForUse_onDisplay_(&windowed, display)) {
      resetToState_onDisplay_(&windowed, display);
    }
  }
}

// Goes back to the state saved last and resets only if it differs from the one in use, so a pair
// of calls made in windowed mode causes no reset.
void BasicHWNDImpOBJC::doneTemporaryWindowedMode() {
  if (stateUsed <= 0) {
    hwndImpLog.error("pop() called on empty stack");
    return;
  }
  ScreenState top = stateStack[0];
  if (!(top == now)) resetToState_onDisplay_(&top, display);
  now = top;
  for (int i = 0; i + 1 < stateUsed; ++i) stateStack[i] = stateStack[i + 1];
  --stateUsed;
}

// Tears down in dependency order: leave full screen, unbind the context from this thread, destroy
// window and view on the main thread, then delete the contexts. The window object itself lives on,
// but is no longer gLastWind.
void BasicHWNDImpOBJC::close() {
  hwndImpLog.info("close start, calling prepareForReset");
  prepareForReset();
  hwndImpLog.info("close continues, calling prepareForReset");
  if (context && SDL_GL_GetCurrentContext() == context) SDL_GL_MakeCurrent(nullptr, nullptr);
  runOnMainThreadAndWait([this] {
    // The window lets go of the view first, as the view is destroyed right after it.
    if (window) window->setContentView_(nullptr);
    window.reset();
    theView.reset();
  });
  OurContext stage = GetStageContext();
  // A context that is also the stage is left for the stage branch below; deleting it here too
  // would free it twice.
  if (context && stage.cocoa != context) {
    unregisterContextWindow(context);
    SDL_GL_DeleteContext(context);
  }
  context = nullptr;
  // The stage context is released once, whether or not it is the game's.
  if (SDL_GLContext s = static_cast<SDL_GLContext>(stage.cocoa)) {
    if (SDL_GL_GetCurrentContext() == s) SDL_GL_MakeCurrent(nullptr, nullptr);
    unregisterContextWindow(s);
    SDL_GL_DeleteContext(s);
  }
  gStageContext = OurContext{};
  OurContext::gCur = OurContext{};
  if (gLastWind == this) gLastWind = nullptr;
  hwndImpLog.info("close done");
}

// Before the window exists the constructor's size stands in. Afterwards the frame's edges are used
// as they are, with y growing upwards: a frame at 25, 5 of 800 by 600 gives 25, 5, 825, 605.
void BasicHWNDImpOBJC::windowRect(Windows::HWND, Windows::RECT* rect) {
  if (!rect) return;
  if (!window) {
    *rect = Windows::RECT{0, 0, mWidth, mHeight};
    return;
  }
  NSRect f = window->frame();
  auto l = static_cast<int32_t>(f.x);
  auto t = static_cast<int32_t>(f.y);
  *rect = Windows::RECT{l, t, static_cast<int32_t>(f.x + f.width),
                        static_cast<int32_t>(f.y + f.height)};
}

// Takes ownership of the cursor; the previous one is freed here and the last one in the
// destructor. The new cursor is set before the old is freed, so SDL does not hold a freed one, and
// setting the same cursor again frees nothing.
void BasicHWNDImpOBJC::setViewCursor(SDL_Cursor* cursor) {
  runOnMainThreadAndWait([this, cursor] {
    SDL_SetCursor(cursor);
    if (mViewCursor && mViewCursor != cursor) SDL_FreeCursor(mViewCursor);
    mViewCursor = cursor;
  });
}

bool BasicHWNDImpOBJC::setGammaRamp(const uint16_t* red, const uint16_t* green,
                                    const uint16_t* blue) {
  bool applied = false;
  runOnMainThreadAndWait([&] {
    SDL_Window* w = window ? window->sdlWindow() : nullptr;
    applied = w && SDL_SetWindowGammaRamp(w, red, green, blue) == 0;
  });
  return applied;
}

// ---- Wait panel ----

void BasicHWNDImpOBJC::createWaitPanel() {
  mWaitPanel = std::make_unique<OverlayPanel>();
  mWaitSpinner = std::make_unique<ProgressSpinner>();
}

// Only flips the flags of panel and spinner. Without a panel or window it does nothing, so it may
// be called before the first reset.
void BasicHWNDImpOBJC::startWaitState() {
  if (!mWaitPanel || !mWaitSpinner || !window) return;
  mWaitSpinner->animating = true;
  mWaitPanel->sheetShown = true;
  mWaitPanel->visible = true;
}

void BasicHWNDImpOBJC::doneWaitState() {
  if (!mWaitPanel || !mWaitSpinner || !window) return;
  mWaitPanel->sheetShown = false;
  mWaitPanel->visible = false;
  mWaitSpinner->animating = false;
}

// ============================================================ screen queries

BasicHWNDImpOBJC* getGameWindowObject() {
  return gLastWind;
}

GameSubWindow* getMainWindow() {
  return gLastWind ? gLastWind->window.get() : nullptr;
}

SDL_GLContext getGLContext() {
  return gLastWind ? gLastWind->context : nullptr;
}

uint32_t getDisplay() {
  return gLastWind ? gLastWind->display : 0;
}

// Display ids are SDL's display indexes. Before SDL's video part is started the count is 0 and the
// answer is false. A null screen makes this a plain test for existence.
bool CGDisplayIDToNSScreen(uint32_t id, NSScreen* screen) {
  int count = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetNumVideoDisplays() : 0;
  for (int i = 0; i < count; ++i) {
    if (static_cast<uint32_t>(i) != id) continue;
    if (screen) *screen = NSScreen{id, true, displayServices().bounds(id)};
    return true;
  }
  return false;
}

uint32_t NSScreenToCGDisplayID(const NSScreen* screen) {
  return screen && screen->hasNumber ? screen->number : 0;
}

bool getScreen(NSScreen* screen) {
  return CGDisplayIDToNSScreen(getDisplay(), screen);
}

// In full screen the position is corrected by how far the display's bounds moved from the original
// ones, and the size is that of the state. With y 0, original height 1080 and current height 768,
// y becomes 0 - (768 - 1080) = 312.
NSRect getScreenBoundsNS() {
  NSScreen screen;
  NSRect frame = getScreen(&screen) ? screen.frame : displayServices().bounds(getDisplay());
  if (gLastWind && gLastWind->isFullscreenState()) {
    NSRect cur = displayServices().bounds(getDisplay());
    frame.x = frame.x - (cur.x - gOrgDisplayBounds.x);
    frame.y = frame.y - (cur.height - gOrgDisplayBounds.height);
    frame.width = static_cast<float>(gLastWind->now.mWide);
    frame.height = static_cast<float>(gLastWind->now.mHigh);
  }
  return frame;
}

// Narrows to 16-bit edges, so the bounds must fit that range. Right and bottom are added to the
// already truncated left and top.
QDRect getScreenBounds() {
  NSRect b = getScreenBoundsNS();
  QDRect r;
  r.left = static_cast<int16_t>(b.x);
  r.top = static_cast<int16_t>(b.y);
  r.right = static_cast<int16_t>(r.left + b.width);
  r.bottom = static_cast<int16_t>(r.top + b.height);
  return r;
}

// Reading clears the flag, so one loss of resources is reported to one caller only.
bool needRecreateResources() {
  bool was = gRecreateResources;
  gRecreateResources = false;
  return was;
}

void startOtherWindow() {
  if (gLastWind) (void)gLastWind->isFullscreenState();
}

// Brings the game window back to the front with the keyboard focus; a windowed game is left where
// it is.
void doneOtherWindow() {
  BasicHWNDImpOBJC* w = gLastWind;
  if (!w || !w->isFullscreenState() || !w->window) return;
  runOnMainThreadAndWait([w] {
    w->window->makeKeyWindow();
    w->window->orderFront_(nullptr);
  });
}

// Warps the pointer to the view's centre, but only while the game owns the mouse, and reports
// where it went: a view of 800 by 600 at 0, 0 gives 400, 300. On false, x and y are untouched;
// either may be null.
bool ResetMouseToCenter(int* x, int* y) {
  BasicHWNDImpOBJC* w = gLastWind;
  if (!w || !w->theView || !w->window) return false;
  GameViewInput* input = w->theView->input();
  if (!input || !input->ownMouse()) return false;
  NSRect b = w->theView->bounds();
  float cx = b.x + b.width * 0.5f;
  float cy = b.y + b.height * 0.5f;
  SDL_Window* sdl = w->window->sdlWindow();
  if (!sdl) return false;
  runOnMainThreadAndWait(
      [&] { SDL_WarpMouseInWindow(sdl, static_cast<int>(cx), static_cast<int>(cy)); });
  if (x) *x = static_cast<int>(cx);
  if (y) *y = static_cast<int>(cy);
  return true;
}

}  // namespace Quarn

namespace Windows {

// Answers 1 in every case. An unknown handle gives an empty rectangle, and a known object without
// a window gives its constructor size.
BOOL GetClientRect(HWND hwnd, RECT* rect) {
  Quarn::BasicHWNDImpOBJC* w = Quarn::BasicHWNDImpOBJC::fromHandle(hwnd);
  if (!rect) return 1;
  if (!w || !w->window) {
    *rect = RECT{0, 0, w ? w->mWidth : 0, w ? w->mHeight : 0};
    return 1;
  }
  Quarn::NSRect b = w->theView ? w->theView->bounds() : Quarn::NSRect{};
  *rect = RECT{static_cast<int32_t>(b.x), static_cast<int32_t>(b.y),
               static_cast<int32_t>(b.x + b.width), static_cast<int32_t>(b.y + b.height)};
  return 1;
}

}  // namespace Windows
