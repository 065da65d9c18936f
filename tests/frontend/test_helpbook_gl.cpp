// The help book, the bottom strip, the game screen's help line and the chat
// box drawn on the display's OpenGL (llvmpipe under Xvfb): the book's two
// backgrounds, the chapter menu with its highlighted entry and labels, the
// demo help text in its list; the strip's text at the bottom left and its
// link at the bottom right; the help line's demo text above the bottom edge;
// the chat box with its title and typed text; the demo book's pages read on
// its own backgrounds, the menu marking the page shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "frontend/controls/copyright.h"
#include "frontend/controls/universalmenu.h"
#include "frontend/panels/helpbook.h"
#include "frontend/panels/unitcard.h"
#include "frontend_gl_env.h"
#include "gamescreen/gamemain.h"
#include "ui/controls/button.h"
#include "ui/controls/editctrl.h"
#include "ui/controls/textctrl.h"
#include "ui/dialogs/dialogbox.h"
#include "ui/dialogs/helpmessage.h"

namespace {

using namespace Windows;
using GlHelpBook = frontendtest::GlFrontEndTest<640>;
using Rgb = frontendtest::FrameRgb;

Rgb rgb(int x, int y) {
  return GlHelpBook::pixel(x, y);
}

// Pixels in [x0, x1) x [y0, y1) whose red is above the threshold.
int reddish(int x0, int y0, int x1, int y1, int threshold) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += rgb(x, y)[0] > threshold ? 1 : 0;
  return n;
}

// Pixels in [x0, x1) x [y0, y1) whose red is below the threshold.
int dark(int x0, int y0, int x1, int y1, int threshold = 0x60) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += rgb(x, y)[0] < threshold ? 1 : 0;
  return n;
}

class GlBook : public GlHelpBook {
 protected:
  void start() {
    writeFonts();
    writeLooseImage("Help_background_left.tga", "size 512 512\nrect 0 0 512 512 FFDFBC56\n");
    writeLooseImage("Help_background_right.tga", "size 256 512\nrect 0 0 256 512 FFD9B65A\n");
    // The menu entries' face and the labelled OK button's.
    struct Face {
      const char* name;
      int w, h;
    };
    for (const Face& b : {Face{"button_200x30", 200, 30}, Face{"mt_OK", 120, 32}})
      for (const char* state : {"normal", "hover", "pressed", "disabled", "focused"}) {
        const std::string colour = std::string(state) == "focused" ? "FF96213D" : "FF3A2E22";
        writeLooseImage(std::string(b.name) + "_" + state + ".tga",
                        "size " + std::to_string(b.w) + " " + std::to_string(b.h) + "\nrect 1 1 " +
                            std::to_string(b.w - 1) + " " + std::to_string(b.h - 1) + " " + colour +
                            "\n");
      }
    startToolkit(UI_DEMO_LOCAL);
  }
};

