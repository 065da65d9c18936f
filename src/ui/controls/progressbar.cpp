// XProgressBar, and the class-wide progress operations of XWin.
#include "ui/controls/progressbar.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>

#include "platform/base/logging.h"
#include "ui/core/scrdata.h"
#include "ui/core/uiengine.h"

namespace Windows {

// Keeps at most one bar in a static pointer and redraws it while the program is busy.
// UpdateProgressBar turns a raw value into a percent of nProgressBarMaxVal and hands it to the
// bar, which renders a frame itself when the number of lit segments changes. Showing or hiding a
// bar resets neither the value nor the maximum.
XProgressBar* XWin::progress_bar = nullptr;
int XWin::nProgressBarMaxVal = 100;
int XWin::nProgressBarCurVal = 0;

XProgressBar::XProgressBar(PROGRESSBAR_TYPE type, const char* picture) {
  const XScrData* s = XScrData::GetScreenData();
  mFrame = CreateAlphaSprite("8003.tga");
  if (type != PROGRESSBAR_PLAIN) {
    char name[32];
    if (!picture) {
      static std::minstd_rand random{std::random_device{}()};
      std::snprintf(name, sizeof name, "%x.tga", 0x8100u + static_cast<unsigned>(random() % 6));
      picture = name;
    }
    mPicture = CreateAlphaSprite(picture);
    // The extra column and row cover what the division cuts off: 1024 x 768 gives 9 * 13 = 117
    // tiles. onDraw works out the same column count to place them.
    const int tiles = (s->screenWidth / TILE_W + 1) * (s->screenHeight / TILE_H + 1);
    for (int i = 0; i < tiles; ++i) mTiles.push_back(CreateAlphaSprite("8004.tga"));
  }
  for (auto& seg : mSegments) seg = CreateAlphaSprite("8006.tga");
  mPercent = 0;
  mRight = mLeft + WIDTH;
  mBottom = mTop + HEIGHT;
  MoveTo((s->screenWidth - WIDTH) / 2, s->screenHeight - HEIGHT);
}

// 0 and below give 0, 1 to 10 give 1, 11 gives 2, 100 gives 10. onDraw lights segments by the same
// test; if the two differed, Update would skip frames that are needed.
int XProgressBar::SegmentCount(int percent) {
  int n = 0;
  for (int i = 0; i < SEGMENTS; ++i)
    if (10 * i < percent) ++n;
  return n;
}

int XProgressBar::onDraw() {
  if (mPicture) {
    const XScrData* s = XScrData::GetScreenData();
    const int columns = s->screenWidth / TILE_W + 1;
    for (size_t i = 0; i < mTiles.size(); ++i) {
      const int c = static_cast<int>(i) % columns, r = static_cast<int>(i) / columns;
      mTiles[i]->draw(static_cast<float>(TILE_W * c), static_cast<float>(TILE_H * r));
    }
    mPicture->draw(static_cast<float>((s->screenWidth - mPicture->width()) / 2),
                   static_cast<float>((s->screenHeight - mPicture->height()) / 2));
  }
  mFrame->draw(static_cast<float>(mLeft), static_cast<float>(mTop));
  for (int i = 0; i < SEGMENTS; ++i)
    if (10 * i < mPercent)
      mSegments[i]->draw(static_cast<float>(mLeft + 133 + 24 * i), static_cast<float>(mTop + 78));
  uiSkipFrame();
  return XWin::onDraw();
}

void XProgressBar::Update(int percent) {
  const int shown = percent > 100 ? 100 : percent;
  // The same segments on show already: the frame would be the same.
  const bool same = mRendered && SegmentCount(shown) == SegmentCount(mPercent);
  // Stored after the comparison, which needs the old percent, and also when no frame follows.
  mPercent = shown;
  if (same) return;
  // Until this is set the first call renders even at 0 percent, where the segment counts are
  // equal.
  mRendered = true;
  uiRender();
}

void XWin::ShowProgressBar(PROGRESSBAR_TYPE type, const char* picture) {
  if (progress_bar) {
    QN_assert_failed("progress_bar == NULL", __FILE__, __LINE__);
    HideProgressBar();  // the old bar goes instead of leaking
  }
  progress_bar = new XProgressBar(type, picture);
}

void XWin::HideProgressBar() {
  if (!progress_bar) return;
  XProgressBar* bar = progress_bar;
  // Cleared first, so code run by Invalidate already finds no bar.
  progress_bar = nullptr;
  bar->Invalidate();
}

void XWin::UpdateProgressBar(int value) {
  // Kept without a bar too, so IncProgressBarValue goes on counting.
  nProgressBarCurVal = value;
  if (!progress_bar) return;
  // The product needs 64 bits: 30000000 * 100 is beyond an int. A maximum below 1 gives 0 instead
  // of a division by zero.
  const int64_t percent = nProgressBarMaxVal < 1 ? 0 : int64_t{value} * 100 / nProgressBarMaxVal;
  progress_bar->Update(static_cast<int>(std::clamp<int64_t>(percent, INT32_MIN, INT32_MAX)));
}

void XWin::IncProgressBarValue() {
  UpdateProgressBar(nProgressBarCurVal + 1);
}

}  // namespace Windows
