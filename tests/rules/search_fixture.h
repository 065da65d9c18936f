// Fixtures of the path search and flood fill tests: small maps written as
// text, flag tables, and a plain model of both searches (no shared tables,
// no shortcuts, its own heap) against which the map's searches are compared
// on generated maps.
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#ifdef TESSARCH_TOOL_PATH  // the tests link the data writers
#include "lib/mapgen.h"
// MakeGeneratedMap tests this macro. Without it the generator code is left out and the random map
// takes its place, so the header also builds where lib/mapgen.h is not at hand.
#define SEARCHTEST_HAVE_MAPGEN 1
#endif
#include "rules/board/logicmap.h"
#include "rules/data/helpers.h"
#include "rules/data/stream.h"

namespace searchtest {

using Windows::COST_IMPASSABLE;
using Windows::myTable;
using Windows::PandR;
using Windows::XLogicMap;

// Stands for "not reached" in the models' cost tables and for "no path" in a result. Budgets must
// stay below it, or a walking step onto an impassable hex would pass the budget test.
inline constexpr int kMark = COST_IMPASSABLE;

// One character per cell; row y is rows[y]. Terrain characters: 0-9, a-c for
// 10-12, "~" the sea. Cells that are not hexes may hold anything (a blank
// reads as the sea).
inline int TerrainOf(char ch) {
  // For example "7" gives 7 and "b" gives 10 + 1 = 11; "~", a blank and other characters fall
  // through to 1, the sea.
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'c') return 10 + (ch - 'a');
  return 1;
}

// Feeds the terrain through the map's own Load: height before width, then two words per cell, row
// by row, the second one zero. t needs width * height entries, and the sizes must be those the map
// was made with.
inline void LoadTerrain(XLogicMap& map, int width, int height, const std::vector<uint32_t>& t) {
  Windows::XMemoryStream s;
  Windows::WriteLE<uint32_t>(&s, static_cast<uint32_t>(height));
  Windows::WriteLE<uint32_t>(&s, static_cast<uint32_t>(width));
  for (int i = 0; i < width * height; ++i) {
    Windows::WriteLE<uint32_t>(&s, t[i]);
    Windows::WriteLE<uint32_t>(&s, 0u);
  }
  s.Seek(0, Windows::XSEEK_BEGIN);
  map.Load(&s);
}

// The first row sets the width, so rows must not be empty. A shorter row is filled up with sea and
// a longer one is cut: {"22", "2"} gives a 2 x 2 map whose cell (1, 1) is terrain 1.
inline std::unique_ptr<XLogicMap> MakeMap(const std::vector<std::string>& rows) {
  const int height = static_cast<int>(rows.size());
  const int width = static_cast<int>(rows[0].size());
  std::vector<uint32_t> t(static_cast<size_t>(width) * height, 1);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width && x < static_cast<int>(rows[y].size()); ++x)
      t[x + width * y] = static_cast<uint32_t>(TerrainOf(rows[y][x]));
  auto map = std::make_unique<XLogicMap>(width, height);
  LoadTerrain(*map, width, height, t);
  return map;
}

// A map of one terrain.
inline std::unique_ptr<XLogicMap> PlainMap(int width, int height, int terrain = 2) {
  auto map = std::make_unique<XLogicMap>(width, height);
  LoadTerrain(*map, width, height,
              std::vector<uint32_t>(static_cast<size_t>(width) * height, terrain));
  return map;
}

// The positions are not checked against the map's size here, so they must lie inside it.
inline myTable<bool> Flags(const XLogicMap& map, const std::vector<XPOS>& set = {}) {
  myTable<bool> t(map.GetWidth(), map.GetHeight());
  for (const XPOS& p : set) t(p.x, p.y) = true;
  return t;
}

inline std::vector<XPOS> Positions(const myList<XPOS>& l) {
  return {l.begin(), l.end()};
}

