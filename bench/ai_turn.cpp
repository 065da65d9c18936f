// The first computer player's whole turn: MakeMove at levels 1 and 3 on
// generated maps of 40 x 40 (6 countries, 20 units a side) and 100 x 60
// (30 countries, 120 units a side), and a 20-turn game of two of them on
// the larger map, which prints
//   aivsai-20 seconds S peak-rss-mb M
// (limit: M at most 256). A short run plays two turns on the smaller map.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "ai/turn/xai.h"
#include "ai_tactics.h"
#include "bench_util.h"
#include "lib/selfplaygame.h"
#include "lib/xaiplay.h"
#include "platform/settings/profile.h"
#include "rules/game/gamedata.h"

namespace aibench {
namespace {

using namespace Windows;

Tools::SelfPlayParams Params(bool large) {
  Tools::SelfPlayParams p;
  if (large)
    p.map = {.width = 100, .height = 60, .countries = 30, .landPercent = 70, .seed = 3};
  else
    p.map = {.width = 40, .height = 40, .countries = 6, .landPercent = 55, .seed = 3};
  p.units = large ? 120 : 20;
  p.transports = true;
  return p;
}

// The first map seed whose home countries hold the units.
Tools::SelfPlayGame Build(bool large) {
  Tools::SelfPlayParams params = Params(large);
  std::string error;
  for (int attempt = 0; attempt < 50; ++attempt, ++params.map.seed) {
    Tools::SelfPlayGame game;
    if (Tools::BuildSelfPlayGame(params, &game, &error)) return game;
  }
  std::fprintf(stderr, "ai turn bench: %s\n", error.c_str());
  std::abort();
}

// One turn of RED on a fresh game each iteration (the turn changes the game).
// A smoke run plays on the small map only.
void BM_AiTurn(benchmark::State& state) {
  const bool large = state.range(0) != 0 && !benchutil::SmokeRun();
  const int level = static_cast<int>(state.range(1));
  enVelkorProfile::WriteInt("misc", "AILevel", level);
  XGameData::ai_simulation = 1;
  for (auto _ : state) {
    state.PauseTiming();
    Tools::SelfPlayGame game = Build(large);
    XGameData::pBuffer->Clear();
    XAI ai(game.red.get());
    state.ResumeTiming();
    ai.MakeMove();
  }
  XGameData::ai_simulation = 0;
}
BENCHMARK(BM_AiTurn)
    ->ArgsProduct({{0, 1}, {1, 3}})
    ->ArgNames({"large", "level"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

void PrintAiVsAi(bool quick) {
  Tools::SelfPlayGame game = Build(!quick && !benchutil::SmokeRun());
  Tools::XaiPlayReport report;
  const auto start = std::chrono::steady_clock::now();
  Tools::RunXaiGame(game, quick ? 2 : 20, 3, 1, &report);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  std::printf("aivsai-%d seconds %.1f peak-rss-mb %.1f\n", report.turns, took.count(),
              Tools::PeakResidentKb() / 1024.0);
  std::fflush(stdout);
}

}  // namespace aibench
