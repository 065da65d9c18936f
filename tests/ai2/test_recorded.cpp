// Games of the second opponent against itself whose digests were recorded
// once: a change meant to make the opponent faster or leaner must leave
// every command it sends as it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "lib/selfplay.h"
#include "platform/settings_env.h"

namespace ai2test {
namespace {

class Ai2RecordedGames : public testenv::SettingsTest {};

TEST_F(Ai2RecordedGames, SendTheRecordedTurns) {
  struct Case {
    uint32_t mapSeed;
    bool transports;
    uint32_t digest;
  };
  for (const Case& c : {Case{.mapSeed = 5, .transports = true, .digest = 0x3597bf07u},
                        Case{.mapSeed = 12, .transports = true, .digest = 0xa7b9a336u},
                        Case{.mapSeed = 3, .transports = false, .digest = 0xfc1d2c3cu}}) {
    Tools::SelfPlayParams p;
    p.map.width = p.map.height = 48;
    p.map.countries = 9;
    p.map.seed = c.mapSeed;
    p.units = 24;
    p.transports = c.transports;
    p.discloseFirst = 3;
    p.discloseFurther = 2;
    Tools::SelfPlayGame game;
    std::string error;
    ASSERT_TRUE(Tools::BuildSelfPlayGame(p, &game, &error)) << error;
    Tools::SelfPlayReport report;
    Tools::RunSelfPlay(game, 3, &report);
    EXPECT_EQ(report.digest, c.digest) << "map seed " << c.mapSeed;
  }
}

}  // namespace
}  // namespace ai2test
