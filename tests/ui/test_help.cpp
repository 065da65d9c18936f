// The help markup: word scanning, command parts, chapter lists, and the
// layout of a chapter into lines of items, with texts 7 pixels a character.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "ui/controls/helpctrl.h"
#include "ui/controls/scrollbar.h"
#include "ui/controls/textctrl.h"
#include "ui_env.h"

namespace {

using uitest::UiTest;
using Windows::XMultiLineCtrl;
using Windows::XTextProc;
using Windows::XWin;

// Checks help text in two stages: XTextProc splits it into words and commands, and ParseData turns
// one chapter into lines of items in an XMultiLineCtrl. The TextProc tests need only strings and a
// temporary file. The HelpTest ones also need the UI fixture and button records, and read the
// built lines back through layout(). The expected line breaks rest on the fixed character width,
// so another width would change those tables.
TEST(TextProc, WordsAndCommands) {
  struct Case {
    std::string text;
    int pos = 0;
    std::string word;
    // Where the next scan starts, just past the word, or -1 when the text ends first. "  [br]x "
    // gives 6: two blanks and four characters.
    int next;
  };
  // Longer than GetWord will store: the copy stops at 255 characters, but the scan still moves
  // past all 300. A command is not cut that way: 251 characters with its brackets pass, 252 give
  // an empty word and -1.
  const std::string longWord(300, 'w');
  // clang-format off
  const Case cases[] = {
      {.text = "abc def", .word = "abc", .next = 3},
      {.text = "abc def", .pos = 3, .word = "def", .next = -1},  // runs into the end
      {.text = "  [br]x ", .word = "[br]", .next = 6},
      {.text = "ab[br]", .word = "ab", .next = 2},
      {.text = "\tab\n", .word = "ab", .next = 3},  // control bytes are blanks
      {.text = "[open", .word = "", .next = -1},
      {.text = "[" + std::string(249, 'c') + "]x ", .word = "[" + std::string(249, 'c') + "]", .next = 251},
      {.text = "[" + std::string(250, 'c') + "]x ", .word = "", .next = -1},  // 252 characters
      {.text = longWord + " ", .word = std::string(255, 'w'), .next = 300},
      {.text = "   ", .word = "", .next = -1},
      {.text = "", .word = "", .next = -1},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 20));
    XTextProc proc(c.text.c_str(), Windows::TEXT_PROC_TEXT);
    char buffer[XTextProc::WORD_SIZE];
    EXPECT_EQ(proc.GetWord(c.pos, buffer), c.next);
    // For a word that runs into the end only the returned -1 is checked, not the buffer; the "def"
    // row is such a case.
    if (c.next != -1 || c.word.empty()) {
      EXPECT_EQ(std::string(buffer), c.word);
    }
  }
  struct Arg {
    const char* command;
    int n;
    int result;
    const char* part;
  };
  // Part 0 is the command's name and the arguments count from 1. Several blanks separate like one,
  // so part 2 of "[img  a  b]" is "b". A part that is not there gives 0 and an empty buffer.
  for (Arg a : {Arg{"[color 0xFF]", 0, 1, "color"}, Arg{"[color 0xFF]", 1, 1, "0xFF"},
                Arg{"[color 0xFF]", 2, 0, ""}, Arg{"[br]", 1, 0, ""}, Arg{"[img  a  b]", 2, 1, "b"},
                Arg{"[]", 0, 0, ""}, Arg{"[chapter]", 1, 0, ""}}) {
    char buffer[XTextProc::WORD_SIZE];
    EXPECT_EQ(XTextProc::GetCommandArg(a.command, a.n, buffer), a.result)
        << a.command << " " << a.n;
    EXPECT_STREQ(buffer, a.part) << a.command << " " << a.n;
  }
}

TEST(TextProc, ChapterListAndFile) {
  // The chapter without a name is left out of the list, and "B two" is listed by its first word.
  XTextProc proc("[chapter A]x [/chapter] [chapter] [chapter B two] ", Windows::TEXT_PROC_TEXT);
  std::list<Windows::CHAPTER> chapters;
  proc.GetChapterList(&chapters);
  std::vector<std::string> names;
  for (auto& c : chapters) names.emplace_back(c.name);
  EXPECT_EQ(names, (std::vector<std::string>{"A", "B"}));

  const auto path = std::filesystem::temp_directory_path() / "tessarch_help_test.txt";
  // Binary mode keeps the two bytes of the line end as written on every platform; each becomes one
  // blank, hence the two blanks expected after the tag.
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("[chapter Controls]\r\nkeys\tand mouse [/chapter]", f);
  std::fclose(f);
  XTextProc file(path.c_str(), Windows::TEXT_PROC_FILE);
  EXPECT_STREQ(file.GetText(), "[chapter Controls]  keys and mouse [/chapter]");
  std::filesystem::remove(path);
  // A file that cannot be opened leaves an empty string, not null.
  XTextProc missing((path.string() + ".none").c_str(), Windows::TEXT_PROC_FILE);
  EXPECT_STREQ(missing.GetText(), "");
  EXPECT_EQ(missing.mLength, 0);
}

class HelpTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // The table is static and outlives the fixture, so it is emptied before and after each test to
    // keep records from leaking into others.
    auto& t = Windows::XLocalButton::button_hash_table;
    t.Clear();
    t.Parse("scroll_up 0 0 20 20 u.tga u.tga u.tga");
    t.Parse("scroll_down 0 0 20 20 d.tga d.tga d.tga");
    t.Parse("slider 0 0 18 30 s.tga s.tga s.tga");
  }
  void TearDown() override {
    Windows::XLocalButton::button_hash_table.Clear();
    UiTest::TearDown();
  }
  XMultiLineCtrl* control(int width = 300, int height = 100) {
    auto* c = new XMultiLineCtrl(width, height);
    mMain->Add(c, false);
    c->MoveTo(10, 20);
    return c;
  }
  // Each line's items: "text|colour" for words, "img" for images.
  static std::vector<std::vector<std::string>> layout(XMultiLineCtrl* c) {
    std::vector<std::vector<std::string>> lines;
    for (auto& l : c->mItems) {
      // The cast is unchecked and relies on the control holding nothing but lines.
      auto* line = static_cast<Windows::XSimpleLineCtrl*>(l.get());
      std::vector<std::string> items;
      for (auto& i : line->mContainer->mItems) {
        // Whatever is not an image is taken for a text item whose first child is its label; a new
        // kind of item needs its own branch here.
        if (dynamic_cast<Windows::XSimpleImgCtrlItem*>(i.get())) {
          items.emplace_back("img");
          continue;
        }
        auto* label = static_cast<Windows::XTextCtrl*>(i->mChildren.front().get());
        char colour[16];
        // %X pads nothing, so 0x00FF00 reads "FF00" and black reads "0".
        std::snprintf(colour, sizeof colour, "%X", label->mColour);
        items.push_back(std::string(label->GetText()) + "|" + colour);
      }
      lines.push_back(items);
    }
    return lines;
  }
  using Lines = std::vector<std::vector<std::string>>;
};

