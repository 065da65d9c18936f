// The demo deathmatch's first disclose phase played by the person: both
// secret allies the turn asks for are revealed, every refusal says what the
// next click does, and the game acts the same with its help line off.
#include <gtest/gtest.h>

#include <cstdlib>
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

// What a standard dialog said: its type and the text it showed.
struct Shown {
  int type = 0;
  std::string text;
  bool operator==(const Shown&) const = default;
};
void PrintTo(const Shown& s, std::ostream* os) {
  *os << s.type << " \"" << s.text << "\"";
}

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
        fe.unit = best;
        driver.Click(p);
        placed = true;
      }
    }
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

  XGameMain* mPlay = nullptr;
  DriverFrontEnd fe;
  std::vector<Shown> shown;
};

TEST_F(DeathmatchDisclose, BothAlliesAreRevealedAndEveryRefusalSaysWhatComesNext) {
  // What the game did, step by step: the same with its help line off.
  std::vector<std::string> acted[2];
  for (const bool helpShown : {true, false}) {
    SCOPED_TRACE(helpShown ? "help line shown" : "help line off");
    std::vector<std::string>& trace = acted[helpShown ? 0 : 1];
    fe = DriverFrontEnd();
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
      std::string t = std::string(step) + ": chosen " + std::to_string(fe.country) + ", revealed " +
                      std::to_string(g->disclosed_this_turn) + ", phase " +
                      std::to_string(g->game_phase) + ", dialogs";
      for (const Shown& d : shown) t += " " + std::to_string(d.type) + " \"" + d.text + "\"";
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
    EXPECT_EQ(shown, (std::vector<Shown>{{11, FormatText("warning_062", "s", a->GetName())}}));
    EXPECT_EQ(fe.country, allies[0]);
    EXPECT_EQ(line(), line(helpShown, spending));
    record("end refused");

    // 3. The second ally cannot be revealed while the first has money.
    shown.clear();
    driver.Click(b->capital.capital_position[0]);
    EXPECT_FALSE(b->isDisclosed());
    EXPECT_EQ(fe.country, allies[0]);
    EXPECT_EQ(
        shown,
        (std::vector<Shown>{{39, FormatText("warning_056", "ss", a->GetName(), a->GetName())}}));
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
    EXPECT_EQ(shown, (std::vector<Shown>{{11, FormatText("warning_014", "dd", 2, 1)}}));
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
    fe = DriverFrontEnd();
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
    EXPECT_EQ(shown, (std::vector<Shown>{{11, FormatText("warning_063", "s", b()->GetName())}}));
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
    fe = DriverFrontEnd();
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
    EXPECT_EQ(shown, (std::vector<Shown>{{11, FormatText("warning_014", "dd", 2, 1)}}));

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
    fe = DriverFrontEnd();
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

}  // namespace
}  // namespace gamescreentest
