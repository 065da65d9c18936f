// The demo deathmatch's first disclose phase played by the person: both
// secret allies the turn asks for are revealed, every refusal says what the
// next click does, the chosen ally, its lit hexes and the words agree, and
// the game acts the same with its help line off.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "ai/turn/xgamemaker.h"
#include "gamescreen/textformat.h"
#include "gamescreen_fixture.h"
#include "platform/settings/profile.h"
#include "rules/board/country.h"
#include "rules/board/unit.h"
#include "rules/game/scenario.h"
#include "screen_driver.h"
#include "ui/controls/textctrl.h"
#include "ui/dialogs/stddialog.h"

namespace gamescreentest {
namespace {

// The hexes as "x,y" in order, blank between.
std::string hexesText(std::vector<XPOS> hexes) {
  std::sort(hexes.begin(), hexes.end(),
            [](const XPOS& l, const XPOS& r) { return l.x != r.x ? l.x < r.x : l.y < r.y; });
  std::string out;
  for (const XPOS& p : hexes)
    out += (out.empty() ? "" : " ") + std::to_string(p.x) + "," + std::to_string(p.y);
  return out;
}

// A front end whose purchase control acts as the game's does: choosing a
// country or a unit type asks the screen to light where the type may be set
// up (choosing a plane buys it at once).
class PanelFrontEnd : public DriverFrontEnd {
 public:
  PanelFrontEnd() { unit = &_units_data[U_LBOT]; }
  void SelectCountry(XWin* ctrl, GAME_PHASE phase, unsigned int id) override {
    DriverFrontEnd::SelectCountry(ctrl, phase, id);
    light();
  }
  void SelectUnit(XWin* ctrl, UNIT_TYPE type) override {
    DriverFrontEnd::SelectUnit(ctrl, type);
    light();
  }
  // A click on the type's row.
  void Choose(UNIT_TYPE type) { SelectUnit(nullptr, type); }

 private:
  void light() {
    if (XGameMain* s = XGameMain::theGameMain; s && unit)
      s->onChangeUnit(XUnit::Get(unit->type), true);
  }
};

class DeathmatchDisclose : public GameScreenTest {
 protected:
  void SetUp() override {
    GameScreenTest::SetUp();
    fs::create_directories("savegame");
    dialogsOff({"YourAction", "EnemyAction", "ShowSpentNonthing"});
    // Dialog 20 (end the phase?) is declined: the test ends the phase.
    mEngine->onPass = [this] {
      auto* d = dynamic_cast<XStdDialog*>(front());
      if (d) shown.push_back({d->mInfo->type, dialogText(d)});
      if (front()) press(d && d->mInfo->type == 20 ? KEY_ESCAPE : KEY_RETURN);
    };
  }
  void TearDown() override {
    if (mPlay) mPlay->Invalidate();
    mPlay = nullptr;
    GameScreenTest::TearDown();
  }

  // Ends one run of a table's loop: the screen and its front end go.
  void endRun() {
    mPlay->Invalidate();
    mPlay = nullptr;
    mFrontEndHooks.reset();
  }
  // A new game for the run; the screen, its game and its driver.
  struct Run {
    XGameMain* s = nullptr;
    XGameData* g = nullptr;
    std::vector<unsigned> allies;
  };
  Run begin(bool helpShown) {
    fe = PanelFrontEnd();
    shown.clear();
    Run r;
    r.s = start(helpShown);
    if (!r.s) return r;
    r.g = r.s->pGameData;
    r.allies = hiddenAllies();
    return r;
  }

