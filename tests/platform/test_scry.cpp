// The platform's streams and the "scry" scrambling.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/base/streams.h"

namespace fs = std::filesystem;

namespace {

// Checks the file streams and their scrambling by writing small files into a fresh temporary
// directory and comparing the raw bytes with what the streams give back. The helpers here use the
// standard library alone, so the stream code is never checked only against itself. Scrambled files
// are made by writing through a SimpleStreamCrypt laid over an SFile, and read back through SOpen,
// whose last argument decides whether the "scry" tag is looked for. The whole-file encode and
// decode functions are held to the same format, and the error tests pin down which exception each
// misuse throws.
std::string scrySlurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void spit(const fs::path& p, const std::string& bytes) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f << bytes;
}

class StreamsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp fills in the X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/tessarch-streams-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    mRoot = tmpl;
  }
  void TearDown() override {
    std::error_code ec;
    // The error_code form reports a failed removal without throwing out of the teardown.
    fs::remove_all(mRoot, ec);
  }
  std::string path(const char* name) const { return (mRoot / name).string(); }

  // Writes content through a fresh scrambling stream in the given pieces.
  void writeScrambled(const std::string& file, const std::string& content, int piece) {
    auto* inner = new Quarn::SFile;
    inner->open_posix(file.c_str(), 'w');
    Quarn::SimpleStreamCrypt crypt;
    crypt.init(inner);
    // The last piece may be shorter: 300 bytes in pieces of 7 make 42 full writes and one of 6. A
    // piece of 0 would never advance. Empty content makes no write call at all.
    for (size_t at = 0; at < content.size(); at += static_cast<size_t>(piece)) {
      int n = static_cast<int>(std::min(content.size() - at, static_cast<size_t>(piece)));
      // Starting at -1 makes a write that never reports its count fail the check below.
      int put = -1;
      crypt.write(content.data() + at, n, &put);
      EXPECT_EQ(put, n);
    }
  }

  fs::path mRoot;
};

std::string sampleContent() {
  std::string s;
  // The cast keeps the low eight bits, so i = 36 gives 255 and i = 37 gives 6. As 7 is odd, the
  // first 256 steps produce every byte value once, zero included.
  for (int i = 0; i < 300; ++i) s.push_back(static_cast<char>(i * 7 + 3));
  return s;
}

TEST_F(StreamsTest, ScrambledFileReadsBackWhatWasWritten) {
  std::string content = sampleContent();
  writeScrambled(path("a.bin"), content, 1000);
  std::string raw = scrySlurp(path("a.bin"));
  ASSERT_EQ(raw.size(), content.size() + 4);
  EXPECT_EQ(raw.substr(0, 4), "scry");
  EXPECT_NE(raw.substr(4), content);  // really scrambled

  std::unique_ptr<Quarn::SStream> s(Quarn::SOpen(path("a.bin").c_str(), 'r', true));
  ASSERT_NE(dynamic_cast<Quarn::SimpleStreamCrypt*>(s.get()), nullptr);
  // The size seen through the scrambling stream leaves out the four tag bytes, unlike the raw size
  // checked above.
  EXPECT_EQ(s->size(), static_cast<int>(content.size()));
  void* data = nullptr;
  int length = -1;
  s->readToMemory(&data, &length, 1);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(length, static_cast<int>(content.size()));
  EXPECT_EQ(std::string(static_cast<char*>(data), static_cast<size_t>(length)), content);
  // The buffer belongs to the caller and is released with free, not delete.
  std::free(data);
}

TEST_F(StreamsTest, KeyAdvancesPerByteWhateverTheCallSizes) {
  std::string content = sampleContent().substr(0, 10);
  writeScrambled(path("one.bin"), content, 10);
  writeScrambled(path("many.bin"), content, 1);
  EXPECT_EQ(scrySlurp(path("one.bin")), scrySlurp(path("many.bin")));

  // The key byte rotates left once per byte, so the pattern repeats every 8.
  std::string zeros(16, '\0');
  // Zero bytes are used because what is stored for them is taken as the key sequence itself. If
  // the first were 0x81, the next would have to be 0x03, the top bit coming back in at the bottom.
  writeScrambled(path("zeros.bin"), zeros, 3);
  std::string raw = scrySlurp(path("zeros.bin")).substr(4);
  EXPECT_EQ(raw.substr(0, 8), raw.substr(8, 8));
  uint8_t k0 = static_cast<uint8_t>(raw[0]);
  EXPECT_EQ(static_cast<uint8_t>(raw[1]), static_cast<uint8_t>((k0 << 1) | (k0 >> 7)));

  // Reading in odd pieces undoes it as well.
  std::unique_ptr<Quarn::SStream> s(Quarn::SOpen(path("many.bin").c_str(), 'r', true));
  std::string back;
  char buf[3];
  int got = 0;
  // The loop ends on a read that yields 0 bytes; with full reads the ten bytes arrive as 3, 3, 3,
  // 1 and then 0.
  do {
    s->read(buf, 3, &got);
    back.append(buf, static_cast<size_t>(got));
  } while (got > 0);
  EXPECT_EQ(back, content);
}

