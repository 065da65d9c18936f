// The scrambled data container.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "rules/data/securefile.h"
#include "rules/data/securekeys.h"
#include "rules/scratch_dir.h"

using Windows::XMemoryStream;
using Windows::XSecureFile;
using Windows::XSEEK_BEGIN;
using SecureBytes = std::vector<unsigned char>;

namespace {

// Reads the whole stream from byte 0, wherever the position was, and leaves the position at the
// end. A caller that wants to read the stream again has to seek back first.
SecureBytes Content(XMemoryStream& s) {
  SecureBytes out(static_cast<size_t>(s.Size()));
  s.Seek(0, XSEEK_BEGIN);
  if (!out.empty()) s.Read(out.data(), s.Size());
  return out;
}

// Fills the stream and rewinds it, because Encode and Decode read from the current position. The
// empty case skips Write, since data() of an empty vector may be null.
void Put(XMemoryStream* s, const SecureBytes& b) {
  if (!b.empty()) s->Write(b.data(), static_cast<int>(b.size()));
  s->Seek(0, XSEEK_BEGIN);
}

// Gives 'A', 13, 26, 'A', 52 and so on, with i * 13 cut to a byte: index 20 gives 260, stored as
// 4. The repeated 'A' puts equal bytes at different indices.
SecureBytes Sample(size_t n) {
  SecureBytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<unsigned char>(i % 3 == 0 ? 'A' : i * 13);
  return b;
}

}  // namespace

TEST(SecureFile, FileRoundTripForSeveralSizes) {
  ScratchDir dir;
  for (size_t n : {size_t{0}, size_t{1}, size_t{255}, size_t{256}, size_t{70000}}) {
    SCOPED_TRACE(n);
    const std::string name = dir.file(std::string("c").append(std::to_string(n)).append(".txt"));
    const SecureBytes content = Sample(n);
    XMemoryStream src;
    Put(&src, content);
    ASSERT_EQ(XSecureFile::Encode(&src, name.c_str()), 1);
    const SecureBytes file = ScratchDir::ReadAll(name);
    // The container is a 20-byte header followed by the content at its own length, so an empty
    // content still gives a file of 20 bytes.
    ASSERT_EQ(file.size(), n + 20);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "#$%^");
    EXPECT_EQ(std::string(file.begin() + 16, file.begin() + 20), "_=Hm");

    XMemoryStream out;
    const unsigned char before[2] = {'x', 'y'};
    out.Write(before, 2);  // Decode appends at the position
    ASSERT_EQ(XSecureFile::Decode(&out, name.c_str()), 1);
    SecureBytes expected = {'x', 'y'};
    expected.insert(expected.end(), content.begin(), content.end());
    EXPECT_EQ(Content(out), expected);
  }
}

// Decode writes the content at the target's position with one Write, an
// empty content too, so the target ends where the content ends.
TEST(SecureFile, DecodeEndsTheTargetAfterTheContent) {
  ScratchDir dir;
  for (size_t n : {size_t{0}, size_t{2}, size_t{5}}) {
    SCOPED_TRACE(n);
    const std::string name = dir.file(std::string("d").append(std::to_string(n)).append(".txt"));
    const SecureBytes content = Sample(n);
    XMemoryStream src;
    Put(&src, content);
    ASSERT_EQ(XSecureFile::Encode(&src, name.c_str()), 1);
    XMemoryStream target;
    // Three old bytes with the position at 1 cover each outcome: n = 0 cuts the target to {7}, n =
    // 2 ends exactly at the old size, and n = 5 grows it to 6 bytes.
    Put(&target, {7, 8, 9});
    target.Seek(1, XSEEK_BEGIN);
    ASSERT_EQ(XSecureFile::Decode(&target, name.c_str()), 1);
    SecureBytes expected = {7};
    expected.insert(expected.end(), content.begin(), content.end());
    EXPECT_EQ(Content(target), expected);
  }
}

