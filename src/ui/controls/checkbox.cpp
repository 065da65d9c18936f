// Check boxes, marker boxes, the select box and the radio group.
#include "ui/controls/checkbox.h"

#include <iterator>

#include "platform/base/logging.h"
#include "ui/controls/textctrl.h"

namespace Windows {

// --- XCheckBox

XCheckBox::XCheckBox(const char* text, bool checked, Functor0<int> callback)
    : mChecked(checked ? 1 : 0), mCallback(callback) {
  // Indexed by GetState: the two checked states come first and the two unchecked ones after. Both
  // states of a pair name the same picture, so hovering changes the index but not the look.
  const char* images[4] = {"Checker_enabled.tga", "Checker_enabled.tga", "Checker_empty.tga",
                           "Checker_empty.tga"};
  for (int i = 0; i < 4; ++i) mSprites[i] = CreateAlphaSprite(images[i]);
  mCaption = CreateString(text, font13);
  MoveTo(0, 0);
  mRight = mLeft + SIZE;
  mBottom = mTop + SIZE;
}

// The result is used directly as an index into mSprites, so it must stay within 0 to 3.
int XCheckBox::GetState() const {
  return (mChecked ? 0 : 2) + (mMouseOver ? 1 : 0);
}

int XCheckBox::onDraw() {
  DrawStringRel(30, 7, mCaption.get(), 0);
  // A state without a sprite is skipped; the caption and the base drawing still happen.
  if (XUiSprite* s = mSprites[GetState()].get())
    s->draw(static_cast<float>(mLeft), static_cast<float>(mTop));
  return XWin::onDraw();
}

int XCheckBox::onLeftButtonUp(XPoint*) {
  // Keeps this window referenced until the method returns, since the callback may drop the last
  // other reference to it.
  XPtr<XWin> hold(this);
  // Flipped before the callback, which can therefore read the new state from mChecked.
  mChecked = mChecked ? 0 : 1;
  mCallback();
  return 1;
}

int XCheckBox::onMouseIn() {
  mMouseOver = 1;
  return 0;
}

int XCheckBox::onMouseOut() {
  mMouseOver = 0;
  return 0;
}

// --- XSimpleCheckBox

XSimpleCheckBox::XSimpleCheckBox(const char* text, void* data, int colour, int selectedColour)
    : mData(data),
      mColour(static_cast<DWORD>(colour)),
      mSelectedColour(static_cast<DWORD>(selectedColour)) {
  mUnchecked = CreateAlphaSprite("8310.tga");
  mChecked = CreateAlphaSprite("8311.tga");
  mCaption = new XTextCtrl(text, mColour, font13);
  Add(mCaption, false);
  mCaption->MoveTo(mLeft + CAPTION_X, mTop + 2);
  // The clickable width follows the caption, so the caption must be built first: a caption 50 wide
  // gives a box of 50 + 20 = 70.
  mRight = mLeft + mCaption->width() + CAPTION_X;
  mBottom = mTop + HEIGHT;
}

void XSimpleCheckBox::SetChecked(bool checked) {
  mIsChecked = checked ? 1 : 0;
  mCaption->SetColor(checked ? mSelectedColour : mColour);
}

int XSimpleCheckBox::onLeftButtonDown(XPoint* p) {
  XPtr<XWin> hold(this);
  // A click on a checked marker changes nothing and calls nobody, so a click cannot leave a group
  // without a choice.
  if (!mIsChecked) {
    // Only the flag is set here. The caption's colour changes in SetChecked, which both group
    // controls call from their callback.
    mIsChecked = 1;
    mCallback(this);
  }
  return XWin::onLeftButtonDown(p);
}

int XSimpleCheckBox::onDraw() {
  XUiSprite* s = mIsChecked ? mChecked.get() : mUnchecked.get();
  if (s) s->draw(static_cast<float>(mLeft), static_cast<float>(mTop));
  return XWin::onDraw();
}

// --- XSimpleSelectBox

XSimpleSelectBox::XSimpleSelectBox(const char* title) {
  mTitle = new XTextCtrl(title, TITLE_COLOUR, font13);
  Add(mTitle, false);
  mTitle->MoveTo(mLeft, mTop);
  mFlags = WIN_FLAG_FOCUS;
}

void XSimpleSelectBox::MakeCurrent(XSimpleCheckBox* box) {
  // Clearing every state first leaves exactly one checked, even when the clicked box has already
  // set its own flag.
  for (XSimpleCheckBox* b : mStates) b->SetChecked(false);
  box->SetChecked(true);
}

int XSimpleSelectBox::onNewState(XSimpleCheckBox* box) {
  XPtr<XWin> hold(this);
  // Runs before the callback, so that GetCurrentState already gives the new choice there.
  MakeCurrent(box);
  mCallback(this);
  return 0;
}

void XSimpleSelectBox::AddState(const char* text, void* data, bool selected, int colour,
                                int selectedColour) {
  auto* box = new XSimpleCheckBox(text, data, colour, selectedColour ? selectedColour : colour);
  // Makes the first state added current even when selected is false.
  const bool noneChecked = GetCurrentState() == nullptr;
  mStates.push_back(box);
  if (selected || noneChecked) MakeCurrent(box);
  box->SetCallback(makeFunctor(*this, &XSimpleSelectBox::onNewState));
  Add(box, false);
  // The list already holds the new box, so the first one lands 18 below the title and the third 54
  // below.
  box->MoveTo(mLeft, mTop + STEP * static_cast<int>(mStates.size()));
}

XSimpleCheckBox* XSimpleSelectBox::GetCurrentState() {
  for (XSimpleCheckBox* b : mStates)
    if (b->mIsChecked) return b;
  return nullptr;
}

void XSimpleSelectBox::SelectByIndex(int i) {
  if (i < 0 || i >= static_cast<int>(mStates.size())) return;
  MakeCurrent(*std::next(mStates.begin(), i));
}

int XSimpleSelectBox::onAnyKeyDown() {
  XPtr<XWin> hold(this);
  auto current = mStates.begin();
  while (current != mStates.end() && !(*current)->mIsChecked) ++current;
  // Without a current state, as in an empty box, the arrow keys do nothing.
  if (current != mStates.end()) {
    if (isKeyDown(KEY_DOWN)) {
      // Takes the same path as a click, callback included. The ends do not wrap round.
      if (std::next(current) != mStates.end()) onNewState(*std::next(current));
    } else if (isKeyDown(KEY_UP)) {
      if (current != mStates.begin()) onNewState(*std::prev(current));
    }
  }
  return XWin::onAnyKeyDown();
}

int XSimpleSelectBox::onGetFocus() {
  mTitle->SetColor(FOCUS_COLOUR);
  return 0;
}

int XSimpleSelectBox::onLostFocus() {
  mTitle->SetColor(TITLE_COLOUR);
  return 0;
}

// --- XRadioGroupCtrl

XRadioGroupCtrl::XRadioGroupCtrl(Functor1<int, int> callback, const char* caption)
    : mCallback(callback) {
  if (caption) {
    mCaption = new XTextCtrl(caption, 0, font13);
    Add(mCaption, false);
    mCaption->MoveTo(mLeft, mTop);
  }
  mValue = new XTextCtrl("", 0, font13);
  Add(mValue, false);
  mValue->MoveTo(mLeft + (mCaption ? mCaption->width() : 0) + GAP, mTop);
}

int XRadioGroupCtrl::CaptionRoom() const {
  return mCaption ? mCaption->width() + GAP : 0;
}

void XRadioGroupCtrl::AddState(const char* name) {
  auto* box = new XSimpleCheckBox("", nullptr, 0, 0);
  box->SetToolTip(name);
  box->SetCallback(makeFunctor(*this, &XRadioGroupCtrl::onBox));
  mChoices.push_back(RADIO_GROUP_TEXT{box, name});
  Add(box, false);
  const int n = static_cast<int>(mChoices.size());
  // With a caption 40 wide, CaptionRoom is 50: the third marker goes to 50 + 22 * 2 = 94, and the
  // value text moves to 50 + 22 * 3 + 10 = 126, staying behind the last marker.
  box->MoveTo(mLeft + CaptionRoom() + STEP * (n - 1), mTop);
  mValue->MoveTo(mLeft + CaptionRoom() + STEP * n + GAP, mTop);
}

void XRadioGroupCtrl::SetPosition(int i) {
  bool found = false;
  int k = 0;
  // Visits every choice instead of stopping at i, because the others have to be unchecked. The
  // callback is left to onBox.
  for (auto& c : mChoices) {
    if (k++ == i) {
      found = true;
      mPosition = i;
      c.box->SetChecked(true);
      mValue->SetText(c.name);
    } else {
      c.box->SetChecked(false);
    }
  }
  if (!found) QN_assert_failed("bFound", __FILE__, __LINE__);
}

int XRadioGroupCtrl::onBox(XSimpleCheckBox* box) {
  XPtr<XWin> hold(this);
  int position = -1;
  int k = 0;
  for (auto& c : mChoices) {
    // Boxes are matched by window id; a null box matches none and ends in the failure branch
    // below.
    if (box && c.box->mId == box->mId) {
      position = k;
      break;
    }
    ++k;
  }
  if (position < 0) {
    QN_assert_failed("0", __FILE__, __LINE__);
    QN_assert_failed("nPosition >= 0", __FILE__, __LINE__);
    return 0;
  }
  // Must come before the callback, so that GetPosition agrees with the index passed to it.
  SetPosition(position);
  mCallback(position);
  return 0;
}

}  // namespace Windows
