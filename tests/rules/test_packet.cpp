// The typed message: its stream form, packing and unpacking.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "rules/data/packet.h"
#include "rules/scratch_dir.h"
#include "rules/stream_bytes.h"

using Windows::PT_DATA;
using Windows::PT_INT;
using Windows::PT_TEXT;
using Windows::XMemoryStream;
using Windows::XPacket;
using Windows::XSEEK_BEGIN;

namespace {

// Little-endian stream form built by hand.
struct Raw {
  // Fields are appended in call order, and the expected arrays take `b` directly, so a whole
  // stream form reads as one chained expression.
  std::vector<unsigned char> b;
  // Writes four bytes, lowest first, whatever the byte order of the host. The cast to unsigned
  // comes before the shift so that negative values give their two's complement bytes: -5 becomes
  // FB FF FF FF.
  Raw& i32(int32_t v) {
    for (int i = 0; i < 4; ++i)
      b.push_back(static_cast<unsigned char>(static_cast<uint32_t>(v) >> (8 * i)));
    return *this;
  }
  Raw& bytes(const std::string& s) {
    b.insert(b.end(), s.begin(), s.end());
    return *this;
  }
  // Rewinds after writing, since unpacking reads from the current position and would otherwise
  // start behind the last byte.
  void To(XMemoryStream* s) const {
    s->Write(b.data(), static_cast<int>(b.size()));
    s->Seek(0, XSEEK_BEGIN);
  }
};

// Four items that cover the three types and the edge sizes. The block holds a 0 and a 0xFF, so
// code that treated data as text would cut or change it, and the last item is a null pointer with
// size 0, which must still count as an item.
void Fill(XPacket& p) {
  p.PackInt(-5);
  p.PackText("hello");
  const unsigned char block[3] = {0, 0xFF, 7};
  p.PackData(PT_DATA, block, 3);
  p.PackData(PT_DATA, nullptr, 0);
}

}  // namespace

TEST(Packet, StreamFormIsExactAndStable) {
  XPacket p;
  Fill(p);
  // The status travels as the last field of the stream. Packing then sets it back to 0 in the
  // packet, which is why the stream ends in -1 while GetStatus gives 0.
  p.SetStatus(-1);
  XMemoryStream s;
  ASSERT_EQ(p.PackToStream(&s), 1);
  EXPECT_EQ(p.GetStatus(), 0);
  EXPECT_EQ(p.GetCount(), 4);  // the items stay
  // The form is the item count, then type, size and bytes per item, then the status. Types are 0
  // for int, 1 for text and 2 for data. The text size counts the terminator, so "hello" takes 6.
  // In all 4 + 12 + 14 + 11 + 8 + 4 = 53 bytes.
  const auto expected = Raw()
                            .i32(4)
                            .i32(0)
                            .i32(4)
                            .i32(-5)
                            .i32(1)
                            .i32(6)
                            .bytes(std::string("hello", 6))
                            .i32(2)
                            .i32(3)
                            .bytes(std::string("\0\xFF\x07", 3))
                            .i32(2)
                            .i32(0)
                            .i32(-1)
                            .b;
  const auto bytes = testenv::StreamBytes(s);
  EXPECT_EQ(bytes, expected);

  // Store -> restore -> store gives the same bytes.
  XPacket q;
  s.Seek(0, XSEEK_BEGIN);
  // The result reflects the stored status, not whether reading worked: 0 here although the items
  // were restored, as the second packing below proves.
  EXPECT_EQ(q.UnpackFromStream(&s), 0);  // the stored status was -1
  EXPECT_EQ(q.GetStatus(), -1);
  q.SetStatus(-1);
  XMemoryStream again;
  ASSERT_EQ(q.PackToStream(&again), 1);
  EXPECT_EQ(testenv::StreamBytes(again), expected);

  // An empty packet is 8 bytes.
  XPacket empty;
  XMemoryStream e;
  EXPECT_EQ(empty.PackToStream(&e), 1);
  EXPECT_EQ(testenv::StreamBytes(e), Raw().i32(0).i32(0).b);
}