// Equality covers hex and cost, so comparing two vectors of steps also compares their order.
struct Step {
  XPOS pos;
  int cost;
  friend bool operator==(const Step& a, const Step& b) = default;
};
inline std::vector<Step> Steps(const myList<PandR>& l) {
  std::vector<Step> v;
  for (const PandR& e : l) v.push_back(Step{e.pos, e.cost});
  return v;
}

// ---- The model ----------------------------------------------------------------

// A 1-based binary min-heap exactly as the game's: a new element rises only
// past a parent of greater cost; sinking takes the right child only when it
// is cheaper than the left and moves a child up only when it is cheaper than
// the element sinking.
class ModelHeap {
 public:
  // Appends the element, then shifts dearer parents down until its place is found. With costs 10,
  // 20, 30 in slots 1 to 3, a new 5 starts in slot 4, passes 20 and 10 and ends in slot 1. A new
  // 10 would stop below the equal 10. Such ties decide which of several equally cheap paths a
  // search returns.
  void Put(const PandR& e) {
    mItems.push_back(e);
    size_t i = mItems.size() - 1;
    while (i >= 2 && mItems[i / 2].cost > e.cost) {
      mItems[i] = mItems[i / 2];
      i /= 2;
    }
    mItems[i] = e;
  }
  // The heap must not be empty. The last element is taken out and sinks from the root into the
  // hole left by the top; if it was itself the top, n is 1 and nothing is written back.
  PandR Get() {
    PandR top = mItems[1];
    PandR last = mItems.back();
    mItems.pop_back();
    const size_t n = mItems.size();
    size_t hole = 1;
    while (2 * hole < n) {
      size_t child = 2 * hole;
      if (child + 1 < n && mItems[child + 1].cost < mItems[child].cost) ++child;
      if (!(mItems[child].cost < last.cost)) break;
      mItems[hole] = mItems[child];
      hole = child;
    }
    if (hole < n) mItems[hole] = last;
    return top;
  }
  bool Empty() const { return mItems.size() <= 1; }

 private:
  // Slot 0 is a filler that keeps the children of i at 2i and 2i + 1; an empty heap therefore has
  // size 1.
  std::vector<PandR> mItems{PandR()};
};

// A step changes x by 1 and y by 1, or y alone by 2. From (0, 0), (3, 1) is 3 steps away as dx is
// larger, and (1, 3) is (1 + 3) / 2 = 2.
inline int ModelDistance(XPOS a, XPOS b) {
  const int dx = std::abs(a.x - b.x);
  const int dy = std::abs(a.y - b.y);
  return dx > dy ? dx : (dx + dy) / 2;
}

// Offsets of all hexes 1 to r2 steps away, inner rings first. Ring r starts at (-r, -r) and goes r
// steps along each of the six shifts, so r2 = 2 gives 6 + 12 = 18 offsets. The order matters: it
// settles ties between equal costs.
inline std::vector<XPOS> ModelRings(int r2) {
  std::vector<XPOS> out;
  for (int r = 1; r <= r2; ++r) {
    XPOS p(-r, -r);
    for (int s = 0; s < 6; ++s)
      for (int i = 0; i < r; ++i) {
        out.push_back(p);
        p += XLogicMap::pShifts[s];
      }
  }
  return out;
}

// The part of the budget left over after whole turns: allowance 20 gives 10 for a budget of 50,
// and a full 20 for a budget of 40. The allowance must not be 0; callers return before that.
inline int ModelFirstTurn(int allowance, int budget) {
  int f = budget % allowance;
  if (f == 0) f = allowance;
  return f > budget ? budget : f;
}

// Rounds a cost up to a whole number of turns: with allowance 20, 20 stays 20 and 21 becomes 40.
inline int ModelRaise(int c, int allowance) {
  return c % allowance == 0 ? c : (c / allowance + 1) * allowance;
}

// The path leaves out the start hex. Only when allowance or budget is 0 does it hold the start
// itself, at cost 0.
struct ModelPath {
  int result = kMark;
  std::vector<Step> path;
};

