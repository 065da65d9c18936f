// The mini map of the demo scenario drawn through the engine's renderer on
// the display's OpenGL (llvmpipe under Xvfb): the map's preview with the
// borders and units and its frame near the top right corner; a border colour
// change shows on the next frame, and "smallMap" -1 draws nothing; the
// side-strength label stands left of its frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dx8/gl/cardsettings.h"
#include "engine/base/viewsource.h"
#include "engine/render/smallmapsource.h"
#include "frontend/frontend.h"
#include "frontend/panels/smallmap.h"
#include "gamescreen/gamemain.h"
#include "gamescreen/textformat.h"
#include "gltoolkit_env.h"
#include "platform/settings/prefs.h"
#include "recording_view.h"
#include "rules/board/country.h"
#include "rules/board/logicmap.h"
#include "rules/board/mapfile.h"
#include "rules/data/hooks.h"
#include "rules/game/gamedata.h"
#include "rules/script/scriptparser.h"
#include "scene/base/hooks.h"
#include "scene/camera/camera.h"
#include "scene/map/map.h"
#include "scene/map/mapfilehooks.h"
#include "scene/world/mapscene.h"
#include "scene/world/world.h"
#include "ui/controls/textctrl.h"

namespace {

using namespace Windows;
namespace fs = std::filesystem;
// 512: the harness window's 600 rows hold the whole frame.
using GlSmallMapScreen = gltoolkit::GlToolkitTest<512>;
using Rgb = std::array<int, 3>;

TEST_F(GlSmallMapScreen, DemoScenarioPreviewBordersAndFrame) {
  writeFonts();
  writeImage("mini_map_background.tga",
             "size 140 140\nfill 00000000\nrect 0 0 140 6 FFB08A3C\nrect 0 134 140 6 FFB08A3C\n"
             "rect 0 0 6 140 FFB08A3C\nrect 134 0 6 140 FFB08A3C\n");
  for (const char* folder : {"maps", "scenarios"})
    fs::copy(fs::path(TESSARCH_RESOURCES_DIR) / folder, mWork / folder,
             fs::copy_options::recursive);
  openData();
  XWin::LoadTextTables(UI_DEMO_LOCAL);
  RulesHooks rules;
  provideGameScreenHooks(rules);
  provideMapFileHooks(rules);
  ScopedRulesHooks rulesHooks(std::move(rules));
  ScopedGameScreenHooks screenHooks({});
  installFrontEnd();
  XSmallMap::drawSwitch = 0;

  // The game, the planet's 3D part and the scene the small map reads.
  auto* game =
      new XGameData(0, "scenarios/twinisles.scn", GT_SCENARIO, 0, PT_HUMAN, nullptr, true, false);
  ASSERT_EQ(game->initialized, 1);
  enMap map;
  XLogicMap logic;
  XMap file;
  ASSERT_EQ(file.Assign(game->map_name), 1);
  ASSERT_TRUE(file.Load(&logic, &map));
  boost::intrusive_ptr<enCamera> camera(new enCamera, false);
  enWorld world;
  enMapScene scene(&map, camera.get(), &world);
  setSceneHooks(&scene);
  mEngineHooks.reset();
  mEngineHooks.emplace(EngineHooks{.renderer = Quarn::hookTo<enRendererHooks>(&mCamera),
                                   .smallMap = Quarn::hookTo<enSmallMapSource>(&scene),
                                   .view = Quarn::hookTo<enViewSource>(&scene)});
  D3DXMATRIX pose;
  D3DXMatrixRotationYawPitchRoll(&pose, 0, 0.9f, 0);
  pose._41 = map.extentX() * 0.5f;
  pose._42 = 600;
  pose._43 = -map.extentZ() * 0.7f;
  camera->pureSetLocalTransform(&pose);
  mRenderer.Initialize();

  auto* view = new gamescreentest::RecordingView;
  X3DViewport::World = view;
  auto* screen = new XGameMain;
  mMain = screen;
  // The view's land (the test's: the view forgets it before it ends).
  view->mMap = &map;
  screen->pGameData = game;
  view->InitSmallMap(game->map_name);
  auto* mini = dynamic_cast<XSmallMap*>(screen->mMiniMap);
  ASSERT_NE(mini, nullptr);
  ASSERT_NE(mini->mMap, nullptr);
  // "mini_map_offset" of the demo tables: 362 left of the right edge, 8 down.
  ASSERT_EQ(mini->mLeft, kSize - 362);
  ASSERT_EQ(mini->mTop, 8);

  const auto frame = [&](const char* name) {
    mDevice.apiBeginScene();
    mDevice.apiClear();
    mini->onDraw();
    mRenderer.apiDrawScene(0);
    mDevice.device()->EndScene();
    return testsupport::saveFrame(name, kSize, kSize);
  };
  const auto rgb = [](int x, int y) {
    const std::array<uint8_t, 4> p = testsupport::readPixel(x, kSize - 1 - y);
    return Rgb{p[0], p[1], p[2]};
  };
  const auto picture = [&] {
    std::vector<Rgb> out;
    for (int y = mini->mTop; y < mini->mBottom; ++y)
      for (int x = mini->mLeft; x < mini->mRight; ++x) out.push_back(rgb(x, y));
    return out;
  };
  const Rgb black{0, 0, 0};

  const std::string first = frame("smallmap_screen");
  SCOPED_TRACE(first);
  // The frame, 6 pixels round the map, and the map inside it.
  EXPECT_EQ(rgb(mini->mLeft - 3, mini->mTop + 40), (Rgb{0xB0, 0x8A, 0x3C}));
  EXPECT_EQ(rgb(mini->mRight + 2, mini->mTop + 40), (Rgb{0xB0, 0x8A, 0x3C}));
  EXPECT_EQ(rgb(mini->mLeft - 10, mini->mTop + 40), black);
  const std::vector<Rgb> before = picture();
  int drawn = 0;
  for (const Rgb& p : before) drawn += p != black;
  EXPECT_GT(drawn, XSmallMap::SIZE * XSmallMap::SIZE / 2);

  // A border colour change: the next frame draws the new colours.
  myList<XCountry*> countries;
  game->country_list->GetCountries(countries);
  ASSERT_FALSE(countries.empty());
  for (XCountry* c : countries) {
    c->colCapitalColor = RED;
    c->colAttackedBy = RED;
  }
  HookBorderColorChanged();
  frame("smallmap_screen_red");
  const std::vector<Rgb> after = picture();
  int changed = 0;
  for (size_t i = 0; i < before.size(); ++i) changed += before[i] != after[i];
  EXPECT_GT(changed, 20);

  // Switched off for the card: nothing at all.
  XSmallMap::drawSwitch = 0;
  const std::string card = Quarn::sharedCardSettings().section();
  Quarn::Prefs::instance()->set(card.c_str(), "smallMap", "-1");
  frame("smallmap_screen_off");
  int lit = 0;
  for (const Rgb& p : picture()) lit += p != black;
  EXPECT_EQ(lit, 0);
  EXPECT_EQ(rgb(mini->mLeft - 3, mini->mTop + 40), black);
  Quarn::Prefs::instance()->set(card.c_str(), "smallMap", "0");
  XSmallMap::drawSwitch = 0;

  // The side-strength label beside the map's frame: the scenario's title,
  // then a deathmatch's balance, with info line 2 below the corner when it
  // has no room beside it.
  screen->CreateInfoLines();
  screen->mMiniMapOffset = TextToken("mini_map_data");
  XTextCtrl* one = screen->mInfoLine1;
  XTextCtrl* two = screen->mInfoLine2;
  const auto labelFrame = [&](const char* name) {
    screen->UpdateForcesStats();
    mDevice.apiBeginScene();
    mDevice.apiClear();
    for (XWin* w : std::initializer_list<XWin*>{mini, one, two}) w->onDraw();
    mRenderer.apiDrawScene(0);
    mDevice.device()->EndScene();
    return testsupport::saveFrame(name, kSize, kSize);
  };
  // Columns left of `right` in the band of 20 rows from `top` holding the
  // label's yellow.
  const auto yellowColumns = [&](int top, int right = kSize) {
    std::vector<int> columns;
    for (int x = 0; x < right; ++x)
      for (int y = top; y < top + 20; ++y) {
        const Rgb p = rgb(x, y);
        if (p[0] > 160 && p[1] > 160 && p[2] < 80) {
          columns.push_back(x);
          break;
        }
      }
    return columns;
  };
  // "mini_map_data" of the demo tables: the label ends 6 pixels left of the map.
  const int labelRight = mini->mLeft - 6;
  {
    const std::string shown = labelFrame("forces_title");
    SCOPED_TRACE(shown);
    EXPECT_STREQ(one->GetText(), "Twin Isles");
    const std::vector<int> columns = yellowColumns(0);
    ASSERT_FALSE(columns.empty());
    EXPECT_EQ(one->mRight, labelRight);
    EXPECT_GE(columns.front(), one->mLeft);
    EXPECT_LT(columns.back(), labelRight);
    EXPECT_GT(columns.back() - columns.front(), one->width() / 2) << "the whole title is drawn";
  }
  {
    // The frame is narrow: with the balance there is no room beside it, and
    // line 2 goes below the corner.
    game->script_type = SCT_DEATHMATCH;
    two->SetText("Game 42, turn 3");
    const std::string shown = labelFrame("forces_balance");
    SCOPED_TRACE(shown);
    const std::string balance = one->GetText();
    EXPECT_EQ(balance.rfind("Balance of strength: ", 0), 0u) << balance;
    EXPECT_EQ(balance.back(), '%') << balance;
    EXPECT_EQ(one->mRight, labelRight);
    EXPECT_EQ(two->mLeft, 0);
    EXPECT_EQ(two->mTop, 20);
    const std::vector<int> top = yellowColumns(0);
    ASSERT_FALSE(top.empty());
    EXPECT_LT(top.back(), labelRight);
    EXPECT_GT(top.back(), labelRight - 12) << "the balance ends at the frame";
    const std::vector<int> below = yellowColumns(20);
    ASSERT_FALSE(below.empty());
    EXPECT_LT(below.front(), 8);
    EXPECT_LT(below.back(), two->mRight);
    EXPECT_TRUE(yellowColumns(40, labelRight).empty()) << "nothing further down";
  }

  view->mMap = nullptr;
  screen->Invalidate();
  mMain = nullptr;
  X3DViewport::World = nullptr;
  view->Invalidate();
  setSceneHooks(nullptr);
  file.Release();
  XWin::text_hash_table.Clear();
}

}  // namespace