TEST(Packet, UnpackTakesTheFrontItemEvenOnFailure) {
  XPacket p;
  Fill(p);
  int32_t v = 0;
  char buf[16];
  int size = -1;
  // A failed unpack still consumes its item. This call drops the int -5 and the next one drops the
  // text, so a caller cannot retry with the right type or a larger buffer.
  EXPECT_EQ(p.UnpackData(PT_TEXT, buf, sizeof(buf), &size), 0);  // front is an int
  EXPECT_EQ(p.GetStatus(), -2);
  EXPECT_STREQ(p.GetError(), "Incorrect POP type.");
  EXPECT_EQ(p.UnpackData(PT_TEXT, buf, 3, &size), 0);  // "hello" does not fit
  EXPECT_EQ(p.GetStatus(), -3);
  EXPECT_STREQ(p.GetError(), "Buffer too small.");
  Windows::PACKET_TYPES t;
  // Looking at the type removes nothing. Finding the 3-byte block in front shows that the two
  // failures took exactly two items.
  EXPECT_EQ(p.GetTopDataType(&t), 1);
  EXPECT_EQ(t, PT_DATA);
  EXPECT_EQ(p.UnpackData(PT_DATA, buf, sizeof(buf), &size), 1);
  EXPECT_EQ(size, 3);
  EXPECT_EQ(p.GetStatus(), 0);
  void* data = nullptr;
  // This Pop hands the caller a buffer that must be released with std::free. For an empty block
  // the pointer may be null, which free accepts.
  EXPECT_EQ(p.Pop(&data, &size), 1);
  EXPECT_EQ(size, 0);
  std::free(data);
  EXPECT_EQ(p.Pop(&data, &size), 0);
  EXPECT_EQ(p.GetStatus(), -4);
  EXPECT_STREQ(p.GetError(), "Trying POP on empty packet.");
  EXPECT_EQ(p.UnpackInt(&v), 0);
  EXPECT_EQ(p.GetTopDataType(&t), 0);
}

TEST(Packet, IntegerBufferTooSmallDropsTheItem) {
  XPacket p;
  p.PackInt(1);
  p.PackInt(2);
  char small[3];
  // An int needs 4 bytes, so 3 are too few. The size pointer may be null. The value 1 is lost and
  // the next unpack gives 2.
  EXPECT_EQ(p.UnpackData(PT_INT, small, 3, nullptr), 0);
  EXPECT_EQ(p.GetStatus(), -3);
  int32_t v = 0;
  EXPECT_EQ(p.UnpackInt(&v), 1);
  EXPECT_EQ(v, 2);
}

TEST(Packet, PushAndPopMoveWholeStreams) {
  XMemoryStream src;
  std::vector<unsigned char> data(70000);
  // The pattern repeats after 256 bytes, as 7 is odd, so neighbouring bytes differ and a shifted
  // copy would be noticed.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<unsigned char>(i * 7);
  src.Write(data.data(), 70000);
  // Push must take the stream from its beginning, not from position 100, and leave it at the end.
  src.Seek(100, XSEEK_BEGIN);
  XPacket p;
  p.Push(&src);
  EXPECT_EQ(src.Position(), 70000);
  p.PackInt(3);
  XMemoryStream dst;
  EXPECT_EQ(p.Pop(&dst), 1);
  EXPECT_EQ(testenv::StreamBytes(dst), data);
  EXPECT_EQ(p.Pop(&dst), 0);  // an int is not a data block: dropped
  EXPECT_EQ(p.GetStatus(), -2);
  EXPECT_EQ(p.GetCount(), 0);
}

// Pop hands every block, an empty one too, to exactly one Write of the
// target; on a memory stream that Write ends the stream at its position.
TEST(Packet, PopWritesEveryBlockOnce) {
  struct Case {
    std::string block;
    // This is 2 plus the block size, because the write starts at position 2 and the old tail goes:
    // "xy" turns "12345" into "12xy", and an empty block still cuts it to "12".
    int sizeAfter;  // of a 5-byte target positioned at 2
  };
  const Case cases[] = {{"", 2}, {"xy", 4}, {"abcdef", 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.block.size());
    XPacket p;
    p.PackData(PT_DATA, c.block.data(), static_cast<int>(c.block.size()));
    XMemoryStream target;
    target.Write("12345", 5);
    target.Seek(2, XSEEK_BEGIN);
    EXPECT_EQ(p.Pop(&target), 1);
    EXPECT_EQ(target.Size(), c.sizeAfter);
    EXPECT_EQ(target.Position(), c.sizeAfter);
    const auto bytes = testenv::StreamBytes(target);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "12" + c.block);
  }
}

