// Guerrilla placement: where in a country a guerrilla of one side is safest,
// and how many turns the other side needs to fire at it there.
#pragma once

#include "rules/data/helpers.h"
#include "rules/data/xpos.h"

namespace Windows {

class XCountry;
class XGameData;
class ai2Typer;
class ai2Util;

class ai2GuerillaExpert {
 public:
  // Keeps the three pointers (not owned).
  ai2GuerillaExpert(XGameData* pGameData, ai2Util* pUtil, ai2Typer* pTyper)
      : pGameData(pGameData), pUtil(pUtil), pTyper(pTyper) {}

  // Places for a guerrilla of the enemy in the country, the threat coming
  // from the own side. Clears `places`, then appends the free land hex a
  // tank-class unit can stand on that the threat reaches last (the earlier
  // hex on a tie), then the boundary hexes towards every neighbour the enemy
  // holds completely that still yields revenue. Returns the whole turns
  // after which the threat can fire at that hex; 0 when such a neighbour
  // exists; -1 when there is neither a hex nor such a neighbour.
  int GetBestPlacesForEnGuerilla(myList<XPOS>& places, const XCountry* country) const;
  // The same for a guerrilla of the own side, the threat coming from the
  // enemy.
  int GetBestPlacesForMyGuerilla(myList<XPOS>& places, const XCountry* country) const;

 private:
  // One side's view: `mine` true when the guerrilla belongs to the own side.
  int BestPlaces(myList<XPOS>& places, const XCountry* country, bool mine,
                 myTable<int>& tblMinTurns) const;

  XGameData* pGameData = nullptr;
  ai2Util* pUtil = nullptr;
  ai2Typer* pTyper = nullptr;
};

}  // namespace Windows
