// The tactical search of one own group's turn: a tree of candidate moves
// grown level by level, the fire search on the best of them, and the rule
// about which enemy units' fire to fear.
#pragma once

#include "ai/core/aimove.h"
#include "ai/tactics/aifire.h"
#include "rules/data/helpers.h"

namespace Windows {

class XGameData;
class XLogicMap;
class aiMyGroup;

class aiTactic {
 public:
  // Above this many units a land group fears every enemy unit at once.
  static constexpr int MAX_TWO_PASS_UNITS = 15;
  // Moves of the whole tree that the fire search scores.
  static constexpr int BEST_MOVES = 20;
  // The generator is asked again with a lower threshold at most this many
  // times per move; then the moves of its last call are kept.
  static constexpr int MAX_RETRIES = 1000;

  aiTactic(XLogicMap* map, XGameData* game) : pMap(map), pGame(game) {}

  // The group's moves and fire for this turn (the caller owns the plan).
  // An ordinary land group of at most 15 units plans twice: fearing nobody,
  // then only the enemy units the first plan leaves alive; when the two
  // plans destroy different units, a third plan fearing all decides. A group
  // other than the last one asked for advances the progress bar three steps.
  aiFire* GetOptimal(const aiMyGroup* group, double capitalBonus, const myTable<bool>& soft,
                     const myTable<bool>& prohibited,
                     const myTable<bool>& prohibitedForEnemy) const;
  // One search with the threat mask (one flag per enemy unit of the group,
  // true: its fire counts; empty: every enemy unit's fire counts). The plan
  // holds its own copy of its chain of moves.
  aiFire* GetSubOptimal(const aiMyGroup* group, const myVector<bool>& mask, double capitalBonus,
                        const myTable<bool>& soft, const myTable<bool>& prohibited,
                        const myTable<bool>& prohibitedForEnemy) const;

  // GetSubOptimal calls made through this object.
  int GetSearches() const { return mSearches; }

 private:
  XLogicMap* pMap = nullptr;
  XGameData* pGame = nullptr;
  mutable int mSearches = 0;
};

// out := the moves of in that can still move (CanBeRoot).
void GetRootMoves(myList<aiMove*>& out, const myList<aiMove*>& in);
// Appends up to n moves of in to out, best first: by estimate, or by the sum
// of the negative and positive desirability; of equal ones the earlier.
void GetBestMoves(myList<aiMove*>& out, const myList<aiMove*>& in, int n, bool byEstimate);
// The n best moves by estimate among those that can still move.
void GetBestRootMoves(myList<aiMove*>& out, const myList<aiMove*>& in, int n);

}  // namespace Windows
