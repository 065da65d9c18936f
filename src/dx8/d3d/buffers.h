// Vertex and index buffers of the device over client memory: the static,
// settable and dynamic (two blocks used in turn) vertex buffers and the
// 16-bit index buffer that caches its drawing in a display list.
#pragma once

#include <cstdint>
#include <ctime>

#include "dx8/core/unknown.h"
#include "dx8/d3d/d3d8.h"

namespace Quarn {

// Told when a buffer goes away, so that no binding keeps pointing at it;
// the device installs them.
inline void (*gVertexBufferDeleted)(Windows::IDirect3DVertexBuffer8* buffer) = nullptr;
inline void (*gIndexBufferDeleted)(Windows::IDirect3DIndexBuffer8* buffer) = nullptr;

// The clock of the buffers' lock and unlock times (seconds, as time()).
using BufferClock = std::time_t (*)();
// Null restores time(). For tests.
void setBufferClock(BufferClock clock);
std::time_t bufferNow();

// A new value from a process-wide counter: a buffer takes one when it is made
// and at every change, so two different contents of buffers never share one.
uint64_t nextChangeStamp();

// The memory block shared by every buffer kind.
struct ResourceMemory {
  explicit ResourceMemory(Windows::UINT length) : length(length) {}
  ~ResourceMemory() { release(); }
  ResourceMemory(const ResourceMemory&) = delete;
  ResourceMemory& operator=(const ResourceMemory&) = delete;

  // *out = block + offset, allocating the block (zeroed, whole length) on
  // first use. -2020 with *out null when offset + size passes the length;
  // 8 with *out null when the allocation fails.
  Windows::HRESULT lock(Windows::UINT offset, Windows::UINT size, Windows::BYTE** out);
  // Frees an owned block; takes the caller's memory (never freed here).
  void setBuffer(void* memory);
  // Asserts "mOwner == false" (and goes on) when the block is owned.
  void setLength(Windows::UINT newLength);
  void release();

  uint8_t* buffer = nullptr;
  Windows::UINT length = 0;
  bool mOwner = true;
  Windows::IDirect3DDevice8* device = nullptr;  // no reference held
};

// The resource operations every buffer (and texture) answers alike:
// nothing to do, 0.
template <class Interface>
class IDirect3DResourceImp : public UnknownImp<Interface> {
 public:
  explicit IDirect3DResourceImp(Windows::UINT length) : mMemory(length) {}

  Windows::HRESULT GetDevice(Windows::IDirect3DDevice8** out) override {
    if (out) *out = mMemory.device;
    return 0;
  }
  Windows::HRESULT SetPrivateData(Windows::REFIID, const void*, Windows::DWORD,
                                  Windows::DWORD) override {
    return 0;
  }
  Windows::HRESULT GetPrivateData(Windows::REFIID, void*, Windows::DWORD*) override { return 0; }
  Windows::HRESULT FreePrivateData(Windows::REFIID) override { return 0; }
  Windows::DWORD SetPriority(Windows::DWORD) override { return 0; }
  Windows::DWORD GetPriority() override { return 0; }
  void PreLoad() override {}
  Windows::D3DRESOURCETYPE GetType() override { return Windows::D3DRESOURCETYPE{}; }

  void setDevice(Windows::IDirect3DDevice8* device) { mMemory.device = device; }
  void setBuffer(void* memory) { mMemory.setBuffer(memory); }
  void setLength(Windows::UINT length) { mMemory.setLength(length); }
  Windows::UINT length() const { return mMemory.length; }
  bool owner() const { return mMemory.mOwner; }

 protected:
  ResourceMemory mMemory;
};

// A static vertex buffer: one block of client memory, drawn as client arrays.
class IDirect3DVertexBufferImp : public IDirect3DResourceImp<Windows::IDirect3DVertexBuffer8> {
 public:
  IDirect3DVertexBufferImp(Windows::UINT length, Windows::DWORD usage, Windows::DWORD fvf,
                           Windows::D3DPOOL pool);
  // Tells the device (gVertexBufferDeleted) so that no stream keeps
  // pointing here.
  ~IDirect3DVertexBufferImp() override;

