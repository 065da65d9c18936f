// Money by phase, disclosure quotas, revenue and guerrilla duty.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "game_fixture.h"
#include "rules/game/phasecmds.h"
#include "test_cmd_support.h"

using namespace gametest;

namespace {

// Every test gets its own game, so tests may change countries, quotas and phase freely without
// restoring them.
class Phases : public ::testing::Test {
 protected:
  void SetUp() override {
    game = Strait(ALIENS, GPH_DEPLOYMENT);  // the side plays RED
    // A fatal failure in SetUp keeps the test body from running, so the tests can use `game`
    // without checking it again.
    ASSERT_TRUE(game);
  }
  std::unique_ptr<XGameData> game;
};

TEST_F(Phases, MoneyOfEachPhase) {
  XCountry* k = game->GetCountry(kArcadia);
  // Three different amounts, so the result tells which pot was read. Guerrilla and disclosure
  // phases have pots of their own; the other phases listed here spend the bank.
  k->am.amGuerilla = 11;
  k->am.amDisclosure = 22;
  k->nBank = 33;
  struct Case {
    GAME_PHASE phase;
    int money;
  };
  for (const Case& c :
       {Case{.phase = GPH_GUERILLA, .money = 11}, Case{.phase = GPH_COMBAT, .money = 33},
        Case{.phase = GPH_DISCLOSE, .money = 22}, Case{.phase = GPH_DEPLOYMENT, .money = 33},
        Case{.phase = GPH_END_TURN, .money = 33},
        Case{.phase = GPH_NONE, .money = 33}})  // the current phase: deployment
    EXPECT_EQ(game->GetAvailPhaseMoney(k, c.phase), c.money) << c.phase;
  // GPH_NONE stands for whatever phase the game is in, so the same call that gave 33 during
  // deployment now gives 11.
  game->game_phase = GPH_GUERILLA;
  EXPECT_EQ(game->GetAvailPhaseMoney(k, GPH_NONE), 11);
}

// The count of each turn, before and after each disclosure: the quota, at
// most the allies hidden when the turn began, less this turn's disclosures.
TEST_F(Phases, DisclosureQuotaOfTheFirstAndLaterTurns) {
  struct Case {
    int quota;
    int hidden;            // secret allies of RED when its turn begins
    bool later = false;    // RED's second turn (quota nDiscloseFurther)
    // Each value is the smaller of quota and hidden, less the disclosures made so far. Quota 3
    // with 2 hidden allies gives 2, 1, 0; quota 2 with 3 hidden gives the same.
    std::vector<int> can;  // CanDiscloseMore before each disclosure, and after the last
  };
  const Case cases[] = {
      {.quota = 1, .hidden = 1, .can = {1, 0}},
      {.quota = 1, .hidden = 2, .can = {1, 0}},
      {.quota = 1, .hidden = 3, .can = {1, 0}},
      {.quota = 2, .hidden = 1, .can = {1, 0}},
      {.quota = 2, .hidden = 2, .can = {2, 1, 0}},
      {.quota = 2, .hidden = 3, .can = {2, 1, 0}},
      {.quota = 3, .hidden = 1, .can = {1, 0}},
      {.quota = 3, .hidden = 2, .can = {2, 1, 0}},
      {.quota = 3, .hidden = 3, .can = {3, 2, 1, 0}},
      {.quota = 0, .hidden = 2, .can = {0}},
      {.quota = 1, .hidden = 1, .later = true, .can = {1, 0}},
      {.quota = 1, .hidden = 3, .later = true, .can = {1, 0}},
      {.quota = 2, .hidden = 2, .later = true, .can = {2, 1, 0}},
      {.quota = 3, .hidden = 2, .later = true, .can = {2, 1, 0}},
      {.quota = 2, .hidden = 3, .later = true, .can = {2, 1, 0}},
  };
  const unsigned allies[] = {kArcadia, kBorduria, kCaledon};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "quota " << c.quota << ", hidden " << c.hidden
                                    << (c.later ? ", later turn" : ", first turn"));
    game = Strait(ALIENS, GPH_DISCLOSE);
    ASSERT_TRUE(game);
    game->player->player_type = PT_AI;  // nothing to show
    game->scenario->bDiscloseObligatory = 1;
    // RED's second turn comes after both sides have ended one. The quota that should not apply is
    // set to 9, so reading the wrong one shows: quota 1 with 3 hidden allies would then give 3
    // instead of 1.
    if (c.later) {
      EndTurn(*game, RED);
      EndTurn(*game, GREEN);
      game->scenario->nDiscloseFirst = 9;
      game->scenario->nDiscloseFurther = c.quota;
    } else {
      game->scenario->nDiscloseFirst = c.quota;
      game->scenario->nDiscloseFurther = 9;
    }
    ASSERT_EQ(game->GetTurnNumber(), c.later ? 1 : 0);
    // The map may come with secret allies of its own. They are removed first so that exactly
    // `hidden` of them remain.
    for (unsigned id : allies) game->GetCountry(id)->colSecretAlly = COLOR_NONE;
    for (int i = 0; i < c.hidden; ++i) HiddenAllyOf(*game, allies[i], RED);
    for (size_t step = 0; step < c.can.size(); ++step) {
      EXPECT_EQ(game->CanDiscloseMore(), c.can[step]) << "after " << step << " disclosures";
      // The obligation covers the first turn alone. There it equals the number still possible; in
      // the later turn it is 0 even while disclosures are allowed.
      EXPECT_EQ(game->MustDiscloseMore(), c.later ? 0 : c.can[step]) << step;
      // The lists end in 0, and no further disclosure is tried once it is reached.
      if (c.can[step] == 0) break;
      ASSERT_EQ(game->DiscloseCountry(allies[step]), 1);
      ASSERT_EQ(game->disclosed_this_turn, static_cast<int>(step) + 1);
    }
  }
  // The obligation holds only when the scenario sets it.
  game->scenario->bDiscloseObligatory = 0;
  EXPECT_EQ(game->MustDiscloseMore(), 0);
  // A game without a scenario may disclose nothing.
  game->scenario->bDiscloseObligatory = 1;
  // The pointer is set aside, not deleted, and returned below so that the game has its scenario
  // again when it is destroyed.
  XScenario* scenario = std::exchange(game->scenario, nullptr);
  EXPECT_EQ(game->CanDiscloseMore(), 0);
  EXPECT_EQ(game->MustDiscloseMore(), 0);
  game->scenario = scenario;
}

