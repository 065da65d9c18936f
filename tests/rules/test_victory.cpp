// Victory and defeat of a scenario, their reason texts, and the statistics
// the checks use.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game_fixture.h"

using namespace gametest;

namespace {

class Victory : public ::testing::Test {
 protected:
  void SetUp() override {
    game = Strait(ALIENS);  // the side plays RED
    ASSERT_TRUE(game);
    for (unsigned id : {kArcadia, kBorduria, kCaledon}) {
      XCountry* k = game->GetCountry(id);
      k->bDisabled = 0;
      k->colSecretAlly = COLOR_NONE;
      k->bDisclosed = 0;
      k->colCapitalColor = COLOR_NONE;
      k->colAttackedBy = COLOR_NONE;
    }
    enemy = Tools::PlaceUnit(*game, U_DESTROYER, {7, 1});  // GREEN, at sea
    ASSERT_NE(enemy, nullptr);
  }
  XScenario& scenario() { return *game->scenario; }
  std::unique_ptr<XGameData> game;
  XUnit* enemy = nullptr;
};

TEST_F(Victory, PercentageOfCountriesHeld) {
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
  for (unsigned id : {kArcadia, kBorduria, kCaledon}) game->GetCountry(id)->bDisabled = 1;
  EXPECT_EQ(scenario().CheckForVictory(game->player), 0) << "no NaN victory";
  enemy->hp = 0;
  EXPECT_EQ(scenario().CanRecruitNewUnits(GREEN), 0);
  EXPECT_EQ(scenario().CheckForVictory(game->player), 1);
}

TEST_F(Victory, NamedCountriesAndTheFirstCheckTurn) {
  game->player->victory_list = {kBorduria, kCaledon};
  HoldFor(*game, kBorduria, RED);
  EXPECT_EQ(scenario().CheckForVictory(game->player), 0);
  HoldFor(*game, kCaledon, RED);
  EXPECT_EQ(scenario().CheckForVictory(game->player), 1);
  game->GetCountry(kCaledon)->colAttackedBy = RED;  // guerrillas owed against RED
  game->GetCountry(kCaledon)->am.amGuerilla = 3;
  EXPECT_EQ(scenario().CheckForVictory(game->player), 0);
  game->GetCountry(kCaledon)->bDisabled = 1;
  EXPECT_EQ(scenario().CheckForVictory(game->player), 1) << "a disabled country is skipped";
  game->player->first_check_turn = 1;
  EXPECT_EQ(scenario().CheckForVictory(game->player), 0) << "RED has ended no turn yet";
  EndTurn(*game, RED);
  EXPECT_EQ(scenario().CheckForVictory(game->player), 1);
}

TEST_F(Victory, ByUnitsAndLoss) {
  game->opponent->nVictoryType = 1;
  XUnit* mine = Tools::PlaceUnit(*game, U_TANK_A, {2, 6});
  ASSERT_NE(mine, nullptr);
  game->opponent->victory_list = {static_cast<unsigned>(mine->id)};
  game->player->percentage = 100;
  EXPECT_EQ(scenario().CheckForVictory(false), CHV_NONE);
  delete game->all_units->Remove(mine->id);
  EXPECT_EQ(scenario().CheckForVictory(game->opponent), 1);
  EXPECT_EQ(scenario().CheckForVictory(false), CHV_LOOSE);
}

TEST_F(Victory, DeathmatchBalanceOfThree) {
  game->is_deathmatch = 1;
  HoldFor(*game, kArcadia, RED);
  EXPECT_EQ(scenario().CheckForVictory(game->player), 1) << "the enemy holds nothing";
  EXPECT_EQ(scenario().nEnemyCC, 0);
  EXPECT_EQ(scenario().GetReason(), CHV_BALANCE_REACHED);
  char text[REASON_TEXT_SIZE];
  scenario().GetReasonString(text, CHV_VICTORY, CHV_BALANCE_REACHED);
  EXPECT_STREQ(text, "[br][br]The enemy holds no country");

  HoldFor(*game, kBorduria, GREEN);
  int mine = 0, theirs = 0;
  game->GetCCs(RED, mine, theirs, true);
  EXPECT_EQ(scenario().CheckForVictory(game->player), mine >= 3 * theirs ? 1 : 0);
  EXPECT_EQ(scenario().nMyCC, mine);
  EXPECT_EQ(scenario().nEnemyCC, theirs);
  // 30 to 10 reaches the balance, 29 to 10 does not: the check is on values.
  scenario().nMyCC = 30;
  scenario().nEnemyCC = 10;
  scenario().GetReasonString(text, CHV_LOOSE, CHV_BALANCE_REACHED);
  EXPECT_STREQ(text, "[br][br]The Balance has reached 300%");

  enemy->hp = 0;
  EXPECT_EQ(scenario().CheckForVictory(game->player), 1);
  EXPECT_EQ(scenario().GetReason(), CHV_ALL_UNITS_DESTROYED);
}

TEST(VictoryText, ReasonTexts) {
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
    calls += std::string(path) + ":" + std::to_string(step) + " ";
    return ok;
  }
  static int Steps(const char*) { return 3; }
  static inline std::string calls;
  static inline bool ok = true;
};

