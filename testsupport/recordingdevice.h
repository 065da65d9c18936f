// A recording fake of the emulated Direct3D 8 interfaces: every device call
// is logged and counted, the state it sets is kept, and the results of
// TestCooperativeLevel, Reset and the Create calls can be scripted.
#pragma once

#include <array>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dx8/d3d/d3d8.h"

namespace testsupport {

// One call: its name and up to four integer arguments.
struct Call {
  // The spelling a test must use in RecordingDevice::count to find this call.
  std::string name;
  // Slots a call does not use stay 0, so a 0 here does not tell an argument that was left out from
  // one passed as 0.
  std::array<uint64_t, 4> args{};
};

// A vertex or index buffer, texture or surface of the fake: plain memory.
class FakeVertexBuffer;
class FakeIndexBuffer;
class FakeTexture;
// Declaring the names is enough here because the device holds only pointers to surfaces; code that
// looks inside one needs the full definition.
class FakeSurface;

// Capabilities of a hardware device with vertex shaders 1.1, windowed
// rendering and eight texture stages.
Windows::D3DCAPS8 hardwareCaps();

// The methods answered inline in this class never go through record, so a call such as
// ApplyStateBlock or DeletePixelShader leaves nothing in calls or counts. A count of 0 for one of
// them therefore does not prove that it was not called.
class RecordingDevice : public Windows::IDirect3DDevice8 {
 public:
  RecordingDevice();
  ~RecordingDevice() override;

  // --- What the test reads.
  std::vector<Call> calls;
  std::map<std::string, int> counts;
  // The vertex bytes of each DrawPrimitiveUP, in call order (kept until
  // clearCalls).
  std::vector<std::vector<uint8_t>> upVertices;
  // Looks the name up with find, which works on a const device and adds no entry for a call that
  // was never made; such a name gives 0. The name must match the recorded spelling exactly.
  int count(const std::string& name) const {
    auto it = counts.find(name);
    return it == counts.end() ? 0 : it->second;
  }
  // Forgets the calls and counts (the kept state stays).
  void clearCalls() {
    // The scripted results, the reference count and the next shader handle also survive, so a
    // queue that is only half used still affects the calls made after the clear.
    calls.clear();
    counts.clear();
    // Goes together with calls, so that element 0 is again the first DrawPrimitiveUP after the
    // clear.
    upVertices.clear();
  }
  // Calls whose name is one of the device's state setters or draws.
  int stateAndDrawCalls() const;

  // The empty braces matter: they zero the slots before the constructor body runs, where a plain
  // std::array of DWORD would start with indeterminate values. The same holds for the arrays and
  // structures below.
  std::array<Windows::DWORD, 256> renderStates{};
  // Read as stageStates[stage][type], with the eight stages outside and 32 state types inside, so
  // stageStates[7][31] is the last valid element. Indexing is not range checked.
  std::array<std::array<Windows::DWORD, 32>, 8> stageStates{};
  // Raw pointers, which by themselves keep no texture alive.
  std::array<Windows::IDirect3DBaseTexture8*, 8> textures{};
  // Vertex shaders 1.1 have the 96 registers c0 to c95, each of four floats. Setting two registers
  // from register 94 just fits, since 94 + 2 = 96.
  std::array<std::array<float, 4>, 96> vertexConstants{};
  // Pixel shaders 1.x have only the eight constants c0 to c7, so this bank is much smaller than
  // the vertex one and the two must not share a range check.
  std::array<std::array<float, 4>, 8> pixelConstants{};
  std::array<Windows::IDirect3DVertexBuffer8*, 16> streams{};
  // Runs parallel to streams: strides[n] is the vertex size that goes with streams[n], so the two
  // arrays must keep the same length.
  std::array<Windows::UINT, 16> strides{};
  Windows::IDirect3DIndexBuffer8* indices = nullptr;
  // Direct3D 8 takes the base vertex in SetIndices and not in the draw call, so it is state that
  // outlives a draw and has to be kept beside the index buffer.
  Windows::UINT baseVertexIndex = 0;
  // Direct3D 8 uses one setter for both cases, so this can be a fixed-function vertex format code
  // or the handle of a created shader.
  Windows::DWORD vertexShader = 0;
  // In Direct3D 8 a value of 0 selects the fixed-function texture stages, and stageStates then
  // decides the blending.
  Windows::DWORD pixelShader = 0;
  Windows::D3DGAMMARAMP gamma{};
  Windows::D3DMATERIAL8 material{};
  Windows::D3DVIEWPORT8 viewport{};
  Windows::D3DPRESENT_PARAMETERS lastReset{};
  std::vector<Windows::D3DPRESENT_PARAMETERS> resets;
  // As no reference is held, the pointer can outlast its surface; a test that wants to look into
  // the surface must keep it alive itself.
  Windows::IDirect3DSurface8* cursorSurface = nullptr;  // no reference held
  // Separate from RecordingDirect3D::caps. A test that lowers a limit must change both copies if
  // the code under test may ask either object.
  Windows::D3DCAPS8 caps{};
  // Program texts handed to CreateVertexShader / CreatePixelShader, by handle.
  std::map<Windows::DWORD, std::string> vertexPrograms;
  std::map<Windows::DWORD, std::vector<Windows::DWORD>> vertexDeclarations;
  std::map<Windows::DWORD, std::string> pixelPrograms;
  // This size is one of the modes RecordingDirect3D lists, but not its desktop mode, which is 1024
  // by 768, so a mix-up of back buffer and desktop size shows in a test.
  Windows::UINT backBufferWidth = 800;
  Windows::UINT backBufferHeight = 600;

