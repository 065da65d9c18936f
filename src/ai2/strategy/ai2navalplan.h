// A naval plan: my ships against the enemy's ships, with no target country.
// It takes members, money and planned ships like a land plan and rates them
// by how soon they reach the hexes within weapon range of the enemy's ships.
#pragma once

#include <cstdint>

#include "ai2/core/ai2defs.h"
#include "ai2/core/ai2turntable.h"
#include "rules/data/helpers.h"
#include "rules/data/xpos.h"

namespace Windows {

class XCountry;
class XGameData;
class XUnit;
class ai2Precalculator;
class ai2Typer;
struct ai2Resource;

class ai2NavalPlan {
 public:
  // Weapon ranges the target lists are kept for (0 to 6).
  static constexpr int kRanges = 7;

  ai2NavalPlan(XGameData* pGameData, ai2Typer* pTyper, ai2Precalculator* pPrecalculator);
  // Deletes the money records and planned ships it still holds.
  ~ai2NavalPlan();
  ai2NavalPlan(const ai2NavalPlan&) = delete;
  ai2NavalPlan& operator=(const ai2NavalPlan&) = delete;

  // My colour's units join my ships, others the enemy's; the price goes to
  // that side's estimate.
  void Add(XUnit* unit);
  // Takes ownership; 1.0 to my estimate or the enemy's.
  void Add(ai2Resource* res);
  // Takes ownership; my estimate grows by the kind's value.
  void Add(ai2MyVirtualUnit* vunit);
  // Pays nSpending of my records of the country and phase with nTurn at
  // most `nTurn`, in list order, each deleted and counted in spent[nTurn].
  // Too little money: an assertion, what was found stays spent.
  void SpendResources(int32_t* spent, int nSpending, const XCountry* country, int nTurn,
                      AI2_MONEY_PHASE phase);
  // My records of the country and phase with nTurn at most `nTurn`.
  int GetMyResources(const XCountry* country, int nTurn, AI2_MONEY_PHASE phase) const;
  void GetMyVUnits(myList<ai2MyVirtualUnit*>& list, AI2_MONEY_PHASE phase) const;
  // Takes the planned ships of the phase out (not deleted: the caller owns
  // them now).
  void RemoveMyVUnits(AI2_MONEY_PHASE phase);

  // 1.0 while my ships are too few, falling to 0.3 at comfortable
  // superiority and decaying beyond.
  double GetMySupportNeed() const;
  // The target hexes within the kind's longest weapon range.
  const myList<XPOS>& GetLstTo(AI_UNIT_KIND kind) const;
  // E(fewest turns from `turns` to a target hex of the kind); 0 without one.
  double GetEfficiencyOf(AI_UNIT_KIND kind, const ai2TurnTable& turns) const;
  // Priority x efficiency of the unit's kind with its own turns.
  double GetUsability(const XUnit* unit) const;
  // Priority x efficiency of a destroyer bought in the record's country.
  double GetUsability(const ai2Resource* res) const;
  // Flags and lists, per weapon range, the hexes within that range of each
  // counted enemy ship.
  void BuildTargets();

  double GetPriority() const { return dPriority; }
  double GetEstMyForces() const { return dEstMyForces; }
  double GetEstEnForces() const { return dEstEnForces; }
  const myList<XUnit*>& GetMyUnits() const { return lstMyUnits; }
  const myList<XUnit*>& GetEnUnits() const { return lstEnUnits; }
  const myList<ai2Resource*>& GetMyResourceList() const { return lstMyResources; }
  const myList<ai2Resource*>& GetEnResourceList() const { return lstEnResources; }

 private:
  XGameData* pGameData = nullptr;
  ai2Typer* pTyper = nullptr;
  ai2Precalculator* pPrecalculator = nullptr;
  double dPriority = 50.0;
  myList<XUnit*> lstMyUnits;
  myList<XUnit*> lstEnUnits;
  myList<ai2Resource*> lstMyResources;    // owned
  myList<ai2Resource*> lstEnResources;    // owned
  myList<ai2MyVirtualUnit*> lstMyVUnits;  // owned
  double dEstMyForces = 0.0001;
  double dEstEnForces = 0.0001;
  myTable<bool> tblTargets[kRanges];
  myList<XPOS> lstTargets[kRanges];
  myTable<bool> tblIsNoProhibited;  // all false; kept between calls
};

}  // namespace Windows
