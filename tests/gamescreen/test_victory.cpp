// The victory check on the game screen: the dialog's buttons by kind of game
// and outcome, what each answer does (leave for the fitting menu, play next,
// fight on), "finish them" until the enemy is wiped out, and a replay that
// never asks.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <fstream>

#include "gamescreen/seams/hooks.h"
#include "gamescreen_fixture.h"
#include "lib/storewriter.h"
#include "online/base/session.h"
#include "online/store/clientstorage.h"
#include "rules/game/scenario.h"
#include "rules/script/scriptparser.h"

namespace {

using namespace Windows;
using gamescreentest::GameScreenTest;
using gamescreentest::RecordingScreen;

// A scenario whose sides have (or have not) met their conditions.
class DecidedScenario : public XScenario {
 public:
  DecidedScenario(XGameData* game, int playerWins, int opponentWins)
      : XScenario(game), mPlayer(playerWins), mOpponent(opponentWins) {}
  int CheckForVictory(XPlayer* side) override {
    return side == pGameData->player ? mPlayer : mOpponent;
  }
  using XScenario::CheckForVictory;

 private:
  int mPlayer, mOpponent;
};

// The front end's answers, recorded.
class VictoryFrontEnd : public XFrontEndSeam {
 public:
  int RunVictoryDialog(int mask, RACE, bool won, int score) override {
    masks.push_back(mask);
    wins.push_back(won);
    scores.push_back(score);
    return answer;
  }
  int MarkAsCompleted(const char*, float, int, const char*, bool training) override {
    marked.push_back(training);
    return 42;
  }
  std::string FirstOpenScenario(bool) override { return next; }
  int RunScrollText(const char* text, const char* music) override {
    scrolls.push_back(std::string(text) + " | " + music);
    return 1;
  }
  int StartCampaign(const char* mission, bool restart) override {
    campaigns.push_back(std::string(mission) + (restart ? " restart" : ""));
    return 1;
  }
  void StartScenario(const char* file, GAME_TYPE, RACE) override {
    started = file;
    if (onStart) onStart();
  }
  int RunObjectives(const char* script) override {
    objectives.push_back(script);
    return 1;
  }
  void OpenMainMenu() override { menus.push_back("main"); }
  void OpenSinglePlayerMenu() override { menus.push_back("single"); }
  void OpenHotSeatMenu() override { menus.push_back("hotseat"); }
  int answer = 4;
  std::string next;
  std::string started;
  std::function<void()> onStart;
  std::vector<std::string> objectives;
  std::vector<int> masks, scores;
  std::vector<bool> wins, marked;
  std::vector<std::string> menus, scrolls, campaigns;
};

class GameScreenVictory : public GameScreenTest {
 protected:
  void SetUp() override {
    GameScreenTest::SetUp();
    useFrontEnd(&fe);
    mEngine->onPass = [this] {
      if (front()) {
        ++answered;
        press(KEY_RETURN);
      }
    };
  }
  void TearDown() override { GameScreenTest::TearDown(); }
  // The rules' hooks of the screen, with those given on top.
  void rulesWith(const std::function<void(RulesHooks&)>& more) {
    mRules.reset();
    RulesHooks rules;
    provideGameScreenHooks(rules);
    more(rules);
    mRules.emplace(std::move(rules));
  }
  // A screen over a game of the kind, decided as asked (1: the player won,
  // 2: lost), with an enemy tank when asked.
  RecordingScreen* decided(GAME_TYPE kind, int outcome, GAME_PHASE phase = GPH_COMBAT,
                           bool enemyLeft = true, RACE side = ALIENS) {
    auto game = twoLands(phase, side, kind);
    if (enemyLeft) {
      EXPECT_NE(Tools::PlaceUnit(*game, U_TANK, {5, 5}), nullptr);
    }
    delete game->scenario;
    game->scenario = new DecidedScenario(game.get(), outcome == 1, outcome == 2);
    newScreen();
    screen->pGameData = game.release();
    return screen;
  }

  // alice's local store holding the undecided game 42, alice logged in.
  static void storeGame42() {
    std::ofstream("store.txt", std::ios::trunc)
        << "player alice alice\n"
           "game 42 player1=alice player2=bob scenario=twinisles result1=5 result2=5\n";
    std::string error;
    std::filesystem::remove_all("save");
    ASSERT_TRUE(Tools::WriteStore("store.txt", ".", &error)) << error;
    Online::SetCurrentPlayer("alice", "alice");
  }