  // Marks the contents changed (now), then locks as ResourceMemory::lock.
  Windows::HRESULT Lock(Windows::UINT offset, Windows::UINT size, Windows::BYTE** out,
                        Windows::DWORD flags) override;
  Windows::HRESULT Unlock() override { return 0; }
  Windows::HRESULT GetDesc(Windows::D3DVERTEXBUFFER_DESC* desc) override;

  // The render-lock protocol of one draw: Part1 returns 1 when the arrays
  // must be specified from IGetRenderBuf; Part2 tells whether they were
  // specified and stay valid; IRenderUnlock ends the draw.
  virtual uint8_t* IGetRenderBuf() { return mMemory.buffer; }
  virtual int IRenderLock_Part1() { return 1; }
  virtual void IRenderLock_Part2(bool) {}
  virtual void IRenderUnlock() {}
  // The bytes drawing may read from IGetRenderBuf.
  virtual Windows::UINT renderLength() const { return mMemory.buffer ? mMemory.length : 0; }

  Windows::DWORD fvf() const { return mDesc.FVF; }
  // The contents changed: the changed flag and a new change stamp.
  void markChanged() {
    mChanged = 1;
    mChangeStamp = nextChangeStamp();
  }
  uint64_t changeStamp() const { return mChangeStamp; }
  int mChanged = 1;
  std::time_t mLastLock = 0;

 private:
  Windows::D3DVERTEXBUFFER_DESC mDesc{};
  uint64_t mChangeStamp = nextChangeStamp();
};

// A static buffer whose memory the device points at caller memory.
class IDirect3DSettableVertexBufferImp : public IDirect3DVertexBufferImp {
 public:
  using IDirect3DVertexBufferImp::IDirect3DVertexBufferImp;
};

// Two blocks written and drawn in turn. Without the card's direct-memory
// and fence abilities (the case here), the blocks stay client memory.
class VertexBuffer {
 public:
  struct Slot {
    uint8_t* data = nullptr;
    uint32_t vertexArrayObject = 0;
    uint32_t fence = 0;
    int arraysSet = 0;
    int modified = 0;
  };

  VertexBuffer() = default;
  // Throws std::exception when a block cannot be allocated.
  VertexBuffer(uint32_t length, uint32_t stride);
  virtual ~VertexBuffer();
  VertexBuffer(const VertexBuffer&) = delete;
  VertexBuffer& operator=(const VertexBuffer&) = delete;

  // Allocates both blocks of length bytes; throws std::exception when it
  // cannot. The first time (while mMaxDMALen is 0) it runs envCheck first.
  void Init(uint32_t length, uint32_t stride);
  // The capability probe, in the current context: mMaxDMALen becomes the
  // card's limit of a vertex array range (0 without one; logged at info
  // level as "Max Verts for array range:%d"), and mUseAbilities 1 when the
  // card offers both GL_APPLE_vertex_array_object and GL_APPLE_fence (also
  // logged). The blocks stay client memory whatever it finds.
  static void envCheck();
  // A drawing path of its own: points the vertex, texture (unit 0) and
  // colour arrays at the render block, a vertex being a position (3 floats
  // at 0), texture coordinates (2 floats at 12) and a colour (4 floats at
  // 20) every stride bytes. Nothing without blocks.
  void TestBind();
  // Draws the first count vertices of the arrays TestBind set. Draws nothing
  // and returns false when TestBind set none, or when the block holds fewer
  // than count such vertices.
  bool TestDraw(uint32_t mode, int count);
  // *out = the write block; marks it modified and raises the lock count.
  void Lock(uint8_t** out);
  void Unlock() { --mLockCount; }
  // Swaps to the freshly written block when nothing is locked; 1 when the
  // arrays of the render block must be specified.
  int RenderLock_Part1();
  void RenderLock_Part2(bool set);
  int RenderUnlock() { return 0; }

  uint8_t* renderData() const { return mRender->data; }
  uint8_t* writeData() const { return mWrite->data; }
  uint32_t bufferLength() const { return mLength; }
  uint32_t stride() const { return mStride; }

  static inline uint32_t mMaxDMALen = 0;
  static inline int mUseAbilities = 0;

