// The settings menu drawn on the display's OpenGL (llvmpipe under Xvfb):
// centred on an 800 x 600 layout and again, after the change, on 1024 x 768;
// both frames are saved, and the 1024 x 768 one (a 768 square inside the
// display) is read back where the menu's top image must start.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "frontend/controls/universalmenu.h"
#include "frontend/settingsdialog.h"
#include "gltoolkit_env.h"
#include "ui/controls/button.h"
#include "ui/core/scrdata.h"

namespace {

using namespace Windows;
using GlSettings = gltoolkit::GlToolkitTest<768>;

TEST_F(GlSettings, SettingsMenuIsCentredAtEachResolution) {
  writeFonts();
  // The outside-a-game menu's images: a red top, grey middles, a blue bottom.
  writeImage("8304.tga", "size 256 64\nrect 0 0 256 64 FFD02020\n");
  writeImage("8302.tga", "size 256 30\nrect 0 0 256 30 FF606060\n");
  writeImage("8301.tga", "size 256 40\nrect 0 0 256 40 FF2020D0\n");
  openData();
  XLocalButton::button_hash_table.Restore((std::string(UI_DEMO_LOCAL) + "buttons.txt").c_str());

  XScrData::SetResolution(800, 600);
  XPtr<XSettingsDialog> dialog(new XSettingsDialog);
  ASSERT_TRUE(dialog->mMenu->mTopSprite);
  ASSERT_EQ(dialog->mMenu->mTopSprite->width(), 256) << "the top image loaded";
  using Rgb = std::array<int, 3>;
  const auto rgb = [](int x, int y) {
    const std::array<uint8_t, 4> p = testsupport::readPixel(x, kSize - 1 - y);
    return Rgb{p[0], p[1], p[2]};
  };
  struct Case {
    int width, height;
    const char* frame;
  };
  for (const Case& c : {Case{800, 600, "settings_800x600"}, Case{1024, 768, "settings_1024x768"}}) {
    SCOPED_TRACE(c.frame);
    if (c.width != 800) XWin::onChangeResolution(c.width, c.height);
    const int left = (c.width - XSettingsDialog::WIDTH) / 2;
    const int top = (c.height - XSettingsDialog::HEIGHT) / 2;
    ASSERT_EQ(dialog->mLeft, left);
    ASSERT_EQ(dialog->mTop, top);
    mDevice.apiBeginScene();
    mDevice.apiClear();
    dialog->onDraw();
    mRenderer.apiDrawScene(0);
    mDevice.device()->EndScene();
    const std::string saved = testsupport::saveFrame(c.frame, kSize, kSize);
    SCOPED_TRACE(saved);
    // The frame is as high as the 1024 x 768 layout; only there do layout and
    // frame pixels coincide, so the read-back is checked there.
    if (c.height != kSize) continue;
    EXPECT_EQ(rgb(left + 2, top + 2), (Rgb{0xD0, 0x20, 0x20}));  // the top's corner
    EXPECT_EQ(rgb(left - 2, top + 2), (Rgb{0, 0, 0}));
    EXPECT_EQ(rgb(left + 2, top - 2), (Rgb{0, 0, 0}));
  }
  dialog->Invalidate();
}

}  // namespace
