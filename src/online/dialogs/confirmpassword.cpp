// The password confirmation.
#include "online/dialogs/confirmpassword.h"

#include <cstring>

#include "engine/core/engine.h"
#include "ui/controls/button.h"
#include "ui/controls/editctrl.h"
#include "ui/controls/textctrl.h"

namespace Windows {

namespace {
// Asks for a password in a masked input and keeps the text in mConfirmed for the caller. DoModal
// blocks in MainLoop until onOk or onCancel breaks the loop and sets mResult, which DoModal then
// returns. The caller must read mConfirmed before the dialog is destroyed, because the destructor
// clears it.
constexpr unsigned long kCaptionColour = 0xf8c880;
}  // namespace

XConfirmPasswordDlg::XConfirmPasswordDlg() {
  mResult = 0;
  mUpper = CreateAlphaSprite("8304.tga");
  mLower = CreateAlphaSprite("82FF.tga");

  auto* caption = new XTextCtrl("Confirm Password:", kCaptionColour, font13);
  Add(caption, false);
  caption->MoveTo(mLeft + 50, mTop + 46);
  mCancel = new XLocalButton(makeFunctor(*this, &XConfirmPasswordDlg::onCancel), "mb_cancel");
  Add(mCancel, false);
  mCancel->MoveTo(mLeft + 120, mTop + 105);
  mOk = new XLocalButton(makeFunctor(*this, &XConfirmPasswordDlg::onOk), "mb_ok");
  Add(mOk, false);
  mOk->MoveTo(mLeft + 21, mTop + 105);
  XRect r{0, 0, 147, 20};
  mInput = new XTextInputCtrl(&r, INPUT_LIMIT, 155, true);
  Add(mInput, false);
  mInput->MoveTo(mLeft + 32, mTop + 81);

  // The two images are stacked, so the height is their sum and the width is the upper one's; an
  // image that failed to load counts as 0.
  mRight = mLeft + (mUpper ? mUpper->width() : 0);
  mBottom = mTop + (mUpper ? mUpper->height() : 0) + (mLower ? mLower->height() : 0);
  CentreOnScreen(this);
}

XConfirmPasswordDlg::~XConfirmPasswordDlg() {
  std::memset(mConfirmed, 0, sizeof(mConfirmed));
}

int XConfirmPasswordDlg::onDraw() {
  if (mUpper) mUpper->draw(float(mLeft), float(mTop));
  if (mLower) mLower->draw(float(mLeft), float(mTop + (mUpper ? mUpper->height() : 0)));
  return XWin::onDraw();
}

int XConfirmPasswordDlg::onResize() {
  CentreOnScreen(this);
  return 0;
}

int XConfirmPasswordDlg::DoModal(bool destroy) {
  XPtr<XWin> self(this);
  const XModalLog log(this);
  XPtr<XWin> previous = FocusBefore();
  AddExclusive(this, true);
  SetFocus(mInput);
  mResult = 1;  // a loop that ends by a quit has confirmed nothing
  MainLoop();
  int result = mResult;
  // A quit can also arrive after OK was pressed, so the result is overruled here as well.
  if (enEngine::theEngine && enEngine::theEngine->quitPending()) result = 1;
  Remove();
  // The window that had the focus may have been ended while the loop ran; the focus then goes to
  // none.
  if (previous && !previous->mValid) previous.reset();
  SetFocus(previous.get());
  if (destroy) Invalidate();
  return result;
}

int XConfirmPasswordDlg::onOk() {
  // Clearing first and copying one byte less than the size keeps mConfirmed terminated, with
  // nothing left of a longer earlier text.
  std::memset(mConfirmed, 0, sizeof(mConfirmed));
  std::strncpy(mConfirmed, mInput->GetText(), sizeof(mConfirmed) - 1);
  BreakLoop();
  mResult = 0;
  return 0;
}

int XConfirmPasswordDlg::onCancel() {
  BreakLoop();
  mResult = 1;
  return 0;
}

}  // namespace Windows
