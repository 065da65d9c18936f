// A land plan: the opponent's campaign for one target country. It rates the
// target for both sides, estimates their strength there and how much more
// each needs, and rates units, planned units and money by how soon they can
// reach the fight.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>
#include <utility>
#include <vector>

#include "ai2/core/ai2defs.h"
#include "ai2/core/ai2turntable.h"
#include "rules/data/helpers.h"
#include "rules/data/xpos.h"

namespace Windows {

class XCountry;
class XGameData;
class XStream;
class XUnit;
class ai2Precalculator;
class ai2Typer;
class ai2Util;
struct ai2Resource;

// Weight of a unit's price in its probability of being transported.
extern const double dTransK;

// x / 2 below 1.0, else 0.0.
double GetProbabilityOfTransporting(double x);

// A member transport and the units the plan has it carry.
struct ai2TransportGroup {
  XUnit* pTransport = nullptr;
  myList<XUnit*> lstPassengers;
};

class ai2Plan {
 public:
  // Builds the plan for the target: holder estimates, priorities, hold
  // balance and target weight from the game state and the precalculator's
  // holder lists as they stand. Nothing is owned but what is added later.
  ai2Plan(const XCountry* target, XGameData* pGameData, ai2Util* pUtil, ai2Typer* pTyper,
          ai2Precalculator* pPrecalculator);
  // Deletes the money records and planned units the plan holds.
  ~ai2Plan();
  ai2Plan(const ai2Plan&) = delete;
  ai2Plan& operator=(const ai2Plan&) = delete;

  // The target country's id (0 without a target).
  uint32_t GetID() const;
  const XCountry* GetCountry() const { return pCountry; }
  // True while the plan has no unit of my side.
  bool IsDegenerative() const { return lstMyUnits.empty(); }

  // ---- Members. Adding never checks for a duplicate.
  // A unit of my colour joins my units, any other the enemy's; its price
  // goes to that side's force estimate.
  void Add(XUnit* unit);
  // Takes ownership; my colour's records count 1.0 for me, others for the
  // enemy.
  void Add(ai2Resource* res);
  // Takes ownership; my force estimate grows by the kind's value.
  void Add(ai2MyVirtualUnit* vunit);
  const myList<XUnit*>& GetMyUnits() const { return lstMyUnits; }
  const myList<XUnit*>& GetEnUnits() const { return lstEnUnits; }
  const myList<ai2Resource*>& GetMyResourceList() const { return lstMyResources; }
  const myList<ai2Resource*>& GetEnResourceList() const { return lstEnResources; }
  const myList<ai2MyVirtualUnit*>& GetMyVUnitList() const { return lstMyVUnits; }
  // Takes the planned unit out (the first entry equal to it) and lowers my
  // estimate by its value; the caller owns it. Not there: an assertion, no
  // change.
  void Remove(ai2MyVirtualUnit* vunit);
  // Takes the record out of my money, else the enemy's, lowering that
  // side's estimate by 1.0; the caller owns it. In neither: an assertion.
  void Remove(ai2Resource* res);
  // My money records of the country (by id) for the phase with nTurn at
  // most `nTurn`.
  int GetMyResources(const XCountry* country, int nTurn, AI2_MONEY_PHASE phase) const;
  // Pays nSpending of the country's records (in list order, nTurn at most
  // `nTurn`, the phase): each is deleted and counted in spent[its nTurn].
  // My estimate drops by nSpending first. Too little money: an assertion,
  // what was found stays spent. A record whose nTurn is outside 0..3 is
  // paid without a counter (an assertion).
  void SpendResources(int32_t* spent, int nSpending, const XCountry* country, int nTurn,
                      AI2_MONEY_PHASE phase);
  // Appends the planned units of the phase (all of them with AMP_ALL), in
  // plan order; the plan keeps them.
  void GetMyVUnits(myList<ai2MyVirtualUnit*>& list, AI2_MONEY_PHASE phase) const;
  // Takes the planned units of the phase out (not deleted; the caller listed
  // them first and owns them now).
  void RemoveMyVUnits(AI2_MONEY_PHASE phase);
  // The least guaranteed usability among planned combat units of the country
  // and phase paid at some turn offset 0..nTurn; 10000.0 and null when none.
  double GetLeastUsableVCmbUnit(ai2MyVirtualUnit*& vunit, const XCountry* country, int nTurn,
                                AI2_MONEY_PHASE phase) const;
  // The members' block: own count and ids, enemy count and ids (32-bit
  // little-endian). False when a write fails.
  bool Save(XStream& stream) const;
  // Reads Save's block. Unknown ids and own ids naming a unit of the other
  // colour are skipped, an id repeated in one list is taken once. False
  // (`error` set, members as read so far) for a negative count, a count the
  // remaining bytes cannot hold, or a short read.
  bool Load(XStream& stream, const char** error);

