// The engine clock on a fake counter: commands, stopping and frame smoothing.
#include <gtest/gtest.h>

#include "engine/base/timer.h"

namespace {

using Windows::enTimer;

int64_t gTicks = 0;
constexpr int64_t kFrequency = 1000;

Windows::BOOL fakeFrequency(Windows::LARGE_INTEGER* f) {
  f->QuadPart = kFrequency;
  return 1;
}
Windows::BOOL fakeCounter(Windows::LARGE_INTEGER* c) {
  c->QuadPart = gTicks;
  return 1;
}
Windows::DWORD fakeMilliseconds() {
  return static_cast<Windows::DWORD>(gTicks);
}

const Windows::enTimerClockSource kFake{fakeFrequency, fakeCounter, fakeMilliseconds};

// The clock on the fake counter, reset at the given tick; useCounter 0 runs
// the millisecond clock (the fake counts 1 ms per tick).
void startFakeClock(int64_t ticks, int useCounter) {
  enTimer::resetStatics();
  enTimer::setClockSource(&kFake);
  gTicks = ticks;
  enTimer::Initialize(1);
  if (!useCounter) enTimer::m_bUsingQPF = 0;
  enTimer::TimerCommand(Windows::TIMER_RESET);
}

void stopFakeClock() {
  enTimer::setClockSource(nullptr);
  enTimer::resetStatics();
}

class TimerTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override { startFakeClock(5000, GetParam()); }
  void TearDown() override { stopFakeClock(); }
  static float cmd(int c) {
    return enTimer::TimerCommand(static_cast<Windows::EN_TIMER_COMMAND>(c));
  }
};

TEST_P(TimerTest, StopWaitStartContinuesWhereItStopped) {
  gTicks += 1500;
  EXPECT_FLOAT_EQ(cmd(5), 1.5f);
  cmd(6);
  cmd(2);
  gTicks += 2000;
  EXPECT_FLOAT_EQ(cmd(5), 1.5f);
  EXPECT_FLOAT_EQ(cmd(6), 0.0f);  // the stopped interval does not count
  EXPECT_FLOAT_EQ(cmd(4), 8.5f);  // absolute time reads the counter
  cmd(1);
  EXPECT_FLOAT_EQ(cmd(5), 1.5f);
  gTicks += 250;
  EXPECT_FLOAT_EQ(cmd(5), 1.75f);
  EXPECT_FLOAT_EQ(cmd(6), 0.25f);
}

TEST_P(TimerTest, AdvanceWhileRunningFreezesAtOneTenth) {
  gTicks += 1000;
  cmd(3);
  // The stop time was 0 and is now one tenth of a second: queries read it.
  EXPECT_FLOAT_EQ(cmd(5), 0.1f - 5.0f);
  gTicks += 1000;
  EXPECT_FLOAT_EQ(cmd(5), 0.1f - 5.0f);
  EXPECT_FLOAT_EQ(cmd(4), 7.0f);
}

TEST_P(TimerTest, AdvanceWhileStoppedSteps) {
  cmd(2);
  cmd(3);
  cmd(3);
  EXPECT_NEAR(cmd(5), 0.2f, 1e-6);
}

TEST_P(TimerTest, UnknownCommandChangesNothing) {
  gTicks += 700;
  EXPECT_FLOAT_EQ(cmd(7), -1.0f);
  EXPECT_FLOAT_EQ(cmd(-1), -1.0f);
  EXPECT_FLOAT_EQ(cmd(6), 0.7f);
}

INSTANTIATE_TEST_SUITE_P(Clocks, TimerTest, ::testing::Values(1, 0));

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override { startFakeClock(0, 1); }
  void TearDown() override { stopFakeClock(); }
  enTimer timer;
};

TEST_F(FrameTest, EqualStepsAverageToTheStepOverFifteenEntries) {
  for (int i = 0; i < 20; ++i) {
    gTicks += 40;
    timer.inBeginFrame();
  }
  EXPECT_EQ(timer.mHistory.size(), 15u);
  EXPECT_FLOAT_EQ(enTimer::m_lastFrameDelta, 0.04f);
  EXPECT_FLOAT_EQ(enTimer::m_lastFrameTime, 0.8f);
}

TEST_F(FrameTest, ZeroStepGivesTheMinimum) {
  timer.inBeginFrame();
  timer.inBeginFrame();
  EXPECT_FLOAT_EQ(enTimer::m_lastFrameDelta, 0.001f);
}

TEST_F(FrameTest, ResetHistoryKeepsTheMiddleStep) {
  const int steps[] = {10, 20, 30, 40, 50};  // newest first after the loop: 50 40 30 20 10
  for (int s : steps) {
    gTicks += s;
    timer.inBeginFrame();
  }
  timer.resetHistory();
  gTicks += 900;  // the long loading frame does not enter
  timer.inBeginFrame();
  ASSERT_EQ(timer.mHistory.size(), 1u);
  EXPECT_FLOAT_EQ(timer.mHistory.front(), 0.03f);
  EXPECT_FLOAT_EQ(enTimer::m_lastFrameDelta, 0.03f);
  EXPECT_EQ(timer.mResetHistory, 0);
}

TEST_F(FrameTest, ResetOnTheFirstFrameKeepsAPositiveStep) {
  timer.resetHistory();
  gTicks += 500;
  timer.inBeginFrame();
  EXPECT_TRUE(timer.mHistory.empty());
  EXPECT_GT(enTimer::m_lastFrameDelta, 0.0f);
  EXPECT_FLOAT_EQ(enTimer::m_lastFrameTime, 0.5f);
}

}  // namespace
