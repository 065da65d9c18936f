// DDS files from ARGB images, compressed with stb_dxt.
#include <cstring>

#define STB_DXT_IMPLEMENTATION
#include <stb_dxt.h>

#include "lib/ddswriter.h"

#include <algorithm>

#include "dx8/image/ddsformat.h"
#include "dx8/image/imageimporter.h"

namespace Tools {
namespace {

namespace dds = Quarn::dds;

// Builds a DDS file in memory: the image and its optional smaller levels, a header that describes
// them, then the data of each level, block by block or as plain pixels. DdsBytes drives this
// through halveImage and appendLevel, and EncodeDxtBlock does the compression. Pixels are held as
// 32-bit words with alpha in the top byte and blue in the lowest. ReadArgbImage supplies such
// images from files.
void putLE32(Bytes* out, uint32_t value) {
  // Low byte first whatever the host's order: 0x11223344 becomes 44 33 22 11.
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The next level: 2 x 2 boxes averaged (edges repeat).
ArgbImage halveImage(const ArgbImage& in) {
  ArgbImage out;
  out.width = dds::halve(in.width);
  out.height = dds::halve(in.height);
  // Widened before the multiplication, so large sizes do not overflow 32 bits.
  out.pixels.resize(static_cast<size_t>(out.width) * out.height);
  for (uint32_t y = 0; y < out.height; ++y) {
    for (uint32_t x = 0; x < out.width; ++x) {
      uint32_t sum[4] = {0, 0, 0, 0};
      for (uint32_t dy = 0; dy < 2; ++dy) {
        for (uint32_t dx = 0; dx < 2; ++dx) {
          // In an image one pixel wide, dx of 1 clamps back to column 0, so that column counts
          // twice and the divisor stays 4.
          const uint32_t sx = std::min(x * 2 + dx, in.width - 1);
          const uint32_t sy = std::min(y * 2 + dy, in.height - 1);
          const uint32_t p = in.pixels[static_cast<size_t>(sy) * in.width + sx];
          for (int c = 0; c < 4; ++c) sum[c] += (p >> (8 * c)) & 0xFF;
        }
      }
      uint32_t p = 0;
      // Adding 2 rounds to nearest: a sum of 6 gives 2. The largest sum, 1020, gives 255, so no
      // channel spills into the next.
      for (int c = 0; c < 4; ++c) p |= ((sum[c] + 2) / 4) << (8 * c);
      out.pixels[static_cast<size_t>(y) * out.width + x] = p;
    }
  }
  return out;
}

void appendLevel(const ArgbImage& level, DdsFormat format, Bytes* out) {
  // Plain pixels need no blocks, and EncodeDxtBlock writes nothing for this format, so they are
  // handled first.
  if (format == DdsFormat::kARGB) {
    for (uint32_t p : level.pixels) putLE32(out, p);
    return;
  }
  const size_t blockBytes =
      format == DdsFormat::kDXT1 ? dds::kBlockBytesDXT1 : dds::kBlockBytesDXT35;
  // Rounded up so that a partial block is kept: a height of 5 gives (5 + 3) / 4 = 2 rows of
  // blocks.
  for (uint32_t by = 0; by < (level.height + 3) / 4; ++by) {
    for (uint32_t bx = 0; bx < (level.width + 3) / 4; ++bx) {
      uint32_t block[16];
      for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x) {
          // Blocks that hang over the edge repeat the last column or row, so the padding brings in
          // no foreign colour.
          const uint32_t sx = std::min(bx * 4 + x, level.width - 1);
          const uint32_t sy = std::min(by * 4 + y, level.height - 1);
          block[y * 4 + x] = level.pixels[static_cast<size_t>(sy) * level.width + sx];
        }
      // Sized for the larger formats; DXT1 fills and copies only the first 8 bytes.
      uint8_t bytes[16];
      EncodeDxtBlock(block, format, bytes);
      out->insert(out->end(), bytes, bytes + blockBytes);
    }
  }
}

}  // namespace

// Names match exactly, in lower case; an unknown one leaves *format unchanged.
bool ParseDdsFormat(const std::string& name, DdsFormat* format) {
  if (name == "dxt1")
    *format = DdsFormat::kDXT1;
  else if (name == "dxt3")
    *format = DdsFormat::kDXT3;
  else if (name == "dxt5")
    *format = DdsFormat::kDXT5;
  else if (name == "argb")
    *format = DdsFormat::kARGB;
  else
    return false;
  return true;
}

void EncodeDxtBlock(const uint32_t pixels[16], DdsFormat format, uint8_t* out) {
  unsigned char rgba[64];
  for (int i = 0; i < 16; ++i) {
    // stb_dxt reads bytes in the order red, green, blue, alpha, so 0x80FF4020 becomes FF 40 20 80.
    rgba[i * 4 + 0] = static_cast<unsigned char>(pixels[i] >> 16);
    rgba[i * 4 + 1] = static_cast<unsigned char>(pixels[i] >> 8);
    rgba[i * 4 + 2] = static_cast<unsigned char>(pixels[i]);
    rgba[i * 4 + 3] = static_cast<unsigned char>(pixels[i] >> 24);
  }
  switch (format) {
    case DdsFormat::kDXT1:
      // The 0 asks for a colour block alone, so the image's alpha is lost in this format.
      stb_compress_dxt_block(out, rgba, 0, STB_DXT_HIGHQUAL);
      break;
    // Each alpha keeps its top four bits: 0x30 followed by 0xC8 packs to 0xC3.
    case DdsFormat::kDXT3:
      // Explicit alpha: four bits a pixel, low nibble first.
      for (int i = 0; i < 8; ++i)
        out[i] = static_cast<uint8_t>((rgba[(2 * i) * 4 + 3] >> 4) |
                                      (rgba[(2 * i + 1) * 4 + 3] >> 4) << 4);
      // The colour block follows the 8 alpha bytes.
      stb_compress_dxt_block(out + 8, rgba, 0, STB_DXT_HIGHQUAL);
      break;
    // With alpha asked for, stb_dxt writes all 16 bytes itself, the alpha block first.
    case DdsFormat::kDXT5:
      stb_compress_dxt_block(out, rgba, 1, STB_DXT_HIGHQUAL);
      break;
    case DdsFormat::kARGB:
      break;
  }
}

Bytes DdsBytes(const ArgbImage& image, DdsFormat format, bool mips, bool cube) {
  std::vector<ArgbImage> levels{image};
  // Each level is made from the one before it. The loop goes on while either side is above 1, so a
  // long thin image still gets its levels down to 1 x 1, up to the level limit.
  while (mips && static_cast<int>(levels.size()) < dds::kMaxLevels &&
         (levels.back().width > 1 || levels.back().height > 1))
    levels.push_back(halveImage(levels.back()));

  const bool compressed = format != DdsFormat::kARGB;
  uint32_t words[dds::kHeaderWords] = {};
  words[dds::kSize] = dds::kHeaderSize;
  words[dds::kFlags] = dds::DDSD_CAPS | dds::DDSD_HEIGHT | dds::DDSD_WIDTH | dds::DDSD_PIXELFORMAT |
                       (compressed ? dds::DDSD_LINEARSIZE : dds::DDSD_PITCH) |
                       (mips ? dds::DDSD_MIPMAPCOUNT : 0);
  words[dds::kHeight] = image.height;
  words[dds::kWidth] = image.width;
  const int blockBytes = format == DdsFormat::kDXT1 ? dds::kBlockBytesDXT1 : dds::kBlockBytesDXT35;
  // This describes the top level only: its total bytes when compressed, otherwise the bytes in one
  // row, such as 40 for a width of 10.
  words[dds::kPitchOrLinearSize] =
      compressed
          ? static_cast<uint32_t>(dds::blockLevelBytes(image.width, image.height, blockBytes))
          : image.width * 4;
  // The count is 0 without mips, in step with the flag left out above.
  words[dds::kMipMapCount] = mips ? static_cast<uint32_t>(levels.size()) : 0;
  words[dds::kPfSize] = dds::kPixelFormatSize;
  if (compressed) {
    words[dds::kPfFlags] = dds::DDPF_FOURCC;
    words[dds::kPfFourCC] = format == DdsFormat::kDXT1   ? dds::kFourCCDXT1
                            : format == DdsFormat::kDXT3 ? dds::kFourCCDXT3
                                                         : dds::kFourCCDXT5;
  } else {
    words[dds::kPfFlags] = dds::DDPF_RGB | dds::DDPF_ALPHAPIXELS;
    words[dds::kPfRGBBitCount] = 32;
    words[dds::kPfRMask] = 0x00FF0000u;
    words[dds::kPfGMask] = 0x0000FF00u;
    words[dds::kPfBMask] = 0x000000FFu;
    words[dds::kPfAMask] = 0xFF000000u;
  }
  words[dds::kCaps] = dds::DDSCAPS_TEXTURE |
                      (mips ? dds::DDSCAPS_COMPLEX | dds::DDSCAPS_MIPMAP : 0) |
                      (cube ? dds::DDSCAPS_COMPLEX : 0);
  words[dds::kCaps2] = cube ? dds::DDSCAPS2_CUBEMAP | dds::DDSCAPS2_CUBEMAP_ALLFACES : 0;

  // The four magic bytes come before the header and are not part of the size it states.
  Bytes out(dds::kMagic, dds::kMagic + 4);
  for (uint32_t word : words) putLE32(&out, word);
  const int faces = cube ? dds::kCubeFaces : 1;
  // Every cube face gets the same image, and a face's whole chain of levels is written before the
  // next face starts, as the DDS layout requires.
  for (int face = 0; face < faces; ++face)
    for (const ArgbImage& level : levels) appendLevel(level, format, &out);
  return out;
}

bool ReadArgbImage(const std::string& path, ArgbImage* image, std::string* error) {
  Bytes bytes;
  if (!ReadFileBytes(path, &bytes, error)) return false;
  Quarn::ImageImporter importer;
  // The importer's own message is passed on with the path, and *image is still untouched at this
  // point.
  if (!importer.open(bytes.data(), bytes.size(), path.c_str())) {
    *error = path + ": " + importer.error();
    return false;
  }
  image->width = static_cast<uint32_t>(importer.width());
  image->height = static_cast<uint32_t>(importer.height());
  image->pixels.assign(static_cast<size_t>(image->width) * image->height, 0);
  // The row length is exactly width * 4, matching the pixel array, which has no padding between
  // rows.
  importer.draw(reinterpret_cast<uint8_t*>(image->pixels.data()), image->width * 4, 4);
  return true;
}

}  // namespace Tools
