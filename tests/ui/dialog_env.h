// The fixture of the dialog tests: modal dialogs run through the engine's
// loop, with the test driving each pass of an inactive engine (keys, clicks,
// quits). Every button's images are named after its key, 100 x 30 pixels; the
// texts are the demo text tables.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/settings/profile.h"
#include "ui/controls/button.h"
#include "ui/dialogs/dialogbox.h"
#include "ui/dialogs/stddialog.h"
#include "ui_env.h"

namespace dialogtest {

using uitest::drawLog;
using uitest::UiTest;
using Windows::XLocalButton;
using Windows::XPtr;
using Windows::XWin;

// The settings of section "dialogs"; -1 when missing.
inline int dialogSetting(const char* key) {
  return Windows::enVelkorProfile::GetInt("dialogs", key, -1);
}

class DialogTest : public UiTest {
 protected:
  static constexpr int BUTTON_W = 100;
  static constexpr int BUTTON_H = 30;

  void SetUp() override {
    UiTest::SetUp();
    auto add = [](const std::string& key) {
      XLocalButton::button_hash_table.Parse(
          (key + " 0 0 100 30 " + key + ".tga " + key + "_h.tga " + key + "_p.tga").c_str());
    };
    for (const auto& b : Windows::dlg_flag_buttons) add(b.key);
    for (const auto& b : Windows::standard_dialog_buttons) add(b.key);
    for (const char* k : {"mt_more", "scroll_up", "scroll_down", "slider"}) add(k);
    XWin::LoadTextTables(UI_DEMO_LOCAL);
    mEngine->mActive = 0;  // the passes sleep once: there the test drives them
    mEngine->onPass = [this] { drive(); };
  }
  void TearDown() override {
    mEngine->onPass = nullptr;
    XWin::text_hash_table.Clear();
    XLocalButton::button_hash_table.Clear();
    UiTest::TearDown();
  }

  // --- Driving the loop: pass n runs step n; a loop still running well past
  // the last step is ended by a quit (and fails the test).
  void drive() {
    const size_t n = mPass++;
    if (n < mSteps.size()) {
      auto step = mSteps[n];
      step();
    } else if (n > mSteps.size() + 50) {
      ADD_FAILURE() << "the modal loop did not end";
      mEngine->quitRequested();
    }
  }
  void steps(std::vector<std::function<void()>> s) {
    mSteps = std::move(s);
    mPass = 0;
  }

  // --- Input as the engine dispatches it.
  void press(int code, int held = -1) {
    auto& k = mEngine->mInput->mKeyboard;
    if (held >= 0) k.mKeys[held] = k.mPrevKeys[held] = 0x80;
    k.mKeys[code] = 0x80;
    k.mPrevKeys[code] = 0;
    mEngine->HandleKeyboard();
    k.mKeys[code] = k.mPrevKeys[code] = 0;
    if (held >= 0) k.mKeys[held] = k.mPrevKeys[held] = 0;
  }
  void click(int x, int y) {
    mouse(x, y, true);
    mouse(x, y, false);
  }
  void click(const XWin* w) { click((w->mLeft + w->mRight) / 2, (w->mTop + w->mBottom) / 2); }
  static void type(const std::string& s) {
    for (char c : s)
      if (XWin::focused) XWin::focused->onChar(static_cast<unsigned char>(c));
  }

  // The key a button was made from (its images are named after it).
  static std::string keyOf(XLocalButton* b) {
    auto* s = static_cast<uitest::RecordingGraphics::Sprite*>(b->mNormal.get());
    return s->mName.substr(0, s->mName.size() - 4);
  }
  static std::vector<std::string> keysOf(const std::vector<XLocalButton*>& buttons) {
    std::vector<std::string> keys;
    for (auto* b : buttons) keys.push_back(keyOf(b));
    return keys;
  }
  static XWin* front() { return XWin::FrontExclusive(); }
  // A window that takes the focus, in the main window.
  XWin* focusable() {
    XWin* w = child(mMain, {0, 0, 50, 20}, Windows::WIN_FLAG_FOCUS);
    XWin::SetFocus(w);
    return w;
  }

  std::vector<std::function<void()>> mSteps;
  size_t mPass = 0;
};

// A dialog that ends its loop on a given pass of its own with a given result.
class Probe : public Windows::XDialog {
 public:
  int Run() override {
    if (XWin::FrontExclusive() != this) return 0;
    if (++mRuns == mBreakAt) {
      mResult = mAnswer;
      BreakLoop();
    }
    if (mOnRun) mOnRun();
    return 0;
  }
  int onGetFocus() override {
    ++mFocusGained;
    return 0;
  }
  int mRuns = 0, mBreakAt = 2, mAnswer = 7, mFocusGained = 0;
  std::function<void()> mOnRun;
};

// A window that counts its focus calls.
class FocusProbe : public XWin {
 public:
  FocusProbe() { mFlags = Windows::WIN_FLAG_FOCUS; }
  int onGetFocus() override { return ++mGot; }
  int onLostFocus() override { return ++mLost; }
  int mGot = 0, mLost = 0;
};

}  // namespace dialogtest
