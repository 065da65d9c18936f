// The main loop: nested levels and their break flags, quitting (also from
// another thread), pausing, minimised and inactive passes, the failure
// limit, and the window-message handler.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <random>
#include <stdexcept>
#include <thread>

#include "engine/base/timer.h"
#include "engine/sound/soundcontext.h"
#include "engine_settings_env.h"

namespace {

using Windows::enEngine;

// Records the waits instead of performing them, so the tests run at full speed and can check the
// exact times. The two kinds are kept in separate lists because the loop uses them for different
// passes.
class TestEngine : public enEngine {
 public:
  void osSleep(Windows::DWORD ms) override { slept.push_back(static_cast<long>(ms)); }
  void osGiveTime(long ms) override { given.push_back(ms); }
  std::vector<long> slept, given;
};

class LoopToolkit : public Windows::enToolkitHooks {
 public:
  void RunGUI() override {
    // Counted before the callback runs, so a pass whose callback throws still counts.
    ++guiPasses;
    if (onGUI) onGUI();
  }
  void RunIdle() override { ++idlePasses; }
  int guiPasses = 0, idlePasses = 0;
  // The script of a test, run inside each GUI pass. It may call MainLoop or BreakLoop itself,
  // which is how nested levels are produced. Empty means the pass just counts.
  std::function<void()> onGUI;
};

class LoopTest : public testenv::SettingsTest {
 protected:
  void SetUp() override {
    testenv::SettingsTest::SetUp();
    Windows::startupWindowMessages();
    // A close message left in the queue by an earlier test would end the first loop at once. The
    // queue has to be started before it can be drained.
    drainQueue();
    useToolkit(&mToolkit);
    // Without this the loop would treat the application as inactive and sleep 100 ms in each pass.
    mEngine.mActive = 1;
  }
  void TearDown() override {
    drainQueue();
    testenv::SettingsTest::TearDown();
  }
  static void drainQueue() {
    Windows::MSG m;
    while (Windows::PeekMessageA(&m, nullptr, 0, 0, Windows::PM_REMOVE)) {
    }
  }

  // Installs a toolkit until the test ends.
  void useToolkit(Windows::enToolkitHooks* toolkit) {
    // emplace destroys the hooks installed before and then builds the new ones, so a second call
    // replaces the toolkit instead of nesting.
    mHooks.emplace(Windows::EngineHooks{.toolkit = Quarn::hookTo(toolkit)});
  }

