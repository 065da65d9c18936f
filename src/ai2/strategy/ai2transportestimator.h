// The transport estimator: how many turns each of up to four passengers needs
// to reach a target when one transport collects, carries and unloads them.
// A cheapest-path search over (passengers aboard, transport hex) in the
// transport's movement points.
#pragma once

#include <cstdint>
#include <vector>

#include "ai2/core/ai2defs.h"
#include "rules/board/logicmap.h"
#include "rules/data/helpers.h"
#include "rules/data/xpos.h"

namespace Windows {

class XLogicMap;
class XUnit;
class ai2Precalculator;
class ai2Typer;

// Passengers the estimator handles at most; entry 4 of the arrays is the
// transport.
inline constexpr int kEstimatorPassengers = 4;
inline constexpr int kEstimatorMasks = 1 << kEstimatorPassengers;

// Answers of the estimator and of its wrappers.
inline constexpr double kEstimatorUnreached = 1e6;     // no complete plan
inline constexpr double kEstimatorStranded = 10000.0;  // all aboard, nowhere to unload
inline constexpr double kEstimatorNoStart = 168430.0;  // the wrappers' value when no search ran
inline constexpr int kEstimatorNoWay = 100000;  // a passenger's cost to target above this: no way
inline constexpr int kEstimatorLoadLimit = 1000000;   // a loading cost above this: cannot load
inline constexpr int kEstimatorCostLimit = 10000000;  // search costs from here on: stop

// One heap item: a state and its cost.
struct ai2TransStruc {
  int32_t nMask = 0;
  int32_t nCost = 0;
  XPOS pos = NO_XPOS;
};

// The question (entries 0..nUnits-1 the passengers, 4 the transport) and the
// answer (dTurns, posLoad, posStart[4], nOrder).
struct ai2TransportUnitStruc {
  int32_t nUnits = 0;
  int32_t bInside[kEstimatorPassengers + 1] = {};
  double dTurns[kEstimatorPassengers + 1] = {};
  const myTable<int>* pTblToTarget[kEstimatorPassengers + 1] = {};
  const myTable<int>* pTblMPsToLoad[kEstimatorPassengers + 1] = {};
  AI_UNIT_KIND kind[kEstimatorPassengers + 1] = {};
  XPOS posLoad[kEstimatorPassengers + 1] = {};
  XPOS posStart[kEstimatorPassengers + 1] = {};
  int32_t nOrder[kEstimatorPassengers + 1] = {};
  // The cost of the best complete plan found, in the transport's movement
  // points; -1 when the search found none or did not run.
  int32_t nPlanCost = -1;
};

class ai2TransportEstimator {
 public:
  // Keeps the map, typer and precalculator (not owned). With usePrecalculated
  // the wrappers read the precalculator's loading and transport tables;
  // otherwise they build them from the units' positions.
  ai2TransportEstimator(const XLogicMap* map, const ai2Typer* typer, ai2Precalculator* precalc,
                        bool usePrecalculated);
  ai2TransportEstimator(const ai2TransportEstimator&) = delete;
  ai2TransportEstimator& operator=(const ai2TransportEstimator&) = delete;
  ~ai2TransportEstimator();
  // Serves another map, typer and precalculator from now on; the storage is
  // kept when the map has the same size.
  void Rebind(const XLogicMap* map, const ai2Typer* typer, ai2Precalculator* precalc);
  // Whether answers name the unloading hex (posLoad[4]); without it they
  // leave NO_XPOS there, and the cost-to-go floods are cheaper. On by
  // default.
  void KeepUnloadingHexes(bool keep) { bKeepUnloading = keep; }
  // Whether the search stops once no state left can end below the best plan
  // (the answers are the same either way). On by default.
  void StopEarly(bool stop) { bStopEarly = stop; }

  // The search. Fills S.dTurns/posLoad/nOrder of the passengers, posLoad[4]
  // (unloading hex) and posStart[4]; 1e6 turns when no plan exists, 10000
  // when everybody is aboard with nowhere to unload. More than four or no
  // passengers: S unchanged. A passenger kind that cannot move: 1e6 turns
  // for all and nothing else written. No start: S unchanged. `units` is not
  // used.
  void GetTurnsToTarget(ai2TransportUnitStruc& S, AI_UNIT_KIND transportKind,
                        const myTable<bool>& forbidden, myList<XUnit*> units);
  // For a real transport and real passengers (at most four), with one
  // cost-to-target table per passenger: appends one turn count per
  // passenger (0.0 for all when any cannot move; 168430 when the transport
  // has no start). `planCost`, when given, gets the search's nPlanCost.
  void GetTurnsToTargetRealUnits(myList<double>& result, myList<const myTable<int>*> tables,
                                 const XUnit* transport, const myList<XUnit*>& passengers,
                                 const myTable<bool>& forbidden, myList<XUnit*> units,
                                 int32_t* planCost = nullptr);
  // The same for a planned transport of the kind whose possible start costs
  // are `transportTable`; returns the start hex found, NO_XPOS when none.
  // `planCost`, when given, gets the search's nPlanCost.
  XPOS GetTurnsToTargetRealUnitsVirtTrans(
      myList<double>& result, myList<const myTable<int>*> tables, AI_UNIT_KIND transportKind,
      const myTable<int>* transportTable, const myList<XUnit*>& passengers,
      const myTable<bool>& forbidden, myList<XUnit*> units, int32_t* planCost = nullptr);

