// The race badge, the country drop-down and the scenario selection panel on
// the toolkit's windows (recorded drawing): badges and stepping, the country
// table's entries, the kinds with their settings, ranks, the race from the
// script's sides, the description box and the level change.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "frontend/controls/racelogo.h"
#include "frontend/frontend.h"
#include "frontend/mission.h"
#include "frontend/scenarios/scenarioctrl.h"
#include "helptext_env.h"
#include "lib/mapgen.h"
#include "lib/mapwriter.h"
#include "platform/settings/profile.h"
#include "rules/script/scriptparser.h"
#include "scenario_env.h"
#include "ui/controls/button.h"
#include "ui_env.h"

namespace {

using namespace Windows;
using scenariotest::titled;
using scenariotest::writeScript;

// Shared ground for the tests below. The controls read static tables, profile settings and files
// in relative folders, so a test writes its scripts and settings first and makes the control
// afterwards; the constructor already lists the folder and picks a scenario. A setting written
// later is not seen until a new control is made.
class ControlTest : public uitest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // Cleared before the test as well as after it, because a script left in these folders would be
    // listed too and could become the first entry, which several tests expect to be selected.
    scenariotest::cleanScenarioFolders();
    auto& t = XLocalButton::button_hash_table;
    t.Clear();
    t.Parse("scroll_up 0 0 16 16 up0.tga up1.tga up2.tga");
    t.Parse("scroll_down 0 0 16 16 dn0.tga dn1.tga dn2.tga");
    t.Parse("slider 0 0 14 20 sl0.tga sl1.tga sl2.tga");
    t.Parse("mb_std_item 0 0 170 24 i0.tga i1.tga i2.tga");
    t.Parse("mb_dropdown 0 0 16 16 d0.tga d1.tga d2.tga");
    t.Parse("mb_change 0 0 60 20 c0.tga c1.tga c2.tga");
    for (const char* line :
         {"o_train Training",    "o_scn Scenarios",
          "o_dm Deathmatch",     "o_camp Campaign",
          "diff_01 Easy",        "diff_02 Medium",
          "diff_03 Hard",        "diff_04 Extreme",
          "dur_01 Short",        "dur_02 Medium",
          "dur_03 Long",         "dur_04 Epic",
          "rank Rank",           "score Score",
          "Conscript Conscript", "Private Private",
          "Captain Captain",     "Major Major",
          "Marshal Marshal",     "\"dd_00\" \"[chapter xxx]%s / %s: %s[/chapter]\""})
      XWin::text_hash_table.Parse(line);
    // The three badges get different sizes so that a wrong image shows up in the control's width
    // and height as well as in the recorded draw.
    mGraphics.sizes["805A.tga"] = {80, 90};
    mGraphics.sizes["805B.tga"] = {70, 95};
    mGraphics.sizes["RANDOM_badge.tga"] = {64, 64};
  }
  void TearDown() override {
    // These tables are static and outlive the test, so entries left here would reach whatever test
    // runs next.
    XLocalButton::button_hash_table.Clear();
    XWin::text_hash_table.Clear();
    scenariotest::cleanScenarioFolders();
    std::filesystem::remove_all("local");
    UiTest::TearDown();
  }
  // Makes the panel as a child of the main window. The test ends it with Remove, and writes "menu"
  // and "scenario" before calling, since the starting kind and selection come from them.
  XScenarioCtrl* newCtrl(bool hotSeat) {
    auto* ctrl = new XScenarioCtrl(hotSeat);
    mMain->Add(ctrl, false);
    return ctrl;
  }
  // Reads back the texts of a drop-down in list order. The cast is unchecked, so it may be used
  // only on lists whose items are all XLocalTextCtrlItem.
  static std::vector<std::string> entries(XSelectCtrl& select) {
    std::vector<std::string> out;
    for (const auto& item : select.mList->mItems)
      out.push_back(static_cast<XLocalTextCtrlItem*>(item.get())->GetText());
    return out;
  }
  // Over the built demo's maps and scenario folders: every scenario of every
  // kind selected in a new control of its kind, in list order, then visited
  // (under a trace of its file name). Returns how many were visited.
  int forEachDemoScenario(
      const std::function<void(XScenarioCtrl&, const std::string& file)>& visit) {
    // Neither copy overwrites: a file of the same name already in the target makes the copy throw.
    // The maps copy takes just the files directly in the folder, while scenarios needs the
    // recursive option for its subfolders, one per kind besides the plain scenarios.
    const std::filesystem::path resources = TESSARCH_RESOURCES_DIR;
    std::filesystem::copy(resources / "maps", "maps");
    std::filesystem::copy(resources / "scenarios", "scenarios",
                          std::filesystem::copy_options::recursive);
    int seen = 0;
    for (int kind : {GT_TRAINING, GT_SCENARIO, GT_DEATHMATCH, GT_CAMPAIGN}) {
      enVelkorProfile::WriteInt("misc", "menu", unsigned(kind));
      XScenarioCtrl* ctrl = newCtrl(false);
      // The loop walks the control's own items while selecting among them, so a selection must not
      // rebuild mItems; that would invalidate the iterator.
      for (const auto& item : ctrl->mList->mItems) {
        auto* entry = dynamic_cast<XScenarioItem*>(item.get());
        EXPECT_NE(entry, nullptr);
        // A wrong item type is recorded as a failure and skipped, so it is not counted in the
        // result either.
        if (!entry) continue;
        const std::string file = entry->file_name;
        SCOPED_TRACE(file);
        ctrl->mList->SelectScenarioByName(file.c_str());
        visit(*ctrl, file);
        ++seen;
      }
      ctrl->Remove();
    }
    // The folder goes away here so that a later test can copy or generate its own maps into an
    // empty one.
    std::filesystem::remove_all("maps");
    return seen;
  }
  // Writes the table in the encoded form in which the drop-down reads it. A failing ASSERT leaves
  // only this helper, not the calling test, which then goes on without a table.
  static void writeCountries(const std::string& text) {
    std::filesystem::create_directories("local");
    ASSERT_TRUE(Tools::WriteFileBytes("local/countries.txt",
                                      Tools::SecureEncode(Tools::Bytes(text.begin(), text.end())),
                                      nullptr));
  }
};

