// The sorted scenario lists and "complete.bin": order, completion by title,
// the upgrade of the old form, the score of a won game by level, better and
// worse results, training and campaigns, a failed write, and the records
// file's repeated titles, cut record and size cap.
#include <gtest/gtest.h>

#include <filesystem>
#include <list>
#include <string>
#include <vector>

#include "frontend/scenarios/scenariolist.h"
#include "platform/settings/profile.h"
#include "scenario_env.h"

namespace {

using namespace Windows;
using scenariotest::completeRecords;
using scenariotest::titled;
using scenariotest::writeScript;

// The helpers go through XScenarioList::GetSortedList, which does more than list: each call reads
// complete.bin again, sets the static nSumScore and may rewrite an old file in the new form. A
// test that changes the file therefore has to list again before it checks the sum.
class ScenarioListTest : public scenariotest::ScenarioFolderTest {
 protected:
  static std::vector<std::string> files(const char* folder) {
    std::list<SORTED_SCENARIO> list;
    XScenarioList::GetSortedList(folder, &list, false);
    std::vector<std::string> out;
    for (const SORTED_SCENARIO& s : list) out.push_back(s.file_name);
    return out;
  }
  static std::list<SORTED_SCENARIO> sorted(const char* folder) {
    std::list<SORTED_SCENARIO> list;
    XScenarioList::GetSortedList(folder, &list, false);
    return list;
  }
  // Writes the records in the order given, repeated names included, so that tests can set up
  // duplicates. Names are cut at 255 bytes.
  static void writeRecords(const std::vector<std::pair<std::string, int>>& records) {
    std::vector<COMPLETE_SCENARIO> out;
    for (const auto& [name, score] : records) {
      COMPLETE_SCENARIO r;
      std::strncpy(r.name, name.c_str(), 255);
      r.score = score;
      out.push_back(r);
    }
    // A fatal assertion needs a function returning void, and it leaves only this helper: the
    // calling test runs on.
    ASSERT_TRUE(WriteCompleteRecords(out, nullptr));
  }
};

// The scripts are written out of order on purpose. "zeta" comes before "Alpha" because its last
// number, 1, is lower than 2 and counts before the title. The script without any values sorts
// ahead of them all.
TEST_F(ScenarioListTest, OrderByDifficultyDurationAndTitleStable) {
  writeScript("scenarios/c.scn", titled("beta", 1, 2));
  writeScript("scenarios/a.scn", titled("Alpha", 1, 2));
  writeScript("scenarios/e.scn", titled("alpha", 1, 2));
  writeScript("scenarios/b.scn", titled("zeta", 1, 1));
  writeScript("scenarios/d.scn", "");  // no title: listed by its file name
  // Neither of these may appear: junk.scn has the right ending but cannot be read as a script, and
  // notes.txt has the wrong ending. An empty script in a proper container, like d.scn, is still
  // listed.
  testenv::writeFile("scenarios/junk.scn", "not a container");
  testenv::writeFile("scenarios/notes.txt", "x");
  EXPECT_EQ(files(kScenarioFolder),
            (std::vector<std::string>{"d.scn", "b.scn", "a.scn", "e.scn", "c.scn"}));
  EXPECT_EQ(XScenarioList::nSumScore, 0);  // no complete.bin
  EXPECT_TRUE(files("./scenarios/missing/").empty());
}

TEST_F(ScenarioListTest, CompletionByTitleAndTheSum) {
  writeScript("scenarios/a.scn", titled("Shared", 1, 1));
  writeScript("scenarios/b.scn", titled("Shared", 1, 2));
  writeScript("scenarios/c.scn", titled("Open", 1, 3));
  writeScript("scenarios/campaign/m.msn", "TYPE, MISSION\nTITLE, \"Camp\"\n");
  writeRecords({{"Shared", 40}, {"Camp", 70}, {"Elsewhere", 5}});
  std::list<SORTED_SCENARIO> list = sorted(kScenarioFolder);
  ASSERT_EQ(list.size(), 3u);
  auto it = list.begin();
  EXPECT_EQ(it->completed, 1);
  EXPECT_EQ(it->score, 40);
  ++it;
  EXPECT_EQ(it->completed, 1);
  EXPECT_EQ(it->score, 40);
  ++it;
  EXPECT_EQ(it->completed, 0);
  EXPECT_EQ(XScenarioList::nSumScore, 115);  // every record, campaigns too
  EXPECT_EQ(files(kCampaignFolder), (std::vector<std::string>{"m.msn"}));
}

TEST_F(ScenarioListTest, OldFormIsUpgradedWithTrainingScoresZero) {
  writeScript("scenarios/train/t1.scn", titled("Train One", 1, 1));
  // The old form is a row of 260-byte names without scores, so 520 bytes hold two names, starting
  // at 0 and 260. The 7 bytes added below are too short for a third.
  std::string old(520, '\0');
  old.replace(0, 9, "Train One");
  old.replace(260, 5, "Other");
  old += "partial";  // a cut last name is dropped
  testenv::writeFile(kCompleteFile, old);
  std::list<SORTED_SCENARIO> list = sorted(kTrainFolder);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list.front().completed, 1);
  EXPECT_EQ(list.front().score, 0);
  // Listing has written the upgraded records back to disk. Only names found in the training folder
  // being listed get 0; "Other" is not there and gets 25.
  std::vector<COMPLETE_SCENARIO> records = completeRecords();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_STREQ(records[0].name, "Train One");
  EXPECT_EQ(records[0].score, 0);
  EXPECT_STREQ(records[1].name, "Other");
  EXPECT_EQ(records[1].score, 25);
  EXPECT_EQ(records[1].last, -1);

