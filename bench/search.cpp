// Path search and reach flood fills on generated maps of 64², 128², 256² and
// 512² cells, for every movement ability, budgets of 1, 2 and 5 turns,
// forward and reverse; and, on the same graphs, Boost's Dijkstra as the
// reference for a full flood from one hex.
//
// The program ends with one line per map size:
//   reference-ratio WxH R
// where R is the time of our full floods divided by the reference's (the
// floods for abilities 0 to 4 from a hex near the map's centre, best of
// several runs); then per size
//   ratio-search-target WxH R
// the path search over the reference stopped at the same target, timed over
// a round of searches to 16 targets per ability (target 0.6 at most), and
//   ratio-flood-bfs WxH R
// the full flood on a map of one terrain over a plain breadth-first flood
// (target 2.0 at most).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <boost/graph/compressed_sparse_row_graph.hpp>
#include <boost/graph/dijkstra_shortest_paths.hpp>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench_util.h"
#include "lib/mapgen.h"
#include "lib/mapwriter.h"
#include "rules/board/logicmap.h"
#include "rules/data/stream.h"

namespace {

using Windows::COST_IMPASSABLE;
using Windows::myTable;
using Windows::PandR;
using Windows::UNIT_ABILITY;
using Windows::XLogicMap;

constexpr int kSizes[] = {64, 128, 256, 512};
constexpr int kAllowance = 30;
constexpr int kFullBudget = 10000000;

struct World {
  std::unique_ptr<XLogicMap> map;
  myTable<bool> none;
  // Per ability: the hex nearest the centre in the largest region that the
  // ability can cross, so that a flood from it covers much of the map.
  XPOS start[7];
  XPOS corner;
};

XPOS PickStart(const XLogicMap& map, int ua) {
  const int w = map.GetWidth(), h = map.GetHeight();
  auto open = [&](const XPOS& p) {
    return map.IsValid(p) &&
           map.GetCostOfMoving(p, static_cast<UNIT_ABILITY>(ua)) != COST_IMPASSABLE;
  };
  std::vector<int> region(static_cast<size_t>(w) * h, -1);
  std::vector<int> sizes;
  std::vector<XPOS> queue;
  for (int y = 0; y < h; ++y)
    for (int x = y & 1; x < w; x += 2) {
      if (!open(XPOS(x, y)) || region[x + w * y] >= 0) continue;
      const int id = static_cast<int>(sizes.size());
      sizes.push_back(0);
      queue.assign(1, XPOS(x, y));
      region[x + w * y] = id;
      while (!queue.empty()) {
        const XPOS p = queue.back();
        queue.pop_back();
        ++sizes[id];
        for (int side = 0; side < 6; ++side) {
          const XPOS n = p + XLogicMap::pShifts[side];
          if (open(n) && region[n.x + w * n.y] < 0) {
            region[n.x + w * n.y] = id;
            queue.push_back(n);
          }
        }
      }
    }
  if (sizes.empty()) return XPOS(w / 2, h / 2);
  const int largest =
      static_cast<int>(std::max_element(sizes.begin(), sizes.end()) - sizes.begin());
  const XPOS centre(w / 2, h / 2);
  XPOS best = centre;
  int bestDistance = std::numeric_limits<int>::max();
  for (int y = 0; y < h; ++y)
    for (int x = y & 1; x < w; x += 2)
      if (region[x + w * y] == largest &&
          XLogicMap::GetDistance(centre, XPOS(x, y)) < bestDistance) {
        bestDistance = XLogicMap::GetDistance(centre, XPOS(x, y));
        best = XPOS(x, y);
      }
  return best;
}

World& GetWorld(int size) {
  static std::map<int, World> worlds;
  auto it = worlds.find(size);
  if (it != worlds.end()) return it->second;

  Tools::MapGenParams params;
  params.width = size;
  params.height = size;
  params.countries = 8;
  params.landPercent = 55;
  params.seed = 20260 + static_cast<uint64_t>(size);
  Tools::MapDesc desc;
  std::string error;
  Tools::Bytes bytes;
  if (!Tools::GenerateMap(params, &desc, &error) || !Tools::BuildLogicPart(desc, &bytes, &error)) {
    std::fprintf(stderr, "map generation failed: %s\n", error.c_str());
    std::exit(1);
  }
  World w;
  w.map = std::make_unique<XLogicMap>(1, 1);
  Windows::XMemoryStream s;
  s.Write(bytes.data(), static_cast<int>(bytes.size()));
  s.Seek(0, Windows::XSEEK_BEGIN);
  if (!w.map->Load(&s)) {
    std::fprintf(stderr, "map load failed\n");
    std::exit(1);
  }
  w.none = myTable<bool>(size, size);
  for (int ua = 0; ua < 7; ++ua) w.start[ua] = PickStart(*w.map, ua);
  w.corner = XPOS(2, 2);
  return worlds.emplace(size, std::move(w)).first->second;
}

// ---- Our searches ---------------------------------------------------------------

// Args: size, ability, turns, reverse.
void BM_FloodTable(benchmark::State& state) {
  World& w = GetWorld(static_cast<int>(state.range(0)));
  const auto ua = static_cast<UNIT_ABILITY>(state.range(1));
  const int budget = kAllowance * static_cast<int>(state.range(2));
  const bool reverse = state.range(3) != 0;
  myList<XPOS> starts{w.start[ua]};
  myTable<int> out;
  for (auto _ : state) {
    w.map->GetNearestAreas(out, ua, starts, kAllowance, budget, reverse, w.none, COST_IMPASSABLE);
    benchmark::DoNotOptimize(out.GetData());
  }
}

void BM_FloodList(benchmark::State& state) {
  World& w = GetWorld(static_cast<int>(state.range(0)));
  const auto ua = static_cast<UNIT_ABILITY>(state.range(1));
  const int budget = kAllowance * static_cast<int>(state.range(2));
  const bool reverse = state.range(3) != 0;
  myList<XPOS> starts{w.start[ua]};
  myList<PandR> out;
  for (auto _ : state) {
    w.map->GetNearestAreas(out, ua, starts, kAllowance, budget, reverse, w.none, true, false);
    benchmark::DoNotOptimize(out.size());
  }
  state.counters["hexes"] = static_cast<double>(out.size());
}

// Args: size, ability, turns. From the centre towards a far corner: the
// search spends its whole budget.
void BM_SearchOneTarget(benchmark::State& state) {
  World& w = GetWorld(static_cast<int>(state.range(0)));
  const auto ua = static_cast<UNIT_ABILITY>(state.range(1));
  const int budget = kAllowance * static_cast<int>(state.range(2));
  myList<PandR> path;
  for (auto _ : state) {
    benchmark::DoNotOptimize(w.map->GetOptimalPathAndCost(path, ua, w.start[ua], w.corner,
                                                          kAllowance, budget, w.none, 0));
  }
}

void AllCases(benchmark::internal::Benchmark* b, bool withDirection) {
  for (int size : kSizes)
    for (int ua = 0; ua <= 6; ++ua)
      for (int turns : {1, 2, 5}) {
        if (withDirection) {
          b->Args({size, ua, turns, 0});
          b->Args({size, ua, turns, 1});
        } else {
          b->Args({size, ua, turns});
        }
      }
}

BENCHMARK(BM_FloodTable)
    ->ArgNames({"size", "ua", "turns", "reverse"})
    ->Apply([](auto* b) { AllCases(b, true); }) -> Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FloodList)
    ->ArgNames({"size", "ua", "turns", "reverse"})
    ->Apply([](auto* b) { AllCases(b, true); }) -> Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SearchOneTarget)
    ->ArgNames({"size", "ua", "turns"})
    ->Apply([](auto* b) { AllCases(b, false); }) -> Unit(benchmark::kMicrosecond);

