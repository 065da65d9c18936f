// The main-thread command queue, its timer and the run loop's timers, driven
// by the test's own run loop on the test thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/functor.h"
#include "platform/shell/mainqueue.h"

namespace {

using namespace std::chrono_literals;

// Records the calls made on it, with the thread that made them.
struct Recorder {
  std::mutex lock;
  std::vector<intptr_t> calls;
  std::vector<std::thread::id> threads;
  Quarn::CommandQueue_MainThread* requeueOn = nullptr;

  bool record(void* arg) {
    std::lock_guard<std::mutex> guard(lock);
    calls.push_back(reinterpret_cast<intptr_t>(arg));
    threads.push_back(std::this_thread::get_id());
    return true;
  }
  // Appends another entry (argument + 100) while the queue runs.
  bool recordAndAppend(void* arg) {
    record(arg);
    if (requeueOn && reinterpret_cast<intptr_t>(arg) < 100) {
      requeueOn->post(this, &Recorder::record,
                      reinterpret_cast<void*>(reinterpret_cast<intptr_t>(arg) + 100));
    }
    return true;
  }
  std::vector<intptr_t> snapshot() {
    std::lock_guard<std::mutex> guard(lock);
    return calls;
  }
};

void* arg(intptr_t v) {
  return reinterpret_cast<void*>(v);
}

// Installs a run loop as the main one for the test and restores the old.
class MainLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mSavedNS = Quarn::gRunLoopNS.exchange(&mLoop);
    mSavedCF = Quarn::gRunLoopCF.exchange(&mLoop);
  }
  void TearDown() override {
    Quarn::gRunLoopNS.store(mSavedNS);
    Quarn::gRunLoopCF.store(mSavedCF);
  }
  // Runs the loop's timers on this thread until done() or the time is up.
  template <class Done>
  bool spin(Done done, std::chrono::milliseconds limit) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      mLoop.fireDueTimers(5);
      std::this_thread::sleep_for(1ms);
    }
    return true;
  }

  Quarn::RunLoop mLoop;
  Quarn::RunLoop* mSavedNS = nullptr;
  Quarn::RunLoop* mSavedCF = nullptr;
};

TEST(FunctorTest, CallsTheBoundMemberWithItsArgument) {
  struct Target {
    int seen = 0;
    bool take(void* p) {
      seen = *static_cast<int*>(p);
      return seen > 3;
    }
    int count(int n) { return n * 2; }
  } target;
  int value = 5;
  Quarn::Functor1<void*> f = Quarn::makeFunctor1<void*>(&target, &Target::take);
  EXPECT_TRUE(static_cast<bool>(f));
  EXPECT_TRUE(f(&value));
  EXPECT_EQ(target.seen, 5);
  value = 1;
  Quarn::Functor1<void*> copy = f;
  EXPECT_FALSE(copy(&value));
  EXPECT_EQ(target.seen, 1);
  // The translator can be called directly, and other signatures bind too.
  auto g = Quarn::makeFunctor1<int, int>(&target, &Target::count);
  EXPECT_EQ(g(21), 42);
  Quarn::Functor1<void*> empty;
  EXPECT_FALSE(static_cast<bool>(empty));
  EXPECT_FALSE(empty(&value));
}

TEST(CommandQueueTest, PlainQueueCannotRunItself) {
  Quarn::CommandQueue plain;
  EXPECT_TRUE(plain.isEmpty());
  EXPECT_FALSE(plain.run());
}

TEST(CommandQueueTest, LockableQueueRunsInOrderAndDropsLeftoversOnDestruction) {
  Recorder rec;
  {
    Quarn::CommandQueue_Lockable q;
    EXPECT_FALSE(q.run());
    for (intptr_t i = 1; i <= 3; ++i) {
      q.lock();
      q.appendLocked({Quarn::makeFunctor1<void*>(&rec, &Recorder::record), arg(i)});
      q.unlock();
    }
    EXPECT_FALSE(q.isEmpty());
    EXPECT_TRUE(q.run());
    EXPECT_TRUE(q.isEmpty());
    EXPECT_EQ(rec.snapshot(), (std::vector<intptr_t>{1, 2, 3}));
    q.lock();
    q.appendLocked({Quarn::makeFunctor1<void*>(&rec, &Recorder::record), arg(9)});
    q.unlock();
  }
  // Destroyed with one entry queued: it never ran.
  EXPECT_EQ(rec.snapshot(), (std::vector<intptr_t>{1, 2, 3}));
}

TEST_F(MainLoopTest, FirstActivationInstallsTheTimerEvenWhenOff) {
  Quarn::CommandQueue_MainThread q;
  EXPECT_FALSE(q.hasTimer());
  EXPECT_EQ(q.interval(), 2.0f);
  q.setActive(false);
  EXPECT_TRUE(q.hasTimer());
  EXPECT_FALSE(q.active());
  EXPECT_EQ(mLoop.timerCount(), 1u);
  q.setActive(true);
  EXPECT_TRUE(q.active());
  EXPECT_EQ(mLoop.timerCount(), 1u);  // still one timer
}

TEST(MainQueueWithoutLoopTest, ActivationBeforeLaunchInstallsNoTimer) {
  Quarn::RunLoop* saved = Quarn::gRunLoopCF.exchange(nullptr);
  Quarn::CommandQueue_MainThread q;
  q.setActive(true);
  EXPECT_FALSE(q.hasTimer());
  Quarn::RunLoop loop;
  Quarn::gRunLoopCF.store(&loop);
  q.setActive(true);
  EXPECT_TRUE(q.hasTimer());
  Quarn::gRunLoopCF.store(saved);
}

