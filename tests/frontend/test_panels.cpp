// The right panel, its country card and unit box: the phase table and the
// end-phase button, the undo and rollback buttons' keys, the unit box's
// values, the money figures' blink, the logo table and the card's alliance
// deduction.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "frontend/frontend.h"
#include "frontend/panels/countryctrl.h"
#include "frontend/panels/logoctrl.h"
#include "frontend/panels/passengers.h"
#include "frontend/panels/rightpanel.h"
#include "frontend/panels/unitcard.h"
#include "frontend/panels/unitctrl.h"
#include "frontend_screen_fixture.h"
#include "gamescreen_fixture.h"
#include "logcapture.h"
#include "rules/board/country.h"
#include "rules/board/unit.h"
#include "ui/controls/button.h"
#include "ui/controls/helpctrl.h"
#include "ui/core/scrdata.h"

namespace {

using namespace Windows;

// A screen that counts the history buttons' calls and answers the end of
// deployment as told.
class ButtonScreen : public gamescreentest::RecordingScreen {
 public:
  int Undo() override { return ++undos; }
  int Rollback() override { return ++rollbacks; }
  int undos = 0, rollbacks = 0;
};

class Panels : public frontendtest::FrontEndScreenTest {
 protected:
  void TearDown() override {
    if (panel) panel->Invalidate();
    panel = nullptr;
    FrontEndScreenTest::TearDown();
  }
  // A screen over the game and a right panel built by the front end with
  // the screen's callbacks.
  XRightPanelCtrl* panelFor(std::unique_ptr<XGameData> game) {
    auto* s = new ButtonScreen;
    screen = s;
    buttons = s;
    screen->pGameData = game.release();
    auto stats = makeFunctor(*screen, &XGameMain::onStats);
    auto menu = makeFunctor(*screen, &XGameMain::onMainMenu);
    auto undo = makeFunctor(*screen, &XGameMain::Undo);
    auto rollback = makeFunctor(*screen, &XGameMain::Rollback);
    panel =
        dynamic_cast<XRightPanelCtrl*>(FrontEnd().CreateRightPanel(stats, menu, undo, rollback));
    EXPECT_NE(panel, nullptr);
    return panel;
  }
  // The button whose top-left corner lies at the offset in the panel.
  XLocalButton* buttonAt(int x, int y) {
    for (const auto& child : panel->mChildren) {
      auto* b = dynamic_cast<XLocalButton*>(child.get());
      if (b && b->mLeft == panel->mLeft + x && b->mTop == panel->mTop + y) return b;
    }
    return nullptr;
  }
  static void click(XLocalButton* b) {
    XPoint p{b->mLeft + 1, b->mTop + 1};
    b->onMouseIn();
    b->onLeftButtonDown(&p);
    b->onLeftButtonUp(&p);
  }

  XRightPanelCtrl* panel = nullptr;
  ButtonScreen* buttons = nullptr;
};

TEST_F(Panels, ThePanelSitsInTheLowerRightCornerAtEveryResolution) {
  panelFor(twoLands());
  EXPECT_EQ(panel->width(), 224);
  EXPECT_EQ(panel->height(), 592);
  for (auto [w, h] : {std::pair{800, 600}, std::pair{1024, 768}, std::pair{1280, 1024}}) {
    XScrData::SetResolution(w, h);
    panel->onResize();
    EXPECT_EQ(panel->mRight, w);
    EXPECT_EQ(panel->mBottom, h);
  }
}

TEST_F(Panels, ThePhaseNamesTheLabelAndDecidesTheEndButton) {
  panelFor(twoLands());
  struct Case {
    GAME_PHASE phase;
    const char* key;  // null: the label is emptied
    bool endEnabled;
  };
  const Case cases[] = {
      {GPH_GUERILLA, "Guerrilla", true},     {GPH_END_TURN, "Waiting", false},
      {GPH_COMBAT, "Combat", true},          {GPH_SHOW_MOVEMENT, "Enemy_turn", false},
      {GPH_DISCLOSE, "Disclose", true},      {GPH_CONTRIBUTION, nullptr, true},
      {GPH_DEPLOYMENT, "Recruitment", true}, {GPH_END_TURN, "Waiting", false},
      {GPH_SHOW_REPLAY, nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.phase));
    FrontEnd().UpdatePhase(panel, c.phase);
    EXPECT_STREQ(panel->PhaseText(), c.key ? XWin::GetString(c.key) : "");
    // A phase without a name leaves the button as the one before left it.
    EXPECT_EQ(FrontEnd().IsEndPhaseEnabled(panel), c.endEnabled);
  }
}

