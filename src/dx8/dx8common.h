// What every DirectX emulation file shares: the failure code, the vector
// record and the null identifier.
#pragma once

#include "platform/win32/iunknown.h"
#include "platform/win32/wintypes.h"

namespace Windows {

using D3DVALUE = float;

struct D3DVECTOR {
  float x = 0;
  float y = 0;
  float z = 0;
};

inline constexpr GUID GUID_NULL{0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

// The aggregating outer object of a creation call; never looked at.
class IUnknown;

}  // namespace Windows

namespace Quarn {

// The emulation's one general failure code.
constexpr Windows::HRESULT kFailed = -2020;

}  // namespace Quarn
