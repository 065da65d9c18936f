// The in-game menu of a scenario's game on the display's OpenGL (llvmpipe
// under Xvfb), over the demo data (archives, text and button tables) and a
// plain battlefield: every entry writes its word alike, whatever pictures its
// key has elsewhere: the word's first row in its entry, its colour and its
// dark outline match the other entries'; the frame is compared with its
// golden PNG in tests/frontend/golden/ (TESSARCH_REGENERATE_GOLDEN=1 writes
// it anew).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "frontend/controls/universalmenu.h"
#include "frontend/quickmenu.h"
#include "frontend_gl_env.h"
#include "gamescreen/gamemain.h"
#include "ui/controls/listctrl.h"

namespace {

using namespace Windows;
using Rgb = frontendtest::FrameRgb;

// How an entry's word is drawn, read from the frame inside the entry's rim.
struct EntryWord {
  std::string key;
  int firstRow = -1;    // the word's first row, from the entry's top
  int ink = 0;          // pixels of the menus' gold
  int outline = 0;      // near-black pixels
  Rgb colour{0, 0, 0};  // the gold pixels' mean
};

class GlQuickMenu : public frontendtest::GlFrontEndTest<600> {
 protected:
  void SetUp() override {
    GlFrontEndTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    openDemoData();
  }
  static EntryWord readWord(const XLocalCtrlItem& entry) {
    EntryWord w{.key = entry.mRectLog.Key()};
    long sum[3] = {0, 0, 0};
    for (int y = entry.mTop + 3; y < entry.mBottom - 3; ++y)
      for (int x = entry.mLeft + 4; x < entry.mRight - 4; ++x) {
        const Rgb p = pixel(x, y);
        if (p[0] >= 0xC0 && p[1] >= 0x90 && p[2] <= 0xA0) {
          if (w.firstRow < 0) w.firstRow = y - entry.mTop;
          ++w.ink;
          for (int c = 0; c < 3; ++c) sum[c] += p[c];
        } else if (p[0] < 0x30 && p[1] < 0x30 && p[2] < 0x30) {
          ++w.outline;
        }
      }
    for (int c = 0; c < 3 && w.ink > 0; ++c) w.colour[c] = static_cast<int>(sum[c] / w.ink);
    return w;
  }
};

TEST_F(GlQuickMenu, EveryEntryWritesItsWordAlike) {
  XGameMain* screen = gameScreen(GT_SCENARIO, GPH_COMBAT);
  ASSERT_NE(screen, nullptr);
  auto* menu = new XQuickMenu;
  screen->Add(menu, false);
  draw(menu, "in_game_menu");
  SCOPED_TRACE(mSaved);

  std::vector<EntryWord> words;
  for (auto& child : menu->mMenu->mChildren)
    if (auto* entry = dynamic_cast<XLocalCtrlItem*>(child.get())) words.push_back(readWord(*entry));
  ASSERT_EQ(words.size(), 10u);
  ASSERT_EQ(words[5].key, "igm_creatreplay");
  // The second entry, not highlighted, is the measure of the others.
  const EntryWord& help = words[1];
  ASSERT_GT(help.ink, 50);
  ASSERT_GT(help.outline, help.ink / 3) << "the menus' words are outlined";
  // Each word starts on the measure's row (capitals' overshoot aside), is
  // outlined at least half as densely and is of its gold.
  for (const EntryWord& w : words) {
    SCOPED_TRACE(w.key);
    EXPECT_GT(w.ink, 50) << "a word in the menus' gold";
    EXPECT_LE(std::abs(w.firstRow - help.firstRow), 1) << "row " << w.firstRow;
    EXPECT_GT(w.outline * 2 * help.ink, help.outline * w.ink)
        << "outline " << w.outline << " to " << w.ink << " gold pixels";
    for (int c = 0; c < 3; ++c) EXPECT_LE(std::abs(w.colour[c] - help.colour[c]), 12) << c;
  }
  testsupport::checkGolden(FRONTEND_GOLDEN_DIR, "in_game_menu", kSize);
}

}  // namespace
