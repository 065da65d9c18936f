// Display orders of the 3D view: each code's scene command, log line and
// follow rule; setups new, doubled and repeated; the fancy camera; the hold
// time; the questions the game screen asks.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/engine.h"
#include "rules/game/gamedata.h"
#include "scene/map/map.h"
#include "view_fixture.h"
#include "viewgamescreen_fake.h"

namespace {

using namespace viewtest;

// The tests pass COMMAND_DATA orders to view->DoCommand and read back what each one left: the
// model's current command and queue, the view's followed models and mCurrentCommand, the camera's
// command, and the log.
class ViewOrders : public ViewTest {
 protected:
  // The base SetUp has to run first because it provides the view, and the map file must be written
  // before Load reads it. A fatal failure here makes GoogleTest skip the test body, so the helpers
  // below can use getWorld() without a null check.
  void SetUp() override {
    ViewTest::SetUp();
    writeMap("orders.map");
    view->Load("orders.map");
    ASSERT_NE(view->getWorld(), nullptr);
  }

  // Sets up a model of id at (x, y) facing (fx, fy); it keeps running its
  // setup command.
  enTransform* setup(uint32_t id, int x = 3, int y = 4, int fx = 4, int fy = 4, int kind = 82) {
    COMMAND_DATA c;
    c.code = 3;
    c.id = id;
    c.x = x;
    c.y = y;
    // For a new model the second hex is the one it faces. SetupOfAnExistingModelByLife shows the
    // same two fields serving as the starting point of an effect.
    c.x2 = fx;
    c.y2 = fy;
    c.kind = kind;
    c.amount = 1;
    // The damage value comes back as Number in the model's current command, which is where the
    // first test finds its 7.
    c.damage = 7;
    view->DoCommand(&c);
    return model(id);
  }
  // Searches the world tree from its root and gives null for an id that isn't there, which the
  // removal test relies on.
  enTransform* model(uint32_t id) { return view->getWorld()->root()->findTransform(id); }
  // World position of a hex as the map computes it. The tests compare x and z against it and leave
  // the height alone.
  D3DXVECTOR3 centre(int x, int y) {
    D3DXVECTOR3 p;
    view->getMap()->LogicToWorld(p, XPOS(x, y));
    return p;
  }
};

// A setup on a fresh id becomes the model's current command at once, as type 11, instead of
// waiting in the queue. The view follows the new model and records it as the executor.
TEST_F(ViewOrders, SetupCreatesFollowsAndPlaysTheModelOnce) {
  LogCapture log;
  enTransform* m = setup(5, 3, 4, 4, 4);
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(log.Has("-------------SETUP :82(5)    Position:(3,4)"));
  EXPECT_EQ(m->CurrentCommand.Type, 11);
  EXPECT_EQ(m->CurrentCommand.Number, 7);
  EXPECT_EQ(view->mFollowed, m);
  D3DXVECTOR3 at;
  m->getWorldPosition(&at);
  EXPECT_FLOAT_EQ(at.x, centre(3, 4).x);
  EXPECT_FLOAT_EQ(at.z, centre(3, 4).z);
  EXPECT_EQ(view->mCurrentCommand.Executor, m);

  // A second setup while the first still plays changes nothing.
  setup(5);
  EXPECT_TRUE(log.Has("-------------SETUP :already exists :82(5)"));
  EXPECT_TRUE(log.Has("Double setup - skipping"));
  // An empty queue proves that the repeated order was dropped and not put behind the running
  // setup.
  EXPECT_TRUE(m->CommandQueue.empty());
}

// An order for a model that already exists plays an effect chosen by the life in amount: 0 and -1
// both give effect 38, while 0.5 gives 380.
TEST_F(ViewOrders, SetupOfAnExistingModelByLife) {
  struct Case {
    float life;
    int effect;
    bool fromSecondHex = false;
  };
  uint32_t id = 40;
  for (const Case& c : {Case{.life = 0, .effect = 38}, Case{.life = -1, .effect = 38},
                        Case{.life = 0.5f, .effect = 380, .fromSecondHex = true}}) {
    SCOPED_TRACE(c.life);
    enTransform* m = setup(++id, 3, 4, 5, 6);
    ASSERT_NE(m, nullptr);
    // While type 11 is still current, a further setup order is skipped as a double, so the type is
    // overwritten to get past that check.
    m->CurrentCommand.Type = EN_COMMAND_TYPE{1};  // no longer the setup
    COMMAND_DATA order;
    order.code = 3;
    order.id = id;
    order.x = 3;
    order.y = 4;
    order.x2 = 5;
    order.y2 = 6;
    order.amount = c.life;
    view->DoCommand(&order);
    ASSERT_EQ(m->CommandQueue.size(), 1u);  // once, not twice
    const enCommandData& q = m->CommandQueue.back();
    EXPECT_EQ(q.Type, 17);
    EXPECT_EQ(q.EffectType, c.effect);
    EXPECT_EQ(q.Target, nullptr);
    // The living case runs from the second hex to the first: the order names (3, 4) and then (5,
    // 6), so the effect starts at (5, 6) and ends at (3, 4).
    if (c.fromSecondHex) {
      EXPECT_FLOAT_EQ(q.StartPoint.x, centre(5, 6).x);
      EXPECT_FLOAT_EQ(q.Destination.x, centre(3, 4).x);
    }
  }
}

// Codes that play on an existing model: the queued command and the log.
TEST_F(ViewOrders, CodesThatPlayOnTheModel) {
  // The code, kind, passive and x fields fill the order; the others are what the model and view
  // must show afterwards. A row that changes x has to change hexX with it, as the rows with 2 and
  // 12 do.
  struct Case {
    uint32_t code;
    int kind = 0;
    uint32_t passive = 0;
    int x = 3;
    int type;
    int effect = 0;
    int target = 0;  // the block's target effect type
    int spot = 0;    // the block's word after it
    int hexX = 3;
    const char* log = nullptr;
    bool follows = true;
  };
  // clang-format off
  const Case cases[] = {
      {.code = 6, .type = 17, .effect = 106, .follows = false},
      {.code = 11, .type = 17, .effect = 30, .target = 229},
      {.code = 16, .type = 4, .follows = false},
      {.code = 17, .type = 5, .follows = false},
      {.code = 18, .type = 13, .log = "-------------CHANGE_BASE :target not found"},
      {.code = 19, .passive = 1, .x = 2, .type = 17, .effect = 372, .spot = 158, .hexX = 2,
       .log = "-------------BUY_PLANE(human) :"},
      {.code = 19, .x = 2, .type = 17, .effect = 372, .spot = 159, .hexX = 2, .log = "-------------BUY_PLANE(alien) :"},
      {.code = 19, .kind = 1, .type = 17, .effect = 180, .log = "-------------SELL_PLANE :"},
      {.code = 128, .type = 6},
      {.code = 128, .kind = 1, .type = 10},
      {.code = 128, .kind = 4, .type = 18},
      {.code = 129, .type = 7, .follows = false},
      {.code = 144, .type = 15},
      {.code = 149, .type = 2, .log = "-------------FIRE :target not found"},
      {.code = 150, .type = 3},
      {.code = 166, .type = 17, .effect = 227, .follows = false},
      {.code = 167, .type = 17, .effect = 30, .target = 227, .follows = false},
      {.code = 168, .x = 12, .type = 17, .effect = 280, .target = 228, .hexX = 12, .follows = false},
  };
  // clang-format on
  uint32_t id = 100;
  // A new id per row gives each order a model with an empty queue. Some codes split further by
  // kind: 128 plays type 6, 10 or 18 for kinds 0, 1 and 4. Code 19 with kind 0 takes its spot
  // effect from id2, 158 for 1 and 159 for 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "code " << c.code << " kind " << c.kind);
    enTransform* m = setup(++id);
    ASSERT_NE(m, nullptr);
    // The setup has just made the view follow this model, so without the reset a row that expects
    // no following would fail.
    view->mFollowed = nullptr;
    LogCapture log;
    COMMAND_DATA order;
    order.code = c.code;
    order.id = id;
    order.id2 = c.passive;
    order.kind = c.kind;
    order.x = c.x;
    order.y = 4;
    view->DoCommand(&order);
    // The setup is still the current command, so the ordered one waits in the queue, where its
    // fields can be read.
    ASSERT_EQ(m->CommandQueue.size(), 1u);
    const enCommandData& q = m->CommandQueue.back();
    EXPECT_EQ(q.Type, c.type);
    EXPECT_EQ(q.EffectType, c.effect);
    EXPECT_EQ(q.HexX, c.hexX);
    // The parameter block is looked at only for rows that expect something in it, and its pointer
    // is asserted before use.
    if (c.target || c.spot) {
      ASSERT_NE(q.Parameters, nullptr);
      EXPECT_EQ(q.Parameters->targetEffectType, c.target);
      EXPECT_EQ(q.Parameters->spotEffectType, c.spot);
    }
    if (c.log) {
      EXPECT_TRUE(log.Has(c.log));
    }
    // Code 129 is left out of this comparison, so the follows value in its row has no effect.
    if (c.code != 129) {
      EXPECT_EQ(view->mFollowed == m, c.follows);
    }
    EXPECT_EQ(view->mCurrentCommand.Type, c.type);
  }
}

