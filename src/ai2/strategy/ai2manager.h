// The strategic manager: owns the land plans, runs the strategic pass of a
// money phase and keeps the plans in the computer player's saved block.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

#include "ai2/core/ai2defs.h"
#include "rules/data/helpers.h"

namespace Windows {

class XCountry;
class XGameData;
class XStream;
class XUnit;
class ai2AviaPlan;
class ai2NavalPlan;
class ai2Plan;
struct ai2Resource;
class ai2Precalculator;
class ai2Typer;
class ai2Util;

class ai2Manager {
 public:
  ai2Manager(XGameData* pGameData, ai2Util* pUtil, ai2Typer* pTyper,
             ai2Precalculator* pPrecalculator);
  ~ai2Manager();
  ai2Manager(const ai2Manager&) = delete;
  ai2Manager& operator=(const ai2Manager&) = delete;

  // One strategic pass (the guerrilla and the deployment phase): refreshes
  // the precalculated tables, rebuilds the plans, gathers and hands out
  // units and money, builds the plans' movement tables, distributes
  // transports when they are used and decides invasion permission.
  void Proceed();
  // The memory of membership becomes exactly the own members of the plans as
  // they stand, which is what the saved block holds. Called at the end of
  // the side's turn and on load, so a game saved and loaded between turns
  // goes on as one that never stopped.
  void ResetMembershipMemory();
  // Debug lines and thoughts of the plans; nothing in a simulation.
  void ShowInfo() const;

  // A new plan (owned by the caller) for every enabled country, ascending
  // ids, appended to `out`.
  void CreatePlans(myList<ai2Plan*>& out) const;
  // Appends every plan's planned units, plan by plan (not owned).
  void GetMyVUnits(myList<ai2MyVirtualUnit*>& out) const;
  // Sized to the map, true where the enemy cannot enter: its immobile units'
  // hexes, and disabled or virgin countries.
  // Units whose plan of the last pass is remembered (tests).
  size_t GetRememberedUnitCount() const { return unitPlans.size(); }
  void BuildEnProhibitionTable(myTable<bool>& tbl) const;

  // Appends one money record per unit of money both sides can spend this
  // turn and in the next three (the caller owns them); the countries to
  // disclose bring their money to my side.
  void GetAllResources(myList<ai2Resource*>& out, const myList<XCountry*>& toDisclose) const;
  // The stronger side's realization ratio for a strength ratio r of at
  // least 1 under the ceiling k: k + (1 - k) / r^2, from 1 at r = 1 up
  // towards k.
  static double GetRealizationRatio(double r, double k) { return k + (1.0 - k) / (r * r); }
  // Hands units, money and planned units, one plan each, to the plans that
  // gain most over the next best; sets the plans' realization ratios.
  // Returns the total value of my assignments. Records and planned units
  // handed out belong to their plans; the others stay the caller's.
  // My naval combat ships go to naval plans only, resources to land, naval
  // or air plans.
  double PreliminaryDistributeResources(const myList<ai2Plan*>& plans,
                                        const myList<ai2NavalPlan*>& navalPlans,
                                        const myList<ai2AviaPlan*>& aviaPlans,
                                        const myList<ai2Resource*>& resources,
                                        const myList<ai2MyVirtualUnit*>& vunits) const;
  // The same without naval and air plans.
  double PreliminaryDistributeResources(const myList<ai2Plan*>& plans,
                                        const myList<ai2Resource*>& resources,
                                        const myList<ai2MyVirtualUnit*>& vunits) const;

