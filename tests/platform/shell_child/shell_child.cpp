// Runs the application shell with a test entry, for the shell tests, which
// start it as a child process and read what it prints:
//
//   tessarch_shell_child <scenario>
//
// Scenarios:
//   entry            the entry returns by itself at once
//   quit-early       a quit request during the game thread's first second
//   quit-in-entry    a quit request while the entry runs its loop
//   quit-main-call   as quit-in-entry; the entry then waits for a call on the
//                    main thread before it returns (as closing the window does)
//   wait-signal      the entry runs its loop until the process gets SIGTERM
//   quit-lock-wait   a quit request while the entry waits for the app lock
//   hide             hide and show through window events while the entry runs
//   hide-lock-wait   hide while the entry waits for the app lock, then show
//   activate         resign and become active through window events
//   queue            the game thread defers calls to the main thread
//   hide-early       hide during the game thread's first second, show later
//   quit-hidden      a quit request while the application is hidden
//   keys             Command-key routing: Command-X to the game view,
//                    Command-Q to the application menu (quit)
//
// Lines starting "@" are the test's own; the shell's log goes to stderr.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "platform/app/appdelegate.h"
#include "platform/base/hooks.h"
#include "platform/shell/entry.h"
#include "platform/shell/mainqueue.h"
#include "platform/shell/mainthread.h"
#include "platform/shell/windowcore.h"
#include "platform/window/gamewindow.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string gScenario;
Clock::time_point gStart;
std::thread::id gMainThread;

std::atomic<int> gQuitRequests{0};
std::atomic<bool> gQuit{false};
std::atomic<long> gPasses{0};
std::atomic<bool> gTakeLock{false};
std::atomic<bool> gWaitingForLock{false};
std::atomic<bool> gGotLock{false};
std::atomic<int> gDeferredOnMain{0};
std::atomic<int> gDeferredElsewhere{0};

