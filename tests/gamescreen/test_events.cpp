// The country events shown after the animation and their dialogs' words,
// and the move order with its question before an unattacked country.
#include "gamescreen_fixture.h"
#include "rules/game/movecmds.h"
#include "ui/dialogs/stddialog.h"

namespace gamescreentest {
namespace {

// Fixture for country events with no dialog in the way: the two dialog groups are switched off, so
// a case is judged by the sounds the screen plays and the orders it gives the view.
// GameScreenEventDialogs derives from it and switches the same groups on again to check the words.
class GameScreenEvents : public GameScreenTest {
 protected:
  void SetUp() override {
    GameScreenTest::SetUp();
    dialogsOff({"EnemyAction", "YourAction"});
  }
  // A deathmatch (no scenario victory check) of the case's phase and kind
  // with Borduria (id 2) as the case sets it, its contribution 50.
  template <class Case>
  static std::unique_ptr<XGameData> borduriaGame(const Case& c) {
    // Reads the members phase, type, ally, disclosed, capital and attackedBy by name, so EventCase
    // and the local Case of the dialog test both fit without a common base. Renaming one of them
    // breaks the build here.
    auto game = twoLands(c.phase, ALIENS, c.type);
    game->is_deathmatch = 1;
    XCountry* k = game->GetCountry(2u);
    k->colSecretAlly = c.ally;
    k->bDisclosed = c.disclosed;
    k->colCapitalColor = c.capital;
    k->colAttackedBy = c.attackedBy;
    // This amount comes back in the words of the CE_DISCLOSED row, "It brings the enemy 50.", so
    // the two have to change together.
    k->am.amContribution = 50;
    return game;
  }
};

// A row names just what differs from these defaults. The first row leaves the country as it is
// here, GREEN's revealed ally with a RED capital, and expects sound 702 and the flag removed. The
// replay row has the same country under GT_REPLAY and expects the flag removed in silence.
struct EventCase {
  const char* name;
  int32_t event = CE_BORDER_WON;
  COLOR ally = GREEN;  // Borduria's secret ally (the player is RED)
  int disclosed = 1;
  COLOR capital = RED;  // its capital's colour
  COLOR attackedBy = COLOR_NONE;
  GAME_PHASE phase = GPH_COMBAT;
  GAME_TYPE type = GT_SCENARIO;
  // Compared as a whole list, so an empty one demands silence.
  std::vector<int> sounds = {};
  // Whether a second order, code 11, has to follow the border refresh.
  bool flagRemoved = false;
};

TEST_F(GameScreenEvents, CountryEventsCaseByCase) {
  // The "unknown code" row relies on the defaults too: event 9 must leave the queue and refresh
  // the border, with neither a sound nor a flag order.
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
    auto game = borduriaGame(c);
    newScreen();
    // The unique_ptr gives the game up to the screen's raw pointer and is empty afterwards, so
    // game can't be used below this line.
    screen->pGameData = game.release();
    // Drops the orders of earlier cases and of building the screen, so that orders[0] below is the
    // first one this event causes.
    view->orders.clear();
    screen->UpdateCountry({.event = c.event, .cid = 2});
    screen->ProcessUpdatedCountry();
    // A handled event has to leave the queue, or the next call would handle it a second time.
    EXPECT_TRUE(screen->mCountryEvents.empty());
    EXPECT_EQ(screen->sounds, c.sounds);
    // The border is always refreshed first (the capital's colour).
    ASSERT_FALSE(view->orders.empty());
    EXPECT_EQ(view->orders[0].code, 9u);
    EXPECT_EQ(view->orders[0].id, kBorduriaCity);
    // True for exactly two orders, the second being code 11 for Borduria's city. The same order in
    // another place or for another city doesn't count.
    const bool removed = view->orders.size() == 2 && view->orders[1].code == 11 &&
                         view->orders[1].id == kBorduriaCity;
    EXPECT_EQ(removed, c.flagRemoved);
    // Not covered by the check above: three orders make removed false, which a row without a flag
    // removal would accept.
    EXPECT_LE(view->orders.size(), 2u);
    screen->Invalidate();
    screen = nullptr;
  }
}

// Two liberated countries are queued and handled by one ProcessUpdatedCountry() call. Outside this
// mode the same event plays sound 666, as the "liberated" row shows; here it must stay silent.
TEST_F(GameScreenEvents, GodModeOnlyRefreshesTheBorders) {
  auto game = twoLands();
  newScreen();
  screen->pGameData = game.release();
  gGodMode = 1;
  screen->UpdateCountry({.event = CE_LIBERATED, .cid = 2});
  screen->UpdateCountry({.event = CE_LIBERATED, .cid = 1});
  screen->ProcessUpdatedCountry();
  // The flag is global, so it is set back before the checks; left at 1 it would change the tests
  // that run afterwards.
  gGodMode = 0;
  EXPECT_TRUE(screen->sounds.empty());
  // The exact list rules out flag orders as well. The orders aren't cleared in this test, so
  // building the screen must not add one either.
  EXPECT_EQ(view->codes(), (std::vector<uint32_t>{9, 9}));
}

// A standard dialog as shown: its type, text and further text.
struct ShownDialog {
  int type;
  std::string text, more;
  // EXPECT_EQ on two vectors of dialogs needs this comparison; type, text and further text must
  // all agree.
  bool operator==(const ShownDialog&) const = default;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ShownDialog. Without it a failed comparison would print the raw bytes instead of the words.
void PrintTo(const ShownDialog& d, std::ostream* os) {
  *os << "{" << d.type << ", \"" << d.text << "\", \"" << d.more << "\"}";
}

// The events' dialogs shown, recorded and answered.
class GameScreenEventDialogs : public GameScreenEvents {
 protected:
  // The base SetUp() writes the two groups off, so switching them on has to come after it.
  void SetUp() override {
    GameScreenEvents::SetUp();
    for (const char* group : {"EnemyAction", "YourAction"})
      enVelkorProfile::WriteInt("dialogs", group, 1);
    // Notes the dialog in front, then answers it with RETURN. A dialog still in front at the next
    // pass would be noted twice, so the expected lists depend on RETURN closing it. Windows of
    // other types are answered but not noted, and a null mMore is stored as empty text.
    mEngine->onPass = [this] {
      if (auto* d = dynamic_cast<XStdDialog*>(front()))
        shown.push_back({d->mInfo->type, dialogText(d), d->mMore ? d->mMore : ""});
      if (front()) press(KEY_RETURN);
    };
  }
  // Grows in the order of showing and isn't emptied by the hook, so a test with several cases
  // clears it before each one.
  std::vector<ShownDialog> shown;
};

TEST_F(GameScreenEventDialogs, EachCountryEventSaysWhatHappenedToWhom) {
  // Borduria (id 2) is the event's country; the player is RED, the enemy
  // GREEN.
  struct Case {
    const char* name;
    int32_t event = CE_ATTACKED;
    COLOR ally = COLOR_NONE;  // Borduria's secret ally
    int disclosed = 0;
    COLOR capital = GREEN;  // its capital's colour
    COLOR attackedBy = GREEN;
    GAME_PHASE phase = GPH_SHOW_MOVEMENT;
    GAME_TYPE type = GT_SCENARIO;
    bool redOnCapital = false, greenInside = false;  // tanks in Borduria
    // Decides the further text after a capture: with 6 the dialog warns of guerrillas, with 0 it
    // has no further text.
    int guerrilla = 6;                               // Borduria's guerrilla money
    std::vector<ShownDialog> dialogs;
  };
  // The player's tank takes the capital of Borduria, the enemy's revealed
  // ally, in the player's combat phase.
  const auto ownCapture = [](Case c) {
    c.event = CE_CAPITAL_TAKEN;
    c.ally = GREEN;
    c.disclosed = 1;
    c.capital = RED;
    c.attackedBy = RED;
    c.phase = GPH_COMBAT;
    c.redOnCapital = true;
    return c;
  };
  // The border of Borduria, the player's revealed ally, changes while the
  // player's tank holds its capital.
  const auto ownAllysBorder = [](Case c) {
    c.event = CE_BORDER_WON;
    c.ally = RED;
    c.disclosed = 1;
    c.capital = RED;
    c.redOnCapital = true;
    return c;
  };
  for (const Case& c : {
           Case{.name = "hidden ally attacked",
          .ally = RED,
          .dialogs = {{31, "The enemy is attacking Borduria, your secret ally.", ""}}},
           Case{.name = "revealed ally attacked",
           .ally = RED,
           .disclosed = 1,
           .dialogs = {{31, "The enemy is attacking Borduria, your ally.", ""}}},
           Case{.name = "neutral attacked",
           .dialogs = {{31, "The enemy is attacking Borduria, a neutral country.", ""}}},
           Case{.name = "ally's capital taken by the enemy",
           .event = CE_CAPITAL_TAKEN,
           .ally = RED,
           .disclosed = 1,
           .dialogs = {{32, "The enemy has taken the capital of Borduria.", ""}}},
           Case{.name = "capital not the enemy's: nothing to tell",
           .event = CE_CAPITAL_TAKEN,
           .ally = RED,
           .disclosed = 1,
           .capital = RED},
           Case{.name = "enemy's ally revealed, its last hidden one",
           .event = CE_DISCLOSED,
           .ally = GREEN,
           .disclosed = 1,
           .attackedBy = COLOR_NONE,
           .dialogs = {{24,
                        "Borduria is revealed as the enemy's secret ally. It brings the "
                        "enemy 50.",
                        ""},
                       {0, "Borduria was the enemy's last secret ally.", ""}}},
           ownCapture({.name = "own turn: capital taken, the enemy still inside",
           .greenInside = true,
           .dialogs = {{33, "You have taken the capital of Borduria.",
                        "Enemy units still stand in this country."}}}),
           ownCapture({.name = "own turn: capital taken, the country held",
           .dialogs = {{33, "You have taken the capital of Borduria.",
                        "The enemy may set up guerrillas in this country."}}}),
           ownCapture({.name = "own turn: capital taken, the country held, no guerrilla money",
           .guerrilla = 0,
           .dialogs = {{33, "You have taken the capital of Borduria.", ""}}}),
           // The border of the player's revealed ally won back whole, or left
           // contested by a bomb: then no side holds it.
           ownAllysBorder({.name = "own ally's border won back whole",
           .phase = GPH_COMBAT,
           .dialogs = {{36, "Borduria can buy units.", "Money left to spend: 3."}}}),
           ownAllysBorder({.name = "own ally's border left contested by a bomb",
           .greenInside = true,
           .dialogs = {{36, "No side holds all of Borduria now: no units can be bought for it.",
                        ""}}}),
       }) {
    SCOPED_TRACE(c.name);
    auto game = borduriaGame(c);
    // borduriaGame() doesn't set this amount, so it is put in before the screen takes the game.
    game->GetCountry(2u)->am.amGuerilla = c.guerrilla;
    // U_TANK_A is the player's kind of tank and U_TANK the enemy's. A tank that can't be placed
    // ends the test, since the case would otherwise check a different situation from the one it
    // names.
    if (c.redOnCapital) ASSERT_NE(Tools::PlaceUnit(*game, U_TANK_A, {6, 2}), nullptr);
    if (c.greenInside) ASSERT_NE(Tools::PlaceUnit(*game, U_TANK, {5, 5}), nullptr);
    newScreen();
    screen->pGameData = game.release();
    shown.clear();
    screen->UpdateCountry({.event = c.event, .cid = 2});
    screen->ProcessUpdatedCountry();
    // Order and number count too: the revealed ally must give dialog 24 and then dialog 0, and a
    // row without dialogs must show none.
    EXPECT_EQ(shown, c.dialogs);
    screen->Invalidate();
    screen = nullptr;
  }
}

// The country is GREEN's secret ally in both rows. While that is hidden the question may not give
// it away, so it names the disclosure money, 9, instead of the contribution, 12, and the guerrilla
// money, 6.
TEST_F(GameScreenEventDialogs, TheInvasionQuestionNamesTheMoneyItsWordsSay) {
  struct Case {
    const char* name;
    int disclosed;  // Borduria is the enemy's secret ally
    const char* more;
  };
  for (const Case& c : {
           Case{.name = "the enemy's revealed ally",
          .disclosed = 1,
          .more = "It earns 3 a turn. Contribution 12, guerrilla money 6.[/chapter]"},
           Case{.name = "maybe the enemy's hidden ally",
           .disclosed = 0,
           .more = "It earns 3 a turn. Disclosure money: 9.[/chapter]"},
       }) {
    SCOPED_TRACE(c.name);
    auto game = twoLands();
    XUnit* tank = Tools::PlaceUnit(*game, U_TANK_A, {2, 4});
    ASSERT_NE(tank, nullptr);
    XCountry* k = game->GetCountry(2u);
    k->colSecretAlly = GREEN;
    k->bDisclosed = c.disclosed;
    // The four amounts differ, so a sum taken from the wrong field shows up in the text. Assigning
    // the whole struct also resets the members not named here.
    k->am = {.amRevenueDoze = 3, .amContribution = 12, .amGuerilla = 6, .amDisclosure = 9};
    newScreen();
    screen->pGameData = game.release();
    shown.clear();
    // tank is still valid: release() moved the ownership of the game without destroying it. The
    // fixture's hook answers the question with RETURN.
    screen->MoveUnit(tank->id, XPOS(4, 4));
    EXPECT_EQ(shown, (std::vector<ShownDialog>{{38, "Invade Borduria?", c.more}}));
    screen->Invalidate();
    screen = nullptr;
  }
}

using GameScreenMove = GameScreenTest;

// Moves a tank from column 2 to column 4, which lies in Borduria. RETURN lets it go the whole way,
// ESCAPE still records a move but one that ends at column 3, before the border, and a quit records
// nothing.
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
    // Has to be an ASSERT, as added[0] is read next.
    ASSERT_EQ(screen->added.size(), c.recorded ? 1u : 0u);
    if (c.recorded) {
      auto* move = dynamic_cast<XMoveCmd*>(screen->added[0].get());
      ASSERT_NE(move, nullptr);
      EXPECT_EQ(move->GetActiveUnit(), tank->id);
      EXPECT_EQ(move->to.x, c.endX);
    }
    // The sound belongs to the invasion: the shortened move after ESCAPE is recorded without it.
    EXPECT_EQ(screen->sounds, c.key == KEY_RETURN ? std::vector<int>{681} : std::vector<int>{});
    screen->Invalidate();
    screen = nullptr;
    // mQuit is the engine's and outlasts the screen of a case, so dropping the screen doesn't
    // reset it.
    mEngine->mQuit = 0;
  }
}

}  // namespace
}  // namespace gamescreentest
