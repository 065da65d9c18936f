// The Win32 registry calls over the settings store, one tree per root key.
#include "platform/settings/registry.h"

#include <cstring>
#include <mutex>
#include <set>

#include "platform/base/stubs.h"
#include "platform/settings/prefs.h"

namespace Quarn {

// Emulates registry keys and values on top of the settings store, where each root key is one
// nested dictionary. A handle carries only a root index and a path of names, never a pointer into
// the tree. Each access therefore loads a copy of the whole root, walks the path again and, after
// a change, stores the whole root back. One mutex covers that load, change and store, and also the
// set of open handles against which cast checks what callers pass in.
const char* const RegistryAddress::gTopNames[7] = {
    "RegRoot",        "RegUser",   "RegLocalMachine", "RegAllUsers",
    "RegPerformance", "RegConfig", "RegDynData"};

namespace {

constexpr uint32_t kFirstRoot = 0x80000000u;
constexpr int kRootCount = 7;

// Allocated once and not destroyed, so it stays usable while static objects are torn down at exit.
// Being recursive, it lets a thread that holds it call cast, find or openCount, which lock it
// themselves.
std::recursive_mutex& registryMutex() {
  static std::recursive_mutex* m = new std::recursive_mutex;
  return *m;
}

// Holds the objects made by find. Use it only with registryMutex held.
std::set<RegistryAddress*>& openKeys() {
  static std::set<RegistryAddress*>* keys = new std::set<RegistryAddress*>;
  return *keys;
}

// The seven root objects are built on the first call and shared by all callers. They are not in
// openKeys, so openCount leaves them out.
RegistryAddress* rootKey(int index) {
  static RegistryAddress* roots[kRootCount] = {
      new RegistryAddress(0, {}), new RegistryAddress(1, {}), new RegistryAddress(2, {}),
      new RegistryAddress(3, {}), new RegistryAddress(4, {}), new RegistryAddress(5, {}),
      new RegistryAddress(6, {})};
  return roots[index];
}

// The whole tree of a root key as the store holds it (empty when none).
PrefValue loadRoot(int index) {
  PrefValue root;
  // An absent or non-dictionary entry becomes an empty tree, so navigate can rely on the root
  // being a dictionary.
  if (!Prefs::instance()->getValue(RegistryAddress::gTopNames[index], &root) || !root.isDict()) {
    root = PrefValue::makeDict();
  }
  return root;
}

void storeRoot(int index, const PrefValue& root) {
  Prefs::instance()->setValue(RegistryAddress::gTopNames[index], root);
}

// The dictionary of the key at path, or null when the key no longer exists.
PrefValue* navigate(PrefValue& root, const std::vector<std::string>& path) {
  PrefValue* here = &root;
  for (const auto& name : path) {
    auto it = here->dict.find(name);
    if (it == here->dict.end() || !it->second.isDict()) return nullptr;
    here = &it->second;
  }
  return here;
}

}  // namespace

RegistryAddress* RegistryAddress::cast(Windows::HKEY key) {
  uintptr_t value = reinterpret_cast<uintptr_t>(key);
  uint64_t wide = static_cast<uint64_t>(value);
  // Predefined handles, zero- or sign-extended from 32 bits.
  bool predefined = (wide >> 31) == 1 || (wide >> 31) == (UINT64_MAX >> 31);
  // 0x80000002 shifted right by 31 is 1, and its sign-extended form 0xFFFFFFFF80000002 gives 33
  // one bits; both have the low half 0x80000002 and select root 2. 0x80000007 gives index 7, which
  // is out of range, so the result is null.
  if (predefined) {
    uint32_t low = static_cast<uint32_t>(wide & 0xFFFFFFFFu);
    if (low - kFirstRoot < static_cast<uint32_t>(kRootCount)) {
      return rootKey(static_cast<int>(low - kFirstRoot));
    }
    return nullptr;
  }
  std::lock_guard<std::recursive_mutex> lock(registryMutex());
  auto* object = reinterpret_cast<RegistryAddress*>(key);
  // Only the pointer value is compared, so a stale or made-up handle, or null, is rejected without
  // being dereferenced.
  return openKeys().count(object) ? object : nullptr;
}

RegistryAddress* RegistryAddress::find(const char* name, bool create, bool* created) {
  std::lock_guard<std::recursive_mutex> lock(registryMutex());
  if (created) *created = false;
  PrefValue root = loadRoot(mRoot);
  PrefValue* here = navigate(root, mPath);
  // The path can stop resolving while the handle is open, for instance when a value has been
  // written over one of its keys.
  if (!here) return nullptr;
  std::vector<std::string> path = mPath;
  if (name && *name) {
    auto it = here->dict.find(name);
    if (it != here->dict.end()) {
      if (!it->second.isDict()) return nullptr;  // a value of that name, not a key
    } else {
      if (!create) return nullptr;
      here->dict[name] = PrefValue::makeDict();
      // here points into a local copy, so the new key exists for others only once the root is
      // stored. Opening an existing key writes nothing.
      storeRoot(mRoot, root);
      if (created) *created = true;
    }
    path.push_back(name);
  }
  auto* key = new RegistryAddress(mRoot, std::move(path));
  openKeys().insert(key);
  return key;
}

size_t RegistryAddress::openCount() {
  std::lock_guard<std::recursive_mutex> lock(registryMutex());
  return openKeys().size();
}

}  // namespace Quarn