TEST_F(MainLoopTest, DeferredCallsRunOnTheLoopThreadInOrderAfterTheInterval) {
  struct CountingQueue : Quarn::CommandQueue_MainThread {
    std::atomic<int> idles{0};
    void idle() override { idles.fetch_add(1); }
  } q;
  Recorder rec;
  rec.requeueOn = &q;

  auto start = std::chrono::steady_clock::now();
  // Two posters on other threads; each posts its entries in order.
  std::thread a([&] {
    for (intptr_t i = 1; i <= 3; ++i) q.post(&rec, &Recorder::recordAndAppend, arg(i));
  });
  std::thread b([&] {
    for (intptr_t i = 11; i <= 13; ++i) q.post(&rec, &Recorder::record, arg(i));
  });
  a.join();
  b.join();

  ASSERT_TRUE(spin([&] { return rec.snapshot().size() >= 9; }, 6000ms));
  auto waited = std::chrono::steady_clock::now() - start;
  // The timer first fires two seconds after the first activation.
  EXPECT_GE(waited, 1900ms);
  // All in one tick, including the entries appended while it ran.
  EXPECT_EQ(q.idles.load(), 1);
  std::vector<intptr_t> calls = rec.snapshot();
  auto pos = [&](intptr_t v) { return std::find(calls.begin(), calls.end(), v) - calls.begin(); };
  EXPECT_LT(pos(1), pos(2));
  EXPECT_LT(pos(2), pos(3));
  EXPECT_LT(pos(11), pos(12));
  EXPECT_LT(pos(12), pos(13));
  // An appended entry runs after everything that was queued before it.
  EXPECT_GT(pos(101), pos(13));
  EXPECT_GT(pos(101), pos(3));
  for (std::thread::id id : rec.threads) EXPECT_EQ(id, std::this_thread::get_id());

  // The timer keeps looking every two seconds, queued or not.
  ASSERT_TRUE(spin([&] { return q.idles.load() >= 2; }, 3000ms));
  EXPECT_EQ(rec.snapshot().size(), 9u);
}

TEST_F(MainLoopTest, TimersFireInTheirModesAndStopWhenInvalidated) {
  std::atomic<int> defaultOnly{0}, common{0}, once{0};
  auto t1 = mLoop.addTimer(0.0, 0.01, true, Quarn::RunLoop::kDefaultMode,
                           [&](Quarn::RunLoopTimer*) { ++defaultOnly; });
  auto t2 = mLoop.addTimer(0.0, 0.01, true, Quarn::RunLoop::kCommonModes,
                           [&](Quarn::RunLoopTimer*) { ++common; });
  mLoop.addTimer(0.0, 0.0, false, Quarn::RunLoop::kCommonModes,
                 [&](Quarn::RunLoopTimer*) { ++once; });
  ASSERT_TRUE(spin([&] { return common.load() >= 3; }, 2000ms));
  EXPECT_GE(defaultOnly.load(), 1);
  EXPECT_EQ(once.load(), 1);

  // In the modal-panel mode only the common-modes timer fires.
  mLoop.setMode(Quarn::RunLoop::kModalPanelMode);
  int before = defaultOnly.load();
  int commonBefore = common.load();
  ASSERT_TRUE(spin([&] { return common.load() >= commonBefore + 3; }, 2000ms));
  EXPECT_EQ(defaultOnly.load(), before);
  mLoop.setMode(Quarn::RunLoop::kDefaultMode);

  t2->invalidate();
  EXPECT_FALSE(t2->isValid());
  commonBefore = common.load();
  ASSERT_TRUE(spin([&] { return defaultOnly.load() >= before + 3; }, 2000ms));
  EXPECT_EQ(common.load(), commonBefore);
  EXPECT_EQ(once.load(), 1);
  t1->invalidate();
  EXPECT_EQ(mLoop.timerCount(), 0u);
}

TEST_F(MainLoopTest, EasyTimerFiresAtOnceRepeatsAndEnds) {
  std::atomic<int> fired{0};
  int info = 7;
  std::atomic<void*> seenInfo{nullptr};
  {
    Quarn::EasyTimer timer;
    timer.startWithInterval_target_selector_userInfo_repeats_(
        0.02,
        [&](void* userInfo) {
          seenInfo = userInfo;
          ++fired;
        },
        &info, true);
    mLoop.fireDueTimers(0);
    EXPECT_EQ(fired.load(), 1);  // first firing at once
    EXPECT_EQ(seenInfo.load(), &info);
    ASSERT_TRUE(spin([&] { return fired.load() >= 3; }, 2000ms));

    // Restarting replaces the timer.
    timer.startWithInterval_target_selector_userInfo_repeats_(
        10.0, [&](void*) { ++fired; }, nullptr, false);
    EXPECT_EQ(mLoop.timerCount(), 1u);
    timer.end();
    EXPECT_EQ(mLoop.timerCount(), 0u);
    EXPECT_NE(timer.timer(), nullptr);  // keeps its reference
  }
  EXPECT_EQ(mLoop.timerCount(), 0u);
}

TEST_F(MainLoopTest, QueueDestroyedBeforeItsLoopTakesItsTimerOff) {
  {
    Quarn::CommandQueue_MainThread q;
    q.setActive(true);
    EXPECT_EQ(mLoop.timerCount(), 1u);
  }
  EXPECT_EQ(mLoop.timerCount(), 0u);
}

}  // namespace
