// Shared set-up of the toolkit tests: a recording graphics double (image
// sizes by name, texts 7 pixels a character, every draw written to a log), a
// settable millisecond clock and application time, and an engine with an
// input object whose keys and mouse buttons the test sets and a sound
// controller whose effect queue records the sounds asked for. The toolkit's
// hooks are installed and an 800 x 600 main window exists.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/base/timer.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/sound/soundcontroller.h"
#include "settings_env.h"
#include "ui/controls/progressbar.h"
#include "ui/core/hooks.h"
#include "ui/core/scrdata.h"
#include "ui/core/uiengine.h"
#include "ui/core/xwin.h"
#include "ui/toolkit.h"

namespace uitest {

using Windows::DWORD;

// What the double drew, one line a call: "sprite <name> <x>,<y>" and
// "text '<text>' <x>,<y> <colour hex>".
inline std::vector<std::string>& drawLog() {
  static std::vector<std::string> log;
  return log;
}

class RecordingGraphics : public Windows::XUiGraphics {
 public:
  struct Size {
    int w = 0, h = 0;
  };
  // Pixels a character in the named font (font10 is narrower).
  static int charWidth(const std::string& font) { return font == "systemfont10.fnt" ? 6 : 7; }

  class Sprite : public Windows::XUiSprite {
   public:
    Sprite(std::string name, Size size, int* live)
        : mName(std::move(name)), mSize(size), mLive(live) {
      ++*mLive;
    }
    ~Sprite() override { --*mLive; }
    int width() const override { return mSize.w; }
    int height() const override { return mSize.h; }
    void draw(float x, float y) override {
      drawLog().push_back("sprite " + mName + " " + std::to_string(static_cast<int>(x)) + "," +
                          std::to_string(static_cast<int>(y)));
    }
    std::string mName;
    Size mSize;
    int* mLive;
  };
  class Font : public Windows::XUiFont {
   public:
    explicit Font(std::string name) : mName(std::move(name)) {}
    void setLineSpacing(int s) override { mSpacing = s; }
    int lineSpacing() const override { return mSpacing; }
    std::string mName;
    int mSpacing = 0;
  };
  class String : public Windows::XUiString {
   public:
    String(int charWidth, RecordingGraphics* g) : mCharWidth(charWidth), mGraphics(g) {
      ++g->mLiveStrings;
    }
    ~String() override { --mGraphics->mLiveStrings; }
    void setText(const char* t) override { mText = t; }
    const char* text() const override { return mText.c_str(); }
    int textWidth() const override { return measure(mText.c_str()); }
    int measure(const char* t) const override {
      ++mGraphics->mMeasures;
      return static_cast<int>(std::string(t).size()) * mCharWidth;
    }
    void setPosition(int x, int y, float) override {
      mX = x;
      mY = y;
    }
    void setColour(DWORD c) override { mColour = c; }
    void setAlphed() override { mAlphed = true; }
    void draw() override {
      char c[16];
      std::snprintf(c, sizeof c, "%08X", mColour);
      drawLog().push_back("text '" + mText + "' " + std::to_string(mX) + "," + std::to_string(mY) +
                          " " + c);
    }
    std::string mText;
    int mCharWidth;
    RecordingGraphics* mGraphics;
    int mX = 0, mY = 0;
    DWORD mColour = 0;
    bool mAlphed = false;
  };

  std::unique_ptr<Windows::XUiSprite> createSprite(const char* name) override {
    if (missing.count(name)) return nullptr;
    auto i = sizes.find(name);
    return std::make_unique<Sprite>(name, i == sizes.end() ? Size{16, 16} : i->second,
                                    &mLiveSprites);
  }
  std::unique_ptr<Windows::XUiFont> loadFont(const char* name) override {
    return std::make_unique<Font>(name);
  }
  std::unique_ptr<Windows::XUiString> createString(Windows::XUiFont* font) override {
    auto* f = static_cast<Font*>(font);
    return std::make_unique<String>(charWidth(f ? f->mName : ""), this);
  }

