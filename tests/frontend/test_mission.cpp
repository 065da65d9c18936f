// Campaign missions: the script's steps, the state file's life from all zeros
// to all ones and back, a mark set without touching the rest, refused
// counts, the steps that pass their country list on, and the rules' mission
// store answered by the front end.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "frontend/frontend.h"
#include "frontend/mission.h"
#include "rules/data/hooks.h"
#include "rules/data/securefile.h"
#include "rules/data/stream.h"
#include "rules/game/scenario.h"
#include "scratch_dir.h"

namespace {

using namespace Windows;

using Bytes = std::vector<unsigned char>;

// Spells each value as four bytes, lowest byte first, whatever the host's byte order: words({3,
// 1}) gives 03 00 00 00 01 00 00 00. Tests compare it with whole files, so a stray extra byte
// fails them too.
Bytes words(std::initializer_list<uint32_t> values) {
  Bytes out;
  for (uint32_t v : values)
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
  return out;
}

// Helpers agree on file names: mission() writes "m.msn" and state() names "m.st", the name the
// loaded mission derives for its state file. Static calls on state() therefore touch the same file
// that mMission reads.
class Mission : public ::testing::Test {
 protected:
  // Writes a script into the container form the game reads.
  std::string script(const std::string& fileName, const std::string& text) {
    XMemoryStream plain;
    plain.Write(text.data(), static_cast<int>(text.size()));
    // Writing leaves the position at the end, so the stream is rewound to hand Encode the text
    // from its first byte.
    plain.Seek(0, XSEEK_BEGIN);
    const std::string file = dir.file(fileName);
    EXPECT_EQ(XSecureFile::Encode(&plain, file.c_str()), 1);
    return file;
  }
  // A mission of n steps "s1.scn" … ; the first step saves its country list.
  std::string mission(int n) {
    std::string text = "TYPE, MISSION\nTITLE, \"M\"\nSTAGES, " + std::to_string(n) + "\n";
    // Scripts number their steps from 1, while GetNameForScenarioNumber and GetCurrentScenario
    // count from 0: "s3.scn" is STEP 3 but index 2.
    for (int i = 1; i <= n; ++i)
      text += "STEP, " + std::to_string(i) + ", \"s" + std::to_string(i) + ".scn\"\n";
    return script("m.msn", text);
  }
  std::string state() const { return dir.file("m.st"); }
  // Loads the script but leaves the state file alone, so a test can put its own file in place
  // before it calls LoadMissionState.
  XMission& loaded(int n) {
    mMission.SetPath((dir.path() + "/").c_str());
    EXPECT_EQ(mMission.Load(mission(n).c_str()), 1);
    return mMission;
  }

