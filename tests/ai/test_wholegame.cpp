// Whole games of the first opponent against itself on a generated continent:
// both sides move, fire and buy, no loop reaches its cap, and a seed always
// gives the same turns.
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

}  // namespace
}  // namespace aitest
