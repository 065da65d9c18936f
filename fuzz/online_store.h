// A working folder for the fuzz targets of the local store of online games:
// made once per process, with the store root of the player "fuzz" and one
// game folder, removed at exit.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "online/base/session.h"
#include "platform/base/logging.h"

namespace fuzzing {

inline void QuietStore(const char*) {}

inline std::string& StoreFolder() {
  static std::string folder;
  return folder;
}

// Removes the working folder when the fuzzer exits.
inline void RemoveStoreFolder() {
  std::error_code ec;
  if (!StoreFolder().empty()) std::filesystem::remove_all(StoreFolder(), ec);
}

inline void EnterStoreFolder() {
  static bool ready = [] {
    Quarn::setLogSink(&QuietStore);
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tessarch-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    StoreFolder() = pattern;
    std::atexit(&RemoveStoreFolder);
    std::filesystem::current_path(pattern);
    std::filesystem::create_directories("save/fuzz/net/000000001");
    Windows::Online::SetCurrentPlayer("fuzz", "fuzz");
    return true;
  }();
  (void)ready;
}

inline void PutFile(const std::string& path, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

}  // namespace fuzzing
