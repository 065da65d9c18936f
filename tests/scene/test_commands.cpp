// Scene commands: registration, queueing, waits, counts, target references.
#include <gtest/gtest.h>

#include "scene_fakes.h"

namespace scenetest {
namespace {

using CommandTest = SceneTest;

TEST(ScriptRecords, DeepCopyAndResizeKeepBlocksApart) {
  // The first step has a parameter block, the second has none. Copying has to handle both.
  enSimpleScript s = makeScript({{.type = 7, .wait = 1, .time = 2.0f}, {.type = 8}});
  enSimpleScript copy = s;
  ASSERT_EQ(copy.Count, 2u);
  // Different addresses with equal contents: each script frees its own blocks, so a shared one
  // would be freed twice.
  EXPECT_NE(copy.Instructions[0].Params, s.Instructions[0].Params);
  EXPECT_FLOAT_EQ(copy.Instructions[0].Params->time, 2.0f);
  EXPECT_EQ(copy.Instructions[1].Params, nullptr);
  // Growing keeps the old steps and their blocks, and the new step starts with type 0 and no
  // block.
  s.apiSetSize(3);
  EXPECT_EQ(s.Instructions[0].Type, 7);
  EXPECT_FLOAT_EQ(s.Instructions[0].Params->time, 2.0f);
  EXPECT_EQ(s.Instructions[2].Type, 0);
  EXPECT_EQ(s.Instructions[2].Params, nullptr);
  s.apiSetSize(0);
  EXPECT_EQ(s.Instructions, nullptr);
}

TEST(ScriptRecords, CommandCopiesOwnTheirData) {
  enCommandData c = command(1);
  const D3DXVECTOR3 path[2] = {{1, 0, 1}, {2, 0, 2}};
  c.setPoints(path, path, 2);
  enEffectParameters p{};
  p.speed = 3;
  c.setParameters(&p);
  c.setText("abc");
  enCommandData copy = c;
  // The source lets go of its text and points, so what the copy shows afterwards must be its own.
  c.setText(nullptr);
  c.setPoints(nullptr, nullptr, 0);
  EXPECT_EQ(copy.PointCount, 2u);
  EXPECT_FLOAT_EQ(copy.Points[1].x, 2);
  EXPECT_FLOAT_EQ(copy.SecondPoints[0].z, 1);
  EXPECT_FLOAT_EQ(copy.Parameters->speed, 3);
  EXPECT_STREQ(copy.Text, "abc");
  EXPECT_EQ(copy.TextLength, 3u);
  // Going through a reference gives a self-assignment that compilers do not warn about. A copy
  // that freed its text before reading it would lose it here.
  auto& self = copy;
  copy = self;
  EXPECT_STREQ(copy.Text, "abc");
}

TEST_F(CommandTest, EndStepRules) {
  struct Case {
    const char* name;
    int command;
    std::vector<Step> steps;
    int endStep;
    uint32_t count;
  };
  // The end step is added only on request, and not for commands 11, 16 and 19, nor to a script
  // that is empty or already ends in type 18. The count is the script's length afterwards.
  const Case cases[] = {
      {.name = "added", .command = 4, .steps = {{.type = 5}}, .endStep = 1, .count = 2},
      {.name = "not asked", .command = 4, .steps = {{.type = 5}}, .endStep = 0, .count = 1},
      {.name = "set-up", .command = 11, .steps = {{.type = 5}}, .endStep = 1, .count = 1},
      {.name = "type 16", .command = 16, .steps = {{.type = 5}}, .endStep = 1, .count = 1},
      {.name = "re-set-up", .command = 19, .steps = {{.type = 5}}, .endStep = 1, .count = 1},
      {.name = "ends in 18", .command = 4, .steps = {{.type = 18}}, .endStep = 1, .count = 1},
      {.name = "empty", .command = 4, .steps = {}, .endStep = 1, .count = 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    enSimpleScript s = makeScript(c.steps);
    enTransform::ScriptSets[kTestSet].apiAddScript(EN_COMMAND_TYPE{c.command}, &s, c.endStep);
    const enSimpleScript* stored = enTransform::ScriptSets[kTestSet].Scripts[c.command];
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->Count, c.count);
    EXPECT_EQ(s.Count, c.count);  // the caller's script grew too
    if (c.count == 2) {
      const enSimpleScriptInstruction& end = stored->Instructions[1];
      EXPECT_EQ(end.Type, 18);
      EXPECT_EQ(end.Wait, 1);
      EXPECT_FLOAT_EQ(end.Params->time, 0.001f);
    }
  }
}

TEST_F(CommandTest, OutOfTableTypesAndSetsAreRefused) {
  LogCapture log;
  enSimpleScript s = makeScript({{.type = 5}});
  // Type 119 lies outside the table, so it must be reported and not stored.
  enTransform::ScriptSets[kTestSet].apiAddScript(EN_COMMAND_TYPE{119}, &s, 1);
  EXPECT_TRUE(log.Has("validType(type)"));
  enTransform n;
  n.ScriptSetIndex = 5000;
  enCommandData c = command(4);
  // The call still returns 1 for a set index outside the table. The refusal shows in the missing
  // script and in the log.
  EXPECT_EQ(n.apiExecuteCommand(&c, 0), 1);
  EXPECT_EQ(n.Script, nullptr);
  n.apiUpdate(0.01f);
  EXPECT_TRUE(log.Has("inTable"));
  EXPECT_TRUE(factory.calls.empty());
}

TEST_F(CommandTest, ScriptSetZeroIgnoresCommands) {
  // Set 0 does hold a script for this command, so the empty result below comes from the set and
  // not from a missing script.
  registerScript(0, 4, {{.type = 5}}, 0);
  enTransform n;
  enCommandData c = command(4);
  n.apiExecuteCommand(&c, 0);
  n.apiUpdate(0.01f);
  EXPECT_EQ(n.ActiveCommandsCount, 0u);
  EXPECT_TRUE(factory.calls.empty());
  // The sets are shared by the whole program, so the script put into set 0 is removed again.
  enTransform::ScriptSets[0].clear();
}

// Commands start at the next update and run in arrival order.
TEST_F(CommandTest, QueuedCommandsRunInArrivalOrder) {
  registerScript(kTestSet, 4, {{.type = 41}, {.type = kTimer, .wait = 1, .time = 0.01f}}, 0);
  registerScript(kTestSet, 5, {{.type = 42}}, 0);
  registerScript(kTestSet, 6, {{.type = 43}}, 0);
  enTransform n;
  n.ScriptSetIndex = kTestSet;
  for (int type : {4, 5, 6}) {
    enCommandData c = command(type);
    n.apiExecuteCommand(&c, 0);
  }
  EXPECT_TRUE(factory.calls.empty());
  // The first command became the current one at once and the other two wait, though no step has
  // run yet.
  EXPECT_EQ(n.CommandQueue.size(), 2u);
  n.apiUpdate(0.01f);  // 41, timer
  EXPECT_EQ(factory.types(), (std::vector<int>{41, kTimer}));
  n.apiUpdate(0.01f);  // the timer dies; command 4 ends and 5 is started
  EXPECT_EQ(n.CurrentCommand.Type, 5);
  EXPECT_EQ(factory.types(), (std::vector<int>{41, kTimer}));
  n.apiUpdate(0.01f);  // 5 runs and ends, 6 is started
  n.apiUpdate(0.01f);
  EXPECT_EQ(factory.types(), (std::vector<int>{41, kTimer, 42, 43}));
  EXPECT_EQ(n.CurrentCommand.Type, 0);
  EXPECT_EQ(n.ActiveCommandsCount, 0u);
}

// The end step's timer dies in the child pass of the following update.
TEST_F(CommandTest, EndStepCostsOneMoreUpdate) {
  // Type 4 gets the end step, type 5 does not, and otherwise both run the same single effect.
  registerScript(kTestSet, 4, {{.type = 41}}, 1);
  registerScript(kTestSet, 5, {{.type = 41}}, 0);
  for (int type : {4, 5}) {
    SCOPED_TRACE(type);
    enTransform n;
    n.ScriptSetIndex = kTestSet;
    enCommandData c = command(type);
    n.apiExecuteCommand(&c, 0);
    n.apiUpdate(0.001f);
    // With the end step its timer is still alive after the first update, so the command still
    // counts. The other command is already over.
    EXPECT_EQ(n.ActiveCommandsCount, type == 4 ? 1u : 0u);
    n.apiUpdate(0.001f);
    EXPECT_EQ(n.ActiveCommandsCount, 0u);
    EXPECT_EQ(n.CurrentCommand.Type, 0);
  }
}

TEST_F(CommandTest, EveryWaitValue) {
  // Wait 1: children report running programs.
  {
    // Type 107 with a wait holds the script while a child reports a running program, and the step
    // after it shows when the script goes on.
    registerScript(kTestSet, 4, {{.type = kBusy}, {.type = 107, .wait = 1}, {.type = 44}}, 0);
    enTransform n;
    n.ScriptSetIndex = kTestSet;
    enCommandData c = command(4);
    n.apiExecuteCommand(&c, 0);
    n.apiUpdate(0.01f);
    EXPECT_EQ(n.WaitValue, kWaitChildren);
    n.apiUpdate(0.01f);
    EXPECT_EQ(n.WaitValue, kWaitChildren);
    // Stops the child by hand, so the moment the wait ends does not depend on any timing.
    static_cast<BusyEffect*>(n.apiFindEffect(EN_EFFECT_TYPE{kBusy}, 0))->running = false;
    n.apiUpdate(0.01f);  // the wait ends; the next step follows at the next update
    EXPECT_EQ(n.WaitValue, 0u);
    EXPECT_EQ(factory.types().back(), kBusy);
    n.apiUpdate(0.01f);
    EXPECT_EQ(factory.types().back(), 44);
  }
  // Waits 2 and 3 come from subclass effect types; a subclass returns them.
  struct Waiter : enTransform {
    enAddResult apiAddEffect(EN_EFFECT_TYPE type, enEffectParameters* p) override {
      if (type == 600) return kWaitTargetIdle;
      if (type == 601) return kWaitTargetBullet;
      return enTransform::apiAddEffect(type, p);
    }
  };
  {
    registerScript(kTestSet, 4, {{.type = 600, .wait = 1}, {.type = 45}}, 0);
    registerScript(kTestSet, 5, {{.type = kTimer, .wait = 1, .time = 0.02f}}, 0);
    enTransform target;
    target.ScriptSetIndex = kTestSet;
    // Gives the target a command of its own, so there is something for the waiting node to wait
    // for.
    enCommandData busy = command(5);
    target.apiExecuteCommand(&busy, 0);
    target.apiUpdate(0.01f);
    Waiter n;
    n.ScriptSetIndex = kTestSet;
    enCommandData c = command(4, &target);
    n.apiExecuteCommand(&c, 0);
    n.apiUpdate(0.01f);
    n.apiUpdate(0.01f);
    EXPECT_EQ(n.WaitValue, kWaitTargetIdle);
    // The target's timer of 0.02 needs these updates to run out. The waiting node is not updated
    // in between, so its wait still stands.
    target.apiUpdate(0.01f);
    target.apiUpdate(0.01f);
    EXPECT_EQ(target.ActiveCommandsCount, 0u);
    n.apiUpdate(0.01f);
    EXPECT_EQ(n.WaitValue, 0u);
    // Without a target the wait ends at once.
    Waiter alone;
    alone.ScriptSetIndex = kTestSet;
    enCommandData none = command(4);
    alone.apiExecuteCommand(&none, 0);
    alone.apiUpdate(0.01f);
    alone.apiUpdate(0.01f);
    EXPECT_EQ(alone.WaitValue, 0u);
  }
  {
    registerScript(kTestSet, 4, {{.type = 601, .wait = 1}}, 0);
    enTransform target;
    Waiter camera;
    camera.ScriptSetIndex = kTestSet;
    enCommandData c = command(4, &target);
    camera.apiExecuteCommand(&c, 0);
    camera.apiUpdate(0.01f);
    camera.apiUpdate(0.01f);
    EXPECT_EQ(camera.WaitValue, kWaitTargetBullet);
    // The wait ends only when the target gets a bullet child, and the camera is then bound to
    // exactly that child.
    target.lua_addSimpleEffect(kBullet);
    camera.apiUpdate(0.01f);
    EXPECT_EQ(camera.WaitValue, 0u);
    EXPECT_EQ(hooks.boundBullet, target.apiFindEffect(EN_EFFECT_TYPE{kBullet}, 0));
  }
  // The animation wait: type 23 waits until the repeats run out.
  {
    // The block is asked for explicitly because this step has no time, and the animation values
    // below are written into it.
    enSimpleScript s = makeScript({{.type = 23, .wait = 1, .block = true}, {.type = 46}});
    s.Instructions[0].Params->animation = 7;
    s.Instructions[0].Params->animationRepeat = 1;
    enTransform::ScriptSets[kTestSet].apiAddScript(EN_COMMAND_TYPE{4}, &s, 0);
    enTransform n;
    n.ScriptSetIndex = kTestSet;
    enCommandData c = command(4);
    n.apiExecuteCommand(&c, 0);
    n.apiUpdate(0.01f);
    EXPECT_EQ(n.WaitValue, kWaitAnimation);
    EXPECT_EQ(n.Animation.CurrentAnimation, 7);
    // A repeat is still left, so updating the queue must not end the wait.
    n.updateAnimationQueue();
    n.apiUpdate(0.01f);
    EXPECT_EQ(n.WaitValue, kWaitAnimation);
    n.Animation.AnimationRepeats = 0;  // the player counted the run down
    n.updateAnimationQueue();
    // The wait ends in the queue update itself, but the next step still needs an update of the
    // node to run.
    EXPECT_EQ(n.WaitValue, 0u);
    n.apiUpdate(0.01f);
    EXPECT_EQ(factory.types().back(), 46);
  }
}

TEST_F(CommandTest, CarriersCountTheCommandsBelowThem) {
  registerScript(kTestSet, 4, {{.type = kTimer, .wait = 1, .time = 0.02f}}, 0);
  enTransform top, middle, carried;
  middle.setTransformOwner(&top);
  carried.setTransformOwner(&middle);
  carried.ScriptSetIndex = kTestSet;
  enCommandData c = command(4);
  carried.apiExecuteCommand(&c, 0);
  // The count rises on the node and on both carriers as soon as the command is given, before any
  // update.
  for (enTransform* n : {&carried, &middle, &top}) EXPECT_EQ(n->ActiveCommandsCount, 1u);
  carried.apiUpdate(0.01f);
  carried.apiUpdate(0.01f);
  carried.apiUpdate(0.01f);
  for (enTransform* n : {&carried, &middle, &top}) EXPECT_EQ(n->ActiveCommandsCount, 0u);
  // Untied from the bottom up while all three nodes still exist.
  carried.setTransformOwner(nullptr);
  middle.setTransformOwner(nullptr);
}

TEST_F(CommandTest, FireCommandsHoldTheirTargetOnce) {
  registerScript(kTestSet, 2, {{.type = kTimer, .wait = 1, .time = 1.0f}}, 0);
  registerScript(kTestSet, 4, {{.type = kTimer, .wait = 1, .time = 1.0f}}, 0);
  auto* target = new enTransform;
  enTransform n;
  n.ScriptSetIndex = kTestSet;
  enCommandData fire = command(2, target);
  enCommandData other = command(4, target);
  n.apiExecuteCommand(&fire, 0);
  // The same command twice, one current and one queued, and each takes its own reference to the
  // target.
  n.apiExecuteCommand(&fire, 0);
  n.apiExecuteCommand(&other, 0);
  // One reference from new plus one for each fire command.
  EXPECT_EQ(target->mRefCount, 3u);  // two fire commands; type 4 takes none
  EXPECT_EQ(n.IsFiringProgramsStopped(), 0);
  n.flushCommandsList();
  // The flush gives back the references of the running command and of the queued one.
  EXPECT_EQ(target->mRefCount, 1u);
  EXPECT_EQ(n.ActiveCommandsCount, 0u);
  EXPECT_EQ(n.IsAllProgramsStopped(), 1);
  target->Release();
}

// A finished command leaves the node idle with no pointer to its target,
// which may die before the node's next command.
TEST_F(CommandTest, AFinishedCommandForgetsItsTarget) {
  registerScript(kTestSet, 2, {{.type = kTimer, .wait = 1, .time = 0.01f}}, 0);
  registerScript(kTestSet, 4, {{.type = kTimer, .wait = 1, .time = 0.01f}}, 0);
  // Type 2 holds a reference to its target and type 4 only a pointer. Both must be cleared when
  // the command ends.
  for (int type : {2, 4}) {
    SCOPED_TRACE(type);
    auto* target = new enTransform;
    enTransform n;
    n.ScriptSetIndex = kTestSet;
    enCommandData c = command(type, target);
    n.apiExecuteCommand(&c, 0);
    // The limit of 10 updates turns a command that never ends into a failed check and not an
    // endless loop.
    for (int i = 0; i < 10 && n.ActiveCommandsCount != 0; ++i) n.apiUpdate(0.02f);
    EXPECT_EQ(n.ActiveCommandsCount, 0u);
    EXPECT_EQ(n.CurrentCommand.Type, 0);
    EXPECT_EQ(n.CurrentCommand.Target, nullptr);
    EXPECT_EQ(target->mRefCount, 1u);
    target->Release();
  }
}

// A command refused for an external-script name takes no reference and is
// not counted, so a later flush releases and counts down nothing.
TEST_F(CommandTest, ExternalScriptCommandIsRefusedWithoutReference) {
  LogCapture log;
  // Registers a script name instead of steps, which the command below is refused for.
  enTransform::lua_registerCommand(EN_SCRIPTSET_TYPE{kTestSet}, EN_COMMAND_TYPE{3}, "fire.lua");
  auto* target = new enTransform;
  enTransform n;
  n.ScriptSetIndex = kTestSet;
  enCommandData c = command(3, target);
  n.apiExecuteCommand(&c, 0);
  EXPECT_TRUE(log.Has("No LUA support yet!"));
  EXPECT_EQ(target->mRefCount, 1u);
  EXPECT_EQ(n.ActiveCommandsCount, 0u);
  EXPECT_EQ(n.CurrentCommand.Type, 0);
  // A flush after the refusal must find nothing to release. A reference given back here without
  // having been taken would destroy the target early.
  n.flushCommandsList();
  EXPECT_EQ(target->mRefCount, 1u);
  EXPECT_FALSE(log.Has("ActiveCommandsCount >= decBy"));
  target->Release();
}

TEST_F(CommandTest, ReSetupRunsTheGivenPath) {
  enSimpleScript s = makeScript({{.type = 375}});
  // The end step is requested, but command 19 is exempt from it, so the script keeps one step and
  // is over after a single update.
  enTransform::ScriptSets[kTestSet].apiAddScript(EN_COMMAND_TYPE{19}, &s, 1);
  enTransform n;
  n.ScriptSetIndex = kTestSet;
  // An effect that is already there, so the test can see that the new set-up removes it.
  n.lua_addSimpleEffect(kDummy);
  enCommandData c = command(19);
  const D3DXVECTOR3 path[3] = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
  c.setPoints(path, nullptr, 3);
  c.EffectType = EN_EFFECT_TYPE{47};
  enEffectParameters p{};
  p.speed = 9;
  c.setParameters(&p);
  c.setText("go");
  // Forgets the call that created that effect, which leaves only the calls of the new set-up.
  factory.calls.clear();
  EXPECT_EQ(n.reSetup(&c), 1);
  EXPECT_TRUE(n.effects().empty());
  EXPECT_EQ(n.CurrentCommand.EffectHost, &n);
  EXPECT_EQ(n.CurrentCommand.PointCount, 3u);
  EXPECT_FLOAT_EQ(n.CurrentCommand.Points[2].x, 3);
  EXPECT_STREQ(n.CurrentCommand.Text, "go");
  EXPECT_EQ(n.ActiveCommandsCount, 1u);
  n.apiUpdate(0.01f);
  ASSERT_EQ(factory.calls.size(), 1u);
  // The script's step has type 375, yet the effect created is the command's own type 47, along
  // with the command's parameters.
  EXPECT_EQ(factory.calls[0].type, 47);
  EXPECT_TRUE(factory.calls[0].hadBlock);
  EXPECT_EQ(n.ActiveCommandsCount, 0u);
}

// A re-setup that starts nothing (set 0, or no script for the type) leaves
// the node idle; a later flush counts nothing down on it or its owner.
TEST_F(CommandTest, RefusedReSetupLeavesTheNodeIdle) {
  enSimpleScript s = makeScript({{.type = kTimer, .wait = 1, .time = 10}});
  // A script exists for command 11 but none for 19, so the new set-up must not fall back on this
  // one.
  enTransform::ScriptSets[kTestSet].apiAddScript(EN_COMMAND_TYPE{11}, &s, 1);
  for (int32_t set : {0, kTestSet}) {
    SCOPED_TRACE(set);
    enTransform owner;
    enTransform n;
    n.setTransformOwner(&owner);
    n.ScriptSetIndex = set;
    enCommandData c = command(19);
    LogCapture log;
    // The call returns 1 even though nothing was started, so the idle state has to be read from
    // the node.
    EXPECT_EQ(n.reSetup(&c), 1);
    EXPECT_EQ(n.CurrentCommand.Type, 0);
    EXPECT_EQ(n.Script, nullptr);
    n.flushCommandsList();
    EXPECT_EQ(n.ActiveCommandsCount, 0u);
    EXPECT_EQ(owner.ActiveCommandsCount, 0u);
    // A count taken down without having been raised would be reported here, for the node or for
    // the owner that counts along with it.
    EXPECT_FALSE(log.Has("ActiveCommandsCount >= decBy"));
    n.setTransformOwner(nullptr);
  }
}

}  // namespace
}  // namespace scenetest