  // The deathmatch for the humans, who begin in the disclose phase; the
  // secret allies are drawn from the C library's random numbers, seeded.
  XGameMain* start(bool helpShown) {
    std::srand(7);
    enVelkorProfile::WriteInt("dialogs", "ShowTextTips", helpShown ? 1 : 0);
    useFrontEnd(&fe);
    XGameData* first = nullptr;
    XGameData* second = nullptr;
    XGameMaker::CreateGame(first, second, GT_DEATHMATCH, "./scenarios/net/archipelago.scn", HUMANS,
                           true, nullptr);
    EXPECT_TRUE(first && second);
    if (!first || !second) return nullptr;
    mPlay = new XGameMain;
    mPlay->SetupGame(first, second);
    mPlay->RunGame();
    return mPlay;
  }
  std::vector<unsigned> hiddenAllies() const {
    std::vector<unsigned> out;
    for (unsigned id = 1; id < XCountryList::SLOTS; ++id)
      if (XCountry* c = mPlay->pGameData->GetCountry(id);
          c && c->isHiddenAlly(mPlay->pGameData->player->color))
        out.push_back(id);
    return out;
  }
  // Places on each of the country's hexes, the sea first, the dearest unit
  // that may stand there, round after round, until its money of the phase is
  // spent (the dearest first leaves no coin that only a taken hex could
  // take).
  void spend(ScreenDriver& driver, unsigned id) {
    XGameData* g = mPlay->pGameData;
    XCountry* c = g->GetCountry(id);
    std::vector<XPOS> hexes(c->sea_hexes.begin(), c->sea_hexes.end());
    hexes.insert(hexes.end(), c->land_hexes.begin(), c->land_hexes.end());
    for (bool placed = true; placed;) {
      placed = false;
      for (const XPOS& p : hexes) {
        const int money = g->GetAvailPhaseMoney(c, GPH_NONE);
        if (money <= 0 || fe.country != id) return;
        const UNIT* best = nullptr;
        for (int t = 0; t < U_EOF; ++t) {
          const UNIT& u = _units_data[t];
          if (u.race != g->player->race || u.price <= 0 || u.price > money) continue;
          if (static_cast<int>(u.ability) == screen::kPlaneAbility) continue;
          if (!g->CanSetupNewUnitHere(p.x, p.y, &u, g->player->color, GPH_NONE)) continue;
          if (!best || u.price > best->price) best = &u;
        }
        if (!best) continue;
        fe.Choose(best->type);
        driver.Click(p);
        placed = true;
      }
    }
  }
  // A click on the country's capital: a secret ally is revealed.
  void reveal(ScreenDriver& driver, unsigned id) {
    driver.Click(mPlay->pGameData->GetCountry(id)->capital.capital_position[0]);
  }
  // A unit placed this turn in the country; null when none.
  XUnit* placedIn(unsigned id) const {
    XGameData* g = mPlay->pGameData;
    for (XUnit* u : g->all_units->units)
      if (g->GetTerritoryID(u->pos.x, u->pos.y) == id && u->GetType() != U_CITY &&
          g->turn_history->HasRecentCommand(u->id))
        return u;
    return nullptr;
  }
  // The cheapest unit of the side that may stand on the hex; null when none.
  const UNIT* cheapestFor(const XPOS& p) const {
    XGameData* g = mPlay->pGameData;
    const UNIT* best = nullptr;
    for (int t = 0; t < U_EOF; ++t) {
      const UNIT& u = _units_data[t];
      if (u.race != g->player->race || u.price <= 0) continue;
      if (static_cast<int>(u.ability) == screen::kPlaneAbility) continue;
      if (!g->CanSetupNewUnitHere(p.x, p.y, &u, g->player->color, GPH_NONE)) continue;
      if (!best || u.price < best->price) best = &u;
    }
    return best;
  }
  std::vector<std::string> line() const { return shownHelp(*mPlay); }
  std::vector<std::string> line(bool helpShown, const std::vector<std::string>& keys) const {
    return helpShown ? helpTexts(keys) : std::vector<std::string>{};
  }

