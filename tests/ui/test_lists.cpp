// The scroll bar, items, containers, the scrolling list and the drop-down
// selector, with button-table records made for the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/settings/profile.h"
#include "ui/controls/listctrl.h"
#include "ui/controls/scrollbar.h"
#include "ui/controls/selectctrl.h"
#include "ui/controls/textctrl.h"
#include "ui_env.h"

namespace {

using uitest::drawLog;
using uitest::UiTest;
using Windows::XCtrlItem;
using Windows::XLocalButton;
using Windows::XLocalCtrlItem;
using Windows::XLocalTextCtrlItem;
using Windows::XScrollBar;
using Windows::XSelectCtrl;
using Windows::XSimpleContainer;
using Windows::XSimpleLineCtrl;
using Windows::XSimpleListCtrl;
using Windows::XWin;

// Drives the scroll bar, lists, lines, items and the drop-down selector, mostly through their
// mouse and key handlers, and checks the resulting state and the callbacks. ListTest loads button
// records whose sizes the expected numbers rest on, and its helpers place a control in the main
// window. ListCalls records what the callbacks report, so a test can check their order and number.
// The engine's mouse and key state, the focus and the test clock lie outside the controls, so a
// test sets them before it calls a handler.
struct ListCalls {
  std::vector<int> positions;
  std::vector<XCtrlItem*> items;
  int onPosition(int p) {
    positions.push_back(p);
    return 0;
  }
  int onItem(XCtrlItem* i) {
    items.push_back(i);
    return 0;
  }
};

// An item found by its name.
class NamedItem : public XCtrlItem {
 public:
  NamedItem(std::string name, int w, int h) : mName(std::move(name)) {
    mRight = w;
    mBottom = h;
  }
  // The name FindItem matches and visible() lists. The pointer goes into mName, so it is good only
  // while the item lives and its name is unchanged.
  const char* GetHashString() override { return mName.c_str(); }
  std::string mName;
};

class ListTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    auto& t = XLocalButton::button_hash_table;
    t.Clear();
    t.Parse("scroll_up 0 0 16 16 up0.tga up1.tga up2.tga");
    t.Parse("scroll_down 0 0 16 16 dn0.tga dn1.tga dn2.tga");
    t.Parse("slider 0 0 14 20 sl0.tga sl1.tga sl2.tga");
    // The first four images belong to the states 0 to 3 and the fifth to the selected item.
    // "plainrow" stops after three, so it has no disabled and no selected image.
    t.Parse("row 0 0 100 20 r0.tga r1.tga r2.tga r3.tga r4.tga");
    t.Parse("plainrow 0 0 100 20 p0.tga p1.tga p2.tga");
    t.Parse("mb_std_item 0 0 100 24 i0.tga i1.tga i2.tga");
    t.Parse("mb_dropdown 0 0 16 16 d0.tga d1.tga d2.tga");
  }
  void TearDown() override {
    XLocalButton::button_hash_table.Clear();
    UiTest::TearDown();
  }
  XScrollBar* bar(int length = 100) {
    auto* b = new XScrollBar(Windows::SBS_VERTICAL_BAR, length,
                             makeFunctor(mCalls, &ListCalls::onPosition));
    mMain->Add(b, false);
    b->MoveTo(200, 100);
    return b;
  }
  XSimpleListCtrl* list(int items, int height = 100) {
    auto* l = new XSimpleListCtrl(120, height, true);
    mMain->Add(l, false);
    l->MoveTo(50, 50);
    for (int i = 0; i < items; ++i) l->AddItem(new NamedItem("item" + std::to_string(i), 10, 20));
    return l;
  }
  // Counted from the track's top, which lies below the up button, so 0 means the slider touches
  // that button.
  static int sliderOffset(XScrollBar* b) { return b->mSlider->mTop - (b->mTop + b->mUpHeight); }
  static std::vector<std::string> visible(XSimpleListCtrl* l) {
    std::vector<std::string> out;
    for (auto& v : l->mVisible) out.push_back(v->GetHashString());
    return out;
  }
  ListCalls mCalls;
};

