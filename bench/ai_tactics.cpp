// The first computer player's fire search for 10 units and 12 enemy units,
// against a reference that enumerates every assignment recursively and
// scores each one from scratch, with the same limit and scoring (target:
// ratio-ai-fire at most 1.0); and the whole tactical search of a 15-unit
// group on a generated 100 x 60 map (recorded, no target).
#include "ai_tactics.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ai/core/ailevel.h"
#include "ai/core/aitypes.h"
#include "ai/core/aiunit.h"
#include "ai/forces/aienforces.h"
#include "ai/forces/aimyforces.h"
#include "ai/tactics/aifire.h"
#include "ai/tactics/aitactic.h"
#include "bench_util.h"
#include "lib/gamebuilder.h"
#include "rules/board/country.h"
#include "rules/board/logicmap.h"
#include "rules/board/unit.h"
#include "rules/game/gamedata.h"

namespace aibench {
namespace {

using namespace Windows;

// Plain land, 24 x 16, of one country; ten artillery pieces (range 2..4)
// in two rows and twelve enemy units of four types in rows 2 to 4 hexes off.
struct FireScene {
  std::unique_ptr<XGameData> game;
  std::vector<std::unique_ptr<aiMyUnit>> mine;
  std::vector<std::unique_ptr<aiEnUnit>> theirs;
  myVector<aiMyUnit*> units;
  myVector<aiEnUnit*> enemies;
  myVector<bool> flags;

  FireScene() {
    Tools::MapDesc d;
    d.width = 24;
    d.height = 16;
    d.terrain.assign(static_cast<size_t>(d.width) * d.height, 2);
    d.country.assign(static_cast<size_t>(d.width) * d.height, 1);
    d.countries.push_back({.id = 1, .name = "Range", .econ = 1, .capital = {0, 0}});
    std::string error;
    game = Tools::GameBuilder().Map(d).Side(ALIENS, PT_AI).Build(&error);
    if (!game) {
      std::fprintf(stderr, "ai bench: %s\n", error.c_str());
      std::abort();
    }
    aiTyper::Init();
    aiUnit::Init();
    for (int i = 0; i < 10; ++i)
      mine.push_back(
          std::make_unique<aiMyUnit>(Place(U_ARTILLERY_A, {6 + 2 * (i % 5), 6 + (i / 5) * 2})));
    static constexpr UNIT_TYPE kTypes[4] = {U_TANK, U_LBOT, U_HBOT, U_ARTILLERY};
    for (int j = 0; j < 12; ++j)
      theirs.push_back(std::make_unique<aiEnUnit>(
          Place(kTypes[j % 4], {4 + 2 * (j % 6) + (j / 6), 10 + j / 6})));
    units.resize(static_cast<int>(mine.size()));
    for (int i = 0; i < units.size(); ++i) units[i] = mine[i].get();
    enemies.resize(static_cast<int>(theirs.size()));
    for (int j = 0; j < enemies.size(); ++j) enemies[j] = theirs[j].get();
  }
  XUnit* Place(UNIT_TYPE t, XPOS p) {
    XUnit* u = Tools::PlaceUnit(*game, t, p);
    if (!u) {
      std::fprintf(stderr, "ai bench: no unit at (%d, %d)\n", p.x, p.y);
      std::abort();
    }
    return u;
  }
};

FireScene& Scene() {
  static FireScene scene;
  return scene;
}

// The scene's game and level 3 for the wrappers while it lives; the other
// benchmarks of the program keep their game.
class InScene {
 public:
  InScene() : mData(aiUnit::pData), mLevel(ailevel) {
    aiUnit::pData = Scene().game.get();
    ailevel = 3;
  }
  ~InScene() {
    aiUnit::pData = mData;
    ailevel = mLevel;
  }

 private:
  XGameData* mData;
  int mLevel;
};

float Search() {
  InScene in;
  FireScene& s = Scene();
  aiFireOptimizer opt(s.units, s.enemies, s.flags);
  std::unique_ptr<aiFire> plan(opt.GetBestFire(new aiMove(s.units)));
  return static_cast<float>(plan->GetEst());
}

// Every assignment, unit 0 turning fastest, each scored from scratch.
struct Reference {
  aiFireOptimizer opt;
  myVector<int> choice;
  int limit = 0;
  int count = 0;
  float best = -1.0f;

