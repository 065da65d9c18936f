// Labels, the wrapped text block and its caret, links and vReplace, with
// texts 7 pixels a character (6 in font10).
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "platform/system/sysmedia.h"
#include "ui/controls/textctrl.h"
#include "ui_env.h"

namespace {

using uitest::UiTest;
using Windows::XTextCtrlEx;
using Windows::XWin;

class TextTest : public UiTest {
 protected:
  // Builds a block and hangs it under mMain. The tests take it out again with Remove. The widths
  // they pass are chosen against 7 pixels a character: 20 holds two characters (14) but not three
  // (21).
  XTextCtrlEx* block(const char* text, int width, int height = 100, int align = 0) {
    auto* b = new XTextCtrlEx(text, 0xD0D0D0, width, height, XWin::font13, align);
    mMain->Add(b, false);
    return b;
  }
  // The lines' texts in order.
  static std::vector<std::string> lines(XTextCtrlEx* b) {
    // Copies the texts, so the result stays valid after the block lays out new lines or is
    // removed.
    std::vector<std::string> out;
    for (auto& r : b->mLines) out.push_back(r.label->GetText());
    return out;
  }
  using Lines = std::vector<std::string>;
};

TEST_F(TextTest, WordWrapCases) {
  struct Case {
    // The control character case is written as two literals because "\x01d" would be read as the
    // single escape 0x1D.
    const char* text;
    int width;
    Lines lines;
    // Can exceed the number of labels: "ab\n\ncd" makes two labels but counts three lines, since
    // the blank one still takes up height. In "wide" no character fits into 5 pixels, which gives
    // four empty labels and a count of 5.
    int lineCount;
  };
  // clang-format off
  const Case cases[] = {
      {.text = "a[br]b", .width = 100, .lines = {"a", "b"}, .lineCount = 2},
      {.text = "a   b", .width = 100, .lines = {"a b"}, .lineCount = 1},
      {.text = "  \tab", .width = 100, .lines = {"ab"}, .lineCount = 1},
      {.text = "abcdefg", .width = 20, .lines = {"ab", "cd", "ef", "g"}, .lineCount = 4},
      {.text = "ab\n", .width = 100, .lines = {"ab"}, .lineCount = 2},
      {.text = "one two three", .width = 60, .lines = {"one two", "three"}, .lineCount = 2},
      {.text = "one two   three", .width = 52, .lines = {"one two", "three"}, .lineCount = 2},
      {.text = "ab\n\ncd", .width = 100, .lines = {"ab", "cd"}, .lineCount = 3},
      {.text = "wide", .width = 5, .lines = {"", "", "", ""}, .lineCount = 5},
      // A control character inside the word that moves on is skipped, not
      // the end of the word.
      {.text = "ab c\x01" "d", .width = 28, .lines = {"ab", "cd"}, .lineCount = 2},
  };
  // clang-format on
  for (const Case& c : cases) {
    // At width 60 "one two" and its blank take 56 pixels and the next letter would reach 63, so
    // "three" moves down whole. At width 52 the blanks themselves no longer fit and are dropped at
    // the break.
    SCOPED_TRACE(c.text);
    XTextCtrlEx* b = block(c.text, c.width);
    EXPECT_EQ(lines(b), c.lines);
    EXPECT_EQ(b->mLineCount, c.lineCount);
    EXPECT_EQ(b->GetTextHeight(), 16 * c.lineCount);
    EXPECT_EQ(b->mWidest, 0);  // reset after the constructor's layout
    b->Remove();
  }
}

TEST_F(TextTest, NewTextReplacesOnlyTheBlocksOwnLines) {
  XTextCtrlEx* b = block("one[br]two[br]three", 100);
  ASSERT_EQ(b->mLines.size(), 3u);
  // A child of someone else's, and a line someone else took out.
  auto* other = new XWin;
  b->Add(other, false);
  // Read now, because after SetText the list holds other lines and this number would be out of
  // reach.
  const unsigned int gone = b->mLines.front().id;
  b->mLines.front().label->Remove();
  // Counted after the removal, with two of the three old lines still registered. Two new lines
  // must bring the total back to the same number; a higher one would mean that old labels stayed
  // behind.
  const size_t registered = XWin::reg_windows.size();

  b->SetText("four[br]five", 0, -1);
  EXPECT_EQ(lines(b), (Lines{"four", "five"}));
  std::vector<unsigned int> children;
  for (auto& c : b->mChildren) children.push_back(c->mId);
  // The foreign child comes first because it was added before the new lines.
  const std::vector<unsigned int> expected{other->mId, b->mLines.front().id, b->mLines.back().id};
  EXPECT_EQ(children, expected);
  EXPECT_EQ(XWin::Find(gone), nullptr);
  // Two lines left, two came.
  EXPECT_EQ(XWin::reg_windows.size(), registered);
  b->Remove();
}

TEST_F(TextTest, CharacterWrapKeepsBlanksAndMarkup) {
  XTextCtrlEx* b = block("", 100);
  // SetText2 wraps by character and takes "[br]" literally, where SetText would break the line.
  b->SetText2("a[br]b", 0, 0);
  EXPECT_EQ(lines(b), (Lines{"a[br]b"}));
  b->SetText2("  a   b", 0, 0);
  EXPECT_EQ(lines(b), (Lines{"  a   b"}));
  // Seven characters, blanks included, at 7 pixels.
  EXPECT_EQ(b->mWidest, 49);
  b->Remove();
}

TEST_F(TextTest, CaretPositions) {
  XTextCtrlEx* b = block("", 100);
  struct Case {
    const char* text;
    int caret;
    XPoint at;
    bool words;
  };
  // The index counts characters of the source text, line feeds included: in "ab\ncd" 3 is the
  // start of the second line and 4 is after "c". An index past the end, 9 in "abc", gives the
  // origin.
  const Case cases[] = {
      {.text = "abc", .caret = 3, .at = {21, 0}, .words = false},
      {.text = "ab\ncd", .caret = 3, .at = {0, 16}, .words = false},
      {.text = "ab\ncd", .caret = 4, .at = {7, 16}, .words = false},
      {.text = "abc", .caret = 9, .at = {0, 0}, .words = false},
      {.text = "one two three",
       .caret = 9,
       .at = {7, 16},
       .words = true},  // after "t" on line 2 at width 60
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    if (!c.words) {
      const XPoint p = b->SetText2(c.text, 0, c.caret);
      EXPECT_EQ(p.x, c.at.x);
      EXPECT_EQ(p.y, c.at.y);
    } else {
      XTextCtrlEx* w = block("", 60);
      const XPoint p = w->SetText(c.text, 0, c.caret);
      EXPECT_EQ(p.x, c.at.x);
      EXPECT_EQ(p.y, c.at.y);
      w->Remove();
    }
  }
  b->Remove();
}

TEST_F(TextTest, CentredBothWays) {
  auto* b = new XTextCtrlEx("ab", 0, 100, 50, XWin::font13, 3);
  mMain->Add(b, false);
  // With the block at the origin the label's coordinates equal its offsets inside the block.
  b->MoveTo(0, 0);
  b->SetText("ab", 0, -1);
  ASSERT_EQ(b->mLines.size(), 1u);
  XWin* label = b->mLines.front().label;
  EXPECT_EQ(label->mLeft, 43);  // (100 - 14) / 2
  EXPECT_EQ(label->mTop, 17);   // (50 - 16) / 2
  b->Remove();
}

TEST_F(TextTest, NoCharacterLostInLongTexts) {
  // A fixed seed gives the same texts in each run. The standard fixes this generator's output, and
  // plain remainders avoid the distributions, whose results differ between libraries.
  std::mt19937 random(7);
  const char alphabet[] = "abc de\nfghij  klmno[br]";
  for (int round = 0; round < 50; ++round) {
    std::string text;
    const int n = static_cast<int>(random() % 300);
    // The size less one leaves out the terminator. Characters are drawn singly, so stray brackets
    // are common and a whole "[br]" comes up only by chance.
    for (int i = 0; i < n; ++i) text += alphabet[random() % (sizeof alphabet - 1)];
    // Widths run from 20 to 119, so there is room for at least two characters.
    XTextCtrlEx* b = block(text.c_str(), 20 + static_cast<int>(random() % 100));
    std::string shown, expected;
    for (auto& l : lines(b))
      for (char ch : l)
        if (ch != ' ') shown += ch;
    std::string marked = text;
    for (size_t k; (k = marked.find("[br]")) != std::string::npos;) marked.replace(k, 4, 1, '\n');
    // Drops blanks and line feeds from the expected text. From the shown text only blanks are
    // dropped, so a line feed left in a label would count as a difference.
    for (char ch : marked)
      if (ch > ' ') expected += ch;
    EXPECT_EQ(shown, expected) << text;
    for (auto& r : b->mLines) EXPECT_LE(r.label->width(), b->width()) << text;
    b->Remove();
  }
}

TEST_F(TextTest, LabelDrawsWhereItStands) {
  auto* t = new Windows::XTextCtrl("hi", 0xFFFF00, XWin::font13);
  mMain->Add(t, false);
  EXPECT_EQ(t->width(), 14);
  EXPECT_EQ(t->height(), 16);
  t->MoveTo(30, 40);
  // Forgets earlier drawing, so the log holds just the two draws made here.
  uitest::drawLog().clear();
  t->onDraw();
  t->SetColor(0xFF00);
  t->SetText("hello");
  EXPECT_EQ(t->width(), 35);
  t->onDraw();
  EXPECT_EQ(uitest::drawLog(),
            (std::vector<std::string>{"text 'hi' 30,40 00FFFF00", "text 'hello' 30,40 0000FF00"}));
  t->Remove();
}

std::vector<std::string>& opened() {
  // Static, because the opener below captures nothing and needs a list it can reach without a
  // capture.
  static std::vector<std::string> list;
  return list;
}

TEST_F(TextTest, LinksOpenOnlyWebAddresses) {
  opened().clear();
  Quarn::setURLOpener([](const char* address) {
    opened().push_back(address);
    return 1;
  });
  for (const char* text : {"example.org/page", "https://example.org", "mailto:someone@example.org",
                           "file:///etc/passwd", "javascript:alert(1)"}) {
    auto* link = new Windows::XHyperLink(text, XWin::font13, 0xD0D0D0, 0xFFFF00);
    mMain->Add(link, false);
    XPoint p{};
    link->onLeftButtonDown(&p);
    link->Remove();
  }
  // Taken out before the checks, so that later clicks do not land in this list.
  Quarn::setURLOpener(nullptr);
  EXPECT_EQ(opened(), (std::vector<std::string>{"http://example.org/page", "https://example.org"}));

  testenv::takeLines();
  const std::string longText(300, 'x');
  // The colours 1 and 2 are easy to tell apart below: the second is current while the mouse is
  // over the link, the first after it leaves.
  auto* link = new Windows::XHyperLink(longText.c_str(), XWin::font13, 1, 2);
  EXPECT_EQ(std::string(link->GetText()), longText.substr(0, 255));
  EXPECT_EQ(logged(testenv::takeLines(), "strlen(link_txt) < 256"), 1);
  EXPECT_EQ(link->GetTextWidth(), 255 * 7);
  link->onMouseIn();
  EXPECT_EQ(link->mCursor, 8u);
  EXPECT_EQ(link->mCurrent, 2u);
  link->onMouseOut();
  EXPECT_EQ(link->mCursor, 0u);
  EXPECT_EQ(link->mCurrent, 1u);
  link->Invalidate();
}

TEST(Replace, EveryOccurrence) {
  char text[64] = "a\r\nb\r\n\tc";
  Windows::vReplace(text, "\r", "");
  Windows::vReplace(text, "\t", "  ");
  EXPECT_STREQ(text, "a\nb\n  c");
  // The text grows inside its own array, from 3 to 5 characters, so the caller must provide the
  // room.
  char grow[64] = "x-x";
  Windows::vReplace(grow, "x", "xx");  // holds find: replaced once each
  EXPECT_STREQ(grow, "xx-xx");
}

}  // namespace
