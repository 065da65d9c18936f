// A fire plan (the enemy unit each unit of a group fires at once the group
// has made the plan's chain of moves) and the search that finds the best one.
#pragma once

#include <vector>

#include "ai/core/aimove.h"
#include "rules/data/helpers.h"

namespace Windows {

class aiEnUnit;
class aiMyUnit;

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
  // One per enemy unit: the plan leaves it without hit points.
  myVector<bool> vDestroyed;
  aiMove* pMove = nullptr;
};

// Tries every assignment of one target per unit, within a counted limit, and
// keeps the one that costs the enemy most.
class aiFireOptimizer {
 public:
  // Keeps the three references (they must outlive the optimizer). The flags,
  // one per enemy unit, do not restrict the targets.
  aiFireOptimizer(const myVector<aiMyUnit*>& units, const myVector<aiEnUnit*>& enemies,
                  const myVector<bool>& flags);

  // The best plan for the units standing at m's positions; the plan takes m
  // (and its chain) and the caller owns the plan. Stops after
  // ailevel * 25000 + 1 assignments (250000 + 1 for plane wrappers) and then
  // returns the best one found.
  aiFire* GetBestFire(aiMove* m);

  // Per unit, the enemy indices it can fire at from its position in m, in
  // index order; a unit without any (or standing) gets the single entry
  // equal to the number of enemy units: no target.
  void GetTargets(const aiMove* m);
  const std::vector<std::vector<int>>& GetTargetLists() const { return mTargets; }

  // The value of one assignment: choice[i] is a position in unit i's target
  // list (GetTargets must have run).
  double EstimateFire(const myVector<int>& choice) const;
  // Fills the hit points left of every enemy unit after the assignment.
  void GetHPLeft(const myVector<int>& choice) const;
  int GetHPLeftOf(int enemy) const { return mHPLeft[enemy]; }
  // The search's combination limit for these units.
  int GetLimit() const;
  // Assignments the last GetBestFire scored.
  int GetCount() const { return mCount; }
  const myVector<bool>& GetFlags() const { return mFlags; }

 private:
  int NoTarget() const { return mEnemies.size(); }
  // Index of the enemy unit chosen by unit i, or NoTarget().
  int Chosen(int i, const myVector<int>& choice) const;
  // The score of enemy j for every damage it can take, in the order and
  // arithmetic of EstimateFire.
  void BuildScoreTables();

  const myVector<aiMyUnit*>& mUnits;
  const myVector<aiEnUnit*>& mEnemies;
  const myVector<bool>& mFlags;
  mutable std::vector<int> mHPLeft;
  std::vector<std::vector<int>> mTargets;
  std::vector<std::vector<double>> mScores;
  std::vector<int> mLow;
  int mCount = 0;
};

}  // namespace Windows
