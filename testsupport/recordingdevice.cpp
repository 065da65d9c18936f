// The recording fake of the Direct3D 8 interfaces.
#include "testsupport/recordingdevice.h"

#include <cstring>

namespace testsupport {

using namespace Windows;

// The fakes' shared bases; named, not anonymous, since the fakes of the
// header derive from them.
namespace fakebase {

// Plays a Direct3D 8 adapter and device without drawing anything. Most device calls are logged by
// name with up to four numbers, and setters also keep their values so that the matching getters
// can return them. Resources are plain memory that can be locked. Results queued in advance make
// chosen calls fail, and a call is logged before its queued result is taken, so failed attempts
// are counted too. Each fake object starts with one reference, owned by whoever made it, and
// deletes itself on the last Release, so it must be created with new.
template <class Interface>
class Counted : public Interface {
 public:
  HRESULT QueryInterface(REFIID, void**) override { return 0; }
  ULONG AddRef() override { return ++mRefs; }
  ULONG Release() override {
    if (--mRefs == 0) {
      delete this;
      return 0;
    }
    return mRefs;
  }

 private:
  ULONG mRefs = 1;
};

// Answers the housekeeping calls of textures and buffers with 0. Nothing is stored and no out
// pointer is written, so a caller gets only the result code from them.
template <class Interface>
class Resource : public Counted<Interface> {
 public:
  HRESULT GetDevice(IDirect3DDevice8**) override { return 0; }
  HRESULT SetPrivateData(REFIID, const void*, DWORD, DWORD) override { return 0; }
  HRESULT GetPrivateData(REFIID, void*, DWORD*) override { return 0; }
  HRESULT FreePrivateData(REFIID) override { return 0; }
  DWORD SetPriority(DWORD) override { return 0; }
  DWORD GetPriority() override { return 0; }
  void PreLoad() override {}
};

// Copies count registers of four floats from data, those that fit.
template <size_t N>
void storeConstants(std::array<std::array<float, 4>, N>& registers, DWORD reg, const void* data,
                    DWORD count) {
  const float* f = static_cast<const float*>(data);
  // Registers past the end are dropped without an error: with N of 96, reg 94 and count 4,
  // registers 94 and 95 are stored and the other two are ignored. Each register takes 16 bytes,
  // four floats.
  for (DWORD i = 0; i < count && reg + i < N; ++i)
    std::memcpy(registers[reg + i].data(), f + 4 * i, 16);
}

}  // namespace fakebase

using fakebase::Counted;
using fakebase::Resource;
using fakebase::storeConstants;

// A surface backed by its own block of zeroed bytes. It serves as a texture level, as the back
// buffer and depth buffer, and as a separately created surface.
class FakeSurface : public Counted<IDirect3DSurface8> {
 public:
  explicit FakeSurface(const D3DSURFACE_DESC& desc) : mDesc(desc) {
    // Four bytes a pixel for every format, which must agree with the pitch that LockRect reports.
    // The width is widened first so that the product is computed in size_t.
    mBytes.resize(static_cast<size_t>(desc.Width) * desc.Height * 4);
  }
  HRESULT GetDevice(IDirect3DDevice8**) override { return 0; }
  HRESULT SetPrivateData(REFIID, const void*, DWORD, DWORD) override { return 0; }
  HRESULT GetPrivateData(REFIID, void*, DWORD*) override { return 0; }
  HRESULT FreePrivateData(REFIID) override { return 0; }
  // A surface keeps no link to the texture it belongs to, so there is no container to give.
  HRESULT GetContainer(REFIID, void**) override { return -1; }
  HRESULT GetDesc(D3DSURFACE_DESC* desc) override {
    *desc = mDesc;
    return 0;
  }
  // The rectangle and flags are not used: pBits is the first byte of the whole surface. A surface
  // 640 wide has a pitch of 2560. The pointer stays valid until the surface is deleted, as the
  // bytes are never resized.
  HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT*, DWORD) override {
    locked->Pitch = static_cast<INT>(mDesc.Width * 4);
    locked->pBits = mBytes.data();
    return 0;
  }
  HRESULT UnlockRect() override { return 0; }

 private:
  D3DSURFACE_DESC mDesc;
  std::vector<BYTE> mBytes;
};

