// The move search of the combat phase: a candidate (ai2Move) advances every
// unit of a group by one simultaneous step chosen by an augmenting-path
// assignment over the units' desirability tables, and the best-move storage
// (ai2MoveStorage) keeps the best candidates of each generation.
#pragma once

#include <cstdint>

#include "ai2/tactic/ai2tacticrecords.h"
#include "rules/data/helpers.h"
#include "rules/data/xpos.h"

namespace Windows {

class XGameData;
class XLogicMap;
class ai2MoveStorage;
struct ai2MoveScratch;

// Estimate of a candidate that failed.
inline constexpr double kMoveFailed = -1e10;
// Gain of a unit that has no target yet and gets one.
inline constexpr double kMoveNewTarget = 1e6;
// Least improvement of a unit's gain in the heap phase.
inline constexpr double kMoveMinImprovement = 0.001;
// An iteration whose best gain is at most this ends the estimate.
inline constexpr double kMoveMinGain = 0.00001;
inline constexpr int kMoveMaxIterations = 1000;
// Heap room per unit of an estimate (it grows when an estimate needs more).
inline constexpr int kMoveHeapPerUnit = 40;
inline constexpr int kMoveMaxCandidates = 60;
inline constexpr int kMoveHexUnits = 8;

// Heap item of an estimate: the hex a unit would free (its current target,
// or NO_XPOS) and the gain of the chain of moves that frees it.
struct ai2MoveHeapItem {
  XPOS hex = NO_XPOS;
  double value = 0.0;
};
struct ai2MoveHeapLess {
  bool operator()(const ai2MoveHeapItem& a, const ai2MoveHeapItem& b) const {
    return a.value < b.value;
  }
};
// Greatest value first; of equal values the one put first leaves first.
using ai2MoveHeap = myRevertHeap<ai2MoveHeapItem, ai2MoveHeapLess>;

// Working record of one unit during an estimate.
struct ai2MoveUnitData {
  XPOS target = NO_XPOS;  // hex assigned for the next step
  XPOS via = NO_XPOS;     // hex through which this iteration's best gain was found
  double value = 0.0;     // desirability of the target
  double gain = 0.0;      // best gain of this iteration
  int chain = -1;         // chain stamp of the cycle check
  int locked = 0;         // the unit's target left the heap this iteration
  int nCandidates = 0;
  XPOS candidates[kMoveMaxCandidates];  // own hex, then the allowed neighbours
};

// Per hex during an estimate: the units that have it among their candidates.
struct ai2MoveHexData {
  int count = 0;
  int units[kMoveHexUnits] = {};
};

// One candidate of the move search: copies of the group's unit records (they
// share the desirability tables) one step further than its parent.
class ai2Move {
 public:
  // Keeps the pointers (none owned); estimate 0, no records. The caller fills
  // `units`; for the root it sets `estimate` to the summed desirability of the
  // units' current hexes.
  ai2Move(XLogicMap* map, myTable<bool>* prohibited, ai2MoveStorage* storage);
  ai2Move(const ai2Move&) = delete;
  ai2Move& operator=(const ai2Move&) = delete;
  virtual ~ai2Move();

  // Builds the successor (one more step for every unit) and offers it to the
  // storage when its estimate holds; destroys it otherwise. Returns 0.
  int RecGen();
  // Advances every record by one step: 1 when the step is valid and some unit
  // moves; else the estimate becomes kMoveFailed, the records stay and 0 is
  // returned. A record that already holds seven positions (six steps), sits
  // off the map, or records on one hex, fail the estimate.
  int GetEst();
  // Issues one move command per unit and step made into the game's history
  // of this turn, a unit leaving a hex before another enters it. A unit that
  // stays issues nothing.
  void ApplyMove(XGameData* gameData);

  double estimate = 0.0;
  myVector<ai2TacticMyUnit> units;
  XLogicMap* map = nullptr;
  myTable<bool>* prohibited = nullptr;
  ai2MoveStorage* storage = nullptr;
  myVector<ai2MoveUnitData> unitData;
};

// Keeps the candidates of the move search: at most five wait, the best two of
// them are expanded per generation, and every expanded one is kept. Owns every
// candidate offered except the first one ever (the root, the caller's).
class ai2MoveStorage {
 public:
  static constexpr int kMaxCandidates = 5;
  static constexpr int kExpandPerGeneration = 2;

  ai2MoveStorage();
  ai2MoveStorage(const ai2MoveStorage&) = delete;
  ai2MoveStorage& operator=(const ai2MoveStorage&) = delete;
  // Destroys every candidate but the root.
  virtual ~ai2MoveStorage();

  // Takes the candidate; when five wait and the worst is at least as good,
  // the new one is destroyed at once. The list stays in ascending order of
  // estimate, a newer candidate in front of equal ones.
  void AddNewMove(ai2Move* move);
  // One generation: cuts the waiting list to the best two and expands them.
  // 0 when nothing waited, else 1.
  int SelectBestMoves();
  // Expands every waiting candidate and keeps it as expanded.
  void RecGen();
  // The expanded candidate of greatest estimate (of equal ones the latest
  // expanded, so a successor wins over the root); null when none.
  ai2Move* GetBestMove() const;

  // Working tables the estimates share: one set per thread, kept between
  // searches.
  ai2MoveScratch* Scratch();

  const myList<ai2Move*>& GetExpanded() const { return expanded; }
  const myList<ai2Move*>& GetCandidates() const { return candidates; }

 private:
  myList<ai2Move*> expanded;
  myList<ai2Move*> candidates;  // worst first
  ai2Move* root = nullptr;
};

}  // namespace Windows