  VictoryFrontEnd fe;
  int answered = 0;
};

// The lobby the game screen leaves for, recorded.
class RecordingOnline : public XOnlineSeam {
 public:
  void OpenLobby(int state) override { lobbies.push_back(state); }
  std::vector<int> lobbies;
};

TEST_F(GameScreenVictory, TheButtonsByKindOfGame) {
  struct Case {
    const char* what;
    GAME_TYPE kind;
    int outcome;
    GAME_PHASE phase = GPH_COMBAT;
    bool enemyLeft = true;
    int answer = 4;
    int mask;
    int score = -1;
    int result = 1;
    std::vector<std::string> menus = {"single"};
  };
  // clang-format off
  const std::vector<Case> cases = {
      {.what = "hot seat, start of turn", .kind = GT_HOTSEAT, .outcome = 1,
       .phase = GPH_SHOW_MOVEMENT, .mask = 0x25, .menus = {"hotseat"}},
      {.what = "hot seat, during a turn", .kind = GT_HOTSEAT, .outcome = 2, .answer = 64,
       .mask = 0x61, .result = 0, .menus = {}},
      {.what = "scenario won", .kind = GT_SCENARIO, .outcome = 1, .mask = 0x35, .score = 42},
      {.what = "training won", .kind = GT_TRAINING, .outcome = 1, .mask = 0x35},
      {.what = "scenario lost", .kind = GT_SCENARIO, .outcome = 2, .mask = 0x27},
      {.what = "deathmatch won, enemy left", .kind = GT_DEATHMATCH, .outcome = 1, .mask = 0x2D},
      {.what = "deathmatch won, enemy gone", .kind = GT_DEATHMATCH, .outcome = 1,
       .enemyLeft = false, .mask = 0x25},
      {.what = "deathmatch lost", .kind = GT_DEATHMATCH, .outcome = 2, .mask = 0x27},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fe = VictoryFrontEnd{};
    fe.answer = c.answer;
    XGameMain::isExitingFromGame = 0;
    RecordingScreen* s = decided(c.kind, c.outcome, c.phase, c.enemyLeft);
    EXPECT_EQ(s->CheckForVictory(), c.result);
    EXPECT_EQ(fe.masks, std::vector<int>{c.mask});
    EXPECT_EQ(fe.wins, std::vector<bool>{c.outcome == 1});
    EXPECT_EQ(fe.scores, std::vector<int>{c.score});
    EXPECT_EQ(fe.menus, c.menus);
    EXPECT_EQ(XGameMain::isExitingFromGame, c.result);
    s->Invalidate();
    screen = nullptr;
  }
}

TEST_F(GameScreenVictory, HotSeatPlaysTheJingleOfTheOutcome) {
  RecordingScreen* s = decided(GT_HOTSEAT, 2);
  fe.answer = 64;
  s->CheckForVictory();
  EXPECT_EQ(s->sounds, std::vector<int>{609});
}

TEST_F(GameScreenVictory, FinishThemGoesOnUntilTheEnemyIsWipedOut) {
  RecordingScreen* s = decided(GT_DEATHMATCH, 1);
  fe.answer = 8;
  EXPECT_EQ(s->CheckForVictory(), 0);
  EXPECT_EQ(s->mFinishThem, 1);
  EXPECT_EQ(XGameMain::isExitingFromGame, 0);
  EXPECT_EQ(s->CheckForVictory(), 0);  // the tank still stands: no dialog
  EXPECT_EQ(fe.masks.size(), 1u);
  s->pGameData->all_units->Destroy();
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) s->pGameData->logic_map->SetUnit(x, y, nullptr);
  fe.answer = 4;
  EXPECT_EQ(s->CheckForVictory(), 1);
  EXPECT_EQ(fe.masks, (std::vector<int>{0x2D, 0x25}));
}

