// A unit's movement points to board a transport standing on each hex.
#pragma once

#include "rules/data/helpers.h"
#include "rules/data/xpos.h"

namespace Windows {

class XLogicMap;

// The table, sized to the map: 10 on the unit's own hex; on each open
// neighbour of a hex the unit can reach (moving `mv` points a turn with
// `ability`, never onto a prohibited hex), the cost there plus `offset` and
// the 10 of boarding, the cost first moved to the end of its turn when the
// boarding would not fit into it; COST_IMPASSABLE elsewhere. A unit that cannot move
// boards only from its own hex.
void ai2BuildLoadTable(myTable<int>& out, const XLogicMap& map, int ability, int mv,
                       const XPOS& pos, const myTable<bool>& prohibited, int offset);

}  // namespace Windows
