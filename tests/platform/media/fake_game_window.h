// A game window of 800 x 600 as the window object would show it, for the
// movie window to lie over.
#pragma once

#include <SDL.h>

#include "platform/shell/entry.h"
#include "platform/window/gamewindow.h"

namespace media_test {

class FakeGameWindow : public Quarn::GameWindowWrapper {
 public:
  FakeGameWindow() : mWindow(Quarn::NSRect{0, 0, 800, 600}, SDL_WINDOW_BORDERLESS) {
    mWindow.orderFront_(nullptr);
  }
  void close() override {}
  void startTemporaryWindowedMode() override {}
  void doneTemporaryWindowedMode() override {}
  void startWaitState() override {}
  void doneWaitState() override {}
  Quarn::GameSubWindow* getGameWindow() override { return &mWindow; }
  Quarn::GameOpenGLView* getResponder() override { return nullptr; }
  void release() override {}

 private:
  Quarn::GameSubWindow mWindow;
};

}  // namespace media_test
