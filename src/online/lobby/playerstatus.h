// The lobby's panel of the logged-in player's standing: a title with rank
// and alias, and one row of wins, losses, score and position, as the local
// store holds them. It never talks to the server; a new panel shows new
// values.
#pragma once

#include <memory>
#include <string>

#include "ui/core/xwin.h"

namespace Windows {

class XTextCtrlEx;

class XPlayerStatus : public XWin {
 public:
  static constexpr const char* BACKGROUND = "850c.tga";
  static constexpr const char* TITLE_FONT = "systemfont24.fnt";
  static constexpr int ROW_WIDTH = 370;
  static constexpr int ROW_LEFT = 8;
  static constexpr int ROW_TOP = 40;
  static constexpr unsigned long LABEL_COLOUR = 0xA0A0A0;
  static constexpr unsigned long NUMBER_COLOUR = 0xE8B870;
  static constexpr unsigned long TITLE_COLOUR = 0xF8C880;

  // Builds the whole panel from the stored account state ("pi.bin"). Sets
  // the shared "systemfont24.fnt" line spacing to -1.
  XPlayerStatus();
  ~XPlayerStatus() override;
  const char* GetWindowClassName() override { return "XPlayerStatus"; }
  // The two background pieces (the second 32 pixels lower), then the texts.
  int onDraw() override;

  // Where the row of texts of total width `width` starts (relative to the
  // panel's left edge) and the gap between its four groups.
  struct ROW_LAYOUT {
    int start = 0;
    int gap = 0;
  };
  static ROW_LAYOUT RowLayout(int width);

  std::unique_ptr<XUiSprite> mBackground[2];
  std::unique_ptr<XUiFont> mFont;
  XTextCtrlEx* mTitle = nullptr;
  std::string mTitleText;
};

}  // namespace Windows
