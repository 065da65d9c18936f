// Scripts of the last tables at work on the battlefield: the battleship's
// turrets pause by their order in the fire order, a bomb's impact by the
// surface it met, the aircraft's hit divided before the bomb bays, and the
// stones that ignore a set-up again.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "logcapture.h"
#include "soak_scene.h"

namespace {

using namespace Windows;
using namespace soak;

// Effect type numbers, not script set numbers: kStones goes to the factory and the others to
// model(), while the tests write set numbers bare as indexes into ScriptSets.
constexpr int kBattleship = 93;
constexpr int kAircraft = 91;
constexpr int kAlienAircraft = 145;
constexpr int kStones = 427;
constexpr int kTarget = 84;

// Adds a camera that has two holders: the fixture through its pointer and the world through
// feedTree, so each frame updates it like the other top-level nodes and idle() looks at it too.
class SceneBehaviour : public SoakTest {
 protected:
  void SetUp() override {
    SoakTest::SetUp();
    world.camera = camera.get();
    camera->setLocalPosition(60, 200, -300);
    world.feedTree(camera.get());
  }
  void TearDown() override {
    // The world drops its reference first and the fixture's pointer the last one, while the script
    // sets and scene hooks that the base tears down are still in place.
    world.clear();
    world.camera = nullptr;
    camera.reset();
    SoakTest::TearDown();
  }

  // Destination is the target's position when the order is made, not followed afterwards; without
  // a target it keeps its default.
  static enCommandData order(int type, enTransform* target, float hit) {
    enCommandData c;
    c.Type = EN_COMMAND_TYPE{type};
    c.Target = target;
    c.Value = hit;
    if (target) target->getWorldPosition(&c.Destination);
    return c;
  }

  // The false adopts the reference that new already gave, so no extra one is left over at reset.
  boost::intrusive_ptr<enCamera> camera{new enCamera, false};
};

TEST_F(SceneBehaviour, BattleshipTurretsPauseByTheirPlaceInTheFireOrder) {
  ASSERT_NE(enTransform::ScriptSets[36].Scripts[2], nullptr) << "set 36 is not in the table";
  LogCapture log;
  enMeshInstance* ship = model(kBattleship, 350, -200);
  enMeshInstance* enemy = model(kTarget, 150, -200);
  std::vector<enBoneTransform*> turrets;
  for (int n = 0; n < 3; ++n) {
    turrets.push_back(ship->findBone(kBoneTurret, n));
    ASSERT_NE(turrets.back(), nullptr);
    ASSERT_EQ(turrets.back()->ScriptSetIndex, 36);
  }
  // Only the ship gets the order; the turrets are watched for what its script hands on to them.
  enCommandData fire = order(2, enemy, 12);
  ship->apiExecuteCommand(&fire, 0);

  // Step 5 is the pause: the bone waits on it while its step index is 5.
  constexpr float kStep = 1.0f / 200;
  // Only a turret's first pause is timed: once a bone has an entry in began or ended, later frames
  // leave it alone.
  std::map<enBoneTransform*, float> began, ended;
  for (float t = 0; t < 30 && ended.size() < turrets.size(); t += kStep) {
    world.frame(kStep);
    for (enBoneTransform* b : turrets) {
      // A wait of zero does not count, so a turret that is on step 5 without waiting is not yet,
      // or no longer, pausing.
      const bool pausing = b->Script && b->StepIndex == 5 && b->WaitValue != 0;
      if (pausing && !began.count(b)) began[b] = t;
      if (!pausing && began.count(b) && !ended.count(b)) ended[b] = t;
    }
  }
  // Must stop the test here, since indexing the maps below would insert zero for a turret that
  // never paused.
  ASSERT_EQ(ended.size(), turrets.size()) << "the turrets did not all pause";
  // Each later turret waits 0.2 s longer. At 1/200 s a frame, 0.6 s is 120 frames, and the
  // tolerance of three frames (0.015 s) cannot confuse two neighbours.
  const float expected[] = {0.6f, 0.8f, 1.0f};
  for (int n = 0; n < 3; ++n)
    EXPECT_NEAR(ended[turrets[n]] - began[turrets[n]], expected[n], 3 * kStep) << "turret " << n;
}

// No frame is run: the script's impact steps are applied to a bomb by hand, with only SurfaceKind
// differing between cases.
TEST_F(SceneBehaviour, BombImpactFollowsTheSurfaceItMet) {
  const enSimpleScript* script = enTransform::ScriptSets[89].Scripts[2];
  ASSERT_NE(script, nullptr) << "set 89 is not in the table";
  std::vector<const enSimpleScriptInstruction*> impacts;
  for (uint32_t i = 0; i < script->Count; ++i)
    if (script->Instructions[i].Type == 276) impacts.push_back(&script->Instructions[i]);
  ASSERT_EQ(impacts.size(), 2u);
  struct Case {
    int surface;
    std::set<int> added;
  };
  const Case cases[] = {
      {.surface = 0, .added = {257, 534}},  // in the target's box
      {.surface = 1, .added = {272, 536}},  // on land
      {.surface = 2, .added = {273, 535}},  // on the water
  };
  LogCapture log;
  enMeshInstance* carrier = model(kTarget, 60, -60);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.surface);
    boost::intrusive_ptr<enEffect> bomb{new enDummyEffect, false};
    bomb->setTransformOwner(carrier);
    bomb->ScriptSetIndex = 89;
    bomb->CurrentCommand.SurfaceKind = c.surface;
    // Both steps are applied for every surface, so the expected set is what the pair adds
    // together.
    for (const enSimpleScriptInstruction* step : impacts)
      bomb->apiAddEffect(step->Type, step->Params);
    // What a step adds may hang on the bomb itself or stand in the world with the bomb as parent,
    // so both places are searched.
    std::set<int> added;
    for (enEffect* e : bomb->effects()) added.insert(static_cast<int>(e->getType()));
    for (enTransform* n : world.nodes)
      if (auto* e = dynamic_cast<enEffect*>(n); e && e->getParent() == bomb.get())
        added.insert(static_cast<int>(e->getType()));
    EXPECT_EQ(added, c.added);
    // Effects and owner are let go before the bomb's pointer releases it at the end of the pass.
    bomb->removeAllEffects();
    bomb->setTransformOwner(nullptr);
  }
}