TEST_F(ListTest, ScrollBarButtonsWheelAndSetup) {
  XScrollBar* b = bar();
  // 100 less the two buttons of 16. The slider is 20 high, which leaves it 68 - 20 = 48 pixels to
  // move; the slider offsets below are shares of that room.
  EXPECT_EQ(b->mTrack, 68);
  EXPECT_EQ(b->width(), 16);
  EXPECT_EQ(b->mDown->mTop, 100 + 16 + 68);
  b->SetupScrollBar(5, 0, 1);
  for (int i = 0; i < 6; ++i)
    b->mDown->onLeftButtonDown(nullptr), b->mDown->onLeftButtonUp(nullptr);
  // The sixth press cannot go past the maximum but still reports, so the callback must accept the
  // same position twice.
  EXPECT_EQ(mCalls.positions, (std::vector<int>{1, 2, 3, 4, 5, 5}));
  EXPECT_EQ(sliderOffset(b), 48);  // 5 x 48 / 5
  // The wheel towards the user at the maximum stays there and still calls.
  mEngine->mInput->mMouse.mWheel = -120;
  b->onMouseWheel(nullptr);
  EXPECT_EQ(b->GetPosition(), 5);
  EXPECT_EQ(mCalls.positions.back(), 5);
  EXPECT_EQ(mCalls.positions.size(), 7u);
  mEngine->mInput->mMouse.mWheel = 120;
  b->onMouseWheel(nullptr);
  EXPECT_EQ(b->GetPosition(), 4);
  EXPECT_EQ(sliderOffset(b), 38);  // 4 x 48 / 5 = 38.4
  // The slider is 14 wide in a bar of 16, so it is centred one pixel in from 200.
  EXPECT_EQ(b->mSlider->mLeft, 201);
  // A maximum of 0 keeps the slider at the top.
  b->SetupScrollBar(0, 3, 1);
  EXPECT_EQ(sliderOffset(b), 0);
  b->Remove();
}

TEST_F(ListTest, ScrollBarDragging) {
  XScrollBar* b = bar();
  b->SetupScrollBar(5, 0, 1);
  struct Case {
    int y;  // relative to the track's top
    int offset, position;
    // False for a drag that is ignored: no callback comes and the slider stays where the row
    // before left it, so the order of the rows matters.
    bool moves = true;
  };
  const Case cases[] = {
      {.y = 5, .offset = 0, .position = 0},                   // within half a slider of the top
      {.y = 34, .offset = 24, .position = 2},                 // 24 x (5 / 48) = 2.5
      {.y = 67, .offset = 48, .position = 5},                 // near the bottom: the whole room
      {.y = 0, .offset = 48, .position = 5, .moves = false},  // on the edge: ignored
  };
  // The left button counts as held from here until the release further down, which is why the bar
  // refuses the first set-up after the loop.
  leftButton(true, true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.y);
    mCalls.positions.clear();
    // The bar's top is 100 and its up button 16 high. The slider's middle follows the pointer: 34
    // gives 34 - 10 = 24, 5 would give -5 and stops at 0, and 67 would give 57 and stops at 48.
    XPoint p{205, 100 + 16 + c.y}, d{0, 1};
    b->mSlider->onMouseDrag(&p, &d);
    EXPECT_EQ(sliderOffset(b), c.offset);
    EXPECT_EQ(b->GetPosition(), c.position);
    EXPECT_EQ(mCalls.positions.size(), c.moves ? 1u : 0u);
    EXPECT_EQ(b->mSlider->mLeft, 201);
  }
  // While the button is held inside the bar a set-up changes nothing.
  mEngine->mInput->mMouse.mX = 205;
  mEngine->mInput->mMouse.mY = 150;
  b->SetupScrollBar(9, 1, 1);
  EXPECT_EQ(b->GetMaximum(), 5);
  leftButton(true, false);
  b->SetupScrollBar(9, 1, 1);
  EXPECT_EQ(b->GetMaximum(), 9);
  EXPECT_EQ(sliderOffset(b), 5);  // 48 / 9
  b->Remove();
}

