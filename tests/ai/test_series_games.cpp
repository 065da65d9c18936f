// Whole series of the first opponent against itself, run through the tool:
// every command is accepted, and every demo scenario plays with a clean log.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "series_fixture.h"

namespace aitest {
namespace {

namespace fs = std::filesystem;

// Each side's turn passes through the shared stream, which the series
// rewrites between turns: the opponents' commands are all accepted where
// they are made and where they are replayed, and the closing line says so.
TEST_F(AiSeries, ASeriesGameHasNoRefusedCommand) {
  const std::string text =
      RunTool("aiseries --games 1 --max-turns 6 --seed 5 scenarios/twinisles.scn 2>&1");
  EXPECT_NE(text.find("aiseries games 1 refused 0 asserts 0\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("[assert]"), std::string::npos) << text;
}

// At every level, the archipelago's packed land groups keep a move each
// turn: their joint placement never leaves units in a ring, each on the
// next one's start hex (at level 1 such a ring once stranded a 13-unit
// group: "! lstBestMoves.empty()").
TEST_F(AiSeries, PackedGroupsKeepAMoveAtEveryLevel) {
  for (const char* level : {"1", "2", "3"}) {
    const std::string text =
        RunTool(std::string("aiseries --games 2 --max-turns 10 --seed 5 --level ") + level +
                " scenarios/net/archipelago.scn 2>&1");
    EXPECT_NE(text.find("aiseries games 2 refused 0 asserts 0\n"), std::string::npos)
        << "level " << level << "\n"
        << text;
  }
}

// Every scenario of the demo data, played by the computer for a few turns,
// logs no error and no assertion.
TEST_F(AiSeries, EveryDemoScenarioPlaysWithACleanLog) {
  std::vector<std::string> scenarios;
  for (const auto& e : fs::recursive_directory_iterator("scenarios"))
    if (e.path().extension() == ".scn") scenarios.push_back(e.path().generic_string());
  std::sort(scenarios.begin(), scenarios.end());
  ASSERT_GE(scenarios.size(), 5u);
  for (const std::string& scenario : scenarios) {
    const std::string text =
        RunTool("aiseries --games 1 --max-turns 3 --seed 5 " + scenario + " 2>&1");
    EXPECT_NE(text.find("aiseries games 1 refused 0 asserts 0\n"), std::string::npos)
        << scenario << "\n"
        << text;
    EXPECT_EQ(text.find("ERROR"), std::string::npos) << scenario << "\n" << text;
  }
}

}  // namespace
}  // namespace aitest
