// The game's process entry: runs the application shell on the main thread.
#include "platform/shell/appdelegate.h"
#include "platform/base/logging.h"
#include "platform/shell/hwndimp.h"
#include "platform/shell/shell_seams.h"
#include "platform/shell/sysmedia.h"

namespace {

Quarn::Logging gLog("code", Quarn::sourceFileBaseName(__FILE__), 3);

// Stands in for the game's entry until the game is linked in.
int placeholderWinMain(Windows::HINSTANCE, Windows::HINSTANCE, char*, int) {
  gLog.warn("The game is not built yet: nothing to run.");
  return 0;
}

}  // namespace

// The system's D-Bus library, which SDL's video start-up uses, keeps a read
// buffer until the process ends; leak checking builds ignore it.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n";
}

int main(int argc, char** argv) {
  Quarn::GameHooks hooks;
  hooks.winMain = &placeholderWinMain;
  Quarn::setGameHooks(hooks);
  Quarn::installGameWindowObject();
  int status = Quarn::ApplicationMain(argc, argv);
  Quarn::shutdownSimpleSound();
  return status;
}
