// The DXT1 level decoder on any blocks and level sizes, against the
// block-by-block reference functions.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "dx8/image/dxt.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint32_t width = data[0] % 33 + 1;
  const uint32_t height = data[1] % 33 + 1;
  data += 2;
  size -= 2;
  const size_t blocks = ((width + 3) / 4) * ((height + 3) / 4);
  if (size < blocks * 8) return 0;
  const size_t rowBytes = width * 4 + 4;
  // One guard row below the level.
  std::vector<uint32_t> pixels(rowBytes / 4 * (height + 1), 0xDEADBEEFu);
  Quarn::decodeDXT1Level(data, width, height, reinterpret_cast<uint8_t*>(pixels.data()), rowBytes);
  // Each block as the reference functions decode it.
  const uint8_t* block = data;
  for (uint32_t by = 0; by < (height + 3) / 4; ++by)
    for (uint32_t bx = 0; bx < (width + 3) / 4; ++bx, block += 8) {
      const Quarn::DXTColBlock parsed = Quarn::readColBlock(block);
      Quarn::Color8888 c[4];
      unsigned short scratch = 0;
      Quarn::GetColorBlockColors(&parsed, &c[0], &c[1], &c[2], &c[3], scratch);
      const uint32_t words[4] = {c[0].word(), c[1].word(), c[2].word(), c[3].word()};
      uint32_t reference[16];
      Quarn::DecodeColorBlock(reference, &parsed, 16, &words[0], &words[1], &words[2], &words[3]);
      for (uint32_t y = 0; y < 4 && by * 4 + y < height; ++y)
        for (uint32_t x = 0; x < 4 && bx * 4 + x < width; ++x)
          if (pixels[(by * 4 + y) * (rowBytes / 4) + bx * 4 + x] != reference[y * 4 + x])
            std::abort();
    }
  for (uint32_t y = 0; y <= height; ++y)
    for (uint32_t x = 0; x < rowBytes / 4; ++x) {
      const uint32_t p = pixels[y * (rowBytes / 4) + x];
      const bool inside = y < height && x < width;
      if (!inside && p != 0xDEADBEEFu) std::abort();
      // Transparent pixels are always 0x00FFFF00; opaque ones have alpha 255.
      if (inside && p >> 24 != 0xFF && p != 0x00FFFF00u) std::abort();
    }
  return 0;
}
