// The main run loop's timers, the main-thread command queue and EasyTimer.
#include "platform/shell/mainqueue.h"

#include <algorithm>

namespace Quarn {

// Keeps timers in a locked list and fires them in rounds: fireDueTimers picks the due ones under
// the lock and calls them after releasing it, so an action may add or invalidate timers on the
// same loop. The command queue and EasyTimer sit on top, each holding a shared reference to its
// timer. Both find the loop through the global pointers and start no timer while these are null.
std::atomic<RunLoop*> gRunLoopNS{nullptr};
std::atomic<RunLoop*> gRunLoopCF{nullptr};

namespace {

std::chrono::steady_clock::duration secondsToDuration(double seconds) {
  return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(seconds));
}

}  // namespace

// ---------------------------------------------------------------- RunLoopTimer

void RunLoopTimer::invalidate() {
  // The exchange lets only one caller through. The loop's lock is taken in remove(), so this must
  // not be called with that lock held.
  if (!mValid.exchange(false, std::memory_order_acq_rel)) return;
  if (mLoop) mLoop->remove(this);
}

// ---------------------------------------------------------------- RunLoop

RunLoop::RunLoop() = default;

RunLoop::~RunLoop() {
  std::lock_guard<std::mutex> guard(mLock);
  // Other owners may keep a timer longer than the loop lives. With the flag cleared, their
  // invalidate() returns before it uses mLoop.
  for (auto& t : mTimers) t->mValid.store(false, std::memory_order_release);
  mTimers.clear();
}

std::shared_ptr<RunLoopTimer> RunLoop::addTimer(double firstDelay, double interval, bool repeats,
                                                unsigned modes, RunLoopTimer::Action action) {
  auto timer = std::make_shared<RunLoopTimer>();
  timer->mLoop = this;
  timer->mInterval = interval;
  timer->mRepeats = repeats;
  timer->mModes = modes;
  timer->mAction = std::move(action);
  timer->mNextFire = std::chrono::steady_clock::now() + secondsToDuration(firstDelay);
  {
    std::lock_guard<std::mutex> guard(mLock);
    mTimers.push_back(timer);
  }
  // Woken only after the timer is in the list and the lock is free, so the loop finds it at once.
  if (WakeFn wake = mWake.load(std::memory_order_acquire)) wake();
  return timer;
}

void RunLoop::perform(std::function<void()> fn) {
  // Due timers fire in list order, so calls handed over one after another in the same thread run
  // in that order.
  addTimer(0.0, 0.0, false, kCommonModes, [fn = std::move(fn)](RunLoopTimer*) { fn(); });
}

void RunLoop::remove(RunLoopTimer* timer) {
  std::lock_guard<std::mutex> guard(mLock);
  mTimers.erase(
      std::remove_if(mTimers.begin(), mTimers.end(),
                     [timer](const std::shared_ptr<RunLoopTimer>& t) { return t.get() == timer; }),
      mTimers.end());
}

std::size_t RunLoop::timerCount() const {
  std::lock_guard<std::mutex> guard(mLock);
  return mTimers.size();
}

int RunLoop::fireDueTimers(int maxWaitMs) {
  using clock = std::chrono::steady_clock;
  // Read once for the whole round: a mode changed by an action counts from the next call on.
  const unsigned mode = mMode.load(std::memory_order_relaxed);
  std::vector<std::shared_ptr<RunLoopTimer>> due;
  {
    std::lock_guard<std::mutex> guard(mLock);
    const auto now = clock::now();
    for (auto& t : mTimers) {
      if ((t->mModes & mode) && t->mNextFire <= now) {
        // The shared reference keeps the timer alive until its action returns, even if it leaves
        // the list meanwhile.
        due.push_back(t);
        if (t->mRepeats && t->mInterval > 0) {
          // Next firing one period on; a loop that fell behind skips the
          // missed firings rather than firing them in a burst.
          t->mNextFire += secondsToDuration(t->mInterval);
          // With a 2 s interval, a firing due at 10 s but seen at 15 s would move to 12 s, which
          // is past, so the next is set to 17 s.
          if (t->mNextFire <= now) t->mNextFire = now + secondsToDuration(t->mInterval);
        } else {
          t->mValid.store(false, std::memory_order_release);
        }
      }
    }
    mTimers.erase(std::remove_if(mTimers.begin(), mTimers.end(),
                                 [](const std::shared_ptr<RunLoopTimer>& t) {
                                   return !t->mValid.load(std::memory_order_acquire);
                                 }),
                  mTimers.end());
  }
  for (auto& t : due) {
    // A timer invalidated by an earlier action of this round does not fire;
    // a one-shot timer fires although it is no longer valid.
    if (t->mRepeats && !t->isValid()) continue;
    if (t->mAction) t->mAction(t.get());
  }

  std::lock_guard<std::mutex> guard(mLock);
  // The clock and the list are read again, because the actions took time and may have added or
  // removed timers.
  const auto now = clock::now();
  auto wait = std::chrono::milliseconds(maxWaitMs);
  for (auto& t : mTimers) {
    if (!(t->mModes & mode)) continue;
    // Rounded up so the caller does not wake just too early: 1.2 ms left gives 2. An overdue timer
    // gives 0.
    auto left = std::chrono::ceil<std::chrono::milliseconds>(t->mNextFire - now);
    if (left < std::chrono::milliseconds(0)) left = std::chrono::milliseconds(0);
    wait = std::min(wait, left);
  }
  return static_cast<int>(wait.count());
}

