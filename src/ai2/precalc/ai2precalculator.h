// The precalculator: map-sized tables the opponent computes once per money
// phase (turns to every hex for countries, units and planned units, limited
// countries, targets, enemy fire ...) and reads through accessors that never
// compute anything.
#pragma once

#include <algorithm>
#include <bitset>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <tuple>
#include <vector>

#include "ai2/core/ai2defs.h"
#include "ai2/core/ai2turntable.h"
#include "rules/board/logicmap.h"
#include "rules/data/helpers.h"
#include "rules/data/xpos.h"

namespace Windows {

class XCountry;
class XGameData;
class XUnit;
class ai2Typer;
class ai2Util;

// Search horizon of the turn tables, in turns.
inline constexpr double dMaxTurns = 20.0;

// Cost of a hex without a known path; also the terrain table's cost of a hex
// an ability cannot enter.
inline constexpr int kNoPathCost = 16843009;

// Largest weapon range the target tables are kept for, and the size of the
// tables by country id.
inline constexpr int kPrecalcRanges = 7;
inline constexpr int kPrecalcCountrySlots = 256;

class ai2Precalculator {
 public:
  // Keeps the three pointers (not owned); every table empty, the two holder
  // vectors 256 empty lists each, the search queue 7 entries per hex.
  ai2Precalculator(XGameData* pGameData, ai2Util* pUtil, ai2Typer* pTyper);
  ai2Precalculator(const ai2Precalculator&) = delete;
  ai2Precalculator& operator=(const ai2Precalculator&) = delete;

  // ---- Map accessors: a missing key first gets an empty entry (empty table,
  // empty list or 0); the reference stays valid while other keys are added.
  // Units are keyed by id, countries by id, planned units by address.
  ai2TurnTable& GetTblTurnsToGet(const XUnit* unit, bool withTransports);
  ai2TurnTable& GetTblTurnsToGet(const ai2MyVirtualUnit* unit, bool withTransports);
  myTable<double>& GetTblTurnsToFire(const XUnit* unit, bool withTransports);
  ai2TurnTable& GetTblMyTurnsToGet(const XCountry* country, bool withTransports);
  ai2TurnTable& GetTblEnTurnsToGet(const XCountry* country, bool withTransports);
  ai2TurnTable& GetTblMyNavalTurnsToGet(const XCountry* country);
  ai2TurnTable& GetTblEnNavalTurnsToGet(const XCountry* country);
  myList<XPOS>& GetMyBestGuerillaPoses(const XCountry* country) const;
  myList<XPOS>& GetEnBestGuerillaPoses(const XCountry* country) const;
  int GetTurnToMyBestGuerilla(const XCountry* country) const;
  int GetTurnToEnBestGuerilla(const XCountry* country) const;
  myTable<int>& GetTblMPsToLoad(const XUnit* unit);
  myTable<int>& GetTblMPs(const XUnit* unit);
  // The same tables without adding an entry (an empty table when there is
  // none): safe to call from several threads while nothing writes.
  const ai2TurnTable& FindTblTurnsToGet(const XUnit* unit, bool withTransports) const;
  const ai2TurnTable& FindTblTurnsToGet(const ai2MyVirtualUnit* unit, bool withTransports) const;
  const ai2TurnTable& FindTblMyTurnsToGet(const XCountry* country, bool withTransports) const;
  const ai2TurnTable& FindTblEnTurnsToGet(const XCountry* country, bool withTransports) const;
  const myTable<int>& FindTblMPsToLoad(const XUnit* unit) const;
  const myTable<int>& FindTblMPs(const XUnit* unit) const;

  // ---- Table accessors (insert nothing). A range outside 0..6 or a country
  // id outside 1..254 reports an assertion and gives an empty value; so does
  // a table that nothing has sized yet.
  const myTable<bool>& Get1TblTo(const XCountry* country, int range, bool mine) const;
  const myTable<bool>& Get2TblTo(const XCountry* country, int range, bool mine) const;
  const myList<XPOS>& Get1LstTo(const XCountry* country, int range, bool mine) const;
  const myList<XPOS>& Get2LstTo(const XCountry* country, int range, bool mine) const;
  // The same hexes in the same order, in one block.
  const std::vector<XPOS>& Get1VecTo(const XCountry* country, int range, bool mine) const;
  const std::vector<XPOS>& Get2VecTo(const XCountry* country, int range, bool mine) const;
  const myList<XUnit*>& GetEnHolders(const XCountry* country) const;
  const myList<XUnit*>& GetMyHolders(const XCountry* country) const;
  const myList<XUnit*>& GetMyFireMans(const XCountry* country) const;
  const myList<XUnit*>& GetEnFireMans(const XCountry* country) const;
  const myList<XUnit*>& GetMyBomderPotentialTargets(const XCountry* country) const;
  const myTable<bool>& GetPossibleBorderViolationsTbl() const { return possibleBorderViolations; }
  const myTable<int>& GetEnFireTbl() const { return enFireTbl; }
  const myTable<int>& GetDirectEnFireTbl() const { return directEnFireTbl; }
  // 0 (after an assertion) for ids outside the table.
  int GetMyTurnsBetweenBases(const XCountry* first, const XCountry* second) const;

