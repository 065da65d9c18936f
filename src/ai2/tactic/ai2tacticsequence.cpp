// Move sequences: per-hex lists of the passages of own units over their paths.
#include "ai2/tactic/ai2tacticsequence.h"

#include "ai2/tactic/ai2tacticrecords.h"
#include "rules/board/logicmap.h"

namespace Windows {

namespace {
// Turns the paths of a set of own units into board tables: who stands on each hex, who stood there
// one step earlier, and a list per hex of the passages before the current step. CheckValidity does
// the whole build and notes each unit's maximum move, which the getters then read. The per-hex
// lists share one storage, made on first use, so they must be deleted before it.
constexpr int kSequenceBlock = 4096;
}  // namespace

ai2TacticSequence::~ai2TacticSequence() {
  // The lists go before the storage they draw from.
  for (int x = 0; x < hexSegments.GetWidth(); ++x)
    for (int y = 0; y < hexSegments.GetHeight(); ++y) delete hexSegments(x, y);
  hexSegments.resize(0, 0);
  delete segmentStorage;
}

// Makes the hex's list on first use and stores it through the reference into the table. Off the
// board it returns null, which the caller has to check.
ai2TacticSequence::SegmentList* ai2TacticSequence::SegmentsAt(int x, int y) {
  if (!hexSegments.IsValid(x, y)) return nullptr;
  SegmentList*& list = hexSegments(x, y);
  if (!list) {
    if (!segmentStorage)
      segmentStorage = new dynamicListStorage<ai2TacticMapMoveSegment>(kSequenceBlock);
    list = new SegmentList(segmentStorage);
  }
  return list;
}

const ai2TacticSequence::SegmentList* ai2TacticSequence::GetSegments(int x, int y) const {
  return hexSegments.IsValid(x, y) ? hexSegments(x, y) : nullptr;
}

// There is no range check: `unit` must index the vector last given to CheckValidity.
int ai2TacticSequence::GetNotedMaxMove(int unit) const {
  return maxMoves[unit];
}

int ai2TacticSequence::CheckValidity(myVector<ai2TacticMyUnit>& aUnits, XLogicMap* aMap) {
  // The address is kept and GetMaxMove reads through it, so the vector must outlive later calls.
  units = &aUnits;
  map = aMap;
  const int n = aUnits.GetSize();
  const int width = aMap ? aMap->GetWidth() : 0;
  const int height = aMap ? aMap->GetHeight() : 0;
  unitMarks.resize(n);
  maxMoves.resize(n);
  unitWork.resize(n);

  if (hexSegments.GetWidth() != width || hexSegments.GetHeight() != height) {
    for (int x = 0; x < hexSegments.GetWidth(); ++x)
      for (int y = 0; y < hexSegments.GetHeight(); ++y) delete hexSegments(x, y);
    hexSegments.resize(width, height);
  }
  unitAtHex.resize(width, height);
  unitAtHex.fill(-1);
  unitBeforeLast.resize(width, height);
  unitBeforeLast.fill(-1);
  unitSegments.resize(n, kTacticPathLength);

  auto* storage = new dynamicListStorage<int>(kSequenceBlock);
  unitLists.resize(n);
  for (int i = 0; i < n; ++i) unitLists[i] = new dynamicList<int>(storage);

  for (int i = 0; i < n; ++i) {
    const ai2TacticMyUnit& u = aUnits[i];
    if (u.step < 0 || u.step >= kTacticPathLength) continue;
    const XPOS p = u.path[u.step];
    // When two records stand on one hex, the higher index stays.
    if (unitAtHex.IsValid(p.x, p.y)) unitAtHex[p] = i;
    if (u.step > 0) {
      const XPOS before = u.path[u.step - 1];
      if (unitBeforeLast.IsValid(before.x, before.y)) unitBeforeLast[before] = i;
    }
  }
  for (int i = 0; i < n; ++i) {
    const ai2TacticMyUnit& u = aUnits[i];
    // A unit at step 3 gets path[0] to path[2] listed; path[3] is its current hex and went into
    // unitAtHex above. At step 0 nothing is listed.
    for (int k = 0; k < u.step && k < kTacticPathLength; ++k) {
      SegmentList* list = SegmentsAt(u.path[k].x, u.path[k].y);
      if (list) unitSegments(i, k) = list->push_front({.unit = i, .step = k});
    }
  }
  for (int i = 0; i < n; ++i) maxMoves[i] = GetMaxMove(i);

  for (int i = 0; i < n; ++i) delete unitLists[i];
  unitLists.resize(0);
  delete storage;
  return 1;
}

int ai2TacticSequence::GetMaxMove(int unit) {
  if (!units || unit < 0 || unit >= units->GetSize()) return -1;
  unitMarks.fill(0);
  const ai2TacticMyUnit& u = (*units)[unit];
  if (u.step > 0 && u.step < kTacticPathLength) {
    const XPOS before = u.path[u.step - 1];
    // The passages over the hex left by the last step; none is visited.
    (void)GetSegments(before.x, before.y);
  }
  // A unit that has not moved gives -1, the same value as an index out of range.
  return u.step - 1;
}

}  // namespace Windows