class FakeTexture : public Resource<IDirect3DTexture8> {
 public:
  FakeTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool) {
    // Zero levels asks for the full chain down to 1 x 1. Each side halves until it is 1 and then
    // waits for the other: 256 x 64 takes eight halvings, which gives 9 levels.
    if (levels == 0) {
      levels = 1;
      for (UINT w = width, h = height; w > 1 || h > 1; w = w > 1 ? w / 2 : 1, h = h > 1 ? h / 2 : 1)
        ++levels;
    }
    for (UINT i = 0; i < levels; ++i) {
      D3DSURFACE_DESC d;
      d.Format = format;
      d.Type = D3DRTYPE_SURFACE;
      d.Usage = usage;
      d.Pool = pool;
      // A side never falls below 1: for an 8 x 2 texture, level 2 is 2 x 1. Comparing before
      // shifting gives 1 where the shift alone would give 0.
      d.Width = width > (1u << i) ? width >> i : 1;
      d.Height = height > (1u << i) ? height >> i : 1;
      mLevels.push_back(new FakeSurface(d));
    }
  }
  ~FakeTexture() override {
    // Gives up only the texture's own reference, so a level that a caller still holds from
    // GetSurfaceLevel outlives the texture.
    for (auto* s : mLevels) s->Release();
  }
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
  DWORD SetLOD(DWORD) override { return 0; }
  DWORD GetLOD() override { return 0; }
  DWORD GetLevelCount() override { return static_cast<DWORD>(mLevels.size()); }
  HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override {
    if (level >= mLevels.size()) return -1;
    return mLevels[level]->GetDesc(desc);
  }
  // The caller receives a reference of its own and must release it. A level out of range returns
  // -1 and leaves *surface unwritten.
  HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface8** surface) override {
    if (level >= mLevels.size()) return -1;
    mLevels[level]->AddRef();
    *surface = mLevels[level];
    return 0;
  }
  HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override {
    if (level >= mLevels.size()) return -1;
    return mLevels[level]->LockRect(locked, rect, flags);
  }
  HRESULT UnlockRect(UINT) override { return 0; }
  HRESULT AddDirtyRect(const RECT*) override { return 0; }

 private:
  std::vector<FakeSurface*> mLevels;
};

// The storage and locking shared by vertex and index buffers; Desc must have a Size field, which
// sets the number of bytes.
template <class Interface, class Desc>
class FakeBuffer : public Resource<Interface> {
 public:
  explicit FakeBuffer(const Desc& desc) : mDesc(desc), mBytes(desc.Size) {}
  HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD) override {
    // An offset equal to the size is accepted and gives the end of the data: for 100 bytes, 100
    // passes and 101 fails. The requested length is not looked at.
    if (offset > mBytes.size()) return -1;
    // Only successful locks are counted, so a test can tell how often a buffer was filled.
    ++locks;
    *data = mBytes.data() + offset;
    return 0;
  }
  HRESULT Unlock() override { return 0; }
  HRESULT GetDesc(Desc* desc) override {
    *desc = mDesc;
    return 0;
  }
  int locks = 0;

 private:
  Desc mDesc;
  std::vector<BYTE> mBytes;
};

class FakeVertexBuffer : public FakeBuffer<IDirect3DVertexBuffer8, D3DVERTEXBUFFER_DESC> {
 public:
  using FakeBuffer::FakeBuffer;
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
};

class FakeIndexBuffer : public FakeBuffer<IDirect3DIndexBuffer8, D3DINDEXBUFFER_DESC> {
 public:
  using FakeBuffer::FakeBuffer;
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_INDEXBUFFER; }
};

// Describes a hardware device with transform and lighting, eight texture stages and 1.1 shaders.
// Fields not set here are zero, so code that asks for any other capability finds it absent.
D3DCAPS8 hardwareCaps() {
  D3DCAPS8 caps{};
  caps.DeviceType = D3DDEVTYPE_HAL;
  caps.Caps2 = D3DCAPS2_CANRENDERWINDOWED;
  caps.DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT;
  caps.MaxSimultaneousTextures = 8;
  caps.MaxTextureBlendStages = 8;
  caps.VertexShaderVersion = D3DVS_VERSION(1, 1);
  caps.PixelShaderVersion = D3DPS_VERSION(1, 1);
  caps.MaxVertexShaderConst = 96;
  return caps;
}

