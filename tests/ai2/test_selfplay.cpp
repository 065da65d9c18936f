// The self-play game: the deal of countries, money and units, and a short
// game of two computer players over the turn stream.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include "ai2/core/ai2defs.h"
#include "ai2_fixture.h"
#include "lib/gamedump.h"
#include "lib/selfplay.h"
#include "platform/settings/profile.h"
#include "platform/settings_env.h"
#include "rules/game/command.h"
#include "rules/game/scenario.h"

namespace ai2test {
namespace {

// Builds small generated games for two computer sides, RED and GREEN, and checks how they are set
// up and how they play. Each build fills a SelfPlayGame with one game state per side, and
// RunSelfPlay then plays a number of rounds on both and fills a report. The tests read the states
// directly for the deal, and the report for whether the two stayed in step. Fixed map seeds make a
// game repeatable, so a failure can be played again from its parameters.
Tools::SelfPlayParams Small(bool transports = false) {
  Tools::SelfPlayParams p;
  p.map.width = p.map.height = 48;
  p.map.countries = 9;
  p.map.seed = 5;
  p.units = 20;
  p.transports = transports;
  p.discloseFirst = 3;
  p.discloseFurther = 2;
  return p;
}

TEST(Ai2DriverSelfPlay, TheDeal) {
  for (bool transports : {false, true}) {
    Tools::SelfPlayGame game;
    std::string error;
    ASSERT_TRUE(Tools::BuildSelfPlayGame(Small(transports), &game, &error)) << error;
    // The dumps match although the player differs (RED in one state, GREEN in the other), so the
    // dump can't cover the local player. The map, unit and scenario checks below then need to read
    // RED's state only.
    EXPECT_EQ(Tools::DumpGame(*game.red), Tools::DumpGame(*game.green))
        << "both sides' states hold the same game";
    XGameData& g = *game.red;
    EXPECT_EQ(g.player->color, RED);
    EXPECT_EQ(game.green->player->color, GREEN);
    EXPECT_EQ(g.player->player_type, PT_AI);
    EXPECT_EQ(g.scenario->nDiscloseFirst, 3);
    EXPECT_EQ(g.scenario->nDiscloseFurther, 2);
    EXPECT_EQ(g.game_type, GT_SCENARIO);

    ASSERT_NE(game.redHome, game.greenHome);
    for (auto [id, side] : {std::pair{game.redHome, RED}, std::pair{game.greenHome, GREEN}}) {
      const XCountry* home = g.GetCountry(id);
      EXPECT_TRUE(home->isDisclosedAlly(side));
      EXPECT_EQ(home->colCapitalColor, side);
      EXPECT_EQ(home->nBank, 20);
    }
    EXPECT_LT(g.GetCountry(game.redHome)->capital.capital_position[0].x,
              g.GetCountry(game.greenHome)->capital.capital_position[0].x);

    // Secret allies per class: the sides' counts differ by at most one, and
    // some countries stay neutral.
    std::map<int, int> red, green;
    int neutral = 0;
    myList<XCountry*> all;
    g.country_list->GetCountries(all);
    for (const XCountry* c : all) {
      // The homes are disclosed allies from the start and would fail the next check, so they are
      // left out of the count.
      if (c->id == static_cast<int>(game.redHome) || c->id == static_cast<int>(game.greenHome))
        continue;
      EXPECT_FALSE(c->isDisclosed());
      if (c->colSecretAlly == RED) ++red[c->econ];
      if (c->colSecretAlly == GREEN) ++green[c->econ];
      neutral += c->isTrueNeutral();
    }
    // operator[] gives 0 for a class in which a side has no secret ally. Counts of 2 and 1 pass, 2
    // and 0 fail.
    for (int econ = 0; econ < 3; ++econ) EXPECT_LE(std::abs(red[econ] - green[econ]), 1) << econ;
    EXPECT_GT(neutral, 0);

    // Units: 20 a side in the home country or its waters; transports only
    // when asked.
    std::map<COLOR, int> units;
    bool anyTransport = false;
    for (const XUnit* u : g.all_units->units) {
      ++units[u->color];
      const unsigned home = u->color == RED ? game.redHome : game.greenHome;
      EXPECT_EQ(g.GetTerritoryID(u->pos.x, u->pos.y), home) << u->id;
      EXPECT_EQ(u->m_info->race, u->color == RED ? ALIENS : HUMANS);
      anyTransport |= u->m_info->slots > 0;
    }
    EXPECT_EQ(units[RED], 20);
    EXPECT_EQ(units[GREEN], 20);
    // Checked both ways: a transport must turn up when asked for, and none may when not.
    EXPECT_EQ(anyTransport, transports);
  }
}

TEST(Ai2DriverSelfPlay, BadRequestsAreRefused) {
  Tools::SelfPlayGame game;
  std::string error;
  Tools::SelfPlayParams p = Small();
  p.units = 501;
  EXPECT_FALSE(Tools::BuildSelfPlayGame(p, &game, &error));
  EXPECT_NE(error.find("0 to 500"), std::string::npos) << error;
  // 500 passes the range check that stops 501, but that many units don't fit on this 48 x 48 map,
  // so a different error is expected.
  p.units = 500;
  EXPECT_FALSE(Tools::BuildSelfPlayGame(p, &game, &error));
  EXPECT_NE(error.find("no room"), std::string::npos) << error;
  EXPECT_FALSE(game.red);
}

class Ai2DriverSelfPlayRun : public testenv::SettingsTest {};
class Ai2DeathmatchFirstRound : public testenv::SettingsTest {};

TEST_F(Ai2DriverSelfPlayRun, TwoComputersPassTurnsCleanlyAndAlike) {
  auto run = [](bool deathmatch) {
    Tools::SelfPlayParams p = Small(true);
    p.deathmatch = deathmatch;
    Tools::SelfPlayGame game;
    std::string error;
    // ASSERT_TRUE can't be used in a lambda that returns a value. After a failed build the run is
    // skipped, and the empty report stops the test at the size check below.
    EXPECT_TRUE(Tools::BuildSelfPlayGame(p, &game, &error)) << error;
    Tools::SelfPlayReport report;
    if (game.red) Tools::RunSelfPlay(game, 3, &report);
    return report;
  };
  for (bool deathmatch : {false, true}) {
    const Tools::SelfPlayReport a = run(deathmatch), b = run(deathmatch);
    // Three rounds of two sides make six turns. It is an ASSERT because turns[0] and turns[1] are
    // read next.
    ASSERT_EQ(a.turns.size(), 6u);
    EXPECT_EQ(a.turns[0].side, RED);
    EXPECT_EQ(a.turns[1].side, GREEN);
    for (const Tools::SelfPlayTurn& t : a.turns) EXPECT_GE(t.commands, 6) << t.turn;
    // Five phase ends in each of six turns make 30, and one turn end each makes 6. This is also
    // why a turn has at least 5 + 1 = 6 commands.
    EXPECT_EQ(a.commandsByType.at(CMD_END_PHASE), 30);
    EXPECT_EQ(a.commandsByType.at(CMD_END_TURN), 6);
    EXPECT_EQ(a.refused, 0) << deathmatch;
    EXPECT_EQ(a.asserts, 0) << deathmatch;
    EXPECT_EQ(a.diverged, 0) << deathmatch;
    EXPECT_EQ(a.digest, b.digest) << "the same game plays the same way";
    // Without this, two runs that both left the digest at 0 would pass as alike.
    EXPECT_NE(a.digest, 0u);
  }
}

// A deathmatch on a 32 x 32 map of six countries, eight units a side.
Tools::SelfPlayReport PlayDeathmatch(uint32_t seed, int turns) {
  Tools::SelfPlayParams p;
  p.map.width = p.map.height = 32;
  p.map.countries = 6;
  p.map.seed = seed;
  p.units = 8;
  p.deathmatch = true;
  Tools::SelfPlayGame game;
  std::string error;
  EXPECT_TRUE(Tools::BuildSelfPlayGame(p, &game, &error)) << error;
  Tools::SelfPlayReport report;
  if (game.red) Tools::RunSelfPlay(game, turns, &report);
  return report;
}

// Map seed 21: GREEN's blind first turn moves onto the hex where RED's first
// turn set up a unit. Both sides end the first round in one state, RED's
// turn before GREEN's, GREEN's move dropped, and later turns agree.
TEST_F(Ai2DeathmatchFirstRound, BothSidesEndItAlike) {
  const Tools::SelfPlayReport r = PlayDeathmatch(21, 3);
  ASSERT_EQ(r.turns.size(), 6u);
  EXPECT_EQ(r.diverged, 0);
  EXPECT_EQ(r.asserts, 0);
  EXPECT_EQ(r.refused, 0);
}

TEST_F(Ai2DriverSelfPlayRun, FiftyDeathmatchesStayAlike) {
  for (uint32_t seed = 1; seed <= 50; ++seed) {
    const Tools::SelfPlayReport r = PlayDeathmatch(seed, 3);
    // EXPECT rather than ASSERT, so one bad seed is reported by number and the remaining seeds
    // still run.
    EXPECT_EQ(r.turns.size(), 6u) << seed;
    EXPECT_EQ(r.diverged, 0) << seed;
    EXPECT_EQ(r.asserts, 0) << seed;
  }
}

}  // namespace
}  // namespace ai2test
