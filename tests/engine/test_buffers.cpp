// Vertex and index buffers over the recording device: chunks, bad chunks,
// resizing, bounding boxes and device loss.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "device_env.h"
#include "engine/device/buffers.h"
#include "lib/bufferchunks.h"

namespace {

using namespace Windows;
using enginetest::DeviceTest;

// The shift picks the bytes from lowest to highest whatever the host's byte order, so le32(10)
// gives 0A 00 00 00. The string is built by length, so zero bytes survive when chunks are joined.
std::string le32(uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(v >> (8 * i));
  return s;
}

// Receives what saveToStream writes. Appending by length keeps zero bytes, and returning n reports
// every byte as taken.
struct Sink {
  std::string bytes;
  int Write(const void* p, int n) {
    bytes.append(static_cast<const char*>(p), n);
    return n;
  }
};

TEST_F(DeviceTest, VertexChunkRoundTrip) {
  start();
  // The header is 12 bytes: tag, vertex count 2, vertex type 10. A type 10 vertex is five floats,
  // so two of them need the ten words added next, 40 bytes. The "tail" behind them shows that
  // loading stops at the chunk's end.
  std::string chunk = "VB00" + le32(2) + le32(10);
  for (int i = 0; i < 10; ++i) chunk += le32(0x3F800000u + i);
  chunk += "tail";
  auto* start = reinterpret_cast<unsigned char*>(chunk.data());
  unsigned char* cursor = start;
  enVertexBuffer vb;
  ASSERT_EQ(vb.CreateFromMemory(&cursor, chunk.size(), 0), S_OK);
  // Loading moves the cursor past header and vertices only, so a caller can go on reading at
  // "tail".
  EXPECT_EQ(cursor - start, 12 + 40);
  EXPECT_EQ(vb.vertexCount(), 2u);
  Sink sink;
  vb.saveToStream(&sink);
  EXPECT_EQ(sink.bytes, chunk.substr(0, 52));

  // The length 6 is needed because the literal holds zero bytes and would otherwise end after its
  // first byte. It stands for the 16-bit indices 1, 2 and 0x103.
  std::string index = "IB00" + le32(3) + le32(0) + std::string("\x01\x00\x02\x00\x03\x01", 6);
  cursor = reinterpret_cast<unsigned char*>(index.data());
  enIndexBuffer ib;
  ASSERT_EQ(ib.CreateFromMemory(&cursor, index.size(), 0), S_OK);
  EXPECT_EQ(ib.GetSize(), 3u);
  Sink isink;
  ib.saveToStream(&isink);
  EXPECT_EQ(isink.bytes, index);
  uint16_t first;
  std::memcpy(&first, ib.mMemoryCopy + 4, 2);
  EXPECT_EQ(first, 0x0103);
}

TEST_F(DeviceTest, ToolChunksAreLittleEndianAndReadBack) {
  start();
  std::string chunk;
  ASSERT_TRUE(Tools::VertexChunk(10, {1.0f, 2.0f, 3.0f, 0.5f, 0.25f}, &chunk));
  EXPECT_EQ(chunk.substr(0, 12), "VB00" + le32(1) + le32(10));
  EXPECT_EQ(chunk.substr(12, 4), std::string("\x00\x00\x80\x3F", 4));
  // Two floats do not make up a five-float vertex, and type 13 is refused even without any floats.
  // The chunk is loaded after both refusals, so they must leave its contents usable.
  EXPECT_FALSE(Tools::VertexChunk(10, {1.0f, 2.0f}, &chunk));
  EXPECT_FALSE(Tools::VertexChunk(13, {}, &chunk));
  unsigned char* cursor = reinterpret_cast<unsigned char*>(chunk.data());
  enVertexBuffer vb;
  ASSERT_EQ(vb.CreateFromMemory(&cursor, chunk.size(), 0), S_OK);
  std::string again;
  vb.saveChunk(again);
  EXPECT_EQ(again, chunk);
  std::string index;
  ASSERT_TRUE(Tools::IndexChunk({0, 1, 0x203}, &index));
  EXPECT_EQ(index, "IB00" + le32(3) + le32(0) + std::string("\x00\x00\x01\x00\x03\x02", 6));
}

TEST_F(DeviceTest, BadChunksFailAndMoveNothing) {
  start();
  struct Case {
    std::string bytes;
    bool index = false;
  };
  // In order: a wrong tag, an unknown type, vertices cut short, a count that overflows, and a
  // header of only 8 bytes. 0x80000000 times any even stride is 0 in 32 bits, so a size check made
  // in 32 bits would accept that chunk. The index cases have a nonzero third field and a count far
  // beyond the two bytes present.
  const Case cases[] = {
      {.bytes = "VB01" + le32(0) + le32(0)},
      {.bytes = "VB00" + le32(1) + le32(13) + std::string(64, '\0')},
      {.bytes = "VB00" + le32(2) + le32(0) + std::string(71, '\0')},
      {.bytes = "VB00" + le32(0x80000000u) + le32(12)},
      {.bytes = "VB00" + le32(0)},
      {.bytes = "IB00" + le32(1) + le32(1) + "xx", .index = true},
      {.bytes = "IB00" + le32(0xFFFFFFFFu) + le32(0) + "xx", .index = true},
  };
  for (const Case& c : cases) {
    std::string bytes = c.bytes;
    auto* start = reinterpret_cast<unsigned char*>(bytes.data());
    unsigned char* cursor = start;
    HRESULT hr;
    if (c.index) {
      enIndexBuffer ib;
      hr = ib.CreateFromMemory(&cursor, bytes.size(), 0);
    } else {
      enVertexBuffer vb;
      hr = vb.CreateFromMemory(&cursor, bytes.size(), 0);
    }
    // A failing HRESULT is negative, so this accepts whichever error code the loader picks.
    EXPECT_LT(hr, 0) << c.bytes.substr(0, 4);
    EXPECT_EQ(cursor, start);
  }
  enVertexBuffer vb;
  EXPECT_EQ(vb.Create(13, 1), E_INVALIDARG);
  enIndexBuffer ib;
  EXPECT_EQ(ib.Create(1, 1), E_INVALIDARG);
}

TEST_F(DeviceTest, EmptyChunkAndBoundingBox) {
  start();
  std::string chunk = "VB00" + le32(0) + le32(2);
  unsigned char* cursor = reinterpret_cast<unsigned char*>(chunk.data());
  enVertexBuffer vb;
  ASSERT_EQ(vb.CreateFromMemory(&cursor, chunk.size(), 0), S_OK);
  EXPECT_EQ(vb.mDesc.Size, 0u);
  D3DXVECTOR3 lo, hi;
  vb.apiGetBoundingBox(&lo, &hi);
  // With no vertices the box keeps its start values, the minimum above the maximum. Users of the
  // box must expect this inverted form for an empty buffer.
  EXPECT_EQ(lo.x, 1e10f);
  EXPECT_EQ(hi.z, -1e10f);

  enVertexBuffer box;
  ASSERT_EQ(box.Create(8, 2), S_OK);  // stride 48, position at float 0
  // A stride of 48 bytes is 12 floats, so the second vertex's position starts at v[12]. The lowest
  // y is then min(2, -5) = -5 and the highest x is max(-1, 4) = 4.
  float v[24] = {};
  v[0] = -1, v[1] = 2, v[2] = 3, v[12] = 4, v[13] = -5, v[14] = 6;
  std::memcpy(box.mMemoryCopy, v, sizeof v);
  box.apiGetBoundingBox(&lo, &hi);
  EXPECT_EQ(lo.x, -1.0f);
  EXPECT_EQ(lo.y, -5.0f);
  EXPECT_EQ(hi.x, 4.0f);
  EXPECT_EQ(hi.z, 6.0f);
}

TEST_F(DeviceTest, LockUnlockResizeAndDeviceLoss) {
  start();
  enVertexBuffer vb;
  ASSERT_EQ(vb.Create(5, 4), S_OK);  // stride 24
  unsigned char* bytes = nullptr;
  ASSERT_EQ(vb.apiLock(&bytes), S_OK);
  for (int i = 0; i < 96; ++i) bytes[i] = static_cast<unsigned char>(i);
  BYTE* device = nullptr;
  // This pointer looks straight into the device buffer, while apiLock gave out other memory.
  // apiUnlock(0) leaves the device bytes as they were, and apiUnlock(1) copies the 4 * 24 = 96
  // written bytes over.
  vb.mBuffer->Lock(0, 0, &device, 0);
  vb.apiUnlock(0);
  EXPECT_EQ(device[5], 0);
  vb.apiUnlock(1);
  EXPECT_EQ(device[95], 95);

  // Growing from four to six vertices must keep the old contents, of which byte 95 is the last.
  ASSERT_EQ(vb.apiSetSize(6, 1), S_OK);
  EXPECT_EQ(vb.vertexCount(), 6u);
  EXPECT_EQ(vb.mMemoryCopy[95], 95);

  // Loss: the device buffer goes and its stream binding with it; restore
  // brings the contents back.
  mDevice.apiSetStreamSource(0, &vb);
  IDirect3DVertexBuffer8* old = vb.mBuffer;
  ASSERT_EQ(vb.grReleaseDeviceObjects(), S_OK);
  EXPECT_EQ(vb.mBuffer, nullptr);
  ASSERT_EQ(vb.grRestoreDeviceObjects(), S_OK);
  ASSERT_NE(vb.mBuffer, nullptr);
  vb.mBuffer->Lock(0, 0, &device, 0);
  EXPECT_EQ(device[95], 95);
  mRecorder.clearCalls();
  mDevice.apiSetStreamSource(0, &vb);
  // The same buffer object is set again, yet the call must reach the device: a binding left in the
  // mirror from before the loss would make it look repeated and give a count of 0.
  EXPECT_EQ(mRecorder.count("SetStreamSource"), 1);
  (void)old;

  // A failed creation is retried once after discarding managed resources.
  mRecorder.createVertexBufferResults = {E_OUTOFMEMORY, S_OK};
  enVertexBuffer retried;
  EXPECT_EQ(retried.Create(1, 1), S_OK);
  EXPECT_EQ(mRecorder.count("ResourceManagerDiscardBytes"), 1);
}

}  // namespace
