// Reference-counted base of the emulated COM objects, the IUnknown interface
// and the glue that joins an interface to the base.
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

using REFIID = const GUID&;

class IUnknown {
 public:
  virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  virtual ~IUnknown() = default;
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

// An implementation class derives from UnknownImp<Interface>: the interface
// comes first in the object (so the implementation pointer is also an
// interface pointer), then IUnknownImp with the one reference count that
// calls through either base share.
template <class Interface>
class UnknownImp : public Interface, public IUnknownImp {
 public:
  // QueryInterface returns 0 and leaves the output alone; Release returns 0
  // in every case (see IUnknownImp).
  Windows::HRESULT QueryInterface(Windows::REFIID iid, void** object) override {
    return IUnknownImp::QueryInterface(iid, object);
  }
  Windows::ULONG AddRef() override { return IUnknownImp::AddRef(); }
  Windows::ULONG Release() override { return IUnknownImp::Release(); }
};

}  // namespace Quarn