TEST_F(Panels, RewindUndoesAndTheUndoKeyRollsBack) {
  panelFor(twoLands());
  BUTTON_LOCAL_INFO rewind, undo;
  ASSERT_TRUE(XLocalButton::GetInfoForKey("rewind_button", &rewind));
  ASSERT_TRUE(XLocalButton::GetInfoForKey("undo_button", &undo));
  XLocalButton* rewindButton = buttonAt(rewind.x, rewind.y);
  XLocalButton* undoButton = buttonAt(undo.x, undo.y);
  ASSERT_NE(rewindButton, nullptr);
  ASSERT_NE(undoButton, nullptr);
  EXPECT_EQ(rewindButton, panel->UndoButton());
  EXPECT_EQ(undoButton, panel->RollbackButton());

  click(rewindButton);
  EXPECT_EQ(buttons->undos, 1);
  EXPECT_EQ(buttons->rollbacks, 0);
  click(undoButton);
  EXPECT_EQ(buttons->rollbacks, 1);

  // Disabled buttons ignore the mouse, and the keys ask the same state.
  FrontEnd().ShowUndo(panel, false);
  FrontEnd().ShowRollBack(panel, false);
  EXPECT_FALSE(FrontEnd().IsUndoEnabled(panel));
  EXPECT_FALSE(FrontEnd().IsRollBackEnabled(panel));
  click(rewindButton);
  click(undoButton);
  EXPECT_EQ(buttons->undos, 1);
  EXPECT_EQ(buttons->rollbacks, 1);
  // Enabling leaves a hovered button hovered.
  rewindButton->mState = XLocalButton::STATE_DISABLED;
  FrontEnd().ShowUndo(panel, true);
  EXPECT_EQ(rewindButton->mState, XLocalButton::STATE_NORMAL);
  rewindButton->mState = XLocalButton::STATE_HOVER;
  FrontEnd().ShowUndo(panel, true);
  EXPECT_EQ(rewindButton->mState, XLocalButton::STATE_HOVER);
  EXPECT_TRUE(FrontEnd().IsUndoEnabled(panel));
}

TEST_F(Panels, TheEndButtonStaysDisabledOnlyWhenThePhaseEnded) {
  panelFor(twoLands(GPH_END_TURN));
  FrontEnd().UpdatePhase(panel, GPH_COMBAT);
  // A phase the button does not end: disabled, nothing asked.
  FrontEnd().onEndButtonPressed(panel);
  EXPECT_FALSE(FrontEnd().IsEndPhaseEnabled(panel));
  FrontEnd().SetEndButtonState(panel, XLocalButton::STATE_NORMAL);
  EXPECT_TRUE(FrontEnd().IsEndPhaseEnabled(panel));
  FrontEnd().SetEndButtonState(panel, 3);
  EXPECT_FALSE(FrontEnd().IsEndPhaseEnabled(panel));
}

