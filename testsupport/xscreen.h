// What a window shows on the X display, read back from the server: for GL
// tests of windows other than the harness's, whose front buffer OpenGL
// cannot read on every driver.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

struct ShownImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // rows from the top
  std::array<uint8_t, 3> at(int x, int y) const {
    const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    return {p[0], p[1], p[2]};
  }
};

// The whole window as shown; none when it is not an X window on show.
std::optional<ShownImage> shownImage(SDL_Window* window);

// Saves the shown window as a PNG under the system's temporary folder, for
// looking at; returns the path, empty when nothing could be read.
std::string saveShown(const char* name, SDL_Window* window);

}  // namespace testsupport
