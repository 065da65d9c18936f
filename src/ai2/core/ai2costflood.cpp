// The many-seeded cost flood: bucketed by cost, with each thread's storage kept between floods.
#include "ai2/core/ai2costflood.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "rules/board/logicmap.h"

namespace Windows {

namespace {

// Storage of one thread's floods, kept between them.
struct Scratch {
  std::vector<std::pair<int, size_t>> seeds, sorted;  // (cost, cell)
  std::vector<size_t> start;
  std::vector<std::vector<size_t>> buckets;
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
  const size_t round = static_cast<size_t>(std::max(dearest, 0)) + 1;
  std::vector<std::vector<size_t>>& buckets = scratch.buckets;
  if (buckets.size() < round) buckets.resize(round);
  for (size_t k = 0; k < round; ++k) buckets[k].clear();
  size_t waiting = 0;  // entries in the buckets
  size_t next = 0;     // the first seed not yet in a bucket
  const int base = seeds.front().first;
  const auto bucketOf = [&](int c) -> std::vector<size_t>& {
    return buckets[static_cast<size_t>(c - base) % round];
  };
  int now = base;
  while (next < seeds.size() || waiting > 0) {
    if (waiting == 0) now = std::max(now, seeds[next].first);
    std::vector<size_t>& bucket = bucketOf(now);
    for (; next < seeds.size() && seeds[next].first == now; ++next)
      if (cost[seeds[next].second] == now) {
        bucket.push_back(seeds[next].second);
        ++waiting;
      }
    // A step of cost 0 adds to this bucket while it is read.
    for (size_t k = 0; k < bucket.size(); ++k) {
      const size_t i = bucket[k];
      if (cost[i] != now) continue;  // reached cheaper since
      const XPOS h(static_cast<int>(i % static_cast<size_t>(width)),
                   static_cast<int>(i / static_cast<size_t>(width)));
      for (int side = 0; side < 6; ++side) {
        const XPOS g = XLogicMap::Neighbor(h, side);
        if (g.x < 0 || g.y < 0 || g.x >= width || g.y >= height) continue;
        const size_t gi = static_cast<size_t>(g.x) + static_cast<size_t>(width) * g.y;
        const int d = enter[gi];
        if (d >= COST_IMPASSABLE || now + d >= cost[gi]) continue;
        cost[gi] = now + d;
        bucketOf(now + d).push_back(gi);
        ++waiting;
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
