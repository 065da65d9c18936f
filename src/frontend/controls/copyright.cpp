// The bottom strip.
#include "frontend/controls/copyright.h"

#include "ui/controls/textctrl.h"
#include "ui/core/scrdata.h"

namespace Windows {

// The text and the link are made first and placed last, because onResize reads both controls.
XCopyright::XCopyright() {
  mText = new XTextCtrl(TEXT, COLOUR, font10);
  Add(mText, false);
  const char* site = GetString("game_site");
  // A missing key and an empty text count alike. The flag is kept since onResize needs it again
  // for the link's margin.
  mDefaultSite = !site || !site[0];
  mLink = new XHyperLink(mDefaultSite ? DEFAULT_SITE : site, font10, static_cast<int>(COLOUR),
                         HOVER_COLOUR);
  Add(mLink, false);
  onResize();
}

int XCopyright::onResize() {
  const XScrData* screen = XScrData::GetScreenData();
  const int w = screen->screenWidth, h = screen->screenHeight;
  mText->MoveTo(4, h - BOTTOM_OFFSET);
  // On a 1024 pixel wide screen a 200 pixel link starts at 1024 - 200 - 4 = 820, or at 784 for the
  // built-in site.
  mLink->MoveTo(w - mLink->GetTextWidth() - (mDefaultSite ? 40 : 4), h - BOTTOM_OFFSET);
  return 0;
}

}  // namespace Windows
