// The fifth, sixth and seventh builders against what their descriptions
// state apart from the step rows: registration orders, the running block at
// the named points, rows per script, and the entries the descriptions single
// out (empty fire scripts, shared scripts, hand-overs, own timers, labels).
#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

#include "scenescripts/tablechecks.h"
#include "scenescripts/tabletext.h"

namespace {

using namespace Windows;
using namespace Windows::ScriptTable;
using namespace tablechecks;
using F = BlockField;

// The tests read the finished build in two ways. recorder keeps the registrations and the
// snapshots of the running block in call order, while entry(set, command) gives the script the
// table holds in the end. A later registration for the same set and command replaces the earlier
// one, so a script that has been replaced can only be checked through the builders' data.
class SecondTables : public RecordedTable {};

// Order is part of what is compared, because the running block carries over from one script to the
// next and a later registration wins over an earlier one.
TEST_F(SecondTables, BuildersRegisterInTheirOrder) {
  const std::vector<Registration> fifth = join({
      regs({13}, {6, 11, 19, 1, 2, 3}),
      regs({14}, {2, 3}),
      regs({39}, {6, 11, 19, 1, 2, 3}),
      regs({40}, {2, 3}),
      regs({28}, {11, 19, 2, 3}),
      regs({29}, {2, 3}),
      regs({54}, {11, 19, 2, 3}),
      regs({56}, {2, 3}),
      regs({15}, {6, 11, 19, 2, 3}),
      regs({16}, {2, 3}),
      regs({76}, {6, 11, 19, 2, 3}),
      regs({77}, {2, 3}),
  });
  // regs pairs its sets with its commands, so one line can stand for several registrations. Here
  // the lines give 6 + 6 + 2 + 2 = 16.
  const std::vector<Registration> sixth = join({
      regs({17}, {6, 11, 19, 1, 2, 3}),
      regs({59}, {6, 11, 19, 1, 2, 3}),
      regs({18}, {2, 3}),
      regs({19}, {2, 3}),
  });
  // Sets 45, 46 and 65 also register command 13, their change of base, and set 65 alone adds
  // command 15, its capital update. Sets 21, 22, 52 and 53 answer a single fire command each,
  // unlike sets 61, 62 and 66, which take both 2 and 3.
  const std::vector<Registration> seventh = join({
      regs({20}, {6, 11, 19, 1, 2, 3}),
      regs({21}, {2}),
      regs({22}, {3}),
      regs({51}, {6, 11, 19, 1, 2, 3}),
      regs({52}, {2}),
      regs({53}, {3}),
      regs({45}, {6, 11, 19, 1, 2, 3, 13}),
      regs({61}, {2, 3}),
      regs({46}, {6, 11, 19, 1, 2, 3, 13}),
      regs({62}, {2, 3}),
      regs({65}, {6, 11, 19, 2, 3, 13, 15}),
      regs({66}, {2, 3}),
      regs({34}, {6, 11, 19, 1, 2, 3}),
      regs({58}, {6, 11, 19, 1, 2, 3}),
  });
  // The sizes check the hand-written lists before the builders are compared with them. For the
  // fifth builder the twelve lines add up to 6+2+6+2+4+2+4+2+5+2+5+2 = 42, the count the summary
  // gives for builder 5.
  EXPECT_EQ(fifth.size(), 42u);
  EXPECT_EQ(sixth.size(), 16u);
  EXPECT_EQ(seventh.size(), 55u);
  EXPECT_EQ(text(registrationsOf(5)), text(fifth));
  EXPECT_EQ(text(registrationsOf(6)), text(sixth));
  EXPECT_EQ(text(registrationsOf(7)), text(seventh));
}

// Every "the running block holds ..." statement, at the point it names; each
// builder starts from a zero block.
TEST_F(SecondTables, RunningBlockAtEveryStatedPoint) {
  // where only labels a failure. actual is the snapshot taken by the recorder, and holds lists the
  // fields with a value other than zero, so a builder's start has an empty list.
  struct Case {
    const char* where;
    const enEffectParameters* actual;
    std::vector<BlockChange> holds;
  };
  // The snapshots are looked up by script name, so renaming a script in the data breaks its lookup
  // here. Values stay until a script sets them again: radius 90 from set 13 is still there when
  // set 15 starts and is 290 after set 16, and interpolatorTime 2.25 from sets 20 to 22 lasts
  // until set 58 begins. A changed value in one script can therefore alter the blocks of scripts
  // far behind it.
  const Case cases[] = {
      {"fifth builder at its start", recorder->blockAtStart("select 13"), {}},
      {"after sets 13 and 14",
       recorder->blockAtStart("select 39"),
       {{F::time, 70.0f},
        {F::colorGreen, 1.0f},
        {F::emitterEffectType, 398},
        {F::targetEffectType, 459},
        {F::speed, 0.1f},
        {F::step, 4.0f},
        {F::divisor, 4},
        {F::boneType, 13},
        {F::radius, 90.0f}}},
      {"after sets 39 and 40",
       recorder->blockAtStart("set up 28"),
       {{F::time, 70.0f},
        {F::colorRed, 1.0f},
        {F::emitterEffectType, 398},
        {F::targetEffectType, 459},
        {F::speed, 0.1f},
        {F::step, 4.0f},
        {F::divisor, 2},
        {F::boneType, 13},
        {F::radius, 90.0f}}},
      {"after the air sets",
       recorder->blockAtStart("select 15"),
       {{F::time, 70.0f},
        {F::colorGreen, 1.0f},
        {F::emitterEffectType, 398},
        {F::targetEffectType, 459},
        {F::speed, 6.2831855f},
        {F::step, 4.0f},
        {F::divisor, 2},
        {F::boneType, 13},
        {F::radius, 90.0f}}},
      {"after sets 15 and 16",
       recorder->blockAtStart("select 76"),
       {{F::time, 70.0f},
        {F::colorGreen, 1.0f},
        {F::emitterEffectType, 400},
        {F::targetEffectType, 539},
        {F::animation, 18},
        {F::animationRepeat, 1},
        {F::speed, 6.2831855f},
        {F::step, 4.0f},
        {F::divisor, 2},
        {F::boneType, 13},
        {F::radius, 290.0f}}},
      {"fifth builder at its end",
       recorder->blockAtEnd(5),
       {{F::time, 0.2f},
        {F::colorRed, 1.0f},
        {F::index, 1},
        {F::emitterEffectType, 400},
        {F::targetEffectType, 541},
        {F::animation, 18},
        {F::animationRepeat, 1},
        {F::speed, 0.4f},
        {F::step, 30.0f},
        {F::divisor, 4},
        {F::boneType, 13},
        {F::radius, 290.0f}}},
      {"sixth builder at its start", recorder->blockAtStart("select 17"), {}},
      {"seventh builder at its start", recorder->blockAtStart("select 20"), {}},
      {"after sets 20 to 22",
       recorder->blockAtStart("select 51"),
       {{F::time, 0.5f},
        {F::colorGreen, 1.0f},
        {F::index, 1},
        {F::targetEffectType, 525},
        {F::speed, 6.2831855f},
        {F::divisor, 2},
        {F::radius, 160.0f},
        {F::interpolatorTime, 2.25f}}},
      {"after sets 51 to 53",
       recorder->blockAtStart("select 45"),
       {{F::time, 1.0f},
        {F::colorRed, 1.0f},
        {F::index, 1},
        {F::targetEffectType, 569},
        {F::speed, 6.2831855f},
        {F::divisor, 2},
        {F::radius, 160.0f},
        {F::interpolatorTime, 2.25f}}},
      {"after sets 45 and 61",
       recorder->blockAtStart("select 46"),
       {{F::time, 2.0f},
        {F::colorGreen, 1.0f},
        {F::index, 1},
        {F::emitterEffectType, 207},
        {F::targetEffectType, 518},
        {F::speed, 60.0f},
        {F::divisor, 2},
        {F::radius, 420.0f},
        {F::interpolatorTime, 2.25f}}},
      {"after sets 46 and 62",
       recorder->blockAtStart("select 65"),
       {{F::time, 2.0f},
        {F::colorRed, 1.0f},
        {F::index, 1},
        {F::emitterEffectType, 207},
        {F::targetEffectType, 562},
        {F::speed, 60.0f},
        {F::divisor, 2},
        {F::radius, 420.0f},
        {F::interpolatorTime, 2.25f}}},
      {"after sets 65 and 66",
       recorder->blockAtStart("select 34"),
       {{F::time, 2.0f},
        {F::colorRed, 1.0f},
        {F::index, 1},
        {F::emitterEffectType, 207},
        {F::targetEffectType, 229},
        {F::speed, 60.0f},
        {F::divisor, 2},
        {F::commandType, 2},
        {F::radius, 420.0f},
        {F::interpolatorTime, 2.25f}}},
      {"after set 34",
       recorder->blockAtStart("select 58"),
       {{F::time, 2.0f},
        {F::colorGreen, 1.0f},
        {F::index, 1},
        {F::emitterEffectType, 207},
        {F::targetEffectType, 555},
        {F::speed, 80.0f},
        {F::divisor, 2},
        {F::commandType, 2},
        {F::radius, 25.0f},
        {F::interpolatorTime, 2.25f}}},
  };
  for (const Case& c : cases) expectHolds(c.where, c.actual, c.holds);
}

// The data's rows per script equal the rows of the step tables (the end
// step is not a row). The city's one-step set-up is built twice.
TEST_F(SecondTables, DataRowsPerScript) {
  struct Case {
    const char* name;
    size_t rows;
  };
  // Entries stand in the order of the data, since the check pairs them by position. There are
  // fewer scripts than registrations because one script can serve several commands: the 28 scripts
  // here make 42 registrations, "fire 13" for instance being stored under both 2 and 3.
  const std::vector<Case> fifth = {
      {"select 13", 2},       {"set up 13", 11},      {"set up again 13", 6}, {"move 13", 24},
      {"fire 13", 4},         {"fire 14", 24},        {"select 39", 2},       {"set up 39", 13},
      {"set up again 39", 8}, {"move 39", 18},        {"fire 39", 5},         {"fire 40", 11},
      {"set up 28", 8},       {"fire 28", 4},         {"fire 29", 2},         {"set up 54", 8},
      {"fire 54", 4},         {"fire 56", 2},         {"select 15", 2},       {"set up 15", 14},
      {"set up again 15", 9}, {"fire 15", 9},         {"fire 16", 4},         {"select 76", 2},
      {"set up 76", 13},      {"set up again 76", 8}, {"fire 76", 4},         {"fire 77", 18}};
  const std::vector<Case> sixth = {
      {"select 17", 1},     {"set up 17", 13},    {"set up again 17", 8}, {"move 17", 30},
      {"empty fire 17", 0}, {"select 59", 1},     {"set up 59", 12},      {"set up again 59", 7},
      {"move 59", 30},      {"empty fire 59", 0}, {"fire 18", 3},         {"fire 19", 3}};
  // Set 58 has no fire script of its own, unlike set 34 with its empty one, because its move is
  // also registered under commands 2 and 3.
  const std::vector<Case> seventh = {{"select 20", 2},         {"set up 20", 25},
                                     {"set up again 20", 13},  {"move 20", 8},
                                     {"fire 20", 3},           {"torpedo 20", 5},
                                     {"gun tower fire 21", 5}, {"torpedo 22", 4},
                                     {"select 51", 2},         {"set up 51", 24},
                                     {"set up again 51", 12},  {"move 51", 8},
                                     {"fire 51", 4},           {"torpedo 51", 5},
                                     {"gun tower fire 52", 5}, {"torpedo 53", 4},
                                     {"select 45", 2},         {"set up 45", 23},
                                     {"set up again 45", 11},  {"move 45", 6},
                                     {"fire 45", 1},           {"change base 45", 2},
                                     {"fire 61", 1},           {"select 46", 2},
                                     {"set up 46", 23},        {"set up again 46", 11},
                                     {"move 46", 6},           {"fire 46", 2},
                                     {"change base 46", 2},    {"fire 62", 1},
                                     {"select 65", 1},         {"set up 65", 1},
                                     {"set up again 65", 1},   {"fire 65", 2},
                                     {"change base 65", 2},    {"capital update 65", 1},
                                     {"fire 66", 1},           {"select 34", 1},
                                     {"set up 34", 24},        {"set up again 34", 12},
                                     {"move 34", 6},           {"empty fire 34", 0},
                                     {"select 58", 1},         {"set up 58", 23},
                                     {"set up again 58", 11},  {"move 58", 6}};
  // The lambda returns nothing, as ASSERT_EQ needs. A wrong number of scripts ends the check of
  // that builder before data[i] could run past the end, and the other builders are still checked.
  auto check = [](const std::vector<ScriptRows>& data, const std::vector<Case>& cases) {
    ASSERT_EQ(data.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
      EXPECT_STREQ(data[i].name, cases[i].name);
      EXPECT_EQ(data[i].steps.size(), cases[i].rows) << cases[i].name;
      // A change holds either a float or a whole number, and its form must match the kind of the
      // field it goes to. A whole number written for a float field such as speed would be
      // converted when applied, so the block would look right and only this check would show the
      // slip.
      for (const StepRow& row : data[i].steps)
        for (const BlockChange& change : row.block.changes)
          EXPECT_EQ(change.isFloat, fieldKind(change.field) == FieldKind::Float)
              << cases[i].name << ": " << fieldName(change.field);
    }
  };
  check(builder5Scripts(), fifth);
  check(builder6Scripts(), sixth);
  check(builder7Scripts(), seventh);
}

// Fire commands of units without a gun are accepted and do nothing; a
// registration under several commands stores one script under each.
TEST_F(SecondTables, EmptyAndSharedEntries) {
  // An entry with Count 0 is not the same as no entry: the command is accepted and there is
  // nothing to run. The count also shows that registration adds no end step to an empty script, or
  // it would be 1.
  for (int set : {17, 59, 34})
    for (int c : {2, 3}) {
      SCOPED_TRACE("set " + std::to_string(set) + " command " + std::to_string(c));
      ASSERT_NE(entry(set, c), nullptr);
      EXPECT_EQ(entry(set, c)->Count, 0u);
    }
  // steps is what the table stores, so it is one more than the rows of the data for scripts that
  // get an end step: "fire 13" has 4 rows and 5 steps. The set-up scripts get none, so "set up 28"
  // has 8 in both places.
  struct Shared {
    int set;
    std::vector<int> commands;
    uint32_t steps;  // end step included
  };
  // The entry for set 65 under 11 and 19 comes from two separate scripts of the data with equal
  // content, so it compares equal without being one registration. Set 58 is listed with three
  // commands, its move of 6 rows plus the end step making 7.
  const Shared shared[] = {
      {13, {2, 3}, 5}, {14, {2, 3}, 25},   {39, {2, 3}, 6}, {40, {2, 3}, 12},  {28, {11, 19}, 8},
      {28, {2, 3}, 5}, {54, {11, 19}, 8},  {54, {2, 3}, 5}, {15, {2, 3}, 10},  {16, {2, 3}, 5},
      {76, {2, 3}, 5}, {77, {2, 3}, 19},   {18, {2, 3}, 4}, {19, {2, 3}, 4},   {45, {2, 3}, 2},
      {61, {2, 3}, 2}, {46, {2, 3}, 3},    {62, {2, 3}, 2}, {65, {11, 19}, 1}, {65, {2, 3}, 3},
      {66, {2, 3}, 2}, {58, {1, 2, 3}, 7},
  };
  for (const Shared& s : shared) {
    SCOPED_TRACE("set " + std::to_string(s.set) + " command " + std::to_string(s.commands[0]));
    // The script under the first listed command is the reference for the others, so the order
    // inside commands matters: 11 has to come first for the set-up case below to be recognised.
    const enSimpleScript* first = entry(s.set, s.commands[0]);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Count, s.steps);
    const bool setUp = s.commands[0] == 11;
    // Reading the last step needs a Count of at least 1, since Count is unsigned and 0 - 1 would
    // wrap to a huge index. The empty fire scripts are for that reason not fit for this list.
    EXPECT_EQ(isEndStep(first->Instructions[first->Count - 1]), !setUp);
    for (int c : s.commands) EXPECT_TRUE(sameScript(entry(s.set, c), first)) << c;
  }
  // Set up and set up again never get an end step.
  struct SetUp {
    int set;
    uint32_t setUp, again;
  };
  // The counts equal the rows of the data, which is how a stray end step would show. Sets 28, 54
  // and 65 are not here because their commands 11 and 19 hold equal scripts and are covered by the
  // shared list.
  const SetUp setUps[] = {{13, 11, 6},  {39, 13, 8},  {15, 14, 9},  {76, 13, 8},
                          {17, 13, 8},  {59, 12, 7},  {20, 25, 13}, {51, 24, 12},
                          {45, 23, 11}, {46, 23, 11}, {34, 24, 12}, {58, 23, 11}};
  for (const SetUp& s : setUps) {
    SCOPED_TRACE("set " + std::to_string(s.set));
    EXPECT_EQ(entry(s.set, 11)->Count, s.setUp);
    EXPECT_EQ(entry(s.set, 19)->Count, s.again);
    // Set up again repeats the beginning of set up, and its last step is left out of the
    // comparison. For set 13 that means the first 5 steps of 11 and of 6 are compared.
    EXPECT_TRUE(sameShape(*entry(s.set, 11), *entry(s.set, 19), s.again - 1));
  }
}

