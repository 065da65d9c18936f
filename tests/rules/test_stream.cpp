// Memory and file streams and the stream helpers.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <numeric>
#include <string>
#include <vector>

#include "rules/data/stream.h"
#include "rules/scratch_dir.h"

using Windows::XFileStream;
using Windows::XMemoryStream;
using Windows::XSEEK_BEGIN;
using Windows::XSEEK_CURRENT;
using Windows::XSEEK_END;
using Windows::XStream;

namespace {

// The xor with i >> 8 keeps neighbouring blocks of 256 bytes from being equal: with seed 7, index
// 0 gives 7 but index 256 gives 6. Different seeds tell two buffers apart.
std::vector<unsigned char> Pattern(size_t n, unsigned seed = 7) {
  std::vector<unsigned char> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<unsigned char>((i * 131 + seed) ^ (i >> 8));
  return v;
}

// Reads everything from byte 0 and then puts the position back, so a test can look at the content
// in the middle of a sequence without disturbing it.
std::vector<unsigned char> StreamContent(XMemoryStream& s) {
  std::vector<unsigned char> out(static_cast<size_t>(s.Size()));
  const int pos = s.Position();
  s.Seek(0, XSEEK_BEGIN);
  if (!out.empty()) {
    // EXPECT rather than ASSERT, because the fatal form returns without a value and does not
    // compile in a function that returns one.
    EXPECT_EQ(s.Read(out.data(), s.Size()), 1);
  }
  s.Seek(pos, XSEEK_BEGIN);
  return out;
}

// Records every Write it receives.
class RecordingStream : public XStream {
 public:
  int Write(const void* data, int size) override {
    const auto* p = static_cast<const unsigned char*>(data);
    pieces.push_back(size);
    bytes.insert(bytes.end(), p, p + size);
    // The piece is recorded before the result is chosen, so a refused write is counted too. With
    // fail_after = 2 the first two writes return 1 and the third returns 0; a negative value
    // accepts every write.
    return fail_after < 0 || static_cast<int>(pieces.size()) <= fail_after ? 1 : 0;
  }
  int Read(void*, int) override { return 0; }
  int Seek(long, Windows::SEEK_MODE) override { return 0; }
  int Flush() override { return 0; }
  std::vector<int> pieces;
  std::vector<unsigned char> bytes;
  int fail_after = -1;
};

}  // namespace

TEST(MemoryStream, NewStreamIsEmpty) {
  XMemoryStream s;
  unsigned char b;
  EXPECT_EQ(s.Size(), 0);
  EXPECT_EQ(s.Read(&b, 1), 0);
  // Position 0 is also the end of an empty stream, and seeking to the end is allowed; one byte
  // further is not.
  EXPECT_EQ(s.Seek(0, XSEEK_BEGIN), 0);
  EXPECT_EQ(s.Seek(1, XSEEK_BEGIN), -1);
  EXPECT_EQ(s.Position(), 0);
  EXPECT_EQ(s.BankCount(), 1);
}

// Writes of sizes around the bank edges read back unchanged and leave the
// banks the write algorithm allocates (a write ending on a bank edge opens the
// next bank).
TEST(MemoryStream, WritesAcrossBankEdges) {
  struct Case {
    int start;  // bytes written before
    int size;
    // The expected count is (start + size) / 65536 + 1 in whole numbers: 65535 bytes need 1 bank,
    // 65536 already give 2, and 7 + 200000 give 4.
    int banks;
  };
  const Case cases[] = {
      {0, 1, 1},     {0, 65535, 1},    {0, 65536, 2},  {0, 65537, 2}, {65535, 1, 2},
      {65535, 2, 2}, {100, 131072, 3}, {0, 131072, 3}, {65536, 0, 2}, {7, 200000, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "start " << c.start << " size " << c.size);
    XMemoryStream s;
    const auto head = Pattern(static_cast<size_t>(c.start), 1);
    const auto body = Pattern(static_cast<size_t>(c.size), 2);
    ASSERT_EQ(s.Write(head.data(), c.start), 1);
    // A write of zero bytes succeeds on a memory stream, as the row {65536, 0, 2} needs. A file
    // stream returns 0 for it.
    ASSERT_EQ(s.Write(body.data(), c.size), 1);
    EXPECT_EQ(s.Position(), c.start + c.size);
    EXPECT_EQ(s.Size(), c.start + c.size);
    EXPECT_EQ(s.BankCount(), c.banks);
    std::vector<unsigned char> all = head;
    all.insert(all.end(), body.begin(), body.end());
    EXPECT_EQ(StreamContent(s), all);
  }
}

