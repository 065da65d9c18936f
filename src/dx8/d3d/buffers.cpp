// Vertex and index buffers of the device.
#include "dx8/d3d/buffers.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstring>
#include <new>
#include <stdexcept>

#include "dx8/core/dxerror.h"
#include "dx8/d3d/vertexhandler.h"
#include "platform/base/logging.h"
#include "platform/window/ourcontext.h"

namespace Quarn {
namespace {

// Keeps vertex and index data in client memory and tracks when it changes. Lock hands out a
// pointer into the block and takes a new change stamp and, for vertex buffers, the time; dynamic
// buffers write one block while the other is drawn. An index buffer also owns a display list, and
// the lock and unlock times decide when that list may be recorded again.
QN_FILE_LOGGER(buffersLog);

uint64_t gChangeStamp = 0;

// GL_MAX_VERTEX_ARRAY_RANGE_ELEMENT_APPLE (the NV extension's has the same
// value).
constexpr GLenum kMaxVertexArrayRangeElement = 0x8520;

const char* glExtensions() {
  return reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
}

bool offers(const char* extensions, const char* name) {
  return gluCheckExtension(reinterpret_cast<const GLubyte*>(name),
                           reinterpret_cast<const GLubyte*>(extensions)) == GL_TRUE;
}

// The limit is asked only where a range extension makes the query known.
int glRangeLimit() {
  const char* extensions = glExtensions();
  if (!extensions || !(offers(extensions, "GL_APPLE_vertex_array_range") ||
                       offers(extensions, "GL_NV_vertex_array_range")))
    return 0;
  // Stays 0, meaning no range, if OpenGL rejects the query and writes nothing.
  GLint limit = 0;
  glGetIntegerv(kMaxVertexArrayRangeElement, &limit);
  return limit;
}

constexpr VertexBuffer::Probe kGLProbe{glExtensions, glRangeLimit};
VertexBuffer::Probe gProbe = kGLProbe;

// The bytes TestBind's arrays read of one vertex.
constexpr uint64_t kTestVertexBytes = 36;

std::time_t systemNow() {
  return std::time(nullptr);
}

BufferClock gClock = systemNow;

// Seconds an unchanged pair waits before its list is recorded again.
constexpr std::time_t kRecordAgainAfter = 2;

}  // namespace

uint64_t nextChangeStamp() {
  // Incremented before it is returned, so the first stamp is 1 and 0 is never a buffer's stamp
  // until the counter wraps.
  return ++gChangeStamp;
}

void setBufferClock(BufferClock clock) {
  gClock = clock ? clock : systemNow;
}

std::time_t bufferNow() {
  return gClock();
}

Windows::HRESULT ResourceMemory::lock(Windows::UINT offset, Windows::UINT size,
                                      Windows::BYTE** out) {
  if (!out) return kDxFail;
  *out = nullptr;
  // The sum is taken in 64 bits: offset 0xFFFFFFF0 with size 0x20 would wrap to 0x10 in 32 bits
  // and pass the check.
  if (static_cast<uint64_t>(offset) + size > length) return kDxFail;
  // Also reached after setBuffer(nullptr): the block allocated then is owned again, so release
  // frees it.
  if (!buffer) {
    buffer = new (std::nothrow) uint8_t[length]();
    if (!buffer) return 8;
    mOwner = true;
  }
  *out = buffer + offset;
  return 0;
}

void ResourceMemory::setBuffer(void* memory) {
  release();
  buffer = static_cast<uint8_t*>(memory);
  mOwner = false;
}

void ResourceMemory::setLength(Windows::UINT newLength) {
  // mOwner starts out true even before anything is allocated, so setBuffer has to come first for
  // this to hold. The length is only recorded; no block is resized.
  QN_ASSERT(mOwner == false);
  length = newLength;
}

void ResourceMemory::release() {
  if (mOwner) delete[] buffer;
  buffer = nullptr;
}

IDirect3DVertexBufferImp::IDirect3DVertexBufferImp(Windows::UINT length, Windows::DWORD usage,
                                                   Windows::DWORD fvf, Windows::D3DPOOL pool)
    : IDirect3DResourceImp(length), mLastLock(bufferNow()) {
  mDesc.Format = Windows::D3DFORMAT{};
  mDesc.Type = Windows::D3DRESOURCETYPE{};
  mDesc.Usage = usage;
  mDesc.Pool = pool;
  mDesc.Size = length;
  mDesc.FVF = fvf;
}

IDirect3DVertexBufferImp::~IDirect3DVertexBufferImp() {
  // For a dynamic buffer the VertexBuffer base and its two blocks are already destroyed here, so
  // the hook can compare the pointer but must not ask for render data.
  if (gVertexBufferDeleted) gVertexBufferDeleted(this);
}

Windows::HRESULT IDirect3DVertexBufferImp::Lock(Windows::UINT offset, Windows::UINT size,
                                                Windows::BYTE** out, Windows::DWORD) {
  // Marked before the range check, so even a lock that fails gives the buffer a new stamp.
  markChanged();
  mLastLock = bufferNow();
  return mMemory.lock(offset, size, out);
}

Windows::HRESULT IDirect3DVertexBufferImp::GetDesc(Windows::D3DVERTEXBUFFER_DESC* desc) {
  if (!desc) return kDxFail;
  *desc = mDesc;
  return 0;
}

VertexBuffer::VertexBuffer(uint32_t length, uint32_t stride) {
  Init(length, stride);
}

VertexBuffer::~VertexBuffer() {
  delete[] mA.data;
  delete[] mB.data;
}

void VertexBuffer::Init(uint32_t length, uint32_t stride) {
  mLength = length;
  mStride = stride;
  mCount = stride ? length / stride : 0;
  // A card without a range reports 0, and is asked again next time.
  if (mMaxDMALen == 0) envCheck();
  for (Slot* slot : {&mA, &mB}) {
    if (slot->data) continue;
    slot->data = new (std::nothrow) uint8_t[length]();
    if (!slot->data) throw std::runtime_error("out of memory for a vertex buffer");
  }
}

void VertexBuffer::setProbe(const Probe* probe) {
  gProbe = probe ? *probe : kGLProbe;
}

void VertexBuffer::envCheck() {
  const char* extensions = gProbe.extensions ? gProbe.extensions() : nullptr;
  const int limit = gProbe.rangeLimit ? gProbe.rangeLimit() : 0;
  // A negative limit counts as none, which also keeps the cast to unsigned from turning it into a
  // huge length.
  mMaxDMALen = limit > 0 ? static_cast<uint32_t>(limit) : 0;
  buffersLog.info("Max Verts for array range:%d", static_cast<int>(mMaxDMALen));
  if (extensions && offers(extensions, "GL_APPLE_vertex_array_object") &&
      offers(extensions, "GL_APPLE_fence")) {
    buffersLog.info("GL_APPLE_vertex_array_object and GL_APPLE_fence available.");
    mUseAbilities = 1;
  }
}

void VertexBuffer::TestBind() {
  mTestArrays = mRender->data;
  if (!mTestArrays) return;
  forgetClientArrays();
  const auto stride = static_cast<GLsizei>(mStride);
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, stride, mTestArrays);
  // glTexCoordPointer and its enable flag apply to the selected client unit, so unit 0 is selected
  // before them.
  glClientActiveTexture(GL_TEXTURE0);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glTexCoordPointer(2, GL_FLOAT, stride, mTestArrays + 12);
  glEnableClientState(GL_COLOR_ARRAY);
  glColorPointer(4, GL_FLOAT, stride, mTestArrays + 20);
}

