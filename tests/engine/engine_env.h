// Shared set-up of the engine tests: a temporary working folder with a
// "data" folder in it, and helpers that write archives and loose files.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/resource/datarchive.h"
#include "settings_env.h"

namespace enginetest {

struct DatFile {
  std::string name;
  std::string bytes;
  uint32_t id = 1;
};

// A raw archive image: the tag, the directory with the given records in its
// first slots, then their data.
inline std::string archiveImage(const std::vector<DatFile>& files) {
  std::string out(Windows::DAT_DATA_START, '\0');
  std::memcpy(out.data(), Windows::DAT_MARKER, 4);
  std::string data;
  for (uint32_t i = 0; i < Windows::DAT_RECORD_COUNT; ++i) {
    Windows::DAT_RECORD r;
    if (i < files.size()) {
      r.id = files[i].id;
      r.offset = Windows::DAT_DATA_START + static_cast<uint32_t>(data.size());
      r.size = static_cast<uint32_t>(files[i].bytes.size());
      std::memcpy(r.name, files[i].name.data(),
                  std::min<size_t>(files[i].name.size(), Windows::DAT_NAME_SIZE - 1));
      data += files[i].bytes;
    }
    Windows::writeDatRecord(
        r, reinterpret_cast<unsigned char*>(out.data()) + 4 + i * Windows::DAT_RECORD_SIZE);
  }
  return out + data;
}

class DataFolderTest : public testenv::SettingsTest {
 protected:
  void SetUp() override {
    testenv::SettingsTest::SetUp();
    mWork = mRoot / "work";
    std::filesystem::create_directories(mWork / "data");
    std::filesystem::current_path(mWork);
  }

  void writeData(const std::string& name, const std::string& bytes) {
    testenv::writeFile(mWork / "data" / name, bytes);
  }
  void writeArchive(const std::string& name, const std::vector<DatFile>& files) {
    writeData(name, archiveImage(files));
  }
  // Copies every archive (".dat") of the folder into the work's data folder.
  void copyArchives(const std::filesystem::path& from) {
    for (const auto& f : std::filesystem::directory_iterator(from))
      if (f.path().extension() == ".dat")
        std::filesystem::copy_file(f.path(), mWork / "data" / f.path().filename());
  }
  // The whole file as the manager serves it, or "<missing>".
  static std::string fetch(Windows::enFileSystemManager& m, const char* name) {
    unsigned char* data = nullptr;
    unsigned long size = 0;
    if (m.FindResourceA(name, &data, &size) != Windows::S_OK) {
      EXPECT_EQ(data, nullptr);
      EXPECT_EQ(size, 0u);
      return "<missing>";
    }
    std::string out(reinterpret_cast<char*>(data), size);
    delete[] data;
    return out;
  }

  std::filesystem::path mWork;
};

}  // namespace enginetest
