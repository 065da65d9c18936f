// One-line and multi-line input fields, with texts 7 pixels a character and
// lines 16 pixels high.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "platform/input/dinput_buffers.h"
#include "platform/input/gameview_input.h"
#include "platform/shell/windowcore.h"
#include "ui/controls/editctrl.h"
#include "ui/controls/textctrl.h"
#include "ui_env.h"

namespace {

using uitest::drawLog;
using uitest::UiTest;
using Windows::XMultiTextInputCtrl;
using Windows::XTextInputCtrl;
using Windows::XWin;

class InputTest : public UiTest {
 protected:
  XTextInputCtrl* field(int limit, int visibleWidth, bool password = false) {
    XRect r{10, 10, 10 + visibleWidth, 30};
    auto* f = new XTextInputCtrl(&r, limit, visibleWidth, password);
    mMain->Add(f, false);
    XWin::SetFocus(f);
    return f;
  }
  XMultiTextInputCtrl* box(int width, int height, int limit = 250) {
    XRect r{20, 40, 20 + width, 40 + height};
    auto* b = new XMultiTextInputCtrl(&r, limit);
    mMain->Add(b, false);
    XWin::SetFocus(b);
    return b;
  }
  static void type(XWin* w, const std::string& s) {
    for (char c : s) w->onChar(c == '\n' ? 13 : static_cast<unsigned char>(c));
  }
  void press(XWin* w, int code) {
    key(code, true);
    w->onAnyKeyDown();
    key(code, false);
  }
};

TEST_F(InputTest, OneLineTypingLimitsAndKeys) {
  struct Case {
    const char* name = "";
    int limit = 20;
    std::string typed = {};
    std::vector<int> keys = {};  // pressed after typing
    std::string more = {};       // typed after the keys
    std::string text = {};
    int caret = 0;
  };
  // clang-format off
  const Case cases[] = {
      {.name = "limit", .typed = std::string(21, 'a'), .text = std::string(20, 'a'), .caret = 20},
      {.name = "backquote", .typed = "a`b", .text = "ab", .caret = 2},
      {.name = "control characters", .typed = "a\tb\x1f", .text = "ab", .caret = 2},
      {.name = "backspace", .typed = "abc\b", .text = "ab", .caret = 2},
      {.name = "backspace at the start", .typed = "ab", .keys = {199}, .more = "\b", .text = "ab", .caret = 0},
      {.name = "insert in the middle", .typed = "ac", .keys = {203}, .more = "b", .text = "abc", .caret = 2},
      {.name = "delete at the caret", .typed = "abc", .keys = {199, 211}, .text = "bc", .caret = 0},
      {.name = "delete at the end", .typed = "abc", .keys = {211}, .text = "abc", .caret = 3},
      {.name = "left stops at 0", .typed = "a", .keys = {203, 203}, .text = "a", .caret = 0},
      {.name = "right stops at the end", .typed = "ab", .keys = {199, 205, 205, 205}, .text = "ab", .caret = 2},
      {.name = "end", .typed = "abc", .keys = {199, 207}, .text = "abc", .caret = 3},
      {.name = "paste stays dead", .typed = "a", .keys = {47}, .text = "a", .caret = 1},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    XTextInputCtrl* f = field(c.limit, 150);
    type(f, c.typed);
    for (int k : c.keys) press(f, k);
    type(f, c.more);
    EXPECT_EQ(std::string(f->GetText()), c.text);
    EXPECT_EQ(f->mCaretIndex, c.caret);
    f->Remove();
  }
}

TEST_F(InputTest, OneLineIgnoresInputUnlessFocusedAndEditable) {
  XTextInputCtrl* f = field(10, 150);
  f->mEditable = 0;
  type(f, "ab");
  press(f, 203);
  EXPECT_STREQ(f->GetText(), "");
  f->mEditable = 1;
  XWin::SetFocus(nullptr);
  type(f, "ab");
  EXPECT_STREQ(f->GetText(), "");
  f->Remove();
}

TEST_F(InputTest, PasswordAndHorizontalScroll) {
  XTextInputCtrl* p = field(15, 155, true);
  type(p, "secret");
  EXPECT_EQ(p->FitText(), 42);
  EXPECT_STREQ(p->mVisible->text(), "******");
  press(p, 203);
  EXPECT_EQ(p->FitText(), 35);  // the caret follows the stars
  p->Remove();

  XTextInputCtrl* f = field(30, 50);  // seven characters are 49 pixels
  type(f, "abcdefghijkl");
  EXPECT_EQ(f->FitText(), 49);
  EXPECT_STREQ(f->mVisible->text(), "fghijkl");
  EXPECT_EQ(f->mFirstVisible, 5);
  press(f, 199);
  EXPECT_EQ(f->FitText(), 0);
  EXPECT_STREQ(f->mVisible->text(), "abcdefg");
  EXPECT_EQ(f->mFirstVisible, 0);
  // A click puts the caret before the character under it.
  XPoint at{10 + 25, 15};
  f->onLeftButtonDown(&at);
  EXPECT_EQ(f->mCaretIndex, 3);
  // Drawing: text at (4, 3), caret at (caret x + 3, 3).
  drawLog().clear();
  f->mCaretForced = 1;
  f->onDraw();
  EXPECT_EQ(logged(drawLog(), "text 'abcdefg' 14,13"), 1);
  EXPECT_EQ(logged(drawLog(), "text '|' 34,13"), 1);
  f->Remove();
  // No room at all: the visible part is empty, never a loop.
  XTextInputCtrl* none = field(5, 0);
  type(none, "abc");
  EXPECT_EQ(none->FitText(), 0);
  EXPECT_STREQ(none->mVisible->text(), "");
  none->Remove();
}

TEST_F(InputTest, HeldKeysRepeatAfterHalfASecondThenEveryFrame) {
  Windows::enTimer::TimeScale = 1.0f;
  Windows::enTimer::m_lastFrameDelta = 0.125f;
  for (bool multi : {false, true}) {
    SCOPED_TRACE(multi);
    XWin* w = nullptr;
    int* caret = nullptr;
    if (multi) {
      auto* b = box(380, 100);
      type(b, "abcdefghij");
      w = b;
      caret = &b->mCaretIndex;
    } else {
      auto* f = field(20, 150);
      type(f, "abcdefghij");
      w = f;
      caret = &f->mCaretIndex;
    }
    key(203, true);
    w->onAnyKeyDown();
    std::vector<int> carets;
    for (int frame = 0; frame < 6; ++frame) {
      w->Run();
      carets.push_back(*caret);
    }
    key(203, false);
    // 9 at the press; frames 1-3 wait (0.375 s), then one step a frame.
    EXPECT_EQ(carets, (std::vector<int>{9, 9, 9, 8, 7, 6}));
    w->Remove();
  }
  Windows::enTimer::m_lastFrameDelta = 0.0f;
}

// The game view of a window that is always in front, for keys typed into it.
class FrontViewHost : public Quarn::GameViewHost {
 public:
  Quarn::ViewRect bounds() override { return {0, 0, 800, 600}; }
  bool isGameFrontmost() override { return true; }
  bool isKeyWindow() override { return true; }
  bool pointerLocation(Quarn::ViewPoint*) override { return false; }
  void hideSystemCursor() override {}
  void unhideSystemCursor() override {}
  void setArrowCursor() override {}
};

// Keys typed into the game view reach a field through the engine's keyboard
// and window messages as in the game: quick taps of Left, Left, Backspace
// and Home, and a letter, all between two frames, act in the order typed.
TEST_F(InputTest, QuickTapsBetweenTwoFramesActInOrder) {
  auto* device = new Quarn::IDirectInputKeyboardDeviceImp;  // the engine's from here on
  mEngine->mInput->mKeyboard.mDevice = device;
  FrontViewHost host;
  Quarn::GameViewInput view(&host);
  view.viewDidMoveToWindow(nullptr);
  Windows::sendWindowMessages(nullptr);  // nothing of earlier tests
  XTextInputCtrl* f = field(20, 150);
  auto tap = [&](std::u32string_view key) {
    view.keyDown(key, key, 0);
    view.keyUp(key, key, 0);
  };
  // One frame of the game as the engine runs it: the keys, the rest of the
  // window messages, the windows. It takes every change typed since the
  // last, also several taps of one key.
  auto frame = [&] {
    mEngine->HandleKeyChanges();
    Windows::sendWindowMessages(&Windows::WndProc);
    XWin::RunGUI();
  };
  for (char32_t c : std::u32string(U"abcdef")) tap(std::u32string_view(&c, 1));
  frame();
  ASSERT_STREQ(f->GetText(), "abcdef");
  for (char32_t c : std::u32string(U"ab")) tap(std::u32string_view(&c, 1));
  frame();
  ASSERT_STREQ(f->GetText(), "abcdefab");
  for (int i = 0; i < 2; ++i) tap(U"\x7F");  // Backspace twice
  frame();
  ASSERT_STREQ(f->GetText(), "abcdef");
  const char32_t left[] = {Quarn::kLeftArrowKey}, home[] = {Quarn::kHomeKey};
  tap({left, 1});
  tap({left, 1});
  tap(U"\x7F");  // Backspace
  tap({home, 1});
  tap(U"X");
  frame();
  EXPECT_STREQ(f->GetText(), "Xabcef");
  EXPECT_EQ(f->mCaretIndex, 1);
  f->Remove();
}

TEST_F(InputTest, MultiLineRefusesWhatNoLongerFits) {
  XMultiTextInputCtrl* b = box(100, 80);  // five lines of 16
  type(b, "a\nb\nc\nd\ne");
  EXPECT_STREQ(b->GetText(), "a\nb\nc\nd\ne");
  EXPECT_EQ(b->mCaretY, 64);
  EXPECT_EQ(b->InsertText("\n"), 0);
  type(b, "\n");
  EXPECT_STREQ(b->GetText(), "a\nb\nc\nd\ne");
  EXPECT_EQ(b->mCaretIndex, 9);
  // Characters still fit on the fifth line until it wraps.
  type(b, "bcdefghijklmn");  // 14 characters are 98 pixels
  EXPECT_EQ(std::string(b->GetText()), "a\nb\nc\nd\nebcdefghijklmn");
  type(b, "o");
  EXPECT_EQ(std::string(b->GetText()), "a\nb\nc\nd\nebcdefghijklmn");
  // Backspace deletes before the caret; the limit holds.
  type(b, "\b");
  EXPECT_EQ(std::string(b->GetText()), "a\nb\nc\nd\nebcdefghijklm");
  b->Remove();
  XMultiTextInputCtrl* small = box(380, 100, 5);
  type(small, "abcdefg");
  EXPECT_STREQ(small->GetText(), "abcde");
  EXPECT_EQ(small->InsertText("xyz"), 1);  // nothing left to insert
  EXPECT_STREQ(small->GetText(), "abcde");
  small->Remove();
}

TEST_F(InputTest, MultiLineUpAndDown) {
  struct Case {
    const char* name;
    const char* text;
    int caret;      // placed with Home and Right, which set the preferred x
    int preferred;  // -1: as placed
    int key;
    int result;
  };
  const Case cases[] = {
      {.name = "up past the end of the first line",
       .text = "abc\nabcdefgh",
       .caret = 12,
       .preferred = -1,
       .key = 200,
       .result = 3},
      {.name = "up to the same column",
       .text = "abcdef\nabcdef",
       .caret = 9,
       .preferred = -1,
       .key = 200,
       .result = 2},
      {.name = "up on the first line",
       .text = "abc\nde",
       .caret = 2,
       .preferred = -1,
       .key = 200,
       .result = 0},
      {.name = "down to the same column",
       .text = "abcdef\nabcdef",
       .caret = 2,
       .preferred = -1,
       .key = 208,
       .result = 9},
      {.name = "down to the start of the line",
       .text = "ab\ncd\nef",
       .caret = 0,
       .preferred = -1,
       .key = 208,
       .result = 3},
      {.name = "down stops at the end of the next line",
       .text = "abcdef\ncd\nef",
       .caret = 5,
       .preferred = -1,
       .key = 208,
       .result = 9},
      {.name = "down on the last line goes to its end",
       .text = "ab\ncdef",
       .caret = 3,
       .preferred = -1,
       .key = 208,
       .result = 7},
      {.name = "a wrapped line",
       .text = "abcdefghijklmnop",
       .caret = 2,
       .preferred = -1,
       .key = 208,
       .result = 16},
      {.name = "up from a wrapped line",
       .text = "abcdefghijklmnop",
       .caret = 16,
       .preferred = -1,
       .key = 200,
       .result = 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    XMultiTextInputCtrl* b = box(100, 80);
    type(b, c.text);
    press(b, 199);
    for (int i = 0; i < c.caret; ++i) press(b, 205);
    if (c.preferred >= 0) b->mPreferredX = c.preferred;
    const int preferred = b->mPreferredX;
    press(b, c.key);
    EXPECT_EQ(b->mCaretIndex, c.result);
    EXPECT_EQ(b->mPreferredX, preferred);  // Up and Down keep it
    b->Remove();
  }
}

TEST_F(InputTest, MultiLineClickAndDraw) {
  XMultiTextInputCtrl* b = box(100, 80);
  type(b, "abc\ndefg\nhi");
  press(b, 199);
  XPoint second{20 + 15, 40 + 20};  // second line, after two characters
  b->onLeftButtonDown(&second);
  EXPECT_EQ(b->mCaretIndex, 6);
  EXPECT_EQ(b->mCaretY, 16);
  XPoint first{20 + 8, 40 + 2};
  b->onLeftButtonDown(&first);
  EXPECT_EQ(b->mCaretIndex, 1);
  drawLog().clear();
  b->mCaretForced = 1;
  b->onDraw();
  EXPECT_EQ(logged(drawLog(), "text '|' 26,40"), 1);
  EXPECT_EQ(logged(drawLog(), "text 'defg' 20,56"), 1);
  b->Remove();
}

}  // namespace
