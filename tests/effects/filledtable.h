// One filled description table shared by the table tests.
#pragma once

#include "effects/table/effecttable.h"

namespace Windows {

inline const enEffectDescriptionTable& filledTable() {
  static const enEffectDescriptionTable* t = [] {
    auto* filled = new enEffectDescriptionTable;
    filled->InitializeEffectsDescriptions();
    return filled;
  }();
  return *t;
}

// The record of a type in range.
inline const enEffectsCreationParameters& rec(int32_t type) {
  return *filledTable().GetEffectDescription(EN_EFFECT_TYPE{type});
}

}  // namespace Windows
