// The scrolling text and the music change the story windows share.
#include <cstring>

#include "engine/core/engine.h"
#include "engine/sound/soundcontroller.h"
#include "frontend/screens/story.h"
#include "platform/base/logging.h"
#include "ui/core/scrdata.h"
#include "ui/core/uiengine.h"

namespace Windows {

namespace {

// Turns a marked-up text into justified lines that rise over a tiled background, and holds the
// music change used by the neighbouring screens. Parsing makes a list of words, marks and line
// ends; layout then gives the words fixed positions, and drawing only adds one offset computed
// from the scroll time. The limits must be set before the layout, and the layout done before the
// end of the scroll can be judged, as it supplies the text height. A resize repeats the layout
// from the same word list without parsing again.
int screenWidth() {
  return XScrData::GetScreenData()->screenWidth;
}
int screenHeight() {
  return XScrData::GetScreenData()->screenHeight;
}

}  // namespace

void ReplaceMusic(const char* fileName, int repeat) {
  enEngine* engine = enEngine::theEngine;
  enSoundController* music = engine ? engine->mSoundController : nullptr;
  if (!music) return;
  // Fade-in is off only for the forced update below, so the new entry starts at full level; it is
  // on afterwards whatever it was before.
  music->mMusicFadeIn = 0;
  music->flushPlayList();
  if (fileName) {
    enSoundControllerMusicEntry entry;
    std::strncpy(entry.fileName, fileName, sizeof entry.fileName - 1);
    entry.count = repeat;
    music->mPlayList.push_back(entry);
    // The flush left no entry to point at, so the play position has to be set to the new one.
    if (music->mPlayList.size() == 1) music->mPlayListPos = music->mPlayList.begin();
  }
  // A tiny time step makes the controller act on the changed list now, not at its next regular
  // update.
  music->apiUpdate(0.00001f);
  music->mMusicFadeIn = 1;
}

int RunScrollText(const char* text, const char* music) {
  auto* scroll = new XScroll(text, music);
  return scroll->DoModal(true);
}

XScroll::XScroll(const char* text, const char* music) {
  SetLimits();
  MakeTileList();
  // The whole screen, so that a mouse button ends the window, with or without a text.
  mLeft = 0;
  mTop = 0;
  mRight = screenWidth();
  mBottom = screenHeight();
  // Without a text nothing scrolls, so the pause at the end never starts and the window waits for
  // a key or a mouse button.
  if (!text || !*text) return;
  ParseText(text);
  MakeLines();
  StartScroll(true);
  ReplaceMusic(music && *music ? music : "epic.ogg", kStoryMusicRepeat);
}

XScroll::~XScroll() = default;

void XScroll::SetLimits() {
  const int w = screenWidth();
  mLeftLimit = w * 10 / 100;
  mRightLimit = w - w * 10 / 100;
}

void XScroll::ParseText(const char* text) {
  const char* word = nullptr;
  // Does nothing when no word is open, so runs of spaces or marks give no empty words.
  const auto endWord = [&](const char* at) {
    if (word) AddNewWord(word, static_cast<int>(at - word), false, false);
    word = nullptr;
  };
  const char* p = text;
  for (; *p; ++p) {
    switch (*p) {
      case ' ':
        endWord(p);
        break;
      case '~':
        endWord(p);
        AddNewWord(nullptr, 0, false, true);
        break;
      case '@':
        endWord(p);
        AddNewWord(nullptr, 0, true, false);
        break;
      default:
        if (!word) word = p;
    }
  }
  // A last word without a '~' gets its line end here, so that MakeLines does not stretch its line:
  // "One two" becomes two words and a line end.
  if (word) {
    endWord(p);
    AddNewWord(nullptr, 0, false, true);
  }
}

void XScroll::AddNewWord(const char* word, int length, bool reserve, bool newLine) {
  auto e = std::make_unique<WORDS>();
  if (newLine) {
    e->newLine = 1;
  } else if (reserve) {
    e->mark = 1;
  } else {
    const std::string copy(word, static_cast<size_t>(length));
    // The spacing of the shared font may have been changed by another screen.
    if (XWin::font24) XWin::font24->setLineSpacing(0);
    e->string = CreateString(copy.c_str(), XWin::font24);
    if (!e->string)
      QN_assert_failed("newWord->string", __FILE__, __LINE__);
    else
      e->width = e->string->textWidth();
  }
  mWords.push_back(std::move(e));
}

void XScroll::MakeLines() {
  // mPlaced holds bare pointers into mWords, which owns the elements; it must be emptied before
  // those change.
  mPlaced.clear();
  int y = 0, n = 0, w = 0, x0 = mLeftLimit;
  auto first = mWords.begin();
  for (auto it = mWords.begin(); it != mWords.end(); ++it) {
    WORDS* e = it->get();
    if (e->newLine) {
      y += LINE_STEP;
      n = 0;
      continue;
    }
    // A mark only adds to the line's width. Align does not move x for it, so a justified line ends
    // 40 pixels earlier.
    if (e->mark) {
      w += RESERVE_WIDTH;
    } else {
      if (n == 0) x0 = mLeftLimit;
      ++n;
      w += e->width;
    }
    if (n == 0) continue;
    auto next = std::next(it);
    if (x0 + w + WORD_GAP * n - WORD_GAP >= mRightLimit) {
      // Only a word wider than the whole area gets here: it stands on a line
      // of its own up to it, and the text goes on below.
      QN_assert_failed("0 && \"It is impossible 'cause everything has been calculated before!\"",
                       __FILE__, __LINE__);
      Align(first, it, x0, y, n, w, false);
      y += LINE_STEP;
      first = next;
      n = 0;
      w = 0;
      continue;
    }
    if (next == mWords.end()) {
      Align(first, it, x0, y, n, w, true);
      break;
    }
    WORDS* after = next->get();
    if (after->newLine) {
      // The line before a line end keeps the normal gaps. The line end becomes the start of the
      // next range, and Align skips it.
      Align(first, it, x0, y, n, w, false);
      first = next;
      n = 0;
      w = 0;
    } else if (!after->mark && x0 + w + WORD_GAP * n + after->width >= mRightLimit) {
      // The next word would not fit, so this line is stretched to the right limit. With limits 80
      // and 720, three words of 579 pixels in all and a next word of 50 reach 733.
      Align(first, it, x0, y, n, w, true);
      y += LINE_STEP;
      first = next;
      n = 0;
      w = 0;
    }
  }
}

void XScroll::Align(std::list<std::unique_ptr<WORDS>>::iterator first,
                    std::list<std::unique_ptr<WORDS>>::iterator last, int x, int y, int words,
                    int width, bool justify) {
  int gap = WORD_GAP;
  int spare = 0;
  if (justify) {
    // For those three words spare is 61 and the first gap 30.
    spare = mRightLimit - x - width;
    gap = words > 1 ? spare / (words - 1) : 0;
  }
  for (auto it = first;; ++it) {
    WORDS* e = it->get();
    if (!e->mark && !e->newLine) {
      e->x = x;
      e->y = y;
      mPlaced.push_back(e);
      mTextHeight = y + LINE_STEP;
      x += e->width + gap;
      if (justify && words > 2) {
        // The rest is shared out again after each word, so rounding does not build up: 61 gives
        // gaps of 30 and 31, and the last word ends exactly at 720.
        --words;
        spare -= gap;
        gap = spare / (words - 1);
      }
    }
    if (it == last) break;
  }
}

void XScroll::MakeTileList() {
  mTiles.clear();
  // Rounded up to cover the edges: 800 by 600 needs 13 by 10 tiles.
  const int across = (screenWidth() + 63) / 64, down = (screenHeight() + 63) / 64;
  for (int i = 0; i < across * down; ++i) {
    std::unique_ptr<XUiSprite> sprite = CreateAlphaSprite("8129.tga");
    if (!sprite) {
      QN_assert_failed("sprite", __FILE__, __LINE__);
      continue;
    }
    mTiles.push_back(std::move(sprite));
  }
}

void XScroll::StartScroll(bool fromBottom) {
  mScrolling = 1;
  mScrollTime = 0.0f;
  mFromBottom = fromBottom ? 1 : 0;
  mStartOffset = fromBottom ? screenHeight() : -mTextHeight;
  mEndSince = 0;
  mEnded = 0;
}

int XScroll::Offset() const {
  return mStartOffset - static_cast<int>(mScrollTime * PIXELS_PER_SECOND);
}

int XScroll::onDraw() {
  const int w = screenWidth();
  int x = 0, y = 0;
  for (auto& tile : mTiles) {
    tile->draw(static_cast<float>(mLeft + x), static_cast<float>(mTop + y));
    x += tile->width();
    // A tile without width also ends the row, or x would never advance.
    if (x >= w || tile->width() <= 0) {
      x = 0;
      y += tile->height();
    }
  }
  if (mScrolling && !mEnded) {
    mScrollTime += uiFrameStep();
    // With a height of 600 and a text of 900, this comes after 1500 pixels, or 50 seconds.
    if (Offset() <= -mTextHeight) {
      mEnded = 1;
      mEndSince = uiNow();
    }
  }
  // The pause after the text is counted frame by frame, so a quit still
  // ends the loop meanwhile.
  if (mEnded && uiNow() - mEndSince >= END_PAUSE_MS) {
    // Both flags are cleared first, so another draw before the loop ends cannot start the pause or
    // the closing again.
    mEnded = 0;
    mScrolling = 0;
    onAnyKeyDown();
  }
  const int offset = Offset();
  for (WORDS* e : mPlaced)
    if (e->string) DrawStringRel(e->x, e->y + offset, e->string.get(), 0xFFFFFFFFu);
  return XWin::onDraw();
}

int XScroll::onLeftButtonDown(XPoint*) {
  onAnyKeyDown();
  return 0;
}
int XScroll::onRightButtonDown(XPoint*) {
  onAnyKeyDown();
  return 0;
}
int XScroll::onMidButtonDown(XPoint*) {
  onAnyKeyDown();
  return 0;
}

int XScroll::onAnyKeyDown() {
  ReplaceMusic(nullptr, 0);
  BreakLoop();
  return 0;
}

int XScroll::onResize() {
  // The limits come first because MakeLines breaks lines by them. Scroll time and start offset are
  // kept, so the text goes on from where it was.
  SetLimits();
  MakeTileList();
  mPlaced.clear();
  MakeLines();
  return 0;
}

}  // namespace Windows
