// The mini map and the unit card's model without a display: where a click
// lands on the land, where the window sits, the drawing switch read once per
// run, the map and highlight reaching it through the 3D view; the card's
// model made, dressed, turned and replaced as the card pages; the right
// panel's statistics button.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ai/turn/xgamemaker.h"
#include "dx8/gl/cardsettings.h"
#include "frontend/frontend.h"
#include "frontend/panels/passengers.h"
#include "frontend/panels/rightpanel.h"
#include "frontend/panels/smallmap.h"
#include "frontend/panels/unitcard.h"
#include "frontend/victorydialog.h"
#include "frontend_screen_fixture.h"
#include "platform/settings/prefs.h"
#include "rules/board/country.h"
#include "rules/board/mapfile.h"
#include "rules/board/unit.h"
#include "scene/base/hooks.h"
#include "scene/node/effect.h"
#include "scene/node/effectsfactory.h"
#include "ui/controls/button.h"
#include "ui/core/scrdata.h"

namespace {

using namespace Windows;

// The front end with the statistics dialog recorded instead of run: true
// with the advisor's comment.
class StatsFrontEnd : public XFrontEnd {
 public:
  int RunStatistics(bool withComment) override {
    asked.push_back(withComment);
    return 0;
  }
  std::vector<bool> asked;
};

class ScreenPanels : public frontendtest::FrontEndScreenTest {
 protected:
  void SetUp() override {
    FrontEndScreenTest::SetUp();
    XSmallMap::drawSwitch = 0;
  }
  void TearDown() override {
    XSmallMap::drawSwitch = 0;
    Quarn::Prefs::instance()->set(card().c_str(), "smallMap", "0");
    FrontEndScreenTest::TearDown();
  }
  static std::string card() { return Quarn::sharedCardSettings().section(); }
  // A screen over a game whose mini map comes from the front end.
  XSmallMap* screenMap() {
    newScreen()->pGameData = twoLands().release();
    auto* map = dynamic_cast<XSmallMap*>(screen->mMiniMap);
    EXPECT_NE(map, nullptr);
    return map;
  }
  // Both sides of the demo scenario, for the humans.
  static void demoGame(XGameData*& person, XGameData*& computer) {
    person = computer = nullptr;
    XGameMaker::CreateGame(person, computer, GT_SCENARIO, "scenarios/twinisles.scn", HUMANS, true,
                           nullptr);
    ASSERT_TRUE(person && computer);
  }
};

TEST_F(ScreenPanels, AMiniMapClickLandsOnTheLandUnderIt) {
  XSmallMap* map = screenMap();
  ASSERT_NE(map, nullptr);
  X3DViewport::World->InitSmallMap("twinisles.map");
  ASSERT_EQ(map->width(), XSmallMap::SIZE);
  ASSERT_EQ(map->height(), XSmallMap::SIZE);
  const float ex = 4096, ez = 2048;
  struct Case {
    const char* name;
    int dx, dy;  // from the window's top-left corner
    float x, z;
  };
  const Case cases[] = {
      {.name = "top-left corner", .dx = 0, .dy = 0, .x = 0, .z = 0},
      {.name = "centre", .dx = 64, .dy = 64, .x = ex / 2, .z = -ez / 2},
      {.name = "bottom-left", .dx = 0, .dy = 128, .x = 0, .z = -ez},
      {.name = "top-right", .dx = 128, .dy = 0, .x = ex, .z = 0},
      {.name = "a quarter in", .dx = 32, .dy = 96, .x = ex / 4, .z = -ez * 3 / 4},
  };
  for (const Case& c : cases) {
    const D3DXVECTOR3 p = map->WorldPoint(XPoint{map->mLeft + c.dx, map->mTop + c.dy}, ex, ez);
    EXPECT_FLOAT_EQ(p.x, c.x) << c.name;
    EXPECT_FLOAT_EQ(p.z, c.z) << c.name;
  }
}

TEST_F(ScreenPanels, TheMiniMapSitsByItsOffsetFromTheRightEdge) {
  XSmallMap* map = screenMap();
  ASSERT_NE(map, nullptr);
  for (auto [w, h] : {std::pair{800, 600}, std::pair{1024, 768}}) {
    XScrData::SetResolution(w, h);
    map->onResize();
    EXPECT_EQ(map->mLeft, w - 362);
    EXPECT_EQ(map->mTop, 8);
  }
  // A missing record: the top-left corner at (screen width, 0).
  XWin::text_hash_table.Parse("mini_map_offset \"\"");
  map->onResize();
  EXPECT_EQ(map->mLeft, 1024);
  EXPECT_EQ(map->mTop, 0);
  // The frame's offset from "mini_map_data".
  EXPECT_EQ(map->mFrameX, -6);
  EXPECT_EQ(map->mFrameY, -6);
}

TEST_F(ScreenPanels, TheMiniMapSwitchIsReadOnceAndAbsentMeansOn) {
  XSmallMap* map = screenMap();
  ASSERT_NE(map, nullptr);
  Quarn::Prefs::instance()->set(card().c_str(), "smallMap", "-1");
  map->onDraw();
  EXPECT_EQ(XSmallMap::drawSwitch, -1);
  // Read once: a later change and a new map change nothing.
  Quarn::Prefs::instance()->set(card().c_str(), "smallMap", "0");
  XPtr<XSmallMap> second(new XSmallMap);
  second->onDraw();
  EXPECT_EQ(XSmallMap::drawSwitch, -1);
  second->Invalidate();

  XSmallMap::drawSwitch = 0;
  map->onDraw();
  EXPECT_EQ(XSmallMap::drawSwitch, 1);
}

TEST_F(ScreenPanels, TheViewsMapAndHighlightReachTheMiniMap) {
  XSmallMap* map = screenMap();
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->mMap, nullptr);
  X3DViewport::World->InitSmallMap("twinisles.map");
  ASSERT_NE(map->mMap, nullptr);
  EXPECT_STREQ(map->mMap->GetFileName(), "twinisles.map");
  // A second map replaces the first.
  X3DViewport::World->InitSmallMap("archipelago.map");
  EXPECT_STREQ(map->mMap->GetFileName(), "archipelago.map");