TEST_F(Panels, TheUnitBoxShowsAUnitAndLeavesTheTreeWithout) {
  panelFor(twoLands(GPH_COMBAT, HUMANS));
  XUnit unit(XUnit::Get(U_TANK), screen->pGameData, false);
  unit.hp = 7;
  FrontEnd().ShowUnitInfo(panel, &unit);
  XUnitCtrl* box = panel->UnitInfo();
  ASSERT_EQ(box->mParent.get(), panel);
  const UNIT* tank = XUnit::Get(U_TANK);
  EXPECT_STREQ(box->mInfo->Value(0), "7");
  EXPECT_STREQ(box->mInfo->Value(1), std::to_string(unit.GetMP(0) / 10).c_str());
  EXPECT_STREQ(box->mInfo->Value(2), std::to_string(tank->wd).c_str());
  EXPECT_STREQ(box->mInfo->Value(4), std::to_string(tank->price).c_str());
  EXPECT_EQ(box->mLeft, panel->mLeft + 12);  // "unit_info_data"
  EXPECT_EQ(box->mTop, panel->mTop + 330);
  // No unit and no plane selected: the box is out of the tree, and asking
  // whether a plane is selected is no error.
  {
    LogCapture log;
    FrontEnd().ShowUnitInfo(panel, nullptr);
    box->Setup(nullptr);
    EXPECT_FALSE(log.Has("IsAviationSelected"));
  }
  EXPECT_EQ(box->mParent.get(), nullptr);

  // Movement in whole hexes; type 26 keeps price and name.
  auto* info = new XUnitInfoCtrl;
  info->SetupInfo(1, 25, 3, 4, U_TANK);
  EXPECT_STREQ(info->Value(1), "2");
  info->SetupInfo(0, 0, 0, 0, static_cast<UNIT_TYPE>(EMPTY_UNIT_TYPE));
  EXPECT_STREQ(info->Value(4), std::to_string(tank->price).c_str());
  EXPECT_EQ(info->mPicture, nullptr);
  info->Invalidate();
}

// A destroyed unit (its hit points at or below zero, a plane's or a city's
// below zero) shows no hit points left, never a negative number.
TEST_F(Panels, ADestroyedUnitShowsNoHitPointsLeft) {
  panelFor(twoLands(GPH_COMBAT, HUMANS));
  struct Case {
    UNIT_TYPE type;
    int hp;
    const char* shown;
  };
  for (const Case& c : {Case{U_TANK, 3, "3"}, Case{U_TANK, 0, "0"}, Case{U_TANK, -1, "0"},
                        Case{U_HBOT, -4, "0"}, Case{U_FIGHTER, 0, "0"}, Case{U_FIGHTER, -1, "0"}}) {
    XUnit unit(XUnit::Get(c.type), screen->pGameData, false);
    unit.hp = c.hp;
    FrontEnd().ShowUnitInfo(panel, &unit);
    EXPECT_STREQ(panel->UnitInfo()->mInfo->Value(0), c.shown) << c.type << " " << c.hp;
  }
  FrontEnd().ShowUnitInfo(panel, nullptr);
}

