// The main thread's run loop with its repeating timers, the main-thread
// command queue that the movie players keep (bound calls that other threads
// defer to the main thread, run every two seconds) and EasyTimer. Other code
// reaches the main thread through runOnMainThread (platform/shell/mainthread.h).
#pragma once

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/base/functor.h"

namespace Quarn {

class RunLoop;

// A timer on a run loop. Owned jointly by the run loop (while valid) and by
// whoever keeps a reference; invalidating it takes it off the loop.
class RunLoopTimer {
 public:
  using Action = std::function<void(RunLoopTimer*)>;

  bool isValid() const { return mValid.load(std::memory_order_acquire); }
  double interval() const { return mInterval; }
  bool repeats() const { return mRepeats; }
  // Takes the timer off its run loop; it never fires again.
  void invalidate();

 private:
  friend class RunLoop;
  RunLoop* mLoop = nullptr;
  std::chrono::steady_clock::time_point mNextFire;
  double mInterval = 0;
  bool mRepeats = false;
  unsigned mModes = 0;
  Action mAction;
  std::atomic<bool> mValid{true};
};

// A run loop's timers, fired by the thread that runs the loop (the main
// thread for the application's loop). Timers may be added and invalidated
// from any thread; adding one wakes the loop.
class RunLoop {
 public:
  // Modes a timer fires in. The loop normally runs in the default mode;
  // the modal-panel mode is entered while a modal panel runs.
  static constexpr unsigned kDefaultMode = 1;
  static constexpr unsigned kModalPanelMode = 2;
  static constexpr unsigned kCommonModes = kDefaultMode | kModalPanelMode;

  RunLoop();
  ~RunLoop();
  RunLoop(const RunLoop&) = delete;
  RunLoop& operator=(const RunLoop&) = delete;

  // Adds a timer that fires first firstDelay seconds from now and then every
  // interval seconds when it repeats.
  std::shared_ptr<RunLoopTimer> addTimer(double firstDelay, double interval, bool repeats,
                                         unsigned modes, RunLoopTimer::Action action);

  // Fires the timers that are due in the current mode, each at most once,
  // outside the loop's lock. Returns the milliseconds until the next timer is
  // due (capped at maxWaitMs).
  int fireDueTimers(int maxWaitMs);

  // Runs fn once, from the loop's next round, in every mode: a one-shot timer
  // without delay. Any thread.
  void perform(std::function<void()> fn);

  void setMode(unsigned mode) { mMode.store(mode, std::memory_order_relaxed); }
  unsigned mode() const { return mMode.load(std::memory_order_relaxed); }

  // Called when a timer is added, so a waiting loop looks at it. The
  // application installs one that wakes its event wait.
  using WakeFn = void (*)();
  void setWakeFunction(WakeFn fn) { mWake.store(fn, std::memory_order_release); }

  std::size_t timerCount() const;

 private:
  friend class RunLoopTimer;
  void remove(RunLoopTimer* timer);

  mutable std::mutex mLock;
  std::vector<std::shared_ptr<RunLoopTimer>> mTimers;
  std::atomic<unsigned> mMode{kDefaultMode};
  std::atomic<WakeFn> mWake{nullptr};
};

// The main thread's run loop, recorded at launch (null before). Both names
// refer to the same loop; timers of other parts of the platform go there.
extern std::atomic<RunLoop*> gRunLoopNS;
extern std::atomic<RunLoop*> gRunLoopCF;

// One queued call: the bound member function and its argument.
struct CommandEntry {
  Functor1<void*> functor;
  void* argument = nullptr;

  // Calls the member function with the argument; its result is dropped.
  void run() const { (void)functor(argument); }
};

// A first-in, first-out list of calls that cannot run itself.
class CommandQueue {
 public:
  // Does nothing: the plain queue has no way to run itself.
  bool run() { return false; }
  bool isEmpty() const { return mList.empty(); }

 protected:
  std::deque<CommandEntry> mList;
};

// The list under a mutex. Entries are appended by any thread and run, in
// order, outside the mutex.
class CommandQueue_Lockable : public CommandQueue {
 public:
  CommandQueue_Lockable() = default;
  // Entries still queued are dropped without running.
  ~CommandQueue_Lockable() = default;

  // Runs every queued entry, also those appended while it runs; true if it
  // ran at least one.
  bool run();
  bool isEmpty() const;

  // Adding an entry: lock, append, unlock.
  void lock() { mMutex.lock(); }
  void unlock() { mMutex.unlock(); }
  // Only between lock() and unlock().
  void appendLocked(const CommandEntry& entry) { mList.push_back(entry); }

 private:
  mutable std::mutex mMutex;
};

// The queue whose entries run on the main thread, from a two-second timer on
// the main run loop.
class CommandQueue_MainThread {
 public:
  CommandQueue_MainThread() = default;
  // Destroys the queue only; the timer is taken off the loop so that it
  // cannot call into a dead queue.
  ~CommandQueue_MainThread();

  virtual void idle() {}

  // Creates and installs the timer on the first call once the main run loop
  // is known, whatever on says; then stores on.
  void setActive(bool on);
  bool active() const { return mActive.load(std::memory_order_relaxed); }
  bool hasTimer() const;

  // Appends a call under the queue's mutex and activates the queue. Any
  // thread; never waits for the call to run.
  void post(const CommandEntry& entry);
  template <class Callee, class MR, class MP>
  void post(Callee* callee, MR (Callee::*mf)(MP), void* argument) {
    post(CommandEntry{makeFunctor1<void*>(callee, mf), argument});
  }

  // The timer's callback (main thread): runs the queue, then idle().
  static void TimerProc(RunLoopTimer* timer, void* info);

  CommandQueue_Lockable& queue() { return mQueue; }
  float interval() const { return mInterval; }

 private:
  CommandQueue_Lockable mQueue;
  mutable std::mutex mTimerLock;  // guards mTimer against two first activations
  std::shared_ptr<RunLoopTimer> mTimer;
  float mInterval = 2.0f;
  std::atomic<bool> mActive{false};
};

// A repeating or one-shot timer on the current thread's run loop (the main
// loop), firing in the default and the modal-panel modes.
class EasyTimer {
 public:
  EasyTimer() = default;
  ~EasyTimer();
  EasyTimer(const EasyTimer&) = delete;
  EasyTimer& operator=(const EasyTimer&) = delete;

  // Stops the current timer, then starts one that fires at once and then
  // every interval seconds, calling action with userInfo. Needs the main run
  // loop; without it no timer is started.
  void startWithInterval_target_selector_userInfo_repeats_(double interval,
                                                           std::function<void(void*)> action,
                                                           void* userInfo, bool repeats);
  // Stops the current timer; mTimer keeps its reference.
  void end();

  const std::shared_ptr<RunLoopTimer>& timer() const { return mTimer; }

 private:
  std::shared_ptr<RunLoopTimer> mTimer;
};

}  // namespace Quarn
