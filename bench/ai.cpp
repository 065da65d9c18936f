// The first computer player's country graph (neighbours and border hexes)
// on a generated 200 x 120 map of 100 countries, against a reference pass
// that reads every hex and its six neighbours once; and its regrouping of
// 400 enemy units on that map, against a reference that searches each unit's
// fire table once. main ends with
//   ratio-ai-graph R
//   ratio-ai-grouping R
// each time over its reference's (targets 3.0 and 2.0 at most), then the
// tactical searches' lines, the whole game's line and the series' line
// (ai_tactics.h).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "ai/core/aitypes.h"
#include "ai/core/aiunit.h"
#include "ai/core/aiutil.h"
#include "ai/forces/aienforces.h"
#include "ai_tactics.h"
#include "bench_util.h"
#include "lib/gamebuilder.h"
#include "platform/base/hugepages.h"
#include "rules/board/logicmap.h"
#include "rules/board/unit.h"
#include "rules/game/gamedata.h"

namespace {

using namespace Windows;

// 10 x 10 blocks of 20 x 12 hexes, one country each, capital in the block's
// corner; every seventh column of a block is sea and every eleventh hex of
// its last row terrain 5 (of no country).
std::unique_ptr<XGameData> BuildGame() {
  Tools::MapDesc d;
  d.width = 200;
  d.height = 120;
  d.terrain.assign(static_cast<size_t>(d.width) * d.height, 2);
  d.country.assign(static_cast<size_t>(d.width) * d.height, 0);
  for (int x = 0; x < d.width; ++x) {
    for (int y = 0; y < d.height; ++y) {
      const bool sea = x % 20 == 13, wall = y % 12 == 11 && x % 11 == 0;
      d.Terrain(x, y) = sea ? 1 : (wall ? 5 : 2);
      d.Country(x, y) = sea || wall ? 0 : static_cast<uint32_t>(x / 20 + 10 * (y / 12) + 1);
    }
  }
  for (uint32_t id = 1; id <= 100; ++id) {
    const int i = static_cast<int>(id - 1);
    d.countries.push_back({.id = id,
                           .name = "Land" + std::to_string(id),
                           .econ = 1,
                           .capital = {20 * (i % 10), 12 * (i / 10)}});
  }
  std::string error;
  auto game = Tools::GameBuilder().Map(d).Side(ALIENS, PT_AI).Type(GT_SCENARIO).Build(&error);
  if (!game) {
    std::fprintf(stderr, "ai bench: %s\n", error.c_str());
    std::abort();
  }
  return game;
}

XGameData& Game() {
  static std::unique_ptr<XGameData> game = BuildGame();
  return *game;
}

void BuildGraph() {
  aiUtil util(&Game());
  util.BuildNeigborsVector();
  util.BuildBoundaries();
  benchmark::DoNotOptimize(util.GetBoundary(Game().GetCountry(1u), nullptr).size());
}

// Reads every valid hex and its six neighbours once.
void Reference() {
  const XLogicMap& map = *Game().logic_map;
  uint64_t sum = 0;
  for (int x = 0; x < map.GetWidth(); ++x) {
    for (int y = 0; y < map.GetHeight(); ++y) {
      if (!map.IsValid(x, y)) continue;
      sum += map.GetCountry(x, y) + map.GetTerrain(x, y);
      for (int s = 0; s < 6; ++s) {
        const XPOS n = XLogicMap::Neighbor({x, y}, s);
        if (map.IsInside(n.x, n.y)) sum += map.GetCountry(n.x, n.y) + map.GetTerrain(n.x, n.y);
      }
    }
  }
  benchmark::DoNotOptimize(sum);
}

void BM_AiGraph(benchmark::State& state) {
  for (auto _ : state) BuildGraph();
}
BENCHMARK(BM_AiGraph)->Unit(benchmark::kMillisecond);

void BM_AiGraphReference(benchmark::State& state) {
  for (auto _ : state) Reference();
}
BENCHMARK(BM_AiGraphReference)->Unit(benchmark::kMillisecond);

// ---- Enemy grouping

// 400 enemy units, four per country: three close together, one apart, of
// four land types.
const myList<XUnit*>& EnemyUnits() {
  static myList<XUnit*> units = [] {
    myList<XUnit*> out;
    XGameData& game = Game();
    aiTyper::Init();
    aiUnit::Init();
    aiUnit::pData = aiEnForces::pData = aiEnGroup::pData = &game;
    static constexpr int kOffsets[4][2] = {{2, 2}, {3, 3}, {4, 2}, {10, 8}};
    static constexpr UNIT_TYPE kTypes[4] = {U_TANK, U_LBOT, U_HBOT, U_ARTILLERY};
    for (int c = 0; c < 100; ++c)
      for (int k = 0; k < 4; ++k) {
        const XPOS p(20 * (c % 10) + kOffsets[k][0], 12 * (c / 10) + kOffsets[k][1]);
        XUnit* u = Tools::PlaceUnit(game, kTypes[k], p);
        if (!u) {
          std::fprintf(stderr, "ai bench: no unit at (%d, %d)\n", p.x, p.y);
          std::abort();
        }
        out.push_back(u);
      }
    return out;
  }();
  return units;
}

aiEnForces& Forces() {
  static aiEnForces forces;
  return forces;
}

void Regroup() {
  Forces().UpdateGroups(nullptr, EnemyUnits());
  benchmark::DoNotOptimize(Forces().GetGroups().size());
}

// Each unit's fire table searched once.
void FireTables() {
  static myTable<bool> prohibited;
  static myTable<int> fire;
  XGameData& game = Game();
  game.BuildSoftProhibitedTbl(prohibited, game.GetOpponentColor());
  for (XUnit* u : EnemyUnits()) game.GetAvailFire(fire, u, prohibited, 0, false);
  benchmark::DoNotOptimize(fire(0, 0));
}

void BM_AiGrouping(benchmark::State& state) {
  EnemyUnits();
  for (auto _ : state) Regroup();
}
BENCHMARK(BM_AiGrouping)->Unit(benchmark::kMillisecond);

void BM_AiGroupingReference(benchmark::State& state) {
  EnemyUnits();
  for (auto _ : state) FireTables();
}
BENCHMARK(BM_AiGroupingReference)->Unit(benchmark::kMillisecond);

int PrintRatio(bool quick) {
  const int runs = quick ? 3 : 15;
  const double graph = benchutil::BestSeconds(runs, BuildGraph);
  const double reference = benchutil::BestSeconds(runs, Reference);
  std::printf("ratio-ai-graph %.3f\n", graph / reference);
  EnemyUnits();
  Regroup();
  const double grouping = benchutil::BestSeconds(runs, Regroup);
  const double tables = benchutil::BestSeconds(runs, FireTables);
  std::printf("ratio-ai-grouping %.3f\n", grouping / tables);
  std::fflush(stdout);
  aibench::PrintTacticsRatios(quick);
  aibench::PrintAiVsAi(quick);
  aibench::PrintAiSeries(quick);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The heap the game runs the opponent in.
  Quarn::restartWithHugePageHeap(argv);
  return benchutil::RunThenCompare(argc, argv, PrintRatio);
}