TEST(LogoCtrl, ImagesByLogoAndColour) {
  struct Case {
    int logo;
    COLOR colour;
    int image;  // index among 8050 ... 8059, "disabled_logo.tga"; -1 none
  };
  const Case cases[] = {
      {1, GREEN, 1},  {1, RED, 0},  {2, GREEN, 3},  {2, RED, 2},  {3, GREEN, 5},   {3, RED, 4},
      {4, GREEN, 7},  {4, RED, 6},  {5, GREEN, 8},  {5, RED, 8},  {6, GREEN, 9},   {6, RED, 9},
      {7, GREEN, 10}, {7, RED, 10}, {0, GREEN, -1}, {8, RED, -1}, {-1, GREEN, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(XLogoCtrl::ImageFor(static_cast<LOGOS>(c.logo), c.colour), c.image)
        << c.logo << " " << c.colour;
}

TEST_F(Panels, MoneyFiguresPulseBetweenTheirEndsAtTheGameSpeed) {
  auto* money = new XMoneyCtrl;
  XMoneyCtrl& figure = *money;
  figure.SetBlinkingMode(true);
  EXPECT_EQ(figure.mRate, 15662592.0f);
  EXPECT_EQ(figure.mColour, 0xFF880000u);
  // 0.1 s steps: 1566259 a step, the low 16 bits cleared.
  figure.ChangeColor(0.1f);
  EXPECT_EQ(figure.mColour, (0xFF880000u + 1566259u) & 0xFFFF0000u);
  // Steps until an end is reached; between the ends green and blue are 0.
  auto stepsToEnd = [&figure](float step) {
    const int32_t rising = figure.mRising;
    int steps = 0;
    while (figure.mRising == rising && steps < 100) {
      figure.ChangeColor(step);
      ++steps;
      if (figure.mRising == rising) {
        EXPECT_EQ(figure.mColour & 0xFFFFu, 0u);
      }
    }
    return steps;
  };
  EXPECT_EQ(stepsToEnd(0.1f), 5);  // about 0.5 s from low to high
  EXPECT_EQ(figure.mColour, 0xFFFF7F00u);
  EXPECT_EQ(stepsToEnd(0.1f), 5);
  EXPECT_EQ(figure.mColour, 0xFF880000u);
  // At double game speed (a 0.2 s step) the sweep takes half the frames.
  EXPECT_EQ(stepsToEnd(0.2f), 3);
  EXPECT_EQ(figure.mColour, 0xFFFF7F00u);
  EXPECT_EQ(stepsToEnd(0.2f), 3);
  EXPECT_EQ(figure.mColour, 0xFF880000u);
  figure.SetBlinkingMode(false);
  EXPECT_EQ(figure.mColour, figure.mBaseColour);

  figure.Set(-1);
  EXPECT_FALSE(figure.mVisible);
  figure.Set(0);
  EXPECT_TRUE(figure.mVisible);
  money->Invalidate();
}

TEST_F(Panels, CountryCardFiguresLogosAndPhases) {
  panelFor(twoLands(GPH_DEPLOYMENT, HUMANS));
  XGameData& gd = *screen->pGameData;
  const COLOR me = gd.player->color;
  XCountryCtrl* card = panel->CountryCard();
  XCountry* arcadia = gd.GetCountry(1u);
  ASSERT_NE(arcadia, nullptr);

  // No country: an empty card.
  FrontEnd().SetupCountryCard(panel, 0);
  for (XMoneyCtrl* f : card->mFigures) EXPECT_FALSE(f->mVisible);
  EXPECT_EQ(card->mAllianceLogo->CurrentImage(), -1);

  // A disclosed ally of the player whose disclosure money is spent: the
  // indemnity sign and the contribution as figure 2; rest without revenue.
  arcadia->colSecretAlly = me;
  arcadia->bDisclosed = 1;
  arcadia->am.amDisclosure = 0;
  arcadia->am.amContribution = 40;
  arcadia->am.amTotalRevenue = 90;
  arcadia->am.amRevenueDoze = 0;
  arcadia->nBank = 15;
  FrontEnd().SetupCountryCard(panel, 1);
  EXPECT_TRUE(card->mIndemnityShown);
  EXPECT_EQ(card->mAllianceLogo->CurrentImage(), XLogoCtrl::ImageFor(LOGO_DISCLOSED, me));
  EXPECT_EQ(card->mFigures[0]->mValue, 15);
  EXPECT_EQ(card->mFigures[1]->mValue, 40);
  EXPECT_EQ(card->mFigures[3]->mValue, 0);
  EXPECT_FALSE(card->mFigures[4]->mVisible);  // no division by a revenue of 0
  arcadia->am.amRevenueDoze = 30;
  FrontEnd().SetupCountryCard(panel, 1);
  EXPECT_EQ(card->mFigures[4]->mValue, 3);

  // Out of the game: logo 7 on both, no figures.
  arcadia->bDisabled = 1;
  FrontEnd().SetupCountryCard(panel, 1);
  EXPECT_EQ(card->mAllianceLogo->CurrentImage(), 10);
  EXPECT_EQ(card->mTerritoryLogo->CurrentImage(), 10);
  for (XMoneyCtrl* f : card->mFigures) EXPECT_FALSE(f->mVisible);
  arcadia->bDisabled = 0;

  // The phase's figure blinks; combat is refused and changes nothing.
  FrontEnd().SetCountryCardPhase(panel, GPH_DEPLOYMENT);
  EXPECT_TRUE(card->mFigures[0]->mBlinking);
  {
    LogCapture log;
    FrontEnd().SetCountryCardPhase(panel, GPH_COMBAT);
    EXPECT_TRUE(card->mFigures[0]->mBlinking);
    EXPECT_TRUE(log.Has("0"));
  }
  FrontEnd().SetCountryCardPhase(panel, GPH_GUERILLA);
  EXPECT_TRUE(card->mFigures[2]->mBlinking);
  FrontEnd().SetCountryCardPhase(panel, GPH_NONE);
  for (XMoneyCtrl* f : card->mFigures) EXPECT_FALSE(f->mBlinking);
}

// Countries of one economy type: when every undisclosed, unattacked
// country that is no ally of the player is the enemy's secret ally, each
// shows as one; otherwise each may be one.
TEST_F(Panels, TheAllianceLogoDeducesTheEnemysSecretAllies) {
  const char* kThree =
      "size 9 4\n"
      "country A 1 \"Arcadia\" econ 0 capital 1 1\n"
      "country B 2 \"Borduria\" econ 0 capital 4 2\n"
      "country C 3 \"Carpania\" econ 0 capital 7 1\n"
      "terrain\n222222222\n222222222\n222222222\n222222222\n"
      "owners\nAAABBBCCC\nAAABBBCCC\nAAABBBCCC\nAAABBBCCC\n";
  panelFor(twoLands(GPH_COMBAT, HUMANS, GT_SCENARIO, kThree));
  XGameData& gd = *screen->pGameData;
  const COLOR me = gd.player->color;
  const COLOR enemy = me == RED ? GREEN : RED;
  XCountryCtrl* card = panel->CountryCard();
  for (unsigned id : {1u, 2u, 3u}) {
    XCountry* c = gd.GetCountry(id);
    ASSERT_NE(c, nullptr);
    c->econ = ECON_LOW;
    c->colSecretAlly = enemy;
    c->bDisclosed = 0;
    c->colAttackedBy = COLOR_NONE;
  }
  for (unsigned id : {1u, 2u, 3u}) {
    FrontEnd().SetupCountryCard(panel, id);
    EXPECT_EQ(card->mAllianceLogo->CurrentImage(), XLogoCtrl::ImageFor(LOGO_SECRET_ALLY, enemy))
        << id;
  }
  // One of them neutral: the other two may be allies, the neutral too.
  gd.GetCountry(3u)->colSecretAlly = COLOR_NONE;
  gd.GetCountry(3u)->am.amDisclosure = 25;
  for (unsigned id : {1u, 2u, 3u}) {
    FrontEnd().SetupCountryCard(panel, id);
    EXPECT_EQ(card->mAllianceLogo->CurrentImage(), XLogoCtrl::ImageFor(LOGO_POSSIBLE_ALLY, enemy))
        << id;
  }
  // A possible enemy ally shows its disclosure money.
  EXPECT_EQ(card->mFigures[1]->mValue, 25);
  // Attacked by the enemy: not a candidate, just unknown.
  gd.GetCountry(3u)->colAttackedBy = enemy;
  FrontEnd().SetupCountryCard(panel, 3);
  EXPECT_EQ(card->mAllianceLogo->CurrentImage(), XLogoCtrl::ImageFor(LOGO_UNKNOWN, enemy));
  EXPECT_FALSE(card->mFigures[1]->mVisible);
}

}  // namespace

namespace {

using namespace Windows;

TEST(UnitCard, PagingStaysWithinTheTwentySixTypes) {
  struct Case {
    int type, step, next;
  };
  const Case cases[] = {
      {0, 1, 1},
      {25, 1, 0},
      {0, -1, 25},
      {12, -1, 11},
      // From the rows past the paged types (empty row, repairer, city).
      {26, 1, 0},
      {27, 1, 0},
      {28, 1, 0},
      {26, -1, 25},
      {28, -1, 25},
  };
  for (const Case& c : cases)
    EXPECT_EQ(XUnitCardCtrl::PagedType(c.type, c.step), c.next) << c.type << " " << c.step;
  // Every type reached by paging has a record.
  for (int t = 0; t < XUnitCardCtrl::PAGED_TYPES; ++t)
    EXPECT_NE(XUnit::Get(static_cast<UNIT_TYPE>(XUnitCardCtrl::PagedType(t, 1))), nullptr);
}

TEST_F(Panels, TheUnitCardPagesByArrowsAndShowsTheTypesMiniCard) {
  auto* card = new XUnitCardCtrl(static_cast<UNIT_TYPE>(27), true);
  XScrData::SetResolution(800, 600);
  card->onResize();
  EXPECT_EQ(card->mLeft, 200);
  EXPECT_EQ(card->mTop, 150);
  card->onNext();
  EXPECT_EQ(card->mType, 0);
  ASSERT_NE(card->mMiniCard, nullptr);
  EXPECT_EQ(card->mMiniCard->mParent.get(), card);
  EXPECT_EQ(card->mMiniCard->mLeft, card->mLeft + 165);
  card->onPrev();
  EXPECT_EQ(card->mType, 25);
  // The description of ud_25 is laid out into the box.
  EXPECT_GT(card->mDescription->Count(), 0);
  // Every type the card pages through has its description in the demo texts.
  LogCapture log;
  for (int type = 0; type < XUnitCardCtrl::PAGED_TYPES; ++type) {
    card->onNext();
    ASSERT_EQ(card->mType, type);
    const std::string key = "ud_" + std::string(type < 10 ? "0" : "") + std::to_string(type);
    const char* text = XWin::TestString(key.c_str());
    EXPECT_TRUE(text && *text && key != text) << key;
  }
  EXPECT_FALSE(log.Has("key not found"));
  card->Invalidate();
}

}  // namespace

namespace {

using namespace Windows;

TEST(PassengersPanel, PlacementAvoidsTheRightPanelColumnAndTheUnitBox) {
  struct Case {
    int mouseX, mouseY;
    XPoint at;
  };
  // 800 x 600, a 224-wide right panel whose unit box starts 12 in; a
  // 245 x 105 pop-up.
  const Case cases[] = {
      {400, 300, {115, 155}},  // above and to the left of the cursor
      {20, 20, {60, 60}},      // no room: below and to the right
      {700, 100, {291, 140}},  // would reach into the column: moved left of it
      {300, 580, {15, 435}},   // near the bottom, left of the column: kept
      {640, 560, {303, 415}},  // low on the right: left of the unit box
  };
  for (const Case& c : cases) {
    const XPoint at = PlacePopup({c.mouseX, c.mouseY, 245, 105, 800, 600, 224, 12});
    EXPECT_EQ(at.x, c.at.x) << c.mouseX << "," << c.mouseY;
    EXPECT_EQ(at.y, c.at.y) << c.mouseX << "," << c.mouseY;
  }
}

TEST_F(Panels, ATransportShowsItselfItsCargoAndEmptyCells) {
  panelFor(twoLands(GPH_COMBAT, HUMANS));
  XGameData& gd = *screen->pGameData;
  auto* transport = new XUnit(XUnit::Get(U_LTRANSP), &gd, false);
  auto* slow = new XUnit(XUnit::Get(U_LBOT), &gd, false);
  auto* fast = new XUnit(XUnit::Get(U_LBOT), &gd, false);
  transport->color = slow->color = fast->color = gd.player->color;
  gd.all_units->Add(transport);
  gd.all_units->Add(slow);
  gd.all_units->Add(fast);
  transport->passengers[0] = slow->id;
  transport->passengers[1] = fast->id;
  ASSERT_EQ(transport->GetLoadedUnitCount(), 2);
  slow->mp = 9;
  fast->mp = 10;
  std::vector<int> unloaded;
  struct Owner {
    std::vector<int>* out;
    int Unload(int id) {
      out->push_back(id);
      return 1;
    }
  } owner{&unloaded};
  auto unload = makeFunctor(owner, &Owner::Unload);
  auto* p = dynamic_cast<XPassangersInfoCtrl*>(FrontEnd().CreatePassengersPanel(&gd, unload));
  ASSERT_NE(p, nullptr);
  const int slots = XUnit::Get(U_LTRANSP)->slots;
  ASSERT_TRUE(p->Show(transport));
  EXPECT_EQ(p->mCells, std::clamp(slots + 1, 3, 5));
  EXPECT_EQ(p->mFilled, 3);
  std::vector<XSelectDesantButton*> b(p->mButtons.begin(), p->mButtons.end());
  ASSERT_EQ(static_cast<int>(b.size()), p->mCells);
  EXPECT_FALSE(b[0]->mEmpty);
  EXPECT_EQ(b[1]->Marker(), 0);   // 9 movement points left: not ready
  EXPECT_EQ(b[2]->Marker(), -1);  // 10: ready
  for (size_t i = 3; i < b.size(); ++i) EXPECT_TRUE(b[i]->mEmpty) << i;
  EXPECT_EQ(p->IdOfCode(0), static_cast<int>(transport->id));
  EXPECT_EQ(p->IdOfCode(2), static_cast<int>(fast->id));
  // An empty cell only closes; a passenger is handed to the game screen.
  if (b.size() > 3) {
    p->OnSelectItem(3 | XSelectDesantButton::EMPTY_BIT);
    EXPECT_TRUE(unloaded.empty());
  }
  p->Show(transport);
  p->OnSelectItem(1);
  EXPECT_EQ(unloaded, std::vector<int>{static_cast<int>(slow->id)});
  // An enemy's passenger closes the panel without a call.
  p->Show(transport);
  fast->color = gd.player->color == RED ? GREEN : RED;
  p->OnSelectItem(2);
  EXPECT_EQ(unloaded.size(), 1u);
  p->Invalidate();
}

// A capital's air base: its planes, each in a cell. Capitals are one hex;
// a game saved before they were (a capital of two hexes) still shows its
// planes, and the panel's check reports that capital in the log.
TEST_F(Panels, ACapitalShowsItsPlanesAndOnlyAnOlderOneIsReported) {
  for (const int hexes : {1, 2}) {
    SCOPED_TRACE(hexes);
    panelFor(twoLands(GPH_COMBAT, HUMANS));
    XGameData& gd = *screen->pGameData;
    XCountry* arcadia = gd.GetCountry(1u);
    ASSERT_EQ(arcadia->capital.capital_size, 1) << "the maps' capitals are one hex";
    arcadia->colCapitalColor = gd.player->color;
    if (hexes == 2) {
      arcadia->capital.capital_size = 2;
      arcadia->capital.capital_position[1] = XPOS(2, 4);
    }
    Tools::PlacePlane(gd, gamescreentest::kArcadiaCity, 0);
    Tools::PlacePlane(gd, gamescreentest::kArcadiaCity, 2, 1);
    auto none = makeFunctor(*screen, &XGameMain::UnloadUnit);
    auto* p = dynamic_cast<XPassangersInfoCtrl*>(FrontEnd().CreatePassengersPanel(&gd, none));
    ASSERT_NE(p, nullptr);
    LogCapture log;
    ASSERT_EQ(p->Show(1u), 1);
    EXPECT_EQ(p->mFilled, 2);
    std::vector<XSelectDesantButton*> b(p->mButtons.begin(), p->mButtons.end());
    ASSERT_EQ(b.size(), 3u);
    EXPECT_EQ(b[0]->Marker(), -1);  // ready
    EXPECT_EQ(b[1]->Marker(), 1);   // has bombed
    EXPECT_TRUE(b[2]->mEmpty);
    EXPECT_EQ(log.Has("country->capital.capital_size == 1"), hexes == 2);
    EXPECT_EQ(log.Has("ERROR"), hexes == 2);
    p->Invalidate();
    panel->Invalidate();
    panel = nullptr;
    screen->Invalidate();
    screen = nullptr;
  }
}

}  // namespace
