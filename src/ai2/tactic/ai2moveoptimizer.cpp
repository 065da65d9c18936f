// The move optimizer: picks the group's free units, blocks the hexes of the
// others and runs the move search over them.
#include "ai2/tactic/ai2moveoptimizer.h"

#include <algorithm>
#include <utility>

#include "ai2/tactic/ai2move.h"
#include "ai2/tactic/ai2tacticrecords.h"
#include "rules/board/logicmap.h"
#include "rules/board/unit.h"
#include "rules/board/unittype.h"

namespace Windows {

ai2TacticOptimizer::ai2TacticOptimizer(XLogicMap* aLogicMap, XGameData* aGameData)
    : logicMap(aLogicMap), gameData(aGameData) {}

ai2TacticOptimizer::~ai2TacticOptimizer() = default;

// Needs the list of moving units to be filled already. It marks the hexes where the map has a
// unit, then gives the moving units' hexes back their original value.
void ai2TacticOptimizer::BlockStandingUnits(const myTable<bool>& original) {
  if (!logicMap) return;
  const int width = std::min(logicMap->GetWidth(), prohibited.GetWidth());
  const int height = std::min(logicMap->GetHeight(), prohibited.GetHeight());
  // Only positions whose x and y are both even or both odd are visited: column 0 takes y = 0, 2, 4
  // and column 1 takes y = 1, 3, 5. The limits fit both the map and the table.
  for (int x = 0; x < width; ++x)
    for (int y = x & 1; y < height; y += 2)
      if (logicMap->GetUnit(x, y)) prohibited(x, y) = true;
  // The moving units' own hexes stay as the caller's table has them.
  for (const ai2TacticMyUnit* u : units) {
    // Has to follow the sweep, which marked these hexes too. Left blocked, a hex could not be
    // entered by one group member after another had left it.
    const XPOS p = u->path[u->step];
    if (prohibited.IsValid(p.x, p.y) && original.IsValid(p.x, p.y)) prohibited[p] = original[p];
  }
}

void ai2TacticOptimizer::GenerateMoves(myVector<ai2TacticMyUnit>& myUnits,
                                       myVector<ai2TacticEnUnit>& /*enUnits*/, int group,
                                       myTable<bool>& aProhibited) {
  auto takesPart = [group](const ai2TacticMyUnit& u) {
    return u.unit && u.unit->m_info && u.unit->m_info->slots <= 0 && u.transport == -1 &&
           u.group == group;
  };
  int count = 0;
  for (const ai2TacticMyUnit& u : myUnits)
    if (takesPart(u)) ++count;
  // Blocking works on this copy, so the caller's table stays unchanged.
  prohibited = aProhibited;
  units.resize(count);
  if (count == 0) return;

  int k = 0;
  for (ai2TacticMyUnit& u : myUnits) {
    if (takesPart(u)) {
      units[k++] = &u;
    } else if (u.transport == -1 && u.step >= 0 && u.step < kTacticPathLength) {
      const XPOS p = u.path[u.step];
      if (prohibited.IsValid(p.x, p.y)) prohibited[p] = true;
    }
  }
  BlockStandingUnits(aProhibited);

  // Highest price first; of equal prices a later one moves ahead only when
  // strictly dearer.
  auto price = [](const ai2TacticMyUnit* u) { return u->unit->m_info->price; };
  // The order matters to the search, where the lower index wins between equal gains, so the dearer
  // unit is served first.
  for (int i = 0; i < count; ++i) {
    int best = i;
    for (int j = i + 1; j < count; ++j)
      if (price(units[j]) > price(units[best])) best = j;
    std::swap(units[i], units[best]);
  }

  ai2MoveStorage storage;
  auto* root = new ai2Move(logicMap, &prohibited, &storage);
  root->units.resize(count);
  // Starts from the desirability of the present hexes, so that staying put competes with the moves
  // found.
  root->estimate = 0.0;
  for (int i = 0; i < count; ++i) {
    ai2TacticMyUnit& copy = root->units[i];
    copy = *units[i];
    if (copy.des && copy.step >= 0 && copy.step < kTacticPathLength &&
        copy.des->IsValid(copy.path[copy.step].x, copy.path[copy.step].y))
      root->estimate += (*copy.des)[copy.path[copy.step]];
  }
  // Must be the first candidate offered: that makes it the storage's root, which the storage never
  // deletes.
  storage.AddNewMove(root);
  // Ends because successors are one step longer than their parent and GetEst refuses a step beyond
  // the path length. At some point nothing is waiting.
  while (storage.SelectBestMoves()) {
  }
  if (ai2Move* best = storage.GetBestMove()) {
    best->ApplyMove(gameData);
    for (const ai2TacticMyUnit& copy : best->units) {
      for (ai2TacticMyUnit& u : myUnits) {
        // Records are matched by unit, since the search holds them sorted by price and without the
        // units that take no part.
        if (u.unit == copy.unit) {
          u = copy;
          break;
        }
      }
    }
  }
  // Comes last because the best candidate may be the root itself. The storage is destroyed after
  // this and only compares the pointer.
  delete root;
}

}  // namespace Windows
