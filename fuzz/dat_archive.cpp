// The archive reader: an arbitrary file as the only archive of a data folder,
// its directory read and every name looked up and fetched.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/resource/datarchive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::filesystem::path folder = [] {
    char tmpl[] = "/tmp/tessarch-fuzz-dat-XXXXXX";
    std::filesystem::path p = mkdtemp(tmpl);
    std::filesystem::create_directories(p / "data");
    std::filesystem::current_path(p);
    return p;
  }();
  {
    std::ofstream out(folder / "data" / "a.dat", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  Windows::enFileSystemManager m("data\\*.dat");
  Windows::DAT_RECORD** all = nullptr;
  unsigned long count = 0;
  m.GetAllID(&all, &count);
  for (unsigned long i = 0; i < count; ++i) {
    const std::string name = all[i]->name;
    unsigned char* bytes = nullptr;
    unsigned long got = 0;
    if (m.FindResourceA(name.c_str(), &bytes, &got) == 0) {
      // The bytes come from the first record of that name (names repeat).
      const Windows::DAT_RECORD* found = m.Find(name.c_str());
      if (!found || static_cast<uint64_t>(found->offset) + got > size) std::abort();
      delete[] bytes;
    }
  }
  delete[] all;
  return 0;
}
