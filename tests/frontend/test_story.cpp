// The story windows: the scrolling text's lines, justification, reserve marks
// and speed, its end after the pause; the typed text's steps, lines, pages,
// pictures and narration, its music and volumes, and how both end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/screens/story.h"
#include "logcapture.h"
#include "story_env.h"
#include "ui/controls/textctrl.h"

namespace {

using namespace Windows;
using storytest::startedTracks;
using storytest::StoryTest;
using uitest::clockNow;

using Story = StoryTest;

// The placed words as "text x,y".
std::vector<std::string> placed(const XScroll& s) {
  std::vector<std::string> out;
  for (const WORDS* w : s.mPlaced)
    out.push_back(std::string(w->string ? w->string->text() : "?") + " " + std::to_string(w->x) +
                  "," + std::to_string(w->y));
  return out;
}

TEST_F(Story, ScrollLinesBreaksAndSpeed) {
  // 800 pixels wide: the text runs from 80 to 720; 7 pixels a character.
  auto* s = new XScroll("A B~C", nullptr);
  EXPECT_EQ(placed(*s), (std::vector<std::string>{"A 80,0", "B 95,0", "C 80,30"}));
  EXPECT_EQ(s->mTextHeight, 60);
  EXPECT_EQ(s->mRight - s->mLeft, 800);
  expectMusic("epic.ogg", kStoryMusicRepeat);
  // Starting at the bottom edge, 30 pixels a second.
  uitest::drawLog().clear();
  s->onDraw();
  EXPECT_EQ(texts()[0], "'A' 80,600 FFFFFFFF");
  frameStep(0.125f);
  for (int i = 0; i < 8; ++i) s->onDraw();  // one second
  uitest::drawLog().clear();
  s->onDraw();
  EXPECT_EQ(texts(), (std::vector<std::string>{"'A' 80,567 FFFFFFFF", "'B' 95,567 FFFFFFFF",
                                               "'C' 80,597 FFFFFFFF"}));
  // An empty line for '~~'; a text ending in a blank has no closing break.
  auto* t = new XScroll("A~~B", "other.ogg");
  EXPECT_EQ(placed(*t), (std::vector<std::string>{"A 80,0", "B 80,60"}));
  expectMusic("other.ogg", kStoryMusicRepeat);
  s->Invalidate();
  t->Invalidate();
}

TEST_F(Story, ScrollJustifiesBrokenLinesAndReservesRoom) {
  const std::string word(10, 'w');  // 70 pixels
  std::string text;
  for (int i = 0; i < 10; ++i) text += word + " ";
  struct Case {
    std::string text;
    size_t firstLine;  // words on the first line
    int lastEnd;       // where its last word ends
  };
  for (const Case& c : {Case{.text = text, .firstLine = 8, .lastEnd = 720},
                        Case{.text = "@" + text, .firstLine = 7, .lastEnd = 680}}) {
    SCOPED_TRACE(c.text);
    auto* s = new XScroll(c.text.c_str(), nullptr);
    std::vector<int> xs;
    for (const WORDS* w : s->mPlaced)
      if (w->y == 0) xs.push_back(w->x);
    ASSERT_EQ(xs.size(), c.firstLine);
    EXPECT_EQ(xs.front(), 80);  // a reserve mark does not indent
    EXPECT_EQ(xs.back() + 70, c.lastEnd);
    // The remainder of the spread goes to the last gaps.
    for (size_t i = 2; i < xs.size(); ++i) EXPECT_GE(xs[i] - xs[i - 1], xs[1] - xs[0]);
    EXPECT_GT(xs.back() - xs[xs.size() - 2], xs[1] - xs[0]);
    // The rest follows on the next line (the text's end is justified too).
    EXPECT_EQ(s->mPlaced.size(), 10u);
    EXPECT_EQ(s->mPlaced.back()->y, 30);
    s->Invalidate();
  }
}

TEST_F(Story, ScrollWordWiderThanTheAreaStandsAlone) {
  LogCapture log;
  const std::string wide(100, 'x');  // 700 pixels of 640
  auto* s = new XScroll(("a " + wide + " b c").c_str(), nullptr);
  EXPECT_TRUE(log.Has("It is impossible"));
  // The wide word stands on a line of its own; the text goes on below it.
  EXPECT_EQ(placed(*s),
            (std::vector<std::string>{"a 80,0", wide + " 80,30", "b 80,60", "c 95,60"}));
  s->Invalidate();
}

TEST_F(Story, ScrollEndsAfterThePauseAndSilencesTheMusic) {
  auto* s = new XScroll("A", nullptr);
  ASSERT_EQ(s->mTextHeight, 30);
  XPtr<XWin> keep(s);
  frameStep(0.125f);
  // 630 pixels at 30 a second: 21 seconds.
  for (int i = 0; i < 168; ++i) s->onDraw();
  EXPECT_EQ(s->Offset(), -30);
  EXPECT_EQ(s->mEnded, 1);
  clockNow() += 2999;
  s->onDraw();
  EXPECT_EQ(s->mScrolling, 1);
  EXPECT_NE(mEngine->mSoundController->mMusic, nullptr);
  clockNow() += 1;
  s->onDraw();
  EXPECT_EQ(s->mScrolling, 0);
  expectSilence();
  // An empty text changes nothing and waits for a key.
  startedTracks().clear();
  auto* e = new XScroll("", "x.ogg");
  EXPECT_TRUE(e->mPlaced.empty());
  EXPECT_EQ(e->mScrolling, 0);
  EXPECT_TRUE(startedTracks().empty());
  e->Invalidate();
  s->Invalidate();
}

TEST_F(Story, KeysAndButtonsEndTheWindows) {
  enum Act { KEY, PRESS, RELEASE };
  struct Case {
    const char* name;
    bool typer;
    Act act;
    bool ends;
    const char* text = "Some text";
  };
  for (const Case& c :
       {Case{"scroll key", false, KEY, true}, Case{"scroll press", false, PRESS, true},
        Case{"scroll key, empty text", false, KEY, true, ""},
        Case{"scroll press, empty text", false, PRESS, true, ""},
        Case{"scroll press, no text", false, PRESS, true, nullptr},
        Case{"typer key", true, KEY, true}, Case{"typer press", true, PRESS, false},
        Case{"typer release", true, RELEASE, true}}) {
    SCOPED_TRACE(c.name);
    mouse(400, 300, false);
    XDialog* d = c.typer ? static_cast<XDialog*>(new XScrollTyper(c.text, nullptr))
                         : new XScroll(c.text, nullptr);
    bool ended = true;
    steps({[&] {
             if (c.act == KEY) press(KEY_SPACE);
             if (c.act != KEY) mouse(400, 300, true);
             if (c.act == RELEASE) mouse(400, 300, false);
           },
           [&] {
             ended = front() != d;
             if (!ended) d->onAnyKeyDown();
           }});
    d->DoModal(true);
    mouse(400, 300, false);
    EXPECT_EQ(ended, c.ends);
    expectSilence();
  }
}

TEST_F(Story, StartUpStoryJoinsItsTwoTexts) {
  std::string marks;
  int wordsOfTheLastPage = 0;
  steps({[&] {
           auto* typer = dynamic_cast<XScrollTyper*>(front());
           ASSERT_NE(typer, nullptr);
           for (const auto& w : typer->mWords) {
             if (w->mark) {
               marks += std::string(w->pictName) + " ";
               wordsOfTheLastPage = 0;
             }
             if (w->text && w->x > 0) ++wordsOfTheLastPage;
           }
         },
         [&] { press(KEY_ESCAPE); }});
  RunStory();
  // The demo story: a picture at its start, at the end of its first text and
  // inside the second, whose last words the last page types.
  EXPECT_EQ(marks, "story_dawn.tga story_fleet.tga story_command.tga ");
  EXPECT_GT(wordsOfTheLastPage, 0);
  expectSilence();
}

// The texts of the typed lines, top first, as "text y".
std::vector<std::string> lines(const XScrollTyper& t) {
  std::vector<std::string> out;
  for (const XTextCtrl* l : t.mLines)
    out.push_back(std::string(l->GetText()) + " " + std::to_string(l->mTop));
  return out;
}

TEST_F(Story, TyperTypesEighteenCharactersASecond) {
  mEngine->mParams.MusicVolume = 0.7f;
  mEngine->mParams.GUIVolume = 0.4f;
  auto* t = new XScrollTyper("Hi there", nullptr);
  expectMusic("paradise.ogg", kStoryMusicRepeat);
  EXPECT_EQ(takeSounds(), std::vector<int>{756});
  EXPECT_FLOAT_EQ(mEngine->mParams.MusicVolume, 0.02f);
  EXPECT_FLOAT_EQ(mEngine->mParams.GUIVolume, 1.0f);
  // Step by step: H, i, the blank, t, h, e, r, e.
  std::vector<std::string> seen;
  for (int i = 0; i < 8; ++i) {
    t->Type_a_Char();
    seen.push_back(t->mLine->GetText());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"H", "Hi", "Hi ", "Hi t", "Hi th", "Hi the", "Hi ther",
                                            "Hi there"}));
  // The first line at H/2 - 210, at the left limit.
  EXPECT_EQ(t->mLine->mLeft, 80);
  EXPECT_EQ(t->mLine->mTop, 90);
  EXPECT_EQ(t->mFinished, 0);
  t->Type_a_Char();  // the closing line break
  EXPECT_EQ(t->mFinished, 1);
  t->Invalidate();
  EXPECT_FLOAT_EQ(mEngine->mParams.MusicVolume, 0.7f);
  EXPECT_FLOAT_EQ(mEngine->mParams.GUIVolume, 0.4f);

  // By frames: 0.15 s types 2 characters, 0.45 s all 8.
  auto* u = new XScrollTyper("A cat sat", nullptr);
  frameStep(0.15f);
  u->onDraw();
  EXPECT_STREQ(u->mLine->GetText(), "A ");
  u->onDraw();
  u->onDraw();
  EXPECT_STREQ(u->mLine->GetText(), "A cat sa");
  u->Invalidate();
}

