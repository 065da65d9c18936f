// A store of online games in a temporary working folder, with the open
// profile "alice" (folder "alice"), a settable clock, a text table and
// settings of the test's own (testenv::SettingsTest).
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "online/base/hooks.h"
#include "online/base/session.h"
#include "rules/scratch_dir.h"
#include "settings_env.h"

namespace onlinetest {

// Makes a scratch folder the process's working directory for each test, so relative paths such as
// save/alice/net land there. SetUp also names the current player and installs a clock that reads
// gNow; TearDown puts the folder, the player and the clock back. The time and the text table are
// shared by the whole process, which is why SetUp resets both before a test body runs.
inline int64_t gNow = 1'700'000'000;
inline int64_t FakeClock() {
  return gNow;
}

inline std::map<std::string, std::string>& Texts() {
  static std::map<std::string, std::string> texts;
  return texts;
}
// A missing key gives an empty string, not null. The pointer leads into the table, so it goes
// stale once that entry is changed or the table is cleared.
inline const char* FakeText(const char* key) {
  auto it = Texts().find(key);
  return it == Texts().end() ? "" : it->second.c_str();
}

class StoreTest : public testenv::SettingsTest {
 protected:
  void SetUp() override {
    testenv::SettingsTest::SetUp();
    ASSERT_FALSE(mDir.path().empty());
    mOld = std::filesystem::current_path();
    std::filesystem::current_path(mDir.path());
    std::filesystem::create_directories("save/alice/net");
    Windows::Online::SetCurrentPlayer("alice", "alice");
    gNow = 1'700'000'000;
    Windows::Online::SetClock(&FakeClock);
    Texts().clear();
  }
  void TearDown() override {
    std::filesystem::current_path(mOld);
    Windows::Online::SetCurrentPlayer(nullptr, nullptr);
    Windows::Online::SetClock(nullptr);
    testenv::SettingsTest::TearDown();
  }

  static std::string Root() { return "./save/alice/net/"; }
  // The folder name is the id padded with zeros to nine digits: 7 gives
  // ./save/alice/net/000000007.
  static std::string GameDir(int id) {
    char n[16];
    std::snprintf(n, sizeof(n), "%09d", id);
    return Root() + n;
  }
  static bool Exists(const std::string& path) { return std::filesystem::exists(path); }
  static std::vector<unsigned char> Bytes(const std::string& path) {
    return ScratchDir::ReadAll(path);
  }
  static void Put(const std::string& path, const std::vector<unsigned char>& bytes) {
    ScratchDir::WriteAll(path, bytes);
  }

 private:
  ScratchDir mDir;
  std::filesystem::path mOld;
  Windows::Online::ScopedOnlineHooks mTextHooks{{.textLookup = &FakeText}};
};

}  // namespace onlinetest
