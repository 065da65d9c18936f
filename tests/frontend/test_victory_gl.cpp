// The victory dialog on the display's OpenGL (llvmpipe under Xvfb), over the
// demo data (archives, text and button tables) and a plain battlefield: the
// frame's two parts joined, the race's picture of the outcome in the
// frame's opening, the score beside it and the labelled buttons in their row;
// each frame is compared with its golden PNG in tests/frontend/golden/
// (TESSARCH_REGENERATE_GOLDEN=1 writes it anew).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "frontend/victorydialog.h"
#include "frontend_gl_env.h"
#include "ui/controls/button.h"

namespace {

using namespace Windows;

class GlVictoryDialog : public frontendtest::GlFrontEndTest<600> {
 protected:
  void SetUp() override {
    GlFrontEndTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    openDemoData();
    XRect r{0, 0, kSize, kSize};
    mMain = new XWin(&r);
  }
  // Pixels of the rectangle near the colour.
  static int count(int x0, int y0, int x1, int y1, const frontendtest::FrameRgb& colour) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const frontendtest::FrameRgb p = pixel(x, y);
        bool near = true;
        for (int c = 0; c < 3; ++c) near = near && std::abs(p[c] - colour[c]) <= 12;
        n += near;
      }
    return n;
  }
};

TEST_F(GlVictoryDialog, TheOutcomeReadsInTheFrameAndTheButtonsCarryTheirWords) {
  // The demo's slate, its rim, and each picture's band (interface.txt and
  // interface_texts.txt).
  const frontendtest::FrameRgb slate{0x2E, 0x3C, 0x56}, rim{0x6F, 0x84, 0xA3};
  struct Case {
    const char* name;
    RACE race;
    bool victory;
    int mask;
    frontendtest::FrameRgb band;
  };
  const Case cases[] = {
      {"victory_humans", HUMANS, true, 0x35, {0x1E, 0x4A, 0x26}},
      {"defeat_humans", HUMANS, false, 0x27, {0x1F, 0x2A, 0x22}},
      {"victory_aliens", ALIENS, true, 0x27, {0x5A, 0x1C, 0x1C}},
      {"defeat_aliens", ALIENS, false, 0x35, {0x2E, 0x1E, 0x1E}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* d = new XVictoryDialog(c.mask, c.race, c.victory, 1234);
    mMain->Add(d, false);
    const int left = d->mLeft, top = d->mTop;
    ASSERT_EQ(left, (kSize - XVictoryDialog::WIDTH) / 2);
    ASSERT_EQ(d->mLeftFrame->width() + d->mRightFrame->width(), XVictoryDialog::WIDTH);
    ASSERT_EQ(d->mLeftFrame->height(), XVictoryDialog::HEIGHT);
    draw(mMain, c.name);
    SCOPED_TRACE(mSaved);
    // The frame: slate on both sides of the join, with no rim between them.
    for (int x : {left + 380, left + 510, left + 511, left + 512, left + 513, left + 580})
      EXPECT_EQ(count(x, top + 200, x + 1, top + 380, slate), 180) << "x " << x - left;
    EXPECT_EQ(count(left, top + 200, left + 1, top + 300, rim), 100) << "the outer rim";
    // The picture fills the opening, rimmed; its band holds the outcome's
    // word and the race's name.
    EXPECT_EQ(count(left + 42, top + 80, left + 44, top + 360, rim), 2 * 280);
    EXPECT_GT(count(left + 44, top + 152, left + 364, top + 278, c.band), 20000);
    EXPECT_GT(120 * 316 - count(left + 46, top + 152, left + 362, top + 278, c.band), 2000)
        << "no word on the band";
    // The score is written beside the picture on a victory only.
    const int lit = count(left + 383, top + 60, left + 560, top + 100, {0xFF, 0xFF, 0xFF});
    if (c.victory)
      EXPECT_GT(lit, 100);
    else
      EXPECT_EQ(lit, 0);
    // Each button's word is inside it: light letters on its face.
    int buttons = 0;
    for (auto& child : d->mChildren) {
      auto* b = dynamic_cast<XLocalButton*>(child.get());
      if (!b) continue;
      ++buttons;
      EXPECT_EQ(b->mTop, top + 390);
      EXPECT_GT(count(b->mLeft, b->mTop, b->mRight, b->mBottom, {0xFF, 0xFF, 0xFF}), 30)
          << b->mRectLog.Key();
    }
    EXPECT_EQ(buttons, 4);
    testsupport::checkGolden(FRONTEND_GOLDEN_DIR, c.name, kSize);
    d->Invalidate();
  }
}

}  // namespace