TEST_F(StreamsTest, UntaggedFilesComeBackPlain) {
  // Three bytes cannot hold the four-byte tag. The position must still be 0 afterwards, so looking
  // for the tag must not use up any of the content.
  spit(path("short.bin"), "abc");
  std::unique_ptr<Quarn::SStream> s(Quarn::SOpen(path("short.bin").c_str(), 'r', true));
  ASSERT_NE(dynamic_cast<Quarn::SFile*>(s.get()), nullptr);
  EXPECT_EQ(s->tell(), 0);
  EXPECT_EQ(s->size(), 3);

  writeScrambled(path("tagged.bin"), "hello", 5);
  // With false the tag is not interpreted, and it comes back as the first four bytes of ordinary
  // content.
  std::unique_ptr<Quarn::SStream> plain(Quarn::SOpen(path("tagged.bin").c_str(), 'r', false));
  ASSERT_NE(dynamic_cast<Quarn::SFile*>(plain.get()), nullptr);
  char tag[4];
  int got = 0;
  plain->read(tag, 4, &got);
  EXPECT_EQ(std::string(tag, 4), "scry");
}

TEST_F(StreamsTest, ErrorsAreThrown) {
  writeScrambled(path("t.bin"), "hello", 5);
  std::unique_ptr<Quarn::SStream> s(Quarn::SOpen(path("t.bin").c_str(), 'r', true));
  // The key depends on how many bytes have gone before, and the scrambling stream refuses both
  // position calls.
  EXPECT_THROW(s->tell(), Quarn::notSupported);
  EXPECT_THROW(s->seek(0, true), Quarn::notSupported);

  Quarn::SFile none;
  // An unknown mode does not throw here; it leaves the object without a stream, and each later
  // call reports that. A missing file opened for reading throws at once instead.
  none.open_posix(path("t.bin").c_str(), 'x');
  char c;
  EXPECT_THROW(none.read(&c, 1, nullptr), Quarn::noStream);
  EXPECT_THROW(none.write(&c, 1, nullptr), Quarn::noStream);
  EXPECT_THROW(none.tell(), Quarn::noStream);
  EXPECT_THROW(none.seek(0, true), Quarn::noStream);
  EXPECT_THROW(none.size(), Quarn::noStream);

  Quarn::SFile missing;
  EXPECT_THROW(missing.open_posix(path("nope.bin").c_str(), 'r'), Quarn::openFailure);
  // SOpen reports failures as a plain standard exception.
  EXPECT_THROW(Quarn::SOpen(path("nope.bin").c_str(), 'r', true), std::exception);

  // Without init there is no inner stream to pass the calls to.
  Quarn::SimpleStreamCrypt loose;
  EXPECT_THROW(loose.read(&c, 1, nullptr), Quarn::noStream);
  EXPECT_THROW(loose.size(), Quarn::noStream);

  // Every stream error is a platform exception.
  try {
    throw Quarn::outOfMemory();
  } catch (const Quarn::osExcept& e) {
    EXPECT_NE(std::string(e.what()).find("(0)"), std::string::npos);
  }
}

TEST(OsExcept, WhatCarriesCodeAndPlace) {
  // The text is the message and the code in brackets; file and line follow only when they were
  // given, and file() is null otherwise.
  Quarn::osExcept plain("connect()", 61);
  EXPECT_STREQ(plain.what(), "connect() (61)");
  EXPECT_EQ(plain.file(), nullptr);
  Quarn::osExcept placed("sock()", -1, "net.cpp", 42);
  EXPECT_STREQ(placed.what(), "sock() (-1) net.cpp:42");
  EXPECT_EQ(placed.code(), -1);
  EXPECT_EQ(placed.line(), 42);
}

TEST_F(StreamsTest, WholeFileEncodeAndDecode) {
  std::string content = sampleContent();
  spit(path("plain.bin"), content);
  std::string err;
  ASSERT_TRUE(Quarn::scryEncodeFile(path("plain.bin").c_str(), path("s.bin").c_str(), &err)) << err;
  std::string scrambled = scrySlurp(path("s.bin"));
  EXPECT_EQ(scrambled.substr(0, 4), "scry");
  // The same bytes as a stream writes.
  writeScrambled(path("s2.bin"), content, 7);
  EXPECT_EQ(scrambled, scrySlurp(path("s2.bin")));

  ASSERT_TRUE(Quarn::scryDecodeFile(path("s.bin").c_str(), path("back.bin").c_str(), &err)) << err;
  EXPECT_EQ(scrySlurp(path("back.bin")), content);

  // Empty files work both ways.
  spit(path("empty.bin"), "");
  ASSERT_TRUE(Quarn::scryEncodeFile(path("empty.bin").c_str(), path("e.scry").c_str(), &err));
  // Encoding nothing still writes the tag, so the result is four bytes long and decodes to an
  // empty file.
  EXPECT_EQ(scrySlurp(path("e.scry")), "scry");
  ASSERT_TRUE(Quarn::scryDecodeFile(path("e.scry").c_str(), path("e.out").c_str(), &err));
  EXPECT_EQ(scrySlurp(path("e.out")), "");
}

TEST_F(StreamsTest, DecodeRefusesUntaggedFileAndKeepsOutput) {
  spit(path("plain.bin"), "not scrambled");
  // The old content shows whether a refused decode touched its output: opening that file for
  // writing before checking the tag would already have emptied it.
  spit(path("out.bin"), "keep me");
  std::string err;
  EXPECT_FALSE(Quarn::scryDecodeFile(path("plain.bin").c_str(), path("out.bin").c_str(), &err));
  EXPECT_NE(err.find("scry"), std::string::npos) << err;
  EXPECT_EQ(scrySlurp(path("out.bin")), "keep me");

  // The first failure left its message in err, which would satisfy the check below even if the
  // encoder reported nothing.
  err.clear();
  EXPECT_FALSE(Quarn::scryEncodeFile(path("missing").c_str(), path("out.bin").c_str(), &err));
  EXPECT_FALSE(err.empty());
  EXPECT_EQ(scrySlurp(path("out.bin")), "keep me");
}

}  // namespace
