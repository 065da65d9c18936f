// The modal waits and the hot-seat name dialog.
#include "gamescreen/waits/waits.h"

#include <cstring>

#include "platform/base/logging.h"
#include "scene/view/x3dviewport.h"
#include "ui/controls/button.h"
#include "ui/controls/editctrl.h"
#include "ui/core/functor.h"
#include "ui/core/scrdata.h"
#include "ui/core/uiengine.h"

namespace Windows {

namespace {

// True once the wait has lasted past its limit (logged once).
bool overLimit(DWORD start, const char* what) {
  // Exactly 120000 ms already counts as over the limit.
  if (uiNow() - start < kWaitLimitMs) return false;
  XSmartLog::WriteWarning("%s wait ended after %u ms without the view's end", what,
                          static_cast<unsigned>(kWaitLimitMs));
  return true;
}

}  // namespace

// The limit runs from construction, not from the first pass of the modal loop.
XInvisibleAnimationDialog::XInvisibleAnimationDialog() : mStart(uiNow()) {}

int XInvisibleAnimationDialog::Run() {
  X3DViewport* view = X3DViewport::World;
  // The order of the tests matters: overLimit comes last, so its warning is written only while an
  // animation is still active. Without a view the wait ends on the first pass.
  if (!view || !view->isAnyAnimationActive() || overLimit(mStart, "animation")) BreakLoop();
  return 0;
}

XInvisibleCameraDialog::XInvisibleCameraDialog() : mStart(uiNow()) {}

int XInvisibleCameraDialog::Run() {
  X3DViewport* view = X3DViewport::World;
  // As with animations, a missing view ends the wait at once, and the limit is tested only while
  // the camera still moves.
  if (!view || view->isCameraStopped() || overLimit(mStart, "camera")) BreakLoop();
  return 0;
}

// A negative delay becomes 0 and ends on the first Run. Cast directly, -1 would become 4294967295
// ms, about 49 days.
XInvisibleDelayDialog::XInvisibleDelayDialog(int ms)
    : mStart(uiNow()), mDelay(static_cast<DWORD>(ms < 0 ? 0 : ms)) {}

int XInvisibleDelayDialog::Run() {
  if (uiNow() - mStart >= mDelay) BreakLoop();
  return 0;
}

void WaitFor(WaitKind kind) {
  XDialog* wait = kind == WaitKind::Animation ? static_cast<XDialog*>(new XInvisibleAnimationDialog)
                                              : new XInvisibleCameraDialog;
  // The result is set before the loop starts; afterwards wait is not touched again, as the dialog
  // is disposed after its modal run.
  wait->mResult = 0;
  wait->DoModal(true);
}

void WaitDelay(int ms) {
  auto* wait = new XInvisibleDelayDialog(ms);
  wait->DoModal(true);
}

// ---- The hot-seat name dialog.

XHotSeatNameInput::XHotSeatNameInput(int side) : mSide(side == 2 ? 2 : 1) {
  // The size must be set before onResize at the end, which centres the dialog by width() and
  // height().
  mRight = WIDTH;
  mBottom = HEIGHT;
  mBackground = CreateAlphaSprite("hot_seat_background.tga");
  XRect first{70, 153, 70 + 142, 153 + 20};
  XRect second{255, 153, 255 + 142, 153 + 20};
  mName1 = new XTextInputCtrl(&first, NAME_LIMIT, 150, false);
  mName2 = new XTextInputCtrl(&second, NAME_LIMIT, 150, false);
  Add(mName1, false);
  Add(mName2, false);
  XLocalButton* start =
      new XLocalButton(makeFunctor(*this, &XHotSeatNameInput::onStart), "mb_start");
  XLocalButton* back = new XLocalButton(makeFunctor(*this, &XHotSeatNameInput::onBack), "mb_back");
  Add(start, false);
  Add(back, false);
  start->MoveToRelativeToParent(130, 205);
  back->MoveToRelativeToParent(270, 205);
  SetFocus(mSide == 1 ? mName1 : mName2);
  onResize();
}

int XHotSeatNameInput::onDraw() {
  if (mBackground) mBackground->draw(static_cast<float>(mLeft), static_cast<float>(mTop));
  return XWin::onDraw();
}

int XHotSeatNameInput::onAnyKeyDown() {
  XWin::onAnyKeyDown();
  // Escape is tested first, so with both keys down the dialog is left rather than confirmed.
  if (isKeyDown(KEY_ESCAPE)) {
    onBack();
  } else if (isKeyDown(KEY_RETURN)) {
    onStart();
  }
  return 0;
}

int XHotSeatNameInput::onGetFocus() {
  SetFocus(mSide == 1 ? mName1 : mName2);
  return 0;
}

int XHotSeatNameInput::onResize() {
  const XScrData* screen = XScrData::GetScreenData();
  // On a 1024 by 768 screen the 512 by 300 dialog lands at 256, 234.
  MoveTo((screen->screenWidth - width()) / 2, (screen->screenHeight - height()) / 2);
  return 0;
}

int XHotSeatNameInput::onStart() {
  // Only null and empty text count as missing; a name made of spaces is accepted.
  const bool first = mName1->GetText() && *mName1->GetText();
  const bool second = mName2->GetText() && *mName2->GetText();
  if (first && second) {
    mResult = 0;
    BreakLoop();
  } else {
    // With both fields empty, first is false and the focus goes to the first field.
    SetFocus(first ? mName2 : mName1);
  }
  return 0;
}

int XHotSeatNameInput::onBack() {
  mResult = 1;
  BreakLoop();
  return 0;
}

}  // namespace Windows
