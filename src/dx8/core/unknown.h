// The IUnknown interface of the emulated DirectX objects and the glue that
// joins an interface to the reference-counting base.
//
// An implementation class derives from UnknownImp<Interface>: the interface
// comes first in the object (so the implementation pointer is also an
// interface pointer), then Quarn::IUnknownImp with the one reference count
// that calls through either base share.
#pragma once

#include "platform/win32/iunknown.h"
#include "platform/win32/wintypes.h"

namespace Windows {

using REFIID = const GUID&;

inline constexpr GUID GUID_NULL{0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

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

// Releases and clears a COM pointer when it is set.
#define SAFE_RELEASE(p) \
  do {                  \
    if (p) {            \
      (p)->Release();   \
      (p) = nullptr;    \
    }                   \
  } while (0)
