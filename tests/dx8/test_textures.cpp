// Textures: DXT1 block decoding, the two DDS readers and their refusal of
// bad files, images through the importer, uploads per context and the
// "ExtraRenderStuff" switch.
#include <stb_image_write.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dx8/core/dxerror.h"
#include "dx8/d3d/direct3d.h"
#include "dx8/d3d/texture.h"
#include "dx8/d3dx/d3dx8tex.h"
#include "dx8/gl/hiddencontext.h"
#include "dx8/image/ddsformat.h"
#include "dx8/image/dxt.h"
#include "dx8_env.h"
#include "lib/ddswriter.h"
#include "lib/texturewriter.h"
#include "platform/settings/prefs.h"

namespace {

using Quarn::ID3DXStandardTextureImp;
using Quarn::ID3DXTextureImp;
namespace dds = Quarn::dds;

// A test pattern: colour changes every few pixels.
Tools::ArgbImage pattern(uint32_t width, uint32_t height) {
  // Red runs with x, green with y, and blue flips between 0x20 and 0xC0 on 8-pixel squares; alpha
  // is full. In a 16x8 image, pixel (8, 4) gets red 8 * 255 / 16 = 127, green 127 and blue 0xC0.
  Tools::ArgbImage image{width, height, {}};
  // Rows are appended top first, so pixel (x, y) ends up at index y * width + x, the order the
  // comparison with decoded pixels relies on.
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x)
      image.pixels.push_back(0xFF000000u | ((x * 255 / width) << 16) | ((y * 255 / height) << 8) |
                             (((x / 8 + y / 8) & 1) ? 0xC0 : 0x20));
  return image;
}

// Overwrites one 32-bit header field, low byte first. Word 0 starts at byte 4, after the "DDS "
// mark, so 8193 is stored as 01 20 00 00. There is no length check: the file must already hold the
// whole header.
void setWord(Tools::Bytes* file, int word, uint32_t value) {
  for (int i = 0; i < 4; ++i) (*file)[4 + 4 * word + i] = static_cast<uint8_t>(value >> (8 * i));
}

// --- DXT1 blocks

struct BlockCase {
  // One palette lookup: two 5-6-5 endpoints, the 2-bit index given to all sixteen pixels, and the
  // ARGB value that must come out.
  const char* name;
  uint16_t col0 = 0, col1 = 0;
  uint8_t index = 0;
  uint32_t expected = 0;
};

// The order of the endpoints picks the palette. With col0 above col1, index 2 is two thirds of
// col0: 2 * 248 / 3 = 165 (0xA5) of red and 248 / 3 = 82 (0x52) of blue. Otherwise index 2 is the
// half, 248 / 2 = 0x7C, and index 3 has zero alpha. Endpoints are widened by shifting alone, so 31
// becomes 0xF8 and not 0xFF.
TEST(Dxt, ColourBlockVectors) {
  // clang-format off
  const BlockCase cases[] = {
      {.name = "equal colours, index 3 transparent yellow", .col0 = 0x1234, .col1 = 0x1234,
       .index = 3, .expected = 0x00FFFF00u},
      {.name = "c0 < c1, index 3", .col0 = 0x001F, .col1 = 0xF800, .index = 3,
       .expected = 0x00FFFF00u},
      {.name = "c0 < c1, half", .col0 = 0x001F, .col1 = 0xF800, .index = 2,
       .expected = 0xFF7C007Cu},
      {.name = "red over blue, index 2", .col0 = 0xF800, .col1 = 0x001F, .index = 2,
       .expected = 0xFFA50052u},
      {.name = "red over blue, index 3", .col0 = 0xF800, .col1 = 0x001F, .index = 3,
       .expected = 0xFF5200A5u},
      {.name = "colour 0 without low bits", .col0 = 0xFFFF, .col1 = 0, .index = 0,
       .expected = 0xFFF8FCF8u},
      {.name = "colour 1", .col0 = 0xF800, .col1 = 0x07E0, .index = 1, .expected = 0xFF00FC00u},
  };
  // clang-format on
  for (const BlockCase& c : cases) {
    // A block starts with both endpoints, low byte first; the index bytes stay zero until the
    // memset below.
    uint8_t bytes[8] = {static_cast<uint8_t>(c.col0), static_cast<uint8_t>(c.col0 >> 8),
                        static_cast<uint8_t>(c.col1), static_cast<uint8_t>(c.col1 >> 8)};
    // Multiplying by 0x55 repeats the 2-bit index four times in a byte: 2 becomes 0xAA and 3
    // becomes 0xFF. One such byte covers one row of four pixels, and the block has four.
    const uint8_t row = static_cast<uint8_t>(c.index * 0x55);
    std::memset(bytes + 4, row, 4);
    // The buffer starts at zero so that a write outside the block shows. The transparent result
    // 0x00FFFF00 is not zero either, so it can be told from a pixel that was left alone.
    uint32_t pixels[6 * 4] = {};
    // A 4x4 block into a 6-pixel-wide buffer: the stride is honoured.
    Quarn::decodeDXT1Level(bytes, 4, 4, reinterpret_cast<uint8_t*>(pixels), 6 * 4);
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 4; ++x) EXPECT_EQ(pixels[y * 6 + x], c.expected) << c.name;
      // Column 4 lies just past the block. A decoder that took the rows as 16 bytes apart instead
      // of 24 would write here.
      EXPECT_EQ(pixels[y * 6 + 4], 0u) << c.name;
    }
  }
}

