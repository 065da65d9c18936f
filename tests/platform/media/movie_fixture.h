// Writes AVI test movies with FFmpeg's libraries: frames of known colours.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace media_test {

using Rgb = std::array<uint8_t, 3>;

struct MovieSpec {
  int width = 200;
  int height = 100;
  int fps = 10;
  // One frame per colour: its top half in the colour, its bottom half grey.
  std::vector<Rgb> colours;
};

// MJPEG in AVI; false on any failure.
bool writeAviMovie(const std::string& path, const MovieSpec& spec);

}  // namespace media_test