  // Listed first through another folder, every name keeps 25.
  testenv::writeFile(kCompleteFile, old);
  // The old bytes had to be written again, since the first listing left the file in the new form
  // with nothing to upgrade. Now both names get 25, which makes the sum 50.
  sorted(kScenarioFolder);
  records = completeRecords();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].score, 25);
  EXPECT_EQ(XScenarioList::nSumScore, 50);
}

// The expected scores fit 100 × √(result / 0.5 × 100 / (turn + 1)) × level factor, with factors
// 0.6, 0.8 and 1 for levels 1 to 3. A result of 0.5 on turn 99 makes the root 1, so the cases show
// the level factor alone. A zero or negative SCORE value gives 0 instead of a division by zero or
// a negative root.
TEST_F(ScenarioListTest, ScoreByLevelAndBadScoreSettings) {
  struct Case {
    int level;
    // The default lets a case name only what differs from the usual line.
    const char* score = "SCORE, 100, 0.5, 100\n";
    int expected;
  };
  const Case cases[] = {
      {.level = 1, .expected = 60},
      {.level = 2, .expected = 80},
      {.level = 3, .expected = 100},
      {.level = 9, .expected = 100},  // outside 1..3: the nearest level
      {.level = 3, .score = "SCORE, 100, 0, 100\n", .expected = 0},
      {.level = 3, .score = "SCORE, 0, 0.5, 100\n", .expected = 0},
      {.level = 3, .score = "SCORE, 100, 0.5, -5\n", .expected = 0},
      {.level = 3, .score = "", .expected = 0},  // no SCORE line: standard 0
  };
  for (const Case& c : cases) {
    // Each case starts without the record left by the one before.
    clean();
    writeScript("scenarios/s.scn", titled("S", 1, 1) + c.score);
    enVelkorProfile::WriteInt("misc", "AILevel", unsigned(c.level));
    EXPECT_EQ(XScenarioList::MarkAsCompleted("./scenarios/s.scn", 0.5f, 99, nullptr, false),
              c.expected)
        << c.level << " " << c.score;
  }
  // Turn -7 counts as one turn played, so the root is √(100 / 1) = 10 and the score 1000. The
  // negative result below gives 0.
  EXPECT_EQ(ComputeScore(100, 0.5f, 100, 3, -7, 0.5f), 1000);  // turns before the first: one
  EXPECT_EQ(ComputeScore(100, 0.5f, 100, 3, 99, -1.0f), 0);
}