TEST_F(ControlTest, RaceBadgeImagesSizesAndSteps) {
  auto* logo = new XRaceLogoCtrl;
  mMain->Add(logo, false);
  struct Case {
    RACE race;
    const char* image;
    int w, h;
  };
  for (const Case& c : {Case{ALIENS, "805B.tga", 70, 95}, Case{HUMANS, "805A.tga", 80, 90},
                        Case{RACE_RANDOM, "RANDOM_badge.tga", 64, 64}}) {
    logo->SetRace(c.race);
    EXPECT_EQ(logo->width(), c.w) << c.image;
    EXPECT_EQ(logo->height(), c.h) << c.image;
    // Cleared after SetRace so that the single entry expected below comes from onDraw alone.
    uitest::drawLog().clear();
    logo->onDraw();
    ASSERT_EQ(uitest::drawLog().size(), 1u);
    // rfind with position 0 tests the beginning only; what the record says after the image name is
    // left open.
    EXPECT_EQ(uitest::drawLog()[0].rfind(std::string("sprite ") + c.image, 0), 0u);
  }
  // Without the random race: 0, 1, 0; with it: 0, 1, random, 0.
  logo->SetRace(HUMANS);
  std::vector<int> seen;
  // The race is recorded before the step, so three rounds show the start and two steps. The third
  // step still runs and leaves the race at 1, which is why HUMANS is set again before the next
  // sequence.
  for (int i = 0; i < 3; ++i, logo->StepRace()) seen.push_back(logo->race);
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 0}));
  logo->random_allowed = 1;
  logo->SetRace(HUMANS);
  seen.clear();
  for (int i = 0; i < 4; ++i, logo->StepRace()) seen.push_back(logo->race);
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 0}));
}

