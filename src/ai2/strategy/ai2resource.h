// One unit of money of either side, as the plans count and spend it.
#pragma once

#include <cstdint>

#include "ai2/core/ai2defs.h"
#include "rules/data/hooks.h"

namespace Windows {

class XCountry;

struct ai2Resource {
  COLOR color = COLOR_NONE;            // the side that owns the money
  const XCountry* pCountry = nullptr;  // whose money; purchases go there
  AI2_MONEY_PHASE phase = AMP_DEPLOYMENT;
  int32_t nDelay = 0;  // turns before a unit bought with it can act
  int32_t nTurn = 0;   // turn offset 0..3 it can be spent in; -1 only for its own country's plan
};

}  // namespace Windows