// MarkAsCompleted returns the score of the game just won, while the file keeps the best: at level
// 1 it returns 60 and the record stays 80. T is recorded first so that S sits at index 1, which
// shows that the 100 replaces S in place and leaves its neighbour alone.
TEST_F(ScenarioListTest, BetterResultsReplaceWorseOnesStay) {
  writeScript("scenarios/s.scn", titled("S", 1, 1) + "SCORE, 100, 0.5, 100\n");
  writeScript("scenarios/t.scn", titled("T", 1, 1) + "SCORE, 100, 0.5, 100\n");
  enVelkorProfile::WriteInt("misc", "AILevel", 2);
  EXPECT_EQ(XScenarioList::MarkAsCompleted("./scenarios/t.scn", 0.5f, 99, nullptr, false), 80);
  EXPECT_EQ(XScenarioList::MarkAsCompleted("./scenarios/s.scn", 0.5f, 99, nullptr, false), 80);
  enVelkorProfile::WriteInt("misc", "AILevel", 1);
  EXPECT_EQ(XScenarioList::MarkAsCompleted("./scenarios/s.scn", 0.5f, 99, nullptr, false), 60);
  std::vector<COMPLETE_SCENARIO> records = completeRecords();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1].score, 80);  // not replaced by the worse 60
  enVelkorProfile::WriteInt("misc", "AILevel", 3);
  EXPECT_EQ(XScenarioList::MarkAsCompleted("./scenarios/s.scn", 0.5f, 99, nullptr, false), 100);
  records = completeRecords();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_STREQ(records[0].name, "T");
  EXPECT_EQ(records[0].score, 80);
  EXPECT_EQ(records[1].score, 100);
}

// The last argument marks training: the call still returns the 100 earned, but 0 is stored.
// Winning again must find the existing record and not add a second one.
TEST_F(ScenarioListTest, TrainingIsRecordedWithoutScore) {
  writeScript("scenarios/train/t.scn", titled("T", 1, 1) + "SCORE, 100, 0.5, 100\n");
  enVelkorProfile::WriteInt("misc", "AILevel", 3);
  EXPECT_EQ(XScenarioList::MarkAsCompleted("./scenarios/train/t.scn", 0.5f, 99, nullptr, true),
            100);
  std::vector<COMPLETE_SCENARIO> records = completeRecords();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].score, 0);
  XScenarioList::MarkAsCompleted("./scenarios/train/t.scn", 0.5f, 99, nullptr, true);
  EXPECT_EQ(completeRecords().size(), 1u);
}