// A move order turns each hex of its path into a world point, in the same order. One path has a
// single hex and the other has three, so the shortest case is covered too.
TEST_F(ViewOrders, MoveConvertsThePathAndFollows) {
  enTransform* m = setup(7);
  LogCapture log;
  for (const std::vector<XPOS>& path :
       {std::vector<XPOS>{{5, 6}}, std::vector<XPOS>{{3, 5}, {4, 6}, {6, 6}}}) {
    // The setup keeps running, so the move from the first pass would still be queued and the size
    // check would count two.
    m->CommandQueue.clear();
    COMMAND_DATA order;
    order.code = 1;
    order.id = 7;
    for (const XPOS& p : path) order.path.push_back(p);
    view->DoCommand(&order);
    ASSERT_EQ(m->CommandQueue.size(), 1u);
    const enCommandData& q = m->CommandQueue.back();
    EXPECT_EQ(q.Type, 1);
    ASSERT_EQ(q.PointCount, path.size());
    for (size_t i = 0; i < path.size(); ++i)
      EXPECT_FLOAT_EQ(q.Points[i].x, centre(path[i].x, path[i].y).x);
    EXPECT_FLOAT_EQ(q.StartPoint.z, centre(path[0].x, path[0].y).z);
    // StartPoint and Destination share the z of the first path hex, for the three-hex path as
    // well; the route itself is in Points.
    EXPECT_FLOAT_EQ(q.Destination.z, q.StartPoint.z);
    EXPECT_EQ(view->mFollowed, m);
  }
  // The log capture spans both passes; the number 3 belongs to the second path.
  EXPECT_TRUE(log.Has(") points number:(3)"));
}

