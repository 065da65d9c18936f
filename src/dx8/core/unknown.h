// What the emulated DirectX objects share beyond the platform's IUnknown and
// UnknownImp (platform/win32/iunknown.h): the null identifier and
// SAFE_RELEASE.
#pragma once

#include "platform/win32/iunknown.h"
#include "platform/win32/wintypes.h"

namespace Windows {

inline constexpr GUID GUID_NULL{0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

}  // namespace Windows

// Releases and clears a COM pointer when it is set.
#define SAFE_RELEASE(p) \
  do {                  \
    if (p) {            \
      (p)->Release();   \
      (p) = nullptr;    \
    }                   \
  } while (0)