TEST(Packet, ErrorTexts) {
  struct Case {
    int32_t status;
    // Tells whether the front item is a text. With status -1 that text is the message; without one
    // GetError falls back to the unknown error and changes the status to -7, so reading the error
    // can alter the packet.
    bool textFirst;
    const char* text;
    int statusAfter;
  };
  const Case cases[] = {
      {0, false, "Ok.", 0},
      {-1, true, "peer says no", -1},
      {-1, false, "Unknown error occured.", -7},
      {-5, false, "Failed to pack packet.", -5},
      {-6, false, "Failed to unpack packet.", -6},
      {-7, false, "Unknown error occured.", -7},
      {5, false, "Resolving of unknown error.", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    Raw raw;
    raw.i32(1);
    // 13 is the 12 characters of the message and its terminator. The other branch stores the int
    // 9, an item that cannot serve as a message.
    if (c.textFirst)
      raw.i32(1).i32(13).bytes(std::string("peer says no", 13));
    else
      raw.i32(0).i32(4).i32(9);
    raw.i32(c.status);
    XMemoryStream s;
    raw.To(&s);
    XPacket p;
    EXPECT_EQ(p.UnpackFromStream(&s), c.status == 0 ? 1 : 0);
    EXPECT_EQ(p.GetCount(), 1);  // the items arrive whatever the status
    EXPECT_STREQ(p.GetError(), c.text);
    EXPECT_EQ(p.GetStatus(), c.statusAfter);
  }
  // A peer text without its terminator is still read safely.
  XMemoryStream s;
  Raw().i32(1).i32(1).i32(3).bytes("abc").i32(-1).To(&s);
  XPacket p;
  p.UnpackFromStream(&s);
  EXPECT_STREQ(p.GetError(), "abc");
  // An empty peer text reads as an empty message.
  XMemoryStream e;
  Raw().i32(1).i32(1).i32(0).i32(-1).To(&e);
  XPacket q;
  q.UnpackFromStream(&e);
  EXPECT_STREQ(q.GetError(), "");
}

TEST(Packet, AddAppendsCopiesBehindOwnItems) {
  XPacket a, b;
  a.PackInt(1);
  a.PackInt(2);
  b.PackInt(3);
  b.PackText("x");
  b.PackInt(5);
  b.SetStatus(-3);
  // The return value follows the status taken over, so it is 0 although all three items were
  // copied. b loses its status but keeps its items.
  EXPECT_EQ(a.Add(&b), 0);  // takes over b's status
  EXPECT_EQ(a.GetStatus(), -3);
  EXPECT_EQ(b.GetStatus(), 0);
  EXPECT_EQ(b.GetCount(), 3);
  ASSERT_EQ(a.GetCount(), 5);
  int32_t v = 0;
  a.UnpackInt(&v);
  EXPECT_EQ(v, 1);
  a.UnpackInt(&v);
  EXPECT_EQ(v, 2);
  a.UnpackInt(&v);
  EXPECT_EQ(v, 3);
}

// Damaged or hostile stream forms fail with -6, allocate nothing of the
// claimed sizes and add no item.
TEST(Packet, BadStreamFormsAreRefused) {
  struct Case {
    const char* what;
    std::vector<unsigned char> bytes;
  };
  // The sizes are checked against what is left in the stream: "size past the end" claims 1000
  // bytes where 8 remain. In "second item cut" the first item is whole, yet it must not be added
  // either.
  const Case cases[] = {
      {"empty", {}},
      {"short count", {1, 0}},
      {"missing item", Raw().i32(1).b},
      {"missing size", Raw().i32(1).i32(0).b},
      {"negative size", Raw().i32(1).i32(2).i32(-4).bytes("abcd").i32(0).b},
      {"size past the end", Raw().i32(1).i32(2).i32(1000).bytes("abcd").i32(0).b},
      {"huge size", Raw().i32(1).i32(2).i32(0x7FFFFFFF).i32(0).b},
      {"huge count", Raw().i32(0x7FFFFFFF).i32(0).i32(0).b},
      {"no status", Raw().i32(1).i32(0).i32(4).i32(7).b},
      {"second item cut", Raw().i32(2).i32(0).i32(4).i32(7).i32(1).i32(5).bytes("ab").b},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    XMemoryStream s;
    // An empty vector may give a null data pointer, so nothing is written for it.
    if (!c.bytes.empty()) s.Write(c.bytes.data(), static_cast<int>(c.bytes.size()));
    s.Seek(0, XSEEK_BEGIN);
    XPacket p;
    // An item of the packet's own, packed beforehand. A count that stays 1 shows that a refused
    // stream neither adds to the packet nor clears it.
    p.PackInt(42);
    EXPECT_EQ(p.UnpackFromStream(&s), 0);
    EXPECT_EQ(p.GetStatus(), -6);
    EXPECT_EQ(p.GetCount(), 1);
  }

  // A count of 0 or less means no items.
  XMemoryStream s;
  Raw().i32(-3).i32(0).To(&s);
  XPacket p;
  EXPECT_EQ(p.UnpackFromStream(&s), 1);
  EXPECT_EQ(p.GetCount(), 0);
}

// Over a file (a stream whose length is known) and with the size check of
// unknown-length streams.
TEST(Packet, RoundTripThroughAFile) {
  ScratchDir dir;
  const std::string name = dir.file("p.bin");
  XPacket p;
  Fill(p);
  {
    // The inner block ends the writing stream's life before the same file is opened again for
    // reading.
    Windows::XFileStream f;
    ASSERT_EQ(f.Open(name.c_str(), Windows::XFileStream::OPEN_CREATE), 1);
    ASSERT_EQ(p.PackToStream(&f), 1);
  }
  Windows::XFileStream f;
  ASSERT_EQ(f.Open(name.c_str(), Windows::XFileStream::OPEN_READ_UPDATE), 1);
  XPacket q;
  EXPECT_EQ(q.UnpackFromStream(&f), 1);
  EXPECT_EQ(q.GetCount(), 4);
  int32_t v = 0;
  EXPECT_EQ(q.UnpackInt(&v), 1);
  EXPECT_EQ(v, -5);
  char text[8];
  int size = 0;
  EXPECT_EQ(q.UnpackData(PT_TEXT, text, sizeof(text), &size), 1);
  EXPECT_EQ(size, 6);
  EXPECT_STREQ(text, "hello");
}