  // The state heap: ordered by cost, then mask; every placement writes the
  // index into the state's nHeapPos. An item names a state: a mask below 16
  // and a hex with both coordinates in 0..16383.
  void HeapPut(const ai2TransStruc& item);
  ai2TransStruc HeapGet();
  void HeapPutAt(const ai2TransStruc& item, int pos);
  bool IsHeapEmpty() const { return _numelements < 2; }
  ai2TransStruc HeapGetAt(int i) const { return Unpack(pHeap[i]); }
  int GetHeapCapacity() const { return _size; }

 private:
  // A heap item in 64 bits: the cost with its sign bit flipped in the top
  // 32, the mask in the next 4, then y and x in 14 bits each. The top 36
  // bits order as (cost, mask) and are equal exactly when both are.
  using Item = uint64_t;
  static constexpr int kKeyShift = 28;
  static constexpr int kCoordBits = 14;
  static constexpr int kCoordLimit = 1 << kCoordBits;
  static Item Pack(int mask, int cost, XPOS p) {
    return (static_cast<Item>(static_cast<uint32_t>(cost) ^ 0x80000000u) << 32) |
           (static_cast<Item>(mask) << kKeyShift) | (static_cast<Item>(p.y) << kCoordBits) |
           static_cast<Item>(p.x);
  }
  static bool Packable(const ai2TransStruc& item) {
    return static_cast<unsigned>(item.nMask) < static_cast<unsigned>(kEstimatorMasks) &&
           static_cast<unsigned>(item.pos.x) < static_cast<unsigned>(kCoordLimit) &&
           static_cast<unsigned>(item.pos.y) < static_cast<unsigned>(kCoordLimit);
  }
  static int CostOf(Item v) {
    return static_cast<int32_t>(static_cast<uint32_t>(v >> 32) ^ 0x80000000u);
  }
  static int MaskOf(Item v) { return static_cast<int>(v >> kKeyShift) & (kEstimatorMasks - 1); }
  static XPOS PosOf(Item v) {
    return XPOS(static_cast<int32_t>(v & (kCoordLimit - 1)),
                static_cast<int32_t>((v >> kCoordBits) & (kCoordLimit - 1)));
  }
  static ai2TransStruc Unpack(Item v) { return {MaskOf(v), CostOf(v), PosOf(v)}; }
  static bool Less(Item a, Item b) { return (a >> kKeyShift) < (b >> kKeyShift); }
  // kOwn: every item in the heap is one the search itself put there (a
  // state of the query's masks on the map), so its head is found without
  // range checks.
  template <bool kOwn>
  void Place(Item item, int k);
  template <bool kOwn>
  void SiftUp(Item item, int k);
  template <bool kOwn>
  void SiftDown(Item item, int k);
  template <bool kOwn>
  void PutAt(Item item, int pos);
  // HeapGet for the search's own items.
  Item TakeTop();
  // The head of the item's state; null (after an assertion) when the item
  // names no state of the last query's tables.
  struct StateHead;
  StateHead* HeadOf(Item item);
  // A search item into the heap, or moved within it when already there.
  void Push(Item item, int at);
  // Fills S's passenger entries from real units; false when one cannot move.
  bool Prepare(ai2TransportUnitStruc& S, const myList<const myTable<int>*>& tables,
               const XUnit* transport, const myList<XUnit*>& passengers,
               const myTable<bool>& forbidden, myList<myTable<int>>& built);
  // The cost-to-go of one query: its start costs (the map's hexes in row
  // order) and move costs (by their table's id), and the flood's result
  // (cost and unloading hex per cell).
  struct FloodMemo {
    std::vector<int> start;
    uint64_t startKey = 0;  // StartKey(start)
    uint64_t moveId = 0;
    std::vector<int> arrival;
    std::vector<XPOS> unloading;  // empty when not kept
    uint64_t lastUse = 0;
  };
  // The flood from the unloading hexes' costs `start` (the map's hexes in
  // row order) over the transport's move costs in tblMove, from the memo
  // when it holds one for the same start costs and move table id.
  const FloodMemo& Flood(const std::vector<int>& start);
  // Gives tblMove, just built, its id: the id of an earlier table of the
  // same costs when one is kept, a new one otherwise; returns the table kept.
  struct MoveTable;
  MoveTable& NameMoveTable();
  // A passenger's loading table from its current hex.
  void BuildLoadTable(myTable<int>& out, const XUnit* passenger,
                      const myTable<bool>& forbidden) const;