// Makes the back buffer and the depth buffer at the same size and starts with the back buffer as
// render target. The device owns one reference to each of the two surfaces.
RecordingDevice::RecordingDevice() : caps(hardwareCaps()) {
  D3DSURFACE_DESC d;
  d.Format = D3DFMT_X8R8G8B8;
  d.Type = D3DRTYPE_SURFACE;
  d.Usage = D3DUSAGE_RENDERTARGET;
  d.Width = backBufferWidth;
  d.Height = backBufferHeight;
  mBackBuffer = new FakeSurface(d);
  d.Format = D3DFMT_D24S8;
  d.Usage = D3DUSAGE_DEPTHSTENCIL;
  mDepth = new FakeSurface(d);
  mRenderTarget = mBackBuffer;
}

// mRenderTarget is not released, because it only borrows a pointer: either the back buffer or a
// surface the caller set.
RecordingDevice::~RecordingDevice() {
  mBackBuffer->Release();
  mDepth->Release();
}

// Keeps two views of the same call: calls holds the order and arguments, counts the totals by
// name. The name must be spelt alike everywhere, since count looks it up by text.
void RecordingDevice::record(const char* name, uint64_t a, uint64_t b, uint64_t c, uint64_t d) {
  calls.push_back(Call{name, {a, b, c, d}});
  ++counts[name];
}

// Takes the next queued result, or success once the queue is empty. With -1 and 0 queued, the
// first call fails, and the second and all later ones succeed.
HRESULT RecordingDevice::next(std::deque<HRESULT>& script) {
  if (script.empty()) return 0;
  HRESULT r = script.front();
  script.pop_front();
  return r;
}

// Sums the calls for the names listed here, which must match the strings given to record. Other
// calls, such as Clear or SetTransform, leave the total alone.
int RecordingDevice::stateAndDrawCalls() const {
  static const char* const kNames[] = {"SetRenderState",
                                       "SetTextureStageState",
                                       "SetTexture",
                                       "SetStreamSource",
                                       "SetIndices",
                                       "SetVertexShader",
                                       "SetPixelShader",
                                       "SetVertexShaderConstant",
                                       "SetPixelShaderConstant",
                                       "DrawPrimitive",
                                       "DrawIndexedPrimitive",
                                       "DrawPrimitiveUP",
                                       "SetMaterial"};
  int n = 0;
  for (const char* name : kNames) n += count(name);
  return n;
}

HRESULT RecordingDevice::TestCooperativeLevel() {
  record("TestCooperativeLevel");
  return next(cooperativeResults);
}

HRESULT RecordingDevice::ResourceManagerDiscardBytes(DWORD bytes) {
  record("ResourceManagerDiscardBytes", bytes);
  return 0;
}

// Not logged. The caps member is copied on each query, so a change to it shows at the next one.
HRESULT RecordingDevice::GetDeviceCaps(D3DCAPS8* out) {
  *out = caps;
  return 0;
}

HRESULT RecordingDevice::SetCursorProperties(UINT x, UINT y, IDirect3DSurface8* bitmap) {
  record("SetCursorProperties", x, y, reinterpret_cast<uintptr_t>(bitmap));
  // Kept without a reference, so the pointer is good only while the caller keeps the surface
  // alive.
  cursorSurface = bitmap;
  return 0;
}

void RecordingDevice::SetCursorPosition(int x, int y, DWORD flags) {
  // The casts keep a negative position to 32 bits: -1 is logged as 0xFFFFFFFF, not widened to 64
  // set bits.
  record("SetCursorPosition", static_cast<uint32_t>(x), static_cast<uint32_t>(y), flags);
}

BOOL RecordingDevice::ShowCursor(BOOL show) {
  record("ShowCursor", static_cast<uint32_t>(show));
  return 0;
}

HRESULT RecordingDevice::Reset(D3DPRESENT_PARAMETERS* parameters) {
  record("Reset", parameters->BackBufferWidth, parameters->BackBufferHeight,
         parameters->BackBufferFormat, parameters->FullScreen_RefreshRateInHz);
  // Every attempt goes into resets, but lastReset changes only on success, so after a failed Reset
  // it still describes the last accepted settings. The back buffer surface keeps the size it had
  // at construction.
  resets.push_back(*parameters);
  HRESULT r = next(resetResults);
  if (r >= 0) lastReset = *parameters;
  return r;
}

HRESULT RecordingDevice::Present(const RECT*, const RECT*, HWND, const RGNDATA*) {
  record("Present");
  return 0;
}

