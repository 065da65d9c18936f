// A fire plan: the enemy unit each unit of a group fires at once the group
// has made the plan's chain of moves.
#pragma once

#include "ai/tactics/aimove.h"
#include "rules/data/helpers.h"

namespace Windows {

class aiEnUnit;

class aiFire {
 public:
  aiFire() = default;
  // Owns `move` and, through the parent links, the chain before it.
  explicit aiFire(aiMove* move) : pMove(move) {}
  // Deletes the move and every move before it in its chain; a holder that
  // does not own them clears pMove first.
  ~aiFire();
  aiFire(const aiFire&) = delete;
  aiFire& operator=(const aiFire&) = delete;

  double GetEst() const { return dEstimate; }
  // Estimate and the move's two sums.
  double GetFinalEst() const;

  double dEstimate = 0.0;
  // One per unit, in the group's order; null: no target.
  myVector<aiEnUnit*> vTargets;
  myVector<bool> vDestroyed;
  aiMove* pMove = nullptr;
};

}  // namespace Windows