TEST_F(ControlTest, CountryTableEntries) {
  struct Case {
    const char* what;
    const char* table;  // null: no file
    bool withAll;
    std::vector<std::string> expected;
  };
  // The rows also fix that a last line without a line break counts, that CR LF ends a line, that
  // of two empty names the leading one stays and the trailing one is dropped, and that without a
  // table "World Wide" replaces even "All".
  const Case cases[] = {
      {"with All", "1 Alpha\n2 Beta\n", true, {"All", "Alpha", "Beta"}},
      {"without All", "1 Alpha\r\n2 Beta", false, {"Alpha", "Beta"}},
      {"empty names", "1 \"\"\n2 Beta\n3 \"\"\n", false, {"", "Beta"}},
      {"quoted", "1 \"St. Delphine\"\n", false, {"St. Delphine"}},
      {"no table", nullptr, true, {"World Wide"}},
  };
  for (const Case& c : cases) {
    // Removes the table of the previous row, so that the row with a null table really finds no
    // file.
    std::filesystem::remove_all("local");
    if (c.table) writeCountries(c.table);
    auto* select = new XCountrySelectCtrl(c.withAll);
    mMain->Add(select, false);
    EXPECT_EQ(entries(*select), c.expected) << c.what;
    select->Remove();
  }
  // Content past 32 KB is cut: the last pair never arrives.
  std::string big;
  while (big.size() < 40000) big += "1 Filler\n";
  writeCountries(big + "2 Last\n");
  auto* select = new XCountrySelectCtrl(false);
  mMain->Add(select, false);
  std::vector<std::string> got = entries(*select);
  // A line "1 Filler" with its line break takes 9 bytes. The first 32767 bytes hold 3640 whole
  // lines (32760 bytes) and 7 bytes more, "1 Fille", which still give an entry: 3641 in all.
  // Repeated numbers and names are not merged.
  EXPECT_EQ(got.size(), 32767u / 9u + 1u);  // the cut last pair still names a prefix
  EXPECT_NE(got.back(), "Last");
}

TEST_F(ControlTest, KindsLevelAndRankLineFollowTheSettings) {
  writeScript("scenarios/train/t.scn", titled("T", 1, 1));
  writeScript("scenarios/a.scn", titled("A", 1, 1));
  writeScript("scenarios/net/n.scn", titled("N", 1, 1));
  struct Case {
    int menu;
    bool labels, level;
    const char* first;
  };
  // Menu values are 1 training, 2 scenarios, 4 deathmatch and 8 campaign. Training shows neither
  // rank nor level, deathmatch the level alone, the other two both. No campaign script was
  // written, so the last row has nothing to select.
  for (const Case& c : {Case{1, false, false, "t.scn"}, Case{2, true, true, "a.scn"},
                        Case{4, false, true, "n.scn"}, Case{8, true, true, ""}}) {
    enVelkorProfile::WriteInt("misc", "menu", unsigned(c.menu));
    // Set to 1 so that the 0 read below must have been written by the control; the default of 7
    // would reveal a missing value.
    enVelkorProfile::WriteInt("misc", "menu2", 1);
    enVelkorProfile::WriteString("misc", "scenario", "");
    XScenarioCtrl* ctrl = newCtrl(false);
    EXPECT_EQ(ctrl->kind, c.menu);
    EXPECT_EQ(enVelkorProfile::GetInt("misc", "menu2", 7), 0);
    // A part that does not belong to the kind still exists but has no parent, so being shown is
    // tested by the parent and not by the pointer.
    EXPECT_EQ(ctrl->mRankCaption->mParent.get() == ctrl, c.labels) << c.menu;
    EXPECT_EQ(ctrl->mLevel->mParent.get() == ctrl, c.level) << c.menu;
    EXPECT_STREQ(ctrl->selected_file, c.first) << c.menu;
    ctrl->Remove();
  }
  // Choosing another kind writes it, refreshes the list and shows its line.
  enVelkorProfile::WriteInt("misc", "menu", 1);
  XScenarioCtrl* ctrl = newCtrl(false);
  // Set to the other race first, as otherwise the reset to HUMANS could not be told from a race
  // left alone.
  ctrl->mRaceLogo->SetRace(ALIENS);
  ctrl->mKind->SelectByIndex(2);  // deathmatch
  ctrl->Run();
  EXPECT_EQ(ctrl->kind, GT_DEATHMATCH);
  EXPECT_EQ(enVelkorProfile::GetInt("misc", "menu", 0), 4);
  EXPECT_STREQ(ctrl->selected_file, "n.scn");
  EXPECT_EQ(ctrl->mRaceLogo->race, HUMANS);  // deathmatch resets the race
  EXPECT_TRUE(ctrl->mLevel->mParent);
  EXPECT_FALSE(ctrl->mRankCaption->mParent);
  ctrl->Remove();

  // The hot-seat form: deathmatch only, no race, level or rank.
  enVelkorProfile::WriteInt("misc", "menu", 2);
  // The hot-seat form overrides the stored kind 2. Its race badge and level are null here, not
  // just detached as in the other form, so code serving both forms has to test the pointers before
  // using them.
  ctrl = newCtrl(true);
  EXPECT_EQ(ctrl->kind, GT_DEATHMATCH);
  EXPECT_EQ(ctrl->mRaceLogo, nullptr);
  EXPECT_FALSE(ctrl->mLevel);
  EXPECT_EQ(ctrl->mKind->mStates.size(), 1u);
  ctrl->Remove();
}

