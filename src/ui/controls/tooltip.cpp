// XToolTip, and the tooltip operations of every window.
#include "ui/controls/tooltip.h"

#include <cstring>

#include "ui/core/uiengine.h"

namespace Windows {

// Draws a tip as a row of equal pieces behind its text, and times the tips of windows. While the
// mouse is inside, Run calls AddToolTip, which builds the tip from the text SetToolTip stored and
// later removes it. A changed text shows only in the next tip.
XToolTip::XToolTip(const char* text) {
  mText = CreateString(text, font10);
  MoveTo(0, 0);
  const unsigned int w = mText ? static_cast<unsigned int>(mText->textWidth()) : 0;
  // One piece more than whole pieces in the width, so an empty text still gets one.
  mPieces = (w + PIECE) / PIECE;
  mRight = mLeft + PIECE * static_cast<int>(mPieces);
  mBottom = mTop + PIECE;
  for (unsigned int i = 0; i < mPieces; ++i) mMiddle.push_back(CreateAlphaSprite("850e.tga"));
  mEnd = CreateAlphaSprite("850f.tga");
}

int XToolTip::onDraw() {
  for (unsigned int i = 0; i < mPieces; ++i)
    mMiddle[i]->draw(static_cast<float>(mLeft + PIECE * static_cast<int>(i)),
                     static_cast<float>(mTop));
  mEnd->draw(static_cast<float>(mLeft + PIECE * static_cast<int>(mPieces)),
             static_cast<float>(mTop));
  if (mText) {
    // Centred over the middle pieces; the end piece lies beyond mRight.
    const int x = mLeft + ((mRight - mLeft) - mText->textWidth()) / 2;
    DrawString(x, mTop - 3, mText.get(), 0xFF000000u);
  }
  return XWin::onDraw();
}

void XWin::SetToolTip(const char* text) {
  mToolTipText.reset();
  if (!text) return;
  const size_t n = std::strlen(text);
  mToolTipText.reset(new char[n + 1]);
  std::memcpy(mToolTipText.get(), text, n + 1);
}

void XWin::RemoveToolTip() {
  if (!mToolTip) return;
  XToolTip* tip = mToolTip;
  mToolTip = nullptr;
  tip->Remove();
}

int XWin::AddToolTip() {
  const DWORD elapsed = uiNow() - mHoverStart;
  // One unsigned test for both limits: before SHOW_AFTER_MS the difference wraps to a huge number
  // and also counts as outside.
  if (elapsed - XToolTip::SHOW_AFTER_MS >= XToolTip::SHOWN_FOR_MS) {
    RemoveToolTip();
  } else if (mToolTipText && !mToolTip) {
    auto* tip = new XToolTip(mToolTipText.get());
    Add(tip, false);
    tip->MoveTo(mLeft, mTop - XToolTip::ABOVE);
    mToolTip = tip;
  }
  return 0;
}

int XWin::Run() {
  if (mMouseInside) AddToolTip();
  return 0;
}

}  // namespace Windows
