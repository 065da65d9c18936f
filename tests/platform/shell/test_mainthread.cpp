// The one way to the main thread, driven by the test's own run loop: the test
// thread plays the main thread and turns the loop.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/shell/mainqueue.h"
#include "platform/shell/mainthread.h"

namespace {

using namespace std::chrono_literals;

class MainThreadTest : public ::testing::Test {
 protected:
  void TearDown() override { Quarn::setMainThreadLoop(nullptr); }

  // Turns the loop on this thread until done() or the time is up.
  template <class Done>
  bool spin(Done done, std::chrono::milliseconds limit = 5000ms) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      mLoop.fireDueTimers(1);
      std::this_thread::sleep_for(1ms);
    }
    return true;
  }

  std::vector<int> calls() {
    std::lock_guard<std::mutex> guard(mLock);
    return mCalls;
  }
  void record(int v) {
    std::lock_guard<std::mutex> guard(mLock);
    mCalls.push_back(v);
    mThreads.push_back(std::this_thread::get_id());
  }

  Quarn::RunLoop mLoop;
  std::mutex mLock;
  std::vector<int> mCalls;
  std::vector<std::thread::id> mThreads;
};

TEST_F(MainThreadTest, CallsRunOnTheLoopThreadInOrderAlsoWhenQueuedBeforeIt) {
  Quarn::runOnMainThread([this] { record(1); });
  std::thread other([this] { Quarn::runOnMainThread([this] { record(2); }); });
  other.join();
  mLoop.fireDueTimers(0);
  EXPECT_TRUE(calls().empty());  // no loop yet: they wait

  Quarn::setMainThreadLoop(&mLoop);
  std::thread later([this] {
    for (int i = 3; i <= 5; ++i) Quarn::runOnMainThread([this, i] { record(i); });
  });
  later.join();
  ASSERT_TRUE(spin([&] { return calls().size() == 5; }));
  EXPECT_EQ(calls(), (std::vector<int>{1, 2, 3, 4, 5}));
  for (std::thread::id id : mThreads) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST_F(MainThreadTest, WaitingRunsInlineOnTheMainThreadAndBlocksElsewhere) {
  // No loop: nothing runs, nothing waits.
  bool ran = false;
  Quarn::runOnMainThreadAndWait([&] { ran = true; });
  EXPECT_FALSE(ran);

  Quarn::setMainThreadLoop(&mLoop);
  Quarn::runOnMainThreadAndWait([this] { record(1); });
  EXPECT_EQ(calls(), (std::vector<int>{1}));  // inline, no turn of the loop

  std::atomic<bool> returned{false};
  std::thread other([&] {
    Quarn::runOnMainThreadAndWait([this] { record(2); });
    returned = true;
  });
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(returned.load());  // still waiting for the loop
  ASSERT_TRUE(spin([&] { return returned.load(); }));
  other.join();
  EXPECT_EQ(calls(), (std::vector<int>{1, 2}));
  EXPECT_EQ(mThreads[1], std::this_thread::get_id());
}

TEST_F(MainThreadTest, OrHereRunsOnTheCallingThreadOnlyWhenNoLoopRuns) {
  std::thread before([this] { Quarn::runOnMainThreadOrHere([this] { record(1); }); });
  const std::thread::id beforeId = before.get_id();
  before.join();
  ASSERT_EQ(calls(), (std::vector<int>{1}));  // no loop: at once, on its own thread
  EXPECT_EQ(mThreads[0], beforeId);

  Quarn::setMainThreadLoop(&mLoop);
  std::atomic<bool> returned{false};
  std::thread other([&] {
    Quarn::runOnMainThreadOrHere([this] { record(2); });
    returned = true;
  });
  ASSERT_TRUE(spin([&] { return returned.load(); }));
  other.join();
  EXPECT_EQ(calls(), (std::vector<int>{1, 2}));
  EXPECT_EQ(mThreads[1], std::this_thread::get_id());
}

TEST_F(MainThreadTest, EndOfTheLoopReleasesWaitersWithoutRunningTheirCalls) {
  Quarn::setMainThreadLoop(&mLoop);
  mLoop.fireDueTimers(0);  // whatever other tests left queued
  std::atomic<bool> returned{false};
  std::thread other([&] {
    Quarn::runOnMainThreadAndWait([this] { record(1); });
    returned = true;
  });
  // Wait until the call is queued on the loop, then end the loop unturned.
  const auto end = std::chrono::steady_clock::now() + 5s;
  while (mLoop.timerCount() == 0 && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(1ms);
  ASSERT_EQ(mLoop.timerCount(), 1u);
  Quarn::setMainThreadLoop(nullptr);
  other.join();
  EXPECT_TRUE(returned.load());
  // A later turn of the loop does not run the abandoned call.
  mLoop.fireDueTimers(0);
  EXPECT_TRUE(calls().empty());
}

}  // namespace
