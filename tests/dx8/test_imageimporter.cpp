// The image importer's refusal of TGA files whose pixels end early, plain and
// run-length coded, where the decoder would fill the rest with black.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dx8/image/imageimporter.h"

namespace {

// A 24-bit TGA of 4 x 2 pixels; run-length coded as one run of 8 pixels.
std::vector<uint8_t> tga(bool runLength) {
  std::vector<uint8_t> b(18, 0);
  b[2] = runLength ? 10 : 2;
  b[12] = 4;
  b[14] = 2;
  b[16] = 24;
  if (runLength) {
    b.insert(b.end(), {0x87, 0x10, 0x20, 0x30});
  } else {
    for (int i = 0; i < 8; ++i) b.insert(b.end(), {0x10, 0x20, static_cast<uint8_t>(i)});
  }
  return b;
}

TEST(ImageImporter, TgaWithPixelsCutShortIsRefused) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool opens = false;
  };
  const auto plain = tga(false);
  const auto coded = tga(true);
  const Case cases[] = {
      {.what = "whole", .bytes = plain, .opens = true},
      {.what = "one byte short", .bytes = {plain.begin(), plain.end() - 1}},
      {.what = "half the pixels", .bytes = {plain.begin(), plain.begin() + 18 + 12}},
      {.what = "header only", .bytes = {plain.begin(), plain.begin() + 18}},
      {.what = "run-length, whole", .bytes = coded, .opens = true},
      {.what = "run-length, run cut", .bytes = {coded.begin(), coded.end() - 1}},
      {.what = "run-length, no packet", .bytes = {coded.begin(), coded.begin() + 18}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Quarn::ImageImporter importer;
    EXPECT_EQ(importer.open(c.bytes.data(), c.bytes.size(), "picture.tga"), c.opens);
    if (c.opens) {
      EXPECT_EQ(importer.width(), 4);
      EXPECT_EQ(importer.height(), 2);
    } else {
      EXPECT_EQ(importer.error(), "pixel data cut short");
    }
  }
}

}  // namespace
