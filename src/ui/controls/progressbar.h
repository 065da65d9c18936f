// The progress bar: one class-wide window, drawn by the engine over the whole
// interface while the program loads or a computer opponent thinks; type 1 adds
// a full-screen loading background.
#pragma once

#include <memory>
#include <vector>

#include "ui/core/xwin.h"

namespace Windows {

class XProgressBar : public XWin {
 public:
  // 500 x 128 at the bottom centre of the screen. A null picture of a
  // loading screen picks one of "8100.tga" to "8105.tga".
  XProgressBar(PROGRESSBAR_TYPE type, const char* picture);
  const char* GetWindowClassName() override { return "XProgressBar"; }
  int onDraw() override;
  // Shows the percent (above 100 counts as 100) and renders a frame at once,
  // unless that percent is on show already.
  void Update(int percent);
  // Segments shown for a percent: one per started ten.
  static int SegmentCount(int percent);

  static constexpr int SEGMENTS = 10;
  static constexpr int WIDTH = 500;
  static constexpr int HEIGHT = 128;
  static constexpr int TILE_W = 128;
  static constexpr int TILE_H = 64;

  std::unique_ptr<XUiSprite> mSegments[SEGMENTS];
  std::unique_ptr<XUiSprite> mFrame;
  std::unique_ptr<XUiSprite> mPicture;
  std::vector<std::unique_ptr<XUiSprite>> mTiles;
  int mPercent = 0;
  bool mRendered = false;  // a frame has shown the bar
};

}  // namespace Windows