TEST_F(ListTest, ListLayoutScrollsAndWraps) {
  XSimpleListCtrl* l = list(10);
  // The list's width of 120 less the 16 of the scroll bar; items are stretched to it from their
  // own width of 10.
  EXPECT_EQ(l->mItemWidth, 104);
  EXPECT_EQ(visible(l), (std::vector<std::string>{"item0", "item1", "item2", "item3", "item4"}));
  // Items start one pixel below the list's top edge, so five of 20 end at 151. The fifth still
  // counts as visible despite that pixel.
  EXPECT_EQ(l->mVisible.front()->mTop, 51);
  EXPECT_EQ(l->mVisible.back()->mBottom, 151);  // one pixel below the list
  EXPECT_EQ(l->mVisible.front()->width(), 104);
  EXPECT_EQ(l->mNeedsScrollBar, 1u);
  EXPECT_EQ(l->mScrollBar->mParent.get(), l);
  // Ten items less the five that fit: the highest index that may stand first. The page size is one
  // more than the number that fits.
  EXPECT_EQ(l->mScrollBar->GetMaximum(), 5);
  EXPECT_EQ(l->mScrollBar->GetPageSize(), 6);
  EXPECT_EQ(l->mScrollBar->mLeft, 50 + 120 - 16 + 1);
  EXPECT_EQ(l->mChildren.front().get(), l->mScrollBar.get());

  l->MoveSelection(7);
  l->FitSelectionToScreen();
  // Scrolls just far enough: item 7 becomes the last of five rows, so the first is 7 - 5 + 1 = 3.
  EXPECT_EQ(l->mFirstVisible, 3);
  EXPECT_EQ(visible(l).front(), "item3");

  // Keys: Down on the last wraps to the first, Up on the first to the last.
  XWin::SetFocus(l);
  l->MoveSelection(9);
  key(208, true);
  l->onAnyKeyDown();
  key(208, false);
  EXPECT_EQ(l->mSelectedIndex, 0);
  EXPECT_EQ(l->mFirstVisible, 0);
  // This key stays down after the handler ran, for the repeat checked below.
  key(200, true);
  l->onAnyKeyDown();
  EXPECT_EQ(l->mSelectedIndex, 9);
  EXPECT_EQ(l->mFirstVisible, 5);
  // A held key repeats only after 100 ms.
  XWin::RunGUI();
  EXPECT_EQ(l->mSelectedIndex, 9);
  uitest::clockNow() += 101;
  XWin::RunGUI();
  EXPECT_EQ(l->mSelectedIndex, 8);
  key(200, false);
  int selected = 0;
  // Counts over all the items, since each move must also unselect the item it leaves.
  for (auto& i : l->mItems) selected += i->isSelected();
  EXPECT_EQ(selected, 1);

  // The wheel scrolls through the scroll bar.
  mEngine->mInput->mMouse.mWheel = 120;
  const int first = l->mFirstVisible;
  l->onMouseWheel(nullptr);
  EXPECT_EQ(l->mFirstVisible, first - 1);
  mEngine->mInput->mMouse.mWheel = 0;
  XWin::SetFocus(nullptr);
  l->Remove();

  XSimpleListCtrl* shortList = list(3);
  EXPECT_EQ(shortList->mNeedsScrollBar, 0u);
  // The scroll bar exists but hangs in no window while the list is short, so mScrollBar is what
  // keeps it; code must not take its parent for granted.
  EXPECT_EQ(shortList->mScrollBar->mParent.get(), nullptr);
  EXPECT_EQ(shortList->mVisible.size(), 3u);
  // The list answers 0 although the item is gone, as the count shows. The container in the next
  // test answers 1 for a removal, so the two results do not read alike.
  EXPECT_TRUE(shortList->RemoveItem(shortList->GetFirst()) == 0);
  EXPECT_EQ(shortList->mItemCount, 2);
  EXPECT_EQ(visible(shortList), (std::vector<std::string>{"item1", "item2"}));
  shortList->Remove();
}

