// The first move generator: every unit enumerated in index order, without
// pruning, promotion or joint placement.
#include "ai/core/aiunit.h"
#include "ai/tactics/aimoveoptimizer.h"
#include "rules/board/logicmap.h"

namespace Windows {

// Produces follow-up moves for one parent move. GenerateGoodMoves scores hexes for each unit,
// builds candidates from the scores, and has Enumerate fill a list that Rank passes on to out.
// GetGoodNeighbors narrows a unit's step to its own hex and the adjacent ones, and rNextMove hands
// control from a unit to the one with the next index.
aiMoveOptimizer::aiMoveOptimizer(const myVector<aiMyUnit*>& units,
                                 const myVector<aiEnUnit*>& enemies, const myVector<bool>& targets,
                                 const myVector<bool>& threats, XGameData* game, XLogicMap* map,
                                 const XCountry* target)
    : aiMoveGenerator(units, enemies, targets, threats, game, map, target, true) {}

void aiMoveOptimizer::GetGoodNeighbors(std::vector<XPOS>& list, XPOS p, int unit, double threshold,
                                       const myTable<bool>& forbidden) const {
  list.clear();
  const UNIT_ABILITY ability = mUnits[unit]->GetAbility();
  const double here = GetDesirability(unit, p);
  // The unit's own hex goes in untested, so the list is never empty, even when all six neighbours
  // are refused.
  list.push_back(p);
  for (int side = 0; side < 6; ++side) {
    const XPOS h = p + XLogicMap::pShifts[side];
    if (!pMap->IsValid(h) || forbidden[h]) continue;
    // The threshold is slack: with here at 1.0 and a threshold of 0.2, a neighbour worth 0.9
    // passes and one worth 0.7 does not; a negative threshold demands a gain.
    if (pMap->GetCostOfMoving(h, ability) <= mMP[unit] &&
        GetDesirability(unit, h) + threshold >= here)
      list.push_back(h);
  }
}

int aiMoveOptimizer::rNextMove(int unit) {
  if (unit < 0 || unit >= mUnits.size()) return 0;
  return rNextEnumerated(unit, unit + 1);
}

int aiMoveOptimizer::GenerateGoodMoves(myList<aiMove*>& out, aiMove* parent, int n,
                                       double capitalBonus, double threshold,
                                       const myTable<bool>& softProhibited,
                                       const myTable<bool>& prohibited,
                                       const myTable<bool>& prohibitedForEnemy) {
  Begin(parent, prohibited);
  for (int i = 0; i < mUnits.size(); ++i)
    GenerateDesirability(i, softProhibited, prohibitedForEnemy);
  if (capitalBonus > 0) ApplyCapitalPull(capitalBonus, softProhibited);
  BuildCandidates(threshold);
  DiscourageWantedHexes();
  ForbidStayingUnits(threshold);
  ClearPlacement(softProhibited);

  myList<aiMove*> kept;
  const int result = Enumerate(kept, parent, n, 10000.0, 0);
  // With nothing enumerated, out stays untouched and the answer is 0, whatever Enumerate returned.
  if (kept.empty()) return 0;
  Rank(out, kept, n,
       [](const aiMove* m, double future) { return (m->dPositive + m->dNegative + future) * 0.5; });
  return result;
}

}  // namespace Windows