// The endpoints are 0xF800 and 0x001F and all indices are 0, so every pixel kept is 0xFFF80000.
TEST(Dxt, EdgeBlocksKeepOnlyPixelsInsideTheLevel) {
  // A 2x3 level from one block of colour 0: nothing beyond the level.
  const uint8_t block[8] = {0x00, 0xF8, 0x1F, 0x00, 0, 0, 0, 0};
  // The filler is neither zero nor a colour of the block, so both a stray clear and a stray
  // decoded pixel would be noticed. Rows are 16 bytes apart although the level is only 2 pixels
  // wide.
  uint32_t pixels[4 * 4];
  std::fill(std::begin(pixels), std::end(pixels), 0x12345678u);
  Quarn::decodeDXT1Level(block, 2, 3, reinterpret_cast<uint8_t*>(pixels), 4 * 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(pixels[y * 4 + x], (x < 2 && y < 3) ? 0xFFF80000u : 0x12345678u) << x << "," << y;
}

// --- DDS readers (no OpenGL needed)

class DdsReading : public ::testing::Test {
 protected:
  // The cube map switch is global. Without this reset, the test that turns it on would change what
  // later tests see, and the refusal of cube maps depends on it being 0.
  void TearDown() override { Quarn::gSupportsCubeTextures = 0; }
  ID3DXStandardTextureImp texture;
  ID3DXTextureImp::SetupData request;
};

// The chain halves from 256 down to 1, which makes nine levels, and each is kept in the file's
// compressed form.
TEST_F(DdsReading, Dxt5WithNineLevelsKeptCompressed) {
  const Tools::Bytes file =
      Tools::DdsBytes(pattern(256, 256), Tools::DdsFormat::kDXT5, true, false);
  ASSERT_EQ(texture.ReadTextureFromDDSCompressed(file.data(), file.size(), request), 1);
  ASSERT_EQ(texture.levelCount(), 9);
  // For a compressed level rowBytes holds the size of the whole level. DXT5 uses 16 bytes for each
  // 4x4 block: 256x256 is 64 * 64 * 16 = 65536. The 4x4, 2x2 and 1x1 levels still need one full
  // block each, hence three times 16.
  const uint32_t sizes[9] = {65536, 16384, 4096, 1024, 256, 64, 16, 16, 16};
  for (int level = 0; level < 9; ++level) {
    EXPECT_EQ(texture.mip(0, level).rowBytes, sizes[level]) << level;
    EXPECT_EQ(texture.mip(0, level).present, 1);
    EXPECT_EQ(texture.mip(0, level).width, 256u >> level);
  }
  EXPECT_TRUE(texture.compressed());
  EXPECT_EQ(texture.internalFormat(), static_cast<GLenum>(GL_COMPRESSED_RGBA_S3TC_DXT5_EXT));
  EXPECT_EQ(texture.description().Format, Windows::D3DFMT_DXT5);
}

// Only the compressed path takes DXT5. The decoding reader throws, and the exception's code
// carries the format's four-character code, so a caller can tell which format was met.
TEST_F(DdsReading, Dxt5CannotBeDecoded) {
  const Tools::Bytes file = Tools::DdsBytes(pattern(16, 16), Tools::DdsFormat::kDXT5, true, false);
  try {
    texture.ReadTextureFromDDS(file.data(), file.size(), request);
    FAIL() << "no exception";
  } catch (const Quarn::osExcept& e) {
    EXPECT_STREQ(e.message(), "Unknown DDS format");
    EXPECT_EQ(static_cast<uint32_t>(e.code()), dds::kFourCCDXT5);
  }
}

// Memory is laid out for the full chain 16x8, 8x4, 4x2, 2x1, 1x1, but a file without mipmaps fills
// level 0 alone; the present flag is what tells filled levels from empty ones.
TEST_F(DdsReading, Dxt1DecodesIntoAChainWithOnlyTheFileLevelsPresent) {
  const Tools::ArgbImage image = pattern(16, 8);
  const Tools::Bytes file = Tools::DdsBytes(image, Tools::DdsFormat::kDXT1, false, false);
  ASSERT_EQ(texture.ReadTextureFromDDS(file.data(), file.size(), request), 1);
  EXPECT_FALSE(texture.compressed());
  EXPECT_EQ(texture.levelCount(), 5);  // 16x8 down to 1x1
  EXPECT_EQ(texture.mip(0, 0).present, 1);
  EXPECT_EQ(texture.mip(0, 1).present, 0);
  EXPECT_EQ(texture.description().Format, Windows::D3DFMT_A8R8G8B8);
  // Every decoded pixel is near its source (DXT1 keeps 5-6-5 endpoints).
  const auto* pixels = reinterpret_cast<const uint32_t*>(texture.mip(0, 0).data);
  // Alpha is left out of the comparison. The tolerance has to be wide because a block's four
  // colours lie on one line between two endpoints, while in this image green alone climbs by about
  // 95 over the four rows of a block.
  for (uint32_t i = 0; i < 16 * 8; ++i)
    for (int c = 0; c < 3; ++c)
      EXPECT_NEAR(static_cast<int>((pixels[i] >> (8 * c)) & 0xFF),
                  static_cast<int>((image.pixels[i] >> (8 * c)) & 0xFF), 40)
          << i;
}

TEST_F(DdsReading, PitchOfTheFirstLevelOnly) {
  // 256x2 32-bit with all levels and a pitch of 1040 for level 0.
  Tools::Bytes file = Tools::DdsBytes(pattern(256, 2), Tools::DdsFormat::kARGB, true, false);
  // A tight row is 256 * 4 = 1024 bytes, so this pitch means 16 bytes of padding after each row.
  setWord(&file, dds::kPitchOrLinearSize, 1040);
  // Level 0 rows grow from 1024 to 1040 bytes.
  Tools::Bytes patched(file.begin(), file.begin() + dds::kDataOffset);
  // Each row of level 0 is copied with its 16 padding bytes, so the data agrees with the pitch
  // just written to the header.
  for (int row = 0; row < 2; ++row) {
    const auto from = file.begin() + dds::kDataOffset + row * 1024;
    patched.insert(patched.end(), from, from + 1024);
    patched.insert(patched.end(), 16, 0);
  }
  // The smaller levels follow unpadded, starting after the original level 0 of 2 * 1024 = 2048
  // bytes.
  patched.insert(patched.end(), file.begin() + dds::kDataOffset + 2048, file.end());
  ASSERT_EQ(texture.ReadTextureFromDDSCompressed(patched.data(), patched.size(), request), 1);
  EXPECT_EQ(texture.mip(0, 0).rowBytes, 1040u);
  // Level 1 is 128 pixels wide and its rows are tight, 128 * 4 = 512; the header's pitch must not
  // be carried over or halved to 520.
  EXPECT_EQ(texture.mip(0, 1).rowBytes, 512u);
  // Level 1 begins after two padded rows, 2 * 1040 = 2080. Using the tight size of 2048 would read
  // padding and pixels of level 0 as level 1.
  EXPECT_EQ(texture.mip(0, 1).data, texture.mip(0, 0).data + 2080);
  // The same file cut by one byte is refused.
  patched.pop_back();
  // A fresh object is used, since the first one already holds a loaded texture.
  ID3DXStandardTextureImp other;
  EXPECT_THROW(other.ReadTextureFromDDSCompressed(patched.data(), patched.size(), request),
               Quarn::osExcept);
}

// The same file is refused or taken depending only on the global switch, which the reader consults
// at the time of the call.
TEST_F(DdsReading, CubeMapsOnlyWhenAllowed) {
  const Tools::Bytes file = Tools::DdsBytes(pattern(8, 8), Tools::DdsFormat::kDXT1, false, true);
  try {
    texture.ReadTextureFromDDS(file.data(), file.size(), request);
    FAIL() << "no exception";
  } catch (const Quarn::osExcept& e) {
    EXPECT_STREQ(e.message(), "Cube Textures not supported.");
  }
  Quarn::gSupportsCubeTextures = 1;
  ID3DXStandardTextureImp cube;
  ASSERT_EQ(cube.ReadTextureFromDDSCompressed(file.data(), file.size(), request), 1);
  EXPECT_EQ(cube.glTarget(), static_cast<GLenum>(GL_TEXTURE_CUBE_MAP));
  // An 8x8 DXT1 face is four blocks of 8 bytes, 32 in all. With no mipmaps the faces lie directly
  // one after another, so face 5 starts at byte 160.
  EXPECT_EQ(cube.mip(5, 0).data, cube.mip(0, 0).data + 5 * 32);
}

TEST_F(DdsReading, ShrinkingDropsLevelsThatAreTooLarge) {
  const Tools::Bytes file = Tools::DdsBytes(pattern(16, 16), Tools::DdsFormat::kARGB, true, false);
  ASSERT_EQ(texture.ReadTextureFromDDSCompressed(file.data(), file.size(), request), 1);
  ASSERT_EQ(texture.levelCount(), 5);
  // Remembered before shrinking, to show afterwards that the remaining levels are renumbered where
  // they lie and their pixels are not copied.
  const uint8_t* level2 = texture.mip(0, 2).data;
  // 16 and 8 are above the limit of 4, so two of the five levels go and old level 2 becomes level
  // 0. The description keeps the picture's original size.
  texture.ScaleDownTexture(4, 4);
  EXPECT_EQ(texture.levelCount(), 3);
  EXPECT_EQ(texture.mip(0, 0).width, 4u);
  EXPECT_EQ(texture.mip(0, 0).data, level2);
  EXPECT_EQ(texture.description().Width, 16u);
}

TEST_F(DdsReading, MipLevelsMinusTwoReadsOnlyTheDescription) {
  const Tools::Bytes file = Tools::DdsBytes(pattern(32, 16), Tools::DdsFormat::kARGB, false, false);
  // With this value the reader fills in size and format and stops there, which is why it reports
  // success while rawData stays null.
  request.MipLevels = -2;
  ASSERT_EQ(texture.ReadTextureFromDDS(file.data(), file.size(), request), 1);
  EXPECT_EQ(texture.description().Width, 32u);
  EXPECT_EQ(texture.description().Height, 16u);
  EXPECT_EQ(texture.pixelType(), static_cast<GLenum>(GL_UNSIGNED_INT_8_8_8_8_REV));
  EXPECT_EQ(texture.rawData(), nullptr);
}

// A spoiled variant of a good 8x8 file. The defaults change nothing: word -1 leaves the header
// alone and cut 0 keeps every byte, so a case names only what it breaks.
struct BadFileCase {
  const char* name;
  Tools::DdsFormat format = Tools::DdsFormat::kDXT1;
  bool mips = false;
  int word = -1;  // header word to change
  uint32_t value = 0;
  int cut = 0;                   // bytes taken off the end
  bool decodingTakesIt = false;  // the decoding reader does not read the pitch
};

// The good DXT1 file is 128 bytes of header and 32 of data, so a cut of 32 leaves the header
// alone. With mipmaps its levels take 32 + 8 + 8 + 8 = 56 bytes, while a width of 64 needs 256 for
// level 0. The ARGB rows need 8 * 4 = 32 bytes, so a pitch of 16 is too small. A height of all
// ones would wrap in 32-bit size arithmetic.
TEST_F(DdsReading, BadFilesAreRefusedBeforeAnythingIsAllocated) {
  // clang-format off
  const BadFileCase cases[] = {
      {.name = "header size 120", .word = dds::kSize, .value = 120},
      {.name = "one byte short", .cut = 1},
      {.name = "header only", .cut = 32},
      {.name = "zero width", .word = dds::kWidth, .value = 0},
      {.name = "width over the cap", .word = dds::kWidth, .value = 8193},
      {.name = "huge height", .word = dds::kHeight, .value = 0xFFFFFFFFu},
      {.name = "more levels than data", .mips = true, .word = dds::kWidth, .value = 64},
      {.name = "32-bit short", .format = Tools::DdsFormat::kARGB, .cut = 4},
      {.name = "pitch below the width", .format = Tools::DdsFormat::kARGB,
       .word = dds::kPitchOrLinearSize, .value = 16, .decodingTakesIt = true},
  };
  // clang-format on
  for (const BadFileCase& c : cases) {
    Tools::Bytes file = Tools::DdsBytes(pattern(8, 8), c.format, c.mips, false);
    // The header is changed before the cut, while the file is still known to have its full length.
    if (c.word >= 0) setWord(&file, c.word, c.value);
    file.resize(file.size() - c.cut);
    for (bool compressed : {true, false}) {
      if (!compressed && c.decodingTakesIt) continue;
      // Each attempt gets its own object, so the state checked below can come only from this file.
      ID3DXStandardTextureImp t;
      try {
        if (compressed)
          t.ReadTextureFromDDSCompressed(file.data(), file.size(), request);
        else
          t.ReadTextureFromDDS(file.data(), file.size(), request);
        // Recorded without leaving the function, so the remaining cases still run.
        ADD_FAILURE() << c.name << ": taken";
      } catch (const Quarn::osExcept& e) {
        EXPECT_STREQ(e.message(), "bad file") << c.name;
      }
      EXPECT_EQ(t.rawData(), nullptr) << c.name;
      // 128 is the width a new object starts with, and no case uses it as a width. Finding it here
      // means the reader refused the file before it touched the description.
      EXPECT_EQ(t.description().Width, 128u) << c.name;
    }
  }
}

// An unknown pixel layout returns 0 instead of throwing: "not mine" is kept apart from "bad file",
// and neither reader treats this as damage.
TEST_F(DdsReading, OtherPixelFormatsAreNotTaken) {
  Tools::Bytes file = Tools::DdsBytes(pattern(8, 8), Tools::DdsFormat::kARGB, false, false);
  setWord(&file, dds::kPfRGBBitCount, 24);
  EXPECT_EQ(texture.ReadTextureFromDDSCompressed(file.data(), file.size(), request), 0);
  EXPECT_EQ(texture.ReadTextureFromDDS(file.data(), file.size(), request), 0);
}

// --- The entry point, with a device

class GlTextures : public dx8test::GlTest {
 protected:
  void SetUp() override {
    dx8test::GlTest::SetUp();
    // A skip in the base class only returns from the base SetUp, so it must be asked for here,
    // before a device is made.
    if (IsSkipped()) return;
    makeDevice(256, 256);
    // Reset both before and after each test, so that a check made under one test's preferences
    // does not decide the next one.
    ID3DXStandardTextureImp::resetSystemChecksForTesting();
  }
  void TearDown() override {
    ID3DXStandardTextureImp::resetSystemChecksForTesting();
    dx8test::GlTest::TearDown();
  }

  // Loads through the public D3DX entry point. Width and height 0 let the loader choose the size.
  // On success the caller owns one reference and must Release it; on failure the result is null,
  // after checking the error code and that no texture was handed out.
  ID3DXStandardTextureImp* load(const Tools::Bytes& file, unsigned width = 0, unsigned height = 0,
                                Windows::D3DXIMAGE_INFO* info = nullptr,
                                Windows::DWORD filter = 0) {
    Windows::IDirect3DTexture8* texture = nullptr;
    const Windows::HRESULT result = Windows::D3DXCreateTextureFromFileInMemoryEx(
        device, file.data(), static_cast<Windows::UINT>(file.size()), width, height, 0, 0,
        Windows::D3DFMT_UNKNOWN, Windows::D3DPOOL{}, filter, 0, 0, info, nullptr, &texture);
    if (result != 0) {
      EXPECT_EQ(result, Quarn::kDxFail);
      EXPECT_EQ(texture, nullptr);
      return nullptr;
    }
    // An object of another class gives null here, which the callers' null checks then report.
    return dynamic_cast<ID3DXStandardTextureImp*>(texture);
  }
};

// Makes a picture of one flat grey, 200. JPEG is lossy, so tests that read it back allow a
// difference of 3.
Tools::Bytes jpeg(int width, int height) {
  Tools::Bytes out;
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3, 200);
  stbi_write_jpg_to_func(
      [](void* context, void* data, int size) {
        // The writer may deliver the file in several pieces, so each piece is added to the end.
        auto* bytes = static_cast<Tools::Bytes*>(context);
        bytes->insert(bytes->end(), static_cast<uint8_t*>(data),
                      static_cast<uint8_t*>(data) + size);
      },
      &out, width, height, 3, rgb.data(), 90);
  return out;
}

