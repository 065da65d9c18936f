// Left and right clicks and keys on the game screen: the click rules of the
// guerrilla, deployment and disclose phases put the expected orders in the
// history (or none), the take-back of a just-placed unit, and the key table
// (End, undo, rollback, N, save and load, the camera file, debug keys), none
// of them while a map editor has the screen.
#include <boost/intrusive_ptr.hpp>
#include <cstring>
#include <functional>
#include <string>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "gamescreen/seams/hooks.h"
#include "gamescreen_fixture.h"
#include "rules/game/phasecmds.h"
#include "rules/game/setupcmds.h"
#include "scene/camera/camera.h"
#include "ui/dialogs/filedialog.h"
#include "ui/dialogs/stddialog.h"

namespace gamescreentest {
namespace {

// A front end whose purchase control has a chosen country and type, and
// whose buttons are enabled as the test says; it records what it is told.
class FakeFrontEnd : public XFrontEndSeam {
 public:
  unsigned int PurchaseCountry(XWin*) override { return country; }
  const UNIT* PurchaseUnit(XWin*) override { return unit; }
  void UpdateInfo(XWin*, GAME_PHASE phase, unsigned int id) override {
    infos.push_back({phase, id});
  }
  bool IsEndPhaseEnabled(XWin*) override { return endEnabled; }
  bool IsUndoEnabled(XWin*) override { return undoEnabled; }
  bool IsRollBackEnabled(XWin*) override { return rollbackEnabled; }
  void onEndButtonPressed(XWin*) override { ++endPressed; }
  int RunObjectives(const char* name) override {
    // The panels leave the screen while the script plays.
    XGameMain* s = XGameMain::theGameMain;
    objectives.push_back(std::string(name) + (s->mRightPanel->mParent ? " panel" : "") +
                         (s->mMiniMap->mParent ? " map" : ""));
    return 1;
  }
  std::vector<std::string> objectives;
  unsigned int country = 0;
  const UNIT* unit = nullptr;
  std::vector<std::pair<int, unsigned int>> infos;
  bool endEnabled = true, undoEnabled = true, rollbackEnabled = true;
  int endPressed = 0;
};

class ClickScreen : public RecordingScreen {
 public:
  int Undo() override { return ++undos; }
  int Rollback() override { return ++rollbacks; }
  int RollbackFor(unsigned int id, XBasicCmd*, XBasicCmd*) override {
    rolledBack.push_back(id);
    return 1;
  }
  int undos = 0, rollbacks = 0;
  std::vector<unsigned int> rolledBack;
};

class GameScreenClicks : public GameScreenTest {
 protected:
  void SetUp() override {
    GameScreenTest::SetUp();
    useFrontEnd(&fe);
    dialogsOff({"ShowPhase", "YourAction", "EnemyAction", "ShowSpentNonthing", "SureDisclose",
                "PurchasePlane"});
    mEngine->onPass = [this] {
      if (front()) press(KEY_RETURN);
    };
  }
  void TearDown() override {
    if (clicks) clicks->Invalidate();
    clicks = nullptr;
    GameScreenTest::TearDown();
  }
  ClickScreen* newClickScreen(std::unique_ptr<XGameData> game) {
    clicks = new ClickScreen;
    clicks->pGameData = game.release();
    clicks->mPurchase = new XWin;
    return clicks;
  }
  // The key is held while the screen's key handler runs.
  void key(int code, int with = -1) {
    auto& k = mEngine->mInput->mKeyboard;
    k.mKeys[code] = 0x80;
    if (with >= 0) k.mKeys[with] = 0x80;
    clicks->onAnyKeyDown();
    k.mKeys[code] = 0;
    if (with >= 0) k.mKeys[with] = 0;
  }

  // RED plays; Borduria (2) attacked by GREEN, with guerrilla money.
  static std::unique_ptr<XGameData> guerrillaGame() {
    auto game = twoLands(GPH_GUERILLA);
    XCountry* b = game->GetCountry(2u);
    b->colAttackedBy = GREEN;
    b->am.amGuerilla = 40;
    return game;
  }