TEST_F(GameScreenVictory, PlayNextStartsTheFirstOpenScenarioOrSaysAllAreDone) {
  RecordingScreen* s = decided(GT_SCENARIO, 1);
  fe.answer = 16;
  fe.next = "./scenarios/twinisles.scn";
  EXPECT_EQ(s->CheckForVictory(), 1);
  EXPECT_EQ(fe.started, "./scenarios/twinisles.scn");
  EXPECT_TRUE(fe.menus.empty());
  s->Invalidate();
  screen = nullptr;

  XGameMain::isExitingFromGame = 0;
  fe = VictoryFrontEnd{};
  fe.answer = 16;
  s = decided(GT_TRAINING, 1);
  EXPECT_EQ(s->CheckForVictory(), 1);
  EXPECT_EQ(answered, 1);  // "warning_023"
  EXPECT_TRUE(fe.started.empty());
  EXPECT_EQ(fe.menus, std::vector<std::string>{"single"});
}

// "Play next" starts the next game while the left screen's code still runs;
// the next game's set-up clears the static exit flag. The left screen, gone
// afterwards, neither unloads the next game's view nor switches it to the
// menu's background.
TEST_F(GameScreenVictory, TheScreenLeftForTheNextGameLeavesItsViewAlone) {
  RecordingScreen* left = decided(GT_TRAINING, 1);
  fe.answer = 16;
  fe.next = "next.scn";
  RecordingScreen* next = nullptr;
  fe.onStart = [&] {
    next = newScreen();
    XGameMain::isExitingFromGame = 0;
    view->unloads = 0;
    view->loads.clear();
  };
  EXPECT_EQ(left->CheckForVictory(), 1);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(left->ExitFromGame(), 0);
  left->Invalidate();
  EXPECT_EQ(view->unloads, 0);
  EXPECT_TRUE(view->loads.empty());
  EXPECT_EQ(XGameMain::theGameMain, next);
  EXPECT_EQ(XGameMain::isExitingFromGame, 0);
}

// A game decided as its first phase begins: the screen is left, and the
// rest of its start (the objectives, the cleared exit flag) does not follow.
TEST_F(GameScreenVictory, AGameDecidedAsItStartsShowsNoObjectives) {
  RecordingScreen* s = decided(GT_TRAINING, 2, GPH_GUERILLA);
  fe.answer = 4;
  s->RunGame();
  EXPECT_EQ(fe.masks, std::vector<int>{0x27});
  EXPECT_EQ(fe.menus, std::vector<std::string>{"single"});
  EXPECT_TRUE(fe.objectives.empty());
  EXPECT_EQ(XGameMain::isExitingFromGame, 1);
}

TEST_F(GameScreenVictory, AReplayAndAnUndecidedGameAskNothing) {
  RecordingScreen* s = decided(GT_REPLAY, 1);
  EXPECT_EQ(s->CheckForVictory(), 0);
  s->Invalidate();
  screen = nullptr;
  s = decided(GT_SCENARIO, 0);
  EXPECT_EQ(s->CheckForVictory(), 0);
  EXPECT_TRUE(fe.masks.empty());
  EXPECT_EQ(s->ExitFromGame(), 1);
  EXPECT_EQ(s->ExitFromGame(), 0);  // the screen is being left already
  EXPECT_EQ(fe.menus, std::vector<std::string>{"single"});
}

