// Reference-counted base of the emulated COM objects.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/win32/wintypes.h"

namespace Windows {

struct GUID {
  DWORD Data1;
  WORD Data2;
  WORD Data3;
  BYTE Data4[8];

  friend constexpr bool operator==(const GUID&, const GUID&) = default;
};

}  // namespace Windows

namespace Quarn {

// A new object holds one reference (its creator's). Release returns 0 in
// every case and destroys the object when the last reference goes.
class IUnknownImp {
 public:
  IUnknownImp() = default;
  IUnknownImp(const IUnknownImp&) = delete;
  IUnknownImp& operator=(const IUnknownImp&) = delete;

  // No interface is looked up; the output is left as it was.
  virtual Windows::HRESULT QueryInterface(const Windows::GUID& iid, void** object) { return 0; }

  virtual Windows::ULONG AddRef() {
    return static_cast<Windows::ULONG>(mRefCount.fetch_add(1, std::memory_order_relaxed) + 1);
  }

  virtual Windows::ULONG Release() {
    if (mRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1 > 0) return 0;
    mRefCount.store(0, std::memory_order_relaxed);
    delete this;
    return 0;
  }

  virtual ~IUnknownImp() {
    mRefCount.store(static_cast<int32_t>(0xDEADBEEFu), std::memory_order_relaxed);
  }

  int32_t refCount() const { return mRefCount.load(std::memory_order_relaxed); }

 private:
  std::atomic<int32_t> mRefCount{1};
};

}  // namespace Quarn
