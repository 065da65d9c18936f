// The combat phase's own-unit and enemy records, shared by the combat-phase
// object, the move search and the fire optimiser.
#pragma once

#include <cstdint>

#include "rules/data/helpers.h"
#include "rules/data/xpos.h"

namespace Windows {

class XUnit;
class ai2Plan;

// Positions a record's path holds: the start and at most six steps.
inline constexpr int kTacticPathLength = 7;
// Passengers one transport record lists at most.
inline constexpr int kTacticPassengers = 4;

// One own unit in the combat phase. A plain record: the move optimizer and
// the move search copy it byte for byte, and a copy shares `des` with the
// record it came from (the tactic's record owns it).
struct ai2TacticMyUnit {
  XUnit* unit = nullptr;
  ai2Plan* plan = nullptr;
  int32_t nPassengers = 0;                     // a transport's entries in `passengers`
  int32_t passengers[kTacticPassengers] = {};  // record indices, in grouping order
  int32_t transport = -1;  // record of the carrying transport; -1 none or landed
  int32_t step = 0;        // steps made; path[step] is the current hex
  XPOS path[kTacticPathLength] = {};
  int32_t mp[kTacticPathLength] = {};  // movement points left after k steps
  int32_t target = -1;                 // enemy record to fire on; -1 none
  myTable<double>* des = nullptr;      // desirability of every hex; owned
  int32_t bHandled = 0;                // 1 once passengers landed from this transport
  int32_t group = 0;                   // 0 free; -1 a transport group's transport or passenger
};

// One enemy unit. `threatTbl` threads the circular list of hexes the unit
// can fire on next turn: each listed hex holds the next one, the last the
// head; NO_XPOS marks a hex not listed.
struct ai2TacticEnUnit {
  XUnit* unit = nullptr;
  myTable<XPOS>* threatTbl = nullptr;  // owned
  XPOS threatHead = NO_XPOS;           // the unit's own hex
  XPOS threatTail = NO_XPOS;
};

}  // namespace Windows