  // --- Scripted results: taken from the front, 0 once empty.
  std::deque<Windows::HRESULT> cooperativeResults;
  // A result is used up by the call that takes it: with -1, 0, -1 queued, three calls to Reset
  // return those values in turn and a fourth returns 0.
  std::deque<Windows::HRESULT> resetResults;
  // Each kind of resource has a queue of its own, so a failure meant for a texture is not used up
  // by a buffer created before it.
  std::deque<Windows::HRESULT> createTextureResults;
  std::deque<Windows::HRESULT> createVertexBufferResults;
  std::deque<Windows::HRESULT> createIndexBufferResults;
  std::deque<Windows::HRESULT> createPixelShaderResults;
  std::deque<Windows::HRESULT> drawResults;

  // --- IUnknown: the test owns the device; Release never deletes it.
  Windows::HRESULT QueryInterface(Windows::REFIID, void**) override { return 0; }
  // The count starts at 1 for the owner, so the first AddRef returns 2.
  Windows::ULONG AddRef() override { return ++mRefs; }
  // Stops at 0, because the unsigned count would otherwise wrap to its largest value. From the
  // starting 1, one AddRef and then three Releases return 2, 1, 0 and 0.
  Windows::ULONG Release() override { return mRefs > 0 ? --mRefs : 0; }