// Id 999 was never set up, so each order must log its own message and leave the view without a
// current command.
TEST_F(ViewOrders, OrdersForMissingModelsPlayNothing) {
  struct Case {
    uint32_t code;
    const char* log;
  };
  for (const Case& c : {Case{1, "-------------MOVE :unit not found"},
                        Case{4, "-------------REMOVE :executor not found"},
                        Case{149, "-------------FIRE :executor not found"},
                        Case{163, "-------------CHANGE_STATE :executor not found"},
                        Case{18, "-------------CHANGE_BASE :executor not found"},
                        Case{19, "-------------BUY_PLANE :executor not found"},
                        Case{165, "Move camera failed."}, Case{256, "executor"}}) {
    SCOPED_TRACE(c.code);
    LogCapture log;
    COMMAND_DATA order;
    order.code = c.code;
    order.id = 999;
    view->DoCommand(&order);
    EXPECT_TRUE(log.Has(c.log));
    EXPECT_EQ(view->mCurrentCommand.Type, kNoViewCommand);
  }
}

// Code 163 logs its own line for a model that exists, yet still ends in the unknown-command
// message like 2 and 999. None of the three may put anything in the queue.
TEST_F(ViewOrders, UnknownCodesAndChangeStateAreReportedAndNotPlayed) {
  enTransform* m = setup(8);
  for (uint32_t code : {163u, 2u, 999u}) {
    LogCapture log;
    COMMAND_DATA order;
    order.code = code;
    order.id = 8;
    order.amount = 0.5f;
    order.damage = 7;
    view->DoCommand(&order);
    EXPECT_TRUE(log.Has("Unknown unit command!!!")) << code;
    if (code == 163) {
      EXPECT_TRUE(log.Has("-------------CHANGE_STATE :")) << code;
    }
    EXPECT_TRUE(m->CommandQueue.empty());
  }
}

TEST_F(ViewOrders, RemoveDropsTheModelAndClearsFollowing) {
  enTransform* m = setup(9);
  // Setup fills only mFollowed, so the second pointer is set by hand. Both must be cleared with
  // the model, or the view would go on pointing at a node that has left the world.
  view->mFollowed2 = m;
  ASSERT_EQ(view->mFollowed, m);
  COMMAND_DATA order;
  order.code = 4;
  order.id = 9;
  view->DoCommand(&order);
  EXPECT_EQ(model(9), nullptr);
  EXPECT_EQ(view->mFollowed, nullptr);
  EXPECT_EQ(view->mFollowed2, nullptr);
}

