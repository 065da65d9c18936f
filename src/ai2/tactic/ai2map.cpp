// The strategic map: country records with their land borders and ports.
#include "ai2/tactic/ai2map.h"

#include <algorithm>
#include <deque>
#include <iterator>
#include <vector>

#include "rules/board/country.h"
#include "rules/board/logicmap.h"
#include "rules/game/gamedata.h"

namespace Windows {

namespace {

// Component numbers (1, 2, ...) of the hexes: a breadth-first search from
// each hex without one over the hexes adjacent to a queued hex.
std::vector<int> Components(const std::vector<XPOS>& hexes) {
  std::vector<int> comp(hexes.size(), 0);
  std::deque<size_t> queue;
  int next = 0;
  for (size_t i = 0; i < hexes.size(); ++i) {
    if (comp[i]) continue;
    comp[i] = ++next;
    queue.assign(1, i);
    while (!queue.empty()) {
      const XPOS q = hexes[queue.front()];
      queue.pop_front();
      // Hexes before i already have a number when i starts a component, so the scan can begin
      // after it. A hex gets its number before it is queued, which keeps it from being queued
      // twice.
      for (size_t j = i + 1; j < hexes.size(); ++j) {
        if (comp[j] || !XLogicMap::AreNeighbors(q, hexes[j])) continue;
        comp[j] = next;
        queue.push_back(j);
      }
    }
  }
  return comp;
}

// One list per component, in increasing component number; each holds its
// hexes put at the front in array order.
template <class Record>
void SplitInto(myList<Record*>& out, const std::vector<XPOS>& hexes, int neighbour) {
  const std::vector<int> comp = Components(hexes);
  // max_element on an empty range gives the end iterator, which must not be dereferenced. Without
  // hexes the count is 0 and no record is made.
  const int count = comp.empty() ? 0 : *std::max_element(comp.begin(), comp.end());
  for (int k = 1; k <= count; ++k) {
    Record* r = new Record;
    for (size_t i = 0; i < hexes.size(); ++i)
      if (comp[i] == k) r->hexes.push_front(hexes[i]);
    // Decided at compile time: ai2Border has this field, while ai2Port has none and ignores the
    // argument.
    if constexpr (requires { r->neighbour; }) r->neighbour = neighbour;
    out.push_back(r);
  }
}

}  // namespace

ai2Country::~ai2Country() {
  delete_all_from_stlc(borders);
  delete_all_from_stlc(ports);
}

// Works in three passes: collect own hexes that face another country, turn them into pairs of hex
// and neighbour index, then split the pairs of one neighbour into connected stretches. The old
// borders are deleted first, so pointers to them do not survive a call.
void ai2Country::InitBorders(myVector<ai2Country*>& countries, XLogicMap* map) {
  delete_all_from_stlc(borders);
  borders.clear();
  // The country's own land hexes, each once per side that faces another
  // country. (The map's GetCountryBorderHexes lists the foreign hexes
  // instead.)
  const uint32_t own = static_cast<uint32_t>(country->id);
  myList<XPOS> hexes;
  for (const XPOS& h : country->land_hexes) {
    for (int s = 0; s < 6; ++s) {
      const XPOS n = XLogicMap::Neighbor(h, s);
      if (!map->IsValid(n)) continue;
      const uint32_t id = map->GetCountry(n.x, n.y);
      if (id != 0 && id != own) hexes.push_back(h);
    }
  }
  myList<BorderCountryHex> pairs;
  for (auto it = hexes.begin(); it != hexes.end(); ++it) {
    const auto next = std::next(it);
    // Copies of a hex lie next to each other because they were added side by side. Only the last
    // copy of a run is handled, so a hex with three foreign sides is examined once.
    if (next != hexes.end() && *next == *it) continue;
    const XPOS h = *it;
    for (int s = 0; s < 6; ++s) {
      const XPOS n = XLogicMap::Neighbor(h, s);
      if (!map->IsValid(n)) continue;
      const uint32_t id = map->GetCountry(n.x, n.y);
      if (id == 0 || id == own) continue;
      // The index stays -1 when no record in the vector has this id. Neighbours without a record
      // therefore share one group.
      int idx = -1;
      for (int k = 0; k < countries.size(); ++k) {
        if (countries[k] && countries[k]->country &&
            static_cast<uint32_t>(countries[k]->country->id) == id) {
          idx = k;
          break;
        }
      }
      bool known = false;
      for (const BorderCountryHex& p : pairs) {
        // Pairs go in at the front, so those of the current hex lead the list and the first
        // different hex ends the search. A hex with two sides toward neighbour 4 and one toward 7
        // yields two pairs.
        if (!(p.hex == h)) break;
        if (p.neighbour == idx) known = true;
      }
      if (!known) pairs.push_front({h, idx});
    }
  }
  // Each round takes the neighbour of the front pair and moves all its pairs into one group. At
  // least the front pair is erased, so the loop ends.
  while (!pairs.empty()) {
    const int idx = pairs.front().neighbour;
    myList<XPOS> group;
    for (auto it = pairs.begin(); it != pairs.end();) {
      if (it->neighbour != idx) {
        ++it;
        continue;
      }
      group.push_front(it->hex);
      it = pairs.erase(it);
    }
    SplitInto(borders, std::vector<XPOS>(group.begin(), group.end()), idx);
  }
}

void ai2Country::InitPorts(XLogicMap* map) {
  delete_all_from_stlc(ports);
  ports.clear();
  std::vector<XPOS> water;
  for (const XPOS& h : country->land_hexes) {
    for (int s = 0; s < 6; ++s) {
      if (!map->IsCoast(h, static_cast<HEX_SIDE>(s))) continue;
      const XPOS n = XLogicMap::Neighbor(h, s);
      if (map->IsValid(n)) water.push_back(n);
    }
  }
  // Columns in increasing x, each in increasing y, each hex once.
  std::sort(water.begin(), water.end(),
            [](const XPOS& a, const XPOS& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
  // std::unique drops only adjacent equals, so the sort has to come first. A water hex touched by
  // several land hexes is listed once per touching side until here.
  water.erase(std::unique(water.begin(), water.end()), water.end());
  SplitInto(ports, water, -1);
}

// Counts the turns in the range that still pay and multiplies them by the revenue per turn. With a
// total of 100 and 30 per turn, integer division gives 3 paying turns, 0 to 2; the range 1 to 5
// then covers two of them and yields 60. A revenue of 0 gives 0, and a negative first turn counts
// as 0.
double ai2Country::GetMoneyValue(int first, int last) const {
  const int r = country->am.amRevenueDoze;
  const int turns = r != 0 ? country->am.amTotalRevenue / r : 0;
  int count = 0;
  for (int t = std::max(first, 0); t < turns && t <= last && t <= 19; ++t) ++count;
  return static_cast<double>(r) * count;
}

ai2Map::ai2Map(XLogicMap* map, XCountryList* list) : logicMap(map), countryList(list) {
  myList<XCountry*> all;
  if (countryList) countryList->GetCountries(all);
  countries.resize(static_cast<int>(all.size()));
  int i = 0;
  // All records must exist before the first InitBorders call, which looks neighbours up in this
  // vector and stores their positions. Reordering the vector later would make those indices wrong.
  for (XCountry* c : all) countries[i++] = new ai2Country(c);
  for (ai2Country* c : countries) {
    c->InitBorders(countries, logicMap);
    c->InitPorts(logicMap);
  }
  CalcSeaMap();
}

ai2Map::~ai2Map() {
  for (ai2Country* c : countries) delete c;
  for (ai2WaterNode* n : waterNodes) delete n;
  // The table is walked as one flat array of width times height pointers. Entries without a way
  // may be null, since deleting null does nothing.
  ai2WaterWay** ways = waterWays.GetData();
  for (int i = 0; i < waterWays.GetWidth() * waterWays.GetHeight(); ++i) delete ways[i];
}

void ai2Map::GetForbiddenWaterList(myList<XPOS>& out, myVector<int>& nodes) const {
  for (int i = 0; i < nodes.size(); ++i) {
    const int k = nodes[i];
    if (k < 0 || k >= waterNodes.size()) continue;
    bool repeated = false;
    // Compares with the earlier entries of the list, so for 2, 5, 2 the water of node 2 is
    // appended once, at its first place.
    for (int j = 0; j < i; ++j) repeated = repeated || nodes[j] == k;
    if (repeated) continue;
    for (const XPOS& h : waterNodes[k]->hexes) out.push_back(h);
  }
}

void ai2Map::CalcSeaForces(XGameData* gameData) {
  if (!gameData) return;
  myList<XUnit*> enemies;
  myList<XUnit*> mine;
  gameData->GetEnUnits(enemies);
  gameData->GetMyUnits(mine);
}

}  // namespace Windows
