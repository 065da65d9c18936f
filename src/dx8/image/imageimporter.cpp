// The image importer over stb_image.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#define STB_IMAGE_IMPLEMENTATION
#define STBI_FAILURE_USERMSG
#define STBI_ONLY_JPEG
#define STBI_ONLY_PNG
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#include <stb_image.h>
#pragma GCC diagnostic pop

#include "dx8/image/imageimporter.h"

#include <algorithm>
#include <cstring>

namespace Quarn {
namespace {

// The bit depth the header of a BMP or TGA file names, 0 when the data is
// neither.
int headerDepth(const uint8_t* data, size_t size, bool tga) {
  if (size >= 30 && data[0] == 'B' && data[1] == 'M') return data[28] | data[29] << 8;
  if (tga && size >= 18) return data[16];
  return 0;
}

bool endsWithTga(const char* hint) {
  if (!hint) return false;
  const size_t n = std::strlen(hint);
  return n >= 4 &&
         (std::strcmp(hint + n - 4, ".tga") == 0 || std::strcmp(hint + n - 4, ".TGA") == 0);
}

// False when a TGA file ends before its last pixel (stb_image would fill the
// rest with black); true for every other file.
bool tgaPixelsComplete(const uint8_t* data, size_t size) {
  if (size >= 2 && data[0] == 'B' && data[1] == 'M') return true;  // a BMP under a TGA's name
  if (size < 18) return false;
  const size_t mapEntries = data[1] ? static_cast<size_t>(data[5] | data[6] << 8) : 0;
  size_t at = 18 + data[0] + mapEntries * ((data[7] + 7u) / 8u);
  const size_t bytesPerPixel = (data[16] + 7u) / 8u;
  size_t pixels =
      static_cast<size_t>(data[12] | data[13] << 8) * static_cast<size_t>(data[14] | data[15] << 8);
  switch (data[2]) {
    case 1:
    case 2:
    case 3:
      return at <= size && pixels * bytesPerPixel <= size - at;
    case 9:
    case 10:
    case 11:
      // Run-length packets: a header byte, then one pixel repeated or raw pixels.
      while (pixels > 0) {
        if (at >= size) return false;
        const uint8_t header = data[at++];
        const size_t count = (header & 0x7Fu) + 1u;
        const size_t bytes = (header & 0x80u) ? bytesPerPixel : count * bytesPerPixel;
        if (bytes > size - at) return false;
        at += bytes;
        pixels -= std::min(count, pixels);
      }
      return true;
    default:
      return true;
  }
}

// False when a Huffman table that the JPEG decoder could read from this data
// names more than 256 codes: the decoder would write past its tables. Every
// 0xFF 0xC4 pair is taken as a table marker, as the decoder may find one
// after any 0xFF byte.
bool jpegHuffmanTablesFit(const uint8_t* data, size_t size) {
  if (size == 0 || data[0] != 0xFF) return true;  // never read as a JPEG
  auto byteAt = [&](size_t at) -> unsigned { return at < size ? data[at] : 0u; };
  for (size_t marker = 0; marker + 1 < size; ++marker) {
    if (data[marker] != 0xFF || data[marker + 1] != 0xC4) continue;
    long left = static_cast<long>(byteAt(marker + 2) << 8 | byteAt(marker + 3)) - 2;
    size_t at = marker + 4;
    while (left > 0 && at < size) {
      const unsigned kind = byteAt(at);
      if ((kind >> 4) > 1 || (kind & 15) > 3) break;  // the decoder refuses it
      unsigned codes = 0;
      for (size_t i = 1; i <= 16; ++i) codes += byteAt(at + i);
      if (codes > 256) return false;
      at += 17 + codes;
      left -= 17 + static_cast<long>(codes);
    }
  }
  return true;
}

}  // namespace

bool ImageImporter::open(const uint8_t* data, size_t size, const char* hint) {
  mRGBA.clear();
  mWidth = mHeight = mDepth = 0;
  if (!data || size == 0 || size > 0x7FFFFFFFu) {
    mError = "no image data";
    return false;
  }
  const int length = static_cast<int>(size);
  if (!jpegHuffmanTablesFit(data, size)) {
    mError = "bad Huffman table";
    return false;
  }
  int w = 0, h = 0, channels = 0;
  if (!stbi_info_from_memory(data, length, &w, &h, &channels)) {
    mError = stbi_failure_reason() ? stbi_failure_reason() : "unknown image format";
    return false;
  }
  if (w <= 0 || h <= 0 || w > kMaxDimension || h > kMaxDimension) {
    mError = "image too large";
    return false;
  }
  if (endsWithTga(hint) && !tgaPixelsComplete(data, size)) {
    mError = "pixel data cut short";
    return false;
  }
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
  if (mDepth == 0) mDepth = channels * 8;
  return true;
}

void ImageImporter::draw(uint8_t* destination, size_t rowBytes, int bytesPerPixel) const {
  draw(destination, rowBytes, bytesPerPixel, mWidth, mHeight);
}

void ImageImporter::draw(uint8_t* destination, size_t rowBytes, int bytesPerPixel, int width,
                         int height) const {
  if (width <= 0 || height <= 0 || mWidth <= 0 || mHeight <= 0) return;
  const bool natural = width == mWidth && height == mHeight;
  // Where a destination pixel's centre falls in the image: the two pixels
  // around it and the weight of the second.
  struct Tap {
    int first = 0;
    int second = 0;
    float weight = 0;
  };
  auto taps = [natural](int to, int from) {
    std::vector<Tap> out(static_cast<size_t>(to));
    for (int i = 0; i < to; ++i) {
      if (natural) {
        out[static_cast<size_t>(i)] = Tap{i, i, 0};
        continue;
      }
      const float at = std::clamp(
          (static_cast<float>(i) + 0.5f) * static_cast<float>(from) / static_cast<float>(to) - 0.5f,
          0.0f, static_cast<float>(from - 1));
      const int first = static_cast<int>(at);
      out[static_cast<size_t>(i)] =
          Tap{first, std::min(first + 1, from - 1), at - static_cast<float>(first)};
    }
    return out;
  };
  const std::vector<Tap> columns = taps(width, mWidth);
  const std::vector<Tap> rows = taps(height, mHeight);
  auto texel = [this](int x, int y) { return &mRGBA[(static_cast<size_t>(y) * mWidth + x) * 4]; };
  for (int y = 0; y < height; ++y) {
    const Tap& ty = rows[static_cast<size_t>(y)];
    uint8_t* row = destination + static_cast<size_t>(y) * rowBytes;
    for (int x = 0; x < width; ++x) {
      const Tap& tx = columns[static_cast<size_t>(x)];
      const uint8_t* a = texel(tx.first, ty.first);
      const uint8_t* b = texel(tx.second, ty.first);
      const uint8_t* c = texel(tx.first, ty.second);
      const uint8_t* d = texel(tx.second, ty.second);
      uint32_t channel[4];
      for (int k = 0; k < 4; ++k) {
        const float top = a[k] + (b[k] - a[k]) * tx.weight;
        const float bottom = c[k] + (d[k] - c[k]) * tx.weight;
        channel[k] = static_cast<uint32_t>(top + (bottom - top) * ty.weight + 0.5f);
      }
      const uint32_t r = channel[0], g = channel[1], bl = channel[2], al = channel[3];
      if (bytesPerPixel == 2) {
        const uint16_t word = static_cast<uint16_t>((al >= 128 ? 0x8000 : 0) | (r >> 3) << 10 |
                                                    (g >> 3) << 5 | (bl >> 3));
        std::memcpy(row + x * 2, &word, 2);
      } else {
        const uint32_t word = al << 24 | r << 16 | g << 8 | bl;
        std::memcpy(row + x * 4, &word, 4);
      }
    }
  }
}

}  // namespace Quarn
