// Vertex and index buffers: lazy blocks, offsets and bounds, descriptions,
// the dynamic buffer's two blocks and its capability probe, and when a
// display list may be recorded.
#include <gtest/gtest.h>

#include "dx8/core/dxerror.h"
#include "dx8/d3d/buffers.h"

namespace {

using namespace Windows;
using Quarn::IDirect3DDynamicVertexBufferImp;
using Quarn::IDirect3DIndexBufferImp;
using Quarn::IDirect3DVertexBufferImp;

// The clock stands still at this value, so what the buffers read as the time does not depend on
// how long a test runs.
std::time_t gNow = 1000;
std::time_t fakeNow() {
  return gNow;
}

// Installs the fake clock before a test makes its buffers and passes nullptr afterwards, so
// fakeNow does not stay installed for tests of other fixtures.
class Buffers : public ::testing::Test {
 protected:
  void SetUp() override {
    gNow = 1000;
    Quarn::setBufferClock(fakeNow);
  }
  void TearDown() override { Quarn::setBufferClock(nullptr); }
};

// A static buffer has no block until its first Lock: the render pointer is null and the render
// length 0 before it. After it the length is the full 96 bytes, not the 16 that were asked for.
TEST_F(Buffers, StaticLockAllocatesTheWholeLengthAndAddsTheOffset) {
  auto* buffer = new IDirect3DVertexBufferImp(96, D3DUSAGE_WRITEONLY, 0x112, D3DPOOL{});
  EXPECT_EQ(buffer->IGetRenderBuf(), nullptr);
  EXPECT_EQ(buffer->renderLength(), 0u);
  BYTE* at = nullptr;
  ASSERT_EQ(buffer->Lock(32, 16, &at, 0), 0);
  ASSERT_NE(buffer->IGetRenderBuf(), nullptr);
  EXPECT_EQ(at, buffer->IGetRenderBuf() + 32);
  EXPECT_EQ(buffer->renderLength(), 96u);
  // The pointer already includes the offset of 32, so index 63 is byte 95, the last of the 96.
  at[63] = 7;  // the block is the full length, whatever was asked
  buffer->Unlock();
  D3DVERTEXBUFFER_DESC desc{};
  ASSERT_EQ(buffer->GetDesc(&desc), 0);
  EXPECT_EQ(desc.Format, D3DFORMAT{});
  EXPECT_EQ(desc.Type, D3DRESOURCETYPE{});
  EXPECT_EQ(desc.Usage, D3DUSAGE_WRITEONLY);
  EXPECT_EQ(desc.Size, 96u);
  EXPECT_EQ(desc.FVF, 0x112u);
  buffer->Release();
}

// The same bounds have to hold for the static, dynamic and index buffers, so each case is run on
// all three. A refused Lock must also overwrite the caller's pointer with null.
TEST_F(Buffers, LockPastTheLengthIsRefusedWithANullPointer) {
  struct Case {
    UINT offset, size;
    HRESULT result;
  };
  // An empty range at the very end (64 + 0) is allowed, but one starting at 65 is not, even with
  // size 0. In the last case the 32-bit sum wraps round to 0x10, which a plain check of offset +
  // size against 64 would let through.
  const Case cases[] = {
      {.offset = 0, .size = 64, .result = 0},
      {.offset = 64, .size = 0, .result = 0},
      {.offset = 60, .size = 8, .result = Quarn::kDxFail},
      {.offset = 65, .size = 0, .result = Quarn::kDxFail},
      {.offset = 0xFFFFFFF0u, .size = 0x20, .result = Quarn::kDxFail},
  };
  auto* vertices = new IDirect3DVertexBufferImp(64, 0, 0, D3DPOOL{});
  auto* dynamic = new IDirect3DDynamicVertexBufferImp(64, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0,
                                                      D3DPOOL{}, true);
  auto* indices = new IDirect3DIndexBufferImp(64, 0, D3DFMT_INDEX16, D3DPOOL{});
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.offset << "+" << c.size);
    // A marker that is neither null nor a real address and is never dereferenced. If it started as
    // null, the check after a refused Lock would pass even when Lock wrote nothing.
    BYTE* at = reinterpret_cast<BYTE*>(1);
    EXPECT_EQ(vertices->Lock(c.offset, c.size, &at, 0), c.result);
    if (c.result != 0) {
      EXPECT_EQ(at, nullptr);
    }
    at = reinterpret_cast<BYTE*>(1);
    EXPECT_EQ(dynamic->Lock(c.offset, c.size, &at, 0), c.result);
    if (c.result != 0) {
      EXPECT_EQ(at, nullptr);
    }
    // Only a Lock that succeeded is paired with an Unlock. The address is checked before that
    // Unlock, while writeData still names the block that was locked.
    if (c.result == 0) {
      EXPECT_EQ(at, dynamic->writeData() + c.offset);
      dynamic->Unlock();
    }
    at = reinterpret_cast<BYTE*>(1);
    EXPECT_EQ(indices->Lock(c.offset, c.size, &at, 0), c.result);
    if (c.result != 0) {
      EXPECT_EQ(at, nullptr);
    }
  }
  vertices->Release();
  dynamic->Release();
  indices->Release();
}

