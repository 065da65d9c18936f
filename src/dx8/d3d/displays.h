// The windowing system's displays as the Direct3D object sees them: the
// active displays (adapter n is display n), their current mode and the
// modes they offer. SDL answers by default; tests install fakes.
#pragma once

#include <cstdint>
#include <vector>

namespace Quarn {

// A display's identifier (an SDL display index here).
using DisplayID = uint32_t;

// One mode as the platform describes it.
struct PlatformMode {
  int width = 0;
  int height = 0;
  int refreshRate = 0;
  int bitsPerPixel = 0;
};

struct DisplayQueries {
  // The active displays, at most maxCount; false on an error.
  bool (*activeDisplays)(std::vector<DisplayID>* out, unsigned maxCount) = nullptr;
  // The display's current mode; false when it has none.
  bool (*currentMode)(DisplayID display, PlatformMode* out) = nullptr;
  // Every mode the display offers, in the platform's order.
  std::vector<PlatformMode> (*availableModes)(DisplayID display) = nullptr;
};

// Installs the queries; null restores SDL's.
void setDisplayQueries(const DisplayQueries* queries);
const DisplayQueries& displayQueries();

// Bits per pixel of an SDL pixel format as a display depth: the bytes a
// pixel takes, so a 24-bit colour depth in 32-bit pixels counts as 32.
int sdlFormatDepth(uint32_t sdlFormat);

}  // namespace Quarn