TEST_F(ControlTest, Ranks) {
  struct Case {
    int total;
    const char* key;
  };
  // The totals sit on both sides of the limits: 29 and 30, 1499 and 1500, 2999 and 3000. A limit
  // belongs to the higher rank, and a negative total falls into the lowest.
  for (const Case& c :
       {Case{-5, "Conscript"}, Case{29, "Conscript"}, Case{30, "Private"}, Case{1499, "Captain"},
        Case{1500, "Major"}, Case{2999, "General"}, Case{3000, "Marshal"}})
    EXPECT_STREQ(XScenarioCtrl::GetRankKey(c.total), c.key) << c.total;
}

TEST_F(ControlTest, RaceButtonFromTheScriptsSides) {
  // A format whose two places take who plays each side; the first side is ALIENS and the second
  // HUMANS in every script.
  const std::string sides =
      "PLAYER, 1, %s, ALIENS, DISCLOSE\nPLAYER, 2, %s, HUMANS, WAIT FOR TURN\n";
  auto script = [&](const char* one, const char* two) {
    char text[256];
    std::snprintf(text, sizeof text, sides.c_str(), one, two);
    return std::string(text);
  };
  writeScript("scenarios/a.scn", titled("A", 1, 1) + script("PLAYER", "PLAYER"));
  writeScript("scenarios/b.scn", titled("B", 1, 2) + script("AI", "PLAYER"));
  writeScript("scenarios/c.scn", titled("C", 1, 3) + script("PLAYER", "AI"));
  writeScript("scenarios/d.scn", titled("D", 1, 4));  // no sides
  enVelkorProfile::WriteInt("misc", "menu", 2);
  XScenarioCtrl* ctrl = newCtrl(false);
  struct Case {
    const char* file;
    bool button;
    RACE race;
  };
  // With one side marked PLAYER the race is that side's and there is no choice: b.scn gives
  // HUMANS, c.scn ALIENS. With two such sides, or with none listed, the button is offered.
  for (const Case& c : {Case{"a.scn", true, ALIENS}, Case{"b.scn", false, HUMANS},
                        Case{"c.scn", false, ALIENS}, Case{"d.scn", true, ALIENS}}) {
    ctrl->mList->SelectScenarioByName(c.file);
    EXPECT_STREQ(ctrl->selected_file, c.file);
    EXPECT_EQ(enVelkorProfile::GetInt("misc", "scenario", 0), 0);
    EXPECT_EQ(bool(ctrl->mChangeRace->mParent), c.button) << c.file;
    EXPECT_EQ(ctrl->mRaceLogo->race, c.race) << c.file;
  }
  // A press on ALIENS gives HUMANS, not the random race that would come next if it were allowed on
  // this badge.
  ctrl->onChangeRacePressed();
  EXPECT_EQ(ctrl->mRaceLogo->race, HUMANS);
  ctrl->onChangeRacePressed();
  EXPECT_EQ(ctrl->mRaceLogo->race, ALIENS);
  // The list left with no scenario selected: no file.
  EXPECT_EQ(ctrl->SelectScenario(nullptr), 0);
  EXPECT_STREQ(ctrl->selected_file, "");
  ctrl->Remove();
}