// Unlike the vertex buffer, whose description leaves Format at zero, an index buffer reports the
// format it was made with. Its size is in bytes: 12 bytes hold three 32-bit indices.
TEST_F(Buffers, IndexBufferDescribesItsFormat) {
  auto* indices = new IDirect3DIndexBufferImp(12, D3DUSAGE_DYNAMIC, D3DFMT_INDEX32, D3DPOOL{});
  D3DINDEXBUFFER_DESC desc{};
  ASSERT_EQ(indices->GetDesc(&desc), 0);
  EXPECT_EQ(desc.Format, D3DFMT_INDEX32);
  EXPECT_EQ(desc.Usage, D3DUSAGE_DYNAMIC);
  EXPECT_EQ(desc.Size, 12u);
  indices->Release();
}

// Follows the two blocks through three locks, which hand out a, then b, then a again. A draw reads
// the block finished last, so a block still being written is not the one drawn.
TEST_F(Buffers, DynamicBufferDrawsTheLastWrittenBlock) {
  auto* buffer = new IDirect3DDynamicVertexBufferImp(80, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0,
                                                     D3DPOOL{}, true);
  // A precondition: the value is static and shared by every buffer in the process, and the result
  // of IRenderLock_Part1 below is expected for 0. BufferProbe sets it back to 0 after each of its
  // tests for the same reason.
  EXPECT_EQ(Quarn::VertexBuffer::mUseAbilities, 0);
  BYTE* a = nullptr;
  ASSERT_EQ(buffer->Lock(0, 0, &a, 0), 0);
  a[0] = 1;
  buffer->Unlock();
  EXPECT_EQ(buffer->IRenderLock_Part1(), 1);  // arrays specified for every draw
  buffer->IRenderLock_Part2(true);
  EXPECT_EQ(buffer->IGetRenderBuf(), a);
  buffer->IRenderUnlock();

  BYTE* b = nullptr;
  ASSERT_EQ(buffer->Lock(0, 0, &b, 0), 0);
  EXPECT_NE(b, a);
  // Locked while a draw is prepared: no swap.
  buffer->IRenderLock_Part1();
  EXPECT_EQ(buffer->IGetRenderBuf(), a);
  buffer->IRenderLock_Part2(false);
  buffer->IRenderUnlock();
  buffer->Unlock();
  // Unlocked: the draw reads the block just written, and keeps reading it.
  for (int draw = 0; draw < 2; ++draw) {
    buffer->IRenderLock_Part1();
    EXPECT_EQ(buffer->IGetRenderBuf(), b);
    buffer->IRenderLock_Part2(false);
    buffer->IRenderUnlock();
  }
  BYTE* next = nullptr;
  buffer->Lock(0, 0, &next, 0);
  buffer->Unlock();
  // There are only two blocks, so once b has been drawn the next write goes back to a.
  EXPECT_EQ(next, a);
  buffer->Release();
}

// What the capability probe reads instead of OpenGL.
const char* gProbeExtensions = "";
int gProbeLimit = 0;
// The probe is a constant pair of plain functions that cannot carry state, so the tests pass their
// inputs through the two globals.
const char* probeExtensions() {
  return gProbeExtensions;
}
int probeLimit() {
  return gProbeLimit;
}