TEST_F(GlBook, TheBookShowsItsChaptersBesideTheDemoHelpText) {
  start();
  auto* book =
      new XHelpCtrl((std::string(TESSARCH_RESOURCES_DIR) + "/help.txt").c_str(), TEXT_PROC_FILE);
  mMain = book;
  ASSERT_EQ(book->mLeft, (640 - 768) / 2 - 20);
  ASSERT_EQ(book->mTop, (640 - 512) / 2);
  // The frame is narrower than the book: its left edge moves onto the frame,
  // which then shows all but the last 128 columns.
  book->MoveTo(0, book->mTop);
  // The menu has the focus: its first entry is highlighted.
  book->mMenu->onGetFocus();
  draw(book, "help_book");
  SCOPED_TRACE(mSaved);
  const int left = book->mLeft, top = book->mTop;
  EXPECT_EQ(rgb(left + 200, top + 20), (Rgb{0xDF, 0xBC, 0x56}));  // left background
  EXPECT_EQ(rgb(left + 600, top + 20), (Rgb{0xD9, 0xB6, 0x5A}));  // right background
  // The entries stacked from (22, 80): the first highlighted, the others not.
  EXPECT_EQ(rgb(left + 22 + 3, top + 80 + 3), (Rgb{0x96, 0x21, 0x3D}));
  for (int n = 1; n < 4; ++n)
    EXPECT_EQ(rgb(left + 22 + 3, top + 80 + 30 * n + 3), (Rgb{0x3A, 0x2E, 0x22})) << n;
  // Each entry carries its label in the menu colour.
  for (int n = 0; n < 4; ++n)
    EXPECT_GT(reddish(left + 22 + 40, top + 80 + 30 * n + 8, left + 22 + 160,
                      top + 80 + 30 * n + 26, 0xC0),
              10)
        << n;
  // The chapter "Controls" is written in dark letters in the list at (234, 80).
  EXPECT_GT(dark(left + 234, top + 80, left + 234 + 387, top + 80 + 100), 100);
  // The OK button at (370, 410).
  EXPECT_EQ(rgb(left + 370 + 5, top + 410 + 5), (Rgb{0x3A, 0x2E, 0x22}));

  // The rules chapter after choosing the second entry.
  book->mMenu->MoveSelection(1);
  book->mMenu->onItemSelected(book->mMenu->mSelectedItem);
  draw(book, "help_book_rules");
  EXPECT_EQ(rgb(left + 22 + 3, top + 110 + 3), (Rgb{0x96, 0x21, 0x3D}));
  EXPECT_GT(dark(left + 234, top + 80, left + 234 + 387, top + 80 + 100), 100);
}

// The relative luminance of a colour (sRGB).
double luminance(const Rgb& c) {
  double sum = 0;
  const double weights[3] = {0.2126, 0.7152, 0.0722};
  for (int i = 0; i < 3; ++i) {
    const double v = c[i] / 255.0;
    sum += weights[i] * (v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
  }
  return sum;
}

double contrast(const Rgb& a, const Rgb& b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The most frequent colour of [x0, x1) x [y0, y1): what the text lies on.
Rgb backgroundOf(int x0, int y0, int x1, int y1) {
  std::map<Rgb, int> seen;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) ++seen[rgb(x, y)];
  return std::max_element(seen.begin(), seen.end(),
                          [](const auto& a, const auto& b) { return a.second < b.second; })
      ->first;
}

// Pixels of [x0, x1) x [y0, y1) that stand out from the background as text
// must: a contrast of 4.5 to 1 or more.
int legible(int x0, int y0, int x1, int y1, const Rgb& background) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += contrast(rgb(x, y), background) >= 4.5 ? 1 : 0;
  return n;
}

// The demo book as the game draws it: every page's text stands out from the
// page, and the menu's highlight marks the entry of the page shown, however
// the entries are chosen.
TEST_F(GlBook, EveryPageOfTheDemoBookReadsOnItsBackground) {
  openDemoData();
  auto* book =
      new XHelpCtrl((std::string(TESSARCH_RESOURCES_DIR) + "/help.txt").c_str(), TEXT_PROC_FILE);
  mMain = book;
  book->MoveTo(0, book->mTop);
  XUniversalMenu* menu = book->mMenu;
  menu->onGetFocus();
  std::vector<XCtrlItem*> entries;
  for (auto& item : menu->mItems) entries.push_back(item.get());
  ASSERT_EQ(entries.size(), 4u);
  const char* names[] = {"help_page_controls", "help_page_rules", "help_page_tips",
                         "help_page_units"};
  for (int page : {3, 1, 2, 0}) {
    SCOPED_TRACE(names[page]);
    XPoint p{entries[page]->mLeft + 5, entries[page]->mTop + 5};
    entries[page]->onLeftButtonDown(&p);
    entries[page]->onLeftButtonUp(&p);
    entries[page]->onMouseOut();  // the pointer moves on to the page
    draw(book, names[page]);
    SCOPED_TRACE(mSaved);
    // The text list, or the unit card in its place.
    const XWin* text = page == 3 ? static_cast<XWin*>(book->mCard) : book->mTextList;
    ASSERT_NE(text, nullptr);
    const int x0 = text->mLeft, y0 = text->mTop, x1 = text->mRight, y1 = text->mBottom;
    const Rgb background = backgroundOf(x0, y0, x1, y1);
    EXPECT_GT(legible(x0, y0, x1, y1, background), 1500);
    // The entry of the page is drawn highlighted, the others alike.
    const auto rim = [&](int n) { return rgb(entries[n]->mLeft + 1, entries[n]->mTop + 1); };
    for (int n = 0; n < 4; ++n) {
      if (n == page) continue;
      EXPECT_NE(rim(n), rim(page)) << n;
      for (int m = 0; m < 4; ++m)
        if (m != page) EXPECT_EQ(rim(n), rim(m)) << n << " " << m;
    }
  }
}

