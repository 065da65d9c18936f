// DXT1 colour blocks to 32-bit pixels.
#include "dx8/texture/dxt.h"

#include <cstring>

namespace Quarn {
namespace {

// Decodes DXT1 texture data, 4x4 pixels from each 8-byte block. decodeDXT1Level walks the blocks
// left to right and top to bottom, reads each with readColBlock, has GetColorBlockColors build its
// four colours, and lets DecodeColorBlock write whole blocks; blocks that cross the right or
// bottom edge are written pixel by pixel in the loop itself.
Color8888 expand565(uint16_t c) {
  Color8888 out;
  // The low bits stay 0, so the largest value, 31, becomes 248 and not 255.
  out.r = static_cast<uint8_t>(((c >> 11) & 0x1F) << 3);
  out.g = static_cast<uint8_t>(((c >> 5) & 0x3F) << 2);
  out.b = static_cast<uint8_t>((c & 0x1F) << 3);
  out.a = 255;
  return out;
}

}  // namespace

DXTColBlock readColBlock(const uint8_t* bytes) {
  DXTColBlock block;
  // Low byte first on any host: bytes 00 F8 give 0xF800, pure red.
  block.col0 = static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
  block.col1 = static_cast<uint16_t>(bytes[2] | bytes[3] << 8);
  std::memcpy(block.row, bytes + 4, 4);
  return block;
}

void GetColorBlockColors(const DXTColBlock* block, Color8888* c0, Color8888* c1, Color8888* c2,
                         Color8888* c3, unsigned short&) {
  *c0 = expand565(block->col0);
  *c1 = expand565(block->col1);
  // The order of the raw 565 values selects the mode. Reds of 248 and 0 give 165 and 82 here;
  // equal values take the other branch.
  if (block->col0 > block->col1) {
    c2->r = static_cast<uint8_t>((2 * c0->r + c1->r) / 3);
    c2->g = static_cast<uint8_t>((2 * c0->g + c1->g) / 3);
    c2->b = static_cast<uint8_t>((2 * c0->b + c1->b) / 3);
    c2->a = 255;
    c3->r = static_cast<uint8_t>((c0->r + 2 * c1->r) / 3);
    c3->g = static_cast<uint8_t>((c0->g + 2 * c1->g) / 3);
    c3->b = static_cast<uint8_t>((c0->b + 2 * c1->b) / 3);
    c3->a = 255;
  } else {
    c2->r = static_cast<uint8_t>((c0->r + c1->r) / 2);
    c2->g = static_cast<uint8_t>((c0->g + c1->g) / 2);
    c2->b = static_cast<uint8_t>((c0->b + c1->b) / 2);
    c2->a = 255;
    c3->r = 255;
    c3->g = 255;
    c3->b = 0;
    // In this mode index 3 means a transparent pixel.
    c3->a = 0;
  }
}

void DecodeColorBlock(uint32_t* destination, const DXTColBlock* block, int rowBytes,
                      const uint32_t* c0, const uint32_t* c1, const uint32_t* c2,
                      const uint32_t* c3) {
  const uint32_t* colours[4] = {c0, c1, c2, c3};
  auto* row = reinterpret_cast<uint8_t*>(destination);
  for (int y = 0; y < 4; ++y) {
    auto* pixel = reinterpret_cast<uint32_t*>(row);
    const uint8_t bits = block->row[y];
    // The lowest two bits belong to the leftmost pixel: 0xE4 selects colours 0, 1, 2, 3.
    for (int x = 0; x < 4; ++x) pixel[x] = *colours[(bits >> (2 * x)) & 3];
    row += rowBytes;
  }
}

void decodeDXT1Level(const uint8_t* blocks, uint32_t width, uint32_t height, uint8_t* destination,
                     size_t rowBytes) {
  // Rounded up, so a width of 5 takes 2 columns; blocks must hold columns * rows * 8 bytes.
  const uint32_t columns = (width + 3) / 4;
  const uint32_t rows = (height + 3) / 4;
  unsigned short scratch = 0;
  for (uint32_t by = 0; by < rows; ++by) {
    for (uint32_t bx = 0; bx < columns; ++bx, blocks += 8) {
      const DXTColBlock block = readColBlock(blocks);
      Color8888 c[4];
      GetColorBlockColors(&block, &c[0], &c[1], &c[2], &c[3], scratch);
      const uint32_t words[4] = {c[0].word(), c[1].word(), c[2].word(), c[3].word()};
      const uint32_t x0 = bx * 4, y0 = by * 4;
      if (x0 + 4 <= width && y0 + 4 <= height) {
        DecodeColorBlock(reinterpret_cast<uint32_t*>(destination + y0 * rowBytes + x0 * 4u),
                         &block, static_cast<int>(rowBytes), &words[0], &words[1], &words[2],
                         &words[3]);
        continue;
      }
      // An edge block: only the pixels inside the level.
      for (uint32_t y = 0; y < 4 && y0 + y < height; ++y) {
        auto* pixel = reinterpret_cast<uint32_t*>(destination + (y0 + y) * rowBytes);
        for (uint32_t x = 0; x < 4 && x0 + x < width; ++x)
          pixel[x0 + x] = words[(block.row[y] >> (2 * x)) & 3];
      }
    }
  }
}

}  // namespace Quarn
