// The series tests' fixture: a copy of the maps and scenarios the build
// wrote as the working folder, and the tool run as a program.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/settings_env.h"
#include "rules/game/gamedata.h"
#include "rules/scratch_dir.h"

namespace aitest {

class AiSeries : public testenv::SettingsTest {
 protected:
  void SetUp() override {
    testenv::SettingsTest::SetUp();
    mOld = std::filesystem::current_path();
    // Only what the build made: a game or a series run in the resources
    // folder leaves saves, replays and result lines there.
    for (const char* folder : {"maps", "scenarios"})
      std::filesystem::copy(std::filesystem::path(TESSARCH_RESOURCES_DIR) / folder,
                            std::filesystem::path(mDir.path()) / folder,
                            std::filesystem::copy_options::recursive);
    std::filesystem::current_path(mDir.path());
    std::filesystem::create_directories("replays");
    std::filesystem::create_directories("savegame");
  }
  void TearDown() override {
    Windows::XGameData::ai_simulation = 0;
    std::filesystem::current_path(mOld);
    testenv::SettingsTest::TearDown();
  }
  // The tool's output for the arguments; a run that fails adds a failure.
  static std::string RunTool(const std::string& args) {
    std::string command = TESSARCH_TOOL_PATH;
    command += ' ';
    command += args;
    std::string text;
    FILE* out = popen(command.c_str(), "r");
    if (!out) {
      ADD_FAILURE() << "cannot run " << command;
      return text;
    }
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, out)) text += buffer;
    EXPECT_EQ(pclose(out), 0) << text;
    return text;
  }
  ScratchDir mDir;
  std::filesystem::path mOld;
};

}  // namespace aitest
