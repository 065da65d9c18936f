// A hex position on the map grid.
#pragma once

#include <cstdint>

struct XPOS {
  int32_t x = 0;
  int32_t y = 0;

  constexpr XPOS() = default;
  constexpr XPOS(int32_t px, int32_t py) : x(px), y(py) {}

  friend constexpr bool operator==(const XPOS& a, const XPOS& b) = default;
  constexpr XPOS operator+(const XPOS& o) const { return XPOS(x + o.x, y + o.y); }
  constexpr XPOS operator-(const XPOS& o) const { return XPOS(x - o.x, y - o.y); }
  constexpr XPOS& operator+=(const XPOS& o) {
    x += o.x;
    y += o.y;
    return *this;
  }
};

namespace Windows {

// The position of no hex at all.
inline constexpr XPOS NO_XPOS{-1, -1};

}  // namespace Windows
