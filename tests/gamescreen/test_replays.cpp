// Replays: the file written from a game plays back on the screen with its
// names; older files without names, names that do not fit, a deathmatch
// title, the extension rule and a damaged file; the progress bar while a
// replay is read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/turn/xgamemaker.h"
#include "gamescreen/packetitems.h"
#include "gamescreen/replayfile.h"
#include "gamescreen_fixture.h"
#include "logcapture.h"
#include "packet_cut.h"
#include "rules/data/packet.h"
#include "rules/game/phasecmds.h"

namespace {

using namespace Windows;
using gamescreentest::GameScreenTest;
namespace fs = std::filesystem;

class GameScreenReplays : public GameScreenTest {
 protected:
  void SetUp() override {
    GameScreenTest::SetUp();
    fs::create_directories("replays");
  }
  XGameMain* show(const std::string& file) {
    newScreen();
    std::string path = file;
    screen->ShowReplay(path.data());
    return screen;
  }
  // The packet of the record cut after `items` items.
  static void writeCut(const REPLAY_FILE& r, int items, const char* file) {
    XPacket p;
    PackReplay(r, p);
    XPacket cut;
    gamescreentest::CutPacket(p, items, cut);
    XFileStream out;
    ASSERT_TRUE(out.Open(file, XFileStream::OPEN_CREATE));
    ASSERT_TRUE(cut.PackToStream(&out));
  }
};

TEST_F(GameScreenReplays, AWrittenReplayPlaysBackWithItsNames) {
  const REPLAY_FILE r = demoReplay();
  std::string error;
  ASSERT_TRUE(WriteReplay("replays/a.rep", r, &error)) << error;
  XGameMain* s = show("replays/a.rep");
  ASSERT_NE(s->pGameData, nullptr);
  EXPECT_NE(s->pGameData->game_type & GT_REPLAY, 0);
  EXPECT_EQ(s->pGameData->game_phase, GPH_SHOW_MOVEMENT);
  EXPECT_STREQ(s->mReplayName1, "Ann");
  EXPECT_STREQ(s->mReplayName2, "Bob");
  EXPECT_STREQ(s->mReplayFile, "replays/a.rep");
  EXPECT_EQ(XGameMain::isExitingFromGame, 0);
}

// The side played first: that of the first end of turn; a replay written
// before any turn ended plays its writer's turn. Neither asks the history
// for an end of turn it does not hold.
TEST_F(GameScreenReplays, TheFirstSideOfAReplayWithAndWithoutAnEndOfTurn) {
  struct Case {
    const char* name;
    RACE writer;
    COLOR firstEnd;  // COLOR_NONE: no end of turn recorded
    int side;
  };
  const Case cases[] = {
      {.name = "aliens, none ended", .writer = ALIENS, .firstEnd = COLOR_NONE, .side = 1},
      {.name = "humans, none ended", .writer = HUMANS, .firstEnd = COLOR_NONE, .side = 2},
      {.name = "aliens, green ended", .writer = ALIENS, .firstEnd = GREEN, .side = 2},
      {.name = "humans, red ended", .writer = HUMANS, .firstEnd = RED, .side = 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    REPLAY_FILE r = demoReplay();
    r.race = c.writer;
    if (c.firstEnd != COLOR_NONE) {
      XMemoryStream s;
      StreamOf(r.history, s);
      s.Seek(0, XSEEK_END);
      XEndTurnCmd(c.firstEnd).Store(&s);
      XEndTurnCmd(c.firstEnd == RED ? GREEN : RED).Store(&s);
      r.history = BytesOf(s);
    }
    std::string error;
    ASSERT_TRUE(WriteReplay("replays/a.rep", r, &error)) << error;
    LogCapture log;
    XGameMain* s = show("replays/a.rep");
    ASSERT_NE(s->pGameData, nullptr);
    EXPECT_EQ(s->ReplayFirstSide(), c.side);
    for (int frame = 0; frame < 3; ++frame) s->Run();
    EXPECT_FALSE(log.Has("hlist.size() == 0"));
    s->Invalidate();
    screen = nullptr;
  }
}

TEST_F(GameScreenReplays, OlderFilesAndNamesThatDoNotFit) {
  REPLAY_FILE r = demoReplay();
  writeCut(r, 6, "replays/old.rep");
  XGameMain* s = show("replays/old.rep");
  ASSERT_NE(s->pGameData, nullptr);
  EXPECT_STREQ(s->mReplayName1, "");
  EXPECT_STREQ(s->mReplayName2, "");
  s->Invalidate();
  screen = nullptr;

  struct Case {
    std::string name1, name2, want1, want2;
  };
  const std::string longName(32, 'x');
  for (const Case& c : {Case{longName, "Bob", "", ""}, Case{"Ann", longName, "Ann", ""}}) {
    r.name1 = c.name1;
    r.name2 = c.name2;
    XPacket p;
    PackReplay(r, p);
    REPLAY_FILE back;
    std::string error;
    ASSERT_TRUE(UnpackReplay(p, back, &error)) << error;
    EXPECT_EQ(back.name1, c.want1);
    EXPECT_EQ(back.name2, c.want2);
  }
}

TEST_F(GameScreenReplays, TitlesExtensionsAndDamage) {
  REPLAY_FILE r = demoReplay();
  r.scriptType = REP_DEATHMATCH;
  r.title = "The Islands";
  XPacket p;
  PackReplay(r, p);
  REPLAY_FILE back;
  std::string error;
  ASSERT_TRUE(UnpackReplay(p, back, &error));
  EXPECT_EQ(back.title, "deathmatch");

  EXPECT_EQ(ReplayFileName("game"), "game.rep");
  EXPECT_EQ(ReplayFileName("game.rep.old"), "game.rep.old");

  r.map = "../maps/x.map";
  XPacket unsafe;
  PackReplay(r, unsafe);
  EXPECT_FALSE(UnpackReplay(unsafe, back, &error));

  writeCut(demoReplay(), 4, "replays/cut.rep");  // ends before the countries
  XGameMain* s = show("replays/cut.rep");
  EXPECT_EQ(s->pGameData, nullptr);
  s->Invalidate();
  screen = nullptr;
  s = show("replays/none.rep");
  EXPECT_EQ(s->pGameData, nullptr);
}

// A front end that notes whether the progress bar is up, and at what value,
// when the screen asks for its mini map and for its purchase control.
class BarWatch : public XFrontEndSeam {
 public:
  XWin* CreateSmallMap() override {
    note("map");
    return XFrontEndSeam::CreateSmallMap();
  }
  XWin* CreatePurchaseCtrl(XGameData* game) override {
    note("purchase");
    return XFrontEndSeam::CreatePurchaseCtrl(game);
  }
  void note(const char* at) {
    seen.push_back(std::string(at) + (XWin::progress_bar
                                          ? " bar " + std::to_string(XWin::nProgressBarCurVal)
                                          : " no bar"));
  }
  std::vector<std::string> seen;
};

// The screen shows the progress bar itself once the file is open, and hides
// it when the game is set up or the file turns out damaged.
TEST_F(GameScreenReplays, TheScreenShowsTheProgressBarWhileItReadsTheReplay) {
  std::string error;
  ASSERT_TRUE(WriteReplay("replays/a.rep", demoReplay(), &error)) << error;
  writeCut(demoReplay(), 4, "replays/cut.rep");
  struct Case {
    const char* file;
    std::vector<std::string> seen;
    int value;  // the bar's last value
  };
  BarWatch fe;
  useFrontEnd(&fe);
  for (const Case& c :
       {Case{"replays/a.rep", {"map no bar", "purchase bar 10"}, 10},
        Case{"replays/cut.rep", {"map no bar"}, 10}, Case{"replays/none.rep", {"map no bar"}, 0}}) {
    SCOPED_TRACE(c.file);
    XGameMain* s = newScreen();  // its own mini map comes first
    fe.seen.clear();
    XWin::nProgressBarCurVal = 0;
    LogCapture log;
    std::string path = c.file;
    s->ShowReplay(path.data());
    EXPECT_EQ(fe.seen, c.seen);
    EXPECT_EQ(XWin::nProgressBarCurVal, c.value);
    EXPECT_EQ(XWin::progress_bar, nullptr);
    EXPECT_FALSE(log.Has("progress_bar == NULL"));
    s->Invalidate();
    screen = nullptr;
  }
}

}  // namespace
