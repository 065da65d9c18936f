// A land plan's identity.
#include "ai2/ai2plan.h"

#include "rules/units/country.h"

namespace Windows {

// Keeps the pointers it is given without owning or copying what they point to; a null target is
// accepted and GetID answers it with 0.
ai2Plan::ai2Plan(const XCountry* target, XGameData* game, ai2Util* util, ai2Typer* typer,
                 ai2Precalculator* precalculator)
    : pCountry(target), pGameData(game), pUtil(util), pTyper(typer),
      pPrecalculator(precalculator) {}

uint32_t ai2Plan::GetID() const {
  return pCountry ? static_cast<uint32_t>(pCountry->id) : 0;
}

}  // namespace Windows
