// Modal loops run through the engine's loop, with the test driving each pass
// of an inactive engine: pass n runs step n (keys, clicks, quits, waits).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ui/controls/button.h"
#include "ui_env.h"

namespace uitest {

class ModalTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    mEngine->mActive = 0;  // the passes sleep once: there the test drives them
    mEngine->onPass = [this] { drive(); };
  }
  void TearDown() override {
    mEngine->onPass = nullptr;
    UiTest::TearDown();
  }

  // A button table entry for key: its images named after it, 100 x 30.
  static void addButton(const std::string& key) {
    Windows::XLocalButton::button_hash_table.Parse(
        (key + " 0 0 100 30 " + key + ".tga " + key + "_h.tga " + key + "_p.tga").c_str());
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
  void click(const Windows::XWin* w) {
    click((w->mLeft + w->mRight) / 2, (w->mTop + w->mBottom) / 2);
  }
  static void type(const std::string& s) {
    for (char c : s)
      if (Windows::XWin::focused) Windows::XWin::focused->onChar(static_cast<unsigned char>(c));
  }
  static Windows::XWin* front() { return Windows::XWin::FrontExclusive(); }

  std::vector<std::function<void()>> mSteps;
  size_t mPass = 0;
};

}  // namespace uitest
