// The scenario selection panel drawn on the display's OpenGL (llvmpipe under
// Xvfb): background, the scenario's picture, list with a badged entry, race badge
// and shield, level image and choice, rank badge and line.
#include <gtest/gtest.h>

#include <array>
#include <cctype>

#include "frontend/scenarios/scenarioctrl.h"
#include "gltoolkit_env.h"
#include "platform/settings/profile.h"
#include "scenario_env.h"

namespace {

using namespace Windows;
using GlScenarioCtrl = gltoolkit::GlToolkitTest<640>;

// Everything the panel reads (images, button and text tables, scripts, records and settings) is in
// place before the control is made; then one frame is drawn and single pixels are compared.
TEST_F(GlScenarioCtrl, PanelWithPreviewRaceAndRank) {
  writeFonts();
  // Each of these images is one flat colour, written alpha first, so a single pixel tells which
  // one was drawn: 805B gives C0 30 30 where 805A would give 30 60 C0.
  writeLooseImage("800D.dds", "size 540 480\nrect 0 0 540 480 FF202838\n");
  writeLooseImage("805A.tga", "size 80 96\nrect 0 0 80 96 FF3060C0\n");
  writeLooseImage("805B.tga", "size 80 96\nrect 0 0 80 96 FFC03030\n");
  writeLooseImage("Axis_Good_map_shield.tga", "size 24 24\nrect 0 0 24 24 FF30C0C0\n");
  writeLooseImage("Shad_Clique_map_shield.tga", "size 24 24\nrect 0 0 24 24 FFC030C0\n");
  writeLooseImage("AI_Level.tga", "size 40 40\nrect 0 0 40 40 FF806020\n");
  writeLooseImage("850c.tga", "size 30 30\nrect 0 0 30 30 FFE0C040\n");
  writeLooseImage("850B.tga", "size 20 20\nrect 0 0 20 20 FFFFD700\n");
  writeLooseImage("i0.tga", "size 170 24\nrect 0 0 170 24 FF404850\n");
  writeLooseImage("i1.tga", "size 170 24\nrect 0 0 170 24 FF505860\n");
  writeLooseImage("i2.tga", "size 170 24\nrect 0 0 170 24 FF607080\n");
  writeLooseImage("c0.tga", "size 60 20\nrect 0 0 60 20 FF20A040\n");
  writeLooseImage("box0.tga", "size 14 14\nrect 0 0 14 14 FF909090\n");
  writeLooseImage("box1.tga", "size 14 14\nrect 0 0 14 14 FFF0F0F0\n");
  openData();
  auto& buttons = XLocalButton::button_hash_table;
  for (const char* line :
       {"scroll_up 0 0 16 16 i0.tga i0.tga i0.tga", "scroll_down 0 0 16 16 i0.tga i0.tga i0.tga",
        "slider 0 0 14 20 i0.tga i0.tga i0.tga", "mb_std_item 0 0 170 24 i0.tga i1.tga i2.tga",
        "mb_change 0 0 60 20 c0.tga c0.tga c0.tga"})
    buttons.Parse(line);
  for (const char* line :
       {"o_train Training", "o_scn Scenarios", "o_dm Deathmatch", "o_camp Campaign", "diff_01 Easy",
        "diff_02 Medium", "diff_03 Hard", "dur_01 Short", "dur_03 Long", "rank Rank", "score Score",
        "Captain Captain", "\"dd_00\" \"[chapter xxx]%s, %s. %s[/chapter]\""})
    XWin::text_hash_table.Parse(line);

  scenariotest::writeScript("scenarios/won.scn",
                            "TITLE, \"Won battle\"\nDIFFICULTY, 1\nDURATION, 3\n"
                            "PICTURE, \"won.tga\"\nDESCRIPTION, \"A battle already won.\"\n"
                            "PLAYER, 1, PLAYER, ALIENS, DISCLOSE\n"
                            "PLAYER, 2, PLAYER, HUMANS, WAIT FOR TURN\n");
  scenariotest::writeScript("scenarios/open.scn", scenariotest::titled("Open field", 2, 1));
  // The picture lies beside the script, outside the data folder.
  Tools::TextureDescription picture;
  std::string error;
  ASSERT_TRUE(Tools::ParseTextureDescription(
      "size 120 80\nrect 0 0 120 80 FF40A060\nrect 0 0 60 40 FFF0F0F0\n", &picture, &error))
      << error;
  // The format is taken from the name and must be set before TextureFileBytes encodes the picture.
  ASSERT_TRUE(Tools::TextureFormatForName("won.tga", &picture.format));
  ASSERT_TRUE(Tools::WriteFileBytes("scenarios/won.tga", Tools::TextureFileBytes(picture), &error))
      << error;
  std::vector<COMPLETE_SCENARIO> records(1);
  // Records are matched to scenarios by title, not by file name, so this must equal the TITLE in
  // won.scn.
  std::strcpy(records[0].name, "Won battle");
  records[0].score = 160;
  ASSERT_TRUE(WriteCompleteRecords(records, nullptr));
  // The control takes its starting selection from these settings, so they are written before it is
  // made; the check of selected_file below relies on them.
  enVelkorProfile::WriteInt("misc", "menu", 2);
  enVelkorProfile::WriteString("misc", "scenario", "won.scn");

  XRect r{0, 0, kSize, kSize};
  mMain = new XWin(&r);
  auto* ctrl = new XScenarioCtrl(false);
  mMain->Add(ctrl, false);
  // Away from the origin, a part drawn without the panel's own offset misses its pixel. The 540 x
  // 480 background still fits the 640 frame, ending at 580 and 540.
  ctrl->MoveTo(40, 60);
  ASSERT_STREQ(ctrl->selected_file, "won.scn");
  ASSERT_TRUE(ctrl->HasPreview());

  mDevice.apiBeginScene();
  mDevice.apiClear();
  mMain->onDraw();
  mRenderer.apiDrawScene(0);
  mDevice.device()->EndScene();
  // The trace adds saveFrame's result to the message of every failed check below.
  const std::string saved = testsupport::saveFrame("scenario_ctrl", kSize, kSize);
  SCOPED_TRACE(saved);
  using Rgb = std::array<int, 3>;
  // OpenGL counts rows from the bottom and the panel from the top, so y is turned over: in a 640
  // frame, y 200 is read from row 439. Alpha is dropped.
  const auto rgb = [](int x, int y) {
    const std::array<uint8_t, 4> p = testsupport::readPixel(x, kSize - 1 - y);
    return Rgb{p[0], p[1], p[2]};
  };
  EXPECT_EQ(rgb(40 + 393 + 70, 60 + 60 + 80), (Rgb{0xC0, 0x30, 0x30}));        // race 1's badge
  EXPECT_EQ(rgb(40 + 380 + 5, 60 + 142 + 5), (Rgb{0xC0, 0x30, 0xC0}));         // its shield
  EXPECT_EQ(rgb(40 + 61 + 5, 60 + 440 + 5), (Rgb{0xE0, 0xC0, 0x40}));          // the rank badge
  EXPECT_EQ(rgb(40 + 30 + 2 + 5, 60 + 225 + 1 + 5), (Rgb{0xFF, 0xD7, 0x00}));  // four stars
  EXPECT_EQ(rgb(40 + 2, 60 + 300), (Rgb{0x20, 0x28, 0x38}));                   // the background
  // The picture's light part is only its top-left 60 x 40, so (10, 10) is light and (110, 70)
  // green; a picture drawn upside down or mirrored would fail here.
  EXPECT_EQ(rgb(40 + 241 + 10, 60 + 59 + 10), (Rgb{0xF0, 0xF0, 0xF0}));        // the picture
  EXPECT_EQ(rgb(40 + 241 + 110, 60 + 59 + 70), (Rgb{0x40, 0xA0, 0x60}));
  // The text table is static and would carry these entries into later tests.
  XWin::text_hash_table.Clear();
  scenariotest::cleanScenarioFolders();
}

}  // namespace
