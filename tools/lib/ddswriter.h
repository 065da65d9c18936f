// The DDS writer: an image as DXT1, DXT3, DXT5 blocks or 32-bit ARGB
// pixels, with or without its mip chain, as one face or six.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lib/writers.h"

namespace Tools {

enum class DdsFormat { kDXT1, kDXT3, kDXT5, kARGB };

// Pixels as native 0xAARRGGBB words, rows top first.
struct ArgbImage {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint32_t> pixels;
};

// "dxt1", "dxt3", "dxt5" or "argb"; false for another name.
bool ParseDdsFormat(const std::string& name, DdsFormat* format);

// The whole file: magic, header, then each face's levels from the largest
// down (only level 0 without mips; each level halves, at least 1, down to
// 1 x 1 or 15 levels).
Bytes DdsBytes(const ArgbImage& image, DdsFormat format, bool mips, bool cube);

// One 4 x 4 block (pixels in rows, native ARGB words) in the format: 8
// bytes for DXT1, 16 for DXT3 and DXT5.
void EncodeDxtBlock(const uint32_t pixels[16], DdsFormat format, uint8_t* out);

// Reads an image file (JPEG, TGA, BMP, PNG …) into ARGB words.
bool ReadArgbImage(const std::string& path, ArgbImage* image, std::string* error);

}  // namespace Tools