  // --- IDirect3DDevice8.
  Windows::HRESULT TestCooperativeLevel() override;
  // A fixed 64 * 1,048,576 = 67,108,864 bytes; creating textures does not lower it.
  Windows::UINT GetAvailableTextureMem() override { return 64u << 20; }
  Windows::HRESULT ResourceManagerDiscardBytes(Windows::DWORD bytes) override;
  // Reports success but writes nothing through the pointer, so the caller's variable keeps what it
  // held before. The other getters here whose body is a bare return 0 behave the same way.
  Windows::HRESULT GetDirect3D(Windows::IDirect3D8**) override { return 0; }
  Windows::HRESULT GetDeviceCaps(Windows::D3DCAPS8* out) override;
  Windows::HRESULT GetDisplayMode(Windows::D3DDISPLAYMODE*) override { return 0; }
  Windows::HRESULT GetCreationParameters(Windows::D3DDEVICE_CREATION_PARAMETERS*) override {
    return 0;
  }
  Windows::HRESULT SetCursorProperties(Windows::UINT x, Windows::UINT y,
                                       Windows::IDirect3DSurface8* bitmap) override;
  void SetCursorPosition(int x, int y, Windows::DWORD flags) override;
  Windows::BOOL ShowCursor(Windows::BOOL show) override;
  Windows::HRESULT CreateAdditionalSwapChain(Windows::D3DPRESENT_PARAMETERS*,
                                             Windows::IDirect3DSwapChain8**) override {
    return 0;
  }
  Windows::HRESULT Reset(Windows::D3DPRESENT_PARAMETERS* parameters) override;
  Windows::HRESULT Present(const Windows::RECT*, const Windows::RECT*, Windows::HWND,
                           const Windows::RGNDATA*) override;
  Windows::HRESULT GetBackBuffer(Windows::UINT, Windows::D3DBACKBUFFER_TYPE,
                                 Windows::IDirect3DSurface8** surface) override;
  Windows::HRESULT GetRasterStatus(Windows::D3DRASTER_STATUS*) override { return 0; }
  void SetGammaRamp(Windows::DWORD flags, const Windows::D3DGAMMARAMP* ramp) override;
  // Hands back the public gamma member, so a test can also assign gamma directly to stage the ramp
  // the code finds at the start. The pointer must not be null.
  void GetGammaRamp(Windows::D3DGAMMARAMP* ramp) override { *ramp = gamma; }
  Windows::HRESULT CreateTexture(Windows::UINT width, Windows::UINT height, Windows::UINT levels,
                                 Windows::DWORD usage, Windows::D3DFORMAT format,
                                 Windows::D3DPOOL pool, Windows::IDirect3DTexture8** out) override;
  // -1 is a negative HRESULT, which the FAILED macro treats as an error, and the output pointer is
  // left untouched. Code under test thus takes its path for a card without volume textures.
  Windows::HRESULT CreateVolumeTexture(Windows::UINT, Windows::UINT, Windows::UINT, Windows::UINT,
                                       Windows::DWORD, Windows::D3DFORMAT, Windows::D3DPOOL,
                                       Windows::IDirect3DVolumeTexture8**) override {
    return -1;
  }
  // Fails in the same way as CreateVolumeTexture, with no queue to script another answer.
  Windows::HRESULT CreateCubeTexture(Windows::UINT, Windows::UINT, Windows::DWORD,
                                     Windows::D3DFORMAT, Windows::D3DPOOL,
                                     Windows::IDirect3DCubeTexture8**) override {
    return -1;
  }
  Windows::HRESULT CreateVertexBuffer(Windows::UINT length, Windows::DWORD usage,
                                      Windows::DWORD fvf, Windows::D3DPOOL pool,
                                      Windows::IDirect3DVertexBuffer8** out) override;
  Windows::HRESULT CreateIndexBuffer(Windows::UINT length, Windows::DWORD usage,
                                     Windows::D3DFORMAT format, Windows::D3DPOOL pool,
                                     Windows::IDirect3DIndexBuffer8** out) override;
  // Extra render targets are refused too, and the caller's pointer is not written. Depth and image
  // surfaces have creation methods of their own below.
  Windows::HRESULT CreateRenderTarget(Windows::UINT, Windows::UINT, Windows::D3DFORMAT,
                                      Windows::D3DMULTISAMPLE_TYPE, Windows::BOOL,
                                      Windows::IDirect3DSurface8**) override {
    return -1;
  }
  Windows::HRESULT CreateDepthStencilSurface(Windows::UINT width, Windows::UINT height,
                                             Windows::D3DFORMAT format,
                                             Windows::D3DMULTISAMPLE_TYPE,
                                             Windows::IDirect3DSurface8** out) override;
  Windows::HRESULT CreateImageSurface(Windows::UINT width, Windows::UINT height,
                                      Windows::D3DFORMAT format,
                                      Windows::IDirect3DSurface8** out) override;
  Windows::HRESULT CopyRects(Windows::IDirect3DSurface8*, const Windows::RECT*, Windows::UINT,
                             Windows::IDirect3DSurface8*, const Windows::POINT*) override;
  Windows::HRESULT UpdateTexture(Windows::IDirect3DBaseTexture8* source,
                                 Windows::IDirect3DBaseTexture8* target) override;
  Windows::HRESULT GetFrontBuffer(Windows::IDirect3DSurface8*) override;
  Windows::HRESULT SetRenderTarget(Windows::IDirect3DSurface8* target,
                                   Windows::IDirect3DSurface8* depth) override;
  Windows::HRESULT GetRenderTarget(Windows::IDirect3DSurface8** out) override;
  Windows::HRESULT GetDepthStencilSurface(Windows::IDirect3DSurface8** out) override;
  Windows::HRESULT BeginScene() override;
  Windows::HRESULT EndScene() override;
  Windows::HRESULT Clear(Windows::DWORD count, const Windows::D3DRECT* rects, Windows::DWORD flags,
                         Windows::D3DCOLOR colour, float z, Windows::DWORD stencil) override;
  Windows::HRESULT SetTransform(Windows::D3DTRANSFORMSTATETYPE type,
                                const Windows::D3DMATRIX* matrix) override;
  Windows::HRESULT GetTransform(Windows::D3DTRANSFORMSTATETYPE type,
                                Windows::D3DMATRIX* matrix) override;
  Windows::HRESULT MultiplyTransform(Windows::D3DTRANSFORMSTATETYPE,
                                     const Windows::D3DMATRIX*) override {
    return 0;
  }
  Windows::HRESULT SetViewport(const Windows::D3DVIEWPORT8* in) override;
  Windows::HRESULT GetViewport(Windows::D3DVIEWPORT8* out) override;
  Windows::HRESULT SetMaterial(const Windows::D3DMATERIAL8* in) override;
  Windows::HRESULT GetMaterial(Windows::D3DMATERIAL8* out) override;
  Windows::HRESULT SetLight(Windows::DWORD, const Windows::D3DLIGHT8*) override;
  Windows::HRESULT GetLight(Windows::DWORD, Windows::D3DLIGHT8*) override { return 0; }
  Windows::HRESULT LightEnable(Windows::DWORD, Windows::BOOL) override;
  Windows::HRESULT GetLightEnable(Windows::DWORD, Windows::BOOL*) override { return 0; }
  Windows::HRESULT SetClipPlane(Windows::DWORD, const float*) override;
  Windows::HRESULT GetClipPlane(Windows::DWORD, float*) override { return 0; }
  Windows::HRESULT SetRenderState(Windows::D3DRENDERSTATETYPE state, Windows::DWORD value) override;
  Windows::HRESULT GetRenderState(Windows::D3DRENDERSTATETYPE state,
                                  Windows::DWORD* value) override;
  // State blocks are accepted but have no effect: EndStateBlock writes no token and
  // ApplyStateBlock leaves the kept state as it was. Code that relies on a block to restore its
  // state will find renderStates unchanged.
  Windows::HRESULT BeginStateBlock() override { return 0; }
  Windows::HRESULT EndStateBlock(Windows::DWORD*) override { return 0; }
  Windows::HRESULT ApplyStateBlock(Windows::DWORD) override { return 0; }
  Windows::HRESULT CaptureStateBlock(Windows::DWORD) override { return 0; }
  Windows::HRESULT DeleteStateBlock(Windows::DWORD) override { return 0; }
  Windows::HRESULT CreateStateBlock(Windows::D3DSTATEBLOCKTYPE, Windows::DWORD*) override {
    return 0;
  }
  Windows::HRESULT SetClipStatus(const Windows::D3DCLIPSTATUS8*) override { return 0; }
  Windows::HRESULT GetClipStatus(Windows::D3DCLIPSTATUS8*) override { return 0; }
  Windows::HRESULT GetTexture(Windows::DWORD stage, Windows::IDirect3DBaseTexture8** out) override;
  Windows::HRESULT SetTexture(Windows::DWORD stage,
                              Windows::IDirect3DBaseTexture8* texture) override;
  Windows::HRESULT GetTextureStageState(Windows::DWORD stage,
                                        Windows::D3DTEXTURESTAGESTATETYPE type,
                                        Windows::DWORD* value) override;
  Windows::HRESULT SetTextureStageState(Windows::DWORD stage,
                                        Windows::D3DTEXTURESTAGESTATETYPE type,
                                        Windows::DWORD value) override;
  Windows::HRESULT ValidateDevice(Windows::DWORD* passes) override;
  Windows::HRESULT GetInfo(Windows::DWORD, void*, Windows::DWORD) override { return 0; }
  Windows::HRESULT SetPaletteEntries(Windows::UINT, const Windows::PALETTEENTRY*) override {
    return 0;
  }
  Windows::HRESULT GetPaletteEntries(Windows::UINT, Windows::PALETTEENTRY*) override { return 0; }
  Windows::HRESULT SetCurrentTexturePalette(Windows::UINT) override { return 0; }
  Windows::HRESULT GetCurrentTexturePalette(Windows::UINT*) override { return 0; }
  Windows::HRESULT DrawPrimitive(Windows::D3DPRIMITIVETYPE type, Windows::UINT start,
                                 Windows::UINT count) override;
  Windows::HRESULT DrawIndexedPrimitive(Windows::D3DPRIMITIVETYPE type, Windows::UINT minIndex,
                                        Windows::UINT vertices, Windows::UINT startIndex,
                                        Windows::UINT count) override;
  // The count is in primitives, not vertices, so the length of the data depends on the type. Two
  // triangles with a stride of 32 take 2 * 3 * 32 = 192 bytes as a list but (2 + 2) * 32 = 128
  // bytes as a strip.
  Windows::HRESULT DrawPrimitiveUP(Windows::D3DPRIMITIVETYPE type, Windows::UINT count,
                                   const void* data, Windows::UINT stride) override;
  Windows::HRESULT DrawIndexedPrimitiveUP(Windows::D3DPRIMITIVETYPE, Windows::UINT, Windows::UINT,
                                          Windows::UINT, const void*, Windows::D3DFORMAT,
                                          const void*, Windows::UINT) override;
  Windows::HRESULT ProcessVertices(Windows::UINT, Windows::UINT, Windows::UINT,
                                   Windows::IDirect3DVertexBuffer8*, Windows::DWORD) override {
    return 0;
  }
  Windows::HRESULT CreateVertexShader(const Windows::DWORD* declaration,
                                      const Windows::DWORD* function, Windows::DWORD* handle,
                                      Windows::DWORD usage) override;
  Windows::HRESULT SetVertexShader(Windows::DWORD handle) override;
  Windows::HRESULT GetVertexShader(Windows::DWORD* handle) override;
  // Does not remove the entries in vertexPrograms and vertexDeclarations, so a test can still read
  // a shader's text after the code has deleted it.
  Windows::HRESULT DeleteVertexShader(Windows::DWORD) override { return 0; }
  // Both reg and count are in registers of four floats: register 10 with a count of 4 covers 10 to
  // 13 and reads 4 * 16 = 64 bytes from data.
  Windows::HRESULT SetVertexShaderConstant(Windows::DWORD reg, const void* data,
                                           Windows::DWORD count) override;
  Windows::HRESULT GetVertexShaderConstant(Windows::DWORD reg, void* data,
                                           Windows::DWORD count) override;
  Windows::HRESULT GetVertexShaderDeclaration(Windows::DWORD, void*, Windows::DWORD*) override {
    return 0;
  }
  Windows::HRESULT GetVertexShaderFunction(Windows::DWORD, void*, Windows::DWORD*) override {
    return 0;
  }
  Windows::HRESULT SetStreamSource(Windows::UINT stream, Windows::IDirect3DVertexBuffer8* buffer,
                                   Windows::UINT stride) override;
  // Fills in neither the buffer nor the stride; a test reads streams and strides instead.
  Windows::HRESULT GetStreamSource(Windows::UINT, Windows::IDirect3DVertexBuffer8**,
                                   Windows::UINT*) override {
    return 0;
  }
  Windows::HRESULT SetIndices(Windows::IDirect3DIndexBuffer8* buffer, Windows::UINT base) override;
  // Writes nothing either; the bound buffer and base are in indices and baseVertexIndex.
  Windows::HRESULT GetIndices(Windows::IDirect3DIndexBuffer8**, Windows::UINT*) override {
    return 0;
  }
  Windows::HRESULT CreatePixelShader(const Windows::DWORD* function,
                                     Windows::DWORD* handle) override;
  Windows::HRESULT SetPixelShader(Windows::DWORD handle) override;
  Windows::HRESULT GetPixelShader(Windows::DWORD* handle) override;
  // Leaves pixelPrograms as it is, like DeleteVertexShader does for its maps.
  Windows::HRESULT DeletePixelShader(Windows::DWORD) override { return 0; }
  Windows::HRESULT SetPixelShaderConstant(Windows::DWORD reg, const void* data,
                                          Windows::DWORD count) override;
  Windows::HRESULT GetPixelShaderConstant(Windows::DWORD, void*, Windows::DWORD) override {
    return 0;
  }
  Windows::HRESULT GetPixelShaderFunction(Windows::DWORD, void*, Windows::DWORD*) override {
    return 0;
  }
  Windows::HRESULT DrawRectPatch(Windows::UINT, const float*,
                                 const Windows::D3DRECTPATCH_INFO*) override {
    return 0;
  }
  Windows::HRESULT DrawTriPatch(Windows::UINT, const float*,
                                const Windows::D3DTRIPATCH_INFO*) override {
    return 0;
  }
  Windows::HRESULT DeletePatch(Windows::UINT) override { return 0; }

