// Every question of the click rules on the real standard dialogs (fire
// redirection, a plane's change of base after a bomb, invasion, disclosure,
// plane purchase, taking a disclosure back): answered by its default key,
// cancelled by Escape, and switched off in the preferences (the default
// applies unseen). The take-backs they call are recorded.
#include "gamescreen/seams/hooks.h"
#include "gamescreen_fixture.h"
#include "rules/game/firecmds.h"
#include "rules/game/movecmds.h"
#include "rules/game/phasecmds.h"
#include "rules/game/setupcmds.h"
#include "screen_driver.h"

namespace gamescreentest {
namespace {

class UndoScreen : public RecordingScreen {
 public:
  int UndoFire(unsigned int id, int weapon) override {
    undone.push_back({id, weapon});
    takenBack.emplace_back("UndoFire");
    return 1;
  }
  int RollbackFor(unsigned int, int) override {
    takenBack.emplace_back("RollbackFor");
    return 1;
  }
  int Undo() override {
    takenBack.emplace_back("Undo");
    return 1;
  }
  std::vector<std::pair<unsigned int, int>> undone;
  std::vector<std::string> takenBack;  // the take-backs called, in order
};

enum class Answer { Default, Escape, Off };

struct Path {
  const char* name;
  const char* key;  // the dialog's preferences key
  GAME_PHASE phase = GPH_COMBAT;
  // Sets the game up and clicks; the screen is made.
  std::function<void(UndoScreen&, ScreenDriver&, DriverFrontEnd&)> click;
  // Expected orders (types) with the default answer and with Escape.
  std::vector<uint32_t> ordered = {}, cancelled = {};
  bool undoesFire = false;  // the default answer first takes the fire back
  // The take-back the default answer calls ("" none); a fire's is UndoFire.
  const char* takeBack = "";
};

class GameScreenDialogPaths : public GameScreenTest {
 protected:
  void SetUp() override {
    GameScreenTest::SetUp();
    useFrontEnd(&fe);
    dialogsOff({"ShowPhase", "YourAction", "EnemyAction", "ShowSpentNonthing"});
  }
  void TearDown() override { GameScreenTest::TearDown(); }
  DriverFrontEnd fe;
};

// RED's tank at (2, 4) has fired at the enemy tank at (3, 5); a second
// enemy stands at (3, 3).
void firedOnce(UndoScreen& s) {
  XGameData& g = *s.pGameData;
  XUnit* tank = Tools::PlaceUnit(g, U_TANK_A, {2, 4});
  XUnit* enemy = Tools::PlaceUnit(g, U_TANK, {3, 5});
  ASSERT_TRUE(tank && enemy && Tools::PlaceUnit(g, U_TANK, {3, 3}));
  g.turn_history->Add(new XFireCmd(enemy->id, tank->id), false, true);
  s.SelectUnit(tank->id);
}

TEST_F(GameScreenDialogPaths, DefaultEscapeAndSwitchedOff) {
  const std::vector<Path> paths = {
      {.name = "13: a move after a fire",
       .key = "FireRedirection",
       .click =
           [](UndoScreen& s, ScreenDriver& d, DriverFrontEnd&) {
             firedOnce(s), d.Click({2, 6});
           },
       .ordered = {CMD_MOVE},
       .undoesFire = true,
       .takeBack = "UndoFire"},
      {.name = "15: a fire at a second target",
       .key = "FireRedirection",
       .click =
           [](UndoScreen& s, ScreenDriver& d, DriverFrontEnd&) {
             firedOnce(s), d.Click({3, 3});
           },
       .ordered = {CMD_FIRE},
       .undoesFire = true,
       .takeBack = "UndoFire"},
      {.name = "38: a move into a neutral country",
       .key = "SureDisclose",
       .click =
           [](UndoScreen& s, ScreenDriver& d, DriverFrontEnd&) {
             XUnit* tank = Tools::PlaceUnit(*s.pGameData, U_TANK_A, {2, 4});
             ASSERT_NE(tank, nullptr);
             s.SelectUnit(tank->id);
             d.Click({4, 4});
           },
       // Cancelled, the move stops at the border.
       .ordered = {CMD_MOVE},
       .cancelled = {CMD_MOVE}},
      {.name = "27: a disclosure",
       .key = "SureDisclose",
       .phase = GPH_DISCLOSE,
       .click =
           [](UndoScreen& s, ScreenDriver& d, DriverFrontEnd&) {
             XCountry* b = s.pGameData->GetCountry(2u);
             b->colSecretAlly = RED;
             b->am.amContribution = 50;
             d.Click({6, 2});
           },
       .ordered = {CMD_DISCLOSE_COUNTRY}},
      {.name = "37: a plane purchase",
       .key = "PurchasePlane",
       .phase = GPH_DEPLOYMENT,
       .click =
           [](UndoScreen& s, ScreenDriver& d, DriverFrontEnd& fe) {
             XCountry* a = s.pGameData->GetCountry(1u);
             a->colCapitalColor = a->colSecretAlly = RED;
             a->bDisclosed = 1;
             a->nBank = 500;
             s.mPurchase = new XWin;
             fe.country = 1;
             fe.unit = XUnit::Get(U_FIGHTER_A);
             d.Click({2, 2});
             // Either answer chooses the race's first type again.
             ASSERT_NE(fe.unit, nullptr);
             EXPECT_EQ(fe.unit->type, U_LBOT_A);
           },
       .ordered = {CMD_SETUP}},
      {.name = "14: a plane that has bombed changes base",
       .key = "FireRedirection",
       .click =
           [](UndoScreen& s, ScreenDriver& d, DriverFrontEnd&) {
             XGameData& g = *s.pGameData;
             XUnit* enemy = Tools::PlaceUnit(g, U_TANK, {3, 5});
             ASSERT_NE(enemy, nullptr);
             Tools::PlacePlane(g, kArcadiaCity, 0);
             g.turn_history->Add(new XBombCmd(kArcadiaCity, 0, enemy->id), false, true);
             for (unsigned int id : {1u, 2u}) g.GetCountry(id)->colCapitalColor = RED;
             g.GetCountry(2u)->colAttackedBy = RED;
             s.SelectAviation(kArcadiaCity, 0);
             d.Click({6, 2});
           },
       .ordered = {CMD_TRANSFER},
       .takeBack = "RollbackFor"},
      {.name = "12: a disclosure taken back (a right click)",
       .key = nullptr,  // always asked
       .phase = GPH_DISCLOSE,
       .click =
           [](UndoScreen& s, ScreenDriver& d, DriverFrontEnd& fe) {
             XCountry* b = s.pGameData->GetCountry(2u);
             b->colSecretAlly = RED;
             b->am.amContribution = 50;
             s.pGameData->DiscloseCountry(2u);  // in this turn's history
             ASSERT_TRUE(b->bDisclosedThisTurn);
             const int full = XCountry::Money[b->econ].amDisclosure;
             ASSERT_GE(full, 2);
             b->am.amDisclosure = full / 2;  // some of it spent
             s.mPurchase = new XWin;
             s.Add(s.mPurchase, true);  // kept: the screen disposes of it
             fe.country = 2;
             d.RightClick({6, 2});
           },
       // The recorded Undo takes nothing back: the disclosure stays.
       .ordered = {CMD_DISCLOSE_COUNTRY},
       .cancelled = {CMD_DISCLOSE_COUNTRY},
       .takeBack = "Undo"},
  };
  for (const Path& p : paths) {
    for (Answer a : {Answer::Default, Answer::Escape, Answer::Off}) {
      if (!p.key && a == Answer::Off) continue;  // no switch for it
      SCOPED_TRACE(std::string(p.name) + (a == Answer::Default  ? ", default key"
                                          : a == Answer::Escape ? ", Escape"
                                                                : ", switched off"));
      if (p.key) enVelkorProfile::WriteInt("dialogs", p.key, a == Answer::Off ? 0 : 1);
      int asked = 0;
      mEngine->onPass = [&] {
        // The camera's wait before a question ends by itself.
        if (!dynamic_cast<XStdDialog*>(front())) return;
        ++asked;
        press(a == Answer::Escape ? KEY_ESCAPE : KEY_RETURN);
      };
      fe = DriverFrontEnd{};
      auto* s = new UndoScreen;
      screen = s;
      s->pGameData = twoLands(p.phase).release();
      ScreenDriver d(s);
      p.click(*s, d, fe);
      EXPECT_EQ(asked, a == Answer::Off ? 0 : 1);
      std::vector<uint32_t> types;
      for (auto& c : s->added) types.push_back(c->GetType());
      for (XBasicCmd* c : s->pGameData->turn_history->hlist)
        if (c->GetType() == CMD_DISCLOSE_COUNTRY) types.push_back(c->GetType());
      EXPECT_EQ(types, a == Answer::Escape ? p.cancelled : p.ordered);
      const bool undone = p.undoesFire && a != Answer::Escape;
      EXPECT_EQ(s->undone.size(), undone ? 1u : 0u);
      if (undone) {
        EXPECT_EQ(s->undone[0].second, -1);
      }
      const bool takenBack = *p.takeBack && a != Answer::Escape;
      EXPECT_EQ(s->takenBack,
                takenBack ? std::vector<std::string>{p.takeBack} : std::vector<std::string>{});
      s->Invalidate();
      screen = nullptr;
    }
  }
}

}  // namespace
}  // namespace gamescreentest
