// The game's process entry: runs the application shell on the main thread,
// which runs the game on its game thread.
#include <SDL.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "gamehooks.h"
#include "hookcheck.h"
#include "platform/app/appdelegate.h"
#include "platform/app/xerrorfilter.h"
#include "platform/base/files.h"
#include "platform/base/hugepages.h"
#include "platform/system/sysmedia.h"
#include "startup.h"

namespace {

// The game needs a window: without a display it says so once and ends. The
// video subsystem stays open for the application's own start (SDL counts the
// starts; the application's SDL_Quit ends it): a fresh X server that loses its
// only client resets, and a connection made while it resets fails.
// SDL falls back to its offscreen driver when no display opens; nobody could
// see the game there, so it counts as no display unless it was asked for.
bool haveDisplay() {
  Quarn::installStaleWindowErrorFilter();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "tessarch: no display to open the game window on (%s)\n", SDL_GetError());
    return false;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  const bool invisible =
      driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
  if (invisible && !(asked && std::strstr(asked, driver))) {
    std::fprintf(stderr,
                 "tessarch: no display to open the game window on (only SDL's %s driver started)\n",
                 driver);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  return true;
}

// The game runs in its resources folder, on the data in its "data" folder:
// without them it says what is missing, and why, once and ends.
bool haveResources() {
  std::string missing = Quarn::resourcesPath();
  while (missing.size() > 1 && missing.back() == '/') missing.pop_back();
  for (const char* below : {"", "/data"}) {
    missing += below;
    struct stat st;
    const int err = ::stat(missing.c_str(), &st) != 0 ? errno : (S_ISDIR(st.st_mode) ? 0 : ENOTDIR);
    if (err) {
      std::fprintf(
          stderr,
          "tessarch: no game data: %s: %s (TESSARCH_RESOURCES names the resources folder)\n",
          missing.c_str(), std::strerror(err));
      return false;
    }
  }
  return true;
}

}  // namespace

// The system's D-Bus library, which SDL's video start-up uses, keeps a read
// buffer until the process ends; leak checking builds ignore it.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n";
}

int main(int argc, char** argv) {
  Quarn::restartWithHugePageHeap(argv);
  Windows::setStartupClock(std::chrono::steady_clock::now());
  if (!haveResources() || !haveDisplay()) return 1;
  Windows::installGameHooks();
  Windows::checkGameHooks(Windows::listGameHooks());
  int status = Quarn::ApplicationMain(argc, argv);
  Quarn::shutdownSimpleSound();
  Windows::removeGameHooks();
  return status;
}