bool VertexBuffer::TestDraw(uint32_t mode, int count) {
  // Stride 0 would make OpenGL pack each array by itself.
  if (!mTestArrays || count <= 0 || mStride == 0) return false;
  // The last vertex needs only its 36 bytes, not a whole stride: 3 vertices at stride 40 need 2 *
  // 40 + 36 = 116 bytes. The 64-bit product cannot wrap for a large count.
  if ((static_cast<uint64_t>(count) - 1) * mStride + kTestVertexBytes > mLength) return false;
  glDrawArrays(mode, 0, count);
  return true;
}

void VertexBuffer::Lock(uint8_t** out) {
  *out = mWrite->data;
  mWrite->modified = 1;
  ++mLockCount;
}

int VertexBuffer::RenderLock_Part1() {
  // With a lock still open, or nothing written since the last swap, the previous block is drawn
  // again. Both pointers start at mA: the first write goes to mA and is drawn from there while
  // mWrite moves to mB, and the next write and draw use mB. Nothing is copied across, so the new
  // write block holds older contents.
  if (mLockCount == 0 && mWrite->modified) {
    mRender = mWrite;
    mWrite = mWrite == &mA ? &mB : &mA;
  }
  return mRender->arraysSet ? 0 : 1;
}

void VertexBuffer::RenderLock_Part2(bool set) {
  // Without this the block would still look freshly written when it becomes the write block again,
  // and a draw with no new lock would swap back to its old contents.
  mRender->modified = 0;
  // Without vertex array objects the arrays are specified for every draw,
  // so they never stay set.
  (void)set;
}