  // The hexes of the country that take a unit of the type now.
  std::vector<XPOS> takers(unsigned id, const UNIT* type) const {
    XGameData* g = mPlay->pGameData;
    XCountry* c = g->GetCountry(id);
    std::vector<XPOS> out;
    if (!c || !type) return out;
    for (const myList<XPOS>* hexes : {&c->land_hexes, &c->sea_hexes})
      for (const XPOS& p : *hexes)
        if (g->CanSetupNewUnitHere(p.x, p.y, type, g->player->color, GPH_NONE)) out.push_back(p);
    return out;
  }
  // The choice, the lit hexes and the purchase control agree: a chosen ally
  // was revealed this turn and has money left, the control's type is one the
  // money buys, and exactly the ally's hexes that take it are lit (none when
  // the money buys only a plane). Without a choice no hex is lit.
  void expectAgreement() const {
    const std::vector<XPOS>& lit = mPlay->mMarkedHexes;
    if (fe.country == 0) {
      EXPECT_EQ(hexesText(lit), "") << "no country chosen";
      return;
    }
    XGameData* g = mPlay->pGameData;
    XCountry* c = g->GetCountry(fe.country);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->bDisclosedThisTurn && c->isDisclosedAlly(g->player->color));
    const int money = g->GetAvailPhaseMoney(c, GPH_NONE);
    EXPECT_GT(money, 0);
    ASSERT_NE(fe.unit, nullptr);
    EXPECT_LE(fe.unit->price, money) << "the control offers " << fe.unit->name;
    EXPECT_EQ(hexesText(lit), hexesText(takers(fe.country, fe.unit)))
        << "the lit hexes are those of the chosen ally that take " << fe.unit->name;
  }
  // What the End button says: the texts of the dialogs it showed.
  std::vector<OpenedDialog> endRefused() {
    shown.clear();
    EXPECT_EQ(DriverFrontEnd::EndPhase(*mPlay), 0);
    return shown;
  }
  // The step as a line: the choice, the lit hexes, the control's type and
  // the dialogs shown since the last step.
  std::string step(const char* name) {
    std::string t = std::string(name) + ": chosen " + std::to_string(fe.country) + ", " +
                    std::to_string(mPlay->mMarkedHexes.size()) + " lit for " +
                    (fe.unit ? fe.unit->name : "none") + ", dialogs";
    for (const OpenedDialog& d : shown) t += " " + testing::PrintToString(d);
    shown.clear();
    return t;
  }