 private:
  // The defaults let a call pass only the arguments it has. The 64-bit slots can hold a pointer as
  // well as a DWORD, but a float has to be converted first.
  void record(const char* name, uint64_t a = 0, uint64_t b = 0, uint64_t c = 0, uint64_t d = 0);
  // Takes the queue by reference because handing out a result also removes it from the front. It
  // needs nothing else of the device, hence static.
  static Windows::HRESULT next(std::deque<Windows::HRESULT>& script);

  Windows::ULONG mRefs = 1;
  // Starts at 1 because 0 is the value vertexShader and pixelShader have before a shader is set.
  Windows::DWORD mNextHandle = 1;
  FakeSurface* mBackBuffer = nullptr;
  FakeSurface* mDepth = nullptr;
  // Held as the interface and not as FakeSurface, since SetRenderTarget accepts any surface
  // pointer the caller passes.
  Windows::IDirect3DSurface8* mRenderTarget = nullptr;
  // A map suits the widely spaced transform numbers: the view matrix is 2 while the first world
  // matrix is 256. It also keeps a transform that was never set apart from one set to zeros.
  std::map<Windows::DWORD, Windows::D3DMATRIX> mTransforms;
};

// A display mode the fake Direct3D object lists.
struct FakeMode {
  Windows::UINT width = 800;
  Windows::UINT height = 600;
  Windows::D3DFORMAT format = Windows::D3DFMT_R5G6B5;
  // The three-value initializers in RecordingDirect3D leave this at its default, so the modes
  // listed there and the desktop all have a refresh rate of 60.
  Windows::UINT refresh = 60;
};

// The Direct3D object: one adapter with the given modes and desktop mode;
// CreateDevice hands out `device` (one reference taken).
class RecordingDirect3D : public Windows::IDirect3D8 {
 public:
  // Only stores the pointer and takes no reference, so the device must stay alive for as long as
  // this object may hand it out.
  explicit RecordingDirect3D(RecordingDevice* device) : device(device) {}