  TestEngine mEngine;
  LoopToolkit mToolkit;
  // Declared last and so destroyed first, which removes the hooks while the toolkit they point to
  // is still alive.
  std::optional<Windows::ScopedEngineHooks> mHooks;
};

TEST_F(LoopTest, NestedLoopEndsOnlyTheInnermostLevel) {
  std::vector<std::string> trace;
  int inner = 0;
  mToolkit.onGUI = [&] {
    // Read on entry, because mLoops changes while a nested loop runs inside this callback.
    const int depth = mEngine.mLoops;
    trace.push_back("pass " + std::to_string(depth));
    if (depth == 1 && trace.size() == 1) {
      mEngine.MainLoop();  // a modal window
      trace.push_back("back");
    } else if (depth == 2 && ++inner == 3) {
      // Ends level 2 alone. The trace then has five entries with "back", two more passes at level
      // 1 make seven, and the last branch ends the outer loop.
      mEngine.BreakLoop();
    } else if (depth == 1 && trace.size() == 7) {
      mEngine.BreakLoop();
    }
  };
  EXPECT_EQ(mEngine.MainLoop(), 0);
  EXPECT_EQ(trace, (std::vector<std::string>{"pass 1", "pass 2", "pass 2", "pass 2", "back",
                                             "pass 1", "pass 1"}));
  EXPECT_EQ(mEngine.mLoops, 0);
  EXPECT_TRUE(mEngine.mLoopStack.empty());
}

TEST_F(LoopTest, QuitMessageEndsEveryLevelForGood) {
  int passes = 0;
  mToolkit.onGUI = [&] {
    ++passes;
    // Pass 1 opens level 2, passes 2 and 3 run there, and the third posts the close message. Level
    // 1 gets no further pass, so the count stays at 3.
    if (mEngine.mLoops == 1) mEngine.MainLoop();
    if (mEngine.mLoops == 2 && passes == 3)
      Windows::addWindowMessage(nullptr, Windows::WM_CLOSE, 0, 0);
  };
  mEngine.MainLoop();
  EXPECT_EQ(passes, 3);
  EXPECT_EQ(mEngine.mCloseRequested, 1);
  EXPECT_EQ(mEngine.mQuit, 1);
  mEngine.MainLoop();  // no pass any more
  EXPECT_EQ(passes, 3);
  mEngine.quitRequested();  // changes nothing
  EXPECT_EQ(mEngine.mQuit, 1);
}

TEST_F(LoopTest, QuitFromAnotherThreadAtRandomPoints) {
  // A fixed seed repeats the same numbers, but the moment at which the other thread interrupts
  // still varies from run to run.
  std::mt19937 random(3);
  for (int round = 0; round < 20; ++round) {
    TestEngine engine;
    engine.mActive = 1;
    std::atomic<bool> started{false};
    mToolkit.onGUI = [&] {
      started = true;
      if (engine.mLoops < 3 && random() % 4 == 0) engine.MainLoop();
      // Level 1 is not broken here, so MainLoop can return to the test just through the quit
      // request.
      if (engine.mLoops > 1 && random() % 5 == 0) engine.BreakLoop();
    };
    // Drawn before the thread starts, so the generator is used by the test's thread alone and
    // needs no lock.
    const auto delay = std::chrono::microseconds(random() % 2000);
    // Waits for the first pass, so that the request meets a running loop, possibly several levels
    // deep.
    std::thread quitter([&] {
      while (!started) std::this_thread::yield();
      std::this_thread::sleep_for(delay);
      Windows::engine_quitRequested();
    });
    engine.MainLoop();
    quitter.join();
    EXPECT_EQ(engine.mQuit, 1);
    EXPECT_EQ(engine.mCloseRequested, 1);
    EXPECT_TRUE(engine.mLoopStack.empty());
  }
  // The callback refers to locals of the finished rounds and must not stay installed.
  mToolkit.onGUI = nullptr;
}

TEST_F(LoopTest, PauseCounts) {
  // The timer's state is static and shared by all tests, so it is put into a known state first.
  Windows::enTimer::Initialize(1);
  Windows::enTimer::TimerCommand(Windows::TIMER_RESET);
  mEngine.Pause(1);
  mEngine.Pause(1);
  // One resume after two pauses leaves the count at 1, so engine and timer stay stopped until the
  // second resume.
  mEngine.Pause(0);
  EXPECT_EQ(mEngine.isPaused(), 1);
  EXPECT_EQ(Windows::enTimer::m_bTimerStopped, 1);
  mEngine.Pause(0);
  EXPECT_EQ(mEngine.isPaused(), 0);
  EXPECT_EQ(Windows::enTimer::m_bTimerStopped, 0);
}

// Idle work only while minimised (three passes), then a restoring size
// message brings back a normal pass.
class RestoringToolkit : public LoopToolkit {
 public:
  void RunIdle() override {
    LoopToolkit::RunIdle();
    // Posted from within the third idle pass, so the loop handles it at a later step and then runs
    // its first GUI pass, which ends the loop.
    if (idlePasses == 3) Windows::addWindowMessage(nullptr, Windows::WM_SIZE, 0, 0);
  }
  void RunGUI() override {
    LoopToolkit::RunGUI();
    engine->BreakLoop();
  }
  // Must be set before the loop runs, since RunGUI uses it unchecked.
  enEngine* engine = nullptr;
};

TEST_F(LoopTest, MinimisedAndInactivePasses) {
  RestoringToolkit restoring;
  restoring.engine = &mEngine;
  useToolkit(&restoring);
  mEngine.mParams.CPUSharing = 5;
  // A size message with the value 1 means minimised; the 0 posted by the toolkit restores the
  // window.
  mEngine.MsgProc(nullptr, Windows::WM_SIZE, 1, 0);
  mEngine.MainLoop();
  EXPECT_EQ(restoring.idlePasses, 3);
  EXPECT_EQ(restoring.guiPasses, 1);
  // Each minimised pass gives away 1000 ms, and the normal pass after them gives 0.
  EXPECT_EQ(mEngine.given, (std::vector<long>{1000, 1000, 1000, 0}));
  EXPECT_EQ(mEngine.slept, (std::vector<long>{5}));  // CPUSharing after the normal pass

  // An inactive application sleeps 100 ms and polls nothing, but runs the GUI.
  useToolkit(&mToolkit);
  mEngine.slept.clear();
  mEngine.given.clear();
  mEngine.MsgProc(nullptr, 0x1C, 0, 0);
  mToolkit.onGUI = [&] { mEngine.BreakLoop(); };
  // A negative value turns off the sleep after a pass, so the 100 ms of the inactive state is the
  // single entry expected.
  mEngine.mParams.CPUSharing = -1;
  mEngine.MainLoop();
  EXPECT_EQ(mEngine.slept, (std::vector<long>{100}));
  EXPECT_TRUE(mEngine.given.empty());
  EXPECT_EQ(mToolkit.guiPasses, 1);
}

TEST_F(LoopTest, FortyEightFailuresAreSurvived) {
  int passes = 0;
  mToolkit.onGUI = [&] {
    // The first 48 passes throw and the 49th ends the loop, so the failure count stops one short
    // of the limit.
    if (++passes <= 48) throw std::runtime_error("broken window");
    mEngine.BreakLoop();
  };
  // Discards lines logged earlier, so that the count below covers this loop alone.
  testenv::takeLines();
  mEngine.MainLoop();
  EXPECT_EQ(mEngine.mFailures, 48);
  int logged = 0;
  for (const std::string& l : testenv::takeLines())
    logged += l.find("ERROR: Run GUI failed.") != std::string::npos;
  EXPECT_EQ(logged, 48);
}

TEST_F(LoopTest, FortyNinthFailureEndsTheProcess) {
  // In this style the child process starts the test program afresh and does not merely fork, which
  // matters because this program also runs threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The thrown int shows that failures need not derive from std::exception. If the loop returned
  // in place of ending the process, exit(0) would give code 0 and the test would fail.
  EXPECT_EXIT(
      {
        Quarn::setLogSink(nullptr);
        mToolkit.onGUI = [] { throw 1; };
        mEngine.MainLoop();
        std::exit(0);
      },
      testing::ExitedWithCode(1), "");
}

TEST_F(LoopTest, MessageHandler) {
  struct Case {
    Windows::UINT message;
    Windows::WPARAM wParam;
    Windows::LRESULT result;
  };
  const Case cases[] = {
      {.message = 0x14, .wParam = 0, .result = 1},
      {.message = 0x218, .wParam = 0, .result = 0x424D5144},
      {.message = 0x20, .wParam = 0, .result = 1},
      {.message = Windows::WM_SIZE, .wParam = 2, .result = 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(mEngine.MsgProc(nullptr, c.message, c.wParam, 0), c.result) << c.message;
  // The last case was a size message with the value 2, which must not count as minimised.
  EXPECT_EQ(mEngine.mMinimised, 0);
  Windows::fillMessageString(0x1C, 1, 0);
  EXPECT_STREQ(Windows::WM_MESSAGESTRING, "WM_ACTIVATEAPP 1");
  // The value is reduced to a flag: 1 prints as 1, but 7 prints as 0. A message without a name of
  // its own prints its number in decimal, so 0x201 becomes 513.
  Windows::fillMessageString(0x1C, 7, 0);
  EXPECT_STREQ(Windows::WM_MESSAGESTRING, "WM_ACTIVATEAPP 0");
  Windows::fillMessageString(0x201, 0, 0);
  EXPECT_STREQ(Windows::WM_MESSAGESTRING, "message 513");
}

TEST_F(LoopTest, ActivationSilencesAndRestoresSound) {
  // Stored before the switch, so that reactivation has a setting to return to. The 0.5 comes back
  // as -865, while music, for which this test stores nothing, returns to 0.
  Windows::enVelkorProfile::WriteFloat("Sound", "FXVolume", 0.5f);
  mEngine.MsgProc(nullptr, 0x1C, 0, 0);
  EXPECT_EQ(mEngine.mActive, 0);
  EXPECT_EQ(Windows::soundContext().effectsVolume, -10000);
  EXPECT_EQ(Windows::soundContext().musicVolume, -10000);
  mEngine.MsgProc(nullptr, 0x1C, 1, 0);
  EXPECT_EQ(mEngine.mActive, 1);
  EXPECT_EQ(Windows::soundContext().effectsVolume, -865);
  EXPECT_EQ(Windows::soundContext().musicVolume, 0);
}

}  // namespace
