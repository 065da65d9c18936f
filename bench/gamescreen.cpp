// The game screen's hover: OnMouseMove with Shift held (cursor kind and the
// potential attackers) over a 512 x 512 self-play game of about 500 units,
// with a unit selected, against one ShowAvailRange of the same unit in the
// same run. Prints
//   ratio-hover R
// where R is the mean hover's time divided by the range display's (best of
// runs; target at most 3.0).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench_util.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "gamescreen/gamemain.h"
#include "gamescreen/seams/frontend.h"
#include "gamescreen/seams/hooks.h"
#include "lib/selfplaygame.h"
#include "platform/base/logging.h"
#include "rules/board/logicmap.h"
#include "rules/board/unit.h"
#include "rules/board/unitlist.h"
#include "rules/game/gamedata.h"

namespace {

using namespace Windows;

constexpr int kSide = 512;
constexpr int kUnitsASide = 250;
constexpr int kLeftShift = 42;
constexpr int kHovers = 200;  // hexes a hover run passes over

void QuietLog(const char*) {}

// A front end with no panels: the hover's cost is the screen's own.
class NoPanels : public XFrontEndSeam {
 public:
  XWin* CreateRightPanel(Functor0<int>&, Functor0<int>&, Functor0<int>&, Functor0<int>&) override {
    return nullptr;
  }
  XWin* CreateSmallMap() override { return nullptr; }
  XWin* CreateCombatSpeedCtrl() override { return nullptr; }
};

// The game, the screen on RED's side in its combat phase with a land unit
// selected, Shift held, and the hexes a hover run passes over: a square
// walk around the unit, then across the map.
struct World {
  Tools::SelfPlayGame game;
  NoPanels frontEnd;
  std::unique_ptr<ScopedGameScreenHooks> hooks;
  enEngine engine;
  XGameMain* screen = nullptr;
  unsigned int unit = 0;
  std::vector<XPOS> hexes;

  World() {
    Quarn::setLogSink(&QuietLog);
    Tools::SelfPlayParams p;
    const int side = benchutil::SmokeRun() ? 64 : kSide;
    p.map = {.width = side, .height = side, .countries = 40, .landPercent = 60, .seed = 11};
    p.units = benchutil::SmokeRun() ? 20 : kUnitsASide;
    std::string error;
    bool built = false;
    for (int attempt = 0; attempt < 50 && !built; ++attempt, ++p.map.seed)
      built = Tools::BuildSelfPlayGame(p, &game, &error);
    if (!built) {
      std::fprintf(stderr, "gamescreen bench: %s\n", error.c_str());
      std::abort();
    }
    GameScreenHooks h;
    h.frontEnd = [this]() -> XFrontEndSeam* { return &frontEnd; };
    hooks = std::make_unique<ScopedGameScreenHooks>(std::move(h));
    engine.mInput = new enInput;
    engine.mInput->mKeyboard.mKeys[kLeftShift] = 0x80;
    screen = new XGameMain;
    XGameData* gd = game.red.get();
    gd->game_phase = GPH_COMBAT;
    screen->pGameData = gd;
    myList<XUnit*> mine;
    gd->GetMyUnits(mine);
    // The land unit with the widest reach (the first by id of those).
    std::vector<unsigned int> ids;
    for (XUnit* u : mine)
      if (u && !u->IsInside() && u->m_info && u->m_info->ability != UA_FLY &&
          u->m_info->ability != UA_NAVAL)
        ids.push_back(u->id);
    std::sort(ids.begin(), ids.end());
    size_t most = 1;
    for (unsigned int id : ids) {
      screen->ShowAvailRange(id);
      if (screen->mRange.size() > most) unit = id, most = screen->mRange.size();
    }
    if (!unit) std::abort();
    screen->mSelectedUnit = unit;
    const XPOS at = gd->GetUnit(unit)->GetPos();
    const XLogicMap* map = gd->logic_map;
    for (int r = 1; static_cast<int>(hexes.size()) < kHovers / 2 && r < 20; ++r)
      for (int dy = -r; dy <= r; ++dy)
        for (int dx = -2 * r; dx <= 2 * r; dx += 2) {
          const int x = at.x + dx + ((at.y + dy) & 1) - (at.y & 1), y = at.y + dy;
          if (x >= 0 && y >= 0 && x < map->GetWidth() && y < map->GetHeight())
            hexes.push_back(XPOS{x, y});
        }
    hexes.resize(std::min<size_t>(hexes.size(), kHovers / 2));
    for (int i = 0; static_cast<int>(hexes.size()) < kHovers; ++i) {
      const int y = (i * 37) % map->GetHeight();
      const int x = ((i * 53) % (map->GetWidth() / 2)) * 2 + (y & 1);
      hexes.push_back(XPOS{x, y});
    }
  }
};

// Made once and kept to the end of the program: the screen, the engine and
// the game go with the process.
World& GetWorld() {
  static World* world = new World;
  return *world;
}

// One hover run: every hex once; the cursor kinds, summed.
unsigned int Hovers(World& w) {
  unsigned int sum = 0;
  for (const XPOS& hex : w.hexes) {
    w.screen->OnMouseMove(hex.x, hex.y);
    sum += w.screen->mCursor;
  }
  return sum;
}

size_t Range(World& w) {
  w.screen->ShowAvailRange(w.unit);
  return w.screen->mRange.size();
}

void BM_Hover(benchmark::State& state) {
  World& w = GetWorld();
  for (auto _ : state) benchmark::DoNotOptimize(Hovers(w));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(w.hexes.size()));
}
BENCHMARK(BM_Hover)->Unit(benchmark::kMillisecond);

void BM_ShowAvailRange(benchmark::State& state) {
  World& w = GetWorld();
  for (auto _ : state) benchmark::DoNotOptimize(Range(w));
}
BENCHMARK(BM_ShowAvailRange)->Unit(benchmark::kMillisecond);

int PrintRatio(bool quick) {
  World& w = GetWorld();
  const int runs = quick ? 1 : 9;
  size_t reach = 0;
  const double hovers = benchutil::BestSeconds(runs, [&] { benchmark::DoNotOptimize(Hovers(w)); });
  const double range = benchutil::BestSeconds(runs, [&] { reach = Range(w); });
  const double hover = hovers / static_cast<double>(w.hexes.size());
  std::printf("ratio-hover %.3f\n", hover / range);
  std::printf("hover-us %.1f range-us %.1f reach %zu units %zu\n", hover * 1e6, range * 1e6, reach,
              static_cast<size_t>(w.game.red->all_units->GetCount()));
  std::fflush(stdout);
  return reach > 1 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  return benchutil::RunThenCompare(argc, argv, PrintRatio);
}