// ---- The reference ---------------------------------------------------------------

struct EdgeWeight {
  int weight;
};
using Graph = boost::compressed_sparse_row_graph<boost::directedS, boost::no_property, EdgeWeight>;

// The hexes of the map as vertices (cell index / 2: in a grid of even width
// the hexes of a row share the parity of their index), an edge to every
// neighbour the ability can enter, weighted with its entering cost.
struct Reference {
  Graph graph;
  std::vector<int> dist;
};

Reference& GetReference(int size, int ua) {
  static std::map<std::pair<int, int>, std::unique_ptr<Reference>> refs;
  auto& slot = refs[{size, ua}];
  if (slot) return *slot;
  const XLogicMap& map = *GetWorld(size).map;
  const int w = map.GetWidth(), h = map.GetHeight();
  std::vector<std::pair<int, int>> edges;
  std::vector<EdgeWeight> weights;
  for (int y = 0; y < h; ++y)
    for (int x = y & 1; x < w; x += 2)
      for (int side = 0; side < 6; ++side) {
        const XPOS n = XPOS(x, y) + XLogicMap::pShifts[side];
        if (!map.IsValid(n)) continue;
        const int c = map.GetCostOfMoving(n, static_cast<UNIT_ABILITY>(ua));
        if (c == COST_IMPASSABLE) continue;
        edges.emplace_back((x + w * y) >> 1, (n.x + w * n.y) >> 1);
        weights.push_back(EdgeWeight{c});
      }
  slot = std::make_unique<Reference>();
  slot->graph = Graph(boost::edges_are_sorted, edges.begin(), edges.end(), weights.begin(),
                      static_cast<size_t>(w) * h / 2);
  slot->dist.resize(boost::num_vertices(slot->graph));
  return *slot;
}

