// The logo controls.
#include "frontend/panels/logoctrl.h"

#include <cstdio>

#include "ui/core/scrdata.h"

namespace Windows {

// Loads the logo images once at construction and draws them by index. SetLogo maps logo and colour
// through ImageFor into mCurrent, and onDraw skips an index of -1 or an absent image.
XLogoCtrl::XLogoCtrl() {
  for (int i = 0; i < IMAGES - 1; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "%x.tga", FIRST_IMAGE + i);
    mImages[i] = CreateAlphaSprite(name);
  }
  mImages[IMAGES - 1] = CreateAlphaSprite("disabled_logo.tga");
}

int XLogoCtrl::ImageFor(LOGOS logo, COLOR colour) {
  switch (logo) {
    case LOGO_SECRET_ALLY:
    case LOGO_DISCLOSED:
    case LOGO_CONTRIBUTION:
    case LOGO_POSSIBLE_ALLY:
      // Each of these logos owns a pair of images: LOGO_CONTRIBUTION with GREEN gives 2 * (3 - 1)
      // + 1 = 5, which is "8055.tga"; other colours give 4.
      return 2 * (logo - 1) + (colour == GREEN ? 1 : 0);
    case LOGO_UNKNOWN:
      return 8;
    case LOGO_CONTESTED:
      return 9;
    case LOGO_DISABLED:
      return 10;
    default:
      return -1;
  }
}

void XLogoCtrl::SetLogo(LOGOS logo, COLOR colour) {
  mCurrent = ImageFor(logo, colour);
}

int XLogoCtrl::onDraw() {
  if (mCurrent >= 0 && mImages[mCurrent])
    mImages[mCurrent]->draw(static_cast<float>(mLeft), static_cast<float>(mTop));
  return XWin::onDraw();
}

XOurLogo::XOurLogo() : mLogo(CreateAlphaSprite("8031.tga")) {}

int XOurLogo::onDraw() {
  if (mLogo) mLogo->draw(5.0f, static_cast<float>(XScrData::GetScreenData()->screenHeight - 100));
  return XWin::onDraw();
}

}  // namespace Windows
