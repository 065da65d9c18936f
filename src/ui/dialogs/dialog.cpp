// The modal window base and the frame, button row and centring the dialogs share.
#include "ui/dialogs/dialog.h"

#include "ui/core/scrdata.h"

namespace Windows {

int XDialog::DoModal(bool dispose) {
  XPtr<XWin> self(this);  // Invalidate gives up the window's own reference
  XPtr<XWin> previous = focused;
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