TEST_F(GlTextures, JpegSitsInThePowerOfTwoTextureAndRescales) {
  Windows::D3DXIMAGE_INFO info;
  ID3DXStandardTextureImp* texture = load(jpeg(100, 60), 0, 0, &info);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->mip(0, 0).width, 128u);
  EXPECT_EQ(texture->mip(0, 0).height, 64u);
  EXPECT_EQ(info.Width, 100u);
  EXPECT_EQ(info.Height, 60u);
  Windows::D3DSURFACE_DESC desc;
  ASSERT_EQ(texture->GetLevelDesc(0, &desc), 0);
  EXPECT_EQ(desc.Width, 100u);
  EXPECT_EQ(desc.Height, 60u);
  // Set to a value other than zero first, so that it is visible that the failed call clears the
  // description.
  desc.Width = 7;
  EXPECT_EQ(texture->GetLevelDesc(1, &desc), Quarn::kDxFail);
  EXPECT_EQ(desc.Width, 0u);
  EXPECT_EQ(texture->GetLevelCount(), 1u);
  EXPECT_EQ(texture->scaleS(), 1.0f);
  // The picture in the top-left corner, black beyond it.
  const auto* pixels = reinterpret_cast<const uint32_t*>(texture->mip(0, 0).data);
  // Row 59, column 99 is the last pixel of the 100x60 picture. The two pixels checked next lie
  // just outside, one to the right and one below, and are zero including their alpha.
  EXPECT_NEAR(static_cast<int>(pixels[59 * 128 + 99] & 0xFF), 200, 3);
  EXPECT_EQ(pixels[59 * 128 + 100], 0u);
  EXPECT_EQ(pixels[60 * 128 + 10], 0u);
  // The surface shows the texture's own memory.
  Windows::IDirect3DSurface8* surface = nullptr;
  Windows::IDirect3DSurface8* again = nullptr;
  ASSERT_EQ(texture->GetSurfaceLevel(0, &surface), 0);
  ASSERT_EQ(texture->GetSurfaceLevel(0, &again), 0);
  // Asking twice gives the same surface object, but each call adds a reference, hence the two
  // Release calls further down.
  EXPECT_EQ(surface, again);
  Windows::D3DLOCKED_RECT locked;
  ASSERT_EQ(surface->LockRect(&locked, nullptr, 0), 0);
  EXPECT_EQ(locked.pBits, texture->mip(0, 0).data);
  EXPECT_EQ(locked.Pitch, 512);
  // Locking alone does not mark the texture as changed; the mark comes with the unlock, once the
  // writer is done.
  EXPECT_FALSE(texture->modified());
  surface->UnlockRect();
  EXPECT_TRUE(texture->modified());
  surface->Release();
  again->Release();
  texture->Release();

  // A requested size sets the stored level to 64x32, while the description goes on reporting the
  // picture's own 100x60.
  texture = load(jpeg(100, 60), 64, 32);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->mip(0, 0).width, 64u);
  EXPECT_EQ(texture->mip(0, 0).height, 32u);
  EXPECT_EQ(texture->mip(0, 0).present, 1);
  EXPECT_EQ(texture->description().Width, 100u);
  const auto* scaled = reinterpret_cast<const uint32_t*>(texture->mip(0, 0).data);
  EXPECT_NEAR(static_cast<int>(scaled[5 * 64 + 5] & 0xFF), 200, 3);
  texture->Release();
}