TEST_F(GlBook, TheStripRunsAlongTheBottomEdge) {
  start();
  auto* strip = new XCopyright;
  mMain = strip;
  draw(strip, "copyright_strip");
  SCOPED_TRACE(mSaved);
  const int width = strip->mLink->GetTextWidth();
  ASSERT_GT(width, 20);
  // The text at the left, the demo site 4 pixels from the right edge, both
  // within the last 13 rows; nothing above them.
  EXPECT_GT(reddish(4, kSize - 13, 200, kSize, 0x80), 20);
  EXPECT_GT(reddish(kSize - 4 - width, kSize - 13, kSize - 4, kSize, 0x80), 20);
  EXPECT_EQ(reddish(0, kSize - 40, kSize, kSize - 14, 0x20), 0);
  EXPECT_EQ(reddish(kSize - 3, kSize - 13, kSize, kSize, 0x20), 0);
}

TEST_F(GlBook, TheHelpLineAndTheChatBoxOnTheGameScreen) {
  start();
  writeLooseImage("Message_small.tga", "size 490 240\nrect 0 0 490 240 FFB37C81\n");
  writeLooseImage("8024.tga", "size 256 32\nrect 0 0 256 32 FF87FAF3\n");
  XGameMain* screen = gameScreen(GT_ONLINE, GPH_COMBAT);
  ASSERT_NE(screen, nullptr);
  screen->UpdateHelpMessage();
  XHelpMessageCtrl* line = screen->mHelpLine;
  ASSERT_FALSE(line->mMessages.empty());
  EXPECT_EQ(line->mLeft, 8);
  EXPECT_EQ(line->mBottom, kSize - 8);
  draw(line, "help_line");
  SCOPED_TRACE(mSaved);
  // Yellow letters in the line's rows, nothing below it.
  EXPECT_GT(reddish(8, line->mTop, kSize - 300, line->mBottom, 0xC0), 30);
  EXPECT_EQ(reddish(0, kSize - 7, kSize, kSize, 0x20), 0);

  // The chat box as the screen builds it, with a line typed.
  XPtr<XInputBox> box(new XInputBox(XWin::GetString("send_message")));
  box->mInput->InsertText("Meet me at the river");
  draw(box.get(), "chat_box");
  const int left = box->mLeft, top = box->mTop;
  EXPECT_EQ(rgb(left + 5, top + 100), (Rgb{0xB3, 0x7C, 0x81}));  // the frame
  EXPECT_EQ(rgb(left + 70, top - 8), (Rgb{0x87, 0xFA, 0xF3}));   // the title tab
  // The typed words and the title in dark letters.
  EXPECT_GT(dark(left + 60, top + 25, left + 60 + 380, top + 25 + 30, 0x40), 20);
  EXPECT_GT(dark(left + 70, top, left + 70 + 350, top + 14, 0x40), 10);
  box->Invalidate();
}

}  // namespace