  // ---- Turn tables.
  // Cheapest-path flood from the start hexes: every hex gets cost / allowance
  // + offset (raw cost + offset for allowance 0); unreached hexes hold
  // 16843009 / allowance + offset. The search stops at allowance * dMaxTurns;
  // a path never leaves a limited country it entered; a step from water to
  // water costs seaStep for an ability that cannot enter water (the first
  // step from land onto water costs 10). Start hexes off the map are skipped.
  void GetTblTurns(ai2TurnTable& out, const myList<XPOS>& starts, UNIT_ABILITY ability,
                   int allowance, const myTable<unsigned int>& limited, double offset, int seaStep);
  // On its own feet: seaStep 16843009 (one step onto water, no further).
  void GetSelfTblTurns(ai2TurnTable& out, const myList<XPOS>& starts, UNIT_ABILITY ability,
                       int allowance, const myTable<unsigned int>& limited, double offset);
  // The cheaper, cell by cell, of a land transport from the same hexes and
  // the unit itself carried over water by a naval transport.
  void GetTransTblTurns(ai2TurnTable& out, const myList<XPOS>& starts, UNIT_ABILITY ability,
                        int allowance, const myTable<unsigned int>& limited, double offset);
  // Tables of turns to fire are not computed: `out` keeps what it held.
  void BuildTurnsToFire(myTable<double>& out, const ai2TurnTable& turnsToGet, int maxRange,
                        bool mine);

  // ---- Precalculated turns.
  // For every enabled country: the tank from its land hexes (own and enemy
  // view, with and without transports) and the destroyer from its water.
  void PrecalculateTurnsForCountries();
  // For every own and enemy unit; entries of units no longer in the game are
  // dropped.
  void PrecalculateTurnsForUnits();
  // For every planned unit with a hex on the map; one without gets no table.
  void PrecalculateTurnsForVUnits(const myList<ai2MyVirtualUnit*>& plannedUnits);
  // Drops the tables of every planned unit (they die with their plans).
  void ForgetVUnits();

  // ---- Terrain floods: tables that read nothing but the map's terrain,
  // kept under a key of the caller's making until the map or its terrain
  // changes (seen when the turn tables are next searched); the oldest go
  // beyond 128. Safe from several threads.
  std::shared_ptr<const std::vector<int>> FindTerrainFlood(const std::vector<int32_t>& key) const;
  void KeepTerrainFlood(std::vector<int32_t> key, std::shared_ptr<const std::vector<int>> table);

  // ---- Limited countries and border violations.
  // Each side's limited countries: never attacked, enabled, and not its
  // disclosed ally; for the own side the countries to disclose count as
  // allies already.
  void BuildTblsLimitedCountries(const myList<XCountry*>& toDisclose);
  // Hexes the enemy's units (every kind but carriers and planes) reach
  // within one turn.
  void PrecalculatePossibleBorderViolationsTbl(const myList<XCountry*>& toDisclose);
  // Marks in `table` every hex a unit of the ability and allowance reaches
  // from the starts within one turn; other cells keep their value. A unit
  // that entered a virgin country (control all ones) stops there; one inside
  // a country the own side holds (control its id) does not go deeper.
  void FillPossibleBorderViolations(myTable<bool>& table, const myList<XPOS>& starts,
                                    UNIT_ABILITY ability, int allowance,
                                    const myTable<unsigned int>& control);

  // ---- Targets, holders and fire men of countries.
  // Rebuilds the holders and fire men of every country, and for every
  // enabled country and range 0..6 its four target sets (table and list).
  // Reads the best guerrilla places, so those come first.
  void PrecalculateTargetsForCountries();

