// The typed story: pages typed at 18 characters a second under pictures, each
// page with its narration.
#include <algorithm>
#include <cstring>
#include <string>

#include "engine/core/engine.h"
#include "engine/sound/soundcontroller.h"
#include "frontend/screens/story.h"
#include "platform/base/logging.h"
#include "ui/controls/textctrl.h"
#include "ui/core/scrdata.h"
#include "ui/core/uiengine.h"

namespace Windows {

namespace {

// Types a story page by page from the drawing call. The text is parsed once into words, line ends
// and picture marks, and a cursor walks that list one step for each character due. A picture mark
// stops the typing and loads the next picture; the page turns after the narration has ended and a
// delay has run out, which clears the lines, starts the next narration and resumes typing. After
// the last element the window stays open until a key or a mouse button. Sound is optional
// throughout, and the volumes changed at the start are restored by the destructor.
const XScrData* typerScreen() {
  return XScrData::GetScreenData();
}

enSoundController* typerSound() {
  enEngine* engine = enEngine::theEngine;
  return engine ? engine->mSoundController : nullptr;
}

// Copies at most size - 1 characters and ends the copy.
void copyCut(char* to, size_t size, const char* from, size_t length) {
  // The size must be at least 1, as one place is kept for the terminator.
  const size_t n = std::min(length, size - 1);
  std::memcpy(to, from, n);
  to[n] = '\0';
}

}  // namespace

int RunStory() {
  std::string story = XWin::GetString("story_line");
  story += XWin::GetString("story_line_1");
  // Cut to 9999 characters, which leaves room for a terminator within STORY_SIZE.
  if (story.size() > XScrollTyper::STORY_SIZE - 1) story.resize(XScrollTyper::STORY_SIZE - 1);
  auto* typer = new XScrollTyper(story.c_str(), "paradise.ogg");
  return typer->DoModal(true);
}

XScrollTyper::XScrollTyper(const char* text, const char* music) {
  const size_t length = text ? std::strlen(text) : 0;
  // The parsed words point into this copy, so it must stay unchanged for as long as mWords is
  // used.
  mText = std::make_unique<char[]>(length + 1);
  if (length) std::memcpy(mText.get(), text, length);
  mText[length] = '\0';
  mCurrent = mWords.end();
  mBottomLimit = typerScreen()->screenHeight - LINE_STEP;
  if (length) {
    ParseText(mText.get());
    mLeft = 0;
    mTop = 0;
    mRight = typerScreen()->screenWidth;
    mBottom = typerScreen()->screenHeight;
    StartTyping();
    if (enEngine* engine = enEngine::theEngine) {
      enEngineParams params = engine->mParams;
      // Saved before the change for the destructor. The other settings are carried over from the
      // engine's current ones.
      mSavedMusicVolume = params.MusicVolume;
      mSavedGuiVolume = params.GUIVolume;
      params.MusicVolume = 0.02f;
      params.GUIVolume = 1.0f;
      engine->applyVolume(&params);
      mVolumesChanged = 1;
    }
    ReplaceMusic(music && *music ? music : "paradise.ogg", kStoryMusicRepeat);
    if (enSoundController* sound = typerSound()) sound->PlaySoundA(mNarration);
  }
  // Must run before the first draw: with both limits still 0, any visible word would count as too
  // wide for its line.
  onResize();
}

XScrollTyper::~XScrollTyper() {
  // With an empty text no volumes were saved, and restoring would set both to 0.
  if (!mVolumesChanged) return;
  if (enEngine* engine = enEngine::theEngine) {
    enEngineParams params = engine->mParams;
    params.MusicVolume = mSavedMusicVolume;
    params.GUIVolume = mSavedGuiVolume;
    engine->applyVolume(&params);
  }
}

void XScrollTyper::ParseText(char* text) {
  const size_t length = std::strlen(text);
  char* const end = text + length;
  char* word = nullptr;
  const auto endWord = [&](const char* at) {
    if (word) AddNewWord(word, static_cast<int>(at - word), false, false);
    word = nullptr;
  };
  char* p = text;
  while (p < end) {
    if (*p == ' ') {
      endWord(p);
    } else if (*p == '~') {
      endWord(p);
      AddNewWord(nullptr, 0, false, true);
    } else if (*p == '@') {
      endWord(p);
      char* close = std::strchr(p + 1, '@');
      // Without a closing '@' the rest of the text is dropped; what was parsed before it is still
      // typed.
      if (!close || close >= end) {
        QN_assert_failed("end_pict_name && end_pict_name < (text + len)", __FILE__, __LINE__);
        p = end;
        break;
      }
      // Only what lies between the two marks is passed on: "@a.tga,Map@" gives "a.tga,Map".
      AddNewWord(p + 1, static_cast<int>(close - p - 1), true, false);
      // The closing mark takes the character after it too, but never the
      // end of the text.
      p = close + 1 < end ? close + 2 : close + 1;
      continue;
    } else if (!word) {
      word = p;
    }
    ++p;
  }
  if (word) {
    endWord(p);
    AddNewWord(nullptr, 0, false, true);
  }
  // The cursor is set only once the list is complete; before that it stood at the end.
  mCurrent = mWords.begin();
  mElementStart = 1;
}

void XScrollTyper::AddNewWord(const char* word, int length, bool picture, bool newLine) {
  auto e = std::make_unique<WORDS>();
  if (newLine) {
    e->newLine = 1;
  } else if (picture) {
    e->mark = 1;
    if (length > MARK_MAX) {
      QN_assert_failed("nLength < 41", __FILE__, __LINE__);
      length = MARK_MAX;
    }
    const char* comma =
        static_cast<const char*>(std::memchr(word, ',', static_cast<size_t>(length)));
    if (!comma) QN_assert_failed("comma", __FILE__, __LINE__);
    // In "a.tga,Map" the comma is at 5, so the name takes 5 characters and the label 9 - 5 - 1 =
    // 3. Without a comma the whole mark is the name and the label stays empty. Each is cut to 19
    // characters.
    const size_t nameLength =
        comma ? static_cast<size_t>(comma - word) : static_cast<size_t>(length);
    if (nameLength >= WORDS::NAME_SIZE) QN_assert_failed("strlen(name) < 20", __FILE__, __LINE__);
    copyCut(e->pictName, sizeof e->pictName, word, nameLength);
    if (comma) {
      const size_t labelLength = static_cast<size_t>(word + length - comma - 1);
      if (labelLength >= WORDS::NAME_SIZE)
        QN_assert_failed("strlen(label) < 20", __FILE__, __LINE__);
      copyCut(e->pictLabel, sizeof e->pictLabel, comma + 1, labelLength);
    }
  } else {
    // The word is not copied or ended by a terminator, so its length in x must always go with the
    // pointer.
    e->text = word;
    e->x = length;
  }
  mWords.push_back(std::move(e));
}

bool XScrollTyper::NarrationBusy() const {
  // Without a sound controller this is false, so pages still turn after the plain delay.
  enSoundController* sound = typerSound();
  return sound && sound->isEffectPlayedQueued(mNarration);
}

void XScrollTyper::NextElement(bool stopAtEnd) {
  mElementStart = 1;
  // The end is never passed, so a further call leaves the cursor there.
  if (mCurrent != mWords.end()) ++mCurrent;
  if (mCurrent == mWords.end() && stopAtEnd) Stop();
}

void XScrollTyper::BeginLine() {
  // The new control is empty and stands at the current line position; mLine is the one that
  // GrowTextUp extends, while mLines keeps the whole page for shifting and removal.
  auto* line = new XTextCtrl("", 0xFFFFFF00u, XWin::font18);
  Add(line, false);
  line->MoveTo(mLeft + mLeftLimit, mTop + mLinePos);
  mLines.push_back(line);
  mLine = line;
}

void XScrollTyper::Type_a_Char() {
  if (mCurrent == mWords.end()) {
    Stop();
    return;
  }
  WORDS* e = mCurrent->get();
  mWordStart = e->text;
  // Points at the last character, not past it, so a word is finished when mCharPtr is greater.
  mWordEnd = e->text ? e->text + e->x - 1 : nullptr;
  const auto finishWord = [this] {
    if (mCharPtr > mWordEnd) NextElement(true);
  };
  // Inside a word each call adds one character. The checks below run only on the first call for an
  // element.
  if (!mElementStart) {
    GrowTextUp(false);
    finishWord();
    return;
  }
  if (e->newLine) {
    if (mLinePos + LINE_STEP > mBottomLimit)
      ShiftUp();
    else
      mLinePos += LINE_STEP;
    // The control is made when the next word starts, so several line ends in a row only move the
    // position.
    bWasNewLine = 1;
    NextElement(true);
    return;
  }
  if (e->mark) {
    mPageDelay = PAGE_DELAY;
    // Remembered so that the full delay starts when the narration ends, not when the typing does.
    if (NarrationBusy()) mSoundWasBusy = 1;
    mNextPicture.reset();
    // A bare ".tga" stands for no picture, and the next page then starts higher up.
    if (std::strcmp(e->pictName, ".tga") != 0) mNextPicture = CreateAlphaSprite(e->pictName);
    std::memcpy(mLabel, e->pictLabel, sizeof mLabel);
    // Also ends the loop in onDraw, so characters still due in this frame do not run into the next
    // page.
    mTyping = 0;
    mPagePending = 1;
    bWasNewLine = 1;
    // After a closing picture the page still changes; the next page then
    // ends the text.
    NextElement(false);
    return;
  }
  // After a page turn mLine is null; StartTyping has set bWasNewLine, so a line exists before
  // anything is measured or typed.
  if (bWasNewLine) BeginLine();
  mElementStart = 0;
  mCharPtr = mWordStart;
  // The whole word is measured before its first letter appears, so it never jumps to the next line
  // half typed.
  if (IsNextWordOverload(mWordStart, e->x)) {
    if (bWasNewLine) QN_assert_failed("!bWasNewLine", __FILE__, __LINE__);
    if (mLinePos + LINE_STEP < mBottomLimit)
      mLinePos += LINE_STEP;
    else
      ShiftUp();
    BeginLine();
    GrowTextUp(false);
  } else {
    // Within a line the first call types only the blank: "cat" takes four calls there, but three
    // at the start of a line.
    GrowTextUp(!bWasNewLine);
  }
  bWasNewLine = 0;
  finishWord();
}

void XScrollTyper::GrowTextUp(bool blankFirst) {
  if (!mLine) return;
  if (blankFirst && mCharPtr == mWordStart) mBlankPending = 1;
  char buffer[LINE_SIZE];
  const char* old = mLine->GetText();
  size_t n = std::strlen(old);
  // Leaves room for one more character and the terminator.
  if (n > LINE_SIZE - 2) n = LINE_SIZE - 2;
  std::memcpy(buffer, old, n);
  // The blank uses up the call and mCharPtr stays put, so the first letter comes with the next
  // one.
  if (mBlankPending) {
    buffer[n++] = ' ';
    mBlankPending = 0;
  } else if (mCharPtr && mCharPtr <= mWordEnd) {
    buffer[n++] = *mCharPtr++;
  }
  buffer[n] = '\0';
  mLine->SetText(buffer);
}

bool XScrollTyper::IsNextWordOverload(const char* word, int length) {
  if (!mLine) return false;
  if (length >= WORD_SIZE) QN_assert_failed("nWordLen < 100", __FILE__, __LINE__);
  const std::string old = mLine->GetText();
  if (old.size() >= MEASURED_LINE) QN_assert_failed("strlen(old_text) < 900", __FILE__, __LINE__);
  char buffer[LINE_SIZE];
  // The cuts fit the buffer exactly: 899 characters of the line, a blank, 99 of the word and the
  // terminator make 1000.
  const size_t oldLength = std::min(old.size(), static_cast<size_t>(MEASURED_LINE - 1));
  const size_t wordLength =
      std::min(static_cast<size_t>(length), static_cast<size_t>(WORD_SIZE - 1));
  std::memcpy(buffer, old.data(), oldLength);
  buffer[oldLength] = ' ';
  std::memcpy(buffer + oldLength + 1, word, wordLength);
  buffer[oldLength + 1 + wordLength] = '\0';
  // The width is read from the control itself, so the trial text is set for a moment and the old
  // one put back before anything is drawn.
  mLine->SetText(buffer);
  const int width = mLine->width();
  mLine->SetText(old.c_str());
  return width > mRightLimit - mLeftLimit;
}

void XScrollTyper::ShiftUp() {
  // Just below the picture: with a height of 600 this is 330, and a picture of the nominal height
  // ends at 326. Lines that reach it are parked above the window.
  const int vanish = typerScreen()->screenHeight / 2 + LINE_STEP;
  for (XTextCtrl* line : mLines) {
    line->Move(0, -LINE_STEP);
    if (mShownPicture && line->mTop <= vanish) line->MoveTo(0, -200);
  }
}

void XScrollTyper::StartTyping() {
  bWasNewLine = 1;
  // Time and count are reset together, because onDraw types the difference between them.
  mTypingTime = 0.0f;
  mTypedCount = 0;
  mTyping = 1;
  const int half = typerScreen()->screenHeight / 2;
  // With a height of 600 the first line is at 300 under a picture and at 90 without one.
  mLinePos = mShownPicture ? half : half - FIRST_LINE_RAISE;
  mLines.clear();
}

void XScrollTyper::Stop() {
  mFinished = 1;
  mTyping = 0;
}

int XScrollTyper::onDraw() {
  const float step = uiFrameStep();
  if (mPagePending) {
    // The delay stands still while the narration plays. The first quiet frame after it sets the
    // delay to the full two seconds again, and later frames count it down.
    if (!NarrationBusy()) {
      if (mSoundWasBusy) {
        mSoundWasBusy = 0;
        mPageDelay = PAGE_DELAY;
      } else {
        mPageDelay -= step;
      }
    }
    if (mPageDelay <= 0.0f && !mFinished) {
      // Narrations follow each other by number, one per page: 756 is followed by 757.
      mNarration = static_cast<EN_EFFECT_TYPE>(mNarration + 1);
      if (enSoundController* sound = typerSound()) sound->PlaySoundA(mNarration);
      mPagePending = 0;
      // Must come before StartTyping, which chooses the first line's position by whether a picture
      // is shown.
      mShownPicture = std::move(mNextPicture);
      // The controls have to leave the window first; clearing the list only forgets the pointers.
      for (XTextCtrl* line : mLines) line->Remove();
      mLines.clear();
      mLine = nullptr;
      StartTyping();
    }
  }
  if (mShownPicture) {
    const XScrData* s = typerScreen();
    mShownPicture->draw(
        static_cast<float>(mLeft + (s->screenWidth - PICTURE_WIDTH) / 2),
        static_cast<float>(mTop + (s->screenHeight - PICTURE_HEIGHT) / 2 - PICTURE_RAISE));
  }
  if (mTyping) {
    mTypingTime += step;
    // At 1.5 seconds 27 characters are due in all; if 20 have been typed, 7 follow in this frame.
    // A slow frame is thus caught up.
    const int due = static_cast<int>(mTypingTime * CHARS_PER_SECOND) - mTypedCount;
    for (int i = 0; i < due && mTyping; ++i) Type_a_Char();
    mTypedCount += due;
  }
  return XWin::onDraw();
}

int XScrollTyper::onLeftButtonUp(XPoint*) {
  onAnyKeyDown();
  return 0;
}
int XScrollTyper::onRightButtonUp(XPoint*) {
  onAnyKeyDown();
  return 0;
}
int XScrollTyper::onMidButtonUp(XPoint*) {
  onAnyKeyDown();
  return 0;
}

int XScrollTyper::onAnyKeyDown() {
  if (enSoundController* sound = typerSound()) {
    sound->apiUpdate(0.00001f);
    // The narration is an effect and not part of the playlist, so emptying the playlist below
    // would not end it.
    sound->TerminateCurrentSoundEffect();
  }
  ReplaceMusic(nullptr, 0);
  BreakLoop();
  return 0;
}

int XScrollTyper::onResize() {
  const int w = typerScreen()->screenWidth;
  // A tenth is kept free on each side: a width of 800 gives 80 and 720. Only the wrapping and
  // lines begun later follow a change; existing lines stay in place.
  mLeftLimit = w * 10 / 100;
  mRightLimit = w - w * 10 / 100;
  return 0;
}

}  // namespace Windows
