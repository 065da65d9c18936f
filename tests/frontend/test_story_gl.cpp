// The story, credits and statistics screens drawn through the engine's
// sprites, strings and renderer on the display's OpenGL (llvmpipe under
// Xvfb): one frame of each is saved and read back, and its pictures and text
// are where a player sees them.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <string>

#include "engine/base/timer.h"
#include "frontend/advisor/statsdialog.h"
#include "frontend/screens/credits.h"
#include "frontend/screens/story.h"
#include "gamescreen/gamemain.h"
#include "gamescreen_fixture.h"
#include "gltoolkit_env.h"
#include "lib/gamebuilder.h"
#include "rules/board/unit.h"
#include "rules/data/hooks.h"
#include "rules/data/securefile.h"
#include "rules/game/gamedata.h"

namespace {

using namespace Windows;
using Rgb = std::array<int, 3>;

template <int Size>
class GlScreens : public gltoolkit::GlToolkitTest<Size> {
 protected:
  using Base = gltoolkit::GlToolkitTest<Size>;
  void SetUp() override {
    Base::SetUp();
    if (!this->mStarted) return;
    for (int size : {13, 18, 24}) this->writeFont(size);
    enTimer::m_lastFrameDelta = 0.0f;
    enTimer::TimeScale = 1.0f;
  }
  void TearDown() override {
    enTimer::m_lastFrameDelta = 0.0f;
    XWin::text_hash_table.Clear();
    Base::TearDown();
  }
  // A loose image of one colour.
  void image(const std::string& name, int w, int h, const std::string& colour) {
    this->writeLooseImage(name, "size " + std::to_string(w) + " " + std::to_string(h) +
                                    "\nrect 0 0 " + std::to_string(w) + " " + std::to_string(h) +
                                    " " + colour + "\n");
  }
  void draw(XWin* w) {
    this->mDevice.apiBeginScene();
    this->mDevice.apiClear();
    w->onDraw();
    this->mRenderer.apiDrawScene(0);
    this->mDevice.device()->EndScene();
  }
  static Rgb rgb(int x, int y) {
    const std::array<uint8_t, 4> p = testsupport::readPixel(x, Size - 1 - y);
    return Rgb{p[0], p[1], p[2]};
  }
  // Pixels of the rectangle that are yellow text (bright red and green,
  // little blue) at least as bright as the floor.
  static int yellow(int x0, int y0, int x1, int y1, int floor = 0xC0) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const Rgb c = rgb(x, y);
        n += c[0] >= floor && c[1] >= floor && c[2] < 0x60 ? 1 : 0;
      }
    return n;
  }
  // The brightest red of the rectangle.
  static int brightest(int x0, int y0, int x1, int y1) {
    int best = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) best = std::max(best, rgb(x, y)[0]);
    return best;
  }
};

using GlStory = GlScreens<512>;

TEST_F(GlStory, TypedPageUnderItsPicture) {
  image("8100.tga", 415, 293, "FF305080");
  this->openData();
  auto* typer = new XScrollTyper("@8100.tga,dawn@ The isles wait~for a sign", nullptr);
  mMain = typer;
  enTimer::m_lastFrameDelta = 0.125f;
  for (int i = 0; i < 60; ++i) draw(typer);
  ASSERT_NE(typer->mShownPicture, nullptr);
  ASSERT_EQ(typer->mFinished, 1);
  const std::string saved = testsupport::saveFrame("story_typed_page", kSize, kSize);
  SCOPED_TRACE(saved);
  // The picture centred across, raised 120 above the middle: 48..463 x -11..282.
  EXPECT_EQ(rgb(60, 20), (Rgb{0x30, 0x50, 0x80}));
  EXPECT_EQ(rgb(460, 270), (Rgb{0x30, 0x50, 0x80}));
  EXPECT_EQ(rgb(30, 100), (Rgb{0, 0, 0}));
  // The two typed lines under it, from x 51 at y 256 and 286, in yellow.
  EXPECT_GT(yellow(51, 256, 300, 272), 20);
  EXPECT_GT(yellow(51, 286, 300, 302), 20);
  EXPECT_EQ(yellow(0, 340, kSize, kSize), 0);
}

TEST_F(GlStory, ScrollingTextOverItsTiles) {
  image("8129.tga", 64, 64, "FF202848");
  this->openData();
  auto* scroll = new XScroll("Congratulations commander~the war is over", nullptr);
  mMain = scroll;
  enTimer::m_lastFrameDelta = 0.125f;
  for (int i = 0; i < 64; ++i) draw(scroll);  // 8 s: 240 pixels up from 512
  ASSERT_EQ(scroll->Offset(), 272);
  const std::string saved = testsupport::saveFrame("story_scroll", kSize, kSize);
  SCOPED_TRACE(saved);
  EXPECT_EQ(rgb(5, 5), (Rgb{0x20, 0x28, 0x48}));
  EXPECT_EQ(rgb(500, 500), (Rgb{0x20, 0x28, 0x48}));
  // White words on both lines, inside the limits 51..461.
  int white = 0;
  for (int y = 272; y < 330; ++y)
    for (int x = 51; x < 461; ++x) white += rgb(x, y) == Rgb{0xFF, 0xFF, 0xFF} ? 1 : 0;
  EXPECT_GT(white, 40);
  EXPECT_EQ(brightest(0, 272, 45, 330), 0x20);
}