void RunReference(Reference& ref, int source) {
  boost::dijkstra_shortest_paths(
      ref.graph, static_cast<Graph::vertex_descriptor>(source),
      boost::weight_map(boost::get(&EdgeWeight::weight, ref.graph))
          .distance_map(boost::make_iterator_property_map(
              ref.dist.begin(), boost::get(boost::vertex_index, ref.graph))));
}

void RunOurs(World& w, int ua, myTable<int>& out) {
  myList<XPOS> starts{w.start[ua]};
  w.map->GetNearestAreas(out, static_cast<UNIT_ABILITY>(ua), starts, kAllowance, kFullBudget, false,
                         w.none, COST_IMPASSABLE);
}

int StartVertex(const World& w, int ua) {
  return (w.start[ua].x + w.map->GetWidth() * w.start[ua].y) >> 1;
}

// Args: size, ability.
void BM_FullFlood(benchmark::State& state) {
  World& w = GetWorld(static_cast<int>(state.range(0)));
  myTable<int> out;
  for (auto _ : state) {
    RunOurs(w, static_cast<int>(state.range(1)), out);
    benchmark::DoNotOptimize(out.GetData());
  }
}

void BM_FullFloodReference(benchmark::State& state) {
  World& w = GetWorld(static_cast<int>(state.range(0)));
  Reference& ref = GetReference(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) {
    RunReference(ref, StartVertex(w, static_cast<int>(state.range(1))));
    benchmark::DoNotOptimize(ref.dist.data());
  }
}

void FullCases(benchmark::internal::Benchmark* b) {
  for (int size : kSizes)
    for (int ua = 0; ua <= 4; ++ua) b->Args({size, ua});
}
BENCHMARK(BM_FullFlood)->ArgNames({"size", "ua"})->Apply(FullCases)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullFloodReference)
    ->ArgNames({"size", "ua"})
    ->Apply(FullCases)
    ->Unit(benchmark::kMicrosecond);

// Our flood and the reference agree on every hex.
bool SameCosts(World& w, int ua) {
  myTable<int> out;
  RunOurs(w, ua, out);
  Reference& ref = GetReference(w.map->GetWidth(), ua);
  RunReference(ref, StartVertex(w, ua));
  const int width = w.map->GetWidth();
  for (int y = 0; y < w.map->GetHeight(); ++y)
    for (int x = y & 1; x < width; x += 2) {
      const int theirs = ref.dist[(x + width * y) >> 1];
      const int want = theirs == std::numeric_limits<int>::max() ? COST_IMPASSABLE : theirs;
      if (out(x, y) != want) {
        std::fprintf(stderr, "flood and reference differ at %d,%d (ability %d): %d != %d\n", x, y,
                     ua, out(x, y), want);
        return false;
      }
    }
  return true;
}

// ---- Stopped at a target, and unit costs ------------------------------------

// Ends the reference's search when it takes the target off its queue.
struct Reached {};
struct StopAt : boost::default_dijkstra_visitor {
  Graph::vertex_descriptor target;
  explicit StopAt(Graph::vertex_descriptor t) : target(t) {}
  void examine_vertex(Graph::vertex_descriptor v, const Graph&) const {
    if (v == target) throw Reached{};
  }
};

void RunReferenceTo(Reference& ref, int source, int target) {
  try {
    boost::dijkstra_shortest_paths(
        ref.graph, static_cast<Graph::vertex_descriptor>(source),
        boost::weight_map(boost::get(&EdgeWeight::weight, ref.graph))
            .distance_map(boost::make_iterator_property_map(
                ref.dist.begin(), boost::get(boost::vertex_index, ref.graph)))
            .visitor(StopAt(static_cast<Graph::vertex_descriptor>(target))));
  } catch (const Reached&) {
  }
}

