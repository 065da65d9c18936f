// Set-up of a game on the screen: the display orders of a new game, none for
// a loaded one, and the choice of the computer opponent.
#include <cstring>
#include <fstream>
#include <sstream>

#include "ai/turn/xai.h"
#include "ai/turn/xgamemaker.h"
#include "ai2/xai2.h"
#include "gamescreen/seams/hooks.h"
#include "gamescreen/textformat.h"
#include "gamescreen_fixture.h"
#include "ui/controls/textctrl.h"

namespace gamescreentest {
namespace {

using GameScreenSetup = GameScreenTest;

std::string goldenPath(const char* name) {
  return std::string(GAMESCREEN_GOLDEN_DIR).append("/").append(name).append(".txt");
}

// The orders as text against the golden file; TESSARCH_REGENERATE_GOLDEN=1
// writes it instead.
void checkGoldenOrders(const std::vector<COMMAND_DATA>& orders, const char* name) {
  std::string text;
  for (const auto& o : orders) text += describe(o) + "\n";
  const char* regenerate = std::getenv("TESSARCH_REGENERATE_GOLDEN");
  if (regenerate && std::string(regenerate) == "1") {
    std::ofstream(goldenPath(name)) << text;
    return;
  }
  std::ifstream in(goldenPath(name));
  ASSERT_TRUE(in) << "no golden list " << goldenPath(name);
  std::stringstream golden;
  golden << in.rdbuf();
  EXPECT_EQ(text, golden.str());
}

TEST_F(GameScreenSetup, NewDemoGameSendsTheGoldenOrdersAndALoadedOneNone) {
  XGameData* person = nullptr;
  XGameData* computer = nullptr;
  XGameMaker::CreateGame(person, computer, GT_SCENARIO, "scenarios/twinisles.scn", HUMANS, true,
                         nullptr);
  ASSERT_TRUE(person && computer);
  newScreen();
  view->orders.clear();
  EXPECT_EQ(screen->SetupGame(person, computer), 1);
  ASSERT_FALSE(view->orders.empty());
  checkGoldenOrders(view->orders, "setup_twinisles");
  // Every unit with a model is set up through the gate, each followed by its
  // code-170 order; the capitals go straight to the view.
  int units = 0;
  for (XUnit* u : person->all_units->units) units += u->IsInside() ? 0 : 1;
  int setups = 0, follows = 0;
  for (const auto& o : view->orders) {
    setups += o.code == 3 && o.id < 13000 ? 1 : 0;
    follows += o.code == 170 ? 1 : 0;
  }
  EXPECT_EQ(setups, units);
  EXPECT_EQ(follows, units);

  XGameData* person2 = nullptr;
  XGameData* computer2 = nullptr;
  XGameMaker::CreateGame(person2, computer2, GT_SCENARIO, "scenarios/twinisles.scn", HUMANS, true,
                         nullptr);
  ASSERT_TRUE(person2 && computer2);
  view->orders.clear();
  EXPECT_EQ(screen->SetupLoadedGame(person2, computer2), 1);
  EXPECT_TRUE(view->orders.empty());
  EXPECT_NE(screen->pAI, nullptr);
  EXPECT_EQ(GetComputerPlayer(), screen->pAI);
}

struct OpponentCase {
  const char* name;
  COLOR computer = GREEN;  // the computer side's colour
  int useNewAi = -1;       // "misc" "UseNewAi"; -1: 0, or missing in the first row
  int useNewAi2 = -1;      // "misc" "UseNewAi2"; the same
  GAME_TYPE type = GT_SCENARIO;
  int generation = 1;  // 0: none, 1: XAI, 2: XAI2
};

TEST_F(GameScreenSetup, ChoosesTheOpponentByTheComputerSidesColour) {
  for (const OpponentCase& c : {
           OpponentCase{.name = "green, keys missing", .generation = 1},
           OpponentCase{
               .name = "green reads UseNewAi2", .useNewAi = 0, .useNewAi2 = 1, .generation = 2},
           OpponentCase{
               .name = "green ignores UseNewAi", .useNewAi = 1, .useNewAi2 = 0, .generation = 1},
           OpponentCase{.name = "red reads UseNewAi",
           .computer = RED,
           .useNewAi = 1,
           .useNewAi2 = 0,
           .generation = 2},
           OpponentCase{.name = "red ignores UseNewAi2",
           .computer = RED,
           .useNewAi = 0,
           .useNewAi2 = 1,
           .generation = 1},
           OpponentCase{
               .name = "deathmatch", .useNewAi2 = 3, .type = GT_DEATHMATCH, .generation = 2},
           OpponentCase{.name = "hot seat", .useNewAi2 = 1, .type = GT_HOTSEAT, .generation = 0},
           OpponentCase{.name = "replay", .type = GT_REPLAY, .generation = 0},
           OpponentCase{.name = "online", .type = GT_ONLINE, .generation = 0},
       }) {
    SCOPED_TRACE(c.name);
    // The first row runs before any key is written: both are missing.
    if (c.useNewAi >= 0 || c.useNewAi2 >= 0) {
      enVelkorProfile::WriteInt("misc", "UseNewAi", c.useNewAi < 0 ? 0 : c.useNewAi);
      enVelkorProfile::WriteInt("misc", "UseNewAi2", c.useNewAi2 < 0 ? 0 : c.useNewAi2);
    }
    const RACE person = c.computer == GREEN ? ALIENS : HUMANS;
    auto gd = twoLands(GPH_COMBAT, person, c.type);
    auto other = twoLands(GPH_COMBAT, c.computer == GREEN ? HUMANS : ALIENS, c.type);
    other->player->player_type = PT_AI;
    gd->is_deathmatch = c.type == GT_DEATHMATCH;
    ASSERT_EQ(other->player->color, c.computer);
    newScreen();
    screen->SetupGame(gd.release(), other.release());
    switch (c.generation) {
      case 0:
        EXPECT_EQ(screen->pAI, nullptr);
        break;
      case 1:
        EXPECT_NE(dynamic_cast<XAI*>(screen->pAI), nullptr);
        break;
      case 2:
        EXPECT_NE(dynamic_cast<XAI2*>(screen->pAI), nullptr);
        break;
    }
    EXPECT_EQ(GetComputerPlayer(), screen->pAI);
    EXPECT_EQ(screen->mHotSeatOther != nullptr, c.type == GT_HOTSEAT);
    // A deathmatch starts with its sound.
    EXPECT_EQ(screen->sounds, c.type == GT_DEATHMATCH ? std::vector<int>{595} : std::vector<int>{});
    screen->Invalidate();  // deletes both states once
    screen = nullptr;
  }
}

}  // namespace
}  // namespace gamescreentest

