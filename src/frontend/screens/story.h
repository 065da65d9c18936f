// The two story windows: the scrolling text (justified lines rising over a
// tiled background, the campaign's closing text) and the typed text (pages
// typed character by character under pictures, with narration, the story at
// start-up). Both run modally and end at a key or a mouse button; and the
// music change they and the credits share.
#pragma once

#include <list>
#include <memory>
#include <vector>

#include "engine/base/effecttype.h"
#include "ui/dialogs/dialog.h"

namespace Windows {

class XTextCtrl;

// Replaces the playlist by the one entry at once (the playing music stops
// without fading out); null only silences the music.
void ReplaceMusic(const char* fileName, int repeat);

// The story at start-up: the texts of "story_line" and "story_line_1"
// joined, typed with "paradise.ogg", modally.
int RunStory();
// A scrolling text with its music (null: "epic.ogg"), modally.
int RunScrollText(const char* text, const char* music);

// Repeat count of a story's music.
inline constexpr int kStoryMusicRepeat = 10000000;

// One element of a parsed text.
struct WORDS {
  static constexpr int NAME_SIZE = 20;
  // A word of the scrolling text; null for marks and in the typed text.
  std::unique_ptr<XUiString> string;
  // Scrolling text: x on the window. Typed text: the length in characters.
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  // A reserve mark (scrolling) or a picture mark (typed).
  int32_t mark = 0;
  int32_t newLine = 0;
  // The first character in the typed text's own copy.
  const char* text = nullptr;
  char pictName[NAME_SIZE] = {};
  char pictLabel[NAME_SIZE] = {};
};

class XScroll : public XDialog {
 public:
  static constexpr int LINE_STEP = 30;
  static constexpr int WORD_GAP = 8;
  static constexpr int RESERVE_WIDTH = 40;
  static constexpr float PIXELS_PER_SECOND = 30.0f;
  // The pause after the text has left the screen.
  static constexpr DWORD END_PAUSE_MS = 3000;

  // Null or empty music: "epic.ogg". An empty text shows nothing and keeps
  // the music.
  XScroll(const char* text, const char* music);
  ~XScroll() override;
  const char* GetWindowClassName() override { return "XScroll"; }

  void ParseText(const char* text);
  void AddNewWord(const char* word, int length, bool reserve, bool newLine);
  void MakeLines();
  // Places the line's words from first to last (inclusive).
  void Align(std::list<std::unique_ptr<WORDS>>::iterator first,
             std::list<std::unique_ptr<WORDS>>::iterator last, int x, int y, int words, int width,
             bool justify);
  void MakeTileList();
  void StartScroll(bool fromBottom);
  void Stop() { mScrolling = 0; }
  // The text top's offset on the window at the current scroll time.
  int Offset() const;

  int onDraw() override;
  int onLeftButtonDown(XPoint* p) override;
  int onRightButtonDown(XPoint* p) override;
  int onMidButtonDown(XPoint* p) override;
  int onAnyKeyDown() override;
  int onResize() override;

  std::list<std::unique_ptr<WORDS>> mWords;
  std::vector<WORDS*> mPlaced;
  int32_t mRightLimit = 0;
  int32_t mLeftLimit = 0;
  int32_t mFromBottom = 0;
  int32_t mStartOffset = 0;
  int32_t mTextHeight = 0;
  float mScrollTime = 0.0f;
  int32_t mScrolling = 0;
  std::vector<std::unique_ptr<XUiSprite>> mTiles;
  // When the text left the screen (the clock's milliseconds); 0 while it
  // has not.
  DWORD mEndSince = 0;
  int32_t mEnded = 0;

 private:
  void SetLimits();
};

class XScrollTyper : public XDialog {
 public:
  static constexpr int LINE_STEP = 30;
  static constexpr float CHARS_PER_SECOND = 18.0f;
  static constexpr float PAGE_DELAY = 2.0f;
  static constexpr int PICTURE_WIDTH = 415;
  static constexpr int PICTURE_HEIGHT = 293;
  static constexpr int PICTURE_RAISE = 120;
  static constexpr int FIRST_LINE_RAISE = 210;
  static constexpr EN_EFFECT_TYPE FIRST_NARRATION = static_cast<EN_EFFECT_TYPE>(756);
  // Buffers: a line, a word, the part of a line a word is measured with, a
  // picture mark.
  static constexpr int LINE_SIZE = 1000;
  static constexpr int WORD_SIZE = 100;
  static constexpr int MEASURED_LINE = 900;
  static constexpr int MARK_MAX = 40;
  // The story's two texts are joined in this many characters.
  static constexpr size_t STORY_SIZE = 10000;

  // Null or empty music: "paradise.ogg".
  XScrollTyper(const char* text, const char* music);
  ~XScrollTyper() override;
  const char* GetWindowClassName() override { return "XScrollTyper"; }

  void ParseText(char* text);
  void AddNewWord(const char* word, int length, bool picture, bool newLine);
  void Type_a_Char();
  void GrowTextUp(bool blankFirst);
  bool IsNextWordOverload(const char* word, int length);
  void ShiftUp();
  void StartTyping();
  void Stop();
  void MakeTileList() {}

  int onDraw() override;
  int onLeftButtonUp(XPoint* p) override;
  int onRightButtonUp(XPoint* p) override;
  int onMidButtonUp(XPoint* p) override;
  int onAnyKeyDown() override;
  int onResize() override;

  std::list<std::unique_ptr<WORDS>> mWords;
  int32_t mRightLimit = 0;
  int32_t mLeftLimit = 0;
  int32_t mLinePos = 0;
  float mTypingTime = 0.0f;
  float mPageDelay = 0.0f;
  int32_t mTyping = 0;
  const char* mWordStart = nullptr;
  const char* mWordEnd = nullptr;
  const char* mCharPtr = nullptr;
  std::unique_ptr<char[]> mText;
  int32_t bWasNewLine = 0;
  XTextCtrl* mLine = nullptr;
  std::list<std::unique_ptr<WORDS>>::iterator mCurrent;
  int32_t mElementStart = 0;
  int32_t mTypedCount = 0;
  int32_t mBlankPending = 0;
  int32_t mBottomLimit = 0;
  std::list<XTextCtrl*> mLines;
  std::unique_ptr<XUiSprite> mShownPicture;
  std::unique_ptr<XUiSprite> mNextPicture;
  char mLabel[WORDS::NAME_SIZE] = {};
  int32_t mPagePending = 0;
  int32_t mFinished = 0;
  EN_EFFECT_TYPE mNarration = FIRST_NARRATION;
  int32_t mSoundWasBusy = 0;
  float mSavedGuiVolume = 0.0f;
  float mSavedMusicVolume = 0.0f;
  int32_t mVolumesChanged = 0;

 private:
  void BeginLine();
  // Past the current element; Stop at the end unless keepGoing.
  void NextElement(bool stopAtEnd);
  bool NarrationBusy() const;
};

}  // namespace Windows