  XGameMain* mPlay = nullptr;
  PanelFrontEnd fe;
  std::vector<OpenedDialog> shown;
};

TEST_F(DeathmatchDisclose, BothAlliesAreRevealedAndEveryRefusalSaysWhatComesNext) {
  // What the game did, step by step: the same with its help line off.
  std::vector<std::string> acted[2];
  for (const bool helpShown : {true, false}) {
    SCOPED_TRACE(helpShown ? "help line shown" : "help line off");
    std::vector<std::string>& trace = acted[helpShown ? 0 : 1];
    fe = PanelFrontEnd();
    XGameMain* s = start(helpShown);
    ASSERT_NE(s, nullptr);
    XGameData* g = s->pGameData;
    ASSERT_EQ(g->game_phase, GPH_DISCLOSE);
    ASSERT_EQ(g->GetTurnNumber(), 0);
    ASSERT_EQ(g->scenario->nDiscloseFirst, 2);
    const std::vector<unsigned> allies = hiddenAllies();
    ASSERT_EQ(allies.size(), 2u);
    EXPECT_EQ(g->CanDiscloseMore(), 2);
    EXPECT_EQ(line(), line(helpShown, {"bhelp_017"}));
    ScreenDriver driver(s);
    driver.frontEnd = &fe;
    XCountry* a = g->GetCountry(allies[0]);
    XCountry* b = g->GetCountry(allies[1]);
    const auto record = [&](const char* step) {
      expectAgreement();
      std::string t = std::string(step) + ": chosen " + std::to_string(fe.country) + ", revealed " +
                      std::to_string(g->disclosed_this_turn) + ", phase " +
                      std::to_string(g->game_phase) + ", dialogs";
      for (const OpenedDialog& d : shown) t += " " + testing::PrintToString(d);
      trace.push_back(t);
    };

    // 1. The first ally revealed: it is chosen, its money comes first.
    shown.clear();
    driver.Click(a->capital.capital_position[0]);
    ASSERT_TRUE(a->isDisclosed());
    EXPECT_EQ(fe.country, allies[0]);
    EXPECT_EQ(g->CanDiscloseMore(), 1);
    const std::vector<std::string> spending = {"bhelp_012", "bhelp_014", "bhelp_015", "bhelp_030"};
    EXPECT_EQ(line(), line(helpShown, spending));
    record("revealed the first");

    // 2. The end is refused: spend, then reveal the next.
    shown.clear();
    EXPECT_EQ(DriverFrontEnd::EndPhase(*s), 0);
    EXPECT_EQ(g->game_phase, GPH_DISCLOSE);
    EXPECT_EQ(shown,
              (std::vector<OpenedDialog>{{11, FormatText("warning_062", "s", a->GetName())}}));
    EXPECT_EQ(fe.country, allies[0]);
    EXPECT_EQ(line(), line(helpShown, spending));
    record("end refused");

    // 3. The second ally cannot be revealed while the first has money.
    shown.clear();
    driver.Click(b->capital.capital_position[0]);
    EXPECT_FALSE(b->isDisclosed());
    EXPECT_EQ(fe.country, allies[0]);
    EXPECT_EQ(shown, (std::vector<OpenedDialog>{
                         {39, FormatText("warning_056", "ss", a->GetName(), a->GetName())}}));
    EXPECT_EQ(line(), line(helpShown, spending));
    record("second refused");

    // 4. The first ally's money spent: the next click reveals.
    shown.clear();
    spend(driver, allies[0]);
    EXPECT_EQ(g->GetAvailPhaseMoney(a, GPH_NONE), 0);
    EXPECT_EQ(fe.country, 0u);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(line(), line(helpShown, {"bhelp_016"}));
    EXPECT_EQ(DriverFrontEnd::EndPhase(*s), 0);
    EXPECT_EQ(shown, (std::vector<OpenedDialog>{{11, FormatText("warning_014", "dd", 2, 1)}}));
    EXPECT_EQ(line(), line(helpShown, {"bhelp_016"}));
    record("first spent");

    // 5. The second ally revealed and its money spent; the question to end
    // the phase is declined.
    shown.clear();
    driver.Click(b->capital.capital_position[0]);
    ASSERT_TRUE(b->isDisclosed());
    EXPECT_EQ(fe.country, allies[1]);
    EXPECT_EQ(g->CanDiscloseMore(), 0);
    EXPECT_EQ(line(), line(helpShown, {"bhelp_012", "bhelp_014", "bhelp_015"}));
    spend(driver, allies[1]);
    EXPECT_EQ(g->GetAvailPhaseMoney(b, GPH_NONE), 0);
    EXPECT_EQ(fe.country, 0u);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().type, 20);
    EXPECT_EQ(g->game_phase, GPH_DISCLOSE);
    EXPECT_EQ(line(), line(helpShown, {"bhelp_019"}));
    record("second spent");

    // 6. The phase ends, both allies revealed.
    EXPECT_EQ(g->disclosed_this_turn, 2);
    EXPECT_TRUE(hiddenAllies().empty());
    EXPECT_EQ(DriverFrontEnd::EndPhase(*s), 1);
    EXPECT_NE(s->pGameData->game_phase, GPH_DISCLOSE);
    endRun();
  }
  EXPECT_EQ(acted[0], acted[1]);
}

// The last coin of one ally spent by a unit placed again after a take-back,
// while the other ally, revealed too, still has money: that ally is chosen.
TEST_F(DeathmatchDisclose, AfterATakeBackTheOtherAllyWithMoneyIsChosen) {
  for (const bool helpShown : {true, false}) {
    SCOPED_TRACE(helpShown ? "help line shown" : "help line off");
    fe = PanelFrontEnd();
    XGameMain* s = start(helpShown);
    ASSERT_NE(s, nullptr);
    XGameData* g = s->pGameData;
    const std::vector<unsigned> allies = hiddenAllies();
    ASSERT_EQ(allies.size(), 2u);
    ScreenDriver driver(s);
    driver.frontEnd = &fe;
    // A take-back restores the countries: they are looked up afresh.
    const auto a = [&] { return g->GetCountry(allies[0]); };
    const auto b = [&] { return g->GetCountry(allies[1]); };
    driver.Click(a()->capital.capital_position[0]);
    spend(driver, allies[0]);
    ASSERT_EQ(g->GetAvailPhaseMoney(a(), GPH_NONE), 0);
    driver.Click(b()->capital.capital_position[0]);
    ASSERT_TRUE(b()->isDisclosed());
    ASSERT_EQ(fe.country, allies[1]);
    ASSERT_GT(g->GetAvailPhaseMoney(b(), GPH_NONE), 0);

    // A unit of the first ally taken back by a click on it, then placed again.
    XUnit* placed = placedIn(allies[0]);
    ASSERT_NE(placed, nullptr);
    const XPOS where = placed->pos;
    const UNIT* type = XUnit::Get(placed->GetType());
    driver.Click(where);
    ASSERT_GT(g->GetAvailPhaseMoney(a(), GPH_NONE), 0);
    EXPECT_EQ(fe.country, allies[0]);
    shown.clear();
    fe.unit = type;
    driver.Click(where);
    ASSERT_EQ(g->GetAvailPhaseMoney(a(), GPH_NONE), 0);
    EXPECT_EQ(fe.country, allies[1]) << "the ally with money is chosen";
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(line(), line(helpShown, {"bhelp_012", "bhelp_013", "bhelp_015"}));
    EXPECT_EQ(DriverFrontEnd::EndPhase(*s), 0);
    EXPECT_EQ(shown,
              (std::vector<OpenedDialog>{{11, FormatText("warning_063", "s", b()->GetName())}}));
    EXPECT_EQ(fe.country, allies[1]);
    endRun();
  }
}