TEST_F(ListTest, ContainerSelectionFindAndNeighbours) {
  auto* c = new XSimpleContainer;
  mMain->Add(c, false);
  c->mOnSelect = makeFunctor(mCalls, &ListCalls::onItem);
  std::vector<XCtrlItem*> items;
  for (const char* n : {"a", "b", "c"}) {
    items.push_back(new NamedItem(n, 10, 10));
    c->AddItem(items.back());
  }
  struct Case {
    int n, index;
  };
  // An index out of range goes to the opposite end and is not a remainder: with three items 7
  // gives 0, where 7 % 3 would give 1, and -1 gives the last.
  for (Case k : {Case{1, 1}, Case{3, 0}, Case{-1, 2}, Case{7, 0}}) {
    c->MoveSelection(k.n);
    EXPECT_EQ(c->mSelectedIndex, k.index) << k.n;
    EXPECT_EQ(mCalls.items.back(), items[static_cast<size_t>(k.index)]);
  }
  EXPECT_EQ(c->FindItem("c"), items[2]);
  EXPECT_EQ(c->mSelectedIndex, 2);
  EXPECT_EQ(c->FindItem("zz"), nullptr);
  // A search that finds nothing does not keep the old selection; it falls back to the first item.
  EXPECT_EQ(c->mSelectedIndex, 0);
  EXPECT_TRUE(items[0]->isSelected());
  EXPECT_FALSE(items[2]->isSelected());
  // Neighbours wrap round at both ends.
  EXPECT_EQ(c->GetNext(items[2]), items[0]);
  EXPECT_EQ(c->GetPrev(items[0]), items[2]);
  // A click on an item selects it through the container.
  items[1]->onLeftButtonDown(nullptr);
  EXPECT_EQ(c->mSelectedItem, items[1]);
  EXPECT_FALSE(items[0]->isSelected());
  auto* stranger = new NamedItem("x", 1, 1);
  // Empties the log, so the two lines counted below come from the two calls with an item the
  // container does not hold. Those calls log the failed check and still answer, with the first and
  // the last item.
  testenv::takeLines();
  EXPECT_EQ(c->GetNext(stranger), items[0]);
  EXPECT_EQ(c->GetPrev(stranger), items[2]);
  EXPECT_EQ(logged(testenv::takeLines(), "itItem != items.end()"), 2);
  EXPECT_EQ(c->RemoveItem(stranger), 0);
  // The container did not take this item, so the test has to end it itself.
  stranger->Invalidate();
  EXPECT_EQ(c->RemoveItem(items[1]), 1);
  // Removing the selected item also clears the selection, and no neighbour takes it over.
  EXPECT_EQ(c->mSelectedItem, nullptr);
  EXPECT_EQ(c->Count(), 2);
  c->Remove();
}

