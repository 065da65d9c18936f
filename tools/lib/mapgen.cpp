// The seeded map generator.
#include "lib/mapgen.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <iterator>
#include <set>

namespace Tools {

namespace {

// SplitMix64: small, fast and the same on every platform.
class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed) {}
  // The state only steps by a fixed odd constant, wrapping at 2^64, and the result is a scrambled
  // copy of it. One draw more or less anywhere shifts all later draws and so changes the map of a
  // given seed.
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // 0 .. n-1
  int Below(int n) { return n <= 0 ? 0 : static_cast<int>(Next() % static_cast<uint64_t>(n)); }
  // With percent 25 the draws 0 to 24 of 0 to 99 succeed.
  bool Chance(int percent) { return Below(100) < percent; }

 private:
  uint64_t state_;
};

// The steps to a hex's six neighbours. In each, dx and dy are both odd or both even, so a step
// from a hex lands on a hex again.
const XPOS kShifts[6] = {XPOS(1, -1), XPOS(1, 1),   XPOS(0, 2),
                         XPOS(-1, 1), XPOS(-1, -1), XPOS(0, -2)};

struct Grid {
  int w, h;
  bool Valid(const XPOS& p) const {
    return p.x >= 0 && p.y >= 0 && p.x < w && p.y < h && ((p.x ^ p.y) & 1) == 0;
  }
  size_t Index(const XPOS& p) const { return p.x + static_cast<size_t>(w) * p.y; }
};

// Counts hex steps: a diagonal step covers one column and one row, a vertical one two rows. For dx
// 1 and dy 5 that is (1 + 5) / 2 = 3 steps; for dx 4 and dy 2 the columns decide, giving 4.
int Distance(const XPOS& a, const XPOS& b) {
  const int dx = std::abs(a.x - b.x);
  const int dy = std::abs(a.y - b.y);
  return dx > dy ? dx : (dx + dy) / 2;
}

// Terrain mixes of the regions: (terrain, weight) pairs.
struct Mix {
  int terrain[4];
  int weight[4];
};
const Mix kMixes[] = {
    {{2, 3, 4, 7}, {50, 20, 15, 15}},    // open land
    {{6, 12, 2, 8}, {50, 20, 20, 10}},   // woods
    {{8, 9, 3, 5}, {40, 30, 20, 10}},    // hills
    {{5, 11, 9, 12}, {35, 20, 35, 10}},  // high land
    {{2, 7, 10, 4}, {40, 25, 20, 15}},   // wet land
};

// Walks the weights until the draw falls inside one. In the first mix a draw of 60 passes the
// weight 50, leaving 10, which is below 20, so terrain 3 is picked.
int Pick(const Mix& m, Rng& rng) {
  int total = 0;
  for (int w : m.weight) total += w;
  int r = rng.Below(total);
  for (int i = 0; i < 4; ++i) {
    if (r < m.weight[i]) return m.terrain[i];
    r -= m.weight[i];
  }
  return m.terrain[0];
}

const char* const kFirst[] = {"Ar",  "Bel", "Cor", "Dra", "El",  "Fen", "Gal", "Hol",  "Ist",
                              "Jor", "Kal", "Lor", "Mar", "Nor", "Or",  "Pel", "Quar", "Ros",
                              "Sal", "Tor", "Ul",  "Val", "Wes", "Yr",  "Zan"};
const char* const kLast[] = {"a", "ia", "on", "and", "ar", "eth", "is", "or", "um", "ey"};

// Draws until a name is new and within the 19 bytes that ValidateMap accepts. From attempt 21 on
// the attempt number is appended, so crowded names still come out distinct.
std::string MakeName(Rng& rng, std::set<std::string>& used) {
  for (int attempt = 0;; ++attempt) {
    // The bounds 25 and 10 are the lengths of the two tables and must change with them.
    const char* first = kFirst[rng.Below(25)];
    const char* last = kLast[rng.Below(10)];
    const int prefix = rng.Below(10);
    std::string name = prefix == 0 ? "St. " : prefix == 1 ? "New " : "";
    name += first;
    name += last;
    if (attempt > 20) name.append(" ").append(std::to_string(attempt));
    if (name.size() <= 19 && used.insert(name).second) return name;
  }
}

}  // namespace

