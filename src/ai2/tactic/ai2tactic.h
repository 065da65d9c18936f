// The combat phase of the computer's turn: own-unit and enemy records, the
// hex tables the moves are judged by, the transport moves and the fire
// orders. One object lives for one turn.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ai2/tactic/ai2tacticrecords.h"
#include "rules/data/helpers.h"
#include "rules/data/xpos.h"

namespace Windows {

class XGameData;
class XLogicMap;
class XUnit;
class ai2Manager;
class ai2Map;
class ai2Plan;
class ai2Precalculator;
class ai2TransportEstimator;
class ai2Typer;

// A candidate single step of one own unit.
struct generalunitmove {
  int32_t unitIdx = -1;
  double value = 0.0;  // des at `to`; -1e100 when no step beats staying
  XPOS to = NO_XPOS;
};

class ai2Tactic {
 public:
  ai2Tactic() = default;
  // Frees the desirability and threat tables, the strategic map and the
  // transport estimator.
  virtual ~ai2Tactic();
  ai2Tactic(const ai2Tactic&) = delete;
  ai2Tactic& operator=(const ai2Tactic&) = delete;

  // Keeps the game, its map and the typer; builds the strategic map and a
  // transport estimator that does not use the precalculated tables.
  // Returns 0.
  int Initialize(XGameData* gameData, ai2Typer* typer, ai2Precalculator* precalculator);
  // Plays the combat phase for the manager's land plans: records and
  // tables, transports, the free units' moves, transports again, fire
  // distribution and fire orders. Needs Initialize first. Returns 0.
  int HandleCombatPhase(const myList<ai2Plan*>& plans, ai2Manager* manager);
  // One fire command per own record with a target, in record order. A
  // record whose unit or target no longer exists issues none.
  void ExecuteOrders();
  // Releases every own record's `des` table.
  void FreeCombatData();
  // A threat table of the map's size holding NO_XPOS everywhere, and the
  // record's table given back (the record holds none afterwards). Tables
  // given back are kept for the next combat phase of the thread: the hexes
  // of their list, the only ones written, are cleared.
  static myTable<XPOS>* TakeThreatTable(int w, int h);
  // n of them at once.
  static std::vector<myTable<XPOS>*> TakeThreatTables(int w, int h, size_t n);
  static void GiveBackThreatTable(ai2TacticEnUnit& e);
  // Every enemy record's.
  void GiveBackThreatTables();
  // Does nothing; returns true.
  bool JoinGroups() { return true; }

  // ---- Records and hex tables.
  // Builds `prohibited`, then one record per member of each plan (plan
  // order, member order) with its transport group.
  void CalcDesirability(myList<ai2Plan*> plans);
  // True where own units must not go: land of a country closed to them
  // (unless a plan may invade it) and hexes of enemy units. Sea is never
  // prohibited.
  void BuildProhibitedTbl(myList<ai2Plan*> plans);
  // The enemy records' threat lists and `enDamage`: per hex the summed
  // fire power of the enemy units that can fire on it after one move, each
  // unit counted once.
  void RecalculateEnDamage(myTable<bool>& enProhibited);
  // The `des` table of every free unit and empty transport.
  void UpdateDesirability();
  // The single-step search: the best free, affordable neighbour of the
  // record's current hex by `des`, or its own hex with -1e100.
  void GetBestUnitMove(generalunitmove& move);
  // The same, refusing an occupied neighbour only when the unit standing
  // there at the start has no movement points left at its current step.
  void GetBestUnitMoveNoMyUnitCheck(generalunitmove& move);

  // ---- Transports.
  // Plays the transport record and its passengers: gather, board, sail,
  // land in the plan's target country, issuing the commands.
  void CalcTransportDes(int transport, ai2Plan* plan);

  // The combat data, in the order the turn builds it.
  myVector<ai2TacticMyUnit> myUnits;
  myVector<ai2TacticEnUnit> enUnits;
  myTable<int> unitAtStart;        // own record on the hex when built; -1 none
  myTable<int> unitAt;             // own record on the hex now; -1 none
  myTable<bool> prohibited;        // own units must not go there
  myTable<bool> enProhibited;      // enemy units cannot go there
  myTable<int> enDamage;           // enemy fire power reaching the hex next turn
  ai2Map* strategicMap = nullptr;  // owned; read by nothing in the turn
  XGameData* gameData = nullptr;
  XLogicMap* logicMap = nullptr;
  ai2Manager* manager = nullptr;  // valid during HandleCombatPhase
  ai2Typer* typer = nullptr;
  ai2TransportEstimator* transportEstimator = nullptr;  // owned
  ai2Precalculator* precalc = nullptr;

 private:
  // Every transport record with passengers, in record order.
  void MoveTransports();
  // One transport's moves (ai2transportmoves.cpp).
  struct TransportRun;
  // The run of a transport record, its passengers taken from the records;
  // nullptr when it has nothing to do.
  std::unique_ptr<TransportRun> StartTransportRun(int transport, ai2Plan* plan);
  // An estimator of this thread's, and its return.
  // n zeroed desirability tables of this thread's, taken back by
  // FreeCombatData.
  static std::vector<myTable<double>*> TakeDesTables(int w, int h, size_t n);
  static ai2TransportEstimator* TakeEstimator(const XLogicMap* map, const ai2Typer* typer,
                                              ai2Precalculator* precalc);
  static void GiveBackEstimator(ai2TransportEstimator*& e);
  // The move optimizer over the free units (group 0).
  void MoveFreeUnits();
  // The fire optimiser: sets `target` of the own records.
  void DistributeFire();
  // The single-step search, refusing neighbours `occupied` says are taken.
  template <class Occupied>
  void BestStep(generalunitmove& move, Occupied occupied);
};

}  // namespace Windows
