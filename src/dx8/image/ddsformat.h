// The DDS file layout: the magic, the 124-byte header of 31 little-endian
// words, the flags the readers use, and the limits a file must keep to.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Quarn::dds {

constexpr char kMagic[4] = {'D', 'D', 'S', ' '};
constexpr uint32_t kHeaderSize = 124;  // the header's own size field
constexpr size_t kDataOffset = 128;    // magic and header
constexpr int kHeaderWords = 31;

// Word indexes in the header.
enum Word : int {
  kSize = 0,
  kFlags = 1,
  kHeight = 2,
  kWidth = 3,
  kPitchOrLinearSize = 4,
  kDepth = 5,
  kMipMapCount = 6,
  // 7..17 reserved
  kPfSize = 18,
  kPfFlags = 19,
  kPfFourCC = 20,
  kPfRGBBitCount = 21,
  kPfRMask = 22,
  kPfGMask = 23,
  kPfBMask = 24,
  kPfAMask = 25,
  kCaps = 26,
  kCaps2 = 27,
  kCaps3 = 28,
  kCaps4 = 29,
  // 30 reserved
};

constexpr uint32_t DDSD_CAPS = 0x1;
constexpr uint32_t DDSD_HEIGHT = 0x2;
constexpr uint32_t DDSD_WIDTH = 0x4;
constexpr uint32_t DDSD_PITCH = 0x8;
constexpr uint32_t DDSD_PIXELFORMAT = 0x1000;
constexpr uint32_t DDSD_MIPMAPCOUNT = 0x20000;
constexpr uint32_t DDSD_LINEARSIZE = 0x80000;
constexpr uint32_t DDPF_FOURCC = 0x4;
constexpr uint32_t DDPF_RGB = 0x40;
constexpr uint32_t DDPF_ALPHAPIXELS = 0x1;
constexpr uint32_t DDSCAPS_COMPLEX = 0x8;
constexpr uint32_t DDSCAPS_TEXTURE = 0x1000;
constexpr uint32_t DDSCAPS_MIPMAP = 0x400000;
constexpr uint32_t DDSCAPS2_CUBEMAP = 0x200;
constexpr uint32_t DDSCAPS2_CUBEMAP_ALLFACES = 0xFC00;
constexpr uint32_t kPixelFormatSize = 32;

constexpr uint32_t fourCC(char a, char b, char c, char d) {
  return static_cast<uint32_t>(static_cast<uint8_t>(a)) |
         static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24;
}
constexpr uint32_t kFourCCDXT1 = fourCC('D', 'X', 'T', '1');
constexpr uint32_t kFourCCDXT3 = fourCC('D', 'X', 'T', '3');
constexpr uint32_t kFourCCDXT5 = fourCC('D', 'X', 'T', '5');
// A FourCC holding the number of the 32-bit ARGB format.
constexpr uint32_t kFourCCA8R8G8B8 = 21;

constexpr int kBlockBytesDXT1 = 8;
constexpr int kBlockBytesDXT35 = 16;

// What a file may ask for.
constexpr uint32_t kMaxDimension = 8192;
constexpr int kMaxLevels = 15;
constexpr int kCubeFaces = 6;

inline uint32_t readLE32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Whether the data starts with the magic and a header size of 124 (and is
// long enough for the test).
inline bool looksLikeDDS(const uint8_t* data, size_t size) {
  return size >= 21 && data[0] == 'D' && data[1] == 'D' && data[2] == 'S' && data[3] == ' ' &&
         readLE32(data + 4) == kHeaderSize;
}

// Bytes of one compressed level of w x h pixels.
inline uint64_t blockLevelBytes(uint32_t w, uint32_t h, int blockBytes) {
  return ((static_cast<uint64_t>(w) + 3) / 4) * ((static_cast<uint64_t>(h) + 3) / 4) *
         static_cast<uint64_t>(blockBytes);
}

inline uint32_t halve(uint32_t n) {
  return n > 1 ? n / 2 : 1;
}

}  // namespace Quarn::dds
