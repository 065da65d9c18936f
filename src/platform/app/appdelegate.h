// The application shell: the application object (FSApplication) with its
// event loop on the process's main thread, the delegate (GameAppDelegate)
// that starts the game thread and runs the quit protocol, the application
// lock and the game thread's suspend point.
//
// Operations named after the windowing system's messages keep their names
// with every colon written as an underscore: applicationDidFinishLaunching:
// is applicationDidFinishLaunching_, startWithInterval:target:selector:... is
// startWithInterval_target_selector_..._.
//
// Threads: the main thread runs the event loop, the delegate's callbacks and
// the timers; the game thread runs everything from the game's entry down.
// The main thread holds the application lock except for 100 milliseconds of
// every 0.75-second idle tick; the game thread takes it through
// beginOSAccess/endOSAccess around calls that change the window system.
#pragma once

#include <SDL.h>

#include <atomic>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/input/gameview_input.h"
#include "platform/shell/entry.h"
#include "platform/shell/mainqueue.h"

namespace Quarn {

class FSApplication;
class GameSubWindow;
class GameOpenGLView;

// Key events take the normal path; cleared once, just before the game starts.
extern std::atomic<int32_t> gNormalEvents;
// The game thread stands at its suspend point.
extern std::atomic<int32_t> gIsSuspended;

// The game thread's autorelease pool. This platform has none; the object
// only marks the recycling points.
struct AutoreleasePool {
  unsigned generation = 0;
};

class GameAppDelegate {
 public:
  GameAppDelegate();
  ~GameAppDelegate();
  GameAppDelegate(const GameAppDelegate&) = delete;
  GameAppDelegate& operator=(const GameAppDelegate&) = delete;

  // The delegate set at launch, or null.
  static GameAppDelegate* getMain();

  GameWindowWrapper* getGameWindowWrapper();
  GameSubWindow* getGameWindow();
  GameOpenGLView* getGameResponder();

  // Delegate callbacks, main thread.
  void applicationDidFinishLaunching_(FSApplication* application);
  // 1: terminate now; 0: cancel.
  int applicationShouldTerminate_(FSApplication* sender);
  void applicationWillTerminate_(FSApplication* sender);
  void applicationDidBecomeActive_(FSApplication* sender);
  void applicationWillResignActive_(FSApplication* sender);
  void applicationWillHide_(FSApplication* sender);
  void applicationDidUnhide_(FSApplication* sender);

  // The idle timer's action (main thread).
  void idle();
  // Recycles the game thread's pool when due; called by giveOSTime.
  void watchReleasePools();
  // The game thread's procedure and its last step.
  void mainWinThreadProc_(void* ignored);
  void quitGameThread();

  bool threadDone() const { return mThreadDone.load(); }
  bool appQuitThrown() const { return mAppQuitThrown.load(); }
  bool gameQuitThrown() const { return mGameQuitThrown.load(); }
  bool isHidden() const { return mHidden; }

  // Clock of the pool watcher (C time()); tests replace it.
  time_t (*mClock)(time_t*) = &::time;
  // Pool watcher state, game thread only once it runs. Public for tests.
  std::atomic<std::thread::id> gameThread{};
  std::unique_ptr<AutoreleasePool> lp;
  time_t lastRelease = 0;
  unsigned poolRecycles = 0;

 private:
  friend void suspendGameThread(bool suspend);

  void startGameThread();
  // Ends the wait for the game thread at termination.
  void joinGameThread();

  // Guards the decisions that read one flag and write another across the
  // two threads (start of the game against a quit request).
  std::mutex mStateLock;
  std::atomic<bool> mThreadDone{true};
  std::atomic<bool> mAppQuitThrown{false};
  std::atomic<bool> mGameQuitThrown{false};
  std::thread mGameThread;
  std::shared_ptr<RunLoopTimer> mIdleTimer;
  bool mLaunched = false;  // main thread
  bool mHidden = false;    // main thread
  FSApplication* mApp = nullptr;
};

// The application object: owns the main run loop and the event loop, and
// routes key events for the game once it runs.
class FSApplication {
 public:
  FSApplication();
  ~FSApplication();
  FSApplication(const FSApplication&) = delete;
  FSApplication& operator=(const FSApplication&) = delete;

  // The running application, or null.
  static FSApplication* sharedApplication();

  // Initialises SDL, sends applicationDidFinishLaunching_ to the delegate and
  // runs the event loop on the calling (main) thread until the application
  // terminates. Returns the process's exit status.
  int run(GameAppDelegate* delegate);

  // Asks to terminate: applicationShouldTerminate_, then, when it answers 1,
  // applicationWillTerminate_ and the end of the event loop. From another
  // thread the request is handed to the main thread.
  void terminate_(void* sender);
  // Minimises the game window (hides the application).
  void hide_(void* sender);

  // Every event goes through here (main thread).
  void sendEvent_(const SDL_Event& event);
  // The normal path of an event: menu key equivalents, then the window.
  void superSendEvent_(const SDL_Event& event);

  // Runs fn on the main thread from the event loop; any thread. The same as
  // runOnMainThread (platform/shell/mainthread.h), the one way there.
  void performOnMainThread(std::function<void()> fn);
  bool isMainThread() const { return std::this_thread::get_id() == mMainThread; }

  RunLoop& runLoop() { return mRunLoop; }
  GameAppDelegate* delegate() const { return mDelegate; }
  bool isRunning() const { return mRunning.load(); }
  bool hasVideo() const { return mHasVideo; }

 private:
  static void wakeEventLoop();
  // The SDL event of the shell's own that wakes the event wait.
  uint32_t mUserEvent = 0;

  RunLoop mRunLoop;
  GameAppDelegate* mDelegate = nullptr;
  std::thread::id mMainThread;
  std::atomic<bool> mRunning{false};
  bool mStopped = false;
  bool mTerminating = false;
  bool mHasVideo = false;
};

// Runs the application on the calling thread (the process's main thread):
// creates the application object and the delegate, and returns the exit
// status when the application ends.
int ApplicationMain(int argc, char** argv);

// The application's own strings of the "GameWrapper" table
// ("passthroughCommands", "windTitle"); fallback for any other key.
const char* localizedGameWrapperString(const char* key, const char* fallback);

// The application lock, for calls that change the window system's state.
void beginOSAccess();
void endOSAccess();

// Send the wait-panel operations to the window object, when there is one.
void startWaitState();
void doneWaitState();

// Lets the pool watcher run, then sleeps ms milliseconds (0: no sleep).
void giveOSTime(long ms);
void giveOSTime();

// Hide and show handlers only: parks or releases the game thread.
void suspendGameThread(bool suspend);
// The engine's main loop calls this once per pass; it blocks while the
// application is hidden.
void goodSuspendPoint();

// Memory paging watcher: pauses while the machine reads heavily from swap.
// True if it paused at least once.
bool loadingWatchMemHashing();
// The same, at most once every 2000 milliseconds unless flagged.
bool loopedWatchMemHashing();
void flagNextLoopLikelyHashing();

}  // namespace Quarn

extern "C" int realApp(int argc, char** argv);
