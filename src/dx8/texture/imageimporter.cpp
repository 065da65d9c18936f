// The image importer over stb_image.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#define STB_IMAGE_IMPLEMENTATION
#define STBI_FAILURE_USERMSG
#include <stb_image.h>
#pragma GCC diagnostic pop

#include "dx8/texture/imageimporter.h"

#include <cstring>

namespace Quarn {
namespace {

// The bit depth the header of a BMP or TGA file names, 0 when the data is
// neither.
int headerDepth(const uint8_t* data, size_t size, bool tga) {
  // Bytes 28 and 29 hold the BMP bit count, low byte first, so 24 and 0 give 24. The test for 30
  // bytes keeps both reads inside the data.
  if (size >= 30 && data[0] == 'B' && data[1] == 'M') return data[28] | data[29] << 8;
  // TGA data has no leading signature to test, so the caller's file name decides. Byte 16 is the
  // pixel depth within the 18-byte header.
  if (tga && size >= 18) return data[16];
  return 0;
}

// Only the all-lower and all-upper spellings match; with ".Tga" the depth falls back to the
// channel count.
bool endsWithTga(const char* hint) {
  if (!hint) return false;
  const size_t n = std::strlen(hint);
  return n >= 4 && (std::strcmp(hint + n - 4, ".tga") == 0 || std::strcmp(hint + n - 4, ".TGA") == 0);
}

}  // namespace

bool ImageImporter::open(const uint8_t* data, size_t size, const char* hint) {
  // The old picture goes first, so a failed open leaves zero dimensions and draw then writes
  // nothing.
  mRGBA.clear();
  mWidth = mHeight = mDepth = 0;
  // stb_image takes the length as an int, and 0x7FFFFFFF is the largest one.
  if (!data || size == 0 || size > 0x7FFFFFFFu) {
    mError = "no image data";
    return false;
  }
  const int length = static_cast<int>(size);
  int w = 0, h = 0, channels = 0;
  // This reads the dimensions without decoding the pixels, so an oversized picture is refused
  // before memory is spent on it.
  if (!stbi_info_from_memory(data, length, &w, &h, &channels)) {
    mError = stbi_failure_reason() ? stbi_failure_reason() : "unknown image format";
    return false;
  }
  if (w <= 0 || h <= 0 || w > kMaxDimension || h > kMaxDimension) {
    mError = "image too large";
    return false;
  }
  // The 4 forces RGBA output, while channels still reports the file's own count, which the depth
  // fallback needs.
  stbi_uc* pixels = stbi_load_from_memory(data, length, &w, &h, &channels, 4);
  if (!pixels) {
    mError = stbi_failure_reason() ? stbi_failure_reason() : "image cannot be decoded";
    return false;
  }
  if (w <= 0 || h <= 0 || w > kMaxDimension || h > kMaxDimension) {
    stbi_image_free(pixels);
    mError = "image too large";
    return false;
  }
  mRGBA.assign(pixels, pixels + static_cast<size_t>(w) * h * 4);
  stbi_image_free(pixels);
  mWidth = w;
  mHeight = h;
  mDepth = headerDepth(data, size, endsWithTga(hint));
  // A file with three channels gives 24 here, although mRGBA holds four bytes per pixel.
  if (mDepth == 0) mDepth = channels * 8;
  return true;
}

void ImageImporter::draw(uint8_t* destination, size_t rowBytes, int bytesPerPixel) const {
  for (int y = 0; y < mHeight; ++y) {
    const uint8_t* from = &mRGBA[static_cast<size_t>(y) * mWidth * 4];
    uint8_t* row = destination + static_cast<size_t>(y) * rowBytes;
    for (int x = 0; x < mWidth; ++x, from += 4) {
      const uint32_t r = from[0], g = from[1], b = from[2], a = from[3];
      if (bytesPerPixel == 2) {
        // Red 255, green 128, blue 0 and alpha 255 give 0x8000 | 0x7C00 | 0x0200 = 0xFE00. Alpha
        // shrinks to one bit, set from 128 upward.
        const uint16_t word = static_cast<uint16_t>((a >= 128 ? 0x8000 : 0) | (r >> 3) << 10 |
                                                    (g >> 3) << 5 | (b >> 3));
        std::memcpy(row + x * 2, &word, 2);
      } else {
        const uint32_t word = a << 24 | r << 16 | g << 8 | b;
        std::memcpy(row + x * 4, &word, 4);
      }
    }
  }
}

}  // namespace Quarn
