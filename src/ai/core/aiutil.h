// The first-generation opponent's view of the map as a graph of countries:
// neighbours, border hexes between two countries, the hexes a plan must not
// enter, the secret-ally estimate and which unit kinds the game allows.
#pragma once

#include <span>
#include <vector>

#include "ai/core/aitypes.h"
#include "rules/data/helpers.h"
#include "rules/data/xpos.h"

namespace Windows {

class XCountry;
class XGameData;

class aiUtil {
 public:
  // Country ids 1..254; 0 stands for no country.
  static constexpr int COUNTRY_SLOTS = 255;

  explicit aiUtil(XGameData* game) : pGameData(game) {}

  // Two countries are neighbours when two adjacent hexes, neither of
  // terrain 5, belong to them. Each list runs by ascending id.
  void BuildNeigborsVector();
  // [a][b] lists the hexes of a that touch a hex of b (b = 0: no country or
  // off the map), once from each side of every touching pair: a hex is
  // listed twice per touching hex on the map, once per neighbour position
  // off the map. Terrain 5 touches nothing.
  void BuildBoundaries();

  // Empty until built; a null country reads as id 0.
  const myList<XCountry*>& GetNeighborsOf(const XCountry* c) const;
  std::span<const XPOS> GetBoundary(const XCountry* a, const XCountry* b) const;
  // Some neighbour has been disclosed or attacked and is not under the
  // side's total control.
  bool HasEnemiesInNeighborhood(const XCountry* c) const;
  // SecretAllyEstimate of the side's game state.
  double GetProbabilityToBeEnSecretAlly(const XCountry* c) const;
  // Sets the cells of every country other than the target that is no ally
  // of the side and has guerrilla money; never clears a cell.
  void FillInvasionProhibitedTbl(myTable<bool>& tbl, const XCountry* target) const;
  // Sets the cells of every country not flagged in `allowed` (by id) whose
  // territory the side does not control; never clears a cell.
  void FillTransferProhibitedTbl(myTable<bool>& tbl, const myVector<bool>& allowed) const;
  // Always in a deathmatch; otherwise only when the game has a list of
  // disabled types and the kind's type (through aiTyper::theTyper) is not
  // in it.
  bool IsUnitUsageEnabled(AI_UNIT_KIND kind) const;

  // The current opponent's util; null while there is none.
  static aiUtil* theUtil;

 private:
  XGameData* pGameData = nullptr;
  myVector<myList<XCountry*>> mNeighbors;
  // The hexes of every list [a][b], one list after the other; list [a][b]
  // runs from mBoundaryStart[a * COUNTRY_SLOTS + b] to the next start.
  std::vector<XPOS> mBoundaryHexes;
  std::vector<int> mBoundaryStart;
};

}  // namespace Windows