TEST_F(GlTextures, FilteredPictureIsStretchedOverThePowerOfTwoTexture) {
  // Left half dark, right half light, 100 x 60.
  Tools::ArgbImage image{100, 60, {}};
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 100; ++x) image.pixels.push_back(x < 50 ? 0xFF101010u : 0xFFF0F0F0u);
  const Tools::Bytes tga = Tools::TgaBytes(image);
  struct Case {
    Windows::DWORD filter;
    bool stretched;
  };
  // Without a filter the picture stays at its own size in the corner. The other values, all bits
  // set among them, stretch it to 128x64.
  for (const Case& c : {Case{.filter = Windows::D3DX_FILTER_NONE, .stretched = false},
                        Case{.filter = Windows::D3DX_FILTER_TRIANGLE, .stretched = true},
                        Case{.filter = Windows::D3DX_FILTER_POINT, .stretched = true},
                        Case{.filter = 0xFFFFFFFFu, .stretched = true}}) {
    SCOPED_TRACE(c.filter);
    Windows::D3DXIMAGE_INFO info;
    ID3DXStandardTextureImp* texture = load(tga, 0, 0, &info, c.filter);
    ASSERT_NE(texture, nullptr);
    const ID3DXStandardTextureImp::MipRecord& top = texture->mip(0, 0);
    EXPECT_EQ(top.width, 128u);
    EXPECT_EQ(top.height, 64u);
    EXPECT_EQ(info.Width, 100u);
    EXPECT_EQ(texture->description().Height, 60u);
    EXPECT_EQ(texture->scaleS(), 1.0f);
    const auto* pixels = reinterpret_cast<const uint32_t*>(top.data);
    auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * 128 + x]; };
    if (c.stretched) {
      // The halves meet at the texture's middle; the last row and column
      // hold the picture's edge.
      EXPECT_EQ(at(60, 30), 0xFF101010u);
      EXPECT_EQ(at(68, 30), 0xFFF0F0F0u);
      EXPECT_EQ(at(127, 63), 0xFFF0F0F0u);
      EXPECT_EQ(at(0, 63), 0xFF101010u);
    } else {
      // Unstretched, the picture keeps its coordinates: (49, 59) is the dark half's last pixel and
      // (99, 59) the light half's; column 100 and row 60 are empty.
      EXPECT_EQ(at(49, 59), 0xFF101010u);
      EXPECT_EQ(at(99, 59), 0xFFF0F0F0u);
      EXPECT_EQ(at(100, 10), 0u);
      EXPECT_EQ(at(10, 60), 0u);
    }
    texture->Release();
  }
}