TEST_F(GlStory, CreditsFadeOverTheBackground) {
  image("8100.tga", 415, 293, "FF203040");
  for (int i = 1; i < 6; ++i) image(std::to_string(8100 + i) + ".tga", 415, 293, "FF203040");
  this->openData();
  // Eight lines; the first opaque in the middle of the band, the last at its
  // bottom, where it is transparent.
  const std::string text =
      "CREDITS\r\nDesign@The team\r\nline three\r\nline four\r\nline five\r\nline six\r\n"
      "line seven\r\nINVISIBLE\r\n";
  XMemoryStream s;
  s.Write(text.data(), static_cast<int>(text.size()));
  s.Seek(0, XSEEK_BEGIN);
  ASSERT_EQ(XSecureFile::Encode(&s, "credits.txt"), 1);
  auto* credits = new XCredits;
  mMain = credits;
  ASSERT_EQ(credits->mLines.size(), 8u);
  credits->mScrollTime = 7.0f;  // 210 pixels above the bottom limit 472
  draw(credits);
  ASSERT_EQ(credits->mFirstLine, 262);
  const std::string saved = testsupport::saveFrame("credits", kSize, kSize);
  SCOPED_TRACE(saved);
  // The background centred: 48..463 x 109..402.
  EXPECT_EQ(rgb(60, 120), (Rgb{0x20, 0x30, 0x40}));
  EXPECT_EQ(rgb(30, 120), (Rgb{0, 0, 0}));
  // The version text in the corner.
  EXPECT_GT(yellow(0, 0, 100, 16), 10);
  // The first line nearly opaque, the two columns meeting at the middle.
  EXPECT_GT(yellow(150, 262, 362, 290), 20);
  EXPECT_GT(yellow(140, 292, 256, 320), 10);
  EXPECT_GT(yellow(256, 292, 400, 320), 10);
  // Fading towards the bottom: dimmer at 442, nothing at 472.
  EXPECT_GT(brightest(150, 262, 362, 290), brightest(150, 442, 362, 470) + 0x40);
  EXPECT_EQ(brightest(0, 472, kSize, 500), 0);
}

// The dialog is 600 x 576.
using GlStats = GlScreens<600>;

TEST_F(GlStats, BothSidesAndTheBalance) {
  image("8034.tga", 512, 512, "FF283038");
  image("8035.tga", 88, 512, "FF383028");
  image("8036.tga", 512, 64, "FF302838");
  image("8037.tga", 88, 64, "FF302838");
  image("800B.tga", 40, 40, "FF20A020");
  image("800C.tga", 40, 40, "FFA02020");
  image("800E.tga", 24, 24, "FF40E040");
  image("800F.tga", 24, 24, "FFE04040");
  for (int t = 0; t < LOADABLE_TYPES; ++t)
    image(XUnit::Get(static_cast<UNIT_TYPE>(t))->icon, 28, 20, "FF8080C0");
  this->openData();
  XWin::text_hash_table.Parse("balance \"Balance of strength: %d%%\"");
  RulesHooks rules;
  provideGameScreenHooks(rules);
  ScopedRulesHooks rulesHooks(std::move(rules));
  std::string error;
  auto game = Tools::GameBuilder()
                  .TextMap(gamescreentest::kTwoLands)
                  .Side(HUMANS)
                  .Phase(GPH_COMBAT)
                  .Build(&error);
  ASSERT_TRUE(game) << error;
  game->script_type = 2;
  auto* dialog = new XStatsCtrlDialog(false, game.get());
  mMain = dialog;
  draw(dialog);
  const std::string saved = testsupport::saveFrame("statistics", kSize, kSize);
  SCOPED_TRACE(saved);
  EXPECT_EQ(rgb(5, 5), (Rgb{0x28, 0x30, 0x38}));
  EXPECT_EQ(rgb(590, 5), (Rgb{0x38, 0x30, 0x28}));
  // The human emblem beside the local side's table, the alien one below.
  EXPECT_EQ(rgb(45, 40), (Rgb{0x20, 0xA0, 0x20}));
  EXPECT_EQ(rgb(45, 122), (Rgb{0xA0, 0x20, 0x20}));
  // Unit pictures in their columns.
  EXPECT_EQ(rgb(95, 45), (Rgb{0x80, 0x80, 0xC0}));
  EXPECT_EQ(rgb(95 + 31 * 12, 128), (Rgb{0x80, 0x80, 0xC0}));
  // Written: the values ("$0"), the names and the balance line.
  const auto written = [](int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const Rgb c = rgb(x, y);
        n += c[0] > 0xC0 && c[1] > 0x90 ? 1 : 0;
      }
    return n;
  };
  EXPECT_GT(written(492, 71, 576, 92), 5);    // the local alive value
  EXPECT_GT(written(100, 223, 240, 240), 5);  // "You"
  EXPECT_GT(written(380, 223, 520, 240), 5);  // "AI"
  EXPECT_GT(written(15, 197, 571, 224), 30);  // the balance line
  EXPECT_GT(written(171, 286, 275, 313), 3);  // a country count
}

}  // namespace
