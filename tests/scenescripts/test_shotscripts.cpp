// The ninth builder (shots, the bomb and the aircraft) against what its
// scripts' descriptions state apart from the step rows: registration order,
// rows and steps per entry, the running block at named points, and the
// entries the descriptions single out.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "scenescripts/tablechecks.h"
#include "scenescripts/tabletext.h"

namespace {

using namespace Windows;
using namespace Windows::ScriptTable;
using namespace tablechecks;
using F = BlockField;

// The shot sets, each registering one script under commands 2 and 3.
const std::vector<int32_t> kShotSets = {23, 84, 81, 82, 79, 30, 86, 33, 37, 41, 67,
                                        85, 69, 31, 32, 24, 26, 89, 68, 88, 87, 78};

class ShotScripts : public RecordedTable {};

TEST_F(ShotScripts, RegistersInItsOrder) {
  const auto air = [](int32_t model, int32_t bay) {
    return join({regs({model}, {12, 11, 19, 2, 3, 13}), regs({bay}, {2, 3})});
  };
  const std::vector<Registration> expected = join({
      regs({23, 84, 81, 82, 79, 30, 86, 33, 37, 41, 67, 85, 69, 31, 32, 24, 26}, {2, 3}),
      air(63, 29),
      regs({89}, {2, 3}),
      air(64, 56),
      regs({68, 88, 87, 78}, {2, 3}),
  });
  EXPECT_EQ(expected.size(), 60u);
  EXPECT_EQ(text(registrationsOf(9)), text(expected));
  EXPECT_NE(summaryText(*recorder).find("builder 9 registrations 60\n"), std::string::npos);
  // Builder 9 runs after 8 and before 2.
  std::vector<BuilderId> order;
  for (const auto& b : recorder->builders) order.push_back(b.id);
  const auto nine = std::find(order.begin(), order.end(), 9);
  ASSERT_NE(nine, order.end());
  ASSERT_GE(nine - order.begin(), 1);
  EXPECT_EQ(*(nine - 1), 8);
  ASSERT_NE(nine + 1, order.end());
  EXPECT_EQ(*(nine + 1), 2);
}

TEST_F(ShotScripts, DataRowsPerScript) {
  checkRows(
      builder9Scripts(),
      {{"shot 23", 17},        {"shot 84", 24},      {"shot 81", 13},        {"shot 82", 13},
       {"shot 79", 9},         {"shot 30", 11},      {"shot 86", 10},        {"shot 33", 11},
       {"shot 37", 13},        {"shot 41", 11},      {"shot 67", 9},         {"shot 85", 16},
       {"shot 69", 11},        {"shot 31", 3},       {"shot 32", 7},         {"shot 24", 3},
       {"shot 26", 1},         {"destroyed 63", 11}, {"set up 63", 3},       {"attack 63", 31},
       {"change base 63", 29}, {"bomb bay 29", 10},  {"shot 89", 19},        {"destroyed 64", 11},
       {"set up 64", 4},       {"attack 64", 29},    {"change base 64", 27}, {"bomb bay 56", 10},
       {"shot 68", 8},         {"shot 88", 11},      {"shot 87", 9},         {"shot 78", 9}});
}

// Every entry of the builder: its steps (the end pause included), one script
// per command, each its own copy, ending in the end pause exactly when
// registration appends one.
TEST_F(ShotScripts, StepsPerEntry) {
  struct Case {
    int set;
    std::vector<int> commands;
    uint32_t steps;
  };
  std::vector<Case> cases = {
      {23, {2, 3}, 18}, {84, {2, 3}, 25}, {81, {2, 3}, 14}, {82, {2, 3}, 14},  {79, {2, 3}, 10},
      {30, {2, 3}, 12}, {86, {2, 3}, 11}, {33, {2, 3}, 12}, {37, {2, 3}, 14},  {41, {2, 3}, 12},
      {67, {2, 3}, 10}, {85, {2, 3}, 17}, {69, {2, 3}, 12}, {31, {2, 3}, 4},   {32, {2, 3}, 8},
      {24, {2, 3}, 4},  {26, {2, 3}, 2},  {63, {12}, 12},   {63, {11, 19}, 3}, {63, {2, 3}, 32},
      {63, {13}, 30},   {29, {2, 3}, 11}, {89, {2, 3}, 20}, {64, {12}, 12},    {64, {11, 19}, 4},
      {64, {2, 3}, 30}, {64, {13}, 28},   {56, {2, 3}, 11}, {68, {2, 3}, 9},   {88, {2, 3}, 12},
      {87, {2, 3}, 10}, {78, {2, 3}, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("set " + std::to_string(c.set) + " command " + std::to_string(c.commands[0]));
    const enSimpleScript* first = entry(c.set, c.commands[0]);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->Count, c.steps);
    const bool setUp = c.commands[0] == 11;
    EXPECT_EQ(isEndStep(first->Instructions[c.steps - 1]), !setUp);
    // No second pause: the step before the end pause is the script's own.
    if (!setUp) {
      EXPECT_FALSE(isEndStep(first->Instructions[c.steps - 2]));
    }
    for (int command : c.commands) {
      EXPECT_TRUE(sameScript(entry(c.set, command), first)) << command;
      if (command != c.commands[0]) {
        EXPECT_NE(entry(c.set, command), first) << command;
      }
    }
  }
  // Shots answer the two fire orders only; the aircraft also keep the root
  // builder's command 7.
  auto commandsOf = [](int set) {
    std::vector<int> out;
    for (int c = 0; c < 119; ++c)
      if (entry(set, c)) out.push_back(c);
    return out;
  };
  for (int set : kShotSets) EXPECT_EQ(commandsOf(set), (std::vector<int>{2, 3})) << set;
  for (int set : {63, 64})
    EXPECT_EQ(commandsOf(set), (std::vector<int>{2, 3, 7, 11, 12, 13, 19})) << set;
  // Set 29 also keeps the first builder's thrown part and empty setups.
  EXPECT_EQ(commandsOf(29), (std::vector<int>{2, 3, 11, 12, 19}));
  EXPECT_EQ(commandsOf(56), (std::vector<int>{2, 3}));
}

// The running block carries over from set to set in registration order.
TEST_F(ShotScripts, RunningBlockAtNamedPoints) {
  struct Case {
    const char* where;
    const enEffectParameters* actual;
    std::vector<BlockChange> holds;
  };
  const Case cases[] = {
      {"ninth builder at its start", recorder->blockAtStart("shot 23"), {}},
      {"after sets 23, 84, 81, 82 and 79",
       recorder->blockAtStart("shot 30"),
       {{F::time, 0.3f},
        {F::emitterEffectType, 210},
        {F::targetEffectType, 573},
        {F::speed, 150.0f},
        {F::step, 15.0f}}},
      {"after the shots, before the aircraft",
       recorder->blockAtStart("destroyed 63"),
       {{F::time, 0.25f},
        {F::emitterEffectType, 111},
        {F::targetEffectType, 80},
        {F::animation, 1},
        {F::animationRepeat, 1},
        {F::speed, 1000000.0f},
        {F::step, 1000.0f}}},
      {"after the aircraft's bomb bays, before the bomb",
       recorder->blockAtStart("shot 89"),
       {{F::time, 2.0f},
        {F::index, 1},
        {F::emitterEffectType, 416},
        {F::targetEffectType, 532},
        {F::animation, 1},
        {F::animationRepeat, 1},
        {F::speed, 100.0f},
        {F::step, 100.0f},
        {F::divisor, 4},
        {F::boneType, 13}}},
      {"after the alien aircraft's bomb bays",
       recorder->blockAtStart("shot 68"),
       {{F::time, 2.0f},
        {F::index, 1},
        {F::emitterEffectType, 424},
        {F::targetEffectType, 584},
        {F::bySurface0, 534},
        {F::bySurface1, 536},
        {F::bySurface2, 535},
        {F::animation, 1},
        {F::animationRepeat, 1},
        {F::speed, 100.0f},
        {F::step, 100.0f},
        {F::divisor, 2},
        {F::boneType, 13}}},
      {"ninth builder at its end",
       recorder->blockAtEnd(9),
       {{F::time, 1.0f},
        {F::index, 1},
        {F::emitterEffectType, 202},
        {F::targetEffectType, 204},
        {F::bySurface0, 257},
        {F::bySurface1, 272},
        {F::bySurface2, 273},
        {F::animation, 1},
        {F::animationRepeat, 1},
        {F::speed, 2000.0f},
        {F::step, 50.0f},
        {F::divisor, 2},
        {F::boneType, 13}}},
  };
  for (const Case& c : cases) expectHolds(c.where, c.actual, c.holds);
}

// Short scripts the descriptions spell out step by step (end pause
// excluded): effect type, wait, and the fields that matter.
TEST_F(ShotScripts, ShortScriptsStepByStep) {
  struct Step {
    int32_t type;
    int32_t wait;
    bool block;
    float time;  // checked where the step is a pause
  };
  struct Case {
    int set;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {31, {{77, 0, true, 0}, {18, 1, true, 0.2f}, {17, 0, false, 0}}},
      {24, {{18, 1, true, 0.25f}, {220, 0, false, 0}, {17, 0, false, 0}}},
      {26, {{23, 1, true, 0}}},
      {84,
       {{553, 0, false, 0},
        {249, 0, false, 0},
        {232, 0, true, 0},
        {18, 1, true, 1.35f},
        {15, 0, false, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("set " + std::to_string(c.set));
    const enSimpleScript* s = entry(c.set, 2);
    ASSERT_NE(s, nullptr);
    ASSERT_GE(s->Count, c.steps.size());
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const enSimpleScriptInstruction& step = s->Instructions[i];
      EXPECT_EQ(step.Type, c.steps[i].type) << i;
      EXPECT_EQ(step.Wait, c.steps[i].wait) << i;
      EXPECT_EQ(step.Params != nullptr, c.steps[i].block) << i;
      if (step.Type == 18 && step.Params) {
        EXPECT_EQ(step.Params->time, c.steps[i].time) << i;
        EXPECT_EQ(step.Params->timeSpread, 0.0f) << i;
        EXPECT_FALSE(isEndStep(step)) << i;
      }
    }
  }
  const enEffectParameters* animate = entry(26, 3)->Instructions[0].Params;
  ASSERT_NE(animate, nullptr);
  EXPECT_EQ(animate->animation, 1);
  EXPECT_EQ(animate->animationRepeat, 1u);
  // Set 23: the first step hands no block, the second an all-zero one.
  const enSimpleScript* plasma = entry(23, 3);
  EXPECT_EQ(plasma->Instructions[0].Params, nullptr);
  ASSERT_NE(plasma->Instructions[1].Params, nullptr);
  EXPECT_EQ(blockText(plasma->Instructions[1].Params), "zero");
}

// The impact steps choose by surface kind: in the target's box, on land, at
// or below water level.
TEST_F(ShotScripts, ImpactsBySurface) {
  struct Case {
    int set;
    std::vector<uint32_t> steps;  // from 0
    std::vector<std::vector<int32_t>> bySurface;
  };
  const Case cases[] = {
      {89, {5, 6}, {{257, 272, 273}, {534, 536, 535}}},
      {87, {2}, {{257, 272, 273}}},
  };
  for (const Case& c : cases)
    for (int command : {2, 3}) {
      SCOPED_TRACE("set " + std::to_string(c.set) + " command " + std::to_string(command));
      const enSimpleScript* s = entry(c.set, command);
      int impacts = 0;
      for (uint32_t i = 0; i < s->Count; ++i) impacts += s->Instructions[i].Type == 276;
      EXPECT_EQ(impacts, static_cast<int>(c.steps.size()));
      for (size_t k = 0; k < c.steps.size(); ++k) {
        const enSimpleScriptInstruction& step = s->Instructions[c.steps[k]];
        EXPECT_EQ(step.Type, 276);
        ASSERT_NE(step.Params, nullptr);
        const std::vector<int32_t> got(step.Params->bySurface, step.Params->bySurface + 3);
        EXPECT_EQ(got, c.bySurface[k]);
      }
    }
}

// The aircraft: the attack divides the hit before it reaches the bomb bays;
// the bomb bays are this builder's, replacing the earlier ones; setup has no
// end pause; change of base keeps its own pause before the end pause.
TEST_F(ShotScripts, Aircraft) {
  struct Attack {
    int set;
    uint32_t divisor;
  };
  for (const Attack& a : {Attack{63, 4}, Attack{64, 2}}) {
    SCOPED_TRACE("set " + std::to_string(a.set));
    const enSimpleScript* s = entry(a.set, 2);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Instructions[0].Type, 219);
    ASSERT_NE(s->Instructions[0].Params, nullptr);
    EXPECT_EQ(s->Instructions[0].Params->divisor, a.divisor);
    int passOns = 0;
    for (uint32_t i = 0; i < s->Count; ++i) passOns += s->Instructions[i].Type == 13;
    EXPECT_EQ(passOns, 1);
    for (uint32_t i = 1; i < s->Count; ++i) EXPECT_NE(s->Instructions[i].Type, 219) << i;
  }
  for (int bay : {29, 56}) {
    SCOPED_TRACE("set " + std::to_string(bay));
    const std::vector<int32_t> types = {62, 18, 62, 18, 19, 62, 18, 62, 18, 19};
    const std::vector<uint32_t> index = {0, 0, 1, 1, 1, 0, 0, 1, 1, 1};
    const std::vector<float> pause = {0, 0.15f, 0, 0.15f, 0, 0, 0.15f, 0, 2.0f, 0};
    const enSimpleScript* s = entry(bay, 2);
    ASSERT_EQ(s->Count, types.size() + 1);
    for (size_t i = 0; i < types.size(); ++i) {
      const enSimpleScriptInstruction& step = s->Instructions[i];
      EXPECT_EQ(step.Type, types[i]) << i;
      EXPECT_EQ(step.Wait, types[i] == 18 ? 1 : 0) << i;
      ASSERT_NE(step.Params, nullptr) << i;
      EXPECT_EQ(step.Params->index, index[i]) << i;
      if (types[i] == 18) {
        EXPECT_EQ(step.Params->time, pause[i]) << i;
      }
    }
  }
  EXPECT_EQ(entry(63, 11)->Instructions[0].Type, 360);
  EXPECT_EQ(entry(64, 11)->Instructions[0].Type, 75);
  EXPECT_EQ(entry(64, 11)->Instructions[1].Type, 359);
  const enSimpleScript* base = entry(63, 13);
  ASSERT_EQ(base->Count, 30u);
  const enSimpleScriptInstruction& pause = base->Instructions[27];
  EXPECT_EQ(pause.Type, 18);
  EXPECT_EQ(pause.Wait, 1);
  ASSERT_NE(pause.Params, nullptr);
  EXPECT_EQ(pause.Params->time, 2.0f);
  EXPECT_FALSE(isEndStep(pause));
  EXPECT_EQ(base->Instructions[28].Type, 425);
}

}  // namespace