// kTargets hexes of the start's region whose full-flood cost lies within a
// quarter of half the greatest, drawn by a fixed sequence: targets the
// search reaches with about half the map behind it.
constexpr int kTargets = 16;

std::vector<XPOS> MidTargets(World& w, int ua) {
  myTable<int> out;
  RunOurs(w, ua, out);
  const int width = w.map->GetWidth(), height = w.map->GetHeight();
  int most = 0;
  for (int y = 0; y < height; ++y)
    for (int x = y & 1; x < width; x += 2)
      if (out(x, y) != COST_IMPASSABLE) most = std::max(most, out(x, y));
  std::vector<XPOS> mid;
  for (int y = 0; y < height; ++y)
    for (int x = y & 1; x < width; x += 2)
      if (out(x, y) != COST_IMPASSABLE && std::abs(out(x, y) - most / 2) <= most / 4)
        mid.emplace_back(x, y);
  std::vector<XPOS> targets;
  uint32_t draw = 20261u + static_cast<uint32_t>(width * 8 + ua);
  for (int i = 0; i < kTargets && !mid.empty(); ++i) {
    draw = draw * 1103515245u + 12345u;
    targets.push_back(mid[(draw >> 8) % mid.size()]);
  }
  return targets;
}

// "ratio-search-target": the path search to one target over the reference
// stopped at the same target, at every size. Each ability (0 to 4) times
// rounds of searches to its kTargets targets, one after the other, so that
// no search runs twice in a row; the two sides take their rounds in turns
// and the best round of each counts. Both find the same costs.
int PrintSearchTargetRatios(bool quick) {
  int rc = 0;
  for (int size : kSizes) {
    World& w = GetWorld(size);
    double ours = 0, theirs = 0;
    for (int ua = 0; ua <= 4; ++ua) {
      const std::vector<XPOS> targets = MidTargets(w, ua);
      Reference& ref = GetReference(size, ua);
      const int from = StartVertex(w, ua);
      myList<PandR> path;
      auto search = [&](const XPOS& target) {
        return w.map->GetOptimalPathAndCost(path, static_cast<UNIT_ABILITY>(ua), w.start[ua],
                                            target, kAllowance, kFullBudget, w.none, 0);
      };
      auto vertex = [size](const XPOS& target) { return (target.x + size * target.y) >> 1; };
      for (const XPOS& target : targets) {
        const int cost = search(target);
        RunReferenceTo(ref, from, vertex(target));
        if (cost != ref.dist[vertex(target)]) {
          std::fprintf(stderr, "search and reference differ to %d,%d (ability %d): %d != %d\n",
                       target.x, target.y, ua, cost, ref.dist[vertex(target)]);
          rc = 1;
        }
      }
      const int runs = size >= 256 ? (quick ? 3 : 9) : (quick ? 9 : 25);
      const auto [mine, reference] = benchutil::BestSecondsInTurns(
          runs,
          [&] {
            for (const XPOS& target : targets) search(target);
          },
          [&] {
            for (const XPOS& target : targets) RunReferenceTo(ref, from, vertex(target));
          });
      ours += mine;
      theirs += reference;
    }
    std::printf("ratio-search-target %dx%d %.3f\n", size, size, ours / theirs);
  }
  std::fflush(stdout);
  return rc;
}

// A map of one land terrain: every hex costs the same to enter.
struct PlainWorld {
  std::unique_ptr<XLogicMap> map;
  myTable<bool> none;
  XPOS start;
};

PlainWorld& GetPlainWorld(int size) {
  static std::map<int, PlainWorld> worlds;
  auto it = worlds.find(size);
  if (it != worlds.end()) return it->second;
  Tools::MapDesc d;
  d.width = d.height = size;
  d.terrain.assign(static_cast<size_t>(size) * size, 2);
  d.country.assign(static_cast<size_t>(size) * size, 1);
  d.countries.push_back({.id = 1, .name = "Plain", .econ = 1, .capital = {0, 0}});
  Tools::Bytes bytes;
  std::string error;
  PlainWorld w;
  w.map = std::make_unique<XLogicMap>(1, 1);
  Windows::XMemoryStream stream;
  if (Tools::BuildLogicPart(d, &bytes, &error)) {
    stream.Write(bytes.data(), static_cast<int>(bytes.size()));
    stream.Seek(0, Windows::XSEEK_BEGIN);
  }
  if (!w.map->Load(&stream)) {
    std::fprintf(stderr, "plain map: %s\n", error.empty() ? "load failed" : error.c_str());
    std::exit(1);
  }
  w.none = myTable<bool>(size, size);
  w.start = XPOS(size / 2, size / 2);
  return worlds.emplace(size, std::move(w)).first->second;
}

