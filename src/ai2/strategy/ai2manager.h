// The strategic manager: owns the land plans, runs the strategic pass of a
// money phase and keeps the plans in the computer player's saved block.
#pragma once

#include <cstdint>
#include <map>

#include "ai2/core/ai2defs.h"
#include "rules/data/helpers.h"

namespace Windows {

class XGameData;
class XStream;
class XUnit;
class ai2Plan;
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

  // One strategic pass (the guerrilla and the deployment phase).
  void Proceed();
  // Debug labels of the plans (none while the plans carry no labels).
  void ShowInfo() const;

  // Writes the number of land plans and, per plan, its id (32-bit
  // little-endian). False when a write fails.
  bool Save(XStream& stream) const;
  // Reads what Save wrote. A count of 0 or below is an empty block. False
  // (the manager left empty, `error` set) when the count cannot be read or
  // announces plans whose blocks this manager cannot read.
  bool Load(XStream& stream, const char** error);
  // Destroys every plan.
  void Clear();

  const myList<ai2Plan*>& GetPlans() const { return plans; }

 private:
  myList<ai2Plan*> plans;  // one per target country, ascending ids; owned
  // Unit id -> id of the plan it served when a pass began; by id, so that
  // the order never depends on addresses.
  std::map<uint32_t, uint32_t> unitPlans;
  XGameData* pGameData = nullptr;
  ai2Util* pUtil = nullptr;
  ai2Typer* pTyper = nullptr;
  ai2Precalculator* pPrecalculator = nullptr;
  myTable<ai2MyVirtualUnit*> tblVUnits;  // planned unit set up on each hex in this pass
};

}  // namespace Windows
