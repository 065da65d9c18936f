// The Direct3D 8 device over OpenGL.
#include "dx8/d3d/device.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <future>
#include <vector>

#include "dx8/core/dxerror.h"
#include "dx8/gl/cardsettings.h"
#include "dx8/gl/glerrors.h"
#include "dx8/gl/recorder.h"
#include "platform/shell/appdelegate.h"
#include "platform/shell/windowops.h"

namespace Quarn {
namespace {

QN_FILE_LOGGER(log);

int gResetCount = 0;

constexpr Windows::DWORD kPlainFvf = Windows::D3DFVF_XYZRHW | Windows::D3DFVF_DIFFUSE;

// Runs fn on the main thread and waits for it; on the calling thread when
// it is the main thread or no application runs.
void onMainThreadAndWait(const std::function<void()>& fn) {
  FSApplication* app = FSApplication::sharedApplication();
  if (!app || !app->isRunning() || app->isMainThread()) {
    fn();
    return;
  }
  std::promise<void> done;
  app->performOnMainThread([&] {
    fn();
    done.set_value();
  });
  done.get_future().wait();
}

IDirect3DSurfaceImp* asSurface(Windows::IDirect3DSurface8* surface) {
  return dynamic_cast<IDirect3DSurfaceImp*>(surface);
}

}  // namespace

IDirect3DDeviceImp* gMainDevice = nullptr;

int IDirect3DDeviceImp::resetCount() {
  return gResetCount;
}

void IDirect3DDeviceImp::resetCountForTesting() {
  gResetCount = 0;
}

IDirect3DDeviceImp::IDirect3DDeviceImp() {
  if (!gMainDevice) gMainDevice = this;
  if (!Recorder::me) Recorder::me = new Recorder;
}

IDirect3DDeviceImp::~IDirect3DDeviceImp() {
  // The render-target binding and the device each hold a reference.
  if (mState.renderTarget) mState.renderTarget->Release();
  if (mBackBuffer) mBackBuffer->Release();
  if (gMainDevice == this) gMainDevice = nullptr;
}

Windows::HRESULT IDirect3DDeviceImp::GetDeviceCaps(Windows::D3DCAPS8* caps) {
  if (!caps) return kDxFail;
  *caps = mCaps;
  return 0;
}

Windows::HRESULT IDirect3DDeviceImp::SetCursorProperties(Windows::UINT x, Windows::UINT y,
                                                         Windows::IDirect3DSurface8* bitmap) {
  return dxBoundary(log, [&]() -> Windows::HRESULT {
    if (!bitmap) QN_THROW("data inconsistency", 0);
    Windows::D3DSURFACE_DESC desc;
    bitmap->GetDesc(&desc);
    if (IDirect3DSurfaceImp::BppForFormat(desc.Format) != 4)
      QN_THROW("only support 4 byte ARGB right now", 0);
    if (desc.Width == 0 || desc.Height == 0) QN_THROW("couldn't make rep", 0);
    std::vector<uint8_t> rgba(static_cast<size_t>(desc.Width) * desc.Height * 4);
    Windows::D3DLOCKED_RECT locked;
    if (bitmap->LockRect(&locked, nullptr, 0) != 0 || !locked.pBits) {
      bitmap->UnlockRect();
      QN_THROW("failed getting surface data", 0);
    }
    for (uint32_t row = 0; row < desc.Height; ++row) {
      const auto* src = reinterpret_cast<const uint32_t*>(
          static_cast<const uint8_t*>(locked.pBits) + static_cast<size_t>(row) * locked.Pitch);
      uint8_t* dst = rgba.data() + static_cast<size_t>(row) * desc.Width * 4;
      for (uint32_t col = 0; col < desc.Width; ++col) {
        const uint32_t argb = src[col];
        dst[col * 4 + 0] = static_cast<uint8_t>(argb >> 16);
        dst[col * 4 + 1] = static_cast<uint8_t>(argb >> 8);
        dst[col * 4 + 2] = static_cast<uint8_t>(argb);
        dst[col * 4 + 3] = static_cast<uint8_t>(argb >> 24);
      }
    }
    bitmap->UnlockRect();

    const char* failure = nullptr;
    int failureCode = 0;
    onMainThreadAndWait([&] {
      SDL_Surface* image = SDL_CreateRGBSurfaceWithFormatFrom(
          rgba.data(), static_cast<int>(desc.Width), static_cast<int>(desc.Height), 32,
          static_cast<int>(desc.Width * 4), SDL_PIXELFORMAT_RGBA32);
      if (!image) {
        failure = "couldn't load image";
        return;
      }
      SDL_Cursor* cursor = SDL_CreateColorCursor(image, static_cast<int>(x), static_cast<int>(y));
      SDL_FreeSurface(image);
      if (!cursor) {
        failure = "couldn't make a cursor";
        return;
      }
      if (WindowOps* ops = windowOps()) {
        ops->setViewCursor(cursor);
      } else {
        SDL_FreeCursor(cursor);
        failure = "no game view for the cursor";
        failureCode = 1;
      }
    });
    if (failure) QN_THROW(failure, failureCode);
    return 0;
  });
}

Windows::HRESULT IDirect3DDeviceImp::Reset(Windows::D3DPRESENT_PARAMETERS* parameters) {
  ++gResetCount;
  if (gResetCount == 1 || gResetCount == 3) return 0;
  if (!parameters) return kDxFail;
  const int depth = parameters->BackBufferFormat == Windows::D3DFMT_R5G6B5 ? 16 : 32;
  if (WindowOps* ops = windowOps()) {
    ops->openOnAdapter(
        mWindow, mDisplay, static_cast<float>(parameters->BackBufferWidth),
        static_cast<float>(parameters->BackBufferHeight), depth, parameters->Windowed == 0,
        static_cast<int>(parameters->FullScreen_RefreshRateInHz),
        parameters->FullScreen_PresentationInterval == Windows::D3DPRESENT_INTERVAL_ONE,
        parameters->MultiSampleType != Windows::D3DMULTISAMPLE_NONE ? 4 : 0);
  } else {
    log.error("Reset: no game window to open");
  }
  glClearColor(0, 0, 0, 1);
  glClearDepth(1);

  if (!mBackBuffer) mBackBuffer = new IDirect3DBackSurface;
  const OurContext stage = GetStageContext();
  mBackBuffer->SetContext(stage, stage);
  Windows::D3DSURFACE_DESC desc;
  mBackBuffer->GetDesc(&desc);
  if (desc.Width != parameters->BackBufferWidth || desc.Height != parameters->BackBufferHeight)
    mBackBuffer->resetStore();
  mBackBuffer->SetSize(parameters->BackBufferWidth, parameters->BackBufferHeight);
  mBackBuffer->SetFormat(parameters->BackBufferFormat);
  mBackBuffer->SetByteSize(static_cast<uint32_t>(depth / 8) * parameters->BackBufferWidth *
                           parameters->BackBufferHeight);

  // The binding takes a reference of its own, so switching the target away
  // never frees the back buffer.
  if (mState.renderTarget != mBackBuffer) {
    if (mState.renderTarget) mState.renderTarget->Release();
    mState.renderTarget = mBackBuffer;
    mBackBuffer->AddRef();
  }
  mDrawingContext = mBackBuffer->drawingContext();
  mTextureContext = mBackBuffer->textureContext();
  if (!(mDrawingContext == OurContext::gCur)) mDrawingContext.use_();

  mTextureStages.ResetDevice(this);
  mLighting.ResetDevice(this);
  mTransforms.ResetDevice(this);
  mPrimitives.ResetDevice(this);

  sharedCardSettings().setContext(mDrawingContext);
  return 0;
}

Windows::HRESULT IDirect3DDeviceImp::Present(const Windows::RECT*, const Windows::RECT*,
                                             Windows::HWND, const Windows::RGNDATA*) {
  presentScreen();
  return 0;
}

Windows::HRESULT IDirect3DDeviceImp::GetBackBuffer(Windows::UINT, Windows::D3DBACKBUFFER_TYPE,
                                                   Windows::IDirect3DSurface8** surface) {
  return GetRenderTarget(surface);
}

Windows::HRESULT IDirect3DDeviceImp::CreateTexture(Windows::UINT, Windows::UINT, Windows::UINT,
                                                   Windows::DWORD, Windows::D3DFORMAT,
                                                   Windows::D3DPOOL, Windows::IDirect3DTexture8**) {
  log.error("CreateTexture: textures are not available");
  return kDxFail;
}

Windows::HRESULT IDirect3DDeviceImp::CreateVertexBuffer(Windows::UINT, Windows::DWORD,
                                                        Windows::DWORD, Windows::D3DPOOL,
                                                        Windows::IDirect3DVertexBuffer8** buffer) {
  if (buffer) *buffer = nullptr;
  log.error("CreateVertexBuffer: vertex buffers are not available");
  return kDxFail;
}

Windows::HRESULT IDirect3DDeviceImp::CreateIndexBuffer(Windows::UINT, Windows::DWORD,
                                                       Windows::D3DFORMAT, Windows::D3DPOOL,
                                                       Windows::IDirect3DIndexBuffer8** buffer) {
  if (buffer) *buffer = nullptr;
  log.error("CreateIndexBuffer: index buffers are not available");
  return kDxFail;
}

Windows::HRESULT IDirect3DDeviceImp::CreateDepthStencilSurface(
    Windows::UINT width, Windows::UINT height, Windows::D3DFORMAT format,
    Windows::D3DMULTISAMPLE_TYPE multiSample, Windows::IDirect3DSurface8** surface) {
  if (!surface) return kDxFail;
  auto* made = new IDirect3DSurfaceImp;
  made->SetKind(IDirect3DSurfaceImp::kNotLockable);
  made->SetFormat(format);
  made->SetSize(width, height);
  made->SetByteSize(0);
  made->SetMultiSample(multiSample);
  *surface = made;
  return 0;
}

Windows::HRESULT IDirect3DDeviceImp::CreateImageSurface(Windows::UINT width, Windows::UINT height,
                                                        Windows::D3DFORMAT format,
                                                        Windows::IDirect3DSurface8** surface) {
  if (!surface) return kDxFail;
  auto* made = new IDirect3DSurfaceImp;
  made->SetKind(IDirect3DSurfaceImp::kImage);
  made->SetFormat(format);
  made->SetSize(width, height);
  *surface = made;
  return 0;
}

Windows::HRESULT IDirect3DDeviceImp::CopyRects(Windows::IDirect3DSurface8* source,
                                               const Windows::RECT* rects, Windows::UINT count,
                                               Windows::IDirect3DSurface8* destination,
                                               const Windows::POINT* points) {
  if (!source || !destination) return kDxFail;
  Windows::D3DSURFACE_DESC from, to;
  source->GetDesc(&from);
  destination->GetDesc(&to);
  if (IDirect3DSurfaceImp::BppForFormat(from.Format) !=
      IDirect3DSurfaceImp::BppForFormat(to.Format))
    return kDxFail;
  const Windows::RECT whole{0, 0, static_cast<Windows::LONG>(from.Width),
                            static_cast<Windows::LONG>(from.Height)};
  if (!rects || count == 0) {
    rects = &whole;
    count = 1;
  }
  const Windows::POINT origin{0, 0};

  Windows::D3DLOCKED_RECT src, dst;
  Windows::HRESULT result = source->LockRect(&src, nullptr, 0);
  if (result != 0) return result;
  result = destination->LockRect(&dst, nullptr, 0);
  if (result != 0) {
    source->UnlockRect();
    return result;
  }
  IDirect3DSurfaceImp* sourceImp = asSurface(source);
  const int bpp = sourceImp ? sourceImp->bytesPerPixel() : 4;
  if (src.pBits && dst.pBits) {
    for (Windows::UINT i = 0; i < count; ++i) {
      const Windows::POINT at = points ? points[i] : origin;
      // Clip the rectangle to the source, then its image to the destination.
      int64_t left = std::max<int64_t>(rects[i].left, 0);
      int64_t top = std::max<int64_t>(rects[i].top, 0);
      int64_t right = std::min<int64_t>(rects[i].right, from.Width);
      int64_t bottom = std::min<int64_t>(rects[i].bottom, from.Height);
      int64_t x = at.x + (left - rects[i].left);
      int64_t y = at.y + (top - rects[i].top);
      if (x < 0) left -= x, x = 0;
      if (y < 0) top -= y, y = 0;
      right = std::min<int64_t>(right, left + (static_cast<int64_t>(to.Width) - x));
      bottom = std::min<int64_t>(bottom, top + (static_cast<int64_t>(to.Height) - y));
      if (right <= left || bottom <= top) continue;
      for (int64_t row = 0; row < bottom - top; ++row) {
        const auto* from8 =
            static_cast<const uint8_t*>(src.pBits) + (top + row) * src.Pitch + left * bpp;
        auto* to8 = static_cast<uint8_t*>(dst.pBits) + (y + row) * dst.Pitch + x * bpp;
        std::memmove(to8, from8, static_cast<size_t>((right - left) * bpp));
      }
    }
  }
  destination->UnlockRect();
  source->UnlockRect();
  return 0;
}

Windows::HRESULT IDirect3DDeviceImp::SetRenderTarget(Windows::IDirect3DSurface8* target,
                                                     Windows::IDirect3DSurface8*) {
  IDirect3DSurfaceImp* surface = asSurface(target);
  if (!surface) {
    QN_assert_failed("pRenderTarget != NULL", __FILE__, __LINE__);
    return kDxFail;
  }
  surface->AddRef();
  if (mState.renderTarget) mState.renderTarget->Release();
  SetVertexShader(kPlainFvf);
  mState.renderTarget = surface;
  mDrawingContext = surface->drawingContext();
  mTextureContext = surface->textureContext();
  if (!(mDrawingContext == OurContext::gCur)) mDrawingContext.use_();
  CardSettings& settings = surface->ensureCardSettings();
  mTextureStages.SetContext(mDrawingContext, mTextureContext, &settings);
  mLighting.SetContext(mDrawingContext);
  mTransforms.SetContext(mDrawingContext);
  mPrimitives.SetContext(mDrawingContext);
  SetVertexShader(kPlainFvf);
  return 0;
}

Windows::HRESULT IDirect3DDeviceImp::GetRenderTarget(Windows::IDirect3DSurface8** surface) {
  if (!surface) return kDxFail;
  *surface = mState.renderTarget;
  if (!mState.renderTarget) return kDxFail;
  mState.renderTarget->AddRef();
  return 0;
}

Windows::HRESULT IDirect3DDeviceImp::GetDepthStencilSurface(Windows::IDirect3DSurface8** surface) {
  return GetRenderTarget(surface);
}

Windows::HRESULT IDirect3DDeviceImp::BeginScene() {
  QN_GL_ERRORS("BeginScene");
  return 0;
}

Windows::HRESULT IDirect3DDeviceImp::Clear(Windows::DWORD, const Windows::D3DRECT*,
                                           Windows::DWORD flags, Windows::D3DCOLOR colour, float z,
                                           Windows::DWORD stencil) {
  glClearColor(static_cast<float>((colour >> 16) & 0xFF) / 255.0f,
               static_cast<float>((colour >> 8) & 0xFF) / 255.0f,
               static_cast<float>(colour & 0xFF) / 255.0f,
               static_cast<float>((colour >> 24) & 0xFF) / 255.0f);
  glClearDepth(z);
  glClearStencil(static_cast<GLint>(stencil));
  GLint savedMask = 0;
  glGetIntegerv(GL_STENCIL_WRITEMASK, &savedMask);
  const bool stencilToo = (flags & Windows::D3DCLEAR_STENCIL) != 0;
  if (stencilToo) glStencilMask(~0u);
  GLbitfield buffers = 0;
  if (flags & Windows::D3DCLEAR_TARGET) buffers |= GL_COLOR_BUFFER_BIT;
  if (flags & Windows::D3DCLEAR_ZBUFFER) buffers |= GL_DEPTH_BUFFER_BIT;
  if (stencilToo) buffers |= GL_STENCIL_BUFFER_BIT;
  if (buffers) glClear(buffers);
  if (stencilToo) glStencilMask(static_cast<GLuint>(savedMask));
  return 0;
}

Windows::HRESULT IDirect3DDeviceImp::SetTransform(Windows::D3DTRANSFORMSTATETYPE type,
                                                  const Windows::D3DMATRIX* matrix) {
  return mTransforms.SetTransform(type, matrix);
}

Windows::HRESULT IDirect3DDeviceImp::GetTransform(Windows::D3DTRANSFORMSTATETYPE type,
                                                  Windows::D3DMATRIX* matrix) {
  return mTransforms.GetTransform(type, matrix);
}

Windows::HRESULT IDirect3DDeviceImp::SetViewport(const Windows::D3DVIEWPORT8* viewport) {
  if (!viewport || !mState.renderTarget) return kDxFail;
  Windows::D3DSURFACE_DESC desc;
  mState.renderTarget->GetDesc(&desc);
  mViewport = *viewport;
  const GLint x = static_cast<GLint>(viewport->X);
  const GLint y = static_cast<GLint>(desc.Height) - static_cast<GLint>(viewport->Y) -
                  static_cast<GLint>(viewport->Height);
  const auto w = static_cast<GLsizei>(viewport->Width);
  const auto h = static_cast<GLsizei>(viewport->Height);
  glViewport(x, y, w, h);
  if (viewport->X == 0 && viewport->Y == 0 && viewport->Width == desc.Width &&
      viewport->Height == desc.Height) {
    glDisable(GL_SCISSOR_TEST);
  } else {
    glScissor(x, y, w, h);
    glEnable(GL_SCISSOR_TEST);
  }
  QN_GL_QUICK_ERRORS("glScissor");
  return 0;
}

Windows::HRESULT IDirect3DDeviceImp::GetViewport(Windows::D3DVIEWPORT8* viewport) {
  if (!viewport) return kDxFail;
  *viewport = mViewport;
  return 0;
}

Windows::HRESULT IDirect3DDeviceImp::SetClipPlane(Windows::DWORD, const float*) {
  QN_GL_ERRORS("SetClipPlane");
  return 0;
}

Windows::HRESULT IDirect3DDeviceImp::SetRenderState(Windows::D3DRENDERSTATETYPE state,
                                                    Windows::DWORD value) {
  const int stages = mTextureStages.SetState(state, value);
  if (stages != 1) return stages;
  const int lighting = mLighting.SetState(state, value);
  return lighting == 1 ? 0 : lighting;
}

Windows::HRESULT IDirect3DDeviceImp::SetTexture(Windows::DWORD stage,
                                                Windows::IDirect3DBaseTexture8* texture) {
  mTextureStages.SetTexture(stage, texture);
  return 0;
}

Windows::HRESULT IDirect3DDeviceImp::SetTextureStageState(Windows::DWORD stage,
                                                          Windows::D3DTEXTURESTAGESTATETYPE type,
                                                          Windows::DWORD value) {
  return mTextureStages.SetState(stage, type, value);
}

Windows::HRESULT IDirect3DDeviceImp::ValidateDevice(Windows::DWORD* passes) {
  if (passes) *passes = 1;
  return mTextureStages.Validate() ? 0 : kDxFail;
}

Windows::HRESULT IDirect3DDeviceImp::DrawPrimitive(Windows::D3DPRIMITIVETYPE, Windows::UINT,
                                                   Windows::UINT) {
  return kDxFail;
}

Windows::HRESULT IDirect3DDeviceImp::DrawIndexedPrimitive(Windows::D3DPRIMITIVETYPE, Windows::UINT,
                                                          Windows::UINT, Windows::UINT,
                                                          Windows::UINT) {
  return kDxFail;
}

Windows::HRESULT IDirect3DDeviceImp::DrawPrimitiveUP(Windows::D3DPRIMITIVETYPE, Windows::UINT,
                                                     const void*, Windows::UINT) {
  return kDxFail;
}

Windows::HRESULT IDirect3DDeviceImp::CreateVertexShader(const Windows::DWORD*,
                                                        const Windows::DWORD*,
                                                        Windows::DWORD* handle, Windows::DWORD) {
  log.error("CreateVertexShader: vertex shaders are not available");
  return kDxFail;
}

Windows::HRESULT IDirect3DDeviceImp::SetVertexShader(Windows::DWORD handle) {
  if (handle & 1) return kDxFail;  // no shader objects yet
  mState.fvf = handle;
  mState.vertexShader = nullptr;
  return 0;
}

Windows::HRESULT IDirect3DDeviceImp::SetVertexShaderConstant(Windows::DWORD, const void*,
                                                             Windows::DWORD) {
  return kDxFail;
}

Windows::HRESULT IDirect3DDeviceImp::SetStreamSource(Windows::UINT stream,
                                                     Windows::IDirect3DVertexBuffer8* buffer,
                                                     Windows::UINT stride) {
  if (stream >= mState.streams.size()) return Windows::D3DERR_INVALIDCALL;
  mState.streams[stream] = Stream{buffer, stride};
  return 0;
}

Windows::HRESULT IDirect3DDeviceImp::SetIndices(Windows::IDirect3DIndexBuffer8* buffer,
                                                Windows::UINT) {
  mState.indices = buffer;
  return 0;
}

Windows::HRESULT IDirect3DDeviceImp::CreatePixelShader(const Windows::DWORD*, Windows::DWORD*) {
  log.error("CreatePixelShader: pixel shaders are not available");
  return kDxFail;
}

Windows::HRESULT IDirect3DDeviceImp::SetPixelShader(Windows::DWORD handle) {
  mState.pixelShader = handle;
  return 0;
}

Windows::HRESULT IDirect3DDeviceImp::GetPixelShader(Windows::DWORD* handle) {
  if (handle) *handle = mState.pixelShader;
  return 0;
}

void IDirect3DDeviceImp::Update(bool force, bool skipMatrices) {
  if (!(mDrawingContext == OurContext::gCur)) mDrawingContext.use_();
  if (!skipMatrices) mTransforms.PrepareRenderMatrix(force);
  mTextureStages.Update(force);
  mLighting.Update(force);
}

void IDirect3DDeviceImp::warnIndexBufferDelete(Windows::IDirect3DIndexBuffer8* buffer) {
  if (gMainDevice && gMainDevice->mState.indices == buffer) gMainDevice->mState.indices = nullptr;
}

void IDirect3DDeviceImp::warnVertexBufferDelete(Windows::IDirect3DVertexBuffer8* buffer) {
  if (!gMainDevice) return;
  for (Stream& stream : gMainDevice->mState.streams)
    if (stream.buffer == buffer) stream.buffer = nullptr;
}

void IDirect3DDeviceImp::StartTemporary2D() {
  mTransforms.Push();
  mTransforms.SetPixelCoordsTL();
}

void IDirect3DDeviceImp::CleanTemporary2D() {
  mTransforms.Pop();
}

void IDirect3DDeviceImp::PushGLRenderMats() {
  if (gMainDevice) gMainDevice->mTransforms.Push();
}

void IDirect3DDeviceImp::PopGLRenderMats() {
  if (gMainDevice) gMainDevice->mTransforms.Pop();
}

// ---- the components' links to the device (here, so that they need
// nothing of the device's header)

void dxLighting::ResetDevice(IDirect3DDeviceImp* device) {
  mDevice = device;
  SetContext(device->drawingContext());
}

void dxPrimitives::ResetDevice(IDirect3DDeviceImp* device) {
  mDevice = device;
  SetContext(device->drawingContext());
}

void dxTextureStages::ResetDevice(IDirect3DDeviceImp* device) {
  CardSettings* settings = nullptr;
  if (IDirect3DSurfaceImp* target = device->renderTarget())
    settings = &target->ensureCardSettings();
  SetContext(device->drawingContext(), device->textureContext(), settings);
}

void dxTransforms::ResetDevice(IDirect3DDeviceImp* device) {
  mDevice = device;
  mHold = 0;
  SetContext(device->drawingContext());
}

void dxTransforms::GetPixelCoordsLimits(int* width, int* height) {
  *width = 0;
  *height = 0;
  if (!mDevice) return;
  Windows::IDirect3DSurface8* target = nullptr;
  static_cast<Windows::IDirect3DDevice8*>(mDevice)->GetRenderTarget(&target);
  if (!target) return;
  Windows::D3DSURFACE_DESC desc;
  target->GetDesc(&desc);
  target->Release();
  *width = static_cast<int>(desc.Width);
  *height = static_cast<int>(desc.Height);
}

}  // namespace Quarn