  // ---- Priorities: what the target is worth to each side.
  double GetMyPriority() const { return dMyPriority; }
  double GetEnPriority() const { return dEnPriority; }
  double GetPriority(COLOR color) const;
  // From the target's current state; bDisclosed values it as if disclosed.
  double CalculateMyPriority(bool bDisclosed) const;
  double CalculateEnPriority(bool bDisclosed) const;
  // My side is about to disclose the target: both priorities as disclosed,
  // target weight 0.75.
  void TargetWillBeDisclosed();
  double GetHoldBalance() const { return dHoldBalance; }
  double GetTargetWeight() const { return dTargetWeight; }

  // ---- Estimates and support need.
  double GetEstMyForces() const { return dEstMyForces; }
  double GetEstEnForces() const { return dEstEnForces; }
  double GetEstMyHolders() const { return dEstMyHolders; }
  double GetEstEnHolders() const { return dEstEnHolders; }
  // My units and planned units of the kind (money does not count), from 0.0001.
  double GetEstMyForces(AI_UNIT_KIND kind) const;
  // How much more strength a side needs at the target: 0 when the other
  // side has nothing there, 1 (up to 2 under mixed control) while it is too
  // weak, falling to 0.3 at comfortable superiority and decaying beyond.
  double GetMySupportNeed() const;
  double GetEnSupportNeed() const;
  // Who holds the target, as XGameData's IsMyTotalControl and
  // IsMixedControl tell it: all the support needs read of the game's state.
  struct TargetHold {
    bool bMyTotal = false;
    bool bMixed = false;
  };
  // The support needs with the hold given, for callers that ask many times
  // while the game stays as it is.
  double GetMySupportNeed(const TargetHold& hold) const;
  double GetEnSupportNeed(const TargetHold& hold) const;
  double GetSupportNeed(COLOR color) const;

  // ---- Efficiency and usability.
  // The precalculator's target lists of the target for the kind's weapon
  // range and the side.
  const myList<XPOS>& Get1LstTo(AI_UNIT_KIND kind, bool bMy) const;
  const myList<XPOS>& Get2LstTo(AI_UNIT_KIND kind, bool bMy) const;
  // In [0, 1]: how soon a unit of the kind with these turns to every hex
  // reaches the target's lists, hexes of the side's limited countries other
  // than the target not counting. Hexes outside `turns` are not reached.
  double GetEfficiencyOf(AI_UNIT_KIND kind, bool bMy, const ai2TurnTable& turns) const;
  // With the precalculator's turn tables of the unit (with transports or on
  // its own).
  double GetEfficiency(const XUnit* unit, bool bTrans) const;
  double GetEfficiency(const ai2MyVirtualUnit* vunit, bool bTrans) const;
  // Priority of the item's side times its expected efficiency.
  double GetUsability(const XUnit* unit) const;
  // GetUsability of the unit without its colour's priority factor:
  // GetUsability(u) == GetPriority(u->color) * GetUsabilityShare(u). Reads
  // the unit, the target, the target weight and the precalculated tables.
  double GetUsabilityShare(const XUnit* unit) const;
  double GetUsability(const ai2Resource* res) const;
  // GetUsability of a money record of a turn other than -1 (or of the
  // target) without its colour's priority factor; reads the record's side
  // and country only, besides the target, its weight and the tables.
  double GetUsabilityShare(const ai2Resource* res) const;
  double GetUsability(const ai2MyVirtualUnit* vunit) const;