  // The deployment phase for RED, with 500 in Arcadia's bank; both
  // countries are disclosed allies of RED, under its control.
  static std::unique_ptr<XGameData> deploymentGame() {
    std::string error;
    auto game = Tools::GameBuilder()
                    .TextMap(kTwoLands)
                    .Side(ALIENS)
                    .Phase(GPH_DEPLOYMENT)
                    .Bank(1, 500)
                    .Build(&error);
    EXPECT_TRUE(game) << error;
    for (unsigned int id : {1u, 2u}) {
      XCountry* k = game ? game->GetCountry(id) : nullptr;
      if (!k) continue;
      k->colCapitalColor = k->colSecretAlly = RED;
      k->bDisclosed = 1;
    }
    return game;
  }

  FakeFrontEnd fe;
  ClickScreen* clicks = nullptr;
};

TEST_F(GameScreenClicks, GuerrillaClicks) {
  struct Case {
    const char* name;
    unsigned int chosen;
    XPOS hex;
    bool placed;
    unsigned int selected;  // the country selected afterwards (0: none)
  };
  for (const Case& c :
       {Case{"in the chosen country: a guerrilla is set up", 2, {5, 3}, true, 0},
        Case{"in a country that must set up, not chosen: it is selected", 0, {5, 3}, false, 2},
        Case{"in a country without duty: only its information", 0, {1, 1}, false, 0},
        Case{"an invalid hex: nothing", 2, {5, 4}, false, 0}}) {
    SCOPED_TRACE(c.name);
    fe = FakeFrontEnd{};
    fe.country = c.chosen;
    fe.unit = XUnit::Get(U_LBOT_A);
    ClickScreen* s = newClickScreen(guerrillaGame());
    s->onHexSelectedLeft(c.hex, 0, false);
    ASSERT_EQ(s->added.size(), c.placed ? 1u : 0u);
    if (c.placed) {
      auto* cmd = dynamic_cast<XSetupGuerillaCmd*>(s->added[0].get());
      ASSERT_NE(cmd, nullptr);
      EXPECT_EQ(cmd->cid, 2u);
      EXPECT_EQ(cmd->unit_type, U_LBOT_A);
      EXPECT_EQ(cmd->x, 5);
      EXPECT_EQ(cmd->y, 3);
      EXPECT_EQ(cmd->nStrip, -1);
    }
    if (c.selected) {
      EXPECT_EQ(fe.infos, (std::vector<std::pair<int, unsigned int>>{{GPH_GUERILLA, c.selected}}));
    }
    clicks->Invalidate();
    clicks = nullptr;
  }
}

TEST_F(GameScreenClicks, DeploymentPlacesOnlyInTheChosenCountry) {
  struct Case {
    const char* name;
    unsigned int chosen;
    XPOS hex;
    bool placed;
  };
  for (const Case& c :
       {Case{"inside the chosen country", 1, {1, 1}, true},
        Case{"another country", 1, {5, 1}, false}, Case{"no chosen country", 0, {1, 1}, false}}) {
    SCOPED_TRACE(c.name);
    fe = FakeFrontEnd{};
    fe.country = c.chosen;
    fe.unit = XUnit::Get(U_LBOT_A);
    auto game = deploymentGame();
    ASSERT_TRUE(game);
    ClickScreen* s = newClickScreen(std::move(game));
    s->onHexSelectedLeft(c.hex, 0, false);
    ASSERT_EQ(s->added.size(), c.placed ? 1u : 0u);
    if (c.placed) {
      auto* cmd = dynamic_cast<XSetupCmd*>(s->added[0].get());
      ASSERT_NE(cmd, nullptr);
      EXPECT_EQ(cmd->cid, 1u);
      EXPECT_EQ(cmd->unit_type, U_LBOT_A);
      EXPECT_EQ(cmd->x, c.hex.x);
      EXPECT_EQ(cmd->y, c.hex.y);
    }
    clicks->Invalidate();
    clicks = nullptr;
  }
}

// The purchase question comes with a plane alone, the Fighter (not with the
// dearer Heavy Bot), and its explanation holds: the plane takes the
// capital's free strip.
TEST_F(GameScreenClicks, OnlyAPlaneAsksBeforeItIsBoughtAndTakesAFreeStrip) {
  ASSERT_LT(XUnit::Get(U_FIGHTER_A)->price, XUnit::Get(U_HBOT_A)->price);
  enVelkorProfile::WriteInt("dialogs", "PurchasePlane", 1);
  struct Asked {
    int type = 0;
    std::string more;
    bool operator==(const Asked&) const = default;
  };
  std::vector<Asked> asked;
  mEngine->onPass = [&] {
    auto* d = dynamic_cast<XStdDialog*>(front());
    if (d) asked.push_back({d->mInfo->type, d->mInfo->more});
    if (front()) press(KEY_RETURN);
  };
  for (const UNIT_TYPE type : {U_FIGHTER_A, U_HBOT_A}) {
    SCOPED_TRACE(XUnit::Get(type)->name);
    fe = FakeFrontEnd{};
    fe.country = 1;
    fe.unit = XUnit::Get(type);
    auto game = deploymentGame();
    ASSERT_TRUE(game);
    Tools::PlacePlane(*game, kArcadiaCity, 0);
    ClickScreen* s = newClickScreen(std::move(game));
    asked.clear();
    s->onHexSelectedLeft({2, 2}, 0, false);  // the capital
    ASSERT_EQ(s->added.size(), 1u);
    auto* cmd = dynamic_cast<XSetupCmd*>(s->added[0].get());
    ASSERT_NE(cmd, nullptr);
    EXPECT_EQ(cmd->unit_type, type);
    if (type == U_FIGHTER_A) {
      EXPECT_EQ(asked, (std::vector<Asked>{{37, "tip_035"}}));
      EXPECT_EQ(cmd->nStrip, 1) << "the first free strip";
    } else {
      EXPECT_TRUE(asked.empty());
      EXPECT_EQ(cmd->nStrip, -1);
    }
    clicks->Invalidate();
    clicks = nullptr;
  }
}

TEST_F(GameScreenClicks, AClickOnAUnitPlacedThisPhaseTakesItBack) {
  auto game = guerrillaGame();
  XUnit* bot = Tools::PlaceUnit(*game, U_LBOT_A, {5, 3});
  ASSERT_NE(bot, nullptr);
  game->turn_history->Add(new XEndPhaseCmd(GPH_NONE, GPH_GUERILLA, RED), false, true);
  game->turn_history->Add(new XSetupGuerillaCmd(U_LBOT_A, 2, 7, 3, -1), false, true);
  ClickScreen* s = newClickScreen(std::move(game));
  const unsigned int placed =
      s->pGameData->GetUnit(XPOS{7, 3}) ? s->pGameData->GetUnit(XPOS{7, 3})->id : 0;
  ASSERT_NE(placed, 0u);
  fe.country = 2;
  fe.unit = XUnit::Get(U_LBOT_A);
  s->onHexSelectedLeft({7, 3}, placed, false);
  EXPECT_EQ(s->rolledBack, std::vector<unsigned int>{placed});
  EXPECT_TRUE(s->added.empty());
  // A unit of an earlier turn is no take-back: the rule of the phase runs.
  s->onHexSelectedLeft({5, 3}, bot->id, false);
  EXPECT_EQ(s->rolledBack.size(), 1u);
}

TEST_F(GameScreenClicks, KeyTable) {
  ClickScreen* s = newClickScreen(twoLands());
  key(57);  // Space: the End button
  EXPECT_EQ(fe.endPressed, 1);
  fe.endEnabled = false;
  key(57);
  EXPECT_EQ(fe.endPressed, 1);
  key(14);       // Backspace
  key(44, 240);  // Command-Z
  key(44);       // Z alone: nothing
  EXPECT_EQ(s->undos, 2);
  fe.undoEnabled = false;
  key(14);
  EXPECT_EQ(s->undos, 2);
  key(43);  // backslash
  EXPECT_EQ(s->rollbacks, 1);
  fe.rollbackEnabled = false;
  key(43);
  EXPECT_EQ(s->rollbacks, 1);
  // N selects the next own unit that has not acted.
  XUnit* tank = Tools::PlaceUnit(*s->pGameData, U_TANK_A, {2, 4});
  ASSERT_NE(tank, nullptr);
  key(49);
  EXPECT_EQ(s->mSelectedUnit, tank->id);
  // F2 and Command-S ask for a file to save to, F3 and Command-L for one to
  // load: each opens the file dialog, here cancelled.
  std::vector<std::string> asked;
  mEngine->onPass = [&] {
    if (!front()) return;
    asked.push_back(dynamic_cast<XFileDialog*>(front()) ? "file" : "other");
    press(KEY_ESCAPE);
    if (asked.size() > 8) mEngine->quitRequested();
  };
  key(60);       // F2
  key(31, 240);  // Command-S
  key(61);       // F3
  key(38, 240);  // Command-L
  EXPECT_EQ(asked, std::vector<std::string>(4, "file"));
  mEngine->onPass = nullptr;
  // Command-C keeps the camera's place in "camera.tmp"; C alone does not.
  boost::intrusive_ptr<enCamera> camera{new enCamera, false};
  setEngineCameras(camera.get(), nullptr);
  key(46);
  EXPECT_FALSE(fs::exists("camera.tmp"));
  key(46, 240);
  EXPECT_TRUE(fs::exists("camera.tmp"));
  setEngineCameras(nullptr, nullptr);
  // F6 switches the game's debug mode only under the program's debug switch.
  key(64);
  EXPECT_EQ(s->pGameData->GOD_MODE, 0);
  gGodMode = 1;
  key(64);
  EXPECT_EQ(s->pGameData->GOD_MODE, 1);
  key(64);
  EXPECT_EQ(s->pGameData->GOD_MODE, 0);
  gGodMode = 0;
}

TEST_F(GameScreenClicks, AMapEditorTakesTheClicksAndKeys) {
  struct Case {
    const char* name;
    std::function<void(ClickScreen*)> act;
    // What the action does while no map editor has the screen.
    std::function<bool(const ClickScreen*)> acted;
  };
  const Case cases[] = {
      {.name = "a left click in the chosen country sets a guerrilla up",
       .act =
           [](ClickScreen* s) {
             s->onHexSelectedLeft({5, 3}, 0, false);
           },
       .acted = [](const ClickScreen* s) { return s->added.size() == 1; }},
      {.name = "a right click on a hex drops the selection",
       .act =
           [](ClickScreen* s) {
             s->onHexSelectedRight({1, 1}, 0);
           },
       .acted = [](const ClickScreen* s) { return s->mSelectedUnit == 0; }},
      {.name = "Space ends the phase",
       .act = [this](ClickScreen*) { key(57); },
       .acted = [this](const ClickScreen*) { return fe.endPressed == 1; }},
  };
  for (const Case& c : cases) {
    for (bool editor : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (editor ? ", in the map editor" : ""));
      fe = FakeFrontEnd{};
      fe.country = 2;
      fe.unit = XUnit::Get(U_LBOT_A);
      ClickScreen* s = newClickScreen(guerrillaGame());
      XUnit* tank = Tools::PlaceUnit(*s->pGameData, U_TANK_A, {2, 4});
      ASSERT_NE(tank, nullptr);
      s->mSelectedUnit = tank->id;
      s->mSavedSinceLastClick = 1;
      gIsMapEditor = editor;
      c.act(s);
      gIsMapEditor = false;
      EXPECT_EQ(c.acted(s), !editor);
      if (editor) {
        // Nothing at all: no order, no selection change, no flag cleared.
        EXPECT_TRUE(s->added.empty());
        EXPECT_EQ(s->mSelectedUnit, tank->id);
        EXPECT_EQ(s->mSavedSinceLastClick, 1);
        EXPECT_EQ(fe.endPressed, 0);
        EXPECT_TRUE(fe.infos.empty());
      }
      clicks->Invalidate();
      clicks = nullptr;
    }
  }
}

TEST_F(GameScreenClicks, ShiftHighlightsTheEnemiesThatCanAttackTheHex) {
  auto game = twoLands();
  XUnit* enemy = Tools::PlaceUnit(*game, U_ARTILLERY, {6, 4});
  ASSERT_NE(enemy, nullptr);
  ClickScreen* s = newClickScreen(std::move(game));
  auto& k = mEngine->mInput->mKeyboard;
  view->orders.clear();
  k.mKeys[42] = 0x80;
  s->ShowPotentialAttackers(XPOS{4, 4});
  k.mKeys[42] = 0;
  ASSERT_EQ(view->codes(), std::vector<uint32_t>{128});
  EXPECT_EQ(view->orders[0].id, enemy->id);
  EXPECT_EQ(view->orders[0].kind, 1);  // the potential-attacker mark, not the selection's
  EXPECT_EQ(view->orders[0].id2, 0u);
  view->orders.clear();
  s->ShowPotentialAttackers(XPOS{-10, -10});  // the end of turn clears it
  ASSERT_EQ(view->codes(), std::vector<uint32_t>{129});
  EXPECT_EQ(view->orders[0].id, enemy->id);
  EXPECT_EQ(view->orders[0].kind, 1);
  EXPECT_EQ(view->orders[0].id2, 0u);
}

TEST_F(GameScreenClicks, DebugKeysOnlyUnderTheDebugSwitch) {
  auto game = twoLands();
  std::strcpy(game->script_name, "scenarios/duel.scn");
  ClickScreen* s = newClickScreen(std::move(game));
  enEngineParams& params = mEngine->mParams;
  params.DrawFireArrows = 1;
  params.DrawHitpoints = 0;
  auto inTree = [](XWin* w) { return static_cast<bool>(w->mParent); };
  ASSERT_TRUE(inTree(s->mRightPanel) && inTree(s->mMiniMap) && !inTree(s->mCombatSpeed));
  for (int code : {45, 65, 66, 67}) key(code);
  EXPECT_TRUE(fe.objectives.empty());
  EXPECT_EQ(params.DrawFireArrows, 1);
  EXPECT_TRUE(inTree(s->mRightPanel) && inTree(s->mMiniMap));

  gGodMode = 1;
  key(45);  // X: the objectives script, without the panels
  EXPECT_EQ(fe.objectives, std::vector<std::string>{"scenarios/duel.msc"});
  EXPECT_TRUE(inTree(s->mRightPanel) && inTree(s->mMiniMap));
  key(67);  // F9: the right panel out, then in again
  EXPECT_FALSE(inTree(s->mRightPanel));
  key(67);
  EXPECT_TRUE(inTree(s->mRightPanel));
  key(65);  // F7: both display switches follow the fire arrows'
  EXPECT_EQ(params.DrawFireArrows, 0);
  EXPECT_EQ(params.DrawHitpoints, 0);
  key(65);
  EXPECT_EQ(params.DrawFireArrows, 1);
  EXPECT_EQ(params.DrawHitpoints, 1);
  key(66);  // F8: the mini map out; then in with the combat speed control
  EXPECT_FALSE(inTree(s->mMiniMap));
  EXPECT_FALSE(inTree(s->mCombatSpeed));
  key(66);
  EXPECT_TRUE(inTree(s->mMiniMap));
  EXPECT_TRUE(inTree(s->mCombatSpeed));
  key(66);
  EXPECT_FALSE(inTree(s->mMiniMap));
  EXPECT_FALSE(inTree(s->mCombatSpeed));
  // Panels left out of the tree go with the screen (the registry is checked
  // at the end of every test).
  key(67);
  EXPECT_FALSE(inTree(s->mRightPanel));
  gGodMode = 0;
}

TEST_F(GameScreenClicks, AltRightClickTurnsAUnitInDebugModeOnly) {
  auto game = twoLands();
  XUnit* tank = Tools::PlaceUnit(*game, U_TANK_A, {2, 4});
  ASSERT_NE(tank, nullptr);
  const unsigned id = tank->id;
  ClickScreen* s = newClickScreen(std::move(game));
  auto& k = mEngine->mInput->mKeyboard;
  auto angle = [&] {
    XUnit* u = s->pGameData->GetUnit(id);
    return XGameData::GetUnitAngle(u->pos, u->face);
  };
  const float before = angle();
  k.mKeys[56] = 0x80;  // left Alt
  s->onHexSelectedRight({2, 4}, id);
  EXPECT_FLOAT_EQ(angle(), before) << "not in debug mode";
  s->pGameData->GOD_MODE = 1;
  view->orders.clear();
  s->onHexSelectedRight({2, 4}, id);
  k.mKeys[56] = 0;
  const float turned = angle();
  float step = turned - before;
  if (step < 0) step += 6.2831855f;
  EXPECT_NEAR(step, 0.2617994f, 0.05f);
  // The model is set up again, facing the new way.
  ASSERT_GE(view->orders.size(), 2u);
  EXPECT_EQ(view->orders[0].code, 4u);
  EXPECT_EQ(view->orders[0].id, id);
  EXPECT_EQ(view->orders[1].code, 3u);
  EXPECT_EQ(view->orders[1].x2, s->pGameData->GetUnit(id)->face.x);
  EXPECT_EQ(view->orders[1].y2, s->pGameData->GetUnit(id)->face.y);
  // Without Alt the click is the plain right click.
  view->orders.clear();
  s->onHexSelectedRight({2, 4}, id);
  EXPECT_FLOAT_EQ(angle(), turned);
}

}  // namespace
}  // namespace gamescreentest