// A plain breadth-first flood: every hex entered costs `step`.
void Bfs(const XLogicMap& map, XPOS start, int step, std::vector<int>& dist,
         std::vector<XPOS>& queue) {
  const int w = map.GetWidth();
  dist.assign(static_cast<size_t>(w) * map.GetHeight(), COST_IMPASSABLE);
  queue.clear();
  dist[start.x + w * start.y] = 0;
  queue.push_back(start);
  for (size_t head = 0; head < queue.size(); ++head) {
    const XPOS p = queue[head];
    const int next = dist[p.x + w * p.y] + step;
    for (int side = 0; side < 6; ++side) {
      const XPOS n = p + XLogicMap::pShifts[side];
      if (!map.IsValid(n) || dist[n.x + w * n.y] != COST_IMPASSABLE) continue;
      dist[n.x + w * n.y] = next;
      queue.push_back(n);
    }
  }
}

// "ratio-flood-bfs": the full flood over a plain breadth-first flood on a
// map of one terrain, at every size, the two timed in turns. Both give the
// same costs.
int PrintFloodBfsRatios(bool quick) {
  int rc = 0;
  const auto ua = static_cast<UNIT_ABILITY>(0);
  for (int size : kSizes) {
    PlainWorld& w = GetPlainWorld(size);
    const int step = w.map->GetCostOfMoving(w.start, ua);
    myList<XPOS> starts{w.start};
    myTable<int> out;
    std::vector<int> dist;
    std::vector<XPOS> queue;
    auto ours = [&] {
      w.map->GetNearestAreas(out, ua, starts, kAllowance, kFullBudget, false, w.none,
                             COST_IMPASSABLE);
    };
    ours();
    Bfs(*w.map, w.start, step, dist, queue);
    for (int y = 0; y < size && rc == 0; ++y)
      for (int x = y & 1; x < size; x += 2)
        if (out(x, y) != dist[x + size * y]) {
          std::fprintf(stderr, "flood and BFS differ at %d,%d: %d != %d\n", x, y, out(x, y),
                       dist[x + size * y]);
          rc = 1;
          break;
        }
    const int runs = quick ? 3 : size >= 256 ? 9 : 25;
    const auto [mine, bfs] =
        benchutil::BestSecondsInTurns(runs, ours, [&] { Bfs(*w.map, w.start, step, dist, queue); });
    std::printf("ratio-flood-bfs %dx%d %.3f\n", size, size, mine / bfs);
  }
  std::fflush(stdout);
  return rc;
}

// runs: how often each flood is timed (the best run counts); 1 in a short
// run, where the ratio only shows that the comparison still works.
int PrintReferenceRatios(bool quick) {
  int rc = 0;
  for (int size : kSizes) {
    World& w = GetWorld(size);
    double ours = 0, theirs = 0;
    for (int ua = 0; ua <= 4; ++ua) {
      if (!SameCosts(w, ua)) rc = 1;
      Reference& ref = GetReference(size, ua);
      myTable<int> out;
      const int runs = quick ? 1 : size >= 256 ? 9 : 25;
      ours += benchutil::BestSeconds(runs, [&] { RunOurs(w, ua, out); });
      theirs += benchutil::BestSeconds(runs, [&] { RunReference(ref, StartVertex(w, ua)); });
    }
    std::printf("reference-ratio %dx%d %.3f\n", size, size, ours / theirs);
  }
  std::fflush(stdout);
  return rc;
}

}  // namespace

int main(int argc, char** argv) {
  return benchutil::RunThenCompare(argc, argv, [](bool quick) {
    const int flood = PrintReferenceRatios(quick);
    const int target = PrintSearchTargetRatios(quick);
    const int bfs = PrintFloodBfsRatios(quick);
    return flood != 0 ? flood : target != 0 ? target : bfs;
  });
}