  // ---- Movement points to the target, per kind.
  // Rebuilds the 13 tables (valid hexes only); a kind that cannot move gets
  // 16843009 everywhere.
  void BuildTblsMPsToTarget();
  const myTable<int>& GetTblMPsToTarget(AI_UNIT_KIND kind) const;
  const myTable<int>& GetTblMPsToTarget(const XUnit* unit) const;
  // Turns each passenger needs to the target when the transport carries
  // them (the estimator's answer plus 0.5); planned passengers come out as
  // 16843009. Answers are remembered until the next BuildTblsMPsToTarget
  // or UpdateGuaranteedAbsUsabilityWithoutTransports (the game must not
  // change in between). `planCost`, when given, gets the estimator's plan
  // cost (-1 when it found no plan).
  myList<double> GetMyTurnsToTarget(const XUnit* transport, const myList<XUnit*>& passengers,
                                    const myList<ai2MyVirtualUnit*>& vpassengers,
                                    int32_t* planCost = nullptr) const;
  // The same for a planned transport set up on one of its free candidate
  // hexes; `start` gets the hex (NO_XPOS when none).
  myList<double> GetMyTurnsToTarget(const ai2MyVirtualUnit* vtransport,
                                    const myList<XUnit*>& passengers,
                                    const myList<ai2MyVirtualUnit*>& vpassengers, XPOS& start,
                                    int32_t* planCost = nullptr) const;
  myList<double> GetMyTurnsTo(const myList<const myTable<int>*>& tables, const XUnit* transport,
                              const myList<XUnit*>& passengers,
                              const myList<ai2MyVirtualUnit*>& vpassengers,
                              int32_t* planCost = nullptr) const;
  myList<double> GetMyTurnsTo(const myList<const myTable<int>*>& tables,
                              const ai2MyVirtualUnit* vtransport, const myList<XUnit*>& passengers,
                              const myList<ai2MyVirtualUnit*>& vpassengers, XPOS& start,
                              int32_t* planCost) const;

  // ---- Transports and invasion.
  // Priority x price x E(turns).
  double GetMyAbsUsability(const XUnit* unit, double turns) const;
  double GetMyAbsUsability(const ai2MyVirtualUnit* vunit, double turns) const;
  // The recorded guarantee; 0.0 for a unit without one.
  double GetGuaranteedAbsUsability(XUnit* unit) const;
  double GetGuaranteedAbsUsability(ai2MyVirtualUnit* vunit) const;
  void SetGuaranteedAbsUsability(XUnit* unit, double value);
  void SetGuaranteedAbsUsability(ai2MyVirtualUnit* vunit, double value);
  // Forgets the transport assignments; every member is guaranteed what it
  // reaches on its own, at least arriving ten turns later than now.
  void UpdateGuaranteedAbsUsabilityWithoutTransports();
  // My members with fire power, not inside a transport; planned ones with
  // fire power.
  void GetMyCombatUnits(myList<XUnit*>& units) const;
  void GetMyCombatUnits(myList<ai2MyVirtualUnit*>& vunits) const;
  // The combat units that move and reach the target on their own with an
  // efficiency below e0: the candidates for a transport.
  void GetSlowCombatUnits(myList<XUnit*>& units, double e0) const;
  // The passengers the transport should carry (its present ones first) and
  // their total absolute usability. `vpassengers` stays empty.
  double GetBestPassangers(myList<XUnit*>& passengers, myList<ai2MyVirtualUnit*>& vpassengers,
                           const XUnit* transport) const;
  // For a planned transport, with `floor`: when no choice of passengers
  // can gain more than `floor` over their guarantees, stops before asking
  // the estimator, sets *bounded and returns that most (no passengers).
  double GetBestPassangers(myList<XUnit*>& passengers, myList<ai2MyVirtualUnit*>& vpassengers,
                           const ai2MyVirtualUnit* vtransport, double floor = kNoFloor,
                           bool* bounded = nullptr) const;
  static constexpr double kNoFloor = -std::numeric_limits<double>::infinity();
  // The gain of the transport: its best passengers' total minus their
  // guarantees. Any sign.
  double GetMyTransportUsability(const XUnit* transport) const;
  double GetMyTransportUsability(const ai2MyVirtualUnit* vtransport) const;
  // The gain when it may exceed `floor`; otherwise *bounded is set and the
  // answer is only a most (at or below `floor`) that the gain never exceeds.
  double GetMyTransportUsability(const ai2MyVirtualUnit* vtransport, double floor,
                                 bool* bounded) const;
  // Registers a transport the plan received: its best passengers get their
  // new guarantees and are assigned to it; a planned one gets its hex.
  void UpdateGuaranteedAbsUsabilityForBestPassangers(XUnit* transport);
  void UpdateGuaranteedAbsUsabilityForBestPassangers(ai2MyVirtualUnit* vtransport);
  // One group per member transport, passengers ordered by unit id.
  void GetMyTransportGroups(myList<ai2TransportGroup>& groups) const;
  void UpdateTransportAcceptance();
  void UpdateInvasionPermission();
  bool GetTransportAcceptance() const { return bTransportAcceptance; }
  bool GetInvasionPermission() const { return bInvasionPermission; }
  double GetMyRealizationRatio() const { return dMyRealizationRatio; }
  double GetEnRealizationRatio() const { return dEnRealizationRatio; }
  // Written by the preliminary distribution only.
  void SetRealizationRatios(double my, double en) {
    dMyRealizationRatio = my;
    dEnRealizationRatio = en;
  }

