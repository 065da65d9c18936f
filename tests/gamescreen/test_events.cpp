// The country events shown after the animation, and the move order with
// its question before an unattacked neutral country.
#include "gamescreen_fixture.h"
#include "rules/game/movecmds.h"

namespace gamescreentest {
namespace {

class GameScreenEvents : public GameScreenTest {
 protected:
  void SetUp() override {
    GameScreenTest::SetUp();
    dialogsOff({"EnemyAction", "YourAction"});
  }
};

struct EventCase {
  const char* name;
  int32_t event = CE_BORDER_WON;
  COLOR ally = GREEN;  // Borduria's secret ally (the player is RED)
  int disclosed = 1;
  COLOR capital = RED;  // its capital's colour
  COLOR attackedBy = COLOR_NONE;
  GAME_PHASE phase = GPH_COMBAT;
  GAME_TYPE type = GT_SCENARIO;
  std::vector<int> sounds = {};
  bool flagRemoved = false;
};

TEST_F(GameScreenEvents, CountryEventsCaseByCase) {
  for (const EventCase& c : {
           EventCase{
               .name = "indemnity from the enemy's ally", .sounds = {702}, .flagRemoved = true},
           EventCase{.name = "own ally lost, indemnity takeable",
           .ally = RED,
           .capital = GREEN,
           .sounds = {717},
           .flagRemoved = true},
           EventCase{.name = "enemy's hidden ally lost",
           .ally = GREEN,
           .disclosed = 0,
           .capital = GREEN,
           .attackedBy = RED,
           .sounds = {725}},
           EventCase{.name = "neutral entered, nothing to take",
           .ally = RED,
           .disclosed = 0,
           .attackedBy = RED,
           .sounds = {710}},
           EventCase{.name = "replay: only the flag", .type = GT_REPLAY, .flagRemoved = true},
           EventCase{.name = "attacked while shown",
           .event = CE_ATTACKED,
           .ally = RED,
           .disclosed = 0,
           .attackedBy = GREEN,
           .phase = GPH_SHOW_MOVEMENT,
           .sounds = {673}},
           EventCase{.name = "attacked outside the show",
           .event = CE_ATTACKED,
           .ally = RED,
           .disclosed = 0,
           .attackedBy = GREEN},
           EventCase{.name = "capital taken while shown",
           .event = CE_CAPITAL_TAKEN,
           .capital = GREEN,
           .phase = GPH_SHOW_MOVEMENT},
           EventCase{.name = "liberated", .event = CE_LIBERATED, .sounds = {666}},
           EventCase{.name = "unknown code", .event = 9},
       }) {
    SCOPED_TRACE(c.name);
    auto game = twoLands(c.phase, ALIENS, c.type);
    game->is_deathmatch = 1;  // no scenario victory check
    XCountry* k = game->GetCountry(2u);
    k->colSecretAlly = c.ally;
    k->bDisclosed = c.disclosed;
    k->colCapitalColor = c.capital;
    k->colAttackedBy = c.attackedBy;
    k->am.amContribution = 50;
    newScreen();
    screen->pGameData = game.release();
    view->orders.clear();
    screen->UpdateCountry({.event = c.event, .cid = 2});
    screen->ProcessUpdatedCountry();
    EXPECT_TRUE(screen->mCountryEvents.empty());
    EXPECT_EQ(screen->sounds, c.sounds);
    // The border is always refreshed first (the capital's colour).
    ASSERT_FALSE(view->orders.empty());
    EXPECT_EQ(view->orders[0].code, 9u);
    EXPECT_EQ(view->orders[0].id, kBorduriaCity);
    const bool removed = view->orders.size() == 2 && view->orders[1].code == 11 &&
                         view->orders[1].id == kBorduriaCity;
    EXPECT_EQ(removed, c.flagRemoved);
    EXPECT_LE(view->orders.size(), 2u);
    screen->Invalidate();
    screen = nullptr;
  }
}

TEST_F(GameScreenEvents, GodModeOnlyRefreshesTheBorders) {
  auto game = twoLands();
  newScreen();
  screen->pGameData = game.release();
  gGodMode = 1;
  screen->UpdateCountry({.event = CE_LIBERATED, .cid = 2});
  screen->UpdateCountry({.event = CE_LIBERATED, .cid = 1});
  screen->ProcessUpdatedCountry();
  gGodMode = 0;
  EXPECT_TRUE(screen->sounds.empty());
  EXPECT_EQ(view->codes(), (std::vector<uint32_t>{9, 9}));
}

using GameScreenMove = GameScreenTest;

TEST_F(GameScreenMove, AskedOnceBeforeANeutralCountryAndNothingOnAQuit) {
  struct Case {
    const char* name;
    int key = 0;  // the key that answers the question; 0: a quit
    bool recorded = true;
    int endX = 0;  // the move's end column
  };
  for (const Case& c : {Case{.name = "invade", .key = KEY_RETURN, .endX = 4},
                        Case{.name = "cancel", .key = KEY_ESCAPE, .endX = 3},
                        Case{.name = "quit", .key = 0, .recorded = false}}) {
    SCOPED_TRACE(c.name);
    auto game = twoLands();
    XUnit* tank = Tools::PlaceUnit(*game, U_TANK_A, {2, 4});
    ASSERT_NE(tank, nullptr);
    newScreen();
    screen->pGameData = game.release();
    int asked = 0;
    steps({[&] {
      ++asked;
      if (c.key)
        press(c.key);
      else
        mEngine->quitRequested();
    }});
    screen->MoveUnit(tank->id, XPOS(4, 4));
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(screen->added.size(), c.recorded ? 1u : 0u);
    if (c.recorded) {
      auto* move = dynamic_cast<XMoveCmd*>(screen->added[0].get());
      ASSERT_NE(move, nullptr);
      EXPECT_EQ(move->GetActiveUnit(), tank->id);
      EXPECT_EQ(move->to.x, c.endX);
    }
    EXPECT_EQ(screen->sounds, c.key == KEY_RETURN ? std::vector<int>{681} : std::vector<int>{});
    screen->Invalidate();
    screen = nullptr;
    mEngine->mQuit = 0;
  }
}

}  // namespace
}  // namespace gamescreentest
