// Script and step records and registration: end-step rules, none versus an
// all-zero block, deep copies and replacement.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "scene/node/transform.h"
#include "scenescripts/tabletext.h"

namespace {

using namespace Windows;
using Windows::ScriptTable::isEndStep;

// Sets above the builders' range, cleared after each test.
constexpr int kTestSet = 1000;

// A short form of one script step, written with designated initializers. Without block set to true
// the step gets no parameters, and a time given for it is ignored.
struct Step {
  int type = 0;
  int wait = 0;
  bool block = false;
  float time = 0;
};

// Sizes the script first and then fills its steps. A step without a block is left as apiSetSize
// made it, with a null Params, which the none-versus-zero test relies on.
enSimpleScript makeScript(const std::vector<Step>& steps) {
  enSimpleScript s;
  s.apiSetSize(steps.size());
  for (size_t i = 0; i < steps.size(); ++i) {
    s.Instructions[i].Type = EN_EFFECT_TYPE{steps[i].type};
    s.Instructions[i].Wait = steps[i].wait;
    if (steps[i].block) {
      // The block is zeroed and handed over to the script; nothing here deletes it, so it belongs
      // to the script from now on.
      s.Instructions[i].Params = new enEffectParameters{};
      s.Instructions[i].Params->time = steps[i].time;
    }
  }
  return s;
}

// The tests write into the shared ScriptSets, so sets 1000 and 1001 are cleared after each of
// them. A test that needs a third set has to raise the bound in TearDown as well.
class Records : public ::testing::Test {
 protected:
  void TearDown() override {
    for (int set = kTestSet; set < kTestSet + 2; ++set) enTransform::ScriptSets[set].clear();
  }
  static enScriptSet& testSet() { return enTransform::ScriptSets[kTestSet]; }
};

// An end step is appended when the flag is 1, the command is not 11, 16 or 19, the script has
// steps, and the last one is not a type 18 step with its wait flag set.
TEST_F(Records, EndStepRules) {
  // The defaults describe an ordinary registration under command 17 with flag 1, so each row below
  // names just what it changes.
  struct Case {
    const char* name;
    std::vector<Step> steps;
    int command = 17;
    int flag = 1;
    bool endStep = false;
  };
  const Case cases[] = {
      {.name = "one step under 17", .steps = {{.type = 375}}, .endStep = true},
      {.name = "set up (11)", .steps = {{.type = 24}}, .command = 11},
      {.name = "remove (16)", .steps = {{.type = 17}}, .command = 16},
      {.name = "set up again (19)", .steps = {{.type = 24}}, .command = 19},
      {.name = "flag 0", .steps = {{.type = 375}}, .flag = 0},
      {.name = "own timer last",
       .steps = {{.type = 30}, {.type = 18, .wait = 1, .block = true, .time = 0.6f}}},
      {.name = "own timer not last",
       .steps = {{.type = 18, .wait = 1, .block = true}, {.type = 30}},
       .endStep = true},
      {.name = "empty script", .steps = {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    enSimpleScript local = makeScript(c.steps);
    // Cases under the same command replace each other's entry, as the fixture clears the sets
    // after the whole test and not between cases.
    testSet().apiAddScript(EN_COMMAND_TYPE{c.command}, &local, c.flag);
    const enSimpleScript* stored = testSet().Scripts[c.command];
    ASSERT_NE(stored, nullptr);  // an empty script is an entry, not a null slot
    // "own timer not last" has 2 steps and expects 3; "own timer last" also has 2 and stays at 2.
    const uint32_t expected = static_cast<uint32_t>(c.steps.size()) + (c.endStep ? 1 : 0);
    EXPECT_EQ(stored->Count, expected);
    EXPECT_EQ(local.Count, expected);  // the end step goes into the caller's script
    if (c.endStep) {
      EXPECT_TRUE(isEndStep(stored->Instructions[expected - 1]));
      // Two null pointers would compare equal, so this also proves that the end step carries a
      // block, with a separate copy in the table.
      EXPECT_NE(stored->Instructions[expected - 1].Params, local.Instructions[expected - 1].Params);
    }
    if (expected == 0) {
      EXPECT_EQ(stored->Instructions, nullptr);
    }
  }
}

// Registering changes the caller's script: two steps become three under command 2, and command 3
// then copies those three without adding a fourth. The waiting type 107 step does not count as a
// timer of its own.
TEST_F(Records, SecondRegistrationCopiesTheOneEndStep) {
  enSimpleScript local = makeScript({{.type = 12}, {.type = 107, .wait = 1}});
  testSet().apiAddScript(EN_COMMAND_TYPE{2}, &local, 1);
  testSet().apiAddScript(EN_COMMAND_TYPE{3}, &local, 1);
  for (int c : {2, 3}) {
    const enSimpleScript* s = testSet().Scripts[c];
    ASSERT_EQ(s->Count, 3u);
    EXPECT_TRUE(isEndStep(s->Instructions[2]));
    EXPECT_NE(s->Instructions[1].Type, 18);
  }
  // Registered first under 11 (no end step), the script gets it under 2.
  enSimpleScript setUp = makeScript({{.type = 24}});
  enScriptSet& other = enTransform::ScriptSets[kTestSet + 1];
  other.apiAddScript(EN_COMMAND_TYPE{11}, &setUp, 1);
  other.apiAddScript(EN_COMMAND_TYPE{2}, &setUp, 1);
  // Command 19 adds no end step itself, but it copies the one that command 2 has just put into
  // setUp, hence 2 steps. The entry under 11 was copied earlier and keeps 1. A script meant to
  // stay without an end step must be registered before the others.
  other.apiAddScript(EN_COMMAND_TYPE{19}, &setUp, 1);
  EXPECT_EQ(other.Scripts[11]->Count, 1u);
  EXPECT_EQ(other.Scripts[2]->Count, 2u);
  EXPECT_EQ(other.Scripts[19]->Count, 2u);
}

// A step without a block and a step with an all-zero block stay apart
// through every way a script is resized or copied.
TEST_F(Records, NoneAndZeroBlocksStayApart) {
  // Each transform takes the three-step source and returns the script after one kind of resize or
  // copy.
  struct Case {
    const char* name;
    std::function<enSimpleScript(const enSimpleScript&)> transform;
  };
  const Case cases[] = {
      {"grow",
       [](const enSimpleScript& s) {
         enSimpleScript t = s;
         t.apiSetSize(4);
         return t;
       }},
      {"shrink",
       [](const enSimpleScript& s) {
         enSimpleScript t = s;
         t.apiSetSize(2);
         return t;
       }},
      {"assign",
       [](const enSimpleScript& s) {
         // The target begins with a block on its first step, so assignment has to remove it to
         // match the source.
         enSimpleScript t = makeScript({{.type = 9, .block = true}});
         t = s;
         return t;
       }},
      {"register",
       [](const enSimpleScript& s) {
         enSimpleScript local = s;
         // Command 11 keeps an end step from being appended, so the result has the same 3 steps as
         // the source.
         enTransform::ScriptSets[kTestSet].apiAddScript(EN_COMMAND_TYPE{11}, &local, 1);
         return *enTransform::ScriptSets[kTestSet].Scripts[11];
       }},
  };
  // The three kinds of step side by side: no block, an all-zero block, and a block with a value.
  const enSimpleScript source = makeScript(
      {{.type = 28}, {.type = 225, .block = true}, {.type = 30, .block = true, .time = 2}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const enSimpleScript out = c.transform(source);
    ASSERT_GE(out.Count, 2u);
    EXPECT_EQ(out.Instructions[0].Params, nullptr);
    ASSERT_NE(out.Instructions[1].Params, nullptr);
    EXPECT_EQ(ScriptTable::blockText(out.Instructions[1].Params), "zero");
    EXPECT_NE(out.Instructions[1].Params, source.Instructions[1].Params);
    // Runs just for "grow", where step 4 is new and must be empty.
    for (uint32_t i = source.Count; i < out.Count; ++i) {
      EXPECT_EQ(out.Instructions[i].Params, nullptr);
      EXPECT_EQ(out.Instructions[i].Type, 0);
    }
    if (out.Count >= 3) {
      EXPECT_EQ(out.Instructions[2].Params->time, 2);
    }
  }
}

TEST_F(Records, CopiesAreDeepAndIndependent) {
  // Held by pointer so that the source can be destroyed halfway through the test while its copies
  // are still in use.
  auto source = std::make_unique<enSimpleScript>(
      makeScript({{.type = 18, .wait = 1, .block = true, .time = 1}}));
  enSimpleScript copy = *source;
  testSet().apiAddScript(EN_COMMAND_TYPE{5}, source.get(), 0);
  source->Instructions[0].Params->time = 7;
  EXPECT_EQ(copy.Instructions[0].Params->time, 1);
  EXPECT_EQ(testSet().Scripts[5]->Instructions[0].Params->time, 1);
  source.reset();  // the copies own their steps and blocks
  EXPECT_EQ(copy.Instructions[0].Params->time, 1);
  EXPECT_EQ(testSet().Scripts[5]->Instructions[0].Params->time, 1);
  // Stored blocks stay writable: unit-model steps write their own speed.
  testSet().Scripts[5]->Instructions[0].Params->speed = 6;
  EXPECT_EQ(copy.Instructions[0].Params->speed, 0);
  // Assigning to itself changes nothing; an empty source empties the target.
  auto& self = copy;
  // Goes through a reference to the same object. An assignment that released the target's steps
  // first would have nothing left to copy.
  copy = self;
  ASSERT_EQ(copy.Count, 1u);
  EXPECT_EQ(copy.Instructions[0].Params->time, 1);
  copy = enSimpleScript{};
  EXPECT_EQ(copy.Count, 0u);
  EXPECT_EQ(copy.Instructions, nullptr);
  copy.apiSetSize(0);
  EXPECT_EQ(copy.Instructions, nullptr);
}

// A script that counts its live instances, to see the old entry released.
struct CountedScript : enSimpleScript {
  CountedScript() { ++live; }
  // Overrides a virtual destructor, so the count also drops when the script is deleted through a
  // pointer to its base.
  ~CountedScript() override { --live; }
  static inline int live = 0;
};

TEST_F(Records, ReplacementReleasesTheOldScript) {
  // Placed straight into the slot, because apiAddScript stores a copy and would not keep the
  // counting type.
  testSet().Scripts[2] = new CountedScript;
  ASSERT_EQ(CountedScript::live, 1);
  enSimpleScript local = makeScript({{.type = 63}});
  testSet().apiAddScript(EN_COMMAND_TYPE{2}, &local, 1);
  // The replacement is a plain script and is not counted, so 0 means that the old entry was
  // destroyed during the registration.
  EXPECT_EQ(CountedScript::live, 0);
  ASSERT_NE(testSet().Scripts[2], nullptr);
  EXPECT_EQ(testSet().Scripts[2]->Instructions[0].Type, 63);
  EXPECT_EQ(testSet().Scripts[2]->Count, 2u);
}

}  // namespace
