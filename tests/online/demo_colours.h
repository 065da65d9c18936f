// The demo data draws every interface image in one solid colour: the colour
// of an image, and the frame's pixels compared with such colours, for the
// frames drawn over the demo data.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "testsupport/glharness.h"

namespace onlinetest {

using Rgba = std::array<int, 4>;

// The solid colour the demo data gives the image (its interface list).
inline Rgba DemoColour(const std::string& image) {
  std::ifstream list(TESSARCH_DEMO_INTERFACE);
  std::string name, argb;
  int w = 0, h = 0;
  for (std::string line; std::getline(list, line);) {
    std::istringstream row(line);
    if (row >> name >> w >> h >> argb && name == image) {
      const unsigned long v = std::stoul(argb, nullptr, 16);
      return {int(v >> 16 & 0xFF), int(v >> 8 & 0xFF), int(v & 0xFF), int(v >> 24)};
    }
  }
  ADD_FAILURE() << image << " is not in the demo's interface list";
  return {-1, -1, -1, -1};
}

inline bool Near(const Rgba& a, const Rgba& b, int tolerance = 12) {
  for (int i = 0; i < 4; ++i)
    if (std::abs(a[i] - b[i]) > tolerance) return false;
  return true;
}

// The pixel (x, y) from the top left of a frame `size` pixels high.
inline Rgba FramePixel(int x, int y, int size) {
  const std::array<uint8_t, 4> p = testsupport::readPixel(x, size - 1 - y);
  return {p[0], p[1], p[2], p[3]};
}

// Pixels of the rectangle within the tolerance of the colour.
inline int CountNear(int x0, int y0, int x1, int y1, const Rgba& colour, int tolerance, int size) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += Near(FramePixel(x, y, size), colour, tolerance);
  return n;
}

}  // namespace onlinetest