TEST_F(ControlTest, DescriptionWithDifficultyAndDuration) {
  writeScript("scenarios/a.scn",
              "TITLE, \"A\"\nDIFFICULTY, 2\nDURATION, 0\nDESCRIPTION, \"Only this\"\n");
  writeScript("scenarios/b.scn",
              "TITLE, \"B\"\nDIFFICULTY, 3\nDURATION, 4\nDESCRIPTION, \"Both\"\n");
  writeScript("scenarios/c.scn", "TITLE, \"C\"\nDIFFICULTY, 0\nDURATION, 9\nDESCRIPTION, \"D\"\n");
  enVelkorProfile::WriteInt("misc", "menu", 2);
  XScenarioCtrl* ctrl = newCtrl(false);
  struct Case {
    const char* file;
    const char* text;
  };
  // The duration decides whether the prefix appears: a.scn has difficulty 2 but duration 0 and
  // shows its text alone. In c.scn difficulty 0 leaves its place blank, and duration 9, beyond the
  // four names, is shown as the first one, "Short".
  for (const Case& c : {Case{"a.scn", "[chapter xxx]Only this[/chapter]"},
                        Case{"b.scn", "[chapter xxx]Hard / Epic: Both[/chapter]"},
                        Case{"c.scn", "[chapter xxx] / Short: D[/chapter]"}}) {
    ctrl->mList->SelectScenarioByName(c.file);
    EXPECT_STREQ(ctrl->DescriptionText(), c.text) << c.file;
  }
  // "dd_00" without exactly three texts is not used as a format.
  XWin::text_hash_table.Parse("\"dd_00\" \"%s %d %s\"");
  // The same script gave "Hard / Epic: Both" above; selecting it again builds the text anew from
  // the changed table. A %d would take a text pointer for a number, hence the check of the format.
  // The chapter tags now come from the control, as this format has none.
  ctrl->mList->SelectScenarioByName("b.scn");
  EXPECT_STREQ(ctrl->DescriptionText(), "[chapter xxx]Both[/chapter]");
  ctrl->Remove();
}

TEST_F(ControlTest, MapPreviewOnlyForMapsThatPassTheCheck) {
  Tools::MapDesc d;
  Tools::MapGenParams params;
  std::string error;
  ASSERT_TRUE(Tools::GenerateMap(params, &d, &error)) << error;
  std::filesystem::create_directories("maps");
  ASSERT_TRUE(Tools::WriteMapFile(d, "maps/good.map", &error)) << error;
  Tools::Bytes bytes;
  ASSERT_TRUE(Tools::ReadFileBytes("maps/good.map", &bytes, &error)) << error;
  // The four bytes at 8 hold, low byte first, the offset of a block, and the terrain byte lies 8
  // further: an offset of 100 would mean byte 108. Nothing else is adjusted, so the check has to
  // notice a single changed byte.
  bytes[Windows::GetLE<uint32_t>(bytes.data() + 8) + 8]++;  // the first hex's terrain
  ASSERT_TRUE(Tools::WriteFileBytes("maps/bad.map", bytes, &error)) << error;
  struct Case {
    const char* file;
    const char* map;
    bool preview;
    const char* selected;
  };
  // A map that fails leaves nothing to start; a name the script reader
  // refuses is no map at all: no preview.
  const Case cases[] = {{"a.scn", "good.map", true, "a.scn"},
                        {"b.scn", "bad.map", false, ""},
                        {"c.scn", "none.map", false, ""},
                        {"d.scn", "../maps/good.map", false, "d.scn"}};
  for (const Case& c : cases)
    writeScript(std::string("scenarios/") + c.file,
                titled(c.file, 1, 1) + "MAP, \"" + c.map + "\"\n");
  enVelkorProfile::WriteInt("misc", "menu", 2);
  XScenarioCtrl* ctrl = newCtrl(false);
  // One control goes through all rows in order, so b.scn must clear the preview and file left by
  // a.scn, and d.scn must set the file again after two failures.
  for (const Case& c : cases) {
    ctrl->mList->SelectScenarioByName(c.file);
    EXPECT_EQ(ctrl->HasPreview(), c.preview) << c.file;
    EXPECT_STREQ(ctrl->selected_file, c.selected) << c.file;
  }
  ctrl->Remove();
  std::filesystem::remove_all("maps");
}