  // ---- Disclosure. The what-if runs build their own plans and money; the
  // manager's plans are not touched.
  // At most DisclosureLimit(): urgent safe allies first, then the other safe
  // ones, each group by best distribution.
  // With `carryShares`, the units' usability shares its runs kept serve the
  // next distribution too, for each side whose limited table is then as it
  // was (Proceed: nothing in between changes a unit or its turn tables).
  void GetCountriesToDisclose(myList<XCountry*>& out, bool carryShares = false) const;
  // The allies the rules still let the side disclose this turn
  // (XGameData::CanDiscloseMore); 0 in a game without a scenario.
  int DisclosureLimit() const;
  // My secret allies that would hold once disclosed.
  void GetSafeCountriesForDisclosure(myList<XCountry*>& safe) const;
  // Splits the safe allies: urgent where the enemy's units assigned to the
  // ally's plan that reach it within 1.5 turns outweigh its guerrilla money.
  void GetCountriesForUrgentDisclosure(myList<XCountry*>& urgent, myList<XCountry*>& others,
                                       const myList<XCountry*>& safe) const;
  // The ally whose disclosure gives the best distribution (the earliest on
  // ties), removed from the list. The list must not be empty.
  XCountry* GetMostUsableCountryForDisclosure(myList<XCountry*>& list) const;
  // The urgency run of GetCountriesForUrgentDisclosure: per plan whose
  // target is a secret ally, in plan order, the target's id and whether it
  // is threatened; and the split of the safe allies by it.
  std::vector<std::pair<uint32_t, bool>> UrgencyRun() const;
  void SplitByUrgency(const std::vector<std::pair<uint32_t, bool>>& threatened,
                      myList<XCountry*>& urgent, myList<XCountry*>& others,
                      const myList<XCountry*>& safe) const;

  // Plans new transports paid in one country out of the plans' money there
  // and, when short, by giving up the least useful planned combat units;
  // repeats while a purchase gains anything.
  void DistributeNewTransports(int nTurn, AI2_MONEY_PHASE phase);
  // Gives every empty own transport to the plan that gains most over the
  // next best; the rest to the first plan.
  void DistributeTransports();
  // Erases from the planned unit's candidates the hexes a planned unit of
  // the same or an earlier turn is set up on.
  void DisableBusyHexes(ai2MyVirtualUnit* unit) const;

  // Writes the number of land plans and, per plan, its id and its block
  // (32-bit little-endian). False when a write fails.
  bool Save(XStream& stream) const;
  // Reads what Save wrote. A count of 0 is an empty block. A negative
  // count, more than 254 plans, a plan id outside 1..254 or naming no
  // country or a disabled one, or a short read refuses the block whole:
  // false, `error` set, the manager left empty.
  bool Load(XStream& stream, const char** error);
  // Destroys every plan.
  void Clear();

  const myList<ai2Plan*>& GetPlans() const { return plans; }
  const myList<ai2NavalPlan*>& GetNavalPlans() const { return navalPlans; }
  const myList<ai2AviaPlan*>& GetAviaPlans() const { return aviaPlans; }
  // Takes ownership (the pass makes none; tests do).
  void AddNavalPlan(ai2NavalPlan* plan) { navalPlans.push_back(plan); }
  void AddAviaPlan(ai2AviaPlan* plan) { aviaPlans.push_back(plan); }
  // The countries chosen for disclosure by the last pass.
  const myList<XCountry*>& GetChosenForDisclosure() const { return lstToDisclose; }
  // The plan a unit served when the last pass began; 0 when none.
  uint32_t GetRememberedPlan(uint32_t unitId) const;
  const myTable<ai2MyVirtualUnit*>& GetTblVUnits() const { return tblVUnits; }

