// The second-generation computer player's turn on the self-play game of
// 128 x 128 hexes, 24 countries and 100 units a side with transports, after
// two warm-up turns a side. main ends with
//   ratio-ai2-turn R
// the mean seconds of a turn (four turns a side at least, also in a short
// run) over the budget of 0.5 s, and
//   ratio-ai2-tblturns R
// the time of one turn-table search (ability 1, allowance 20, from a hex near
// the centre) over the time of the map's table flood of the same reach (step
// 20, maximum 400), best of several runs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "ai2/core/ai2defs.h"
#include "ai2/precalc/ai2precalculator.h"
#include "ai2/core/ai2util.h"
#include "ai2/xai2.h"
#include "bench_util.h"
#include "lib/selfplay.h"
#include "rules/game/gamedata.h"
#include "rules/map/logicmap.h"

namespace {

using namespace Windows;

constexpr double kBudgetSeconds = 0.5;
constexpr int kWarmUpTurns = 2;
constexpr int kMeasuredTurns = 4;

Tools::SelfPlayParams Params() {
  Tools::SelfPlayParams p;
  p.map.width = p.map.height = 128;
  p.map.countries = 24;
  p.map.seed = 7;
  p.units = 100;
  p.transports = true;
  return p;
}

Tools::SelfPlayGame BuildGame() {
  Tools::SelfPlayGame game;
  std::string error;
  if (!Tools::BuildSelfPlayGame(Params(), &game, &error)) {
    std::fprintf(stderr, "ai2 bench: %s\n", error.c_str());
    std::abort();
  }
  return game;
}

// Both sides' computer players on one game, past the warm-up.
struct World {
  Tools::SelfPlayGame game = BuildGame();
  XAI2 red{game.red.get()};
  XAI2 green{game.green.get()};
  World() {
    XGameData::ai_simulation = 1;
    XGameData::pBuffer->Clear();
    for (int t = 0; t < kWarmUpTurns; ++t) Pair();
  }
  void Pair() {
    red.MakeMove();
    green.MakeMove();
  }
};

void BM_Ai2TurnPair(benchmark::State& state) {
  static World world;
  for (auto _ : state) world.Pair();
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_Ai2TurnPair)->Unit(benchmark::kMillisecond);

// RED's precalculator on a fresh game.
struct Precalc {
  Tools::SelfPlayGame game = BuildGame();
  ai2Util util{game.red.get()};
  ai2Typer typer{game.red->player->race};
  ai2Precalculator pre{game.red.get(), &util, &typer};
  myTable<unsigned int> free;
  myList<XPOS> centre;
  Precalc() {
    const XLogicMap& map = *game.red->logic_map;
    XPOS c{map.GetWidth() / 2, map.GetHeight() / 2};
    if (!map.IsValid(c)) ++c.x;
    centre.push_back(c);
  }
};

void BM_Ai2TblTurns(benchmark::State& state) {
  static Precalc p;
  myTable<double> out;
  for (auto _ : state) {
    p.pre.GetSelfTblTurns(out, p.centre, UA_HEAVY, 20, p.free, 0.0);
    benchmark::DoNotOptimize(out.GetData());
  }
}
BENCHMARK(BM_Ai2TblTurns)->Unit(benchmark::kMicrosecond);

// The reference of the ratio: the map's table flood of the same reach.
void BM_Ai2TblTurnsFlood(benchmark::State& state) {
  static Precalc p;
  const XLogicMap& map = *p.game.red->logic_map;
  myTable<int> flood;
  myTable<bool> none(map.GetWidth(), map.GetHeight());
  for (auto _ : state) {
    map.GetNearestAreas(flood, UA_HEAVY, p.centre, 20, 400, false, none, COST_IMPASSABLE);
    benchmark::DoNotOptimize(flood.GetData());
  }
}
BENCHMARK(BM_Ai2TblTurnsFlood)->Unit(benchmark::kMicrosecond);

void BM_Ai2TurnsForUnits(benchmark::State& state) {
  static Precalc p;
  for (auto _ : state) p.pre.PrecalculateTurnsForUnits();
}
BENCHMARK(BM_Ai2TurnsForUnits)->Unit(benchmark::kMillisecond);

void PrintTblTurnsRatio(bool quick) {
  Precalc p;
  const XLogicMap& map = *p.game.red->logic_map;
  myTable<double> turns;
  myTable<int> flood;
  myTable<bool> none(map.GetWidth(), map.GetHeight());
  // Many short runs: the best of them is the least disturbed by other load.
  const int runs = quick ? 5 : 300;
  const double ours = benchutil::BestSeconds(
      runs, [&] { p.pre.GetSelfTblTurns(turns, p.centre, UA_HEAVY, 20, p.free, 0.0); });
  const double theirs = benchutil::BestSeconds(runs, [&] {
    map.GetNearestAreas(flood, UA_HEAVY, p.centre, 20, 400, false, none, COST_IMPASSABLE);
  });
  std::printf("ratio-ai2-tblturns %.3f\n", theirs > 0 ? ours / theirs : 0.0);
}

int PrintRatio(bool quick) {
  PrintTblTurnsRatio(quick);
  Tools::SelfPlayGame game = BuildGame();
  Tools::SelfPlayReport report;
  Tools::RunSelfPlay(game, kWarmUpTurns + kMeasuredTurns, &report);
  double sum = 0;
  int n = 0;
  for (const Tools::SelfPlayTurn& t : report.turns) {
    if (t.turn <= kWarmUpTurns) continue;
    sum += t.seconds;
    ++n;
  }
  const double mean = n ? sum / n : 0.0;
  std::printf("ai2-turn-mean-s %.4f turns %d refused %d asserts %d diverged %d\n", mean, n,
              report.refused, report.asserts, report.diverged);
  std::printf("ratio-ai2-turn %.3f\n", mean / kBudgetSeconds);
  std::fflush(stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return benchutil::RunThenCompare(argc, argv, PrintRatio);
}
