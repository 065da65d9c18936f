// Toolkit frames through the engine's sprites, strings and renderer on the
// display's OpenGL (llvmpipe under Xvfb): a label, an image button and a
// tooltip; the controls; a standard dialog; read back and checked where each
// one stands.
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <optional>

#include "dx8/d3d/direct3d.h"
#include "engine/device/device.h"
#include "engine/device/texture.h"
#include "engine/engine_env.h"
#include "engine/render/renderer.h"
#include "engine/render/rendererhooks.h"
#include "engine/resource/resourcemanager.h"
#include "engine/text/font.h"
#include "gltoolkit_env.h"
#include "lib/fontwriter.h"
#include "lib/texturewriter.h"
#include "testsupport/enginedevice.h"
#include "testsupport/glharness.h"
#include "ui/controls/button.h"
#include "ui/controls/checkbox.h"
#include "ui/controls/editctrl.h"
#include "ui/controls/helpctrl.h"
#include "ui/controls/listctrl.h"
#include "ui/controls/scrollbar.h"
#include "ui/controls/selectctrl.h"
#include "ui/controls/textctrl.h"
#include "ui/controls/tooltip.h"
#include "ui/core/enginegraphics.h"
#include "ui/core/hooks.h"
#include "ui/core/scrdata.h"
#include "ui/core/uiengine.h"
#include "ui/dialogs/stddialog.h"