TEST_F(Story, TyperBreaksLinesAndShiftsAtTheBottom) {
  // 640 pixels of line: 91 characters with the blank in front.
  const std::string word(40, 'w');
  auto* t = new XScrollTyper((word + " " + word + " " + word).c_str(), nullptr);
  for (int i = 0; i < 200 && !t->mFinished; ++i) t->Type_a_Char();
  EXPECT_EQ(lines(*t), (std::vector<std::string>{word + " " + word + " 90", word + " 120"}));
  t->Invalidate();
  // At the bottom limit (570) the lines move up instead.
  std::string many;
  for (int i = 0; i < 20; ++i) many.append("L").append(std::to_string(i)).append("~");
  auto* u = new XScrollTyper(many.c_str(), nullptr);
  for (int i = 0; i < 200 && !u->mFinished; ++i) u->Type_a_Char();
  ASSERT_EQ(u->mLines.size(), 20u);
  // Lines at 90 ... 570, then four shifts for the last four breaks.
  EXPECT_EQ(lines(*u).back(), "L19 540");
  EXPECT_EQ(lines(*u).front(), "L0 -30");
  u->Invalidate();
}

TEST_F(Story, TyperPagesWaitForTheNarrationAndShowThePicture) {
  auto* t = new XScrollTyper("One @8100.tga,first@ Two @.tga,none@ Three", nullptr);
  frameStep(0.125f);
  t->onDraw();
  t->onDraw();  // 4 steps: the page ends at the mark after 'One'
  EXPECT_EQ(lines(*t), std::vector<std::string>{"One 90"});
  EXPECT_EQ(t->mPagePending, 1);
  EXPECT_EQ(t->mTyping, 0);
  EXPECT_EQ(t->mSoundWasBusy, 1);  // 756 is still queued
  EXPECT_STREQ(t->mLabel, "first");
  for (int i = 0; i < 20; ++i) t->onDraw();
  EXPECT_EQ(t->mPagePending, 1);  // the narration has not ended
  EXPECT_EQ(takeSounds(), std::vector<int>{756});
  // Two seconds from the end of the narration.
  for (int i = 0; i < 16; ++i) t->onDraw();
  EXPECT_EQ(t->mPagePending, 1);
  uitest::drawLog().clear();
  t->onDraw();
  EXPECT_EQ(t->mPagePending, 0);
  EXPECT_EQ(takeSounds(), std::vector<int>{757});
  // 415 x 293 centred across, raised 120 above the middle.
  EXPECT_EQ(uitest::drawLog().front(), "sprite 8100.tga 192,33");
  // The old page's lines are gone; the new page is typed at once.
  EXPECT_EQ(lines(*t), std::vector<std::string>{"Tw 300"});
  // Under a picture the page starts at H/2.
  for (int i = 0; i < 3; ++i) t->onDraw();
  EXPECT_EQ(lines(*t), std::vector<std::string>{"Two 300"});
  EXPECT_EQ(t->mPagePending, 1);
  // A page without a picture starts at H/2 - 210.
  for (int i = 0; i < 17; ++i) t->onDraw();
  EXPECT_EQ(takeSounds(), std::vector<int>{758});
  EXPECT_EQ(t->mShownPicture, nullptr);
  for (int i = 0; i < 3; ++i) t->onDraw();
  EXPECT_EQ(lines(*t), std::vector<std::string>{"Three 90"});
  EXPECT_EQ(t->mFinished, 1);
  t->Invalidate();
}

