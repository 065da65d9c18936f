// The hot-seat name dialog drawn through the engine's sprites, strings and
// renderer on the display's OpenGL (llvmpipe under Xvfb): its background,
// the two name fields with their names and the two buttons, centred.
#include <gtest/gtest.h>

#include <array>

#include "gamescreen/waits/waits.h"
#include "gltoolkit_env.h"
#include "ui/controls/button.h"
#include "ui/controls/editctrl.h"

namespace {

using namespace Windows;
using GlNameDialog = gltoolkit::GlToolkitTest<512>;

TEST_F(GlNameDialog, BackgroundFieldsAndButtonsCentred) {
  writeFonts();
  writeImage("hot_seat_background.tga", "size 512 300\nrect 0 0 512 300 FF203050\n");
  for (const char* key : {"mb_start", "mb_back"}) {
    const std::string k = key;
    for (const char* state : {"", "_h", "_p"})
      writeImage(k + state + ".tga", "size 100 30\nrect 0 0 100 30 FFC08020\n");
    XLocalButton::button_hash_table.Parse(
        (k + " 0 0 100 30 " + k + ".tga " + k + "_h.tga " + k + "_p.tga").c_str());
  }
  openData();

  auto* dialog = new XHotSeatNameInput(2);
  mMain = dialog;
  dialog->mName1->SetText("Ann");
  dialog->mName2->SetText("Bob");
  // Centred on the 512 x 512 screen.
  EXPECT_EQ(dialog->mLeft, 0);
  EXPECT_EQ(dialog->mTop, (kSize - 300) / 2);

  mDevice.apiBeginScene();
  mDevice.apiClear();
  dialog->onDraw();
  mRenderer.apiDrawScene(0);
  mDevice.device()->EndScene();
  const std::string saved = testsupport::saveFrame("hotseat_names", kSize, kSize);
  SCOPED_TRACE(saved);
  using Rgb = std::array<int, 3>;
  const auto rgb = [](int x, int y) {
    const std::array<uint8_t, 4> p = testsupport::readPixel(x, kSize - 1 - y);
    return Rgb{p[0], p[1], p[2]};
  };
  const int top = dialog->mTop;
  EXPECT_EQ(rgb(20, top + 20), (Rgb{0x20, 0x30, 0x50}));    // the background
  EXPECT_EQ(rgb(180, top + 220), (Rgb{0xC0, 0x80, 0x20}));  // "mb_start" at (130, 205)
  EXPECT_EQ(rgb(320, top + 220), (Rgb{0xC0, 0x80, 0x20}));  // "mb_back" at (270, 205)
  EXPECT_EQ(rgb(20, top - 20), (Rgb{0, 0, 0}));             // above the dialog
  // The names are written in the fields: letters over the background.
  for (int left : {70, 255}) {
    int written = 0;
    for (int y = top + 153; y < top + 173; ++y)
      for (int x = left; x < left + 142; ++x) written += rgb(x, y) != Rgb{0x20, 0x30, 0x50} ? 1 : 0;
    EXPECT_GT(written, 10) << "field at " << left;
  }
}

}  // namespace
