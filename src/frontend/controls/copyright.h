// The strip along the bottom edge of the screen under the main menu: a
// one-line text at the left and a link to the game's web site at the right.
#pragma once

#include "ui/core/xwin.h"

namespace Windows {

class XHyperLink;
class XTextCtrl;

class XCopyright : public XWin {
 public:
  static constexpr unsigned long COLOUR = 0xe0a01c;
  static constexpr int HOVER_COLOUR = static_cast<int>(0xff0000ffu);
  // The strip's text, and the site when the text tables name none.
  static constexpr const char* TEXT = "Tessarch - a turn-based strategy game";
  static constexpr const char* DEFAULT_SITE = "https://www.example.com/tessarch/";
  // Distance of both texts' tops from the bottom edge.
  static constexpr int BOTTOM_OFFSET = 13;

  // The text and the link of "game_site" (the built-in site when the key is
  // missing or empty), placed for the screen. The strip itself keeps no
  // size or place.
  XCopyright();
  const char* GetWindowClassName() override { return "XCopyright"; }
  // The text at (4, H - 13); the link's right end 4 pixels from the right
  // edge, or 40 for the built-in site. Returns 0.
  int onResize() override;

  XTextCtrl* mText = nullptr;
  XHyperLink* mLink = nullptr;
  bool mDefaultSite = false;
};

}  // namespace Windows
