// Small picture controls: the logo of a country card (one of eleven images
// chosen by a logo number and a side colour) and the game's logo in the
// bottom-left corner behind the main menu.
#pragma once

#include <memory>

#include "rules/board/player.h"
#include "ui/core/xwin.h"

namespace Windows {

// Logo numbers of the country card.
enum LOGOS : int32_t {
  LOGO_NONE = 0,
  LOGO_SECRET_ALLY = 1,
  LOGO_DISCLOSED = 2,
  LOGO_CONTRIBUTION = 3,
  LOGO_POSSIBLE_ALLY = 4,
  LOGO_UNKNOWN = 5,
  LOGO_CONTESTED = 6,
  LOGO_DISABLED = 7,
};

class XLogoCtrl : public XWin {
 public:
  static constexpr int IMAGES = 11;  // 8050 ... 8059, then "disabled_logo.tga"
  static constexpr int FIRST_IMAGE = 0x8050;

  XLogoCtrl();
  const char* GetWindowClassName() override { return "XLogoCtrl"; }
  // Logos 1 to 4 take the next image for GREEN; other numbers show nothing.
  void SetLogo(LOGOS logo, COLOR colour);
  int onDraw() override;

  // The index of the image shown (0..10), or -1.
  int CurrentImage() const { return mCurrent; }
  static int ImageFor(LOGOS logo, COLOR colour);

  std::unique_ptr<XUiSprite> mImages[IMAGES];
  int mCurrent = -1;
};

class XOurLogo : public XWin {
 public:
  XOurLogo();
  const char* GetWindowClassName() override { return "XOurLogo"; }
  // "8031.tga" at 5, screen height - 100, wherever the control stands.
  int onDraw() override;

  std::unique_ptr<XUiSprite> mLogo;
};

}  // namespace Windows