// The demo maps as the build writes them pass the check: every demo
// scenario of every kind shows its map and can be started.
TEST_F(ControlTest, DemoScenariosShowTheirMaps) {
  ScopedGameScreenHooks hooks({});
  // Fills the front end's part of the empty record made just before, so the order of the two lines
  // matters.
  installFrontEnd();
  const int seen = forEachDemoScenario([](XScenarioCtrl& ctrl, const std::string& file) {
    EXPECT_TRUE(ctrl.HasPreview());
    EXPECT_EQ(ctrl.selected_file, file);
    if (file == "coast.msn") {  // its first step's map, the campaign's description
      EXPECT_NE(std::string(ctrl.DescriptionText()).find("landed on the western isle"),
                std::string::npos);
    }
  });
  // Guards against an empty walk: with no scenario listed, the checks in the visitor would never
  // run and the test would pass.
  EXPECT_GE(seen, 4);
}

// With the demo's own text tables every scenario, training, deathmatch map
// and campaign of the menus shows its description (a campaign the
// campaign's), also where the difficulty and length go before it.
TEST_F(ControlTest, EveryDemoScenarioShowsItsDescription) {
  ScopedGameScreenHooks hooks({});
  installFrontEnd();
  // The fixture's short texts are dropped first, so that the labels and the "dd_00" format come
  // from the demo's tables alone.
  XWin::text_hash_table.Clear();
  XWin::LoadTextTables(UI_DEMO_LOCAL);
  const int seen = forEachDemoScenario([](XScenarioCtrl& ctrl, const std::string& file) {
    XScriptParser script;
    // The path and name are joined without a separator, so GetScenarioPath has to end with one. A
    // failing ASSERT leaves only this visit; the walk goes on and still counts the scenario.
    ASSERT_TRUE(script.OpenScript((std::string(ctrl.GetScenarioPath()) + file).c_str()));
    ASSERT_NE(script.GetDescription(), nullptr);
    // The description's words as the box lays them out, one blank apart.
    std::string words, word;
    for (std::istringstream in(script.GetDescription()); in >> word;)
      words += (words.empty() ? "" : " ") + word;
    // An empty text would be found in any string, and the search below would prove nothing.
    ASSERT_FALSE(words.empty());
    const std::string shown = uitest::shownWords(ctrl.mDescription);
    EXPECT_NE(shown.find(words), std::string::npos) << shown;
  });
  EXPECT_GE(seen, 4);
}

TEST_F(ControlTest, Font24SpacingWhileTheControlLives) {
  writeScript("scenarios/a.scn", titled("A", 1, 1));
  enVelkorProfile::WriteInt("misc", "menu", 2);
  // The empty row has to come first, because the entry parsed for the second stays in the table.
  // Without an entry the control sets a spacing of -1.
  for (const char* table : {"", "scn_lspace 3"}) {
    if (table[0]) XWin::text_hash_table.Parse(table);
    XWin::font24->setLineSpacing(5);
    XPtr<XScenarioCtrl> ctrl(newCtrl(false));
    EXPECT_EQ(XWin::font24->lineSpacing(), table[0] ? 3 : -1) << table;
    ctrl->Remove();
    // The old spacing returns only when the control is destroyed, so the holds on it are let go in
    // turn: the parent, the focus and last the test's own pointer.
    XWin::focused.reset();
    ctrl->Invalidate();
    ctrl.reset();
    EXPECT_EQ(XWin::font24->lineSpacing(), 5) << table;  // put back when it ends
  }
}