// The hand-overs the descriptions single out: the capital update to the
// flag, change of base through the kind-5 bone picked by the command's index
// number, the bones' fire through their own kind-5 child, and the air sets'
// bone fire (in the data: a later builder replaces it in the table).
TEST_F(SecondTables, HandOvers) {
  // The values 229 and 2 checked below are also found in the running block after sets 65 and 66,
  // so they travel on into set 34 until a later script changes them.
  const enSimpleScript* capital = entry(65, 15);
  // The count has to be exactly 2 before the steps are read: one hand-over and the end step.
  ASSERT_EQ(capital->Count, 2u);
  EXPECT_EQ(capital->Instructions[0].Type, 279);
  ASSERT_NE(capital->Instructions[0].Params, nullptr);
  EXPECT_EQ(capital->Instructions[0].Params->targetEffectType, 229);
  EXPECT_EQ(capital->Instructions[0].Params->commandType, 2);
  EXPECT_EQ(capital->Instructions[0].Wait, 0);
  EXPECT_TRUE(isEndStep(capital->Instructions[1]));
  struct HandOver {
    int set, command;
    std::vector<int32_t> types;  // before the end step
  };
  // A change of base is the same pair of steps for sets 45, 46 and 65. The fire scripts differ:
  // set 45 only passes the command on with step 13, while sets 46 and 65 follow it with a 107.
  const HandOver handOvers[] = {
      {45, 13, {364, 107}}, {46, 13, {364, 107}}, {65, 13, {364, 107}},
      {61, 2, {362}},       {62, 2, {362}},       {66, 2, {362}},
      {45, 2, {13}},        {46, 2, {13, 107}},   {65, 2, {13, 107}},
  };
  for (const HandOver& h : handOvers) {
    SCOPED_TRACE("set " + std::to_string(h.set) + " command " + std::to_string(h.command));
    const enSimpleScript* s = entry(h.set, h.command);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->Count, h.types.size() + 1);
    for (size_t i = 0; i < h.types.size(); ++i) {
      EXPECT_EQ(s->Instructions[i].Type, h.types[i]) << i;
      // In these scripts the 107 is the one step that is waited on. The hand-over before it has
      // Wait 0.
      EXPECT_EQ(s->Instructions[i].Wait, h.types[i] == 107 ? 1 : 0) << i;
    }
    EXPECT_TRUE(isEndStep(s->Instructions[h.types.size()]));
  }
  int bays = 0;
  // The ninth builder registers sets 29 and 56 under commands 2 and 3 again, so entry() would
  // return its longer scripts. The fifth builder's own version can be read only from its data,
  // where the end step is not a row and 2 means the whole script.
  for (const ScriptRows& rows : builder5Scripts()) {
    const std::string name = rows.name;
    if (name != "fire 29" && name != "fire 56") continue;
    ++bays;
    ASSERT_EQ(rows.steps.size(), 2u) << name;
    EXPECT_EQ(rows.steps[0].type, 20) << name;
    EXPECT_EQ(rows.steps[1].type, 19) << name;
  }
  // Counts the scripts found by name. Without it a renamed script would be skipped by the loop and
  // the test would pass having checked nothing.
  EXPECT_EQ(bays, 2);
}