HRESULT RecordingDevice::GetBackBuffer(UINT, D3DBACKBUFFER_TYPE, IDirect3DSurface8** surface) {
  record("GetBackBuffer");
  // The reference added here belongs to the caller, who must release it.
  mBackBuffer->AddRef();
  *surface = mBackBuffer;
  return 0;
}

void RecordingDevice::SetGammaRamp(DWORD flags, const D3DGAMMARAMP* ramp) {
  record("SetGammaRamp", flags);
  gamma = *ramp;
}

HRESULT RecordingDevice::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage,
                                       D3DFORMAT format, D3DPOOL pool, IDirect3DTexture8** out) {
  record("CreateTexture", width, height, format, pool);
  // The queued result is taken before anything is allocated. A failure leaves *out unwritten, and
  // any result that is not negative makes the texture and returns 0.
  HRESULT r = next(createTextureResults);
  if (r < 0) return r;
  *out = new FakeTexture(width, height, levels, usage, format, pool);
  return 0;
}

HRESULT RecordingDevice::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                            IDirect3DVertexBuffer8** out) {
  record("CreateVertexBuffer", length, usage, fvf, pool);
  HRESULT r = next(createVertexBufferResults);
  if (r < 0) return r;
  // The values follow the order of the structure's fields. The length becomes Size, from which the
  // fake buffer allocates its bytes.
  D3DVERTEXBUFFER_DESC d{D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, usage, pool, length, fvf};
  *out = new FakeVertexBuffer(d);
  return 0;
}

HRESULT RecordingDevice::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                           IDirect3DIndexBuffer8** out) {
  record("CreateIndexBuffer", length, usage, format, pool);
  HRESULT r = next(createIndexBufferResults);
  if (r < 0) return r;
  D3DINDEXBUFFER_DESC d{format, D3DRTYPE_INDEXBUFFER, usage, pool, length};
  *out = new FakeIndexBuffer(d);
  return 0;
}

// Has no queue of results, so it succeeds every time. The new surface is the caller's; it does not
// become the device's depth buffer.
HRESULT RecordingDevice::CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                                   D3DMULTISAMPLE_TYPE, IDirect3DSurface8** out) {
  record("CreateDepthStencilSurface", width, height, format);
  D3DSURFACE_DESC d;
  d.Format = format;
  d.Type = D3DRTYPE_SURFACE;
  d.Usage = D3DUSAGE_DEPTHSTENCIL;
  d.Width = width;
  d.Height = height;
  *out = new FakeSurface(d);
  return 0;
}

HRESULT RecordingDevice::CreateImageSurface(UINT width, UINT height, D3DFORMAT format,
                                            IDirect3DSurface8** out) {
  record("CreateImageSurface", width, height, format);
  D3DSURFACE_DESC d;
  d.Format = format;
  d.Type = D3DRTYPE_SURFACE;
  d.Pool = D3DPOOL_SYSTEMMEM;
  d.Width = width;
  d.Height = height;
  *out = new FakeSurface(d);
  return 0;
}

// Only logs the call: no pixels move, so the target keeps its contents.
HRESULT RecordingDevice::CopyRects(IDirect3DSurface8*, const RECT*, UINT, IDirect3DSurface8*,
                                   const POINT*) {
  record("CopyRects");
  return 0;
}

// Logs which textures were paired, as addresses, and copies nothing between them.
HRESULT RecordingDevice::UpdateTexture(IDirect3DBaseTexture8* source,
                                       IDirect3DBaseTexture8* target) {
  record("UpdateTexture", reinterpret_cast<uintptr_t>(source), reinterpret_cast<uintptr_t>(target));
  return 0;
}

HRESULT RecordingDevice::GetFrontBuffer(IDirect3DSurface8* surface) {
  record("GetFrontBuffer", reinterpret_cast<uintptr_t>(surface));
  return 0;
}

HRESULT RecordingDevice::SetRenderTarget(IDirect3DSurface8* target, IDirect3DSurface8* depth) {
  record("SetRenderTarget", reinterpret_cast<uintptr_t>(target),
         reinterpret_cast<uintptr_t>(depth));
  // A null target keeps the current one, as when only the depth buffer changes. The pointer is
  // stored without a reference, so the caller must keep the surface alive while it is the target.
  // The depth surface is logged but not stored.
  if (target) mRenderTarget = target;
  return 0;
}

