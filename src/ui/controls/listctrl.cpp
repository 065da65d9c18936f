// Selectable items, their container, the scrolling list and the item kinds.
#include "ui/controls/listctrl.h"

#include <algorithm>
#include <cstring>

#include "platform/base/logging.h"
#include "ui/controls/scrollbar.h"
#include "ui/controls/textctrl.h"
#include "ui/core/uiengine.h"

namespace Windows {

// --- XCtrlItem

XCtrlItem::XCtrlItem() {
  MoveTo(0, 0);
}

int XCtrlItem::onLeftButtonDown(XPoint*) {
  if (mState == STATE_DISABLED) return 0;
  XPtr<XWin> hold(this);  // the callback may take the item away
  mState = STATE_PRESSED;
  mOnSelect(this);
  return 0;
}

// The first press and release make the count 1, the second makes it 2 and activates, and so does
// each later one until the mouse enters or leaves. A release without a press here only sets hover.
int XCtrlItem::onLeftButtonUp(XPoint*) {
  XPtr<XWin> hold(this);
  if (mState == STATE_PRESSED) {
    mState = STATE_HOVER;
    if (++mClickCount > 1) mOnActivate(this);
  } else if (mState != STATE_DISABLED) {
    mState = STATE_HOVER;
  }
  return 0;
}

int XCtrlItem::onMouseIn() {
  mClickCount = 0;
  if (mState != STATE_DISABLED) mState = STATE_HOVER;
  return 0;
}

int XCtrlItem::onMouseOut() {
  mClickCount = 0;
  if (mState != STATE_DISABLED) mState = STATE_NORMAL;
  return 0;
}

// --- XSimpleContainer

std::list<XPtr<XCtrlItem>>::iterator XSimpleContainer::FindById(const XCtrlItem* item) {
  if (!item) return mItems.end();
  return std::find_if(mItems.begin(), mItems.end(),
                      [id = item->mId](const XPtr<XCtrlItem>& i) { return i->mId == id; });
}

void XSimpleContainer::Invalidate() {
  // The items are not children, so they are ended here. The call is virtual: a list runs its own
  // version, which also drops its visible items.
  if (mValid) KillAllItems();
  XWin::Invalidate();
}

void XSimpleContainer::KillAllItems() {
  while (!mItems.empty()) {
    // The item leaves the list before it is ended, and this pointer keeps it alive for the checks
    // that follow.
    XPtr<XCtrlItem> item = mItems.front();
    mItems.pop_front();
    if (item->mParent) {
      item->mReleaseOnRemove = 0;
      item->Remove();
    }
    if (item->mValid) item->Invalidate();
  }
  mSelectedItem = nullptr;
  mSelectedIndex = 0;
}

int XSimpleContainer::AddItem(XCtrlItem* item) {
  if (!item) {
    QN_assert_failed("item", __FILE__, __LINE__);
    return 0;
  }
  mItems.emplace_back(item);
  item->mOnSelect = makeFunctor(*this, &XSimpleContainer::onItemSelected);
  // Copied at this moment, so a container's activation callback has to be set before its items are
  // added.
  item->mOnActivate = mOnActivate;
  return 1;
}

int XSimpleContainer::RemoveItem(XCtrlItem* item) {
  auto i = FindById(item);
  if (i == mItems.end()) return 0;
  // Keeps the item alive once the list has dropped its reference.
  XPtr<XCtrlItem> held = *i;
  mItems.erase(i);
  if (mSelectedItem && mSelectedItem->mId == held->mId) mSelectedItem = nullptr;
  // Out of the tree first, so a shown item ends cleanly.
  if (held->mParent) {
    held->mReleaseOnRemove = 0;
    held->Remove();
  }
  if (held->mValid) held->Invalidate();
  return 1;
}

int XSimpleContainer::SelectItem(int n) {
  const int c = Count();
  if (c == 0) {
    mSelectedIndex = 0;
    return 0;
  }
  // With 5 items, 5 becomes 0, and -1 or -7 becomes 4: a step past an end wraps to the other end
  // and does not carry the remainder.
  if (n >= c) n = 0;
  if (n < 0) n = c - 1;
  auto i = mItems.begin();
  std::advance(i, n);
  mSelectedIndex = n;
  // Holds the item, because the selection callback may remove it from the list.
  XPtr<XCtrlItem> item = *i;
  item->Select();
  mSelectedItem = item.get();
  mOnSelect(item.get());
  return 0;
}

int XSimpleContainer::SelectItem(XCtrlItem* item) {
  // An item not held gives the end position, which equals Count(), and SelectItem(int) turns that
  // into 0.
  return SelectItem(static_cast<int>(std::distance(mItems.begin(), FindById(item))));
}

void XSimpleContainer::UnselectAll() {
  for (auto& i : mItems) i->Unselect();
}

int XSimpleContainer::MoveSelection(int n) {
  UnselectAll();
  return SelectItem(n);
}

// A press on an item arrives here through its mOnSelect. The others are unselected first because
// SelectItem leaves their flags alone, then the container's own callback runs.
int XSimpleContainer::onItemSelected(XCtrlItem* item) {
  UnselectAll();
  SelectItem(item);
  return 0;
}

int XSimpleContainer::onItemActivated(XCtrlItem* item) {
  mOnActivate(item);
  return 0;
}

XCtrlItem* XSimpleContainer::GetFirst() {
  return mItems.empty() ? nullptr : mItems.front().get();
}

XCtrlItem* XSimpleContainer::GetNext(XCtrlItem* item) {
  if (mItems.empty()) return nullptr;
  auto i = FindById(item);
  if (i == mItems.end()) {
    QN_assert_failed("itItem != items.end()", __FILE__, __LINE__);
    return mItems.front().get();
  }
  return ++i == mItems.end() ? mItems.front().get() : i->get();
}

XCtrlItem* XSimpleContainer::GetPrev(XCtrlItem* item) {
  if (mItems.empty()) return nullptr;
  auto i = FindById(item);
  if (i == mItems.end()) {
    QN_assert_failed("itItem != items.end()", __FILE__, __LINE__);
    return mItems.back().get();
  }
  return i == mItems.begin() ? mItems.back().get() : std::prev(i)->get();
}

// The search changes the selection, so the selection callback runs for a match and also for the
// fallback to the first item. A null text matches nothing.
XCtrlItem* XSimpleContainer::FindItem(const char* text) {
  for (auto& i : mItems) {
    if (i && text && std::strcmp(i->GetHashString(), text) == 0) {
      XPtr<XCtrlItem> item = i;
      UnselectAll();
      SelectItem(item.get());
      return item.get();
    }
  }
  UnselectAll();
  if (!mItems.empty()) SelectItem(0);
  return nullptr;
}

// --- XSimpleListCtrl

DWORD XSimpleListCtrl::scroll_wait = uiNow();

XSimpleListCtrl::XSimpleListCtrl(int width, int height, bool scrollBar)
    : mScrollBarAllowed(scrollBar) {
  mRight = mLeft + width;
  mBottom = mTop + height;
  // Must exist before CreateChilds below, which uses it without a check.
  mScrollBar = new XScrollBar(SBS_VERTICAL_BAR, height,
                              makeFunctor(*this, &XSimpleListCtrl::ScrollCallBack));
  mItemWidth = width - mScrollBar->width();
  CreateChilds();
  mFlags = WIN_FLAG_FOCUS;
}

void XSimpleListCtrl::Invalidate() {
  XPtr<XWin> self(this);  // the base gives up the window's own reference
  // Read before the base ends the window, so the scroll bar is ended only on the first call. A
  // hidden scroll bar is outside the tree and would not be reached through it.
  const bool valid = mValid != 0;
  XSimpleContainer::Invalidate();
  mVisible.clear();
  if (valid && mScrollBar && mScrollBar->mValid) {
    if (mScrollBar->mParent) mScrollBar->Remove();
    mScrollBar->Invalidate();
  }
}

// Claims every point of the rectangle for the list itself without asking its items. The right and
// bottom edges lie outside.
XWin* XSimpleListCtrl::GetTopWindowM(XPoint* p) {
  return p && p->x >= mLeft && p->x < mRight && p->y >= mTop && p->y < mBottom ? this : nullptr;
}

int XSimpleListCtrl::onMouseWheel(XPoint* p) {
  if (mNeedsScrollBar && mScrollBar) mScrollBar->onMouseWheel(p);
  return 0;
}

void XSimpleListCtrl::MoveByKeys() {
  const int page = mScrollBar ? mScrollBar->GetPageSize() : 1;
  int target = 0;
  if (isKeyDown(KEY_DOWN)) {
    target = mSelectedIndex + 1;
  } else if (isKeyDown(KEY_UP)) {
    target = mSelectedIndex - 1;
  } else if (isKeyDown(KEY_PGUP)) {
    // With a page of 11 this goes back 9 items. From index 3 the target is -6, which MoveSelection
    // wraps to the last item.
    target = mSelectedIndex - page + 2;
  } else if (isKeyDown(KEY_PGDN)) {
    target = mSelectedIndex + page - 2;
  } else {
    return;
  }
  MoveSelection(target);
  // Runs after the selection, since it scrolls by the new mSelectedIndex.
  FitSelectionToScreen();
}

int XSimpleListCtrl::onAnyKeyDown() {
  XPtr<XWin> hold(this);
  if (!uiLeftHeld()) MoveByKeys();
  scroll_wait = uiNow();
  return XWin::onAnyKeyDown();
}

int XSimpleListCtrl::Run() {
  if (isFocused() && uiNow() - scroll_wait > REPEAT_MS && !uiLeftHeld()) {
    XPtr<XWin> hold(this);
    MoveByKeys();
    scroll_wait = uiNow();
  }
  return XWin::Run();
}

int XSimpleListCtrl::onGetFocus() {
  // Selecting again also calls the selection callback, so gaining focus reports the current item
  // anew.
  SelectItem(mSelectedIndex);
  return 0;
}

void XSimpleListCtrl::KillAllItems() {
  mItemCount = 0;
  XSimpleContainer::KillAllItems();
  mVisible.clear();
}

int XSimpleListCtrl::AddItem(XCtrlItem* item) {
  if (!item) return XSimpleContainer::AddItem(item);
  item->mOnActivate = makeFunctor(*this, &XSimpleListCtrl::onItemActivated);
  XSimpleContainer::AddItem(item);
  mScrollBar->SetupScrollBar(mItemCount, mFirstVisible, 1);
  ++mItemCount;
  // The list is laid out on every add, which replaces the provisional page of 1 set above.
  CreateChilds();
  return 1;
}

int XSimpleListCtrl::RemoveItem(XCtrlItem* item) {
  // The count falls only when the item was held. The layout follows in either case and lets go of
  // the reference mVisible may still have.
  if (XSimpleContainer::RemoveItem(item)) --mItemCount;
  CreateChilds();
  return 0;
}

int XSimpleListCtrl::onItemActivated(XCtrlItem* item) {
  mOnActivate(item);
  return 0;
}

// Takes the shown items and the scroll bar out of the tree, adds the whole items that fit from
// mFirstVisible, then works out the page and puts the bar back if needed. Only shown items are
// children, so this must run after any change to the items, their heights or mFirstVisible.
void XSimpleListCtrl::CreateChilds() {
  for (auto& v : mVisible)
    if (v->mParent) v->Remove();
  mVisible.clear();
  if (mScrollBar->mParent) mScrollBar->Remove();

  // A start above 0 means items are hidden above, so the bar is needed even if all the rest fit.
  mNeedsScrollBar = mFirstVisible > 0 ? 1 : 0;
  const int listHeight = height();
  auto i = mItems.begin();
  // The index can exceed the count after items were removed, and advancing past the end is not
  // allowed.
  std::advance(i, std::clamp(mFirstVisible, 0, Count()));
  for (int y = 0; y < listHeight && i != mItems.end(); ++i) {
    XCtrlItem* item = i->get();
    // Only whole items are shown. In a list 170 high with 17-pixel rows, the tenth ends at exactly
    // 170 and still fits.
    if (y + item->height() > listHeight) {
      mNeedsScrollBar = 1;
      break;
    }
    item->MoveTo(mLeft, mTop + y + 1);
    item->mRight = item->mLeft + mItemWidth;
    mVisible.emplace_back(item);
    Add(item, true);
    y += item->height();
  }
  // Covers the loop ending because the height was used up exactly, where the break above is not
  // reached.
  if (i != mItems.end()) mNeedsScrollBar = 1;

  // The page: the items that fit from the end (the first one never counts).
  int k = 0;
  int sum = 0;
  // Counts back until the sum exceeds the height, so k includes the first item that does not fit.
  // With 30 rows of 17 in 170 pixels, the eleventh makes 187 and k is 11.
  for (auto j = mItems.end(); j != mItems.begin() && std::prev(j) != mItems.begin();) {
    --j;
    sum += (*j)->height();
    ++k;
    if (sum > listHeight) break;
  }
  // Continuing those numbers, the range is 30 - 11 + 1 = 20, the first index from which the rest
  // of the list fits.
  mScrollBar->SetupScrollBar(Count() - k + 1, mFirstVisible, k);
  mScrollBar->ChangeSize(listHeight);

  if (mScrollBarAllowed && mNeedsScrollBar) {
    AddToBack(mScrollBar.get(), true);
    mScrollBar->MoveTo(mRight - mScrollBar->width() + 1, mTop);
  }
}

int XSimpleListCtrl::ScrollCallBack(int position) {
  mFirstVisible = position;
  CreateChilds();
  return 0;
}

void XSimpleListCtrl::FitSelectionToScreen() {
  const int page = mScrollBar->GetPageSize();
  if (mSelectedIndex < mFirstVisible) {
    mFirstVisible = mSelectedIndex;
  } else if (mSelectedIndex - mFirstVisible > page - 2 && mNeedsScrollBar) {
    // With a page of 11 and the first visible at 0, selecting index 10 gives 10 - 11 + 2 = 1, so
    // rows 1 to 10 are shown. Index 9 needs no scrolling.
    mFirstVisible = mSelectedIndex - page + 2;
  }
  CreateChilds();
}

// --- XLocalCtrlItem and the other items

XLocalCtrlItem::XLocalCtrlItem(const char* key) : mRectLog(key) {
  BUTTON_LOCAL_INFO info;
  XLocalButton::GetInfoForKey(key, &info);
  for (int k = 0; k < BUTTON_LOCAL_INFO::IMAGE_COUNT; ++k)
    if (k < 3 || info.image[k][0]) mImages[k] = CreateAlphaSprite(info.image[k]);
  mRight = mLeft + info.width;
  mBottom = mTop + info.height;
}

int XLocalCtrlItem::onDraw() {
  mRectLog.Drawn(*this);
  XUiSprite* s = nullptr;
  // Without a selected image, a selected item falls through to the image of its state. A missing
  // state image draws nothing.
  if (mSelected && mImages[4]) {
    s = mImages[4].get();
  } else if (mState >= STATE_NORMAL && mState <= STATE_DISABLED) {
    s = mImages[mState].get();
  }
  if (s) s->draw(static_cast<float>(mLeft), static_cast<float>(mTop));
  return XWin::onDraw();
}

int XLocalCtrlItem::onLeftButtonDown(XPoint* p) {
  // Logged before the base call, whose selection callback may take the item away.
  if (mState != STATE_DISABLED) mRectLog.Pressed();
  return XCtrlItem::onLeftButtonDown(p);
}

XSimpleImgCtrlItem::XSimpleImgCtrlItem(XUiSprite* sprite) : mSprite(sprite) {
  // A null sprite leaves the rectangle empty. The sprite has to outlive the item, which keeps a
  // plain pointer.
  if (mSprite) {
    mRight = mLeft + mSprite->width();
    mBottom = mTop + mSprite->height();
  }
}

int XSimpleImgCtrlItem::onDraw() {
  if (mSprite) mSprite->draw(static_cast<float>(mLeft), static_cast<float>(mTop));
  return XWin::onDraw();
}

XSimpleLineCtrl::XSimpleLineCtrl(int width) : mContainer(new XSimpleContainer) {
  mRight = mLeft + width;
  mBottom = mTop + INITIAL_HEIGHT;
}

void XSimpleLineCtrl::Invalidate() {
  XPtr<XWin> self(this);
  const bool valid = mValid != 0;
  XCtrlItem::Invalidate();
  // The container is not a child of the line, so it is ended separately.
  if (valid && mContainer && mContainer->mValid) mContainer->Invalidate();
}

int XSimpleLineCtrl::AddItem(XCtrlItem* item) {
  if (!item) return 0;
  int sum = 0;
  for (auto& c : mContainer->mItems) sum += c->width();
  // An exact fit is refused too: at width 100 with 60 used, a 40-pixel item returns 0 and stays
  // with the caller.
  if (width() <= sum + item->width()) return 0;
  Add(item, true);
  item->MoveTo(mLeft + sum, mTop);
  // The line grows for a taller item and never shrinks here.
  mBottom = mTop + vMax(height(), item->height());
  mContainer->AddItem(item);
  // Earlier items move as well: when the line grows from 17 to 24, they go down by 7.
  for (auto& c : mContainer->mItems) c->Move(0, mBottom - c->mBottom);
  return 1;
}

XLocalTextCtrlItem::XLocalTextCtrlItem(const char* text, const char* buttonKey, int colour)
    : XLocalCtrlItem(buttonKey) {
  char buffer[TEXT_SIZE] = {};
  // Copies at most TEXT_SIZE - 1 bytes, and the zeroed buffer supplies the terminator.
  if (text) std::memcpy(buffer, text, strnlen(text, TEXT_SIZE - 1));
  mLabel = new XTextCtrl(buffer, static_cast<unsigned long>(colour), font13);
  Add(mLabel, false);
  if (colour == 0) {
    mLabel->MoveTo(mLeft + 10, mTop + 10);
  } else {
    mLabel->MoveTo(mLeft + (width() - mLabel->width()) / 2, mTop + 10);
  }
  // Drops one byte from the end at a time and measures again. It stops at an empty text if nothing
  // fits.
  for (size_t n = std::strlen(buffer); n > 0 && mLabel->width() > width() - 20;) {
    buffer[--n] = '\0';
    mLabel->SetText(buffer);
  }
}

const char* XLocalTextCtrlItem::GetText() const {
  return mLabel ? mLabel->GetText() : "";
}

}  // namespace Windows
