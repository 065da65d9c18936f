// The first opponent's sea-route map: borders, ports, sea zones, water nodes
// and ways, forbidden water and future revenue.
#include "ai/map/aimap.h"

#include <algorithm>
#include <deque>
#include <unordered_map>

#include "rules/board/country.h"
#include "rules/board/logicmap.h"
#include "rules/game/gamedata.h"

namespace Windows {

namespace {

// Divides the map into zones that grow from the land around capitals and from the map edges, and
// derives from their meeting lines a network of water nodes and ways. The AIMap constructor wraps
// the countries, finds their borders and ports, then runs CalcSeaMap, whose steps each read the
// tables the earlier ones filled. A node's index in mNodes is its identity everywhere: in
// mNodeOfHex, in the mWays matrix and in the lists callers pass. In the hex tables -1 stands for
// no value, which the getters also return off the map.
int64_t SeaHexKey(const XPOS& p) {
  // The cast through uint32_t stops a negative x from spreading its sign into the half that holds
  // y. So (-1, 0) and (0, -1), which can turn up as neighbours at the map edge, get different
  // keys.
  return (static_cast<int64_t>(p.y) << 32) ^ static_cast<uint32_t>(p.x);
}

// Splits the hexes into connected parts: the first unlabelled hex in set
// order starts a part, which a breadth-first walk grows over adjacent hexes
// of the set. Each part keeps the set's order.
std::vector<std::vector<XPOS>> SeaConnectedParts(const std::vector<XPOS>& set) {
  std::unordered_map<int64_t, size_t> index;
  // Each hex should occur once in the set. For a repeat, emplace keeps the first index, and the
  // second copy would end as a part of its own.
  for (size_t i = 0; i < set.size(); ++i) index.emplace(SeaHexKey(set[i]), i);
  std::vector<int> label(set.size(), 0);
  int next = 0;
  for (size_t start = 0; start < set.size(); ++start) {
    if (label[start]) continue;
    label[start] = ++next;
    std::deque<size_t> queue{start};
    while (!queue.empty()) {
      const XPOS p = set[queue.front()];
      queue.pop_front();
      for (int s = 0; s < 6; ++s) {
        auto it = index.find(SeaHexKey(XLogicMap::Neighbor(p, s)));
        if (it == index.end() || label[it->second]) continue;
        label[it->second] = next;
        queue.push_back(it->second);
      }
    }
  }
  // Labels start at 1 because 0 means not visited, hence the minus one when they are used as part
  // indexes.
  std::vector<std::vector<XPOS>> parts(static_cast<size_t>(next));
  for (size_t i = 0; i < set.size(); ++i)
    parts[static_cast<size_t>(label[i] - 1)].push_back(set[i]);
  return parts;
}

void SeaSizeToMap(myTable<int>& t, const XLogicMap* map, int value) {
  t.resize(map->GetWidth(), map->GetHeight());
  t.fill(value);
}

// The cell at p; off the table the checked access reports it and -1 is read.
int SeaReadAt(const myTable<int>& t, XPOS p) {
  const int value = t(p.x, p.y);
  return t.IsValid(p.x, p.y) ? value : -1;
}

}  // namespace

// ---- AICountry

// The border hexes are the country's own land hexes with a neighbour of
// another country, each once, in the land list's order.
void AICountry::InitBorders(const std::vector<std::unique_ptr<AICountry>>& all,
                            const XLogicMap* map) {
  mBorders.clear();
  if (!pCountry || !map) return;
  const auto own = static_cast<uint32_t>(pCountry->id);
  auto indexOf = [&](uint32_t id) {
    for (size_t i = 0; i < all.size(); ++i)
      if (all[i]->pCountry && static_cast<uint32_t>(all[i]->pCountry->id) == id)
        return static_cast<int>(i);
    // A neighbour that is not in the list gives -1. Its hexes still form borders, together with
    // those of other unlisted neighbours.
    return -1;
  };
  // (hex, neighbour index) once per pair, hex by hex.
  std::vector<std::pair<XPOS, int>> pairs;
  for (const XPOS& h : pCountry->land_hexes) {
    // Duplicates are looked for only from this hex's first pair on. A hex with two sides to one
    // country and one side to another yields two pairs.
    const size_t first = pairs.size();
    for (int s = 0; s < 6; ++s) {
      const XPOS n = XLogicMap::Neighbor(h, s);
      if (!map->IsValid(n)) continue;
      const uint32_t id = map->GetCountry(n.x, n.y);
      if (id == 0 || id == own) continue;
      const int at = indexOf(id);
      const bool seen = std::any_of(pairs.begin() + static_cast<std::ptrdiff_t>(first), pairs.end(),
                                    [&](const auto& p) { return p.second == at; });
      if (!seen) pairs.emplace_back(h, at);
    }
  }
  while (!pairs.empty()) {
    const int neighbor = pairs.front().second;
    std::vector<XPOS> set;
    for (const auto& p : pairs)
      if (p.second == neighbor) set.push_back(p.first);
    std::erase_if(pairs, [&](const auto& p) { return p.second == neighbor; });
    // Hexes facing the same neighbour in separate stretches become separate borders.
    for (auto& part : SeaConnectedParts(set)) {
      auto border = std::make_unique<AIBorder>();
      border->hexes.assign(part.begin(), part.end());
      border->neighbor = neighbor;
      // Inserting at the front leaves the last border found first in the list; InitPorts does the
      // same with ports.
      mBorders.insert(mBorders.begin(), std::move(border));
    }
  }
}

void AICountry::InitPorts(const XLogicMap* map) {
  mPorts.clear();
  if (!pCountry || !map) return;
  // A port consists of the hexes across the coast sides, not of the land hexes themselves. Marking
  // them in a table first makes a hex that touches several land hexes count once, as
  // SeaConnectedParts needs.
  myTable<bool> marked(map->GetWidth(), map->GetHeight());
  for (const XPOS& h : pCountry->land_hexes)
    for (int s = 0; s < 6; ++s)
      if (map->IsCoast(h, static_cast<HEX_SIDE>(s))) {
        const XPOS n = XLogicMap::Neighbor(h, s);
        marked(n.x, n.y) = true;
      }
  std::vector<XPOS> set;
  for (int x = 0; x < map->GetWidth(); ++x)
    for (int y = 0; y < map->GetHeight(); ++y)
      if (marked(x, y)) set.emplace_back(x, y);
  for (auto& part : SeaConnectedParts(set)) {
    auto port = std::make_unique<AIPort>();
    port->hexes.assign(part.begin(), part.end());
    mPorts.insert(mPorts.begin(), std::move(port));
  }
}

// Counts whole doses of r, numbered from 0, with both from and to included and no dose beyond
// number 19. With r = 5 and a total of 52 there are 10 doses: from 2 to 4 gives 15, and from 8 to
// 30 is cut at dose 9 and gives 10.
int AICountry::GetMoneyValue(int from, int to) const {
  if (!pCountry) return 0;
  const int r = pCountry->am.amRevenueDoze;
  if (r <= 0) return 0;
  const int n = pCountry->am.amTotalRevenue / r;
  const int last = std::min({n - 1, 19, to});
  const int first = std::max(from, 0);
  return last < first ? 0 : r * (last - first + 1);
}

// ---- AIMap

AIMap::AIMap(const XLogicMap* map, const XCountryList* countries)
    : pMap(map), pCountryList(countries) {
  if (countries) {
    myList<XCountry*> list;
    countries->GetCountries(list);
    for (XCountry* c : list) mCountries.push_back(std::make_unique<AICountry>(c));
  }
  // Borders store indexes into mCountries, so the whole list has to exist before the first
  // InitBorders call.
  for (auto& c : mCountries) {
    c->InitBorders(mCountries, pMap);
    c->InitPorts(pMap);
  }
  CalcSeaMap();
}

AIMap::~AIMap() = default;

// Rebuilds everything from the map, so pointers from an earlier GetWay become invalid. Without a
// map the nodes and ways are just emptied.
void AIMap::CalcSeaMap() {
  mNodes.clear();
  mWays.clear();
  if (!pMap) return;
  const XLogicMap& map = *pMap;
  const int w = map.GetWidth(), h = map.GetHeight();
  SeaSizeToMap(mZone, pMap, -1);
  SeaSizeToMap(mZoneDistance, pMap, -1);
  SeaSizeToMap(mFrontier, pMap, -1);
  SeaSizeToMap(mNodeOfHex, pMap, -1);

  // 1. One zone per connected piece of land with a capital.
  int zone = LAND_ZONE;
  for (const auto& c : mCountries) {
    const XPOS cap = c->GetCountry()->capital.capital_position[0];
    // A capital on land already flooded from another one shares that zone and uses up no number.
    // Land connected to no capital stays -1, and step 3 grows over it just as over water.
    if (!map.IsValid(cap) || mZone(cap.x, cap.y) != -1) continue;
    mZone(cap.x, cap.y) = zone;
    std::deque<XPOS> queue{cap};
    while (!queue.empty()) {
      const XPOS p = queue.front();
      queue.pop_front();
      for (int s = 0; s < 6; ++s) {
        const XPOS n = XLogicMap::Neighbor(p, s);
        if (!map.IsValid(n) || mZone(n.x, n.y) != -1 || map.GetTerrain(n.x, n.y) == T_SEA) continue;
        mZone(n.x, n.y) = zone;
        queue.push_back(n);
      }
    }
    ++zone;
  }
  // 2. Seeds at distance 0, then the edges as zones of their own.
  for (int x = 0; x < w; ++x)
    for (int y = 0; y < h; ++y)
      if (mZone(x, y) != -1) mZoneDistance(x, y) = 0;
  // A seed overwrites whatever the hex held, land zones included, so the order of the four loops
  // decides the corners: (0, 0) is first a top seed and then becomes a left one.
  auto seed = [&](int x, int y, int z, int d) {
    if (!map.IsValid(x, y)) return;
    mZone(x, y) = z;
    mZoneDistance(x, y) = d;
  };
  for (int x = 0; x < w; x += 2) seed(x, 0, TOP_ZONE, 0);
  // Seeds at distance 1 begin to grow one level later than the land and the top edge, which start
  // at 0.
  for (int x = 0; x < w; ++x) seed(x, h - 1, BOTTOM_ZONE, 1);
  for (int y = 0; y < h; y += 2) seed(0, y, LEFT_ZONE, 1);
  for (int y = 0; y < h; ++y) seed(w - 1, y, RIGHT_ZONE, 1);

  // 3. Growth level by level; hexes next to another zone are frontier.
  for (int level = 0, changed = 1; changed; ++level) {
    changed = 0;
    for (int x = 0; x < w; ++x)
      for (int y = 0; y < h; ++y) {
        // Hexes claimed during this level carry level + 1 and wait for the next one. After a hex's
        // turn all its valid neighbours have a zone that no longer changes, so one visit settles
        // whether it is frontier.
        if (!map.IsValid(x, y) || mZoneDistance(x, y) != level) continue;
        for (int s = 0; s < 6; ++s) {
          const XPOS n = XLogicMap::Neighbor({x, y}, s);
          if (!map.IsValid(n)) continue;
          if (mZone(n.x, n.y) == -1) {
            mZone(n.x, n.y) = mZone(x, y);
            mZoneDistance(n.x, n.y) = level + 1;
            changed = 1;
          } else if (mZone(n.x, n.y) != mZone(x, y)) {
            mFrontier(x, y) = 1;
          }
        }
      }
  }

  // 4. Junctions: frontier hexes next to frontier hexes of two other zones.
  std::vector<XPOS> junctions;
  for (int x = 0; x < w; ++x)
    for (int y = 0; y < h; ++y) {
      if (!map.IsValid(x, y) || mFrontier(x, y) != 1) continue;
      int other = -1;
      bool two = false;
      for (int s = 0; s < 6 && !two; ++s) {
        const XPOS n = XLogicMap::Neighbor({x, y}, s);
        if (!map.IsValid(n) || mFrontier(n.x, n.y) != 1) continue;
        const int z = mZone(n.x, n.y);
        if (z == mZone(x, y)) continue;
        if (other == -1)
          other = z;
        else if (z != other)
          two = true;
      }
      if (two) junctions.emplace_back(x, y);
    }
  for (auto& part : SeaConnectedParts(junctions)) {
    auto node = std::make_unique<AIWaterNode>();
    node->junction = std::move(part);
    mNodes.push_back(std::move(node));
  }

  // 5. Centres: the hex from which the walk inside the node is shortest.
  for (auto& node : mNodes) {
    // A hex missing from this map is outside the node, and -1 marks one not reached yet.
    std::unordered_map<int64_t, int> steps;
    int best = -1;
    for (const XPOS& start : node->junction) {
      steps.clear();
      for (const XPOS& p : node->junction) steps[SeaHexKey(p)] = -1;
      steps[SeaHexKey(start)] = 0;
      std::deque<XPOS> queue{start};
      int far = 0;
      while (!queue.empty()) {
        const XPOS p = queue.front();
        queue.pop_front();
        const int d = steps[SeaHexKey(p)];
        far = std::max(far, d);
        for (int s = 0; s < 6; ++s) {
          auto it = steps.find(SeaHexKey(XLogicMap::Neighbor(p, s)));
          if (it == steps.end() || it->second != -1) continue;
          it->second = d + 1;
          queue.push_back(XLogicMap::Neighbor(p, s));
        }
      }
      // The centre has the smallest distance to its farthest hex, the earliest start winning ties.
      // In a straight row of three the ends score 2 and the middle 1, so the middle is taken.
      if (best == -1 || far < best) {
        best = far;
        node->center = start;
      }
    }
  }

  // 6. Ways: walks along the frontier from every centre at once.
  const int count = static_cast<int>(mNodes.size());
  // The matrix has one row per starting node and one column per destination. Every slot gets an
  // object, so pairs whose walks never meet keep a default way instead of null.
  mWays.resize(static_cast<size_t>(count) * static_cast<size_t>(count));
  for (auto& way : mWays) way = std::make_unique<AIWaterWay>();
  myTable<int> owner;
  SeaSizeToMap(owner, pMap, -1);
  std::vector<XPOS> wave;
  for (int i = 0; i < count; ++i) {
    const XPOS c = mNodes[static_cast<size_t>(i)]->center;
    owner(c.x, c.y) = i;
    wave.push_back(c);
  }
  for (int round = 0; !wave.empty(); ++round) {
    std::vector<XPOS> next;
    for (const XPOS& p : wave) {
      const int a = owner(p.x, p.y);
      for (int s = 0; s < 6; ++s) {
        const XPOS n = XLogicMap::Neighbor(p, s);
        if (!map.IsValid(n) || mFrontier(n.x, n.y) != 1) continue;
        const int b = owner(n.x, n.y);
        if (b == -1) {
          owner(n.x, n.y) = a;
          next.push_back(n);
        } else {
          AIWaterWay& way = *mWays[static_cast<size_t>(a * count + b)];
          // In round r the hex p lies r steps from its own centre, so a meeting in round 3 records
          // a length of 6. Entry (a, b) is written from a's side and (b, a) from b's, each with
          // its own hex p.
          way.length = 2 * round;
          way.pos = p;
        }
      }
    }
    wave = std::move(next);
  }

  // 7. Node areas: each node reaches as far as its junction lies from its
  // zone's seed.
  myTable<int> value;
  SeaSizeToMap(value, pMap, 0);
  std::deque<XPOS> queue;
  for (int i = 0; i < count; ++i)
    for (const XPOS& p : mNodes[static_cast<size_t>(i)]->junction) {
      mNodeOfHex(p.x, p.y) = i;
      // The value drops by one per step away from the junction. A junction hex at zone distance 4
      // starts with 4, the hex three steps off has 1, and the next one gets 0 and stays out of the
      // node's area.
      value(p.x, p.y) = mZoneDistance(p.x, p.y);
      queue.push_back(p);
    }
  while (!queue.empty()) {
    const XPOS p = queue.front();
    queue.pop_front();
    for (int s = 0; s < 6; ++s) {
      const XPOS n = XLogicMap::Neighbor(p, s);
      if (!map.IsValid(n) || mNodeOfHex(n.x, n.y) != -1) continue;
      // The node is assigned even where the value has fallen to 0 or below, so GetNodeOf can name
      // a node whose hexes list does not contain the hex.
      mNodeOfHex(n.x, n.y) = mNodeOfHex(p.x, p.y);
      value(n.x, n.y) = value(p.x, p.y) - 1;
      queue.push_back(n);
    }
  }
  for (int x = 0; x < w; ++x)
    for (int y = 0; y < h; ++y)
      if (map.IsValid(x, y) && mNodeOfHex(x, y) != -1 && value(x, y) > 0)
        mNodes[static_cast<size_t>(mNodeOfHex(x, y))]->hexes.emplace_back(x, y);
}

// Appends to out without clearing it. Unknown node numbers and repeats are skipped: with four
// nodes, the list 2, 5, 2 adds the area of node 2 once. Areas do not overlap, so no hex is added
// twice in one call.
void AIMap::GetForbiddenWaterList(myList<XPOS>& out, const myVector<int>& nodes) const {
  const int count = static_cast<int>(mNodes.size());
  for (int i = 0; i < nodes.size(); ++i) {
    const int n = nodes[i];
    if (n < 0 || n >= count) continue;
    bool earlier = false;
    for (int j = 0; j < i && !earlier; ++j) earlier = nodes[j] == n;
    if (earlier) continue;
    const auto& hexes = mNodes[static_cast<size_t>(n)]->hexes;
    out.insert(out.end(), hexes.begin(), hexes.end());
  }
}

void AIMap::CalcSeaForces(XGameData* game) {
  if (!game) return;
  myList<XUnit*> enemies, mine;
  game->GetEnUnits(enemies);
  game->GetMyUnits(mine);
}

// Null only means an index out of range. The map owns the returned way.
const AIWaterWay* AIMap::GetWay(int from, int to) const {
  const int count = static_cast<int>(mNodes.size());
  if (from < 0 || to < 0 || from >= count || to >= count) return nullptr;
  return mWays[static_cast<size_t>(from * count + to)].get();
}

int AIMap::GetZone(XPOS p) const {
  return SeaReadAt(mZone, p);
}
int AIMap::GetZoneDistance(XPOS p) const {
  return SeaReadAt(mZoneDistance, p);
}
// Cells that are not frontier and positions off the table both read as -1, so both give false.
bool AIMap::IsFrontier(XPOS p) const {
  return SeaReadAt(mFrontier, p) == 1;
}
int AIMap::GetNodeOf(XPOS p) const {
  return SeaReadAt(mNodeOfHex, p);
}

}  // namespace Windows