// The path search read step by step. target: one hex with a radius, or a
// table when targets is set.
inline ModelPath ModelSearch(const XLogicMap& map, int ua, const std::vector<XPOS>& starts,
                             XPOS target, int radius, const myTable<bool>* targets, bool skipStarts,
                             int allowance, int budget, const myTable<bool>& prohibited,
                             int seaPrice) {
  ModelPath out;
  const int w = map.GetWidth(), h = map.GetHeight();
  auto cost = [&](XPOS p) {
    return map.GetCostOfMoving(p, static_cast<Windows::UNIT_ABILITY>(ua));
  };
  // Nothing can move, so only a start lying on the target counts; radius and skipStarts play no
  // part. Returning here also keeps a zero allowance away from the modulo in ModelFirstTurn.
  if (allowance == 0 || budget == 0) {
    for (XPOS s : starts) {
      if (targets ? (*targets)(s.x, s.y) : s == target) {
        out.result = 0;
        out.path.push_back(Step{s, 0});
        return out;
      }
    }
    return out;
  }
  std::vector<int> best(static_cast<size_t>(w) * h, kMark);
  // NO_XPOS marks a start as well as an unreached hex, and it ends the walk back along the path.
  std::vector<XPOS> pred(static_cast<size_t>(w) * h, Windows::NO_XPOS);
  auto at = [&](XPOS p) { return p.x + w * p.y; };
  const bool jump = ua >= 5;
  const int first = ModelFirstTurn(allowance, budget);
  // A jump costs 10 per hex, so an allowance of 40 reaches 4 rings.
  const std::vector<XPOS> full = ModelRings(allowance / 10), firstList = ModelRings(first / 10);
  ModelHeap heap;
  for (XPOS s : starts) {
    if (jump && !map.CanFly(s, static_cast<Windows::UNIT_ABILITY>(ua))) continue;
    best[at(s)] = 0;
    pred[at(s)] = Windows::NO_XPOS;
    heap.Put(PandR(s, 0));
  }
  XPOS found = Windows::NO_XPOS;
  bool stopped = false;
  while (!heap.Empty()) {
    const PandR e = heap.Get();
    const XPOS p = e.pos;
    const int c = e.cost;
    // A hex is put again whenever its cost drops, and the older, dearer entry stays in the heap;
    // it is skipped here.
    if (c > best[at(p)]) continue;
    if (c > budget) break;
    // With skipStarts a start cannot end the table search, but its neighbours are still explored.
    // The search for a single hex ignores the flag.
    if (targets ? (!(skipStarts && c == 0) && (*targets)(p.x, p.y))
                : ModelDistance(p, target) <= radius) {
      found = p;
      stopped = true;
      break;
    }
    // The strict comparison keeps the first predecessor found among equal ones, so the order of
    // expansion shapes the path.
    auto relax = [&](XPOS n, int t) {
      if (t <= budget && t < best[at(n)]) {
        best[at(n)] = t;
        pred[at(n)] = p;
        heap.Put(PandR(n, t));
      }
    };
    if (!jump) {
      for (int s = 0; s < 6; ++s) {
        const XPOS n = p + XLogicMap::pShifts[s];
        if (!map.IsValid(n) || prohibited(n.x, n.y)) continue;
        // In the table form seaPrice replaces the cost of entering sea, even where the ability
        // could not enter it.
        const int step =
            (targets && seaPrice != kMark && map.GetTerrain(n.x, n.y) == 1) ? seaPrice : cost(n);
        relax(n, c + step);
      }
    } else {
      // A jump after the first starts on a fresh turn. With allowance 40 and budget 100, a start
      // jumps at most 2 hexes; a hex reached at 20 is raised to 40, and 3 hexes further costs 70.
      const int raised = c == 0 ? 0 : ModelRaise(c, allowance);
      for (XPOS o : c == 0 ? firstList : full) {
        const XPOS n = p + o;
        if (!map.IsValid(n) || prohibited(n.x, n.y) || cost(n) == kMark ||
            !map.CanFly(n, static_cast<Windows::UNIT_ABILITY>(ua)))
          continue;
        // Here the sea price is flat, whatever the distance, and cannot open an impassable hex,
        // since the tests above have already dropped it.
        const int j = (targets && seaPrice != kMark && map.GetTerrain(n.x, n.y) == 1)
                          ? seaPrice
                          : 10 * ModelDistance(p, n);
        relax(n, raised + j);
      }
    }
  }
  if (!stopped) return out;
  // Standing on the single target already counts as no path when the radius is below 1. With a
  // larger radius the result is 0 and the path is empty.
  if (!targets && radius < 1 && pred[at(found)] == Windows::NO_XPOS) return out;
  out.result = best[at(found)];
  for (XPOS cur = found; pred[at(cur)] != Windows::NO_XPOS; cur = pred[at(cur)])
    out.path.insert(out.path.begin(), Step{cur, best[at(cur)]});
  return out;
}