namespace gamescreentest {
namespace {

// A store that knows one player.
class OneStore : public XClientStorage {
 public:
  bool RestoreGR(int, GAME_RECORD*) override { return false; }
  int RestoreHistory(int, XStream*) override { return 0; }
  int GetInPack(int, XPacket*) override { return 0; }
  int DelInPack(int) override { return 0; }
  int GetOutPack(int, XStream*) override { return 0; }
  int PutOutPack(int, XStream*) override { return 0; }
  int StoreTurn(int, XStream*) override { return 0; }
  bool StoreGR(int, const GAME_RECORD*) override { return false; }
  bool GetPlayerInfo(const char* name, std::string& rankKey) override {
    if (std::string(name) != "bob") return false;
    rankKey = "Major";
    return true;
  }
};

TEST_F(GameScreenSetup, OnlineInfoLineNamesTheOpponentWithItsRank) {
  OneStore store;
  RulesHooks rules = installedRulesHooks();
  rules.clientStorage = Quarn::hookTo<XClientStorage>(&store);
  ScopedRulesHooks withStore(std::move(rules));
  for (const char* name : {"bob", "eve"}) {
    auto game = twoLands(GPH_COMBAT, ALIENS, GT_ONLINE);
    game->game_id = 42;
    game->opponent->SetName(name);
    newScreen();
    screen->SetupGame(game.release(), nullptr);
    ASSERT_NE(screen->mInfoLine2, nullptr);
    // "Major" has no text in the tables: the key itself stands.
    EXPECT_STREQ(screen->mInfoLine2->GetText(), std::string(name) == "bob"
                                                    ? "Game 42, turn 0, Major bob"
                                                    : "Game 42, turn 0, eve");
    EXPECT_EQ(screen->pAI, nullptr);
    screen->Invalidate();
    screen = nullptr;
  }
  // A text whose conversions do not fit the arguments is shown as it stands.
  EXPECT_TRUE(FormatMatches("Game %d, turn %d, %s", "dds"));
  EXPECT_FALSE(FormatMatches("Game %s", "d"));
  EXPECT_FALSE(FormatMatches("%n%d", "d"));
  EXPECT_FALSE(FormatMatches("%*d", "dd"));
  EXPECT_FALSE(FormatMatches("%ld", "d"));
  EXPECT_TRUE(FormatMatches("100%% of %d", "d"));
}

}  // namespace
}  // namespace gamescreentest

namespace gamescreentest {
namespace {

// A front end that records the objectives scripts it is asked to run and
// counts the panels it made.
class RecordingFrontEnd : public XFrontEndSeam {
 public:
  int RunObjectives(const char* scriptName) override {
    objectives.push_back(scriptName);
    return 0;
  }
  std::vector<std::string> objectives;
};

TEST_F(GameScreenSetup, RunGameShowsTheObjectivesUnlessOnlineOrDeathmatch) {
  RecordingFrontEnd frontEnd;
  ScopedGameScreenHooks hooks({.frontEnd = Quarn::hookTo<XFrontEndSeam>(&frontEnd)});
  struct Case {
    const char* name;
    GAME_TYPE type = GT_SCENARIO;
    int deathmatch = 0;
    bool shown = true;
    const char* script = "scenarios/twinisles.scn";
    const char* objectives = "scenarios/twinisles.msc";
  };
  for (const Case& c :
       {Case{.name = "scenario"},
        Case{.name = "deathmatch", .type = GT_DEATHMATCH, .deathmatch = 1, .shown = false},
        Case{.name = "online", .type = GT_ONLINE, .shown = false},
        // A name with no room for an ending names no script.
        Case{.name = "short name", .script = "abc", .objectives = ""}}) {
    SCOPED_TRACE(c.name);
    frontEnd.objectives.clear();
    auto game = twoLands(GPH_END_TURN, ALIENS, c.type);
    game->is_deathmatch = c.deathmatch;
    std::strcpy(game->script_name, c.script);
    newScreen();
    screen->pGameData = game.release();
    XGameMain::isExitingFromGame = 1;
    screen->RunGame();
    EXPECT_EQ(XGameMain::isExitingFromGame, 0);
    EXPECT_EQ(frontEnd.objectives,
              c.shown ? std::vector<std::string>{c.objectives} : std::vector<std::string>{});
    // The panels are back in the tree after the objectives.
    ASSERT_NE(screen->mRightPanel, nullptr);
    EXPECT_EQ(screen->mRightPanel->mParent.get(), screen);
    EXPECT_EQ(screen->sounds, c.shown ? std::vector<int>{595} : std::vector<int>{});
    screen->Invalidate();
    screen = nullptr;
  }
}

}  // namespace
}  // namespace gamescreentest