IDirect3DDynamicVertexBufferImp::IDirect3DDynamicVertexBufferImp(Windows::UINT length,
                                                                 Windows::DWORD usage,
                                                                 Windows::DWORD fvf,
                                                                 Windows::D3DPOOL pool,
                                                                 bool initialise)
    : IDirect3DVertexBufferImp(length, usage, fvf, pool) {
  // Both bases are complete by now, so if Init throws, their destructors run and free whatever was
  // allocated.
  if (initialise) Init(length, 40);
}

Windows::HRESULT IDirect3DDynamicVertexBufferImp::Lock(Windows::UINT offset, Windows::UINT size,
                                                       Windows::BYTE** out, Windows::DWORD) {
  if (!out) return kDxFail;
  *out = nullptr;
  // Fails before anything is marked or counted, so a failed lock must not be paired with Unlock.
  // Without initialise there is no write block until Init is called.
  if (!writeData() || static_cast<uint64_t>(offset) + size > bufferLength()) return kDxFail;
  markChanged();
  mLastLock = bufferNow();
  uint8_t* data = nullptr;
  VertexBuffer::Lock(&data);
  *out = data + offset;
  return 0;
}

Windows::HRESULT IDirect3DDynamicVertexBufferImp::Unlock() {
  // Lowers the lock count; a draw swaps to the new block only once it is back to 0.
  VertexBuffer::Unlock();
  return 0;
}

IDirect3DIndexBufferImp::IDirect3DIndexBufferImp(Windows::UINT length, Windows::DWORD usage,
                                                 Windows::D3DFORMAT format, Windows::D3DPOOL pool)
    : IDirect3DResourceImp(length) {
  mDesc.Format = format;
  mDesc.Type = Windows::D3DRESOURCETYPE{};
  mDesc.Usage = usage;
  mDesc.Pool = pool;
  mDesc.Size = length;
  // Without a stage context mDisplayList stays 0, and AllowRecreateRegistration then refuses every
  // recording.
  if (GetStageContext().isNull()) return;
  // A display list belongs to a context, so it is made in the stage context and the caller's
  // context is restored afterwards.
  const OurContext saved = GetCurrentContext();
  UseStageContext();
  mDisplayList = glGenLists(1);
  UseSavedContext(saved);
}

IDirect3DIndexBufferImp::~IDirect3DIndexBufferImp() {
  // Runs before the early return, so bindings are dropped even for a buffer that has no list.
  if (gIndexBufferDeleted) gIndexBufferDeleted(this);
  if (mDisplayList == 0 || GetStageContext().isNull()) return;
  const OurContext saved = GetCurrentContext();
  UseStageContext();
  glDeleteLists(mDisplayList, 1);
  UseSavedContext(saved);
}

Windows::HRESULT IDirect3DIndexBufferImp::Lock(Windows::UINT offset, Windows::UINT size,
                                               Windows::BYTE** out, Windows::DWORD) {
  markChanged();
  return mMemory.lock(offset, size, out);
}

Windows::HRESULT IDirect3DIndexBufferImp::Unlock() {
  mLastUnlock = bufferNow();
  return 0;
}

Windows::HRESULT IDirect3DIndexBufferImp::GetDesc(Windows::D3DINDEXBUFFER_DESC* desc) {
  if (!desc) return kDxFail;
  *desc = mDesc;
  return 0;
}

int IDirect3DIndexBufferImp::AllowRecreateRegistration(IDirect3DVertexBufferImp* vertexBuffer) {
  if (mNoList || mDisplayList == 0) return 0;
  if (!mRecorded) return 1;
  if (vertexBuffer != mRecorded) return 0;
  const std::time_t now = bufferNow();
  // Either buffer touched recently blocks recording, so data rewritten all the time does not cause
  // a new list each time. With both last touched at second 100, the answer is 0 at 101 and 1 at
  // 102.
  if (now - mLastUnlock < kRecordAgainAfter || now - vertexBuffer->mLastLock < kRecordAgainAfter)
    return 0;
  // The next glNewList replaces the old list under the same name.
  return 1;
}

}  // namespace Quarn
