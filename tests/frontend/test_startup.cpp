// The start-up's first steps and the root window of all screens: the
// "default" profile created once and then opened, the command line that
// names a replay, the menu over the demo view, a replay shown on a game
// screen, and a replay that cannot be read falling back to the menu.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "frontend/intro.h"
#include "frontend/profiles/playerprofile.h"
#include "frontend/xgame.h"
#include "gamescreen/gamemain.h"
#include "gamescreen_fixture.h"
#include "logcapture.h"

namespace {

using namespace Windows;
using gamescreentest::GameScreenTest;
namespace fs = std::filesystem;

class StartUp : public GameScreenTest {
 protected:
  void SetUp() override {
    GameScreenTest::SetUp();
    fs::create_directories("save");
    fs::create_directories("replays");
    XPlayerProfile::CloseProfile();
  }
  void TearDown() override {
    XPlayerProfile::CloseProfile();
    gGodMode = 0;
    GameScreenTest::TearDown();
  }
  // The game screen inside the root window, if any.
  static XGameMain* gameScreenOf(XGame* game) {
    for (auto& child : game->mChildren)
      if (auto* s = dynamic_cast<XGameMain*>(child.get())) return s;
    return nullptr;
  }
  static void writeReplay(const char* file) {
    std::string error;
    ASSERT_TRUE(WriteReplay(file, demoReplay(), &error)) << error;
  }
};

TEST_F(StartUp, DefaultProfileIsCreatedOnceThenOpened) {
  EXPECT_EQ(OpenDefaultProfile(), DefaultProfile::Created);
  EXPECT_TRUE(fs::exists("save/default/profile.bin"));
  EXPECT_STREQ(XPlayerProfile::profile.alias, "default");
  EXPECT_STREQ(XPlayerProfile::profile.name, "default");
  EXPECT_STREQ(XPlayerProfile::profile.password, kDefaultProfilePassword);
  EXPECT_EQ(XPlayerProfile::isDefault(), 1);
  XPlayerProfile::CloseProfile();
  EXPECT_EQ(OpenDefaultProfile(), DefaultProfile::Opened);
  EXPECT_STREQ(XPlayerProfile::profile.alias, "default");
  EXPECT_STREQ(XPlayerProfile::profile.password, kDefaultProfilePassword);
}

TEST_F(StartUp, DefaultProfileThatCannotBeWrittenIsNoError) {
  fs::remove_all("save");
  std::ofstream("save") << "a file where the folder belongs";
  EXPECT_EQ(OpenDefaultProfile(), DefaultProfile::Failed);
  fs::remove("save");
}

TEST_F(StartUp, CommandLineNamesAReplayOnlyWithMr) {
  struct Case {
    std::string line;
    bool replay;
  };
  for (const Case& c :
       {Case{.line = "replays/game.mr", .replay = true},
        Case{.line = "C:\\GAMES\\LAST.MR", .replay = true},
        Case{.line = "a.mr.bak", .replay = true}, Case{.line = "replays/game.rep", .replay = false},
        Case{.line = "a.Mr", .replay = false}, Case{.line = "", .replay = false}}) {
    std::string line = c.line;
    char* got = ReplayOnCommandLine(line.data());
    EXPECT_EQ(got, c.replay ? line.data() : nullptr) << c.line;
  }
  EXPECT_EQ(ReplayOnCommandLine(nullptr), nullptr);
}

TEST_F(StartUp, RootWindowOpensTheMenuOverTheDemoView) {
  auto* game = new XGame(1, nullptr);
  EXPECT_EQ(XGame::theGame, game);
  EXPECT_EQ(XGame::ShowReplay, nullptr);
  EXPECT_EQ(view->mParent.get(), game);
  EXPECT_EQ(gameScreenOf(game), nullptr);
  EXPECT_EQ(XGame::GOD_MODE, 1);
  EXPECT_EQ(gGodMode, 1);
  game->Invalidate();
  EXPECT_EQ(XGame::theGame, nullptr);
}

TEST_F(StartUp, RootWindowShowsAReplayOnAFocusedGameScreen) {
  writeReplay("replays/last.mr");
  char file[] = "replays/last.mr";
  LogCapture log;
  auto* game = new XGame(1, file);
  // The screen showed the progress bar, once, and hid it.
  EXPECT_FALSE(log.Has("progress_bar == NULL"));
  EXPECT_EQ(XWin::progress_bar, nullptr);
  EXPECT_STREQ(XGame::ShowReplay, "replays/last.mr");
  XGameMain* shown = gameScreenOf(game);
  ASSERT_NE(shown, nullptr);
  ASSERT_NE(shown->pGameData, nullptr);
  EXPECT_NE(shown->pGameData->game_type & GT_REPLAY, 0);
  EXPECT_EQ(XWin::focused.get(), shown);
  // The god-mode value is stored only when the menu opens.
  EXPECT_EQ(gGodMode, 0);
  XWin::SetFocus(nullptr);
  game->Invalidate();
}

TEST_F(StartUp, ReplayThatCannotBeReadFallsBackToTheMenu) {
  std::ofstream("replays/bad.mr") << "not a replay";
  for (const char* name : {"replays/bad.mr", "replays/missing.mr"}) {
    SCOPED_TRACE(name);
    std::string file = name;
    auto* game = new XGame(1, file.data());
    EXPECT_EQ(gameScreenOf(game), nullptr);
    EXPECT_EQ(XGameMain::theGameMain, nullptr);
    EXPECT_EQ(view->mParent.get(), game);
    EXPECT_EQ(gGodMode, 1);
    game->Invalidate();
    gGodMode = 0;
  }
}

}  // namespace