TEST_F(GlTextures, SurfaceOfARescaledTextureShowsOnlyItsLevel) {
  // A 32 x 32 pointer loaded at half size (a texture resolution setting),
  // then made the cursor: the surface describes the 16 x 16 level it
  // points at, and the cursor reads nothing beyond it.
  Tools::ArgbImage image{32, 32, std::vector<uint32_t>(32 * 32, 0xFF40C040u)};
  ID3DXStandardTextureImp* texture = load(Tools::TgaBytes(image), 16, 16);
  ASSERT_NE(texture, nullptr);
  ASSERT_EQ(texture->mip(0, 0).width, 16u);
  Windows::D3DSURFACE_DESC desc;
  ASSERT_EQ(texture->GetLevelDesc(0, &desc), 0);
  // The texture still describes the original 32x32 picture. A reader that used this size on the
  // surface's memory would run past the 16 * 16 * 4 = 1024 bytes that are there.
  EXPECT_EQ(desc.Width, 32u);
  Windows::IDirect3DSurface8* surface = nullptr;
  ASSERT_EQ(texture->GetSurfaceLevel(0, &surface), 0);
  ASSERT_EQ(surface->GetDesc(&desc), 0);
  EXPECT_EQ(desc.Width, 16u);
  EXPECT_EQ(desc.Height, 16u);
  EXPECT_EQ(desc.Size, 16u * 16 * 4);
  // The harness counts cursors made, so the difference shows that this call created exactly one.
  const int before = dx8test::WindowHarness::get().cursors;
  EXPECT_EQ(device->SetCursorProperties(0, 0, surface), 0);
  EXPECT_EQ(dx8test::WindowHarness::get().cursors, before + 1);
  surface->Release();
  texture->Release();

  // A 16-bit picture keeps 2 bytes a pixel: too short rows for a cursor.
  Tools::Bytes tga(18, 0);
  // TGA header bytes: type 2 is uncompressed true colour, 12 and 14 hold the low bytes of width
  // and height, 16 the bits per pixel, and 0x20 in byte 17 puts the first row at the top.
  tga[2] = 2;
  tga[12] = 4;
  tga[14] = 4;
  tga[16] = 16;
  tga[17] = 0x20;
  tga.resize(18 + 4 * 4 * 2, 0xFF);
  texture = load(tga);
  ASSERT_NE(texture, nullptr);
  ASSERT_EQ(texture->GetSurfaceLevel(0, &surface), 0);
  // Drops the lines logged so far, so the search below sees only what the next call writes.
  testenv::takeLines();
  EXPECT_EQ(device->SetCursorProperties(0, 0, surface), Quarn::kDxFail);
  bool logged = false;
  for (const std::string& line : testenv::takeLines())
    logged = logged || line.find("failed getting surface data") != std::string::npos;
  EXPECT_TRUE(logged);
  // The refusal happens after the surface was asked for its data, so the count shows that no lock
  // is left behind.
  EXPECT_EQ(static_cast<Quarn::IDirect3DSurfaceImp*>(surface)->lockCount(), 0);
  surface->Release();
  texture->Release();
}

