// The second-generation computer player's turn on the self-play game of
// 128 x 128 hexes, 24 countries and 100 units a side with transports, after
// two warm-up turns a side. main ends with
//   ratio-ai2-tblturns R
// the time of one turn-table search (ability 1, allowance 20, from a hex near
// the centre) over the time of the map's table flood of the same reach (step
// 20, maximum 400), best of several runs; then, from a game played on one
// thread in a process of its own before the benchmarks,
//   ratio-ai2-turn R
// the mean processor time of a turn (all six turns a side, warm-up ones
// included, also in a short run) over the budget of 0.5 s, and
//   ai2-peak-rss-mb M
// the game's peak resident memory (target 256 at most). Also measured: the
// first distribution with 50 plans and 1,000 items, and a plan's transport
// estimate for 1 to 4 passengers (for tuning). A smoke run plays one short
// turn on a 48 x 48 map.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>

#include "ai2/core/ai2defs.h"
#include "ai2/core/ai2parallel.h"
#include "ai2/core/ai2util.h"
#include "ai2/precalc/ai2precalculator.h"
#include "ai2/strategy/ai2manager.h"
#include "ai2/strategy/ai2plan.h"
#include "ai2/strategy/ai2resource.h"
#include "ai2/xai2.h"
#include "bench_util.h"
#include "lib/selfplay.h"
#include "lib/xaiplay.h"
#include "platform/base/hugepages.h"
#include "rules/board/country.h"
#include "rules/board/logicmap.h"
#include "rules/board/unit.h"
#include "rules/board/unitlist.h"
#include "rules/game/gamedata.h"

