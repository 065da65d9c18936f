// Test helpers for code that logs or reads settings: a temporary
// XDG_CONFIG_HOME per test, a resources folder per process (made the current
// directory, as on the game thread), a fresh settings store, and a log sink
// that records every line.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/files.h"
#include "platform/base/logging.h"
#include "platform/settings/prefs.h"

namespace testenv {

inline std::mutex& linesMutex() {
  static std::mutex m;
  return m;
}

inline std::vector<std::string>& capturedLines() {
  static std::vector<std::string> lines;
  return lines;
}

inline void captureSink(const char* line) {
  std::lock_guard<std::mutex> lock(linesMutex());
  capturedLines().push_back(line);
}

// Lines logged since the last call.
inline std::vector<std::string> takeLines() {
  std::lock_guard<std::mutex> lock(linesMutex());
  std::vector<std::string> out;
  out.swap(capturedLines());
  return out;
}

inline void writeFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << text;
}

inline std::string readFile(const std::filesystem::path& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Wraps dictionary entries ("<key>..</key><string>..</string>...") in a
// complete settings document.
inline std::string plist(const std::string& entries) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n" + entries +
         "</dict>\n</plist>\n";
}

// The resources folder of this test process; set once, since the platform
// keeps its resources path for the whole run.
inline const std::filesystem::path& resourcesFolder() {
  struct Folder {
    Folder() {
      char tmpl[] = "/tmp/tessarch-resources-XXXXXX";
      if (mkdtemp(tmpl)) path = tmpl;
      Quarn::setResourcesPath(path.c_str());
    }
    ~Folder() {
      std::error_code ec;
      if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path path;
  };
  static Folder folder;
  return folder.path;
}

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/tessarch-settings-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    mRoot = tmpl;
    std::filesystem::create_directories(mRoot / "config");
    const char* old = std::getenv("XDG_CONFIG_HOME");
    mHadXdg = old != nullptr;
    if (old) mOldXdg = old;
    setenv("XDG_CONFIG_HOME", (mRoot / "config").c_str(), 1);
    mOldCwd = std::filesystem::current_path();
    ASSERT_FALSE(resourcesFolder().empty());
    // Another test of the process may have named other resources.
    Quarn::setResourcesPath(resourcesFolder().c_str());
    std::filesystem::current_path(resourcesFolder());
    std::filesystem::remove(defaultsFile());
    Quarn::Prefs::resetForTesting();
    Quarn::useSettingsForLogLevels();
    Quarn::setLogSink(&captureSink);
    takeLines();
  }

  void TearDown() override {
    Quarn::setLogSink(nullptr);
    Quarn::Prefs::resetForTesting();
    std::filesystem::remove(defaultsFile());
    std::filesystem::current_path(mOldCwd);
    if (mHadXdg) {
      setenv("XDG_CONFIG_HOME", mOldXdg.c_str(), 1);
    } else {
      unsetenv("XDG_CONFIG_HOME");
    }
    std::error_code ec;
    std::filesystem::remove_all(mRoot, ec);
    takeLines();
  }

  // Simulates a new run of the program: the store is read from disk again.
  void restart() { Quarn::Prefs::resetForTesting(); }

  std::filesystem::path storeFile() const {
    return mRoot / "config" / "tessarch" / "preferences.plist";
  }
  std::filesystem::path defaultsFile() const { return resourcesFolder() / "defaults.plist"; }

  std::filesystem::path mRoot;

 private:
  bool mHadXdg = false;
  std::string mOldXdg;
  std::filesystem::path mOldCwd;
};

}  // namespace testenv
