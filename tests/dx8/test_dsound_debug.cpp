// The sound emulation's debugging aids: the AIFF dump, file references and
// files made in a folder, and a direction's angles.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dx8/sound/debugsound.h"
#include "rules/scratch_dir.h"

namespace {

// The ten bytes are big-endian: a sign bit, a 15-bit exponent with 16383 added, and a 64-bit
// mantissa with its leading 1 written out. 44100 lies between 2^15 and 2^16, so its exponent is
// 16383 + 15 = 0x400E and its mantissa starts with 0xAC44. 22050 is half of that and differs only
// in the exponent. For -2 the sign bit turns 0x4000 into 0xC000, and zero has no leading 1 at all.
TEST(DSoundDebug, ExtendedFloats) {
  static constexpr struct {
    double value;
    unsigned char bytes[10];
  } kCases[] = {
      {.value = 44100, .bytes = {0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0}},
      {.value = 22050, .bytes = {0x40, 0x0D, 0xAC, 0x44, 0, 0, 0, 0, 0, 0}},
      {.value = 8000, .bytes = {0x40, 0x0B, 0xFA, 0x00, 0, 0, 0, 0, 0, 0}},
      {.value = 1, .bytes = {0x3F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0}},
      {.value = -2, .bytes = {0xC0, 0x00, 0x80, 0, 0, 0, 0, 0, 0, 0}},
      {.value = 0, .bytes = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : kCases) {
    unsigned char out[10];
    Quarn::_af_convert_to_ieee_extended(c.value, out);
    EXPECT_EQ(std::vector<unsigned char>(out, out + 10),
              std::vector<unsigned char>(c.bytes, c.bytes + 10))
        << c.value;
  }
}

// The result holds the elevation in x, the heading in y, measured from +z towards +x, and the
// length in z. (0, 1, 1) rises by pi/4 straight ahead with length sqrt(2), while (0, -1, -1)
// points backwards, hence a heading of pi. The zero vector has no direction and gives zeros.
TEST(DSoundDebug, CartesianToPolar) {
  constexpr float kPi = static_cast<float>(M_PI);
  static const struct {
    Windows::D3DXVECTOR3 in, out;
  } kCases[] = {
      {.in = {0, 0, 0}, .out = {0, 0, 0}},
      {.in = {1, 0, 0}, .out = {0, kPi / 2, 1}},
      {.in = {-1, 0, 0}, .out = {0, -kPi / 2, 1}},
      {.in = {0, 0, 2}, .out = {0, 0, 2}},
      {.in = {0, 1, 1}, .out = {kPi / 4, 0, std::sqrt(2.0f)}},
      {.in = {0, -1, -1}, .out = {-kPi / 4, kPi, std::sqrt(2.0f)}},
  };
  for (const auto& c : kCases) {
    Windows::D3DXVECTOR3 v = c.in;
    // Input and output are the same vector, so the function must have read the components it needs
    // before it overwrites them.
    EXPECT_EQ(Windows::D3DXVec3CartesianToPolar(&v, &v), &v);
    EXPECT_NEAR(v.x, c.out.x, 1e-5f) << c.in.x << "," << c.in.y << "," << c.in.z;
    EXPECT_NEAR(v.y, c.out.y, 1e-5f) << c.in.x << "," << c.in.y << "," << c.in.z;
    EXPECT_NEAR(v.z, c.out.z, 1e-5f) << c.in.x << "," << c.in.y << "," << c.in.z;
  }
}

// The dumps go to the relative folder sounds, so each test works inside its own scratch folder.
// The current directory belongs to the whole process; TearDown restores it before mDir is
// destroyed.
class DSoundDebugDump : public ::testing::Test {
 protected:
  void SetUp() override {
    mOld = std::filesystem::current_path();
    std::filesystem::current_path(mDir.path());
    // debugWriteBuffer does not create this folder and fails when it is missing.
    std::filesystem::create_directory("sounds");
  }
  void TearDown() override { std::filesystem::current_path(mOld); }

  ScratchDir mDir;
  std::filesystem::path mOld;
};

TEST_F(DSoundDebugDump, SixteenBitMonoAsBigEndianAiff) {
  const unsigned char samples[] = {0x02, 0x01, 0x04, 0x03, 0x06, 0x05};  // little-endian
  ASSERT_TRUE(Quarn::debugWriteBuffer(7, samples, 1, 16, sizeof(samples), 44100));
  const std::vector<unsigned char> b = ScratchDir::ReadAll("sounds/00007.aiff");
  // The sizes leave out each chunk's 8-byte header. SSND has 8 bytes of offset and block size plus
  // 6 of samples, 14 in all; FORM has 4 for the type, 26 for COMM and 22 for SSND, which makes 52.
  // Each sample has its two bytes swapped.
  const std::vector<unsigned char> expected = {
      'F',  'O',  'R',  'M',  0,    0,   0, 52, 'A', 'I', 'F', 'F',               //
      'C',  'O',  'M',  'M',  0,    0,   0, 18, 0,   1,   0,   0,   0, 3, 0, 16,  //
      0x40, 0x0E, 0xAC, 0x44, 0,    0,   0, 0,  0,   0,                           //
      'S',  'S',  'N',  'D',  0,    0,   0, 14, 0,   0,   0,   0,   0, 0, 0, 0,   //
      0x01, 0x02, 0x03, 0x04, 0x05, 0x06};
  EXPECT_EQ(b, expected);
}

TEST_F(DSoundDebugDump, EightBitStereoIsSignedAndPadded) {
  const unsigned char samples[] = {0x80, 0xFF, 0x00};
  ASSERT_TRUE(Quarn::debugWriteBuffer(3, samples, 2, 8, sizeof(samples), 8000));
  const std::vector<unsigned char> b = ScratchDir::ReadAll("sounds/00003.aiff");
  // FORM header, type, the COMM chunk, the SSND header, its offset and block size, three samples
  // and a pad byte: 58 bytes.
  ASSERT_EQ(b.size(), 8u + 4 + 26 + 8 + 8 + 3 + 1);
  EXPECT_EQ(b[7], 4 + 26 + 19 + 1);  // FORM size counts the pad byte
  // Three bytes at two per frame make one whole frame; the odd byte is still written but not
  // counted.
  EXPECT_EQ(b[25], 1);               // one whole stereo frame
  EXPECT_EQ(b[27], 8);
  // AIFF has signed 8-bit samples, so the top bit flips: 0x80 becomes 0x00, 0xFF becomes 0x7F and
  // 0x00 becomes 0x80. The last zero is the pad byte.
  EXPECT_EQ(std::vector<unsigned char>(b.end() - 4, b.end()),
            (std::vector<unsigned char>{0x00, 0x7F, 0x80, 0x00}));
}

TEST_F(DSoundDebugDump, IdZeroCountsAndBadArgumentsWriteNothing) {
  const unsigned char s[] = {0, 0};
  // Id 0 asks for the next free number, so the same call made twice gives two files.
  ASSERT_TRUE(Quarn::debugWriteBuffer(0, s, 1, 16, 2, 22050));
  ASSERT_TRUE(Quarn::debugWriteBuffer(0, s, 1, 16, 2, 22050));
  EXPECT_TRUE(std::filesystem::exists("sounds/00000.aiff"));
  EXPECT_TRUE(std::filesystem::exists("sounds/00001.aiff"));
  EXPECT_FALSE(Quarn::debugWriteBuffer(9, s, 0, 16, 2, 22050));
  EXPECT_FALSE(Quarn::debugWriteBuffer(9, s, 1, 12, 2, 22050));
  EXPECT_FALSE(std::filesystem::exists("sounds/00009.aiff"));
  std::filesystem::remove_all("sounds");
  EXPECT_FALSE(Quarn::debugWriteBuffer(9, s, 1, 16, 2, 22050));
}

// File references are absolute paths of what exists; a file made in a folder
// keeps the contents of one that is there, and bad names make nothing.
TEST_F(DSoundDebugDump, FileReferencesAndFilesInAFolder) {
  namespace fs = std::filesystem;
  // Resolves symbolic links in the scratch path, because the references are compared as resolved
  // absolute paths.
  const std::string here = fs::canonical(".").string();
  Quarn::FSRef ref;
  ASSERT_EQ(Quarn::NativePathNameToFSRef("sounds/../sounds", &ref), 0);
  EXPECT_EQ(ref.path, here + "/sounds");
  EXPECT_EQ(Quarn::NativePathNameToFSRef("missing", &ref), ENOENT);
  EXPECT_EQ(ref.path, here + "/sounds") << "kept on failure";

  Quarn::FSRef made;
  ASSERT_EQ(Quarn::CreateFileFromPathAndName("sounds", "a.aiff", &made), 0);
  EXPECT_EQ(made.path, here + "/sounds/a.aiff");
  EXPECT_TRUE(fs::is_regular_file("sounds/a.aiff"));
  { std::ofstream("sounds/a.aiff") << "kept"; }
  ASSERT_EQ(Quarn::CreateFileFromPathAndName("sounds", "a.aiff", &made), 0);
  // Four bytes are the word written above: creating a file that exists succeeds and does not empty
  // it.
  EXPECT_EQ(fs::file_size("sounds/a.aiff"), 4u);

  // The defaults describe a good call, so each case states only what is wrong with it. An error
  // left at 0 stands for EINVAL in the check below.
  struct Case {
    const char* folder = "sounds";
    const char* name = "b.aiff";
    int error = 0;
  };
  for (const Case& c : {Case{.name = ""}, Case{.name = ".."}, Case{.name = "x/b.aiff"},
                        Case{.folder = "missing", .error = ENOENT}}) {
    const int error = Quarn::CreateFileFromPathAndName(c.folder, c.name, &made);
    EXPECT_EQ(error, c.error ? c.error : EINVAL) << c.folder << " " << c.name;
  }
  EXPECT_FALSE(fs::exists("sounds/b.aiff"));
  EXPECT_FALSE(fs::exists("x"));
}

}  // namespace