void say(const char* format, ...) __attribute__((format(printf, 1, 2)));
void say(const char* format, ...) {
  char line[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  std::printf("@%s\n", line);
  std::fflush(stdout);
}

double seconds() {
  return std::chrono::duration<double>(Clock::now() - gStart).count();
}

void sleepMs(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// ------------------------------------------------------------ game hooks

void engineQuitRequested() {
  gQuitRequests.fetch_add(1);
  gQuit = true;
}

// The engine's main loop in small: a suspend point and a short sleep per pass.
void runLoopUntilQuit() {
  while (!gQuit.load()) {
    Quarn::goodSuspendPoint();
    gPasses.fetch_add(1);
    if (gTakeLock.exchange(false)) {
      gWaitingForLock = true;
      Quarn::beginOSAccess();
      gGotLock = true;
      gWaitingForLock = false;
      Quarn::endOSAccess();
    }
    Quarn::giveOSTime(5);
  }
}

struct Deferred {
  bool call(void* arg) {
    if (std::this_thread::get_id() == gMainThread) {
      gDeferredOnMain.fetch_add(1);
    } else {
      gDeferredElsewhere.fetch_add(1);
    }
    return true;
  }
};
Deferred gDeferred;
// A main-thread command queue like the movie players'.
Quarn::CommandQueue_MainThread gQueue;

int testWinMain(Windows::HINSTANCE instance, Windows::HINSTANCE previous, char* commandLine,
                int show) {
  char cwd[1024] = "";
  if (!getcwd(cwd, sizeof cwd)) cwd[0] = 0;
  say("entry instance=%ld previous=%p cmd=\"%s\" show=%d t=%.2f cwd=%s normal=%d",
      static_cast<long>(reinterpret_cast<intptr_t>(instance)), static_cast<void*>(previous),
      commandLine, show, seconds(), cwd, Quarn::gNormalEvents.load());
  if (gScenario == "queue") {
    gQueue.post(&gDeferred, &Deferred::call, nullptr);
    gQueue.post(&gDeferred, &Deferred::call, nullptr);
    bool empty = gQueue.queue().isEmpty();
    say("posted empty=%d", empty);
    while (gDeferredOnMain.load() + gDeferredElsewhere.load() < 2 && seconds() < 10) sleepMs(10);
    say("deferred main=%d elsewhere=%d t=%.2f", gDeferredOnMain.load(), gDeferredElsewhere.load(),
        seconds());
    return 0;
  }
  if (gScenario != "entry") runLoopUntilQuit();
  if (gScenario == "quit-main-call")
    Quarn::runOnMainThreadAndWait(
        [] { say("main call ran on main=%d", std::this_thread::get_id() == gMainThread ? 1 : 0); });
  say("entry returns quitRequests=%d", gQuitRequests.load());
  return 0;
}

void systemCleanup() {
  say("cleanup quitRequests=%d threadDone=%d", gQuitRequests.load(),
      Quarn::GameAppDelegate::getMain() ? Quarn::GameAppDelegate::getMain()->threadDone() : -1);
}

// ------------------------------------------------------------ the window

// A game window object with a real window and view, as the window object's
// code would make it.
class TestWrapper : public Quarn::GameWindowWrapper {
 public:
  TestWrapper() {
    mWindow = new Quarn::GameSubWindow(Quarn::NSRect{100, 100, 320, 240}, 0);
    mView = new Quarn::GameOpenGLView();
    // Kept off screen, so that it takes no focus from other tests sharing
    // the display; events are pushed to it.
    mWindow->setContentView_(mView);
  }
  void close() override {
    Quarn::beginOSAccess();
    say("close");
    delete mWindow;
    mWindow = nullptr;
    delete mView;
    mView = nullptr;
    Quarn::endOSAccess();
  }
  void startTemporaryWindowedMode() override { say("startTemporaryWindowedMode"); }
  void doneTemporaryWindowedMode() override { say("doneTemporaryWindowedMode"); }
  void startWaitState() override {}
  void doneWaitState() override {}
  Quarn::GameSubWindow* getGameWindow() override { return mWindow; }
  Quarn::GameOpenGLView* getResponder() override { return mView; }

 private:
  Quarn::GameSubWindow* mWindow = nullptr;
  Quarn::GameOpenGLView* mView = nullptr;
};

uint32_t gameWindowID() {
  Quarn::GameWindowWrapper* w = Quarn::getGameWindowWrapper();
  return w && w->getGameWindow() ? w->getGameWindow()->windowID() : 0;
}

void pushWindowEvent(uint8_t which) {
  SDL_Event ev;
  SDL_zero(ev);
  ev.type = SDL_WINDOWEVENT;
  ev.window.event = which;
  ev.window.windowID = gameWindowID();
  SDL_PushEvent(&ev);
}

void pushKey(SDL_Keycode key, SDL_Scancode code, uint16_t mod, bool down) {
  SDL_Event ev;
  SDL_zero(ev);
  ev.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  ev.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  ev.key.windowID = gameWindowID();
  ev.key.keysym.sym = key;
  ev.key.keysym.scancode = code;
  ev.key.keysym.mod = mod;
  SDL_PushEvent(&ev);
}

void pushQuit() {
  SDL_Event ev;
  SDL_zero(ev);
  ev.type = SDL_QUIT;
  SDL_PushEvent(&ev);
}

// ------------------------------------------------------------ main-thread script

// Steps run one after another from a 20 ms timer on the main thread; a step
// returns true when it is done.
struct Script {
  int step = 0;
  double mark = 0;
  long passes = 0;
};
Script gScript;

bool waitEntryRunning() {
  return gPasses.load() > 10;
}

// Holds the main thread (so no idle tick runs) until the game thread waits
// for the application lock; true when it does.
bool makeGameWaitForLock() {
  gTakeLock = true;
  for (int i = 0; i < 200 && !gWaitingForLock.load(); ++i) sleepMs(5);
  sleepMs(50);
  bool waiting = gWaitingForLock.load() && !gGotLock.load();
  say("game waits for lock=%d", waiting);
  return waiting;
}

void checkParked(const char* label) {
  long before = gPasses.load();
  sleepMs(400);
  long after = gPasses.load();
  Quarn::GameWindowWrapper* w = Quarn::getGameWindowWrapper();
  Quarn::GameOpenGLView* view = w ? w->getResponder() : nullptr;
  say("%s parked=%d suspended=%d notRendering=%d drew=%d", label, before == after,
      Quarn::gIsSuspended.load(), view ? view->threadNotRendering() : -1,
      view ? view->drawRect_() : -1);
}

void checkReleased(const char* label) {
  long before = gPasses.load();
  sleepMs(300);
  long after = gPasses.load();
  Quarn::GameWindowWrapper* w = Quarn::getGameWindowWrapper();
  Quarn::GameOpenGLView* view = w ? w->getResponder() : nullptr;
  say("%s running=%d notRendering=%d", label, after > before,
      view ? view->threadNotRendering() : -1);
}

void scriptTick() {
  Script& s = gScript;
  Quarn::FSApplication* app = Quarn::FSApplication::sharedApplication();
  Quarn::GameAppDelegate* d = Quarn::GameAppDelegate::getMain();
  if (gScenario == "quit-early") {
    if (s.step == 0 && seconds() > 0.3) {
      say("quit at %.2f threadDone=%d", seconds(), d->threadDone());
      pushQuit();
      ++s.step;
    }
  } else if (gScenario == "quit-in-entry" || gScenario == "quit-main-call") {
    if (s.step == 0 && waitEntryRunning()) {
      say("quit while running");
      pushQuit();
      ++s.step;
    }
  } else if (gScenario == "wait-signal") {
    if (s.step == 0 && waitEntryRunning()) {
      say("running, waiting for a signal");
      ++s.step;
    }
  } else if (gScenario == "quit-lock-wait") {
    if (s.step == 0 && waitEntryRunning()) {
      ++s.step;
      if (makeGameWaitForLock()) app->terminate_(nullptr);
    }
  } else if (gScenario == "hide") {
    if (s.step == 0 && waitEntryRunning()) {
      say("hide");
      pushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
      ++s.step;
    } else if (s.step == 1 && d->isHidden()) {
      checkParked("hidden");
      say("show");
      pushWindowEvent(SDL_WINDOWEVENT_RESTORED);
      ++s.step;
    } else if (s.step == 2 && !d->isHidden()) {
      checkReleased("shown");
      pushQuit();
      ++s.step;
    }
  } else if (gScenario == "hide-early") {
    if (s.step == 0) {
      double before = seconds();
      d->applicationWillHide_(app);
      say("hidden during first second threadDone=%d waited=%d", d->threadDone(),
          seconds() - before > 0.5);
      ++s.step;
    } else if (s.step == 1 && Quarn::gIsSuspended.load() == 1) {
      checkParked("hidden");
      d->applicationDidUnhide_(app);
      ++s.step;
    } else if (s.step == 2 && gPasses.load() > 10) {
      say("game runs after show");
      pushQuit();
      ++s.step;
    }
  } else if (gScenario == "quit-hidden") {
    if (s.step == 0 && waitEntryRunning()) {
      d->applicationWillHide_(app);
      checkParked("hidden");
      pushQuit();
      ++s.step;
    }
  } else if (gScenario == "hide-lock-wait") {
    if (s.step == 0 && waitEntryRunning()) {
      ++s.step;
      if (!makeGameWaitForLock()) {
        pushQuit();
        return;
      }
      d->applicationWillHide_(app);
      say("hide returned gotLock=%d", gGotLock.load());
      checkParked("hidden");
      d->applicationDidUnhide_(app);
      checkReleased("shown");
      pushQuit();
    }
  } else if (gScenario == "keys") {
    if (s.step == 0 && waitEntryRunning()) {
      Windows::MSG msg;
      while (Windows::PeekMessageA(&msg, nullptr, 0, 0, Windows::PM_REMOVE)) {
      }
      pushKey(SDLK_x, SDL_SCANCODE_X, KMOD_LGUI, true);
      pushKey(SDLK_x, SDL_SCANCODE_X, KMOD_LGUI, false);
      // The Help key (Insert position) goes to the window with Command too.
      pushKey(SDLK_INSERT, SDL_SCANCODE_INSERT, KMOD_LGUI, true);
      pushKey(SDLK_INSERT, SDL_SCANCODE_INSERT, KMOD_LGUI, false);
      ++s.step;
      s.mark = seconds();
    } else if (s.step == 1 && seconds() > s.mark + 0.2) {
      Windows::MSG msg;
      while (Windows::PeekMessageA(&msg, nullptr, 0, 0, Windows::PM_REMOVE)) {
        if (msg.message == Windows::WM_KEYDOWN || msg.message == Windows::WM_KEYUP) {
          say("key message %#x wParam=%#x", msg.message, msg.wParam);
        }
      }
      say("command-q");
      pushKey(SDLK_q, SDL_SCANCODE_Q, KMOD_LGUI, true);
      ++s.step;
    }
  } else if (gScenario == "activate") {
    if (s.step == 0 && waitEntryRunning()) {
      // Empty the queue of what came before.
      Windows::MSG msg;
      while (Windows::PeekMessageA(&msg, nullptr, 0, 0, Windows::PM_REMOVE)) {
      }
      pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
      ++s.step;
      s.mark = seconds();
    } else if (s.step == 1 && seconds() > s.mark + 0.1) {
      say("frontmost after resign=%d", Quarn::gIsGameFrontmost.load());
      pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
      ++s.step;
      s.mark = seconds();
    } else if (s.step == 2 && seconds() > s.mark + 0.1) {
      say("frontmost after become=%d", Quarn::gIsGameFrontmost.load());
      Windows::MSG msg;
      while (Windows::PeekMessageA(&msg, nullptr, 0, 0, Windows::PM_REMOVE)) {
        if (msg.message == Windows::WM_SIZE) {
          say("WM_SIZE hwnd=%ld wParam=%u lParam=%d",
              static_cast<long>(reinterpret_cast<intptr_t>(msg.hwnd)), msg.wParam, msg.lParam);
        }
      }
      pushQuit();
      ++s.step;
    }
  }
}

int systemInits() {
  Quarn::FSApplication* app = Quarn::FSApplication::sharedApplication();
  if (!app) return 1;
  if (app->hasVideo() && (gScenario == "hide" || gScenario == "hide-lock-wait" ||
                          gScenario == "activate" || gScenario == "entry" || gScenario == "keys")) {
    Quarn::setGameWindowWrapper(new TestWrapper());
  }
  app->runLoop().addTimer(0.02, 0.02, true, Quarn::RunLoop::kCommonModes,
                          [](Quarn::RunLoopTimer*) { scriptTick(); });
  return 1;
}

}  // namespace

// The system's D-Bus library, which SDL's video start-up uses, keeps a read
// buffer until the process ends; leak checking builds ignore it.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n";
}

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <scenario>\n", argv[0]);
    return 2;
  }
  gScenario = argv[1];
  gStart = Clock::now();
  gMainThread = std::this_thread::get_id();

  Quarn::installPlatformHooks({
      .winMain = &testWinMain,
      .engineQuitRequested = &engineQuitRequested,
      .systemInits = &systemInits,
      .systemCleanup = &systemCleanup,
  });

  int status = Quarn::ApplicationMain(argc, argv);
  say("exit t=%.2f", seconds());
  return status;
}
