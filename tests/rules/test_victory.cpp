// Victory and defeat of a scenario, their reason texts, and the statistics
// the checks use.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "game_fixture.h"
#include "platform/settings_env.h"
#include "rules/game/setupcmds.h"

using namespace gametest;

namespace {

// Checks how a scenario decides that a side has won or lost, the reason texts, the saving of the
// mission state and the statistics behind the decision. A test builds a game, sets the goals of
// the player or the opponent, hands out countries with HoldFor, ends turns where the first check
// turn matters, and then calls CheckForVictory. Given a side, that call answers 1 or 0 for this
// side's own goal; given a bool, it judges the game from the player's view, and true also asks for
// the mission state to be saved. GetReason and GetReasonString then describe the last decision.
class Victory : public ::testing::Test {
 protected:
  void SetUp() override {
    game = Strait(ALIENS);  // the side plays RED
    ASSERT_TRUE(game);
    for (unsigned id : {kArcadia, kBorduria, kCaledon}) {
      XCountry* k = game->GetCountry(id);
      // Every country starts in play, neutral and with no old attack on it, so only what a test
      // hands out afterwards counts.
      k->bDisabled = 0;
      k->colSecretAlly = COLOR_NONE;
      k->bDisclosed = 0;
      k->colCapitalColor = COLOR_NONE;
      k->colAttackedBy = COLOR_NONE;
    }
    // Without a living unit GREEN could lose on units alone, which would hide the goal under test.
    enemy = Tools::PlaceUnit(*game, U_DESTROYER, {7, 1});  // GREEN, at sea
    ASSERT_NE(enemy, nullptr);
  }
  XScenario& scenario() { return *game->scenario; }
  std::unique_ptr<XGameData> game;
  // Points at a unit in the game's list and is not owned here.
  XUnit* enemy = nullptr;
};

TEST_F(Victory, PercentageOfCountriesHeld) {
  // One of three is 33% and falls short of 60, two of three is 67% and passes. Disabling Borduria
  // leaves Arcadia out of two, 50%, which falls short again.
  game->player->percentage = 60;
  HoldFor(*game, kArcadia, RED);
  EXPECT_EQ(scenario().CheckForVictory(game->player), 0) << "1 of 3";
  HoldFor(*game, kBorduria, RED);
  EXPECT_EQ(scenario().CheckForVictory(game->player), 1) << "2 of 3";
  EXPECT_EQ(scenario().CheckForVictory(false), CHV_VICTORY);
  game->GetCountry(kBorduria)->bDisabled = 1;
  EXPECT_EQ(scenario().CheckForVictory(game->player), 0) << "1 of the 2 in the game";
}

TEST_F(Victory, NoCountryInTheGameLeavesItToTheUnits) {
  // With no country left to count, the share would be 0 / 0; that must not pass as a goal reached.
  for (unsigned id : {kArcadia, kBorduria, kCaledon}) game->GetCountry(id)->bDisabled = 1;
  EXPECT_EQ(scenario().CheckForVictory(game->player), 0) << "no NaN victory";
  // The unit stays in the list, but at 0 hit points it no longer keeps GREEN in the game.
  enemy->hp = 0;
  EXPECT_EQ(scenario().CanRecruitNewUnits(GREEN), 0);
  EXPECT_EQ(scenario().CheckForVictory(game->player), 1);
}

TEST_F(Victory, NamedCountriesAndTheFirstCheckTurn) {
  // All the named countries must be held; Borduria alone is not enough.
  game->player->victory_list = {kBorduria, kCaledon};
  HoldFor(*game, kBorduria, RED);
  EXPECT_EQ(scenario().CheckForVictory(game->player), 0);
  HoldFor(*game, kCaledon, RED);
  EXPECT_EQ(scenario().CheckForVictory(game->player), 1);
  game->GetCountry(kCaledon)->colAttackedBy = RED;  // guerrillas owed against RED
  // RED holds both countries, but guerrillas still due in Caledon against RED hold the victory
  // back.
  game->GetCountry(kCaledon)->am.amGuerilla = 3;
  EXPECT_EQ(scenario().CheckForVictory(game->player), 0);
  game->GetCountry(kCaledon)->bDisabled = 1;
  EXPECT_EQ(scenario().CheckForVictory(game->player), 1) << "a disabled country is skipped";
  // The goal is already met; only the turn count keeps it from being judged until RED has ended
  // one turn.
  game->player->first_check_turn = 1;
  EXPECT_EQ(scenario().CheckForVictory(game->player), 0) << "RED has ended no turn yet";
  EndTurn(*game, RED);
  EXPECT_EQ(scenario().CheckForVictory(game->player), 1);
}

TEST_F(Victory, ByUnitsAndLoss) {
  // With this type the opponent's victory_list holds unit ids, not country ids: GREEN wins once
  // the named RED tank is gone.
  game->opponent->nVictoryType = 1;
  XUnit* mine = Tools::PlaceUnit(*game, U_TANK_A, {2, 6});
  ASSERT_NE(mine, nullptr);
  game->opponent->victory_list = {static_cast<unsigned>(mine->id)};
  // An out-of-reach goal for RED, so that the player's own victory cannot decide the game first.
  game->player->percentage = 100;
  EXPECT_EQ(scenario().CheckForVictory(false), CHV_NONE);
  // Remove only takes the unit out of the list and returns it, so the test deletes it.
  delete game->all_units->Remove(mine->id);
  EXPECT_EQ(scenario().CheckForVictory(game->opponent), 1);
  EXPECT_EQ(scenario().CheckForVictory(false), CHV_LOOSE);
}

TEST_F(Victory, DeathmatchBalanceOfThree) {
  game->is_deathmatch = 1;
  HoldFor(*game, kArcadia, RED);
  // Any value held against an enemy with nothing counts as the balance, with no division by the
  // enemy's 0.
  EXPECT_EQ(scenario().CheckForVictory(game->player), 1) << "the enemy holds nothing";
  EXPECT_EQ(scenario().nEnemyCC, 0);
  EXPECT_EQ(scenario().GetReason(), CHV_BALANCE_REACHED);
  char text[REASON_TEXT_SIZE];
  scenario().GetReasonString(text, CHV_VICTORY, CHV_BALANCE_REACHED);
  EXPECT_STREQ(text, "[br][br]The enemy holds no country");

  HoldFor(*game, kBorduria, GREEN);
  int mine = 0, theirs = 0;
  game->GetCCs(RED, mine, theirs, true);
  // The expected answer is worked out from the values GetCCs reports, so the test does not depend
  // on what Strait's countries are worth.
  EXPECT_EQ(scenario().CheckForVictory(game->player), mine >= 3 * theirs ? 1 : 0);
  EXPECT_EQ(scenario().nMyCC, mine);
  EXPECT_EQ(scenario().nEnemyCC, theirs);
  // 30 to 10 reaches the balance, 29 to 10 does not: the check is on values.
  scenario().nMyCC = 30;
  scenario().nEnemyCC = 10;
  scenario().GetReasonString(text, CHV_LOOSE, CHV_BALANCE_REACHED);
  EXPECT_STREQ(text, "[br][br]The Balance has reached 300%");

  // GREEN still holds Borduria, yet losing its units ends the game, and the reason given is the
  // units, not the balance.
  enemy->hp = 0;
  EXPECT_EQ(scenario().CheckForVictory(game->player), 1);
  EXPECT_EQ(scenario().GetReason(), CHV_ALL_UNITS_DESTROYED);
}

TEST(VictoryText, ReasonTexts) {
  // The texts depend only on the result and the reason, so no game is needed. The same reason
  // reads differently for a victory and for a loss.
  XScenario s(nullptr);
  struct Case {
    CHV_RESULT result;
    CHV_REASON reason;
    const char* text;
  };
  char out[REASON_TEXT_SIZE];
  for (const Case& c :
       {Case{CHV_VICTORY, CHV_ALL_UNITS_DESTROYED, "[br][br]You have destroyed all enemy units"},
        Case{CHV_LOOSE, CHV_ALL_UNITS_DESTROYED, "[br][br]You have lost all your units"},
        Case{CHV_VICTORY, CHV_ALL_ALLIES_CAPTURED,
             "[br][br]You have captured all enemy disclosed Allies"},
        Case{CHV_LOOSE, CHV_ALL_ALLIES_CAPTURED,
             "[br][br]The enemy has captured all your disclosed Allies"},
        Case{CHV_VICTORY, static_cast<CHV_REASON>(2), "[br][br]Bad Victory Condition!"}}) {
    s.GetReasonString(out, c.result, c.reason);
    EXPECT_STREQ(out, c.text);
  }
}

// Records the mission store's calls.
struct MissionLog {
  static bool Save(const char* path, int step) {
    // Each call adds the path, a colon, the step and a blank, so one string comparison checks the
    // arguments and the number of calls.
    calls += std::string(path) + ":" + std::to_string(step) + " ";
    return ok;
  }
  // Every mission has three steps here, which makes step 3 the last one.
  static int Steps(const char*) { return 3; }
  static inline std::string calls;
  // Decides what Save answers. It outlives the test, so whoever sets it to false must set it back.
  static inline bool ok = true;
};

TEST_F(Victory, WinningAStepSavesTheMissionState) {
  std::optional<ScopedRulesHooks> hooks;
  hooks.emplace(
      RulesHooks{.saveMissionState = &MissionLog::Save, .missionSteps = &MissionLog::Steps});
  MissionLog::calls.clear();
  // Arcadia alone is one of three, 33%, and passes 30.
  game->player->percentage = 30;
  HoldFor(*game, kArcadia, RED);
  scenario().bSaveMissionState = 1;
  std::strcpy(scenario().chMissionFile, "m1.msn");
  scenario().nStep = 2;
  // With false the check judges the game but leaves the mission store alone.
  EXPECT_EQ(scenario().CheckForVictory(false), CHV_VICTORY);
  EXPECT_EQ(MissionLog::calls, "") << "not asked";
  EXPECT_EQ(scenario().CheckForVictory(true), CHV_VICTORY);
  EXPECT_EQ(MissionLog::calls, "./scenarios/campaign/m1.msn:2 ");
  EXPECT_FALSE(scenario().MissionStateSaveFailed());
  MissionLog::ok = false;
  // A save that fails does not take the victory away; it only raises the flag.
  EXPECT_EQ(scenario().CheckForVictory(true), CHV_VICTORY);
  EXPECT_TRUE(scenario().MissionStateSaveFailed()) << "the caller learns of it";
  MissionLog::ok = true;
  EXPECT_EQ(scenario().CheckForVictory(true), CHV_VICTORY);
  // The flag tells of the latest save, so a good one clears it.
  EXPECT_FALSE(scenario().MissionStateSaveFailed());
  // A name that climbs out of the campaign folder is turned down before the store is called, and
  // this too counts as a failed save.
  std::strcpy(scenario().chMissionFile, "../m1.msn");
  MissionLog::calls.clear();
  scenario().CheckForVictory(true);
  EXPECT_EQ(MissionLog::calls, "") << "refused name";
  EXPECT_TRUE(scenario().MissionStateSaveFailed());
  EXPECT_EQ(scenario().IsThisScenarioLastInMission("m1.msn"), 0);
  scenario().nStep = 3;
  EXPECT_EQ(scenario().IsThisScenarioLastInMission("m1.msn"), 1);
  hooks.reset();
  // The step is still 3, but without the hook the number of steps is unknown and the answer is no.
  EXPECT_EQ(scenario().IsThisScenarioLastInMission("m1.msn"), 0);
}

TEST_F(Victory, AlliesLostAndCountryStats) {
  HoldFor(*game, kBorduria, GREEN);
  EXPECT_EQ(scenario().HasEnemyLostAllAllies(RED), 0);
  // A secret ally of GREEN in RED's hands counts as lost, and since GREEN has no other ally, all
  // of them are gone.
  HoldFor(*game, kBorduria, RED)->colSecretAlly = GREEN;  // GREEN's ally, overrun by RED
  EXPECT_EQ(scenario().HasEnemyLostAllAllies(RED), 1);
  COUNTRY_STATS stats;
  game->GetCountryStats(GREEN, &stats);
  const int cls = game->GetCountry(kBorduria)->econ;
  // The counts are indexed by the country's economic class, then by its state: column 3 for lost
  // allies, column 1 for hidden ones.
  EXPECT_EQ(stats.counts[cls][3], 1) << "lost";
  HiddenAllyOf(*game, kCaledon, GREEN);
  game->GetCountryStats(GREEN, &stats);
  EXPECT_EQ(stats.counts[game->GetCountry(kCaledon)->econ][1], 1) << "hidden";
  int mine = 0, theirs = 0;
  game->GetCUPs(GREEN, mine, theirs);
  // The destroyer from SetUp is the only unit in the game, so GREEN's sum is its price, 2, and
  // RED's is 0.
  EXPECT_EQ(mine, _units_data[U_DESTROYER].price);
  EXPECT_EQ(theirs, 0);
}

// A row of countries, one per pair of columns on plain land; country i
// (from 1) holds columns 2i - 2 and 2i - 1 and its capital at (2i - 2, 0).
// Every country takes part, neutral and untouched.
std::unique_ptr<XGameData> RowOfCountries(const std::vector<int>& econs) {
  Tools::MapDesc d;
  d.width = 2 * static_cast<int>(econs.size());
  d.height = 4;
  d.terrain.assign(static_cast<size_t>(d.width) * d.height, 2);
  d.country.assign(d.terrain.size(), 0);
  for (size_t i = 0; i < econs.size(); ++i) {
    const uint32_t id = static_cast<uint32_t>(i + 1);
    for (int y = 0; y < d.height; ++y) {
      d.Country(static_cast<int>(2 * i), y) = id;
      d.Country(static_cast<int>(2 * i + 1), y) = id;
    }
    d.countries.push_back({.id = id,
                           .name = "Land " + std::to_string(id),
                           .econ = econs[i],
                           .capital = {static_cast<int>(2 * i), 0}});
  }
  std::string error;
  auto game = Tools::GameBuilder().Map(d).Side(ALIENS).Build(&error);
  // An EXPECT, because gtest's ASSERT macros cannot be used in a function that returns a value.
  // Callers get null on failure and must check for it.
  EXPECT_TRUE(game) << error;
  if (!game) return game;
  for (size_t i = 1; i <= econs.size(); ++i) {
    XCountry* k = game->GetCountry(static_cast<unsigned>(i));
    k->bDisabled = 0;
    k->colSecretAlly = COLOR_NONE;
    k->bDisclosed = 0;
    k->colCapitalColor = COLOR_NONE;
    k->colAttackedBy = COLOR_NONE;
  }
  return game;
}

// The second hex of country id (its capital is the first).
XPOS InCountry(unsigned id) {
  // Country 3 has its capital at (4, 0) and this hex at (5, 1).
  return {static_cast<int>(2 * id - 1), 1};
}

TEST(VictoryPercentage, HalfOfTenCountries) {
  struct Case {
    int held;
    int percentage;
    int won;
  };
  // Every country weighs 10%, so the cases sit on either side of the limit: exactly 50% wins at
  // 50, while 40% does not.
  for (const Case c :
       {Case{.held = 5, .percentage = 50, .won = 1}, Case{.held = 4, .percentage = 50, .won = 0},
        Case{.held = 10, .percentage = 100, .won = 1}, Case{.held = 9, .percentage = 100, .won = 0},
        Case{.held = 1, .percentage = 10, .won = 1}, Case{.held = 0, .percentage = 1, .won = 0}}) {
    auto game = RowOfCountries(std::vector<int>(10, ECON_LOW));
    ASSERT_TRUE(game);
    game->player->percentage = c.percentage;
    for (int i = 1; i <= c.held; ++i) HoldFor(*game, static_cast<unsigned>(i), RED);
    EXPECT_EQ(game->scenario->CheckForVictory(game->player), c.won)
        << c.held << " of 10 at " << c.percentage << "%";
  }
}

TEST(VictoryNamed, WonWhenTheEnemyHasNoUnitAndNoWayToRecruit) {
  auto game = Strait(ALIENS);
  ASSERT_TRUE(game);
  // Leaves Caledon as the only country in the game, so it is GREEN's one source of revenue.
  for (unsigned id : {kArcadia, kBorduria}) game->GetCountry(id)->bDisabled = 1;
  XCountry* caledon = HoldFor(*game, kCaledon, GREEN);  // GREEN's, no unit on it
  game->player->victory_list = {kCaledon};
  EXPECT_EQ(game->scenario->CheckForVictory(game->player), 0) << "GREEN still earns revenue";
  // RED never takes Caledon. It wins because GREEN has no unit and, without revenue, can recruit
  // none.
  caledon->am.amTotalRevenue = 0;
  EXPECT_EQ(game->scenario->CanRecruitNewUnits(GREEN), 0);
  EXPECT_EQ(game->scenario->CheckForVictory(game->player), 1);
  EXPECT_EQ(game->scenario->CheckForVictory(false), CHV_VICTORY);
  // Both sides wait for turn 2, since the check with a bool looks at both. One ended turn is not
  // enough.
  game->player->first_check_turn = game->opponent->first_check_turn = 2;
  EndTurn(*game, RED);
  EXPECT_EQ(game->scenario->CheckForVictory(false), CHV_NONE)
      << "not before RED has ended the first check turn";
}

// Five countries: values 8, 12, 8, 12, 18 by their classes.
class DeathmatchBalance : public ::testing::Test {
 protected:
  void SetUp() override {
    game = RowOfCountries({ECON_LOW, ECON_MIDDLE, ECON_LOW, ECON_MIDDLE, ECON_HIGH});
    ASSERT_TRUE(game);
    game->is_deathmatch = 1;
    game->player->first_check_turn = game->opponent->first_check_turn = 4;
  }
  // c holds the countries, with a unit of its own on the first; 3 and 4 are
  // c's, with an enemy unit on them (contested: half their value to each
  // side).
  void Hold(COLOR c, std::initializer_list<unsigned> held) {
    for (unsigned id : held) HoldFor(*game, id, c);
    // The unit goes on the first country named, so the list must not be empty.
    ASSERT_NE(Tools::PlaceUnit(*game, c == RED ? U_TANK_A : U_TANK, InCountry(*held.begin())),
              nullptr);
    // These two are worth 8 and 12. Contested, they bring 4 + 6 = 10 to each side, so the enemy
    // always has 10 and the holder needs 30.
    for (unsigned id : {3u, 4u}) {
      HoldFor(*game, id, c);
      ASSERT_NE(
          Tools::PlaceUnit(*game, GetOpponentColor(c) == RED ? U_TANK_A : U_TANK, InCountry(id)),
          nullptr);
    }
  }
  void EndFourTurns() {
    // Matches the first check turn of 4 set for both sides.
    for (int i = 0; i < 4; ++i) EndTurn(*game, RED);
  }
  std::string Reason(CHV_RESULT r) {
    char text[REASON_TEXT_SIZE];
    game->scenario->GetReasonString(text, r, game->scenario->GetReason());
    return text;
  }
  std::unique_ptr<XGameData> game;
};

TEST_F(DeathmatchBalance, ThirtyToTenIsWonFromTheFourthTurn) {
  // Countries 1 and 2 bring 8 + 12 = 20 and the contested pair 10 more: 30 against 10, exactly
  // three times as much.
  Hold(RED, {1, 2});
  int mine = 0, theirs = 0;
  game->GetCCs(RED, mine, theirs, true);
  ASSERT_EQ(mine, 30);
  ASSERT_EQ(theirs, 10);
  EXPECT_EQ(game->scenario->CheckForVictory(false), CHV_NONE) << "RED has ended no turn";
  EndFourTurns();
  EXPECT_EQ(game->scenario->CheckForVictory(false), CHV_VICTORY);
  EXPECT_EQ(game->scenario->GetReason(), CHV_BALANCE_REACHED);
  EXPECT_EQ(game->scenario->nMyCC, 30);
  EXPECT_EQ(game->scenario->nEnemyCC, 10);
  EXPECT_EQ(Reason(CHV_VICTORY), "[br][br]The Balance has reached 300%");
}

TEST_F(DeathmatchBalance, TwentyEightToTenIsNot) {
  // Country 5 brings 18, the contested pair 10: 28 against 10 stays below three times the enemy's
  // value.
  Hold(RED, {5});
  EndFourTurns();
  EXPECT_EQ(game->scenario->CheckForVictory(game->player), 0);
  // The check keeps both values even when it finds no victory.
  EXPECT_EQ(game->scenario->nMyCC, 28);
  EXPECT_EQ(game->scenario->nEnemyCC, 10);
  EXPECT_EQ(game->scenario->CheckForVictory(false), CHV_NONE);
}

TEST_F(DeathmatchBalance, TheEnemysBalanceIsALoss) {
  // The same 30 to 10 with the sides swapped, so the player, RED, loses.
  Hold(GREEN, {1, 2});
  EndFourTurns();
  EXPECT_EQ(game->scenario->CheckForVictory(false), CHV_LOOSE);
  EXPECT_EQ(game->scenario->GetReason(), CHV_BALANCE_REACHED);
  EXPECT_EQ(Reason(CHV_LOOSE), "[br][br]The Balance has reached 300%");
}

TEST_F(DeathmatchBalance, NoCountryValueOnEitherSideDecidesNothing) {
  // Each side gets a unit so that neither is beaten for having none. A unit in a neutral country
  // brings no value.
  ASSERT_NE(Tools::PlaceUnit(*game, U_TANK_A, InCountry(1)), nullptr);
  ASSERT_NE(Tools::PlaceUnit(*game, U_TANK, InCountry(2)), nullptr);
  EndFourTurns();
  EXPECT_EQ(game->scenario->CheckForVictory(false), CHV_NONE) << "0 to 0: no NaN balance";
  EXPECT_EQ(game->scenario->nMyCC, 0);
  EXPECT_EQ(game->scenario->nEnemyCC, 0);
  // A side with value against an enemy without any wins, and its text reads.
  HoldFor(*game, 1, RED);
  // Country 1 gives RED 8 against 0.
  EXPECT_EQ(game->scenario->CheckForVictory(false), CHV_VICTORY);
  EXPECT_EQ(Reason(CHV_VICTORY), "[br][br]The enemy holds no country");
  EXPECT_EQ(Reason(CHV_LOOSE), "[br][br]The enemy holds no country");
}

TEST(VictoryStats, LivingAndLostUnitsAndTheLostRatio) {
  auto game = Strait(ALIENS);  // RED, the aliens
  ASSERT_TRUE(game);
  UNIT_TABLE table{};
  // Each side's losses have 1 added before dividing, so no losses at all give 1 / 1.
  EXPECT_FLOAT_EQ(game->GetLostRatio(), 1.0f) << "no losses on either side";

  // Bought: two alien tanks and a human destroyer; one alien tank dies.
  auto buy = [&](UNIT_TYPE type, XPOS at) {
    XUnit* u = Tools::PlaceUnit(*game, type, at);
    EXPECT_NE(u, nullptr);
    auto* cmd = new XDumbSetupCmd(type, game->GetTerritoryID(at.x, at.y), at.x, at.y, -1, 0);
    // The unit is on the map already; the setup command enters it in the history as a purchase as
    // well.
    game->history->hlist.push_back(cmd);
    return u;
  };
  XUnit* lost = buy(U_TANK_A, {2, 6});
  buy(U_TANK_A, {2, 8});
  buy(U_DESTROYER, {7, 1});
  game->history->SetNextToEnd();
  // The dead tank stays in the unit list. It must drop out of the living and turn up among the
  // casualties.
  lost->hp = 0;

  game->GetAliveUnitStats(&table);
  EXPECT_EQ(table[U_TANK_A], 1);
  EXPECT_EQ(table[U_DESTROYER], 1);
  game->GetCasualtyUnitStats(&table);
  EXPECT_EQ(table[U_TANK_A], 1);
  // The same table held a 1 here after the call before, so each call must start its counts afresh.
  EXPECT_EQ(table[U_DESTROYER], 0);
  const float price = static_cast<float>(_units_data[U_TANK_A].price);
  // GREEN lost nothing and RED one tank of price 2: (0 + 1) / (2 + 1), one third.
  EXPECT_FLOAT_EQ(game->GetLostRatio(), 1.0f / (price + 1.0f));

  // Planes count as fighters of their base's colour.
  HoldFor(*game, kBorduria, GREEN);
  Tools::PlacePlane(*game, XCountryList::GetCityID(game->GetCountry(kBorduria)), 0);
  Tools::PlacePlane(*game, XCountryList::GetCityID(game->GetCountry(kBorduria)), 2);
  XUnit* carrier = Tools::PlaceUnit(*game, U_CARRIER_A, {8, 2});
  ASSERT_NE(carrier, nullptr);
  ASSERT_NE(Tools::PlacePlane(*game, carrier->id, 1), nullptr);
  game->GetAliveUnitStats(&table);
  // Borduria belongs to GREEN, so its two planes count as human fighters; the one on RED's carrier
  // counts as an alien fighter.
  EXPECT_EQ(table[U_FIGHTER], 2);
  EXPECT_EQ(table[U_FIGHTER_A], 1);
  EXPECT_EQ(table[U_CARRIER_A], 1);
}

class MissionSave : public testenv::SettingsTest {};

TEST_F(MissionSave, AFailedSaveIsLoggedAndTheVictoryStands) {
  auto game = Strait(ALIENS);
  ASSERT_TRUE(game);
  // The store refuses every save.
  ScopedRulesHooks hooks({.saveMissionState = [](const char*, int) { return false; }});
  game->player->victory_list = {kArcadia};
  HoldFor(*game, kArcadia, RED);
  game->scenario->bSaveMissionState = 1;
  std::strcpy(game->scenario->chMissionFile, "coast.st");
  game->scenario->nStep = 1;
  // Throws away the lines written while the game was set up, so only those of the check are
  // searched.
  testenv::takeLines();
  EXPECT_EQ(game->scenario->CheckForVictory(true), CHV_VICTORY);
  const auto lines = testenv::takeLines();
  auto logged = [&](const std::string& text) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
  };
  // The message gives the bare file name and the step, without the campaign folder that is put in
  // front for the store.
  EXPECT_TRUE(logged("Can't save the mission state \"coast.st\" for step 1"));
  EXPECT_TRUE(logged("nResult"));
}

}  // namespace
