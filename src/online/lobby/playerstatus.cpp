// The lobby's panel of the logged-in player's standing.
#include "online/lobby/playerstatus.h"

#include <string>

#include "online/base/session.h"
#include "online/store/clientstorage.h"
#include "online/store/deadlines.h"
#include "ui/controls/textctrl.h"
#include "ui/core/uigraphics.h"

namespace Windows {

// Without a stored account state the row is left out and the title is empty, but the title control
// and the background are still made.
XPlayerStatus::XPlayerStatus() {
  for (auto& sprite : mBackground) sprite = CreateAlphaSprite(BACKGROUND);
  if (XUiGraphics* graphics = uiGraphics()) mFont = graphics->loadFont(TITLE_FONT);
  // The font is the cached one every user of it shares.
  if (mFont) mFont->setLineSpacing(-1);

  PLAYER_LOGIN_INFO2 info;
  if (Online::XClientStorage::RestorePlayeInfo(info)) {
    mTitleText = std::string(RankText(info.rank)) + " " + Online::CurrentAlias();
    const struct {
      const char* key;
      int32_t value;
    } row[] = {{"wins", info.wins},
               {"losses", info.losses},
               {"score_short", info.score},
               {"position", info.position}};
    // All eight controls are created before one is placed, because RowLayout needs their total
    // width.
    XTextCtrl* texts[8] = {};
    int total = 0;
    for (int i = 0; i < 4; ++i) {
      texts[2 * i] = new XTextCtrl(Online::LookupText(row[i].key), LABEL_COLOUR, XWin::font24);
      texts[2 * i + 1] =
          new XTextCtrl(std::to_string(row[i].value).c_str(), NUMBER_COLOUR, XWin::font24);
    }
    for (XTextCtrl* text : texts) total += text->width();
    const ROW_LAYOUT layout = RowLayout(total);
    int x = mLeft + layout.start;
    for (int i = 0; i < 8; ++i) {
      Add(texts[i], false);
      texts[i]->MoveTo(x, mTop + ROW_TOP);
      x += texts[i]->width();
      // The gap follows each number, so a label and its value stay together.
      if (i % 2 == 1) x += layout.gap;
    }
  }
  mTitle = new XTextCtrlEx(mTitleText.c_str(), TITLE_COLOUR, ROW_WIDTH, 30, mFont.get(),
                           XTextCtrlEx::ALIGN_CENTER_X | XTextCtrlEx::ALIGN_CENTER_Y);
  Add(mTitle, false);
  mTitle->MoveTo(mLeft, mTop);
}

XPlayerStatus::~XPlayerStatus() = default;

XPlayerStatus::ROW_LAYOUT XPlayerStatus::RowLayout(int width) {
  if (width < ROW_WIDTH) {
    // Five equal gaps: one before the row, three between the groups and one after. A width of 270
    // leaves 100, so the gap is 20 and the start 28.
    const int gap = (ROW_WIDTH - width) / 5;
    return {ROW_LEFT + gap, gap};
  }
  // A row of 370 or more gets no gaps and overhangs evenly on both sides: width 400 starts at 8 -
  // 15 = -7.
  return {ROW_LEFT - (width - ROW_WIDTH) / 2, 0};
}

int XPlayerStatus::onDraw() {
  // The background goes first so that the texts drawn by the base class lie on top; a sprite that
  // failed to load is skipped.
  if (mBackground[0]) mBackground[0]->draw(float(mLeft), float(mTop));
  if (mBackground[1]) mBackground[1]->draw(float(mLeft), float(mTop + 32));
  return XWin::onDraw();
}

}  // namespace Windows
