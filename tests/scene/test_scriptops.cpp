// Script operations: the animation queue, life control and added blocks.
#include <gtest/gtest.h>

#include "scene_fakes.h"

namespace scenetest {
namespace {

using ScriptOpsTest = SceneTest;

// Plays the queue as a mesh's player would: each call ends the current run.
std::vector<std::pair<int, int>> play(enTransform& n, int frames) {
  std::vector<std::pair<int, int>> seen;
  for (int i = 0; i < frames; ++i) {
    // The pair is recorded after the update but before the countdown, so a run queued with 2
    // repeats shows up as 2, then 1. The until-replaced value is not counted down, which keeps
    // such a run going.
    n.updateAnimationQueue();
    seen.push_back({n.Animation.CurrentAnimation, n.Animation.AnimationRepeats});
    if (n.Animation.AnimationRepeats > 0 && n.Animation.AnimationRepeats < kRepeatsUntilReplaced)
      --n.Animation.AnimationRepeats;
  }
  return seen;
}

// Each case prepares a fresh node and lists the animation and repeats expected on every frame.
// Queued runs play in the order they were added; once they are used up, the default runs until
// replaced.
TEST_F(ScriptOpsTest, AnimationQueue) {
  struct Case {
    const char* name;
    void (*setUp)(enTransform&);
    std::vector<std::pair<int, int>> seen;
  };
  // clang-format off
  const Case cases[] = {
      {.name = "two queued on an idle node",
       .setUp = [](enTransform& n) {
         n.Animation.CurrentAnimation = 0;
         n.lua_addAnimationToQueue(3, 1);
         n.lua_addAnimationToQueue(4, 1);
       },
       .seen = {{3, 1}, {4, 1}, {0, kRepeatsUntilReplaced}, {0, kRepeatsUntilReplaced}}},
      {.name = "reset then one queued",
       .setUp = [](enTransform& n) {
         n.lua_resetAnimations();
         n.lua_addAnimationToQueue(7, 2);
       },
       .seen = {{7, 2}, {7, 1}, {0, kRepeatsUntilReplaced}}},
      {.name = "default after the current one",
       .setUp = [](enTransform& n) {
         n.Animation.CurrentAnimation = 5;
         n.Animation.DefaultAnimation = 9;
         n.Animation.AnimationRepeats = 1;
       },
       .seen = {{5, 1}, {9, kRepeatsUntilReplaced}, {9, kRepeatsUntilReplaced}}},
      {.name = "queued behind a running one clears the default",
       .setUp = [](enTransform& n) {
         // Adding 6 drops the default of 9, so animation 0 follows it instead.
         n.Animation.CurrentAnimation = 5;
         n.Animation.DefaultAnimation = 9;
         n.Animation.AnimationRepeats = 1;
         n.lua_addAnimationToQueue(6, 1);
       },
       .seen = {{5, 1}, {6, 1}, {0, kRepeatsUntilReplaced}}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    enTransform n;
    c.setUp(n);
    // The length of the expected list sets how many frames are played.
    EXPECT_EQ(play(n, static_cast<int>(c.seen.size())), c.seen);
  }
}

// Each case applies one operation, makes a single update by step, and compares the result with
// kDeadResult. A suspended node survives even a huge step, yet a suspended destroy still ends it
// on time.
TEST_F(ScriptOpsTest, SuspendAndDelayedDestroy) {
  struct Case {
    const char* name;
    void (*op)(enTransform&);
    float step = 0;
    bool dies = false;
    int suspended = 0;
  };
  const Case cases[] = {
      {.name = "suspend",
       .op = [](enTransform& n) { n.lua_suspend(); },
       .step = 1.0e9f,
       .dies = false,
       .suspended = 1},
      {.name = "delayed 0",
       .op = [](enTransform& n) { n.lua_delayedDestroy(0); },
       .step = 0,
       .dies = true},
      {.name = "delayed 1 after 0.5",
       .op = [](enTransform& n) { n.lua_delayedDestroy(1); },
       .step = 0.5f,
       .dies = false},
      {.name = "suspended destroy",
       .op = [](enTransform& n) { n.lua_suspendedDestroy(0.5f); },
       .step = 0.5f,
       .dies = true,
       .suspended = 1},
      {.name = "destroy", .op = [](enTransform& n) { n.lua_destroy(); }, .step = 0, .dies = true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    enTransform n;
    // A nonzero age shows that delays count from now: a delay of 1 set at age 3 is still alive at
    // 3.5.
    n.Age = 3;
    c.op(n);
    EXPECT_EQ(n.apiUpdate(c.step) == kDeadResult, c.dies);
    EXPECT_EQ(n.Suspended, c.suspended);
    // Resuming a node that was not suspended must leave the counter at 0 rather than take it
    // below.
    n.lua_resume();
    EXPECT_EQ(n.Suspended, 0);
  }
}

TEST_F(ScriptOpsTest, AddedBlocksCarryTheirFields) {
  enTransform n, t;
  n.lua_addEffectWithRadius(50, 2.5f);
  n.lua_addMoveEffect(53, 4.0f);
  n.lua_aimGun(3, 1.5f, &t);
  n.lua_gunRecoil(2, 0.5f, 0.25f);
  n.lua_addLifeIndicator(1, 2, 3, 4);
  n.lua_addBulletEffect(52);
  n.lua_addFireArrow();
  // The types must arrive in call order. Call 5, the bullet effect, passes no parameter block,
  // while call 0 passes one for its radius.
  EXPECT_EQ(factory.types(), (std::vector<int>{50, 53, 40, 41, 78, 52, 106}));
  EXPECT_EQ(n.lua_getTarget(), &t);
  EXPECT_FALSE(factory.calls[5].hadBlock);
  EXPECT_TRUE(factory.calls[0].hadBlock);
}

TEST_F(ScriptOpsTest, KillEffectTakesTheFirstLiving) {
  enTransform n;
  n.lua_addSimpleEffect(kDummy);
  n.lua_addSimpleEffect(kDummy);
  // Index 0 is the effect added last, as new effects go to the front of the list.
  enEffect* newest = n.lua_findEffect(kDummy, 0);
  enEffect* oldest = n.lua_findEffect(kDummy, 1);
  // Killing only sets DeathFlag, and the effect stays in the list. The second kill must therefore
  // skip the flagged one and reach the older effect.
  n.lua_killEffect(kDummy);
  EXPECT_EQ(newest->DeathFlag, 1);
  EXPECT_EQ(oldest->DeathFlag, 0);
  n.lua_killEffect(kDummy);
  EXPECT_EQ(oldest->DeathFlag, 1);
}

TEST_F(ScriptOpsTest, PsEffectComesWithAReference) {
  enTransform n;
  {
    boost::intrusive_ptr<enEffect> e = n.lua_addPSEffect(EN_EFFECT_TYPE{kDummy});
    ASSERT_NE(e, nullptr);
    // One reference belongs to the node's list and one to the returned pointer; leaving the scope
    // gives back only the latter.
    EXPECT_EQ(e->mRefCount, 2u);
  }
  EXPECT_EQ(n.effects().front()->mRefCount, 1u);
  factory.refuse = true;
  EXPECT_EQ(n.lua_addPSEffect(EN_EFFECT_TYPE{kDummy}), nullptr);
}

TEST_F(ScriptOpsTest, SoundFromDescription777) {
  enTransform n;
  enEffect* e = n.lua_play3DSound("boom.wav", 3, 8);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(factory.lastDescription.resourceName, "boom.wav");
  EXPECT_EQ(factory.lastDescription.soundStopWithEffect, 8);
  EXPECT_EQ(factory.lastDescription.soundLooped, 3);
  EXPECT_EQ(n.isEffectPresent(e), 1);
  // Unlike lua_addPSEffect, this returns a plain pointer without a reference of its own. The
  // single count is the node's, so the caller must not release it.
  EXPECT_EQ(e->mRefCount, 1u);
}

TEST_F(ScriptOpsTest, ExecuteCommandSendsACopyOfTheGivenType) {
  registerScript(kTestSet, 6, {{.type = 48}}, 0);
  enTransform n;
  // The script for command 6 is registered under this set, so the node has to use the same index.
  n.ScriptSetIndex = kTestSet;
  enCommandData c = command(1);
  c.setText("t");
  n.lua_executeCommand(6, &c);
  // The node's copy takes the type passed as argument, 6, while the caller's command keeps its own
  // type, 1. Resetting afterwards clears both the type and the text.
  EXPECT_EQ(n.CurrentCommand.Type, 6);
  EXPECT_STREQ(n.CurrentCommand.Text, "t");
  EXPECT_EQ(c.Type, 1);
  n.lua_resetCommandData();
  EXPECT_EQ(n.CurrentCommand.Type, 0);
  EXPECT_EQ(n.CurrentCommand.Text, nullptr);
}

}  // namespace
}  // namespace scenetest
