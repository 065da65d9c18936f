// An air plan: money for aircraft based at one of my countries, at most
// three planes counting those begun, rated by how soon a plane reaches the
// base.
#pragma once

#include <cstdint>

#include "ai2/core/ai2defs.h"
#include "rules/data/helpers.h"
#include "rules/data/xpos.h"

namespace Windows {

class XCountry;
class XGameData;
class ai2Precalculator;
class ai2Typer;
struct ai2Resource;

// A plane an air plan could take over.
struct ai2Bomber {
  XPOS pos = NO_XPOS;
};

class ai2AviaPlan {
 public:
  // Planes a plan keeps at most, counting those begun.
  static constexpr int kMaxPlanes = 3;

  // The priority comes from the base's potential bomber targets (the
  // precalculator's, as they stand).
  ai2AviaPlan(XCountry* pCountry, XGameData* pGameData, ai2Typer* pTyper,
              ai2Precalculator* pPrecalculator);
  // Deletes the money records and planned aircraft it still holds.
  ~ai2AviaPlan();
  ai2AviaPlan(const ai2AviaPlan&) = delete;
  ai2AviaPlan& operator=(const ai2AviaPlan&) = delete;

  // Priority x E(turns between the plane's country and the base).
  double GetUsability(const ai2Bomber* bomber) const;
  // Priority x E(turns between the record's country and the base + delay).
  double GetUsability(const ai2Resource* res) const;
  // Fewer than three planes, counting those begun.
  bool HasSpaceFor(const ai2Bomber* bomber) const;
  // Fewer than four counting the plane the record would begin.
  bool HasSpaceFor(const ai2Resource* res) const;
  // Takes ownership; every price's worth from one country begins a plane.
  void Add(ai2Resource* res);
  // Takes ownership.
  void Add(ai2MyVirtualUnit* vunit);
  void GetMyVUnits(myList<ai2MyVirtualUnit*>& list, AI2_MONEY_PHASE phase) const;
  // Takes the planned aircraft of the phase out (the caller owns them now).
  void RemoveMyVUnits(AI2_MONEY_PHASE phase);
  // Pays for one plane: one plane fewer begun, nSpending of the country's
  // records (phase, nTurn at most `nTurn`) deleted and counted in spent.
  void SpendResources(int32_t* spent, int nSpending, const XCountry* country, int nTurn,
                      AI2_MONEY_PHASE phase);
  // Records of the country and phase with nTurn at most `nTurn`.
  int GetMyResources(const XCountry* country, int nTurn, AI2_MONEY_PHASE phase) const;

  const XCountry* GetCountry() const { return pCountry; }
  double GetPriority() const { return dPriority; }
  int GetPlanesBegun() const { return nPlanes; }
  const myList<ai2Resource*>& GetMyResourceList() const { return lstMyResources; }

 private:
  // The record would begin a new plane.
  bool BeginsPlane(const ai2Resource* res) const;

  XGameData* pGameData = nullptr;
  ai2Typer* pTyper = nullptr;
  ai2Precalculator* pPrecalculator = nullptr;
  XCountry* pCountry = nullptr;
  double dPriority = 0.0;
  myList<ai2Bomber*> lstBombers;
  myList<ai2Resource*> lstMyResources;    // owned
  myList<ai2MyVirtualUnit*> lstMyVUnits;  // owned
  myVector<int> vecMoney;                 // money received per paying country id
  int nPlanes = 0;
};

}  // namespace Windows