// Every hex of the first ally taken, one coin is left that no unit can use:
// the ally is not chosen, the line says how to spend it, the next ally can
// be revealed and, once it is spent, the phase ends.
TEST_F(DeathmatchDisclose, MoneyNoHexCanTakeDoesNotHoldThePhase) {
  for (const bool helpShown : {true, false}) {
    SCOPED_TRACE(helpShown ? "help line shown" : "help line off");
    fe = PanelFrontEnd();
    XGameMain* s = start(helpShown);
    ASSERT_NE(s, nullptr);
    XGameData* g = s->pGameData;
    const std::vector<unsigned> allies = hiddenAllies();
    ASSERT_EQ(allies.size(), 2u);
    ScreenDriver driver(s);
    driver.frontEnd = &fe;
    XCountry* a = g->GetCountry(allies[0]);
    XCountry* b = g->GetCountry(allies[1]);
    driver.Click(a->capital.capital_position[0]);
    ASSERT_EQ(fe.country, allies[0]);
    std::vector<XPOS> hexes(a->land_hexes.begin(), a->land_hexes.end());
    hexes.insert(hexes.end(), a->sea_hexes.begin(), a->sea_hexes.end());
    std::vector<std::pair<XPOS, const UNIT*>> free;
    for (const XPOS& p : hexes)
      if (const UNIT* u = cheapestFor(p)) free.emplace_back(p, u);
    ASSERT_FALSE(free.empty());
    // The ally's money: the cheapest unit on every free hex and one coin,
    // which buys no plane and finds no free hex.
    int price = 0;
    for (const auto& [p, u] : free) price += u->price;
    a->am.amDisclosure = price + 1;
    for (const auto& [p, u] : free) {
      fe.unit = u;
      driver.Click(p);
    }
    ASSERT_EQ(g->GetAvailPhaseMoney(a, GPH_NONE), 1);
    EXPECT_EQ(fe.country, 0u) << "no hex is lit for the coin left";
    EXPECT_EQ(line(), line(helpShown, {"bhelp_016", "bhelp_031"}));
    shown.clear();
    EXPECT_EQ(DriverFrontEnd::EndPhase(*s), 0);
    EXPECT_EQ(shown, (std::vector<OpenedDialog>{{11, FormatText("warning_014", "dd", 2, 1)}}));

    driver.Click(b->capital.capital_position[0]);
    ASSERT_TRUE(b->isDisclosed()) << "the coin left does not hold the next disclosure";
    EXPECT_EQ(fe.country, allies[1]);
    spend(driver, allies[1]);
    EXPECT_EQ(fe.country, 0u);
    EXPECT_EQ(line(), line(helpShown, {"bhelp_019", "bhelp_031"}));
    EXPECT_EQ(DriverFrontEnd::EndPhase(*s), 1);
    EXPECT_NE(g->game_phase, GPH_DISCLOSE);
    endRun();
  }
}

