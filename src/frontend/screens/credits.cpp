// The credits screen.
#include "frontend/screens/credits.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "frontend/screens/story.h"
#include "platform/base/logging.h"
#include "rules/data/securefile.h"
#include "scene/view/x3dviewport.h"
#include "ui/controls/textctrl.h"
#include "ui/core/scrdata.h"
#include "ui/core/uiengine.h"

namespace Windows {

namespace {

// Builds the credits once, then animates them from the drawing call. The constructor decodes the
// text, cuts it into lines and turns each into a string object that is measured for its column.
// While the roll is on, each drawing pass first moves the position of the first line and then
// places the others at fixed steps below it. The roll starts again after the last line has left
// the band, so the loop ends by a key or a mouse button. The destructor mirrors the constructor:
// it puts the 3D view back and restores the effects volume.
Quarn::Logging sCreditsLog("code", Quarn::sourceFileBaseName(__FILE__), 2);

const XScrData* creditsScreen() {
  return XScrData::GetScreenData();
}

// Sets the effects volume; returns the one it replaced.
float setFxVolume(float volume) {
  enEngine* engine = enEngine::theEngine;
  // With no engine the requested volume itself is returned, so the constructor then saves 0.0.
  if (!engine) return volume;
  enEngineParams params = engine->mParams;
  const float old = params.FXVolume;
  params.FXVolume = volume;
  engine->applyVolume(&params);
  return old;
}

}  // namespace

XCredits::XCredits() {
  MoveTo(0, 0);
  // The parent is noted before the view leaves the tree, because the destructor needs it to put
  // the view back.
  if (X3DViewport* view = X3DViewport::World) {
    mView = view;
    mViewParent = view->mParent;
    if (mViewParent) view->Remove();
  }
  mSavedFxVolume = setFxVolume(0.0f);
  char picture[16];
  // The remainder is 0 to 5, so the hexadecimal names run from 8100.tga to 8105.tga.
  std::snprintf(picture, sizeof picture, "%x.tga", std::rand() % 6 + 0x8100);
  mBackground = CreateAlphaSprite(picture);
  const XScrData* s = creditsScreen();
  mBottomLimit = s->screenHeight - BAND_TOP;
  auto* version = new XTextCtrl("v.1.1.191", TEXT_COLOUR, XWin::font13);
  Add(version, false);
  version->MoveTo(0, 0);

  XMemoryStream stream;
  // Starts as a lone terminator: if decoding or reading fails, the length passed on is 0 and one
  // empty line is added.
  std::vector<char> text(1, '\0');
  if (XSecureFile::Decode(&stream, "credits.txt")) {
    stream.Seek(0, XSEEK_BEGIN);
    text.assign(static_cast<size_t>(stream.Size()) + 1, '\0');
    if (!stream.Read(text.data(), stream.Size())) text.assign(1, '\0');
  }
  AddTextFromFile(text.data(), static_cast<int>(text.size()) - 1);

  ReplaceMusic("credits.ogg", kStoryMusicRepeat);
  StartScroll(true);
  mLeft = 0;
  mTop = 0;
  mRight = s->screenWidth;
  mBottom = s->screenHeight;
  onResize();
  sCreditsLog.info("credits shown: %d lines", static_cast<int>(mLines.size()));
}

XCredits::~XCredits() {
  // Both windows must still be valid, since either may have gone while the credits were open.
  if (mView && mViewParent && mViewParent->mValid && mView->mValid)
    mViewParent->AddToBack(mView.get(), true);
  setFxVolume(mSavedFxVolume);
}

int XCredits::AddTextFromFile(const char* text, int size) {
  if (!text) return 0;
  int at = 0;
  while (true) {
    const void* cr =
        at < size ? std::memchr(text + at, '\r', static_cast<size_t>(size - at)) : nullptr;
    if (!cr) {
      const std::string rest(text + std::min(at, size),
                             static_cast<size_t>(size - std::min(at, size)));
      AddString(rest.c_str());
      return 1;
    }
    const int end = static_cast<int>(static_cast<const char*>(cr) - text);
    AddString(std::string(text + at, static_cast<size_t>(end - at)).c_str());
    // In "A\r\nB" the return is at 1, so the next line starts at 3. A text that ends in a line
    // break returns below without adding an empty last line.
    at = end + 2;
    if (at >= size) return 1;
  }
}

void XCredits::AddString(const char* line) {
  ALIGN_STRING record;
  std::string shown;
  if (const char* at = std::strchr(line, '@')) {
    if (std::strlen(line) >= TWO_COLUMN_MAX)
      QN_assert_failed("strlen(text) < 255", __FILE__, __LINE__);
    // The left column is measured alone, before the columns are joined, because DrawTextA needs
    // its width to put the column's end at the middle.
    const std::string left(line, static_cast<size_t>(at - line));
    if (XWin::font24) XWin::font24->setLineSpacing(0);
    if (std::unique_ptr<XUiString> temp = CreateString(left.c_str(), XWin::font24))
      record.leftWidth = temp->textWidth();
    else
      QN_assert_failed("temp", __FILE__, __LINE__);
    shown = left + "  " + (at + 1);
    // The line is built in 256 characters at most.
    if (shown.size() > TWO_COLUMN_MAX) shown.resize(TWO_COLUMN_MAX);
    record.centred = 0;
  } else {
    shown = line;
    record.centred = 1;
  }
  if (XWin::font24) XWin::font24->setLineSpacing(0);
  record.string = CreateString(shown.c_str(), XWin::font24);
  if (record.string)
    record.string->setAlphed();
  else
    QN_assert_failed("string", __FILE__, __LINE__);
  mLines.push_back(std::move(record));
}

void XCredits::StartScroll(bool upward) {
  mScrollTime = 0.0f;
  mFirstLine = mBottomLimit;
  if (mLines.empty()) return;
  mUpward = upward ? 1 : 0;
  mScrolling = 1;
}

void XCredits::Up() {
  const int n = static_cast<int>(mLines.size());
  // This tests the bottom edge of the last line: with 20 lines the roll restarts once mFirstLine
  // is -560 or less.
  if (mFirstLine + LINE_STEP * n > BAND_TOP) {
    mScrollTime += uiFrameStep();
    // Worked out from the whole elapsed time, so fractions of a pixel are not lost from frame to
    // frame.
    mFirstLine = mBottomLimit - static_cast<int>(mScrollTime * PIXELS_PER_SECOND);
  } else {
    mScrolling = 0;
    StartScroll(true);
  }
}

void XCredits::Down() {
  ++mFirstLine;
}

int XCredits::AlphaAt(int y) const {
  // On a screen 600 high the limits are 560 and 40, so the band is 520. Alpha is 0 at y 560, 127
  // at 430, 255 at 300 and 0 again at 40.
  const int band = mBottomLimit - BAND_TOP;
  if (band <= 0) return 255;
  const int half = band / 2;
  const int d = mBottomLimit - y;
  if (d < half) return d * 510 / band;
  if (d > half) return (255 - ((d - half) * 510 / band)) & 0xFF;
  return 255;
}

void XCredits::DrawTextA() {
  const int w = creditsScreen()->screenWidth;
  int y = mFirstLine;
  for (ALIGN_STRING& line : mLines) {
    if (y >= BAND_TOP && y <= mBottomLimit && line.string) {
      const DWORD alpha = static_cast<DWORD>(AlphaAt(y));
      // Twice the left width makes the left column end at the middle: with w 800 and a left column
      // of 150, x is 250 and the column ends at 400.
      const int width = line.centred ? line.string->textWidth() : 2 * line.leftWidth;
      DrawString((w - width) / 2, y, line.string.get(), (alpha << 24) + TEXT_COLOUR);
    }
    // Skipped lines advance y too, so the spacing holds.
    y += LINE_STEP;
  }
}

int XCredits::onDraw() {
  const XScrData* s = creditsScreen();
  if (mBackground)
    mBackground->draw(static_cast<float>(s->screenWidth - mBackground->width()) * 0.5f,
                      static_cast<float>(s->screenHeight - mBackground->height()) * 0.5f);
  if (mScrolling) {
    if (mUpward)
      Up();
    else
      Down();
    DrawTextA();
  }
  return XWin::onDraw();
}

int XCredits::onLeftButtonDown(XPoint*) {
  onAnyKeyDown();
  return 0;
}
int XCredits::onRightButtonDown(XPoint*) {
  onAnyKeyDown();
  return 0;
}
int XCredits::onMidButtonDown(XPoint*) {
  onAnyKeyDown();
  return 0;
}

int XCredits::onAnyKeyDown() {
  // The music is changed here, not in the destructor, so closing the window by another way leaves
  // the credits music in the playlist.
  ReplaceMusic("intro.ogg", MENU_MUSIC_REPEAT);
  BreakLoop();
  return 0;
}

int XCredits::onResize() {
  CentreOnScreen(this);
  return 0;
}

}  // namespace Windows
