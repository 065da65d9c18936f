// Saved games: save -> load -> save gives the same bytes as real files in the
// resources folder's "savegame/"; a damaged, truncated or unsafe file leaves
// the running game untouched; the optional level item and the camera marker.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "ai/turn/xgamemaker.h"
#include "gamescreen/savegame.h"
#include "gamescreen_fixture.h"
#include "lib/gamedump.h"
#include "packet_cut.h"
#include "rules/data/packet.h"

namespace {

using namespace Windows;
using gamescreentest::GameScreenTest;
namespace fs = std::filesystem;

using Bytes = std::vector<char>;

Bytes readFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const std::string& name, const Bytes& bytes) {
  std::ofstream(name, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class GameScreenSaves : public GameScreenTest {
 protected:
  void SetUp() override {
    GameScreenTest::SetUp();
    fs::create_directories("savegame");
    dialogsOff({"ShowPhase", "YourAction", "EnemyAction", "ShowSpentNonthing"});
    mEngine->onPass = [this] {
      if (front()) {
        ++answered;
        press(KEY_RETURN);
      }
    };
  }
  // The demo scenario against the computer, set up on a new screen.
  XGameMain* scenario() {
    XGameData* first = nullptr;
    XGameData* second = nullptr;
    XGameMaker::CreateGame(first, second, GT_SCENARIO, "./scenarios/twinisles.scn", ALIENS, true,
                           nullptr);
    EXPECT_TRUE(first && second);
    newScreen();
    screen->SetupGame(first, second);
    return screen;
  }
  static bool save(XGameMain& s, const std::string& name) {
    std::string path = name;
    return s.SaveGame(path.data()) == 1;
  }
  static int load(XGameMain& s, const std::string& name) {
    std::string path = name;
    return s.LoadGame(path.data());
  }
  int answered = 0;
};

TEST_F(GameScreenSaves, SaveLoadSaveGivesTheSameBytes) {
  XGameMain* s = scenario();
  ASSERT_TRUE(save(*s, "savegame/a.svg"));
  const std::string before = Tools::DumpGame(*s->pGameData);
  ASSERT_EQ(load(*s, "savegame/a.svg"), 1);
  EXPECT_EQ(Tools::DumpGame(*s->pGameData), before);
  ASSERT_TRUE(save(*s, "savegame/b.svg"));
  EXPECT_EQ(readFile("savegame/a.svg"), readFile("savegame/b.svg"));
  // The load keeps the start state for the objectives screen.
  EXPECT_EQ(readFile("objectives.tmp"), readFile("savegame/a.svg"));
}

TEST_F(GameScreenSaves, ABadFileLeavesTheRunningGameUntouched) {
  XGameMain* s = scenario();
  ASSERT_TRUE(save(*s, "savegame/good.svg"));
  const Bytes good = readFile("savegame/good.svg");
  ASSERT_GT(good.size(), 100u);
  XGameData* running = s->pGameData;
  const std::string before = Tools::DumpGame(*running);

  SAVED_GAME parsed;
  {
    XFileStream f;
    ASSERT_TRUE(f.Open("savegame/good.svg", XFileStream::OPEN_READ));
    std::string error;
    ASSERT_TRUE(ReadSavedGame(&f, parsed, &error)) << error;
  }
  auto rewritten = [&](auto change) {
    SAVED_GAME g = parsed;
    change(g);
    std::string error;
    EXPECT_TRUE(WriteSavedGame("savegame/bad.svg", g, &error)) << error;
  };
  struct Case {
    const char* what;
    std::function<void()> make;
  };
  const std::vector<Case> cases = {
      {"truncated", [&] { writeFile("savegame/bad.svg", Bytes(good.begin(), good.begin() + 90)); }},
      {"garbage", [&] { writeFile("savegame/bad.svg", Bytes(64, '\x7f')); }},
      {"script outside", [&] { rewritten([](SAVED_GAME& g) { g.script = "../etc/x.scn"; }); }},
      {"absolute script", [&] { rewritten([](SAVED_GAME& g) { g.script = "/tmp/x.scn"; }); }},
      {"mission outside",
       [&] { rewritten([](SAVED_GAME& g) { g.mission = "../../profile.msn"; }); }},
      {"bad countries", [&] { rewritten([](SAVED_GAME& g) { g.countries.resize(7); }); }},
      {"bad history", [&] { rewritten([](SAVED_GAME& g) { g.history.assign(9, 0xEE); }); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.make();
    EXPECT_EQ(load(*s, "savegame/bad.svg"), 0);
    EXPECT_EQ(s->pGameData, running);
    EXPECT_EQ(Tools::DumpGame(*s->pGameData), before);
  }
  EXPECT_EQ(load(*s, "savegame/none.svg"), 0);
  EXPECT_EQ(answered, static_cast<int>(cases.size()));  // each failure was shown
}

TEST_F(GameScreenSaves, AFileWithoutTheLevelKeepsTheSetting) {
  XGameMain* s = scenario();
  enVelkorProfile::WriteInt("misc", "AILevel", 2);
  ASSERT_TRUE(save(*s, "savegame/level.svg"));
  XPacket packet;
  {
    XFileStream f;
    ASSERT_TRUE(f.Open("savegame/level.svg", XFileStream::OPEN_READ));
    ASSERT_TRUE(packet.UnpackFromStream(&f));
  }
  SAVED_GAME g;
  std::string error;
  ASSERT_TRUE(UnpackSavedGame(packet, g, &error)) << error;
  EXPECT_TRUE(g.hasAiLevel);
  EXPECT_EQ(g.aiLevel, 2);
  EXPECT_TRUE(g.CameraMissing());  // no camera here: the marker

  g.aiLevel = 3;
  ASSERT_TRUE(WriteSavedGame("savegame/level3.svg", g, &error));
  ASSERT_EQ(load(*s, "savegame/level3.svg"), 1);
  EXPECT_EQ(enVelkorProfile::GetInt("misc", "AILevel", 1), 3);

  // Without the last item (an older file) the setting stays.
  enVelkorProfile::WriteInt("misc", "AILevel", 1);
  {
    XPacket p;
    PackSavedGame(g, p);
    XPacket cut;
    gamescreentest::CutPacket(p, p.GetCount() - 1, cut);
    XFileStream out;
    ASSERT_TRUE(out.Open("savegame/older.svg", XFileStream::OPEN_CREATE));
    ASSERT_TRUE(cut.PackToStream(&out));
  }
  ASSERT_EQ(load(*s, "savegame/older.svg"), 1);
  EXPECT_EQ(enVelkorProfile::GetInt("misc", "AILevel", 1), 1);
}

TEST_F(GameScreenSaves, TheNamesGiveTheirPlaces) {
  EXPECT_TRUE(IsSafeScriptPath("./scenarios/twinisles.scn"));
  EXPECT_TRUE(IsSafeScriptPath(".\\scenarios\\campaign\\coast1.scn"));
  EXPECT_TRUE(IsSafeScriptPath("scenarios/train/firststeps.scn"));
  for (const char* bad : {"./maps/x.scn", "./scenarios/../x.scn", "/scenarios/x", "./scenarios/",
                          "", "./scenarios//x.scn"})
    EXPECT_FALSE(IsSafeScriptPath(bad)) << bad;
  EXPECT_EQ(SavedMissionStatePath("coast.msn"), "./scenarios/campaign/coast.st");
  EXPECT_EQ(SavedMissionStatePath("coast.scn"), "");
  EXPECT_EQ(SavedMissionStatePath("../coast.msn"), "");
}

}  // namespace