// A save made while the revealed ally still has money loads with that ally
// chosen, whether the help line is shown or not: a click on the other ally
// is refused after the load as before it.
TEST_F(DeathmatchDisclose, ALoadSelectsTheRevealedAllyWithMoneyLeft) {
  for (const bool helpShown : {true, false}) {
    SCOPED_TRACE(helpShown ? "help line shown" : "help line off");
    fe = PanelFrontEnd();
    XGameMain* s = start(helpShown);
    ASSERT_NE(s, nullptr);
    const std::vector<unsigned> allies = hiddenAllies();
    ASSERT_EQ(allies.size(), 2u);
    ScreenDriver driver(s);
    driver.frontEnd = &fe;
    driver.Click(s->pGameData->GetCountry(allies[0])->capital.capital_position[0]);
    ASSERT_EQ(fe.country, allies[0]);
    std::string name = "savegame/unspent.svg";
    ASSERT_EQ(s->SaveGame(name.data()), 1);
    fe.country = 0;
    ASSERT_EQ(s->LoadGame(name.data()), 1);
    EXPECT_EQ(s->pGameData->game_phase, GPH_DISCLOSE);
    EXPECT_EQ(fe.country, allies[0]) << "the ally with money left is chosen again";
    EXPECT_EQ(s->pGameData->CanDiscloseMore(), 1);
    driver.Click(s->pGameData->GetCountry(allies[1])->capital.capital_position[0]);
    EXPECT_FALSE(s->pGameData->GetCountry(allies[1])->isDisclosed());
    endRun();
  }
}

