// Context pairs: key order, skipped switches and the version number.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/window/ourcontext.h"

namespace {

using Quarn::OurContext;

std::vector<std::string> gCalls;
void* gCurrentCocoa = nullptr;
void* gCurrentCore = nullptr;
const char* gVersion = nullptr;

// The entries are positional, so their order must match the fields of ContextPlatform. The lambdas
// capture nothing and work on the globals above.
const Quarn::ContextPlatform kFake{
    [](void* c) {
      gCalls.push_back("make");
      gCurrentCocoa = c;
    },
    [] {
      gCalls.push_back("clear");
      gCurrentCocoa = nullptr;
    },
    [] { return gCurrentCocoa; },
    [](void* c) {
      gCalls.push_back(c ? "core" : "core-null");
      gCurrentCore = c;
    },
    [] { return gCurrentCore; },
    [] { return gVersion; },
};

class OurContextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Quarn::setContextPlatform(&kFake);
    gCalls.clear();
    gCurrentCocoa = gCurrentCore = nullptr;
    OurContext::gCur = OurContext{};
    Quarn::gStageContext = OurContext{};
  }
  void TearDown() override {
    Quarn::setContextPlatform(nullptr);
    OurContext::gCur = OurContext{};
    Quarn::gStageContext = OurContext{};
    Quarn::openGLVersion = 0;
  }
};

OurContext cocoa(uintptr_t h) {
  OurContext c;
  c.SetCocoa(reinterpret_cast<void*>(h));
  return c;
}
OurContext core(uintptr_t h) {
  OurContext c;
  c.SetCore(reinterpret_cast<void*>(h));
  return c;
}

TEST_F(OurContextTest, KeyOrder) {
  EXPECT_TRUE(cocoa(1) < cocoa(2));
  EXPECT_FALSE(cocoa(2) < cocoa(1));
  EXPECT_TRUE(core(1) < core(2));
  // The numbers do not decide between the two kinds of handle: 9 against 1 still puts the core
  // pair first.
  EXPECT_TRUE(core(9) < cocoa(1));
  EXPECT_FALSE(cocoa(1) < core(9));
  EXPECT_FALSE(OurContext{} < OurContext{});
  EXPECT_TRUE(OurContext{} == OurContext{});
  // The null pair against a core pair: the null pair has no window-system
  // handle, so it is less.
  EXPECT_TRUE(OurContext{} < core(1));
  EXPECT_FALSE(OurContext{} < cocoa(1));
}

TEST_F(OurContextTest, SavedContextSkipsTheSwitchToTheCurrentPair) {
  cocoa(5).use_();
  ASSERT_EQ(gCalls, std::vector<std::string>{"make"});
  gCalls.clear();
  OurContext saved = Quarn::GetCurrentContext();
  EXPECT_EQ(saved, cocoa(5));
  // The saved pair is already current, so no platform call is made.
  Quarn::UseSavedContext(saved);
  EXPECT_TRUE(gCalls.empty());

  // The null pair is not current, so this switch runs: one handle is cleared, then the other is
  // set to null.
  Quarn::UseSavedContext(OurContext{});
  EXPECT_EQ(gCalls, (std::vector<std::string>{"clear", "core-null"}));
  EXPECT_EQ(OurContext::gCur, OurContext{});
}

TEST_F(OurContextTest, UseSwitchesEvenWhenCurrent) {
  cocoa(5).use_();
  cocoa(5).use_();
  EXPECT_EQ(gCalls.size(), 2u);
  core(7).use_();
  EXPECT_EQ(gCalls.back(), "core");
  EXPECT_EQ(gCurrentCore, reinterpret_cast<void*>(7));
}

TEST_F(OurContextTest, CurrentContextFromTheOutsideIsReported) {
  cocoa(5).use_();
  gCurrentCocoa = reinterpret_cast<void*>(6);  // switched behind our back
  // The pair last set through use_() holds 5, so the 6 can only come from asking the platform.
  EXPECT_EQ(Quarn::GetCurrentContext().cocoa, reinterpret_cast<void*>(6));
}

TEST_F(OurContextTest, StageContextIsMadeCurrentAndReadsTheVersion) {
  gVersion = "4.5 (Compatibility Profile) Mesa 22.3.6";
  Quarn::SetStageContext(cocoa(3));
  EXPECT_EQ(Quarn::GetStageContext(), cocoa(3));
  EXPECT_EQ(gCurrentCocoa, reinterpret_cast<void*>(3));
  // Making the stage pair current also reads the version text set above, of which only the leading
  // 4.5 counts.
  EXPECT_FLOAT_EQ(Quarn::openGLVersion, 4.5f);
  gCalls.clear();
  Quarn::UseStageContext();
  EXPECT_TRUE(gCalls.empty());
}

TEST(GLVersionNumber, ReadsTheLeadingNumber) {
  struct Case {
    const char* text;
    float version;
  };
  // "1.4.2" stops at the second dot, and "1.46" is rounded to one decimal, giving 1.5. A text that
  // does not start with a number gives 0, even if one follows, as in "OpenGL ES 3.2".
  const Case cases[] = {
      {.text = "4.5 (Compatibility Profile) Mesa 22.3.6", .version = 4.5f},
      {.text = "1.4.2 APPLE", .version = 1.4f},
      {.text = "2.0 NVIDIA-1.4.16", .version = 2.0f},
      {.text = "1.46", .version = 1.5f},
      {.text = "", .version = 0.0f},
      {.text = "OpenGL ES 3.2", .version = 0.0f},
      {.text = nullptr, .version = 0.0f},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(Quarn::parseGLVersionNumber(c.text), c.version) << (c.text ? c.text : "null");
  }
}

}  // namespace
