// The drop-down selector.
#include "ui/controls/selectctrl.h"

#include <algorithm>
#include <cstring>
#include <list>
#include <vector>

#include "ui/controls/scrollbar.h"
#include "ui/controls/textctrl.h"
#include "ui/core/xwin.h"

namespace Windows {

// Builds a closed selector sized by its face, with a label, a button and a list that is no child
// until it is opened. onSelectButton adds the list and moves the selector to the end of its
// parent's children; Close undoes both. A click on an entry reaches onSelectedItem, which updates
// the labels, closes the list and calls the owner back. The face is never added as a child, nor is
// the closed list, so Invalidate has to end them itself.
XSelectCtrl::XSelectCtrl() {
  MoveTo(0, 0);
  mFace = new XLocalTextCtrlItem("", "mb_std_item", 0);
  const int faceWidth = mFace->width(), faceHeight = mFace->height();
  auto* button = new XLocalButton(makeFunctor(*this, &XSelectCtrl::onSelectButton), "mb_dropdown");
  Add(button, false);
  button->MoveTo(mLeft + faceWidth - 3, mTop);
  mBackground = CreateAlphaSprite("Country_button_normal.tga");
  mLabel = new XTextCtrl("", 0, font13);
  Add(mLabel, false);
  mLabel->MoveTo(mLeft + 6, mTop + 6);
  mRight = mLeft + faceWidth;
  mBottom = mTop + faceHeight;
  mList = new XSimpleListCtrl(faceWidth + 20, faceHeight * 5, true);
  mList->mFlags = 0;  // a click in the list keeps the focus on the selector
}

XSelectCtrl::~XSelectCtrl() {
  Close();
}

void XSelectCtrl::Invalidate() {
  XPtr<XWin> self(this);
  // Read before the base call can change it, so a repeated call leaves the face and the list
  // alone.
  const bool valid = mValid != 0;
  Close();
  XWin::Invalidate();
  if (!valid) return;
  for (XWin* w : {static_cast<XWin*>(mList.get()), static_cast<XWin*>(mFace.get())}) {
    if (w && w->mValid) w->Invalidate();
  }
}

void XSelectCtrl::Close() {
  if (mList && mList->mParent) mList->Remove();
  Lower();
}

namespace {

std::list<XPtr<XWin>>::iterator siblingById(std::list<XPtr<XWin>>& children, unsigned int id) {
  return std::find_if(children.begin(), children.end(),
                      [id](const XPtr<XWin>& w) { return w && w->mId == id; });
}

}  // namespace

void XSelectCtrl::Raise() {
  // Puts an already raised selector back first, so the follower recorded below is the one at its
  // own place.
  Lower();
  if (!mParent) return;
  auto& siblings = mParent->mChildren;
  const auto self = siblingById(siblings, mId);
  if (self == siblings.end()) return;
  const auto next = std::next(self);
  if (next == siblings.end()) return;  // already drawn last
  mRaised = true;
  mRaisedIn = mParent->mId;
  // An id rather than an iterator: the sibling may leave while the selector is raised, and Lower
  // then simply finds nothing.
  mFollower = (*next)->mId;
  // Relinks the node without copying: A, S, B, C becomes A, B, C, S with B as the follower.
  siblings.splice(siblings.end(), siblings, self);
}

void XSelectCtrl::Lower() {
  if (!mRaised) return;
  mRaised = false;
  // Under another parent the recorded follower means nothing, so the order stays as it is.
  if (!mParent || mParent->mId != mRaisedIn) return;
  auto& siblings = mParent->mChildren;
  const auto self = siblingById(siblings, mId);
  const auto follower = siblingById(siblings, mFollower);
  // Back in front of B. If B has gone, the selector stays last.
  if (self != siblings.end() && follower != siblings.end())
    siblings.splice(follower, siblings, self);
}

int XSelectCtrl::onDraw() {
  if (mBackground) mBackground->draw(static_cast<float>(mLeft), static_cast<float>(mTop));
  return XWin::onDraw();
}

int XSelectCtrl::onLostFocus() {
  Close();
  return 0;
}

int XSelectCtrl::onAnyKeyDown() {
  XPtr<XWin> hold(this);
  const bool tab = mRaised && isKeyDown(KEY_TAB);
  if (tab) Lower();
  XWin::onAnyKeyDown();
  // Asked again, because the base handler may have moved the focus and so closed the list.
  if (tab && isOpen()) Raise();
  return 0;
}

int XSelectCtrl::onSelectButton() {
  XPtr<XWin> hold(this);
  if (!mList->mParent) {
    // The selector needs the focus while open, since onLostFocus is what closes the list.
    SetFocus(this);
    Add(mList.get(), true);
    mList->MoveTo(mLeft - 3, mTop + mFace->height() - 3);
    Raise();
  } else {
    Close();
  }
  return 0;
}

void XSelectCtrl::AddItem(XCtrlItem* item, bool quiet) {
  if (!item) return;
  if (!quiet) {
    mList->AddItem(item);
  } else {
    // The qualified call below goes past the list's own AddItem, so the activation hook, the count
    // and the scroll bar are seen to here.
    item->mOnActivate = makeFunctor(*mList, &XSimpleListCtrl::onItemActivated);
    mList->XSimpleContainer::AddItem(item);
    // The count before adding is the new entry's index: the fifth entry sets a maximum of 4.
    const int before = mList->mItemCount++;
    mList->mScrollBar->SetupScrollBar(before, mList->mFirstVisible, 1);
  }
  item->mOnSelect = makeFunctor(*this, &XSelectCtrl::onSelectedItem);
}

void XSelectCtrl::AddItem(const char* text, bool quiet) {
  auto* item = new XLocalTextCtrlItem(text, "mb_std_item", 0);
  AddItem(item, quiet);
}

int XSelectCtrl::onSelectedItem(XCtrlItem* item) {
  XPtr<XWin> hold(this);
  Select(item);
  // Closed before the callback, so the owner finds the new text shown and the list gone.
  Close();
  mCallback(item);
  mList->UnselectAll();
  return 0;
}

int XSelectCtrl::Select(XCtrlItem* item) {
  auto* entry = dynamic_cast<XLocalTextCtrlItem*>(item);
  if (!entry) return 0;
  const std::string text = entry->GetText();
  ShowText(text.c_str());
  return 0;
}

void XSelectCtrl::ShowText(const char* text) {
  // The face's label is kept in step, but GetText reads mLabel.
  mFace->mLabel->SetText(text);
  mLabel->SetText(text);
}

void XSelectCtrl::Select(const char* text) {
  if (!text) return;
  // Holds the entries in a copy, so the walk does not depend on mItems staying unchanged.
  std::vector<XPtr<XCtrlItem>> entries(mList->mItems.begin(), mList->mItems.end());
  for (auto& e : entries) {
    auto* entry = dynamic_cast<XLocalTextCtrlItem*>(e.get());
    if (entry && std::strcmp(entry->GetText(), text) == 0) Select(entry);
  }
}

const char* XSelectCtrl::GetText() const {
  return mLabel ? mLabel->GetText() : "";
}

}  // namespace Windows