TEST(SecureFile, ScramblingDependsOnKeyAndIndex) {
  // Equal bytes at indices 0 and 1 scramble differently; every key and
  // index unscrambles back.
  unsigned char two[2] = {'A', 'A'};
  // The index enters as i * i, so the two sums are one apart before the xor, and an xor with the
  // same constant keeps different bytes different.
  XSecureFile::Scramble(two, 2, 0x33);
  EXPECT_NE(two[0], two[1]);
  // 768 bytes hold each byte value three times, at indices that go past 255.
  SecureBytes all(256 * 3);
  for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<unsigned char>(i);
  // Steps of 17 from 0 end exactly on 255, so 16 keys are tried, both extremes among them.
  for (int key = 0; key < 256; key += 17) {
    SecureBytes b = all;
    XSecureFile::Scramble(b.data(), static_cast<int>(b.size()), static_cast<unsigned char>(key));
    EXPECT_NE(b, all);
    XSecureFile::Unscramble(b.data(), static_cast<int>(b.size()), static_cast<unsigned char>(key));
    EXPECT_EQ(b, all);
  }
  // Byte 0 with key 0: (b + K1) xor K2.
  unsigned char z = 0x10;
  XSecureFile::Scramble(&z, 1, 0);
  EXPECT_EQ(z,
            static_cast<unsigned char>((0x10 + Windows::SecureKeys::K1) ^ Windows::SecureKeys::K2));
}

// The layout by hand: tags at 0 and 16, the key in the low byte of the
// little-endian word at 12, byte i scrambled as ((b + key + i*i + K1) xor K2).
TEST(SecureFile, ContainerLayoutByHand) {
  using Windows::SecureKeys::K1;
  using Windows::SecureKeys::K2;
  // The sum wraps at 256: at index 16, i * i is 256 and adds nothing, so that byte scrambles as it
  // would at index 0.
  auto scrambled = [](unsigned char b, unsigned char key, size_t i) {
    return static_cast<unsigned char>(static_cast<unsigned char>(b + key + i * i + K1) ^ K2);
  };
  const SecureBytes content = Sample(300);
  // Bytes 4 to 11 are arbitrary filler that Decode must accept. The word at 12 is 0x11223344, with
  // four different bytes, so taking the key from any byte but the lowest, 0x44, would garble the
  // content.
  SecureBytes file = {'#', '$', '%',  '^',  1,    2,    3,   4,   5,   6,
                      7,   8,   0x44, 0x33, 0x22, 0x11, '_', '=', 'H', 'm'};
  for (size_t i = 0; i < content.size(); ++i) file.push_back(scrambled(content[i], 0x44, i));
  XMemoryStream mem, out;
  Put(&mem, file);
  ASSERT_EQ(XSecureFile::Decode(&out, &mem), 1);
  EXPECT_EQ(Content(out), content);

  XMemoryStream src, enc;
  Put(&src, content);
  ASSERT_EQ(XSecureFile::Encode(&src, &enc), 1);
  const SecureBytes written = Content(enc);
  ASSERT_EQ(written.size(), 320u);
  // Encode picks its own key, so the expected bytes are computed from the key it stored at offset
  // 12.
  for (size_t i = 0; i < content.size(); ++i)
    ASSERT_EQ(written[20 + i], scrambled(content[i], written[12], i)) << i;
}

TEST(SecureFile, EachEncodeDrawsFreshWords) {
  // A constant seed makes whatever is drawn from std::rand the same in each run.
  std::srand(1234);
  const SecureBytes content = Sample(64);
  XMemoryStream src, a, b;
  Put(&src, content);
  ASSERT_EQ(XSecureFile::Encode(&src, &a), 1);
  // The first Encode read the source to its end. Without the rewind the second one could not get
  // Size() bytes and would fail.
  src.Seek(0, XSEEK_BEGIN);
  ASSERT_EQ(XSecureFile::Encode(&src, &b), 1);
  const SecureBytes ca = Content(a), cb = Content(b);
  ASSERT_EQ(ca.size(), 84u);
  EXPECT_EQ(SecureBytes(ca.begin(), ca.begin() + 4), SecureBytes(cb.begin(), cb.begin() + 4));
  // Bytes 4 to 15 are compared as one block, so a difference in any of them is enough. The fixed
  // tag before them must stay equal.
  EXPECT_NE(SecureBytes(ca.begin() + 4, ca.begin() + 16),
            SecureBytes(cb.begin() + 4, cb.begin() + 16));
  for (XMemoryStream* s : {&a, &b}) {
    XMemoryStream out;
    s->Seek(0, XSEEK_BEGIN);
    ASSERT_EQ(XSecureFile::Decode(&out, s), 1);
    EXPECT_EQ(Content(out), content);
  }
}

