// Screen points and rectangles of the window toolkit: signed pixels, x to the
// right and y downwards; a rectangle covers [left, right) x [top, bottom).
#pragma once

#include <cstdint>

struct XPoint {
  int32_t x = 0;
  int32_t y = 0;
};

struct XRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};