TEST_F(ListTest, ItemStatesActivationAndImages) {
  auto* l = list(0);
  l->mOnActivate = makeFunctor(mCalls, &ListCalls::onItem);
  auto* item = new XLocalCtrlItem("row");
  auto* plain = new XLocalCtrlItem("plainrow");
  l->AddItem(item);
  l->AddItem(plain);
  auto click = [](XCtrlItem* i) {
    i->onLeftButtonDown(nullptr);
    i->onLeftButtonUp(nullptr);
  };
  item->onMouseIn();
  // The first click only selects; a click on the item already selected activates it, and so does
  // every further one while the pointer stays.
  click(item);
  EXPECT_TRUE(mCalls.items.empty());
  click(item);
  EXPECT_EQ(mCalls.items, std::vector<XCtrlItem*>{item});
  click(item);
  EXPECT_EQ(mCalls.items.size(), 2u);
  // Leaving the item ends that: after coming back the first click does not activate, although the
  // item is still selected.
  item->onMouseOut();
  item->onMouseIn();
  click(item);
  EXPECT_EQ(mCalls.items.size(), 2u);

  auto drawn = [](XCtrlItem* i) {
    drawLog().clear();
    i->onDraw();
    // The first log line cut down to the picture: 7 is the length of "sprite ", so the search
    // finds the blank after the file name and drops the coordinates. An empty string means nothing
    // was drawn.
    return drawLog().empty() ? std::string()
                             : drawLog().front().substr(0, drawLog().front().find(' ', 7));
  };
  // A selected item shows its fifth image, as checked after the loop, so it has to be unselected
  // for the state images to appear.
  item->Unselect();
  const char* byState[] = {"sprite r0.tga", "sprite r1.tga", "sprite r2.tga", "sprite r3.tga"};
  for (int s = 0; s < 4; ++s) {
    item->mState = s;
    EXPECT_EQ(drawn(item), byState[s]);
  }
  item->Select();
  EXPECT_EQ(drawn(item), "sprite r4.tga");
  plain->Select();
  plain->Disable();
  EXPECT_EQ(drawn(plain), "");  // no selected and no disabled image
  // Disabled: clicks and mouse movements change nothing.
  item->Unselect();
  item->Disable();
  const size_t before = mCalls.items.size();
  item->onMouseIn();
  click(item);
  click(item);
  item->onMouseOut();
  EXPECT_EQ(item->mState, XCtrlItem::STATE_DISABLED);
  EXPECT_EQ(drawn(item), "sprite r3.tga");
  EXPECT_EQ(mCalls.items.size(), before);
  l->Remove();
}

// With the buttons' log on, an item logs each press it takes, before its
// selection runs (which may open a dialog of its own); a disabled one none.
TEST_F(ListTest, AnItemLogsThePressesItTakes) {
  // Stops the test when the setting cannot be written, since the counts below would then mean
  // nothing.
  ASSERT_TRUE(Windows::enVelkorProfile::WriteInt("Debug", "LogButtonRects", 1));
  auto* l = list(0);
  auto* item = new XLocalCtrlItem("row");
  l->AddItem(item);
  // Drops what was logged while the item was made and added.
  testenv::takeLines();
  item->onLeftButtonDown(nullptr);
  item->onLeftButtonUp(nullptr);
  EXPECT_EQ(logged(testenv::takeLines(), "button-pressed row"), 1);
  EXPECT_TRUE(item->isSelected());
  item->Disable();
  item->onLeftButtonDown(nullptr);
  // The name is left out here, so a press logged for any button would be found.
  EXPECT_EQ(logged(testenv::takeLines(), "button-pressed"), 0);
  l->Remove();
}

TEST_F(ListTest, LineRefusesAnItemEndingAtItsEdgeAndAlignsBottoms) {
  auto* line = new XSimpleLineCtrl(200);
  mMain->Add(line, false);
  line->MoveTo(10, 10);
  EXPECT_EQ(line->height(), 17);
  auto* a = new NamedItem("a", 120, 17);
  auto* b = new NamedItem("b", 80, 30);
  auto* c = new NamedItem("c", 79, 30);
  EXPECT_EQ(line->AddItem(a), 1);
  // Would end at 120 + 80 = 200, exactly the line's width, and is refused; 79 ends one pixel short
  // and is taken.
  EXPECT_EQ(line->AddItem(b), 0);
  // A refused item stays with the caller, who has to end it.
  b->Invalidate();
  EXPECT_EQ(line->AddItem(c), 1);
  EXPECT_EQ(c->mLeft, 130);
  EXPECT_EQ(line->height(), 30);
  EXPECT_EQ(a->mBottom, line->mBottom);
  EXPECT_EQ(c->mBottom, line->mBottom);
  // The line grew from 17 to 30 and now ends at 40, so the item of height 17 is moved down to
  // start at 23.
  EXPECT_EQ(a->mTop, 23);
  line->Remove();
}

