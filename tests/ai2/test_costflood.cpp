// The many-seeded cost flood against a plain model on random small maps.
#include <gtest/gtest.h>

#include <functional>
#include <queue>
#include <random>
#include <utility>
#include <vector>

#include "ai2/core/ai2costflood.h"
#include "rules/board/logicmap.h"

namespace ai2test {
namespace {

using Windows::COST_IMPASSABLE;
using Windows::XLogicMap;

// Dijkstra with a binary heap over the lattice cells.
std::vector<int> Model(int width, int height, const std::vector<int>& enter, int unreached,
                       std::vector<int> cost) {
  using Item = std::pair<int, size_t>;
  std::priority_queue<Item, std::vector<Item>, std::greater<>> queue;
  // Cells of the lattice have x and y of equal parity, so each row starts at y & 1 and steps by
  // two: row 1 visits x = 1, 3, 5. A cell already below unreached is a seed.
  for (int y = 0; y < height; ++y)
    for (int x = (y & 1); x < width; x += 2) {
      const size_t i = static_cast<size_t>(x) + static_cast<size_t>(width) * y;
      if (cost[i] < unreached) queue.emplace(cost[i], i);
    }
  while (!queue.empty()) {
    const auto [c, i] = queue.top();
    queue.pop();
    // A cheaper path adds a second entry instead of changing the queued one. The dearer entry
    // comes out later, finds a lower cost[i] and is dropped.
    if (c > cost[i]) continue;
    const XPOS h(static_cast<int>(i % width), static_cast<int>(i / width));
    for (int side = 0; side < 6; ++side) {
      const XPOS g = XLogicMap::Neighbor(h, side);
      if (g.x < 0 || g.y < 0 || g.x >= width || g.y >= height) continue;
      const size_t gi = static_cast<size_t>(g.x) + static_cast<size_t>(width) * g.y;
      // The strict gain matters because a step may cost 0: with equal costs accepted, two cells
      // joined by free steps would queue each other for ever.
      if (enter[gi] >= COST_IMPASSABLE || c + enter[gi] >= cost[gi]) continue;
      cost[gi] = c + enter[gi];
      queue.emplace(cost[gi], gi);
    }
  }
  return cost;
}

TEST(Ai2PlansCostFlood, MatchesAPlainModel) {
  std::mt19937 random(7);
  const auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  for (int n = 0; n < 300; ++n) {
    const int width = 2 + below(20), height = 2 + below(20);
    const size_t cells = static_cast<size_t>(width) * height;
    const int unreached = n % 2 ? COST_IMPASSABLE : 10000000;
    // Seeds spread little (counted into order) or far (sorted).
    const int spread = n % 3 == 0 ? 1000000 : 200;
    std::vector<int> enter(cells, COST_IMPASSABLE), cost(cells, unreached);
    int dearest = 0;
    for (int y = 0; y < height; ++y)
      for (int x = (y & 1); x < width; x += 2) {
        const size_t i = static_cast<size_t>(x) + static_cast<size_t>(width) * y;
        if (below(5) != 0) {
          enter[i] = below(13);  // 0 included: a step that costs nothing
          dearest = std::max(dearest, enter[i]);
        }
        // Drawn apart from the entry cost, so a seed can lie on an impassable cell. The model
        // still spreads from it, since it checks the cost of the cell entered and not of the one
        // left.
        if (below(6) == 0) cost[i] = below(spread);
      }
    // Off the lattice: a seed that must stay as it is.
    if (width > 1) cost[1] = 5;
    // Model takes the costs by value, so the seeds are still untouched when the flood overwrites
    // the same vector in place.
    const std::vector<int> expected = Model(width, height, enter, unreached, cost);
    Windows::ai2FloodCosts(width, height, enter.data(), dearest, unreached, cost.data());
    ASSERT_EQ(cost, expected) << "case " << n << ", " << width << " x " << height;
  }
}

}  // namespace
}  // namespace ai2test