HRESULT RecordingDevice::GetRenderTarget(IDirect3DSurface8** out) {
  mRenderTarget->AddRef();
  *out = mRenderTarget;
  return 0;
}

// Gives the depth buffer made at construction, whatever SetRenderTarget was given, with a
// reference for the caller to release.
HRESULT RecordingDevice::GetDepthStencilSurface(IDirect3DSurface8** out) {
  mDepth->AddRef();
  *out = mDepth;
  return 0;
}

HRESULT RecordingDevice::BeginScene() {
  record("BeginScene");
  return 0;
}

HRESULT RecordingDevice::EndScene() {
  record("EndScene");
  return 0;
}

HRESULT RecordingDevice::Clear(DWORD count, const D3DRECT*, DWORD flags, D3DCOLOR colour, float z,
                               DWORD stencil) {
  // The log holds integers, so the depth is stored as its bit pattern: 1.0 becomes 0x3F800000.
  // Passing the float itself would convert it, and 0.5 would be logged as 0.
  uint32_t zBits;
  std::memcpy(&zBits, &z, 4);
  record("Clear", flags, colour, zBits, stencil);
  return 0;
}

HRESULT RecordingDevice::SetTransform(D3DTRANSFORMSTATETYPE type, const D3DMATRIX* matrix) {
  record("SetTransform", type);
  mTransforms[type] = *matrix;
  return 0;
}

HRESULT RecordingDevice::GetTransform(D3DTRANSFORMSTATETYPE type, D3DMATRIX* matrix) {
  auto it = mTransforms.find(type);
  // A transform that was never set is an error here, not an identity matrix.
  if (it == mTransforms.end()) return -1;
  *matrix = it->second;
  return 0;
}

HRESULT RecordingDevice::SetViewport(const D3DVIEWPORT8* in) {
  // The log holds only the size; the position and depth range are found in viewport.
  record("SetViewport", in->Width, in->Height);
  viewport = *in;
  return 0;
}

HRESULT RecordingDevice::GetViewport(D3DVIEWPORT8* out) {
  *out = viewport;
  return 0;
}

HRESULT RecordingDevice::SetMaterial(const D3DMATERIAL8* in) {
  record("SetMaterial");
  material = *in;
  return 0;
}

HRESULT RecordingDevice::GetMaterial(D3DMATERIAL8* out) {
  *out = material;
  return 0;
}

// Only the index is logged; the light's values are not kept.
HRESULT RecordingDevice::SetLight(DWORD index, const D3DLIGHT8*) {
  record("SetLight", index);
  return 0;
}

HRESULT RecordingDevice::LightEnable(DWORD index, BOOL enable) {
  record("LightEnable", index, static_cast<uint32_t>(enable));
  return 0;
}

HRESULT RecordingDevice::SetClipPlane(DWORD index, const float*) {
  record("SetClipPlane", index);
  return 0;
}

HRESULT RecordingDevice::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
  record("SetRenderState", state, value);
  // A state beyond the table is still logged and answered with success, but its value is dropped;
  // GetRenderState returns -1 for it.
  if (state < renderStates.size()) renderStates[state] = value;
  return 0;
}

HRESULT RecordingDevice::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
  if (state >= renderStates.size()) return -1;
  *value = renderStates[state];
  return 0;
}

HRESULT RecordingDevice::GetTexture(DWORD stage, IDirect3DBaseTexture8** out) {
  if (stage >= textures.size()) return -1;
  *out = textures[stage];
  return 0;
}

HRESULT RecordingDevice::SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) {
  record("SetTexture", stage, reinterpret_cast<uintptr_t>(texture));
  // Stored without a reference, so a texture must stay alive as long as its slot is read. Null
  // empties the slot.
  if (stage < textures.size()) textures[stage] = texture;
  return 0;
}

HRESULT RecordingDevice::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type,
                                              DWORD* value) {
  // The same limits guard the setter, so a value that it ignored cannot be read back: stage 8 or
  // type 32 returns -1 here.
  if (stage >= 8 || type >= 32) return -1;
  *value = stageStates[stage][type];
  return 0;
}

HRESULT RecordingDevice::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type,
                                              DWORD value) {
  record("SetTextureStageState", stage, type, value);
  if (stage < 8 && type < 32) stageStates[stage][type] = value;
  return 0;
}

// Reports that any combination of states works in a single pass.
HRESULT RecordingDevice::ValidateDevice(DWORD* passes) {
  *passes = 1;
  return 0;
}

