// Vertex and index buffers, their chunks and their device buffers.
#include "engine/device/buffers.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "dx8/d3d/buffers.h"
#include "engine/device/device.h"
#include "platform/base/logging.h"

namespace Windows {

// Keeps vertex and index data twice: in a memory copy and in a Direct3D buffer. The template
// enDeviceBuffer does the work for both sorts, and Kind supplies what differs. For the default
// pool, callers write into the memory copy through apiLock, and apiUnlock with a non-zero flush
// sends it to the device. When the device is reset or rebuilt, only the Direct3D buffer is
// dropped; it is made again from the size in mDesc and refilled from the memory copy.
const char VBtag[4] = {'V', 'B', '0', '0'};
const char IBtag[4] = {'I', 'B', '0', '0'};

constexpr DWORD kDynamic = D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC;
constexpr DWORD kStatic = D3DUSAGE_WRITEONLY;
constexpr DWORD kDiscard = D3DLOCK_DISCARD;

// Indexed by vertex type, so the row order must match the type numbers. The fifth value is the
// bytes per vertex: type 1 has 32, so 100 vertices take 3200 bytes. Every row uses the default
// pool, whose buffers do not survive a device reset.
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

// The second value holds the index format here, where the vertex table has its vertex format code;
// make and describe cast it back.
const enBufferUsage enIndexBuffer::UsageSpecifiers[1] = {
    {kDynamic, D3DFMT_INDEX16, D3DPOOL_DEFAULT, kDiscard, 2, 0, 0},
};

namespace {

constexpr const char* kAssertFile = "Original_Source/cpp/enResource";

uint32_t readLE32(const unsigned char* p) {
  // Each byte is widened before shifting, since a high byte shifted by 24 as an int could reach
  // the sign bit. The bytes 2C 01 00 00 give 300.
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

void appendLE32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Copies words of `unit` bytes between little-endian order and the
// processor's (the same swap either way).
void copySwapped(unsigned char* to, const unsigned char* from, size_t bytes, int unit) {
  if constexpr (std::endian::native == std::endian::little) {
    if (bytes) std::memcpy(to, from, bytes);
  } else {
    // Reverses the bytes inside each unit; a tail shorter than one unit is not copied.
    for (size_t i = 0; i + unit <= bytes; i += unit)
      for (int k = 0; k < unit; ++k) to[i + k] = from[i + unit - 1 - k];
  }
}

IDirect3DDevice8* d3dDevice() {
  enDevice* d = engineDevice();
  return d ? d->device() : nullptr;
}

void check(HRESULT e, int line) {
  // A line of 0 turns the assertion off. Success codes other than S_OK count as failures here.
  if (e != S_OK && line) QN_assert_failed("e == S_OK", kAssertFile, line);
}

// What differs between the two kinds.
template <class Derived>
struct Kind;

template <>
struct Kind<enVertexBuffer> {
  static constexpr const char* tag = VBtag;
  static constexpr uint32_t types = kVertexTypeCount;
  static constexpr int word = 4;  // the unit the chunk's data is swapped in
  static constexpr const char* failure = "Creation of default pool VB failed!!!";
  // These numbers are what the assertion reports. The 0 means a failed unlock of a vertex buffer
  // is returned without an assertion.
  static constexpr int lockLine = 543, flushLockLine = 555, flushUnlockLine = 559, unlockLine = 0;
  // With flushKept false, a vertex buffer resized with its contents kept reaches the device only
  // at the next flushing apiUnlock; index buffers are sent at once.
  static constexpr bool assertSetSize = true, flushKept = false;
  static const enBufferUsage& usage(uint32_t type) { return enVertexBuffer::UsageSpecifiers[type]; }
  static uint32_t elementSize(uint32_t type) { return usage(type).stride; }
  static HRESULT make(IDirect3DDevice8* dev, uint32_t bytes, const enBufferUsage& u,
                      IDirect3DVertexBuffer8** out) {
    return dev->CreateVertexBuffer(bytes, u.usage, u.fvf, u.pool, out);
  }
  static D3DVERTEXBUFFER_DESC describe(const enBufferUsage& u, uint32_t bytes) {
    return {D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, u.usage, u.pool, bytes, u.fvf};
  }
  static void warn(enDevice* device, enVertexBuffer* buffer) {
    device->apiWarnStreamSourceDelete(buffer);
  }
};

template <>
struct Kind<enIndexBuffer> {
  static constexpr const char* tag = IBtag;
  static constexpr uint32_t types = 1;
  static constexpr int word = 2;
  static constexpr const char* failure = "Creation of default pool IB failed!!!";
  static constexpr int lockLine = 762, flushLockLine = 773, flushUnlockLine = 777, unlockLine = 783;
  static constexpr bool assertSetSize = false, flushKept = true;
  static const enBufferUsage& usage(uint32_t) { return enIndexBuffer::UsageSpecifiers[0]; }
  // The format's element size (2 before the device's table is filled).
  static uint32_t elementSize(uint32_t type) {
    const DWORD size = GetFormatElementSize(static_cast<D3DFORMAT>(usage(type).fvf));
    return size ? size : usage(type).stride;
  }
  static HRESULT make(IDirect3DDevice8* dev, uint32_t bytes, const enBufferUsage& u,
                      IDirect3DIndexBuffer8** out) {
    return dev->CreateIndexBuffer(bytes, u.usage, static_cast<D3DFORMAT>(u.fvf), u.pool, out);
  }
  static D3DINDEXBUFFER_DESC describe(const enBufferUsage& u, uint32_t bytes) {
    return {static_cast<D3DFORMAT>(u.fvf), D3DRTYPE_INDEXBUFFER, u.usage, u.pool, bytes};
  }
  static void warn(enDevice* device, enIndexBuffer* buffer) {
    device->apiWarnIndicesDelete(buffer);
  }
};

}  // namespace

template <class D, class B, class Desc>
const enBufferUsage& enDeviceBuffer<D, B, Desc>::usage() const {
  return Kind<D>::usage(mType);
}

template <class D, class B, class Desc>
uint32_t enDeviceBuffer<D, B, Desc>::elementSize() const {
  return Kind<D>::elementSize(mType);
}

template <class D, class B, class Desc>
void enDeviceBuffer<D, B, Desc>::releaseDeviceBuffer() {
  if (!mBuffer) return;
  // The device is told while the buffer still exists, before the reference goes. The memory copy
  // and mDesc stay, so the buffer can be made again.
  if (enDevice* d = engineDevice()) Kind<D>::warn(d, static_cast<D*>(this));
  SAFE_RELEASE(mBuffer);
}

template <class D, class B, class Desc>
HRESULT enDeviceBuffer<D, B, Desc>::makeDeviceBuffer(uint32_t bytes) {
  const enBufferUsage& u = usage();
  // Filled in before the early returns, so the size is known even without a device and ReCreate
  // can use it later. Callers must have released the old buffer first, as mBuffer is simply
  // overwritten.
  mDesc = Kind<D>::describe(u, bytes);
  if (bytes == 0) return S_OK;
  // Without a device the buffer lives in memory only (as while the device
  // is lost) until grCreateDeviceObjects makes its device buffer.
  IDirect3DDevice8* dev = d3dDevice();
  if (!dev) return S_OK;
  HRESULT hr = Kind<D>::make(dev, bytes, u, &mBuffer);
  // A default-pool failure may be a lack of video memory: passing 0 makes Direct3D evict its
  // managed resources, and the creation is then tried once more.
  if (hr < 0 && u.pool == D3DPOOL_DEFAULT) {
    XSmartLog::WriteError("%s", Kind<D>::failure);
    dev->ResourceManagerDiscardBytes(0);
    hr = Kind<D>::make(dev, bytes, u, &mBuffer);
  }
  if (hr < 0) {
    mBuffer = nullptr;
    return hr;
  }
  mBuffer->GetDesc(&mDesc);
  // Lets the derived class pass its own settings to each new device buffer, as the index buffer
  // does with its sequential flag.
  deviceBufferMade();
  return S_OK;
}

template <class D, class B, class Desc>
HRESULT enDeviceBuffer<D, B, Desc>::create(uint32_t type, uint32_t count) {
  if (type >= Kind<D>::types) return E_INVALIDARG;
  // The type is checked first because it indexes the usage table. The product needs 64 bits:
  // 268,435,456 vertices of 32 bytes would wrap to 0 in 32 bits and pass the limit.
  const uint64_t bytes = uint64_t{count} * Kind<D>::elementSize(type);
  if (bytes > kBufferChunkMaxBytes) return E_INVALIDARG;
  // Nothing is changed until the arguments have passed, so a refused call leaves the old contents
  // usable.
  releaseDeviceBuffer();
  // Set before the device buffer is made, because usage() looks the type up.
  mType = type;
  HRESULT hr = makeDeviceBuffer(static_cast<uint32_t>(bytes));
  if (hr < 0) return hr;
  delete[] mMemoryCopy;
  // At least one byte, so that an empty buffer still has a copy; a null pointer means there is
  // none. The contents are left unset for the caller to fill.
  mMemoryCopy = new unsigned char[bytes ? bytes : 1];
  return S_OK;
}

template <class D, class B, class Desc>
HRESULT enDeviceBuffer<D, B, Desc>::CreateFromMemory(unsigned char** cursor, unsigned long size,
                                                     uint32_t) {
  if (!cursor || !*cursor || size < kBufferChunkHeader ||
      std::memcmp(*cursor, Kind<D>::tag, 4) != 0)
    return E_FAIL;
  // The count follows the four tag bytes, then the type, and the elements begin after the header.
  const uint32_t count = readLE32(*cursor + 4);
  const uint32_t type = readLE32(*cursor + 8);
  if (type >= Kind<D>::types) return E_INVALIDARG;
  const uint64_t total = uint64_t{count} * Kind<D>::elementSize(type);
  // The size was checked against the header above, so this subtraction cannot wrap; a count that
  // claims more data than is present fails here.
  if (total > kBufferChunkMaxBytes || total > size - kBufferChunkHeader) return E_FAIL;
  const auto bytes = static_cast<uint32_t>(total);
  releaseDeviceBuffer();
  mType = type;
  HRESULT hr = makeDeviceBuffer(bytes);
  if (hr < 0) return hr;
  auto* copy = new unsigned char[bytes ? bytes : 1];
  copySwapped(copy, *cursor + kBufferChunkHeader, bytes, Kind<D>::word);
  delete[] mMemoryCopy;
  mMemoryCopy = copy;
  // Without a device buffer this does nothing, and the data waits in the memory copy.
  apiUnlock(1);
  *cursor += kBufferChunkHeader + bytes;
  // The cursor moves past the chunk only on success, so chunks can be read one after another and a
  // failed call leaves it where it was.
  return S_OK;
}

template <class D, class B, class Desc>
void enDeviceBuffer<D, B, Desc>::saveChunk(std::string& out) const {
  out.append(Kind<D>::tag, 4);
  appendLE32(out, elementCount());
  appendLE32(out, mType);
  const size_t bytes = size_t{elementCount()} * elementSize();
  const size_t at = out.size();
  // Resizing fills with zeros, so without a memory copy the chunk still has the length its count
  // promises.
  out.resize(at + bytes);
  if (mMemoryCopy)
    copySwapped(reinterpret_cast<unsigned char*>(out.data()) + at, mMemoryCopy, bytes,
                Kind<D>::word);
}

template <class D, class B, class Desc>
HRESULT enDeviceBuffer<D, B, Desc>::apiLock(unsigned char** out) {
  // Default-pool data is handed out from memory without touching the device. The pointer is good
  // only until the copy is replaced, as by create or apiSetSize.
  if (mDesc.Pool == D3DPOOL_DEFAULT) {
    *out = mMemoryCopy;
    return S_OK;
  }
  HRESULT e = mBuffer ? mBuffer->Lock(0, 0, out, usage().lockFlags) : E_FAIL;
  check(e, Kind<D>::lockLine);
  return e;
}

template <class D, class B, class Desc>
HRESULT enDeviceBuffer<D, B, Desc>::apiUnlock(int flush) {
  if (mDesc.Pool != D3DPOOL_DEFAULT) {
    HRESULT e = mBuffer ? mBuffer->Unlock() : E_FAIL;
    check(e, Kind<D>::unlockLine);
    return e;
  }
  // A flush of 0 leaves the device with its earlier data. With no device buffer the call still
  // succeeds, because the memory copy holds the data.
  if (!flush || !mBuffer || mDesc.Size == 0) return S_OK;
  BYTE* data = nullptr;
  // Locks the whole buffer. The discard flag used by the dynamic types throws the old contents
  // away, which is fine because every byte is written again.
  HRESULT e = mBuffer->Lock(0, 0, &data, usage().lockFlags);
  // A lock that succeeds without a pointer is treated as a failure, so the copy below is not
  // reached.
  if (e == S_OK && !data) e = E_FAIL;
  check(e, Kind<D>::flushLockLine);
  if (e != S_OK) return e;
  if (mMemoryCopy) std::memcpy(data, mMemoryCopy, mDesc.Size);
  e = mBuffer->Unlock();
  check(e, Kind<D>::flushUnlockLine);
  return e;
}

template <class D, class B, class Desc>
HRESULT enDeviceBuffer<D, B, Desc>::apiSetSize(uint32_t count, int keep) {
  const uint64_t bytes = uint64_t{count} * elementSize();
  if (bytes > kBufferChunkMaxBytes) return E_INVALIDARG;
  // Read before makeDeviceBuffer replaces mDesc with the new size.
  const uint32_t oldSize = mDesc.Size;
  releaseDeviceBuffer();
  HRESULT hr = makeDeviceBuffer(static_cast<uint32_t>(bytes));
  if (hr != S_OK) {
    if (Kind<D>::assertSetSize) QN_assert_failed("hr == S_OK", kAssertFile, 434);
    return hr;
  }
  auto* copy = new unsigned char[bytes ? bytes : 1];
  // Only a keep of exactly 1 preserves the contents.
  const bool kept = keep == 1 && mMemoryCopy;
  // Copies the smaller of the two sizes: growing from 320 to 640 bytes keeps 320 and leaves the
  // rest unset, while shrinking back keeps the first 320.
  if (kept) std::memcpy(copy, mMemoryCopy, std::min<uint64_t>(oldSize, bytes));
  delete[] mMemoryCopy;
  mMemoryCopy = copy;
  if (kept && Kind<D>::flushKept) apiUnlock(1);
  return S_OK;
}

template <class D, class B, class Desc>
HRESULT enDeviceBuffer<D, B, Desc>::ReCreate() {
  // mDesc.Size outlives the released buffer, which is how the right size is found again.
  return mBuffer ? S_OK : makeDeviceBuffer(mDesc.Size);
}

template <class D, class B, class Desc>
HRESULT enDeviceBuffer<D, B, Desc>::StoreResourceToMemory() {
  // Refuses to overwrite an existing copy, which may hold changes not yet flushed.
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

template <class D, class B, class Desc>
HRESULT enDeviceBuffer<D, B, Desc>::RestoreResourceFromMemory() {
  return mMemoryCopy ? apiUnlock(1) : E_FAIL;
}

template <class D, class B, class Desc>
HRESULT enDeviceBuffer<D, B, Desc>::grDestroyDeviceObjects(int) {
  // Releases in any pool, unlike grReleaseDeviceObjects, and ignores the flag.
  releaseDeviceBuffer();
  return S_OK;
}

template <class D, class B, class Desc>
HRESULT enDeviceBuffer<D, B, Desc>::grCreateDeviceObjects(int flag) {
  HRESULT hr = ReCreate();
  if (hr < 0) return hr;
  // With a flag of 0 the new device buffer has no defined contents until the next flush.
  return flag ? RestoreResourceFromMemory() : S_OK;
}

template <class D, class B, class Desc>
HRESULT enDeviceBuffer<D, B, Desc>::grReleaseDeviceObjects() {
  // Direct3D refuses to reset while default-pool objects exist, whereas managed ones survive a
  // reset.
  if (usage().pool == D3DPOOL_DEFAULT) releaseDeviceBuffer();
  return S_OK;
}

template <class D, class B, class Desc>
HRESULT enDeviceBuffer<D, B, Desc>::grRestoreDeviceObjects() {
  if (usage().pool != D3DPOOL_DEFAULT) return S_OK;
  HRESULT hr = ReCreate();
  if (hr < 0) return hr;
  return RestoreResourceFromMemory();
}

// The template bodies live in this source file, so both instantiations have to be spelled out here
// for other files to link against.
template class enDeviceBuffer<enVertexBuffer, IDirect3DVertexBuffer8, D3DVERTEXBUFFER_DESC>;
template class enDeviceBuffer<enIndexBuffer, IDirect3DIndexBuffer8, D3DINDEXBUFFER_DESC>;

// --- What only one kind does.

enVertexBuffer::~enVertexBuffer() {
  // Done in the derived destructor because the release casts this to the derived class, which no
  // longer exists once the base destructor runs.
  releaseDeviceBuffer();
}
enIndexBuffer::~enIndexBuffer() {
  releaseDeviceBuffer();
}

void enVertexBuffer::apiGetBoundingBox(D3DXVECTOR3* minimum, D3DXVECTOR3* maximum) const {
  // Starts inside out so that the first vertex sets both corners. With no vertices or no memory
  // copy it stays that way, with minimum above maximum.
  minimum->x = minimum->y = minimum->z = 1e10f;
  maximum->x = maximum->y = maximum->z = -1e10f;
  if (!mMemoryCopy) return;
  const uint32_t n = vertexCount();
  // Positions are found in units of floats: at a stride of 32 and an offset of 0, vertex 2 starts
  // at float 16, which is byte 64.
  const uint32_t floatsPerVertex = stride() / 4;
  const uint32_t offset = UsageSpecifiers[mType].positionOffset;
  for (uint32_t k = 0; k < n; ++k) {
    float p[3];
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
    QN_assert_failed("SUCCEEDED(hr)", kAssertFile, 526);
    return hr;
  }
  // The new buffer has the same type and count, so its memory copy is the same size.
  if (mMemoryCopy && mDesc.Size) std::memcpy(vb->mMemoryCopy, mMemoryCopy, mDesc.Size);
  // Sends the copied data to the device; the reference to the new buffer then passes to the
  // caller.
  vb->apiUnlock(1);
  *copy = vb;
  return S_OK;
}

// CreateCopy depends on a null return for failure, with the error code left in result.
enVertexBuffer* CreateResourceVB(EN_VB_TYPE type, uint32_t count, HRESULT* result) {
  return makeUncachedResource<enVertexBuffer>(result,
                                              [&](auto* b) { return b->Create(type, count); });
}

enIndexBuffer* CreateResourceIB(EN_IB_TYPE type, uint32_t count, HRESULT* result) {
  return makeUncachedResource<enIndexBuffer>(result,
                                             [&](auto* b) { return b->Create(type, count); });
}

enVertexBuffer* CreateResourceVBFromMemory(unsigned char** cursor, unsigned long size,
                                           HRESULT* result) {
  // The caller's cursor is passed straight on, so it ends up after the chunk. The last argument is
  // unused by CreateFromMemory, so the 1 here and the 0 for index buffers make no difference.
  return makeUncachedResource<enVertexBuffer>(
      result, [&](auto* b) { return b->CreateFromMemory(cursor, size, 1); });
}

enIndexBuffer* CreateResourceIBFromMemory(unsigned char** cursor, unsigned long size,
                                          HRESULT* result) {
  return makeUncachedResource<enIndexBuffer>(
      result, [&](auto* b) { return b->CreateFromMemory(cursor, size, 0); });
}

}  // namespace Windows

namespace Windows {

void enIndexBuffer::setSequential(int on) {
  mSequential = on ? 1 : 0;
  // Applies the stored flag to the present device buffer at once; without one it takes effect when
  // a buffer is next made.
  deviceBufferMade();
}

void enIndexBuffer::deviceBufferMade() {
  // The cast gives null for a missing buffer or another implementation, and then nothing is set.
  // Because makeDeviceBuffer calls this each time, the flag is carried over to buffers remade
  // after a device reset.
  if (auto* imp = dynamic_cast<Quarn::IDirect3DIndexBufferImp*>(mBuffer))
    imp->mSequential = mSequential;
}

}  // namespace Windows
