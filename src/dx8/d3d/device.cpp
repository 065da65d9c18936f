// The Direct3D 8 device over OpenGL.
#define GL_GLEXT_PROTOTYPES 1
#include "dx8/d3d/device.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "dx8/core/dxerror.h"
#include "dx8/d3d/colourword.h"
#include "dx8/gl/arbprograms.h"
#include "dx8/gl/cardsettings.h"
#include "dx8/gl/cliporigin.h"
#include "dx8/gl/glerrors.h"
#include "dx8/gl/recorder.h"
#include "platform/base/picture.h"
#include "platform/shell/mainthread.h"
#include "platform/window/windowops.h"

namespace Quarn {
namespace {

// Carries out Direct3D 8 device calls with OpenGL. State calls are stored in mState or handed to
// the transform, lighting and texture stage components; a draw first brings that state to the
// current context through Update, then checks its buffers and draws. DrawPrimitive and
// DrawPrimitiveUP build sequential indices and go through DrawIndexedPrimitive, which replays,
// records or directly performs the draw. Reset must have bound a back buffer before viewports can
// be set, and SetRenderTarget moves the components to the new target's contexts. Work that may
// throw runs inside dxBoundary, which turns the exception into a result code.
QN_FILE_LOGGER(deviceLog);

// Shared by all devices of the process; Reset acts differently on its first and third calls.
int gResetCount = 0;

// Its bit 0 is clear, so SetVertexShader takes it as a vertex format and switches vertex programs
// off.
constexpr Windows::DWORD kPlainFvf = Windows::D3DFVF_XYZRHW | Windows::D3DFVF_DIFFUSE;

// Gives null for a null pointer and also for a surface of another class, so callers need one test
// for both.
IDirect3DSurfaceImp* asSurface(Windows::IDirect3DSurface8* surface) {
  return dynamic_cast<IDirect3DSurfaceImp*>(surface);
}

IDirect3DVertexBufferImp* asVertexBuffer(Windows::IDirect3DVertexBuffer8* buffer) {
  return dynamic_cast<IDirect3DVertexBufferImp*>(buffer);
}

IDirect3DIndexBufferImp* asIndexBuffer(Windows::IDirect3DIndexBuffer8* buffer) {
  return dynamic_cast<IDirect3DIndexBufferImp*>(buffer);
}

// The sequential indices are 16-bit.
constexpr int64_t kMaxSequentialIndices = 65536;

}  // namespace

// Refuses a draw that would read outside its buffers, by throwing. It finds the lowest and highest
// vertex the indices name, holds them against the range the caller declared, then against the
// bytes of the vertex buffer and of the second stream where the row uses one. row and indexBuffer
// must not be null, and the index format must already be known to be 16-bit.
void checkDraw(const dxVertexHandler* row, IDirect3DVertexBufferImp* vertexBuffer,
               IDirect3DIndexBufferImp* indexBuffer, Windows::UINT stride, Windows::UINT minIndex,
               Windows::UINT numVertices, Windows::UINT startIndex, int count,
               Windows::IDirect3DVertexBuffer8* stream1) {
  if (!row->indexed && !row->arrays) QN_THROW("no renderer for given vertex type", 0);
  if (count <= 0) QN_THROW("nothing to draw", count);
  // Added in 64 bits, so a huge startIndex cannot wrap round and pass.
  if (static_cast<uint64_t>(startIndex) + static_cast<uint64_t>(count) > indexBuffer->indexCount())
    QN_THROW("indices outside the index buffer", static_cast<int>(startIndex));
  const uint16_t* indices = indexBuffer->indices() + startIndex;
  uint32_t low = indices[0], high = indices[0];
  // Sequential indices hold their own position, so the range follows without a scan: startIndex 10
  // with a count of 6 gives 10 to 15.
  if (indexBuffer->mSequential) {
    low = startIndex;
    high = startIndex + static_cast<uint32_t>(count) - 1;
  } else {
    for (int i = 1; i < count; ++i) {
      low = std::min<uint32_t>(low, indices[i]);
      high = std::max<uint32_t>(high, indices[i]);
    }
  }
  if (low < minIndex ||
      static_cast<uint64_t>(high) >= static_cast<uint64_t>(minIndex) + numVertices)
    QN_THROW("index outside the vertex range", static_cast<int>(high));
  // A stride of 0 means tightly packed vertices. The last vertex needs only its own size, not a
  // full stride: with high 7, stride 24 and vertex size 20, the draw needs 7 * 24 + 20 = 188
  // bytes.
  const uint64_t step = stride ? stride : static_cast<uint64_t>(row->vertexSize);
  if (!vertexBuffer->IGetRenderBuf() ||
      high * step + static_cast<uint64_t>(row->vertexSize) > vertexBuffer->renderLength())
    QN_THROW("vertices outside the vertex buffer", static_cast<int>(high));
  if (row->stream1Size) {
    // The second stream is taken as tightly packed at stream1Size bytes a vertex, so its test has
    // no stride.
    IDirect3DVertexBufferImp* second = asVertexBuffer(stream1);
    if (!second || (static_cast<uint64_t>(high) + 1) * row->stream1Size > second->length())
      QN_THROW("vertices outside the second stream", static_cast<int>(high));
  }
}

// The first device made. The buffer deletion hooks and the static matrix calls have no device
// argument and reach one through this pointer.
IDirect3DDeviceImp* gMainDevice = nullptr;
// Set once CreatePixelShader has found the fragment program extension; until then SetPixelShader
// must not touch the extension's enable.
int gl_HasFragment = 0;
DrawListCounts gDrawListCounts;

int IDirect3DDeviceImp::resetCount() {
  return gResetCount;
}

void IDirect3DDeviceImp::resetCountForTesting() {
  gResetCount = 0;
}

// The first device becomes the main one, and the recorder is made once and shared. The deletion
// hooks are static functions, so a further device sets the same ones again.
IDirect3DDeviceImp::IDirect3DDeviceImp() {
  if (!gMainDevice) gMainDevice = this;
  if (!Recorder::me) Recorder::me = new Recorder;
  gVertexBufferDeleted = warnVertexBufferDelete;
  gIndexBufferDeleted = warnIndexBufferDelete;
  // The length given here is a placeholder: DrawPrimitiveUP points this buffer at the caller's
  // memory and sets its length for each draw.
  mUserBuffer = new IDirect3DSettableVertexBufferImp(
      4, Windows::D3DUSAGE_DYNAMIC | Windows::D3DUSAGE_WRITEONLY, 0, Windows::D3DPOOL{});
  mUserBuffer->setDevice(this);
}

IDirect3DDeviceImp::~IDirect3DDeviceImp() {
  // The context outlives the device: it is left drawing the window's way up.
  if (mTopRowFirst && mDrawingContext == OurContext::gCur) SetClipOriginTopRowFirst(false);
  // The render-target binding and the device each hold a reference.
  if (mState.renderTarget) mState.renderTarget->Release();
  if (mBackBuffer) mBackBuffer->Release();
  SAFE_RELEASE(mSequential);
  SAFE_RELEASE(mUserBuffer);
  // Cleared so that the deletion hooks, which may run after this, do not reach into a destroyed
  // device.
  if (gMainDevice == this) gMainDevice = nullptr;
}

Windows::HRESULT IDirect3DDeviceImp::GetDeviceCaps(Windows::D3DCAPS8* caps) {
  if (!caps) return kDxFail;
  *caps = mCaps;
  return 0;
}

// Copies the surface's pixels into bytes in red, green, blue, alpha order, then builds the SDL
// cursor from them on the main thread. x and y are the hot spot. The surface is unlocked on each
// path before a throw, and failure leaves the present cursor in place.
Windows::HRESULT IDirect3DDeviceImp::SetCursorProperties(Windows::UINT x, Windows::UINT y,
                                                         Windows::IDirect3DSurface8* bitmap) {
  return dxBoundary(deviceLog, [&]() -> Windows::HRESULT {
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
    // Read no further than the rows the surface holds.
    const auto pitch = static_cast<uint64_t>(locked.Pitch > 0 ? locked.Pitch : 0);
    // Both products are 64-bit. A pitch of zero or below became 0 above and fails the first test,
    // since the width is not zero.
    if (pitch < uint64_t{desc.Width} * 4 || uint64_t{desc.Size} < pitch * desc.Height) {
      bitmap->UnlockRect();
      QN_THROW("failed getting surface data", 0);
    }
    for (uint32_t row = 0; row < desc.Height; ++row) {
      const auto* src = reinterpret_cast<const uint32_t*>(
          static_cast<const uint8_t*>(locked.pBits) + static_cast<size_t>(row) * locked.Pitch);
      uint8_t* dst = rgba.data() + static_cast<size_t>(row) * desc.Width * 4;
      for (uint32_t col = 0; col < desc.Width; ++col) {
        const uint32_t argb = src[col];
        // Shifts pick the channels out of the native word, so the bytes come out in one order on
        // each host: 0x80FF4020 becomes FF, 40, 20, 80.
        dst[col * 4 + 0] = static_cast<uint8_t>(argb >> 16);
        dst[col * 4 + 1] = static_cast<uint8_t>(argb >> 8);
        dst[col * 4 + 2] = static_cast<uint8_t>(argb);
        dst[col * 4 + 3] = static_cast<uint8_t>(argb >> 24);
      }
    }
    bitmap->UnlockRect();

    // The outcome is carried out in these two variables and thrown after the call, so this code's
    // own failures do not pass as exceptions through runOnMainThreadOrHere.
    const char* failure = nullptr;
    int failureCode = 0;
    runOnMainThreadOrHere([&] {
      SDL_Surface* image = SDL_CreateRGBSurfaceWithFormatFrom(
          rgba.data(), static_cast<int>(desc.Width), static_cast<int>(desc.Height), 32,
          static_cast<int>(desc.Width * 4), SDL_PIXELFORMAT_RGBA32);
      if (!image) {
        failure = "couldn't load image";
        return;
      }
      SDL_Cursor* cursor = SDL_CreateColorCursor(image, static_cast<int>(x), static_cast<int>(y));
      // SDL copies the pixels into the cursor, so the surface can go at once, whether or not the
      // cursor was made.
      SDL_FreeSurface(image);
      if (!cursor) {
        failure = "couldn't make a cursor";
        return;
      }
      if (WindowOps* ops = windowOps()) {
        // The cursor is handed over here; only the branch without a window frees it.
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

Windows::D3DGAMMARAMP identityGammaRamp() {
  Windows::D3DGAMMARAMP ramp{};
  // 257 * i spreads 8 bits over 16 exactly: 0 stays 0, 1 becomes 0x0101 and 255 becomes 65535.
  for (int i = 0; i < 256; ++i)
    ramp.red[i] = ramp.green[i] = ramp.blue[i] = static_cast<Windows::WORD>(257 * i);
  return ramp;
}

void IDirect3DDeviceImp::SetGammaRamp(Windows::DWORD, const Windows::D3DGAMMARAMP* ramp) {
  if (!ramp) return;
  WindowOps* ops = windowOps();
  // The ramp is remembered only when the window accepted it, so GetGammaRamp keeps reporting the
  // last one that took effect.
  if (ops && ops->setGammaRamp(ramp->red, ramp->green, ramp->blue)) mGammaRamp = *ramp;
}

void IDirect3DDeviceImp::GetGammaRamp(Windows::D3DGAMMARAMP* ramp) {
  if (ramp) *ramp = mGammaRamp;
}

// Opens the window in the requested mode, gives the back buffer the new size and contexts, binds
// it as render target and points the components at it. The back buffer object is made once and
// reused, so pointers to it stay good over later resets.
Windows::HRESULT IDirect3DDeviceImp::Reset(Windows::D3DPRESENT_PARAMETERS* parameters) {
  ++gResetCount;
  // The first and third calls of the run are counted and report success without looking at the
  // parameters; the work below starts with the second call.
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
    deviceLog.error("Reset: no game window to open");
  }
  glClearColor(0, 0, 0, 1);
  glClearDepth(1);

  // The window has to be open by now, because the stage context fetched next is given to the back
  // buffer as both its drawing and its texture context.
  if (!mBackBuffer) mBackBuffer = new IDirect3DBackSurface;
  const OurContext stage = GetStageContext();
  mBackBuffer->SetContext(stage, stage);
  Windows::D3DSURFACE_DESC desc;
  mBackBuffer->GetDesc(&desc);
  // A stored copy of the pixels has the old dimensions, so it is dropped before the new size is
  // set.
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
  // Another target may have left its framebuffer bound and the origin turned over; the back buffer
  // is framebuffer 0 with its first row at the bottom, and mTopRowFirst has to agree with that.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  SetClipOriginTopRowFirst(false);
  mTopRowFirst = false;

  // The components read the drawing context and the render target back from the device, so they
  // are reset only after both are set.
  mTextureStages.ResetDevice(this);
  mLighting.ResetDevice(this);
  mTransforms.ResetDevice(this);
  mPrimitives.ResetDevice(this);

  sharedCardSettings().setContext(mDrawingContext);
  placePicture();
  return 0;
}

// Works out where the back buffer's picture lies in the window's drawable and applies its viewport
// again when that place has moved. If the drawable size is not available, the default origin is
// used and y is 0.
void IDirect3DDeviceImp::placePicture() {
  if (!mBackBuffer) return;
  Windows::D3DSURFACE_DESC back{};
  mBackBuffer->GetDesc(&back);
  const int width = static_cast<int>(back.Width), height = static_cast<int>(back.Height);
  int w = 0, h = 0;
  Quarn::PictureOrigin origin;
  if (Quarn::drawableSize(&w, &h)) origin = Quarn::centredPicture(w, h, width, height);
  const GLint x = origin.x;
  // origin.y counts from the top and OpenGL from the bottom: a drawable 1080 high with a picture
  // 1000 high and origin.y 30 gives 1080 - 1000 - 30 = 50.
  const GLint y = h > height ? h - height - origin.y : 0;
  // Present calls this each frame, so an unmoved picture costs no OpenGL calls.
  if (x == mPictureX && y == mPictureY) return;
  mPictureX = x;
  mPictureY = y;
  mDrawableWidth = w;
  mDrawableHeight = h;
  Quarn::setPictureOrigin(origin);
  // The back buffer's own viewport: the last one applied may be another
  // target's, or none yet.
  if (mState.renderTarget == mBackBuffer) ApplyViewport(mBackBuffer->targetViewport());
}

// Clears the parts of the window around the picture to black. It does so only while framebuffer 0
// is the drawing target, and puts back the scissor, clear colour and colour mask it changes, since
// the game's own state must survive Present.
void IDirect3DDeviceImp::blackenSurround() {
  if (mPictureX == 0 && mPictureY == 0) return;
  GLint drawing = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawing);
  if (drawing != 0 || !mBackBuffer) return;
  Windows::D3DSURFACE_DESC back{};
  mBackBuffer->GetDesc(&back);
  const GLint bw = static_cast<GLint>(back.Width), bh = static_cast<GLint>(back.Height);
  const GLint W = mDrawableWidth, H = mDrawableHeight, x = mPictureX, y = mPictureY;
  const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
  GLint box[4] = {};
  GLfloat colour[4] = {};
  GLboolean mask[4] = {};
  glGetIntegerv(GL_SCISSOR_BOX, box);
  glGetFloatv(GL_COLOR_CLEAR_VALUE, colour);
  glGetBooleanv(GL_COLOR_WRITEMASK, mask);
  glEnable(GL_SCISSOR_TEST);
  // glClear obeys the colour mask, so a channel the game had masked off would keep its old
  // contents in the bands.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClearColor(0, 0, 0, 1);
  // Left and right bands take the full height, bottom and top only the picture's width, so none
  // overlap. A 1000x800 drawable with an 800x600 picture at 100, 100 gives {0, 0, 100, 800}, {900,
  // 0, 100, 800}, {100, 0, 800, 100} and {100, 700, 800, 100}.
  const GLint bands[][4] = {
      {0, 0, x, H}, {x + bw, 0, W - x - bw, H}, {x, 0, bw, y}, {x, y + bh, bw, H - y - bh}};
  for (const auto& b : bands) {
    // A picture that fills or exceeds the drawable on one side gives an empty or negative band,
    // and glScissor raises an error on a negative size.
    if (b[2] <= 0 || b[3] <= 0) continue;
    glScissor(b[0], b[1], b[2], b[3]);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  glClearColor(colour[0], colour[1], colour[2], colour[3]);
  glColorMask(mask[0], mask[1], mask[2], mask[3]);
  glScissor(box[0], box[1], box[2], box[3]);
  if (!scissor) glDisable(GL_SCISSOR_TEST);
  QN_GL_QUICK_ERRORS("blackenSurround");
}

Windows::HRESULT IDirect3DDeviceImp::Present(const Windows::RECT*, const Windows::RECT*,
                                             Windows::HWND, const Windows::RGNDATA*) {
  // The order matters: the frame is kept and its surround blackened before the screen is shown,
  // and the picture is placed again afterwards, so a moved picture takes effect from the next
  // frame.
  keepFrameIfAsked();
  blackenSurround();
  presentScreen();
  placePicture();
  return 0;
}

Windows::HRESULT IDirect3DDeviceImp::GetBackBuffer(Windows::UINT, Windows::D3DBACKBUFFER_TYPE,
                                                   Windows::IDirect3DSurface8** surface) {
  return GetRenderTarget(surface);
}

Windows::HRESULT IDirect3DDeviceImp::CreateVertexBuffer(Windows::UINT length, Windows::DWORD usage,
                                                        Windows::DWORD fvf, Windows::D3DPOOL pool,
                                                        Windows::IDirect3DVertexBuffer8** buffer) {
  if (!buffer) return kDxFail;
  *buffer = nullptr;
  return dxBoundary(deviceLog, [&]() -> Windows::HRESULT {
    constexpr Windows::DWORD kDynamic = Windows::D3DUSAGE_DYNAMIC | Windows::D3DUSAGE_WRITEONLY;
    IDirect3DVertexBufferImp* made = nullptr;
    // Both bits have to be set: a buffer that is dynamic but may also be read gets the ordinary
    // class.
    if ((usage & kDynamic) == kDynamic)
      made = new IDirect3DDynamicVertexBufferImp(length, usage, fvf, pool, true);
    else
      made = new IDirect3DVertexBufferImp(length, usage, fvf, pool);
    made->setDevice(this);
    *buffer = made;
    return 0;
  });
}

Windows::HRESULT IDirect3DDeviceImp::CreateIndexBuffer(Windows::UINT length, Windows::DWORD usage,
                                                       Windows::D3DFORMAT format,
                                                       Windows::D3DPOOL pool,
                                                       Windows::IDirect3DIndexBuffer8** buffer) {
  if (!buffer) return kDxFail;
  auto* made = new IDirect3DIndexBufferImp(length, usage, format, pool);
  made->setDevice(this);
  *buffer = made;
  return 0;
}

// Makes a surface that only describes itself: it cannot be locked and its byte size is 0. The
// caller gets the new object through surface.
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

// Copies rectangles between two surfaces through their locked memory. There is no conversion: both
// formats need the same number of bytes a pixel. Rectangles are clipped to both surfaces, and one
// left empty is passed over without an error.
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
  // No rectangles means the whole source, as one rectangle.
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
    // The source is already locked here, so it must be released before the destination's failure
    // is returned.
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
      // What was cut from the left or top of the source moves the target point by the same amount,
      // so the remaining pixels land where they would have without clipping.
      int64_t x = at.x + (left - rects[i].left);
      int64_t y = at.y + (top - rects[i].top);
      // A target point left of or above the destination cuts the source instead: x -5 with left 0
      // becomes x 0 with left 5. The lines after it do the same at the far edges: with x 60 in a
      // destination 64 wide, right is at most left + 4.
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

// Binds a surface as the target of later draws and moves the device, its components and the
// current context over to it. The depth surface argument is not used. The new viewport is the one
// the surface itself remembers, so each target keeps its own.
Windows::HRESULT IDirect3DDeviceImp::SetRenderTarget(Windows::IDirect3DSurface8* target,
                                                     Windows::IDirect3DSurface8*) {
  IDirect3DSurfaceImp* surface = asSurface(target);
  if (!surface) {
    QN_assert_failed("pRenderTarget != NULL", __FILE__, __LINE__);
    return kDxFail;
  }
  // The new reference is taken before the old one is dropped; binding the surface already bound
  // could otherwise free it in between.
  surface->AddRef();
  if (mState.renderTarget) mState.renderTarget->Release();
  // Run while the old context is still current, so vertex programs are switched off there. The
  // same call at the end does it for the new context, because the enable belongs to the context.
  SetVertexShader(kPlainFvf);
  mState.renderTarget = surface;
  mDrawingContext = surface->drawingContext();
  mTextureContext = surface->textureContext();
  if (!(mDrawingContext == OurContext::gCur)) mDrawingContext.use_();
  glBindFramebuffer(GL_FRAMEBUFFER, surface->framebuffer());
  // A texture is sampled with its first row at the top of the picture: the
  // picture is drawn into it that way up, the window's bottom up.
  const bool intoTexture = surface->framebuffer() != 0;
  // Stays false when the flip could not be set, and ApplyViewport then turns Y round by arithmetic
  // instead.
  mTopRowFirst = SetClipOriginTopRowFirst(intoTexture) && intoTexture;
  // Needs the new render target and mTopRowFirst in place, as it computes Y from both.
  ApplyViewport(surface->targetViewport());
  if (SurfaceContainer* container = surface->owningTexture())
    container->surfaceBecomesRenderTarget();
  CardSettings& settings = surface->ensureCardSettings();
  mTextureStages.SetContext(mDrawingContext, mTextureContext, &settings);
  mLighting.SetContext(mDrawingContext);
  mTransforms.SetContext(mDrawingContext);
  mPrimitives.SetContext(mDrawingContext);
  SetVertexShader(kPlainFvf);
  return 0;
}

// Hands out the target with a reference added, which the caller must release. With no target
// bound, the caller gets null and a failure code.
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

// Clears the buffers named by flags. The rectangles are not used; the scissor that ApplyViewport
// sets for a partial viewport limits glClear, so the clear keeps to the viewport.
Windows::HRESULT IDirect3DDeviceImp::Clear(Windows::DWORD, const Windows::D3DRECT*,
                                           Windows::DWORD flags, Windows::D3DCOLOR colour, float z,
                                           Windows::DWORD stencil) {
  float rgba[4];
  colourWordToFloats(colour, rgba);
  glClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
  glClearDepth(z);
  glClearStencil(static_cast<GLint>(stencil));
  GLint savedMask = 0;
  // glClear obeys the stencil write mask, so the mask is opened fully for a stencil clear and
  // restored afterwards. Without a stencil clear it is not touched.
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
  // The surface remembers its viewport too, so that binding it again brings the viewport back.
  mState.renderTarget->setTargetViewport(*viewport);
  ApplyViewport(*viewport);
  return 0;
}

// Sets OpenGL's viewport and a matching scissor from a Direct3D viewport on the bound target,
// which must not be null. The scissor is needed because glViewport alone does not stop clears or
// wide points and lines from touching pixels outside it.
void IDirect3DDeviceImp::ApplyViewport(const Windows::D3DVIEWPORT8& viewport) {
  Windows::D3DSURFACE_DESC desc;
  mState.renderTarget->GetDesc(&desc);
  mViewport = viewport;
  // The back buffer's picture may lie inside a larger drawable.
  const bool back = mState.renderTarget == mBackBuffer;
  const GLint px = back ? mPictureX : 0, py = back ? mPictureY : 0;
  const GLint x = px + static_cast<GLint>(viewport.X);
  // With the window's way up, Y is counted from the bottom: on a target 600 high, Y 100 and Height
  // 200 give 600 - 100 - 200 = 300. When the top row comes first, Y is used as it is.
  const GLint y =
      py + (mTopRowFirst ? static_cast<GLint>(viewport.Y)
                         : static_cast<GLint>(desc.Height) - static_cast<GLint>(viewport.Y) -
                               static_cast<GLint>(viewport.Height));
  const auto w = static_cast<GLsizei>(viewport.Width);
  const auto h = static_cast<GLsizei>(viewport.Height);
  glViewport(x, y, w, h);
  // The scissor is off only when the viewport covers the whole target and the picture has no
  // offset in the window.
  if (px == 0 && py == 0 && viewport.X == 0 && viewport.Y == 0 && viewport.Width == desc.Width &&
      viewport.Height == desc.Height) {
    glDisable(GL_SCISSOR_TEST);
  } else {
    glScissor(x, y, w, h);
    glEnable(GL_SCISSOR_TEST);
  }
  QN_GL_QUICK_ERRORS("glScissor");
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
  // A result of 1 means the component does not handle this state, so it is offered to the lighting
  // next. A state that neither handles is accepted silently with 0; another result is returned as
  // it is.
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

// Draws without indices by putting the sequential buffer in place of the game's index buffer for
// one indexed draw. With startVertex 10 and a count of 6, indices 10 to 15 are read, so the buffer
// needs 16 entries.
Windows::HRESULT IDirect3DDeviceImp::DrawPrimitive(Windows::D3DPRIMITIVETYPE type,
                                                   Windows::UINT startVertex,
                                                   Windows::UINT primitiveCount) {
  return dxBoundary(deviceLog, [&]() -> Windows::HRESULT {
    int count = 0;
    dxPrimitives::DXPrim2GLPrim(type, nullptr, static_cast<int>(primitiveCount), &count);
    const int64_t needed = static_cast<int64_t>(startVertex) + count;
    if (needed > kMaxSequentialIndices) QN_THROW("too many vertices for 16-bit indices", 0);
    Windows::HRESULT result = PrepareUnityBuffer(static_cast<int>(needed));
    if (result != 0) return result;
    // A display list recorded from this buffer must not be replayed for different vertices, so the
    // buffer is marked changed before each use.
    mSequential->markChanged();
    Windows::IDirect3DIndexBuffer8* saved = mState.indices;
    mState.indices = mSequential;
    result = static_cast<Windows::IDirect3DDevice8*>(this)->DrawIndexedPrimitive(
        type, 0, static_cast<Windows::UINT>(needed), startVertex, primitiveCount);
    // This is reached even when the draw fails, because DrawIndexedPrimitive has a boundary of its
    // own and returns failures as codes.
    mState.indices = saved;
    return result;
  });
}

// Draws from stream 0 and the bound index buffer in one of three ways: it replays the display list
// kept by the index buffer, records a new list while drawing, or draws without a list. The list is
// replayed only when neither buffer has changed, the same vertex buffer was recorded and the key
// matches; a draw not replayed goes through checkDraw first.
Windows::HRESULT IDirect3DDeviceImp::DrawIndexedPrimitive(Windows::D3DPRIMITIVETYPE type,
                                                          Windows::UINT minIndex,
                                                          Windows::UINT numVertices,
                                                          Windows::UINT startIndex,
                                                          Windows::UINT primitiveCount) {
  bool compiling = false;
  return dxBoundary(
      deviceLog,
      [&]() -> Windows::HRESULT {
        IDirect3DVertexBufferImp* vertexBuffer = asVertexBuffer(mState.streams[0].buffer);
        IDirect3DIndexBufferImp* indexBuffer = asIndexBuffer(mState.indices);
        // State is brought up to date before a list is opened or called, so these changes are made
        // for a replayed draw as well and do not become part of the list.
        Update(false, false);
        QN_GL_QUICK_ERRORS("pre-DrawIndexedPrimitive");
        if (!indexBuffer) QN_THROW("NULL Index buffer!", 0);
        if (!vertexBuffer) QN_THROW("NULL Vertex buffer!", 0);
        if (indexBuffer->format() != Windows::D3DFMT_INDEX16)
          QN_THROW("unsupported index buffer format!", 0);
        const Windows::UINT stride = mState.streams[0].stride;
        // startIndex is not in the key, so both recording and replaying are limited to draws with
        // startIndex 0; another start would otherwise match a list holding the wrong indices.
        const IDirect3DIndexBufferImp::RecordKey key{type, primitiveCount, minIndex, numVertices,
                                                     stride};
        const bool unchanged = indexBuffer->mChanged == 0 && vertexBuffer->mChanged == 0 &&
                               indexBuffer->mRecorded == vertexBuffer;
        if (unchanged && startIndex == 0 && indexBuffer->mRecordKey == key) {
          glCallList(indexBuffer->mDisplayList);
          ++gDrawListCounts.replayed;
          return 0;
        }

        uint32_t mode = 0;
        int count = 0;
        dxPrimitives::DXPrim2GLPrim(type, &mode, static_cast<int>(primitiveCount), &count);
        dxVertexHandler* row = GetCurrentVertexHandler(vertexBuffer);
        checkDraw(row, vertexBuffer, indexBuffer, stride, minIndex, numVertices, startIndex, count,
                  mState.streams[1].buffer);

        // Only a row with an indexed renderer is recorded; one with client
        // arrays alone always draws through them.
        bool record = false;
        // A vertex or index buffer that is unchanged but asked for with other arguments keeps its
        // list and is drawn directly, so alternating draws do not compile again and again.
        if (!unchanged && startIndex == 0 && row->indexed &&
            indexBuffer->AllowRecreateRegistration(vertexBuffer)) {
          glNewList(indexBuffer->mDisplayList, GL_COMPILE_AND_EXECUTE);
          // If OpenGL refused the list, the draw goes on unrecorded and the marks below stay as
          // they were.
          record = QN_GL_ERRORS("glNewList") == 0;
          compiling = record;
        }

        const int specify = vertexBuffer->IRenderLock_Part1();
        const uint8_t* vertices = vertexBuffer->IGetRenderBuf();
        const uint16_t* indices = indexBuffer->indices() + startIndex;
        // Sets a known colour for vertex layouts that bring none; the colour left by the previous
        // draw would tint them.
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        // A draw not being recorded goes through client arrays where the
        // layout allows: one call instead of a call per attribute and vertex.
        const ArraySetup arrays = row->arrays ? row->arrays : row->unrecordedArrays;
        if (!record && arrays) {
          // The array pointers are set only when the first half of the lock asks for it, and the
          // second half is told whether that happened.
          if (specify) arrays(vertices, static_cast<int>(stride), this);
          vertexBuffer->IRenderLock_Part2(specify != 0);
          // Sequential indices are equal to their position, so startIndex is also the first vertex
          // and no index needs to be fetched. Otherwise the range passed is inclusive: minIndex 4
          // with 10 vertices ends at 13.
          if (indexBuffer->mSequential)
            glDrawArrays(mode, static_cast<GLint>(startIndex), count);
          else
            glDrawRangeElements(mode, minIndex, minIndex + numVertices - 1, count,
                                GL_UNSIGNED_SHORT, indices);
        } else {
          vertexBuffer->IRenderLock_Part2(false);
          row->indexed(mode, count, indices, vertices, static_cast<int>(stride), this);
        }
        Recorder::me->recIndexedPrimitive(static_cast<int>(mode), vertices,
                                          static_cast<int>(stride),
                                          static_cast<int>(primitiveCount), indices, count);
        vertexBuffer->IRenderUnlock();
        if (record) {
          glEndList();
          compiling = false;
          // The marks are cleared only after the list is closed, so a draw that throws midway
          // leaves the buffers changed and the broken list is not replayed.
          vertexBuffer->mChanged = 0;
          indexBuffer->mRecorded = vertexBuffer;
          indexBuffer->mRecordKey = key;
          indexBuffer->mChanged = 0;
          ++gDrawListCounts.recorded;
        }
        return 0;
      },
      [&] {
        // A list left open by a throw would make the next glNewList fail.
        if (compiling) glEndList();
      });
}

// Draws straight from the caller's memory by wrapping it in mUserBuffer and lending that to stream
// 0, with sequential indices from 0. Stream 0 and the index buffer are put back before it returns,
// also after a failed draw.
Windows::HRESULT IDirect3DDeviceImp::DrawPrimitiveUP(Windows::D3DPRIMITIVETYPE type,
                                                     Windows::UINT primitiveCount,
                                                     const void* vertices, Windows::UINT stride) {
  return dxBoundary(deviceLog, [&]() -> Windows::HRESULT {
    if (!vertices) QN_THROW("no vertices", 0);
    int count = 0;
    dxPrimitives::DXPrim2GLPrim(type, nullptr, static_cast<int>(primitiveCount), &count);
    // The product is 64-bit because setLength takes 32 bits; a wrapped length would misstate how
    // much memory the caller gave.
    const uint64_t length = static_cast<uint64_t>(stride) * static_cast<uint64_t>(count);
    if (length > UINT32_MAX) QN_THROW("too many vertices", count);
    Windows::HRESULT result = PrepareUnityBuffer(count);
    if (result != 0) return result;
    mSequential->markChanged();
    mUserBuffer->setBuffer(const_cast<void*>(vertices));
    mUserBuffer->setLength(static_cast<Windows::UINT>(length));
    // The same buffer object now stands for other memory, so it is stamped and marked changed;
    // otherwise its earlier contents could pass for the new ones.
    mUserBuffer->mLastLock = bufferNow();
    mUserBuffer->markChanged();
    const Stream savedStream = mState.streams[0];
    Windows::IDirect3DIndexBuffer8* savedIndices = mState.indices;
    mState.streams[0] = Stream{mUserBuffer, stride};
    mState.indices = mSequential;
    result = static_cast<Windows::IDirect3DDevice8*>(this)->DrawIndexedPrimitive(
        type, 0, static_cast<Windows::UINT>(count), 0, primitiveCount);
    mState.streams[0] = savedStream;
    mState.indices = savedIndices;
    mUserBuffer->setBuffer(nullptr);  // the caller's memory is not kept
    return result;
  });
}

// Chooses the renderer row for the current vertex layout: the bound shader's row comes first, then
// the vertex buffer's own format, then the format set by SetVertexShader. With a null buffer,
// stream 0 is used.
dxVertexHandler* IDirect3DDeviceImp::GetCurrentVertexHandler(
    Windows::IDirect3DVertexBuffer8* buffer) {
  IDirect3DVertexBufferImp* vertexBuffer =
      asVertexBuffer(buffer ? buffer : mState.streams[0].buffer);
  if (mState.vertexShader && mState.vertexShader->handler()) return mState.vertexShader->handler();
  const Windows::DWORD fvf = vertexBuffer && vertexBuffer->fvf() ? vertexBuffer->fvf() : mState.fvf;
  return dxVertexHandler::getEntryForFVF(fvf);
}

// Makes sure mSequential holds at least count indices 0, 1, 2 and so on. A larger buffer is kept:
// after a call for 100 indices, one for 60 reuses it and one for 300 replaces it. The limit of
// 65536 keeps the last index at 65535, the largest a 16-bit index can hold.
Windows::HRESULT IDirect3DDeviceImp::PrepareUnityBuffer(int count) {
  if (count < 0 || count > kMaxSequentialIndices) return kDxFail;
  const auto bytes = static_cast<Windows::UINT>(2 * count);
  if (mSequential && mSequential->length() < bytes) SAFE_RELEASE(mSequential);
  if (mSequential) return 0;
  mSequential =
      new IDirect3DIndexBufferImp(bytes, Windows::D3DUSAGE_DYNAMIC | Windows::D3DUSAGE_WRITEONLY,
                                  Windows::D3DFMT_INDEX16, Windows::D3DPOOL{});
  mSequential->setDevice(this);
  // Tells checkDraw and the draw call that each index equals its position, so neither has to read
  // them.
  mSequential->mSequential = 1;
  mSequential->mNoList = 1;
  Windows::BYTE* memory = nullptr;
  const Windows::HRESULT result = mSequential->Lock(0, bytes, &memory, 0);
  if (result != 0) {
    // A buffer that was never filled must not stay behind, as the next call would take it for a
    // ready one.
    SAFE_RELEASE(mSequential);
    return result;
  }
  auto* indices = reinterpret_cast<uint16_t*>(memory);
  for (int i = 0; i < count; ++i) indices[i] = static_cast<uint16_t>(i);
  mSequential->Unlock();
  return 0;
}

// Takes the shader's function as program text, not as Direct3D tokens, and keeps the shader in
// mShaders for the device's life. Handles are odd so that they differ from vertex formats: the
// first shader gets 1, the second 3.
Windows::HRESULT IDirect3DDeviceImp::CreateVertexShader(const Windows::DWORD* declaration,
                                                        const Windows::DWORD* function,
                                                        Windows::DWORD* handle, Windows::DWORD) {
  if (!handle) return kDxFail;
  return dxBoundary(deviceLog, [&]() -> Windows::HRESULT {
    auto shader = std::make_unique<DXVertexShaderImp>();
    shader->setDesc(declaration);
    shader->loadProgramFromString(reinterpret_cast<const char*>(function), mLastProgramIndex);
    mShaders.push_back(std::move(shader));
    *handle = static_cast<Windows::DWORD>((mShaders.size() - 1) * 2 + 1);
    return 0;
  });
}

DXVertexShaderImp* IDirect3DDeviceImp::shaderForHandle(Windows::DWORD handle) const {
  if (!(handle & 1)) return nullptr;
  // The division drops the odd bit: handle 3 gives index 1. An index past the list gives null, not
  // a read outside it.
  const size_t index = handle / 2;
  return index < mShaders.size() ? mShaders[index].get() : nullptr;
}

// Takes either a vertex format or a shader handle, told apart by bit 0. A shader's program text is
// loaded the first time it is used on a target, then only bound; an unknown handle fails and
// leaves the state as it was.
Windows::HRESULT IDirect3DDeviceImp::SetVertexShader(Windows::DWORD handle) {
  if (!(handle & 1)) {
    mState.vertexShader = nullptr;
    mState.vertexShaderHandle = 0;
    mState.fvf = handle;
    glDisable(GL_VERTEX_PROGRAM_ARB);
    return 0;
  }
  DXVertexShaderImp* shader = shaderForHandle(handle);
  if (!shader) return kDxFail;
  const auto index = static_cast<int>(shader->programIndex());
  IDirect3DSurfaceImp* target = mState.renderTarget;
  // Program names are the shader's index plus an offset from the target, so the name has to be
  // worked out again when the target changes.
  const GLuint name = static_cast<GLuint>(index + (target ? target->vertexProgramOffset() : 0));
  if (target && !target->isVertexProgramKnown(index)) {
    glEnable(GL_VERTEX_PROGRAM_ARB);
    arb::BindProgram(GL_VERTEX_PROGRAM_ARB, name);
    arb::ProgramString(GL_VERTEX_PROGRAM_ARB, GL_PROGRAM_FORMAT_ASCII_ARB,
                       static_cast<GLsizei>(shader->program().size()), shader->program().data());
    target->setVertexProgramKnown(index, true);
  }
  // A disabled shader runs no vertex program but is still recorded as current, so its vertex
  // layout goes on deciding the renderer row.
  if (!shader->disabled()) {
    glEnable(GL_VERTEX_PROGRAM_ARB);
    arb::BindProgram(GL_VERTEX_PROGRAM_ARB, name);
  } else {
    glDisable(GL_VERTEX_PROGRAM_ARB);
  }
  mState.vertexShader = shader;
  mState.vertexShaderHandle = handle;
  return 0;
}

// Writes count registers of four floats each, starting at reg, so data must hold 4 * count floats.
// A failed register does not stop the rest; the result reports that one failed.
Windows::HRESULT IDirect3DDeviceImp::SetVertexShaderConstant(Windows::DWORD reg, const void* data,
                                                             Windows::DWORD count) {
  if (!data && count) return kDxFail;
  const auto* floats = static_cast<const float*>(data);
  Windows::HRESULT result = 0;
  for (Windows::DWORD i = 0; i < count; ++i) {
    arb::ProgramEnvParameter4fv(GL_VERTEX_PROGRAM_ARB, reg + i, floats + 4 * i);
    if (glGetError() != GL_NO_ERROR) result = kDxFail;
  }
  return result;
}

void IDirect3DDeviceImp::StartTemporaryNoVertexPrograms() {
  glDisable(GL_VERTEX_PROGRAM_ARB);
}

void IDirect3DDeviceImp::CleanTemporaryNoVertexPrograms() {
  // mState was not changed by the start call, so it still tells what to bind again: the shader's
  // handle if there is one, otherwise the vertex format.
  SetVertexShader(mState.vertexShader ? mState.vertexShaderHandle : mState.fvf);
}

// Takes no reference on the buffer. A buffer deleted while bound is removed by
// warnVertexBufferDelete, which keeps the pointer from dangling.
Windows::HRESULT IDirect3DDeviceImp::SetStreamSource(Windows::UINT stream,
                                                     Windows::IDirect3DVertexBuffer8* buffer,
                                                     Windows::UINT stride) {
  if (stream >= mState.streams.size()) return Windows::D3DERR_INVALIDCALL;
  mState.streams[stream] = Stream{buffer, stride};
  return 0;
}

Windows::HRESULT IDirect3DDeviceImp::SetIndices(Windows::IDirect3DIndexBuffer8* buffer,
                                                Windows::UINT) {
  // No reference is taken here either; warnIndexBufferDelete clears the pointer when the buffer
  // goes.
  mState.indices = buffer;
  return 0;
}

// Takes function as null-terminated ARB fragment program text and returns the OpenGL program name
// as the handle. It fails when the card lacks the extension or the text does not compile.
Windows::HRESULT IDirect3DDeviceImp::CreatePixelShader(const Windows::DWORD* function,
                                                       Windows::DWORD* handle) {
  if (!function || !handle) return kDxFail;
  CardSettings& settings =
      mState.renderTarget ? mState.renderTarget->ensureCardSettings() : sharedCardSettings();
  if (!settings.checkExtension("GL_ARB_fragment_program")) return kDxFail;
  gl_HasFragment = 1;
  const auto* text = reinterpret_cast<const char*>(function);
  GLuint name = 0;
  arb::GenPrograms(1, &name);
  arb::BindProgram(GL_FRAGMENT_PROGRAM_ARB, name);
  arb::ProgramString(GL_FRAGMENT_PROGRAM_ARB, GL_PROGRAM_FORMAT_ASCII_ARB,
                     static_cast<GLsizei>(std::strlen(text)), text);
  GLenum error = getGLErrors_("create GL_FRAGMENT_PROGRAM_ARB", __FILE__, __LINE__);
  // OpenGL sets the error position to -1 when it accepts a program, so another value is the offset
  // of the mistake in the text.
  GLint position = -1;
  glGetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &position);
  if (error != 0 || position != -1) return kDxFail;
  *handle = name;
  return 0;
}

// Handle 0 returns to the fixed pipeline. The enable is touched in that case only if a fragment
// program was ever created, since it is an invalid value on a card without the extension.
Windows::HRESULT IDirect3DDeviceImp::SetPixelShader(Windows::DWORD handle) {
  mState.pixelShader = handle;
  if (handle == 0) {
    if (gl_HasFragment) glDisable(GL_FRAGMENT_PROGRAM_ARB);
  } else {
    glEnable(GL_FRAGMENT_PROGRAM_ARB);
    arb::BindProgram(GL_FRAGMENT_PROGRAM_ARB, handle);
  }
  return 0;
}

Windows::HRESULT IDirect3DDeviceImp::GetPixelShader(Windows::DWORD* handle) {
  if (handle) *handle = mState.pixelShader;
  return 0;
}

void IDirect3DDeviceImp::Update(bool force, bool skipMatrices) {
  // The context is made current first, because the components send their OpenGL calls to whichever
  // context is current.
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
  // One buffer may be bound to several streams, so the search does not stop at the first match.
  for (Stream& stream : gMainDevice->mState.streams)
    if (stream.buffer == buffer) stream.buffer = nullptr;
}

// Sets up drawing with vertices already in pixel coordinates, without lighting. EndPretransformed
// must follow; it undoes the two steps in reverse order.
void IDirect3DDeviceImp::StartPretransformed() {
  StartTemporary2D();
  mLighting.StartTemporaryNoLighting();
}

void IDirect3DDeviceImp::EndPretransformed() {
  mLighting.CleanTemporaryNoLighting();
  CleanTemporary2D();
}

// Saves the matrices before replacing them with pixel coordinates, so each start needs one
// CleanTemporary2D to keep the matrix stack level.
void IDirect3DDeviceImp::StartTemporary2D() {
  mTransforms.Push();
  mTransforms.SetPixelCoordsTL();
}

void IDirect3DDeviceImp::CleanTemporary2D() {
  mTransforms.Pop();
}

// Works on the main device for callers that hold no device, and does nothing when there is none.
// Each push needs a matching PopGLRenderMats.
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
  // The pointer leads into the device's own transforms, so it is valid only as long as the device.
  mTransforms = &device->transforms();
  SetContext(device->drawingContext());
}

void dxPrimitives::ResetDevice(IDirect3DDeviceImp* device) {
  mDevice = device;
  SetContext(device->drawingContext());
}

// Passes null settings when no target is bound; in Reset the back buffer is bound before this
// runs, so its settings are used.
void dxTextureStages::ResetDevice(IDirect3DDeviceImp* device) {
  CardSettings* settings = nullptr;
  if (IDirect3DSurfaceImp* target = device->renderTarget())
    settings = &target->ensureCardSettings();
  SetContext(device->drawingContext(), device->textureContext(), settings);
}

void dxTransforms::ResetDevice(IDirect3DDeviceImp* device) {
  mDevice = device;
  // A hold left over from before the reset would otherwise go on applying to the new context.
  mHold = 0;
  SetContext(device->drawingContext());
}

// Gives the size of the bound render target in pixels, or 0 by 0 when there is no device or no
// target.
void dxTransforms::GetPixelCoordsLimits(int* width, int* height) {
  *width = 0;
  *height = 0;
  if (!mDevice) return;
  Windows::IDirect3DSurface8* target = nullptr;
  static_cast<Windows::IDirect3DDevice8*>(mDevice)->GetRenderTarget(&target);
  if (!target) return;
  Windows::D3DSURFACE_DESC desc;
  target->GetDesc(&desc);
  // GetRenderTarget added a reference for this function, so it is given back once the description
  // is copied.
  target->Release();
  *width = static_cast<int>(desc.Width);
  *height = static_cast<int>(desc.Height);
}

}  // namespace Quarn