// Builders' own timer steps are ordinary steps; the end step follows them.
TEST_F(SecondTables, OwnTimersAreNotEndSteps) {
  struct Timer {
    int set, command;
    std::vector<uint32_t> steps;  // from 0
    float time;
  };
  // The positions count from 0 in the stored script. The times agree with the running blocks named
  // earlier: 0.2 is still in the block at the end of the fifth builder, 0.5 after sets 20 to 22
  // and 1.0 after sets 51 to 53.
  const Timer timers[] = {{77, 2, {5, 8, 12, 15}, 0.2f}, {22, 3, {1}, 0.5f}, {53, 3, {1}, 1.0f}};
  for (const Timer& t : timers) {
    SCOPED_TRACE("set " + std::to_string(t.set));
    const enSimpleScript* s = entry(t.set, t.command);
    for (uint32_t i : t.steps) {
      const enSimpleScriptInstruction& step = s->Instructions[i];
      EXPECT_EQ(step.Type, 18);
      EXPECT_EQ(step.Wait, 1);
      ASSERT_NE(step.Params, nullptr);
      // Exact comparison works here because the expected value is a float literal rounded in the
      // same way as the stored one, with no arithmetic in between.
      EXPECT_EQ(step.Params->time, t.time);
      EXPECT_EQ(step.Params->timeSpread, 0.0f);
      EXPECT_FALSE(isEndStep(step));
    }
    // The last step before the end step must not be a timer, or the script would close with two
    // pauses in a row. Set 77 has 18 rows and a Count of 19, so this reads step 17 and the next
    // line reads step 18.
    EXPECT_NE(s->Instructions[s->Count - 2].Type, 18);
    EXPECT_TRUE(isEndStep(s->Instructions[s->Count - 1]));
  }
  // The recoils of set 77 do not wait; the aim and the turn do.
  const enSimpleScript* tower = entry(77, 2);
  // Each of these steps sits directly behind one of the timers at 5, 8, 12 and 15, so the pauses,
  // not the recoils, space them out.
  for (uint32_t i : {6u, 9u, 13u, 16u}) EXPECT_EQ(tower->Instructions[i].Type, 41);
  for (uint32_t i : {6u, 9u, 13u, 16u}) EXPECT_EQ(tower->Instructions[i].Wait, 0);
  // These are 2 pi and pi / 3 as floats. The aim at step 1 and the turn at step 3 have different
  // speeds, so two steps swapped in the data would show here.
  EXPECT_EQ(tower->Instructions[1].Params->speed, 6.2831855f);
  EXPECT_EQ(tower->Instructions[3].Params->speed, 1.0471976f);
}

