// File helpers of the local store: paths under the logged player's root and
// whole-file reads, atomic rewrites and appends.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32/wintypes.h"

namespace Windows::Online::storefiles {

// "./save/<logged player>/net/"; "" when no player is logged or the name
// is not a safe folder name (which is logged).
std::string Root();
// Root() + "%09d"; "" without a root.
std::string GameFolder(int gameId);
// A file in the game's folder, or in the root; "" without a root.
std::string GameFile(int gameId, const char* name);
std::string RootFile(const char* name);

bool Exists(const std::string& path);
// Size of a regular file; -1 when it is missing or not a file.
int64_t FileSize(const std::string& path);
// The whole file, at most `cap` bytes; false when it is missing, unreadable
// or larger than cap (which is logged).
bool ReadAll(const std::string& path, std::vector<BYTE>& out, int64_t cap);
// Rewrites the file through a temporary file and a rename; false (logged)
// when that fails, the old file then unchanged.
bool Rewrite(const std::string& path, const void* data, size_t size);
// The old content (none when missing) followed by the bytes, rewritten as
// above.
bool Append(const std::string& path, const void* data, size_t size, int64_t cap);
// Removes the file; true when it was removed.
bool Remove(const std::string& path);

}  // namespace Windows::Online::storefiles
