// The Direct3D 8 device over OpenGL: bindings of streams, indices, shaders
// and the render target, the back buffer, clearing, viewport and present,
// with the transforms, texture stages and lighting as its state components.
//
// Methods the emulation does not support are present in their published
// slots; they do nothing, write no output and return 0 (or nothing).
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "dx8/core/unknown.h"
#include "dx8/d3d/buffers.h"
#include "dx8/d3d/d3d8.h"
#include "dx8/d3d/displays.h"
#include "dx8/d3d/lighting.h"
#include "dx8/d3d/surface.h"
#include "dx8/d3d/texturestages.h"
#include "dx8/d3d/transforms.h"
#include "dx8/d3d/vertexhandler.h"
#include "dx8/d3d/vertexshader.h"
#include "platform/window/ourcontext.h"

namespace Quarn {

class IDirect3DDeviceImp;
// Display lists of index buffers: recorded (first time or again) and
// replayed, over the whole run.
struct DrawListCounts {
  uint32_t recorded = 0;
  uint32_t replayed = 0;
};
extern DrawListCounts gDrawListCounts;
// The first device made in the process; cleared when it goes.
extern IDirect3DDeviceImp* gMainDevice;
// Set once a fragment program was created; until then SetPixelShader(0)
// leaves OpenGL alone.
extern int gl_HasFragment;

// The ramp that changes nothing: entry i is 257 x i on every channel.
Windows::D3DGAMMARAMP identityGammaRamp();

class IDirect3DDeviceImp : public UnknownImp<Windows::IDirect3DDevice8>,
                           public VertexHandlerDevice {
 public:
  struct Stream {
    Windows::IDirect3DVertexBuffer8* buffer = nullptr;  // no reference held
    Windows::UINT stride = 0;
  };
  struct State {
    std::array<Stream, 4> streams{};
    Windows::IDirect3DIndexBuffer8* indices = nullptr;  // no reference held
    Windows::DWORD fvf = 0;
    DXVertexShaderImp* vertexShader = nullptr;  // null while an FVF is in force
    Windows::DWORD vertexShaderHandle = 0;
    Windows::DWORD pixelShader = 0;
    IDirect3DSurfaceImp* renderTarget = nullptr;  // one reference
  };

  IDirect3DDeviceImp();
  ~IDirect3DDeviceImp() override;

  // Set by CreateDevice.
  void setCreation(Windows::HWND window, Windows::DWORD flags, DisplayID display) {
    mWindow = window;
    mBehaviourFlags = flags;
    mDisplay = display;
  }
  Windows::D3DCAPS8* capsRecord() { return &mCaps; }

  // --- IDirect3DDevice8, in slot order.
  Windows::HRESULT TestCooperativeLevel() override { return 0; }
  Windows::UINT GetAvailableTextureMem() override { return 0; }
  Windows::HRESULT ResourceManagerDiscardBytes(Windows::DWORD) override { return 0; }
  Windows::HRESULT GetDirect3D(Windows::IDirect3D8**) override { return 0; }
  Windows::HRESULT GetDeviceCaps(Windows::D3DCAPS8* caps) override;
  Windows::HRESULT GetDisplayMode(Windows::D3DDISPLAYMODE*) override { return 0; }
  Windows::HRESULT GetCreationParameters(Windows::D3DDEVICE_CREATION_PARAMETERS*) override {
    return 0;
  }
  // Makes the game view's cursor from a 4-bytes-a-pixel surface.
  Windows::HRESULT SetCursorProperties(Windows::UINT x, Windows::UINT y,
                                       Windows::IDirect3DSurface8* bitmap) override;
  void SetCursorPosition(int, int, Windows::DWORD) override {}
  Windows::BOOL ShowCursor(Windows::BOOL) override { return 0; }
  Windows::HRESULT CreateAdditionalSwapChain(Windows::D3DPRESENT_PARAMETERS*,
                                             Windows::IDirect3DSwapChain8**) override {
    return 0;
  }
  // The first and third calls of the run are ignored; the others open the
  // game window and set up the back buffer as render target.
  Windows::HRESULT Reset(Windows::D3DPRESENT_PARAMETERS* parameters) override;
  Windows::HRESULT Present(const Windows::RECT*, const Windows::RECT*, Windows::HWND,
                           const Windows::RGNDATA*) override;
  Windows::HRESULT GetBackBuffer(Windows::UINT, Windows::D3DBACKBUFFER_TYPE,
                                 Windows::IDirect3DSurface8** surface) override;
  Windows::HRESULT GetRasterStatus(Windows::D3DRASTER_STATUS*) override { return 0; }
  // The ramp goes to the game window's display (WindowOps::setGammaRamp);
  // where the display takes none nothing changes.
  void SetGammaRamp(Windows::DWORD flags, const Windows::D3DGAMMARAMP* ramp) override;
  // The ramp in effect: the one the display last took, the identity before.
  void GetGammaRamp(Windows::D3DGAMMARAMP* ramp) override;
  // Always a render texture (devicetextures.cpp).
  Windows::HRESULT CreateTexture(Windows::UINT width, Windows::UINT height, Windows::UINT levels,
                                 Windows::DWORD usage, Windows::D3DFORMAT format,
                                 Windows::D3DPOOL pool,
                                 Windows::IDirect3DTexture8** texture) override;
  Windows::HRESULT CreateVolumeTexture(Windows::UINT, Windows::UINT, Windows::UINT, Windows::UINT,
                                       Windows::DWORD, Windows::D3DFORMAT, Windows::D3DPOOL,
                                       Windows::IDirect3DVolumeTexture8**) override {
    return 0;
  }
  Windows::HRESULT CreateCubeTexture(Windows::UINT, Windows::UINT, Windows::DWORD,
                                     Windows::D3DFORMAT, Windows::D3DPOOL,
                                     Windows::IDirect3DCubeTexture8**) override {
    return 0;
  }
  // A dynamic buffer (two blocks used in turn) for usage DYNAMIC with
  // WRITEONLY, a static one otherwise.
  Windows::HRESULT CreateVertexBuffer(Windows::UINT, Windows::DWORD, Windows::DWORD,
                                      Windows::D3DPOOL,
                                      Windows::IDirect3DVertexBuffer8** buffer) override;
  Windows::HRESULT CreateIndexBuffer(Windows::UINT, Windows::DWORD, Windows::D3DFORMAT,
                                     Windows::D3DPOOL,
                                     Windows::IDirect3DIndexBuffer8** buffer) override;
  Windows::HRESULT CreateRenderTarget(Windows::UINT, Windows::UINT, Windows::D3DFORMAT,
                                      Windows::D3DMULTISAMPLE_TYPE, Windows::BOOL,
                                      Windows::IDirect3DSurface8**) override {
    return 0;
  }
  // A surface that is never drawn into and cannot be locked.
  Windows::HRESULT CreateDepthStencilSurface(Windows::UINT width, Windows::UINT height,
                                             Windows::D3DFORMAT format,
                                             Windows::D3DMULTISAMPLE_TYPE multiSample,
                                             Windows::IDirect3DSurface8** surface) override;
  Windows::HRESULT CreateImageSurface(Windows::UINT width, Windows::UINT height,
                                      Windows::D3DFORMAT format,
                                      Windows::IDirect3DSurface8** surface) override;
  // Copies pixel rectangles; each rectangle is clipped to both surfaces.
  Windows::HRESULT CopyRects(Windows::IDirect3DSurface8* source, const Windows::RECT* rects,
                             Windows::UINT count, Windows::IDirect3DSurface8* destination,
                             const Windows::POINT* points) override;
  Windows::HRESULT UpdateTexture(Windows::IDirect3DBaseTexture8*,
                                 Windows::IDirect3DBaseTexture8*) override {
    return 0;
  }
  // The frame on show (the window's front buffer) into a 32-bit surface,
  // top row first, as much as both hold; -2020 for another format or a
  // surface that cannot be locked (frontbuffer.cpp).
  Windows::HRESULT GetFrontBuffer(Windows::IDirect3DSurface8* destination) override;
  // -2020 (with an assertion) for a null target, changing nothing.
  Windows::HRESULT SetRenderTarget(Windows::IDirect3DSurface8* target,
                                   Windows::IDirect3DSurface8* depthStencil) override;
  Windows::HRESULT GetRenderTarget(Windows::IDirect3DSurface8** surface) override;
  Windows::HRESULT GetDepthStencilSurface(Windows::IDirect3DSurface8** surface) override;
  Windows::HRESULT BeginScene() override;
  Windows::HRESULT EndScene() override { return 0; }
  // Clears whole buffers (the scissor box when scissoring is on); the
  // rectangles are not used.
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
  Windows::HRESULT SetViewport(const Windows::D3DVIEWPORT8* viewport) override;
  // The GL viewport and scissor of the render target for the viewport.
  void ApplyViewport(const Windows::D3DVIEWPORT8& viewport);
  Windows::HRESULT GetViewport(Windows::D3DVIEWPORT8* viewport) override;
  Windows::HRESULT SetMaterial(const Windows::D3DMATERIAL8* material) override {
    return mLighting.SetMaterial(material);
  }
  Windows::HRESULT GetMaterial(Windows::D3DMATERIAL8*) override { return 0; }
  // Lights 0-7; -2020 for another index.
  Windows::HRESULT SetLight(Windows::DWORD index, const Windows::D3DLIGHT8* light) override {
    return mLighting.SetLight(index, light);
  }
  Windows::HRESULT GetLight(Windows::DWORD, Windows::D3DLIGHT8*) override { return 0; }
  Windows::HRESULT LightEnable(Windows::DWORD index, Windows::BOOL enable) override {
    return mLighting.LightEnable(index, enable != 0);
  }
  Windows::HRESULT GetLightEnable(Windows::DWORD, Windows::BOOL*) override { return 0; }
  Windows::HRESULT SetClipPlane(Windows::DWORD index, const float* plane) override;
  Windows::HRESULT GetClipPlane(Windows::DWORD, float*) override { return 0; }
  // The texture stages first, then lighting; a state neither handles is 0.
  Windows::HRESULT SetRenderState(Windows::D3DRENDERSTATETYPE state, Windows::DWORD value) override;
  Windows::HRESULT GetRenderState(Windows::D3DRENDERSTATETYPE, Windows::DWORD*) override {
    return 0;
  }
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
  Windows::HRESULT GetTexture(Windows::DWORD, Windows::IDirect3DBaseTexture8**) override {
    return 0;
  }
  Windows::HRESULT SetTexture(Windows::DWORD stage,
                              Windows::IDirect3DBaseTexture8* texture) override;
  Windows::HRESULT GetTextureStageState(Windows::DWORD, Windows::D3DTEXTURESTAGESTATETYPE,
                                        Windows::DWORD*) override {
    return 0;
  }
  Windows::HRESULT SetTextureStageState(Windows::DWORD stage,
                                        Windows::D3DTEXTURESTAGESTATETYPE type,
                                        Windows::DWORD value) override;
  // *passes = 1; -2020 when a stage cannot be set up.
  Windows::HRESULT ValidateDevice(Windows::DWORD* passes) override;
  Windows::HRESULT GetInfo(Windows::DWORD, void*, Windows::DWORD) override { return 0; }
  Windows::HRESULT SetPaletteEntries(Windows::UINT, const Windows::PALETTEENTRY*) override {
    return 0;
  }
  Windows::HRESULT GetPaletteEntries(Windows::UINT, Windows::PALETTEENTRY*) override { return 0; }
  Windows::HRESULT SetCurrentTexturePalette(Windows::UINT) override { return 0; }
  Windows::HRESULT GetCurrentTexturePalette(Windows::UINT*) override { return 0; }
  // The draws return -2020 (and draw nothing) for a primitive type without
  // an OpenGL mode, a vertex layout without renderer, missing buffers, an
  // index buffer not of 16-bit indices, and any vertex or index they would
  // read outside the buffers or outside the given vertex range.
  // Sequential: vertices startVertex on, through the sequential indices.
  Windows::HRESULT DrawPrimitive(Windows::D3DPRIMITIVETYPE, Windows::UINT, Windows::UINT) override;
  // Replays the index buffer's display list while the same draw of the same
  // buffers is unchanged; records it (start index 0) once both buffers have
  // been left alone for 2 seconds.
  Windows::HRESULT DrawIndexedPrimitive(Windows::D3DPRIMITIVETYPE, Windows::UINT, Windows::UINT,
                                        Windows::UINT, Windows::UINT) override;
  // Draws from the caller's memory (not copied); stream 0 and the indices
  // are left as they were.
  Windows::HRESULT DrawPrimitiveUP(Windows::D3DPRIMITIVETYPE, Windows::UINT, const void*,
                                   Windows::UINT) override;
  Windows::HRESULT DrawIndexedPrimitiveUP(Windows::D3DPRIMITIVETYPE, Windows::UINT, Windows::UINT,
                                          Windows::UINT, const void*, Windows::D3DFORMAT,
                                          const void*, Windows::UINT) override {
    return 0;
  }
  Windows::HRESULT ProcessVertices(Windows::UINT, Windows::UINT, Windows::UINT,
                                   Windows::IDirect3DVertexBuffer8*, Windows::DWORD) override {
    return 0;
  }
  // A shader from a declaration and the text of an ARB vertex program
  // (function); its handle is odd. -2020 (logged) when the declaration has
  // no handler row or the program is refused; at most 18 shaders.
  Windows::HRESULT CreateVertexShader(const Windows::DWORD* declaration,
                                      const Windows::DWORD* function, Windows::DWORD* handle,
                                      Windows::DWORD usage) override;
  // An even handle is a vertex format (FVF) and turns vertex programs off;
  // an odd one is a shader, loaded into the render target's context the
  // first time. -2020 for an odd handle that names no shader.
  Windows::HRESULT SetVertexShader(Windows::DWORD handle) override;
  Windows::HRESULT GetVertexShader(Windows::DWORD*) override { return 0; }
  Windows::HRESULT DeleteVertexShader(Windows::DWORD) override { return 0; }
  // Program environment parameters reg .. reg+count-1 from four floats each;
  // -2020 when OpenGL refused any of them.
  Windows::HRESULT SetVertexShaderConstant(Windows::DWORD reg, const void* data,
                                           Windows::DWORD count) override;
  Windows::HRESULT GetVertexShaderConstant(Windows::DWORD, void*, Windows::DWORD) override {
    return 0;
  }
  Windows::HRESULT GetVertexShaderDeclaration(Windows::DWORD, void*, Windows::DWORD*) override {
    return 0;
  }
  Windows::HRESULT GetVertexShaderFunction(Windows::DWORD, void*, Windows::DWORD*) override {
    return 0;
  }
  // Streams 0-3; a higher stream gives D3DERR_INVALIDCALL and stores nothing.
  Windows::HRESULT SetStreamSource(Windows::UINT stream, Windows::IDirect3DVertexBuffer8* buffer,
                                   Windows::UINT stride) override;
  Windows::HRESULT GetStreamSource(Windows::UINT, Windows::IDirect3DVertexBuffer8**,
                                   Windows::UINT*) override {
    return 0;
  }
  Windows::HRESULT SetIndices(Windows::IDirect3DIndexBuffer8* buffer, Windows::UINT) override;
  Windows::HRESULT GetIndices(Windows::IDirect3DIndexBuffer8**, Windows::UINT*) override {
    return 0;
  }
  // A fragment program from its ARB text; -2020 without text, without
  // fragment programs on the card or when OpenGL refuses it.
  Windows::HRESULT CreatePixelShader(const Windows::DWORD* function,
                                     Windows::DWORD* handle) override;
  // 0 turns fragment programs off (once any was created); another handle
  // binds that program.
  Windows::HRESULT SetPixelShader(Windows::DWORD handle) override;
  Windows::HRESULT GetPixelShader(Windows::DWORD* handle) override;
  Windows::HRESULT DeletePixelShader(Windows::DWORD) override { return 0; }
  Windows::HRESULT SetPixelShaderConstant(Windows::DWORD, const void*, Windows::DWORD) override {
    return 0;
  }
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

  // --- Outside the interface.
  // Makes the drawing context current and brings matrices and states up to
  // date before a draw.
  void Update(bool force, bool skipMatrices);
  // A buffer going away: clears the main device's bindings of it (the
  // stride stays).
  static void warnIndexBufferDelete(Windows::IDirect3DIndexBuffer8* buffer);
  static void warnVertexBufferDelete(Windows::IDirect3DVertexBuffer8* buffer);
  // The handler row for drawing buffer (stream 0's when null): by the
  // buffer's FVF, or the device's when the buffer has none.
  dxVertexHandler* GetCurrentVertexHandler(Windows::IDirect3DVertexBuffer8* buffer);
  // The sequential index buffer holds at least indices 0..count-1; -2020
  // past 65536 indices.
  Windows::HRESULT PrepareUnityBuffer(int count);
  IDirect3DIndexBufferImp* sequentialBuffer() const { return mSequential; }
  dxLighting& lighting() { return mLighting; }
  // For the vertex renderers.
  Windows::IDirect3DVertexBuffer8* secondStream() override { return mState.streams[1].buffer; }
  void StartPretransformed() override;
  void EndPretransformed() override;
  // Vertex programs off for a drawing of the emulation's own, and back.
  void StartTemporaryNoVertexPrograms();
  void CleanTemporaryNoVertexPrograms();
  // The shader of an odd handle, null for any other.
  DXVertexShaderImp* shaderForHandle(Windows::DWORD handle) const;
  // Pixel coordinates (origin top left) until CleanTemporary2D.
  void StartTemporary2D();
  void CleanTemporary2D();
  static void PushGLRenderMats();
  static void PopGLRenderMats();
  // Does nothing: textures keep the mipmaps they were made with.
  void CheckTextureMipmaps() {}

  const OurContext& drawingContext() const { return mDrawingContext; }
  const OurContext& textureContext() const { return mTextureContext; }
  IDirect3DSurfaceImp* renderTarget() const { return mState.renderTarget; }
  IDirect3DBackSurface* backBuffer() const { return mBackBuffer; }
  const State& state() const { return mState; }
  dxTransforms& transforms() { return mTransforms; }
  dxTextureStages& textureStages() { return mTextureStages; }

  // How many Reset calls the run has seen (the first and third are ignored).
  static int resetCount();
  // Starts the count again, as at the start of a run. For tests.
  static void resetCountForTesting();

 private:
  // Keeps the back buffer's pixels when the next present was asked to keep
  // them (frontbuffer.cpp).
  void keepFrameIfAsked();
  // Places the back buffer's picture centred in the window's drawable when
  // that is larger (a full-screen window on a display that kept its mode),
  // and tells the platform where it lies.
  void placePicture();
  // Paints the drawable around the picture black.
  void blackenSurround();
  OurContext mDrawingContext;
  OurContext mTextureContext;
  // The target's rows are stored top first (a texture's).
  bool mTopRowFirst = false;
  dxTransforms mTransforms;
  dxPrimitives mPrimitives;
  dxTextureStages mTextureStages;
  dxLighting mLighting;
  State mState;
  Windows::D3DVIEWPORT8 mViewport;
  // The picture's offset in the drawable in OpenGL's terms (from the bottom
  // left), and the drawable's size while it is larger than the picture.
  GLint mPictureX = 0;
  GLint mPictureY = 0;
  GLint mDrawableWidth = 0;
  GLint mDrawableHeight = 0;
  Windows::HWND mWindow = nullptr;
  Windows::DWORD mBehaviourFlags = 0;
  DisplayID mDisplay = 0;
  Windows::D3DCAPS8 mCaps{};
  IDirect3DBackSurface* mBackBuffer = nullptr;  // one reference of its own
  IDirect3DIndexBufferImp* mSequential = nullptr;
  IDirect3DSettableVertexBufferImp* mUserBuffer = nullptr;
  // The shaders made here; handle 2i + 1 is shader i.
  std::vector<std::unique_ptr<DXVertexShaderImp>> mShaders;
  // The last program index given to a shader of this device (failures
  // included); a new device starts again at 1.
  uint32_t mLastProgramIndex = 0;
  // The ramp the display last took; the identity until then.
  Windows::D3DGAMMARAMP mGammaRamp = identityGammaRamp();
};

// Refuses (throws osExcept) an indexed draw of count indices from startIndex
// on that would read outside its buffers (stream 1's too, where the row reads
// it) or outside the vertex range minIndex .. minIndex + numVertices - 1, or
// that no renderer of the row can draw. Stride 0 is the row's own.
void checkDraw(const dxVertexHandler* row, IDirect3DVertexBufferImp* vertexBuffer,
               IDirect3DIndexBufferImp* indexBuffer, Windows::UINT stride, Windows::UINT minIndex,
               Windows::UINT numVertices, Windows::UINT startIndex, int count,
               Windows::IDirect3DVertexBuffer8* stream1);

// Asks the next Present to keep the frame it puts on show, so that
// GetFrontBuffer reads that frame (the window's own front buffer cannot be
// read back everywhere). Game thread.
void keepNextPresentedFrame();

}  // namespace Quarn
