// Candidate moves of one own group (a joint placement of its units, chained
// to the move it grew from) and the set of moves one search has made.
#pragma once

#include <cstdint>
#include <map>

#include "rules/data/helpers.h"
#include "rules/data/xpos.h"

namespace Windows {

class aiMyUnit;

class aiMove {
 public:
  // The root move: every unit where it stands, with its movement of this
  // turn, in the group's order.
  explicit aiMove(const myVector<aiMyUnit*>& units);
  // Copies every field; the parent is shared, not copied.
  aiMove(const aiMove& other);
  // Positions after the parent; no movement left, no execution order.
  aiMove(const myVector<XPOS>& positions, aiMove* parent);
  // From the move generators.
  aiMove(const myVector<XPOS>& positions, const myVector<int>& movementLeft, aiMove* parent,
         double estimate, double positive, double negative);
  // Never deletes the parent.
  ~aiMove();
  aiMove& operator=(const aiMove&) = delete;

  // Some unit has movement left.
  bool CanBeRoot() const;

  myVector<XPOS> vPos;
  myVector<int> vMP;
  myVector<int> vOrder;
  aiMove* pParent = nullptr;
  double dEstimate = 0.0;
  double dNegative = 0.0;
  double dPositive = 0.0;

 private:
  uint64_t mSerial = 0;
  friend class aiMoveArena;
};

// Every position and every movement left of a equals b's at the same index
// (b is read over a's sizes).
bool AreSame(const aiMove* a, const aiMove* b);

// The moves of the current turn that have not been deleted. The searches
// drop moves without deleting them; the turn frees the rest in one pass.
class aiMoveArena {
 public:
  // Deletes every move still alive, oldest first, and starts the counts
  // anew; returns how many it deleted.
  static int Collect();
  static int Allocated() { return sAllocated; }
  static int Deleted() { return sDeleted; }
  static int Alive() { return static_cast<int>(sAlive.size()); }

 private:
  friend class aiMove;
  static void Enter(aiMove* move);
  static void Leave(aiMove* move);

  static std::map<uint64_t, aiMove*> sAlive;
  static uint64_t sNextSerial;
  static int sAllocated;
  static int sDeleted;
};

// The moves one tactical search has made; owns them.
class aiMoveStorage {
 public:
  aiMoveStorage() = default;
  ~aiMoveStorage();
  aiMoveStorage(const aiMoveStorage&) = delete;
  aiMoveStorage& operator=(const aiMoveStorage&) = delete;

  // Some stored move is AreSame with m.
  bool IsStored(const aiMove* m) const;
  void Add(aiMove* m);
  void Add(const myList<aiMove*>& moves);
  // Moves of `in` that are stored are deleted and erased from it; the others
  // are appended to `out` and stay in `in`. The storage does not change.
  void GetNewMoves(myList<aiMove*>& out, myList<aiMove*>& in) const;
  int GetCount() const { return static_cast<int>(mMoves.size()); }

 private:
  myList<aiMove*> mMoves;
};

}  // namespace Windows
