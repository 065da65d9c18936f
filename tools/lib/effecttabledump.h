// Text forms of the effect description table, for tessarch-tool effecttable.
#pragma once

#include <string>

#include "effects/table/effecttable.h"

namespace Tools {

// "typed <n>" and one line "class <code> <n>" per class code, in the order
// the table is filled.
std::string EffectTableSummary(const Windows::enEffectDescriptionTable& table);

// The record of a type, one "field value" line per field (sub-emitters in
// use only); false with an error for a type outside the table.
bool DescribeEffectType(const Windows::enEffectDescriptionTable& table, long type, std::string* out,
                        std::string* error);

}  // namespace Tools
