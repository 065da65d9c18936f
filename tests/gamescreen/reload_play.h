// Games of the screen driver against the screen's computer opponent, played
// once straight through and once saved and loaded through the screen at the
// start of every own turn: what the two games end with, to compare.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "ai/core/airandom.h"
#include "gamescreen/seams/hooks.h"
#include "gamescreen_fixture.h"
#include "lib/gamedump.h"
#include "logcapture.h"
#include "screen_driver.h"

namespace gamescreentest {

class GameScreenReloads : public GameScreenTest {
 protected:
  void SetUp() override {
    GameScreenTest::SetUp();
    fs::create_directories("savegame");
    dialogsOff({"ShowPhase", "YourAction", "EnemyAction", "ShowSpentNonthing"});
    mEngine->onPass = [this] {
      if (front()) press(KEY_RETURN);
    };
  }
  void TearDown() override {
    if (mPlay) mPlay->Invalidate();
    mPlay = nullptr;
    GameScreenTest::TearDown();
  }

  struct Game {
    RACE race = HUMANS;  // the screen's side
    int level = 3;       // "misc" "AILevel"
    uint64_t seed = 1;   // the opponent's random source
    int turns = 8;       // own turns to play
    bool newAi = false;  // the second-generation opponent instead of the first
  };
  struct Played {
    int turns = 0;
    int loads = 0;
    int asserts = 0;
    std::string dump;                // both sides' states at the end
    std::map<uint32_t, int> orders;  // the driver's orders, by type
    std::string stuck;
  };
  // The demo scenario played through the screen; with reload, the game is
  // saved and loaded again at the start of each own turn after the first.
  Played play(const Game& g, bool reload) {
    Played out;
    enVelkorProfile::WriteInt("misc", "AILevel", static_cast<unsigned>(g.level));
    for (const char* key : {"UseNewAi", "UseNewAi2"})
      enVelkorProfile::WriteInt("misc", key, g.newAi ? 1 : 0);
    aiRandom::Seed(g.seed);
    useFrontEnd(&fe);
    XGameData* first = nullptr;
    XGameData* second = nullptr;
    XGameMaker::CreateGame(first, second, GT_SCENARIO, "./scenarios/twinisles.scn", g.race, true,
                           nullptr);
    EXPECT_TRUE(first && second);
    if (!first || !second) return out;
    mPlay = new XGameMain;
    mPlay->SetupGame(first, second);
    mPlay->RunGame();
    std::optional<ScreenDriver> driver(std::in_place, mPlay);
    driver->frontEnd = &fe;
    LogCapture log;
    int loadedAt = 0;
    for (int step = 0; step < 20000 && driver->Turns() < g.turns && !driver->Over(); ++step) {
      const int turn = driver->Turns();
      if (reload && turn > loadedAt && mPlay->pGameData->game_phase != GPH_SHOW_MOVEMENT) {
        loadedAt = turn;
        std::string name = "savegame/turn.svg";
        EXPECT_EQ(mPlay->SaveGame(name.data()), 1);
        EXPECT_EQ(mPlay->LoadGame(name.data()), 1);
        ++out.loads;
      }
      if (!driver->Step()) break;
    }
    out.turns = driver->Turns();
    out.stuck = driver->stuck;
    out.orders = driver->ordered;
    out.dump = Tools::DumpGame(*mPlay->pGameData);
    if (mPlay->pAI_GameData) out.dump += Tools::DumpGame(*mPlay->pAI_GameData);
    for (const std::string& line : LogCapture::Lines())
      out.asserts += line.find("[assert]") != std::string::npos;
    mPlay->Invalidate();
    mPlay = nullptr;
    mFrontEndHooks.reset();
    return out;
  }
  // Both games of g, compared.
  void expectTheSameGame(const Game& g) {
    SCOPED_TRACE(std::string(g.newAi ? "second" : "first") + " opponent, race " +
                 std::to_string(g.race) + " level " + std::to_string(g.level) + " seed " +
                 std::to_string(g.seed));
    const Played straight = play(g, false);
    const Played reloaded = play(g, true);
    ASSERT_EQ(straight.turns, g.turns) << straight.stuck;
    EXPECT_EQ(reloaded.turns, straight.turns) << reloaded.stuck;
    EXPECT_EQ(reloaded.loads, g.turns - 1);
    EXPECT_EQ(straight.asserts, 0);
    EXPECT_EQ(reloaded.asserts, 0);
    EXPECT_EQ(reloaded.orders, straight.orders);
    EXPECT_EQ(reloaded.dump, straight.dump);
  }

  DriverFrontEnd fe;
  XGameMain* mPlay = nullptr;
};

}  // namespace gamescreentest