namespace Windows {

using Quarn::PrefValue;
using Quarn::RegistryAddress;

LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM access, PHKEY result) {
  if (!result) return kRegistryFailure;
  RegistryAddress* base = RegistryAddress::cast(key);
  RegistryAddress* found = base ? base->find(subKey, false, nullptr) : nullptr;
  *result = reinterpret_cast<HKEY>(found);
  return found ? 0 : kRegistryFailure;
}

LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options,
                     REGSAM access, const _SECURITY_ATTRIBUTES* security, PHKEY result,
                     LPDWORD disposition) {
  if (!result) return kRegistryFailure;
  RegistryAddress* base = RegistryAddress::cast(key);
  bool created = false;
  RegistryAddress* found = base ? base->find(subKey, true, &created) : nullptr;
  *result = reinterpret_cast<HKEY>(found);
  if (!found) return kRegistryFailure;
  if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  return 0;
}

LONG RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                      LPDWORD size) {
  if (!size) return kRegistryFailure;
  RegistryAddress* address = RegistryAddress::cast(key);
  if (!address) return kRegistryFailure;
  std::lock_guard<std::recursive_mutex> lock(Quarn::registryMutex());
  PrefValue root = Quarn::loadRoot(address->rootIndex());
  PrefValue* here = Quarn::navigate(root, address->path());
  if (!here) return kRegistryFailure;
  auto it = here->dict.find(valueName ? valueName : "");
  if (it == here->dict.end()) return kRegistryFailure;
  const PrefValue& value = it->second;
  // Saved first because *size is overwritten with the length before the room is checked.
  DWORD capacity = *size;
  switch (value.kind) {
    case PrefValue::Kind::String: {
      size_t length = value.text.size();
      if (length >= UINT32_MAX) return kRegistryFailure;
      *size = static_cast<DWORD>(length);
      if (data) {
        // For "abc" *size becomes 3, but data needs 4 bytes. A caller that sizes its buffer from
        // the reported length must add one for the NUL.
        if (static_cast<size_t>(capacity) < length + 1) return kRegistryFailure;
        std::memcpy(data, value.text.c_str(), length + 1);
      }
      return 0;
    }
    case PrefValue::Kind::Integer: {
      if (data) {
        if (capacity < 4) return kRegistryFailure;
        // Keeps the low 32 bits: a stored -1 comes out as the bytes FF FF FF FF.
        uint32_t n = static_cast<uint32_t>(value.number);
        data[0] = static_cast<BYTE>(n);
        data[1] = static_cast<BYTE>(n >> 8);
        data[2] = static_cast<BYTE>(n >> 16);
        data[3] = static_cast<BYTE>(n >> 24);
      }
      return 0;
    }
    case PrefValue::Kind::Data: {
      size_t count = value.bytes.size();
      if (count > UINT32_MAX) return kRegistryFailure;
      *size = static_cast<DWORD>(count);
      if (data) {
        if (static_cast<size_t>(capacity) < count) return kRegistryFailure;
        // An empty vector may have a null data pointer, which memcpy must not be given even for
        // zero bytes.
        if (count) std::memcpy(data, value.bytes.data(), count);
      }
      return 0;
    }
    // The name belongs to a sub-key, or to an array, which has no registry type.
    default:
      return kRegistryFailure;
  }
}

