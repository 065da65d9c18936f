// The lists' vertical scroll bar and its slider.
#include "ui/controls/scrollbar.h"

#include <algorithm>

#include "platform/base/logging.h"
#include "ui/core/uiengine.h"

namespace Windows {

// Turns button presses, wheel steps and slider drags into an integer position and reports it to
// the owner's callback. A drag goes from the slider to the bar's onMouseMove, which converts
// pixels to a position; PlaceSlider converts the other way. SetupScrollBar lets the owner set
// range and position without a callback. Both conversions rest on the heights and the track length
// that ChangeSize computes, so it has to run before the slider is placed.
XScrollBarSlider::XScrollBarSlider(Functor0<int> callback, const char* key, XScrollBar* bar)
    : XLocalButton(callback, key), mBar(bar) {}

int XScrollBarSlider::onMouseDrag(XPoint* p, XPoint* q) {
  if (q) mLastDrag = *q;
  if (mBar) mBar->onMouseMove(p, q);
  return 0;
}

XScrollBar::XScrollBar(SCROLLBAR_STYLE style, int length, Functor1<int, int> callback)
    : mStyle(style), mCallback(callback) {
  if (!(mStyle & SBS_VERTICAL_BAR)) {
    QN_assert_failed("0", __FILE__, __LINE__);
    mRight = mLeft + length;
    mBottom = mTop + 32;
    return;
  }
  mUp = new XLocalButton(makeFunctor(*this, &XScrollBar::onPressedFirst), "scroll_up");
  mDown = new XLocalButton(makeFunctor(*this, &XScrollBar::onPressedSecond), "scroll_down");
  mSlider = new XScrollBarSlider(makeFunctor(*this, &XScrollBar::onPressedSlider), "slider", this);
  mSlider->mFlags = WIN_FLAG_CAPTURE;
  mTile = CreateAlphaSprite("Scrollbar_tile.tga");
  Add(mUp, false);
  Add(mDown, false);
  Add(mSlider, false);
  ChangeSize(length);
  mSlider->MoveTo(mLeft + 1, mTop + mUpHeight);
}

void XScrollBar::ChangeSize(int length) {
  // The buttons are null when the constructor returned early for a style without the vertical bit.
  if (!mUp) return;
  mUpHeight = mUp->height();
  mDownHeight = mDown->height();
  mSliderHeight = mSlider->height();
  // A length of 200 with two buttons 16 high leaves a track of 168, and the down button starts at
  // 184.
  mTrack = length - mUpHeight - mDownHeight;
  mRight = mLeft + mUp->width();
  mBottom = mTop + length;
  mUp->MoveTo(mLeft, mTop);
  mDown->MoveTo(mLeft, mTop + mUpHeight + mTrack);
}

void XScrollBar::PlaceSliderAt(int offset) {
  if (mSlider) mSlider->MoveTo(mLeft + 1, mTop + mUpHeight + offset);
}

void XScrollBar::PlaceSlider() {
  // A bar without range keeps the slider at the top of the track.
  if (mMaximum <= 0) return PlaceSliderAt(0);
  // The slider's top travels only mTrack - mSliderHeight: position 5 of 10 on a track of 168 with
  // a slider of 20 gives 5 * 148 / 10 = 74.
  const float offset = static_cast<float>(mPosition) * static_cast<float>(mTrack - mSliderHeight) /
                       static_cast<float>(mMaximum);
  PlaceSliderAt(static_cast<int>(offset));
}

void XScrollBar::SetupScrollBar(int maximum, int position, int page) {
  const XPoint m = uiMousePosition();
  // An owner refreshing its list during a drag would pull the slider from under the pointer, so
  // the range and page are dropped along with the position.
  if (uiLeftHeld() && m.x >= mLeft && m.x < mRight && m.y >= mTop && m.y < mBottom) return;
  mMaximum = maximum;
  mPosition = position;
  mPage = page;
  PlaceSlider();
}

int XScrollBar::onPressedFirst() {
  XPtr<XWin> hold(this);  // the callback may lay the owner out anew
  // At 0 the callback still runs, with the position unchanged.
  mPosition = std::max(mPosition - 1, 0);
  mCallback(mPosition);
  // Placed after the callback, so a range or position it has set counts.
  PlaceSlider();
  return 0;
}

int XScrollBar::onPressedSecond() {
  XPtr<XWin> hold(this);
  mPosition = std::min(mPosition + 1, mMaximum);
  mCallback(mPosition);
  PlaceSlider();
  return 0;
}

int XScrollBar::onMouseWheel(XPoint*) {
  const int wheel = uiMouseWheel();
  // Only the sign matters: one event moves one position however far the wheel turned.
  if (wheel > 0) onPressedFirst();
  if (wheel < 0) onPressedSecond();
  return 0;
}

int XScrollBar::onMouseMove(XPoint* p, XPoint* q) {
  if (uiLeftHeld() && p) {
    if (mStyle != SBS_VERTICAL_BAR) {
      QN_assert_failed("0", __FILE__, __LINE__);
    } else if (p->y > mTop + mUpHeight && p->y < mBottom - mDownHeight) {
      const int room = mTrack - mSliderHeight;
      // Centres the slider on the pointer: 100 pixels down the track with a slider of 20 gives 90.
      // The upper bound is kept at 0 or more because std::clamp needs ordered bounds.
      const int offset =
          std::clamp(p->y - (mTop + mUpHeight) - mSliderHeight / 2, 0, std::max(room, 0));
      PlaceSliderAt(offset);
      // A slider as long as the track has no room to move: position 0.
      mPosition = room > 0
                      ? static_cast<int>(static_cast<float>(offset) *
                                         (static_cast<float>(mMaximum) / static_cast<float>(room)))
                      : 0;
      XPtr<XWin> hold(this);
      mCallback(mPosition);
    }
  }
  return XWin::onMouseMove(p, q);
}

XWin* XScrollBar::GetTopWindowM(XPoint* p) {
  return p && p->x >= mLeft && p->x < mRight && p->y >= mTop && p->y < mBottom ? this : nullptr;
}

int XScrollBar::onDraw() {
  if (mTile) mTile->tile(mLeft, mTop + mUpHeight, mLeft + mTile->width(), mBottom - mDownHeight);
  return XWin::onDraw();
}

}  // namespace Windows