HRESULT RecordingDevice::DrawPrimitive(D3DPRIMITIVETYPE type, UINT start, UINT count) {
  record("DrawPrimitive", type, start, count);
  // The draw methods all take their results from this one queue, so queued failures hit draws in
  // call order, whichever method is used.
  return next(drawResults);
}

HRESULT RecordingDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertices,
                                              UINT startIndex, UINT count) {
  // An entry has room for four numbers, so the vertex count is the one left out.
  record("DrawIndexedPrimitive", type, minIndex, startIndex, count);
  (void)vertices;
  return next(drawResults);
}

// The vertices are copied because the caller's memory need only last for the call. Two triangles
// of a list (type 4) with a stride of 20 copy 6 vertices, 120 bytes.
HRESULT RecordingDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT count, const void* data,
                                         UINT stride) {
  record("DrawPrimitiveUP", type, count, stride);
  // Vertices of the primitives: lists 1, 2 or 3 a primitive, strips and fans
  // one or two more than their primitives.
  size_t vertices = 0;
  switch (type) {
    case 1:
      vertices = count;
      break;
    case 2:
      // The count is widened before the multiplication so that the product cannot wrap at 32 bits.
      vertices = size_t{count} * 2;
      break;
    case 3:
      vertices = size_t{count} + 1;
      break;
    case 4:
      vertices = size_t{count} * 3;
      break;
    default:
      vertices = size_t{count} + 2;
      break;
  }
  const auto* bytes = static_cast<const uint8_t*>(data);
  // Each draw with data adds one block of bytes; a null pointer adds none, so the blocks may be
  // fewer than the logged draws.
  if (bytes) upVertices.emplace_back(bytes, bytes + vertices * stride);
  return next(drawResults);
}

// Unlike DrawPrimitiveUP, this keeps no copy of the vertices or indices.
HRESULT RecordingDevice::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT, UINT, UINT count,
                                                const void*, D3DFORMAT, const void*, UINT stride) {
  record("DrawIndexedPrimitiveUP", type, count, stride);
  return next(drawResults);
}

HRESULT RecordingDevice::CreateVertexShader(const DWORD* declaration, const DWORD* function,
                                            DWORD* handle, DWORD usage) {
  record("CreateVertexShader", usage);
  // Handles are odd, as in Direct3D 8, where a clear lowest bit marks a fixed vertex format
  // instead of a shader. A counter at 5 gives handle 11. Pixel shaders use the same counter, so no
  // handle stands for both kinds.
  DWORD h = (mNextHandle++ << 1) | 1;
  // The function is taken as characters, not as shader tokens. A null function leaves no entry in
  // vertexPrograms.
  if (function) vertexPrograms[h] = reinterpret_cast<const char*>(function);
  std::vector<DWORD> tokens;
  if (declaration) {
    // A declaration ends with the end token 0xFFFFFFFF.
    for (size_t i = 0; i < 256; ++i) {
      // The end token is stored with the rest. Copying stops at 256 tokens if none is met, and a
      // null declaration gives an empty list.
      tokens.push_back(declaration[i]);
      if (declaration[i] == 0xFFFFFFFFu) break;
    }
  }
  vertexDeclarations[h] = tokens;
  *handle = h;
  return 0;
}

HRESULT RecordingDevice::SetVertexShader(DWORD handle) {
  record("SetVertexShader", handle);
  vertexShader = handle;
  return 0;
}

HRESULT RecordingDevice::GetVertexShader(DWORD* handle) {
  *handle = vertexShader;
  return 0;
}

HRESULT RecordingDevice::SetVertexShaderConstant(DWORD reg, const void* data, DWORD count) {
  record("SetVertexShaderConstant", reg, count);
  storeConstants(vertexConstants, reg, data, count);
  return 0;
}

HRESULT RecordingDevice::GetVertexShaderConstant(DWORD reg, void* data, DWORD count) {
  // Reading is stricter than writing: a range that runs past the last register is refused whole,
  // where the setter stores the part that fits.
  if (reg + count > vertexConstants.size()) return -1;
  for (DWORD i = 0; i < count; ++i)
    std::memcpy(static_cast<float*>(data) + 4 * i, vertexConstants[reg + i].data(), 16);
  return 0;
}