namespace {

using namespace Windows;

constexpr double kBudgetSeconds = 0.5;
const bool kSmoke = benchutil::SmokeRun();
const int kWarmUpTurns = kSmoke ? 1 : 2;
const int kMeasuredTurns = kSmoke ? 1 : 4;

Tools::SelfPlayParams Params() {
  Tools::SelfPlayParams p;
  p.map.width = p.map.height = kSmoke ? 48 : 128;
  p.map.countries = kSmoke ? 8 : 24;
  p.map.seed = 7;
  p.units = kSmoke ? 30 : 100;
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
  ai2TurnTable out;
  for (auto _ : state) {
    p.pre.GetSelfTblTurns(out, p.centre, UA_HEAVY, 20, p.free, 0.0);
    benchmark::DoNotOptimize(out(0, 0));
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

// RED's strategy on a game of 50 countries and 100 units a side, its tables
// refreshed as a pass does before plans are made.
struct Strategy {
  Tools::SelfPlayGame game = [] {
    Tools::SelfPlayParams p = Params();
    p.map.countries = kSmoke ? 16 : 50;
    Tools::SelfPlayGame g;
    std::string error;
    if (!Tools::BuildSelfPlayGame(p, &g, &error)) {
      std::fprintf(stderr, "ai2 bench: %s\n", error.c_str());
      std::abort();
    }
    return g;
  }();
  XGameData& red = *game.red;
  ai2Util util{&red};
  ai2Typer typer{red.player->race};
  ai2Precalculator pre{&red, &util, &typer};
  ai2Manager manager{&red, &util, &typer, &pre};
  Strategy() {
    red.game_phase = GPH_GUERILLA;
    pre.PrecalculateBestGuerillaPosesForCountries();
    pre.PrecalculateTargetsForCountries();
    pre.BuildTblsLimitedCountries({});
    pre.PrecalculateTurnsForCountries();
    pre.PrecalculateTurnsForUnits();
    pre.PrecalculateMPsForMyTransports();
    pre.PrecalculateMPsToLoadForMyUnits();
  }
};

// The first distribution: 50 plans, the side's 200 units and money records
// up to 1,000 items.
void BM_Ai2PreliminaryDistribute(benchmark::State& state) {
  static Strategy s;
  myList<XUnit*> units;
  s.red.all_units->GetUnits(units, RED);
  s.red.all_units->GetUnits(units, GREEN);
  myList<XCountry*> countries;
  s.red.country_list->GetCountries(countries);
  for (auto _ : state) {
    state.PauseTiming();
    myList<ai2Plan*> plans;
    s.manager.CreatePlans(plans);
    myList<ai2Resource*> money;
    auto country = countries.begin();
    for (size_t i = units.size(); i < 1000; ++i) {
      money.push_back(new ai2Resource{.color = i % 2 ? RED : GREEN,
                                      .pCountry = *country,
                                      .nTurn = static_cast<int32_t>(i % 4)});
      if (++country == countries.end()) country = countries.begin();
    }
    state.ResumeTiming();
    benchmark::DoNotOptimize(s.manager.PreliminaryDistributeResources(plans, money, {}));
    state.PauseTiming();
    std::set<const ai2Resource*> held;
    for (const ai2Plan* p : plans) {
      held.insert(p->GetMyResourceList().begin(), p->GetMyResourceList().end());
      held.insert(p->GetEnResourceList().begin(), p->GetEnResourceList().end());
    }
    for (ai2Resource* r : money)
      if (!held.contains(r)) delete r;
    delete_all_from_stlc(plans);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Ai2PreliminaryDistribute)->Unit(benchmark::kMillisecond)->Iterations(3);

// A land plan's turns to its target for 1 to 4 passengers of a transport.
void BM_Ai2TransportEstimate(benchmark::State& state) {
  static Strategy s;
  static ai2Plan* plan = [] {
    myList<ai2Plan*> plans;
    s.manager.CreatePlans(plans);
    ai2Plan* last = plans.back();
    plans.pop_back();
    delete_all_from_stlc(plans);
    last->BuildTblsMPsToTarget();
    return last;
  }();
  myList<XUnit*> mine, bots;
  s.red.all_units->GetUnits(mine, RED);
  const XUnit* transport = nullptr;
  for (XUnit* u : mine) {
    if (u->m_info->slots > 0 && u->m_info->ability != UA_NAVAL && !transport) transport = u;
    if (u->m_info->slots == 0 && u->m_info->mp > 0 && !u->IsInside() &&
        static_cast<int64_t>(bots.size()) < state.range(0))
      bots.push_back(u);
  }
  if (!transport) {
    state.SkipWithError("no land transport");
    return;
  }
  // The worker, not GetMyTurnsToTarget, which remembers its answers.
  myList<const myTable<int>*> tables;
  for (const XUnit* u : bots) tables.push_back(&plan->GetTblMPsToTarget(u));
  for (auto _ : state) benchmark::DoNotOptimize(plan->GetMyTurnsTo(tables, transport, bots, {}));
}
BENCHMARK(BM_Ai2TransportEstimate)->DenseRange(1, 4)->Unit(benchmark::kMillisecond);

void PrintTblTurnsRatio(bool quick) {
  Precalc p;
  const XLogicMap& map = *p.game.red->logic_map;
  ai2TurnTable turns;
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

// The 128 x 128 game on one thread, in a child process so that its memory
// is its own: the mean processor time of all its turns, warm-up ones
// included, and the peak resident memory. Returns the lines to print.
std::string MeasureGame() {
  int out[2];
  if (pipe(out) != 0) return "ai2 bench: no pipe\n";
  const pid_t child = fork();
  if (child == 0) {
    close(out[0]);
    ai2SetWorkerThreads(1);
    Tools::SelfPlayGame game = BuildGame();
    Tools::SelfPlayReport report;
    Tools::RunSelfPlay(game, kWarmUpTurns + kMeasuredTurns, &report);
    double sum = 0, wall = 0;
    for (const Tools::SelfPlayTurn& t : report.turns) sum += t.cpuSeconds, wall += t.seconds;
    const double n = static_cast<double>(std::max<size_t>(report.turns.size(), 1));
    char text[512];
    const int len =
        std::snprintf(text, sizeof text,
                      "ai2-turn-mean-s %.4f wall %.4f turns %zu refused %d asserts %d diverged %d\n"
                      "ratio-ai2-turn %.3f\n"
                      "ai2-peak-rss-mb %.1f\n",
                      sum / n, wall / n, report.turns.size(), report.refused, report.asserts,
                      report.diverged, sum / n / kBudgetSeconds, Tools::PeakResidentKb() / 1024.0);
    const bool written = len > 0 && write(out[1], text, static_cast<size_t>(len)) == len;
    _exit(written ? 0 : 1);
  }
  close(out[1]);
  std::string lines;
  char buffer[512];
  for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;)
    lines.append(buffer, static_cast<size_t>(got));
  close(out[0]);
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0)
    lines += "ai2 bench: the game's process failed\n";
  return lines;
}

std::string gGameLines;

int PrintRatio(bool quick) {
  PrintTblTurnsRatio(quick);
  std::fputs(gGameLines.c_str(), stdout);
  std::fflush(stdout);
  return gGameLines.find("failed") == std::string::npos ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // The heap the game runs the opponent in.
  Quarn::restartWithHugePageHeap(argv);
  // The game first, while this process holds no other game.
  gGameLines = MeasureGame();
  return benchutil::RunThenCompare(argc, argv, PrintRatio);
}

// ---- The combat phase's searches (reported for tuning) ------------------------

#include <random>
#include <vector>

#include "ai2/tactic/ai2fire.h"
#include "ai2/tactic/ai2move.h"
#include "lib/gamebuilder.h"
#include "lib/mapwriter.h"

namespace {

// The recursive fire distribution with 20 shooters and 20 enemies: powers 1
// to 3, hit points 1 to 5, each shooter in range of a handful of enemies.
void BM_Ai2DistributeFireVer3(benchmark::State& state) {
  constexpr int kShooters = 20, kEnemies = 20;
  std::mt19937 rng(5);
  std::vector<int> power(kShooters), hp(kEnemies);
  std::vector<double> value(kEnemies);
  std::vector<char> reach(kShooters * kEnemies);
  for (int& p : power) p = 1 + static_cast<int>(rng() % 3);
  for (int e = 0; e < kEnemies; ++e) {
    hp[e] = 1 + static_cast<int>(rng() % 5);
    value[e] = 1 + static_cast<int>(rng() % 6);
  }
  for (char& r : reach) r = rng() % 4 == 0;
  int variants = 0;
  for (auto _ : state) {
    ai2TacticFire fire(nullptr, nullptr);
    fire.shooters.resize(kShooters);
    fire.enemies.resize(kEnemies);
    fire.canFire.resize(kShooters, kEnemies);
    for (int s = 0; s < kShooters; ++s) {
      fire.shooters[s].unitIndex = s;
      fire.shooters[s].power = power[s];
      for (int e = 0; e < kEnemies; ++e) fire.canFire(s, e) = reach[s * kEnemies + e];
    }
    for (int e = 0; e < kEnemies; ++e) {
      fire.enemies[e].unitIndex = e;
      fire.enemies[e].hp = hp[e];
      fire.enemies[e].maxHp = 5;
      fire.enemies[e].value = value[e];
    }
    fire.DistributeFireVer3();
    variants = fire.variants;
    benchmark::DoNotOptimize(fire.bestKillValue);
  }
  state.counters["variants"] = variants;
}
BENCHMARK(BM_Ai2DistributeFireVer3)->Unit(benchmark::kMillisecond);

// One move search over 30 units on plain land of 48 x 48 hexes, every unit
// drawn to one of three goals: the chain of estimates until it fails, and the
// best candidate (no commands are issued).
void BM_Ai2MoveSearch(benchmark::State& state) {
  constexpr int kSide = 48, kUnits = 30;
  Tools::MapDesc map;
  map.width = map.height = kSide;
  map.terrain.assign(kSide * kSide, 2);
  map.country.assign(kSide * kSide, 1);
  map.countries.push_back({.id = 1, .name = "Plain", .econ = 1, .capital = {0, 0}});
  std::string error;
  auto game = Tools::GameBuilder().Map(map).Side(ALIENS, PT_AI).Build(&error);
  if (!game) {
    state.SkipWithError(error.c_str());
    return;
  }
  XLogicMap* logic = game->logic_map;
  std::mt19937 rng(3);
  const XPOS goals[3] = {{40, 40}, {8, 40}, {40, 8}};
  const UNIT_TYPE types[3] = {U_LBOT_A, U_TANK_A, U_HBOT_A};
  std::vector<std::unique_ptr<myTable<double>>> des;
  myVector<ai2TacticMyUnit> records(kUnits);
  for (int i = 0; i < kUnits;) {
    const int y = 14 + static_cast<int>(rng() % 20);
    const XPOS p(14 + static_cast<int>(rng() % 10) * 2 + (y & 1), y);
    XUnit* unit = Tools::PlaceUnit(*game, types[i % 3], p);
    if (!unit) continue;
    const XPOS goal = goals[rng() % 3];
    auto table = std::make_unique<myTable<double>>(kSide, kSide);
    for (int x = 0; x < kSide; ++x)
      for (int yy = 0; yy < kSide; ++yy)
        (*table)(x, yy) = -10.0 * XLogicMap::GetDistance(XPOS(x, yy), goal) + (x * 7 + yy * 3) % 5;
    records[i].unit = unit;
    records[i].path[0] = p;
    records[i].mp[0] = unit->GetMP(0);
    records[i].des = table.get();
    des.push_back(std::move(table));
    ++i;
  }
  myTable<bool> prohibited(kSide, kSide);
  int steps = 0;
  for (auto _ : state) {
    ai2MoveStorage storage;
    ai2Move root(logic, &prohibited, &storage);
    root.units = records;
    for (const ai2TacticMyUnit& u : root.units) root.estimate += (*u.des)[u.path[0]];
    storage.AddNewMove(&root);
    while (storage.SelectBestMoves()) {
    }
    steps = storage.GetBestMove()->units[0].step;
  }
  state.counters["steps"] = steps;
}
BENCHMARK(BM_Ai2MoveSearch)->Unit(benchmark::kMillisecond);

}  // namespace