  myList<XCountry*> marked;
  screen->pGameData->country_list->GetCountries(marked);
  ASSERT_EQ(marked.size(), 2u);
  X3DViewport::World->HighlightCountries(marked);
  EXPECT_EQ(map->mHighlighted, marked);
  // The screen clears it when the money labels go.
  screen->HideCityMoney();
  EXPECT_TRUE(map->mHighlighted.empty());
}

TEST_F(ScreenPanels, TheStatisticsButtonOpensTheDialogWithTheComment) {
  StatsFrontEnd fe;
  GameScreenHooks hooks;
  hooks.frontEnd = [&fe]() -> XFrontEndSeam* { return &fe; };
  ScopedGameScreenHooks scoped(std::move(hooks));
  newScreen()->pGameData = twoLands().release();
  auto* panel = dynamic_cast<XRightPanelCtrl*>(screen->mRightPanel);
  ASSERT_NE(panel, nullptr);
  BUTTON_LOCAL_INFO info;
  ASSERT_TRUE(XLocalButton::GetInfoForKey("stats_button", &info));
  XLocalButton* stats = nullptr;
  for (const auto& child : panel->mChildren) {
    auto* b = dynamic_cast<XLocalButton*>(child.get());
    if (b && b->mLeft == panel->mLeft + info.x && b->mTop == panel->mTop + info.y) stats = b;
  }
  ASSERT_NE(stats, nullptr);
  XPoint p{stats->mLeft + 1, stats->mTop + 1};
  stats->onMouseIn();
  stats->onLeftButtonDown(&p);
  stats->onLeftButtonUp(&p);
  EXPECT_EQ(fe.asked, std::vector<bool>{true});
  EXPECT_EQ(screen->onStats(), 1);
  // The victory dialog's button: without the comment.
  auto* victory = new XVictoryDialog(VB_STATISTICS | VB_OK, HUMANS, true, 0);
  victory->onStats();
  victory->Invalidate();
  EXPECT_EQ(fe.asked, (std::vector<bool>{true, true, false}));
}

