// The tooltip: a one-line label in font10 that a window shows 11 pixels above
// itself while the mouse rests on it (from 500 ms to 5000 ms of rest).
#pragma once

#include <memory>
#include <vector>

#include "ui/core/xwin.h"

namespace Windows {

class XToolTip : public XWin {
 public:
  // Built at (0, 0): n = (text width + 16) / 16 middle pieces of 16 pixels,
  // 16 x n wide and 16 high, and the end piece after them.
  explicit XToolTip(const char* text);
  const char* GetWindowClassName() override { return "XToolTip"; }
  int onDraw() override;

  static constexpr DWORD SHOW_AFTER_MS = 500;
  static constexpr DWORD SHOWN_FOR_MS = 4500;
  static constexpr int PIECE = 16;
  static constexpr int ABOVE = 11;

  std::unique_ptr<XUiString> mText;
  std::vector<std::unique_ptr<XUiSprite>> mMiddle;
  std::unique_ptr<XUiSprite> mEnd;
  unsigned int mPieces = 0;
};

}  // namespace Windows
