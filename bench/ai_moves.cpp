// The first computer player's move generator: one generation step of a
// group of 5, 15 and 40 units on a generated 100 x 60 map (seed 7), with
// enemy units around the group as targets and threats (a smoke run: 5 only).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ai/core/ailevel.h"
#include "ai/core/aitypes.h"
#include "ai/core/aiunit.h"
#include "ai/tactics/aimoveoptimizer.h"
#include "bench_util.h"
#include "lib/gamebuilder.h"
#include "rules/board/logicmap.h"
#include "rules/board/unit.h"
#include "rules/game/gamedata.h"

namespace {

using namespace Windows;

struct MoveFixture {
  std::unique_ptr<XGameData> game;
  std::vector<aiMyUnit*> own;
  myVector<aiEnUnit*> enemies;
  myVector<bool> targets, threats;
  myTable<bool> none;
  ~MoveFixture() {
    for (aiMyUnit* u : own) delete u;
    for (int i = 0; i < enemies.size(); ++i) delete enemies[i];
  }
};

// Land hexes around the land hex nearest the map's centre, nearest first.
std::vector<XPOS> LandAround(const XLogicMap& map) {
  std::vector<XPOS> land;
  for (int y = 0; y < map.GetHeight(); ++y)
    for (int x = y % 2; x < map.GetWidth(); x += 2)
      if (map.GetCostOfMoving({x, y}, UA_HEAVY) < COST_IMPASSABLE) land.push_back({x, y});
  const XPOS middle(map.GetWidth() / 2, map.GetHeight() / 2);
  auto nearer = [](XPOS c) {
    return [c](const XPOS& a, const XPOS& b) {
      const int da = XLogicMap::GetDistance(a, c), db = XLogicMap::GetDistance(b, c);
      return da != db ? da < db : (a.y != b.y ? a.y < b.y : a.x < b.x);
    };
  };
  std::sort(land.begin(), land.end(), nearer(middle));
  if (!land.empty()) std::sort(land.begin(), land.end(), nearer(land.front()));
  return land;
}

MoveFixture& Fixture(int units) {
  static MoveFixture fixtures[3];
  MoveFixture& f = fixtures[units <= 5 ? 0 : (units <= 15 ? 1 : 2)];
  if (f.game) return f;
  std::string error;
  f.game =
      Tools::GameBuilder()
          .GeneratedMap({.width = 100, .height = 60, .countries = 12, .landPercent = 70, .seed = 7})
          .Side(ALIENS, PT_AI)
          .Build(&error);
  if (!f.game) {
    std::fprintf(stderr, "ai moves bench: %s\n", error.c_str());
    std::abort();
  }
  aiTyper::Init();
  aiUnit::Init();
  aiMyUnit::Init();
  const XLogicMap& map = *f.game->logic_map;
  f.none.resize(map.GetWidth(), map.GetHeight());
  const std::vector<XPOS> land = LandAround(map);
  // Every other land hex for the group, so that its units can move; the
  // enemies stand beyond it.
  static constexpr UNIT_TYPE kOwn[] = {U_TANK_A, U_LBOT_A, U_HBOT_A, U_MORTAR_A};
  size_t k = 0;
  while (static_cast<int>(f.own.size()) < units && k < land.size()) {
    if (XUnit* u = Tools::PlaceUnit(*f.game, kOwn[f.own.size() % 4], land[k]))
      f.own.push_back(new aiMyUnit(u));
    k += 2;
  }
  std::vector<aiEnUnit*> enemies;
  for (k += 6; enemies.size() < 6 && k < land.size(); k += 5)
    if (XUnit* u = Tools::PlaceUnit(*f.game, U_TANK, land[k])) enemies.push_back(new aiEnUnit(u));
  if (static_cast<int>(f.own.size()) < units) {
    std::fprintf(stderr, "ai moves bench: room for %zu units only\n", f.own.size());
    std::abort();
  }
  ListToVector(f.enemies, enemies);
  f.targets.resize(f.enemies.size());
  f.threats.resize(f.enemies.size());
  f.targets.fill(true);
  f.threats.fill(true);
  return f;
}

// One generation step from the group's present placement.
void Step(MoveFixture& f) {
  aiUnit::pData = f.game.get();
  ailevel = 3;
  myVector<aiMyUnit*> units;
  ListToVector(units, f.own);
  aiMoveOptimizer2 generator(units, f.enemies, f.targets, f.threats, f.game.get(),
                             f.game->logic_map, nullptr);
  // The root and the moves the step dropped go with the turn's arena.
  aiMove* root = new aiMove(units);
  myList<aiMove*> out;
  const aiSearchSize size = GetSearchSize(units.size(), false);
  generator.GenerateGoodMoves(out, root, size.n, 0.0, 0.2, f.none, f.none, f.none);
  benchmark::DoNotOptimize(out.size());
  delete_all_from_stlc(out);
  aiMoveArena::Collect();
}

void BM_AiMoves(benchmark::State& state) {
  MoveFixture& f = Fixture(static_cast<int>(state.range(0)));
  for (auto _ : state) Step(f);
}
// A smoke run takes the smallest group only.
void Groups(benchmark::internal::Benchmark* b) {
  b->Arg(5);
  if (!benchutil::SmokeRun()) b->Arg(15)->Arg(40);
}
BENCHMARK(BM_AiMoves)->Apply(Groups)->Unit(benchmark::kMillisecond);

}  // namespace