  const XLogicMap* pMap = nullptr;
  int mMapWidth = 0, mMapHeight = 0;  // pMap's shape
  bool bUsePrecalculated = false;
  bool bKeepUnloading = true;
  bool bStopEarly = true;
  const ai2Typer* pTyper = nullptr;
  ai2Precalculator* pPrecalc = nullptr;
  Item* pHeap = nullptr;
  // What a plan has done so far: who boarded where, when and in which
  // order, and where the transport started. A move changes none of it, so
  // states share one record until a pickup writes a new one; records are
  // never changed once written, and only pickups and starts add any. Kept
  // small, as every pickup copies one: hexes in 16 bits a coordinate (the
  // map is at most 16384 wide and high; NO_XPOS is -1, -1), orders (-1,
  // -2 - i aboard from the start, 1..4) in 8.
  struct Boarding {
    int32_t nLoadMP[kEstimatorPassengers] = {};
    int16_t posLoad[kEstimatorPassengers + 1][2] = {};
    int8_t nOrder[kEstimatorPassengers] = {};
    int8_t nLoaded = 0;
    XPOS PosLoad(int i) const { return XPOS(posLoad[i][0], posLoad[i][1]); }
    void SetPosLoad(int i, XPOS p) {
      posLoad[i][0] = static_cast<int16_t>(p.x);
      posLoad[i][1] = static_cast<int16_t>(p.y);
    }
  };
  // This query's records, in the order they were written.
  std::vector<Boarding> boardings;
  // What the search keeps of every state it touches: the query that
  // reached it and its cost, read at every step, kept apart from its heap
  // slot and its record, which only states that improve or move in the heap
  // touch. A state whose stamp is not the query's generation has not been
  // reached in this query: it costs 16843009, is in no heap slot (nHeapPos
  // 0) and has no record (nBoarding -1: it reads as the template, loading
  // costs 100000).
  struct StateCost {
    uint32_t nStamp = 0;
    int32_t nCost = 0;
  };
  struct StateHead {
    int32_t nHeapPos = 0;
    int32_t nBoarding = -1;  // index into boardings
  };
  // A hex's place in a mask's tables: its cell (x + width * y) halved. Hexes
  // sit on every other cell of a row (x + y even), so no two share one: with
  // an even width two cells that halve alike are neighbours in a row, with
  // an odd width every hex's cell is even.
  static size_t Slot(size_t cell) { return cell >> 1; }
  static size_t Slots(size_t cells) { return (cells + 1) / 2; }
  std::vector<StateCost> stateCosts[kEstimatorMasks];
  std::vector<StateHead> stateHeads[kEstimatorMasks];
  StateHead* queryHeads[kEstimatorMasks] = {};  // the current query's stateHeads
  uint32_t generation = 0;
  int mWidth = 0;  // the map width of the last query's tables
  // Scratch of one query, kept for its storage: the unloading hexes' costs,
  // the transport's move costs, and the cost-to-go flood's queue.
  std::vector<int> hexArrival;  // the map's hexes in row order
  myTable<int> tblMove;
  // Move tables made so far, each with its id: one id, one content. The
  // floods name their move costs by it. Each holds the forbidden hexes and
  // ability it was last made for (none when empty), so that a query with
  // those takes it instead of building it again.
  struct MoveTable {
    std::vector<int> cost;
    uint64_t id = 0;
    uint64_t lastUse = 0;
    std::vector<unsigned char> forbidden;
    UNIT_ABILITY ability = static_cast<UNIT_ABILITY>(UA_COUNT);
    int least = 0;    // the least cost of entering a hex (no less than 0)
    int dearest = 0;  // the most, 0 when the transport enters none
  };
  static constexpr size_t kMoveTables = 4;
  std::vector<MoveTable> moveTables;
  uint64_t moveId = 0;      // tblMove's
  int moveLeast = 0;        // tblMove's least cost of entering a hex (no less than 0)
  int moveDearest = 0;      // and its most, 0 when none
  uint64_t moveIdLast = 0;  // the last id given
  std::vector<XPOS> startHexes;
  // The integer forms of the unloading costs' scaling found so far, by the
  // carried kind's and the passenger's movement points (mul 0: none). With
  // `under` (a bit for every t in 0..100000), t scales to (t * mul) >> 32
  // less its bit.
  struct ScaleMul {
    int scale = 0;
    int div = 0;
    uint64_t mul = 0;
    std::vector<uint64_t> under;
  };
  std::vector<ScaleMul> scaleMuls;
  // The index of the scaling's entry, added when new.
  size_t ScaleMulOf(int scale, int div);
  // The forbidden hexes and ability tblMove was built for.
  static_assert(sizeof(bool) == 1);
  std::vector<unsigned char> moveForbidden;
  UNIT_ABILITY moveAbility = static_cast<UNIT_ABILITY>(UA_COUNT);
  myHeap<PandR> costQueue;
  // The last floods; queries for one plan and one kind of passengers share
  // theirs. Fewer are kept with the unloading hexes, which seldom recur.
  static constexpr size_t kFloodMemos = 32;
  static constexpr size_t kFloodMemosUnloading = 8;
  std::vector<FloodMemo> floodMemo;
  uint64_t floodClock = 0;
  int _numelements = 1;
  int _size = 0;
};

}  // namespace Windows
