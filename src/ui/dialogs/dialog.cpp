// The modal window base and the frame, button row and centring the dialogs share.
#include "ui/dialogs/dialog.h"

#include <algorithm>

#include "platform/base/logging.h"
#include "platform/settings/profile.h"
#include "ui/core/scrdata.h"

namespace Windows {

namespace {
Quarn::Logging sModalLog("code", Quarn::sourceFileBaseName(__FILE__), 2);

// Widens the rectangle (left, top, right, bottom; empty while right <= left)
// by the window's and its windows' own: some dialogs are a frame of no size
// whose windows are placed on the screen.
void cover(const XWin& w, int32_t r[4]) {
  if (w.mRight > w.mLeft && w.mBottom > w.mTop) {
    if (r[2] <= r[0]) {
      r[0] = w.mLeft, r[1] = w.mTop, r[2] = w.mRight, r[3] = w.mBottom;
    } else {
      r[0] = std::min(r[0], w.mLeft), r[1] = std::min(r[1], w.mTop);
      r[2] = std::max(r[2], w.mRight), r[3] = std::max(r[3], w.mBottom);
    }
  }
  for (const auto& child : w.mChildren)
    if (child) cover(*child, r);
}
}  // namespace

XModalLog::XModalLog(XWin* dialog)
    : mClass(dialog->GetWindowClassName()),
      mOn(enVelkorProfile::GetInt("Debug", "LogButtonRects", 0) == 1) {
  if (!mOn) return;
  int32_t r[4] = {0, 0, 0, 0};
  cover(*dialog, r);
  sModalLog.info("modal-opened %s %d %d %d %d", mClass.c_str(), r[0], r[1], r[2], r[3]);
}

XModalLog::~XModalLog() {
  if (mOn) sModalLog.info("modal-closed %s", mClass.c_str());
}

void XDialog::RememberFocus() {
  mHadFocusBefore = static_cast<bool>(focused);
  mFocusBeforeId = focused ? focused->mId : 0;
}

XWin* XDialog::FocusBefore() const {
  bool own = false;
  for (XWin* w = focused.get(); w && !own; w = w->mParent.get()) own = w->mId == mId;
  if (!own) return focused && focused->mValid ? focused.get() : nullptr;
  // Find looks among the registered windows: one that ended is not there.
  return mHadFocusBefore ? Find(mFocusBeforeId) : nullptr;
}

int XDialog::DoModal(bool dispose) {
  XPtr<XWin> self(this);  // Invalidate gives up the window's own reference
  const XModalLog log(this);
  XPtr<XWin> previous = FocusBefore();
  AddExclusive(this, true);
  SetFocus(this);
  MainLoop();
  const int result = mResult;
  Remove();
  // A window that ended while the dialog ran gets no focus back.
  if (previous && !previous->mValid) previous.reset();
  SetFocus(previous.get());
  if (dispose) Invalidate();
  return result;
}

XDialogFrame XDialogFrame::Tall(int middles) {
  XDialogFrame f;
  f.top = XWin::CreateAlphaSprite("8320.tga");
  for (int i = 0; i < middles; ++i) f.middle.push_back(XWin::CreateAlphaSprite("8321.tga"));
  f.bottom = XWin::CreateAlphaSprite("8322.tga");
  return f;
}

void XDialogFrame::Draw(int x, int y, int step) const {
  const XUiSprite* above = nullptr;
  auto place = [&](XUiSprite* s) {
    // The first middle image sits below the top one, whatever the step.
    if (above) y += step && above != top.get() ? step : above->height();
    s->draw(static_cast<float>(x), static_cast<float>(y));
    above = s;
  };
  if (top) place(top.get());
  for (auto& m : middle) place(m.get());
  if (bottom) place(bottom.get());
}

void CentreOnScreen(XWin* win) {
  const XScrData* s = XScrData::GetScreenData();
  win->MoveTo((s->screenWidth - win->width()) / 2, (s->screenHeight - win->height()) / 2);
}

void LayOutButtonRow(XWin* dialog, const std::vector<XWin*>& buttons) {
  const int gap = buttons.size() < 3 ? 40 : 20;
  int row = 0;
  for (XWin* b : buttons) row += b->width() + gap;
  int x = (dialog->width() - row + gap) / 2;
  for (XWin* b : buttons) {
    b->MoveTo(dialog->mLeft + x, dialog->mTop + dialog->height() - 110);
    x += b->width() + gap;
  }
}

}  // namespace Windows
