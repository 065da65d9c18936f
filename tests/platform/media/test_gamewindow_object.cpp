// The game window object on the display: the first black frame, windowed and
// full-screen resets, the temporary windowed stack, pixel-format fallbacks,
// a failed capture reported to the caller, close, and the screen queries.
#include <GL/gl.h>
#include <SDL.h>
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "platform/app/hwndimp.h"
#include "platform/base/logging.h"
#include "platform/shell/mainqueue.h"
#include "platform/shell/mainthread.h"
#include "platform/shell/windowcore.h"
#include "platform/window/ourcontext.h"

namespace {

using Quarn::BasicHWNDImpOBJC;
using Quarn::DisplayServices;
using Quarn::GLPixelFormat;

// Drives the game window object on a real SDL display and compares its recorded state, the pixels
// shown and the global lookups with what was asked for. The fixture creates an 800 x 600 window
// through CreateWindowExA and fetches the object behind the handle; the tests then call
// openOnAdapter_ to open it windowed or in full screen. Failures are provoked by display services
// with one function replaced, and log lines are collected here through a sink. Since window,
// hooks, sink and services are global, TearDown takes them all back.
std::vector<std::string> gLines;
// The text is copied into a string, so the logger's buffer need not outlive the call.
void captureLine(const char* line) {
  gLines.push_back(line);
}

// Looks for a part of a line, so whatever the logger puts around the message does not matter.
bool hasLine(const char* text) {
  for (const auto& l : gLines) {
    if (l.find(text) != std::string::npos) return true;
  }
  return false;
}

class WindowObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    Quarn::setMainThreadLoop(&loop);  // the test thread is the main thread
    // Lines left by an earlier test would otherwise satisfy hasLine.
    gLines.clear();
    Quarn::setLogSink(&captureLine);
    Quarn::PlatformHooks hooks;
    Quarn::provideWindowObjectHooks(hooks);
    Quarn::installPlatformHooks(std::move(hooks));
    // The hooks above are in place before the window is made. The handle returned here leads to
    // the object through fromHandle.
    hwnd = Windows::CreateWindowExA(0, "game", "Game", 0, 0, 0, 800, 600, nullptr, nullptr, nullptr,
                                    nullptr);
    ASSERT_NE(hwnd, nullptr);
    w = BasicHWNDImpOBJC::fromHandle(hwnd);
    ASSERT_NE(w, nullptr);
    w->mSettleMs = 0;
  }
  void TearDown() override {
    // Some tests close the window themselves; gLastWind is null then, and the handle must not be
    // closed again.
    if (Quarn::gLastWind) Windows::CloseWindow(hwnd);
    Quarn::setDisplayServices(nullptr);
    Quarn::installPlatformHooks({});
    Quarn::setLogSink(nullptr);
    Quarn::setMainThreadLoop(nullptr);
    SDL_Quit();
  }

  Quarn::RunLoop loop;
  Windows::HWND hwnd = nullptr;
  BasicHWNDImpOBJC* w = nullptr;
};

