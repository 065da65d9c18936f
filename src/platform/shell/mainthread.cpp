// The main-thread hand-over: a queue in front of the main run loop.
#include "platform/shell/mainthread.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/shell/mainqueue.h"

namespace Quarn {

namespace {

// Guards the loop, the main thread's id and the calls waiting for a loop.
std::mutex gLock;
std::condition_variable gChanged;
RunLoop* gLoop = nullptr;
std::thread::id gMainThread;
std::vector<std::function<void()>> gPending;
// Counts the loop's ends, so a waiter sees that its loop has gone.
unsigned gLoopEnds = 0;

// Waits for fn's turn on the main thread; runs it inline on the main thread,
// and also on any thread when no loop runs and here is true.
void runAndWait(std::function<void()> fn, bool here) {
  struct Turn {
    bool started = false;
    bool ran = false;
    bool abandoned = false;
  };
  auto turn = std::make_shared<Turn>();
  std::unique_lock<std::mutex> lock(gLock);
  if (!gLoop && !here) return;
  if (!gLoop || std::this_thread::get_id() == gMainThread) {
    lock.unlock();
    fn();
    return;
  }
  const unsigned ends = gLoopEnds;
  gLoop->perform([turn, fn = std::move(fn)] {
    {
      std::lock_guard<std::mutex> guard(gLock);
      if (turn->abandoned) return;
      turn->started = true;
    }
    fn();
    std::lock_guard<std::mutex> guard(gLock);
    turn->ran = true;
    gChanged.notify_all();
  });
  // A call that has started is waited for even when the loop ends meanwhile.
  gChanged.wait(lock, [&] { return turn->ran || (gLoopEnds != ends && !turn->started); });
  turn->abandoned = !turn->ran;
}

}  // namespace

void runOnMainThread(std::function<void()> fn) {
  std::lock_guard<std::mutex> guard(gLock);
  if (gLoop) {
    gLoop->perform(std::move(fn));
  } else {
    gPending.push_back(std::move(fn));
  }
}

void runOnMainThreadAndWait(std::function<void()> fn) {
  runAndWait(std::move(fn), false);
}

void runOnMainThreadOrHere(std::function<void()> fn) {
  runAndWait(std::move(fn), true);
}

void setMainThreadLoop(RunLoop* loop) {
  std::lock_guard<std::mutex> guard(gLock);
  if (loop) {
    gLoop = loop;
    gMainThread = std::this_thread::get_id();
    for (auto& fn : gPending) loop->perform(std::move(fn));
    gPending.clear();
  } else if (gLoop) {
    gLoop = nullptr;
    gMainThread = std::thread::id();
    ++gLoopEnds;
    gChanged.notify_all();
  }
}

}  // namespace Quarn