// A campaign step of "coast.msn" (two steps) decided: the won last step
// records the step and the mission and asks for the closing text; a won
// first step goes on with the mission; a lost step plays it again.
TEST_F(GameScreenVictory, CampaignStepsGoOnAndTheLastAsksForTheClosingText) {
  rulesWith([](RulesHooks& r) { r.missionSteps = [](const char*) { return 2; }; });
  std::snprintf(XGameMain::mission_name, sizeof XGameMain::mission_name, "coast.msn");
  struct Case {
    const char* what;
    int step;
    int outcome;
    int answer;
    int mask;
    size_t marked;
    std::vector<std::string> scrolls = {};
    std::vector<std::string> campaigns = {};
    std::vector<std::string> menus = {};
  };
  // clang-format off
  const std::vector<Case> cases = {
      {.what = "last step won", .step = 2, .outcome = 1, .answer = 4, .mask = 0x25, .marked = 2,
       .scrolls = {"Both isles are free. The aliens will not come back to the coast. | epic.ogg"},
       .menus = {"single"}},
      {.what = "first step won, play next", .step = 1, .outcome = 1, .answer = 16, .mask = 0x35,
       .marked = 1, .campaigns = {"coast.msn"}},
      {.what = "first step won, exit", .step = 1, .outcome = 1, .answer = 4, .mask = 0x35,
       .marked = 1, .menus = {"single"}},
      {.what = "step lost, play again", .step = 1, .outcome = 2, .answer = 2, .mask = 0x27,
       .marked = 0, .campaigns = {"coast.msn"}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fe = VictoryFrontEnd{};
    fe.answer = c.answer;
    XGameMain::isExitingFromGame = 0;
    RecordingScreen* s = decided(GT_CAMPAIGN, c.outcome);
    s->pGameData->script_type = SCT_SCENARIO_SAVE;
    s->pGameData->scenario->nStep = c.step;
    EXPECT_EQ(s->CheckForVictory(), 1);
    EXPECT_EQ(fe.masks, std::vector<int>{c.mask});
    EXPECT_EQ(fe.marked.size(), c.marked);
    EXPECT_EQ(fe.scrolls, c.scrolls);
    EXPECT_EQ(fe.campaigns, c.campaigns);
    EXPECT_EQ(fe.menus, c.menus);
    s->Invalidate();
    screen = nullptr;
  }
  XGameMain::mission_name[0] = 0;
}

// Online: the outcome goes into the local seat's own result word of the
// game's record in the real store; the other word stays as it was.
TEST_F(GameScreenVictory, OnlineResultsGoIntoTheLocalSeatsWordOfTheStore) {
  rulesWith([](RulesHooks& r) { Online::provideStoreHooks(r); });
  struct Case {
    const char* what;
    RACE side;  // ALIENS hold RED, the first seat
    int outcome;
    int mask;
    int32_t result1, result2;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"first seat won",   ALIENS, 1, 0x25, 2, 5},
      {"first seat lost",  ALIENS, 2, 0xA5, 4, 5},
      {"second seat won",  HUMANS, 1, 0x25, 5, 2},
      {"second seat lost", HUMANS, 2, 0xA5, 5, 4},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    storeGame42();
    fe = VictoryFrontEnd{};
    XGameMain::isExitingFromGame = 0;
    RecordingScreen* s = decided(GT_ONLINE, c.outcome, GPH_COMBAT, true, c.side);
    s->pGameData->game_id = 42;
    EXPECT_EQ(s->CheckForVictory(), 1);
    EXPECT_EQ(fe.masks, std::vector<int>{c.mask});
    GAME_RECORD record;
    ASSERT_EQ(Online::XClientStorage::RestoreGR(42, record), 1);
    EXPECT_EQ(record.result1, c.result1);
    EXPECT_EQ(record.result2, c.result2);
    s->Invalidate();
    screen = nullptr;
  }
  Online::SetCurrentPlayer(nullptr, nullptr);
}

// An online turn handed over: the screen, held by its parent alone as in
// the game, goes and opens the lobby once (state 3, which asks to send the
// turn now; 2 after a defeat), whatever the check of victory decided; the
// turn waits in the store.
TEST_F(GameScreenVictory, AnOnlineTurnHandedOverLeavesForTheLobbyOnce) {
  rulesWith([](RulesHooks& r) { Online::provideStoreHooks(r); });
  struct Case {
    const char* what;
    int outcome;
    std::vector<int> masks, lobbies;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"undecided", 0, {},     {3}},
      {"won",       1, {0x25}, {3}},
      {"lost",      2, {0xA5}, {2}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    storeGame42();
    fe = VictoryFrontEnd{};
    RecordingOnline online;
    mFrontEndHooks.emplace(GameScreenHooks{.frontEnd = Quarn::hookTo<XFrontEndSeam>(&fe),
                                           .online = Quarn::hookTo<XOnlineSeam>(&online)});
    XGameMain::isExitingFromGame = 0;
    RecordingScreen* s = decided(GT_ONLINE, c.outcome, GPH_DISCLOSE);
    s->pGameData->game_id = 42;
    XPtr<XWin> parent(new XWin);
    parent->Add(s, false);
    screen = nullptr;
    EXPECT_EQ(s->onBeginEndTurn(), 1);
    EXPECT_EQ(parent->mChildren.size(), 0u) << "the screen is gone";
    EXPECT_EQ(fe.masks, c.masks);
    EXPECT_EQ(online.lobbies, c.lobbies);
    EXPECT_EQ(Online::XClientStorage::GetOutPack(42, nullptr), 1);
    parent->Invalidate();
  }
  Online::SetCurrentPlayer(nullptr, nullptr);
}

}  // namespace
