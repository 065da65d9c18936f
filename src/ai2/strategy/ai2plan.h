// A land plan: the opponent's campaign for one target country. It rates the
// target for both sides, estimates their strength there and how much more
// each needs, and rates units, planned units and money by how soon they can
// reach the fight.
#pragma once

#include <cstdint>
#include <map>

#include "ai2/core/ai2defs.h"
#include "rules/data/helpers.h"
#include "rules/map/xpos.h"

namespace Windows {

class XCountry;
class XGameData;
class XUnit;
class ai2Precalculator;
class ai2Typer;
class ai2Util;
struct ai2Resource;

// Weight of a unit's price in its probability of being transported.
extern const double dTransK;

// x / 2 below 1.0, else 0.0.
double GetProbabilityOfTransporting(double x);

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
  double GetSupportNeed(COLOR color) const;

  // ---- Efficiency and usability.
  // The precalculator's target lists of the target for the kind's weapon
  // range and the side.
  const myList<XPOS>& Get1LstTo(AI_UNIT_KIND kind, bool bMy) const;
  const myList<XPOS>& Get2LstTo(AI_UNIT_KIND kind, bool bMy) const;
  // In [0, 1]: how soon a unit of the kind with these turns to every hex
  // reaches the target's lists, hexes of the side's limited countries other
  // than the target not counting. Hexes outside `turns` are not reached.
  double GetEfficiencyOf(AI_UNIT_KIND kind, bool bMy, const myTable<double>& turns) const;
  // With the precalculator's turn tables of the unit (with transports or on
  // its own).
  double GetEfficiency(const XUnit* unit, bool bTrans) const;
  double GetEfficiency(const ai2MyVirtualUnit* vunit, bool bTrans) const;
  // Priority of the item's side times its expected efficiency.
  double GetUsability(const XUnit* unit) const;
  double GetUsability(const ai2Resource* res) const;
  double GetUsability(const ai2MyVirtualUnit* vunit) const;

  // ---- Movement points to the target, per kind.
  // Rebuilds the 13 tables (valid hexes only); a kind that cannot move gets
  // 16843009 everywhere.
  void BuildTblsMPsToTarget();
  const myTable<int>& GetTblMPsToTarget(AI_UNIT_KIND kind) const;
  const myTable<int>& GetTblMPsToTarget(const XUnit* unit) const;

 private:
  double CountPrices(const myList<XUnit*>& units) const;
  // Hit points of the holders, plus the guerrillas the side must set up.
  int HolderHP(const myList<XUnit*>& holders, COLOR color) const;
  // Minimum 15 for a country named in either side's victory list.
  double VictoryFloor(double p) const;
  double SupportCurve(double r, double lo, double hi) const;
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
  myList<ai2Resource*> lstMyResources;  // owned
  myList<ai2Resource*> lstEnResources;  // owned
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
  std::map<XUnit*, double> mapGuaranteedAbsUsability;
  std::map<ai2MyVirtualUnit*, double> mapVGuaranteedAbsUsability;
  std::map<XUnit*, XUnit*> mapUnitTransport;
  std::map<XUnit*, ai2MyVirtualUnit*> mapUnitVTransport;
  myTable<int> tblMPsToTarget[AI_UNIT_KINDS];
};

}  // namespace Windows