TEST_F(HelpTest, ChapterLayoutCases) {
  struct Case {
    const char* name;
    const char* text;
    const char* chapter = "c";
    Lines lines;
  };
  // clang-format off
  const Case cases[] = {
      {.name = "second chapter", .text = "[chapter A]one two [/chapter][chapter B]three [/chapter]", .chapter = "B",
       .lines = {{"three |0"}}},
      {.name = "last word without a blank", .text = "[chapter c]first last", .lines = {{"first |0"}}},
      {.name = "missing chapter", .text = "[chapter A]one [/chapter]", .chapter = "Z", .lines = {{}}},
      {.name = "colours nest",
       .text = "[chapter c][color 0xA00000]a [color 0x00FF00]b [/color]c [/color]d [color zz]e [/color]f [color]g "
               "[/chapter]",
       .lines = {{"a |A00000", "b |FF00", "c |A00000", "d |0", "e |0", "f |0", "g |0"}}},
      {.name = "links are not shown", .text = "[chapter c]x [link http://a]hidden words[/link] y [/chapter]",
       .lines = {{"x |0", "y |0"}}},
      {.name = "images", .text = "[chapter c][img any] [img] [other] z [/chapter]", .lines = {{"img", "z |0"}}},
      {.name = "line breaks", .text = "[chapter c]a [br][br]b [/chapter]", .lines = {{"a |0"}, {}, {"b |0"}}},
      {.name = "outside the chapter", .text = "w [chapter c]in [/chapter] out [br]", .lines = {{"in |0"}}},
      // 300 - 20 = 280 pixels a line: 40 characters do not fit, 39 do.
      {.name = "wrap", .text = "[chapter c]aaaaaaaaaaaaaaaaaa bbbbbbbbbbbbbbbbbb cc [/chapter]",
       .lines = {{"aaaaaaaaaaaaaaaaaa |0", "bbbbbbbbbbbbbbbbbb |0"}, {"cc |0"}}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new control for each case, removed at the end of the loop, keeps lines of one case out of
    // the next.
    XMultiLineCtrl* ctrl = control();
    XTextProc proc(c.text, Windows::TEXT_PROC_TEXT);
    proc.ParseData(c.chapter, ctrl);
    EXPECT_EQ(layout(ctrl), c.lines);
    if (std::string(c.name) == "links are not shown") {
      // The link's address and words stay in the processor although no item shows them. Each word
      // is stored with a blank after it, hence the one at the end.
      EXPECT_STREQ(proc.mLinkTarget, "http://a");
      EXPECT_STREQ(proc.mLinkText, "hidden words ");
    }
    if (std::string(c.name) == "line breaks") {
      // Two breaks in a row leave an empty line, which keeps a height of its own, 17, instead of
      // shrinking to nothing.
      auto second = std::next(ctrl->mItems.begin());
      EXPECT_EQ((*second)->height(), 17);
      EXPECT_EQ(ctrl->mItems.front()->height(), 16);  // as tall as its word
    }
    if (std::string(c.name) == "images") {
      ctrl->UpdateMLView();
      uitest::drawLog().clear();
      ctrl->onDraw();
      // The tag's argument does not choose the picture here: [img any] draws 8000.tga. The [img]
      // without an argument and the unknown [other] add no item, so there is one sprite.
      EXPECT_EQ(logged(uitest::drawLog(), "sprite 8000.tga"), 1);
    }
    ctrl->Remove();
  }
}

TEST_F(HelpTest, ItemsAlignOnTheLineBottomAndWideItemsAreDropped) {
  XMultiLineCtrl* ctrl = control(100, 100);  // lines of 80
  // Taller than the text, so the image sets the line's height. "ab " takes 21 pixels and the image
  // 20, which fit in 80; the long word with its blank takes 112.
  mGraphics.sizes["8000.tga"] = {20, 30};
  XTextProc proc(
      "[chapter c]ab [img x] "
      "abcdefghijklmno "
      "cd [/chapter]",
      Windows::TEXT_PROC_TEXT);
  proc.ParseData("c", ctrl);
  // The wide word opened a line it could not use; the next word takes it.
  EXPECT_EQ(layout(ctrl), (Lines{{"ab |0", "img"}, {"cd |0"}}));
  auto* first = static_cast<Windows::XSimpleLineCtrl*>(ctrl->mItems.front().get());
  EXPECT_EQ(first->height(), 30);
  // The shorter word is moved down to the image's bottom edge, not left at the line's top.
  for (auto& i : first->mContainer->mItems) EXPECT_EQ(i->mBottom, first->mBottom);
  ctrl->Remove();
}

TEST_F(HelpTest, ScrollKeysStopAtTheEnds) {
  XMultiLineCtrl* ctrl = control(300, 100);
  std::string text = "[chapter c]";
  // Twelve breaks open a thirteenth line, which stays empty but counts.
  for (int i = 0; i < 12; ++i) text += "line" + std::to_string(i) + " [br]";
  text += "[/chapter]";
  XTextProc proc(text.c_str(), Windows::TEXT_PROC_TEXT);
  proc.ParseData("c", ctrl);
  ctrl->UpdateMLView();
  ASSERT_EQ(ctrl->Count(), 13);
  const int page = ctrl->mScrollBar->GetPageSize();
  // The highest first line the control may scroll to. With a page of 6, for example, it would be
  // 13 - 6 + 1 = 8.
  const int last = ctrl->Count() - page + 1;
  auto press = [&](int code) {
    key(code, true);
    ctrl->onAnyKeyDown();
    key(code, false);
  };
  press(200);
  EXPECT_EQ(ctrl->mFirstVisible, 0);
  press(208);
  EXPECT_EQ(ctrl->mFirstVisible, 1);
  press(209);
  // Page Down moves by the page size less 2, and the end caps it.
  EXPECT_EQ(ctrl->mFirstVisible, std::min(1 + page - 2, last));
  // More presses than there are lines, so the end is reached whatever the page size.
  for (int i = 0; i < 20; ++i) press(208);
  EXPECT_EQ(ctrl->mFirstVisible, last);
  press(208);
  EXPECT_EQ(ctrl->mFirstVisible, last);
  press(201);
  EXPECT_EQ(ctrl->mFirstVisible, last - (page - 2));
  // Held keys repeat after 100 ms while focused.
  XWin::SetFocus(ctrl);
  key(200, true);
  // No time has passed on the test clock, so the first frame must not repeat the key; the second
  // comes 101 ms later and moves one line.
  const int before = ctrl->mFirstVisible;
  XWin::RunGUI();
  EXPECT_EQ(ctrl->mFirstVisible, before);
  uitest::clockNow() += 101;
  XWin::RunGUI();
  EXPECT_EQ(ctrl->mFirstVisible, before - 1);
  key(200, false);
  XWin::SetFocus(nullptr);
  ctrl->Remove();
}

}  // namespace