TEST_F(ListTest, TextItemCutToFit) {
  struct Case {
    std::string text;
    int colour;
    std::string shown;
    // Colour 0 starts the label at a fixed 10 pixels. 0xF9C26B centres it by the uncut text: 16
    // characters take 112 pixels, and (100 - 112) / 2 = -6, although only 11 are shown.
    int labelLeft;
  };
  const Case cases[] = {
      {.text = "abcdefghijklmnop",
       .colour = 0,
       .shown = "abcdefghijk",
       .labelLeft = 10},  // 77 <= 80
      {.text = "", .colour = 0, .shown = "", .labelLeft = 10},
      {.text = "abc", .colour = 0xF9C26B, .shown = "abc", .labelLeft = 39},  // (100 - 21) / 2
      // Centred from the whole text, then cut.
      {.text = "abcdefghijklmnop", .colour = 0xF9C26B, .shown = "abcdefghijk", .labelLeft = -6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto* item = new XLocalTextCtrlItem(c.text.c_str(), "row", c.colour);
    EXPECT_EQ(item->GetText(), c.shown);
    EXPECT_EQ(item->mLabel->mLeft, c.labelLeft);
    EXPECT_EQ(item->mLabel->mTop, 10);
    item->Invalidate();
  }
  XLocalButton::button_hash_table.Parse("wide 0 0 5000 20 w.tga w.tga w.tga");
  const std::string longText(300, 'x');
  auto* item = new XLocalTextCtrlItem(longText.c_str(), "wide", 0);
  // 300 characters take 2100 pixels and would fit in 5000, so this cut comes from a limit on the
  // length, not from the width.
  EXPECT_EQ(std::string(item->GetText()).size(), 259u);
  item->Invalidate();
}

TEST_F(ListTest, DropDownOpensPicksAndCloses) {
  auto* sel = new XSelectCtrl;
  mMain->Add(sel, false);
  sel->MoveTo(300, 200);
  sel->mCallback = makeFunctor(mCalls, &ListCalls::onItem);
  // The closed selector takes its size from the "mb_std_item" record.
  EXPECT_EQ(sel->width(), 100);
  EXPECT_EQ(sel->height(), 24);
  for (const char* t : {"alpha", "beta", "gamma"}) sel->AddItem(t, false);
  auto* other = child(mMain, {0, 0, 50, 50}, Windows::WIN_FLAG_FOCUS);

  // The button opens the list under the face and a second press closes it.
  auto* button = static_cast<XLocalButton*>(sel->mChildren.front().get());
  EXPECT_EQ(button->mLeft, 300 + 100 - 3);
  button->mCallback();
  ASSERT_TRUE(sel->isOpen());
  EXPECT_TRUE(sel->isFocused());
  // The open list overlaps the face by 3 pixels on both axes: 300 - 3 = 297 and 200 + 24 - 3 =
  // 221. Its height does not follow the entries, as three of 24 would need only 72.
  EXPECT_EQ(sel->mList->mLeft, 297);
  EXPECT_EQ(sel->mList->mTop, 221);
  EXPECT_EQ(sel->mList->height(), 120);
  button->mCallback();
  EXPECT_FALSE(sel->isOpen());
  // Losing the focus closes it.
  button->mCallback();
  XWin::SetFocus(other);
  EXPECT_FALSE(sel->isOpen());

  // Picking with the mouse: label, closed, one callback, no selection left.
  button->mCallback();
  XCtrlItem* beta = std::next(sel->mList->mItems.begin())->get();
  const int x = beta->mLeft + 5, y = beta->mTop + 5;
  mouse(x, y, false);
  mouse(x, y, true);
  mouse(x, y, false);
  EXPECT_STREQ(sel->GetText(), "beta");
  EXPECT_STREQ(sel->mFace->GetText(), "beta");
  EXPECT_FALSE(sel->isOpen());
  EXPECT_EQ(mCalls.items, std::vector<XCtrlItem*>{beta});
  for (auto& i : sel->mList->mItems) EXPECT_FALSE(i->isSelected());

  sel->Select("gamma");
  EXPECT_STREQ(sel->GetText(), "gamma");
  // An unknown name leaves the label and does not clear it.
  sel->Select("nothing");
  EXPECT_STREQ(sel->GetText(), "gamma");

  // Quiet entries join the layout with the next one added normally.
  sel->AddItem("quiet", true);
  // The quiet entry is counted at once but not laid out, so anything that reads mVisible misses it
  // until the next normal add.
  EXPECT_EQ(sel->mList->mItemCount, 4);
  EXPECT_EQ(sel->mList->mVisible.size(), 3u);
  sel->AddItem("loud", false);
  EXPECT_EQ(sel->mList->mVisible.size(), 5u);
  mouse(5, 5, false);
  sel->Remove();
  other->Remove();
}

// The ids of the window's children, in drawing order.
std::vector<unsigned> childIds(const XWin* w) {
  std::vector<unsigned> ids;
  for (const auto& c : w->mChildren) ids.push_back(c->mId);
  return ids;
}

// w is the window or one of its descendants.
bool within(const XWin* w, const XWin* window) {
  for (; w; w = w->mParent.get())
    if (w == window) return true;
  return false;
}

// The index of the first draw-log line, or -1.
int drawnAt(const std::string& line) {
  const auto& log = drawLog();
  // The whole line must match, coordinates included, so a sprite drawn elsewhere is not taken for
  // this one.
  const auto at = std::find(log.begin(), log.end(), line);
  return at == log.end() ? -1 : static_cast<int>(at - log.begin());
}

// A button placed after the selector over its open list's third entry: the
// open list is drawn over it and takes the click there; closed, the
// selector's place among its siblings is as before, also with a sibling
// added meanwhile, and the button is hit again.
TEST_F(ListTest, AnOpenDropDownLiesOverItsLaterSiblings) {
  XLocalButton::button_hash_table.Parse("sibling 0 0 60 40 s0.tga s1.tga s2.tga");
  auto* before = child(mMain, {0, 0, 50, 50});
  auto* sel = new XSelectCtrl;
  mMain->Add(sel, false);
  sel->MoveTo(300, 200);
  sel->mCallback = makeFunctor(mCalls, &ListCalls::onItem);
  for (const char* t : {"alpha", "beta", "gamma", "delta", "epsilon", "zeta"})
    sel->AddItem(t, false);
  int pressed = 0;
  struct Counter {
    int* n;
    int onPress() {
      ++*n;
      return 0;
    }
  } counter{&pressed};
  auto* sibling = new XLocalButton(makeFunctor(counter, &Counter::onPress), "sibling");
  mMain->Add(sibling, false);
  // The button covers 265 to 305 in height, below the closed face, which ends at 224. The asserts
  // further down make sure it really overlaps the third entry.
  sibling->MoveTo(300, 265);
  // Opening the list changes the order of the children, so the order to come back to is saved
  // first.
  const std::vector<unsigned> closed = childIds(mMain);

  auto* arrow = static_cast<XLocalButton*>(sel->mChildren.front().get());
  arrow->mCallback();
  ASSERT_TRUE(sel->isOpen());
  // Taken from the laid-out items, since the test needs the entry's place on the screen.
  XCtrlItem* gamma = std::next(sel->mList->mVisible.begin(), 2)->get();
  ASSERT_LT(gamma->mTop, sibling->mBottom);
  ASSERT_GT(gamma->mBottom, sibling->mTop);
  drawLog().clear();
  mMain->onDraw();
  const int siblingDrawn = drawnAt("sprite s0.tga 300,265");
  // The log keeps the order of drawing, so a higher index means drawn later and on top.
  const int gammaDrawn =
      drawnAt("sprite i0.tga " + std::to_string(gamma->mLeft) + "," + std::to_string(gamma->mTop));
  ASSERT_GE(siblingDrawn, 0);
  EXPECT_GT(gammaDrawn, siblingDrawn) << "the entry is drawn over the button";

  const int x = sibling->mLeft + 10, y = (gamma->mTop + gamma->mBottom) / 2;
  XPoint p{x, y};
  // The hit test has to agree with the drawing, or a click would go to a window the user cannot
  // see.
  EXPECT_TRUE(within(mMain->GetTopWindow(&p), gamma));
  mouse(x, y, false);
  mouse(x, y, true);
  mouse(x, y, false);
  EXPECT_EQ(mCalls.items, std::vector<XCtrlItem*>{gamma});
  EXPECT_STREQ(sel->GetText(), "gamma");
  EXPECT_EQ(pressed, 0) << "the press did not reach the button";
  EXPECT_FALSE(sel->isOpen());
  EXPECT_EQ(childIds(mMain), closed);
  // The same point belongs to the button again once the list is closed.
  EXPECT_TRUE(within(mMain->GetTopWindow(&p), sibling));

  // A window added while the list is open stays the last one.
  arrow->mCallback();
  auto* added = child(mMain, {600, 0, 650, 50});
  arrow->mCallback();
  // Closing may put back only the selector. Restoring the saved order as a whole would lose the
  // new window or move it from the end.
  std::vector<unsigned> grown = closed;
  grown.push_back(added->mId);
  EXPECT_EQ(childIds(mMain), grown);
  mouse(700, 500, false);
  // The casts give the braced list one element type, without which the loop does not compile.
  for (XWin* w : {static_cast<XWin*>(sel), before, static_cast<XWin*>(sibling), added}) w->Remove();
}

// Tab and Shift+Tab from an open selector move the focus to the siblings
// beside its own place; with no sibling to take the focus the list stays
// open, drawn last.
TEST_F(ListTest, TabFromAnOpenDropDownWalksFromItsPlace) {
  struct Case {
    const char* name;
    bool shift = false;
    bool focusable = true;
    int focus;  // 0 the window before the selector, 1 the one after, 2 the selector
  };
  const Case cases[] = {{.name = "Tab", .focus = 1},
                        {.name = "Shift+Tab", .shift = true, .focus = 0},
                        {.name = "none takes it", .focusable = false, .focus = 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Windows::DWORD flags = c.focusable ? Windows::WIN_FLAG_FOCUS : 0;
    // A parent of its own limits the siblings that Tab can reach to the windows made here.
    auto* parent = child(mMain, {0, 0, 800, 600});
    auto* before = child(parent, {0, 0, 50, 50}, flags);
    auto* sel = new XSelectCtrl;
    parent->Add(sel, false);
    sel->MoveTo(300, 200);
    sel->AddItem("alpha", false);
    auto* after = child(parent, {0, 100, 50, 150}, flags);
    // Shows up a walk that starts from the wrong place: the open selector is drawn last, so
    // Shift+Tab counted from there would reach this window instead of the one before the selector.
    child(parent, {600, 0, 650, 50}, flags);  // the last child
    const std::vector<unsigned> closed = childIds(parent);
    static_cast<XLocalButton*>(sel->mChildren.front().get())->mCallback();
    ASSERT_TRUE(sel->isFocused());

    // Shift has to be down before Tab arrives, because the handler reads both.
    key(Windows::KEY_LSHIFT, c.shift);
    key(Windows::KEY_TAB, true);
    XWin::focused->onAnyKeyDown();
    key(Windows::KEY_TAB, false);
    key(Windows::KEY_LSHIFT, false);
    const XWin* expected[] = {before, after, sel};
    EXPECT_EQ(XWin::focused.get(), expected[c.focus]);
    // The list stays open only where the focus had nowhere to go.
    EXPECT_EQ(sel->isOpen(), c.focus == 2);
    if (sel->isOpen()) {
      EXPECT_EQ(parent->mChildren.back().get(), sel);
      // Taking the focus away closes the list, which lets the order check below hold for this case
      // too.
      XWin::SetFocus(nullptr);
    }
    EXPECT_EQ(childIds(parent), closed);
    // Lets go of the focused window before it is removed along with its parent, so the next case
    // starts without one.
    XWin::focused.reset();
    parent->Remove();
  }
}

}  // namespace
