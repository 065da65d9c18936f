// Candidate moves, their per-turn arena and the move storage of a search.
#include "ai/core/aimove.h"

#include "ai/core/aiunit.h"

namespace Windows {

std::map<uint64_t, aiMove*> aiMoveArena::sAlive;
uint64_t aiMoveArena::sNextSerial = 0;
int aiMoveArena::sAllocated = 0;
int aiMoveArena::sDeleted = 0;

void aiMoveArena::Enter(aiMove* move) {
  // Serials start at 1 and are not reset by Collect, so the map's key order stays the order of
  // creation.
  move->mSerial = ++sNextSerial;
  sAlive[move->mSerial] = move;
  ++sAllocated;
}

void aiMoveArena::Leave(aiMove* move) {
  sAlive.erase(move->mSerial);
  ++sDeleted;
}

// Frees moves whoever still points to them. A storage deletes its moves too, so it must be
// destroyed before this runs, or they would be deleted twice.
int aiMoveArena::Collect() {
  int count = 0;
  // Each delete erases its own map entry, so the loop takes the first entry afresh instead of
  // holding an iterator.
  while (!sAlive.empty()) {
    delete sAlive.begin()->second;  // its destructor leaves the map
    ++count;
  }
  // Reset only after the loop, because every delete in it still raises sDeleted.
  sAllocated = sDeleted = 0;
  return count;
}

aiMove::aiMove(const myVector<aiMyUnit*>& units)
    : vPos(units.size()), vMP(units.size()), vOrder(units.size()) {
  for (int i = 0; i < units.size(); ++i) {
    vPos[i] = units[i]->GetPos();
    vMP[i] = units[i]->GetMP(0);
    vOrder[i] = i;
  }
  aiMoveArena::Enter(this);
}

// The serial is deliberately not among the copied fields: Enter gives the copy its own, so
// destroying it cannot remove the original's entry from the arena.
aiMove::aiMove(const aiMove& o)
    : vPos(o.vPos),
      vMP(o.vMP),
      vOrder(o.vOrder),
      pParent(o.pParent),
      dEstimate(o.dEstimate),
      dNegative(o.dNegative),
      dPositive(o.dPositive) {
  aiMoveArena::Enter(this);
}

// With vMP empty, CanBeRoot is false for such a move.
aiMove::aiMove(const myVector<XPOS>& positions, aiMove* parent) : vPos(positions), pParent(parent) {
  aiMoveArena::Enter(this);
}

aiMove::aiMove(const myVector<XPOS>& positions, const myVector<int>& movementLeft, aiMove* parent,
               double estimate, double positive, double negative)
    : vPos(positions),
      vMP(movementLeft),
      pParent(parent),
      dEstimate(estimate),
      dNegative(negative),
      dPositive(positive) {
  aiMoveArena::Enter(this);
}

aiMove::~aiMove() {
  aiMoveArena::Leave(this);
}

bool aiMove::CanBeRoot() const {
  for (int mp : vMP)
    if (mp > 0) return true;
  return false;
}

// The loops run over a's sizes, so b needs at least as many entries. If a has no movement values,
// equal positions alone make the moves the same.
bool AreSame(const aiMove* a, const aiMove* b) {
  for (int i = 0; i < a->vPos.size(); ++i)
    if (a->vPos[i].x != b->vPos[i].x || a->vPos[i].y != b->vPos[i].y) return false;
  for (int i = 0; i < a->vMP.size(); ++i)
    if (a->vMP[i] != b->vMP[i]) return false;
  return true;
}

aiMoveStorage::~aiMoveStorage() {
  delete_all_from_stlc(mMoves);
}

bool aiMoveStorage::IsStored(const aiMove* m) const {
  for (const aiMove* s : mMoves)
    if (AreSame(s, m)) return true;
  return false;
}

// The storage takes ownership without checking for duplicates; its destructor deletes the move.
void aiMoveStorage::Add(aiMove* m) {
  mMoves.push_back(m);
}

void aiMoveStorage::Add(const myList<aiMove*>& moves) {
  for (aiMove* m : moves) mMoves.push_back(m);
}

// Survivors end up in both lists but are not yet stored, so two equal new moves in one batch both
// pass. Ownership passes to the storage only through Add.
void aiMoveStorage::GetNewMoves(myList<aiMove*>& out, myList<aiMove*>& in) const {
  for (auto it = in.begin(); it != in.end();) {
    if (IsStored(*it)) {
      delete *it;
      it = in.erase(it);
    } else {
      out.push_back(*it);
      ++it;
    }
  }
}

}  // namespace Windows
