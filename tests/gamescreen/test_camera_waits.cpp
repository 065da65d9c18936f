// Camera moves and selection cycling, the modal waits, the hot-seat name
// dialog, and the chat orders a peer sends.
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "gamescreen/waits/waits.h"
#include "gamescreen_fixture.h"
#include "rules/game/command.h"
#include "ui/controls/editctrl.h"

namespace gamescreentest {
namespace {

using GameScreenCamera = GameScreenTest;

TEST_F(GameScreenCamera, MovesToModelsAndCyclesThroughFreshUnitsById) {
  auto game = twoLands();
  XUnit* a = Tools::PlaceUnit(*game, U_TANK_A, {0, 4});
  XUnit* b = Tools::PlaceUnit(*game, U_TANK_A, {2, 6});
  XUnit* enemy = Tools::PlaceUnit(*game, U_TANK, {6, 6});
  XUnit* c = Tools::PlaceUnit(*game, U_TANK_A, {1, 1});
  ASSERT_TRUE(a && b && c && enemy);
  newScreen();
  screen->pGameData = game.release();
  view->orders.clear();
  screen->MoveCameraTo(0u);
  EXPECT_TRUE(view->orders.empty());
  screen->MoveCameraTo(b);
  ASSERT_EQ(view->codes(), std::vector<uint32_t>{165});
  EXPECT_EQ(view->orders[0].id, b->id);
  screen->MoveCameraTo(screen->pGameData->GetCountry(2u));
  EXPECT_EQ(view->orders.back().id, 13000u + 512u);

  // By id from the selected one, never the selected one, wrapping round;
  // the enemy is never taken.
  std::vector<unsigned> taken;
  for (int i = 0; i < 4; ++i) {
    screen->SelectNextUnmovedUnfired();
    taken.push_back(screen->mSelectedUnit);
  }
  EXPECT_EQ(taken, (std::vector<unsigned>{a->id, b->id, c->id, a->id}));
  // Nothing happens while the camera flies or a unit is animated.
  view->cameraStopped = 0;
  screen->SelectNextUnmovedUnfired();
  EXPECT_EQ(screen->mSelectedUnit, a->id);
  view->cameraStopped = 1;
  view->animating = 1;
  screen->SelectNextUnmovedUnfired();
  EXPECT_EQ(screen->mSelectedUnit, a->id);
  view->animating = 0;
  // A unit that has moved is not fresh: it is skipped.
  b->mp = 0;
  screen->SelectNextUnmovedUnfired();
  EXPECT_EQ(screen->mSelectedUnit, c->id);
}

TEST_F(GameScreenCamera, AttackersCentreIsAValidHex) {
  auto game = twoLands();
  // Enemies (GREEN) at (0, 0) and (1, 3) in Arcadia: centre (0, 1) has mixed
  // parity, so the hex to its right.
  Tools::PlaceUnit(*game, U_TANK, {0, 0});
  Tools::PlaceUnit(*game, U_TANK, {1, 3});
  newScreen();
  screen->pGameData = game.release();
  EXPECT_EQ(screen->FindAgressorsCenter(screen->pGameData->GetCountry(1u)), XPOS(1, 1));
  // No attacker: the capital.
  EXPECT_EQ(screen->FindAgressorsCenter(screen->pGameData->GetCountry(2u)), XPOS(6, 2));
}

TEST_F(GameScreenCamera, AllHexesToggleBackToTheSelectedUnitsRange) {
  auto game = twoLands();
  XUnit* tank = Tools::PlaceUnit(*game, U_TANK_A, {2, 4});
  newScreen();
  screen->pGameData = game.release();
  screen->SelectUnit(tank->id);
  const std::list<XPOS> range = screen->mRange;
  ASSERT_FALSE(range.empty());
  screen->ShowAllHexes();
  EXPECT_EQ(screen->mAllHexes, 1);
  screen->ShowAllHexes();
  EXPECT_EQ(screen->mAllHexes, 0);
  EXPECT_EQ(screen->mRange, range);
  // A hide leaves the flag: the next toggle shows the range again.
  screen->ShowAllHexes();
  screen->HideAllHexes();
  EXPECT_EQ(screen->mAllHexes, 1);
  screen->ShowAllHexes();
  EXPECT_EQ(screen->mAllHexes, 0);
}

using GameScreenWaits = GameScreenTest;

TEST_F(GameScreenWaits, WaitsEndOnTheViewsStateOrAtTheirLimit) {
  // A standing camera and no animation end their waits in the first frame.
  steps({});
  WaitFor(WaitKind::Camera);
  WaitFor(WaitKind::Animation);
  WaitDelay(0);
  // An animation that never ends is cut off after the limit, and logged.
  view->animating = 1;
  testenv::takeLines();
  steps({[] {}, [] { uitest::clockNow() += kWaitLimitMs; }});
  WaitFor(WaitKind::Animation);
  EXPECT_EQ(logged(testenv::takeLines(), "animation wait ended"), 1);
  // A delay waits its milliseconds.
  steps({[] { uitest::clockNow() += 40; }, [] { uitest::clockNow() += 60; }, [] {}});
  WaitDelay(100);
  EXPECT_GE(mPass, 2u);
}

TEST_F(GameScreenWaits, HotSeatNamesReturnMovesTheFocusEscapeLeaves) {
  auto* names = new XHotSeatNameInput(1);
  XTextInputCtrl* first = names->mName1;
  XTextInputCtrl* second = names->mName2;
  steps({[&] { type("Ann"); }, [&] { press(KEY_RETURN); },
         [&] {
           // The second field is empty: the focus went there, the dialog stays.
           EXPECT_EQ(XWin::focused.get(), second);
           EXPECT_EQ(front(), names);
           type("Bob");
           press(KEY_RETURN);
         }});
  EXPECT_EQ(names->DoModal(false), 0);
  EXPECT_STREQ(first->GetText(), "Ann");
  EXPECT_STREQ(second->GetText(), "Bob");
  names->Invalidate();

  auto* again = new XHotSeatNameInput(2);
  steps({[&] {
    EXPECT_EQ(XWin::focused.get(), again->mName2);
    press(KEY_ESCAPE);
  }});
  EXPECT_EQ(again->DoModal(false), 1);
  again->Invalidate();
}

using GameScreenOrders = GameScreenTest;

TEST_F(GameScreenOrders, ChatOrdersAreCheckedAndNeverReachTheView) {
  auto game = twoLands(GPH_SHOW_MOVEMENT);
  newScreen();
  screen->pGameData = game.release();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    uint32_t code = DC_MESSAGE;
    float z = 3.0f;
    bool ended = true;  // the text has its NUL
    GAME_PHASE phase = GPH_SHOW_MOVEMENT;
    bool shown = true;
  };
  for (const Case& c :
       {Case{.name = "message"}, Case{.name = "infinite height", .z = inf, .shown = false},
        Case{.name = "not a number", .z = std::nanf(""), .shown = false},
        Case{.name = "text without end", .ended = false, .shown = false},
        Case{.name = "with camera", .code = DC_MESSAGE2},
        Case{.name = "outside playback", .phase = GPH_COMBAT, .shown = false}}) {
    SCOPED_TRACE(c.name);
    screen->pGameData->game_phase = c.phase;
    int32_t block[3] = {std::bit_cast<int32_t>(1.0f), std::bit_cast<int32_t>(2.0f),
                        std::bit_cast<int32_t>(c.z)};
    COMMAND_DATA order;
    order.code = c.code;
    order.x = reinterpret_cast<intptr_t>(block);
    std::strcpy(order.text, "hello");
    if (!c.ended) std::memset(order.text, 'x', sizeof order.text);
    view->orders.clear();
    int shown = 0;
    steps({[&] {
      ++shown;
      press(KEY_RETURN);
    }});
    screen->ExecuteCommand(&order);
    EXPECT_TRUE(view->orders.empty());
    EXPECT_EQ(shown, c.shown ? 1 : 0);
    steps({});
  }
}

TEST_F(GameScreenOrders, WaitLimitsByOrder) {
  auto game = twoLands();
  XUnit* tank = Tools::PlaceUnit(*game, U_TANK_A, {2, 4});
  newScreen();
  screen->pGameData = game.release();
  struct Case {
    uint32_t code;
    unsigned id;
    float limit;
  };
  for (const Case& c :
       {Case{149, tank->id, tank->m_info->fire_speed}, Case{150, 999, 5.0f},
        Case{1, tank->id, tank->m_info->move_speed}, Case{1, 999, tank->m_info->move_speed},
        Case{18, 0, 5.0f}, Case{6, 0, 5.0f}, Case{10, 0, 0.3f}}) {
    COMMAND_DATA order;
    order.code = c.code;
    order.id = c.id;
    screen->ExecuteCommand(&order);
    EXPECT_FLOAT_EQ(screen->mWaitLimit, c.limit) << c.code;
    EXPECT_EQ(view->orders.back().code, c.code);
  }
}

}  // namespace
}  // namespace gamescreentest

namespace gamescreentest {
namespace {

TEST_F(GameScreenOrders, AQuitIsNoAnswer) {
  auto game = twoLands();
  newScreen();
  screen->pGameData = game.release();
  steps({[this] { mEngine->quitRequested(); }});
  EXPECT_EQ(screen->MessageBoxA(STD_DIALOG_TYPE{13}, nullptr, nullptr), 0);
  EXPECT_TRUE(XGameMain::QuitRequested());
}

}  // namespace
}  // namespace gamescreentest
