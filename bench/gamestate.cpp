// The rules queries the computer players call most: the move test, the
// prohibited-table builders and the threat list, on a generated 256 x 256
// map with 200 units a side (land and sea units, transports with
// passengers, carriers with planes, capitals with planes).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "lib/gamebuilder.h"
#include "rules/board/country.h"
#include "rules/board/unit.h"
#include "rules/board/unitlist.h"

namespace {

using namespace Windows;

constexpr int kSide = 256;
constexpr int kUnitsPerSide = 200;

struct World {
  // Keeps the game that the raw pointers in movers refer to, so it must live as long as they are
  // used.
  std::unique_ptr<XGameData> game;
  std::vector<XUnit*> movers;  // units on the map that can move
  // Each is a placed unit's position moved by -2 to 2 on both axes, so some may fall off the map
  // or off the hex grid's parity.
  std::vector<XPOS> targets;   // hexes near the units
};

// Deterministic: a fixed map seed and a fixed stream of draws.
World& TheWorld() {
  // Built on the first call, which the benchmarks make before their timed loops, and then shared
  // by all of them. A query that changed the game would therefore affect the benchmarks run after
  // it.
  static World world = [] {
    World w;
    Tools::MapGenParams p;
    p.width = p.height = kSide;
    p.countries = 40;
    p.seed = 23;
    std::string error;
    w.game = Tools::GameBuilder().GeneratedMap(p).Side(ALIENS, PT_AI).Build(&error);
    if (!w.game) std::abort();
    XGameData& g = *w.game;

    uint64_t state = 99;
    auto draw = [&state](int n) {
      // Unsigned arithmetic wraps, as this generator needs. The result comes from the high bits,
      // because the low bits of such a sequence repeat after short periods; it lies in 0 to n - 1,
      // and n must be positive.
      state = state * 6364136223846793005ull + 1442695040888963407ull;
      return static_cast<int>((state >> 33) % static_cast<uint64_t>(n));
    };
    const UNIT_TYPE land[] = {U_LBOT, U_HBOT, U_TANK, U_ARTILLERY, U_MORTAR, U_LTRANSP, U_AMPHIBIA};
    const UNIT_TYPE sea[] = {U_DESTROYER, U_BSHIP, U_NTRANSP, U_CARRIER};
    for (COLOR c : {RED, GREEN}) {
      // Added to a base type to get RED's counterpart, which relies on both ranges of types
      // keeping the same order.
      const int shift = c == RED ? U_LBOT_A : 0;  // the aliens play RED
      int placed = 0;
      // The cap on tries ends the loop even when too few free hexes are left; the side then has
      // fewer units than kUnitsPerSide.
      for (int tries = 0; placed < kUnitsPerSide && tries < 1000000; ++tries) {
        XPOS pos(draw(kSide), draw(kSide));
        // On a hex, x and y are both even or both odd. When they differ, x drops by one: (5, 4)
        // becomes (4, 4). (0, 1) becomes (-1, 1), which the next test has to reject.
        pos.x -= (pos.x ^ pos.y) & 1;
        if (!g.IsValidXY(pos.x, pos.y) || g.GetUnit(pos)) continue;
        const bool water = g.logic_map->GetTerrain(pos.x, pos.y) == T_SEA;
        const UNIT_TYPE base = water ? sea[draw(4)] : land[draw(7)];
        const auto type = static_cast<UNIT_TYPE>(base + shift);
        // The terrain only chose between land and sea types; this asks whether the chosen type can
        // stand on this very hex. A refusal costs a try but does not count as placed.
        if (!XUnit::Get(type)->CanGetTo(g.logic_map, pos.x, pos.y)) continue;
        XUnit* u = Tools::PlaceUnit(g, type, pos, c);
        if (!u) continue;
        ++placed;
        if (u->IsCarrier()) {
          Tools::PlacePlane(g, u->id, 0);
          Tools::PlacePlane(g, u->id, 1);
        } else if (u->m_info->slots > 0) {
          // The passenger's id is derived from its transport's, so passengers of different
          // transports get different ids.
          XUnit* p = new XUnit(XUnit::Get(static_cast<UNIT_TYPE>(U_TANK + shift)), u->id + 1000, &g,
                               false);
          // The passenger gets its transport's hex and joins the unit list before boarding. It
          // enters neither movers nor targets.
          p->pos = pos;
          g.all_units->Add(p);
          Tools::Board(g, u, p);
        }
        if (u->m_info->mp > 0) w.movers.push_back(u);
        // draw(5) gives 0 to 4, so x = 10 yields 8 to 12. Units that cannot move add a target too.
        w.targets.push_back(XPOS(pos.x + 2 - draw(5), pos.y + 2 - draw(5)));
      }
    }
    // Capitals with planes on both sides.
    for (int id = 1; id < XCountryList::SLOTS; ++id) {
      XCountry* k = g.GetCountry(static_cast<unsigned>(id));
      // Ids without a country are skipped.
      if (!k) continue;
      // Odd ids go to RED and even ones to GREEN, so both sides hold capitals.
      k->colCapitalColor = id % 2 ? RED : GREEN;
      Tools::PlacePlane(g, XCountryList::GetCityID(static_cast<unsigned>(id)), 0);
    }
    return w;
  }();
  return world;
}

void BM_CanThisUnitMoveTo(benchmark::State& state) {
  World& w = TheWorld();
  size_t i = 0;
  for (auto _ : state) {
    // The unit index steps by 1 and the target index by 7, so a unit is mostly tested against
    // hexes near other units: at i = 3, mover 3 meets target 21. Neither list may be empty because
    // of the modulo.
    XUnit* u = w.movers[i % w.movers.size()];
    const XPOS& to = w.targets[(i * 7) % w.targets.size()];
    benchmark::DoNotOptimize(w.game->CanThisUnitMoveTo(to.x, to.y, u));
    ++i;
  }
}
BENCHMARK(BM_CanThisUnitMoveTo);

void BM_ProhibitedTable(benchmark::State& state) {
  World& w = TheWorld();
  myTable<bool> table;
  for (auto _ : state) {
    switch (state.range(0)) {
      case 0:
        w.game->BuildStdBusyTbl(table);
        break;
      case 1:
        w.game->BuildStdProhibitedTbl(table, RED);
        break;
      case 2:
        w.game->BuildSoftProhibitedTbl(table, RED);
        break;
      default:
        w.game->BuildVerySoftProhibitedTbl(table, RED);
        break;
    }
    benchmark::DoNotOptimize(table.GetData());
  }
  static const char* const names[] = {"std busy", "std", "soft", "very soft"};
  // The labels are indexed by the benchmark's argument, so their order must follow the cases
  // above, and a wider DenseRange needs more names.
  state.SetLabel(names[state.range(0)]);
}
BENCHMARK(BM_ProhibitedTable)->DenseRange(0, 3);

void BM_GetPotentialAttackersFromEnemies(benchmark::State& state) {
  World& w = TheWorld();
  size_t i = 0;
  myList<unsigned int> out;
  for (auto _ : state) {
    // Each query starts from an empty list, so the size read below belongs to one target only.
    out.clear();
    w.game->GetPotentialAttackersFromEnemies(out, w.targets[i % w.targets.size()]);
    benchmark::DoNotOptimize(out.size());
    ++i;
  }
}
BENCHMARK(BM_GetPotentialAttackersFromEnemies)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