TEST_F(ScreenPanels, EveryGameOfTheScreenGetsAPassengersPanel) {
  newScreen();
  XGameData *person, *computer;
  ASSERT_NO_FATAL_FAILURE(demoGame(person, computer));
  ASSERT_EQ(screen->SetupGame(person, computer), 1);
  auto* first = dynamic_cast<XPassangersInfoCtrl*>(screen->mPassengersPanel);
  ASSERT_NE(first, nullptr);
  const unsigned firstId = first->mId;

  // A loaded game gets a new one; the old one is gone.
  XGameData *person2, *computer2;
  ASSERT_NO_FATAL_FAILURE(demoGame(person2, computer2));
  ASSERT_EQ(screen->SetupLoadedGame(person2, computer2), 1);
  auto* second = dynamic_cast<XPassangersInfoCtrl*>(screen->mPassengersPanel);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second->mId, firstId);
  EXPECT_EQ(XWin::Find(firstId), nullptr);
}

// ---- The unit card's model ---------------------------------------------------

class CardModel : public enEffect {
 public:
  int apiApplyEffect() override { return 0; }
  int apiRenderEffect() override { return ++rendered; }
  uint32_t apiUpdate(float dt) override {
    advanced += dt;
    return 0;
  }
  int rendered = 0;
  float advanced = 0;
};

// Makes a model for every request without an owner and records every
// request.
class CardFactory : public enEffectsFactory {
 public:
  ~CardFactory() override {
    for (CardModel* m : models) m->Release();
  }
  enEffect* apiAddEffect(EN_EFFECT_TYPE type, enTransform* owner, enEffectParameters* p) override {
    calls.push_back({static_cast<int>(type), owner, p ? p->speed : -1.0f});
    if (owner) return nullptr;
    auto* m = new CardModel;
    m->setType(type);
    m->AddRef();  // the factory's look
    models.push_back(m);
    return m;
  }
  struct Call {
    int type;
    enTransform* owner;
    float speed;
  };
  std::vector<Call> calls;
  std::vector<CardModel*> models;
};

TEST_F(ScreenPanels, TheCardDressesAndTurnsTheModelOfEachPagedType) {
  CardFactory factory;
  ScopedSceneHooks scene(SceneHooks{.effectsFactory = Quarn::hookTo<enEffectsFactory>(&factory)});
  XPtr<XUnitCardCtrl> card(new XUnitCardCtrl(U_TANK, true));
  ASSERT_EQ(factory.models.size(), 1u);
  CardModel* tank = factory.models[0];
  const UNIT* row = XUnit::Get(U_TANK);
  EXPECT_EQ(static_cast<uint32_t>(tank->getType()), row->model_id);
  EXPECT_EQ(card->mModel, tank);
  D3DXVECTOR3 at;
  tank->getWorldPosition(&at);
  EXPECT_EQ(at, D3DXVECTOR3(0, 0, 20));
  for (float s : tank->ShadingGroup.scale) EXPECT_FLOAT_EQ(s, row->aux_factor);
  EXPECT_EQ(tank->ShadingGroup.materialType, XUnitCardCtrl::MODEL_MATERIAL);
  EXPECT_FLOAT_EQ(tank->ShadingGroup.material.Ambient.r, 1.0f);
  EXPECT_FLOAT_EQ(tank->ShadingGroup.material.Diffuse.b, 1.0f);
  EXPECT_FLOAT_EQ(tank->ShadingGroup.material.Emissive.g, 0.0f);
  // The turn: effect 217 on the model with speed 1.
  ASSERT_EQ(factory.calls.size(), 2u);
  EXPECT_EQ(factory.calls[1].type, XUnitCardCtrl::MODEL_TURN_EFFECT);
  EXPECT_EQ(factory.calls[1].owner, tank);
  EXPECT_FLOAT_EQ(factory.calls[1].speed, 1.0f);

  // Paging gives the card the next type's model and lets the old one go.
  card->onNext();
  ASSERT_EQ(factory.models.size(), 2u);
  EXPECT_EQ(tank->mRefCount, 1u);  // only the factory's look is left
  EXPECT_EQ(static_cast<uint32_t>(factory.models[1]->getType()),
            XUnit::Get(static_cast<UNIT_TYPE>(XUnitCardCtrl::PagedType(U_TANK, 1)))->model_id);
  CardModel* next = factory.models[1];
  card->Invalidate();
  card.reset();
  EXPECT_EQ(next->mRefCount, 1u);
}

}  // namespace