// A hit of 8 must reach the bones as 2 from set 63 (divisor 4) and as 4 from set 64 (divisor 2).
TEST_F(SceneBehaviour, AircraftDivideTheHitBeforeTheBombBays) {
  struct Case {
    int type;
    int set;
    float divisor;
  };
  const Case cases[] = {
      {.type = kAircraft, .set = 63, .divisor = 4},
      {.type = kAlienAircraft, .set = 64, .divisor = 2},
  };
  LogCapture log;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set);
    ASSERT_NE(enTransform::ScriptSets[c.set].Scripts[2], nullptr) << "set is not in the table";
    enMeshInstance* plane = model(c.type, 60, -60);
    ASSERT_EQ(plane->ScriptSetIndex, c.set);
    enMeshInstance* enemy = model(kTarget, 150, -200);
    enCommandData attack = order(2, enemy, 8);
    plane->apiExecuteCommand(&attack, 0);
    // Every bone that takes the order on (it keeps the command's hit after
    // the script ends) takes the divided hit.
    std::set<enBoneTransform*> ordered;
    // An idle scene ends the loop only after some bone has taken the order; otherwise it runs up
    // to 40 s of scene time.
    for (float t = 0; t < 40 && !(world.idle() && !ordered.empty()); t += 1.0f / 30) {
      world.frame(1.0f / 30);
      for (enBoneTransform* b : plane->Bones)
        if (b->CurrentCommand.Value != 0 && b->CurrentCommand.Target == enemy) ordered.insert(b);
    }
    // Without this an empty set would let the loop below pass with nothing checked.
    ASSERT_FALSE(ordered.empty()) << "no bone received the order";
    for (enBoneTransform* b : ordered) EXPECT_FLOAT_EQ(b->CurrentCommand.Value, 8 / c.divisor);
    // The plane's own command holds the quotient as well, not the 8 it was sent.
    EXPECT_FLOAT_EQ(plane->CurrentCommand.Value, 8 / c.divisor);
    // The world held the only lasting reference to both models, so plane and enemy are not usable
    // past this point. The camera left the list too and is fed back for the next case.
    world.clear();
    world.feedTree(camera.get());
  }
}

TEST_F(SceneBehaviour, StonesTakeTheEmptySetUpAndIgnoreASetUpAgain) {
  ASSERT_NE(enTransform::ScriptSets[94].Scripts[11], nullptr) << "set 94 is not in the table";
  LogCapture log;
  enMeshInstance* holder = model(kTarget, 60, -60);
  // Unlike the pointers built from new, this one adds its own reference to the effect the factory
  // returns.
  boost::intrusive_ptr<enEffect> stones{
      factory->apiAddEffect(EN_EFFECT_TYPE{kStones}, holder, nullptr)};
  ASSERT_TRUE(stones);
  ASSERT_EQ(stones->ScriptSetIndex, 94);
  for (float t = 0; t < 5 && !world.idle(); t += 1.0f / 30) world.frame(1.0f / 30);

  // Command 19 must leave no trace: no script, no count, and a current command type still zero.
  enCommandData again = order(19, nullptr, 0);
  stones->apiExecuteCommand(&again, 0);
  EXPECT_EQ(stones->Script, nullptr);
  EXPECT_EQ(stones->ActiveCommandsCount, 0u);
  EXPECT_EQ(stones->CurrentCommand.Type, 0);

  enCommandData setUp = order(11, nullptr, 0);
  stones->apiExecuteCommand(&setUp, 0);
  EXPECT_NE(stones->Script, nullptr);
  // The count rises on the holder although the order went to the stones, so a running effect keeps
  // its owner busy.
  EXPECT_EQ(holder->ActiveCommandsCount, 1u);
  // One frame is enough to finish the empty script, and the holder's count must fall back with it,
  // or idle() would never be true again.
  world.frame(1.0f / 30);
  EXPECT_EQ(stones->Script, nullptr);
  EXPECT_EQ(stones->ActiveCommandsCount, 0u);
  EXPECT_EQ(holder->ActiveCommandsCount, 0u);
}

}  // namespace