// Works on a local description and moves it to *out only after ValidateMap accepts it, so a
// failure leaves *out as it was. The stages share one generator, so their order is part of the
// result.
bool GenerateMap(const MapGenParams& p, MapDesc* out, std::string* error) {
  if (p.width < 16 || p.width > 512 || p.height < 16 || p.height > 512) {
    if (error) *error = "map size must be 16 to 512 each way";
    return false;
  }
  if (p.countries < 2 || p.countries > 60) {
    if (error) *error = "the number of countries must be 2 to 60";
    return false;
  }
  if (p.landPercent < 10 || p.landPercent > 90) {
    if (error) *error = "the land share must be 10 to 90 percent";
    return false;
  }

  Rng rng(p.seed ^ 0x7E55A4C4ull);
  const Grid g{p.width, p.height};
  MapDesc d;
  d.width = p.width;
  d.height = p.height;
  const size_t cells = static_cast<size_t>(p.width) * p.height;
  // Cells that do not become land keep terrain 1.
  d.terrain.assign(cells, 1);
  d.country.assign(cells, 0);

  std::vector<XPOS> hexes;
  for (int y = 0; y < p.height; ++y)
    for (int x = (y & 1); x < p.width; x += 2) hexes.emplace_back(x, y);

  // Continents: land grows from a few seeds, one random coast hex at a time.
  std::vector<uint8_t> land(cells, 0);
  // Enough land for the countries, but always some sea.
  const size_t target = std::min<size_t>(
      std::max<size_t>(hexes.size() * p.landPercent / 100, static_cast<size_t>(p.countries) * 4),
      hexes.size() * 9 / 10);
  const int continents = 1 + rng.Below(std::max(2, static_cast<int>(hexes.size() / 3000) + 3));
  // Land hexes that may still touch sea; growth picks among them.
  std::vector<XPOS> frontier;
  size_t landCount = 0;
  for (int i = 0; i < continents; ++i) {
    const XPOS s = hexes[rng.Below(static_cast<int>(hexes.size()))];
    if (!land[g.Index(s)]) {
      land[g.Index(s)] = 1;
      ++landCount;
      frontier.push_back(s);
    }
  }
  // A default 64 x 64 map has 2048 hexes and a target of 2048 * 45 / 100 = 921.
  while (landCount < target && !frontier.empty()) {
    const int i = rng.Below(static_cast<int>(frontier.size()));
    const XPOS h = frontier[i];
    XPOS sea[6];
    int n = 0;
    for (const XPOS& s : kShifts) {
      const XPOS q = h + s;
      if (g.Valid(q) && !land[g.Index(q)]) sea[n++] = q;
    }
    if (n == 0) {
      // Land does not turn back into sea, so an enclosed hex can go for good. Overwriting it with
      // the last entry avoids shifting the rest, and the order is irrelevant to a random pick.
      frontier[i] = frontier.back();
      frontier.pop_back();
      continue;
    }
    const XPOS q = sea[rng.Below(n)];
    land[g.Index(q)] = 1;
    ++landCount;
    frontier.push_back(q);
  }

  // Regions with their terrain mixes (nearest of a few region centres).
  const int regions = 4 + rng.Below(8);
  std::vector<std::pair<XPOS, int>> centres;
  for (int i = 0; i < regions; ++i) {
    // One draw after the other: the order of a call's arguments is the compiler's.
    const int mix = rng.Below(static_cast<int>(std::size(kMixes)));
    const XPOS& centre = hexes[rng.Below(static_cast<int>(hexes.size()))];
    centres.emplace_back(centre, mix);
  }
  for (const XPOS& h : hexes) {
    if (!land[g.Index(h)]) continue;
    int best = 0;
    for (int i = 1; i < regions; ++i)
      if (Distance(h, centres[i].first) < Distance(h, centres[best].first)) best = i;
    int t = Pick(kMixes[centres[best].second], rng);
    bool coast = false;
    for (const XPOS& s : kShifts) {
      const XPOS q = h + s;
      if (g.Valid(q) && !land[g.Index(q)]) coast = true;
    }
    // The second draw overrides the first: 5 percent of coast hexes are forced to terrain 10 and
    // 23.75 percent (25 percent of the other 95) to terrain 0.
    if (coast && rng.Chance(25)) t = 0;
    if (coast && rng.Chance(5)) t = 10;
    d.terrain[g.Index(h)] = static_cast<uint32_t>(t);
  }

  // Countries: capitals far apart on land that may be owned, then growth.
  auto ownable = [&](const XPOS& h) {
    // ValidateMap refuses an owner on terrains 5 and 11, so neither capitals nor growth may use
    // them.
    const uint32_t t = d.terrain[g.Index(h)];
    return land[g.Index(h)] && t != 5 && t != 11;
  };
  std::vector<XPOS> candidates;
  for (const XPOS& h : hexes)
    if (ownable(h)) candidates.push_back(h);
  if (static_cast<int>(candidates.size()) < p.countries) {
    // Too little ownable land: open some high land.
    for (const XPOS& h : hexes) {
      // Changing the terrain to 2 makes the hex ownable, and ownable hexes are already candidates,
      // so none is added twice.
      if (land[g.Index(h)] && !ownable(h)) {
        d.terrain[g.Index(h)] = 2;
        candidates.push_back(h);
      }
      if (static_cast<int>(candidates.size()) >= p.countries) break;
    }
  }
  if (static_cast<int>(candidates.size()) < p.countries) {
    if (error) *error = "not enough land for the countries";
    return false;
  }

  std::vector<XPOS> seeds;
  std::set<std::string> names;
  for (int c = 0; c < p.countries; ++c) {
    XPOS best = candidates[0];
    // Stays -1 when all 40 draws hit taken hexes.
    int bestDist = -1;
    for (int attempt = 0; attempt < 40; ++attempt) {
      const XPOS h = candidates[rng.Below(static_cast<int>(candidates.size()))];
      if (d.country[g.Index(h)] != 0) continue;
      // Of the free draws, the one farthest from its nearest capital wins. For the first country
      // there are no capitals, so the first draw keeps this huge value and is taken.
      int nearest = 1 << 30;
      for (const XPOS& s : seeds) nearest = std::min(nearest, Distance(h, s));
      if (nearest > bestDist) {
        bestDist = nearest;
        best = h;
      }
    }
    if (bestDist < 0) {
      // Every draw hit a taken hex: take the first free one.
      for (const XPOS& h : candidates)
        if (d.country[g.Index(h)] == 0) {
          best = h;
          break;
        }
    }
    const uint32_t id = static_cast<uint32_t>(c + 1);
    d.country[g.Index(best)] = id;
    seeds.push_back(best);
    MapCountryDesc desc;
    desc.id = id;
    desc.name = MakeName(rng, names);
    desc.econ = rng.Below(3);
    desc.capital = best;
    d.countries.push_back(desc);
  }

  // All capitals enter the queue before growth begins, so the countries spread in parallel waves.
  // Land that no wave reaches, such as an island without a capital, keeps owner 0.
  std::deque<XPOS> queue(seeds.begin(), seeds.end());
  while (!queue.empty()) {
    const XPOS h = queue.front();
    queue.pop_front();
    const uint32_t id = d.country[g.Index(h)];
    // A random first direction keeps growth from favouring one side.
    const int start = rng.Below(6);
    for (int k = 0; k < 6; ++k) {
      const XPOS q = h + kShifts[(start + k) % 6];
      if (!g.Valid(q) || !ownable(q) || d.country[g.Index(q)] != 0) continue;
      // The owner is set before queueing, so a hex enters the queue only once.
      d.country[g.Index(q)] = id;
      queue.push_back(q);
    }
  }

  // Some coastal waters belong to the one country they touch.
  for (const XPOS& h : hexes) {
    if (land[g.Index(h)]) continue;
    uint32_t only = 0;
    bool mixed = false;
    for (const XPOS& s : kShifts) {
      const XPOS q = h + s;
      if (!g.Valid(q)) continue;
      // Only owners of land count. Waters claimed earlier in this loop would otherwise pass their
      // owner on further out to sea.
      const uint32_t c = land[g.Index(q)] ? d.country[g.Index(q)] : 0;
      if (c == 0) continue;
      if (only != 0 && only != c) mixed = true;
      only = c;
    }
    if (only != 0 && !mixed && rng.Chance(30)) d.country[g.Index(h)] = only;
  }

  // Cells that are not hexes copy the hex to their left (or right).
  for (int y = 0; y < p.height; ++y) {
    for (int x = 1 - (y & 1); x < p.width; x += 2) {
      const int from = x > 0 ? x - 1 : x + 1;
      if (from >= p.width) continue;
      // Only the terrain is copied. The owner stays 0, which also lets copies of terrains 5 and 11
      // pass ValidateMap.
      d.Terrain(x, y) = d.Terrain(from, y);
    }
  }

  std::string why;
  if (!ValidateMap(d, &why)) {
    if (error) *error = "generated map is invalid: " + why;
    return false;
  }
  *out = std::move(d);
  return true;
}

}  // namespace Tools
