// The application object with its event loop, the delegate that runs the game thread and the quit
// protocol, and the application lock.
#include "platform/app/appdelegate.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <string>

#include "platform/app/xerrorfilter.h"
#include "platform/base/files.h"
#include "platform/base/hardwareinfo.h"
#include "platform/base/logging.h"
#include "platform/base/timestuff.h"
#include "platform/settings/prefs.h"
#include "platform/shell/mainthread.h"
#include "platform/shell/windowcore.h"
#include "platform/window/gamewindow.h"

namespace Quarn {

namespace {

QN_FILE_LOGGER(appDelegateLog);

// While the application terminates on the main thread, the wait for the game
// thread runs the main thread's queued work this often (milliseconds).
constexpr long kTerminateServeMs = 10;

std::atomic<GameAppDelegate*> gAppDelegate{nullptr};
std::atomic<FSApplication*> gApplication{nullptr};

// The application lock. A thread's depth counts its own holds, so a thread
// can give up exactly what it holds and take it back.
std::recursive_mutex gAppLock;
thread_local int tAppLockDepth = 0;

void appLockTake() {
  gAppLock.lock();
  ++tAppLockDepth;
}

void appLockGive() {
  if (tAppLockDepth <= 0) return;
  --tAppLockDepth;
  gAppLock.unlock();
}

// Gives up every hold of the calling thread; returns how many there were.
int appLockGiveAll() {
  int n = tAppLockDepth;
  while (tAppLockDepth > 0) appLockGive();
  return n;
}

void appLockTakeAgain(int n) {
  for (int i = 0; i < n; ++i) appLockTake();
}

// Held by the main thread while the application is hidden.
std::mutex gSuspendLock;
bool gSuspendHeld = false;  // main thread only
// The main thread's holds of the application lock, given up while hidden.
int gAppLockHeldBeforeHide = 0;  // main thread only

// Characters that still reach the menus when typed with Command.
const char* gPassCommandKeys = nullptr;  // main thread only

const char* passCommandKeys() {
  if (!gPassCommandKeys) gPassCommandKeys = localizedGameWrapperString("passthroughCommands", "");
  return gPassCommandKeys;
}

bool isHelpKey(SDL_Keycode key) {
  return key == SDLK_INSERT || key == SDLK_HELP;
}

// The key's character ignoring modifiers, or 0.
char keyCharacter(const SDL_KeyboardEvent& key) {
  SDL_Keycode k = key.keysym.sym;
  return (k > 0 && k < 128) ? static_cast<char>(k) : 0;
}

// Creates the folders the "dataDirs" key of the defaults file lists.
void createDataDirs(const char* resources) {
  std::string path = std::string(resources) + "defaults.plist";
  std::string data, error;
  if (readWholeFile(path, kPlistMaxBytes, &data, &error) != FileReadResult::Ok) return;
  PrefValue root;
  if (!parsePlist(data.data(), data.size(), &root, &error)) {
    appDelegateLog.error("%s: %s", path.c_str(), error.c_str());
    return;
  }
  if (!root.isDict()) return;
  auto it = root.dict.find("dataDirs");
  if (it == root.dict.end() || it->second.kind != PrefValue::Kind::Array) return;
  for (const PrefValue& dir : it->second.array) {
    if (dir.kind == PrefValue::Kind::String && !dir.text.empty())
      CreatePathIfNeeded(dir.text.c_str());
  }
}

void giveOSTimeHandler(long ms) {
  giveOSTime(ms);
}

}  // namespace

const char* localizedGameWrapperString(const char* key, const char* fallback) {
  // Command-Q quits and Command-H hides also while the game runs.
  if (std::strcmp(key, "passthroughCommands") == 0) return "qh";
  if (std::strcmp(key, "windTitle") == 0) return "Tessarch";
  return fallback;
}

std::atomic<int32_t> gNormalEvents{1};
std::atomic<int32_t> gIsSuspended{0};

// ============================================================ GameAppDelegate

GameAppDelegate::GameAppDelegate() = default;

GameAppDelegate::~GameAppDelegate() {
  joinGameThread();
  GameAppDelegate* self = this;
  gAppDelegate.compare_exchange_strong(self, nullptr);
}

GameAppDelegate* GameAppDelegate::getMain() {
  return gAppDelegate.load(std::memory_order_acquire);
}

GameWindowWrapper* GameAppDelegate::getGameWindowWrapper() {
  return Quarn::getGameWindowWrapper();
}

GameSubWindow* GameAppDelegate::getGameWindow() {
  GameWindowWrapper* w = getGameWindowWrapper();
  return w ? w->getGameWindow() : nullptr;
}

GameOpenGLView* GameAppDelegate::getGameResponder() {
  GameWindowWrapper* w = getGameWindowWrapper();
  return w ? w->getResponder() : nullptr;
}

void GameAppDelegate::applicationDidFinishLaunching_(FSApplication* application) {
  mApp = application;
  gAppDelegate.store(this, std::memory_order_release);
  lastRelease = mClock(nullptr);
  // The movie services (FFmpeg) need no start-up.
  Windows::initPerformanceCounter();
  setSleepHandler(&giveOSTimeHandler);

  try {
    if (gameSystemInits() == 0) throw std::runtime_error("gameSystemInits failed");
  } catch (const std::exception& e) {
    appDelegateLog.message("ERROR", e);
    return;
  }

  mThreadDone = true;
  mAppQuitThrown = false;
  mGameQuitThrown = false;

  setupHardwareInfo();

  appLockTake();
  mLaunched = true;

  RunLoop* loop = application ? &application->runLoop() : nullptr;
  if (loop) {
    mIdleTimer =
        loop->addTimer(0.75, 0.75, true, RunLoop::kDefaultMode, [this](RunLoopTimer*) { idle(); });
  }
  gRunLoopNS.store(loop, std::memory_order_release);
  gRunLoopCF.store(loop, std::memory_order_release);

  startGameThread();
}

void GameAppDelegate::startGameThread() {
  mGameThread = std::thread([this] { mainWinThreadProc_(nullptr); });
}

void GameAppDelegate::joinGameThread() {
  if (mGameThread.joinable() && mGameThread.get_id() != std::this_thread::get_id()) {
    mGameThread.join();
  }
}

void GameAppDelegate::idle() {
  int n = appLockGiveAll();
  giveOSTime(100);
  appLockTakeAgain(n);
}

void GameAppDelegate::watchReleasePools() {
  if (gameThread.load(std::memory_order_relaxed) != std::this_thread::get_id()) return;
  time_t now = mClock(nullptr);
  if (now - lastRelease <= 3 || !lp) return;
  appDelegateLog.info("Resetting autorelease pool.");
  lastRelease = now;
  unsigned generation = lp->generation;
  lp = std::make_unique<AutoreleasePool>();
  lp->generation = generation + 1;
  ++poolRecycles;
}

void GameAppDelegate::mainWinThreadProc_(void* /*ignored*/) {
  gameThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
  lp = std::make_unique<AutoreleasePool>();
  giveOSTime(1000);

  // A quit request during the first second ends the thread here, before
  // the game starts; otherwise the game counts as running from now on.
  bool quitting;
  {
    std::lock_guard<std::mutex> guard(mStateLock);
    quitting = mAppQuitThrown.load();
    if (!quitting) mThreadDone = false;
  }

  if (!quitting) {
    const char* resources = resourcesPath();
    if (chdir(resources) != 0) {
      int err = errno;
      std::fprintf(stderr,
                   "Failed to set base data directory (%s), err %d. Probably have funny characters "
                   "in a directory name on disk somewhere along the way\n",
                   resources, err);
      std::fflush(stderr);
    } else {
      createDataDirs(resources);
      gNormalEvents = 0;
      gameMainEntryPoint();
    }
  }
  quitGameThread();
}

void GameAppDelegate::quitGameThread() {
  {
    std::lock_guard<std::mutex> guard(mStateLock);
    mThreadDone = true;
  }
  if (GameWindowWrapper* wrapper = getGameWindowWrapper()) {
    wrapper->close();
    if (getGameWindowWrapper() == wrapper) setGameWindowWrapper(nullptr);
    wrapper->release();
  }
  lp.reset();
  if (!mAppQuitThrown.load()) {
    if (FSApplication* app = gApplication.load(std::memory_order_acquire)) app->terminate_(this);
  }
}

int GameAppDelegate::applicationShouldTerminate_(FSApplication* /*sender*/) {
  std::lock_guard<std::mutex> guard(mStateLock);
  mAppQuitThrown = true;
  if (mThreadDone.load() || mGameQuitThrown.load()) return 1;
  if (gameQuitRequested(0) != 0) {
    mGameQuitThrown = true;
    return 1;
  }
  mGameQuitThrown = false;
  mAppQuitThrown = false;
  return 0;
}

void GameAppDelegate::applicationWillTerminate_(FSApplication* sender) {
  {
    std::lock_guard<std::mutex> guard(mStateLock);
    mAppQuitThrown = true;
    if (!mThreadDone.load() && !mGameQuitThrown.load()) {
      gameQuitRequested(1);
      mGameQuitThrown = true;
    }
  }
  // Let the game thread finish its calls into the window system: give up the
  // application lock, and release the game thread if it is parked while the
  // application is hidden (it could never end otherwise).
  appLockGiveAll();
  if (gSuspendHeld) {
    gSuspendHeld = false;
    gAppLockHeldBeforeHide = 0;
    mHidden = false;
    gSuspendLock.unlock();
  }
  if (mIdleTimer) mIdleTimer->invalidate();
  // The game thread's last calls into the window system (closing the game
  // window) wait for this thread: keep running them while waiting.
  const bool serveMainThread = sender && sender->isMainThread();
  while (!mThreadDone.load()) {
    if (serveMainThread) sender->runLoop().fireDueTimers(0);
    giveOSTime(serveMainThread ? kTerminateServeMs : 1000);
  }
  // The thread has left the game; wait until it has closed the window too.
  joinGameThread();
  gameSystemCleanup();
}

void GameAppDelegate::applicationDidBecomeActive_(FSApplication* /*sender*/) {
  Windows::addWindowMessage(Windows::pseudoWindow(Windows::kAppWindowHandle), Windows::WM_SIZE, 0,
                            0);
  gIsGameFrontmost = 1;
}

void GameAppDelegate::applicationWillResignActive_(FSApplication* /*sender*/) {
  Windows::addWindowMessage(Windows::pseudoWindow(Windows::kAppWindowHandle), Windows::WM_SIZE, 1,
                            0);
  gIsGameFrontmost = 0;
}

void GameAppDelegate::applicationWillHide_(FSApplication* /*sender*/) {
  if (mHidden) return;
  mHidden = true;
  suspendGameThread(true);
  if (GameWindowWrapper* w = getGameWindowWrapper()) w->startTemporaryWindowedMode();
}

void GameAppDelegate::applicationDidUnhide_(FSApplication* /*sender*/) {
  if (!mHidden) return;
  if (GameWindowWrapper* w = getGameWindowWrapper()) w->doneTemporaryWindowedMode();
  suspendGameThread(false);
  mHidden = false;
}

// ============================================================ free functions

void beginOSAccess() {
  // The main thread holds the lock and gives it up at each idle tick; a
  // thread that waits for it asks for the tick at once instead of waiting up
  // to a whole timer period for the next one.
  if (tAppLockDepth == 0 && gAppLock.try_lock()) {
    ++tAppLockDepth;
    return;
  }
  if (tAppLockDepth == 0)
    runOnMainThread([] {
      if (GameAppDelegate* d = GameAppDelegate::getMain()) d->idle();
    });
  appLockTake();
}
void endOSAccess() {
  appLockGive();
}

void startWaitState() {
  if (GameWindowWrapper* w = getGameWindowWrapper()) w->startWaitState();
}

void doneWaitState() {
  if (GameWindowWrapper* w = getGameWindowWrapper()) w->doneWaitState();
}

void giveOSTime(long ms) {
  if (GameAppDelegate* d = GameAppDelegate::getMain()) d->watchReleasePools();
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void giveOSTime() {
  giveOSTime(10);
}

void suspendGameThread(bool suspend) {
  GameAppDelegate* d = GameAppDelegate::getMain();
  if (suspend) {
    if (!gSuspendHeld) {
      // The main thread gives up the application lock for as long as the
      // application is hidden: a game thread waiting for it could never
      // reach its suspend point, and the main thread never takes it while
      // it holds the suspend lock.
      gAppLockHeldBeforeHide = appLockGiveAll();
      gSuspendLock.lock();
      gSuspendHeld = true;
      // A game thread that is not running the game (its first second, or
      // after its end) is not waited for; it parks at its next suspend point.
      while (gIsSuspended.load() == 0 && d && !d->threadDone()) sleep(1);
    }
  } else if (gSuspendHeld) {
    gSuspendHeld = false;
    gSuspendLock.unlock();
    appLockTakeAgain(gAppLockHeldBeforeHide);
    gAppLockHeldBeforeHide = 0;
  }
  if (GameWindowWrapper* w = getGameWindowWrapper()) {
    if (GameOpenGLView* view = w->getResponder()) view->setThreadNotRendering(suspend);
  }
}

void goodSuspendPoint() {
  gIsSuspended = 1;
  gSuspendLock.lock();
  gSuspendLock.unlock();
  gIsSuspended = 0;
}

// ============================================================ FSApplication

FSApplication::FSApplication() = default;

FSApplication::~FSApplication() {
  FSApplication* self = this;
  gApplication.compare_exchange_strong(self, nullptr);
}

FSApplication* FSApplication::sharedApplication() {
  return gApplication.load(std::memory_order_acquire);
}

namespace {
// The loop's wake event, 0 while no loop runs. A wake pushes under the lock,
// so none is under way once the loop has set it to 0 and SDL ends.
std::mutex gWakeLock;
uint32_t gWakeEvent = 0;

void setWakeEvent(uint32_t type) {
  std::lock_guard<std::mutex> lock(gWakeLock);
  gWakeEvent = type;
}
}  // namespace

void FSApplication::wakeEventLoop() {
  std::lock_guard<std::mutex> lock(gWakeLock);
  if (gWakeEvent == 0) return;
  SDL_Event ev;
  SDL_zero(ev);
  ev.type = gWakeEvent;
  SDL_PushEvent(&ev);
}

int FSApplication::run(GameAppDelegate* delegate) {
  mMainThread = std::this_thread::get_id();
  mDelegate = delegate;
  gApplication.store(this, std::memory_order_release);

  installStaleWindowErrorFilter();
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0) {
    mHasVideo = true;
    const char* driver = SDL_GetCurrentVideoDriver();
    appDelegateLog.info("Video driver: %s", driver ? driver : "(none)");
    if (driver && std::strcmp(driver, "x11") == 0) installStaleWindowErrorFilter();
  } else {
    appDelegateLog.error("No video: %s", SDL_GetError());
    if (SDL_Init(SDL_INIT_EVENTS) != 0) {
      appDelegateLog.error("SDL_Init: %s", SDL_GetError());
      gApplication.store(nullptr);
      return 1;
    }
  }
  mUserEvent = SDL_RegisterEvents(1);
  if (mUserEvent != static_cast<uint32_t>(-1)) setWakeEvent(mUserEvent);
  mRunLoop.setWakeFunction(&FSApplication::wakeEventLoop);
  mRunning = true;
  setMainThreadLoop(&mRunLoop);

  if (mDelegate) mDelegate->applicationDidFinishLaunching_(this);

  while (!mStopped) {
    int waitMs = mRunLoop.fireDueTimers(100);
    if (mStopped) break;
    SDL_Event ev;
    if (SDL_WaitEventTimeout(&ev, waitMs)) {
      do {
        sendEvent_(ev);
      } while (!mStopped && SDL_PollEvent(&ev));
    }
  }

  mRunning = false;
  setMainThreadLoop(nullptr);
  mRunLoop.setWakeFunction(nullptr);
  setWakeEvent(0);
  RunLoop* loop = &mRunLoop;
  gRunLoopNS.compare_exchange_strong(loop, nullptr);
  loop = &mRunLoop;
  gRunLoopCF.compare_exchange_strong(loop, nullptr);
  SDL_Quit();
  gApplication.store(nullptr);
  return 0;
}

void FSApplication::performOnMainThread(std::function<void()> fn) {
  runOnMainThread(std::move(fn));
}

void FSApplication::terminate_(void* sender) {
  if (!isMainThread()) {
    performOnMainThread([this, sender] { terminate_(sender); });
    return;
  }
  if (mTerminating || mStopped) return;
  mTerminating = true;
  if (mDelegate && mDelegate->applicationShouldTerminate_(this) == 0) {
    mTerminating = false;
    return;
  }
  if (mDelegate) mDelegate->applicationWillTerminate_(this);
  mStopped = true;
}

void FSApplication::hide_(void* /*sender*/) {
  GameSubWindow* w = mDelegate ? mDelegate->getGameWindow() : nullptr;
  if (w) w->miniaturize_(nullptr);
}

void FSApplication::sendEvent_(const SDL_Event& event) {
  // A wake-up only: the loop's next round runs what is due.
  if (mUserEvent != 0 && event.type == mUserEvent) return;
  switch (event.type) {
    case SDL_QUIT:
      terminate_(nullptr);
      return;
    case SDL_WINDOWEVENT:
      if (!mDelegate) break;
      switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          mDelegate->applicationDidBecomeActive_(this);
          return;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          mDelegate->applicationWillResignActive_(this);
          return;
        case SDL_WINDOWEVENT_MINIMIZED:
          mDelegate->applicationWillHide_(this);
          return;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
          if (mDelegate->isHidden()) mDelegate->applicationDidUnhide_(this);
          return;
        default:
          break;
      }
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      if (gNormalEvents.load() != 0) break;
      GameSubWindow* window = GameSubWindow::fromWindowID(event.key.windowID);
      bool substituted = false;
      if (!window) {
        window = mDelegate ? mDelegate->getGameWindow() : nullptr;
        substituted = true;
        if (!window) break;
      }
      if (isHelpKey(event.key.keysym.sym)) {
        window->sendEvent_(event);
        return;
      }
      if (event.key.keysym.mod & KMOD_GUI) {
        char c = keyCharacter(event.key);
        if (c && std::strchr(passCommandKeys(), c)) break;
        GameOpenGLView* view = mDelegate ? mDelegate->getGameResponder() : nullptr;
        if (view) {
          if (event.type == SDL_KEYDOWN) {
            view->keyDown_(event);
          } else {
            view->keyUp_(event);
          }
        }
        return;
      }
      if (substituted) {
        if (!window->isKeyWindow()) window->becomeKeyWindow();
        window->sendEvent_(event);
        return;
      }
      break;
    }
    default:
      break;
  }
  superSendEvent_(event);
}

