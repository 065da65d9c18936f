// The combat clicks the help line invites, for units and planes: each one
// orders, asks, or says in a message why it orders nothing; and what the
// help line offers a plane that has bombed or has just landed.
#include <functional>
#include <string>
#include <vector>

#include "ai/turn/xgamemaker.h"
#include "gamescreen/textformat.h"
#include "gamescreen_fixture.h"
#include "rules/board/logicmap.h"
#include "rules/game/firecmds.h"
#include "rules/game/movecmds.h"
#include "screen_driver.h"
#include "ui/dialogs/stddialog.h"

namespace gamescreentest {
namespace {

using HelpKeys = std::vector<std::string>;

// 20 x 8: Arcadia (columns 0-3, capital (2, 2)), a strait of sea (columns 4
// and 5), Borduria (columns 6-16, capital (8, 2)) and Caledon (columns
// 17-19, capital (18, 2)).
const char* kStrait =
    "size 20 8\n"
    "country A 1 \"Arcadia\" econ 0 capital 2 2\n"
    "country B 2 \"Borduria\" econ 1 capital 8 2\n"
    "country C 3 \"Caledon\" econ 2 capital 18 2\n"
    "terrain\n"
    "2222~~22222222222222\n2222~~22222222222222\n2222~~22222222222222\n"
    "2222~~22222222222222\n2222~~22222222222222\n2222~~22222222222222\n"
    "2222~~22222222222222\n2222~~22222222222222\n"
    "owners\n"
    "AAAA..BBBBBBBBBBBCCC\nAAAA..BBBBBBBBBBBCCC\nAAAA..BBBBBBBBBBBCCC\n"
    "AAAA..BBBBBBBBBBBCCC\nAAAA..BBBBBBBBBBBCCC\nAAAA..BBBBBBBBBBBCCC\n"
    "AAAA..BBBBBBBBBBBCCC\nAAAA..BBBBBBBBBBBCCC\n";

class GameScreenRefusals : public GameScreenTest {
 protected:
  void SetUp() override {
    GameScreenTest::SetUp();
    dialogsOff({"ShowPhase", "YourAction", "EnemyAction", "SureDisclose"});
    enVelkorProfile::WriteInt("dialogs", "FireRedirection", 1);
    // Every dialog is answered with its default button.
    mEngine->onPass = [this] {
      auto* d = dynamic_cast<XStdDialog*>(front());
      if (d) shown.push_back({d->mInfo->type, dialogText(d)});
      if (front()) press(KEY_RETURN);
    };
  }
  std::vector<OpenedDialog> shown;
};

// A refusal: the message (type 0) with the key's text.
OpenedDialog Refusal(const char* key) {
  return {0, XWin::GetString(key)};
}
OpenedDialog Refusal(const char* key, int number) {
  return {0, FormatText(key, "d", number)};
}

// The player plays RED. RED: a tank at (2, 4), an artillery at (3, 7), a
// light transport at (1, 3) with a light bot aboard and a carrier at (4, 4)
// in the strait. GREEN: a tank at (3, 5) in Arcadia, a light bot at (7, 5)
// in Borduria (which nobody has attacked) and a heavy bot at (14, 6).
// Arcadia's and Caledon's capitals are RED's, Borduria's GREEN's.
TEST_F(GameScreenRefusals, EveryInvitedClickOrdersAsksOrSaysWhyNot) {
  struct Units {
    unsigned tank = 0, artillery = 0, transport = 0, aboard = 0, carrier = 0;
    unsigned enemy = 0, inBorduria = 0, far = 0;
  };
  struct Case {
    const char* name;
    // Selects (and prepares the history) with the game and its units.
    std::function<void(XGameData&, const Units&)> select;
    XPOS click;
    HelpKeys help;                    // the help line before the click
    uint32_t order = 0;               // the order recorded, 0 for none
    std::vector<OpenedDialog> shown;  // the dialogs the click opened
  };
  const auto unit = [](unsigned id) {
    return [id](XGameData&, const Units&) { XGameMain::theGameMain->SelectUnit(id); };
  };
  const auto plane = [](bool onCarrier, int action = 0) {
    return [onCarrier, action](XGameData& g, const Units& u) {
      const unsigned base = onCarrier ? u.carrier : kArcadiaCity;
      Tools::PlacePlane(g, base, 0, action);
      XGameMain::theGameMain->SelectAviation(base, 0);
    };
  };
  // The capital's plane has bombed the enemy tank this turn.
  const auto bombed = [](XGameData& g, const Units& u) {
    Tools::PlacePlane(g, kArcadiaCity, 0);
    g.turn_history->Add(new XBombCmd(kArcadiaCity, 0, u.enemy), false, true);
    XGameMain::theGameMain->SelectAviation(kArcadiaCity, 0);
  };
  // The capital's plane has flown to the carrier this turn.
  const auto landed = [](XGameData& g, const Units& u) {
    Tools::PlacePlane(g, kArcadiaCity, 0);
    g.turn_history->Add(new XTransferCmd(kArcadiaCity, u.carrier, 0, 0, RED), false, true);
    XGameMain::theGameMain->SelectAviation(u.carrier, 0);
  };
  const HelpKeys fireLine{"bhelp_001", "bhelp_003", "bhelp_011"};
  const HelpKeys moveLine{"bhelp_003", "bhelp_011"};
  const HelpKeys readyPlane{"bhelp_008", "bhelp_009"};
  const HelpKeys bombedPlane{"bhelp_plane_bombed", "bhelp_009"};
  const HelpKeys landedPlane{"bhelp_plane_landed", "bhelp_009"};
  const Case cases[] = {
      {.name = "the tank fires at the enemy beside it",
       .select = [&](XGameData& g, const Units& u) { unit(u.tank)(g, u); },
       .click = {3, 5},
       .help = fireLine,
       .order = CMD_FIRE},
      {.name = "the tank: an enemy out of its range",
       .select = [&](XGameData& g, const Units& u) { unit(u.tank)(g, u); },
       .click = {7, 5},
       .help = fireLine,
       .shown = {Refusal("fire_refused_far", 1)}},
      {.name = "the artillery: the enemy beside it is too close",
       .select = [&](XGameData& g, const Units& u) { unit(u.artillery)(g, u); },
       .click = {3, 5},
       .help = fireLine,
       .shown = {Refusal("fire_refused_close", 2)}},
      {.name = "the artillery fires into a country nobody has attacked",
       .select = [&](XGameData& g, const Units& u) { unit(u.artillery)(g, u); },
       .click = {7, 5},
       .help = fireLine,
       .order = CMD_FIRE},
      {.name = "a transport has no weapon",
       .select = [&](XGameData& g, const Units& u) { unit(u.transport)(g, u); },
       .click = {3, 5},
       .help = moveLine,
       .shown = {Refusal("fire_refused_unarmed")}},
      {.name = "a carrier's planes bomb, the carrier does not fire",
       .select =
           [&](XGameData& g, const Units& u) {
             Tools::PlacePlane(g, u.carrier, 0);
             unit(u.carrier)(g, u);
           },
       .click = {3, 5},
       .help = moveLine,
       .shown = {Refusal("fire_refused_carrier")}},
      {.name = "a unit aboard a transport",
       .select = [&](XGameData& g, const Units& u) { unit(u.aboard)(g, u); },
       .click = {3, 5},
       .help = {"bhelp_007", "bhelp_011"},
       .shown = {Refusal("fire_refused_aboard")}},
      {.name = "a ready plane of the capital bombs",
       .select = plane(false),
       .click = {3, 5},
       .help = readyPlane,
       .order = CMD_BOMB},
      {.name = "a ready plane of the carrier bombs",
       .select = plane(true),
       .click = {3, 5},
       .help = readyPlane,
       .order = CMD_BOMB},
      {.name = "a plane: an enemy beyond its reach",
       .select = plane(false),
       .click = {14, 6},
       .help = readyPlane,
       .shown = {Refusal("bomb_refused_far", XGameData::GetPlaneBombRange())}},
      {.name = "a plane: the enemy's capital",
       .select = plane(false),
       .click = {8, 2},
       .help = readyPlane,
       .shown = {Refusal("plane_refused_foreign")}},
      {.name = "a plane: an own capital beyond its flight",
       .select = plane(false),
       .click = {18, 2},
       .help = readyPlane,
       .shown = {Refusal("plane_refused_far", XGameData::GetPlaneTransferRange())}},
      {.name = "a plane that has bombed: the same target",
       .select = bombed,
       .click = {3, 5},
       .help = bombedPlane,
       .shown = {Refusal("warning_057")}},
      {.name = "a plane that has bombed: another target",
       .select = bombed,
       .click = {7, 5},
       .help = bombedPlane,
       .shown = {Refusal("bomb_refused_again")}},
      {.name = "a plane that has bombed flies to the carrier when the player agrees",
       .select = bombed,
       .click = {4, 4},
       .help = bombedPlane,
       .order = CMD_TRANSFER,
       .shown = {{14, XWin::GetString("warning_012a")}}},
      {.name = "a plane that has landed on the carrier: an enemy",
       .select = landed,
       .click = {3, 5},
       .help = landedPlane,
       .shown = {Refusal("plane_refused_landed")}},
      {.name = "a plane that has landed on the carrier: an own capital",
       .select = landed,
       .click = {2, 2},
       .help = landedPlane,
       .shown = {Refusal("plane_refused_landed")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto game = twoLands(GPH_COMBAT, ALIENS, GT_SCENARIO, kStrait);
    ASSERT_TRUE(game);
    XGameData& g = *game;
    g.GetCountry(1u)->colCapitalColor = RED;
    g.GetCountry(2u)->colCapitalColor = GREEN;
    g.GetCountry(3u)->colCapitalColor = RED;
    ASSERT_EQ(g.GetCountry(2u)->colAttackedBy, COLOR_NONE);
    const auto place = [&g](UNIT_TYPE type, XPOS at) {
      XUnit* u = Tools::PlaceUnit(g, type, at);
      EXPECT_NE(u, nullptr) << type << " at " << at.x << "," << at.y;
      return u ? u->id : 0u;
    };
    Units u{.tank = place(U_TANK_A, {2, 4}),
            .artillery = place(U_ARTILLERY_A, {3, 7}),
            .transport = place(U_LTRANSP_A, {1, 3}),
            .aboard = place(U_LBOT_A, {0, 2}),
            .carrier = place(U_CARRIER_A, {4, 4}),
            .enemy = place(U_TANK, {3, 5}),
            .inBorduria = place(U_LBOT, {7, 5}),
            .far = place(U_HBOT, {14, 6})};
    ASSERT_TRUE(Tools::Board(g, g.GetUnit(u.transport), g.GetUnit(u.aboard)));
    newScreen();
    screen->pGameData = game.release();
    c.select(*screen->pGameData, u);
    HelpKeys help;
    for (const char* k : screen->HelpLineKeys()) help.emplace_back(k);
    EXPECT_EQ(help, c.help);
    for (const OpenedDialog& s : c.shown) ASSERT_FALSE(s.text.empty()) << "a text of the table";
    shown.clear();
    ScreenDriver(screen).Click(c.click);
    EXPECT_EQ(shown, c.shown);
    if (c.order) {
      ASSERT_EQ(screen->added.size(), 1u);
      EXPECT_EQ(screen->added[0]->GetType(), c.order);
    } else {
      EXPECT_TRUE(screen->added.empty());
    }
    screen->Invalidate();
    screen = nullptr;
  }
}

// The campaign's first mission: the artillery fires at an alien in range
// inside Borduria, which nobody has attacked, and says why it does not fire
// at the alien beside it.
TEST_F(GameScreenRefusals, TheCampaignsArtilleryFiresIntoBorduriaOrSaysWhyNot) {
  constexpr unsigned kArtillery = 4099, kTankInRange = 1, kBotBeside = 2;
  for (const unsigned target : {kTankInRange, kBotBeside}) {
    SCOPED_TRACE(target);
    XGameData* first = nullptr;
    XGameData* second = nullptr;
    XGameMaker::CreateGame(first, second, GT_CAMPAIGN, "./scenarios/campaign/coast1.scn", HUMANS,
                           true, nullptr);
    ASSERT_TRUE(first && second);
    delete second;
    newScreen();
    screen->pGameData = first;
    first->game_phase = GPH_COMBAT;
    XUnit* artillery = first->GetUnit(kArtillery);
    XUnit* alien = first->GetUnit(target);
    ASSERT_TRUE(artillery && alien);
    XCountry* borduria = first->GetCountry(alien->GetPos());
    ASSERT_NE(borduria, nullptr);
    EXPECT_FALSE(borduria->WasAttacked());
    const int d = XLogicMap::GetDistance(artillery->GetPos(), alien->GetPos());
    ASSERT_EQ(d, target == kBotBeside ? 1 : 2) << "the mission's layout";
    screen->SelectUnit(kArtillery);
    EXPECT_EQ(screen->HelpLineKeys().front(), std::string("bhelp_001"));
    shown.clear();
    ScreenDriver(screen).Click(alien->GetPos());
    if (target == kTankInRange) {
      EXPECT_TRUE(shown.empty());
      ASSERT_EQ(screen->added.size(), 1u);
      EXPECT_EQ(screen->added[0]->GetType(), CMD_FIRE);
    } else {
      EXPECT_EQ(shown, std::vector<OpenedDialog>{Refusal("fire_refused_close", 2)});
      EXPECT_TRUE(screen->added.empty());
    }
    screen->Invalidate();
    screen = nullptr;
  }
}

}  // namespace
}  // namespace gamescreentest