// A side's count is its own: the other side's turns and disclosures do not
// use it up.
TEST_F(Phases, DisclosureQuotaCountsOnlyTheSidesOwnTurns) {
  // Three hidden allies are more than either quota, so the numbers below come from the quota and
  // not from a lack of allies.
  for (unsigned id : {kArcadia, kBorduria, kCaledon}) HiddenAllyOf(*game, id, RED);
  game->scenario->nDiscloseFirst = 2;
  game->scenario->nDiscloseFurther = 1;
  game->scenario->bDiscloseObligatory = 1;
  EndTurn(*game, GREEN);
  EXPECT_EQ(game->CanDiscloseMore(), 2) << "GREEN's turns do not count";
  EXPECT_EQ(game->MustDiscloseMore(), 2);
  // Now RED has a finished turn behind it: the quota changes from 2 to the further quota of 1, and
  // the obligation ends.
  EndTurn(*game, RED);
  EXPECT_EQ(game->CanDiscloseMore(), 1);
  EXPECT_EQ(game->MustDiscloseMore(), 0);
}

TEST_F(Phases, DiscloseCountryAddsTheSidesDisclosure) {
  for (unsigned id : {kArcadia, kBorduria, kCaledon}) HiddenAllyOf(*game, id, RED);
  for (const bool person : {true, false}) {
    SCOPED_TRACE(person);
    game->player->player_type = person ? PT_HUMAN : PT_AI;
    // Both passes share one game, so the count and the history of the first pass are cleared
    // before the second.
    game->disclosed_this_turn = 0;
    game->turn_history->Clear();
    // An undone command after `next` is dropped by the disclosure.
    game->turn_history->Add(new FakeCmd(CMD_FIRE, 0, 0), false, false);
    // Stepping back puts the position before the fake command, which makes it an undone one. A
    // command added at that point replaces what lies ahead, so the history holds one entry
    // afterwards, not two.
    game->turn_history->Back();
    cmdtest::RecordingScreen screen;
    // The first pass disclosed Arcadia; it is hidden again here so that the second pass can
    // disclose it too.
    HiddenAllyOf(*game, kArcadia, RED);
    // With three allies hidden, 2 is the first-turn quota that the scenario itself brings.
    ASSERT_EQ(game->CanDiscloseMore(), 2);
    EXPECT_EQ(game->DiscloseCountry(kArcadia), 1);
    ASSERT_EQ(game->turn_history->hlist.size(), 1u) << "the undone command was dropped";
    ASSERT_TRUE(game->turn_history->IsAtEnd());
    // The cast gives null for any other kind of command, so it is checked before the fields are
    // read.
    const auto* cmd = dynamic_cast<XDiscloseCountryCmd*>(game->turn_history->hlist.back());
    ASSERT_NE(cmd, nullptr);
    EXPECT_EQ(cmd->cid, kArcadia);
    EXPECT_EQ(cmd->color, RED);
    EXPECT_EQ(game->GetCountry(kArcadia)->bDisclosed, 1) << "applied";
    EXPECT_EQ(game->disclosed_this_turn, 1);
    EXPECT_EQ(game->CanDiscloseMore(), 1);
    EXPECT_EQ(screen.events.empty(), !person) << "shown only to a person";
  }
}