TEST(MemoryStream, ReadBoundsAndSeek) {
  XMemoryStream s;
  // 70000 bytes go past the first bank edge at 65536, so the read below has to join two banks.
  const auto data = Pattern(70000);
  ASSERT_EQ(s.Write(data.data(), 70000), 1);
  std::vector<unsigned char> back(70000);
  ASSERT_EQ(s.Seek(0, XSEEK_BEGIN), 0);
  EXPECT_EQ(s.Read(back.data(), 70000), 1);
  EXPECT_EQ(s.Position(), 70000);
  EXPECT_EQ(back, data);

  // Past the end: nothing moves.
  ASSERT_EQ(s.Seek(69990, XSEEK_BEGIN), 0);
  // Only 10 bytes are left. The read is refused as a whole rather than cut short.
  EXPECT_EQ(s.Read(back.data(), 11), 0);
  EXPECT_EQ(s.Position(), 69990);
  EXPECT_EQ(s.Size(), 70000);

  struct SeekCase {
    long start;
    long offset;
    Windows::SEEK_MODE origin;
    int result;
    int position;
  };
  const SeekCase seeks[] = {
      {0, 70000, XSEEK_BEGIN, 0, 70000},
      {0, 70001, XSEEK_BEGIN, -1, 0},
      {0, -1, XSEEK_CURRENT, -1, 0},
      {10, -10, XSEEK_CURRENT, 0, 0},
      {10, 69990, XSEEK_CURRENT, 0, 70000},
      {10, 69991, XSEEK_CURRENT, -1, 10},
      {10, -1, XSEEK_BEGIN, -1, 10},
      {10, LONG_MAX, XSEEK_CURRENT, -1, 10},
      {10, LONG_MIN, XSEEK_CURRENT, -1, 10},
      // Only files seek from the end: an assertion, no move, result 0.
      {10, 0, XSEEK_END, 0, 10},
  };
  for (const SeekCase& c : seeks) {
    SCOPED_TRACE(testing::Message() << "from " << c.start << " by " << c.offset);
    // Each row sets its own start, because the row before may have moved the position.
    ASSERT_EQ(s.Seek(c.start, XSEEK_BEGIN), 0);
    EXPECT_EQ(s.Seek(c.offset, c.origin), c.result);
    EXPECT_EQ(s.Position(), c.position);
  }
}

TEST(MemoryStream, ShortWriteShrinksAndClearReuses) {
  XMemoryStream s;
  const auto data = Pattern(100);
  s.Write(data.data(), 100);
  s.Seek(5, XSEEK_BEGIN);
  s.Write(data.data(), 10);
  // A write sets the end to where it stops: 5 + 10 = 15, and the 85 old bytes behind that are
  // dropped.
  EXPECT_EQ(s.Size(), 15);

  s.Clear();
  EXPECT_EQ(s.Size(), 0);
  EXPECT_EQ(s.Position(), 0);
  const unsigned char fresh[3] = {9, 8, 7};
  s.Write(fresh, 3);
  s.Seek(0, XSEEK_BEGIN);
  unsigned char back[4] = {};
  // Asking for 4 of 3 bytes fails without moving, so the next read still starts at byte 0. Old
  // bytes from before Clear must not fill the gap.
  EXPECT_EQ(s.Read(back, 4), 0);
  EXPECT_EQ(s.Read(back, 3), 1);
  EXPECT_EQ(std::vector<unsigned char>(back, back + 3),
            std::vector<unsigned char>(fresh, fresh + 3));
}

TEST(MemoryStream, RefusesNegativeSizes) {
  XMemoryStream s;
  unsigned char b[4] = {};
  // A negative size has to be refused before it is used as a length; the stream stays empty.
  EXPECT_EQ(s.Write(b, -1), 0);
  EXPECT_EQ(s.Read(b, -1), 0);
  EXPECT_EQ(s.Size(), 0);
}

TEST(MemoryStream, CopyToHandsWholeBanks) {
  XMemoryStream s;
  // Exactly two full banks. The write also opens a third, empty one, for which CopyTo must not
  // issue a write of size 0.
  const auto data = Pattern(131072);
  s.Write(data.data(), 131072);
  s.Seek(3, XSEEK_BEGIN);
  RecordingStream rec;
  EXPECT_EQ(s.CopyTo(&rec), 1);
  EXPECT_EQ(rec.pieces, (std::vector<int>{65536, 65536}));
  EXPECT_EQ(rec.bytes, data);
  // The copy starts at byte 0 although the position was 3, and the position is unchanged
  // afterwards.
  EXPECT_EQ(s.Position(), 3);

  RecordingStream failing;
  failing.fail_after = 0;
  EXPECT_EQ(s.CopyTo(&failing), 0);
  // The first refused write ends the copy; the second bank is not offered.
  EXPECT_EQ(failing.pieces.size(), 1u);
}

