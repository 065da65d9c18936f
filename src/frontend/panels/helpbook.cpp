// The help book and the simple help dialog.
#include "frontend/panels/helpbook.h"

#include <list>

#include "frontend/controls/universalmenu.h"
#include "frontend/panels/unitcard.h"
#include "platform/base/logging.h"
#include "ui/controls/button.h"
#include "ui/controls/checkbox.h"
#include "ui/controls/scrollbar.h"
#include "ui/core/scrdata.h"

namespace Windows {

namespace {

// Takes a kept child out of the tree and ends it.
template <class W>
void disposeKept(W*& win) {
  // Does nothing for a null pointer, so destructors can call it whether or not the child was ever
  // made.
  if (!win) return;
  // The local XPtr spans both calls below, so the window can still be used after Remove has taken
  // it out of the tree.
  XPtr<XWin> hold(win);
  if (win->mParent) win->Remove();
  if (win->mValid) win->Invalidate();
  // The parameter is a reference, so the caller's own pointer is cleared; a second call returns at
  // once, and on4 can test mCard for a card in view.
  win = nullptr;
}

}  // namespace

// ---- XHelpCtrl -----------------------------------------------------------------

XHelpCtrl::XHelpCtrl(const char* arg, TEXT_PROC_MODE mode) {
  mRight = mLeft + WIDTH;
  mBottom = mTop + HEIGHT;
  // Placement comes first because the children below are put at offsets from mLeft and mTop.
  onResize();
  mTextList = new XMultiLineCtrl(TEXT_WIDTH, TEXT_HEIGHT);
  Add(mTextList, true);
  mTextList->MoveTo(mLeft + 234, mTop + 80);
  mMenu = new XUniversalMenu(MENU_TYPE_0);
  Add(mMenu, false);
  mMenu->MoveTo(mLeft + 22, mTop + 80);
  mText = std::make_unique<XTextProc>(arg, mode);
  FillChapters();
  mText->ParseData(CONTROLS, mTextList);
  mTextList->UpdateMLView();
  mLeftBackground = CreateAlphaSprite("Help_background_left.tga");
  mRightBackground = CreateAlphaSprite("Help_background_right.tga");
  auto* ok = new XLocalButton(makeFunctor(*this, &XHelpCtrl::onClose), "mt_OK");
  Add(ok, false);
  ok->MoveTo(mLeft + 370, mTop + 410);
}

// Only the card and the text list are disposed of here, being the children added with true; the
// menu and the OK button were added with false.
XHelpCtrl::~XHelpCtrl() {
  DropCard();
  disposeKept(mTextList);
}

void XHelpCtrl::FillChapters() {
  // The menu offers the four fixed chapters whatever the text holds.
  std::list<CHAPTER> chapters;
  mText->GetChapterList(&chapters);
  mMenu->AddButton(makeFunctor(*this, &XHelpCtrl::on1), "hm_controls");
  mMenu->AddButton(makeFunctor(*this, &XHelpCtrl::on2), "hm_rules");
  mMenu->AddButton(makeFunctor(*this, &XHelpCtrl::on3), "hm_tips");
  mMenu->AddButton(makeFunctor(*this, &XHelpCtrl::on4), "hm_units");
}

void XHelpCtrl::DropCard() {
  disposeKept(mCard);
}

void XHelpCtrl::ClearText() {
  mTextList->KillAllItems();
  mTextList->NewLine();
  mTextList->CreateChilds();
}

// The card goes first because it stands in the text's place. The list is then emptied and
// refilled, and the scroll bar is set again from the new item count before the view is updated.
void XHelpCtrl::ChangeChapter(const char* chapter) {
  XSmartLog::WriteDebug("!!!!NEW CHAPTER!!!!");
  DropCard();
  ClearText();
  mText->ParseData(chapter, mTextList);
  mTextList->mFirstVisible = 0;
  XScrollBar* bar = mTextList->mScrollBar.get();
  bar->SetupScrollBar(mTextList->Count() - 1, 0, 1);
  bar->onPressedFirst();
  mTextList->UpdateMLView();
}

void XHelpCtrl::MarkEntry(int entry) {
  if (mMenu) mMenu->MoveSelection(entry);
}

int XHelpCtrl::on1() {
  MarkEntry(0);
  ChangeChapter(CONTROLS);
  return 0;
}

int XHelpCtrl::on2() {
  MarkEntry(1);
  ChangeChapter(RULES);
  return 0;
}

int XHelpCtrl::on3() {
  MarkEntry(2);
  ChangeChapter(TIPS);
  return 0;
}

int XHelpCtrl::on4() {
  // The highlight is set even when the card is already up; the test below then keeps that card
  // instead of building a second one and losing the pointer to the first.
  MarkEntry(3);
  if (mCard) return 0;
  ClearText();
  mCard = new XUnitCardCtrl(static_cast<UNIT_TYPE>(0), false);
  Add(mCard, true);
  mCard->MoveTo(mLeft + 225, mTop + 50);
  return 0;
}

int XHelpCtrl::onClose() {
  BreakLoop();
  return 0;
}

int XHelpCtrl::onDraw() {
  if (mLeftBackground) mLeftBackground->draw(static_cast<float>(mLeft), static_cast<float>(mTop));
  if (mRightBackground)
    mRightBackground->draw(static_cast<float>(mLeft + 512), static_cast<float>(mTop));
  return XWin::onDraw();
}

int XHelpCtrl::onAnyKeyDown() {
  if (isKeyDown(KEY_ESCAPE)) BreakLoop();
  return 0;
}

int XHelpCtrl::onGetFocus() {
  if (mMenu) SetFocus(mMenu);
  return 0;
}

int XHelpCtrl::onResize() {
  const XScrData* screen = XScrData::GetScreenData();
  // On a 1024 by 768 screen this gives (1024 - 768) / 2 - 20 = 108 and (768 - 512) / 2 = 128.
  MoveTo((screen->screenWidth - WIDTH) / 2 - 20, (screen->screenHeight - HEIGHT) / 2);
  return 0;
}

// ---- XSimpleHelpCtrl -----------------------------------------------------------

int XSimpleHelpCtrl::bShow = 1;

XSimpleHelpCtrl::XSimpleHelpCtrl(const char* text, unsigned int flags)
    : XOriginalDialogBox(flags, nullptr, static_cast<EN_EFFECT_TYPE>(694)) {
  if (flags & FLAG_TEXT_AREA) {
    mAreaWidth = 425;
    mAreaHeight = 144;
    mAreaX = 26;
    mAreaY = 37;
  }
  mText = std::make_unique<XTextProc>(text, TEXT_PROC_TEXT);
  LayOut();
  mCheck = new XCheckBox("Don't show help dialogs anymore", false,
                         makeFunctor(*this, &XSimpleHelpCtrl::onDontShow));
  Add(mCheck, false);
  mCheck->MoveTo(mLeft + 72, mTop + 183);
  onResize();
}

XSimpleHelpCtrl::~XSimpleHelpCtrl() {
  disposeKept(mTextList);
}

// Makes a new list and overwrites mTextList, so the old list must be disposed of before the call;
// mText must already hold the text, since its chapter is parsed here.
void XSimpleHelpCtrl::LayOut() {
  mTextList = new XMultiLineCtrl(mAreaWidth, mAreaHeight);
  Add(mTextList, true);
  mTextList->MoveTo(mLeft + mAreaX, mTop + mAreaY);
  mText->ParseData(CHAPTER, mTextList);
  mTextList->UpdateMLView();
}

void XSimpleHelpCtrl::ChangeText(const char* text) {
  mText->ChangeText(text);
  if (!mTextList) QN_assert_failed("text_ctrl", __FILE__, __LINE__);
  disposeKept(mTextList);
  LayOut();
}

int XSimpleHelpCtrl::onDontShow() {
  // The flag is static, so the choice is shared by all dialogs of this class and outlives this
  // one; a second click sets it back to 1.
  bShow = bShow ? 0 : 1;
  return 1;
}

int XSimpleHelpCtrl::onResize() {
  const XScrData* screen = XScrData::GetScreenData();
  MoveTo(screen->screenWidth - width(), screen->screenHeight - height());
  return 0;
}

}  // namespace Windows