HRESULT RecordingDevice::SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) {
  record("SetStreamSource", stream, reinterpret_cast<uintptr_t>(buffer), stride);
  // A stream beyond the table is logged but not kept. Buffer and stride change together, and the
  // buffer is held without a reference.
  if (stream < streams.size()) {
    streams[stream] = buffer;
    strides[stream] = stride;
  }
  return 0;
}

HRESULT RecordingDevice::SetIndices(IDirect3DIndexBuffer8* buffer, UINT base) {
  record("SetIndices", reinterpret_cast<uintptr_t>(buffer), base);
  indices = buffer;
  // Kept beside the buffer because Direct3D 8 sets the base vertex here and not in the draw call.
  baseVertexIndex = base;
  return 0;
}

HRESULT RecordingDevice::CreatePixelShader(const DWORD* function, DWORD* handle) {
  record("CreatePixelShader");
  // A queued failure returns before the counter moves, so a failed call uses up no handle and
  // leaves *handle unwritten.
  HRESULT r = next(createPixelShaderResults);
  if (r < 0) return r;
  DWORD h = (mNextHandle++ << 1) | 1;
  if (function) pixelPrograms[h] = reinterpret_cast<const char*>(function);
  *handle = h;
  return 0;
}

HRESULT RecordingDevice::SetPixelShader(DWORD handle) {
  record("SetPixelShader", handle);
  pixelShader = handle;
  return 0;
}

HRESULT RecordingDevice::GetPixelShader(DWORD* handle) {
  *handle = pixelShader;
  return 0;
}

HRESULT RecordingDevice::SetPixelShaderConstant(DWORD reg, const void* data, DWORD count) {
  record("SetPixelShaderConstant", reg, count);
  storeConstants(pixelConstants, reg, data, count);
  return 0;
}

HRESULT RecordingDirect3D::GetAdapterIdentifier(UINT, DWORD, D3DADAPTER_IDENTIFIER8* out) {
  // Clears the whole structure first, so fields other than the two names read as zero.
  std::memset(out, 0, sizeof *out);
  std::strcpy(out->Driver, "recording");
  std::strcpy(out->Description, "Recording adapter");
  return 0;
}

HRESULT RecordingDirect3D::EnumAdapterModes(UINT, UINT mode, D3DDISPLAYMODE* out) {
  // Returning -1 past the last entry lets a caller list the modes by counting up until a call
  // fails. The adapter number is ignored.
  if (mode >= modes.size()) return -1;
  out->Width = modes[mode].width;
  out->Height = modes[mode].height;
  out->Format = modes[mode].format;
  out->RefreshRate = modes[mode].refresh;
  return 0;
}

HRESULT RecordingDirect3D::GetAdapterDisplayMode(UINT, D3DDISPLAYMODE* out) {
  out->Width = desktop.width;
  out->Height = desktop.height;
  out->Format = desktop.format;
  out->RefreshRate = desktop.refresh;
  return 0;
}

HRESULT RecordingDirect3D::CheckDeviceFormat(UINT, D3DDEVTYPE, D3DFORMAT, DWORD usage,
                                             D3DRESOURCETYPE, D3DFORMAT format) {
  // Two opposite rules apply. Without depth-stencil usage, every format passes unless it is in
  // refusedFormats; with it, only those in depthFormats pass. With both lists empty, textures are
  // all accepted and depth formats all refused.
  if (!(usage & D3DUSAGE_DEPTHSTENCIL)) {
    for (auto f : refusedFormats)
      if (f == format) return -1;
    return 0;
  }
  for (auto f : depthFormats)
    if (f == format) return 0;
  return -1;
}

HRESULT RecordingDirect3D::CreateDevice(UINT, D3DDEVTYPE, HWND, DWORD flags,
                                        D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice8** out) {
  // Logged in this object's own list, not the device's, and before the result is decided, so
  // refused attempts can be counted as well.
  calls.push_back(Call{"CreateDevice",
                       {flags, parameters->BackBufferWidth, parameters->BackBufferHeight,
                        parameters->BackBufferFormat}});
  // On failure the created fields keep the values of the last success, and *out is not written.
  if (createDeviceResult < 0) return createDeviceResult;
  createdFlags = flags;
  createdParameters = *parameters;
  // Every success hands out the same device with one more reference, so its log and state carry
  // over from one creation to the next.
  device->AddRef();
  *out = device;
  return 0;
}

}  // namespace testsupport
