// Short series of the computer opponents against each other on the demo
// deathmatch, each generation against itself: both sides disclose both
// their allies in their first turn, and the series' saves and replay load
// on the screen.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "ai/core/hooks.h"
#include "ai/turn/xgamemaker.h"
#include "ai2/xai2.h"
#include "gamescreen/savegame.h"
#include "gamescreen_fixture.h"
#include "logcapture.h"
#include "platform/settings/profile.h"
#include "rules/board/country.h"
#include "rules/data/stream.h"
#include "rules/game/command.h"
#include "rules/game/history.h"
#include "rules/game/phasecmds.h"
#include "screen_driver.h"

namespace {

using namespace Windows;
using gamescreentest::GameScreenTest;
namespace fs = std::filesystem;

class GameScreenSeries : public GameScreenTest {
 protected:
  void SetUp() override {
    GameScreenTest::SetUp();
    dialogsOff({"ShowPhase", "YourAction", "EnemyAction", "ShowSpentNonthing"});
    useFrontEnd(&fe);
    mEngine->onPass = [this] {
      if (front()) press(KEY_RETURN);
    };
  }
  void TearDown() override {
    XGameData::ai_simulation = 0;
    GameScreenTest::TearDown();
  }

  // What a side did in its first turn.
  struct FirstTurn {
    std::vector<uint32_t> disclosed;  // ids of the countries it disclosed
  };
  // One game of `turns` turns a side on the deathmatch, both sides of the
  // generation; each side's first turn as the replay's history holds it.
  std::map<COLOR, FirstTurn> playSeries(bool secondGeneration, int turns) {
    for (const char* key : {"UseNewAi", "UseNewAi2"})
      enVelkorProfile::WriteInt("misc", key, secondGeneration ? 1 : 0);
    enVelkorProfile::WriteInt("misc", "AiSimulationTotalGames", 1);
    enVelkorProfile::WriteInt("misc", "AIvsAI_MaxTurns", turns);
    std::map<COLOR, FirstTurn> first;
    int played = 0;
    ScopedAiHooks hooks({.gameEnded = [&](const AIGameResult& r) {
      ++played;
      ASSERT_NE(r.history, nullptr);
      std::map<COLOR, bool> ended;
      for (XBasicCmd* cmd : r.history->hlist) {
        const COLOR side = cmd->GetColor();
        if (cmd->GetType() == CMD_END_TURN) ended[side] = true;
        if (cmd->GetType() == CMD_DISCLOSE_COUNTRY && !ended[side])
          first[side].disclosed.push_back(static_cast<XDiscloseCountryCmd*>(cmd)->cid);
      }
    }});
    XGameMaker::seed = 5;
    XGameData::ai_simulation = 1;
    XGameData* a = nullptr;
    XGameData* b = nullptr;
    XGameMaker::CreateGame(a, b, GT_SCENARIO, "scenarios/net/archipelago.scn", HUMANS, true,
                           nullptr);
    XGameData::ai_simulation = 0;
    XGameMaker::seed = 0;
    EXPECT_EQ(played, 1);
    return first;
  }

  gamescreentest::DriverFrontEnd fe;
};

TEST_F(GameScreenSeries, BothSidesDiscloseBothAlliesInTheirFirstTurnAndTheGameLoads) {
  for (const bool second : {false, true}) {
    SCOPED_TRACE(second ? "second generation" : "first generation");
    LogCapture log;
    const std::map<COLOR, FirstTurn> first = playSeries(second, 2);
    for (const COLOR side : {RED, GREEN}) {
      SCOPED_TRACE(side == RED ? "RED" : "GREEN");
      const auto turn = first.find(side);
      ASSERT_NE(turn, first.end()) << "no disclosure";
      const std::vector<uint32_t>& ids = turn->second.disclosed;
      EXPECT_EQ(ids.size(), 2u) << "the scenario asks for two disclosures in the first turn";
      if (ids.size() == 2) EXPECT_NE(ids[0], ids[1]);
    }
    EXPECT_FALSE(log.Has("Can't add a command"));
    EXPECT_FALSE(log.Has("skipped"));

    // Every save loads on the screen; the one after both first turns holds
    // no hidden ally of either side.
    for (const char* save : {"0g", "0r", "1g", "1r"}) {
      SCOPED_TRACE(save);
      std::string path = std::string("savegame/AIvsAI_0/") + save + ".svg";
      // The block of the generation that played: the first writes none in
      // a series.
      SAVED_GAME g;
      XFileStream file;
      std::string error;
      ASSERT_TRUE(file.Open(path.c_str(), XFileStream::OPEN_READ) &&
                  ReadSavedGame(&file, g, &error))
          << error;
      file.Close();
      int32_t marker = 0;
      if (g.ai.size() >= sizeof marker) std::memcpy(&marker, g.ai.data(), sizeof marker);
      if (second)
        EXPECT_EQ(marker, kAI2BlockMarker);
      else
        EXPECT_TRUE(g.ai.empty());
      newScreen();
      ASSERT_EQ(screen->LoadGame(path.data()), 1);
      ASSERT_NE(screen->pGameData, nullptr);
      if (std::string(save) == "1g")
        for (const COLOR side : {RED, GREEN})
          EXPECT_EQ(screen->pGameData->country_list->GetHiddenAllyCount(side), 0) << side;
      screen->Invalidate();
      screen = nullptr;
    }
    std::string replay = XGameMaker::ReplayName(0);
    newScreen();
    screen->ShowReplay(replay.data());
    EXPECT_NE(screen->pGameData, nullptr);
    screen->Invalidate();
    screen = nullptr;
    EXPECT_FALSE(log.Has("Can't load the game"));
    EXPECT_FALSE(log.Has("Can't show the replay"));
    EXPECT_FALSE(log.Has("failed its check"));
    // The next generation's series writes its own files.
    fs::remove_all("savegame");
    fs::remove_all("replays");
  }
}

}  // namespace