// Code 164 writes to a label effect the model already carries, so effect 75 is added first. It
// changes the label directly and queues no command.
TEST_F(ViewOrders, LabelTextAndColourBySide) {
  enTransform* m = setup(10);
  m->apiAddEffect(EN_EFFECT_TYPE{75}, nullptr);
  auto* label = dynamic_cast<RecordingEffect*>(m->apiFindEffect(EN_EFFECT_TYPE{75}, 0));
  ASSERT_NE(label, nullptr);
  for (uint32_t side : {0u, 1u}) {
    COMMAND_DATA order;
    order.code = 164;
    order.id = 10;
    order.id2 = side;
    std::strcpy(order.text, side ? "green" : "yellow");
    view->DoCommand(&order);
    EXPECT_EQ(label->text, side ? "green" : "yellow");
    // The colour follows id2, not the words: side 0 gives 0xFFFF00, whose red and green bytes are
    // full, so both emissive parts are 1. Side 1 gives 0x00FF00 and its red part drops to 0.
    EXPECT_EQ(label->colour, side ? 0x00FF00u : 0xFFFF00u);
    EXPECT_FLOAT_EQ(label->ShadingGroup.material.Emissive.r, side ? 0.0f : 1.0f);
    EXPECT_FLOAT_EQ(label->ShadingGroup.material.Emissive.g, 1.0f);
  }
  EXPECT_TRUE(m->CommandQueue.empty());
}

// Code 165 goes to the camera instead of the model: the unit becomes the target of a type 1 camera
// command, and the camera no longer counts as stopped.
TEST_F(ViewOrders, MoveCameraToAUnit) {
  enTransform* m = setup(11);
  COMMAND_DATA order;
  order.code = 165;
  order.id = 11;
  view->DoCommand(&order);
  EXPECT_EQ(camera->CurrentCommand.Type, 1);
  EXPECT_EQ(camera->CurrentCommand.Target, m);
  EXPECT_EQ(view->isCameraStopped(), 0);
}

// The orders 0.3, 0.1 and 0.5 must end at the largest value, not at their sum of 0.9. A hold time
// also counts as active animation, although no model was set up here.
TEST_F(ViewOrders, HoldTimeOnlyGrows) {
  for (float v : {0.3f, 0.1f, 0.5f}) {
    COMMAND_DATA order;
    order.code = 170;
    order.amount = v;
    view->DoCommand(&order);
  }
  EXPECT_FLOAT_EQ(view->mHoldTime, 0.5f);
  EXPECT_EQ(view->isAnyAnimationActive(), 1);
}

// A fire order always sets the shooter and victim as the two followed models. The camera joins in
// only when the engine runs with FancyCamera on and the game is in GPH_SHOW_MOVEMENT; in
// GPH_COMBAT its command stays at type 0.
TEST_F(ViewOrders, FancyCameraOnlyInTheOpponentsTurn) {
  enEngine engine;
  engine.mRunning = 1;
  engine.mParams.FancyCamera = 1;
  scenetest::RecordingViewScreen screen;
  XGameData game;
  screen.game = &game;
  struct Case {
    GAME_PHASE phase;
    bool camera;
  };
  uint32_t id = 20;
  for (const Case& c : {Case{GPH_COMBAT, false}, Case{GPH_SHOW_MOVEMENT, true}}) {
    SCOPED_TRACE(c.phase);
    game.game_phase = c.phase;
    // Puts the camera back to idle, so that a command seen below can come only from this pass.
    camera->CurrentCommand.Type = EN_COMMAND_TYPE{0};
    camera->CommandQueue.clear();
    enTransform* shooter = setup(++id);
    enTransform* victim = setup(++id, 6, 6);
    COMMAND_DATA order;
    order.code = 149;
    // The two setups took consecutive ids, 21 and 22 in the first pass, so id - 1 is the shooter
    // and id the victim.
    order.id = id - 1;
    order.id2 = id;
    view->DoCommand(&order);
    EXPECT_EQ(view->mFollowed, shooter);
    EXPECT_EQ(view->mFollowed2, victim);
    if (c.camera) {
      EXPECT_EQ(camera->CurrentCommand.Type, 2);
      EXPECT_EQ(camera->CurrentCommand.Target, shooter);
      EXPECT_EQ(camera->CurrentCommand.Executor, victim);
    } else {
      EXPECT_EQ(camera->CurrentCommand.Type, 0);
    }
  }
}

// The same idle view gives both answers: active while the engine is not running, inactive once
// mRunning is set. No order is given, so the camera stays stopped.
TEST_F(ViewOrders, PausedEngineKeepsAnimationActive) {
  enEngine engine;  // not running: paused
  EXPECT_EQ(view->isAnyAnimationActive(), 1);
  engine.mRunning = 1;
  EXPECT_EQ(view->isAnyAnimationActive(), 0);
  EXPECT_EQ(view->isCameraStopped(), 1);
}

// The setup left its command in the view. ExecuteCommand plays it again, which adds one entry to
// the queue because the model is still busy with the first, and then sets the view back to no
// command.
TEST_F(ViewOrders, ExecuteCommandReplaysAndIdles) {
  enTransform* m = setup(12);
  view->ExecuteCommand();
  EXPECT_EQ(m->CommandQueue.size(), 1u);
  EXPECT_EQ(view->mCurrentCommand.Type, kNoViewCommand);
}

}  // namespace