  RecordingDevice* device;
  // The position in this list is the mode number, and GetAdapterModeCount follows its size, so a
  // test can simply replace the list. 800 by 600 is there twice with different formats, so code
  // that picks a mode by size alone meets an ambiguous case.
  std::vector<FakeMode> modes{{640, 480, Windows::D3DFMT_R5G6B5},
                              {800, 600, Windows::D3DFMT_R5G6B5},
                              {800, 600, Windows::D3DFMT_X8R8G8B8},
                              {1024, 768, Windows::D3DFMT_X8R8G8B8}};
  // Not tied to modes, though it equals the last one by default; a test that replaces the list may
  // have to set this as well.
  FakeMode desktop{1024, 768, Windows::D3DFMT_X8R8G8B8};
  // A copy made when the object is built, which a test may change before the code under test asks
  // for it.
  Windows::D3DCAPS8 caps = hardwareCaps();
  // Depth-stencil formats that CheckDeviceFormat accepts.
  std::vector<Windows::D3DFORMAT> depthFormats{Windows::D3DFMT_D24S8, Windows::D3DFMT_D16};
  // Other formats that CheckDeviceFormat refuses (it takes the rest).
  std::vector<Windows::D3DFORMAT> refusedFormats;
  // One value and not a queue, so a test that wants a failure followed by a success has to set it
  // again in between.
  Windows::HRESULT createDeviceResult = 0;
  Windows::DWORD createdFlags = 0;
  Windows::D3DPRESENT_PARAMETERS createdParameters{};
  // A log separate from the device's: RecordingDevice::clearCalls does not empty it, and the order
  // between calls on the two objects cannot be read from the two logs.
  std::vector<Call> calls;

