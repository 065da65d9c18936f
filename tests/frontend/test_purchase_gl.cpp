// The unit purchase panel drawn through the engine's sprites, strings and
// renderer on the display's OpenGL (llvmpipe under Xvfb): its background,
// the selected, plain and unaffordable rows with their pictures, icons,
// values and names, stretched to whole rows of the frame's height.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <optional>

#include "frontend/frontend.h"
#include "frontend/panels/selectunitctrl.h"
#include "gamescreen/gamemain.h"
#include "gamescreen_fixture.h"
#include "gltoolkit_env.h"
#include "lib/gamebuilder.h"
#include "rules/board/country.h"
#include "rules/board/unit.h"
#include "rules/data/hooks.h"
#include "rules/game/gamedata.h"

namespace {

using namespace Windows;
using GlPurchasePanel = gltoolkit::GlToolkitTest<512>;

TEST_F(GlPurchasePanel, RowsOverTheBackground) {
  writeFonts();
  writeLooseImage("822f.tga", "size 140 64\nrect 0 0 140 64 FF203050\n");
  writeLooseImage("822B.tga", "size 122 108\nrect 0 0 122 108 FF505050\n");
  writeLooseImage("822C.tga", "size 122 108\nrect 0 0 122 108 FFC08020\n");
  writeLooseImage("822D.tga", "size 122 108\nrect 0 0 122 108 FF707070\n");
  writeLooseImage("822E.tga", "size 20 20\nrect 0 0 20 20 FFE02020\n");
  for (const char* icon : {"8400.tga", "8401.tga", "8402.tga", "8403.tga", "8404.tga"})
    writeLooseImage(icon, "size 16 16\nrect 0 0 16 16 FF20A0E0\n");
  for (UNIT_TYPE t : {U_LBOT, U_TANK, U_MORTAR, U_LTRANSP, U_HBOT})
    writeLooseImage(XUnit::Get(t)->picture, "size 48 48\nrect 4 4 44 44 FF30C040\n");
  openData();
  for (const char* line :
       {"LBOT \"Light bot\"", "TANK \"Tank\"", "MORTAR \"Mortar\"", "LTRANSP \"Transport\""})
    XWin::text_hash_table.Parse(line);
  RulesHooks rules;
  provideGameScreenHooks(rules);
  ScopedRulesHooks rulesHooks(std::move(rules));
  ScopedGameScreenHooks screenHooks({});
  installFrontEnd();

  std::string error;
  auto game = Tools::GameBuilder()
                  .TextMap(gamescreentest::kTwoLands)
                  .Side(HUMANS)
                  .Phase(GPH_DEPLOYMENT)
                  .Build(&error);
  ASSERT_TRUE(game) << error;
  // Arcadia is the panel's country.
  game->GetCountry(1u)->nBank = 1;       // a light bot, nothing dearer
  game->GetCountry(1u)->bDisclosed = 1;  // held by the player
  game->GetCountry(1u)->colCapitalColor = game->player->color;
  auto* screen = new XGameMain;
  mMain = screen;
  screen->pGameData = game.release();
  screen->mPurchase = FrontEnd().CreatePurchaseCtrl(screen->pGameData);
  auto* panel = dynamic_cast<XSelectNewUnitCtrl*>(screen->mPurchase);
  ASSERT_NE(panel, nullptr);
  FrontEnd().SelectCountry(panel, GPH_DEPLOYMENT, 1u);
  FrontEnd().UpdateInfo(panel, GPH_DEPLOYMENT, 1u);
  ASSERT_EQ(panel->Row(U_LBOT)->mDisabled, 0);
  ASSERT_EQ(panel->Row(U_TANK)->mDisabled, 1);
  // 512 / (512 / 108) = 128: four whole rows.
  ASSERT_EQ(panel->Row(U_LBOT)->height(), 128);
  ASSERT_EQ(panel->mList->mVisible.size(), 4u);

  mDevice.apiBeginScene();
  mDevice.apiClear();
  panel->onDraw();
  mRenderer.apiDrawScene(0);
  mDevice.device()->EndScene();
  const std::string saved = testsupport::saveFrame("purchase_panel", kSize, kSize);
  SCOPED_TRACE(saved);
  using Rgb = std::array<int, 3>;
  const auto rgb = [](int x, int y) {
    const std::array<uint8_t, 4> p = testsupport::readPixel(x, kSize - 1 - y);
    return Rgb{p[0], p[1], p[2]};
  };
  const int row1 = panel->Row(U_LBOT)->mTop;
  const int row2 = panel->Row(U_TANK)->mTop;
  EXPECT_EQ(row2 - row1, 128);
  EXPECT_EQ(rgb(3, row1 + 3), (Rgb{0xC0, 0x80, 0x20}));  // the selected row
  EXPECT_EQ(rgb(3, row2 + 3), (Rgb{0x50, 0x50, 0x50}));  // a plain row
  // The mark of a row that cannot be bought at (6, 6), under the icons.
  EXPECT_EQ(rgb(10, row2 + 7), (Rgb{0xE0, 0x20, 0x20}));
  EXPECT_EQ(rgb(10, row1 + 7), (Rgb{0xC0, 0x80, 0x20}));   // none on the affordable row
  EXPECT_EQ(rgb(90, row1 + 40), (Rgb{0x30, 0xC0, 0x40}));  // the picture, right edge at 114
  EXPECT_EQ(rgb(10, row1 + 15), (Rgb{0x20, 0xA0, 0xE0}));  // the hit-points icon at (7, 10)
  EXPECT_EQ(rgb(130, 5), (Rgb{0x20, 0x30, 0x50}));         // the panel's background
  EXPECT_EQ(rgb(200, 5), (Rgb{0, 0, 0}));                  // right of the panel
  // The values are written: red letters over the row.
  int written = 0;
  for (int y = row1 + 14; y < row1 + 30; ++y)
    for (int x = 32; x < 44; ++x) written += rgb(x, y)[0] > 0x60 && rgb(x, y)[1] < 0x40 ? 1 : 0;
  EXPECT_GT(written, 3);
  XWin::text_hash_table.Clear();
}

}  // namespace