  // ---- Enemy fire and movement points for loading.
  // Fire power the enemy brings onto each hex after moving this turn, and
  // without moving; guerrillas it is due to set up count too. Own units and
  // the planned units' hexes block its movement.
  void PrecalculateEnemyFire(const myList<ai2MyVirtualUnit*>& plannedUnits);
  // For every movable own unit: the movement points to step onto each hex
  // next to its reach (its own hex 10). Entries of gone units are dropped.
  void PrecalculateMPsToLoadForMyUnits();
  // For every own transport: the movement points it has used, on its own
  // hex; every other hex unreachable. Entries of gone units are dropped.
  void PrecalculateMPsForMyTransports();

  // ---- Guerrilla places, turns between bases, bomber targets.
  // Both sides' best guerrilla places in every enabled country with
  // guerrilla money; other countries keep their entries.
  void PrecalculateBestGuerillaPosesForCountries();
  // Least hops of an aircraft between the capitals of two own countries,
  // every hop ending at an own capital; 16843009 where there is no way.
  void PrecalculateMyTurnsBetweenBases();
  // Per enabled country: the enemy units within aircraft weapon range of its
  // capital, ring by ring from the capital.
  void PrecalculateBomdersPotentialTargets();

  // The limited-countries tables the searches of each side use; 0 for a free
  // hex, else the id of a country its units may enter but not cross.
  myTable<unsigned int> myLimitedCountries;
  myTable<unsigned int> enLimitedCountries;

  // Number of entries the search queue holds (tests).
  int GetSearchQueueCapacity() const { return searchQueue.GetCapacity() - 1; }
  int GetSearchQueueCount() const { return searchQueue.GetCount(); }
  // Largest entry count of the tables keyed by unit id, and of those keyed
  // by planned unit (tests: the pruning keeps them to what exists).
  size_t GetUnitKeyedEntries() const {
    return std::max({unitTurnsTrans.size(), unitTurns.size(), unitTurnsToFireTrans.size(),
                     unitTurnsToFire.size(), mpsToLoad.size(), mpsOfTransports.size()});
  }
  size_t GetPlannedKeyedEntries() const {
    return std::max(vunitTurnsTrans.size(), vunitTurns.size());
  }

 private:
  using TurnsByKey = std::map<uint32_t, ai2TurnTable>;
  using FireByKey = std::map<uint32_t, myTable<double>>;
  using TurnsByPlan = std::map<const ai2MyVirtualUnit*, ai2TurnTable>;
  using PosesByCountry = std::map<uint32_t, myList<XPOS>>;
  using TargetLists = myTable<myList<XPOS>>;  // range x country id
  using TargetVectors = myTable<std::vector<XPOS>>;

  static uint32_t Key(const XUnit* unit);
  static uint32_t Key(const XCountry* country);
  // The country's id when it is 1..254; else reports and gives -1.
  static int CheckedId(const XCountry* country);
  const myList<XUnit*>& Holders(const myVector<myList<XUnit*>>& v, const XCountry* c) const;
  template <class T>
  const T& Targets(const myTable<T>& table, const XCountry* country, int range) const;
  // Drops the entries of `map` whose unit is not in `alive`.
  template <class Map>
  static void DropGone(Map& map, const std::set<uint32_t>& alive) {
    std::erase_if(map, [&](const auto& e) { return !alive.contains(e.first); });
  }
  // Each unit's GetAvailFire with the move points of turn n, worked out in
  // parallel, in the units' order.
  std::vector<myList<XPOS>> FireReachOfEach(const myList<XUnit*>& units,
                                            const myTable<bool>& prohibited, int n) const;
  // The fire men of one side: each unit once under the id of every country
  // it can fire into this turn (0 for no country).
  void CollectFireMen(const myList<XUnit*>& units, const myTable<bool>& prohibited,
                      myVector<myList<XUnit*>>& fireMans) const;
  // A search's cost table, kept between searches: every cell unreached
  // (16843009) except those the running search has set.
  struct SearchScratch {
    myTable<int> cost;
    std::vector<int32_t> touched;  // the first `count` are the cells set, once each
    int count = 0;
    // A cost bucket of the turn-table search: the first `size` cells of
    // `store` are queued; the store only grows.
    struct Bucket {
      std::vector<uint32_t> store;
      size_t size = 0;
      void Push(uint32_t hex) {
        if (size == store.size()) [[unlikely]]
          Grow();
        store[size++] = hex;
      }
      [[gnu::noinline]] void Grow() { store.resize(std::max<size_t>(64, 2 * store.size())); }
    };
    std::vector<Bucket> ring;
    // Water cells a search over water starts from: cost << 32 | cell.
    std::vector<uint64_t> seeds;

