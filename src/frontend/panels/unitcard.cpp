// The unit card.
#include "frontend/panels/unitcard.h"

#include <cstdio>
#include <string>

#include "ui/controls/button.h"
#include "ui/controls/helpctrl.h"
#include "ui/core/scrdata.h"

namespace Windows {

XUnitCardCtrl::XUnitCardCtrl(UNIT_TYPE type, bool dialogForm) : mDialogForm(dialogForm) {
  auto place = [this](XLocalButton* b, int x, int y) {
    Add(b, false);
    b->MoveTo(mLeft + x, mTop + y);
  };
  if (dialogForm) {
    mBackground = CreateAlphaSprite("8015.tga");
    place(new XLocalButton(makeFunctor(*this, &XUnitCardCtrl::onOk), "mb_ok"), 145, 360);
  }
  place(new XLocalButton(makeFunctor(*this, &XUnitCardCtrl::onPrev), "en_prev"), 45, 360);
  place(new XLocalButton(makeFunctor(*this, &XUnitCardCtrl::onNext), "en_next"), 245, 360);
  mDescription = new XMultiLineCtrl(330, 160);
  Add(mDescription, false);
  mDescription->MoveTo(mLeft + 45, mTop + 195);
  SetUnit(type);
  mRight = mLeft + WIDTH;
  mBottom = mTop + HEIGHT;
  onResize();
}

XUnitCardCtrl::~XUnitCardCtrl() {
  if (mMiniCard) {
    mMiniCard->Remove();
    mMiniCard->Invalidate();
  }
}

int XUnitCardCtrl::PagedType(int type, int step) {
  if (type < 0 || type >= PAGED_TYPES) return step > 0 ? 0 : PAGED_TYPES - 1;
  return (type + step + PAGED_TYPES) % PAGED_TYPES;
}

void XUnitCardCtrl::SetUnit(UNIT_TYPE type) {
  mType = static_cast<int32_t>(type);
  if (mMiniCard) {
    mMiniCard->Remove();
    mMiniCard->Invalidate();
  }
  mMiniCard = new XMiniInfoCard(type);
  Add(mMiniCard, true);
  mMiniCard->MoveTo(mLeft + 165, mTop + 60);

  char key[16];
  std::snprintf(key, sizeof key, "ud_%02d", mType);
  const std::string text = std::string("[chapter xxx]") + GetString(key) + "[/chapter]";
  XTextProc proc(text.c_str(), TEXT_PROC_TEXT);
  mDescription->KillAllItems();
  mDescription->NewLine();
  mDescription->mFirstVisible = 0;
  proc.ParseData("xxx", mDescription);
  mDescription->UpdateMLView();
}

int XUnitCardCtrl::onNext() {
  SetUnit(static_cast<UNIT_TYPE>(PagedType(mType, 1)));
  return 0;
}

int XUnitCardCtrl::onPrev() {
  SetUnit(static_cast<UNIT_TYPE>(PagedType(mType, -1)));
  return 0;
}

int XUnitCardCtrl::onOk() {
  BreakLoop();
  return 0;
}

int XUnitCardCtrl::onDraw() {
  if (mDialogForm && mBackground)
    mBackground->draw(static_cast<float>(mLeft), static_cast<float>(mTop));
  return XWin::onDraw();
}

int XUnitCardCtrl::onAnyKeyDown() {
  if (!mDialogForm) return 0;
  if (isKeyDown(KEY_ESCAPE) || isKeyDown(KEY_RETURN) || isKeyDown(KEY_SPACE))
    BreakLoop();
  else if (isKeyDown(KEY_LEFT))
    onPrev();
  else if (isKeyDown(KEY_RIGHT))
    onNext();
  return 0;
}

int XUnitCardCtrl::onResize() {
  if (!mDialogForm) return 0;
  const XScrData* screen = XScrData::GetScreenData();
  MoveTo((screen->screenWidth - WIDTH) / 2, (screen->screenHeight - HEIGHT) / 2);
  return 0;
}

}  // namespace Windows