  std::map<std::string, Size> sizes;
  std::set<std::string> missing;
  int mLiveSprites = 0;
  int mLiveStrings = 0;
  mutable long mMeasures = 0;
};

inline DWORD& clockNow() {
  static DWORD now = 0;
  return now;
}
inline DWORD fakeClock() {
  return clockNow();
}

// Application time of the engine timer, in microseconds of a fake counter.
inline int64_t& counterNow() {
  static int64_t now = 0;
  return now;
}

class TestEngine : public Windows::enEngine {
 public:
  // An inactive engine sleeps once a pass: there the test drives the loop.
  void osSleep(DWORD) override {
    if (onPass) {
      auto pass = onPass;  // a pass may replace the driver
      pass();
    }
  }
  void osGiveTime(long) override {}
  std::function<void()> onPass;
};

class UiTest : public testenv::SettingsTest {
 protected:
  void SetUp() override {
    testenv::SettingsTest::SetUp();
    // The game log down to warnings.
    Quarn::Prefs::instance()->set("logging", "game", "3");
    Windows::XSmartLog::logger().reset();
    drawLog().clear();
    clockNow() = 1000;
    Windows::setUiClock(&fakeClock);
    static const Windows::enTimerClockSource source{
        [](Windows::LARGE_INTEGER* f) -> Windows::BOOL {
          f->QuadPart = 1000000;
          return 1;
        },
        [](Windows::LARGE_INTEGER* c) -> Windows::BOOL {
          c->QuadPart = counterNow();
          return 1;
        },
        [] { return static_cast<DWORD>(counterNow() / 1000); }};
    counterNow() = 0;
    Windows::enTimer::resetStatics();
    Windows::enTimer::setClockSource(&source);
    Windows::enTimer::Initialize(1);
    Windows::enTimer::TimerCommand(Windows::TIMER_RESET);
    mUiHooks.emplace(Windows::UiHooks{.graphics = Quarn::hookTo<Windows::XUiGraphics>(&mGraphics)});
    mEngine = std::make_unique<TestEngine>();
    mEngine->mInput = new Windows::enInput;
    mEngine->mSoundController = new Windows::enSoundController;
    mEngine->mActive = 1;
    Windows::EngineHooks engineHooks;
    Windows::provideToolkitHooks(engineHooks);
    mEngineHooks.emplace(std::move(engineHooks));
    Windows::XScrData::SetResolution(800, 600);
    Windows::XWin::Init();
    XRect r{0, 0, 800, 600};
    Windows::XWin::main = mMain = new Windows::XWin(&r);
    mBaseline = Windows::XWin::reg_windows.size();
  }

  void TearDown() override {
    using Windows::XWin;
    XWin::HideProgressBar();
    XWin::focused.reset();
    XWin::last_top.reset();
    XWin::captured.reset();
    XWin::exclusive.clear();
    XWin::windows_run_once.clear();
    XWin::main.reset();
    if (mMain->mValid) mMain->Invalidate();
    // Every window a test made and ended has left the registry.
    EXPECT_EQ(XWin::reg_windows.size(), 0u);
    XWin::reg_windows.clear();
    XWin::Finit();
    mEngine.reset();
    mEngineHooks.reset();
    mUiHooks.reset();
    Windows::setUiClock(nullptr);
    Windows::enTimer::setClockSource(nullptr);
    Windows::enTimer::resetStatics();
    testenv::SettingsTest::TearDown();
    Windows::XSmartLog::logger().reset();
  }

  // The application time, in seconds.
  static void setAppTime(double seconds) { counterNow() = static_cast<int64_t>(seconds * 1e6); }
  void key(int code, bool down) { mEngine->mInput->mKeyboard.mKeys[code] = down ? 0x80 : 0; }
  // The left button in the previous and in this pass.
  void leftButton(bool before, bool now) {
    mEngine->mInput->mMouse.mPrevButtons[0] = before ? 0x80 : 0;
    mEngine->mInput->mMouse.mButtons[0] = now ? 0x80 : 0;
  }
  // One engine mouse pass with the pointer at (x, y).
  void mouse(int x, int y, bool leftDown) {
    auto& m = mEngine->mInput->mMouse;
    m.mPrevButtons[0] = m.mButtons[0];
    m.mButtons[0] = leftDown ? 0x80 : 0;
    m.mMoveX = x - m.mX;
    m.mMoveY = y - m.mY;
    m.mX = x;
    m.mY = y;
    mEngine->HandleMouse();
  }
  // A window of the rectangle, added to parent (keep false).
  static Windows::XWin* child(Windows::XWin* parent, XRect r, DWORD flags = 0) {
    auto* w = new Windows::XWin(&r);
    w->mFlags = flags;
    parent->Add(w, false);
    return w;
  }
  // Counts the log lines holding the text.
  static int logged(const std::vector<std::string>& lines, const std::string& text) {
    int n = 0;
    for (auto& l : lines)
      if (l.find(text) != std::string::npos) ++n;
    return n;
  }

  // The sounds queued since the last call.
  std::vector<int> takeSounds() {
    auto& queue = mEngine->mSoundController->mEffectQueue;
    std::vector<int> out(queue.begin(), queue.end());
    queue.clear();
    return out;
  }

  RecordingGraphics mGraphics;
  std::optional<Windows::ScopedUiHooks> mUiHooks;
  std::optional<Windows::ScopedEngineHooks> mEngineHooks;
  std::unique_ptr<TestEngine> mEngine;
  Windows::XWin* mMain = nullptr;
  size_t mBaseline = 0;
};

}  // namespace uitest