  explicit Reference(FireScene& s) : opt(s.units, s.enemies, s.flags), choice(s.units.size()) {
    std::unique_ptr<aiMove> at(new aiMove(s.units));
    opt.GetTargets(at.get());
    limit = opt.GetLimit();
  }
  // False once the limit is passed.
  bool Enumerate(int unit) {
    if (unit < 0) {
      const float e = static_cast<float>(opt.EstimateFire(choice));
      if (e > best) best = e;
      return ++count <= limit;
    }
    const int size = static_cast<int>(opt.GetTargetLists()[unit].size());
    for (int k = 0; k < size; ++k) {
      choice[unit] = k;
      if (!Enumerate(unit - 1)) return false;
    }
    return true;
  }
};

float ReferenceSearch() {
  InScene in;
  Reference r(Scene());
  r.Enumerate(Scene().units.size() - 1);
  return r.best;
}

void BM_AiFire(benchmark::State& state) {
  Scene();
  for (auto _ : state) benchmark::DoNotOptimize(Search());
}
BENCHMARK(BM_AiFire)->Unit(benchmark::kMillisecond);

void BM_AiFireReference(benchmark::State& state) {
  Scene();
  for (auto _ : state) benchmark::DoNotOptimize(ReferenceSearch());
}
BENCHMARK(BM_AiFireReference)->Unit(benchmark::kMillisecond);

// ---- The tactical search of one group

// A generated 100 x 60 map (seed 7); fifteen own units (five in a smoke
// run) on every other land hex of the largest country from its first land
// hex on, in one land group in contact with six enemy tanks 3 to 5 hexes
// from its first unit.
struct GroupScene {
  std::unique_ptr<XGameData> game;
  std::unique_ptr<aiMyGroup> group;
  std::unique_ptr<aiEnForces> enemies;
  myTable<bool> none;

  explicit GroupScene(size_t units) {
    std::string error;
    game = Tools::GameBuilder()
               .GeneratedMap(
                   {.width = 100, .height = 60, .countries = 12, .landPercent = 70, .seed = 7})
               .Side(ALIENS, PT_AI)
               .Build(&error);
    if (!game) {
      std::fprintf(stderr, "ai bench: %s\n", error.c_str());
      std::abort();
    }
    aiTyper::Init();
    aiUnit::Init();
    aiMyUnit::Init();
    const XCountry* largest = nullptr;
    for (unsigned id = 1; id < 255; ++id) {
      const XCountry* c = game->GetCountry(id);
      if (c && (!largest || c->land_hexes.size() > largest->land_hexes.size())) largest = c;
    }
    std::vector<XPOS> land(largest->land_hexes.begin(), largest->land_hexes.end());
    const XLogicMap& map = *game->logic_map;
    none.resize(map.GetWidth(), map.GetHeight());
    aiMyGroup::pData = aiEnGroup::pData = aiEnForces::pData = aiUnit::pData = game.get();
    group = std::make_unique<aiMyGroup>(TSK_COMBAT, largest, largest);
    static constexpr UNIT_TYPE kOwn[] = {U_TANK_A, U_LBOT_A, U_HBOT_A, U_MORTAR_A};
    std::vector<bool> used(land.size(), false);
    for (size_t k = 0; k < land.size() && group->GetMembers().size() < units; k += 2)
      if (XUnit* u = Tools::PlaceUnit(*game, kOwn[group->GetMembers().size() % 4], land[k])) {
        group->Add(u);
        used[k] = true;
      }
    const XPOS first = group->GetMembers().empty() ? XPOS() : group->GetMembers().front()->GetPos();
    int placed = 0;
    for (size_t k = 0; k < land.size() && placed < 6; ++k) {
      const int d = HexDistance(land[k], first);
      if (used[k] || d < 3 || d > 5) continue;
      if (Tools::PlaceUnit(*game, U_TANK, land[k])) ++placed;
    }
    if (group->GetMembers().size() < units || placed < 6) {
      std::fprintf(stderr, "ai bench: no room for the group\n");
      std::abort();
    }
    enemies = std::make_unique<aiEnForces>();
    myList<XUnit*> theirs;
    game->GetEnUnits(theirs);
    enemies->UpdateGroups(nullptr, theirs);
    for (aiEnGroup* e : enemies->GetGroups()) group->AddEnemy(e);
  }
};

void BM_AiGetOptimal(benchmark::State& state) {
  static GroupScene scene(benchutil::SmokeRun() ? 5 : 15);
  for (auto _ : state) {
    aiMyGroup::pData = aiEnGroup::pData = aiEnForces::pData = aiUnit::pData = scene.game.get();
    ailevel = 3;
    aiTactic tactic(scene.game->logic_map, scene.game.get());
    std::unique_ptr<aiFire> plan(
        tactic.GetOptimal(scene.group.get(), 0.0, scene.none, scene.none, scene.none));
    benchmark::DoNotOptimize(plan->GetFinalEst());
    // The plan's chain first: the turn's collection frees what is left.
    plan.reset();
    aiMoveArena::Collect();
  }
}
BENCHMARK(BM_AiGetOptimal)->Unit(benchmark::kMillisecond);

}  // namespace

void PrintTacticsRatios(bool quick) {
  const int runs = quick ? 3 : 10;
  if (Search() != ReferenceSearch()) {
    std::fprintf(stderr, "ai bench: the fire search and its reference disagree\n");
    std::abort();
  }
  const double fire = benchutil::BestSeconds(runs, [] { benchmark::DoNotOptimize(Search()); });
  const double reference =
      benchutil::BestSeconds(runs, [] { benchmark::DoNotOptimize(ReferenceSearch()); });
  std::printf("ratio-ai-fire %.3f\n", fire / reference);
  std::fflush(stdout);
}

}  // namespace aibench
