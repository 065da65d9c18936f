// The credits screen: the lines cut from the scrambled text, two columns
// around the middle, the fade over the band and the restart from the bottom,
// the music it swaps in and back, the muted effects and the 3D view taken out
// of the tree while it is shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/screens/credits.h"
#include "frontend/screens/story.h"
#include "gamescreen_fixture.h"
#include "logcapture.h"
#include "rules/data/securefile.h"
#include "story_env.h"

namespace {

using namespace Windows;
using storytest::WithMusic;

class Credits : public WithMusic<gamescreentest::GameScreenTest> {
 protected:
  // "credits.txt" in the resources folder (the test's current folder).
  static void writeCredits(const std::string& text) {
    XMemoryStream s;
    s.Write(text.data(), static_cast<int>(text.size()));
    s.Seek(0, XSEEK_BEGIN);
    ASSERT_EQ(XSecureFile::Encode(&s, "credits.txt"), 1);
  }
  static std::vector<std::string> lineTexts(const XCredits& c) {
    std::vector<std::string> out;
    for (const ALIGN_STRING& l : c.mLines) out.push_back(l.string ? l.string->text() : "?");
    return out;
  }
  // The drawn lines of one frame as "text x,y alpha".
  static std::vector<std::string> frame(XCredits& c) {
    uitest::drawLog().clear();
    c.onDraw();
    std::vector<std::string> out;
    for (const std::string& t : texts()) {
      if (t.rfind("'v.1.1.191'", 0) == 0) continue;
      out.push_back(t.substr(0, t.size() - 6));  // the colour's alpha byte stays
    }
    return out;
  }
  using WithMusic::texts;
};

TEST_F(Credits, CutsTheTextIntoLines) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
  };
  for (const Case& c : {
           Case{"CR LF lines", "one\r\ntwo\r\n", {"one", "two"}},
           Case{"no closing break", "one\r\ntwo", {"one", "two"}},
           Case{"empty line", "one\r\n\r\nthree\r\n", {"one", "", "three"}},
           Case{"LF alone is one line", "one\ntwo", {"one\ntwo"}},
           Case{"empty text", "", {""}},
       }) {
    SCOPED_TRACE(c.name);
    writeCredits(c.text);
    auto* credits = new XCredits;
    EXPECT_EQ(lineTexts(*credits), c.lines);
    credits->Invalidate();
  }
  // Without the file (or with an undecodable one) there is one empty line.
  for (const char* bytes : {"", "not a container"}) {
    std::filesystem::remove("credits.txt");
    if (*bytes) testenv::writeFile("credits.txt", bytes);
    auto* credits = new XCredits;
    EXPECT_EQ(lineTexts(*credits), std::vector<std::string>{""});
    credits->Invalidate();
  }
  XCredits* probe = nullptr;
  writeCredits("x");
  probe = new XCredits;
  EXPECT_EQ(probe->AddTextFromFile(nullptr, 0), 0);
  probe->Invalidate();
}

TEST_F(Credits, TwoColumnsAroundTheMiddle) {
  writeCredits("Design@Name\r\nA@B@C\r\nCentred\r\n" + std::string(300, 'x') + "@y\r\n");
  LogCapture log;
  auto* credits = new XCredits;
  ASSERT_EQ(credits->mLines.size(), 4u);
  auto line = credits->mLines.begin();
  EXPECT_EQ(std::string(line->string->text()), "Design  Name");
  EXPECT_EQ(line->centred, 0);
  EXPECT_EQ(line->leftWidth, 42);
  ++line;
  EXPECT_EQ(std::string(line->string->text()), "A  B@C");
  ++line;
  EXPECT_EQ(line->centred, 1);
  ++line;
  EXPECT_EQ(std::string(line->string->text()).size(), XCredits::TWO_COLUMN_MAX);
  EXPECT_TRUE(log.Has("strlen(text) < 255"));
  // Every line fades by its alpha.
  for (const ALIGN_STRING& l : credits->mLines)
    EXPECT_TRUE(static_cast<uitest::RecordingGraphics::String*>(l.string.get())->mAlphed);
  // At the middle of the band (y 300 of 40..560) every line is opaque.
  credits->mFirstLine = 300;
  credits->mScrollTime = (560 - 300) / 30.0f;
  std::vector<std::string> drawn = frame(*credits);
  ASSERT_GE(drawn.size(), 3u);
  drawn.resize(3);
  EXPECT_EQ(drawn, (std::vector<std::string>{"'Design  Name' 358,300 FF",  // 'Design' ends at 400
                                             "'A  B@C' 393,330 E1", "'Centred' 375,360 C4"}));
  credits->Invalidate();
}