TEST_F(GlTextures, SixteenBitTgaKeepsOneFiveFiveFivePixels) {
  // An uncompressed 16-bit TGA of 2x1: red, then half-transparent blue.
  Tools::Bytes tga(18, 0);
  tga[2] = 2;
  tga[12] = 2;
  tga[14] = 1;
  tga[16] = 16;
  tga[17] = 0x20;
  // 0xFC00 is the alpha bit plus five full bits of red; 0x001F is five full bits of blue with the
  // alpha bit clear. Both are stored low byte first.
  for (uint16_t p : {uint16_t{0xFC00}, uint16_t{0x001F}}) {
    tga.push_back(static_cast<uint8_t>(p));
    tga.push_back(static_cast<uint8_t>(p >> 8));
  }
  ID3DXStandardTextureImp* texture = load(tga);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->pixelType(), static_cast<GLenum>(GL_UNSIGNED_SHORT_1_5_5_5_REV));
  // Two pixels of two bytes: the picture was not widened to 32 bits.
  EXPECT_EQ(texture->mip(0, 0).rowBytes, 4u);
  const auto* pixels = reinterpret_cast<const uint16_t*>(texture->mip(0, 0).data);
  EXPECT_EQ(pixels[0], 0xFC00);
  // The top bit is masked out, so only the colour of the second pixel is checked, not its alpha.
  EXPECT_EQ(pixels[1] & 0x7FFF, 0x001F);
  texture->Release();
}

