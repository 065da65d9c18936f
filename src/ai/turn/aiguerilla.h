// Helpers of the first opponent's guerrilla setup and purchase passes: the
// hex of a country farthest from given sources, and the masking of a table
// to one country.
#pragma once

#include "ai/core/aitypes.h"
#include "rules/data/helpers.h"
#include "rules/data/xpos.h"

namespace Windows {

class XCountry;
class XGameData;
class XLogicMap;

// The first land hex of the country, not prohibited, whose movement cost
// from the sources (for the kind's ability and movement, no further than
// 200) is strictly above that of every hex before it; an unreached hex
// beats every reached one, cost 0 never wins. NO_XPOS when none qualifies.
XPOS GetFreeFarest(const XCountry* country, const myList<XPOS>& sources, AI_UNIT_KIND kind,
                   const XLogicMap* map, const myTable<bool>& prohibited);

// Marks every cell of the table whose hex belongs to another country than
// the given one (a hex of no country counts as another); the country's
// cells keep their value.
void DisableAllExcept(myTable<bool>& table, const XCountry* country, const XGameData* game);

}  // namespace Windows