    // Sized to the map with every cell unreached; returns the cells.
    int* Prepare(int w, int h);
    void Set(int32_t i, int value) {
      int* c = cost.GetData();
      if (c[i] == kNoPathCost) touched[count++] = i;
      c[i] = value;
    }
  };
  // Sizes the queue to 7 entries per hex of the current map, when it differs.
  void SizeQueue();
  // The queue of a search, empty and sized like the member queue: the member
  // queue itself, or in a parallel job one of the thread's own.
  myHeap<PandR>& WorkQueue();
  // Prepares the scratch for the map and queues the start hexes on the map
  // at cost 0 in `queue`; returns the cost cells.
  int* StartSearch(SearchScratch& scratch, const myList<XPOS>& starts, myHeap<PandR>& queue);
  // A search's result as TblTurns found it: its costs, the map countries of
  // the limited cells it read, and whether it asked the map for a terrain.
  struct SearchFound {
    std::shared_ptr<const ai2CostBox> costs;
    std::bitset<256> read;
    bool askedMap = false;
    int allowance = 0;
  };
  // Takes in `out`, cell by cell, the turns of the unit carried over water
  // by a naval transport where they are fewer. `self`, when given, is the
  // unit's own search from the same starts over the same limited table.
  void MinWithSeaTurns(ai2TurnTable& out, const myList<XPOS>& starts, UNIT_ABILITY ability,
                       int allowance, const myTable<unsigned int>& limited, double offset,
                       const SearchFound* self = nullptr);
  // GetTransTblTurns, with the unit's own search for the search over water.
  void TransTblTurns(ai2TurnTable& out, const myList<XPOS>& starts, UNIT_ABILITY ability,
                     int allowance, const myTable<unsigned int>& limited, double offset,
                     const SearchFound* self);
  void TurnsFor(ai2TurnTable& self, ai2TurnTable& trans, const myList<XPOS>& starts,
                UNIT_ABILITY ability, int allowance, const myTable<unsigned int>& limited,
                double offset);

  // Costs of earlier searches, reused by the turn tables of countries, units
  // and planned units. A search reads its starts, ability, allowance, sea
  // step, the map's terrain and, of a limited-countries table, only the
  // cells it expands from or steps to; kept costs remember those cells by
  // their map country (a set of 256 buckets). Every limited table's contents
  // that costs were found with are kept under a number. Kept costs serve
  // another contents when no cell that differs between the two lies in a
  // bucket they read. A batch opens by finding the numbers of the current
  // tables and forgets all costs when the terrain or the cells' countries
  // differ; it closes by dropping costs no recent batch asked for. The
  // offset is applied when a table is written, so it is no part of the key.
  struct SearchMemo {
    struct Key {
      std::vector<XPOS> starts;
      int ability = 0;
      int allowance = 0;
      int seaStep = 0;
      int side = 0;  // 0 my, 1 the enemy's limited countries
      bool operator<(const Key& o) const;
    };
    struct Costs {
      std::shared_ptr<const ai2CostBox> costs;  // of the reached cells; shared with the tables
      std::bitset<256> read;                    // map countries of the limited cells read
      int limited = -1;                         // number of the contents they were found with
      uint64_t batch = 0;                       // last batch that asked for it
    };
    std::map<Key, Costs> found;
    std::map<int, std::vector<unsigned int>> limited;  // contents by number
    // Map countries of the cells that differ between two contents.
    std::map<std::pair<int, int>, std::bitset<256>> differ;
    int nextLimited = 0;
    int current[2] = {-1, -1};               // numbers of my and the enemy's table
    std::vector<uint32_t> terrain, country;  // of every cell
    std::vector<uint8_t> owner;              // of every cell: its country's bucket
    const XLogicMap* map = nullptr;
    int width = 0;
    int height = 0;
    uint64_t batch = 0;
    bool open = false;
  };
  // Opens and closes a batch of turn-table searches that may reuse costs.
  void OpenSearchMemo();
  void CloseSearchMemo();
  // 0 or 1 when `limited` is my or the enemy's limited-countries table in an
  // open batch; else -1.
  int MemoSide(const myTable<unsigned int>& limited) const;
  // The buckets of the cells' countries of the open batch's map; nullptr
  // when no batch is open for `map`.
  const uint8_t* MemoOwners(const XLogicMap& map) const;
  // Whether `kept` holds for the limited contents numbered `now`.
  bool MemoHolds(const SearchMemo::Costs& kept, int now);
  // A second result of a search: its costs, read countries and asking of
  // the map at a lower limit, taken when the flood has expanded every hex
  // up to that limit (not taken when the ring search gave up before).
  struct SearchCut {
    int limit = 0;
    bool taken = false;
    bool askedMap = false;
    std::bitset<256> read;
    std::shared_ptr<const ai2CostBox> costs;
  };
  // The cheapest-path flood of GetTblTurns into the scratch, up to `limit`;
  // tells whether it asked the map for a terrain outside its step columns.
  // `read` receives the map countries of the limited cells it read, and
  // `cut`, when given, the result at its lower limit. `self`, when given,
  // is the same search without steps from water to water (from the same
  // starts, to the same limit, over the same limited table, and asking the
  // map nothing): the flood then starts from its costs and goes on from the
  // water cells it expanded.
  bool Search(SearchScratch& scratch, const myList<XPOS>& starts, UNIT_ABILITY ability, int limit,
              const myTable<unsigned int>& limited, int seaStep, std::bitset<256>& read,
              SearchCut* cut, const SearchFound* self = nullptr);
  bool SearchRing(SearchScratch& scratch, const myList<XPOS>& starts, UNIT_ABILITY ability,
                  int limit, const myTable<unsigned int>& limited, int seaStep,
                  std::bitset<256>& read, int ringSize, bool& askedMap, SearchCut* cut,
                  const SearchFound* self);
  // A table asked of TblTurns, and its allowance.
  struct TurnsAsked {
    ai2TurnTable* out;
    int allowance;
  };
  // GetTblTurns for one or two allowances of the same search (two searched
  // as one flood, cut at the lower limit). `found`, when given, receives
  // each table's search (n entries, in the order of `asked` on return);
  // `self` is passed on to Search for a single table over water.
  void TblTurns(TurnsAsked* asked, int n, const myList<XPOS>& starts, UNIT_ABILITY ability,
                const myTable<unsigned int>& limited, double offset, int seaStep,
                SearchFound* found = nullptr, const SearchFound* self = nullptr);