// The fourth argument ties a scenario's record to the campaign titled "Camp". Completing m.msn,
// which has no SCORE line, returns the sum of the records tied to its title: 100 + 100 = 200.
// After c1 drops to 60 the sum is 160, yet the campaign's own record keeps its best.
TEST_F(ScenarioListTest, CampaignScenariosAndTheCampaignSum) {
  const std::string score = "SCORE, 100, 0.5, 100\n";
  writeScript("scenarios/campaign/c1.scn", titled("C1", 1, 1) + score);
  writeScript("scenarios/campaign/c2.scn", titled("C2", 1, 1) + score);
  writeScript("scenarios/campaign/m.msn", "TYPE, MISSION\nTITLE, \"Camp\"\n");
  enVelkorProfile::WriteInt("misc", "AILevel", 3);
  XScenarioList::MarkAsCompleted("./scenarios/campaign/c1.scn", 0.5f, 99, "Camp", false);
  XScenarioList::MarkAsCompleted("./scenarios/campaign/c2.scn", 0.5f, 99, "Camp", false);
  EXPECT_EQ(XScenarioList::MarkAsCompleted("./scenarios/campaign/m.msn", 0.5f, 99, nullptr, false),
            200);
  // A campaign scenario stores its new score even when it is lower.
  enVelkorProfile::WriteInt("misc", "AILevel", 1);
  EXPECT_EQ(XScenarioList::MarkAsCompleted("./scenarios/campaign/c1.scn", 0.5f, 99, "Camp", false),
            60);
  std::vector<COMPLETE_SCENARIO> records = completeRecords();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].score, 60);
  EXPECT_STREQ(records[0].campaign, "Camp");
  EXPECT_STREQ(records[2].name, "Camp");
  EXPECT_EQ(records[2].score, 200);
  // Finishing again with a lower sum keeps 200; a higher one raises it.
  EXPECT_EQ(XScenarioList::MarkAsCompleted("./scenarios/campaign/m.msn", 0.5f, 99, nullptr, false),
            160);
  EXPECT_EQ(completeRecords()[2].score, 200);
  enVelkorProfile::WriteInt("misc", "AILevel", 3);
  XScenarioList::MarkAsCompleted("./scenarios/campaign/c1.scn", 0.5f, 99, "Camp", false);
  // A result of 1.0 is twice the 0.5 in the SCORE line, which multiplies the score by √2.
  XScenarioList::MarkAsCompleted("./scenarios/campaign/c2.scn", 1.0f, 99, "Camp", false);
  EXPECT_EQ(XScenarioList::MarkAsCompleted("./scenarios/campaign/m.msn", 0.5f, 99, nullptr, false),
            241);  // 100 + 141 (100 × √2)
  EXPECT_EQ(completeRecords()[2].score, 241);
}

// The first record of a title counts; a cut last record is dropped; a file
// over the cap is refused and gives no records.
TEST_F(ScenarioListTest, RecordsFirstOfATitleCutAndOversized) {
  writeScript("scenarios/a.scn", titled("Shared", 1, 1));
  // The list shows the first "Shared", 40, but the sum counts the repeated one too: 40 + 5 + 90 =
  // 135.
  writeRecords({{"Shared", 40}, {"Other", 5}, {"Shared", 90}});
  testenv::writeFile(kCompleteFile, testenv::readFile(kCompleteFile) + "cut");
  std::list<SORTED_SCENARIO> list = sorted(kScenarioFolder);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list.front().score, 40);
  EXPECT_EQ(XScenarioList::nSumScore, 135);
  std::vector<COMPLETE_SCENARIO> records;
  std::string error;
  EXPECT_TRUE(ReadCompleteRecords(&records, nullptr, &error)) << error;
  EXPECT_EQ(records.size(), 3u);

  // One byte over the cap. The vector still holds the three records read above, so the last check
  // shows that a refused read empties it.
  testenv::writeFile(kCompleteFile, std::string(size_t(kCompleteMaxBytes) + 1, 'x'));
  EXPECT_FALSE(ReadCompleteRecords(&records, nullptr, &error));
  EXPECT_EQ(error, "complete.bin is larger than 16 MiB");
  EXPECT_TRUE(records.empty());
}

TEST_F(ScenarioListTest, UnreadableScriptAndFailedWrite) {
  // A script that cannot be opened records an empty title.
  EXPECT_EQ(XScenarioList::MarkAsCompleted("./scenarios/none.scn", 0.5f, 9, nullptr, false), 0);
  std::vector<COMPLETE_SCENARIO> records = completeRecords();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_STREQ(records[0].name, "");

  // A complete.bin that cannot be replaced: 0, and it stays as it was.
  std::filesystem::remove(kCompleteFile);
  // A directory under the file's name makes the replacement fail. The file recorded above has to
  // go first, or the directory could not be created.
  std::filesystem::create_directory(kCompleteFile);
  writeScript("scenarios/s.scn", titled("S", 1, 1) + "SCORE, 100, 0.5, 100\n");
  // This win would be worth points, so the 0 comes from the failed write.
  EXPECT_EQ(XScenarioList::MarkAsCompleted("./scenarios/s.scn", 0.5f, 99, nullptr, false), 0);
  EXPECT_TRUE(std::filesystem::is_directory(kCompleteFile));
  std::filesystem::remove(kCompleteFile);
}

}  // namespace
