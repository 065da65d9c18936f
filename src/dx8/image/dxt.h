// Decoding of DXT1 (S3TC) colour blocks into 32-bit ARGB pixels.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Quarn {

// A colour block as read from the file: two RGB 5-6-5 colours (native
// order) and four rows of 2-bit indices, row 0 first; the pixel at column x
// uses bits 2x and 2x + 1.
struct DXTColBlock {
  uint16_t col0 = 0;
  uint16_t col1 = 0;
  uint8_t row[4] = {0, 0, 0, 0};
};

// A decoded colour: the bytes of a native word 0xAARRGGBB.
struct Color8888 {
  uint8_t b = 0, g = 0, r = 0, a = 0;
  uint32_t word() const {
    return static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(r) << 16 |
           static_cast<uint32_t>(g) << 8 | b;
  }
};

// Reads a block from its eight file bytes (little-endian colours).
DXTColBlock readColBlock(const uint8_t* bytes);

// The four colours of a block: colour 0 and 1 expanded by shifting (low
// bits 0); with col0 > col1 two thirds between them, else the half and a
// transparent 0x00FFFF00. scratch is not used.
void GetColorBlockColors(const DXTColBlock* block, Color8888* c0, Color8888* c1, Color8888* c2,
                         Color8888* c3, unsigned short& scratch);

// Writes the 4 x 4 pixels of the block at destination, rows rowBytes apart.
void DecodeColorBlock(uint32_t* destination, const DXTColBlock* block, int rowBytes,
                      const uint32_t* c0, const uint32_t* c1, const uint32_t* c2,
                      const uint32_t* c3);

// Decodes a whole DXT1 level of width x height pixels from its blocks
// (ceil(w/4) * ceil(h/4) * 8 bytes, which the caller has checked) into
// destination, rows rowBytes apart; pixels of edge blocks outside the level
// are not written.
void decodeDXT1Level(const uint8_t* blocks, uint32_t width, uint32_t height, uint8_t* destination,
                     size_t rowBytes);

}  // namespace Quarn