 private:
  double CountPrices(const myList<XUnit*>& units) const;
  // Hit points of the holders, plus the guerrillas the side must set up.
  int HolderHP(const myList<XUnit*>& holders, COLOR color) const;
  // Minimum 15 for a country named in either side's victory list.
  double VictoryFloor(double p) const;
  // `hold` null: the game is asked whether the control is mixed.
  double SupportCurve(double r, double lo, double hi, const TargetHold* hold) const;
  double MySupportNeed(const TargetHold* hold) const;
  double EnSupportNeed(const TargetHold* hold) const;
  // The efficiency of the unit's kind with its own turns.
  double OwnEfficiency(const XUnit* unit) const;
  // The same, kept in mOwnEfficiencies.
  double KeptOwnEfficiency(const XUnit* unit) const;
  // GetEfficiencyOf for each of the tables, in one pass over the lists.
  template <size_t N>
  std::array<double, N> EfficienciesOf(AI_UNIT_KIND kind, bool bMy,
                                       const std::array<const ai2TurnTable*, N>& turns) const;
  // My soft-prohibited hexes plus the countries my units must not invade,
  // for a real transport's queries, and my soft-prohibited hexes alone:
  // built at the first query and kept like mTurnsMemo, which reads them.
  const myTable<bool>& KeptForbidden() const;
  const myTable<bool>& KeptSoftProhibited() const;
  // KeptSoftProhibited with mMemoLock held.
  const myTable<bool>& SoftProhibitedLocked() const;
  // Movement tables of the passengers' kinds, real ones first.
  myList<const myTable<int>*> PassengerTables(const myList<XUnit*>& passengers,
                                              const myList<ai2MyVirtualUnit*>& vpassengers) const;
  double SumAbsUsability(const myList<XUnit*>& units, const myList<double>& turns) const;
  // Best passengers' total minus their guarantees; `extra` goes on to
  // GetBestPassangers.
  template <class Transport, class... Extra>
  double TransportGain(const Transport* transport, Extra... extra) const;
  COLOR MyColor() const;
  COLOR EnColor() const;
  int Guerrilla() const;

