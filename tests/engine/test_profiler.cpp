// The profiler on a scripted clock: nesting and children time, the warning
// of a section left open, the switch, its log; the overlay's frame rate.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/profiler.h"
#include "platform/base/logging.h"
#include "platform/settings/prefs.h"
#include "settings_env.h"

namespace {

using Windows::enFrameRate;
using Windows::enProfiler;

// The profiler's clock is a plain function pointer and cannot carry state, so the time it returns
// lives in a global that the tests set, in seconds.
float gNow = 0.0f;
float scripted() {
  return gNow;
}

class Profiling : public testenv::SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    // The clock is replaced before the profiler is made, so that its whole life runs on scripted
    // time.
    enProfiler::Clock = &scripted;
    gNow = 0.0f;
    profiler = new enProfiler;
    profiler->mEnabled = 1;
  }
  void TearDown() override {
    delete profiler;
    // The clock is static and outlives the fixture; left in place, it would give later users of
    // the profiler the frozen gNow.
    enProfiler::Clock = saved;
    SettingsTest::TearDown();
  }
  // FindPoint adds a name it does not know and returns -1 when the table is full. Use this for
  // sections that exist, and check mCount before calling it where the count matters.
  const Windows::enProfilerSection& section(const char* name) {
    return profiler->mSections[profiler->FindPoint(name)];
  }
  std::string line(const char* name) {
    char out[256];
    enProfiler::formatLine(section(name), out, sizeof out);
    return out;
  }

  // Initialised when the fixture is constructed, before SetUp replaces the clock, so it holds the
  // real one.
  float (*saved)() = enProfiler::Clock;
  enProfiler* profiler = nullptr;
};

// Outer runs from 1.0 to 3.0 and inner from 1.5 to 1.75. Outer's current time of 2.0 includes the
// 0.25 spent in inner, which is also added to its children.
TEST_F(Profiling, InnerSectionTimeGoesToTheOuterOnesChildren) {
  gNow = 1.0f;
  enProfiler::Start("outer");
  gNow = 1.5f;
  enProfiler::Start("inner");
  gNow = 1.75f;
  enProfiler::End("inner");
  gNow = 3.0f;
  enProfiler::End("outer");
  EXPECT_FLOAT_EQ(section("inner").current, 0.25f);
  EXPECT_FLOAT_EQ(section("inner").children, 0.0f);
  EXPECT_FLOAT_EQ(section("outer").current, 2.0f);
  EXPECT_FLOAT_EQ(section("outer").children, 0.25f);
  // A second, shorter round: longest, shortest, total and ends.
  enProfiler::Start("inner");
  // This round lasts 3.125 - 3.0 = 0.125, giving a new minimum and a total of 0.25 + 0.125 =
  // 0.375, while the maximum stays.
  gNow = 3.125f;
  enProfiler::End("inner");
  const auto& inner = section("inner");
  EXPECT_FLOAT_EQ(inner.maximum, 0.25f);
  EXPECT_FLOAT_EQ(inner.minimum, 0.125f);
  EXPECT_FLOAT_EQ(inner.total, 0.375f);
  EXPECT_EQ(inner.ends, 2u);
  EXPECT_FLOAT_EQ(section("outer").children, 0.25f) << "outer was closed";
  EXPECT_EQ(profiler->mCount, 2);
}

TEST_F(Profiling, SectionLeftOpenWarnsOnce) {
  enProfiler::Start("twice");
  enProfiler::Start("twice");
  gNow = 0.5f;
  // Two starts and one end leave the section open once, which is what the warning reports. Drawing
  // the statistics sets the open count back to 0, so the second line has no warning.
  enProfiler::End("twice");
  EXPECT_EQ(line("twice"), "0.500(max); 0.500(curr) - twice warning");
  enProfiler::DrawStaticstics(10, 270);
  EXPECT_EQ(section("twice").open, 0);
  EXPECT_EQ(line("twice"), "0.500(max); 0.500(curr) - twice");
}

TEST_F(Profiling, DisabledMakesNoSectionsAndKeepsOld) {
  enProfiler::Start("kept");
  enProfiler::End("kept");
  profiler->mEnabled = 0;
  enProfiler::Start("new");
  enProfiler::End("new");
  // An end that comes while the profiler is off must not count, even for a section it already
  // knows.
  enProfiler::End("kept");
  EXPECT_EQ(profiler->mCount, 1);
  EXPECT_EQ(section("kept").ends, 1u);
}

TEST_F(Profiling, TableFullRefusesTheHundredAndFirst) {
  // Each new name takes the next free index, up to the table's size.
  for (int i = 0; i < Windows::kProfilerSections; ++i) {
    std::string name = "s";
    name += std::to_string(i);
    ASSERT_EQ(profiler->FindPoint(name.c_str()), i);
  }
  EXPECT_EQ(profiler->FindPoint("one more"), -1);
  // With no index to be had, Start and End must leave the table as it is.
  enProfiler::Start("one more");
  enProfiler::End("one more");
  EXPECT_EQ(profiler->mCount, Windows::kProfilerSections);
}

TEST_F(Profiling, DestructionLogsEverySectionAndClearsProfiler) {
  enProfiler::Start("load");
  gNow = 2.0f;
  enProfiler::End("load");
  // The level is set before the logger is reset, so that the destructor's lines are written under
  // it.
  Quarn::Prefs::instance()->set("logging", "game", "2");
  Windows::XSmartLog::logger().reset();
  testenv::takeLines();
  delete profiler;
  // Keeps TearDown from deleting the profiler a second time.
  profiler = nullptr;
  EXPECT_EQ(enProfiler::Profiler, nullptr);
  const std::vector<std::string> lines = testenv::takeLines();
  // One round of 2 seconds makes longest, shortest and average equal; with no inner section the
  // children's time is 0.
  const std::vector<std::string> wanted = {"load", "Maximum time:2.00", "Minimum time:2.00",
                                           "Average time:2.00", "Average childrens time:0.00"};
  for (const std::string& w : wanted) {
    bool found = false;
    for (const std::string& l : lines) found |= l.find(w) != std::string::npos;
    EXPECT_TRUE(found) << w;
  }
}

TEST(FrameRate, WholeFramesPerSecond) {
  struct Case {
    const char* what;
    std::vector<unsigned long> frames;  // times in ms
    int rate;
  };
  std::vector<unsigned long> sixty;
  // Whole milliseconds from 0 to 1000: 61 times, but 60 intervals.
  for (int i = 0; i <= 60; ++i) sixty.push_back(static_cast<unsigned long>(i * 1000 / 60));
  const Case cases[] = {
      {.what = "sixty frames in a second", .frames = sixty, .rate = 60},
      {.what = "one slow frame", .frames = {0, 1500}, .rate = 0},
      {.what = "before a second", .frames = {0, 10, 999}, .rate = 0},
      {.what = "two frames in two seconds", .frames = {0, 500, 2000}, .rate = 1},
  };
  for (const Case& c : cases) {
    enFrameRate r;
    // The period starts at the first frame, which therefore does not add to the rate. One further
    // frame in 1.5 seconds rounds down to 0, two in 2 seconds give 1, and short of a full second
    // the rate stays 0.
    r.btime = c.frames.front();
    int rate = 0;
    for (unsigned long t : c.frames) rate = r.frame(t);
    EXPECT_EQ(rate, c.rate) << c.what;
  }
}

}  // namespace
