// Reference counting and the resource base.
#include "engine/base/resource.h"

#include <algorithm>
#include <cstring>

#include "engine/base/timer.h"

namespace Windows {

namespace {
// Holds the engine timer pointer that the frame-time helpers and the reference counts consult, and
// implements counted objects and the resources' owned buffers. While the pointer is null, steps
// use a default limit and counting leaves the last-use stamps alone.
enTimer* gEngineTimer = nullptr;
// The step limit without an engine timer.
constexpr float kDefaultStepLimit = 0.2f;
}  // namespace

enTimer* engineTimer() {
  return gEngineTimer;
}

namespace {
float stepLimit() {
  return gEngineTimer ? gEngineTimer->mStepLimit : kDefaultStepLimit;
}
}  // namespace

float scaledFrameTime() {
  // The limit applies after scaling: a 0.15 s frame at scale 2 gives 0.3, cut to 0.2 without a
  // timer.
  return std::min(enTimer::m_lastFrameDelta * enTimer::TimeScale, stepLimit());
}

float frameStep() {
  return std::min(enTimer::m_lastFrameDelta, stepLimit());
}
void setEngineTimer(enTimer* timer) {
  gEngineTimer = timer;
}

void RefCounted::AddRef() {
  if (gEngineTimer) mLastUse = enTimer::m_lastFrameTime;
  ++mRefCount;
}

void RefCounted::Release() {
  // A new object starts at count 1, so the creator's Release alone destroys it; the count never
  // reaches 0.
  if (mRefCount > 1) {
    if (gEngineTimer) mLastUse = enTimer::m_lastFrameTime;
    --mRefCount;
  } else {
    delete this;
  }
}

void intrusive_ptr_add_ref(RefCounted* object) {
  object->AddRef();
}
void intrusive_ptr_release(RefCounted* object) {
  object->Release();
}

enResource::~enResource() {
  delete[] mMemoryCopy;
  delete[] mFileName;
}

void enResource::setFileName(const char* name) {
  delete[] mFileName;
  mFileName = nullptr;
  if (!name) return;
  const size_t n = std::strlen(name);
  mFileName = new char[n + 1];
  std::memcpy(mFileName, name, n + 1);
}

HRESULT enResourceFileContainer::CreateFromMemory(unsigned char** cursor, unsigned long size) {
  delete[] mMemoryCopy;
  // An empty file still gets a one-byte buffer, so mMemoryCopy is non-null after every call.
  mMemoryCopy = new unsigned char[size ? size : 1];
  if (size) std::memcpy(mMemoryCopy, *cursor, size);
  *cursor += size;
  mSize = static_cast<uint32_t>(size);
  return S_OK;
}

}  // namespace Windows