TEST(FileStream, WithoutFileEverythingFails) {
  XFileStream f;
  unsigned char b = 0;
  EXPECT_EQ(f.Read(&b, 1), 0);
  EXPECT_EQ(f.Write(&b, 1), 0);
  EXPECT_EQ(f.Close(), 0);
  EXPECT_EQ(f.Size(), 0);
  // Seek reports success as 0, unlike the other calls, so a failure here is any other value.
  EXPECT_NE(f.Seek(0, XSEEK_BEGIN), 0);
  EXPECT_EQ(f.CopyTo(nullptr), 0);
}

TEST(FileStream, ModesAndZeroByteCalls) {
  ScratchDir dir;
  const std::string name = dir.file("a.bin");
  XFileStream f;
  ASSERT_EQ(f.Open(name.c_str(), XFileStream::OPEN_CREATE), 1);
  unsigned char b[3] = {1, 2, 3};
  // Zero bytes count as failure on a file stream, for Read below as well, so callers must not take
  // this 0 for a disk error.
  EXPECT_EQ(f.Write(b, 0), 0);
  EXPECT_EQ(f.Write(b, 3), 1);
  EXPECT_EQ(f.Close(), 1);

  ASSERT_EQ(f.Open(name.c_str(), XFileStream::OPEN_APPEND), 1);
  EXPECT_EQ(f.Write(b, 2), 1);
  // Opening again without Close has to finish the append first. Otherwise its two bytes could be
  // missing from the size of 5 checked next.
  ASSERT_EQ(f.Open(name.c_str(), XFileStream::OPEN_READ_UPDATE), 1);  // closes the append
  EXPECT_EQ(f.Size(), 5);
  unsigned char back[5] = {};
  EXPECT_EQ(f.Read(back, 0), 0);
  EXPECT_EQ(f.Read(back, 5), 1);
  EXPECT_EQ(std::vector<unsigned char>(back, back + 5),
            (std::vector<unsigned char>{1, 2, 3, 1, 2}));
  EXPECT_EQ(f.Read(back, 1), 0);  // at the end
  // Two back from the end of 5 is offset 3, where the appended 1, 2 begin.
  EXPECT_EQ(f.Seek(-2, XSEEK_END), 0);
  EXPECT_EQ(f.Read(back, 2), 1);
  EXPECT_EQ(back[0], 1);
}

TEST(FileStream, BackslashNamesAndReadOnlyFallback) {
  ScratchDir dir;
  const std::string name = dir.file("b.bin");
  ScratchDir::WriteAll(name, {4, 5, 6});
  std::string winName = name;
  for (char& c : winName)
    if (c == '/') c = '\\';
  XFileStream f;
  ASSERT_EQ(f.Open(winName.c_str(), XFileStream::OPEN_READ_UPDATE), 1);
  EXPECT_EQ(f.Size(), 3);
  f.Close();

  // A file that cannot be updated is read: the update open falls back to
  // "rb" (where the file's mode binds this user; root may update it).
  ASSERT_EQ(chmod(name.c_str(), 0444), 0);
  const bool readOnly = access(name.c_str(), W_OK) != 0;
  ASSERT_EQ(f.Open(name.c_str(), XFileStream::OPEN_READ_UPDATE), 1);
  unsigned char b = 0;
  // The write is tried only where it must fail. Where the user may update the file it would
  // overwrite the first byte, which is read next and has to be 4.
  if (readOnly) {
    EXPECT_EQ(f.Write(&b, 1), 0);
  }
  EXPECT_EQ(f.Read(&b, 1), 1);
  EXPECT_EQ(b, 4);
  f.Close();
}

// A folder is no file to read either (a file dialog left with no name gives
// its folder's path; the write modes: the next test).
TEST(FileStream, AFolderIsNoFileToRead) {
  ScratchDir dir;
  // The path is tried with and without the trailing slash, as both forms name the folder.
  const std::string slash = dir.path() + "/";
  for (const int mode :
       {XFileStream::OPEN_READ, XFileStream::OPEN_READ_UPDATE, XFileStream::OPEN_TEXT}) {
    SCOPED_TRACE(mode);
    XFileStream f;
    // On POSIX systems a folder can be opened for reading and only the reads fail, so Open has to
    // reject it itself.
    EXPECT_EQ(f.Open(dir.path().c_str(), mode), 0);
    EXPECT_EQ(f.Open(slash.c_str(), mode), 0);
    EXPECT_FALSE(f.IsOpen());
  }
}