// Labels are coloured by race as the scripts store them (set 54's is green).
TEST_F(SecondTables, LabelColours) {
  struct Label {
    int set;
    uint32_t step;  // from 0
    bool green;
  };
  // The label is the second step in the first eight sets and the first step in the last six, so
  // the step number belongs to the set and cannot be a constant.
  const Label labels[] = {{13, 1, true}, {39, 1, false}, {28, 1, true}, {54, 1, true},
                          {15, 1, true}, {76, 1, false}, {17, 1, true}, {59, 1, false},
                          {20, 0, true}, {51, 0, false}, {45, 0, true}, {46, 0, false},
                          {34, 0, true}, {58, 0, false}};
  for (const Label& l : labels)
    for (int c : {11, 19}) {
      SCOPED_TRACE("set " + std::to_string(l.set) + " command " + std::to_string(c));
      const enSimpleScriptInstruction& step = entry(l.set, c)->Instructions[l.step];
      // Checking the type first makes a label that has moved to another position fail as such, not
      // as a wrong colour.
      ASSERT_EQ(step.Type, 78);
      ASSERT_NE(step.Params, nullptr);
      // Both colours are checked because the running block keeps the one set last. A script that
      // turns on red must also turn green off, or its label would hold both.
      EXPECT_EQ(step.Params->colorGreen, l.green ? 1.0f : 0.0f);
      EXPECT_EQ(step.Params->colorRed, l.green ? 0.0f : 1.0f);
      EXPECT_EQ(step.Params->colorBlue, 0.0f);
    }
}

