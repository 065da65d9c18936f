// A speech balloon and the tutorial player's corner drawn on the display's
// OpenGL (llvmpipe under Xvfb): top, middle and bottom pieces stacked, the
// speaker's portrait over them, the wrapped text in dark letters; the
// corner picture at the screen's bottom right under the play and repeat
// buttons.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <string>

#include "frontend/tutorial/mobdialog.h"
#include "frontend_gl_env.h"
#include "ui/controls/button.h"
#include "ui/controls/textctrl.h"

namespace {

using namespace Windows;
using GlMobFrame = frontendtest::GlFrontEndTest<512>;
using MobRgb = frontendtest::FrameRgb;

MobRgb pixelAt(int x, int y) {
  return GlMobFrame::pixel(x, y);
}

class GlMob : public GlMobFrame {
 protected:
  // A picture of one colour.
  void image(const std::string& name, int w, int h, const char* colour) {
    writeLooseImage(name, "size " + std::to_string(w) + " " + std::to_string(h) + "\nrect 0 0 " +
                              std::to_string(w) + " " + std::to_string(h) + " " + colour + "\n");
  }
  void start() {
    writeFonts();
    image("8060.tga", 360, 16, "FFE0D0A0");  // top
    image("8062.tga", 360, 8, "FFF0F0E0");   // middle
    image("8061.tga", 360, 84, "FFC0B090");  // bottom, right style
    image("8F27.tga", 64, 64, "FF2050C0");   // the tank's portrait
    image("Mob_corner_bacground.tga", 128, 128, "FF306030");
    for (const char* key : {"mb_mob_next", "mb_mob_skip", "mb_mob_play", "mb_mob_repeat"})
      for (const char* state : {"normal", "hover", "pressed", "disabled", "focused"})
        image(std::string(key) + "_" + state + ".tga", 96, 32, "FF802020");
    openData();
    XLocalButton::button_hash_table.Restore((std::string(UI_DEMO_LOCAL) + "buttons.txt").c_str());
  }
};

TEST_F(GlMob, ABalloonStacksItsPiecesAroundThePortraitAndText) {
  start();
  auto* balloon = new XBallonBox("Commander, this is Arcadia.[br]Its border blinks for you.",
                                 MBS_RIGHT, U_TANK);
  mMain = balloon;
  balloon->MoveTo(40, 60);
  ASSERT_EQ(balloon->width(), 360);
  ASSERT_EQ(balloon->height(), 164);  // the portrait's 70: eight middle pieces
  draw(balloon, "mob_balloon");
  SCOPED_TRACE(mSaved);
  EXPECT_EQ(pixelAt(40 + 300, 60 + 4), (MobRgb{0xE0, 0xD0, 0xA0}));             // top
  EXPECT_EQ(pixelAt(40 + 300, 60 + 16 + 30), (MobRgb{0xF0, 0xF0, 0xE0}));       // middles
  EXPECT_EQ(pixelAt(40 + 300, 60 + 16 + 64 + 40), (MobRgb{0xC0, 0xB0, 0x90}));  // bottom
  EXPECT_EQ(pixelAt(40 + 48 + 10, 60 + 20 + 10), (MobRgb{0x20, 0x50, 0xC0}));   // portrait
  EXPECT_EQ(pixelAt(40 + 10, 60 + 16 + 30), (MobRgb{0xF0, 0xF0, 0xE0}));        // left of it
  // Two lines of dark text right of the portrait.
  int dark = 0;
  for (int y = 60 + 24; y < 60 + 24 + 32; ++y)
    for (int x = 40 + 118; x < 40 + 118 + 185; ++x) dark += pixelAt(x, y)[0] < 0x60 ? 1 : 0;
  EXPECT_GT(dark, 100);
}

TEST_F(GlMob, ThePlayerDrawsItsCornerAtTheBottomRight) {
  start();
  auto* dialog = new XMOBDialog("");  // no script: play and repeat at once
  mMain = dialog;
  EXPECT_EQ(gMobOn, 1);
  draw(dialog, "mob_corner");
  SCOPED_TRACE(mSaved);
  EXPECT_EQ(pixelAt(kSize - 10, kSize - 10), (MobRgb{0x30, 0x60, 0x30}));  // corner
  EXPECT_EQ(pixelAt(kSize - 128 + 4, kSize - 128 + 4), (MobRgb{0x30, 0x60, 0x30}));
  EXPECT_EQ(pixelAt(kSize - 128 - 4, kSize - 128 - 4), (MobRgb{0, 0, 0}));
  // Play at (width - 105, height - 50), repeat 105 further left.
  EXPECT_EQ(pixelAt(kSize - 105 + 60, kSize - 50 + 2), (MobRgb{0x80, 0x20, 0x20}));
  EXPECT_EQ(pixelAt(kSize - 210 + 60, kSize - 50 + 2), (MobRgb{0x80, 0x20, 0x20}));
}

}  // namespace
