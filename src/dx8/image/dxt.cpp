// DXT1 colour blocks to 32-bit pixels.
#include "dx8/image/dxt.h"

#include <algorithm>
#include <cstring>

namespace Quarn {
namespace {

// The low bits stay 0, so full white 0xFFFF becomes 248, 252, 248 and not 255 in each channel.
Color8888 expand565(uint16_t c) {
  Color8888 out;
  out.r = static_cast<uint8_t>(((c >> 11) & 0x1F) << 3);
  out.g = static_cast<uint8_t>(((c >> 5) & 0x3F) << 2);
  out.b = static_cast<uint8_t>((c & 0x1F) << 3);
  out.a = 255;
  return out;
}

}  // namespace

// The colours are put together byte by byte, so the result does not depend on the machine's byte
// order. Eight bytes must be readable.
DXTColBlock readColBlock(const uint8_t* bytes) {
  DXTColBlock block;
  block.col0 = static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
  block.col1 = static_cast<uint16_t>(bytes[2] | bytes[3] << 8);
  std::memcpy(block.row, bytes + 4, 4);
  return block;
}

void GetColorBlockColors(const DXTColBlock* block, Color8888* c0, Color8888* c1, Color8888* c2,
                         Color8888* c3, unsigned short&) {
  *c0 = expand565(block->col0);
  *c1 = expand565(block->col1);
  // The raw 16-bit words are compared, not the expanded colours, and equal words take the else
  // branch. For 0xF800 (red) and 0x001F (blue), c2 gets r 165 and b 82, and c3 the reverse. With
  // the two swapped, c2 is the half, 124 and 124, and c3 is transparent. Divisions round down.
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
    c3->a = 0;
  }
}

// All 16 pixels are written, so the destination needs room for a full block even at a level's
// edge; decodeDXT1Level clips there instead.
void DecodeColorBlock(uint32_t* destination, const DXTColBlock* block, int rowBytes,
                      const uint32_t* c0, const uint32_t* c1, const uint32_t* c2,
                      const uint32_t* c3) {
  const uint32_t* colours[4] = {c0, c1, c2, c3};
  auto* row = reinterpret_cast<uint8_t*>(destination);
  for (int y = 0; y < 4; ++y) {
    auto* pixel = reinterpret_cast<uint32_t*>(row);
    const uint8_t bits = block->row[y];
    // The lowest two bits belong to the leftmost pixel: 0xE4 picks colours 0, 1, 2, 3 from left to
    // right.
    for (int x = 0; x < 4; ++x) pixel[x] = *colours[(bits >> (2 * x)) & 3];
    row += rowBytes;
  }
}

namespace {

// The four colours of a block as words, as GetColorBlockColors makes them.
inline void blockWords(uint16_t c0, uint16_t c1, uint32_t words[4]) {
  const uint32_t r0 = ((c0 >> 11) & 0x1F) << 3, g0 = ((c0 >> 5) & 0x3F) << 2, b0 = (c0 & 0x1F) << 3;
  const uint32_t r1 = ((c1 >> 11) & 0x1F) << 3, g1 = ((c1 >> 5) & 0x3F) << 2, b1 = (c1 & 0x1F) << 3;
  words[0] = 0xFF000000u | r0 << 16 | g0 << 8 | b0;
  words[1] = 0xFF000000u | r1 << 16 | g1 << 8 | b1;
  // Both modes are computed and one is chosen without a branch (random
  // blocks would mispredict it half of the time).
  const uint32_t four2 =
      0xFF000000u | ((2 * r0 + r1) / 3) << 16 | ((2 * g0 + g1) / 3) << 8 | (2 * b0 + b1) / 3;
  const uint32_t four3 =
      0xFF000000u | ((r0 + 2 * r1) / 3) << 16 | ((g0 + 2 * g1) / 3) << 8 | (b0 + 2 * b1) / 3;
  const uint32_t three2 =
      0xFF000000u | ((r0 + r1) / 2) << 16 | ((g0 + g1) / 2) << 8 | (b0 + b1) / 2;
  // All ones when c0 > c1, else 0, since 0 - 1 wraps to 0xFFFFFFFF. The mask then keeps one of the
  // two candidates whole.
  const uint32_t fourColours = 0u - static_cast<uint32_t>(c0 > c1);
  words[2] = (four2 & fourColours) | (three2 & ~fourColours);
  words[3] = (four3 & fourColours) | (0x00FFFF00u & ~fourColours);
}

}  // namespace

void decodeDXT1Level(const uint8_t* blocks, uint32_t width, uint32_t height, uint8_t* destination,
                     size_t rowBytes) {
  // Rounded up so that a partly filled block counts: a width of 5 gives 2 columns, a width of 1
  // gives 1.
  const uint32_t columns = (width + 3) / 4;
  const uint32_t rows = (height + 3) / 4;
  for (uint32_t by = 0; by < rows; ++by) {
    const uint32_t y0 = by * 4;
    // y0 stays below height because rows was rounded up just far enough, so the unsigned
    // difference is at least 1. A height of 6 gives 4 rows, then 2.
    const uint32_t rowsInside = std::min<uint32_t>(4, height - y0);
    // The blocks lie row after row without gaps, and an edge block takes its full 8 bytes even
    // when few of its pixels are used.
    for (uint32_t bx = 0; bx < columns; ++bx, blocks += 8) {
      uint32_t words[4];
      blockWords(static_cast<uint16_t>(blocks[0] | blocks[1] << 8),
                 static_cast<uint16_t>(blocks[2] | blocks[3] << 8), words);
      const uint32_t x0 = bx * 4;
      const uint32_t columnsInside = std::min<uint32_t>(4, width - x0);
      for (uint32_t y = 0; y < rowsInside; ++y) {
        // The row offset is in bytes and x0 in pixels, so the cast has to come before x0 is added.
        auto* pixel = reinterpret_cast<uint32_t*>(destination + (y0 + y) * rowBytes) + x0;
        const uint32_t bits = blocks[4 + y];
        if (columnsInside == 4) {
          pixel[0] = words[bits & 3];
          pixel[1] = words[(bits >> 2) & 3];
          pixel[2] = words[(bits >> 4) & 3];
          // No mask is needed, as bits came from a single byte and only two bits remain.
          pixel[3] = words[bits >> 6];
        } else {
          // An edge block: only the pixels inside the level.
          for (uint32_t x = 0; x < columnsInside; ++x) pixel[x] = words[(bits >> (2 * x)) & 3];
        }
      }
    }
  }
}

}  // namespace Quarn
