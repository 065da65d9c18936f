// The game's process entry: runs the application shell on the main thread,
// which runs the game on its game thread.
#include <SDL.h>

#include <chrono>
#include <cstdio>

#include "engine/core/engine.h"
#include "platform/shell/appdelegate.h"
#include "platform/shell/hwndimp.h"
#include "platform/shell/shell_seams.h"
#include "platform/shell/sysmedia.h"
#include "platform/shell/windowcore.h"
#include "startup.h"

namespace {

// The game needs a window: without a display it says so once and ends.
bool haveDisplay() {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "tessarch: no display to open the game window on (%s)\n", SDL_GetError());
    return false;
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return true;
}

}  // namespace

// The system's D-Bus library, which SDL's video start-up uses, keeps a read
// buffer until the process ends; leak checking builds ignore it.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n";
}

int main(int argc, char** argv) {
  Windows::setStartupClock(std::chrono::steady_clock::now());
  if (!haveDisplay()) return 1;
  Quarn::GameHooks hooks;
  hooks.winMain = &Windows::WinMain;
  hooks.engineQuitRequested = &Windows::engine_quitRequested;
  Quarn::setGameHooks(hooks);
  Windows::setGameWindowProc(&Windows::WndProc);
  Quarn::installGameWindowObject();
  int status = Quarn::ApplicationMain(argc, argv);
  Quarn::shutdownSimpleSound();
  return status;
}
