// The right panel drawn through the engine's sprites, strings and renderer
// on the display's OpenGL (llvmpipe under Xvfb): background, phase name,
// buttons, the country card with its logos, figures and indemnity sign, and
// the unit box, in the lower right corner of the frame.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <string>

#include "frontend/frontend.h"
#include "frontend/panels/countryctrl.h"
#include "frontend/panels/passengers.h"
#include "frontend/panels/rightpanel.h"
#include "frontend/panels/unitcard.h"
#include "frontend/panels/unitctrl.h"
#include "gamescreen/gamemain.h"
#include "gamescreen_fixture.h"
#include "gltoolkit_env.h"
#include "lib/gamebuilder.h"
#include "rules/board/country.h"
#include "rules/board/unit.h"
#include "rules/data/hooks.h"
#include "rules/game/gamedata.h"
#include "ui/controls/button.h"

namespace {

using namespace Windows;
using GlRightPanel = gltoolkit::GlToolkitTest<640>;

// Draws front-end panels into a real OpenGL frame and checks single pixels of the result. Each
// test writes small solid-colour images, opens the data, loads the texts and button places it
// needs, builds a control, and draws it by hand between begin and end of a scene. Because the
// images have flat and mostly distinct fills, a pixel's colour tells which image landed there. The
// text and button tables are static and shared, so the tests that fill them also clear them at the
// end.
TEST_F(GlRightPanel, PanelCardAndUnitBoxInTheLowerRightCorner) {
  writeFonts();
  writeLooseImage("panel_background.tga", "size 224 592\nrect 0 0 224 592 FF2929CA\n");
  writeLooseImage("panel_empty.tga", "size 40 12\nrect 0 0 40 12 FF606060\n");
  writeLooseImage("Indemnity.tga", "size 24 24\nrect 0 0 24 24 FFE0E020\n");
  writeLooseImage("822B.tga", "size 100 70\nrect 0 0 100 70 FF505050\n");
  for (const char* icon : {"8400.tga", "8401.tga", "8402.tga", "8403.tga", "8404.tga"})
    writeLooseImage(icon, "size 16 16\nrect 0 0 16 16 FF20A0E0\n");
  // The fill leaves a two-pixel rim unpainted, so checks of the picture have to sample well inside
  // it.
  writeLooseImage(XUnit::Get(U_TANK)->picture, "size 40 40\nrect 2 2 38 38 FF30C040\n");
  // In this range the hex names have decimal digits only, from 8050.tga to 8059.tga. Even numbers
  // get the red fill and odd ones the green.
  for (int logo = 0x8050; logo <= 0x8059; ++logo) {
    char name[16];
    std::snprintf(name, sizeof name, "%x.tga", logo);
    // Red logos red, green ones green.
    writeLooseImage(name, logo % 2 ? "size 40 40\nrect 0 0 40 40 FF20C020\n"
                                   : "size 40 40\nrect 0 0 40 40 FFC02020\n");
  }
  // The panel's labelled buttons, by key and width.
  struct Face {
    const char* key;
    int w;
  };
  // Five buttons in five states give 25 images. Only the disabled state is dark, so one pixel
  // tells a disabled button from the others. The fill keeps a one-pixel rim: width 200 gives the
  // rectangle 1 1 199 39.
  for (const Face& b :
       {Face{"end_phase_button", 200}, Face{"stats_button", 64}, Face{"menu_button", 64},
        Face{"rewind_button", 32}, Face{"undo_button", 32}})
    for (const char* state : {"normal", "hover", "pressed", "disabled", "focused"}) {
      const std::string colour = std::string(state) == "disabled" ? "FF404040" : "FFA0A0A0";
      writeLooseImage(std::string(b.key) + "_" + state + ".tga",
                      "size " + std::to_string(b.w) + " 40\nrect 1 1 " + std::to_string(b.w - 1) +
                          " 39 " + colour + "\n");
    }
  openData();
  // The pixel checks below repeat these layout numbers, so a change here must be carried over
  // there. The second pair of panel_logo_pos, 60 40, is sampled at (62, 42), and indemnity_pos 170
  // 40 at (180, 50).
  for (const char* line :
       {"right_panel_size \"224 592\"", "phase_data \"12 8 200 F9C26B\"",
        "unit_info_data \"12 330\"", "panel_info_data \"60 2 D0D0D0\"", "indemnity_pos \"170 40\"",
        "country_name_data \"200 20 0 12 20\"", "panel_logo_pos \"12 40 60 40\"",
        "panel_money_pos \"120 40 120 56 120 72 120 88 120 104\"",
        "panel_leaked_resource panel_empty.tga", "panel_background panel_background.tga",
        "Recruitment \"Recruitment\"", "TANK \"Tank\"", "ARCADIA \"Arcadia\""})
    XWin::text_hash_table.Parse(line);
  // The button places come from the demo's buttons.txt and not from this test, which is why the
  // checks look them up by key instead of using fixed numbers.
  XLocalButton::button_hash_table.Restore((std::string(UI_DEMO_LOCAL) + "buttons.txt").c_str());
  RulesHooks rules;
  provideGameScreenHooks(rules);
  // Both scoped objects live until the test ends, so they cover the building of the game as well
  // as the drawing.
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
  // Country 1 becomes a disclosed ally in the player's own colour. The logo check depends on this,
  // as it expects the fill that belongs to that colour.
  XCountry* arcadia = game->GetCountry(1u);
  arcadia->colSecretAlly = game->player->color;
  arcadia->bDisclosed = 1;
  arcadia->am.amDisclosure = 0;
  arcadia->am.amContribution = 40;
  arcadia->nBank = 150;
  arcadia->am.amTotalRevenue = 0;  // no rest: figures 4 and 5 empty
  auto* screen = new XGameMain;
  mMain = screen;
  // After release the local game pointer is empty, so everything below reaches the data through
  // screen->pGameData.
  screen->pGameData = game.release();
  auto stats = makeFunctor(*screen, &XGameMain::onStats);
  auto menu = makeFunctor(*screen, &XGameMain::onMainMenu);
  auto undo = makeFunctor(*screen, &XGameMain::Undo);
  auto rollback = makeFunctor(*screen, &XGameMain::Rollback);
  // The cast yields null for a panel of another class too, so the next assertion checks the type
  // as well as the creation.
  auto* panel =
      dynamic_cast<XRightPanelCtrl*>(FrontEnd().CreateRightPanel(stats, menu, undo, rollback));
  ASSERT_NE(panel, nullptr);
  screen->Add(panel, false);
  FrontEnd().UpdatePhase(panel, GPH_DEPLOYMENT);
  FrontEnd().ShowRollBack(panel, false);
  FrontEnd().SetupCountryCard(panel, 1u);
  // The unit box is given the address of this local, which stays alive through the drawing below.
  XUnit tank(XUnit::Get(U_TANK), screen->pGameData, false);
  FrontEnd().ShowUnitInfo(panel, &tank);
  // The panel must touch the right and bottom edges: with kSize at 640 its corner is at (416, 48),
  // and adding 224 by 592 reaches (640, 640).
  ASSERT_EQ(panel->mLeft, kSize - 224);
  ASSERT_EQ(panel->mTop, kSize - 592);

  // The panel is drawn and the renderer's scene flushed before EndScene. The frame is saved and
  // its pixels read only after that.
  mDevice.apiBeginScene();
  mDevice.apiClear();
  panel->onDraw();
  mRenderer.apiDrawScene(0);
  mDevice.device()->EndScene();
  const std::string saved = testsupport::saveFrame("right_panel", kSize, kSize);
  // Adds the text returned by saveFrame to any failure message below, which ties a wrong pixel to
  // its picture.
  SCOPED_TRACE(saved);
  using Rgb = std::array<int, 3>;
  // Panel coordinates count rows from the top, while OpenGL counts them from the bottom, so y is
  // flipped: with kSize 640, row 0 becomes 639. Alpha is dropped.
  const auto rgb = [](int x, int y) {
    const std::array<uint8_t, 4> p = testsupport::readPixel(x, kSize - 1 - y);
    return Rgb{p[0], p[1], p[2]};
  };
  const int left = panel->mLeft, top = panel->mTop;
  EXPECT_EQ(rgb(left - 5, top + 5), (Rgb{0, 0, 0}));             // left of the panel
  EXPECT_EQ(rgb(left + 5, top + 200), (Rgb{0x29, 0x29, 0xCA}));  // the background
  // The disclosed ally's logos in the player's colour, the indemnity sign.
  const Rgb mine =
      screen->pGameData->player->color == GREEN ? Rgb{0x20, 0xC0, 0x20} : Rgb{0xC0, 0x20, 0x20};
  EXPECT_EQ(rgb(left + 62, top + 42), mine);                      // alliance logo
  EXPECT_EQ(rgb(left + 180, top + 50), (Rgb{0xE0, 0xE0, 0x20}));  // indemnity
  // The fourth pair of panel_money_pos is 120 88, so this point lies (5, 4) inside the 40 by 12
  // image for an empty figure.
  EXPECT_EQ(rgb(left + 125, top + 92), (Rgb{0x60, 0x60, 0x60}));  // figure 4 empty
  // The unit box at (12, 330) with its picture at (50, 13) in it.
  EXPECT_EQ(rgb(left + 12 + 4 + 2, top + 330 + 2), (Rgb{0x50, 0x50, 0x50}));
  // The offsets add up to (86, 363) from the panel's corner, the middle of the 40 by 40 picture
  // and clear of its unpainted rim.
  EXPECT_EQ(rgb(left + 12 + 4 + 50 + 20, top + 330 + 13 + 20), (Rgb{0x30, 0xC0, 0x40}));
  // The rollback button disabled, the undo button not.
  BUTTON_LOCAL_INFO rewindInfo, undoInfo;
  ASSERT_TRUE(XLocalButton::GetInfoForKey("rewind_button", &rewindInfo));
  ASSERT_TRUE(XLocalButton::GetInfoForKey("undo_button", &undoInfo));
  // Five pixels in from the corner is past the one-pixel rim. A0A0A0 is the fill of the four
  // states other than disabled, and 404040 is the disabled one: the rewind button must show the
  // first and the undo button the second.
  EXPECT_EQ(rgb(left + rewindInfo.x + 5, top + rewindInfo.y + 5), (Rgb{0xA0, 0xA0, 0xA0}));
  EXPECT_EQ(rgb(left + undoInfo.x + 5, top + undoInfo.y + 5), (Rgb{0x40, 0x40, 0x40}));
  // The phase name is written in its colour in the box at (12, 8).
  int written = 0;
  // The text colour F9C26B has a red part of F9, above the limit, while the background's is only
  // 29. Asking for a few bright pixels proves that text was drawn without depending on the shape
  // of the letters.
  for (int y = top + 8; y < top + 24; ++y)
    for (int x = left + 12; x < left + 212; ++x) written += rgb(x, y)[0] > 0xC0 ? 1 : 0;
  EXPECT_GT(written, 3);
  XWin::text_hash_table.Clear();
  XLocalButton::button_hash_table.Clear();
}

// The card needs no game, rules hooks or screen: it is built directly and becomes the main window
// itself.
TEST_F(GlRightPanel, UnitCardWithItsMiniCardDescriptionAndButtons) {
  writeFonts();
  writeLooseImage("8015.tga", "size 400 400\nrect 0 0 400 400 FF304060\n");
  for (const char* icon : {"8400.tga", "8401.tga", "8402.tga", "8403.tga", "8404.tga"})
    writeLooseImage(icon, "size 16 16\nrect 0 0 16 16 FF20A0E0\n");
  // The five states share one fill here, so the later check shows that a button is present but not
  // which state it is in.
  for (const char* key : {"mb_ok", "en_prev", "en_next"})
    for (const char* state : {"normal", "hover", "pressed", "disabled", "focused"})
      writeLooseImage(std::string(key) + "_" + state + ".tga",
                      "size 92 32\nrect 1 1 91 31 FFA0A0A0\n");
  openData();
  // The number in ud_07 goes with the unit type 7 the card is built for; the two have to change
  // together.
  for (const char* line :
       {"ud_07 \"A fast tank with a long gun.\"", "tt_01 \"Hit points\"", "tt_02 \"Movement\"",
        "tt_03 \"Fire power\"", "tt_04 \"Range\"", "tt_05 \"Price\""})
    XWin::text_hash_table.Parse(line);
  XLocalButton::button_hash_table.Restore((std::string(UI_DEMO_LOCAL) + "buttons.txt").c_str());

  auto* card = new XUnitCardCtrl(static_cast<UNIT_TYPE>(7), true);
  mMain = card;
  // The card is centred: with kSize 640 and a width of 400, its left edge is at 120.
  ASSERT_EQ(card->mLeft, (kSize - 400) / 2);
  mDevice.apiBeginScene();
  mDevice.apiClear();
  card->onDraw();
  mRenderer.apiDrawScene(0);
  mDevice.device()->EndScene();
  const std::string saved = testsupport::saveFrame("unit_card", kSize, kSize);
  SCOPED_TRACE(saved);
  using Rgb = std::array<int, 3>;
  const auto rgb = [](int x, int y) {
    const std::array<uint8_t, 4> p = testsupport::readPixel(x, kSize - 1 - y);
    return Rgb{p[0], p[1], p[2]};
  };
  const int left = card->mLeft, top = card->mTop;
  EXPECT_EQ(rgb(left + 5, top + 5), (Rgb{0x30, 0x40, 0x60}));             // the background
  EXPECT_EQ(rgb(left + 165 + 5, top + 60 + 5), (Rgb{0x20, 0xA0, 0xE0}));  // mini card icon
  // The buttons are 92 wide and start 100 apart, so each sample falls inside its own button. The
  // streamed x names the one that failed.
  for (int x : {45, 145, 245})
    EXPECT_EQ(rgb(left + x + 5, top + 360 + 5), (Rgb{0xA0, 0xA0, 0xA0})) << x;  // the buttons
  // The description is written in black inside its box at (45, 195).
  int written = 0;
  // The card's background has a blue part of 60 and black has 0, so a blue value below 30 (hex)
  // counts only dark text pixels.
  for (int y = top + 195; y < top + 215; ++y)
    for (int x = left + 45; x < left + 375; ++x) written += rgb(x, y)[2] < 0x30 ? 1 : 0;
  EXPECT_GT(written, 3);
  XWin::text_hash_table.Clear();
  XLocalButton::button_hash_table.Clear();
}

TEST_F(GlRightPanel, PassengersPanelWithCargoMarkersAndAnEmptyCell) {
  writeLooseImage("8021.tga", "size 245 105\nrect 0 0 245 105 FF604020\n");
  // The three markers have different fills, so the pixel at the passenger's corner also shows
  // which of them was chosen.
  writeLooseImage("8126.tga", "size 12 12\nrect 0 0 12 12 FFE02020\n");
  writeLooseImage("8127.tga", "size 12 12\nrect 0 0 12 12 FFE0E020\n");
  writeLooseImage("8128.tga", "size 12 12\nrect 0 0 12 12 FF20E0E0\n");
  writeLooseImage(XUnit::Get(U_LTRANSP)->picture, "size 64 64\nrect 2 2 62 62 FF8080C0\n");
  writeLooseImage(XUnit::Get(U_LBOT)->picture, "size 64 64\nrect 2 2 62 62 FF30C040\n");
  openData();
  RulesHooks rules;
  provideGameScreenHooks(rules);
  ScopedRulesHooks rulesHooks(std::move(rules));
  ScopedGameScreenHooks screenHooks({});
  installFrontEnd();
  std::string error;
  auto game = Tools::GameBuilder().TextMap(gamescreentest::kTwoLands).Side(HUMANS).Build(&error);
  ASSERT_TRUE(game) << error;
  auto* screen = new XGameMain;
  mMain = screen;
  screen->pGameData = game.release();
  XGameData& gd = *screen->pGameData;
  auto* transport = new XUnit(XUnit::Get(U_LTRANSP), &gd, false);
  auto* tired = new XUnit(XUnit::Get(U_LBOT), &gd, false);
  // The passenger slot set below holds a unit's id and not a pointer, so both units are put into
  // the game's list before the panel is shown.
  gd.all_units->Add(transport);
  gd.all_units->Add(tired);
  transport->passengers[0] = tired->id;
  tired->mp = 0;
  auto unload = makeFunctor(*screen, &XGameMain::UnloadUnit);
  auto* panel = dynamic_cast<XPassangersInfoCtrl*>(FrontEnd().CreatePassengersPanel(&gd, unload));
  ASSERT_NE(panel, nullptr);
  screen->Add(panel, true);
  ASSERT_TRUE(panel->Show(transport));
  // The three cells are the transport, its one passenger and one left empty. They start at x 14,
  // 92 and 170, a step of 78 for pictures 64 wide.
  ASSERT_EQ(panel->mCells, 3);

  mDevice.apiBeginScene();
  mDevice.apiClear();
  panel->onDraw();
  mRenderer.apiDrawScene(0);
  mDevice.device()->EndScene();
  const std::string saved = testsupport::saveFrame("passengers_panel", kSize, kSize);
  SCOPED_TRACE(saved);
  using Rgb = std::array<int, 3>;
  const auto rgb = [](int x, int y) {
    const std::array<uint8_t, 4> p = testsupport::readPixel(x, kSize - 1 - y);
    return Rgb{p[0], p[1], p[2]};
  };
  const int left = panel->mLeft, top = panel->mTop;
  EXPECT_EQ(rgb(left + 5, top + 5), (Rgb{0x60, 0x40, 0x20}));              // background
  EXPECT_EQ(rgb(left + 14 + 10, top + 25 + 10), (Rgb{0x80, 0x80, 0xC0}));  // the transport
  // The marker checked next starts at 92 + 64 - 12 - 10 = 134 across and 25 + 64 - 12 - 12 = 65
  // down, so its sample at (139, 70) is inside the 12 by 12 image.
  EXPECT_EQ(rgb(left + 92 + 10, top + 25 + 10), (Rgb{0x30, 0xC0, 0x40}));  // its passenger
  // The passenger has no movement left: the marker at its lower right.
  EXPECT_EQ(rgb(left + 92 + 64 - 12 - 10 + 5, top + 25 + 64 - 12 - 12 + 5),
            (Rgb{0xE0, 0x20, 0x20}));
  // An empty cell paints nothing at this point, so the panel's background colour shows through.
  EXPECT_EQ(rgb(left + 170 + 10, top + 25 + 10), (Rgb{0x60, 0x40, 0x20}));  // the empty cell
  panel->Remove();
  panel->Invalidate();
}

}  // namespace