TEST_F(ControlTest, LevelChangeKeepsTheRowAndSelectionIsRemembered) {
  for (const char* name : {"a", "b", "c"})
    writeScript(std::string("scenarios/") + name + ".scn", titled(name, 1, 1));
  enVelkorProfile::WriteInt("misc", "menu", 2);
  // A name from the middle of the list, so that a fall back to the first row would be noticed both
  // at the start and after the level change.
  enVelkorProfile::WriteString("misc", "scenario", "b.scn");
  XScenarioCtrl* ctrl = newCtrl(false);
  EXPECT_STREQ(ctrl->selected_file, "b.scn");
  ctrl->onChangeAILevel(2);
  // The argument counts from 0 and the stored level from 1: index 2 is written as 3.
  EXPECT_EQ(enVelkorProfile::GetInt("misc", "AILevel", 0), 3);
  EXPECT_STREQ(ctrl->selected_file, "b.scn");
  ctrl->mList->SelectScenarioByName("c.scn");
  char last[64] = {};
  enVelkorProfile::GetString("misc", "scenario", "", last, sizeof last);
  EXPECT_STREQ(last, "c.scn");
  ctrl->Remove();
}

}  // namespace

namespace {

using namespace Windows;

TEST_F(ControlTest, CampaignShowsItsCurrentStep) {
  ScopedGameScreenHooks hooks({});
  installFrontEnd();
  // Both steps list the same two sides and differ in which one is the player's, so the race on the
  // badge tells which step's script was read: ALIENS for c1.scn, HUMANS for c2.scn.
  const std::string sides =
      "PLAYER, 1, %s, ALIENS, DISCLOSE\nPLAYER, 2, %s, HUMANS, WAIT FOR TURN\n";
  char one[160], two[160];
  std::snprintf(one, sizeof one, sides.c_str(), "PLAYER", "AI");
  std::snprintf(two, sizeof two, sides.c_str(), "AI", "PLAYER");
  scenariotest::writeScript("scenarios/campaign/c1.scn", scenariotest::titled("C1", 1, 1) + one);
  scenariotest::writeScript("scenarios/campaign/c2.scn", scenariotest::titled("C2", 1, 1) + two);
  scenariotest::writeScript("scenarios/campaign/m.msn",
                            "TYPE, MISSION\nTITLE, \"Camp\"\nDESCRIPTION, \"The whole war\"\n"
                            "STAGES, 2\nSTEP, 1, \"c1.scn\"\nSTEP, 2, \"c2.scn\"\n");
  enVelkorProfile::WriteInt("misc", "menu", 8);
  XScenarioCtrl* ctrl = newCtrl(false);
  // The campaign file is selected, although the scripts of its steps lie in the same folder.
  EXPECT_STREQ(ctrl->selected_file, "m.msn");
  EXPECT_EQ(ctrl->mRaceLogo->race, ALIENS);  // step 1
  EXPECT_STREQ(ctrl->DescriptionText(), "[chapter xxx]The whole war[/chapter]");
  ctrl->Remove();
  // The saved number counts from 0, so 1 stands for step 2. The state is stored under a name
  // derived from the campaign file's path, and a new control is made to pick it up.
  ASSERT_TRUE(
      XMission::SaveMissionState(MissionStateName("./scenarios/campaign/m.msn").c_str(), 1));
  ctrl = newCtrl(false);
  EXPECT_EQ(ctrl->mRaceLogo->race, HUMANS);  // step 2
  ctrl->Remove();
}

}  // namespace
