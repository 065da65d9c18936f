// Planning a random forest over the forest hexes of a logic map.
#include "scene/vegetation/forest.h"

#include <cstdlib>
#include <unordered_map>

#include "rules/board/logicmap.h"
#include "scene/base/random.h"
#include "scene/map/map.h"

namespace Windows {

namespace {

// Scatters trees at random over a map's forest hexes and returns them as a list. planRandomForest
// first has groupForestHexes number the connected woods, then draws one kind of the chosen set for
// each wood. After that it throws random points at the map, keeping those that fall in a wood and
// that TreeGrid finds far enough from the trees already planned. All choices come from sceneRand,
// so an added or moved draw changes the rest of the plan.
const enForestSet kSetA = {
    {{{{316, 36}}, 1}, {{{318, 30}}, 1}, {{{316, 36}, {318, 30}, {306, 30}, {317, 15}}, 4}}, 3};
// Entries pair an effect type with a radius. The number after them is their count, and the last
// number counts the kinds; both serve as the modulo of a random index, so they must match the
// lists.
const enForestSet kSetB = {{{{{324, 38}, {325, 30}, {326, 38}}, 3}}, 1};
const enForestSet kSetC = {{{{{304, 36}, {305, 30}}, 2}}, 1};

// Group numbers per cell (0: no forest); groups are numbered in the order of
// their first hex, row by row, and hold every forest hex that a chain of
// steps of at most 3 reaches.
std::vector<int> groupForestHexes(const XLogicMap& logic, int* groups) {
  const int w = logic.GetWidth(), h = logic.GetHeight();
  std::vector<int> grid(static_cast<size_t>(w) * h, 0);
  auto forest = [&](int x, int y) {
    if (!logic.IsValid(x, y)) return false;
    const uint32_t t = logic.GetTerrain(x, y);
    return t == kForestTerrainA || t == kForestTerrainB;
  };
  *groups = 0;
  std::vector<XPOS> stack;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (!forest(x, y) || grid[x + static_cast<size_t>(w) * y]) continue;
      const int id = ++*groups;
      grid[x + static_cast<size_t>(w) * y] = id;
      stack.assign(1, XPOS(x, y));
      while (!stack.empty()) {
        const XPOS p = stack.back();
        stack.pop_back();
        // The window only bounds the search, and GetDistance decides. At a distance of 3 it spans
        // 7 columns by 13 rows, 91 cells.
        for (int dy = -2 * kForestGroupDistance; dy <= 2 * kForestGroupDistance; ++dy)
          for (int dx = -kForestGroupDistance; dx <= kForestGroupDistance; ++dx) {
            const XPOS q(p.x + dx, p.y + dy);
            if (XLogicMap::GetDistance(p, q) > kForestGroupDistance || !forest(q.x, q.y)) continue;
            int& cell = grid[q.x + static_cast<size_t>(w) * q.y];
            if (cell) continue;
            // Numbered before it is pushed, so no hex enters the stack twice and the fill ends.
            cell = id;
            stack.push_back(q);
          }
      }
    }
  return grid;
}

// Planned trees by cells of a side no two conflicting trees can be apart.
class TreeGrid {
 public:
  explicit TreeGrid(int side) : mSide(side) {}
  bool conflicts(const std::vector<LOGIC_FOREST_REC>& plan, int x, int z, int r) const {
    const long cx = cell(x), cz = cell(z);
    for (long i = cx - 1; i <= cx + 1; ++i)
      for (long j = cz - 1; j <= cz + 1; ++j) {
        const auto found = mCells.find(key(i, j));
        if (found == mCells.end()) continue;
        for (size_t k : found->second) {
          const LOGIC_FOREST_REC& p = plan[k];
          const long dx = p.x - x, dz = p.z - z;
          // Radii 36 and 30 give 1296 + 900 = 2196, so trees closer than about 46.9 conflict; a
          // distance exactly at the limit is allowed.
          if (dx * dx + dz * dz < static_cast<long>(p.radius) * p.radius + static_cast<long>(r) * r)
            return true;
        }
      }
    return false;
  }
  void add(const LOGIC_FOREST_REC& t, size_t index) {
    // Holds indices into the plan, which stay good when the vector grows but not if trees were
    // removed or reordered.
    mCells[key(cell(t.x), cell(t.z))].push_back(index);
  }

 private:
  long cell(int v) const {
    // Rounds down for negatives too, as z runs downwards from -kForestMargin: with a side of 72,
    // -72 falls in cell -1 and -73 in cell -2.
    return v >= 0 ? v / mSide : -((-static_cast<long>(v) + mSide - 1) / mSide);
  }
  static uint64_t key(long i, long j) {
    // Without the mask a negative j would sign-extend and disturb the half that holds i.
    return (static_cast<uint64_t>(i) << 32) ^ (static_cast<uint64_t>(j) & 0xFFFFFFFFu);
  }
  long mSide;
  std::unordered_map<uint64_t, std::vector<size_t>> mCells;
};

}  // namespace

const enForestSet& forestSet(int which) {
  if (which == 3) return kSetB;
  if (which == 4) return kSetC;
  return kSetA;
}

std::vector<LOGIC_FOREST_REC> planRandomForest(int which, const XLogicMap& logic,
                                               const enMap& map) {
  const enForestSet& set = forestSet(which);
  int groups = 0;
  const std::vector<int> grid = groupForestHexes(logic, &groups);
  // Slot 0 stays unused, so group numbers index directly.
  std::vector<int> kinds(static_cast<size_t>(groups) + 1, 0);
  for (int g = 1; g <= groups; ++g) kinds[g] = sceneRand() % set.count;

  std::vector<LOGIC_FOREST_REC> plan;
  const int spanX = static_cast<int>(map.extentX() - 100.0f);
  const int spanZ = static_cast<int>(map.extentZ() - 100.0f);
  // Also keeps the modulo below from dividing by zero.
  if (spanX <= 0 || spanZ <= 0) return plan;
  // Two trees conflict only within sqrt(2) x the largest radius.
  int largest = 1;
  for (int k = 0; k < set.count; ++k)
    for (int e = 0; e < set.kinds[k].count; ++e)
      largest = std::max(largest, static_cast<int>(set.kinds[k].entries[e].radius));
  // For the first set the largest radius is 36: cells are 72 wide and conflicts end at about 50.9,
  // so looking one cell to each side is enough.
  TreeGrid trees(2 * largest);
  const int w = logic.GetWidth(), h = logic.GetHeight();
  // A rejected point is not retried, so the number of trees varies and may be 0.
  for (int attempt = 0; attempt < kForestAttempts; ++attempt) {
    const int x = kForestMargin + sceneRand() % spanX;
    const int z = -kForestMargin - sceneRand() % spanZ;
    XPOS hex;
    map.WorldToLogic(hex, D3DXVECTOR3(static_cast<float>(x), 0.0f, static_cast<float>(z)));
    // Must precede the grid lookup, which has no bounds check of its own.
    if (hex.x < 0 || hex.y < 0 || hex.x >= w || hex.y >= h) continue;
    const int group = grid[hex.x + static_cast<size_t>(w) * hex.y];
    if (!group) continue;
    const enForestKind& kind = set.kinds[kinds[group]];
    const enForestEntry& entry = kind.entries[sceneRand() % kind.count];
    if (trees.conflicts(plan, x, z, entry.radius)) continue;
    plan.push_back({x, z, EN_EFFECT_TYPE{entry.type}, entry.radius});
    trees.add(plan.back(), plan.size() - 1);
  }
  return plan;
}

}  // namespace Windows
