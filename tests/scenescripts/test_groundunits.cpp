// The light tanks, rocket launchers, mortars and amphibians in the built
// table: their builders' orders, the running block where the descriptions
// state it, and the cases their descriptions single out.
#include <gtest/gtest.h>

#include <numbers>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "scenescripts/tablechecks.h"

namespace {

using namespace Windows;
using namespace Windows::ScriptTable;
using namespace tablechecks;
using F = BlockField;

// Compares the recorded script table for builders 3 and 4 with expected values written out by
// hand. The tests take three views of the same recording: the registrations in order, the running
// parameter block as it stood when a named script began or a builder ended, and the finished
// entries looked up by set and command. Step counts, block contents and copy identity are checked
// on the entries, while the running block explains where inherited values come from. The order of
// the sets matters throughout, because a value stored for one set stays in the block for the sets
// built after it.
class GroundUnits : public RecordedTable {};

// Registration order for a set with model scripts: select 6, set up 11, set up again 19, move 1,
// then the two fire commands 2 and 3. The order is part of what is compared, so sorting this list
// would break the builder test.
const std::vector<int32_t> kModelCommands = {6, 11, 19, 1, 2, 3};

// The expected lists are joined in build order, so moving a set within its builder fails even when
// its entries are unchanged. Sets given just {2, 3} have fire scripts and no model scripts of
// their own.
TEST_F(GroundUnits, BuildersRegisterInTheirOrder) {
  EXPECT_EQ(text(registrationsOf(3)), text(join({regs({5}, kModelCommands), regs({6}, {2, 3}),
                                                 regs({42}, kModelCommands), regs({43}, {2, 3})})));
  EXPECT_EQ(text(registrationsOf(4)),
            text(join({regs({44}, {2, 3}), regs({7}, kModelCommands), regs({10, 27}, {2, 3}),
                       regs({47}, kModelCommands), regs({48, 60}, {2, 3}),
                       regs({8}, kModelCommands), regs({9}, {2, 3}), regs({70}, kModelCommands),
                       regs({71}, {2, 3}), regs({11}, kModelCommands), regs({12}, {2, 3}),
                       regs({49}, kModelCommands), regs({50}, {2, 3})})));
  // The totals follow from the lists above: builder 3 has 6 + 2 + 6 + 2 = 16, and builder 4 has
  // six model sets of 6 and nine fire sets of 2, which is 36 + 18 = 54. The newline after each
  // number keeps 54 from matching a longer number such as 540.
  EXPECT_NE(summaryText(*recorder).find("builder 3 registrations 16\nbuilder 4 registrations 54\n"),
            std::string::npos);
}

// Every "the running block holds ..." statement, at the point it names.
TEST_F(GroundUnits, RunningBlockAtEveryStatedPoint) {
  // One snapshot of the running block with its expected contents. Fields missing from holds are
  // expected to keep their initial value, so an empty list means an untouched block.
  struct Case {
    const char* where;
    const enEffectParameters* actual;
    std::vector<BlockChange> holds;
  };
  // Float values of pi / 3 and 2 pi, written with the digits the blocks are compared against.
  const float pi3 = 1.0471976f, twoPi = 6.2831855f;
  // Kept apart from the table below because the next snapshot is built on top of it.
  const std::vector<BlockChange> beforeSet10 = {{F::time, 2.5f},
                                                {F::colorGreen, 1.0f},
                                                {F::index, 1},
                                                {F::emitterEffectType, 382},
                                                {F::targetEffectType, 513},
                                                {F::animation, 18},
                                                {F::animationRepeat, 1},
                                                {F::speed, 100.0f},
                                                {F::step, 100.0f},
                                                {F::divisor, 3},
                                                {F::boneType, 13},
                                                {F::radius, 290.0f}};
  // Changes are applied in list order, so the appended ones win over the earlier ones: time goes
  // from 2.5 to 1, index from 1 to 2 and speed from 100 to 2 pi. Fields not appended, such as step
  // 100 and radius 290, carry over from before set 10.
  std::vector<BlockChange> beforeSet27 = beforeSet10;
  beforeSet27.insert(beforeSet27.end(), {{F::time, 1.0f},
                                         {F::index, 2},
                                         {F::emitterEffectType, 61},
                                         {F::targetEffectType, 517},
                                         {F::speed, twoPi}});
  // clang-format off
  const Case cases[] = {
      {"builder 3 at its start", recorder->blockAtStart("select 5"), {}},
      {"after the human light tank", recorder->blockAtStart("select 42"),
       {{F::time, 0.2f}, {F::colorGreen, 1.0f}, {F::emitterEffectType, 185}, {F::targetEffectType, 468},
        {F::speed, 2.5132742f}, {F::step, 10.0f}, {F::divisor, 2}, {F::boneType, 13}, {F::radius, 90.0f}}},
      {"builder 3 at its end", recorder->blockAtEnd(3),
       {{F::time, 70.0f}, {F::colorRed, 1.0f}, {F::emitterEffectType, 382}, {F::targetEffectType, 9},
        {F::speed, twoPi}, {F::step, 10.0f}, {F::divisor, 2}, {F::boneType, 13}, {F::radius, 90.0f}}},
      {"builder 4 at its start", recorder->blockAtStart("flight 44"), {}},
      {"after the rocket of set 44", recorder->blockAtStart("select 7"),
       {{F::emitterEffectType, 21}, {F::targetEffectType, 45}, {F::animation, 16}, {F::nextAnimation, 5},
        {F::animationRepeat, 1}, {F::speed, 350.0f}, {F::step, 100.0f}}},
      {"after set 7", recorder->blockAtStart("turret fire 10"), beforeSet10},
      {"after the turret of set 10", recorder->blockAtStart("flight 27"), beforeSet27},
      {"after sets 10 and 27", recorder->blockAtStart("select 47"),
       {{F::time, 1.0f}, {F::colorGreen, 1.0f}, {F::index, 2}, {F::emitterEffectType, 197},
        {F::targetEffectType, 45}, {F::animation, 18}, {F::animationRepeat, 1}, {F::speed, 150.0f},
        {F::step, 10.0f}, {F::acceleration, -100.0f}, {F::divisor, 3}, {F::boneType, 13}, {F::radius, 290.0f}}},
      {"after set 47", recorder->blockAtStart("turret fire 48"),
       {{F::time, 2.5f}, {F::colorRed, 1.0f}, {F::index, 1}, {F::emitterEffectType, 382},
        {F::targetEffectType, 506}, {F::animation, 18}, {F::animationRepeat, 1}, {F::speed, 100.0f},
        {F::step, 10.0f}, {F::acceleration, -100.0f}, {F::divisor, 1}, {F::boneType, 13}, {F::radius, 290.0f}}},
      {"after sets 48 and 60", recorder->blockAtStart("select 8"),
       {{F::time, 1.0f}, {F::colorRed, 1.0f}, {F::emitterEffectType, 127}, {F::targetEffectType, 45},
        {F::animation, 18}, {F::animationRepeat, 1}, {F::speed, 150.0f}, {F::step, 7.0f},
        {F::acceleration, -100.0f}, {F::divisor, 1}, {F::boneType, 13}, {F::radius, 290.0f}}},
      {"after the mortar", recorder->blockAtStart("select 70"),
       {{F::time, 70.0f}, {F::colorGreen, 1.0f}, {F::emitterEffectType, 382}, {F::targetEffectType, 486},
        {F::animation, 18}, {F::animationRepeat, 1}, {F::speed, pi3}, {F::step, 10.0f},
        {F::acceleration, -100.0f}, {F::divisor, 1}, {F::boneType, 13}, {F::radius, 160.0f}}},
      {"after the alien mortar", recorder->blockAtStart("select 11"),
       {{F::time, 1.5f}, {F::colorRed, 1.0f}, {F::emitterEffectType, 382}, {F::targetEffectType, 486},
        {F::animation, 18}, {F::animationRepeat, 1}, {F::speed, pi3}, {F::step, 8.0f},
        {F::acceleration, -100.0f}, {F::divisor, 1}, {F::boneType, 13}, {F::radius, 160.0f}}},
      {"after the amphibian", recorder->blockAtStart("select 49"),
       {{F::time, 1.2f}, {F::colorGreen, 1.0f}, {F::emitterEffectType, 263}, {F::targetEffectType, 495},
        {F::bySurface2, 404}, {F::animation, 18}, {F::animationRepeat, 1}, {F::speed, twoPi}, {F::step, 8.0f},
        {F::acceleration, -100.0f}, {F::divisor, 1}, {F::boneType, 13}, {F::radius, 90.0f}}},
      {"builder 4 at its end", recorder->blockAtEnd(4),
       {{F::time, 1.0f}, {F::colorRed, 1.0f}, {F::index, 1}, {F::emitterEffectType, 201},
        {F::targetEffectType, 500}, {F::bySurface2, 404}, {F::animation, 18}, {F::animationRepeat, 1},
        {F::speed, pi3}, {F::step, 8.0f}, {F::acceleration, -100.0f}, {F::divisor, 2}, {F::boneType, 13},
        {F::radius, 90.0f}}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    // Stops before the block is read below. An ASSERT leaves the whole test, so the cases after a
    // failing one are not run.
    ASSERT_NE(c.actual, nullptr);
    // Starts from a fresh block for each case; without that, fields from the case before would be
    // expected here too.
    enEffectParameters expected{};
    for (const BlockChange& change : c.holds) ASSERT_TRUE(applyChange(expected, change));
    // The text comparison prints both blocks when they differ, where the sameBlock check alone
    // would just report false.
    EXPECT_EQ(blockText(c.actual), blockText(&expected));
    EXPECT_TRUE(sameBlock(c.actual, &expected));
  }
}

// The data's rows per script equal the rows of the step tables (the end step
// is not a row of the data).
TEST_F(GroundUnits, DataRowsPerScript) {
  // The numbers leave out the end step that registration appends. "fire 42" has 3 rows here and 4
  // steps as an entry, while "set up 42" has 13 in both places because it gets no end step.
  checkRows(builder3Scripts(), {{"select 5", 2},
                                {"set up 5", 14},
                                {"set up again 5", 9},
                                {"move 5", 31},
                                {"fire 5", 4},
                                {"second fire 5", 4},
                                {"gun tower fire 6", 19},
                                {"gun tower second fire 6", 5},
                                {"select 42", 2},
                                {"set up 42", 13},
                                {"set up again 42", 8},
                                {"move 42", 31},
                                {"fire 42", 3},
                                {"gun tower fire 43", 10},
                                {"gun tower second fire 43", 4}});
  // The same rule links these rows to the entry tests: "flight 44" has 22 rows and 23 steps,
  // "turret fire 10" has 24 rows and 25 steps. A row added to the data therefore has to be counted
  // in both places.
  checkRows(builder4Scripts(), {{"flight 44", 22},
                                {"select 7", 2},
                                {"set up 7", 13},
                                {"set up again 7", 8},
                                {"move 7", 31},
                                {"fire 7", 12},
                                {"turret fire 10", 24},
                                {"flight 27", 20},
                                {"select 47", 2},
                                {"set up 47", 13},
                                {"set up again 47", 8},
                                {"move 47", 31},
                                {"fire 47", 12},
                                {"turret fire 48", 11},
                                {"flight 60", 22},
                                {"select 8", 2},
                                {"set up 8", 14},
                                {"set up again 8", 9},
                                {"move 8", 31},
                                {"fire 8", 3},
                                {"turret fire 9", 17},
                                {"select 70", 2},
                                {"set up 70", 13},
                                {"set up again 70", 8},
                                {"move 70", 31},
                                {"fire 70", 3},
                                {"turret fire 71", 11},
                                {"select 11", 2},
                                {"set up 11", 18},
                                {"set up again 11", 8},
                                {"move 11", 8},
                                {"fire 11", 3},
                                {"second fire 11", 3},
                                {"turret fire 12", 24},
                                {"turret second fire 12", 5},
                                {"select 49", 2},
                                {"set up 49", 18},
                                {"set up again 49", 8},
                                {"move 49", 8},
                                {"fire 49", 4},
                                {"turret fire 50", 21}});
}

// Counts over the whole script, not just its last step, so an end step that was doubled or left in
// the middle shows up. An empty script gives 0.
size_t endSteps(const enSimpleScript& s) {
  size_t n = 0;
  for (uint32_t i = 0; i < s.Count; ++i) n += isEndStep(s.Instructions[i]) ? 1 : 0;
  return n;
}

// One script registered under 2 and then 3: equal entries, each its own
// copy, with the one end step that the first registration appended.
TEST_F(GroundUnits, FireEntriesRegisteredTwiceAreEqual) {
  // The steps field counts the appended end step, so it is one more than the rows of the script.
  struct Case {
    int set;
    uint32_t steps;
  };
  // Sets 5, 6, 11, 12 and 43 are left out because their second fire is a script of its own, not
  // the first one registered again.
  const Case cases[] = {{42, 4},  {44, 23}, {7, 13}, {10, 25}, {27, 21}, {47, 13}, {48, 12},
                        {60, 23}, {8, 4},   {9, 18}, {70, 4},  {71, 12}, {49, 5},  {50, 22}};
  for (const Case& c : cases) {
    SCOPED_TRACE("set " + std::to_string(c.set));
    const enSimpleScript* fire = entry(c.set, 2);
    ASSERT_NE(fire, nullptr);
    EXPECT_EQ(fire->Count, c.steps);
    // The two checks belong together. The first compares contents and the second compares
    // addresses, so one script object placed in both slots would pass the first and fail the
    // second.
    EXPECT_TRUE(sameScript(fire, entry(c.set, 3)));
    EXPECT_NE(fire, entry(c.set, 3));
    // With the check below, this says that there is exactly one end step and that it comes last.
    // Had the second registration appended another, the comparison with command 3 above would
    // fail.
    EXPECT_EQ(endSteps(*fire), 1u);
    EXPECT_TRUE(isEndStep(fire->Instructions[fire->Count - 1]));
  }
  // The amphibian's two fire commands differ: a fixed pause against a wait
  // for the turret.
  EXPECT_FALSE(sameScript(entry(11, 2), entry(11, 3)));
  // Set 12 differs in length as well: 24 rows for the turret fire against 5 for the turret second
  // fire.
  EXPECT_FALSE(sameScript(entry(12, 2), entry(12, 3)));
}

// Set up and set up again end without an end step; the others with one.
TEST_F(GroundUnits, SetUpScriptsHaveNoEndStep) {
  // The expected step counts for commands 11 and 19, and the type of the last step of set up.
  struct Case {
    int set;
    uint32_t setUp, setUpAgain;
    int lastSetUpType;
  };
  // The two amphibian sets, 11 and 49, end set up on type 288, the delayed deaths of their
  // shockwaves. The other six end on type 390.
  const Case cases[] = {{5, 14, 9, 390}, {42, 13, 8, 390}, {7, 13, 8, 390},  {47, 13, 8, 390},
                        {8, 14, 9, 390}, {70, 13, 8, 390}, {11, 18, 8, 288}, {49, 18, 8, 288}};
  for (const Case& c : cases) {
    SCOPED_TRACE("set " + std::to_string(c.set));
    const enSimpleScript* setUp = entry(c.set, 11);
    const enSimpleScript* again = entry(c.set, 19);
    // Both entries must exist and have steps before the last step is read, since Count - 1 would
    // wrap around on an empty script.
    ASSERT_TRUE(setUp && again);
    EXPECT_EQ(setUp->Count, c.setUp);
    EXPECT_EQ(again->Count, c.setUpAgain);
    // One sum covers both scripts, because two unsigned counts add up to 0 just when each of them
    // is 0.
    EXPECT_EQ(endSteps(*setUp) + endSteps(*again), 0u);
    EXPECT_EQ(setUp->Instructions[setUp->Count - 1].Type, c.lastSetUpType);
    EXPECT_EQ(again->Instructions[again->Count - 1].Type, 381);
    // Set up again repeats the head of set up, its blocks copied afresh.
    EXPECT_TRUE(sameShape(*setUp, *again, again->Count));
    // Select and move of the same sets serve as the contrast: they went through the same
    // registration and did get an end step.
    for (int command : {6, 1}) {
      const enSimpleScript* s = entry(c.set, command);
      EXPECT_TRUE(isEndStep(s->Instructions[s->Count - 1])) << command;
    }
  }
}

// A step written "none" carries no block at all; one written "unchanged"
// carries its own copy equal to the block of the step with a block before it.
TEST_F(GroundUnits, NoneAndUnchangedSteps) {
  // The row {8, 1, 3, 2} reads: in the move script of set 8, step 3 has its own block equal to
  // that of step 2. The row {8, 1, 4, 0} says that step 4 of the same script has no block.
  struct Case {
    int set, command;
    uint32_t step;        // from 1
    uint32_t sameAsStep;  // 0: the step carries no block
  };
  const Case cases[] = {
      {8, 1, 3, 2},    {8, 1, 4, 0},    {8, 1, 2, 1},    {9, 2, 1, 0},    {5, 11, 6, 0},
      {5, 11, 3, 2},   {5, 11, 5, 4},   {44, 2, 1, 0},   {44, 2, 4, 0},   {44, 2, 7, 6},
      {44, 2, 18, 17}, {44, 2, 22, 21}, {12, 2, 13, 12}, {12, 2, 16, 15}, {7, 11, 4, 3},
      {47, 11, 4, 0},  {70, 11, 4, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.set) + "/" + std::to_string(c.command) + " step " +
                 std::to_string(c.step));
    const enSimpleScript* s = entry(c.set, c.command);
    // Checking c.step is enough for both lookups, because sameAsStep is smaller than step in each
    // row.
    ASSERT_TRUE(s && c.step <= s->Count);
    const enSimpleScriptInstruction& step = s->Instructions[c.step - 1];
    if (c.sameAsStep == 0) {
      // A null pointer is required here, not a block of zeros; the two mean different things to
      // the table, and blockText prints them differently.
      EXPECT_EQ(step.Params, nullptr);
      EXPECT_EQ(blockText(step.Params), "none");
      continue;
    }
    const enSimpleScriptInstruction& before = s->Instructions[c.sameAsStep - 1];
    ASSERT_NE(step.Params, nullptr);
    // Equal contents must not come from a shared pointer, or a value written into one step's block
    // would change the other step too.
    EXPECT_NE(step.Params, before.Params);
    EXPECT_TRUE(sameBlock(step.Params, before.Params));
  }
  // The turret second fire of set 12 starts from the block the turret fire
  // left; set 12's fire script starts without one.
  EXPECT_NE(entry(12, 3)->Instructions[0].Params, nullptr);
  EXPECT_EQ(entry(12, 2)->Instructions[0].Params, nullptr);
}

// A select script's first step carries the whole running block, with only
// the cyan ring's radius stored over it.
TEST_F(GroundUnits, SelectFirstStepCarriesTheRunningBlock) {
  // The script name picks the snapshot of the running block; redRadius is the radius expected in
  // the second step.
  struct Case {
    int set;
    const char* script;
    float redRadius;
  };
  // The radius is stored by the select script and need not match what was running. Set 8 starts
  // from 290 and stores 160, set 11 starts from 160 and stores 90, and set 7 starts from a block
  // with no radius and stores 290.
  const Case cases[] = {{5, "select 5", 90},    {42, "select 42", 90}, {7, "select 7", 290},
                        {47, "select 47", 290}, {8, "select 8", 160},  {70, "select 70", 160},
                        {11, "select 11", 90},  {49, "select 49", 90}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    // The block as it was before the script stored anything, so whatever the first step holds
    // beyond its radius was left there by earlier scripts.
    const enEffectParameters* before = recorder->blockAtStart(c.script);
    const enSimpleScript* select = entry(c.set, 6);
    // The count is 3 because the two rows are followed by the end step.
    ASSERT_TRUE(before && select && select->Count == 3);
    // A copy by value, so the radius written below does not alter the recorded snapshot.
    enEffectParameters expected = *before;
    expected.radius = 15;
    EXPECT_TRUE(sameBlock(select->Instructions[0].Params, &expected));
    // The same expected block is used again with a new radius, so the second step may differ from
    // the first in nothing else.
    expected.radius = c.redRadius;
    EXPECT_TRUE(sameBlock(select->Instructions[1].Params, &expected));
  }
  // Spells out one case in numbers: time 1, red 1, speed 150 and acceleration -100 are what sets
  // 48 and 60 left behind, and they reach the mortar's select step untouched.
  const enEffectParameters* mortar = entry(8, 6)->Instructions[0].Params;
  EXPECT_EQ(mortar->time, 1.0f);
  EXPECT_EQ(mortar->colorRed, 1.0f);
  EXPECT_EQ(mortar->speed, 150.0f);
  EXPECT_EQ(mortar->acceleration, -100.0f);
}

// The amphibians' set up senses the surface, then four choices: dust on land
// (first step only), a shockwave on water at each.
TEST_F(GroundUnits, AmphibianSetUpChoosesBySurface) {
  // Each row is the bySurface array of one choice step. The 399 has to be cleared again after the
  // first step, or dust would be expected at the other three. The 404 of the last row is the value
  // that stays in the running block afterwards.
  const int32_t choices[4][3] = {{0, 399, 405}, {0, 0, 406}, {0, 0, 407}, {0, 0, 404}};
  for (int set : {11, 49}) {
    SCOPED_TRACE(set);
    const enSimpleScript* setUp = entry(set, 11);
    ASSERT_EQ(setUp->Count, 18u);
    // Index 8 is step 9, the first one after the 8 steps that set up again repeats. Set up again
    // therefore stops before the surface is sensed and has none of the choices.
    EXPECT_EQ(setUp->Instructions[8].Type, 392);
    EXPECT_EQ(setUp->Instructions[8].Params, nullptr);
    for (int i = 0; i < 4; ++i) {
      // Indexes 9 to 12, the four steps directly after the sensing step.
      const enSimpleScriptInstruction& step = setUp->Instructions[9 + i];
      EXPECT_EQ(step.Type, 276) << i;
      ASSERT_NE(step.Params, nullptr);
      for (int k = 0; k < 3; ++k)
        EXPECT_EQ(step.Params->bySurface[k], choices[i][k]) << i << " " << k;
    }
    // The delayed deaths: 2 seconds for each shockwave.
    const int32_t shockwaves[] = {405, 406, 407, 404};
    // Indexes 14 to 17, the last four of the 18 steps. The order of the shockwaves matches the
    // third column of the choices above, so a new choice needs its own death step here.
    for (int i = 0; i < 4; ++i) {
      const enSimpleScriptInstruction& step = setUp->Instructions[14 + i];
      EXPECT_EQ(step.Type, 288);
      EXPECT_EQ(step.Params->targetEffectType, shockwaves[i]);
      EXPECT_EQ(step.Params->time, 2.0f);
    }
  }
}

// Values the running block keeps although no later step stores them: the
// rocket's height offset, the amphibian's water choice.
TEST_F(GroundUnits, LingeringValuesReachLaterBlocks) {
  // Tests a condition on each block of a script. A missing entry counts as a failure, so a
  // mistyped set or command cannot pass unnoticed. Steps without a block are skipped, as are end
  // steps, which registration appends. A script with no other blocks would pass.
  auto everyBlock = [](int set, int command, auto&& holds) {
    const enSimpleScript* s = entry(set, command);
    if (!s) return false;
    for (uint32_t i = 0; i < s->Count; ++i) {
      const enSimpleScriptInstruction& step = s->Instructions[i];
      if (step.Params && !isEndStep(step) && !holds(*step.Params)) return false;
    }
    return true;
  };
  // Scripts built after the flight of set 27, where the offset enters the running block.
  const std::pair<int, int> afterRocket27[] = {
      {47, 6}, {47, 11}, {47, 19}, {47, 1}, {47, 2},  {48, 2}, {60, 2},  {8, 6}, {8, 11},
      {8, 1},  {9, 2},   {70, 1},  {71, 2}, {11, 11}, {12, 2}, {49, 11}, {50, 2}};
  for (auto [set, command] : afterRocket27)
    EXPECT_TRUE(everyBlock(set, command,
                           [](const enEffectParameters& b) { return b.acceleration == -100.0f; }))
        << set << "/" << command;
  // These two lines fix where the value begins. The running block has no acceleration when flight
  // 27 starts, step 2 of that flight already holds -100, and the move script of set 7, built
  // earlier, still has 0.
  EXPECT_EQ(entry(27, 2)->Instructions[1].Params->acceleration, -100.0f);
  EXPECT_EQ(entry(7, 1)->Instructions[6].Params->acceleration, 0.0f);

  // Select of set 49 belongs here although its own set up comes later, because it inherits the
  // value from set 11. The two set up scripts are left out, since their choice steps pass through
  // 405, 406 and 407 before reaching 404.
  const std::pair<int, int> afterAmphibianSetUp[] = {{11, 19}, {11, 1}, {11, 2},  {11, 3}, {12, 2},
                                                     {12, 3},  {49, 6}, {49, 19}, {49, 1}, {50, 2}};
  for (auto [set, command] : afterAmphibianSetUp)
    EXPECT_TRUE(
        everyBlock(set, command, [](const enEffectParameters& b) { return b.bySurface[2] == 404; }))
        << set << "/" << command;
}

// Effect types whose handlers never report a wait: a wait flag on them is
// inert. The amphibian's sweep has the only three such steps.
TEST_F(GroundUnits, WaitFlagsOnTypesThatReportNoWait) {
  // Type 18, the fixed pause, is not in this list, so a wait flag on a pause is not reported as
  // inert.
  const std::set<int32_t> noWait = {12,  13,  14,  15,  17,  19,  20,  24,  28,  29,  30,  31,
                                    38,  42,  62,  63,  68,  73,  74,  104, 106, 169, 171, 189,
                                    190, 213, 215, 219, 220, 225, 276, 279, 288, 295, 362, 364,
                                    368, 369, 381, 390, 392, 394, 397, 420, 434};
  // Holds set, command and step counted from 1. Being a set, it keeps one record when the same set
  // and command were registered more than once.
  std::set<std::tuple<int, int, uint32_t>> found;
  for (const auto& r : recorder->registrations) {
    // The list of types is applied just to the scripts of the root builder and builders 1, 3 and
    // 4; registrations of other builders are passed over.
    if (r.builder != kRootBuilder && r.builder != 1 && r.builder != 3 && r.builder != 4) continue;
    // Reads the entry that ended up in the table, so a registration replaced later is judged by
    // its replacement.
    const enSimpleScript* s = entry(r.registration.set, r.registration.command);
    for (uint32_t i = 0; s && i < s->Count; ++i)
      if (s->Instructions[i].Wait == 1 && noWait.count(s->Instructions[i].Type))
        found.insert({r.registration.set, r.registration.command, i + 1});
  }
  const std::set<std::tuple<int, int, uint32_t>> sweepKills = {
      {12, 2, 10}, {12, 2, 13}, {12, 2, 16}};
  // Comparing whole sets catches a new inert flag as well as one of the three going missing.
  EXPECT_EQ(found, sweepKills);
  for (auto [set, command, step] : sweepKills)
    EXPECT_EQ(entry(set, command)->Instructions[step - 1].Params->targetEffectType, 217);
}

// Timings and orders the descriptions call out and the table keeps.
TEST_F(GroundUnits, OdditiesKeptAsWritten) {
  // The amphibian's fire pauses a fixed 4 seconds instead of waiting for its
  // turret.
  const enSimpleScriptInstruction& pause = entry(11, 2)->Instructions[1];
  EXPECT_EQ(pause.Type, 18);
  // Here the flag does count, since type 18 is not among the types that report no wait.
  EXPECT_EQ(pause.Wait, 1);
  EXPECT_EQ(pause.Params->time, 4.0f);
  // The alien mortar's turret hands on the shot before it turns and aims.
  const enSimpleScript* mortar = entry(71, 2);
  // Indexes count from 0, so these are steps 2, 3 and 6. The order is the point of the check: type
  // 20 comes before both 9 and 56.
  EXPECT_EQ(mortar->Instructions[1].Type, 20);
  EXPECT_EQ(mortar->Instructions[2].Type, 9);
  EXPECT_EQ(mortar->Instructions[5].Type, 56);
  // The light tanks' second fire goes to the second weapon effect (type 14).
  EXPECT_EQ(entry(6, 3)->Instructions[3].Type, 14);
  // The alien tank's second fire is one row shorter, 4 against 5, and its type 14 step comes third
  // instead of fourth.
  EXPECT_EQ(entry(43, 3)->Instructions[2].Type, 14);
  // The rocket flights kill effect 45 twice, or once without adding it.
  auto kills45 = [](int set) {
    // Counts the type 30 steps whose block names effect 45. The block is tested for null first
    // because a step may carry none.
    int n = 0;
    const enSimpleScript* s = entry(set, 2);
    for (uint32_t i = 0; i < s->Count; ++i)
      n += s->Instructions[i].Type == 30 && s->Instructions[i].Params &&
           s->Instructions[i].Params->targetEffectType == 45;
    return n;
  };
  EXPECT_EQ(kills45(44), 2);
  EXPECT_EQ(kills45(27), 1);
  EXPECT_EQ(kills45(60), 1);
}

// The decimal constants stand for float multiples of pi; stored within one
// unit in the last place of those.
TEST_F(GroundUnits, AnglesAreTheFloatMultiplesOfPi) {
  // Kept in double so that each multiple is rounded to float just once, at the comparison.
  const double pi = std::numbers::pi;
  struct Case {
    const char* what;
    float stored;
    double multiple;
  };
  // Takes the step counted from 1, as the descriptions do, and reads the speed of its block
  // without a null check. A step written "none" cannot be listed below.
  auto speed = [](int set, int command, int step) {
    return entry(set, command)->Instructions[step - 1].Params->speed;
  };
  const Case cases[] = {
      {"tank turret back to rest, pi", speed(5, 1, 1), 1},
      {"tank turn, 1.8 pi", speed(5, 1, 2), 1.8},
      {"tank drive, 5 pi", speed(5, 1, 9), 5},
      {"gun tower turn, 0.8 pi", speed(6, 2, 2), 0.8},
      {"gun aim, 0.1 pi", speed(6, 2, 4), 0.1},
      {"alien gun aim, pi / 3", speed(43, 2, 4), 1.0 / 3},
      {"launcher turn, 1.8 pi", speed(7, 1, 7), 1.8},
      {"alien launcher turn, 1.8 pi", speed(47, 1, 7), 1.8},
      {"launcher turret, 2 pi", speed(10, 2, 2), 2},
      {"alien launcher turret, 2 pi", speed(48, 2, 2), 2},
      {"mortar turret back, pi", speed(9, 2, 13), 1},
      {"amphibian turret, 2 pi", speed(12, 2, 2), 2},
  };
  // For pi / 3 the double product 1.04719755 becomes the float 1.0471976. A stored value may be
  // that float or its direct neighbour, about 0.00000012 away at this size.
  for (const Case& c : cases)
    EXPECT_LE(ulpDistance(c.stored, static_cast<float>(c.multiple * pi)), 1) << c.what;
}

}  // namespace
