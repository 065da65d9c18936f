// The image importer's refusal of TGA files whose pixels end early, plain and
// run-length coded, where the decoder would fill the rest with black, and of
// JPEG Huffman tables that name more codes than a table holds.
#include <gtest/gtest.h>
#include <stb_image_write.h>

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
    b.push_back(0x87);  // a run of 8 pixels of the colour that follows
    b.insert(b.end(), {0x10, 0x20, 0x30});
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

// A 16 x 8 JPEG as the encoder writes it.
std::vector<uint8_t> jpeg() {
  std::vector<uint8_t> pixels(16 * 8 * 3);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 7);
  std::vector<uint8_t> out;
  stbi_write_jpg_to_func(
      [](void* context, void* bytes, int size) {
        auto* o = static_cast<std::vector<uint8_t>*>(context);
        o->insert(o->end(), static_cast<uint8_t*>(bytes), static_cast<uint8_t*>(bytes) + size);
      },
      &out, 16, 8, 3, pixels.data(), 90);
  return out;
}

TEST(ImageImporter, JpegHuffmanTableWithTooManyCodesIsRefused) {
  const std::vector<uint8_t> good = jpeg();
  // The first table's sixteen code counts follow its marker, length and kind.
  size_t table = 0;
  for (size_t i = 0; i + 1 < good.size(); ++i) {
    if (good[i] == 0xFF && good[i + 1] == 0xC4) {
      table = i;
      break;
    }
  }
  ASSERT_NE(table, 0u);
  std::vector<uint8_t> tooMany = good;
  for (size_t i = 0; i < 16; ++i) tooMany[table + 5 + i] = 17;  // 272 codes
  // Found by fuzzing: a start marker, fill bytes, then a table whose
  // code counts add up to far more than 256.
  const std::vector<uint8_t> fuzzed = {0xff, 0xd8, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
                                       0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
                                       0xff, 0xff, 0xff, 0xff, 0xc4, 0xff, 0xff, 0x00, 0x00, 0x00,
                                       0x22, 0x00, 0x00, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
                                       0x83, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool opens = false;
  };
  const Case cases[] = {
      {.what = "as written", .bytes = good, .opens = true},
      {.what = "272 codes", .bytes = tooMany},
      {.what = "fuzzed", .bytes = fuzzed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Quarn::ImageImporter importer;
    EXPECT_EQ(importer.open(c.bytes.data(), c.bytes.size(), "picture.jpg"), c.opens);
    if (c.opens) {
      EXPECT_EQ(importer.width(), 16);
      EXPECT_EQ(importer.height(), 8);
    } else {
      EXPECT_EQ(importer.error(), "bad Huffman table");
    }
  }
}

}  // namespace