  // What the probe reads of OpenGL: the extension string and the limit of
  // a vertex array range. Null restores OpenGL's. For tests.
  struct Probe {
    const char* (*extensions)() = nullptr;
    int (*rangeLimit)() = nullptr;
  };
  static void setProbe(const Probe* probe);

 private:
  Slot mA, mB;
  Slot* mWrite = &mA;
  Slot* mRender = &mA;
  uint32_t mLength = 0;
  uint32_t mStride = 0;
  uint32_t mCount = 0;
  int mLockCount = 0;
  // The block the test arrays point at, null before TestBind.
  const uint8_t* mTestArrays = nullptr;
};

class IDirect3DDynamicVertexBufferImp : public IDirect3DVertexBufferImp, public VertexBuffer {
 public:
  // With initialise set, both blocks are made now (vertex size taken as 40).
  IDirect3DDynamicVertexBufferImp(Windows::UINT length, Windows::DWORD usage, Windows::DWORD fvf,
                                  Windows::D3DPOOL pool, bool initialise);

  // The write block + offset; -2020 with *out null past the length.
  Windows::HRESULT Lock(Windows::UINT offset, Windows::UINT size, Windows::BYTE** out,
                        Windows::DWORD flags) override;
  Windows::HRESULT Unlock() override;
  uint8_t* IGetRenderBuf() override { return renderData(); }
  int IRenderLock_Part1() override { return RenderLock_Part1(); }
  void IRenderLock_Part2(bool set) override { RenderLock_Part2(set); }
  void IRenderUnlock() override { RenderUnlock(); }
  Windows::UINT renderLength() const override { return renderData() ? bufferLength() : 0; }
};

// 16-bit indices in client memory and one display list in which the device
// caches the drawing of these indices with one vertex buffer.
class IDirect3DIndexBufferImp : public IDirect3DResourceImp<Windows::IDirect3DIndexBuffer8> {
 public:
  // The draw a display list holds, besides its two buffers.
  struct RecordKey {
    Windows::DWORD type = 0;
    Windows::UINT primitives = 0;
    Windows::UINT minIndex = 0;
    Windows::UINT vertices = 0;
    Windows::UINT stride = 0;
    bool operator==(const RecordKey&) const = default;
  };

  // Makes the display list in the stage context (none without one).
  IDirect3DIndexBufferImp(Windows::UINT length, Windows::DWORD usage, Windows::D3DFORMAT format,
                          Windows::D3DPOOL pool);
  // Tells the device (gIndexBufferDeleted), then deletes the list in the
  // stage context.
  ~IDirect3DIndexBufferImp() override;

  Windows::HRESULT Lock(Windows::UINT offset, Windows::UINT size, Windows::BYTE** out,
                        Windows::DWORD flags) override;
  Windows::HRESULT Unlock() override;
  Windows::HRESULT GetDesc(Windows::D3DINDEXBUFFER_DESC* desc) override;

  // 1 when the display list may be recorded now with vertexBuffer: never for
  // a no-list buffer; always before the first recording; otherwise only
  // with the recorded vertex buffer, once both have been left alone for 2
  // whole seconds.
  int AllowRecreateRegistration(IDirect3DVertexBufferImp* vertexBuffer);

  // The contents changed: the changed flag and a new change stamp.
  void markChanged() {
    mChanged = 1;
    mChangeStamp = nextChangeStamp();
  }
  uint64_t changeStamp() const { return mChangeStamp; }

  const uint16_t* indices() const { return reinterpret_cast<const uint16_t*>(mMemory.buffer); }
  Windows::UINT indexCount() const { return mMemory.buffer ? mMemory.length / 2 : 0; }
  Windows::D3DFORMAT format() const { return mDesc.Format; }

  uint32_t mDisplayList = 0;
  IDirect3DVertexBufferImp* mRecorded = nullptr;  // no reference held
  RecordKey mRecordKey{};
  int mChanged = 1;
  std::time_t mLastUnlock = 0;
  int mNoList = 0;
  int mHandlerOnly = 0;
  int mSequential = 0;

 private:
  Windows::D3DINDEXBUFFER_DESC mDesc{};
  uint64_t mChangeStamp = nextChangeStamp();
};

}  // namespace Quarn
