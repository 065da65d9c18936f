// The vertical scroll bar of the lists: up and down buttons, a tiled track
// and a slider that shows an integer position between 0 and a maximum.
#pragma once

#include <memory>

#include "ui/controls/button.h"
#include "ui/core/functor.h"
#include "ui/core/xwin.h"

namespace Windows {

enum SCROLLBAR_STYLE : DWORD { SBS_VERTICAL_BAR = 0x200 };

class XScrollBar;

// The slider: a button that captures the mouse and hands its drags to the
// bar.
class XScrollBarSlider : public XLocalButton {
 public:
  XScrollBarSlider(Functor0<int> callback, const char* key, XScrollBar* bar);
  const char* GetWindowClassName() override { return "XScrollBarSlider"; }
  int onMouseDrag(XPoint* p, XPoint* q) override;

  XPoint mLastDrag{};
  XScrollBar* mBar = nullptr;
};

class XScrollBar : public XWin {
 public:
  // A style without the vertical bit gives a bare rectangle of length x 32.
  XScrollBar(SCROLLBAR_STYLE style, int length, Functor1<int, int> callback);
  const char* GetWindowClassName() override { return "XScrollBar"; }

  // The bar itself when p is inside it; its children are not asked.
  XWin* GetTopWindowM(XPoint* p) override;
  int onDraw() override;
  // A press on the track alone does nothing.
  int onLeftButtonDown(XPoint*) override { return 0; }
  // With the left button held, moves the slider under the pointer and sets
  // the position from it.
  int onMouseMove(XPoint* p, XPoint* q) override;
  // Towards the screen: up one; towards the user: down one. Not passed on.
  int onMouseWheel(XPoint* p) override;

  // Track length = length - both button heights; the buttons are placed, the
  // slider is not moved.
  void ChangeSize(int length);
  // Ignored while the left button is held with the pointer inside the bar.
  void SetupScrollBar(int maximum, int position, int page);
  int onPressedFirst();
  int onPressedSecond();
  int onPressedSlider() { return 0; }

  int GetPosition() const { return mPosition; }
  int GetMaximum() const { return mMaximum; }
  int GetPageSize() const { return mPage; }

  XLocalButton* mUp = nullptr;
  XLocalButton* mDown = nullptr;
  XScrollBarSlider* mSlider = nullptr;
  std::unique_ptr<XUiSprite> mTile;
  DWORD mStyle = SBS_VERTICAL_BAR;
  int32_t mUpHeight = 0, mDownHeight = 0, mTrack = 0, mSliderHeight = 0;
  int32_t mMaximum = 10, mPosition = 0, mPage = 0;
  Functor1<int, int> mCallback;

 private:
  // The slider one pixel in from the left, at the position's offset.
  void PlaceSlider();
  void PlaceSliderAt(int offset);
};

}  // namespace Windows