TEST_F(WindowObjectTest, FirstWindowedResetShowsABlackFrame) {
  EXPECT_EQ(Quarn::gLastWind, w);
  // There can be one game window at a time: a second request gives a null handle while the first
  // exists.
  EXPECT_EQ(Windows::CreateWindowExA(0, "game", "Again", 0, 0, 0, 640, 480, nullptr, nullptr,
                                     nullptr, nullptr),
            nullptr);
  Windows::RECT r{};
  // Before the window is opened, the client rectangle already has the size given at creation.
  EXPECT_EQ(Windows::GetClientRect(hwnd, &r), 1);
  EXPECT_EQ(r.right, 800);
  EXPECT_EQ(r.bottom, 600);

  ASSERT_EQ(w->openOnAdapter_(0, 800, 600, 32, false, 0, true, 0), 0);
  EXPECT_FALSE(w->isFullscreen());
  EXPECT_EQ(w->now.mWide, 800);
  EXPECT_EQ(w->now.mColorBits, 32);  // Xvfb's 24-bit depth
  EXPECT_EQ(w->now.mDepthBits, 24);
  EXPECT_NE(w->now.mRendererID, 0);
  ASSERT_NE(w->getGameWindow(), nullptr);
  EXPECT_TRUE(w->getGameWindow()->isVisible());
  EXPECT_EQ(Quarn::GetStageContext().cocoa, w->context);
  // The first reset begins the wait state.
  ASSERT_NE(w->mWaitPanel, nullptr);
  EXPECT_TRUE(w->mWaitPanel->sheetShown);
  EXPECT_TRUE(w->mWaitSpinner->animating);
  w->doneWaitState();
  EXPECT_FALSE(w->mWaitPanel->visible);
  EXPECT_FALSE(w->mWaitSpinner->animating);

  // Filled with 77, so that a read which delivers nothing cannot pass for a black frame.
  std::vector<unsigned char> rgba(800 * 600 * 4, 77);
  // The front buffer holds what is on the display, not what is still being drawn.
  glReadBuffer(GL_FRONT);
  glReadPixels(0, 0, 800, 600, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  int notBlack = 0;
  // The or of the three colour channels is zero for pure black alone; alpha is left out of the
  // sum.
  for (size_t i = 0; i < rgba.size(); i += 4) notBlack += rgba[i] | rgba[i + 1] | rgba[i + 2];
  EXPECT_EQ(notBlack, 0);
  if (const char* keep = std::getenv("TESSARCH_KEEP_FRAMES")) {
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;  // the visual has no alpha
    stbi_write_png((std::string(keep) + "/first_frame.png").c_str(), 800, 600, 4, rgba.data(),
                   800 * 4);
  }
  EXPECT_EQ(Windows::GetClientRect(hwnd, &r), 1);
  EXPECT_EQ(r.right - r.left, 800);
  EXPECT_EQ(r.bottom - r.top, 600);

  // A windowed size of 0 is refused and changes nothing.
  EXPECT_EQ(w->openOnAdapter_(0, 0, 600, 32, false, 0, true, 0), -1);
  EXPECT_EQ(w->now.mWide, 800);
  EXPECT_TRUE(w->getGameWindow()->isVisible());
}

// The ramp goes to the game window through SDL; before the window is open
// there is nothing to take it.
TEST_F(WindowObjectTest, GammaRampGoesToTheGameWindow) {
  std::vector<uint16_t> ramp(256);
  // The largest entry is 200 * 255 = 51000, which fits 16 bits. The usual straight ramp rises by
  // 257 a step, so reading that back would show that this one was not applied.
  for (int i = 0; i < 256; ++i) ramp[static_cast<size_t>(i)] = static_cast<uint16_t>(200 * i);
  EXPECT_FALSE(w->setGammaRamp(ramp.data(), ramp.data(), ramp.data())) << "no window yet";
  ASSERT_EQ(w->openOnAdapter_(0, 800, 600, 32, false, 0, true, 0), 0);
  w->doneWaitState();
  // A display without gamma support is no failure of the window object, so the test is skipped
  // there; the refusal before opening has been checked by then.
  if (!w->setGammaRamp(ramp.data(), ramp.data(), ramp.data()))
    GTEST_SKIP() << "this display takes no gamma ramp: " << SDL_GetError();
  std::vector<uint16_t> red(256), green(256), blue(256);
  ASSERT_EQ(SDL_GetWindowGammaRamp(w->getGameWindow()->sdlWindow(), red.data(), green.data(),
                                   blue.data()),
            0);
  EXPECT_EQ(red, ramp);
  EXPECT_EQ(green, ramp);
  EXPECT_EQ(blue, ramp);
}

TEST_F(WindowObjectTest, FullScreenTakesTheClosestModeAndTheStackReturnsToIt) {
  ASSERT_EQ(w->openOnAdapter_(0, 800, 600, 32, false, 0, true, 0), 0);
  // Xvfb offers only its own mode: the closest to 800 x 600 is 1024 x 768.
  ASSERT_EQ(w->openOnAdapter_(0, 800, 600, 32, true, 75, true, 0), 0);
  EXPECT_TRUE(w->isFullscreen());
  EXPECT_EQ(w->now.mWide, 1024);
  EXPECT_EQ(w->now.mHigh, 768);
  ASSERT_NE(w->now.mFullMode, nullptr);
  Quarn::NSRect b = Quarn::getScreenBoundsNS();
  EXPECT_EQ(b.width, 1024);
  Quarn::QDRect q = Quarn::getScreenBounds();
  EXPECT_EQ(q.right - q.left, 1024);

  // A copy, because now changes with each reset below.
  Quarn::ScreenState full = w->now;
  w->startTemporaryWindowedMode();  // hidden: a window of the same size
  EXPECT_FALSE(w->isFullscreen());
  EXPECT_EQ(w->now.mWide, 1024);
  // stateUsed counts the saved states: hiding pushes the full-screen state and showing again pops
  // it.
  EXPECT_EQ(w->stateUsed, 1);
  w->doneTemporaryWindowedMode();  // shown again: full screen, same mode
  EXPECT_TRUE(w->now == full);
  EXPECT_EQ(w->stateUsed, 0);

  ASSERT_EQ(w->openOnAdapter_(0, 800, 600, 32, false, 0, true, 0), 0);
  Quarn::ScreenState windowed = w->now;
  // The stack holds three states. The fourth push is logged and dropped, so the count stays at 3.
  for (int i = 0; i < 4; ++i) w->startTemporaryWindowedMode();
  EXPECT_TRUE(hasLine("push() called when stack full"));
  EXPECT_EQ(w->stateUsed, 3);
  // Three pops empty the stack; the fourth is logged and leaves the windowed state as it was.
  for (int i = 0; i < 4; ++i) w->doneTemporaryWindowedMode();
  EXPECT_TRUE(hasLine("pop() called on empty stack"));
  EXPECT_TRUE(w->now == windowed);
}

// Display services that refuse some pixel formats and may fail the capture.
struct FakeDisplay {
  // Static, like captureError, because the services take plain functions that carry no object.
  // Values stay from one test to the next, so a test sets what it relies on.
  static inline std::vector<GLPixelFormat> probed;
  static inline int captureError = 0;
  // Accepts a format only without antialiasing and stencil and with at most 16 bits of depth,
  // which forces each kind of fallback in turn.
  static bool available(const GLPixelFormat& f) {
    probed.push_back(f);
    return f.samples == 0 && f.stencilBits == 0 && f.depthBits <= 16;
  }
  static int capture() { return captureError; }
};

TEST_F(WindowObjectTest, PixelFormatFallsBackStepByStep) {
  // Starts from the current services, so that only the pixel-format check differs.
  DisplayServices fake = Quarn::displayServices();
  fake.pixelFormatAvailable = &FakeDisplay::available;
  Quarn::setDisplayServices(&fake);
  FakeDisplay::probed.clear();
  Quarn::ScreenState s;
  s.mWide = 640;
  s.mHigh = 480;
  s.mColorBits = 32;
  // With -1 the depth is left open; the first format tried then has 24 bits, as the list below
  // shows.
  s.mDepthBits = -1;
  s.mStencilBits = 8;
  s.mAntiAlias = 8;
  ASSERT_TRUE(BasicHWNDImpOBJC::prepareScreenStateForUse_onDisplay_(&s, 0));
  std::vector<std::vector<int>> tried;
  for (const auto& f : FakeDisplay::probed)
    tried.push_back({f.samples, f.stencilBits, f.depthBits});
  // Antialiasing is halved from 8 to 2 and then dropped, next the stencil goes, and the depth
  // falls from 24 to 16 last.
  const std::vector<std::vector<int>> expected = {{8, 8, 24}, {4, 8, 24}, {2, 8, 24},
                                                  {0, 8, 24}, {0, 0, 24}, {0, 0, 16}};
  EXPECT_EQ(tried, expected);
  // The accepted format is written back into the state, so the caller sees what it really got.
  EXPECT_EQ(s.mAntiAlias, 0);
  EXPECT_EQ(s.mStencilBits, 0);
  EXPECT_EQ(s.mDepthBits, 16);
}

TEST_F(WindowObjectTest, FailedCaptureIsReportedAndLeavesTheWindowsHidden) {
  // Opened windowed first, so that there is a visible window for the failed switch to leave
  // hidden.
  ASSERT_EQ(w->openOnAdapter_(0, 800, 600, 32, false, 0, true, 0), 0);
  DisplayServices fake = Quarn::displayServices();
  fake.captureAllDisplays = &FakeDisplay::capture;
  FakeDisplay::captureError = 1001;
  Quarn::setDisplayServices(&fake);
  // The capture's error code comes back unchanged as the result.
  EXPECT_EQ(w->openOnAdapter_(0, 800, 600, 32, true, 0, true, 0), 1001);
  EXPECT_TRUE(hasLine("Unable to capture displays."));
  EXPECT_FALSE(w->getGameWindow()->isVisible());
  EXPECT_TRUE(w->isFullscreen());  // the state that was asked for
}

TEST_F(WindowObjectTest, CloseReleasesTheContextOnceThroughTheStage) {
  ASSERT_EQ(w->openOnAdapter_(0, 640, 480, 32, false, 0, false, 0), 0);
  EXPECT_EQ(Quarn::getGLContext(), w->context);
  EXPECT_EQ(Quarn::getMainWindow(), w->getGameWindow());
  EXPECT_FALSE(Quarn::needRecreateResources());
  Windows::CloseWindow(hwnd);
  EXPECT_EQ(Quarn::gLastWind, nullptr);
  EXPECT_TRUE(Quarn::GetStageContext().isNull());
  EXPECT_EQ(Quarn::getGLContext(), nullptr);
  // Starting from -1 shows that the failed call leaves x untouched.
  int x = -1, y = -1;
  EXPECT_FALSE(Quarn::ResetMouseToCenter(&x, &y));
  EXPECT_EQ(x, -1);
  Quarn::doneOtherWindow();  // no window object: nothing
}

// The game reads the pointer through GetCursorPos each frame: it follows the
// mouse events of the game view, in window pixels from the top left, also
// outside the window.
TEST_F(WindowObjectTest, CursorPosFollowsTheGameViewsMouseEvents) {
  // Neither 0 nor a case's position, so the zeros below must have been written by GetCursorPos.
  Windows::POINT pt{5, 5};
  ASSERT_EQ(w->openOnAdapter_(0, 800, 600, 32, false, 0, true, 0), 0);
  Quarn::GameSubWindow* window = w->getGameWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(Windows::GetCursorPos(&pt), 1);  // no mouse event yet
  EXPECT_EQ(pt.x, 0);
  EXPECT_EQ(pt.y, 0);
  struct Case {
    Uint32 type;
    int x, y;
  } cases[] = {
      {.type = SDL_MOUSEMOTION, .x = 120, .y = 45},
      {.type = SDL_MOUSEBUTTONDOWN, .x = 799, .y = 599},
      {.type = SDL_MOUSEMOTION, .x = -10, .y = 300},  // dragged out to the left
      {.type = SDL_MOUSEBUTTONUP, .x = 400, .y = 650},
  };
  for (const Case& c : cases) {
    SDL_Event event{};
    event.type = c.type;
    // SDL_Event is a union, so the position goes into the member that belongs to the event's type.
    if (c.type == SDL_MOUSEMOTION) {
      event.motion.windowID = window->windowID();
      event.motion.x = c.x;
      event.motion.y = c.y;
    } else {
      event.button.windowID = window->windowID();
      event.button.button = SDL_BUTTON_LEFT;
      event.button.x = c.x;
      event.button.y = c.y;
    }
    window->sendEvent_(event);
    ASSERT_EQ(Windows::GetCursorPos(&pt), 1);
    EXPECT_EQ(pt.x, c.x) << c.x << "," << c.y;
    EXPECT_EQ(pt.y, c.y) << c.x << "," << c.y;
  }
  Windows::CloseWindow(hwnd);
  EXPECT_EQ(Windows::GetCursorPos(&pt), 1);  // no game window: (0, 0)
  EXPECT_EQ(pt.x, 0);
  EXPECT_EQ(pt.y, 0);
  // The message queue is global and would carry the view's messages into later tests; it is
  // changed only under its lock.
  std::lock_guard<std::mutex> lock(Windows::gQueueMutex);
  Windows::gWindowMessageQ.clear();  // the view's mouse messages
}

}  // namespace