TEST_F(Victory, WinningAStepSavesTheMissionState) {
  SetMissionHooks(&MissionLog::Save, &MissionLog::Steps);
  MissionLog::calls.clear();
  game->player->percentage = 30;
  HoldFor(*game, kArcadia, RED);
  scenario().bSaveMissionState = 1;
  std::strcpy(scenario().chMissionFile, "m1.msn");
  scenario().nStep = 2;
  EXPECT_EQ(scenario().CheckForVictory(false), CHV_VICTORY);
  EXPECT_EQ(MissionLog::calls, "") << "not asked";
  EXPECT_EQ(scenario().CheckForVictory(true), CHV_VICTORY);
  EXPECT_EQ(MissionLog::calls, "./scenarios/campaign/m1.msn:2 ");
  EXPECT_FALSE(scenario().MissionStateSaveFailed());
  MissionLog::ok = false;
  EXPECT_EQ(scenario().CheckForVictory(true), CHV_VICTORY);
  EXPECT_TRUE(scenario().MissionStateSaveFailed()) << "the caller learns of it";
  MissionLog::ok = true;
  EXPECT_EQ(scenario().CheckForVictory(true), CHV_VICTORY);
  EXPECT_FALSE(scenario().MissionStateSaveFailed());
  std::strcpy(scenario().chMissionFile, "../m1.msn");
  MissionLog::calls.clear();
  scenario().CheckForVictory(true);
  EXPECT_EQ(MissionLog::calls, "") << "refused name";
  EXPECT_TRUE(scenario().MissionStateSaveFailed());
  EXPECT_EQ(scenario().IsThisScenarioLastInMission("m1.msn"), 0);
  scenario().nStep = 3;
  EXPECT_EQ(scenario().IsThisScenarioLastInMission("m1.msn"), 1);
  SetMissionHooks(nullptr, nullptr);
  EXPECT_EQ(scenario().IsThisScenarioLastInMission("m1.msn"), 0);
}

TEST_F(Victory, AlliesLostAndCountryStats) {
  HoldFor(*game, kBorduria, GREEN);
  EXPECT_EQ(scenario().HasEnemyLostAllAllies(RED), 0);
  HoldFor(*game, kBorduria, RED)->colSecretAlly = GREEN;  // GREEN's ally, overrun by RED
  EXPECT_EQ(scenario().HasEnemyLostAllAllies(RED), 1);
  COUNTRY_STATS stats;
  game->GetCountryStats(GREEN, &stats);
  const int cls = game->GetCountry(kBorduria)->econ;
  EXPECT_EQ(stats.counts[cls][3], 1) << "lost";
  HiddenAllyOf(*game, kCaledon, GREEN);
  game->GetCountryStats(GREEN, &stats);
  EXPECT_EQ(stats.counts[game->GetCountry(kCaledon)->econ][1], 1) << "hidden";
  int mine = 0, theirs = 0;
  game->GetCUPs(GREEN, mine, theirs);
  EXPECT_EQ(mine, _units_data[U_DESTROYER].price);
  EXPECT_EQ(theirs, 0);
}

}  // namespace
