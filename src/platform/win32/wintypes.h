// Win32 and DirectX scalar types used by the game, with fixed widths so that
// every stored and transmitted field keeps its size on a 64-bit host.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Windows {

using DWORD = uint32_t;
using LONG = int32_t;
using ULONG = uint32_t;
using WORD = uint16_t;
using SHORT = int16_t;
using BYTE = uint8_t;
using BOOL = int32_t;
using UINT = uint32_t;
using INT = int32_t;
using CHAR = char;
using UCHAR = uint8_t;
using FLOAT = float;
using HRESULT = int32_t;
using LONGLONG = int64_t;
using ULONGLONG = uint64_t;
using LPSTR = char*;
using LPCSTR = const char*;
using LPVOID = void*;
using LPCVOID = const void*;
using LPDWORD = DWORD*;
using LPBYTE = BYTE*;
using DWORD_PTR = uintptr_t;
using UINT_PTR = uintptr_t;
using LONG_PTR = intptr_t;

// Handles are opaque pointer-sized values. Pseudo handles (-1, -4, -5, -20)
// are values, never dereferenced.
using HANDLE = void*;
struct HWND__;
using HWND = HWND__*;
struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
using HMODULE = HINSTANCE;
struct HKEY__;
using HKEY = HKEY__*;

// Pseudo handle values.
constexpr intptr_t kAppWindowHandle = -1;  // messages from the application object
constexpr intptr_t kGameViewHandle = -4;   // messages from the game view
constexpr intptr_t kDesktopHandle = -5;    // GetDesktopWindow
constexpr intptr_t kInstanceHandle = -20;  // the game's instance handle

inline HWND pseudoWindow(intptr_t value) {
  return reinterpret_cast<HWND>(value);
}
inline HINSTANCE pseudoInstance(intptr_t value) {
  return reinterpret_cast<HINSTANCE>(value);
}

constexpr BOOL TRUE_ = 1;
constexpr BOOL FALSE_ = 0;

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);

constexpr DWORD MAX_PATH = 260;

typedef union _LARGE_INTEGER {
  struct {
    DWORD LowPart;
    LONG HighPart;
  } u;
  LONGLONG QuadPart;
} LARGE_INTEGER;

struct POINT {
  LONG x;
  LONG y;
};

struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};

struct SIZE {
  LONG cx;
  LONG cy;
};

}  // namespace Windows
