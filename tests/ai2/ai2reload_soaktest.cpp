// A self-play game whose two computer players are saved, destroyed and
// rebuilt from their blocks after every turn plays exactly as the game that
// never stopped.
#include <gtest/gtest.h>

#include <string>

#include "lib/gamedump.h"
#include "lib/selfplay.h"
#include "platform/settings/profile.h"
#include "platform/settings_env.h"

namespace ai2test {
namespace {

using namespace Windows;

// Plays each seed twice, once straight through and once with reloads, then compares the runs by
// the digest of their turns, their refused counts and a dump of each side's game taken after the
// last turn.
class Ai2ReloadSoak : public testenv::SettingsTest {};

TEST_F(Ai2ReloadSoak, AGameReloadedEveryTurnIsTheGameThatNeverStopped) {
  enVelkorProfile::WriteInt("misc", "AI2UseTransports", 1);
  struct Run {
    Tools::SelfPlayReport report;
    std::string red, green;
  };
  auto play = [](uint32_t seed, int reloadEvery) {
    Tools::SelfPlayParams p;
    p.map.width = p.map.height = 32;
    p.map.countries = 6;
    p.map.seed = seed;
    p.units = 8;
    p.transports = true;
    Tools::SelfPlayGame game;
    std::string error;
    EXPECT_TRUE(Tools::BuildSelfPlayGame(p, &game, &error)) << error;
    Run run;
    // A fatal ASSERT cannot be used in a lambda that returns a value, so a failed build is only
    // recorded above; returning the empty Run here keeps the null game from being dereferenced
    // below.
    if (!game.red) return run;
    Tools::RunSelfPlay(game, 20, &run.report, {}, {.reloadEvery = reloadEvery});
    run.red = Tools::DumpGame(*game.red);
    run.green = Tools::DumpGame(*game.green);
    return run;
  };
  for (uint32_t seed : {1u, 5u, 21u}) {
    SCOPED_TRACE(seed);
    const Run whole = play(seed, 0);
    const Run reloaded = play(seed, 1);
    // 20 turns for each of two sides, reloaded after every one: 20 * 2 = 40.
    EXPECT_EQ(reloaded.report.reloads, 40);
    EXPECT_EQ(reloaded.report.digest, whole.report.digest) << "the same turns were sent";
    EXPECT_EQ(reloaded.red, whole.red);
    EXPECT_EQ(reloaded.green, whole.green);
    // Refusals need not be zero, only equal in both runs.
    EXPECT_EQ(reloaded.report.refused, whole.report.refused);
    EXPECT_EQ(reloaded.report.diverged, 0);
  }
}

}  // namespace
}  // namespace ai2test
