// Groups of enemy combat ships that cover each other: two ships are linked
// when one can fire at the other's hex within two and a half turns, and a
// group is everything linked.
#pragma once

#include "rules/data/helpers.h"

namespace Windows {

class XGameData;
class XUnit;
class ai2Precalculator;

class ai2Grouper {
 public:
  // Keeps both pointers (not owned).
  ai2Grouper(XGameData* pGameData, ai2Precalculator* pPrecalculator)
      : pGameData(pGameData), pPrecalculator(pPrecalculator) {}

  // Appends one list per group (the list is not cleared first). Ships are
  // the enemy's units that move on water only and carry neither units nor
  // aircraft, in unit-list order; a group starts with its first ship and
  // lists the others in the order a breadth-first walk over the links
  // reaches them. The links read the ships' turns-to-fire tables without
  // transports.
  void GroupEnNavalUnits(myList<myList<XUnit*>>& groups) const;

 private:
  XGameData* pGameData = nullptr;
  ai2Precalculator* pPrecalculator = nullptr;
};

}  // namespace Windows
