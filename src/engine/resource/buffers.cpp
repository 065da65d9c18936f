// Vertex and index buffers, their chunks and their device buffers.
#include "engine/resource/buffers.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "engine/device/device.h"
#include "platform/base/logging.h"

namespace Windows {

// The header's extern declarations give both tags external linkage, which a const at namespace
// scope would not have otherwise. They carry no terminating zero, so they are compared and written
// with a length of 4.
const char VBtag[4] = {'V', 'B', '0', '0'};
const char IBtag[4] = {'I', 'B', '0', '0'};

constexpr DWORD kDynamic = D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC;
constexpr DWORD kStatic = D3DUSAGE_WRITEONLY;
constexpr DWORD kDiscard = D3DLOCK_DISCARD;

// Indexed by vertex type, with the fields in the order of enBufferUsage. Every row uses the
// default pool, so writers work on the memory copy and apiUnlock uploads it. The stride converts
// between vertex counts and bytes, so changing one also changes how stored chunks of that type are
// measured.
const enBufferUsage enVertexBuffer::UsageSpecifiers[kVertexTypeCount] = {
    {kDynamic, 0, D3DPOOL_DEFAULT, kDiscard, 36, 0, 0},
    {kStatic, 0, D3DPOOL_DEFAULT, 0, 32, 0, 0},
    {kStatic, 0, D3DPOOL_DEFAULT, 0, 32, 0, 0},
    {kStatic, 0, D3DPOOL_DEFAULT, 0, 36, 0, 0},
    {kDynamic, 0x144, D3DPOOL_DEFAULT, kDiscard, 28, 0, 0},
    {kStatic, 0, D3DPOOL_DEFAULT, 0, 24, 0, 0},
    {kStatic, 0, D3DPOOL_DEFAULT, kDiscard, 20, 0, 0},
    {kDynamic, 0, D3DPOOL_DEFAULT, kDiscard, 44, 0, 0},
    {kDynamic, 0, D3DPOOL_DEFAULT, kDiscard, 48, 0, 24},
    {kDynamic, 0, D3DPOOL_DEFAULT, kDiscard, 28, 0, 0},
    {kDynamic, 0, D3DPOOL_DEFAULT, kDiscard, 20, 0, 0},
    {kDynamic, 0, D3DPOOL_DEFAULT, kDiscard, 48, 0, 40},
    {kDynamic, 0, D3DPOOL_DEFAULT, kDiscard, 64, 0, 40},
};

// The fvf field holds the index format here.
const enBufferUsage enIndexBuffer::UsageSpecifiers[1] = {
    {kDynamic, D3DFMT_INDEX16, D3DPOOL_DEFAULT, kDiscard, 2, 0, 0},
};

namespace {

// Built byte by byte, so the pointer needs no alignment and the processor's byte order does not
// matter: 90 00 00 00 in hex gives 0x90, or 144.
uint32_t readLE32(const unsigned char* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

void appendLE32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Copies words of `unit` bytes from little-endian order into the
// processor's, or back (the same swap either way).
void copySwapped(unsigned char* to, const unsigned char* from, size_t bytes, int unit) {
  if constexpr (std::endian::native == std::endian::little) {
    if (bytes) std::memcpy(to, from, bytes);
  } else {
    // Reverses the bytes inside each unit: with a unit of 2, the bytes 34 12 become 12 34. The two
    // areas must not overlap.
    for (size_t i = 0; i + unit <= bytes; i += unit)
      for (int k = 0; k < unit; ++k) to[i + k] = from[i + unit - 1 - k];
  }
}

IDirect3DDevice8* d3dDevice() {
  enDevice* d = engineDevice();
  return d ? d->device() : nullptr;
}

// Reads a chunk's header: the tag must match and count x unit must fit in
// what is left and the cap.
HRESULT readChunkHeader(unsigned char* at, unsigned long size, const char* tag, uint32_t unit,
                        uint32_t typeLimit, uint32_t* count, uint32_t* type, uint32_t* bytes) {
  // The length is tested before the tag is read, and this also keeps size - kBufferChunkHeader
  // from wrapping below.
  if (!at || size < kBufferChunkHeader || std::memcmp(at, tag, 4) != 0) return E_FAIL;
  *count = readLE32(at + 4);
  *type = readLE32(at + 8);
  // The vertex buffer uses this type as an index into UsageSpecifiers, so it must be bounded
  // before it is handed back for use.
  if (*type >= typeLimit) return E_INVALIDARG;
  // Multiplied in 64 bits because the count comes from the chunk: 0x80000000 x 2 would wrap to 0
  // in 32 bits and pass the checks.
  const uint64_t total = uint64_t{*count} * unit;
  if (total > kBufferChunkMaxBytes || total > size - kBufferChunkHeader) return E_FAIL;
  *bytes = static_cast<uint32_t>(total);
  return S_OK;
}

}  // namespace

// --- Vertex buffers.

enVertexBuffer::~enVertexBuffer() { releaseDeviceBuffer(); }

// Drops the device side only. mMemoryCopy and mDesc stay, so ReCreate still knows the size. The
// device is told first, while mBuffer is still valid.
void enVertexBuffer::releaseDeviceBuffer() {
  if (!mBuffer) return;
  if (enDevice* d = engineDevice()) d->apiWarnStreamSourceDelete(this);
  SAFE_RELEASE(mBuffer);
}

// Fills mDesc first, so size and pool are known even if no device buffer follows. mBuffer must be
// null on entry, since it is overwritten. The size comes by value because ReCreate passes
// mDesc.Size, and mDesc is rewritten at once.
HRESULT enVertexBuffer::makeDeviceBuffer(uint32_t bytes) {
  mDesc = D3DVERTEXBUFFER_DESC{D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER,
                               UsageSpecifiers[mType].usage, UsageSpecifiers[mType].pool, bytes,
                               UsageSpecifiers[mType].fvf};
  // Zero bytes is a valid size with nothing to create; mBuffer stays null and apiUnlock then has
  // nothing to upload.
  if (bytes == 0) return S_OK;
  // Without a device the buffer lives in memory only (as while the device
  // is lost) until grCreateDeviceObjects makes its device buffer.
  IDirect3DDevice8* dev = d3dDevice();
  if (!dev) return S_OK;
  const enBufferUsage& u = UsageSpecifiers[mType];
  HRESULT hr = dev->CreateVertexBuffer(bytes, u.usage, u.fvf, u.pool, &mBuffer);
  // Managed resources may be occupying the video memory. ResourceManagerDiscardBytes(0) evicts
  // them, and the creation is tried once more.
  if (hr < 0 && u.pool == D3DPOOL_DEFAULT) {
    XSmartLog::WriteError("Creation of default pool VB failed!!!");
    dev->ResourceManagerDiscardBytes(0);
    hr = dev->CreateVertexBuffer(bytes, u.usage, u.fvf, u.pool, &mBuffer);
  }
  if (hr < 0) {
    mBuffer = nullptr;
    return hr;
  }
  mBuffer->GetDesc(&mDesc);
  return S_OK;
}

HRESULT enVertexBuffer::Create(EN_VB_TYPE type, uint32_t count) {
  if (type >= kVertexTypeCount) return E_INVALIDARG;
  // A 64-bit product, held against the cap before it is narrowed: 4 vertices of type 0 need 4 x 36
  // = 144 bytes. A refusal here leaves the present buffer untouched.
  const uint64_t bytes = uint64_t{count} * UsageSpecifiers[type].stride;
  if (bytes > kBufferChunkMaxBytes) return E_INVALIDARG;
  releaseDeviceBuffer();
  mType = type;
  HRESULT hr = makeDeviceBuffer(static_cast<uint32_t>(bytes));
  if (hr < 0) return hr;
  delete[] mMemoryCopy;
  // At least one byte is allocated, even for an empty buffer. The bytes are uninitialised, and
  // nothing is uploaded until the caller writes them and flushes.
  mMemoryCopy = new unsigned char[bytes ? bytes : 1];
  return S_OK;
}

// The type argument is ignored; the type stored in the chunk decides. The header and length are
// checked before the old device buffer is released, so a malformed chunk leaves the buffer as it
// was.
HRESULT enVertexBuffer::CreateFromMemory(unsigned char** cursor, unsigned long size, EN_VB_TYPE) {
  if (!cursor) return E_FAIL;
  uint32_t count = 0, type = 0, bytes = 0;
  // The stride is known only once the type has been read, so a unit of 1 makes just a first check
  // here and the real length is checked below.
  HRESULT hr = readChunkHeader(*cursor, size, VBtag, 1, kVertexTypeCount, &count, &type, &bytes);
  if (hr < 0) return hr;
  const uint64_t total = uint64_t{count} * UsageSpecifiers[type].stride;
  if (total > kBufferChunkMaxBytes || total > size - kBufferChunkHeader) return E_FAIL;
  // Four vertices of type 0 give 144 data bytes, so the cursor ends 12 + 144 = 156 bytes further
  // on.
  bytes = static_cast<uint32_t>(total);
  const unsigned char* data = *cursor + kBufferChunkHeader;
  releaseDeviceBuffer();
  mType = type;
  hr = makeDeviceBuffer(bytes);
  if (hr < 0) return hr;
  auto* copy = new unsigned char[bytes ? bytes : 1];
  // The strides in UsageSpecifiers are all multiples of 4, so swapping by 4-byte words leaves no
  // bytes over.
  copySwapped(copy, data, bytes, 4);
  delete[] mMemoryCopy;
  mMemoryCopy = copy;
  apiUnlock(1);
  *cursor += kBufferChunkHeader + bytes;
  return S_OK;
}

// Derived from mDesc.Size, which is set even without a device, so the count also holds for a
// buffer that lives in memory only.
uint32_t enVertexBuffer::vertexCount() const { return mDesc.Size / stride(); }

void enVertexBuffer::saveChunk(std::string& out) const {
  out.append(VBtag, 4);
  appendLE32(out, vertexCount());
  appendLE32(out, mType);
  const size_t bytes = size_t{vertexCount()} * stride();
  const size_t at = out.size();
  // resize fills the new bytes with zeros, and these are what the chunk carries when there is no
  // memory copy.
  out.resize(at + bytes);
  if (mMemoryCopy) copySwapped(reinterpret_cast<unsigned char*>(out.data()) + at, mMemoryCopy, bytes, 4);
}

// For the default pool nothing is locked on the device: the caller gets the memory copy, and its
// changes reach the device only through apiUnlock with a non-zero flush. The pointer is null when
// there is no memory copy, so the caller must test it as well as the result.
HRESULT enVertexBuffer::apiLock(unsigned char** out) {
  if (mDesc.Pool == D3DPOOL_DEFAULT) {
    *out = mMemoryCopy;
    return S_OK;
  }
  HRESULT e = mBuffer ? mBuffer->Lock(0, 0, out, UsageSpecifiers[mType].lockFlags) : E_FAIL;
  if (e != S_OK) QN_assert_failed("e == S_OK", "Original_Source/cpp/enResource", 543);
  return e;
}

HRESULT enVertexBuffer::apiUnlock(int flush) {
  if (mDesc.Pool != D3DPOOL_DEFAULT) return mBuffer ? mBuffer->Unlock() : E_FAIL;
  // A missing device buffer counts as success: the changes stay in the memory copy and are
  // uploaded when grRestoreDeviceObjects has made the buffer again.
  if (!flush || !mBuffer || mDesc.Size == 0) return S_OK;
  BYTE* data = nullptr;
  HRESULT e = mBuffer->Lock(0, 0, &data, UsageSpecifiers[mType].lockFlags);
  if (e != S_OK || !data) {
    QN_assert_failed("e == S_OK", "Original_Source/cpp/enResource", 555);
    return e != S_OK ? e : E_FAIL;
  }
  // The whole buffer is uploaded, not just the changed part, because a discard lock gives up the
  // old device contents and a partial copy would leave the rest undefined.
  if (mMemoryCopy) std::memcpy(data, mMemoryCopy, mDesc.Size);
  e = mBuffer->Unlock();
  if (e != S_OK) QN_assert_failed("e == S_OK", "Original_Source/cpp/enResource", 559);
  return e;
}

HRESULT enVertexBuffer::apiSetSize(uint32_t count, int keep) {
  const uint64_t bytes = uint64_t{count} * stride();
  if (bytes > kBufferChunkMaxBytes) return E_INVALIDARG;
  // Must be read before makeDeviceBuffer overwrites mDesc with the new size.
  const uint32_t oldSize = mDesc.Size;
  releaseDeviceBuffer();
  HRESULT hr = makeDeviceBuffer(static_cast<uint32_t>(bytes));
  if (hr != S_OK) {
    QN_assert_failed("hr == S_OK", "Original_Source/cpp/enResource", 434);
    return hr;
  }
  auto* copy = new unsigned char[bytes ? bytes : 1];
  // Growing type 0 from 4 to 6 vertices keeps 144 of 216 bytes and leaves the last 72
  // uninitialised. Nothing is uploaded here; that takes an apiUnlock(1).
  if (keep == 1 && mMemoryCopy) std::memcpy(copy, mMemoryCopy, std::min<uint64_t>(oldSize, bytes));
  delete[] mMemoryCopy;
  mMemoryCopy = copy;
  return S_OK;
}

void enVertexBuffer::apiGetBoundingBox(D3DXVECTOR3* minimum, D3DXVECTOR3* maximum) const {
  // The box starts inside out, so the first vertex sets both corners. With no vertices or no
  // memory copy it stays that way, with the minimum above the maximum.
  minimum->x = minimum->y = minimum->z = 1e10f;
  maximum->x = maximum->y = maximum->z = -1e10f;
  if (!mMemoryCopy) return;
  const uint32_t n = vertexCount();
  const uint32_t floatsPerVertex = stride() / 4;
  const uint32_t offset = UsageSpecifiers[mType].positionOffset;
  for (uint32_t k = 0; k < n; ++k) {
    float p[3];
    // The index and the offset both count floats, hence the times 4 at the end: with a stride of
    // 32, vertex 2 starts at (2 x 8 + 0) x 4 = byte 64.
    std::memcpy(p, mMemoryCopy + (size_t{k} * floatsPerVertex + offset) * 4, sizeof p);
    minimum->x = std::min(minimum->x, p[0]);
    minimum->y = std::min(minimum->y, p[1]);
    minimum->z = std::min(minimum->z, p[2]);
    maximum->x = std::max(maximum->x, p[0]);
    maximum->y = std::max(maximum->y, p[1]);
    maximum->z = std::max(maximum->z, p[2]);
  }
}

HRESULT enVertexBuffer::CreateCopy(enResource** copy) {
  HRESULT hr = S_OK;
  enVertexBuffer* vb = CreateResourceVB(mType, vertexCount(), &hr);
  if (!vb) {
    QN_assert_failed("SUCCEEDED(hr)", "Original_Source/cpp/enResource", 526);
    return hr;
  }
  if (mMemoryCopy && mDesc.Size) std::memcpy(vb->mMemoryCopy, mMemoryCopy, mDesc.Size);
  // The memory contents were copied directly, so the new buffer's device side needs this flush to
  // match them.
  vb->apiUnlock(1);
  *copy = vb;
  return S_OK;
}

// mDesc outlives the device buffer, so its size is enough to make the buffer again. The contents
// have to be brought back separately by RestoreResourceFromMemory.
HRESULT enVertexBuffer::ReCreate() {
  if (mBuffer) return S_OK;
  return makeDeviceBuffer(mDesc.Size);
}

HRESULT enVertexBuffer::StoreResourceToMemory() {
  // An existing memory copy is kept, never overwritten from the device.
  if (mMemoryCopy) return E_INVALIDARG;
  mMemoryCopy = new unsigned char[mDesc.Size ? mDesc.Size : 1];
  if (!mBuffer || mDesc.Size == 0) return S_OK;
  BYTE* data = nullptr;
  if (mBuffer->Lock(0, 0, &data, D3DLOCK_READONLY) == S_OK && data) {
    std::memcpy(mMemoryCopy, data, mDesc.Size);
    mBuffer->Unlock();
  }
  return S_OK;
}

HRESULT enVertexBuffer::RestoreResourceFromMemory() {
  if (!mMemoryCopy) return E_FAIL;
  return apiUnlock(1);
}

HRESULT enVertexBuffer::grDestroyDeviceObjects(int) {
  releaseDeviceBuffer();
  return S_OK;
}

// A non-zero flag also uploads the memory copy; with zero a newly made device buffer is left
// unfilled.
HRESULT enVertexBuffer::grCreateDeviceObjects(int flag) {
  HRESULT hr = ReCreate();
  if (hr < 0) return hr;
  return flag ? RestoreResourceFromMemory() : S_OK;
}

// Direct3D 8 cannot reset a device while default pool resources exist, so the buffer goes here and
// grRestoreDeviceObjects rebuilds it. The memory copy carries the contents across.
HRESULT enVertexBuffer::grReleaseDeviceObjects() {
  if (UsageSpecifiers[mType].pool == D3DPOOL_DEFAULT) releaseDeviceBuffer();
  return S_OK;
}

HRESULT enVertexBuffer::grRestoreDeviceObjects() {
  if (UsageSpecifiers[mType].pool != D3DPOOL_DEFAULT) return S_OK;
  HRESULT hr = ReCreate();
  if (hr < 0) return hr;
  return RestoreResourceFromMemory();
}

// --- Index buffers.

enIndexBuffer::~enIndexBuffer() { releaseDeviceBuffer(); }

uint32_t enIndexBuffer::indexSize() const {
  return GetFormatElementSize(static_cast<D3DFORMAT>(UsageSpecifiers[0].fvf));
}

void enIndexBuffer::releaseDeviceBuffer() {
  if (!mBuffer) return;
  if (enDevice* d = engineDevice()) d->apiWarnIndicesDelete(this);
  SAFE_RELEASE(mBuffer);
}

// Follows the same steps as the vertex buffer: mDesc first, then the device buffer, with one retry
// after managed resources are evicted. Here too mBuffer must be null on entry.
HRESULT enIndexBuffer::makeDeviceBuffer(uint32_t bytes) {
  const enBufferUsage& u = UsageSpecifiers[0];
  mDesc = D3DINDEXBUFFER_DESC{static_cast<D3DFORMAT>(u.fvf), D3DRTYPE_INDEXBUFFER, u.usage, u.pool,
                              bytes};
  if (bytes == 0) return S_OK;
  IDirect3DDevice8* dev = d3dDevice();
  if (!dev) return S_OK;
  HRESULT hr = dev->CreateIndexBuffer(bytes, u.usage, static_cast<D3DFORMAT>(u.fvf), u.pool, &mBuffer);
  if (hr < 0 && u.pool == D3DPOOL_DEFAULT) {
    XSmartLog::WriteError("Creation of default pool IB failed!!!");
    dev->ResourceManagerDiscardBytes(0);
    hr = dev->CreateIndexBuffer(bytes, u.usage, static_cast<D3DFORMAT>(u.fvf), u.pool, &mBuffer);
  }
  if (hr < 0) {
    mBuffer = nullptr;
    return hr;
  }
  mBuffer->GetDesc(&mDesc);
  return S_OK;
}

HRESULT enIndexBuffer::Create(EN_IB_TYPE type, uint32_t count) {
  if (type != 0) return E_INVALIDARG;
  const uint64_t bytes = uint64_t{count} * indexSize();
  if (bytes > kBufferChunkMaxBytes) return E_INVALIDARG;
  releaseDeviceBuffer();
  mType = type;
  HRESULT hr = makeDeviceBuffer(static_cast<uint32_t>(bytes));
  if (hr < 0) return hr;
  delete[] mMemoryCopy;
  mMemoryCopy = new unsigned char[bytes ? bytes : 1];
  return S_OK;
}

HRESULT enIndexBuffer::CreateFromMemory(unsigned char** cursor, unsigned long size, EN_IB_TYPE) {
  if (!cursor) return E_FAIL;
  uint32_t count = 0, type = 0, bytes = 0;
  // With a unit of 2 and a type limit of 1, the header check accepts type 0 only and already
  // yields the full data length, so no second check follows. Six indices give 12 data bytes, and
  // the cursor moves 24.
  HRESULT hr = readChunkHeader(*cursor, size, IBtag, 2, 1, &count, &type, &bytes);
  if (hr < 0) return hr;
  const unsigned char* data = *cursor + kBufferChunkHeader;
  releaseDeviceBuffer();
  mType = type;
  hr = makeDeviceBuffer(bytes);
  if (hr < 0) return hr;
  auto* copy = new unsigned char[bytes ? bytes : 1];
  copySwapped(copy, data, bytes, 2);
  delete[] mMemoryCopy;
  mMemoryCopy = copy;
  apiUnlock(1);
  *cursor += kBufferChunkHeader + bytes;
  return S_OK;
}

// Indices are 16 bits wide. Another format in UsageSpecifiers would also need changes here, in
// saveChunk and in the unit that CreateFromMemory passes.
uint32_t enIndexBuffer::GetSize() const { return mDesc.Size / 2; }

void enIndexBuffer::saveChunk(std::string& out) const {
  out.append(IBtag, 4);
  appendLE32(out, GetSize());
  appendLE32(out, mType);
  const size_t bytes = size_t{GetSize()} * 2;
  const size_t at = out.size();
  out.resize(at + bytes);
  if (mMemoryCopy) copySwapped(reinterpret_cast<unsigned char*>(out.data()) + at, mMemoryCopy, bytes, 2);
}

// Hands out the memory copy for the default pool, as the vertex buffer does, so writing works
// while there is no device buffer.
HRESULT enIndexBuffer::apiLock(unsigned char** out) {
  if (mDesc.Pool == D3DPOOL_DEFAULT) {
    *out = mMemoryCopy;
    return S_OK;
  }
  HRESULT e = mBuffer ? mBuffer->Lock(0, 0, out, UsageSpecifiers[0].lockFlags) : E_FAIL;
  if (e != S_OK) QN_assert_failed("e == S_OK", "Original_Source/cpp/enResource", 762);
  return e;
}

HRESULT enIndexBuffer::apiUnlock(int flush) {
  if (mDesc.Pool != D3DPOOL_DEFAULT) {
    HRESULT e = mBuffer ? mBuffer->Unlock() : E_FAIL;
    if (e != S_OK) QN_assert_failed("e == S_OK", "Original_Source/cpp/enResource", 783);
    return e;
  }
  // Changes made without a device buffer wait in the memory copy and still report success.
  if (!flush || !mBuffer || mDesc.Size == 0) return S_OK;
  BYTE* data = nullptr;
  HRESULT e = mBuffer->Lock(0, 0, &data, UsageSpecifiers[0].lockFlags);
  if (e != S_OK || !data) {
    QN_assert_failed("e == S_OK", "Original_Source/cpp/enResource", 773);
    return e != S_OK ? e : E_FAIL;
  }
  if (mMemoryCopy) std::memcpy(data, mMemoryCopy, mDesc.Size);
  e = mBuffer->Unlock();
  if (e != S_OK) QN_assert_failed("e == S_OK", "Original_Source/cpp/enResource", 777);
  return e;
}

HRESULT enIndexBuffer::apiSetSize(uint32_t count, int keep) {
  const uint64_t bytes = uint64_t{count} * indexSize();
  if (bytes > kBufferChunkMaxBytes) return E_INVALIDARG;
  const uint32_t oldSize = mDesc.Size;
  releaseDeviceBuffer();
  HRESULT hr = makeDeviceBuffer(static_cast<uint32_t>(bytes));
  if (hr != S_OK) return hr;
  auto* copy = new unsigned char[bytes ? bytes : 1];
  const bool kept = keep == 1 && mMemoryCopy;
  if (kept) std::memcpy(copy, mMemoryCopy, std::min<uint64_t>(oldSize, bytes));
  delete[] mMemoryCopy;
  mMemoryCopy = copy;
  // Kept contents are uploaded at once here, whereas the vertex buffer leaves that to the caller.
  // Indices past the old size are uninitialised until they are written and flushed.
  if (kept) apiUnlock(1);
  return S_OK;
}

HRESULT enIndexBuffer::ReCreate() {
  if (mBuffer) return S_OK;
  return makeDeviceBuffer(mDesc.Size);
}

HRESULT enIndexBuffer::StoreResourceToMemory() {
  if (mMemoryCopy) return E_INVALIDARG;
  mMemoryCopy = new unsigned char[mDesc.Size ? mDesc.Size : 1];
  if (!mBuffer || mDesc.Size == 0) return S_OK;
  BYTE* data = nullptr;
  if (mBuffer->Lock(0, 0, &data, D3DLOCK_READONLY) == S_OK && data) {
    std::memcpy(mMemoryCopy, data, mDesc.Size);
    mBuffer->Unlock();
  }
  return S_OK;
}

HRESULT enIndexBuffer::RestoreResourceFromMemory() {
  // The memory copy is the only source for the upload, so without one there is nothing to restore.
  if (!mMemoryCopy) return E_FAIL;
  return apiUnlock(1);
}

HRESULT enIndexBuffer::grDestroyDeviceObjects(int) {
  releaseDeviceBuffer();
  return S_OK;
}

HRESULT enIndexBuffer::grCreateDeviceObjects(int flag) {
  HRESULT hr = ReCreate();
  if (hr < 0) return hr;
  return flag ? RestoreResourceFromMemory() : S_OK;
}

// Releases the default pool buffer ahead of a device reset; mDesc and the memory copy stay for
// grRestoreDeviceObjects.
HRESULT enIndexBuffer::grReleaseDeviceObjects() {
  if (UsageSpecifiers[0].pool == D3DPOOL_DEFAULT) releaseDeviceBuffer();
  return S_OK;
}

HRESULT enIndexBuffer::grRestoreDeviceObjects() {
  if (UsageSpecifiers[0].pool != D3DPOOL_DEFAULT) return S_OK;
  HRESULT hr = ReCreate();
  if (hr < 0) return hr;
  return RestoreResourceFromMemory();
}

enVertexBuffer* CreateResourceVB(EN_VB_TYPE type, uint32_t count, HRESULT* result) {
  auto* vb = new enVertexBuffer;
  HRESULT hr = vb->Create(type, count);
  if (result) *result = hr;
  if (hr < 0) {
    // The object is reference counted, so a failed one is given up with Release. Its error has
    // been stored by now, as the null pointer alone would not explain the failure.
    vb->Release();
    return nullptr;
  }
  return vb;
}

// Also succeeds without a device, with a memory copy only. The indices start uninitialised, so the
// caller locks, fills and flushes them, as enComplexSprite::Initialize does with 0, 1, 2, 3.
enIndexBuffer* CreateResourceIB(EN_IB_TYPE type, uint32_t count, HRESULT* result) {
  auto* ib = new enIndexBuffer;
  HRESULT hr = ib->Create(type, count);
  if (result) *result = hr;
  if (hr < 0) {
    ib->Release();
    return nullptr;
  }
  return ib;
}

}  // namespace Windows