// The turn rates stand for float multiples of pi; stored within one unit in
// the last place of those.
TEST_F(SecondTables, TurnRatesAreTheFloatMultiplesOfPi) {
  const double pi = std::numbers::pi;
  struct Case {
    const char* what;
    float stored;
    // Kept as a double so that the product with pi is rounded to float once, at the comparison.
    // For 1.8 that gives 5.6548667.
    double multiple;
  };
  const Case cases[] = {
      {"small robot turret, pi", entry(14, 2)->Instructions[1].Params->speed, 1.0},
      {"small robot turn, 1.8 pi", entry(13, 1)->Instructions[1].Params->speed, 1.8},
      {"ship turn, 0.7 pi", entry(20, 1)->Instructions[2].Params->speed, 0.7},
      {"carrier turn, 0.4 pi", entry(45, 1)->Instructions[2].Params->speed, 0.4},
      {"gun aim, pi / 3", entry(19, 2)->Instructions[1].Params->speed, 1.0 / 3},
      {"torpedo turn, 2 pi", entry(51, 3)->Instructions[1].Params->speed, 2.0},
  };
  for (const Case& c : cases)
    EXPECT_LE(ulpDistance(c.stored, static_cast<float>(c.multiple * pi)), 1) << c.what;
}

}  // namespace