// The list forms of the flood read step by step: (hex, value) in the order
// taken.
inline std::vector<Step> ModelFloodList(const XLogicMap& map, int ua,
                                        const std::vector<XPOS>& starts, int allowance, int budget,
                                        bool reverse, const myTable<bool>& prohibited, bool include,
                                        bool onlyWayOn) {
  std::vector<Step> out;
  const int w = map.GetWidth(), h = map.GetHeight();
  auto cost = [&](XPOS p) {
    return map.GetCostOfMoving(p, static_cast<Windows::UNIT_ABILITY>(ua));
  };
  // No hex has a way on without movement, so onlyWayOn leaves the list empty.
  if (allowance == 0 || budget == 0) {
    if (include && !onlyWayOn)
      for (XPOS s : starts) out.push_back(Step{s, 0});
    return out;
  }
  std::vector<int> best(static_cast<size_t>(w) * h, kMark);
  auto at = [&](XPOS p) { return p.x + w * p.y; };
  const bool jump = ua >= 5;
  const int first = ModelFirstTurn(allowance, budget);
  const std::vector<XPOS> full = ModelRings(allowance / 10), firstList = ModelRings(first / 10);
  ModelHeap heap;
  for (XPOS s : starts) {
    if (jump && !map.CanFly(s, static_cast<Windows::UNIT_ABILITY>(ua))) continue;
    // Walking in reverse, c includes the cost of entering the hex itself, which is taken off again
    // for the value. A start of cost 10 has value 0; a neighbour of cost 20 gets c = 30 and value
    // 10, the price of stepping from it onto the start.
    const int c = (!jump && reverse) ? cost(s) : 0;
    best[at(s)] = c;
    heap.Put(PandR(s, c));
  }
  while (!heap.Empty()) {
    const PandR e = heap.Get();
    const XPOS p = e.pos;
    const int c = e.cost;
    bool wayOn = false;
    int value;
    if (!jump) {
      for (int s = 0; s < 6; ++s) {
        const XPOS n = p + XLogicMap::pShifts[s];
        if (!map.IsValid(n) || prohibited(n.x, n.y)) continue;
        const int t = c + cost(n);
        // In reverse the value of n will be c, not t, so c is what the budget limits.
        if ((reverse ? c : t) > budget) continue;
        wayOn = true;
        // Without include, a forward walk may list a start with the price of returning to it: if
        // each step costs 10, out and back gives 20.
        if (t < best[at(n)] || (!include && best[at(n)] == 0)) {
          best[at(n)] = t;
          heap.Put(PandR(n, t));
        }
      }
      value = reverse ? c - cost(p) : c;
    } else {
      if (c > best[at(p)]) continue;
      int raised;
      const std::vector<XPOS>* list;
      if (!reverse) {
        raised = c == 0 ? 0 : ModelRaise(c, allowance);
        list = c == 0 ? &firstList : &full;
      } else {
        // In reverse the shortened first turn lies farthest from the starts. With allowance 20 and
        // budget 50 it is 10 long, so hexes raised to 40 use the short list and those at 0 or 20
        // the full one.
        raised = ModelRaise(c, allowance);
        list = raised == budget - first ? &firstList : &full;
      }
      for (XPOS o : *list) {
        const XPOS n = p + o;
        if (!map.IsValid(n) || prohibited(n.x, n.y) || cost(n) == kMark ||
            !map.CanFly(n, static_cast<Windows::UNIT_ABILITY>(ua)))
          continue;
        const int t = raised + 10 * ModelDistance(p, n);
        if (t > budget) continue;
        wayOn = true;
        if (t < best[at(n)]) {
          best[at(n)] = t;
          heap.Put(PandR(n, t));
        }
      }
      // Jumps are listed by whole turns: with allowance 20, a hex reached at 30 has the value 40.
      value = raised;
    }
    if ((include || value > 0) && (!onlyWayOn || wayOn)) out.push_back(Step{p, value});
  }
  return out;
}

