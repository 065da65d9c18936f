// File helpers of the local store.
#include "online/store/storefiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "online/base/session.h"
#include "platform/base/files.h"
#include "platform/base/logging.h"

// Builds paths below the logged player's save folder and reads, writes and removes whole files. An
// empty string stands for "no path": Root returns it without a usable player name, the other path
// builders pass it on, and the file functions treat it as a failure. A caller can therefore hand a
// built path straight to a file function. Content reaches the disk only through Rewrite, which
// Append uses too.
QN_FILE_LOGGER(storeLog);

namespace Windows::Online::storefiles {

std::string Root() {
  const char* name = LoggedPlayerName();
  if (!name[0]) return {};
  // The name becomes one component of the path, so it is checked before it is joined.
  if (!Quarn::isSafeDataName(name)) {
    storeLog.error("Logged player name '%s' is not a safe folder name", name);
    return {};
  }
  return std::string("./save/") + name + "/net/";
}

std::string GameFolder(int gameId) {
  std::string root = Root();
  if (root.empty()) return {};
  char number[16];
  // Game 1234 gives "000001234". The longest 32-bit value, -2147483648, takes 11 characters and
  // fits the buffer.
  std::snprintf(number, sizeof(number), "%09d", gameId);
  return root + number;
}

// Only the path is built; the folder is not created. GameFolder ends without a slash, so one is
// added here, while RootFile relies on the slash that ends Root.
std::string GameFile(int gameId, const char* name) {
  std::string folder = GameFolder(gameId);
  return folder.empty() ? folder : folder + "/" + name;
}

std::string RootFile(const char* name) {
  std::string root = Root();
  return root.empty() ? root : root + name;
}

// True for a folder as well, unlike FileSize, which accepts regular files only.
bool Exists(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

int64_t FileSize(const std::string& path) {
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<int64_t>(st.st_size);
}

// The buffer is cleared first and again after a short read, so it is empty after every failure. An
// empty file is a success with an empty buffer.
bool ReadAll(const std::string& path, std::vector<BYTE>& out, int64_t cap) {
  out.clear();
  if (path.empty()) return false;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  struct stat st {};
  // Asking the open handle rather than the path ties type and size to the very file that is read.
  if (::fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
    std::fclose(f);
    return false;
  }
  if (st.st_size > cap) {
    storeLog.error("%s: %lld bytes, more than the %lld a store file may hold", path.c_str(),
                   static_cast<long long>(st.st_size), static_cast<long long>(cap));
    std::fclose(f);
    return false;
  }
  out.resize(static_cast<size_t>(st.st_size));
  const size_t got = out.empty() ? 0 : std::fread(out.data(), 1, out.size(), f);
  std::fclose(f);
  if (got != out.size()) {
    storeLog.error("%s: read %zu of %zu bytes", path.c_str(), got, out.size());
    out.clear();
    return false;
  }
  return true;
}

bool Rewrite(const std::string& path, const void* data, size_t size) {
  if (path.empty()) return false;
  std::string error;
  if (!Quarn::writeFileAtomically(path.c_str(), data, size, 0600, &error)) {
    storeLog.error("%s", error.c_str());
    return false;
  }
  return true;
}

bool Append(const std::string& path, const void* data, size_t size, int64_t cap) {
  if (path.empty()) return false;
  std::vector<BYTE> all;
  // A file that exists but cannot be read ends the append; going on would replace its content with
  // the new bytes alone.
  if (Exists(path) && !ReadAll(path, all, cap)) return false;
  // The cap itself is allowed: with a cap of 100, 90 old bytes take 10 more but not 11.
  if (static_cast<int64_t>(all.size() + size) > cap) {
    storeLog.error("%s would grow past %lld bytes", path.c_str(), static_cast<long long>(cap));
    return false;
  }
  const BYTE* bytes = static_cast<const BYTE*>(data);
  all.insert(all.end(), bytes, bytes + size);
  return Rewrite(path, all.data(), all.size());
}

bool Remove(const std::string& path) {
  return !path.empty() && ::unlink(path.c_str()) == 0;
}

}  // namespace Windows::Online::storefiles
