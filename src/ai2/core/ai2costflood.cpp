// The many-seeded cost flood: bucketed by cost, with each thread's storage kept between floods.
#include "ai2/core/ai2costflood.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "rules/board/logicmap.h"

namespace Windows {

namespace {

// Storage of one thread's floods, kept between them.
struct Scratch {
  std::vector<std::pair<int, size_t>> seeds, sorted;  // (cost, cell)
  std::vector<size_t> start;
  std::vector<std::vector<uint64_t>> buckets;  // x | y << 32
};

}  // namespace

void ai2FloodCosts(int width, int height, const int* enter, int dearest, int unreached, int* cost) {
  static thread_local Scratch scratch;
  // The seeds, cheapest first (by counting when their costs span little).
  std::vector<std::pair<int, size_t>>& seeds = scratch.seeds;
  seeds.clear();
  int lowest = unreached, highest = 0;
  for (int y = 0; y < height; ++y)
    for (int x = (y & 1); x < width; x += 2) {
      const size_t i = static_cast<size_t>(x) + static_cast<size_t>(width) * y;
      if (cost[i] >= unreached) continue;
      seeds.emplace_back(cost[i], i);
      lowest = std::min(lowest, cost[i]);
      highest = std::max(highest, cost[i]);
    }
  if (seeds.empty()) return;
  if (static_cast<size_t>(highest - lowest) <= 4 * seeds.size() + 1024) {
    std::vector<size_t>& start = scratch.start;
    start.assign(static_cast<size_t>(highest - lowest) + 2, 0);
    for (const auto& s : seeds) ++start[static_cast<size_t>(s.first - lowest) + 1];
    for (size_t k = 1; k < start.size(); ++k) start[k] += start[k - 1];
    std::vector<std::pair<int, size_t>>& sorted = scratch.sorted;
    sorted.resize(seeds.size());
    for (const auto& s : seeds) sorted[start[static_cast<size_t>(s.first - lowest)]++] = s;
    seeds.swap(sorted);
  } else {
    std::sort(seeds.begin(), seeds.end());
  }
  // A ring of a power of two buckets, more than the dearest step.
  size_t round = 1;
  while (round <= static_cast<size_t>(std::max(dearest, 0))) round *= 2;
  std::vector<std::vector<uint64_t>>& buckets = scratch.buckets;
  if (buckets.size() < round) buckets.resize(round);
  for (size_t k = 0; k < round; ++k) buckets[k].clear();
  size_t waiting = 0;  // entries in the buckets
  size_t next = 0;     // the first seed not yet in a bucket
  const int base = seeds.front().first;
  const auto bucketOf = [&](int c) -> std::vector<uint64_t>& {
    return buckets[static_cast<size_t>(c - base) & (round - 1)];
  };
  // A cell waits as x | y << 32.
  const auto pack = [](int x, int y) {
    return static_cast<uint64_t>(static_cast<uint32_t>(x)) | static_cast<uint64_t>(y) << 32;
  };
  const ptrdiff_t w = width;
  ptrdiff_t step[6];
  for (int side = 0; side < 6; ++side) {
    const XPOS d = XLogicMap::Neighbor(XPOS(0, 0), side);
    step[side] = d.x + w * d.y;
  }
  int now = base;
  while (next < seeds.size() || waiting > 0) {
    if (waiting == 0) now = std::max(now, seeds[next].first);
    std::vector<uint64_t>& bucket = bucketOf(now);
    for (; next < seeds.size() && seeds[next].first == now; ++next)
      if (cost[seeds[next].second] == now) {
        const size_t i = seeds[next].second;
        bucket.push_back(pack(static_cast<int>(i % static_cast<size_t>(width)),
                              static_cast<int>(i / static_cast<size_t>(width))));
        ++waiting;
      }
    // A step of cost 0 adds to this bucket while it is read.
    for (size_t k = 0; k < bucket.size(); ++k) {
      const int x = static_cast<int>(static_cast<uint32_t>(bucket[k]));
      const int y = static_cast<int>(bucket[k] >> 32);
      const ptrdiff_t i = x + w * y;
      if (cost[i] != now) continue;  // reached cheaper since
      const auto visit = [&](int side) __attribute__((always_inline)) {
        const ptrdiff_t gi = i + step[side];
        const int d = enter[gi];
        if (d >= COST_IMPASSABLE || now + d >= cost[gi]) return;
        cost[gi] = now + d;
        const XPOS g = XLogicMap::Neighbor(XPOS(x, y), side);
        bucketOf(now + d).push_back(pack(g.x, g.y));
        ++waiting;
      };
      if (x >= 1 && x < width - 1 && y >= 2 && y < height - 2) {
        // Away from the edges every neighbour lies inside.
        for (int side = 0; side < 6; ++side) visit(side);
      } else {
        for (int side = 0; side < 6; ++side) {
          const XPOS g = XLogicMap::Neighbor(XPOS(x, y), side);
          if (g.x >= 0 && g.y >= 0 && g.x < width && g.y < height) visit(side);
        }
      }
    }
    waiting -= bucket.size();
    bucket.clear();
    ++now;
  }
}

uint64_t ai2ExactScaleMul(int scale, int div, int limit) {
  // mul is below 2^44, so t * mul stays below 2^64.
  if (scale < 0 || div <= 0 || limit < 0 || limit >= (1 << 20) || scale >= (1 << 12)) return 0;
  // Just above scale / div in 32 fraction bits: a whole quotient leaves a
  // fraction below t / 2^32, and any other one at least 1 / div less that.
  const uint64_t mul = (static_cast<uint64_t>(scale) << 32) / static_cast<uint64_t>(div) + 1;
  const double s = scale;
  for (int t = 0; t <= limit; ++t)
    if (ai2ScaleExact(t, mul, s, div) != static_cast<int>(s * (static_cast<double>(t) / div)))
      return 0;
  return mul;
}

}  // namespace Windows
