// The image importer: JPEG, PNG, TGA and BMP
// from a file image in memory, drawn top-left aligned into a caller's pixel
// buffer as native 32-bit ARGB words, or 16-bit 1-5-5-5 ARGB for images of
// 16 bits a pixel or less.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Quarn {

class ImageImporter {
 public:
  // Largest width or height accepted.
  static constexpr int kMaxDimension = 8192;

  // Reads the image's size and bit depth (the header's bit depth for BMP and
  // TGA files; 8 per channel for the others) and decodes it. hint is a file
  // name whose extension ".tga" says the data is a TGA image (TGA files have
  // no signature), or null. False with the reason in error() for data no
  // decoder takes, a TGA image whose pixels are cut short, or an image larger
  // than kMaxDimension.
  bool open(const uint8_t* data, size_t size, const char* hint);

  int width() const { return mWidth; }
  int height() const { return mHeight; }
  int depth() const { return mDepth; }
  const std::string& error() const { return mError; }

  // Draws the image into destination (rows rowBytes apart, room for the
  // whole image) as 4-byte ARGB words, or 2-byte 1-5-5-5 words when
  // bytesPerPixel is 2; the alpha is written as it is, nothing is blended.
  void draw(uint8_t* destination, size_t rowBytes, int bytesPerPixel) const;
  // The same, stretched over width x height pixels with bilinear filtering
  // (an exact copy at the image's own size). Nothing for an empty size.
  void draw(uint8_t* destination, size_t rowBytes, int bytesPerPixel, int width, int height) const;

 private:
  std::vector<uint8_t> mRGBA;
  int mWidth = 0;
  int mHeight = 0;
  int mDepth = 0;
  std::string mError;
};

}  // namespace Quarn
