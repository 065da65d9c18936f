// Check boxes, select boxes and radio groups, on the recording graphics
// (texts 7 pixels a character).
#include <gtest/gtest.h>

#include <vector>

#include "ui/controls/checkbox.h"
#include "ui/controls/textctrl.h"
#include "ui_env.h"

namespace {

using uitest::drawLog;
using uitest::UiTest;
using Windows::XCheckBox;
using Windows::XRadioGroupCtrl;
using Windows::XSimpleCheckBox;
using Windows::XSimpleSelectBox;
using Windows::XWin;

// Records every callback.
struct Calls {
  int plain = 0;
  std::vector<XSimpleSelectBox*> boxes;
  std::vector<int> indexes;
  int onPlain() {
    ++plain;
    return 0;
  }
  // Gets the select box itself, so a test can check which box called back and, by the number of
  // entries, how often.
  int onBox(XSimpleSelectBox* b) {
    boxes.push_back(b);
    return 0;
  }
  int onIndex(int i) {
    indexes.push_back(i);
    return 0;
  }
};

class ChoiceTest : public UiTest {
 protected:
  // The data of each state is the address of its entry in mNames, which lets a test tell the
  // states apart by pointer. With selected at -1 no state is added as selected; states may be at
  // most 4, the size of mNames.
  XSimpleSelectBox* selectBox(int states, int selected = -1) {
    auto* box = new XSimpleSelectBox("Title");
    mMain->Add(box, false);
    box->MoveTo(100, 40);
    // Set before the states go in, so a call made by AddState would be counted too: the case
    // "added selected" expects none.
    box->SetCallback(makeFunctor(mCalls, &Calls::onBox));
    for (int i = 0; i < states; ++i)
      box->AddState(mNames[i], &mNames[i], i == selected, 0x111111, 0x222222);
    return box;
  }
  // The index of the current state, -1 for none.
  static int current(XSimpleSelectBox* box) {
    int i = 0;
    for (XSimpleCheckBox* b : box->mStates) {
      if (b == box->GetCurrentState()) return i;
      ++i;
    }
    return -1;
  }
  // onAnyKeyDown is given no key code, so the key has to be down in the keyboard state while it
  // runs and is let go afterwards.
  void press(XSimpleSelectBox* box, int code) {
    key(code, true);
    box->onAnyKeyDown();
    key(code, false);
  }
  const char* mNames[4] = {"one", "two", "three", "four"};
  Calls mCalls;
};

TEST_F(ChoiceTest, CheckBoxTogglesAndDrawsByState) {
  auto* box = new XCheckBox("Sound", false, makeFunctor(mCalls, &Calls::onPlain));
  mMain->Add(box, false);
  box->MoveTo(50, 60);
  EXPECT_EQ(box->width(), 26);
  EXPECT_EQ(box->height(), 26);
  // The release alone toggles the box; no press comes before it.
  EXPECT_EQ(box->onLeftButtonUp(nullptr), 1);
  EXPECT_EQ(box->mChecked, 1u);
  box->onLeftButtonUp(nullptr);
  EXPECT_EQ(mCalls.plain, 2);
  EXPECT_EQ(box->mChecked, 0u);
  struct Case {
    bool checked, over;
    int state;
    const char* sprite;
  };
  // The state is 0 for checked or 2 for empty, plus 1 with the mouse over it: empty and over gives
  // 2 + 1 = 3. The sprite follows the check alone.
  for (Case c :
       {Case{true, false, 0, "Checker_enabled.tga"}, Case{true, true, 1, "Checker_enabled.tga"},
        Case{false, false, 2, "Checker_empty.tga"}, Case{false, true, 3, "Checker_empty.tga"}}) {
    // Written directly, so the callback plays no part in the drawing cases.
    box->mChecked = c.checked;
    if (c.over) {
      box->onMouseIn();
    } else {
      box->onMouseOut();
    }
    EXPECT_EQ(box->GetState(), c.state);
    drawLog().clear();
    box->onDraw();
    EXPECT_EQ(drawLog(), (std::vector<std::string>{"text 'Sound' 80,67 00000000",
                                                   std::string("sprite ") + c.sprite + " 50,60"}));
  }
  box->Remove();
}

TEST_F(ChoiceTest, SelectBoxKeysAndClicks) {
  struct Case {
    const char* name = "";
    int selected = -1;  // state added with selected true
    std::vector<int> keys = {};
    std::vector<int> clicks = {};  // state boxes clicked
    int current = 0;
    int callbacks = 0;
  };
  // The selection stops at both ends, and only a real change calls back. In "down past the end"
  // three presses go 0, 1, 2 and stay at 2, which makes two calls, not three.
  const Case cases[] = {
      {.name = "first is current", .current = 0},
      {.name = "down twice", .keys = {208, 208}, .current = 2, .callbacks = 2},
      {.name = "down past the end", .keys = {208, 208, 208}, .current = 2, .callbacks = 2},
      {.name = "up at the start", .keys = {200}, .current = 0, .callbacks = 0},
      {.name = "added selected", .selected = 1, .current = 1},
      {.name = "down then up", .selected = 1, .keys = {208, 200}, .current = 1, .callbacks = 2},
      {.name = "click another", .clicks = {2}, .current = 2, .callbacks = 1},
      {.name = "click the current", .clicks = {0}, .current = 0, .callbacks = 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture lives through the whole loop, so each case has to start with empty records.
    mCalls = {};
    XSimpleSelectBox* box = selectBox(3, c.selected);
    for (int k : c.keys) press(box, k);
    // A state reacts to the press itself; no release is sent.
    for (int i : c.clicks) (*std::next(box->mStates.begin(), i))->onLeftButtonDown(nullptr);
    EXPECT_EQ(current(box), c.current);
    EXPECT_EQ(static_cast<int>(mCalls.boxes.size()), c.callbacks);
    for (auto* b : mCalls.boxes) EXPECT_EQ(b, box);
    // Exactly one state is checked, in its selected colour.
    int checked = 0;
    for (XSimpleCheckBox* s : box->mStates) {
      checked += s->mIsChecked ? 1 : 0;
      EXPECT_EQ(s->mCaption->mColour, s->mIsChecked ? 0x222222u : 0x111111u);
    }
    EXPECT_EQ(checked, 1);
    EXPECT_EQ(box->GetCurrentState()->mData, &mNames[c.current]);
    box->Remove();
  }
}

TEST_F(ChoiceTest, SelectBoxLayoutIndexAndFocusColour) {
  XSimpleSelectBox* box = selectBox(3);
  EXPECT_EQ(box->mFlags, Windows::WIN_FLAG_FOCUS);
  // The rows start one step of 18 below the title: 58, 76 and 94 for a box at 40. Each is 16 high,
  // which leaves 2 pixels between them.
  int n = 1;
  for (XSimpleCheckBox* s : box->mStates) {
    EXPECT_EQ(s->mTop, 40 + 18 * n++);
    EXPECT_EQ(s->mLeft, 100);
    EXPECT_EQ(s->height(), 16);
    EXPECT_EQ(s->mCaption->mLeft, 120);
    EXPECT_EQ(s->mCaption->mTop, s->mTop + 2);
  }
  box->SelectByIndex(2);
  EXPECT_EQ(current(box), 2);
  // Index 3 is one past the three states, so the selection stays at 2. Neither call reaches the
  // callback: selecting by code is silent, unlike keys and clicks.
  box->SelectByIndex(3);
  EXPECT_EQ(current(box), 2);
  EXPECT_TRUE(mCalls.boxes.empty());
  XWin::SetFocus(box);
  EXPECT_EQ(box->mTitle->mColour, 0xFFFF00u);
  XWin::SetFocus(nullptr);
  EXPECT_EQ(box->mTitle->mColour, 0xD0D0D0u);
  // A selected colour of 0 is the normal colour.
  box->AddState("plain", nullptr, true, 0x333333, 0);
  EXPECT_EQ(box->GetCurrentState()->mCaption->mColour, 0x333333u);
  box->Remove();
}

TEST_F(ChoiceTest, RadioGroupLayoutAndClicks) {
  auto* group = new XRadioGroupCtrl(makeFunctor(mCalls, &Calls::onIndex), "Caption");  // 49 px
  mMain->Add(group, false);
  group->MoveTo(10, 20);
  // Caption width 50 as in the layout rule: one pixel wider.
  group->mCaption->mRight += 1;
  // The boxes are placed from the caption's right edge, so the caption has to be widened before
  // the states are added.
  for (const char* n : {"low", "mid", "high"}) group->AddState(n);
  group->SetPosition(0);
  std::vector<int> lefts;
  for (auto& c : group->mChoices) lefts.push_back(c.box->mLeft - 10);
  // The first box stands 10 pixels after the 50 of the caption, the next ones 22 apart, and the
  // value text 32 after the last box: 104 + 32 = 136.
  EXPECT_EQ(lefts, (std::vector<int>{60, 82, 104}));
  EXPECT_EQ(group->mValue->mLeft - 10, 136);
  EXPECT_STREQ(group->mValue->GetText(), "low");
  EXPECT_STREQ(group->mChoices.back().box->mToolTipText.get(), "high");

  group->mChoices.back().box->onLeftButtonDown(nullptr);
  EXPECT_EQ(group->GetPosition(), 2);
  // Only the click is recorded; the SetPosition(0) above made no callback.
  EXPECT_EQ(mCalls.indexes, std::vector<int>{2});
  EXPECT_STREQ(group->mValue->GetText(), "high");
  int checked = 0;
  for (auto& c : group->mChoices) checked += c.box->mIsChecked ? 1 : 0;
  EXPECT_EQ(checked, 1);

  // Drops the lines logged so far, so that the count below belongs to SetPosition(5) alone. A
  // position without a state is logged once and changes nothing.
  testenv::takeLines();
  group->SetPosition(5);
  EXPECT_EQ(logged(testenv::takeLines(), "bFound"), 1);
  EXPECT_EQ(group->GetPosition(), 2);
  group->Remove();
}

TEST_F(ChoiceTest, RadioGroupWithoutCaption) {
  auto* group = new XRadioGroupCtrl(makeFunctor(mCalls, &Calls::onIndex), nullptr);
  mMain->Add(group, false);
  group->AddState("a");
  group->AddState("b");
  // Without a caption the first box starts at the group's own left edge, with no 10 pixel gap; the
  // steps of 22 and 32 stay the same.
  EXPECT_EQ(group->mChoices.front().box->mLeft, 0);
  EXPECT_EQ(group->mChoices.back().box->mLeft, 22);
  EXPECT_EQ(group->mValue->mLeft, 54);
  // Adding states selects none of them, so the position is -1 until one is chosen.
  EXPECT_EQ(group->GetPosition(), -1);
  group->Remove();
}

}  // namespace
