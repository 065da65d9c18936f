// Win32 registry calls over the settings store.
//
// Each predefined root key is one top-level value of the store ("RegRoot",
// "RegUser", ...) holding its whole tree: a key is a nested dictionary, a
// value an entry stored as text (REG_SZ), integer (REG_DWORD) or bytes
// (REG_BINARY). Every call returns 0 on success and -2020 on any failure.
// Changes reach the disk at the next RegCloseKey.
//
// Handles made by open and create are independent of each other: each is
// closed on its own, and a handle that is not open (closed, or never made
// here) fails with -2020 instead of being used.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32/wintypes.h"

namespace Windows {

using REGSAM = DWORD;
using PHKEY = HKEY*;
struct _SECURITY_ATTRIBUTES;

inline HKEY predefinedRegistryKey(uint32_t value) {
  return reinterpret_cast<HKEY>(static_cast<uintptr_t>(value));
}

inline const HKEY HKEY_CLASSES_ROOT = predefinedRegistryKey(0x80000000u);
inline const HKEY HKEY_CURRENT_USER = predefinedRegistryKey(0x80000001u);
inline const HKEY HKEY_LOCAL_MACHINE = predefinedRegistryKey(0x80000002u);
inline const HKEY HKEY_USERS = predefinedRegistryKey(0x80000003u);
inline const HKEY HKEY_PERFORMANCE_DATA = predefinedRegistryKey(0x80000004u);
inline const HKEY HKEY_CURRENT_CONFIG = predefinedRegistryKey(0x80000005u);
inline const HKEY HKEY_DYN_DATA = predefinedRegistryKey(0x80000006u);

constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

constexpr LONG kRegistryFailure = -2020;

// Opens subKey (one name; "\" does not split it) below key; *result gets the
// new handle, or null on failure. A null or empty subKey opens key itself.
LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM access, PHKEY result);
// As RegOpenKeyExA, creating the key when missing; *disposition (optional)
// gets REG_CREATED_NEW_KEY or REG_OPENED_EXISTING_KEY.
LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options,
                     REGSAM access, const _SECURITY_ATTRIBUTES* security, PHKEY result,
                     LPDWORD disposition);
// *size (required) holds the capacity of data. Texts: *size becomes the length
// without NUL; data, when given, must hold text and NUL. Numbers: data, when
// given, gets 4 bytes (little-endian); *size unchanged. Bytes: *size becomes
// their count; data, when given, must hold them all. type is never written.
LONG RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                      LPDWORD size);
// REG_SZ: text up to its NUL (at most size bytes); REG_BINARY: size bytes;
// REG_DWORD: 4 bytes, little-endian (size must be at least 4).
LONG RegSetValueExA(HKEY key, LPCSTR valueName, DWORD reserved, DWORD type, const BYTE* data,
                    DWORD size);
// Deletes nothing; returns 0.
LONG RegDeleteKeyA(HKEY key, LPCSTR subKey);
// Writes the store to disk and frees a handle made by open or create; root
// keys stay. 0, or -2020 for a handle that is not open.
LONG RegCloseKey(HKEY key);

}  // namespace Windows

namespace Quarn {

// One open key: a root index and the names leading to the key from the root.
class RegistryAddress {
 public:
  RegistryAddress(int root, std::vector<std::string> path) : mRoot(root), mPath(std::move(path)) {}

  // The key of a handle: a root key, an open key object, or null.
  static RegistryAddress* cast(Windows::HKEY key);

  // A new open key object for the sub-key name below this key (null on
  // failure). With create, a missing key is made; *created tells whether
  // this call made it. The caller closes the object with RegCloseKey.
  RegistryAddress* find(const char* name, bool create, bool* created);

  int rootIndex() const { return mRoot; }
  const std::vector<std::string>& path() const { return mPath; }
  bool isRoot() const { return mPath.empty(); }

  // Names of the root keys' store values, by handle - 0x80000000.
  static const char* const gTopNames[7];

  // Number of open key objects (handles made by open or create).
  static size_t openCount();

 private:
  int mRoot;
  std::vector<std::string> mPath;
};

}  // namespace Quarn