  ScratchDir dir;
  XMission mMission;
};

// Everything from the first ".msn" on is replaced, so a doubled ending collapses to one ".st". A
// name without ".msn" yields an empty string.
TEST_F(Mission, StateNameReplacesTheFirstMsn) {
  EXPECT_EQ(MissionStateName("./scenarios/campaign/coast.msn"), "./scenarios/campaign/coast.st");
  EXPECT_EQ(MissionStateName("a.msn.msn"), "a.st");
  EXPECT_EQ(MissionStateName("coast.scn"), "");
}

// The state file is a 32-bit step count followed by one 32-bit mark per step, here 3 and three
// zeros. An index equal to the count is already past the end and gives null.
TEST_F(Mission, FirstLoadCreatesZeroMarksAndStartsAtStepZero) {
  XMission& m = loaded(3);
  EXPECT_EQ(m.nSteps, 3);
  ASSERT_NE(m.LoadMissionState(), 0);
  EXPECT_EQ(m.GetCurrentScenario(), 0);
  EXPECT_EQ(ScratchDir::ReadAll(state()), words({3, 0, 0, 0}));
  EXPECT_STREQ(m.GetNameForScenarioNumber(2), "s3.scn");
  EXPECT_EQ(m.GetNameForScenarioNumber(3), nullptr);
}

// SaveMissionState takes step numbers from 1. Marking step 1 of 2 makes the marks 1, 0 and the
// current index 1; marking step 2 completes them, so the load reports 2, equal to the count, and
// zeroes the file.
TEST_F(Mission, WonStepsAdvanceAndAFinishedMissionResetsItsFile) {
  XMission& m = loaded(2);
  ASSERT_NE(m.LoadMissionState(), 0);
  ASSERT_NE(XMission::SaveMissionState(state().c_str(), 1), 0);
  // A new object is used for each load, so the index can come from the file alone.
  XMission second;
  ASSERT_EQ(second.Load(dir.file("m.msn").c_str()), 1);
  ASSERT_NE(second.LoadMissionState(), 0);
  EXPECT_EQ(second.GetCurrentScenario(), 1);

  ASSERT_NE(XMission::SaveMissionState(state().c_str(), 2), 0);
  XMission finished;
  ASSERT_EQ(finished.Load(dir.file("m.msn").c_str()), 1);
  EXPECT_NE(finished.LoadMissionState(), 0);
  EXPECT_EQ(finished.GetCurrentScenario(), 2);  // the users start over at 0
  EXPECT_EQ(ScratchDir::ReadAll(state()), words({2, 0, 0}));
}

// Unlike a missing file, which is created with success, an empty one makes the first load fail.
// That failed load still writes fresh marks, so the second succeeds.
TEST_F(Mission, AnEmptyStateFileFailsOnceAndIsMadeAfresh) {
  XMission& m = loaded(2);
  ScratchDir::WriteAll(state(), {});
  EXPECT_EQ(m.LoadMissionState(), 0);
  EXPECT_EQ(ScratchDir::ReadAll(state()), words({2, 0, 0}));
  EXPECT_NE(m.LoadMissionState(), 0);
}

TEST_F(Mission, ACountThatDiffersIsRefusedAndKept) {
  XMission& m = loaded(2);
  // With two steps loaded, the counts 3, 0 and 100000 are all refused; the last also claims far
  // more marks than the file holds. Refusal must leave the bytes as they were.
  for (const Bytes& bad : {words({3, 1, 0, 0}), words({0}), words({100000, 1})}) {
    ScratchDir::WriteAll(state(), bad);
    EXPECT_EQ(m.LoadMissionState(), 0);
    EXPECT_EQ(ScratchDir::ReadAll(state()), bad);
  }
}

TEST_F(Mission, MarkingAStepChangesOnlyItsMark) {
  Bytes file = words({5, 0, 1, 0, 0, 0});
  // Six bytes follow the five marks, not a whole number of words, so a rewrite that rounds or
  // truncates the file would show.
  const Bytes tail = {7, 0, 0, 0, 0xAB, 0xCD};
  file.insert(file.end(), tail.begin(), tail.end());
  struct Case {
    int step;
    Bytes marks;
  };
  // Step 3 sets the third mark. Steps 0 and 6 lie outside 1 to 5 and change nothing, yet the call
  // still reports success; a missing file is what makes it return 0.
  for (const Case& c : {Case{3, words({5, 0, 1, 1, 0, 0})}, Case{0, words({5, 0, 1, 0, 0, 0})},
                        Case{6, words({5, 0, 1, 0, 0, 0})}}) {
    ScratchDir::WriteAll(state(), file);
    ASSERT_NE(XMission::SaveMissionState(state().c_str(), c.step), 0) << c.step;
    Bytes want = c.marks;
    want.insert(want.end(), tail.begin(), tail.end());
    EXPECT_EQ(ScratchDir::ReadAll(state()), want) << c.step;
  }
  EXPECT_EQ(XMission::SaveMissionState(dir.file("none.st").c_str(), 1), 0);
}

// The results differ by cause: -1 for a readable script without a STAGES line, 0 for a file that
// is not there.
TEST_F(Mission, StepCountOfAScript) {
  EXPECT_EQ(XMission::GetNumberOfSteps(mission(4).c_str()), 4);
  EXPECT_EQ(XMission::GetNumberOfSteps(script("x.msn", "TYPE, MISSION\n").c_str()), -1);
  EXPECT_EQ(XMission::GetNumberOfSteps(dir.file("none.msn").c_str()), 0);
  XMission m;
  EXPECT_EQ(m.Load(dir.file("none.msn").c_str()), 0);
  EXPECT_EQ(m.LoadMissionState(), 0);  // no name: nothing loaded
}

// Step 2 saves its STATUS and is left out, so the list holds the script numbers 1 and 3. The step
// scripts appear after Load, which shows that MakeClList is the call that reads them.
TEST_F(Mission, StepsThatPassTheirCountryListOn) {
  XMission& m = loaded(3);
  script("s1.scn", "TYPE, SCENARIO\nSAVE, 1, COUNTRY LIST, \"m.st\"\n");
  script("s2.scn", "TYPE, SCENARIO\nSAVE, 2, STATUS, \"m.st\"\n");
  script("s3.scn", "TYPE, SCENARIO\nSAVE, 3, COUNTRY LIST, \"m.st\"\n");
  m.MakeClList();
  EXPECT_EQ(m.cl_list, (std::list<int>{1, 3}));
}

// A record is a step number followed by a stored country list. Asking for step 2 has to read past
// record 1; asking for step 3 runs out of records and gives 0. Each search starts from a rewound
// stream.
TEST_F(Mission, CountryListRecordsAreReadUpToTheStep) {
  XCountryList one;
  XMemoryStream records;
  for (uint32_t step : {1u, 2u}) {
    WriteLE<uint32_t>(&records, step);
    one.Store(&records);
  }
  records.Seek(0, XSEEK_BEGIN);
  EXPECT_EQ(mMission.GetCountryList(&records, 2), 1);
  records.Seek(0, XSEEK_BEGIN);
  EXPECT_EQ(mMission.GetCountryList(&records, 3), 0);
}

TEST_F(Mission, TheRulesMissionStoreIsTheStateFile) {
  // Loading the state creates the file first, since marking a step in a missing file fails, as the
  // "none.st" call below shows.
  loaded(2).LoadMissionState();
  RulesHooks rules;
  provideFrontEndHooks(rules);
  ASSERT_TRUE(rules.saveMissionState && rules.missionSteps);
  EXPECT_TRUE(rules.saveMissionState(state().c_str(), 2));
  EXPECT_EQ(ScratchDir::ReadAll(state()), words({2, 0, 1}));
  EXPECT_FALSE(rules.saveMissionState(dir.file("none.st").c_str(), 1));
  EXPECT_EQ(rules.missionSteps(dir.file("m.msn").c_str()), 2);
}

// The step a campaign (re)starts with: the first step of a new mission, the
// next after a won step, the first again once the mission is finished.
TEST_F(Mission, CampaignStepGoesOnAfterAWonStepAndStartsOverWhenFinished) {
  // CampaignStep takes a bare mission name and looks under "./scenarios/campaign/", so the working
  // folder must be the scratch folder.
  InFolder in(dir.path());
  std::filesystem::create_directories("scenarios/campaign");
  script("scenarios/campaign/m.msn",
         "TYPE, MISSION\nTITLE, \"M\"\nSTAGES, 2\nSTEP, 1, \"s1.scn\"\nSTEP, 2, \"s2.scn\"\n");
  const std::string stateFile = "./scenarios/campaign/m.st";
  XFrontEnd fe;
  std::string script;
  ASSERT_EQ(fe.CampaignStep("m.msn", script, nullptr), 1);
  EXPECT_EQ(script, "./scenarios/campaign/s1.scn");
  ASSERT_NE(XMission::SaveMissionState(stateFile.c_str(), 1), 0);
  ASSERT_EQ(fe.CampaignStep("m.msn", script, nullptr), 1);
  EXPECT_EQ(script, "./scenarios/campaign/s2.scn");
  // Both marks are now set, so the index would be 2, past the last step; CampaignStep turns that
  // into step 0, and the file is back to zeros.
  ASSERT_NE(XMission::SaveMissionState(stateFile.c_str(), 2), 0);
  ASSERT_EQ(fe.CampaignStep("m.msn", script, nullptr), 1);
  EXPECT_EQ(script, "./scenarios/campaign/s1.scn");
  EXPECT_EQ(ScratchDir::ReadAll(stateFile), words({2, 0, 0}));
  EXPECT_EQ(fe.CampaignStep("../m.msn", script, nullptr), 0);
}

}  // namespace
