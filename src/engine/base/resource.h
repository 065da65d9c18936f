// Reference-counted objects and the resource base: the count shared by
// resources, scene nodes and windows, the id, and what every resource holds.
#pragma once

#include <cstdint>

#include "dx8/core/unknown.h"  // SAFE_RELEASE
#include "platform/win32/wintypes.h"

namespace Windows {

// An object used before its set-up.
constexpr HRESULT CO_E_NOTINITIALIZED = static_cast<HRESULT>(0x800401F0u);

class enTimer;

// The engine's timer while the engine runs; null before and after. Reference
// stamps and the loading hint to the frame smoothing go through it.
enTimer* engineTimer();
void setEngineTimer(enTimer* timer);
// The smaller of the scaled frame time and the engine timer's step limit
// (0.2 s without a timer).
float scaledFrameTime();
// The last frame's duration, at most the step limit (not scaled).
float frameStep();

class RefCounted {
 public:
  virtual ~RefCounted() = default;

  // Stamps the last-use time (while the engine has its timer) and adds 1.
  void AddRef();
  // At a count above 1 stamps the time and subtracts 1; otherwise destroys
  // the object.
  void Release();

  float mLastUse = 0.0f;
  uint32_t mRefCount = 1;
};

void intrusive_ptr_add_ref(RefCounted* object);
void intrusive_ptr_release(RefCounted* object);

class enUIDObject : public RefCounted {
 public:
  int32_t mId = -1;
};

enum EN_RESOURCETYPE : uint32_t {
  EN_RESOURCE_NONE = 0,
  EN_RESOURCE_STRING = 9,
  EN_RESOURCE_TEXTURE = 10,
  EN_RESOURCE_SOUNDBUFFER = 16,
  EN_RESOURCE_INIFILE = 18,
  EN_RESOURCE_FRAMEANIMATEDTEXTURE = 20,
};

class enIniFileParser;

class enResource : public enUIDObject {
 public:
  ~enResource() override;

  virtual HRESULT CreateCopy(enResource** copy) = 0;
  virtual HRESULT grDestroyDeviceObjects(int flag) = 0;
  virtual HRESULT grCreateDeviceObjects(int flag) = 0;
  virtual HRESULT grReleaseDeviceObjects() = 0;
  virtual HRESULT grRestoreDeviceObjects() = 0;
  virtual HRESULT InitializeINIParams(enIniFileParser* descriptor) { return S_OK; }

  // Replaces the file name with a copy of name (null clears it).
  void setFileName(const char* name);

  EN_RESOURCETYPE mKind = EN_RESOURCE_NONE;
  unsigned char* mMemoryCopy = nullptr;  // new[], freed with the resource
  char* mFileName = nullptr;             // new[], lower-cased; null without a file
};

// A file kept as raw bytes (".lua").
class enResourceFileContainer : public enResource {
 public:
  // Copies size bytes from the cursor and advances it.
  HRESULT CreateFromMemory(unsigned char** cursor, unsigned long size);

  HRESULT CreateCopy(enResource**) override { return S_OK; }
  HRESULT grDestroyDeviceObjects(int) override { return S_OK; }
  HRESULT grCreateDeviceObjects(int) override { return S_OK; }
  HRESULT grReleaseDeviceObjects() override { return S_OK; }
  HRESULT grRestoreDeviceObjects() override { return S_OK; }

  uint32_t mSize = 0;
};

// A resource made outside the cache and set up by make(resource): the
// resource with one reference for the caller, or null (destroyed) when make
// fails. result, when given, gets make's code.
template <class Resource, class Make>
Resource* makeUncachedResource(HRESULT* result, Make make) {
  auto* resource = new Resource;
  const HRESULT hr = make(resource);
  if (result) *result = hr;
  if (hr < 0) {
    resource->Release();
    return nullptr;
  }
  return resource;
}

}  // namespace Windows