TEST_F(GlTextures, DataNoDecoderTakesFails) {
  EXPECT_EQ(load(Tools::Bytes(20, 'x')), nullptr);
  // The mark and the header size of 124 are right, but the data ends at 20 bytes, long before the
  // header does.
  Tools::Bytes dds20 = {'D', 'D', 'S', ' ', 124, 0, 0, 0};
  dds20.resize(20);
  EXPECT_EQ(load(dds20), nullptr);
  // A TGA header that claims 60000 x 60000 pixels.
  Tools::Bytes tga(18, 0);
  tga[2] = 2;
  // Both bytes of each size are 0xEA, giving 60138 on a side. That is about 3.6 thousand million
  // pixels, more than a signed 32-bit count can hold, with only 4078 bytes behind the header.
  tga[12] = tga[13] = tga[14] = tga[15] = 0xEA;
  tga[16] = 32;
  tga.resize(4096);
  EXPECT_EQ(load(tga), nullptr);
}

TEST_F(GlTextures, UploadedOncePerContextAndDeletedInEach) {
  const Tools::Bytes file = Tools::DdsBytes(pattern(8, 8), Tools::DdsFormat::kARGB, false, false);
  ID3DXStandardTextureImp* texture = load(file);
  ASSERT_NE(texture, nullptr);
  // Read after the load and before the first upload: the texture takes its name at the upload, so
  // this is the one it must get.
  const GLuint expected = Quarn::BasicTexture::nextNameForTesting();
  const Quarn::OurContext first = Quarn::GetCurrentContext();
  Quarn::HiddenContext hidden{Quarn::GLPixelFormat{}};
  ASSERT_TRUE(hidden.ok()) << hidden.error();

  // With true the texture is uploaded if the context lacks it; with false the call only answers
  // whether it is there.
  EXPECT_TRUE(texture->CheckContext(first, true));
  EXPECT_EQ(texture->glName(), expected);
  EXPECT_TRUE(glIsTexture(texture->glName()));
  EXPECT_FALSE(texture->CheckContext(hidden.pair(), false));
  hidden.pair().use_();
  // The two contexts share no objects, so the name used in the first means nothing here until the
  // texture is uploaded again under the same name.
  EXPECT_FALSE(glIsTexture(texture->glName()));
  EXPECT_TRUE(texture->CheckContext(hidden.pair(), true));
  EXPECT_TRUE(glIsTexture(texture->glName()));
  GLint width = 0;
  // Reads whatever texture is bound, so it also relies on CheckContext leaving the new one bound.
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
  EXPECT_EQ(width, 8);
  first.use_();
  EXPECT_EQ(texture->contexts().entries().size(), 2u);
  // Kept aside because the texture object is gone after the Release. That Release comes while the
  // hidden context still exists, so the copy there can be deleted too.
  const GLuint name = texture->glName();
  texture->Release();
  EXPECT_FALSE(glIsTexture(name));
  hidden.pair().use_();
  EXPECT_FALSE(glIsTexture(name));
  first.use_();
  EXPECT_EQ(Quarn::GetCurrentContext(), first);
  // Names are never reused.
  ID3DXStandardTextureImp* next = load(file);
  ASSERT_NE(next, nullptr);
  next->CheckContext(first, true);
  EXPECT_EQ(next->glName(), name + 1);
  next->Release();
}

