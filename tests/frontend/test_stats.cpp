// The statistics dialog on the demo scenario's game state: both sides' unit
// and country tables, the names by kind of game, the balance line and the
// advisor's comment of deathmatch games, and the keys that close it.
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "frontend/advisor/statsdialog.h"
#include "frontend/frontend.h"
#include "frontend/screens/story.h"
#include "gamescreen/gamemain.h"
#include "gamescreen_fixture.h"
#include "rules/board/country.h"
#include "rules/board/unit.h"
#include "rules/game/gamedata.h"
#include "story_env.h"
#include "ui/controls/textctrl.h"

namespace {

using namespace Windows;

class Stats : public gamescreentest::GameScreenTest {
 protected:
  void TearDown() override {
    game.reset();
    XGameMain::hotseat_name1[0] = XGameMain::hotseat_name2[0] = '\0';
    GameScreenTest::TearDown();
  }
  // The demo scenario for the person (humans, GREEN).
  void loadScenario() {
    game = std::make_unique<XGameData>(0, "scenarios/twinisles.scn", GT_SCENARIO, 0, PT_HUMAN,
                                       nullptr, true, false);
    ASSERT_EQ(game->initialized, 1);
    ASSERT_EQ(game->player->color, GREEN);
  }
  // The text of a child text box at (x, y) in the control.
  static std::string textAt(XWin* ctrl, int x, int y) {
    for (const auto& c : ctrl->mChildren) {
      if (c->mLeft - ctrl->mLeft != x || c->mTop - ctrl->mTop != y) continue;
      if (auto* box = dynamic_cast<XTextCtrlEx*>(c.get())) {
        std::string text;
        for (const TEXT_CTRL_REC& l : box->mLines) text += l.label->GetText();
        return text;
      }
      if (auto* label = dynamic_cast<XTextCtrl*>(c.get())) return label->GetText();
    }
    return "<none>";
  }
  static bool present(const XGameData& g, unsigned id) {
    for (const XUnit* u : g.all_units->units)
      if (u->id == id && u->hp > 0) return true;
    return false;
  }
  std::unique_ptr<XGameData> game;
};

TEST_F(Stats, CommentTableCoversEveryBalance) {
  ASSERT_EQ(comment_stats.size(), 11u);
  EXPECT_EQ(comment_stats.front().lowest, 0);
  EXPECT_EQ(comment_stats.back().highest, 1000000);
  for (size_t i = 1; i < comment_stats.size(); ++i)
    EXPECT_EQ(comment_stats[i].lowest, comment_stats[i - 1].highest + 1);
  struct Case {
    int balance, local, other, sound;
  };
  // clang-format off
  for (const Case c : {Case{40, 0, 0, 664},     // 120 against 300
                       Case{100, 0, 0, 655},    // both without countries
                       Case{0, 5, 5, 651},
                       Case{250, 5, 5, 660},
                       Case{1000000, 5, 5, 656},
                       Case{40, 30, 10, 659},   // three times the units
                       Case{40, 29, 10, 664},   // twice: the balance decides
                       Case{40, 30, 0, 664}}) { // nothing to compare with
    // clang-format on
    SCOPED_TRACE(testing::Message() << c.balance << " " << c.local << "/" << c.other);
    EXPECT_EQ(CommentSound(c.balance, c.local, c.other), c.sound);
  }
}

TEST_F(Stats, TablesOfTheDemoScenario) {
  loadScenario();
  auto* dialog = new XStatsCtrlDialog(true, game.get());
  EXPECT_EQ(dialog->width(), 600);
  EXPECT_EQ(dialog->height(), 576);
  // The local (human) side on top: light bot, heavy bot, tank in the first
  // three columns; no fighter (column 11); nothing lost yet.
  XUnitStatsCtrl* mine = dialog->mLocalUnits;
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(mine->mTop, 33);
  EXPECT_EQ(textAt(mine, 89, 38), "1");
  EXPECT_EQ(textAt(mine, 89 + 31, 38), "1");
  EXPECT_EQ(textAt(mine, 89 + 62, 38), "1");
  EXPECT_EQ(textAt(mine, 89 + 31 * 11, 38), "");
  EXPECT_EQ(textAt(mine, 89, 60), "");
  int value = 0;
  for (UNIT_TYPE t : {U_TANK, U_HBOT, U_LBOT, U_ARTILLERY, U_MORTAR, U_NTRANSP, U_DESTROYER})
    value += XUnit::Get(t)->price;
  if (present(*game, 4104u)) value += XUnit::Get(U_BSHIP)->price;
  EXPECT_EQ(textAt(mine, 492, 38), "$" + std::to_string(value));
  EXPECT_EQ(textAt(mine, 492, 60), "$0");
  EXPECT_EQ(dialog->mOtherUnits->mTop, 116);
  EXPECT_EQ(textAt(dialog->mOtherUnits, 89 + 62, 38), present(*game, 9u) ? "2" : "1");  // tanks

  // Against the computer: "You" left and "AI" right; no balance outside
  // deathmatch games, and no comment.
  EXPECT_EQ(std::string(dialog->mLocalName->GetText()), "You");
  EXPECT_EQ(std::string(dialog->mOtherName->GetText()), "AI");
  EXPECT_EQ(dialog->mLocalName->mLeft, 15 + (278 - 21) / 2);
  EXPECT_EQ(dialog->mLocalMarkerX, dialog->mLocalName->mLeft - 30);
  EXPECT_EQ(dialog->mOtherName->mLeft, 293 + (278 - 14) / 2);
  EXPECT_EQ(dialog->mBalance, nullptr);
  EXPECT_TRUE(takeSounds().empty());
  dialog->Invalidate();
}

TEST_F(Stats, CountryTableAndBalance) {
  // Arcadia (low) held and disclosed by the player (GREEN), a secret ally
  // (medium) of the player, Caledon (high) the other side's, a secret ally
  // (medium) of the other side.
  const char* fourLands =
      "size 8 8\n"
      "country A 1 \"Arcadia\" econ 0 capital 1 1\n"
      "country B 2 \"Borduria\" econ 1 capital 5 1\n"
      "country C 3 \"Caledon\" econ 2 capital 1 5\n"
      "country D 4 \"Delphine\" econ 1 capital 5 5\n"
      "terrain\n22222222\n22222222\n22222222\n22222222\n22222222\n22222222\n22222222\n22222222\n"
      "owners\nAAAABBBB\nAAAABBBB\nAAAABBBB\nAAAABBBB\nCCCCDDDD\nCCCCDDDD\nCCCCDDDD\nCCCCDDDD\n";
  game = twoLands(GPH_COMBAT, HUMANS, GT_SCENARIO, fourLands);
  ASSERT_TRUE(game);
  const COLOR me = game->player->color, other = game->opponent->color;
  const auto ally = [&](unsigned id, COLOR c, bool disclosed) {
    XCountry* k = game->GetCountry(id);
    k->colSecretAlly = c;
    k->bDisclosed = disclosed ? 1 : 0;
    if (disclosed) k->colCapitalColor = c;
  };
  ally(1, me, true);
  ally(2, me, false);
  ally(3, other, true);
  ally(4, other, false);
  game->script_type = 2;
  auto* dialog = new XStatsCtrlDialog(false, game.get());
  XCountryStatsCtrl* countries = dialog->mCountries;
  EXPECT_EQ(countries->mTop, 280);
  EXPECT_EQ(textAt(countries, 171, 6), "1");             // held, low
  EXPECT_EQ(textAt(countries, 171 + 105, 6), "0");       // a zero count shows
  EXPECT_EQ(textAt(countries, 171 + 210, 35), "1");      // the other side's, high
  EXPECT_EQ(textAt(countries, 171 + 105, 62 + 6), "1");  // secret ally, medium
  EXPECT_EQ(textAt(countries, 485, 6), "$8");
  EXPECT_EQ(textAt(countries, 485, 35), "$18");
  EXPECT_EQ(textAt(countries, 485, 62 + 6), "$12");
  EXPECT_EQ(textAt(countries, 485, 124 + 6), "$8");
  EXPECT_EQ(textAt(countries, 485, 186 + 35), "$0");
  dialog->Invalidate();
  // Own 8 + 12 (the secret ally) against 18 + 12: 66.
  EXPECT_EQ(StatsBalance(*game), 66);
  XWin::text_hash_table.Parse("balance \"Balance %d%%\"");
  struct Case {
    bool comment;
    std::vector<int> sounds;
  };
  for (const Case& c : {Case{true, {657}}, Case{false, {}}}) {
    auto* d = new XStatsCtrlDialog(c.comment, game.get());
    ASSERT_NE(d->mBalance, nullptr);
    EXPECT_EQ(d->mBalance->mTop, 197);
    EXPECT_EQ(textAt(d, 15, 197), "Balance 66%");
    EXPECT_EQ(takeSounds(), c.sounds);
    d->Invalidate();
  }
}

TEST_F(Stats, DeathmatchBalanceAndComment) {
  loadScenario();
  game->script_type = 2;
  struct Case {
    bool comment;
    std::vector<int> sounds;
  };
  // The demo scenario at its start: no country held yet, the balance even.
  EXPECT_EQ(StatsBalance(*game), 100);
  for (const Case& c : {Case{true, {655}}, Case{false, {}}}) {
    auto* dialog = new XStatsCtrlDialog(c.comment, game.get());
    ASSERT_NE(dialog->mBalance, nullptr);
    EXPECT_EQ(dialog->mBalance->mTop, 197);
    EXPECT_EQ(takeSounds(), c.sounds);
    dialog->Invalidate();
  }
}

TEST_F(Stats, NamesByKindOfGame) {
  loadScenario();
  struct Case {
    const char* name;
    GAME_TYPE type;
    std::string hot1, hot2;
    std::string local, other;  // "" both: the row is left out
  };
  newScreen();
  std::strcpy(screen->mReplayName1, "Rudi");  // RED
  std::strcpy(screen->mReplayName2, "Greta");
  std::strcpy(game->player->player_name, "Gina");
  std::strcpy(game->opponent->player_name, "Rex");
  for (const Case& c : {
           Case{"computer", GT_SCENARIO, "", "", "You", "AI"},
           Case{"hot seat", GT_HOTSEAT, "Red one", "Green one", "Green one", "Red one"},
           Case{"hot seat without names", GT_HOTSEAT, "", "", "", ""},
           Case{"online", GT_ONLINE, "", "", "Gina", "Rex"},
           Case{"replay", GT_REPLAY, "", "", "Greta", "Rudi"},  // stored with the replay
       }) {
    SCOPED_TRACE(c.name);
    game->game_type = c.type;
    game->script_type = 2;
    std::strcpy(XGameMain::hotseat_name1, c.hot1.c_str());
    std::strcpy(XGameMain::hotseat_name2, c.hot2.c_str());
    auto* dialog = new XStatsCtrlDialog(false, game.get());
    if (c.local.empty()) {
      EXPECT_EQ(dialog->mNoNames, 1);
      EXPECT_EQ(dialog->mLocalName, nullptr);
      EXPECT_EQ(dialog->mBalance->mTop, 223);
    } else {
      EXPECT_EQ(dialog->mLocalName->GetText(), c.local);
      EXPECT_EQ(dialog->mOtherName->GetText(), c.other);
      EXPECT_EQ(dialog->mBalance->mTop, 197);
    }
    // The side markers: GREEN's (human) beside the local name.
    uitest::drawLog().clear();
    dialog->onDraw();
    const int markers =
        logged(uitest::drawLog(), "sprite 800E.tga") + logged(uitest::drawLog(), "sprite 800F.tga");
    EXPECT_EQ(markers, c.local.empty() ? 8 : 10);
    if (!c.local.empty()) {
      EXPECT_EQ(logged(uitest::drawLog(),
                       "sprite 800E.tga " + std::to_string(dialog->mLocalMarkerX) + ",219"),
                1);
    }
    dialog->Invalidate();
  }
}

TEST_F(Stats, SpaceReturnAndEscapeClose) {
  loadScenario();
  for (int key : {KEY_SPACE, KEY_RETURN, KEY_ESCAPE}) {
    SCOPED_TRACE(key);
    auto* dialog = new XStatsCtrlDialog(false, game.get());
    bool open = false;
    steps({[&] { open = front() == dialog; }, [&, key] { press(key); }});
    dialog->DoModal(true);
    EXPECT_TRUE(open);
    EXPECT_GE(mPass, 2u);
    EXPECT_LT(mPass, 5u);
  }
}

TEST_F(Stats, TheGameScreenOpensItAndTheClosingTextThroughTheFrontEnd) {
  loadScenario();
  game->script_type = 2;
  ScopedGameScreenHooks hooks({});
  installFrontEnd();
  newScreen();
  screen->pGameData = game.release();
  std::string shown;
  steps({[&] { shown = front() ? front()->GetWindowClassName() : ""; }, [&] { press(KEY_SPACE); }});
  EXPECT_EQ(FrontEnd().RunStatistics(true), 0);
  EXPECT_EQ(shown, "XStatsCtrlDialog");
  EXPECT_EQ(takeSounds(), std::vector<int>{655});
  steps({[&] { shown = front() ? front()->GetWindowClassName() : ""; }, [&] { press(KEY_SPACE); }});
  FrontEnd().RunScrollText("Well done", "epic.ogg");
  EXPECT_EQ(shown, "XScroll");
}

}  // namespace
