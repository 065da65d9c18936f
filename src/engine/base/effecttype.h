// The number of an effect description in the effects factory's table. The
// engine only passes these numbers on; the effects library gives them names.
#pragma once

#include <cstdint>

namespace Windows {

enum EN_EFFECT_TYPE : int32_t {};

}  // namespace Windows