// ---------------------------------------------------------------- command queues

bool CommandQueue_Lockable::run() {
  bool ran = false;
  for (;;) {
    CommandEntry entry;
    {
      std::lock_guard<std::mutex> guard(mMutex);
      if (mList.empty()) return ran;
      // Copied out so that the call runs without the mutex and may itself append to this queue.
      entry = mList.front();
      mList.pop_front();
      ran = true;
    }
    entry.run();
  }
}

bool CommandQueue_Lockable::isEmpty() const {
  std::lock_guard<std::mutex> guard(mMutex);
  return mList.empty();
}

CommandQueue_MainThread::~CommandQueue_MainThread() {
  std::shared_ptr<RunLoopTimer> timer;
  {
    std::lock_guard<std::mutex> guard(mTimerLock);
    // Copied out so that the timer is invalidated without holding mTimerLock.
    timer = mTimer;
  }
  if (timer) timer->invalidate();
}

void CommandQueue_MainThread::setActive(bool on) {
  {
    std::lock_guard<std::mutex> guard(mTimerLock);
    RunLoop* loop = gRunLoopCF.load(std::memory_order_acquire);
    if (!mTimer && loop) {
      // The first firing is a full interval away too, so with 2.0 the first posted call waits
      // about two seconds. If no loop is known yet, mTimer stays null and the next setActive() or
      // post() tries again.
      mTimer = loop->addTimer(mInterval, mInterval, true, RunLoop::kCommonModes,
                              [this](RunLoopTimer* t) { TimerProc(t, this); });
    }
  }
  // The flag is only a record: TimerProc runs the queue whatever it says.
  if (on != mActive.load(std::memory_order_relaxed)) mActive.store(on, std::memory_order_relaxed);
}

bool CommandQueue_MainThread::hasTimer() const {
  std::lock_guard<std::mutex> guard(mTimerLock);
  return mTimer != nullptr;
}

void CommandQueue_MainThread::post(const CommandEntry& entry) {
  mQueue.lock();
  mQueue.appendLocked(entry);
  // Released before setActive(), so the queue's mutex is never held while the timer lock and the
  // loop's lock are taken.
  mQueue.unlock();
  setActive(true);
}

void CommandQueue_MainThread::TimerProc(RunLoopTimer* /*timer*/, void* info) {
  if (!info) return;
  auto* queue = static_cast<CommandQueue_MainThread*>(info);
  queue->mQueue.run();
  queue->idle();
}

// ---------------------------------------------------------------- EasyTimer

EasyTimer::~EasyTimer() {
  if (mTimer) mTimer->invalidate();
  mTimer.reset();
}

void EasyTimer::startWithInterval_target_selector_userInfo_repeats_(
    double interval, std::function<void(void*)> action, void* userInfo, bool repeats) {
  // The old timer stops even if no loop is found below; mTimer then still refers to the stopped
  // one.
  if (mTimer) mTimer->invalidate();
  RunLoop* loop = gRunLoopNS.load(std::memory_order_acquire);
  if (!loop) return;
  // The action runs from the loop, not inside this call. userInfo is held as a bare pointer, so
  // what it points to must last as long as the action uses it.
  mTimer = loop->addTimer(0.0, interval, repeats, RunLoop::kCommonModes,
                          [action = std::move(action), userInfo](RunLoopTimer*) {
                            if (action) action(userInfo);
                          });
}

void EasyTimer::end() {
  if (mTimer) mTimer->invalidate();
}

}  // namespace Quarn
