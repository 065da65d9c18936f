// Country relations: which countries border which, along which hexes, how
// likely a neutral is the enemy's secret ally, and which hexes a side must
// keep out of so as not to start a fight with a country's guerrillas.
#pragma once

#include "rules/data/helpers.h"
#include "rules/data/xpos.h"

namespace Windows {

class XCountry;
class XGameData;

// Estimate that the country is the enemy's secret ally, for the side whose
// game state this is: 0 for a disclosed enemy, a country the enemy attacked
// and an own ally (hidden or disclosed); else, over the countries of its
// economy class, (own allies - disclosed enemies) / (countries that are not
// disclosed enemies). May be negative or above 1.
double SecretAllyEstimate(const XGameData& game, const XCountry* country);

class ai2Util {
 public:
  // Table sizes: country ids 0 to 255, 0 standing for no country.
  static constexpr int COUNTRY_SLOTS = 256;

  // Builds the neighbour and boundary tables from the game's map. Terrain 5
  // (only flying crosses it) separates: it is neither a boundary nor a way
  // across one.
  explicit ai2Util(XGameData* pGameData);

  // The country's boundary hexes: its hexes with a neighbour (or an edge of
  // the map) of another country or of none.
  const myList<XPOS>& GetBoundary(const XCountry* country) const;
  // The hexes of A that touch B, once per touching neighbour.
  const myList<XPOS>& GetBoundary(const XCountry* a, const XCountry* b) const;
  // The distinct countries touching the country, in the order found.
  const myList<const XCountry*>& GetNeighborsOf(const XCountry* country) const;

  // SecretAllyEstimate for the country.
  double GetProbabilityToBeEnSecretAlly(const XCountry* country) const;

  // Sets the hexes the own side must not enter when it attacks the target:
  // those of every other country with guerrilla money that is not its
  // disclosed ally. Other cells are left; the caller sizes and clears.
  void FillMyInvasionProhibitedTbl(myTable<bool>& tbl, const XCountry* target) const;
  // The same for the countries not flagged in `allowed` (by id), sparing
  // every own ally, secret or disclosed.
  void FillMyInvasionProhibitedTbl(myTable<bool>& tbl, const myVector<bool>& allowed) const;
  // The enemy's counterpart of the first form: its disclosed allies are
  // spared.
  void FillEnInvasionProhibitedTbl(myTable<bool>& tbl, const XCountry* target) const;
  // Does nothing.
  void BuildVirginsTbl(myTable<unsigned int>& tbl) const {}

 private:
  // Sets every valid hex of a country for which `prohibit` says so.
  template <class Pred>
  void FillProhibited(myTable<bool>& tbl, Pred prohibit) const;

  XGameData* pGameData = nullptr;
  myVector<myList<const XCountry*>> neighbors;
  myVector<myList<XPOS>> boundaries;
  myTable<myList<XPOS>> pairBoundaries;
};

}  // namespace Windows