  XGameData* pGameData = nullptr;
  ai2Util* pUtil = nullptr;
  ai2Typer* pTyper = nullptr;
  ai2Precalculator* pPrecalculator = nullptr;
  const XCountry* pCountry = nullptr;
  myList<XUnit*> lstMyUnits;
  myList<XUnit*> lstEnUnits;
  myList<ai2Resource*> lstMyResources;    // owned
  myList<ai2Resource*> lstEnResources;    // owned
  myList<ai2MyVirtualUnit*> lstMyVUnits;  // owned
  double dMyPriority = 0.0;
  double dEnPriority = 0.0;
  double dHoldBalance = 0.0;
  double dTargetWeight = 0.0;
  double dMyRealizationRatio = 0.0;
  double dEnRealizationRatio = 0.0;
  bool bInvasionPermission = false;
  bool bTransportAcceptance = false;
  double dEstMyForces = 0.0001;
  double dEstEnForces = 0.0001;
  double dEstMyHolders = 0.0001;
  double dEstEnHolders = 0.0001;
  // Keyed by unit id (planned units by address), so no order depends on
  // where a unit lies in memory.
  mutable std::map<uint32_t, double> mapGuaranteedAbsUsability;
  mutable std::map<const ai2MyVirtualUnit*, double> mapVGuaranteedAbsUsability;
  // Passenger id -> (passenger, transport).
  std::map<uint32_t, std::pair<XUnit*, XUnit*>> mapUnitTransport;
  std::map<uint32_t, ai2MyVirtualUnit*> mapUnitVTransport;
  myTable<int> tblMPsToTarget[AI_UNIT_KINDS];
  // Real transport's turn answers: transport id, planned count, passenger
  // ids, planned kinds -> turns and plan cost.
  struct TurnsAnswer {
    myList<double> turns;
    XPOS start = NO_XPOS;  // a planned transport's
    int32_t nPlanCost = -1;
  };
  mutable std::map<std::vector<uint32_t>, TurnsAnswer> mTurnsMemo;
  // Planned transport's turn answers and start hexes, kept like mTurnsMemo:
  // kind, country id, ready turn, candidate hexes' id, planned count,
  // passenger ids, planned kinds -> turns, start and plan cost.
  mutable std::map<std::vector<uint32_t>, TurnsAnswer> mVTurnsMemo;
  // Candidate hex lists (x, y pairs) of the planned transports asked about
  // -> their ids in mVTurnsMemo's keys.
  mutable std::map<std::vector<int32_t>, uint32_t> mVPlacesIds;
  // Per passenger id, what bounds its turns aboard a transport from below:
  // its kind's movement points, the cheapest cells of its loading table and
  // of its cost-to-target table (walks: that table has a way). Kept like
  // mTurnsMemo, which reads the same tables.
  struct PassengerFloor {
    int mp = 0;
    int minLoad = 0;
    int minToTarget = 0;
    bool bWalks = false;
    // The loading table is map-sized (its board cells can be listed).
    bool bBoardKnown = false;
  };
  mutable std::map<uint32_t, PassengerFloor> mPassengerFloors;
  // A hex where a passenger can board and a transport stand: its cell and
  // the transport's movement points by the passenger's first turn there.
  struct BoardCell {
    int32_t cell;
    int32_t boarded;
  };
  // Per passenger id and transport kind: its board cells in groups by the
  // least a plan boarding there can cost (boarded plus the carry floor),
  // memory order inside a group, the groups cheapest first. Kept like
  // mPassengerFloors.
  struct BoardList {
    std::vector<BoardCell> cells;
    std::vector<uint32_t> groupEnd;   // past each group's last cell
    std::vector<int64_t> groupLeast;  // no cell of the group costs less
  };
  mutable std::map<std::pair<uint32_t, int>, BoardList> mBoardLists;
  // Per passenger kind and transport kind: from each hex, the least cost to
  // carry a passenger of that kind alone to the target (the estimator's
  // cost-to-go for it alone, without forbidden hexes), less the transport's
  // cost to enter it (int max: never entered). Kept like mPassengerFloors.
  mutable std::map<std::pair<int, int>, std::vector<int>> mCarryFloors;
  // Per transport kind, start hexes' id, passenger id and start cost: the
  // least total cost of a plan carrying it alone, from where it can board.
  // Kept like mPassengerFloors.
  mutable std::map<std::tuple<int, uint32_t, uint32_t, int>, int> mBoardReach;
  mutable std::unique_ptr<myTable<bool>> pForbidden;       // KeptForbidden's
  mutable std::unique_ptr<myTable<bool>> pSoftProhibited;  // KeptSoftProhibited's
  // Per unit id, its own efficiency. Kept like mPassengerFloors, and until
  // the target weight changes.
  mutable std::map<uint32_t, double> mOwnEfficiencies;
  // The id of the planned transport's candidate hexes in mVPlacesIds.
  uint32_t PlacesId(const ai2MyVirtualUnit* vtransport) const;
  uint32_t PlacesId(const myList<XPOS>& places) const;
  // Per passenger of `trial` (none aboard yet), the turns below which the
  // estimator answers nothing for a transport of `kind` that starts from
  // `places` (id `placesId`) at `startCost` movement points: at most `most`,
  // and at least `planTurns` (a floor from earlier answers, -1: none).
  // False, with `least` untouched, when nothing bounds them.
  bool TurnsFloors(myList<double>& least, AI_UNIT_KIND kind, const myList<XPOS>& places,
                   uint32_t placesId, int startCost, const myList<XUnit*>& trial, int planTurns,
                   int most) const;
  // GetMyTurnsToTarget for a planned transport whose candidate hexes have
  // that id.
  myList<double> GetMyTurnsToTarget(const ai2MyVirtualUnit* vtransport, uint32_t placesId,
                                    const myList<XUnit*>& passengers,
                                    const myList<ai2MyVirtualUnit*>& vpassengers, XPOS& start,
                                    int32_t* planCost) const;
  // Empties the remembered turn answers (the tables they read change).
  void ForgetTurnAnswers();
  // Guards the remembered answers above: transport gains of one plan are
  // asked for from several threads at once (the guarantees and tables they
  // read are only written between such runs).
  mutable std::mutex mMemoLock;
  // The forbidden hexes and start costs of the planned transport queries of one
  // passenger choice (GetBestPassangers), built at its first query for the
  // transport: the choice changes nothing they read. Outside a choice every
  // query builds its own. One set per thread.
  struct QueryTables {
    bool bKeep = false;
    const ai2Plan* pOwner = nullptr;
    const void* pTransport = nullptr;  // whose tables are kept; null: none
    uint64_t nChoice = 0;              // the passenger choice that built them
    myTable<bool> forbidden;
    myTable<int> starts;
  };
  static QueryTables& ThreadQueryTables();
  // Keeps the query tables for the scope of one passenger choice.
  class KeepQueryTables;
};

}  // namespace Windows
