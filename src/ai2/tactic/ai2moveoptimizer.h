// The move optimizer of the combat phase: moves the free units of one group
// along the best sequence of simultaneous steps the move search finds.
#pragma once

#include "rules/data/helpers.h"

namespace Windows {

class XGameData;
class XLogicMap;
struct ai2TacticMyUnit;
struct ai2TacticEnUnit;

class ai2TacticOptimizer {
 public:
  // Keeps both pointers (not owned).
  ai2TacticOptimizer(XLogicMap* logicMap, XGameData* gameData);
  ai2TacticOptimizer(const ai2TacticOptimizer&) = delete;
  ai2TacticOptimizer& operator=(const ai2TacticOptimizer&) = delete;
  virtual ~ai2TacticOptimizer();

  // Moves the records of `myUnits` of the group that carry no passengers and
  // ride no transport: searches their steps (never onto a prohibited hex or
  // a hex where another unit stands), adds the move commands
  // to the game's history of this turn and writes each record's step, path
  // and movement points back. `enUnits` is not used.
  void GenerateMoves(myVector<ai2TacticMyUnit>& myUnits, myVector<ai2TacticEnUnit>& enUnits,
                     int group, myTable<bool>& prohibited);

  // The records that took part in the last call, highest price first.
  const myVector<ai2TacticMyUnit*>& GetUnits() const { return units; }

 private:
  // Every hex on which a unit other than the moving ones stands becomes
  // prohibited: own units of no plan, passengers still waiting for their
  // transport, the other side's units.
  void BlockStandingUnits(const myTable<bool>& original);

  myVector<ai2TacticMyUnit*> units;
  myTable<bool> prohibited;
  XLogicMap* logicMap = nullptr;
  XGameData* gameData = nullptr;
};

}  // namespace Windows
