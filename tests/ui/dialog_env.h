// The fixture of the dialog tests: modal dialogs run through the engine's
// loop, driven pass by pass (ModalTest). Every button's images are named
// after its key, 100 x 30 pixels; the texts are the demo text tables.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "modal_env.h"
#include "platform/settings/profile.h"
#include "ui/controls/button.h"
#include "ui/dialogs/dialogbox.h"
#include "ui/dialogs/stddialog.h"
#include "ui_env.h"

namespace dialogtest {

using uitest::drawLog;
using uitest::ModalTest;
using uitest::UiTest;
using Windows::XLocalButton;
using Windows::XPtr;
using Windows::XWin;

// The settings of section "dialogs"; -1 when missing.
inline int dialogSetting(const char* key) {
  return Windows::enVelkorProfile::GetInt("dialogs", key, -1);
}

class DialogTest : public ModalTest {
 protected:
  static constexpr int BUTTON_W = 100;
  static constexpr int BUTTON_H = 30;

  void SetUp() override {
    ModalTest::SetUp();
    for (const auto& b : Windows::dlg_flag_buttons) addButton(b.key);
    for (const auto& b : Windows::standard_dialog_buttons) addButton(b.key);
    for (const char* k : {"mt_more", "scroll_up", "scroll_down", "slider"}) addButton(k);
    XWin::LoadTextTables(UI_DEMO_LOCAL);
  }
  void TearDown() override {
    XWin::text_hash_table.Clear();
    XLocalButton::button_hash_table.Clear();
    ModalTest::TearDown();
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
  // A window that takes the focus, in the main window.
  XWin* focusable() {
    XWin* w = child(mMain, {0, 0, 50, 20}, Windows::WIN_FLAG_FOCUS);
    XWin::SetFocus(w);
    return w;
  }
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
