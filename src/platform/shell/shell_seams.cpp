// The game's hooks as the shell holds them, and the game window object it talks to.
#include "platform/shell/shell_seams.h"

#include <atomic>
#include <mutex>


namespace Quarn {

namespace {

// Holds one set of game hooks under a mutex and the current window object in an atomic pointer,
// and forwards the shell's C entry points to those hooks. Each entry point works from its own copy
// and calls the hook after the lock is released, so a hook may call setGameHooks() without
// deadlock.
std::mutex gHooksLock;
GameHooks gHooks;
std::atomic<GameWindowWrapper*> gWrapper{nullptr};

GameHooks hooksCopy() {
  std::lock_guard<std::mutex> guard(gHooksLock);
  return gHooks;
}

}  // namespace

void setGameHooks(const GameHooks& hooks) {
  std::lock_guard<std::mutex> guard(gHooksLock);
  // Replaces the whole set: a field left empty in hooks also removes the hook installed before.
  gHooks = hooks;
}

GameHooks gameHooks() {
  return hooksCopy();
}

GameWindowWrapper* getGameWindowWrapper() {
  return gWrapper.load(std::memory_order_acquire);
}

void setGameWindowWrapper(GameWindowWrapper* wrapper) {
  gWrapper.store(wrapper, std::memory_order_release);
}

}  // namespace Quarn

extern "C" {

int gameMainEntryPoint() {
  auto winMain = Quarn::hooksCopy().winMain;
  if (!winMain) return 0;
  char commandLine[] = "";
  return winMain(Windows::pseudoInstance(Windows::kInstanceHandle), nullptr, commandLine, 0);
}

int gameQuitRequested(int /*fromWillTerminate*/) {
  if (auto quit = Quarn::hooksCopy().engineQuitRequested) quit();
  return 1;
}

int gameSystemInits() {
  auto inits = Quarn::hooksCopy().systemInits;
  // Without a hook the result is 1, so start-up goes on.
  return inits ? inits() : 1;
}

void gameSystemCleanup() {
  if (auto cleanup = Quarn::hooksCopy().systemCleanup) cleanup();
}

void gameSuspendedRender() {
  if (auto render = Quarn::hooksCopy().suspendedRender) render();
}

int getMaxVertexPrograms() {
  return 19;
}

}  // extern "C"
