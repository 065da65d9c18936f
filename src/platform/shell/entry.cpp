// The entry shims over the installed platform hooks, and the current game
// window object.
#include "platform/shell/entry.h"

#include <atomic>

#include "platform/base/hooks.h"

namespace Quarn {

namespace {

// Forwards the shell's C entry points to the hooks from installedPlatformHooks(), asked for anew
// on each call, with a fixed fallback when a hook is not set. It also publishes the current window
// object: the release store pairs with the acquire load, so a thread that sees the pointer also
// sees the writes made before it was stored.
std::atomic<GameWindowWrapper*> gWrapper{nullptr};

}  // namespace

GameWindowWrapper* getGameWindowWrapper() {
  return gWrapper.load(std::memory_order_acquire);
}

void setGameWindowWrapper(GameWindowWrapper* wrapper) {
  gWrapper.store(wrapper, std::memory_order_release);
}

}  // namespace Quarn

extern "C" {

int gameMainEntryPoint() {
  auto winMain = Quarn::installedPlatformHooks().winMain;
  if (!winMain) return 0;
  char commandLine[] = "";
  return winMain(Windows::pseudoInstance(Windows::kInstanceHandle), nullptr, commandLine, 0);
}

int gameQuitRequested(int /*fromWillTerminate*/) {
  if (auto quit = Quarn::installedPlatformHooks().engineQuitRequested) quit();
  return 1;
}

int gameSystemInits() {
  auto inits = Quarn::installedPlatformHooks().systemInits;
  // A missing hook counts as success here, unlike in gameMainEntryPoint, which gives 0.
  return inits ? inits() : 1;
}

void gameSystemCleanup() {
  if (auto cleanup = Quarn::installedPlatformHooks().systemCleanup) cleanup();
}

void gameSuspendedRender() {
  if (auto render = Quarn::installedPlatformHooks().suspendedRender) render();
}

int getMaxVertexPrograms() {
  return 19;
}

}  // extern "C"