void FSApplication::superSendEvent_(const SDL_Event& event) {
  // The application menu's key equivalents.
  if (event.type == SDL_KEYDOWN && (event.key.keysym.mod & KMOD_GUI) && !event.key.repeat) {
    switch (event.key.keysym.sym) {
      case SDLK_q:
        terminate_(nullptr);
        return;
      case SDLK_h:
        hide_(nullptr);
        return;
      default:
        break;
    }
  }
  uint32_t windowID = 0;
  switch (event.type) {
    case SDL_WINDOWEVENT:
      windowID = event.window.windowID;
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      windowID = event.key.windowID;
      break;
    case SDL_TEXTINPUT:
      windowID = event.text.windowID;
      break;
    case SDL_MOUSEMOTION:
      windowID = event.motion.windowID;
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      windowID = event.button.windowID;
      break;
    case SDL_MOUSEWHEEL:
      windowID = event.wheel.windowID;
      break;
    default:
      return;
  }
  if (GameSubWindow* window = GameSubWindow::fromWindowID(windowID)) window->sendEvent_(event);
}

// ============================================================ entry

int ApplicationMain(int /*argc*/, char** /*argv*/) {
  useSettingsForLogLevels();
  FSApplication app;
  GameAppDelegate delegate;
  int status = app.run(&delegate);
  return status;
}