  XGameData* pGameData = nullptr;
  ai2Typer* pTyper = nullptr;
  ai2Util* pUtil = nullptr;

  // Range x country id: whether the target sets were computed. Their flag
  // tables are made from the lists when asked for, and kept until the sets
  // are computed again: (set 0..3, range, country id) -> flags.
  myTable<bool> targetsDone;
  mutable std::mutex flagLock;
  mutable std::map<std::tuple<int, int, int>, myTable<bool>> flagTables;
  // The flag table of set `which` (my 1, my 2, enemy 1, enemy 2).
  const myTable<bool>& FlagsOf(int which, const TargetLists& lists, const XCountry* country,
                               int range) const;
  TargetLists my1Lst, my2Lst, en1Lst, en2Lst;
  TargetVectors my1Vec, my2Vec, en1Vec, en2Vec;  // copies of the lists
  myVector<myList<XUnit*>> enHolders;
  myVector<myList<XUnit*>> myHolders;
  myVector<myList<XUnit*>> myFireMans;
  myVector<myList<XUnit*>> enFireMans;
  myVector<myList<XUnit*>> bomderPotentialTargets;

  TurnsByKey unitTurnsTrans, unitTurns;
  FireByKey unitTurnsToFireTrans, unitTurnsToFire;
  TurnsByKey myCountryTurnsTrans, myCountryTurns, enCountryTurnsTrans, enCountryTurns;
  TurnsByKey myNavalCountryTurns, enNavalCountryTurns;
  TurnsByPlan vunitTurnsTrans, vunitTurns;
  mutable PosesByCountry myBestGuerillaPoses, enBestGuerillaPoses;
  mutable std::map<uint32_t, int> turnToMyBestGuerilla, turnToEnBestGuerilla;
  std::map<uint32_t, myTable<int>> mpsToLoad, mpsOfTransports;

  myTable<bool> possibleBorderViolations;
  myTable<int> enFireTbl;
  myTable<int> directEnFireTbl;
  myTable<int> myTurnsBetweenBases;  // country id x country id
  myHeap<PandR> searchQueue;
  // Guards searchMemo while turn tables are searched on several threads.
  std::mutex memoLock;
  mutable std::mutex terrainLock;
  std::map<std::vector<int32_t>, std::shared_ptr<const std::vector<int>>> terrainFloods;
  std::deque<std::vector<int32_t>> terrainFloodOrder;  // oldest first
  SearchMemo searchMemo;
};

}  // namespace Windows