 private:
  myList<ai2Plan*> plans;            // one per target country, ascending ids; owned
  myList<ai2NavalPlan*> navalPlans;  // owned
  myList<ai2AviaPlan*> aviaPlans;    // owned
  myList<XCountry*> lstToDisclose;   // chosen by the last pass
  // A what-if run: trial plans for every country, `prepare` may touch them
  // and the money, then the preliminary distribution; `inspect` reads the
  // plans before they are destroyed. Returns the distribution's value.
  template <class Prepare, class Inspect>
  double WhatIf(const myList<XCountry*>& disclosed, Prepare prepare, Inspect inspect) const;
  // Deletes the records of the list that none of the plans holds; empties
  // the list.
  static void FreeUnowned(myList<ai2Resource*>& resources, const myList<ai2Plan*>& owners,
                          const myList<ai2NavalPlan*>& navalOwners = {},
                          const myList<ai2AviaPlan*>& aviaOwners = {});
  // Unit id -> id of the plan it served when a pass began; by id, so that
  // the order never depends on addresses.
  std::map<uint32_t, uint32_t> unitPlans;
  // unitPlans[member] = plan id for my members of every plan; taken when the
  // plans are complete, while every member is alive.
  void RememberMembers();
  XGameData* pGameData = nullptr;
  ai2Util* pUtil = nullptr;
  ai2Typer* pTyper = nullptr;
  ai2Precalculator* pPrecalculator = nullptr;
  myTable<ai2MyVirtualUnit*> tblVUnits;  // planned unit set up on each hex in this pass
  // A plan's gain from a trial transport of one kind, country and ready
  // turn, kept while the plan's guarantees (its stamp) and the trial's free
  // candidate hexes stay as they were: the gain reads nothing else that the
  // new-transport calls change.
  struct KeptTransportGain {
    bool bValid = false;
    int nPlanStamp = 0;
    myList<XPOS> places;
    double dGain = 0.0;
    bool bBound = false;  // dGain is only a most the gain never exceeds
  };
  // Kept through the new-transport calls of one pass (Proceed opens and
  // closes it); a call from outside a pass keeps them for itself only. Key:
  // kind, country id, plan index, ready turn.
  std::map<std::tuple<int, uint32_t, size_t, int>, KeptTransportGain> keptTransportGains;
  // Per plan, bumped when its guarantees change (it received a transport).
  std::vector<int> transportPlanStamps;
  bool bKeepTransportGains = false;
  // Units' usability shares for a target (per unit id: target id, target
  // weight's bits), kept through the what-if runs of one choice of
  // disclosures: those runs change no unit and no precalculated table. Runs
  // on several threads share them: the outer map under mSharesLock, each
  // unit's shares under its own lock.
  struct UnitShares {
    std::mutex lock;
    std::map<std::pair<uint32_t, uint64_t>, double> shares;
  };
  mutable std::map<uint32_t, UnitShares> keptUsabilityShares;
  mutable bool bKeepUsabilityShares = false;
  // The value of disclosing one country (by id), kept like the shares: one
  // choice of disclosures asks about each candidate again after every pick.
  mutable std::map<uint32_t, double> keptDisclosureValues;
  mutable std::mutex mSharesLock;
  // Set through a choice of disclosures that carries its shares on to the
  // next distribution, with the limited tables they were worked out with;
  // that distribution takes them.
  mutable bool bCarryShares = false;
  mutable std::map<uint32_t, UnitShares> carriedShares;
  // Money records' usability shares for a target, kept and carried like the
  // units' (under mSharesLock). Key: target id, target weight's bits, the
  // record's country id, whether the record is mine.
  using ResourceShares = std::map<std::tuple<uint32_t, uint64_t, uint32_t, bool>, double>;
  mutable ResourceShares keptResourceShares, carriedResourceShares;
  // plan.GetUsability(r), through the kept shares while they are kept, else
  // through `carried` (the record's side's carried shares, or none).
  double ResourceUsability(const ai2Plan& plan, const ai2Resource* r,
                           const ResourceShares* carried) const;
  mutable myTable<unsigned int> carriedMyLimited, carriedEnLimited;
  // plan.GetUsability(unit) for every plan, through the kept shares while
  // they are kept, else through `carried` (the unit's side's carried
  // shares, or none).
  void UnitUsabilities(const std::vector<ai2Plan*>& plans, const XUnit* unit, double* row,
                       const std::map<uint32_t, UnitShares>* carried = nullptr) const;
};

}  // namespace Windows