TEST_F(Story, TyperClosingPictureShowsAnEmptyPageAndStays) {
  auto* t = new XScrollTyper("End @8101.tga,last@", nullptr);
  takeSounds();
  frameStep(0.125f);
  for (int i = 0; i < 30; ++i) t->onDraw();
  EXPECT_EQ(takeSounds(), std::vector<int>{757});
  EXPECT_NE(t->mShownPicture, nullptr);
  EXPECT_TRUE(t->mLines.empty());
  EXPECT_EQ(t->mFinished, 1);
  t->Invalidate();
}

TEST_F(Story, TyperBadMarksAndLongWordsStayInTheirBuffers) {
  struct Case {
    std::string text;
    const char* logged;  // assertion text, or null
    std::string name, label;
  };
  const std::string longName(30, 'n');
  for (const Case& c : {
           Case{.text = "A @8100.tga,x", .logged = "end_pict_name", .name = "", .label = ""},
           Case{.text = "A @8100.tga,x@", .logged = nullptr, .name = "8100.tga", .label = "x"},
           Case{.text = "A @nocomma@ B", .logged = "comma", .name = "nocomma", .label = ""},
           Case{.text = "A @" + longName + ".tga,label@ B",
           .logged = "strlen(name) < 20",
           .name = longName.substr(0, 19),
           .label = "label"},
           Case{.text = "A @" + longName + "," + longName + "@ B",
           .logged = "nLength < 41",
           .name = longName.substr(0, 19),
           .label = longName.substr(0, 9)},
       }) {
    SCOPED_TRACE(c.text);
    LogCapture log;
    auto* t = new XScrollTyper(c.text.c_str(), nullptr);
    if (c.logged) {
      EXPECT_TRUE(log.Has(c.logged));
    }
    const WORDS* mark = nullptr;
    for (const auto& w : t->mWords)
      if (w->mark) mark = w.get();
    if (c.name.empty()) {
      EXPECT_EQ(mark, nullptr);
    } else {
      ASSERT_NE(mark, nullptr);
      EXPECT_EQ(mark->pictName, c.name);
      EXPECT_EQ(mark->pictLabel, c.label);
    }
    for (int i = 0; i < 300 && !t->mFinished && !t->mPagePending; ++i) t->Type_a_Char();
    t->Invalidate();
  }
  // A word longer than its buffers is typed whole.
  LogCapture log;
  const std::string huge(150, 'h');
  auto* t = new XScrollTyper(huge.c_str(), nullptr);
  for (int i = 0; i < 300 && !t->mFinished; ++i) t->Type_a_Char();
  EXPECT_TRUE(log.Has("nWordLen < 100"));
  EXPECT_EQ(t->mLines.back()->GetText(), huge);
  t->Invalidate();
}

}  // namespace