TEST_F(Credits, LinesFadeOverTheBandAndStartAgain) {
  writeCredits("one\r\ntwo\r\nthree\r\n");
  auto* credits = new XCredits;
  // 600 pixels high: lines between y 40 and 560, fully opaque at 300.
  // clang-format off
  struct Row { int y; int alpha; };
  for (const Row r : {Row{560, 0}, Row{430, 127}, Row{301, 254}, Row{300, 255}, Row{299, 255},
                      Row{170, 128}, Row{40, 0}}) {
    // clang-format on
    SCOPED_TRACE(r.y);
    EXPECT_EQ(credits->AlphaAt(r.y), r.alpha);
  }
  EXPECT_EQ(frame(*credits), std::vector<std::string>{"'one' 389,560 00"});
  // 30 pixels a second.
  frameStep(0.125f);
  for (int i = 0; i < 16; ++i) frame(*credits);
  EXPECT_EQ(credits->mFirstLine, 500);
  EXPECT_EQ(frame(*credits), (std::vector<std::string>{"'one' 389,497 3D", "'two' 389,527 20",
                                                       "'three' 382,557 02"}));
  // When the last line's bottom has reached y 40 all start again at 560.
  while (credits->mFirstLine + 90 > 40) frame(*credits);
  EXPECT_EQ(credits->mFirstLine, 560 - static_cast<int>(credits->mScrollTime * 30.0f));
  frame(*credits);
  EXPECT_EQ(credits->mFirstLine, 560);
  EXPECT_EQ(credits->mScrolling, 1);
  credits->Invalidate();
}

TEST_F(Credits, MusicEffectsAndTheViewAreGivenBack) {
  writeCredits("line\r\n");
  mMain->Add(view, true);
  child(mMain, {0, 0, 10, 10});
  mEngine->mParams.FXVolume = 0.8f;
  auto* credits = new XCredits;
  expectMusic("credits.ogg", kStoryMusicRepeat);
  EXPECT_FLOAT_EQ(mEngine->mParams.FXVolume, 0.0f);
  EXPECT_EQ(view->mParent.get(), nullptr);
  EXPECT_EQ(credits->mLeft, 0);
  EXPECT_EQ(credits->width(), 800);
  bool shown = false;
  steps({[&] { shown = front() == credits; }, [&] { press(KEY_ESCAPE); }});
  credits->DoModal(true);
  EXPECT_TRUE(shown);
  expectMusic("intro.ogg", XCredits::MENU_MUSIC_REPEAT);
  EXPECT_FLOAT_EQ(mEngine->mParams.FXVolume, 0.8f);
  ASSERT_EQ(view->mParent.get(), mMain);
  EXPECT_EQ(mMain->mChildren.front().get(), view);  // the rearmost child
  view->Remove();
}

TEST_F(Credits, AMouseButtonEndsIt) {
  writeCredits("line\r\n");
  auto* credits = new XCredits;
  steps({[&] { mouse(400, 300, true); }});
  credits->DoModal(true);
  expectMusic("intro.ogg", XCredits::MENU_MUSIC_REPEAT);
}

}  // namespace
