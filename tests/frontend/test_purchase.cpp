// The unit purchase panel on the game screen: its rows by race, their order,
// money and set-up places deciding which rows can be bought, the choice of a
// type, and the layout of the rows on screens of several heights.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "frontend/frontend.h"
#include "frontend/panels/selectunitctrl.h"
#include "frontend_screen_fixture.h"
#include "gamescreen/textformat.h"
#include "gamescreen_fixture.h"
#include "logcapture.h"
#include "ui/core/scrdata.h"

namespace {

using namespace Windows;

class PurchasePanel : public frontendtest::FrontEndScreenTest {
 protected:
  // A screen over the game with the panel the front end builds for it.
  XSelectNewUnitCtrl* panelFor(std::unique_ptr<XGameData> game) {
    newScreen();
    screen->pGameData = game.release();
    screen->mPurchase = FrontEnd().CreatePurchaseCtrl(screen->pGameData);
    auto* panel = dynamic_cast<XSelectNewUnitCtrl*>(screen->mPurchase);
    EXPECT_NE(panel, nullptr);
    return panel;
  }
  // Arcadia disclosed and held by the player in total control.
  static void holdArcadia(XGameData& gd) {
    XCountry* arcadia = gd.GetCountry(1u);
    ASSERT_NE(arcadia, nullptr);
    arcadia->bDisclosed = 1;
    arcadia->colCapitalColor = gd.player->color;
  }
  static std::vector<UNIT_TYPE> rowTypes(const XSelectNewUnitCtrl& panel) {
    std::vector<UNIT_TYPE> types;
    for (const auto& item : panel.mList->mItems)
      types.push_back(static_cast<XUnitInfoCtrlItem*>(item.get())->mType);
    return types;
  }
};

// The human race's order as the panel lists it: movement kinds 0 and 1,
// amphibians, ships, planes; by price inside a group, ties in type order.
const std::vector<UNIT_TYPE> kHumanRows = {
    U_LBOT,     U_TANK,      U_MORTAR,  U_LTRANSP, U_HBOT,    U_ARTILLERY, U_GTOWER,
    U_AMPHIBIA, U_DESTROYER, U_NTRANSP, U_BSHIP,   U_CARRIER, U_FIGHTER};

TEST_F(PurchasePanel, RowsOfTheRaceByMovementKindAndPrice) {
  struct Case {
    RACE race = HUMANS;
    bool god = false;
  };
  for (const Case c :
       {Case{.race = HUMANS}, Case{.race = ALIENS}, Case{.race = HUMANS, .god = true}}) {
    SCOPED_TRACE(testing::Message() << "race " << c.race << " god " << c.god);
    auto game = Tools::GameBuilder()
                    .TextMap(gamescreentest::kTwoLands)
                    .Side(c.race)
                    .GodMode(c.god)
                    .Build(nullptr);
    ASSERT_TRUE(game);
    XUnitInfoCtrlItem::ut_selected = U_CARRIER_A;  // a previous panel's choice
    XSelectNewUnitCtrl* panel = panelFor(std::move(game));
    const std::vector<UNIT_TYPE> rows = rowTypes(*panel);
    EXPECT_EQ(panel->nUnitsTotalCount, static_cast<int>(rows.size()));
    if (c.god) {
      // Both races; every group still ordered by price.
      ASSERT_EQ(rows.size(), 26u);
      EXPECT_EQ(rows.front(), U_LBOT);
      for (size_t i = 1; i < rows.size(); ++i) {
        const UNIT* a = XUnit::Get(rows[i - 1]);
        const UNIT* b = XUnit::Get(rows[i]);
        const bool sameGroup =
            (a->ability <= UA_HEAVY && b->ability <= UA_HEAVY) || a->ability == b->ability;
        if (sameGroup) {
          EXPECT_LE(a->price, b->price) << i;
        } else {
          EXPECT_LT(a->ability, b->ability) << i;
        }
      }
    } else {
      std::vector<UNIT_TYPE> expected = kHumanRows;
      if (c.race == ALIENS)
        for (UNIT_TYPE& t : expected) t = static_cast<UNIT_TYPE>(t + U_LBOT_A);
      EXPECT_EQ(rows, expected);
    }
    // The first row is selected; only listed types have rows.
    EXPECT_EQ(XUnitInfoCtrlItem::ut_selected, rows.front());
    EXPECT_EQ(FrontEnd().PurchaseUnit(panel), XUnit::Get(rows.front()));
    int withRow = 0;
    for (XUnitInfoCtrlItem* item : panel->items) withRow += item ? 1 : 0;
    EXPECT_EQ(withRow, static_cast<int>(rows.size()));
    screen->Invalidate();
    screen = nullptr;
  }
}

TEST_F(PurchasePanel, RowValuesShowMovementInWholeHexes) {
  XSelectNewUnitCtrl* panel = panelFor(twoLands(GPH_DEPLOYMENT, HUMANS));
  struct Case {
    UNIT_TYPE type;
    int movement;
  };
  for (const Case c : {Case{U_FIGHTER, 12}, Case{U_NTRANSP, 6}, Case{U_GTOWER, 0}}) {
    XUnitInfoCtrlItem* row = panel->Row(c.type);
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(row->mValues[1]->text(), std::to_string(c.movement).c_str()) << c.type;
    EXPECT_STREQ(row->mValues[4]->text(), std::to_string(XUnit::Get(c.type)->price).c_str())
        << c.type;
  }
}

// kTwoLands with Arcadia on terrain that no ship can enter.
const char* kInlandArcadia =
    "size 8 8\n"
    "country A 1 \"Arcadia\" econ 0 capital 2 2\n"
    "country B 2 \"Borduria\" econ 1 capital 6 2\n"
    "terrain\n33332222\n33332222\n33332222\n33332222\n33332222\n33332222\n33332222\n33332222\n"
    "owners\nAAAABBBB\nAAAABBBB\nAAAABBBB\nAAAABBBB\nAAAABBBB\nAAAABBBB\nAAAABBBB\nAAAABBBB\n";

TEST_F(PurchasePanel, RowEnabledAtItsPriceDisabledOneBelow) {
  auto game = twoLands(GPH_DEPLOYMENT, HUMANS, GT_SCENARIO, kInlandArcadia);
  XSelectNewUnitCtrl* panel = panelFor(std::move(game));
  XGameData* gd = screen->pGameData;
  XCountry* arcadia = gd->GetCountry(1u);
  ASSERT_NE(arcadia, nullptr);
  holdArcadia(*gd);
  for (UNIT_TYPE type : {U_LBOT, U_TANK, U_HBOT}) {
    const int price = XUnit::Get(type)->price;
    for (int money : {price, price - 1}) {
      SCOPED_TRACE(testing::Message() << "type " << type << " money " << money);
      arcadia->nBank = money;
      FrontEnd().SelectCountry(panel, gd->game_phase, 1u);
      FrontEnd().UpdateInfo(panel, gd->game_phase, 1u);
      EXPECT_EQ(panel->mMoney, money);
      EXPECT_EQ(panel->isCanPurchase(type), money >= price ? 1 : 0);
      EXPECT_EQ(panel->Row(type)->mDisabled, money >= price ? 0 : 1);
    }
  }
  // Enough money, but no hex a ship can be set up on: disabled.
  arcadia->nBank = 100;
  FrontEnd().UpdateInfo(panel, gd->game_phase, 1u);
  EXPECT_EQ(panel->Row(U_LBOT)->mDisabled, 0);
  EXPECT_EQ(screen->onChangeUnit(XUnit::Get(U_DESTROYER), false), 0);
  EXPECT_EQ(panel->Row(U_DESTROYER)->mDisabled, 1);
  EXPECT_EQ(FrontEnd().PurchaseCountry(panel), 1u);

  // In combat the money is kept; an unknown country changes nothing.
  gd->game_phase = GPH_COMBAT;
  arcadia->nBank = 0;
  FrontEnd().UpdateInfo(panel, gd->game_phase, 1u);
  EXPECT_EQ(panel->mMoney, 100);
  gd->game_phase = GPH_DEPLOYMENT;
  FrontEnd().UpdateInfo(panel, gd->game_phase, 77u);
  EXPECT_EQ(panel->mMoney, 100);
  EXPECT_EQ(panel->Row(U_LBOT)->mDisabled, 1);  // from the combat refresh: no hex without money
}

TEST_F(PurchasePanel, GuerrillaMoneyInTheGuerrillaPhase) {
  auto game = twoLands(GPH_GUERILLA, HUMANS);
  XCountry* arcadia = game->GetCountry(1u);
  arcadia->am.amGuerilla = 3;
  arcadia->nBank = 50;
  XSelectNewUnitCtrl* panel = panelFor(std::move(game));
  FrontEnd().UpdateInfo(panel, GPH_GUERILLA, 1u);
  EXPECT_EQ(panel->mMoney, 3);
  EXPECT_EQ(panel->isCanPurchase(U_TANK), 1);
  EXPECT_EQ(panel->isCanPurchase(U_HBOT), 0);
}

TEST_F(PurchasePanel, ClicksChooseTypesOfEnabledRowsOnly) {
  XSelectNewUnitCtrl* panel = panelFor(twoLands(GPH_DEPLOYMENT, HUMANS));
  XGameData* gd = screen->pGameData;
  gd->GetCountry(1u)->nBank = 2;
  holdArcadia(*gd);
  FrontEnd().SelectCountry(panel, gd->game_phase, 1u);
  FrontEnd().UpdateInfo(panel, gd->game_phase, 1u);
  XUnitInfoCtrlItem* tank = panel->Row(U_TANK);
  XUnitInfoCtrlItem* hbot = panel->Row(U_HBOT);
  ASSERT_EQ(tank->mDisabled, 0);
  ASSERT_EQ(hbot->mDisabled, 1);

  XPoint p{};
  tank->onLeftButtonDown(&p);
  EXPECT_EQ(XUnitInfoCtrlItem::ut_selected, U_TANK);
  EXPECT_EQ(FrontEnd().PurchaseUnit(panel), XUnit::Get(U_TANK));
  EXPECT_EQ(tank->mRowState, XUnitInfoCtrlItem::PRESSED);
  EXPECT_EQ(tank->onLeftButtonUp(&p), 1);
  EXPECT_EQ(tank->mRowState, XUnitInfoCtrlItem::PLAIN);

  hbot->onLeftButtonDown(&p);  // disabled: nothing
  EXPECT_EQ(XUnitInfoCtrlItem::ut_selected, U_TANK);
  EXPECT_EQ(hbot->mRowState, XUnitInfoCtrlItem::PLAIN);

  // The hexes the chosen type may take in the chosen country.
  EXPECT_GT(panel->SelectUnit(U_LBOT), 0);
  EXPECT_EQ(XUnitInfoCtrlItem::ut_selected, U_LBOT);
  // A type without a row keeps the selection and is reported.
  LogCapture log;
  EXPECT_EQ(panel->SelectUnit(U_LBOT_A), 0);
  EXPECT_TRUE(log.Has("items[ut]"));
  EXPECT_EQ(XUnitInfoCtrlItem::ut_selected, U_LBOT);
  EXPECT_EQ(panel->SelectedUnit(), XUnit::Get(U_LBOT));

  // Hover and leave.
  hbot->onMouseIn();
  EXPECT_EQ(hbot->mRowState, XUnitInfoCtrlItem::HOVER);
  hbot->onMouseOut();
  EXPECT_EQ(hbot->mRowState, XUnitInfoCtrlItem::PLAIN);
}

TEST_F(PurchasePanel, APlaneIsBoughtAtTheCapitalInsteadOfOfferingHexes) {
  // The questions a purchase asks are answered with Return.
  mEngine->onPass = [this] {
    if (front()) press(KEY_RETURN);
  };
  XSelectNewUnitCtrl* panel = panelFor(twoLands(GPH_DEPLOYMENT, HUMANS));
  holdArcadia(*screen->pGameData);
  screen->pGameData->GetCountry(1u)->nBank = 10;
  LogCapture log;
  // No country chosen yet: reported, nothing offered.
  EXPECT_EQ(panel->SelectUnit(U_FIGHTER), 0);
  EXPECT_TRUE(log.Has("cid"));
  // Counting without highlighting treats a plane as any type.
  FrontEnd().SelectCountry(panel, GPH_DEPLOYMENT, 1u);
  EXPECT_GT(screen->onChangeUnit(XUnit::Get(U_FIGHTER), false), 0);
  // Choosing it places it at the capital; the questions take their default
  // answers.
  dialogsOff({"ShowPhase", "YourAction", "EnemyAction", "ShowSpentNonthing", "PurchasePlane"});
  EXPECT_EQ(screen->onChangeUnit(XUnit::Get(U_FIGHTER), true), 0);
}

// In the disclose phase the panel's type costs more than the money the
// revealed ally has left: the refused end, which asks to click a lit hex,
// offers the cheapest type the money buys, and its hexes are lit.
TEST_F(PurchasePanel, TheRefusedEndOfTheDisclosePhaseOffersATypeTheMoneyBuys) {
  std::vector<std::string> texts;
  mEngine->onPass = [&] {
    if (!front()) return;
    texts.push_back(gamescreentest::dialogText(front()));
    press(KEY_RETURN);
  };
  XSelectNewUnitCtrl* panel = panelFor(twoLands(GPH_DISCLOSE, HUMANS));
  XGameData* gd = screen->pGameData;
  XCountry* arcadia = gd->GetCountry(1u);
  arcadia->colSecretAlly = gd->player->color;
  arcadia->bDisclosed = arcadia->bDisclosedThisTurn = 1;
  arcadia->am.amDisclosure = 6;
  gd->disclosed_this_turn = 1;
  screen->SelectCountry(1u);
  ASSERT_EQ(panel->Country(), 1u);
  EXPECT_GT(panel->SelectUnit(U_HBOT), 0);
  // The money spent but two coins.
  arcadia->am.amDisclosure = 2;

  EXPECT_EQ(screen->onEndDisclose(), 0);
  EXPECT_EQ(texts, std::vector<std::string>{FormatText("warning_063", "s", "Arcadia")});
  EXPECT_EQ(panel->Country(), 1u);
  EXPECT_EQ(panel->SelectedUnit(), XUnit::Get(U_LBOT));
  EXPECT_EQ(panel->Row(U_LBOT)->mDisabled, 0);
  EXPECT_EQ(panel->Row(U_HBOT)->mDisabled, 1);
  EXPECT_FALSE(screen->mMarkedHexes.empty());
  EXPECT_EQ(static_cast<int>(screen->mMarkedHexes.size()),
            screen->GetAvailSetup(arcadia, U_LBOT, 0, false));
}

TEST_F(PurchasePanel, WholeRowsFillTheScreenHeight) {
  struct Case {
    int height;
    int rowHeight;
    size_t shown;
  };
  // 768 / (768 / 108) = 109: seven rows; below one row's height the rows keep
  // theirs and the list scrolls.
  for (const Case c :
       {Case{768, 109, 7}, Case{600, 120, 5}, Case{1024, 113, 9}, Case{100, 108, 0}}) {
    SCOPED_TRACE(c.height);
    XScrData::SetResolution(1024, c.height);
    XSelectNewUnitCtrl* panel = panelFor(twoLands(GPH_DEPLOYMENT, HUMANS));
    EXPECT_EQ(panel->mLeft, 0);
    EXPECT_EQ(panel->mTop, 0);
    EXPECT_EQ(panel->width(), XSelectNewUnitCtrl::WIDTH);
    EXPECT_EQ(panel->height(), c.height);
    EXPECT_EQ(panel->mRowHeight, XUnitInfoCtrlItem::HEIGHT);
    for (XUnitInfoCtrlItem* item : panel->items) {
      if (item) {
        EXPECT_EQ(item->height(), c.rowHeight);
      }
    }
    EXPECT_EQ(panel->mList->mVisible.size(), c.shown);
    EXPECT_EQ(panel->mList->height(), c.height);
    screen->Invalidate();
    screen = nullptr;
  }
}

TEST_F(PurchasePanel, NoGameBuildsNoRowsAndLaysOut) {
  LogCapture log;
  auto* panel = new XSelectNewUnitCtrl;  // no game screen
  EXPECT_EQ(panel->nUnitsTotalCount, 0);
  EXPECT_EQ(panel->mRowHeight, 0);
  EXPECT_EQ(panel->onResize(), 0);
  EXPECT_EQ(panel->SelectCountry(GPH_DEPLOYMENT, 1u), 0);
  EXPECT_TRUE(log.Has("selected_unit"));
  XPoint p{};
  EXPECT_EQ(panel->onLeftButtonDown(&p), 0);  // consumed
  panel->Invalidate();
}

TEST_F(PurchasePanel, InstalledOverTheScreensRecord) {
  // Another seam of the record is kept; the front end answers its own part.
  XOnlineSeam online;
  ScopedGameScreenHooks hooks({.online = Quarn::hookTo<XOnlineSeam>(&online)});
  const GameScreenHooks previous = installFrontEnd();
  EXPECT_FALSE(previous.frontEnd);
  EXPECT_EQ(&OnlineSeam(), &online);
  EXPECT_NE(dynamic_cast<XFrontEnd*>(&FrontEnd()), nullptr);
  // A control of another kind gets the inert answers.
  auto* plain = new XWin;
  EXPECT_EQ(FrontEnd().PurchaseCountry(plain), 0u);
  EXPECT_EQ(FrontEnd().PurchaseUnit(plain), nullptr);
  plain->Invalidate();
}

}  // namespace
