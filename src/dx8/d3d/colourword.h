// A D3DCOLOR (A8R8G8B8 word) as four floats red, green, blue, alpha in 0..1.
#pragma once

#include <cstdint>

namespace Quarn {

inline void colourWordToFloats(uint32_t word, float* rgba) {
  rgba[0] = static_cast<float>((word >> 16) & 0xFF) / 255.0f;
  rgba[1] = static_cast<float>((word >> 8) & 0xFF) / 255.0f;
  rgba[2] = static_cast<float>(word & 0xFF) / 255.0f;
  rgba[3] = static_cast<float>(word >> 24) / 255.0f;
}

}  // namespace Quarn
