// Move sequences: for a set of own-unit paths of the combat phase, which unit
// passes which hex at which step. The turn does not use them.
#pragma once

#include <cstdint>

#include "rules/data/helpers.h"

namespace Windows {

class XLogicMap;
struct ai2TacticMyUnit;

// One passage of a unit over a hex: the unit's record and the path entry at
// which it stands there.
struct ai2TacticMapMoveSegment {
  int32_t unit = 0;
  int32_t step = 0;
};

class ai2TacticSequence {
 public:
  using SegmentList = dynamicList<ai2TacticMapMoveSegment>;
  using SegmentItem = dynamicListItem<ai2TacticMapMoveSegment>;

  ai2TacticSequence() = default;
  ai2TacticSequence(const ai2TacticSequence&) = delete;
  ai2TacticSequence& operator=(const ai2TacticSequence&) = delete;
  virtual ~ai2TacticSequence();

  // Lists, per hex, the passages of every unit over its path entries before
  // its current step, and notes each unit's maximum move. Returns 1.
  int CheckValidity(myVector<ai2TacticMyUnit>& units, XLogicMap* map);
  // The unit's step minus one.
  int GetMaxMove(int unit);

  // The passages over a hex, newest first; null when none was listed.
  const SegmentList* GetSegments(int x, int y) const;
  // The noted maximum move of a unit after CheckValidity.
  int GetNotedMaxMove(int unit) const;

 private:
  SegmentList* SegmentsAt(int x, int y);

  myVector<ai2TacticMyUnit>* units = nullptr;
  XLogicMap* map = nullptr;
  myTable<SegmentList*> hexSegments;
  myVector<int> unitMarks;
  myVector<int> maxMoves;
  myVector<dynamicList<int>*> unitLists;
  myTable<SegmentItem*> unitSegments;  // unit x path entry
  myVector<int> unitWork;
  myTable<int> unitAtHex;
  myTable<int> unitBeforeLast;
  dynamicListStorage<ai2TacticMapMoveSegment>* segmentStorage = nullptr;
};

}  // namespace Windows