namespace {

using namespace Windows;

using GlToolkit = gltoolkit::GlToolkitTest<256>;
using gltoolkit::gNow;

// Gives makeFunctor() an int-returning member to bind for the button and the check box. The tests
// here draw those controls without clicking them, so the 0 is not looked at.
struct NoClick {
  int click() { return 0; }
};

TEST_F(GlToolkit, LabelButtonAndTooltipFrame) {
  for (int size : {10, 13}) writeFont(size);
  // Each image is one solid ARGB colour, so a single pixel tells which image was drawn. FF2040C0
  // is opaque and reads back as 0x20, 0x40, 0xC0; the hovered and pressed images differ, so a
  // button in the wrong state fails the check.
  writeImage("btn_n.tga", "size 64 24\nrect 0 0 64 24 FF2040C0\n");
  writeImage("btn_h.tga", "size 64 24\nrect 0 0 64 24 FF40C040\n");
  writeImage("btn_p.tga", "size 64 24\nrect 0 0 64 24 FFC04040\n");
  writeImage("850e.tga", "size 16 16\nrect 0 0 16 16 FFFFE080\n");
  writeImage("850f.tga", "size 16 16\nrect 0 0 16 16 FFC0A040\n");
  openData();
  ASSERT_NE(XWin::font13, nullptr);
  ASSERT_NE(XWin::font10, nullptr);

  XRect r{0, 0, kSize, kSize};
  mMain = new XWin(&r);
  // The top byte of 0xFFFF00 is zero. Taken as plain ARGB that would be fully transparent, which
  // the count of yellow pixels at the end rules out.
  auto* label = new XTextCtrl("TESSARCH", 0xFFFF00, XWin::font13);  // no alpha given
  mMain->Add(label, false);
  label->MoveTo(16, 16);
  ASSERT_GT(label->width(), 0);
  // Position and size, then the images: the button covers x 16 to 79 and y 48 to 71, so the pixel
  // read at (40, 60) lies inside it. The entry has to exist before Create() asks for "demo".
  XLocalButton::button_hash_table.Parse("demo 16 48 64 24 btn_n.tga btn_h.tga btn_p.tga");
  NoClick owner;
  XLocalButton::Create(makeFunctor(owner, &NoClick::click), "demo", mMain, false);
  XRect tipped{120, 160, 220, 200};
  auto* w = new XWin(&tipped);
  mMain->Add(w, false);
  w->SetToolTip("TIP");
  // The clock is moved by hand. The pointer enters at 1000, and the tooltip is expected from the
  // Run() at 1600, not from onMouseIn() itself.
  gNow = 1000;
  w->onMouseIn();
  gNow = 1600;
  w->Run();
  ASSERT_NE(w->mToolTip, nullptr);

  mDevice.apiBeginScene();
  // Pixels that no window paints keep the cleared black, which the check at (8, 8) relies on.
  mDevice.apiClear();
  mMain->onDraw();
  mRenderer.apiDrawScene(0);
  mDevice.device()->EndScene();
  const std::string saved = testsupport::saveFrame("toolkit_demo", kSize, kSize);
  // A failing pixel check then also prints what saveFrame() returned for this frame.
  SCOPED_TRACE(saved);
  const auto rgb = [](int x, int y) {
    // OpenGL counts rows from the bottom and the toolkit from the top, so the row is flipped: y =
    // 0 reads row kSize - 1. The alpha byte is dropped.
    const std::array<uint8_t, 4> p = testsupport::readPixel(x, kSize - 1 - y);
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  using Rgb = std::array<int, 3>;
  EXPECT_EQ(rgb(40, 60), (Rgb{0x20, 0x40, 0xC0}));    // the button's normal image
  EXPECT_EQ(rgb(124, 156), (Rgb{0xFF, 0xE0, 0x80}));  // the tooltip, 11 pixels above its window
  EXPECT_EQ(rgb(8, 8), (Rgb{0, 0, 0}));
  // The label's yellow letters show although the colour word has no alpha.
  int yellow = 0;
  // The rows take in the label, placed at y = 16, and stop short of the button at 48. Blended
  // letter edges are not pure yellow, hence the loose limits and a count in place of one exact
  // pixel.
  for (int y = 12; y < 36; ++y)
    for (int x = 16; x < 16 + label->width(); ++x) {
      const Rgb c = rgb(x, y);
      if (c[0] > 200 && c[1] > 200 && c[2] < 60) ++yellow;
    }
  EXPECT_GT(yellow, 20);
}

TEST_F(GlToolkit, ControlsFrame) {
  for (int size : {10, 13}) writeFont(size);
  // List rows and selector entries share their colours, 303060 for normal and 8080FF for selected,
  // so there it is the place read that tells the two controls apart.
  const char* images[][2] = {
      {"Checker_enabled.tga", "size 26 26\nrect 0 0 26 26 FFE04040\n"},
      {"Checker_empty.tga", "size 26 26\nrect 0 0 26 26 FF404040\n"},
      {"8310.tga", "size 16 16\nrect 0 0 16 16 FF606060\n"},
      {"8311.tga", "size 16 16\nrect 0 0 16 16 FF40E040\n"},
      {"Scrollbar_tile.tga", "size 16 16\nrect 0 0 16 16 FF2060A0\n"},
      {"sb_btn.tga", "size 16 16\nrect 0 0 16 16 FFA0A0A0\n"},
      {"sb_slider.tga", "size 16 16\nrect 0 0 16 16 FFF0F000\n"},
      {"row_n.tga", "size 100 20\nrect 0 0 100 20 FF303060\n"},
      {"row_s.tga", "size 100 20\nrect 0 0 100 20 FF8080FF\n"},
      {"item_n.tga", "size 100 24\nrect 0 0 100 24 FF303060\n"},
      {"item_s.tga", "size 100 24\nrect 0 0 100 24 FF8080FF\n"},
      {"Country_button_normal.tga", "size 100 24\nrect 0 0 100 24 FF806040\n"},
      {"dd.tga", "size 16 16\nrect 0 0 16 16 FFFFFFFF\n"},
      {"8000.tga", "size 16 16\nrect 0 0 16 16 FF00FFFF\n"},
  };
  // Loose files are looked up by their lower-case names.
  for (auto& i : images) {
    std::string name = i[0];
    // The cast to unsigned char matters because std::tolower is undefined for negative values
    // other than EOF, and plain char may be signed.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    writeImage(name, i[1]);
  }
  openData();
  auto& t = XLocalButton::button_hash_table;
  // One image serves all the states of each scroll bar part, so the pixels checked do not depend
  // on the state it is drawn in. These entries come before the list that builds the bar.
  t.Parse("scroll_up 0 0 16 16 sb_btn.tga sb_btn.tga sb_btn.tga");
  t.Parse("scroll_down 0 0 16 16 sb_btn.tga sb_btn.tga sb_btn.tga");
  t.Parse("slider 0 0 14 16 sb_slider.tga sb_slider.tga sb_slider.tga");
  // The fifth image is the one a selected row shows. The first four are alike, so a row that is
  // not selected reads 303060 whatever its state.
  t.Parse("row 0 0 100 20 row_n.tga row_n.tga row_n.tga row_n.tga row_s.tga");
  t.Parse("mb_std_item 0 0 100 24 item_n.tga item_n.tga item_n.tga item_n.tga item_s.tga");
  t.Parse("mb_dropdown 0 0 16 16 dd.tga dd.tga dd.tga");

  XRect r{0, 0, kSize, kSize};
  mMain = new XWin(&r);
  NoClick owner;
  auto* check = new XCheckBox("Sound", true, makeFunctor(owner, &NoClick::click));
  mMain->Add(check, false);
  check->MoveTo(8, 8);

  auto* list = new XSimpleListCtrl(116, 80, true);  // the rows and the bar
  mMain->Add(list, false);
  list->MoveTo(8, 44);
  // Six rows of 20 pixels make 120, more than the list's height of 80, so there is something to
  // scroll.
  for (int i = 0; i < 6; ++i)
    list->AddItem(new XLocalTextCtrlItem(("Entry " + std::to_string(i)).c_str(), "row", 0));
  list->SelectItem(1);

  auto* sel = new XSelectCtrl;
  mMain->Add(sel, false);
  sel->MoveTo(130, 8);
  for (const char* e : {"Small", "Medium", "Large"}) sel->AddItem(e, false);
  sel->Select("Medium");
  // Opens the drop-down list as its button would, so that an entry can be read from the frame
  // below.
  sel->onSelectButton();

  XRect fieldRect{8, 136, 128, 156};
  auto* field = new XTextInputCtrl(&fieldRect, 20, 120, false);
  mMain->Add(field, false);
  // If these characters were taken, the text would have come from typing and not from SetText(),
  // which works without the focus.
  for (char c : std::string("Player")) field->onChar(c);  // not focused: stays empty
  field->SetText("Player");

  auto* help = new XMultiLineCtrl(240, 80);
  mMain->Add(help, false);
  help->MoveTo(8, 170);
  XTextProc proc(
      "[chapter c]Help [color 0xFF4040]red words[/color] and [img x] more text that wraps onto the "
      "next "
      "line [br]new line [/chapter]",
      TEXT_PROC_TEXT);
  // The name picks the chapter "c" out of the text. The three lines counted at the end fit one
  // wrap at the width of 240 plus the [br].
  proc.ParseData("c", help);
  help->UpdateMLView();

  mDevice.apiBeginScene();
  mDevice.apiClear();
  mMain->onDraw();
  mRenderer.apiDrawScene(0);
  mDevice.device()->EndScene();
  const std::string saved = testsupport::saveFrame("toolkit_controls", kSize, kSize);
  SCOPED_TRACE(saved);
  const auto rgb = [](int x, int y) {
    const std::array<uint8_t, 4> p = testsupport::readPixel(x, kSize - 1 - y);
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  using Rgb = std::array<int, 3>;
  // These widths come from the image files, so a failure here points to an image that was not
  // loaded before the pixels are compared.
  EXPECT_EQ(check->mSprites[0]->width(), 26);
  EXPECT_EQ(sel->mBackground->width(), 100);
  EXPECT_EQ(list->mScrollBar->mTile->width(), 16);
  EXPECT_EQ(rgb(12, 12), (Rgb{0xE0, 0x40, 0x40}));  // the checked box
  ASSERT_EQ(list->mScrollBar->mParent.get(), list);
  // The main window starts at (0, 0), so window positions serve as pixel positions. Adding 8 gives
  // the middle of the bar, which is 16 wide.
  const int barX = list->mScrollBar->mLeft + 8;
  EXPECT_EQ(rgb(barX, list->mTop + 4), (Rgb{0xA0, 0xA0, 0xA0}));                       // up button
  EXPECT_EQ(rgb(barX, list->mScrollBar->mSlider->mTop + 4), (Rgb{0xF0, 0xF0, 0x00}));  // slider
  EXPECT_EQ(rgb(barX, list->mTop + 50), (Rgb{0x20, 0x60, 0xA0}));                      // track
  // One pixel of border, one row of 20, then 2 pixels into the next row: index 1, the one selected
  // above.
  EXPECT_EQ(rgb(20, list->mTop + 1 + 20 + 2), (Rgb{0x80, 0x80, 0xFF}));    // the selected row
  EXPECT_EQ(rgb(sel->mLeft + 2, sel->mTop + 2), (Rgb{0x80, 0x60, 0x40}));  // the selector's face
  EXPECT_EQ(rgb(sel->mList->mLeft + 60, sel->mList->mTop + 26),
            (Rgb{0x30, 0x30, 0x60}));  // an open entry
  EXPECT_STREQ(sel->GetText(), "Medium");
  EXPECT_STREQ(field->GetText(), "Player");
  EXPECT_EQ(help->Count(), 3);
}

// The middle of a standard question (the frame is wider than the screen):
// its text, its two buttons and the don't-show box.
TEST_F(GlToolkit, StandardDialogFrame) {
  for (int size : {10, 13}) writeFont(size);
  const char* images[][2] = {
      {"Message_with_don'tshow_small.tga", "size 500 265\nrect 0 0 500 265 FF284060\n"},
      {"Checker_empty.tga", "size 26 26\nrect 0 0 26 26 FFD0D0D0\n"},
      {"btn_a.tga", "size 100 30\nrect 0 0 100 30 FF40A040\n"},
      {"btn_b.tga", "size 100 30\nrect 0 0 100 30 FFA04040\n"},
  };
  for (auto& i : images) {
    std::string name = i[0];
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    writeImage(name, i[1]);
  }
  openData();
  // The dialog's text is put in the table before the dialog is built.
  XWin::text_hash_table.Parse("tip_007 \"Disclose the ally now?\"");
  auto& t = XLocalButton::button_hash_table;
  t.Parse("mt_disclose 0 0 100 30 btn_a.tga btn_a.tga btn_a.tga");
  t.Parse("mt_cancel 0 0 100 30 btn_b.tga btn_b.tga btn_b.tga");
  XRect r{0, 0, kSize, kSize};
  mMain = new XWin(&r);
  // The dialog is not added to the main window, so the test draws it separately, after the main
  // window to have it on top, and ends it with Invalidate().
  XPtr<XStdDialog> dialog(new XStdDialog(static_cast<STD_DIALOG_TYPE>(27), nullptr, nullptr));

  mDevice.apiBeginScene();
  mDevice.apiClear();
  mMain->onDraw();
  dialog->onDraw();
  mRenderer.apiDrawScene(0);
  mDevice.device()->EndScene();
  const std::string saved = testsupport::saveFrame("toolkit_std_dialog", kSize, kSize);
  SCOPED_TRACE(saved);
  const auto rgb = [](int x, int y) {
    const std::array<uint8_t, 4> p = testsupport::readPixel(x, kSize - 1 - y);
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  using Rgb = std::array<int, 3>;
  // Centred: left (256 - 500) / 2 = -122, top (256 - 265) / 2 = -4; the
  // buttons 130 and 270 from the left, 155 from the top; the box at 180, 206.
  ASSERT_EQ(dialog->mLeft, -122);
  // -9 / 2 is -4 and not -5, because integer division drops the fraction toward zero.
  ASSERT_EQ(dialog->mTop, -4);
  EXPECT_EQ(rgb(4, 4), (Rgb{0x28, 0x40, 0x60}));      // the frame
  // The middle of the 100 by 30 button: -122 + 130 + 50 = 58 and -4 + 155 + 15 = 166. The second
  // button is 140 further right, at 198.
  EXPECT_EQ(rgb(58, 166), (Rgb{0x40, 0xA0, 0x40}));   // "mt_disclose"
  EXPECT_EQ(rgb(198, 166), (Rgb{0xA0, 0x40, 0x40}));  // "mt_cancel"
  // The middle of the 26 pixel box: -122 + 180 + 12 = 70 and -4 + 206 + 13 = 215.
  EXPECT_EQ(rgb(70, 215), (Rgb{0xD0, 0xD0, 0xD0}));   // the don't-show box
  dialog->Invalidate();
  // The table is static and outlives this test, so the entry is taken out again.
  XWin::text_hash_table.Clear();
}

}  // namespace
