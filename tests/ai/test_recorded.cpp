// Games of the first opponent against itself whose digests were recorded
// once: a change meant to make the opponent faster or leaner must leave
// every record it sends as it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "lib/selfplaygame.h"
#include "lib/xaiplay.h"
#include "platform/settings_env.h"

namespace aitest {
namespace {

using namespace Windows;

class AiRecordedGames : public testenv::SettingsTest {};

TEST_F(AiRecordedGames, SendTheRecordedTurns) {
  struct Case {
    uint32_t mapSeed;
    int level;
    uint64_t seed;
    uint32_t digest;
  };
  for (const Case& c : {Case{.mapSeed = 7, .level = 3, .seed = 5, .digest = 0x0eb2ff4au},
                        Case{.mapSeed = 11, .level = 3, .seed = 2, .digest = 0xaded11c2u},
                        Case{.mapSeed = 7, .level = 1, .seed = 9, .digest = 0xf75b99ffu}}) {
    Tools::SelfPlayParams p;
    p.map = {.width = 32, .height = 24, .countries = 5, .landPercent = 60, .seed = c.mapSeed};
    p.units = 10;
    p.transports = true;
    p.homeBank = 30;
    Tools::SelfPlayGame game;
    std::string error;
    ASSERT_TRUE(Tools::BuildSelfPlayGame(p, &game, &error)) << error;
    Tools::XaiPlayReport report;
    Tools::RunXaiGame(game, 5, c.level, c.seed, &report);
    EXPECT_EQ(report.turns, 5);
    EXPECT_EQ(report.digest, c.digest) << "map seed " << c.mapSeed << " level " << c.level;
  }
}

}  // namespace
}  // namespace aitest
