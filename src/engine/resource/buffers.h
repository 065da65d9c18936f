// Vertex and index buffers: one Direct3D buffer each with a copy of its
// contents in memory, which is what is written into and what brings the
// buffer back after the device was lost. Read from and written as the
// chunks "VB00" and "IB00".
#pragma once

#include <string>

#include "dx8/d3d/d3d8.h"
#include "dx8/d3dx/d3dx8math.h"
#include "engine/resource/resource.h"

namespace Windows {

using EN_VB_TYPE = uint32_t;
using EN_IB_TYPE = uint32_t;

// Chunk layout: tag, u32 count, u32 type, then the data (little-endian).
extern const char VBtag[4];
extern const char IBtag[4];
constexpr uint32_t kBufferChunkHeader = 12;
constexpr uint32_t kVertexTypeCount = 13;
// The most data bytes a chunk may carry.
constexpr uint32_t kBufferChunkMaxBytes = 64u << 20;

struct enBufferUsage {
  DWORD usage;
  DWORD fvf;  // or the index format
  D3DPOOL pool;
  DWORD lockFlags;
  DWORD stride;  // bytes of a vertex or index
  DWORD positionOffset;  // in floats
  DWORD last;
};

class enVertexBuffer : public enResource {
 public:
  static const enBufferUsage UsageSpecifiers[kVertexTypeCount];

  ~enVertexBuffer() override;

  // E_INVALIDARG for a type above 12.
  HRESULT Create(EN_VB_TYPE type, uint32_t count);
  // Reads one "VB00" chunk from at most size bytes at the cursor; on success
  // the cursor moves past it. A bad tag, type or length fails and moves
  // nothing.
  HRESULT CreateFromMemory(unsigned char** cursor, unsigned long size, EN_VB_TYPE type);
  // The "VB00" chunk of this buffer, appended to out.
  void saveChunk(std::string& out) const;
  // Writes the chunk through the stream's Write(bytes, count).
  template <class Stream>
  HRESULT saveToStream(Stream* stream) const {
    std::string bytes;
    saveChunk(bytes);
    stream->Write(bytes.data(), static_cast<int>(bytes.size()));
    return S_OK;
  }
  HRESULT apiLock(unsigned char** out);
  HRESULT apiUnlock(int flush);
  HRESULT apiSetSize(uint32_t count, int keep);
  void apiGetBoundingBox(D3DXVECTOR3* minimum, D3DXVECTOR3* maximum) const;
  uint32_t vertexCount() const;
  uint32_t stride() const { return UsageSpecifiers[mType].stride; }

  HRESULT CreateCopy(enResource** copy) override;
  HRESULT ReCreate();
  HRESULT StoreResourceToMemory();
  HRESULT RestoreResourceFromMemory();
  HRESULT grDestroyDeviceObjects(int flag) override;
  HRESULT grCreateDeviceObjects(int flag) override;
  HRESULT grReleaseDeviceObjects() override;
  HRESULT grRestoreDeviceObjects() override;

  EN_VB_TYPE mType = 0;
  IDirect3DVertexBuffer8* mBuffer = nullptr;
  D3DVERTEXBUFFER_DESC mDesc{};

 private:
  HRESULT makeDeviceBuffer(uint32_t bytes);
  void releaseDeviceBuffer();
};

class enIndexBuffer : public enResource {
 public:
  static const enBufferUsage UsageSpecifiers[1];

  ~enIndexBuffer() override;

  // E_INVALIDARG for any type but 0.
  HRESULT Create(EN_IB_TYPE type, uint32_t count);
  HRESULT CreateFromMemory(unsigned char** cursor, unsigned long size, EN_IB_TYPE type);
  void saveChunk(std::string& out) const;
  template <class Stream>
  HRESULT saveToStream(Stream* stream) const {
    std::string bytes;
    saveChunk(bytes);
    stream->Write(bytes.data(), static_cast<int>(bytes.size()));
    return S_OK;
  }
  // The index count.
  uint32_t GetSize() const;
  HRESULT apiLock(unsigned char** out);
  HRESULT apiUnlock(int flush);
  HRESULT apiSetSize(uint32_t count, int keep);

  // Makes no copy; the out parameter is left as it was.
  HRESULT CreateCopy(enResource**) override { return S_OK; }
  HRESULT ReCreate();
  HRESULT StoreResourceToMemory();
  HRESULT RestoreResourceFromMemory();
  HRESULT grDestroyDeviceObjects(int flag) override;
  HRESULT grCreateDeviceObjects(int flag) override;
  HRESULT grReleaseDeviceObjects() override;
  HRESULT grRestoreDeviceObjects() override;

  EN_IB_TYPE mType = 0;
  IDirect3DIndexBuffer8* mBuffer = nullptr;
  D3DINDEXBUFFER_DESC mDesc{};

 private:
  uint32_t indexSize() const;
  HRESULT makeDeviceBuffer(uint32_t bytes);
  void releaseDeviceBuffer();
};

// Without the engine's device a buffer keeps its memory copy only, until
// grCreateDeviceObjects or grRestoreDeviceObjects makes the device buffer
// (the writers in tools/ build chunks this way).

// Buffers outside the cache, made empty with a type and count; null on
// failure (the code in *result when given).
enVertexBuffer* CreateResourceVB(EN_VB_TYPE type, uint32_t count, HRESULT* result = nullptr);
enIndexBuffer* CreateResourceIB(EN_IB_TYPE type, uint32_t count, HRESULT* result = nullptr);

}  // namespace Windows