// A write open that fails must not come back as a read-only stream that then
// loses every write.
TEST(FileStream, WriteOpenNeverFallsBackToReadOnly) {
  ScratchDir dir;
  XFileStream f;
  EXPECT_EQ(f.Open(dir.path().c_str(), XFileStream::OPEN_CREATE), 0);
  EXPECT_FALSE(f.IsOpen());
  EXPECT_EQ(f.Open(dir.path().c_str(), XFileStream::OPEN_APPEND), 0);
  // The parent folder is missing, and Open does not create it.
  EXPECT_EQ(f.Open(dir.file("missing/x.bin").c_str(), XFileStream::OPEN_CREATE), 0);
}

TEST(FileStream, CopyToLeavesFileAtEnd) {
  ScratchDir dir;
  const std::string name = dir.file("c.bin");
  const auto data = Pattern(70000);
  ScratchDir::WriteAll(name, data);
  XFileStream f;
  ASSERT_EQ(f.Open(name.c_str(), XFileStream::OPEN_READ_UPDATE), 1);
  f.Seek(10, XSEEK_BEGIN);
  XMemoryStream m;
  EXPECT_EQ(f.CopyTo(&m), 1);
  // Like the memory stream, the file is copied from byte 0 despite the seek to 10, but its
  // position ends at 70000 and is not restored.
  EXPECT_EQ(f.Tell(), 70000);
  EXPECT_EQ(StreamContent(m), data);
  EXPECT_EQ(Windows::filelength(f.Handle()), 70000);
  // Asking for the length through the handle must not move the position.
  EXPECT_EQ(f.Tell(), 70000);
}

// A record stored field by field, restored and stored again gives the same
// bytes, through memory and through a file.
TEST(Streams, StoreRestoreStoreIsByteIdentical) {
  struct Record {
    int32_t a;
    uint32_t b;
    int16_t c;
    uint8_t d;
    float e;
    char name[12];
    uint16_t flag;  // big-endian
  };
  // Each field is written on its own, so padding between the struct's members does not reach the
  // stream. The order here is the format, and restore has to follow it exactly.
  auto store = [](XStream* s, const Record& r) {
    Windows::WriteLE(s, r.a);
    Windows::WriteLE(s, r.b);
    Windows::WriteLE(s, r.c);
    Windows::WriteLE(s, r.d);
    Windows::WriteLE(s, r.e);
    s->Write(r.name, sizeof(r.name));
    Windows::WriteBE(s, r.flag);
  };
  // The && chain stops at the first field that cannot be read, so later fields are not filled from
  // the wrong offset.
  auto restore = [](XStream* s, Record* r) {
    return Windows::ReadLE(s, &r->a) && Windows::ReadLE(s, &r->b) && Windows::ReadLE(s, &r->c) &&
           Windows::ReadLE(s, &r->d) && Windows::ReadLE(s, &r->e) &&
           s->Read(r->name, sizeof(r->name)) && Windows::ReadBE(s, &r->flag);
  };
  const Record in{-123456, 0xDEADBEEFu, -2, 0xAB, 1.5f, "tessarch", 1};
  XMemoryStream first;
  store(&first, in);
  const auto bytes = StreamContent(first);
  // 29 bytes in all: b starts at offset 4, and flag takes the last two.
  ASSERT_EQ(bytes.size(), 4u + 4 + 2 + 1 + 4 + 12 + 2);
  // Little-endian words, big-endian flag.
  EXPECT_EQ(bytes[4], 0xEF);
  EXPECT_EQ(bytes[7], 0xDE);
  EXPECT_EQ(bytes[bytes.size() - 2], 0);
  EXPECT_EQ(bytes[bytes.size() - 1], 1);

  ScratchDir dir;
  const std::string name = dir.file("r.bin");
  {
    // The inner block ends this stream's life, which closes the file before it is opened again for
    // reading.
    XFileStream f;
    ASSERT_EQ(f.Open(name.c_str(), XFileStream::OPEN_CREATE), 1);
    ASSERT_EQ(first.CopyTo(&f), 1);
  }
  XFileStream f;
  ASSERT_EQ(f.Open(name.c_str(), XFileStream::OPEN_READ_UPDATE), 1);
  // Starts from zeros, so a field that restore missed would differ from the original in the second
  // store.
  Record out{};
  ASSERT_TRUE(restore(&f, &out));
  XMemoryStream second;
  store(&second, out);
  EXPECT_EQ(StreamContent(second), bytes);

  // A stream that ends inside a field leaves the field as it was.
  XMemoryStream shortStream;
  // Two bytes are only half of the int32_t that is read next.
  shortStream.Write(bytes.data(), 2);
  shortStream.Seek(0, XSEEK_BEGIN);
  int32_t v = 77;
  EXPECT_EQ(Windows::ReadLE(&shortStream, &v), 0);
  EXPECT_EQ(v, 77);
}