// ---- Generated maps -----------------------------------------------------------

// A random map with every terrain (weighted towards passable land and sea)
// and a few prohibited hexes; equal costs everywhere make ties common.
struct RandomMap {
  std::unique_ptr<XLogicMap> map;
  myTable<bool> prohibited;
};

inline RandomMap MakeRandomMap(int width, int height, uint32_t seed, int prohibitedPercent = 5) {
  // All terrain is drawn before the flags, so changing prohibitedPercent leaves the terrain of a
  // seed as it was.
  std::mt19937 rng(seed);
  // Repeats act as weights: terrain 2 has 4 of the 19 entries, the sea 3.
  static const int kTerrains[] = {2, 2, 2, 2, 1, 1, 1, 0, 3, 4, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  std::uniform_int_distribution<int> pick(0, sizeof(kTerrains) / sizeof(kTerrains[0]) - 1);
  std::uniform_int_distribution<int> percent(0, 99);
  std::vector<uint32_t> t(static_cast<size_t>(width) * height);
  for (auto& v : t) v = static_cast<uint32_t>(kTerrains[pick(rng)]);
  RandomMap out;
  out.map = std::make_unique<XLogicMap>(width, height);
  LoadTerrain(*out.map, width, height, t);
  out.prohibited = myTable<bool>(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) out.prohibited(x, y) = percent(rng) < prohibitedPercent;
  return out;
}

// A map of the seeded map generator (continents, seas, regional terrain
// mixes) with a few prohibited hexes; the random map above where the tests
// are built without the data writers.
inline RandomMap MakeGeneratedMap(int size, uint32_t seed, int prohibitedPercent = 3) {
#ifdef SEARCHTEST_HAVE_MAPGEN
  Tools::MapGenParams params;
  params.width = size;
  params.height = size;
  params.countries = 4;
  params.landPercent = 55;
  params.seed = seed;
  Tools::MapDesc desc;
  std::string error;
  // A failed generation is not reported; control falls through to the random map of the same size
  // and seed.
  if (Tools::GenerateMap(params, &desc, &error)) {
    RandomMap out;
    out.map = std::make_unique<XLogicMap>(size, size);
    LoadTerrain(*out.map, size, size, desc.terrain);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> percent(0, 99);
    out.prohibited = myTable<bool>(size, size);
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) out.prohibited(x, y) = percent(rng) < prohibitedPercent;
    return out;
  }
#endif
  return MakeRandomMap(size, size, seed, prohibitedPercent);
}

// A random valid hex.
inline XPOS RandomHex(const XLogicMap& map, std::mt19937& rng) {
  // Draws cells until one is a hex, so the number of draws taken from rng varies. The map must
  // have at least one valid hex.
  std::uniform_int_distribution<int> px(0, map.GetWidth() - 1), py(0, map.GetHeight() - 1);
  for (;;) {
    const XPOS p(px(rng), py(rng));
    if (map.IsValid(p)) return p;
  }
}

}  // namespace searchtest