TEST_F(GlTextures, S3tcIsUsedUnlessExtraRenderStuffIsOff) {
  const Tools::Bytes file = Tools::DdsBytes(pattern(16, 16), Tools::DdsFormat::kDXT1, false, false);
  ID3DXStandardTextureImp* texture = load(file);
  ASSERT_NE(texture, nullptr);
  // On a system without S3TC the file is decoded instead, so compression is expected only where it
  // is supported.
  if (ID3DXStandardTextureImp::supportsS3TC()) {
    EXPECT_TRUE(texture->compressed());
  }
  texture->Release();

  Quarn::Prefs::instance()->set("debug", "ExtraRenderStuff", "0");
  // The switch takes effect through the system checks, so they are reset after the preference is
  // set and before the next load.
  ID3DXStandardTextureImp::resetSystemChecksForTesting();
  texture = load(file);
  ASSERT_NE(texture, nullptr);
  EXPECT_FALSE(ID3DXStandardTextureImp::supportsS3TC());
  EXPECT_FALSE(texture->compressed());
  // Only level 0 came from the file and no automatic mipmaps are made:
  // the highest level is 0.
  texture->CheckContext(Quarn::GetCurrentContext(), true);
  glBindTexture(GL_TEXTURE_2D, texture->glName());
  // Starting at -1 keeps an unanswered query from passing as the expected 0.
  GLint maxLevel = -1, generate = -1;
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &maxLevel);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, &generate);
  EXPECT_EQ(maxLevel, 0);
  EXPECT_EQ(generate, 0);
  glBindTexture(GL_TEXTURE_2D, 0);
  texture->Release();
}

TEST_F(GlTextures, TwoPresentLevelsSetTheHighestLevel) {
  const Tools::Bytes file = Tools::DdsBytes(pattern(16, 16), Tools::DdsFormat::kARGB, true, false);
  ID3DXStandardTextureImp* texture = load(file);
  ASSERT_NE(texture, nullptr);
  texture->CheckContext(Quarn::GetCurrentContext(), true);
  glBindTexture(GL_TEXTURE_2D, texture->glName());
  GLint maxLevel = -1;
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &maxLevel);
  // The file holds all five levels, 16, 8, 4, 2 and 1, so the highest index is 4.
  EXPECT_EQ(maxLevel, 4);
  glBindTexture(GL_TEXTURE_2D, 0);
  texture->Release();
}

TEST_F(GlTextures, RingOfTwoWritesOneWhileTheOtherIsDrawn) {
  auto* ring = new Quarn::ID3DXUpdatedTextureImp;
  ID3DXTextureImp::SetupData setup;
  setup.Width = 8;
  setup.Height = 4;
  setup.Format = Windows::D3DFMT_A8R8G8B8;
  // Makes the two textures of the ring. One is drawn from while a lock writes to the other, so
  // drawing never sees a half-written picture.
  ring->SetupNewEmpty(device, setup);
  ring->CheckContext(Quarn::GetCurrentContext(), true);
  const auto* first = ring->rendering();
  EXPECT_EQ(ring->glName(), first->mTex->glName());

  Windows::IDirect3DSurface8* surface = nullptr;
  ASSERT_EQ(ring->GetSurfaceLevel(0, &surface), 0);
  Windows::D3DLOCKED_RECT locked;
  ASSERT_EQ(surface->LockRect(&locked, nullptr, 0), 0);
  // The lock moved writing to the other texture, with the old pixels copied.
  EXPECT_NE(ring->loading(), first);
  EXPECT_EQ(locked.pBits, ring->loading()->mTex->mip(0, 0).data);
  // This mark makes a later copy visible: the discard check below would find it if the pixels had
  // been carried over.
  static_cast<uint32_t*>(locked.pBits)[0] = 0xFF123456u;
  surface->UnlockRect();
  EXPECT_TRUE(ring->loading()->mTex->modified());
  EXPECT_FALSE(first->mTex->modified());
  // The switch happens here, not at the unlock: until now drawing still used the old texture.
  // Afterwards the ring's name is the name of the texture just written.
  ring->PrepareForUse();
  EXPECT_EQ(ring->rendering(), ring->loading());
  EXPECT_EQ(ring->glName(), ring->loading()->mTex->glName());
  EXPECT_NE(ring->glName(), first->mTex->glName());
  // A lock with discard copies nothing; writing moves back to the first.
  ASSERT_EQ(surface->LockRect(&locked, nullptr, 0x2000), 0);
  EXPECT_EQ(ring->loading(), first);
  // The first texture was never written, so it still holds zero; a copying lock would have brought
  // 0xFF123456 along.
  EXPECT_EQ(static_cast<uint32_t*>(locked.pBits)[0], 0u);
  surface->UnlockRect();
  surface->Release();
  ring->Release();
}

}  // namespace