LONG RegSetValueExA(HKEY key, LPCSTR valueName, DWORD reserved, DWORD type, const BYTE* data,
                    DWORD size) {
  RegistryAddress* address = RegistryAddress::cast(key);
  if (!address) return kRegistryFailure;
  // The value is built completely before the tree is loaded, so bad input fails without changing
  // anything.
  PrefValue value;
  switch (type) {
    case REG_SZ: {
      if (!data) return kRegistryFailure;
      const char* text = reinterpret_cast<const char*>(data);
      // strnlen keeps the read within size when the text has no NUL: "abc" with size 2 is stored
      // as "ab".
      value = PrefValue::makeString(std::string(text, strnlen(text, size)));
      break;
    }
    case REG_BINARY:
      if (!data && size) return kRegistryFailure;
      value = PrefValue::makeData(data ? std::vector<uint8_t>(data, data + size)
                                       : std::vector<uint8_t>());
      break;
    case REG_DWORD:
      if (!data || size < 4) return kRegistryFailure;
      // The bytes are combined unsigned, so FF FF FF FF is stored as 4294967295, not -1;
      // RegQueryValueExA returns the same four bytes.
      value = PrefValue::makeInteger(static_cast<int64_t>(
          static_cast<uint32_t>(data[0]) | (static_cast<uint32_t>(data[1]) << 8) |
          (static_cast<uint32_t>(data[2]) << 16) | (static_cast<uint32_t>(data[3]) << 24)));
      break;
    default:
      return kRegistryFailure;
  }
  // Held from load to store; otherwise two threads changing the same root could each write back a
  // copy lacking the other's change.
  std::lock_guard<std::recursive_mutex> lock(Quarn::registryMutex());
  PrefValue root = Quarn::loadRoot(address->rootIndex());
  PrefValue* here = Quarn::navigate(root, address->path());
  if (!here) return kRegistryFailure;
  // Values and sub-keys share one dictionary, so this replaces whatever entry had the name. A null
  // name uses the same entry as "".
  here->dict[valueName ? valueName : ""] = std::move(value);
  Quarn::storeRoot(address->rootIndex(), root);
  return 0;
}

LONG RegDeleteKeyA(HKEY key, LPCSTR subKey) {
  check_stub();
  return 0;
}

LONG RegCloseKey(HKEY key) {
  RegistryAddress* address = RegistryAddress::cast(key);
  if (!address) return kRegistryFailure;
  Quarn::Prefs::instance()->synchronize();
  // Root objects have an empty path and must not be deleted, because rootKey hands out the same
  // pointers again.
  if (!address->isRoot()) {
    std::lock_guard<std::recursive_mutex> lock(Quarn::registryMutex());
    // Leaves the set before the memory is freed, under the same lock, so cast cannot find a
    // deleted object there.
    Quarn::openKeys().erase(address);
    delete address;
  }
  return 0;
}

}  // namespace Windows