// A source that is not at its start cannot give Size() bytes: nothing is
// written instead of a file of garbage.
TEST(SecureFile, EncodeFailsWithoutWritingAnything) {
  ScratchDir dir;
  XMemoryStream src;
  Put(&src, Sample(10));
  // Six bytes remain after position 4, while Size() still says 10.
  src.Seek(4, XSEEK_BEGIN);
  const std::string name = dir.file("x.txt");
  EXPECT_EQ(XSecureFile::Encode(&src, name.c_str()), 0);
  EXPECT_TRUE(ScratchDir::ReadAll(name).empty());

  // A folder that does not exist: no file and no temporary left behind.
  src.Seek(0, XSEEK_BEGIN);
  EXPECT_EQ(XSecureFile::Encode(&src, dir.file("none/x.txt").c_str()), 0);

  // Replacing an existing file: the old one stays until the new one is whole.
  ScratchDir::WriteAll(name, {1, 2, 3});
  src.Seek(0, XSEEK_BEGIN);
  EXPECT_EQ(XSecureFile::Encode(&src, name.c_str()), 1);
  // 10 bytes of content plus the 20-byte header; the three old bytes are gone.
  EXPECT_EQ(ScratchDir::ReadAll(name).size(), 30u);
  size_t entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
  // Only x.txt may remain, so a temporary left by any of the three calls would raise the count.
  EXPECT_EQ(entries, 1u);
}

TEST(SecureFile, BadContainersLeaveTheTargetUntouched) {
  ScratchDir dir;
  XMemoryStream src;
  Put(&src, Sample(30));
  XMemoryStream good;
  ASSERT_EQ(XSecureFile::Encode(&src, &good), 1);
  const SecureBytes valid = Content(good);

  struct Case {
    const char* what;
    SecureBytes bytes;
    const char* reason;
  };
  // Copies the valid container and changes a single byte, so a refusal can only come from that
  // byte.
  auto with = [&](size_t at, unsigned char v) {
    SecureBytes b = valid;
    b[at] = v;
    return b;
  };
  const Case cases[] = {
      {"empty", {}, "too short"},
      {"19 bytes", SecureBytes(valid.begin(), valid.begin() + 19), "too short"},
      {"first tag's last character", with(3, '&'), "wrong tag"},
      {"second tag", with(16, '-'), "wrong tag"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = dir.file("bad.txt");
    ScratchDir::WriteAll(name, c.bytes);
    XMemoryStream target;
    const unsigned char keep[3] = {7, 8, 9};
    // The position is now 3, so anything a failing Decode wrote would show up as extra bytes.
    target.Write(keep, 3);
    std::string error;
    EXPECT_EQ(XSecureFile::Decode(&target, name.c_str(), &error), 0);
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_EQ(Content(target), SecureBytes({7, 8, 9}));

    XMemoryStream mem;
    Put(&mem, c.bytes);
    // The overload that reads from a stream has to refuse the same bytes, here without an error
    // string.
    EXPECT_EQ(XSecureFile::Decode(&target, &mem), 0);
    EXPECT_EQ(target.Size(), 3);
  }
  XMemoryStream target;
  std::string error;
  EXPECT_EQ(XSecureFile::Decode(&target, dir.file("missing.txt").c_str(), &error), 0);
  EXPECT_NE(error.find("cannot open"), std::string::npos);

  // Changed content still decodes: there is no checksum.
  SecureBytes changed = with(25, static_cast<unsigned char>(valid[25] + 1));
  XMemoryStream mem;
  Put(&mem, changed);
  EXPECT_EQ(XSecureFile::Decode(&target, &mem), 1);
  // The target was still empty after the failed open above, so these 30 bytes are the decoded
  // content alone.
  EXPECT_EQ(target.Size(), 30);
}
