// The precalculator's object, its accessors, the turn-table search and the
// turn tables of countries, units and planned units.
#include "ai2/precalc/ai2precalculator.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <set>
#include <vector>

#include "ai2/core/ai2parallel.h"
#include "platform/base/logging.h"
#include "rules/board/country.h"
#include "rules/board/unit.h"
#include "rules/game/gamedata.h"

namespace Windows {

namespace {

constexpr int kQueuePerHex = 7;

// The largest step, in cost units, the turn-table search takes through its
// ring of cost buckets.
constexpr int kMaxRing = 1024;

template <class T>
const T& EmptyOf() {
  static const T empty{};
  return empty;
}

}  // namespace

ai2Precalculator::ai2Precalculator(XGameData* gameData, ai2Util* util, ai2Typer* typer)
    : pGameData(gameData), pTyper(typer), pUtil(util) {
  enHolders.resize(kPrecalcCountrySlots);
  myHolders.resize(kPrecalcCountrySlots);
  SizeQueue();
}

void ai2Precalculator::SizeQueue() {
  const XLogicMap* map = pGameData->logic_map;
  const int cells = map ? map->GetWidth() * map->GetHeight() : 0;
  // The heap counts from 1: one more slot than entries.
  const int capacity = kQueuePerHex * cells + 1;
  if (searchQueue.GetCapacity() != capacity) searchQueue.resize(capacity);
  searchQueue.Clear();
}

uint32_t ai2Precalculator::Key(const XUnit* unit) {
  return unit ? unit->id : 0;
}
uint32_t ai2Precalculator::Key(const XCountry* country) {
  return country ? static_cast<uint32_t>(country->id) : 0;
}

int ai2Precalculator::CheckedId(const XCountry* country) {
  if (country && country->id >= 1 && country->id <= 254) return country->id;
  QN_assert_failed("country && country->id >= 1 && country->id <= 254", __FILE__, __LINE__);
  return -1;
}

// ---- Map accessors ----------------------------------------------------------

ai2TurnTable& ai2Precalculator::GetTblTurnsToGet(const XUnit* unit, bool withTransports) {
  return (withTransports ? unitTurnsTrans : unitTurns)[Key(unit)];
}
ai2TurnTable& ai2Precalculator::GetTblTurnsToGet(const ai2MyVirtualUnit* unit,
                                                 bool withTransports) {
  return (withTransports ? vunitTurnsTrans : vunitTurns)[unit];
}
myTable<double>& ai2Precalculator::GetTblTurnsToFire(const XUnit* unit, bool withTransports) {
  return (withTransports ? unitTurnsToFireTrans : unitTurnsToFire)[Key(unit)];
}
ai2TurnTable& ai2Precalculator::GetTblMyTurnsToGet(const XCountry* country, bool withTransports) {
  return (withTransports ? myCountryTurnsTrans : myCountryTurns)[Key(country)];
}
ai2TurnTable& ai2Precalculator::GetTblEnTurnsToGet(const XCountry* country, bool withTransports) {
  return (withTransports ? enCountryTurnsTrans : enCountryTurns)[Key(country)];
}
ai2TurnTable& ai2Precalculator::GetTblMyNavalTurnsToGet(const XCountry* country) {
  return myNavalCountryTurns[Key(country)];
}
ai2TurnTable& ai2Precalculator::GetTblEnNavalTurnsToGet(const XCountry* country) {
  return enNavalCountryTurns[Key(country)];
}
myList<XPOS>& ai2Precalculator::GetMyBestGuerillaPoses(const XCountry* country) const {
  return myBestGuerillaPoses[Key(country)];
}
myList<XPOS>& ai2Precalculator::GetEnBestGuerillaPoses(const XCountry* country) const {
  return enBestGuerillaPoses[Key(country)];
}
int ai2Precalculator::GetTurnToMyBestGuerilla(const XCountry* country) const {
  return turnToMyBestGuerilla[Key(country)];
}
int ai2Precalculator::GetTurnToEnBestGuerilla(const XCountry* country) const {
  return turnToEnBestGuerilla[Key(country)];
}
myTable<int>& ai2Precalculator::GetTblMPsToLoad(const XUnit* unit) {
  return mpsToLoad[Key(unit)];
}
myTable<int>& ai2Precalculator::GetTblMPs(const XUnit* unit) {
  return mpsOfTransports[Key(unit)];
}

namespace {

template <class Map>
const typename Map::mapped_type& FindIn(const Map& map, const typename Map::key_type& key) {
  const auto at = map.find(key);
  return at == map.end() ? EmptyOf<typename Map::mapped_type>() : at->second;
}

}  // namespace

const ai2TurnTable& ai2Precalculator::FindTblTurnsToGet(const XUnit* unit,
                                                        bool withTransports) const {
  return FindIn(withTransports ? unitTurnsTrans : unitTurns, Key(unit));
}
const ai2TurnTable& ai2Precalculator::FindTblTurnsToGet(const ai2MyVirtualUnit* unit,
                                                        bool withTransports) const {
  return FindIn(withTransports ? vunitTurnsTrans : vunitTurns, unit);
}
const ai2TurnTable& ai2Precalculator::FindTblMyTurnsToGet(const XCountry* country,
                                                          bool withTransports) const {
  return FindIn(withTransports ? myCountryTurnsTrans : myCountryTurns, Key(country));
}
const ai2TurnTable& ai2Precalculator::FindTblEnTurnsToGet(const XCountry* country,
                                                          bool withTransports) const {
  return FindIn(withTransports ? enCountryTurnsTrans : enCountryTurns, Key(country));
}
const myTable<int>& ai2Precalculator::FindTblMPsToLoad(const XUnit* unit) const {
  return FindIn(mpsToLoad, Key(unit));
}
const myTable<int>& ai2Precalculator::FindTblMPs(const XUnit* unit) const {
  return FindIn(mpsOfTransports, Key(unit));
}

// ---- Table accessors --------------------------------------------------------

template <class T>
const T& ai2Precalculator::Targets(const myTable<T>& table, const XCountry* country,
                                   int range) const {
  const int id = CheckedId(country);
  if (id < 0) return EmptyOf<T>();
  if (range < 0 || range >= kPrecalcRanges) {
    QN_assert_failed("range >= 0 && range < 7", __FILE__, __LINE__);
    return EmptyOf<T>();
  }
  // Not yet sized: nothing computed.
  if (!table.IsValid(range, id)) return EmptyOf<T>();
  return table(range, id);
}

const myTable<bool>& ai2Precalculator::FlagsOf(int which, const TargetLists& lists,
                                               const XCountry* country, int range) const {
  const myList<XPOS>& hexes = Targets(lists, country, range);
  // Not computed (or refused above): no table.
  if (&hexes == &EmptyOf<myList<XPOS>>() || !targetsDone.IsValid(range, country->id) ||
      !targetsDone(range, country->id))
    return EmptyOf<myTable<bool>>();
  const std::lock_guard<std::mutex> lock(flagLock);
  auto [at, made] = flagTables.try_emplace({which, range, country->id});
  if (made) {
    const XLogicMap& map = *pGameData->logic_map;
    at->second.resize(map.GetWidth(), map.GetHeight());
    at->second.fill(false);
    for (const XPOS& hex : hexes) at->second[hex] = true;
  }
  return at->second;
}

const myTable<bool>& ai2Precalculator::Get1TblTo(const XCountry* c, int range, bool mine) const {
  return mine ? FlagsOf(0, my1Lst, c, range) : FlagsOf(2, en1Lst, c, range);
}
const myTable<bool>& ai2Precalculator::Get2TblTo(const XCountry* c, int range, bool mine) const {
  return mine ? FlagsOf(1, my2Lst, c, range) : FlagsOf(3, en2Lst, c, range);
}
const myList<XPOS>& ai2Precalculator::Get1LstTo(const XCountry* c, int range, bool mine) const {
  return Targets(mine ? my1Lst : en1Lst, c, range);
}
const myList<XPOS>& ai2Precalculator::Get2LstTo(const XCountry* c, int range, bool mine) const {
  return Targets(mine ? my2Lst : en2Lst, c, range);
}

const std::vector<XPOS>& ai2Precalculator::Get1VecTo(const XCountry* c, int range,
                                                     bool mine) const {
  return Targets(mine ? my1Vec : en1Vec, c, range);
}
const std::vector<XPOS>& ai2Precalculator::Get2VecTo(const XCountry* c, int range,
                                                     bool mine) const {
  return Targets(mine ? my2Vec : en2Vec, c, range);
}

const myList<XUnit*>& ai2Precalculator::Holders(const myVector<myList<XUnit*>>& v,
                                                const XCountry* c) const {
  const int id = CheckedId(c);
  if (id < 0) return EmptyOf<myList<XUnit*>>();
  return v[id];  // the vector's own check reports an unsized vector
}
const myList<XUnit*>& ai2Precalculator::GetEnHolders(const XCountry* c) const {
  return Holders(enHolders, c);
}
const myList<XUnit*>& ai2Precalculator::GetMyHolders(const XCountry* c) const {
  return Holders(myHolders, c);
}
const myList<XUnit*>& ai2Precalculator::GetMyFireMans(const XCountry* c) const {
  return Holders(myFireMans, c);
}
const myList<XUnit*>& ai2Precalculator::GetEnFireMans(const XCountry* c) const {
  return Holders(enFireMans, c);
}
const myList<XUnit*>& ai2Precalculator::GetMyBomderPotentialTargets(const XCountry* c) const {
  return Holders(bomderPotentialTargets, c);
}

int ai2Precalculator::GetMyTurnsBetweenBases(const XCountry* first, const XCountry* second) const {
  return myTurnsBetweenBases(static_cast<int>(Key(first)), static_cast<int>(Key(second)));
}

myHeap<PandR>& ai2Precalculator::WorkQueue() {
  if (!ai2InsideParallelJob()) {
    SizeQueue();
    return searchQueue;
  }
  const XLogicMap* map = pGameData->logic_map;
  const int capacity = kQueuePerHex * (map ? map->GetWidth() * map->GetHeight() : 0) + 1;
  static thread_local myHeap<PandR> own;
  if (own.GetCapacity() != capacity) own.resize(capacity);
  own.Clear();
  return own;
}

int* ai2Precalculator::StartSearch(SearchScratch& scratch, const myList<XPOS>& starts,
                                   myHeap<PandR>& queue) {
  const XLogicMap& map = *pGameData->logic_map;
  const int w = map.GetWidth();
  int* cost = scratch.Prepare(w, map.GetHeight());
  for (const XPOS& s : starts) {
    if (!map.IsValid(s)) continue;
    scratch.Set(s.x + w * s.y, 0);
    queue.Put(PandR(s, 0));
  }
  return cost;
}

int* ai2Precalculator::SearchScratch::Prepare(int w, int h) {
  const size_t cells = static_cast<size_t>(w) * h;
  if (cost.GetWidth() != w || cost.GetHeight() != h) {
    cost.resize(w, h);
    std::fill_n(cost.GetData(), cells, kNoPathCost);
    touched.assign(cells, 0);
  } else {
    int* c = cost.GetData();
    for (int n = 0; n < count; ++n) c[touched[n]] = kNoPathCost;
  }
  count = 0;
  return cost.GetData();
}

// ---- Kept search costs ----------------------------------------------------------

bool ai2Precalculator::SearchMemo::Key::operator<(const Key& o) const {
  if (ability != o.ability) return ability < o.ability;
  if (allowance != o.allowance) return allowance < o.allowance;
  if (seaStep != o.seaStep) return seaStep < o.seaStep;
  if (side != o.side) return side < o.side;
  return std::lexicographical_compare(
      starts.begin(), starts.end(), o.starts.begin(), o.starts.end(),
      [](const XPOS& a, const XPOS& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
}

int ai2Precalculator::MemoSide(const myTable<unsigned int>& limited) const {
  if (!searchMemo.open) return -1;
  if (&limited == &myLimitedCountries) return 0;
  if (&limited == &enLimitedCountries) return 1;
  return -1;
}

bool ai2Precalculator::MemoHolds(const SearchMemo::Costs& kept, int now) {
  SearchMemo& m = searchMemo;
  if (kept.limited == now) return true;
  auto d = m.differ.find({kept.limited, now});
  if (d == m.differ.end()) {
    const auto was = m.limited.find(kept.limited);
    const auto is = m.limited.find(now);
    if (was == m.limited.end() || is == m.limited.end()) return false;
    // A table that limits nothing (not sized to the map) was read nowhere.
    const std::vector<unsigned int>& a = was->second;
    const std::vector<unsigned int>& b = is->second;
    if (a.size() != b.size()) return false;
    std::bitset<256> buckets;
    for (size_t i = 0; i < a.size(); ++i)
      if (a[i] != b[i]) buckets.set(m.country[i] & 255u);
    d = m.differ.emplace(std::make_pair(kept.limited, now), buckets).first;
  }
  return (d->second & kept.read).none();
}

void ai2Precalculator::OpenSearchMemo() {
  SearchMemo& m = searchMemo;
  const XLogicMap* map = pGameData->logic_map;
  if (!map) {
    m = SearchMemo{};
    return;
  }
  const int w = map->GetWidth();
  const int h = map->GetHeight();
  const size_t cells = static_cast<size_t>(w) * h;
  std::vector<uint32_t> terrain(cells), country(cells);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const HEX& cell = map->GetCellNOVALIDCHECK(x, y);
      terrain[x + static_cast<size_t>(w) * y] = cell.terrain;
      country[x + static_cast<size_t>(w) * y] = cell.country;
    }
  // A table not sized to the map limits nothing: it is kept as empty.
  auto contents = [&](const myTable<unsigned int>& t) {
    if (t.GetWidth() != w || t.GetHeight() != h) return std::vector<unsigned int>();
    return std::vector<unsigned int>(t.GetData(), t.GetData() + cells);
  };
  if (m.map != map || m.width != w || m.height != h || m.terrain != terrain ||
      m.country != country) {
    m.found.clear();
    m.limited.clear();
    m.differ.clear();
    {
      const std::lock_guard<std::mutex> lock(terrainLock);
      terrainFloods.clear();
      terrainFloodOrder.clear();
    }
    m.map = map;
    m.width = w;
    m.height = h;
    m.terrain = std::move(terrain);
    m.country = std::move(country);
    m.owner.resize(cells);
    for (size_t i = 0; i < cells; ++i) m.owner[i] = static_cast<uint8_t>(m.country[i] & 255u);
  }
  const myTable<unsigned int>* tables[2] = {&myLimitedCountries, &enLimitedCountries};
  for (int side = 0; side < 2; ++side) {
    std::vector<unsigned int> now = contents(*tables[side]);
    auto same = std::find_if(m.limited.begin(), m.limited.end(),
                             [&](const auto& e) { return e.second == now; });
    if (same == m.limited.end()) same = m.limited.emplace(m.nextLimited++, std::move(now)).first;
    m.current[side] = same->first;
  }
  ++m.batch;
  m.open = true;
}

void ai2Precalculator::CloseSearchMemo() {
  // A money phase opens up to four batches (countries, units, planned units
  // twice): costs stay until the same batch of the next phase.
  constexpr uint64_t kKeptBatches = 4;
  SearchMemo& m = searchMemo;
  m.open = false;
  std::erase_if(m.found, [&](const auto& e) { return e.second.batch + kKeptBatches <= m.batch; });
  std::set<int> used;
  for (const auto& e : m.found) used.insert(e.second.limited);
  std::erase_if(m.limited, [&](const auto& e) { return !used.contains(e.first); });
  m.differ.clear();
}

const uint8_t* ai2Precalculator::MemoOwners(const XLogicMap& map) const {
  const SearchMemo& m = searchMemo;
  const size_t cells = static_cast<size_t>(map.GetWidth()) * map.GetHeight();
  return m.open && m.map == &map && m.owner.size() == cells ? m.owner.data() : nullptr;
}

// ---- Turn tables --------------------------------------------------------------

namespace {

// Step costs of the terrains for one ability, once for a step from land and
// once for a step from water: a sea hex the ability cannot enter costs 10
// from land and seaStep from water. An ability outside the table has no
// columns: every step asks the map.
struct StepColumns {
  int32_t cost[2][T_COUNT] = {};
  uint32_t terrains = 0;  // terrains below this are in the columns

  StepColumns(UNIT_ABILITY ability, int seaStep) {
    if (static_cast<uint32_t>(ability) >= static_cast<uint32_t>(UA_COUNT)) return;
    terrains = T_COUNT;
    for (uint32_t t = 0; t < T_COUNT; ++t)
      cost[0][t] = cost[1][t] = XLogicMap::std_terrains[t][ability];
    if (cost[0][T_SEA] == kNoPathCost) {
      cost[0][T_SEA] = 10;
      cost[1][T_SEA] = seaStep;
    }
  }
};

}  // namespace

void ai2Precalculator::GetTblTurns(ai2TurnTable& out, const myList<XPOS>& starts,
                                   UNIT_ABILITY ability, int allowance,
                                   const myTable<unsigned int>& limited, double offset,
                                   int seaStep) {
  TurnsAsked asked{&out, allowance};
  TblTurns(&asked, 1, starts, ability, limited, offset, seaStep);
}

void ai2Precalculator::TblTurns(TurnsAsked* asked, int n, const myList<XPOS>& starts,
                                UNIT_ABILITY ability, const myTable<unsigned int>& limited,
                                double offset, int seaStep, SearchFound* found,
                                const SearchFound* self) {
  // One scratch table per thread for every precalculator; it follows the
  // map's size.
  static thread_local SearchScratch tblShortest;
  const XLogicMap& map = *pGameData->logic_map;
  const int w = map.GetWidth();
  const int h = map.GetHeight();
  // No step costs less than nothing, and no sum overflows.
  seaStep = std::clamp(seaStep, 0, kNoPathCost);
  // An ability that enters the sea by itself never steps at the sea step:
  // its search is the one without transports, and is kept as that one.
  if (static_cast<uint32_t>(ability) < static_cast<uint32_t>(UA_COUNT) &&
      XLogicMap::std_terrains[T_SEA][ability] != kNoPathCost)
    seaStep = kNoPathCost;
  // The smaller search horizon first.
  if (n == 2 && asked[1].allowance < asked[0].allowance) std::swap(asked[0], asked[1]);

  // Costs kept from an earlier search with the same inputs, or found now.
  // Several threads may search at once: the memo is read and written under
  // its lock, and a kept entry's costs are read outside it only once they
  // hold for this batch (no one writes them again before it closes). A
  // search made here is read from the scratch.
  const int side = MemoSide(limited);
  const auto scratchCosts = [&] {
    return ai2CostBox::OfTable(w, tblShortest.touched.data(), tblShortest.count,
                               tblShortest.cost.GetData(), kNoPathCost);
  };
  std::shared_ptr<const ai2CostBox> costs[2];
  std::bitset<256> read[2];
  bool askedMap[2] = {false, false};
  SearchMemo::Costs* kept[2] = {nullptr, nullptr};
  int now = -1;
  if (side >= 0) {
    const std::lock_guard<std::mutex> lock(memoLock);
    now = searchMemo.current[side];
    for (int k = 0; k < n; ++k) {
      SearchMemo::Key key{.starts = std::vector<XPOS>(starts.begin(), starts.end()),
                          .ability = static_cast<int>(ability),
                          .allowance = asked[k].allowance,
                          .seaStep = seaStep,
                          .side = side};
      kept[k] = &searchMemo.found[std::move(key)];
      kept[k]->batch = searchMemo.batch;
      if (kept[k]->limited >= 0 && MemoHolds(*kept[k], now)) {
        // The same cells were read: the costs hold for the current contents.
        kept[k]->limited = now;
        costs[k] = kept[k]->costs;
        read[k] = kept[k]->read;
      }
    }
  }
  // Searches the costs missing from k on; a second horizon of the same
  // search is cut from the first one's flood as it passes that horizon.
  // A search over water goes on from the unit's own search when that one
  // stands for the same starts, limit and limited table.
  const SearchFound* from = n == 1 && self && self->costs && !self->askedMap &&
                                    self->allowance == asked[0].allowance && seaStep >= 1 &&
                                    seaStep < kNoPathCost
                                ? self
                                : nullptr;
  for (int k = 0; k < n; ++k) {
    if (costs[k]) continue;
    SearchCut cut;
    const bool both = k + 1 < n && !costs[k + 1];
    const int last = both ? k + 1 : k;
    cut.limit = static_cast<int>(asked[k].allowance * dMaxTurns);
    askedMap[last] =
        Search(tblShortest, starts, ability, static_cast<int>(asked[last].allowance * dMaxTurns),
               limited, seaStep, read[last], both ? &cut : nullptr, from);
    costs[last] = scratchCosts();
    if (both && cut.taken) {
      costs[k] = std::move(cut.costs);
      read[k] = cut.read;
      askedMap[k] = cut.askedMap;
    } else if (both) {
      askedMap[k] =
          Search(tblShortest, starts, ability, cut.limit, limited, seaStep, read[k], nullptr);
      costs[k] = scratchCosts();
    }
    if (side >= 0) {
      const std::lock_guard<std::mutex> lock(memoLock);
      for (int j = k; j <= last; ++j)
        if (kept[j]->limited < 0 || !MemoHolds(*kept[j], now)) {
          kept[j]->costs = costs[j];
          kept[j]->read = read[j];
          // A search that asked the map about a terrain it does not know
          // has reported it: such a search is run again each time, not
          // reused.
          kept[j]->limited = askedMap[j] ? -1 : now;
        }
    }
    k = last;
  }
  for (int k = 0; k < n; ++k) {
    if (found) found[k] = {costs[k], read[k], askedMap[k], asked[k].allowance};
    asked[k].out->SetCosts(w, h, std::move(costs[k]), kNoPathCost, asked[k].allowance, offset);
  }
}

namespace {

// One expansion of the turn-table search: the neighbours of hex i (cost c)
// that a step improves get their cost and go to `push`.
struct FloodStep {
  const XLogicMap& map;
  UNIT_ABILITY ability;
  int seaStep;
  int w, h;
  const HEX* cells;
  const uint8_t* terrains;  // the cells' terrain codes
  const unsigned int* lim;  // nullptr: no limited countries
  const uint8_t* owner;     // the cells' countries' buckets; nullptr: read the map
  StepColumns columns;
  int* cost;
  int32_t* touched;
  std::bitset<256>& read;
  bool askedMap = false;
  int32_t di[6];

  FloodStep(const XLogicMap& m, UNIT_ABILITY a, int sea, const myTable<unsigned int>& limited,
            const uint8_t* o, int* c, int32_t* t, std::bitset<256>& r)
      : map(m),
        ability(a),
        seaStep(sea),
        w(m.GetWidth()),
        h(m.GetHeight()),
        cells(&m.GetCellNOVALIDCHECK(0, 0)),
        terrains(m.GetTerrainCodes()),
        lim(limited.GetWidth() == w && limited.GetHeight() == h ? limited.GetData() : nullptr),
        owner(o),
        columns(a, sea),
        cost(c),
        touched(t),
        read(r) {
    for (int s = 0; s < 6; ++s) di[s] = XLogicMap::pShifts[s].x + w * XLogicMap::pShifts[s].y;
  }

  // False when the map reports a finite step of `maxStep` or more. `count`
  // is the caller's count of touched cells: a local of the caller's loop
  // stays in a register, where a member could be changed by the stores
  // into the cost cells.
  template <class Push>
  __attribute__((always_inline)) bool Expand(int c, int32_t i, int x, int y, int maxStep,
                                             int& count, Push push) {
    // Locals, so that the compiler keeps them in registers.
    const unsigned int* const lim = this->lim;
    const HEX* const cells = this->cells;
    const uint8_t* const terrains = this->terrains;
    int* const cost = this->cost;
    int32_t* const touched = this->touched;
    const int32_t* const di = this->di;
    // A path that entered a limited country stays in it; a start may leave.
    const unsigned int here = lim && c > 0 ? lim[i] : 0;
    const uint8_t* const owner = this->owner;
    if (lim && c > 0) read.set(owner ? owner[i] : cells[i].country & 255u);
    const bool fromWater = terrains[i] == T_SEA;
    const int32_t* const column = columns.cost[fromWater];
    bool fits = true;
    auto visit = [&](int side) __attribute__((always_inline)) {
      const int32_t ni = i + di[side];
      if (here != 0) {
        read.set(owner ? owner[ni] : cells[ni].country & 255u);
        if (here != lim[ni]) return;
      }
      const uint32_t terrain = terrains[ni];
      int step;
      if (terrain < columns.terrains) {
        step = column[terrain];
      } else {
        // Not in the table: the map reports it.
        askedMap = true;
        step = map.GetCostOfMovingNOVALIDCHECK(XPOS(x, y) + XLogicMap::pShifts[side], ability);
        if (step == kNoPathCost && terrain == T_SEA) step = fromWater ? seaStep : 10;
        if (step >= maxStep && step < kNoPathCost) {
          fits = false;
          return;
        }
      }
      const int d = c + step;
      if (d < cost[ni]) {
        if (cost[ni] == kNoPathCost) touched[count++] = ni;
        cost[ni] = d;
        push(ni, d, side);
      }
    };
    if (x >= 1 && x < w - 1 && y >= 2 && y < h - 2) {
      // Away from the edges every neighbour is a hex of the map.
      visit(0);
      visit(1);
      visit(2);
      visit(3);
      visit(4);
      visit(5);
    } else {
      for (int side = 0; side < 6 && fits; ++side)
        if (map.IsValid(XPOS(x, y) + XLogicMap::pShifts[side])) visit(side);
    }
    return fits;
  }

  // The steps from water cell i (cost c) onto water, which the same search
  // without water steps did not take; they read no cell that search did not.
  template <class Push>
  __attribute__((always_inline)) void ExpandOverWater(int c, int32_t i, int x, int y, int& count,
                                                      Push push) {
    const unsigned int here = lim && c > 0 ? lim[i] : 0;
    const int step = columns.cost[1][T_SEA];
    for (int side = 0; side < 6; ++side) {
      if (!map.IsValid(XPOS(x, y) + XLogicMap::pShifts[side])) continue;
      const int32_t ni = i + di[side];
      if (terrains[ni] != T_SEA || (here != 0 && here != lim[ni])) continue;
      const int d = c + step;
      if (d < cost[ni]) {
        if (cost[ni] == kNoPathCost) touched[count++] = ni;
        cost[ni] = d;
        push(ni, d, side);
      }
    }
  }
};

}  // namespace

bool ai2Precalculator::Search(SearchScratch& tblShortest, const myList<XPOS>& starts,
                              UNIT_ABILITY ability, int limit, const myTable<unsigned int>& limited,
                              int seaStep, std::bitset<256>& read, SearchCut* cut,
                              const SearchFound* self) {
  const StepColumns columns(ability, seaStep);
  // Steps below this many cost units go through a ring of cost buckets;
  // with a dearer finite step the search takes the heap.
  int ringSize = columns.terrains > 0 ? 1 : 0;
  for (const auto& row : columns.cost)
    for (const int32_t step : row)
      if (step < kNoPathCost) ringSize = std::max(ringSize, step + 1);
  if (ringSize > 0 && ringSize <= kMaxRing) {
    bool askedMap = false;
    if (SearchRing(tblShortest, starts, ability, limit, limited, seaStep, read, ringSize, askedMap,
                   cut, self))
      return askedMap;
    read.reset();
  }
  const XLogicMap& map = *pGameData->logic_map;
  const int w = map.GetWidth();
  myHeap<PandR>& queue = WorkQueue();
  int* const cost = StartSearch(tblShortest, starts, queue);
  FloodStep flood(map, ability, seaStep, limited, MemoOwners(map), cost, tblShortest.touched.data(),
                  read);
  int count = tblShortest.count;
  while (!queue.IsEmpty()) {
    const PandR top = queue.Get();
    const int c = top.cost;
    if (c > limit) break;
    const int x = top.pos.x;
    const int y = top.pos.y;
    const int32_t i = x + w * y;
    // A hex improved since it was queued has been expanded with its better
    // cost already; this entry can improve nothing.
    if (c > cost[i]) continue;
    flood.Expand(c, i, x, y, std::numeric_limits<int>::max(), count, [&](int32_t, int d, int side) {
      queue.Put(PandR(XPOS(x, y) + XLogicMap::pShifts[side], d));
    });
  }
  queue.Clear();
  tblShortest.count = count;
  return flood.askedMap;
}

// The same flood with a ring of buckets, one per cost modulo `ringSize`, in
// place of the heap: costs are small whole numbers and every step is below
// the ring's size, so the buckets come out in the order of their costs. Every
// hex is expanded once with its final cost, so the stored costs are those of
// the heap; only the order among equal costs differs. Gives up (false) when
// the map reports a finite step too dear for the ring.
bool ai2Precalculator::SearchRing(SearchScratch& tblShortest, const myList<XPOS>& starts,
                                  UNIT_ABILITY ability, int limit,
                                  const myTable<unsigned int>& limited, int seaStep,
                                  std::bitset<256>& read, int ringSize, bool& askedMap,
                                  SearchCut* cut, const SearchFound* self) {
  const XLogicMap& map = *pGameData->logic_map;
  const int w = map.GetWidth();
  // Hexes are packed into 16 bits a coordinate.
  if (w > 0xffff || map.GetHeight() > 0xffff) return false;
  int* const cost = tblShortest.Prepare(w, map.GetHeight());
  if (!ai2InsideParallelJob()) SizeQueue();
  std::vector<SearchScratch::Bucket>& ring = tblShortest.ring;
  if (static_cast<int>(ring.size()) < ringSize) ring.resize(ringSize);
  for (auto& bucket : ring) bucket.size = 0;
  // The buckets hold hexes as x + 65536 * y: a step adds its shift, and no
  // cell number is divided back into x and y.
  int32_t shift[6];
  for (int s = 0; s < 6; ++s) shift[s] = XLogicMap::pShifts[s].x + 65536 * XLogicMap::pShifts[s].y;
  size_t pending = 0;
  std::vector<uint64_t>& seeds = tblShortest.seeds;
  seeds.clear();
  if (self) {
    // The costs of the search without water steps, and the water cells it
    // expanded, by cost.
    read |= self->read;
    const ai2CostBox& box = *self->costs;
    const uint8_t* const terrains = map.GetTerrainCodes();
    for (int dy = 0; dy < box.height; ++dy) {
      const int y = box.y0 + dy;
      const int32_t first = box.x0 + ((box.x0 + y) & 1) + w * y;
      const size_t row = static_cast<size_t>(dy) * static_cast<size_t>(box.stride);
      for (int k = 0; k < box.stride; ++k) {
        int v;
        if (!box.narrow.empty()) {
          if (box.narrow[row + k] == ai2CostBox::kFar) continue;
          v = box.narrow[row + k];
        } else {
          v = static_cast<int>(box.wide[row + k]);
          if (v == box.noPath) continue;
        }
        const int32_t i = first + 2 * k;
        tblShortest.Set(i, v);
        if (terrains[i] == T_SEA && v <= limit)
          seeds.push_back(static_cast<uint64_t>(v) << 32 | static_cast<uint32_t>(i));
      }
    }
    std::sort(seeds.begin(), seeds.end());
  } else {
    for (const XPOS& s : starts) {
      if (!map.IsValid(s)) continue;
      tblShortest.Set(s.x + w * s.y, 0);
      ring[0].Push(static_cast<uint32_t>(s.x) + 65536u * static_cast<uint32_t>(s.y));
      ++pending;
    }
  }
  FloodStep flood(map, ability, seaStep, limited, MemoOwners(map), cost, tblShortest.touched.data(),
                  read);
  int count = tblShortest.count;
  bool fits = true;
  // The costs as they stand once every hex within the cut's horizon is
  // expanded: those of the same search up to that horizon.
  const auto take = [&] {
    cut->costs = ai2CostBox::OfTable(w, tblShortest.touched.data(), count,
                                     tblShortest.cost.GetData(), kNoPathCost);
    cut->read = read;
    cut->askedMap = flood.askedMap;
    cut->taken = true;
  };
  // The hex expanded, its cost and that cost's bucket.
  uint32_t hex = 0;
  int c = 0;
  int slot = 0;
  const auto push = [&](int32_t, int d, int side) __attribute__((always_inline)) {
    // Every step pushed is below the ring's size: the bucket of d is this
    // one's, moved on by the step.
    int to = slot + (d - c);
    if (to >= ringSize) to -= ringSize;
    ring[to].Push(hex + static_cast<uint32_t>(shift[side]));
    ++pending;
  };
  size_t seed = 0;
  for (c = 0; (pending > 0 || seed < seeds.size()) && c <= limit && fits; ++c) {
    slot = c % ringSize;
    // Water cells of this cost that no water step improved take their water
    // steps now; an improved one is expanded whole from its bucket.
    for (; seed < seeds.size() && static_cast<int>(seeds[seed] >> 32) == c; ++seed) {
      const auto i = static_cast<int32_t>(seeds[seed] & 0xffffffffu);
      if (cost[i] < c) continue;
      const int y = i / w;
      const int x = i - w * y;
      hex = static_cast<uint32_t>(x) + 65536u * static_cast<uint32_t>(y);
      flood.ExpandOverWater(c, i, x, y, count, push);
    }
    SearchScratch::Bucket& bucket = ring[slot];
    // A step of nothing adds to this bucket while it is read.
    for (size_t k = 0; k < bucket.size && fits; ++k) {
      --pending;
      hex = bucket.store[k];
      const int x = static_cast<int>(hex & 0xffffu);
      const int y = static_cast<int>(hex >> 16);
      const int32_t i = x + w * y;
      // Improved since it was queued: expanded with its better cost already.
      if (c > cost[i]) continue;
      fits = flood.Expand(c, i, x, y, ringSize, count, push);
    }
    bucket.size = 0;
    if (cut && c == cut->limit && fits) take();
  }
  // Done before the cut's horizon: the cut is the whole search.
  if (cut && !cut->taken && fits) take();
  tblShortest.count = count;
  askedMap = flood.askedMap;
  return fits;
}

void ai2Precalculator::GetSelfTblTurns(ai2TurnTable& out, const myList<XPOS>& starts,
                                       UNIT_ABILITY ability, int allowance,
                                       const myTable<unsigned int>& limited, double offset) {
  GetTblTurns(out, starts, ability, allowance, limited, offset, kNoPathCost);
}

void ai2Precalculator::GetTransTblTurns(ai2TurnTable& out, const myList<XPOS>& starts,
                                        UNIT_ABILITY ability, int allowance,
                                        const myTable<unsigned int>& limited, double offset) {
  TransTblTurns(out, starts, ability, allowance, limited, offset, nullptr);
}

void ai2Precalculator::TransTblTurns(ai2TurnTable& out, const myList<XPOS>& starts,
                                     UNIT_ABILITY ability, int allowance,
                                     const myTable<unsigned int>& limited, double offset,
                                     const SearchFound* self) {
  if (allowance == 0) {
    GetSelfTblTurns(out, starts, ability, allowance, limited, offset);
    return;
  }
  // By land into `out`, then by sea.
  GetTblTurns(out, starts, pTyper->GetAbility(UK_LTRANSP), pTyper->GetMP(UK_LTRANSP), limited,
              offset, kNoPathCost);
  MinWithSeaTurns(out, starts, ability, allowance, limited, offset, self);
}

void ai2Precalculator::MinWithSeaTurns(ai2TurnTable& out, const myList<XPOS>& starts,
                                       UNIT_ABILITY ability, int allowance,
                                       const myTable<unsigned int>& limited, double offset,
                                       const SearchFound* self) {
  // The table by sea is kept between calls, one per thread.
  const int naval = pTyper->GetMP(UK_NTRANSP);
  const int seaStep = naval > 0 ? allowance * 10 / naval + 1 : kNoPathCost;
  static thread_local ai2TurnTable bySea;
  TurnsAsked asked{&bySea, allowance};
  TblTurns(&asked, 1, starts, ability, limited, offset, seaStep, nullptr, self);
  out.MinWith(bySea);
}

void ai2Precalculator::BuildTurnsToFire(myTable<double>&, const ai2TurnTable&, int, bool) {}

// ---- Precalculated turns ------------------------------------------------------

void ai2Precalculator::TurnsFor(ai2TurnTable& self, ai2TurnTable& trans, const myList<XPOS>& starts,
                                UNIT_ABILITY ability, int allowance,
                                const myTable<unsigned int>& limited, double offset) {
  const UNIT_ABILITY landAbility = pTyper->GetAbility(UK_LTRANSP);
  const int landMP = pTyper->GetMP(UK_LTRANSP);
  if (bUseTransports && allowance != 0 && ability == landAbility && allowance != landMP) {
    // The unit moves like the land transport: its own search and the
    // transport's differ only in their limit, and are one flood.
    TurnsAsked asked[2] = {{&self, allowance}, {&trans, landMP}};
    SearchFound found[2];
    TblTurns(asked, 2, starts, ability, limited, offset, kNoPathCost, found);
    MinWithSeaTurns(trans, starts, ability, allowance, limited, offset,
                    &found[asked[0].out == &self ? 0 : 1]);
    return;
  }
  // The unit's own search, which the search over water goes on from.
  SearchFound own;
  TurnsAsked asked{&self, allowance};
  TblTurns(&asked, 1, starts, ability, limited, offset, kNoPathCost, &own);
  if (bUseTransports)
    TransTblTurns(trans, starts, ability, allowance, limited, offset, &own);
  else
    trans = self;
}

void ai2Precalculator::PrecalculateTurnsForCountries() {
  const UNIT_ABILITY tankAbility = pTyper->GetAbility(UK_TANK);
  const int tankMP = pTyper->GetMP(UK_TANK);
  const UNIT_ABILITY shipAbility = pTyper->GetAbility(UK_DESTROYER);
  const int shipMP = pTyper->GetMP(UK_DESTROYER);
  // Four jobs per country, run in parallel into entries made beforehand.
  std::vector<std::function<void()>> jobs;
  for (unsigned int id = 1; id <= 254; ++id) {
    const XCountry* c = pGameData->GetCountry(id);
    if (!c || c->bDisabled == 1) continue;
    ai2TurnTable* t[6] = {&myCountryTurns[id],      &myCountryTurnsTrans[id],
                          &enCountryTurns[id],      &enCountryTurnsTrans[id],
                          &myNavalCountryTurns[id], &enNavalCountryTurns[id]};
    jobs.emplace_back([=, this] {
      TurnsFor(*t[0], *t[1], c->land_hexes, tankAbility, tankMP, myLimitedCountries, 0.0);
    });
    jobs.emplace_back([=, this] {
      TurnsFor(*t[2], *t[3], c->land_hexes, tankAbility, tankMP, enLimitedCountries, 0.0);
    });
    jobs.emplace_back([=, this] {
      GetSelfTblTurns(*t[4], c->sea_hexes, shipAbility, shipMP, myLimitedCountries, 0.0);
    });
    jobs.emplace_back([=, this] {
      GetSelfTblTurns(*t[5], c->sea_hexes, shipAbility, shipMP, enLimitedCountries, 0.0);
    });
  }
  OpenSearchMemo();
  ai2ParallelFor(jobs.size(), [&](size_t k) { jobs[k](); });
  CloseSearchMemo();
}

void ai2Precalculator::PrecalculateTurnsForUnits() {
  myList<XUnit*> mine, theirs;
  GetMyKindUnits(*pGameData, mine);
  GetEnKindUnits(*pGameData, theirs);
  const double ownOffset = pGameData->game_phase > GPH_COMBAT ? 1.0 : 0.0;

  std::set<uint32_t> alive;
  // The entries are made first; each unit's tables are then searched on
  // their own.
  struct Job {
    const XUnit* unit;
    bool enemy;
    ai2TurnTable* self;
    ai2TurnTable* trans;
  };
  std::vector<Job> jobs;
  auto add = [&](const XUnit* u, bool enemy) {
    const uint32_t key = Key(u);
    alive.insert(key);
    jobs.push_back({u, enemy, &unitTurns[key], &unitTurnsTrans[key]});
    unitTurnsToFire[key];
    unitTurnsToFireTrans[key];
  };
  for (const XUnit* u : mine) add(u, false);
  for (const XUnit* u : theirs) add(u, true);
  OpenSearchMemo();
  ai2ParallelFor(jobs.size(), [&](size_t k) {
    const Job& j = jobs[k];
    TurnsFor(*j.self, *j.trans, myList<XPOS>{j.unit->GetPos()}, j.unit->m_info->ability,
             j.unit->m_info->mp, j.enemy ? enLimitedCountries : myLimitedCountries,
             j.enemy ? 0.5 : ownOffset);
  });
  CloseSearchMemo();

  // Units that left the game lose their tables, so a later unit never reads
  // them.
  for (TurnsByKey* m : {&unitTurns, &unitTurnsTrans}) DropGone(*m, alive);
  for (FireByKey* m : {&unitTurnsToFire, &unitTurnsToFireTrans}) DropGone(*m, alive);
}

void ai2Precalculator::PrecalculateTurnsForVUnits(const myList<ai2MyVirtualUnit*>& plannedUnits) {
  struct Job {
    const ai2MyVirtualUnit* unit;
    ai2TurnTable* self;
    ai2TurnTable* trans;
  };
  std::vector<Job> jobs;
  for (const ai2MyVirtualUnit* v : plannedUnits) {
    if (!v) continue;
    if (!pGameData->logic_map->IsValid(v->pos)) {
      QN_assert_failed("v->pos is a hex of the map", __FILE__, __LINE__);
      continue;
    }
    jobs.push_back({v, &vunitTurns[v], &vunitTurnsTrans[v]});
  }
  // A unit listed twice is searched once.
  std::set<const ai2MyVirtualUnit*> seen;
  std::erase_if(jobs, [&](const Job& j) { return !seen.insert(j.unit).second; });
  OpenSearchMemo();
  ai2ParallelFor(jobs.size(), [&](size_t k) {
    const ai2MyVirtualUnit* v = jobs[k].unit;
    TurnsFor(*jobs[k].self, *jobs[k].trans, myList<XPOS>{v->pos}, pTyper->GetAbility(v->kind),
             pTyper->GetMP(v->kind), myLimitedCountries, static_cast<double>(v->nTurnReady));
  });
  CloseSearchMemo();
}

std::shared_ptr<const std::vector<int>> ai2Precalculator::FindTerrainFlood(
    const std::vector<int32_t>& key) const {
  const std::lock_guard<std::mutex> lock(terrainLock);
  const auto at = terrainFloods.find(key);
  return at == terrainFloods.end() ? nullptr : at->second;
}

void ai2Precalculator::KeepTerrainFlood(std::vector<int32_t> key,
                                        std::shared_ptr<const std::vector<int>> table) {
  constexpr size_t kKept = 128;
  const std::lock_guard<std::mutex> lock(terrainLock);
  if (!terrainFloods.emplace(key, std::move(table)).second) return;
  terrainFloodOrder.push_back(std::move(key));
  if (terrainFloodOrder.size() > kKept) {
    terrainFloods.erase(terrainFloodOrder.front());
    terrainFloodOrder.pop_front();
  }
}

void ai2Precalculator::ForgetVUnits() {
  vunitTurns.clear();
  vunitTurnsTrans.clear();
}

// ---- Limited countries and border violations ------------------------------------

void ai2Precalculator::BuildTblsLimitedCountries(const myList<XCountry*>& toDisclose) {
  bool disclosing[kPrecalcCountrySlots] = {};
  for (const XCountry* c : toDisclose)
    if (c && c->id >= 1 && c->id <= 254) disclosing[c->id] = true;
  const XLogicMap& map = *pGameData->logic_map;
  for (myTable<unsigned int>* t : {&myLimitedCountries, &enLimitedCountries}) {
    if (t->GetWidth() != map.GetWidth() || t->GetHeight() != map.GetHeight())
      t->resize(map.GetWidth(), map.GetHeight());
    t->fill(0);
  }
  for (unsigned int id = 1; id <= 254; ++id) {
    const XCountry* c = pGameData->GetCountry(id);
    if (!c || c->bDisabled == 1 || c->WasAttacked()) continue;
    const bool mine = !pGameData->IsDisclosedAlly(c) && !disclosing[id];
    const bool theirs = !pGameData->IsDisclosedEnemy(c);
    for (const XPOS& hex : c->land_hexes) {
      if (mine) myLimitedCountries[hex] = id;
      if (theirs) enLimitedCountries[hex] = id;
    }
  }
}

void ai2Precalculator::PrecalculatePossibleBorderViolationsTbl(const myList<XCountry*>&) {
  const XLogicMap& map = *pGameData->logic_map;
  const int w = map.GetWidth();
  const int h = map.GetHeight();
  myTable<unsigned int> control(w, h);
  for (unsigned int id = 1; id <= 254; ++id) {
    const XCountry* c = pGameData->GetCountry(id);
    if (!c || c->bDisabled == 1) continue;
    unsigned int mark = 0;
    if (c->isVirgin())
      mark = ~0u;
    else if (pGameData->IsMyTotalControl(c))
      mark = id;
    if (mark == 0) continue;
    for (const XPOS& hex : c->land_hexes) control[hex] = mark;
  }
  if (possibleBorderViolations.GetWidth() != w || possibleBorderViolations.GetHeight() != h)
    possibleBorderViolations.resize(w, h);
  possibleBorderViolations.fill(false);

  myList<XUnit*> theirs;
  GetEnKindUnits(*pGameData, theirs);
  for (int k = UK_LBOT; k <= UK_BSHIP; ++k) {
    const auto kind = static_cast<AI_UNIT_KIND>(k);
    myList<XPOS> starts;
    for (const XUnit* u : theirs)
      if (pTyper->GetKind(u->GetType()) == kind) starts.push_back(u->GetPos());
    FillPossibleBorderViolations(possibleBorderViolations, starts, pTyper->GetAbility(kind),
                                 pTyper->GetMP(kind), control);
  }
}

void ai2Precalculator::FillPossibleBorderViolations(myTable<bool>& table,
                                                    const myList<XPOS>& starts,
                                                    UNIT_ABILITY ability, int allowance,
                                                    const myTable<unsigned int>& control) {
  // Its own scratch table, apart from the turn tables' one.
  static SearchScratch tblShortest;
  const XLogicMap& map = *pGameData->logic_map;
  const int w = map.GetWidth();
  const int h = map.GetHeight();
  SizeQueue();
  int* cost = StartSearch(tblShortest, starts, searchQueue);
  const bool hasControl = control.GetWidth() == w && control.GetHeight() == h;
  const unsigned int* ctl = hasControl ? control.GetData() : nullptr;

  myList<XPOS> reached;
  while (!searchQueue.IsEmpty()) {
    const PandR top = searchQueue.Get();
    const int c = top.cost;
    if (c > allowance) break;
    const XPOS p = top.pos;
    const unsigned int here = ctl ? ctl[p.x + w * p.y] : 0;
    for (int side = 0; side < 6 && here != ~0u; ++side) {
      const XPOS n = p + XLogicMap::pShifts[side];
      if (!map.IsValid(n)) continue;
      if (here != 0 && here == ctl[n.x + w * n.y]) continue;
      const int d = c + map.GetCostOfMovingNOVALIDCHECK(n, ability);
      if (d < cost[n.x + w * n.y]) {
        tblShortest.Set(n.x + w * n.y, d);
        searchQueue.Put(PandR(n, d));
      }
    }
    reached.push_back(p);
  }
  searchQueue.Clear();
  for (const XPOS& hex : reached) table[hex] = true;
}

}  // namespace Windows
