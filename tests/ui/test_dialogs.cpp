// Modal runs, message and input boxes, named dialog groups and the hint
// panel.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "dialog_env.h"
#include "platform/settings/profile.h"
#include "ui/controls/button.h"
#include "ui/controls/checkbox.h"
#include "ui/controls/editctrl.h"
#include "ui/controls/helpctrl.h"
#include "ui/controls/textctrl.h"
#include "ui/dialogs/console.h"
#include "ui/dialogs/dialogbox.h"
#include "ui/dialogs/helpmessage.h"
#include "ui/dialogs/stddialog.h"

namespace dialogtest {

using uitest::drawLog;

// --- DoModal

TEST_F(DialogTest, DoModalDisposesOrLeavesTheDialogAndRestoresFocusAndStack) {
  for (bool dispose : {true, false}) {
    SCOPED_TRACE(dispose);
    auto* opener = new FocusProbe;
    mMain->Add(opener, false);
    XWin::SetFocus(opener);
    auto* d = new Probe;
    // Keeps the object readable after DoModal(true) has disposed of it; the counters and mValid
    // are read then.
    XPtr<XWin> hold(d);
    XWin* inner = child(d, {0, 0, 5, 5}, Windows::WIN_FLAG_FOCUS);
    // The child may be gone once the dialog is disposed of, so its id is kept and looked up with
    // Find() in place of using the pointer.
    const unsigned innerId = inner->mId;
    bool seen = false;
    d->mOnRun = [&] {
      // The hook runs in each pass, but the focus is expected on the dialog itself just in the
      // first, before it is handed to the child below.
      if (d->mRuns != 1) return;
      seen = true;
      EXPECT_EQ(front(), d);
      EXPECT_TRUE(d->isFocused());
      EXPECT_EQ(d->mModal, 1u);
      XWin::SetFocus(inner);  // the dialog passes the focus on
    };
    // Giving the opener the focus above has already counted. From zero, one loss and one gain show
    // that the focus left it once and came back once, with the move from the dialog to its child
    // not counted.
    opener->mGot = opener->mLost = 0;
    EXPECT_EQ(d->DoModal(dispose), 7);
    EXPECT_TRUE(seen);
    EXPECT_EQ(d->mFocusGained, 1);
    EXPECT_TRUE(XWin::exclusive.empty());
    EXPECT_EQ(XWin::focused.get(), opener);
    EXPECT_EQ(opener->mLost, 1);
    EXPECT_EQ(opener->mGot, 1);
    // DoModal(true) ends the window, and Find() no longer knows its id. DoModal(false) leaves it
    // valid, and the caller has to call Invalidate(), which takes the child with it.
    EXPECT_EQ(d->mValid, dispose ? 0u : 1u);
    EXPECT_EQ(XWin::Find(d->mId) != nullptr, !dispose);
    if (!dispose) d->Invalidate();
    EXPECT_EQ(XWin::Find(innerId), nullptr);
    opener->Remove();
  }
}

TEST_F(DialogTest, NestedDialogsGiveTheFocusBackInTurn) {
  XWin* opener = focusable();
  auto* outer = new Probe;
  auto* inner = new Probe;
  // The outer dialog has to outlast the pass in which it runs the inner one. The inner answer of 5
  // differs from the 7 of a Probe left as it is, so mixed-up results would show.
  outer->mBreakAt = 3;
  inner->mAnswer = 5;
  int innerResult = -1;
  outer->mOnRun = [&] {
    if (outer->mRuns != 1) return;
    inner->mOnRun = [&] {
      // The inner loop runs inside a pass of the outer one, so both loops and both exclusive
      // windows are counted at this point.
      EXPECT_EQ(mEngine->mLoops, 2);
      EXPECT_EQ(XWin::exclusive.size(), 2u);
      EXPECT_EQ(front(), inner);
      EXPECT_TRUE(inner->isFocused());
    };
    innerResult = inner->DoModal(true);
    // The outer dialog is in front and focused again as soon as the inner DoModal() returns, still
    // within the same outer pass.
    EXPECT_EQ(front(), outer);
    EXPECT_TRUE(outer->isFocused());
  };
  EXPECT_EQ(outer->DoModal(true), 7);
  EXPECT_EQ(innerResult, 5);
  EXPECT_EQ(mEngine->mLoops, 0);
  EXPECT_TRUE(XWin::exclusive.empty());
  EXPECT_EQ(XWin::focused.get(), opener);
  opener->Remove();
}

TEST_F(DialogTest, AQuitEndsEveryNestedLoopAndLaterDialogsReturnAtOnce) {
  XWin* opener = focusable();
  auto* outer = new Probe;
  auto* inner = new Probe;
  XPtr<XWin> holdOuter(outer), holdInner(inner);  // read after their disposal
  // Far more passes than the test runs, so it is the quit and not the dialogs' own break that ends
  // the loops.
  outer->mBreakAt = inner->mBreakAt = 1000;
  std::vector<std::string> after;
  outer->mOnRun = [&] {
    if (outer->mRuns != 1) return;
    inner->mOnRun = [&] {
      // The quit comes in the inner dialog's second pass. The count of 2 checked at the end shows
      // that the pass is finished and no third one starts.
      if (inner->mRuns == 2) mEngine->requestQuit();  // from any thread
    };
    inner->DoModal(true);
    after.push_back("inner returned");
    // A caller that opens the next dialog after the quit gets it back at once.
    auto* late = new Probe;
    XPtr<XWin> holdLate(late);  // read after its disposal
    // An answer of 3 would show up if the late dialog ran. "late 0 0" means that DoModal()
    // returned 0 without a single pass.
    late->mAnswer = 3;
    const int answer = late->DoModal(true);
    after.push_back("late " + std::to_string(answer) + " " + std::to_string(late->mRuns));
  };
  EXPECT_EQ(outer->DoModal(true), 0);  // the result as built
  EXPECT_EQ(after, (std::vector<std::string>{"inner returned", "late 0 0"}));
  // The outer hook opened two dialogs in its first pass; once they return, the outer loop ends
  // without a second one.
  EXPECT_EQ(outer->mRuns, 1);
  EXPECT_EQ(inner->mRuns, 2);
  EXPECT_EQ(mEngine->mLoops, 0);
  EXPECT_TRUE(XWin::exclusive.empty());
  EXPECT_EQ(XWin::focused.get(), opener);
  EXPECT_EQ(mEngine->mQuit, 1);
  // The request stays set after the loops have ended, and while it does, new dialogs return at
  // once. It is cleared here by hand.
  mEngine->mQuit = 0;
  opener->Remove();
}

TEST_F(DialogTest, AFocusWindowThatEndedMeanwhileGetsNoFocusBack) {
  XWin* opener = focusable();
  auto* d = new Probe;
  d->mOnRun = [&] {
    // The opener goes away while the dialog holds it as the window to return to. The focus must
    // then end up empty and not on a removed window.
    if (d->mRuns == 1) opener->Remove();
  };
  d->DoModal(true);
  EXPECT_EQ(XWin::focused.get(), nullptr);
}

// A dialog that gives one of its windows the focus while it is built and
// whenever it gets the focus, as the settings dialogs do.
class SelfFocusing : public Probe {
 public:
  SelfFocusing() {
    mInner = new FocusProbe;
    Add(mInner, false);
    // The focus moves before DoModal() is called. A DoModal() that took the window focused at its
    // start as the opener would find the dialog's own child here.
    SetFocus(mInner);
  }
  int onGetFocus() override {
    // A dialog that gets the focus back hands it straight on, which is why the test below expects
    // the outer dialog's child, not the outer dialog, after the inner one closes.
    SetFocus(mInner);
    return 0;
  }
  FocusProbe* mInner = nullptr;
};

TEST_F(DialogTest, ADialogThatTookTheFocusWhileBuiltGivesItBackToItsOpener) {
  // Nested: the inner dialog is built in a pass of the outer one, whose
  // window holds the focus then.
  auto* opener = new FocusProbe;
  mMain->Add(opener, false);
  XWin::SetFocus(opener);
  auto* outer = new SelfFocusing;
  EXPECT_EQ(XWin::focused.get(), outer->mInner);
  outer->mBreakAt = 3;
  XWin* afterInner = nullptr;
  // DoModal(true) disposes of the dialog, so what it held is read first.
  FocusProbe* outerInner = outer->mInner;
  outer->mOnRun = [&] {
    if (outer->mRuns != 1) return;
    auto* inner = new SelfFocusing;
    inner->DoModal(true);
    // Read in the same pass, before the outer dialog closes and moves the focus again. Afterwards
    // the pointer is compared but not followed, since the outer dialog has been disposed of.
    afterInner = XWin::focused.get();
  };
  outer->DoModal(true);
  EXPECT_EQ(afterInner, outerInner);
  EXPECT_EQ(XWin::focused.get(), opener);
  EXPECT_EQ(opener->mGot, 2);  // when first focused, and back after the dialog
  // The opener that ended meanwhile gets nothing; nor does a dialog built
  // while nothing held the focus.
  auto* late = new SelfFocusing;
  opener->Remove();
  late->DoModal(true);
  EXPECT_EQ(XWin::focused.get(), nullptr);
  XWin::SetFocus(nullptr);
  (new SelfFocusing)->DoModal(true);
  EXPECT_EQ(XWin::focused.get(), nullptr);
}

// The owner of a button that opens a dialog when it is clicked.
struct DialogOpener {
  // The dialog's whole loop runs inside the click handler, so the button's press does not return
  // until that dialog has closed.
  int open() {
    auto* d = new Probe;
    d->DoModal(true);
    return 0;
  }
};

// With the buttons' rectangles logged, the release of the left button is
// logged once what it did is: after the press the button took, or when the
// loop of the dialog the press opened starts.
TEST_F(DialogTest, TheReleaseIsLoggedAfterThePressItGave) {
  Windows::enVelkorProfile::WriteInt("Debug", "LogButtonRects", 1);
  // Makes the key "opener" known to XLocalButton::Create(), which is called with it below.
  addButton("opener");
  for (bool opens : {false, true}) {
    SCOPED_TRACE(opens);
    // Drops the lines logged so far, so that the order built below comes from this round alone.
    testenv::takeLines();
    auto* box = new Windows::XMessageBox("Text", 6, nullptr, Windows::EN_EFFECT_TYPE{0});
    DialogOpener opener;
    XLocalButton* b =
        opens ? XLocalButton::Create(makeFunctor(opener, &DialogOpener::open), "opener", box, false)
              : box->mButtons[1];
    // The second button closes the box by itself. A click that opens a Probe does not answer the
    // box, so there the last step breaks the loop that is still running.
    steps({[&] { click(b); }, [] {}, [] {}, [&] { XWin::BreakLoop(); }});
    box->DoModal(false);
    box->Invalidate();
    // Cuts the log down to the names of the four events, in the order they were written; other
    // lines are ignored.
    std::vector<std::string> order;
    for (const std::string& l : testenv::takeLines())
      for (const char* what :
           {"mouse-left-down", "button-pressed", "mouse-left-up", "modal-closed"})
        if (l.find(what) != std::string::npos) order.push_back(what);
    // With a dialog opened, two loops close, the opened one and then the box. The release stands
    // before both, so it was not held back until the opened dialog had ended.
    EXPECT_EQ(order,
              opens ? (std::vector<std::string>{"mouse-left-down", "button-pressed",
                                                "mouse-left-up", "modal-closed", "modal-closed"})
                    : (std::vector<std::string>{"mouse-left-down", "button-pressed",
                                                "mouse-left-up", "modal-closed"}));
  }
  Windows::enVelkorProfile::WriteInt("Debug", "LogButtonRects", 0);
}

// --- Message boxes

TEST_F(DialogTest, FlagBitsGiveTheButtonsInTheirFixedOrder) {
  struct Case {
    unsigned int flags = 0;
    std::vector<std::string> keys = {};
  };
  // The order is fixed by the table and not by the bits' values: in 6, bit 4 is mt_OK and comes
  // before bit 2, mt_cancel. In 0x602 bit 2 stands in the middle. Two bits may give the same key,
  // as in 0x40004, and both buttons are then kept.
  const Case cases[] = {
      {.flags = 6, .keys = {"mt_OK", "mt_cancel"}},
      {.flags = 0x602, .keys = {"mt_continue", "mt_cancel", "mt_restart"}},
      {.flags = 0},
      {.flags = 0x1000},  // left to derived dialogs
      {.flags = 0x40004, .keys = {"mt_OK", "mt_OK"}},
      {.flags = 0x200004, .keys = {"mt_OK", "mi_go"}},
      {.flags = 0x18000000, .keys = {"mt_connectnow", "mt_connectlater"}},
      {.flags = 0x7000000, .keys = {"mb_redir", "mb_move", "mb_notmove"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    auto* box = new Windows::XOriginalDialogBox(c.flags, nullptr, Windows::EN_EFFECT_TYPE{694});
    EXPECT_EQ(keysOf(box->mButtons), c.keys);
    box->Invalidate();
  }
  // Every bit of the table at once: 21 buttons.
  unsigned int all = 0;
  // Gathers the bits from the table itself, so a row with a new bit changes the number of buttons
  // and fails the count below.
  for (const auto& b : Windows::dlg_flag_buttons) all |= b.bit;
  auto* box = new Windows::XOriginalDialogBox(all, nullptr, Windows::EN_EFFECT_TYPE{0});
  EXPECT_EQ(box->mButtons.size(), 21u);
  box->Invalidate();
}

TEST_F(DialogTest, ButtonRowIsCentredWithGapsByCount) {
  // Buttons are 100 wide with a gap of 40 for two and 20 for three. The formulas below add one gap
  // back because none follows the last button. A single button stands at (500 - 100) / 2 = 200.
  struct Case {
    unsigned int flags = 0;
    std::vector<int> xs = {};  // from the dialog's left
  };
  // Two buttons: (500 - 2 * 140 + 40) / 2 = 130; three: (500 - 3 * 120 + 20) / 2 = 80.
  const Case cases[] = {{.flags = 6, .xs = {130, 270}},
                        {.flags = 0x602, .xs = {80, 200, 320}},
                        {.flags = 4, .xs = {200}}};
  for (const Case& c : cases) {
    auto* box = new Windows::XOriginalDialogBox(c.flags, nullptr, Windows::EN_EFFECT_TYPE{0});
    EXPECT_EQ(box->mLeft, 150);  // (800 - 500) / 2
    EXPECT_EQ(box->mTop, 167);   // (600 - 265) / 2
    std::vector<int> xs;
    for (auto* b : box->mButtons) {
      // Window positions are absolute, so the dialog's own left is taken off: the first of two
      // buttons is at 280 on the screen and 130 in the dialog.
      xs.push_back(b->mLeft - box->mLeft);
      EXPECT_EQ(b->mTop - box->mTop, 155);
    }
    EXPECT_EQ(xs, c.xs);
    box->Invalidate();
  }
}

TEST_F(DialogTest, MessageBoxAnswersAreButtonPositions) {
  struct Case {
    const char* name = "";
    unsigned int flags = 6;
    // -1 in this field or the next means that this kind of input is not used. Each case sets one
    // of the two.
    int key = -1;     // pressed
    int button = -1;  // clicked
    int result = 0;
  };
  // Return answers 0 and Escape 1 even for a box without buttons, so those two answers do not
  // depend on a button being there.
  const Case cases[] = {
      {.name = "Return", .key = Windows::KEY_RETURN, .result = 0},
      {.name = "numeric-pad Enter", .key = Windows::KEY_NUMPADENTER, .result = 0},
      {.name = "Escape", .key = Windows::KEY_ESCAPE, .result = 1},
      {.name = "first button", .button = 0, .result = 0},
      {.name = "second button", .button = 1, .result = 1},
      {.name = "third of 0x602", .flags = 0x602, .button = 2, .result = 2},
      {.name = "no buttons, Return", .flags = 0, .key = Windows::KEY_RETURN, .result = 0},
      {.name = "no buttons, Escape", .flags = 0, .key = Windows::KEY_ESCAPE, .result = 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* box = new Windows::XMessageBox("Text", c.flags, nullptr, Windows::EN_EFFECT_TYPE{0});
    steps({[&] {
      if (c.key >= 0) press(c.key);
      if (c.button >= 0) click(box->mButtons[static_cast<size_t>(c.button)]);
    }});
    EXPECT_EQ(box->DoModal(false), c.result);
    // The key or click is given in the first pass, and the loop must end with that pass.
    EXPECT_EQ(mPass, 1u);
    box->Invalidate();
  }
}

// A press that leaves its button and is released within half a second still
// clicks it (the pending click): the dialog answers the button pressed, as
// for a release over it, and reports nothing.
TEST_F(DialogTest, APressReleasedOffItsButtonAnswersThatButton) {
  struct Case {
    const char* name = "";
    int stdType = -1;        // a standard dialog of the type, else
    unsigned int flags = 6;  // a message box of the flags
    size_t button = 0;       // pressed
    int answer = 0;
  };
  // A message box answers the position of the button, while a standard dialog answers a code of
  // its own: the first button of type 27 gives 17, not 0.
  const Case cases[] = {
      {.name = "reveal question, Reveal", .stdType = 27, .button = 0, .answer = 17},
      {.name = "reveal question, Cancel", .stdType = 27, .button = 1, .answer = 1},
      {.name = "OK and Cancel, Cancel", .stdType = 19, .button = 1, .answer = 1},
      {.name = "message box, second button", .button = 1, .answer = 1},
      {.name = "message box of 0x602, first button", .flags = 0x602, .button = 0, .answer = 0},
      {.name = "message box of 0x602, third button", .flags = 0x602, .button = 2, .answer = 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testenv::takeLines();
    XPtr<XWin> boxHold;
    XLocalButton* pressed = nullptr;
    // The two kinds of dialog keep their buttons differently: a standard dialog has entries that
    // are stepped through and hold the button, the other has the buttons themselves by index. A
    // position past the end gives null, which the ASSERT in the first step catches.
    auto buttonOf = [&](XWin* dialog) -> XLocalButton* {
      if (auto* d = dynamic_cast<Windows::XStdDialog*>(dialog))
        return c.button < d->mButtons.size() ? std::next(d->mButtons.begin(), c.button)->button
                                             : nullptr;
      auto* box = dynamic_cast<Windows::XOriginalDialogBox*>(dialog);
      return box && c.button < box->mButtons.size() ? box->mButtons[c.button] : nullptr;
    };
    steps({[&] {
             // Show() creates its dialog internally, so the button can be looked up just once the
             // loop runs and the dialog is in front.
             pressed = buttonOf(front());
             ASSERT_NE(pressed, nullptr);
             // Both clocks are set, so the time between press and release is exact: from 10.0 to
             // 10.3 is 0.3 s, within the half second allowed.
             setAppTime(10.0);
             Windows::enTimer::m_lastFrameTime = 10.0f;
             const int x = (pressed->mLeft + pressed->mRight) / 2;
             const int y = (pressed->mTop + pressed->mBottom) / 2;
             // The pointer first moves onto the button with the mouse button up, then presses at
             // the same place, as a real click would.
             mouse(x, y, false);
             mouse(x, y, true);
           },
           [&] {
             // Off the button, still on the dialog; released 0.3 s after the press.
             XWin* d = front();
             // Moving off with the mouse button still down is what leaves the click pending; the
             // release that follows completes it.
             mouse(d->mLeft + 5, d->mTop + 5, true);
             EXPECT_EQ(pressed->mClickPending, 1u);
             Windows::enTimer::m_lastFrameTime = 10.3f;
             mouse(d->mLeft + 5, d->mTop + 5, false);
           }});
    int answer = -1;
    if (c.stdType >= 0) {
      answer = Windows::XStdDialog::Show(static_cast<Windows::STD_DIALOG_TYPE>(c.stdType), nullptr,
                                         nullptr);
    } else {
      auto* box = new Windows::XMessageBox("Text", c.flags, nullptr, Windows::EN_EFFECT_TYPE{0});
      boxHold = box;
      answer = box->DoModal(false);
      box->Invalidate();
    }
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(mPass, 2u) << "closed in the pass of the release";
    EXPECT_EQ(logged(testenv::takeLines(), "[assert]"), 0);
    // Ends the case with the mouse button up and the pointer in the corner, so the next one does
    // not start in the middle of a press.
    mouse(0, 0, false);
  }
}

TEST_F(DialogTest, NamedMessageBoxFrameCheckBoxAndGroupSetting) {
  struct Case {
    const char* name = "";
    const char* dialog = nullptr;
    bool tick = false;
    int key = Windows::KEY_RETURN;
    const char* frame = "Message_with_don'tshow_small.tga";
    bool checkBox = true;
    std::vector<std::pair<const char*, int>> settings = {};
  };
  // The order of the cases matters, as settings written by one are still there for the next.
  // SureDisclose is read as -1, not written, before a later case ticks it, and PhaseCombat before
  // the last case does. Ticking writes 0 for the whole group, also when the box is left with
  // Escape.
  const Case cases[] = {
      {.name = "unnamed", .frame = "Message_small.tga", .checkBox = false},
      {.name = "unfired units",
       .dialog = "ShowUnfiredUnits",
       .frame = "Message_small.tga",
       .checkBox = false},
      {.name = "unticked writes nothing",
       .dialog = "SureDisclose",
       .settings = {{"SureDisclose", -1}}},
      {.name = "ticked writes the group",
       .dialog = "SureDisclose",
       .tick = true,
       .settings = {{"SureDisclose", 0}, {"SureInvade", 0}, {"PhaseCombat", -1}}},
      {.name = "ticked and escaped",
       .dialog = "PhaseCombat",
       .tick = true,
       .key = Windows::KEY_ESCAPE,
       .settings = {{"PhaseCombat", 0},
                    {"PhaseDisclose", 0},
                    {"ShowRevenueCountries", 0},
                    {"ShowSecretAllies", 0},
                    {"ExplainWrongDsclClicks", 0},
                    {"LastRevenue", -1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* box = new Windows::XMessageBox("Text", 6, c.dialog, Windows::EN_EFFECT_TYPE{0});
    // Stops the test on a mismatch, because the ticked cases click this box through its pointer.
    ASSERT_EQ(box->mDontShow != nullptr, c.checkBox);
    if (box->mDontShow) {
      EXPECT_EQ(box->mDontShow->mLeft - box->mLeft, 180);
      EXPECT_EQ(box->mDontShow->mTop - box->mTop, 206);
    }
    // Without the lines of earlier drawing, the first entry is the frame, which is drawn before
    // the text and buttons. Its place is (800 - 500) / 2 = 150 and (600 - 265) / 2 = 167.
    drawLog().clear();
    box->onDraw();
    EXPECT_EQ(drawLog().front(), "sprite " + std::string(c.frame) + " 150,167");
    steps({[&] {
      // The tick has to come before the key, which closes the box.
      if (c.tick) click(box->mDontShow);
      press(c.key);
    }});
    box->DoModal(true);
    for (auto [key, value] : c.settings) EXPECT_EQ(dialogSetting(key), value) << key;
  }
}

TEST_F(DialogTest, TallFrameDrawsItsImagesDownward) {
  // The size is given before the box is built, since the box is expected to be as wide as this
  // image. Its height of 64 is also where the next image starts.
  mGraphics.sizes["8320.tga"] = {490, 64};
  auto* box = new Windows::XOriginalDialogBox(0x804, nullptr, Windows::EN_EFFECT_TYPE{0});
  EXPECT_EQ(box->width(), 490);
  EXPECT_EQ(box->height(), 480);
  drawLog().clear();
  box->onDraw();
  const int x = (800 - 490) / 2, y = (600 - 480) / 2;
  auto sprite = [](const char* image, int left, int top) {
    std::ostringstream line;
    line << "sprite " << image << " " << left << "," << top;
    return line.str();
  };
  std::vector<std::string> expected{sprite("8320.tga", x, y)};
  // With y = 60, the seven middle pieces start at 124, 156 and so on to 316, and the foot follows
  // at 348.
  for (int i = 0; i < 7; ++i) expected.push_back(sprite("8321.tga", x, y + 64 + 32 * i));
  expected.push_back(sprite("8322.tga", x, y + 64 + 32 * 7));
  // The one button is centred in the narrower frame: (490 - 100) / 2 = 195.
  expected.push_back(sprite("mt_OK.tga", x + 195, y + 370));
  EXPECT_EQ(drawLog(), expected);
  box->Invalidate();
}

TEST_F(DialogTest, GroupSettingsReadAndWrite) {
  using Box = Windows::XOriginalDialogBox;
  // Switching a group off writes 0 under the name of each dialog in it, so the four settings
  // checked next change together.
  Box::SetStateForGroup(Windows::GR_NAME{11}, false);
  for (const char* k :
       {"EnemyDisclose", "EnemyCapturedCapital", "EnemyGotIndemnity", "EnemyInvasion"})
    EXPECT_EQ(dialogSetting(k), 0) << k;
  EXPECT_FALSE(Box::GetStateForGroup(Windows::GR_NAME{11}));
  EXPECT_TRUE(Box::GetStateForGroup(Windows::GR_NAME{6}));  // missing reads as shown
  // The group test is "equals 1": 2 is not shown.
  Windows::enVelkorProfile::WriteInt("dialogs", "YouLooseControl", 2);
  EXPECT_FALSE(Box::GetStateForGroup(Windows::GR_NAME{7}));
  testenv::takeLines();
  // An unknown name is reported once in the log. The lines are taken before the call so that the
  // count covers this call alone.
  Box::SetStateForGroup("NoSuchDialog", false);
  EXPECT_EQ(logged(testenv::takeLines(), "gr_name != GN_UKNOWN"), 1);
  // Group 9 has no rows, so there is no setting to read: the answer is "shown", and a line from
  // dialogbox.cpp is logged.
  EXPECT_TRUE(Box::GetStateForGroup(Windows::GR_NAME{9}));  // a group without rows
  EXPECT_EQ(logged(testenv::takeLines(), "dialogbox.cpp"), 1);
  // No name gives 0 and a missing setting gives 1. A stored value comes back as it is, so 2 is
  // returned here although the group test above treats it as not shown.
  EXPECT_EQ(Box::CheckIfNeedShow(nullptr), 0);
  EXPECT_EQ(Box::CheckIfNeedShow("LastRevenue"), 1);
  EXPECT_EQ(Box::CheckIfNeedShow("YouLooseControl"), 2);
  // The 24 rows name 14 groups but 9 and 10.
  std::vector<int> groups;
  for (const auto& r : Windows::dlg_table) groups.push_back(r.group);
  // std::unique drops just neighbouring duplicates, so the groups have to be sorted first.
  std::sort(groups.begin(), groups.end());
  groups.erase(std::unique(groups.begin(), groups.end()), groups.end());
  EXPECT_EQ(groups, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13, 14}));
}

TEST_F(DialogTest, InputBoxTakesTextAndAnswersCommandReturnOrEscape) {
  struct Case {
    const char* name = "";
    // A key held down while the other is pressed, or -1 for none. It is what makes Return send the
    // text instead of breaking the line.
    int held = -1;
    int key = Windows::KEY_RETURN;
    int result = 0;
    std::string text = {};
  };
  const Case cases[] = {
      {.name = "Command and Return",
       .held = Windows::KEY_COMMAND,
       .result = 0,
       .text = "hi\nthere"},
      {.name = "right Control and Return",
       .held = Windows::KEY_RCONTROL,
       .result = 0,
       .text = "hi\nthere"},
      {.name = "Escape", .key = Windows::KEY_ESCAPE, .result = 1, .text = "hi\nthere"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    XWin* opener = focusable();
    auto* box = new Windows::XInputBox("Send");
    EXPECT_EQ(box->mFlags, Windows::WIN_FLAG_CAPTURE);
    steps({[&] {
             // The test has not focused the input itself; the box must have done so by its first
             // pass, or the typed text would be lost.
             EXPECT_TRUE(box->mInput->isFocused());
             type("hi");
             press(Windows::KEY_RETURN);  // a plain Return is a line break
             // The Return key and the '\r' character together leave a single '\n', as the expected
             // "hi\nthere" shows.
             type("\rthere");
           },
           [&] { press(c.key, c.held); }});
    EXPECT_EQ(box->DoModal(false), c.result);
    // Ending in the second pass also proves that the plain Return in the first did not close the
    // box.
    EXPECT_EQ(mPass, 2u);
    EXPECT_EQ(std::string(box->mInput->GetText()), c.text);
    EXPECT_EQ(XWin::focused.get(), opener);
    drawLog().clear();
    box->onDraw();
    EXPECT_EQ(
        uitest::UiTest::logged(drawLog(), "sprite 8024.tga " + std::to_string(box->mLeft + 65) +
                                              "," + std::to_string(box->mTop - 12)),
        1);
    // 70 + (350 - 4 * 7) / 2 = 231 from the left.
    EXPECT_EQ(logged(drawLog(), "text 'Send' " + std::to_string(box->mLeft + 231) + "," +
                                    std::to_string(box->mTop)),
              1);
    box->Invalidate();
    opener->Remove();
  }
}

TEST_F(DialogTest, HintPanelAlternatesColoursAndStacksMessages) {
  auto* panel = new Windows::XHelpMessageCtrl;
  mMain->Add(panel, false);
  panel->MoveTo(10, 400);
  panel->SetWidth(140);  // 20 characters a line
  // AddMsg() returns the height of all the messages so far, 16 for one line, and not that of the
  // new message. The second call therefore gives 16 plus its own height.
  EXPECT_EQ(panel->AddMsg("one"), 16);
  const int total = panel->AddMsg("a message long enough for two lines");
  const int second = panel->mMessages.back()->GetTextHeight();
  EXPECT_GT(second, 16);
  EXPECT_EQ(total, 16 + second);
  EXPECT_EQ(panel->mBottom, 400 + total);
  // The width given to SetWidth() wraps the text but does not widen the panel's rectangle; adding
  // messages moves just its bottom.
  EXPECT_EQ(panel->mRight, panel->mLeft);
  std::vector<Windows::DWORD> colours;
  std::vector<int> tops;
  for (auto* m : panel->mMessages) {
    colours.push_back(m->mLines.front().label->mColour);
    tops.push_back(m->mTop);
  }
  EXPECT_EQ(colours, (std::vector<Windows::DWORD>{0xFFFF, 0xFFFF00}));
  // The second message starts where the first one ends: 400 + 16 = 416.
  EXPECT_EQ(tops, (std::vector<int>{400, 416}));
  panel->Clear();
  EXPECT_TRUE(panel->mChildren.empty());
  panel->AddMsg("a");
  panel->AddMsg("b");
  colours.clear();
  for (auto* m : panel->mMessages) colours.push_back(m->mLines.front().label->mColour);
  // Clear() does not start the colours anew. A new panel begins with 0xFFFF, and so would plain
  // alternation after two messages, but the first message after Clear() gets 0xFFFF00.
  EXPECT_EQ(colours, (std::vector<Windows::DWORD>{0xFFFF00, 0xFFFF}));
  panel->Remove();

  Windows::enVelkorProfile::WriteInt("misc", "HelpIsNotAllowed", 1);
  auto* off = new Windows::XHelpMessageCtrl;
  mMain->Add(off, false);
  off->SetWidth(140);
  // With help switched off in the settings, AddMsg() reports a height of 0 and adds no child
  // window.
  EXPECT_EQ(off->AddMsg("one"), 0);
  EXPECT_TRUE(off->mChildren.empty());
  off->Remove();
}

}  // namespace dialogtest