// Swaps the source of the capability answers. The answers are kept in statics of VertexBuffer, so
// they are cleared on both sides of a test: before it, so that the fake source is asked, and after
// it, so that no fake answer reaches a later test.
class BufferProbe : public ::testing::Test {
 protected:
  void SetUp() override {
    // Static because setProbe is given its address, which has to stay valid after SetUp returns.
    static constexpr Quarn::VertexBuffer::Probe kProbe{probeExtensions, probeLimit};
    Quarn::VertexBuffer::setProbe(&kProbe);
    forget();
  }
  void TearDown() override {
    Quarn::VertexBuffer::setProbe(nullptr);
    forget();
  }
  // A limit of 0 is what makes the next buffer ask the probe again.
  static void forget() {
    Quarn::VertexBuffer::mMaxDMALen = 0;
    Quarn::VertexBuffer::mUseAbilities = 0;
  }
};

// Each case is probed twice, once by constructing a buffer and once by envCheck, and both must
// give the same pair of values.
TEST_F(BufferProbe, EnvCheckFindsWhatInitsProbeFinds) {
  struct Case {
    const char* extensions;
    int limit = 0;
    // The expected limit follows the probe's number alone: 300 is taken even without the array
    // range extension, and -4 ends as 0. The abilities value is 1 in the two cases that list both
    // the vertex array object and the fence, and 0 in the one that lacks the fence.
    uint32_t maxDMALen = 0;
    int useAbilities = 0;
  };
  // clang-format off
  const Case cases[] = {
      {.extensions = "GL_APPLE_vertex_array_range GL_APPLE_vertex_array_object GL_APPLE_fence",
       .limit = 65535,
       .maxDMALen = 65535,
       .useAbilities = 1},
      {.extensions = "GL_APPLE_fence GL_ARB_multitexture GL_APPLE_vertex_array_object",
       .useAbilities = 1},
      {.extensions = "GL_APPLE_vertex_array_object GL_ARB_multitexture", .limit = 300,
       .maxDMALen = 300},
      // Whole names only.
      {.extensions = "GL_APPLE_vertex_array_objects GL_APPLE_fence_more"},
      {.extensions = "", .limit = -4},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extensions);
    gProbeExtensions = c.extensions;
    gProbeLimit = c.limit;
    forget();
    Quarn::VertexBuffer buffer(400, 40);
    EXPECT_EQ(Quarn::VertexBuffer::mMaxDMALen, c.maxDMALen);
    EXPECT_EQ(Quarn::VertexBuffer::mUseAbilities, c.useAbilities);
    // Without this the second round of checks could pass on what the constructor had left in the
    // statics.
    forget();
    Quarn::VertexBuffer::envCheck();
    EXPECT_EQ(Quarn::VertexBuffer::mMaxDMALen, c.maxDMALen);
    EXPECT_EQ(Quarn::VertexBuffer::mUseAbilities, c.useAbilities);
  }
}

// The statics are deliberately not cleared between the three buffers. The first finds 0, so the
// second asks again and gets 300. That is not zero, so the third keeps it although the probe would
// now say 900.
TEST_F(BufferProbe, InitAsksAgainOnlyWhileTheLimitIsZero) {
  gProbeExtensions = "";
  gProbeLimit = 0;
  Quarn::VertexBuffer first(80, 40);
  EXPECT_EQ(Quarn::VertexBuffer::mMaxDMALen, 0u);
  gProbeLimit = 300;
  Quarn::VertexBuffer second(80, 40);
  EXPECT_EQ(Quarn::VertexBuffer::mMaxDMALen, 300u);
  gProbeLimit = 900;
  Quarn::VertexBuffer third(80, 40);
  EXPECT_EQ(Quarn::VertexBuffer::mMaxDMALen, 300u);
}

// setBuffer hands the object memory that belongs to the caller and ends its ownership. From then
// on setLength says how much of that memory is drawn: 24 bytes, the six floats of the array.
TEST_F(Buffers, SetLengthOnAnOwnedBufferAssertsAndSetsIt) {
  auto* buffer = new Quarn::IDirect3DSettableVertexBufferImp(4, 0, 0, D3DPOOL{});
  EXPECT_TRUE(buffer->owner());
  buffer->setLength(40);  // logs "mOwner == false" and goes on
  EXPECT_EQ(buffer->length(), 40u);
  float caller[6] = {};
  buffer->setBuffer(caller);
  EXPECT_FALSE(buffer->owner());
  buffer->setLength(24);
  EXPECT_EQ(buffer->IGetRenderBuf(), reinterpret_cast<uint8_t*>(caller));
  EXPECT_EQ(buffer->renderLength(), 24u);
  buffer->Release();  // the caller's memory is not freed
}

}  // namespace
