// Whole games of the first opponent against itself on a generated continent:
// both sides move, fire and buy, no loop reaches its cap, a seed always gives
// the same turns, and players saved and loaded after every turn play the game
// that never stopped.
#include <gtest/gtest.h>

#include <string>

#include "lib/selfplaygame.h"
#include "lib/xaiplay.h"
#include "platform/settings_env.h"

namespace aitest {
namespace {

using namespace Windows;

Tools::SelfPlayParams Continent() {
  Tools::SelfPlayParams p;
  p.map = {.width = 32, .height = 24, .countries = 5, .landPercent = 60, .seed = 7};
  p.units = 10;
  p.transports = true;
  p.homeBank = 30;
  return p;
}

class AiWholeGame : public testenv::SettingsTest {
 protected:
  Tools::XaiPlayReport Play() {
    Tools::SelfPlayGame game;
    std::string error;
    EXPECT_TRUE(Tools::BuildSelfPlayGame(Continent(), &game, &error)) << error;
    Tools::XaiPlayReport report;
    if (game.red) Tools::RunXaiGame(game, 20, 3, 5, &report);
    return report;
  }
};

TEST_F(AiWholeGame, BothSidesMoveFireAndBuyAndTheSeedReplaysAlike) {
  testenv::takeLines();
  const Tools::XaiPlayReport first = Play();
  std::string capped;
  for (const std::string& line : testenv::takeLines())
    if (line.find("searches made") != std::string::npos ||
        line.find("passes made") != std::string::npos ||
        line.find("maneuvers made") != std::string::npos ||
        line.find("ERROR: AI") != std::string::npos)
      capped += line + "\n";
  EXPECT_TRUE(capped.empty()) << capped;
  ASSERT_EQ(first.turns, 20);
  ASSERT_EQ(first.sent.size(), 2u);
  for (const auto& side : first.sent) {
    const auto& color = side.first;
    const auto& types = side.second;
    auto count = [&](uint32_t type) {
      const auto it = types.find(type);
      return it == types.end() ? 0 : it->second;
    };
    EXPECT_GT(count(1), 0) << "moves of side " << color;
    EXPECT_GT(count(2), 0) << "fires of side " << color;
    EXPECT_GT(count(3), 0) << "purchases of side " << color;
  }
  const Tools::XaiPlayReport second = Play();
  EXPECT_EQ(first.digest, second.digest) << "the same seed sends the same turns";
  EXPECT_EQ(first.sent, second.sent);
}

// Players whose groups and plans outlive their turns, as against a person:
// saved, destroyed, rebuilt and loaded after every turn, they send the turns
// of the players that never stopped, byte for byte.
TEST_F(AiWholeGame, PlayersReloadedAfterEveryTurnPlayTheGameThatNeverStopped) {
  struct Case {
    uint32_t mapSeed;
    int level;
    uint64_t seed;
  };
  for (const Case& c :
       {Case{.mapSeed = 7, .level = 3, .seed = 5}, Case{.mapSeed = 11, .level = 2, .seed = 2},
        Case{.mapSeed = 3, .level = 1, .seed = 9}}) {
    Tools::SelfPlayParams p = Continent();
    p.map.seed = c.mapSeed;
    Tools::XaiPlayReport reports[2];
    for (int reloadEvery : {0, 1}) {
      Tools::SelfPlayGame game;
      std::string error;
      ASSERT_TRUE(Tools::BuildSelfPlayGame(p, &game, &error)) << error;
      Tools::XaiPlayOptions options{.keepParts = true, .reloadEvery = reloadEvery};
      Tools::RunXaiGame(game, 20, c.level, c.seed, &reports[reloadEvery], options);
    }
    SCOPED_TRACE("map seed " + std::to_string(c.mapSeed));
    EXPECT_EQ(reports[1].reloads, 40);
    EXPECT_EQ(reports[1].turns, 20);
    EXPECT_EQ(reports[1].sent, reports[0].sent);
    EXPECT_EQ(reports[1].digest, reports[0].digest);
  }
}

}  // namespace
}  // namespace aitest