  Windows::HRESULT QueryInterface(Windows::REFIID, void**) override { return 0; }
  Windows::ULONG AddRef() override { return ++mRefs; }
  Windows::ULONG Release() override { return mRefs > 0 ? --mRefs : 0; }
  // Lets a test check that references balance: it reads 1 again after matched AddRef and Release
  // calls, and 0 once the initial reference is gone too.
  Windows::ULONG refs() const { return mRefs; }

  Windows::HRESULT RegisterSoftwareDevice(void*) override { return 0; }
  Windows::UINT GetAdapterCount() override { return 1; }
  Windows::HRESULT GetAdapterIdentifier(Windows::UINT, Windows::DWORD,
                                        Windows::D3DADAPTER_IDENTIFIER8* out) override;
  // Ignores the adapter number, so it gives the same count for an adapter that GetAdapterCount
  // does not report.
  Windows::UINT GetAdapterModeCount(Windows::UINT) override {
    return static_cast<Windows::UINT>(modes.size());
  }
  // Mode numbers start at 0, so the default list of four has modes 0 to 3.
  Windows::HRESULT EnumAdapterModes(Windows::UINT, Windows::UINT mode,
                                    Windows::D3DDISPLAYMODE* out) override;
  Windows::HRESULT GetAdapterDisplayMode(Windows::UINT, Windows::D3DDISPLAYMODE* out) override;
  // Accepts every combination; a test that wants a format turned down uses refusedFormats, which
  // CheckDeviceFormat consults.
  Windows::HRESULT CheckDeviceType(Windows::UINT, Windows::D3DDEVTYPE, Windows::D3DFORMAT,
                                   Windows::D3DFORMAT, Windows::BOOL) override {
    return 0;
  }
  Windows::HRESULT CheckDeviceFormat(Windows::UINT, Windows::D3DDEVTYPE, Windows::D3DFORMAT,
                                     Windows::DWORD usage, Windows::D3DRESOURCETYPE,
                                     Windows::D3DFORMAT format) override;
  Windows::HRESULT CheckDeviceMultiSampleType(Windows::UINT, Windows::D3DDEVTYPE,
                                              Windows::D3DFORMAT, Windows::BOOL,
                                              Windows::D3DMULTISAMPLE_TYPE) override {
    return 0;
  }
  // Any pairing passes, so a depth format is ruled out by leaving it out of depthFormats.
  Windows::HRESULT CheckDepthStencilMatch(Windows::UINT, Windows::D3DDEVTYPE, Windows::D3DFORMAT,
                                          Windows::D3DFORMAT, Windows::D3DFORMAT) override {
    return 0;
  }
  // Copies the public caps whatever adapter or device type is asked for.
  Windows::HRESULT GetDeviceCaps(Windows::UINT, Windows::D3DDEVTYPE,
                                 Windows::D3DCAPS8* out) override {
    *out = caps;
    return 0;
  }
  // There is no real monitor behind the fake, so callers must cope with a null handle.
  Windows::HMONITOR GetAdapterMonitor(Windows::UINT) override { return nullptr; }
  // The reference taken here is the caller's to release; on a fresh device it raises the count
  // from 1 to 2.
  Windows::HRESULT CreateDevice(Windows::UINT, Windows::D3DDEVTYPE, Windows::HWND,
                                Windows::DWORD flags, Windows::D3DPRESENT_PARAMETERS* parameters,
                                Windows::IDirect3DDevice8** out) override;

 private:
  Windows::ULONG mRefs = 1;
};

}  // namespace testsupport