// ============================================================ memory paging watcher

namespace {

Logging memHashingLog("code", "memHashingWatcher", 4);
std::atomic<int32_t> gNextLoopLikely{0};
std::atomic<Windows::DWORD> gLastTime{0};
std::mutex gVMLock;
uint64_t gLastPageIns = 0;

// Pages read back from swap since boot; 0 when the system does not say.
uint64_t readPageIns() {
  std::ifstream in("/proc/vmstat");
  std::string name;
  uint64_t value = 0;
  while (in >> name >> value) {
    if (name == "pswpin") return value;
  }
  return 0;
}

}  // namespace

bool loadingWatchMemHashing() {
  bool paused = false;
  for (int round = 0; round < 5; ++round) {
    uint64_t now = readPageIns();
    uint64_t delta;
    {
      std::lock_guard<std::mutex> guard(gVMLock);
      delta = now >= gLastPageIns ? now - gLastPageIns : 0;
      gLastPageIns = now;
    }
    if (delta <= 100) break;
    paused = true;
    memHashingLog.debug("----- Paws ------");
    giveOSTime(2000);
  }
  return paused;
}

bool loopedWatchMemHashing() {
  if (gNextLoopLikely.exchange(0) != 0) return loadingWatchMemHashing();
  bool result = false;
  Windows::DWORD now = Windows::GetTickCount();
  if (static_cast<Windows::DWORD>(now - gLastTime.load()) > 2000) result = loadingWatchMemHashing();
  gLastTime = Windows::GetTickCount();
  return result;
}

void flagNextLoopLikelyHashing() {
  gNextLoopLikely = 1;
}

}  // namespace Quarn

extern "C" int realApp(int argc, char** argv) {
  return Quarn::ApplicationMain(argc, argv);
}