TEST_F(Phases, RevenueIsPaidInDosesUntilItRunsOut) {
  XCountry* k = HoldFor(*game, kArcadia, RED);
  k->nBank = 0;
  k->am.amTotalRevenue = 3;
  k->am.amRevenueDoze = 2;
  k->am.amContribution = 0;
  // A total of 3 in doses of 2 pays 2, then the remaining 1, then nothing. The last dose is cut to
  // what is left, so the total ends at 0 and not below.
  for (int bank : {2, 3, 3}) {
    game->CollectRevenue(RED);
    EXPECT_EQ(k->nBank, bank);
  }
  EXPECT_EQ(k->am.amTotalRevenue, 0);
  myList<XCountry*> list;
  game->GetRevenueList(list);
  EXPECT_TRUE(list.empty()) << "nothing more to pay";
  // The second list does not ask whether money is left: a country that has run dry still appears
  // in it.
  game->GetAvailRevenueList(list);
  EXPECT_EQ(list, (myList<XCountry*>{k}));
}

TEST_F(Phases, RevenueNeedsTotalControlWithoutGuerillaDuty) {
  XCountry* k = HoldFor(*game, kArcadia, RED);
  const int bank = k->nBank;
  game->CollectRevenue(GREEN);
  EXPECT_EQ(k->nBank, bank) << "GREEN holds nothing";
  // Being attacked by the holder is not enough to stop revenue; guerrilla money must also be left.
  // Once it is 0 the dose is paid again, although `colAttackedBy` still names RED.
  k->colAttackedBy = RED;  // RED took it by force: guerrillas against RED
  k->am.amGuerilla = 4;
  game->CollectRevenue(RED);
  EXPECT_EQ(k->nBank, bank);
  myList<XCountry*> list;
  game->GetRevenueList(list);
  EXPECT_TRUE(list.empty());
  k->am.amGuerilla = 0;  // spent
  game->CollectRevenue(RED);
  EXPECT_EQ(k->nBank, bank + k->am.amRevenueDoze);
}

TEST_F(Phases, ContributionOfAConqueredEnemyAlly) {
  XCountry* k = HoldFor(*game, kCaledon, RED);
  k->colSecretAlly = GREEN;  // GREEN's disclosed ally, its capital taken by RED
  // No ordinary revenue is left, so the 18 in the bank can only be the contribution. It goes into
  // the country's bank, and the side that took it is noted.
  k->am.amTotalRevenue = 0;
  k->am.amContribution = 18;
  k->nBank = 0;
  k->bDisclosedThisTurn = 1;
  game->CollectRevenue(RED);
  EXPECT_EQ(k->nBank, 18);
  EXPECT_EQ(k->colContributionBy, RED);
  EXPECT_EQ(k->bDisclosedThisTurn, 1) << "cleared only for the ally's side";
  game->CollectRevenue(GREEN);
  EXPECT_EQ(k->bDisclosedThisTurn, 0);
}

TEST_F(Phases, GuerillaDutyOfAttackedCountries) {
  EXPECT_EQ(game->isMustSetupGuerilla(), 0);
  XCountry* arcadia = game->GetCountry(kArcadia);
  XCountry* caledon = game->GetCountry(kCaledon);
  // Caledon is changed first, yet the lists below have Arcadia in front: their order does not
  // follow the order of the attacks.
  for (XCountry* k : {caledon, arcadia}) {
    k->colAttackedBy = GREEN;
    k->am.amGuerilla = 5;
  }
  // Attacked by the player's own side, so it is not RED's duty to set up guerrillas there and it
  // stays out of both lists.
  game->GetCountry(kBorduria)->colAttackedBy = RED;
  EXPECT_EQ(game->isMustSetupGuerilla(), 1);
  myList<XCountry*> countries;
  game->GetGuerillaList(countries);
  EXPECT_EQ(countries, (myList<XCountry*>{arcadia, caledon}));
  myList<unsigned> ids;
  game->GetGuerillaList(ids);
  EXPECT_EQ(ids, (myList<unsigned>{kArcadia, kCaledon}));
  arcadia->am.amGuerilla = 0;
  caledon->am.amGuerilla = 0;
  EXPECT_EQ(game->isMustSetupGuerilla(), 0) << "spent";
}

TEST_F(Phases, FallenFlagsAndIndemnity) {
  XCountry* k = HoldFor(*game, kCaledon, GREEN);
  k->colSecretAlly = RED;  // RED's disclosed ally, overrun by GREEN
  EXPECT_EQ(game->IsFlagDestroyed(kCaledon), 1);
  EXPECT_EQ(game->CanTakeIndemnityRightNow(kCaledon), 1);
  // A contribution already noted for GREEN stands for the indemnity, which can be taken once.
  k->colContributionBy = GREEN;
  EXPECT_EQ(game->CanTakeIndemnityRightNow(kCaledon), 0) << "taken already";
  k->colAttackedBy = GREEN;
  k->am.amGuerilla = 3;
  EXPECT_EQ(game->IsFlagDestroyed(kCaledon), 0) << "its guerrillas still fight";
  k->bDisclosed = 0;
  EXPECT_EQ(game->IsFlagDestroyed(kCaledon), 0);
  // An id without a country gives 0 instead of a failed lookup.
  EXPECT_EQ(game->IsFlagDestroyed(200), 0);
  EXPECT_EQ(game->EndTurn(), 1);
}

}  // namespace