// The chosen ally, its lit hexes, the purchase control, the help line and
// the refusals agree after every step: placing, taking back by a click and
// by Backspace, the control's type costing more than the money left, money
// that buys only a plane, a click on the other ally and the End button. The
// game acts the same with its help line off.
TEST_F(DeathmatchDisclose, TheChosenAllyItsLitHexesAndTheWordsAgree) {
  const std::vector<std::string> spending = {"bhelp_012", "bhelp_013", "bhelp_015", "bhelp_030"};
  const std::vector<std::string> spendingLast = {"bhelp_012", "bhelp_013", "bhelp_015"};
  struct Case {
    const char* name;
    // Plays the case from the start of the phase; the steps' lines.
    std::function<void(Run&, ScreenDriver&, bool, std::vector<std::string>&)> play;
  };
  const Case cases[] = {
      // a: both allies revealed and spent, a unit of each taken back, then
      // one placed again in the second: the second, still with money, stays
      // chosen and lit, and its lit hexes take units.
      {"a unit of each ally taken back, one placed again in the second",
       [&](Run& r, ScreenDriver& driver, bool helpShown, std::vector<std::string>& trace) {
         const unsigned a = r.allies[0], b = r.allies[1];
         const auto money = [&](unsigned id) {
           return r.g->GetAvailPhaseMoney(r.g->GetCountry(id), GPH_NONE);
         };
         reveal(driver, a);
         spend(driver, a);
         reveal(driver, b);
         ASSERT_TRUE(r.g->GetCountry(b)->isDisclosed());
         spend(driver, b);
         ASSERT_EQ(money(a), 0);
         ASSERT_EQ(money(b), 0);
         ASSERT_FALSE(shown.empty());
         EXPECT_EQ(shown.back().type, 20) << "the end was offered";
         trace.push_back(step("both spent"));

         XUnit* first = placedIn(a);
         ASSERT_NE(first, nullptr);
         driver.Click(first->pos);
         EXPECT_EQ(fe.country, a) << "the ally of the unit taken back";
         expectAgreement();
         EXPECT_EQ(line(), line(helpShown, spendingLast)) << "the line after a take-back";
         trace.push_back(step("one of the first taken back"));

         XUnit* second = placedIn(b);
         ASSERT_NE(second, nullptr);
         ASSERT_GT(second->m_info->price, 1) << "the unit taken back costs more than one coin";
         driver.Click(second->pos);
         EXPECT_EQ(fe.country, b);
         expectAgreement();
         EXPECT_EQ(line(), line(helpShown, spendingLast));
         trace.push_back(step("one of the second taken back"));

         // The cheapest unit on a lit hex: the ally keeps money and the choice.
         ASSERT_FALSE(r.s->mMarkedHexes.empty());
         const XPOS p = r.s->mMarkedHexes.front();
         fe.Choose(cheapestFor(p)->type);
         driver.Click(p);
         ASSERT_GT(money(b), 0);
         EXPECT_EQ(fe.country, b) << "the ally being spent stays chosen";
         expectAgreement();
         EXPECT_TRUE(shown.empty());
         EXPECT_EQ(line(), line(helpShown, spendingLast));
         trace.push_back(step("placed again in the second"));

         // Its lit hexes take units: no click is refused.
         ASSERT_FALSE(r.s->mMarkedHexes.empty());
         const int before = money(b);
         driver.Click(r.s->mMarkedHexes.front());
         EXPECT_LT(money(b), before);
         EXPECT_TRUE(shown.empty());
         expectAgreement();
         trace.push_back(step("a lit hex of the second"));

         // The second spent: the first, with money, is chosen and lit.
         spend(driver, b);
         ASSERT_EQ(money(b), 0);
         EXPECT_EQ(fe.country, a);
         expectAgreement();
         EXPECT_EQ(line(), line(helpShown, spendingLast));
         const char* nameA = r.g->GetCountry(a)->GetName();
         EXPECT_EQ(endRefused(),
                   (std::vector<OpenedDialog>{{11, FormatText("warning_063", "s", nameA)}}));
         EXPECT_EQ(fe.country, a);
         expectAgreement();
         trace.push_back(step("the second spent again"));

         spend(driver, a);
         EXPECT_EQ(fe.country, 0u);
         expectAgreement();
         EXPECT_EQ(line(), line(helpShown, {"bhelp_019"}));
         EXPECT_EQ(DriverFrontEnd::EndPhase(*r.s), 1);
         trace.push_back(step("the phase ends"));
       }},
      // b: the control's type costs more than the money left: the control
      // offers the cheapest type that can be placed, and its hexes are lit.
      {"the chosen type costs more than the money left",
       [&](Run& r, ScreenDriver& driver, bool helpShown, std::vector<std::string>& trace) {
         const unsigned a = r.allies[0];
         reveal(driver, a);
         ASSERT_EQ(fe.country, a);
         r.g->GetCountry(a)->am.amDisclosure = 6;
         fe.Choose(U_HBOT);
         expectAgreement();
         ASSERT_FALSE(r.s->mMarkedHexes.empty());
         trace.push_back(step("a heavy bot chosen"));

         driver.Click(r.s->mMarkedHexes.front());
         ASSERT_EQ(r.g->GetAvailPhaseMoney(r.g->GetCountry(a), GPH_NONE), 2);
         EXPECT_EQ(fe.country, a);
         EXPECT_EQ(fe.unit, &_units_data[U_LBOT]) << "the cheapest type that can be placed";
         expectAgreement();
         EXPECT_FALSE(r.s->mMarkedHexes.empty());
         EXPECT_EQ(line(), line(helpShown, spending));
         const char* name = r.g->GetCountry(a)->GetName();
         EXPECT_EQ(endRefused(),
                   (std::vector<OpenedDialog>{{11, FormatText("warning_062", "s", name)}}));
         expectAgreement();
         trace.push_back(step("two coins left"));

         // Another type chosen in the control: its hexes are lit.
         fe.Choose(U_MORTAR);
         expectAgreement();
         ASSERT_FALSE(r.s->mMarkedHexes.empty());
         driver.Click(r.s->mMarkedHexes.front());
         EXPECT_EQ(fe.country, 0u);
         expectAgreement();
         EXPECT_EQ(line(), line(helpShown, {"bhelp_016"}));
         trace.push_back(step("spent with a mortar"));
       }},
      // b, money that buys only a plane: no hex is lit, and the words say
      // to choose the plane, which is then bought.
      {"the money left buys only a plane",
       [&](Run& r, ScreenDriver& driver, bool helpShown, std::vector<std::string>& trace) {
         const unsigned a = r.allies[0], b = r.allies[1];
         reveal(driver, a);
         ASSERT_EQ(fe.country, a);
         XCountry* c = r.g->GetCountry(a);
         std::vector<std::pair<XPOS, const UNIT*>> free;
         for (const myList<XPOS>* hexes : {&c->land_hexes, &c->sea_hexes})
           for (const XPOS& p : *hexes)
             if (const UNIT* u = cheapestFor(p)) free.emplace_back(p, u);
         int price = _units_data[U_FIGHTER].price;
         for (const auto& [p, u] : free) price += u->price;
         c->am.amDisclosure = price;
         for (const auto& [p, u] : free) {
           fe.Choose(u->type);
           driver.Click(p);
         }
         ASSERT_EQ(r.g->GetAvailPhaseMoney(c, GPH_NONE), _units_data[U_FIGHTER].price);
         const XPOS capital = c->capital.capital_position[0];
         ASSERT_TRUE(r.g->CanSetupNewUnitHere(capital.x, capital.y, &_units_data[U_FIGHTER],
                                              r.g->player->color, GPH_NONE));
         EXPECT_EQ(fe.country, a);
         EXPECT_TRUE(r.s->mMarkedHexes.empty());
         expectAgreement();
         EXPECT_EQ(line(), line(helpShown, {"bhelp_012a", "bhelp_013", "bhelp_015", "bhelp_030"}));
         const char* name = c->GetName();
         EXPECT_EQ(endRefused(),
                   (std::vector<OpenedDialog>{{11, FormatText("warning_062a", "s", name)}}));
         shown.clear();
         driver.Click(r.g->GetCountry(b)->capital.capital_position[0]);
         EXPECT_EQ(shown,
                   (std::vector<OpenedDialog>{{39, FormatText("warning_056a", "ss", name, name)}}));
         EXPECT_FALSE(r.g->GetCountry(b)->isDisclosed());
         trace.push_back(step("only a plane"));

         // The plane chosen in the control is bought for the capital.
         fe.Choose(U_FIGHTER);
         ASSERT_FALSE(shown.empty());
         EXPECT_EQ(shown.back().type, 37);
         EXPECT_EQ(r.g->GetPlanesNumber(a), 1);
         EXPECT_EQ(r.g->GetAvailPhaseMoney(r.g->GetCountry(a), GPH_NONE), 0);
         EXPECT_EQ(fe.country, 0u);
         expectAgreement();
         EXPECT_EQ(line(), line(helpShown, {"bhelp_016"}));
         trace.push_back(step("the plane bought"));
       }},
      // c: a unit taken back by a click on it, or by Backspace: its ally is
      // chosen and lit, and the line says what to do.
      {"a unit taken back by a click and by Backspace",
       [&](Run& r, ScreenDriver& driver, bool helpShown, std::vector<std::string>& trace) {
         const unsigned a = r.allies[0];
         reveal(driver, a);
         const std::vector<std::string> revealed = {"bhelp_012", "bhelp_014", "bhelp_015",
                                                    "bhelp_030"};
         for (const bool byClick : {true, false}) {
           SCOPED_TRACE(byClick ? "by a click" : "by Backspace");
           ASSERT_FALSE(r.s->mMarkedHexes.empty());
           const XPOS p = r.s->mMarkedHexes.front();
           driver.Click(p);
           ASSERT_NE(placedIn(a), nullptr);
           if (byClick)
             driver.Click(p);
           else
             r.s->Undo();
           EXPECT_EQ(placedIn(a), nullptr);
           EXPECT_EQ(fe.country, a);
           expectAgreement();
           EXPECT_EQ(line(), line(helpShown, revealed));
           trace.push_back(step(byClick ? "taken back by a click" : "taken back by Backspace"));
         }
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> trace[2];
    for (const bool helpShown : {true, false}) {
      SCOPED_TRACE(helpShown ? "help line shown" : "help line off");
      Run r = begin(helpShown);
      ASSERT_NE(r.s, nullptr);
      ASSERT_EQ(r.allies.size(), 2u);
      ScreenDriver driver(r.s);
      driver.frontEnd = &fe;
      c.play(r, driver, helpShown, trace[helpShown ? 0 : 1]);
      endRun();
    }
    EXPECT_EQ(trace[0], trace[1]);
  }
}

}  // namespace
}  // namespace gamescreentest
