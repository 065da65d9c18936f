// Scenario folders for the front end's tests: scripts written as containers
// into "./scenarios/..." of the test's working folder, and "complete.bin"
// read back record by record.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "frontend/scenarios/scenariolist.h"
#include "lib/writers.h"
#include "settings_env.h"

namespace scenariotest {

// A script of the given lines, with TYPE SCENARIO unless the lines give one.
inline void writeScript(const std::string& path, const std::string& lines) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::string text = lines.find("TYPE,") == std::string::npos ? "TYPE, SCENARIO\n" + lines : lines;
  std::string error;
  ASSERT_TRUE(Tools::WriteFileBytes(
      path, Tools::SecureEncode(Tools::Bytes(text.begin(), text.end())), &error))
      << error;
}

inline std::string titled(const std::string& title, int difficulty, int duration) {
  return "TITLE, \"" + title + "\"\nDIFFICULTY, " + std::to_string(difficulty) + "\nDURATION, " +
         std::to_string(duration) + "\n";
}

// The records of "complete.bin" (the header checked).
inline std::vector<Windows::COMPLETE_SCENARIO> completeRecords() {
  std::string bytes = testenv::readFile(Windows::kCompleteFile);
  std::vector<Windows::COMPLETE_SCENARIO> out;
  EXPECT_GE(bytes.size(), 12u);
  if (bytes.size() < 12) return out;
  EXPECT_EQ(bytes.substr(0, 8), "TSCHQVLD");
  int32_t version = 0;
  std::memcpy(&version, bytes.data() + 8, 4);
  EXPECT_EQ(version, 2);
  EXPECT_EQ((bytes.size() - 12) % 520, 0u);
  for (size_t at = 12; at + 520 <= bytes.size(); at += 520) {
    Windows::COMPLETE_SCENARIO r;
    std::memcpy(r.name, bytes.data() + at, 256);
    std::memcpy(r.campaign, bytes.data() + at + 256, 256);
    std::memcpy(&r.score, bytes.data() + at + 512, 4);
    std::memcpy(&r.last, bytes.data() + at + 516, 4);
    out.push_back(r);
  }
  return out;
}

// The working folder without scenarios and without "complete.bin".
inline void cleanScenarioFolders() {
  std::filesystem::remove_all("scenarios");
  std::filesystem::remove(Windows::kCompleteFile);
}

// A settings test in a working folder that starts without scenarios and
// without "complete.bin".
class ScenarioFolderTest : public testenv::SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    clean();
  }
  void TearDown() override {
    clean();
    SettingsTest::TearDown();
  }
  static void clean() { cleanScenarioFolders(); }
};

}  // namespace scenariotest
