// Vertex and index buffers: one Direct3D buffer each with a copy of its
// contents in memory, which is what is written into and what brings the
// buffer back after the device was lost. Read from and written as the
// chunks "VB00" and "IB00".
#pragma once

#include <string>

#include "dx8/core/d3dx8math.h"
#include "dx8/d3d/d3d8.h"
#include "engine/base/resource.h"

namespace Windows {

using EN_VB_TYPE = uint32_t;
using EN_IB_TYPE = uint32_t;

// Chunk layout: tag, u32 count, u32 type, then the data (little-endian).
extern const char VBtag[4];
extern const char IBtag[4];
constexpr uint32_t kBufferChunkHeader = 12;
constexpr uint32_t kVertexTypeCount = 13;
// The most data bytes a chunk or a buffer may hold.
constexpr uint32_t kBufferChunkMaxBytes = 64u << 20;

struct enBufferUsage {
  DWORD usage;
  DWORD fvf;  // or the index format
  D3DPOOL pool;
  DWORD lockFlags;
  DWORD stride;          // bytes of a vertex or index
  DWORD positionOffset;  // in floats
  DWORD last;
};

// What vertex and index buffers share: the device buffer and its
// description, locking, the memory copy across device loss, the chunk
// reader and writer. Derived names its Direct3D calls (see buffers.cpp).
template <class Derived, class D3DBuffer, class Desc>
class enDeviceBuffer : public enResource {
 public:
  ~enDeviceBuffer() override = default;

  // Reads one chunk from at most size bytes at the cursor; on success the
  // cursor moves past it. A bad tag, type or length fails and moves nothing.
  HRESULT CreateFromMemory(unsigned char** cursor, unsigned long size, uint32_t type);
  // This buffer's chunk, appended to out.
  void saveChunk(std::string& out) const;
  // Writes the chunk through the stream's Write(bytes, count).
  template <class Stream>
  HRESULT saveToStream(Stream* stream) const {
    std::string bytes;
    saveChunk(bytes);
    stream->Write(bytes.data(), static_cast<int>(bytes.size()));
    return S_OK;
  }
  // The memory copy (default pool) or the locked device buffer.
  HRESULT apiLock(unsigned char** out);
  // With flush, the whole memory copy goes to the device buffer.
  HRESULT apiUnlock(int flush);
  // A new length of count elements; keep = 1 keeps the first ones.
  HRESULT apiSetSize(uint32_t count, int keep);
  // Elements: size / stride.
  uint32_t elementCount() const { return mDesc.Size / elementSize(); }

  HRESULT ReCreate();
  HRESULT StoreResourceToMemory();
  HRESULT RestoreResourceFromMemory();
  HRESULT grDestroyDeviceObjects(int flag) override;
  HRESULT grCreateDeviceObjects(int flag) override;
  HRESULT grReleaseDeviceObjects() override;
  HRESULT grRestoreDeviceObjects() override;

  uint32_t mType = 0;
  D3DBuffer* mBuffer = nullptr;
  Desc mDesc{};

 protected:
  HRESULT create(uint32_t type, uint32_t count);
  HRESULT makeDeviceBuffer(uint32_t bytes);
  // Called on each new device buffer.
  virtual void deviceBufferMade() {}
  void releaseDeviceBuffer();
  uint32_t elementSize() const;
  const enBufferUsage& usage() const;
};

class enVertexBuffer;
class enIndexBuffer;
extern template class enDeviceBuffer<enVertexBuffer, IDirect3DVertexBuffer8, D3DVERTEXBUFFER_DESC>;
extern template class enDeviceBuffer<enIndexBuffer, IDirect3DIndexBuffer8, D3DINDEXBUFFER_DESC>;

class enVertexBuffer
    : public enDeviceBuffer<enVertexBuffer, IDirect3DVertexBuffer8, D3DVERTEXBUFFER_DESC> {
 public:
  static const enBufferUsage UsageSpecifiers[kVertexTypeCount];

  ~enVertexBuffer() override;

  // E_INVALIDARG for a type above 12.
  HRESULT Create(EN_VB_TYPE type, uint32_t count) { return create(type, count); }
  void apiGetBoundingBox(D3DXVECTOR3* minimum, D3DXVECTOR3* maximum) const;
  uint32_t vertexCount() const { return elementCount(); }
  uint32_t stride() const { return UsageSpecifiers[mType].stride; }
  HRESULT CreateCopy(enResource** copy) override;
};

class enIndexBuffer
    : public enDeviceBuffer<enIndexBuffer, IDirect3DIndexBuffer8, D3DINDEXBUFFER_DESC> {
 public:
  static const enBufferUsage UsageSpecifiers[1];

  ~enIndexBuffer() override;

  // E_INVALIDARG for any type but 0.
  HRESULT Create(EN_IB_TYPE type, uint32_t count) { return create(type, count); }
  // The index count.
  uint32_t GetSize() const { return elementCount(); }
  // Makes no copy; the out parameter is left as it was.
  HRESULT CreateCopy(enResource**) override { return S_OK; }
  // Marks the buffer as holding 0, 1, 2 ... in order: an indexed draw then
  // reads the vertices in order from its start index and never the index
  // values (which wrap at 2^16). Kept across device buffer re-creation.
  void setSequential(int on);
  int sequential() const { return mSequential; }

 private:
  void deviceBufferMade() override;
  int mSequential = 0;
};

// Without the engine's device a buffer keeps its memory copy only, until
// grCreateDeviceObjects or grRestoreDeviceObjects makes the device buffer
// (the writers in tools/ build chunks this way).

// Buffers outside the cache, made empty with a type and count; null on
// failure (the code in *result when given).
enVertexBuffer* CreateResourceVB(EN_VB_TYPE type, uint32_t count, HRESULT* result = nullptr);
enIndexBuffer* CreateResourceIB(EN_IB_TYPE type, uint32_t count, HRESULT* result = nullptr);
// Buffers outside the cache read from one chunk of at most size bytes at the
// cursor (which moves past it); null on failure.
enVertexBuffer* CreateResourceVBFromMemory(unsigned char** cursor, unsigned long size,
                                           HRESULT* result = nullptr);
enIndexBuffer* CreateResourceIBFromMemory(unsigned char** cursor, unsigned long size,
                                          HRESULT* result = nullptr);

}  // namespace Windows
