// The X error filter: an event sent to a window that is gone is dropped, every
// other error reaches the handler below, before, while and after SDL's video
// runs.
#include <gtest/gtest.h>

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include "platform/app/xerrorfilter.h"

namespace {

int gRecorded = 0;
unsigned char gLastRequest = 0;

int recordError(Display*, XErrorEvent* error) {
  ++gRecorded;
  gLastRequest = error->request_code;
  return 0;
}

class StaleWindowErrorFilter : public ::testing::Test {
 protected:
  void SetUp() override {
    mDisplay = XOpenDisplay(nullptr);
    ASSERT_NE(mDisplay, nullptr) << "no X display";
    gRecorded = 0;
    gLastRequest = 0;
  }
  void TearDown() override {
    if (mDisplay) XCloseDisplay(mDisplay);
  }

  // A window that existed and is destroyed.
  Window goneWindow() {
    const Window window =
        XCreateSimpleWindow(mDisplay, DefaultRootWindow(mDisplay), 0, 0, 1, 1, 0, 0, 0);
    XDestroyWindow(mDisplay, window);
    XSync(mDisplay, 0);
    return window;
  }
  void sendTo(Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.format = 32;
    XSendEvent(mDisplay, window, 0, 0, &event);
    XSync(mDisplay, 0);
  }
  void mapGone() {
    XMapWindow(mDisplay, goneWindow());
    XSync(mDisplay, 0);
  }

  Display* mDisplay = nullptr;
};

TEST_F(StaleWindowErrorFilter, LetsOnlyAnEventSentToAGoneWindowPass) {
  XSetErrorHandler(&recordError);
  Quarn::installStaleWindowErrorFilter();
  Quarn::installStaleWindowErrorFilter();  // already on top: no loop

  const unsigned long before = Quarn::staleWindowErrorsIgnored();
  sendTo(goneWindow());
  EXPECT_EQ(Quarn::staleWindowErrorsIgnored(), before + 1);
  EXPECT_EQ(gRecorded, 0);

  mapGone();
  EXPECT_EQ(gRecorded, 1);
  EXPECT_EQ(gLastRequest, X_MapWindow);
  EXPECT_EQ(Quarn::staleWindowErrorsIgnored(), before + 1);
}

// SDL's handler passes errors on to the one it found when its video started,
// and puts that one back when its video ends.
TEST_F(StaleWindowErrorFilter, HoldsWhileSdlsVideoRunsAndAsItEnds) {
  XSetErrorHandler(&recordError);
  Quarn::installStaleWindowErrorFilter();
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  Quarn::installStaleWindowErrorFilter();

  const unsigned long before = Quarn::staleWindowErrorsIgnored();
  sendTo(goneWindow());
  EXPECT_EQ(Quarn::staleWindowErrorsIgnored(), before + 1);
  mapGone();
  EXPECT_EQ(gRecorded, 1);  // once, through SDL's handler, without a loop

  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  sendTo(goneWindow());
  EXPECT_EQ(Quarn::staleWindowErrorsIgnored(), before + 2);
  EXPECT_EQ(gRecorded, 1);
}

}  // namespace
