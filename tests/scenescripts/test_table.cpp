// The built table against what the scripts' descriptions state apart from
// their step rows: registration orders, the running block at named points,
// step counts, shared scripts, and static checks over every entry.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "scene/node/transform.h"
#include "scenescripts/hooks.h"
#include "scenescripts/tablechecks.h"
#include "scenescripts/tabletext.h"

namespace {

using namespace Windows;
using namespace Windows::ScriptTable;
using namespace tablechecks;
using F = BlockField;

// The 27 sets that take the root builder's common scripts. The order is the order of registration
// and is not sorted (39 follows 45, 46 follows 51), so sorting it would break the comparison with
// the recorded registrations.
const std::vector<int32_t> kSharedList = {1,  5,  7,  8,  11, 13, 15, 17, 18, 20, 28, 34, 35, 45,
                                          39, 42, 47, 49, 51, 46, 74, 72, 70, 76, 59, 58, 65};
// The 26 sets that share the first builder's thrown-part script under command 12. Sets 91 and 92
// are not in it, because they register scripts of their own under that command.
const std::vector<int32_t> kThrownPartSets = {38, 2,  3,  6,  9,  10, 12, 14, 16, 19, 21, 22, 29,
                                              36, 40, 43, 48, 50, 52, 53, 61, 62, 71, 73, 90, 77};
// The 31 sets with empty scripts under commands 11 and 19: the thrown-part sets together with 92,
// 91, 57, 66 and 0. The position of each matters here as well.
const std::vector<int32_t> kSetUpSets = {92, 91, 38, 2,  3,  6,  9,  10, 12, 14, 16,
                                         19, 21, 22, 29, 57, 36, 40, 43, 48, 50, 52,
                                         53, 61, 62, 71, 73, 90, 77, 66, 0};

// Tests of this suite combine recorder, which remembers each registration and the running block
// between scripts, with entry(), which reads the scripts left in the table. The table is global
// state in enTransform::ScriptSets, so a test that clears it has to fill it again before calling
// entry().
class Table : public RecordedTable {};

// Builder 2 runs last, after 9, so the lines follow the calls and not the numbers. The
// registrations add up to 681 but the table has 677 entries: builder 9 registers sets 29 and 56
// again under commands 2 and 3, and those four replace earlier ones. The longest script, with 38
// steps, is that of set 73 under command 2, its end pause included.
TEST_F(Table, SummaryCountsEveryBuilderInCallOrder) {
  EXPECT_EQ(summaryText(*recorder),
            "builder root registrations 299\n"
            "builder 1 registrations 110\n"
            "builder 3 registrations 16\n"
            "builder 4 registrations 54\n"
            "builder 5 registrations 42\n"
            "builder 6 registrations 16\n"
            "builder 7 registrations 55\n"
            "builder 8 registrations 16\n"
            "builder 9 registrations 60\n"
            "builder 2 registrations 13\n"
            "table entries 677 sets 92 longest 38\n");
}

// Of the 299 registrations, 243 come from nine commands given to all 27 shared sets. The command
// 12 lines at the end cover the same 27 sets again, split into four groups because there are four
// destroyed scripts.
TEST_F(Table, RootRegistersInItsTablesOrder) {
  // Registers one command for the whole shared list before the next command begins, which is how
  // the root builder goes through its tables.
  auto shared = [](int32_t c) { return regs(kSharedList, {c}); };
  const std::vector<Registration> expected = join({
      regs({95}, {1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}),
      shared(17),
      regs({83}, {17}),
      shared(16),
      regs({83}, {16}),
      regs({18, 15, 28, 76, 65}, {1}),
      regs({18, 28}, {6}),
      shared(10),
      shared(18),
      regs({64, 63}, {7}),
      shared(7),
      shared(4),
      shared(5),
      shared(8),
      shared(14),
      regs({1, 7, 15, 17, 18, 28, 47, 72, 76, 59, 65}, {12}),
      regs({34, 35, 45, 74, 20, 51, 46, 58}, {12}),
      regs({13, 5, 39, 42, 8, 70}, {12}),
      regs({11, 49}, {12}),
  });
  EXPECT_EQ(text(registrationsOf(kRootBuilder)), text(expected));
}

// Unlike the root builder, this one mixes two ways of going: long lists of sets for a single
// command first, then sets 1 to 4, 72 and 73 with their own commands one after another. Together
// they make 110 registrations.
TEST_F(Table, FirstBuilderRegistersInItsOrder) {
  // Command 11 goes through all of kSetUpSets before command 19 starts, hence two calls instead of
  // one with both commands.
  const std::vector<Registration> expected = join({
      regs(kThrownPartSets, {12}),
      regs({91}, {12}),
      regs({92}, {12}),
      regs({92}, {2}),
      regs({92}, {3}),
      regs(kSetUpSets, {11}),
      regs(kSetUpSets, {19}),
      regs({1}, {6}),
      regs({1}, {11}),
      regs({1}, {19}),
      regs({1}, {1}),
      regs({1}, {2}),
      regs({1}, {3}),
      regs({2}, {2}),
      regs({3}, {3}),
      regs({4}, {2, 3}),
      regs({72}, {6}),
      regs({72}, {11}),
      regs({72}, {19}),
      regs({72}, {1}),
      regs({72}, {2}),
      regs({72}, {3}),
      regs({73}, {2}),
      regs({73}, {3}),
  });
  EXPECT_EQ(text(registrationsOf(1)), text(expected));
}

// Every "the running block holds ..." statement of the scripts'
// descriptions, at the point it names.
TEST_F(Table, RunningBlockAtEveryStatedPoint) {
  // actual points at a snapshot of the recorder and holds lists its fields that are not zero. The
  // long lists are written out in full instead of being derived from each other, so each can be
  // read against the description of its point.
  struct Case {
    const char* where;
    const enEffectParameters* actual;
    std::vector<BlockChange> holds;
  };
  // Five of these values are never changed again by this builder and return in the four lists
  // below: stepSkip 2, the two surface entries 3 and 2, step 100 and acceleration -40.
  const std::vector<BlockChange> afterBoneParts = {{F::time, 1.0f},
                                                   {F::stepSkip, 2},
                                                   {F::emitterEffectType, 387},
                                                   {F::targetEffectType, 389},
                                                   {F::bySurface1, 3},
                                                   {F::bySurface2, 2},
                                                   {F::speed, 0.5f},
                                                   {F::step, 100.0f},
                                                   {F::acceleration, -40.0f}};
  // Set 1 adds the values a robot needs, among them the green label, animation 15 with the endless
  // repeat, bone type 13 and radius 160. The speed is that of its turn, 3 pi / 2.
  const std::vector<BlockChange> afterSet1 = {{F::time, 70.0f},
                                              {F::colorGreen, 1.0f},
                                              {F::index, 1},
                                              {F::stepSkip, 2},
                                              {F::emitterEffectType, 399},
                                              {F::targetEffectType, 465},
                                              {F::bySurface1, 3},
                                              {F::bySurface2, 2},
                                              {F::animation, 15},
                                              {F::animationRepeat, 16777215},
                                              {F::speed, 4.712389f},
                                              {F::step, 100.0f},
                                              {F::acceleration, -40.0f},
                                              {F::divisor, 4},
                                              {F::boneType, 13},
                                              {F::radius, 160.0f}};
  // Differs from the block after set 1 in four fields: time, both effect types and speed. The
  // rest, the green colour included, passes through sets 2 to 4 untouched and is what set 72
  // starts from.
  const std::vector<BlockChange> afterSets2To4 = {{F::time, 0.4f},
                                                  {F::colorGreen, 1.0f},
                                                  {F::index, 1},
                                                  {F::stepSkip, 2},
                                                  {F::emitterEffectType, 21},
                                                  {F::targetEffectType, 45},
                                                  {F::bySurface1, 3},
                                                  {F::bySurface2, 2},
                                                  {F::animation, 15},
                                                  {F::animationRepeat, 16777215},
                                                  {F::speed, 250.0f},
                                                  {F::step, 100.0f},
                                                  {F::acceleration, -40.0f},
                                                  {F::divisor, 4},
                                                  {F::boneType, 13},
                                                  {F::radius, 160.0f}};
  // Against the block after set 1 three things change: red instead of green, target effect 560
  // instead of 465, and divisor 2 instead of 4.
  const std::vector<BlockChange> afterSet72 = {{F::time, 70.0f},
                                               {F::colorRed, 1.0f},
                                               {F::index, 1},
                                               {F::stepSkip, 2},
                                               {F::emitterEffectType, 399},
                                               {F::targetEffectType, 560},
                                               {F::bySurface1, 3},
                                               {F::bySurface2, 2},
                                               {F::animation, 15},
                                               {F::animationRepeat, 16777215},
                                               {F::speed, 4.712389f},
                                               {F::step, 100.0f},
                                               {F::acceleration, -40.0f},
                                               {F::divisor, 2},
                                               {F::boneType, 13},
                                               {F::radius, 160.0f}};
  // Set 73 leaves everything from set 72 but time, target effect and speed. The speed is the gun's
  // turn, pi / 3.
  const std::vector<BlockChange> afterSet73 = {{F::time, 0.4f},
                                               {F::colorRed, 1.0f},
                                               {F::index, 1},
                                               {F::stepSkip, 2},
                                               {F::emitterEffectType, 399},
                                               {F::targetEffectType, 9},
                                               {F::bySurface1, 3},
                                               {F::bySurface2, 2},
                                               {F::animation, 15},
                                               {F::animationRepeat, 16777215},
                                               {F::speed, 1.0471976f},
                                               {F::step, 100.0f},
                                               {F::acceleration, -40.0f},
                                               {F::divisor, 2},
                                               {F::boneType, 13},
                                               {F::radius, 160.0f}};
  // Each string is the name of the script that is about to be built, so it must match the data's
  // names. The root builder's last block does not reach the first builder: radius 35 and the rest
  // are gone at "thrown part", which starts from zero.
  const Case cases[] = {
      {"root builder after destroyed script D",
       recorder->blockAtEnd(kRootBuilder),
       {{F::time, 0.25f},
        {F::emitterEffectType, 133},
        {F::targetEffectType, 217},
        {F::animation, 5},
        {F::animationRepeat, 16777215},
        {F::speed, 100.0f},
        {F::radius, 35.0f}}},
      {"first builder at its start", recorder->blockAtStart("thrown part"), {}},
      {"after the bone-part scripts, before set 1", recorder->blockAtStart("select 1"),
       afterBoneParts},
      {"after set 1, before set 2", recorder->blockAtStart("turret fire 2"), afterSet1},
      {"after sets 2 to 4, before set 72", recorder->blockAtStart("select 72"), afterSets2To4},
      {"after set 72, before set 73", recorder->blockAtStart("gun fire 73"), afterSet72},
      {"first builder at its end", recorder->blockAtEnd(1), afterSet73},
  };
  for (const Case& c : cases) expectHolds(c.where, c.actual, c.holds);
}

// The data's rows per script equal the rows of the scripts' step tables
// (the end step is not a row of the data).
TEST_F(Table, DataRowsPerScript) {
  // The four destroyed scripts serve the four groups of sets the root builder registers under
  // command 12. "empty" is the script of set 95, accepted under many commands with nothing to run.
  const std::vector<RowCount> root = {
      {"empty", 0},        {"add-effect", 1},   {"remove", 1},       {"common move", 8},
      {"empty select", 0}, {"select mesh", 1},  {"select ring", 1},  {"unselect", 4},
      {"hide", 1},         {"show", 1},         {"damage", 1},       {"damage again", 1},
      {"destroyed A", 17}, {"destroyed B", 11}, {"destroyed C", 14}, {"destroyed D", 10}};
  // Sets that take the empty set-up scripts have no rows of their own here, so the list is much
  // shorter than the builder's 110 registrations.
  const std::vector<RowCount> first = {{"thrown part", 8},
                                       {"thrown part 91", 8},
                                       {"surface choice 92", 2},
                                       {"sinking on water 92", 14},
                                       {"settling on land 92", 5},
                                       {"empty set up", 0},
                                       {"empty set up again", 0},
                                       {"select 1", 2},
                                       {"set up 1", 14},
                                       {"set up again 1", 9},
                                       {"move 1", 23},
                                       {"fire 1", 3},
                                       {"second fire 1", 7},
                                       {"turret fire 2", 6},
                                       {"rocket launch 3", 5},
                                       {"rocket flight 4", 21},
                                       {"select 72", 2},
                                       {"set up 72", 13},
                                       {"set up again 72", 8},
                                       {"move 72", 23},
                                       {"fire 72", 7},
                                       {"second fire 72", 7},
                                       {"gun fire 73", 37},
                                       {"rocket launch 73", 5}};
  checkRows(rootScripts(), root);
  checkRows(builder1Scripts(), first);
}

// Checks over whatever the builders have built, so later builders' data is
// checked as it lands.
TEST_F(Table, StaticChecksOverEveryEntry) {
  // Looks at what was asked for, before the table is read: a set or command out of range would not
  // be reached by the loops below and would go unnoticed there.
  for (const auto& r : recorder->registrations) {
    EXPECT_GE(r.registration.set, 0);
    EXPECT_LT(r.registration.set, 1096);
    EXPECT_GE(r.registration.command, 0);
    EXPECT_LT(r.registration.command, 119);
    EXPECT_TRUE(r.registration.flag == 0 || r.registration.flag == 1);
  }
  // Effect types run from 0 to 1779. Zero passes, as it is what an unset field of a block holds.
  auto effectOk = [](int32_t t) { return t >= 0 && t < 1780; };
  for (int set = 0; set < 1096; ++set)
    for (int c = 0; c < 119; ++c) {
      const enSimpleScript* s = entry(set, c);
      if (!s) continue;
      for (uint32_t i = 0; i < s->Count; ++i) {
        // Steps are numbered from 1 in the message, as in the printed tables, so a failure can be
        // found there directly.
        SCOPED_TRACE("set " + std::to_string(set) + " command " + std::to_string(c) + " step " +
                     std::to_string(i + 1));
        const enSimpleScriptInstruction& step = s->Instructions[i];
        EXPECT_TRUE(effectOk(step.Type));
        EXPECT_TRUE(step.Wait == 0 || step.Wait == 1);
        EXPECT_NE(step.Type, 214);  // a unit-model operation that no script uses
        // The never-ending trajectories must not be waited on.
        if (step.Type == 217 || step.Type == 393 || step.Type == 413) {
          EXPECT_EQ(step.Wait, 0);
        }
        // A step may come without a block, and then only its type and wait can be checked.
        if (!step.Params) continue;
        const enEffectParameters& b = *step.Params;
        // All seven fields that hold an effect type are checked, the three surface choices
        // included, although fieldKind gives those as plain signed numbers.
        for (int32_t t : {b.emitterEffectType, b.addEffectType, b.targetEffectType,
                          b.spotEffectType, b.bySurface[0], b.bySurface[1], b.bySurface[2]})
          EXPECT_TRUE(effectOk(t));
        EXPECT_GE(b.commandType, 0);
        EXPECT_LT(b.commandType, 119);
        EXPECT_EQ(blockText(&b).find("unnamed"), std::string::npos);
      }
    }
  // Set 95 accepts commands 1 to 19 except 9, the 18 that the root builder registers for it, and
  // has no entry at all for the others. Those entries are empty scripts, so the test tells an
  // accepted command that does nothing from one that is not known.
  for (int c = 0; c < 119; ++c) {
    const bool accepted = (c >= 1 && c <= 19 && c != 9);
    ASSERT_EQ(entry(95, c) != nullptr, accepted) << "set 95 command " << c;
    if (accepted) {
      EXPECT_EQ(entry(95, c)->Count, 0u);
    }
  }
}

// Uses the final table, so it also shows that no later builder has replaced the common scripts in
// the sets named here.
TEST_F(Table, CommonScriptsAsDescribed) {
  // Set 83 serves as the reference for commands 16 and 17, the only two it gets from the root
  // builder. Commands 8 and 14 come from two scripts of the data, "damage" and "damage again",
  // that must stay equal.
  for (int set : kSharedList) {
    SCOPED_TRACE(set);
    EXPECT_TRUE(sameScript(entry(set, 8), entry(set, 14)));
    EXPECT_TRUE(sameScript(entry(set, 16), entry(83, 16)));
    EXPECT_TRUE(sameScript(entry(set, 17), entry(83, 17)));
  }
  const enSimpleScript* remove = entry(83, 16);
  // The remove script is a single step without a block and has no end step, whereas the add-effect
  // script below is one step followed by the end step.
  ASSERT_EQ(remove->Count, 1u);
  EXPECT_EQ(remove->Instructions[0].Type, 17);
  EXPECT_EQ(remove->Instructions[0].Params, nullptr);
  const enSimpleScript* add = entry(83, 17);
  ASSERT_EQ(add->Count, 2u);
  EXPECT_EQ(add->Instructions[0].Params, nullptr);
  EXPECT_TRUE(isEndStep(add->Instructions[1]));
  for (int set : {18, 28}) EXPECT_EQ(entry(set, 6)->Count, 0u);
  // The root builder gives sets 63 and 64 its unselect script and no other, so the remaining
  // common commands have to be null, not empty.
  for (int set : {63, 64}) {
    EXPECT_TRUE(sameScript(entry(set, 7), entry(1, 7)));
    for (int c : {4, 5, 8, 14}) EXPECT_EQ(entry(set, c), nullptr);
  }
  // Unselect: four blocks differing only in the effect they kill, all with
  // the select ring's radius.
  const enSimpleScript* unselect = entry(1, 7);
  ASSERT_EQ(unselect->Count, 5u);
  const int32_t killed[] = {301, 94, 374, 386};
  for (int i = 0; i < 4; ++i) {
    // Copies the first block and exchanges only the target effect, then compares whole blocks. A
    // difference in some other field, for instance a value carried over from a step before, makes
    // the comparison fail.
    enEffectParameters expected = *unselect->Instructions[0].Params;
    expected.targetEffectType = killed[i];
    EXPECT_TRUE(sameBlock(unselect->Instructions[i].Params, &expected)) << i;
    EXPECT_EQ(unselect->Instructions[i].Params->radius, 15) << i;
  }
  // Common move: the turn and the path wait; the animation step's block has
  // the endless repeat and no speed yet.
  const enSimpleScript* move = entry(15, 1);
  ASSERT_EQ(move->Count, 9u);
  for (uint32_t i = 0; i < 8; ++i)
    EXPECT_EQ(move->Instructions[i].Wait, i == 3 || i == 5 ? 1 : 0) << i;
  // A block is a copy of the running block at its own step. The animation at step 2 therefore has
  // speed 0, and the 100 appears at step 5, after the script has set it.
  EXPECT_EQ(move->Instructions[2].Params->animationRepeat, 16777215u);
  EXPECT_EQ(move->Instructions[2].Params->speed, 0);
  EXPECT_EQ(move->Instructions[5].Params->speed, 100);
  // Destroyed B and D inherit the scatter radius of the script before.
  EXPECT_EQ(entry(34, 12)->Instructions[8].Params->radius, 200);
  // Set 11 belongs to the last group registered under command 12, and 35 is also the radius in the
  // root builder's block at its end.
  EXPECT_EQ(entry(11, 12)->Instructions[7].Params->radius, 35);
}

// The counts are one more than the rows of the data where an end step follows: 8 and 9 for the
// thrown part, 37 and 38 for the gun of set 73. For set up they are equal.
TEST_F(Table, FirstBuilderScriptsAsDescribed) {
  const enSimpleScript* thrown = entry(38, 12);
  ASSERT_EQ(thrown->Count, 9u);
  EXPECT_TRUE(isEndStep(thrown->Instructions[8]));
  for (int set : kThrownPartSets) EXPECT_TRUE(sameScript(entry(set, 12), thrown)) << set;
  // The entry must exist and be empty, and no builder that runs later may have put steps there.
  for (int set : kSetUpSets)
    for (int c : {11, 19}) {
      ASSERT_NE(entry(set, c), nullptr) << set;
      EXPECT_EQ(entry(set, c)->Count, 0u) << set;
    }
  // Set up again is set up without its tail (its blocks copy the running
  // block as set up left it); neither has an end step.
  EXPECT_EQ(entry(1, 11)->Count, 14u);
  EXPECT_EQ(entry(1, 19)->Count, 9u);
  // All 9 steps of set up again are compared, so set up of set 1 has 5 more steps behind them. Set
  // 72 is built the same way with 8 and 13.
  EXPECT_TRUE(sameShape(*entry(1, 11), *entry(1, 19), 9));
  EXPECT_EQ(entry(72, 11)->Count, 13u);
  EXPECT_EQ(entry(72, 19)->Count, 8u);
  EXPECT_TRUE(sameShape(*entry(72, 11), *entry(72, 19), 8));
  // The rocket flight is one script under both fire commands.
  EXPECT_EQ(entry(4, 2)->Count, 22u);
  EXPECT_TRUE(sameScript(entry(4, 2), entry(4, 3)));
  EXPECT_EQ(entry(73, 2)->Count, 38u);
  EXPECT_TRUE(isEndStep(entry(73, 2)->Instructions[37]));
  EXPECT_EQ(entry(73, 3)->Count, 6u);
  // The launch of set 73 has the same steps as that of set 3, the end step included, since 5 rows
  // make 6. Only the shape is compared, as the two start from different running blocks.
  EXPECT_TRUE(sameShape(*entry(73, 3), *entry(3, 3), 6));
  // The red label of set 72 and the green one of set 1.
  EXPECT_EQ(entry(72, 11)->Instructions[1].Params->colorRed, 1);
  // The running block still holds green 1 from set 1 when set 72 begins, so its script has to set
  // green back to 0. Without that the label would carry both colours.
  EXPECT_EQ(entry(72, 11)->Instructions[1].Params->colorGreen, 0);
  EXPECT_EQ(entry(1, 11)->Instructions[1].Params->colorGreen, 1);
}

// The decimal constants stand for float multiples of pi; stored within one
// unit in the last place of those.
TEST_F(Table, AnglesAreTheFloatMultiplesOfPi) {
  const double pi = std::numbers::pi;
  struct Case {
    const char* what;
    float stored;
    // The multiple is worked out as a double and rounded to float once, so the rounding of the
    // arithmetic does not use up the one unit allowed. For 1.8 pi the result is 5.6548667.
    float expected;
  };
  const Case cases[] = {
      {"common move turn, 1.8 pi", entry(15, 1)->Instructions[3].Params->speed,
       static_cast<float>(1.8 * pi)},
      {"robot turn, 3 pi / 2", entry(1, 1)->Instructions[7].Params->speed,
       static_cast<float>(1.5 * pi)},
      {"turret turn, 2 pi", entry(2, 2)->Instructions[1].Params->speed, static_cast<float>(2 * pi)},
      {"gun turn, pi / 3", entry(73, 2)->Instructions[0].Params->speed, static_cast<float>(pi / 3)},
  };
  for (const Case& c : cases) EXPECT_LE(ulpDistance(c.stored, c.expected), 1) << c.what;
}

// The last three builders together: their registrations, the sets they
// reach, their step tables (scripts with steps) and those tables' rows.
TEST_F(Table, LastThreeBuildersAsAWhole) {
  // A set, because several registrations name the same script set. Builder 9 reaches 26 of them,
  // its 22 shot sets and 63, 29, 64 and 56, so the other two add 8.
  std::set<int> sets;
  int registrations = 0;
  for (const auto& r : recorder->registrations) {
    if (r.builder != 8 && r.builder != 9 && r.builder != 2) continue;
    ++registrations;
    sets.insert(r.registration.set);
  }
  // The sum of the three summary lines: 16 + 60 + 13.
  EXPECT_EQ(registrations, 89);
  EXPECT_EQ(sets.size(), 34u);
  size_t scripts = 0, rows = 0;
  for (const auto* data : {&builder8Scripts(), &builder9Scripts(), &builder2Scripts()}) {
    for (const ScriptRows& s : *data) {
      // Adds 1 for a script with steps and 0 for an empty one, so empty scripts do not count as
      // step tables. Builder 9 alone accounts for 32 scripts and 403 rows.
      scripts += !s.steps.empty();
      rows += s.steps.size();
    }
  }
  EXPECT_EQ(scripts, 53u);
  EXPECT_EQ(rows, 618u);
}

TEST_F(Table, DumpIsTheSameOnEveryBuild) {
  // The text has to be taken before the second build, because tableText reads the global table and
  // not a copy held by the recorder.
  const std::string first = tableText(*recorder);
  BuildRecorder again;
  // Builds on top of the full table, with no clearing here, so an entry that grew or piled up on a
  // repeated registration would change the text.
  buildTable(&again);
  EXPECT_EQ(tableText(again), first);
  EXPECT_EQ(summaryText(again), summaryText(*recorder));
  EXPECT_NE(first.find("*Set 73*\n\nCommand 2, flag 1: 37 steps + end pause.\n"),
            std::string::npos);
  EXPECT_NE(first.find("Command 11, flag 1: no steps.\n"), std::string::npos);
}

TEST_F(Table, EngineHooksBuildTheTable) {
  // Emptied first so that whatever is found afterwards was put there by the hooks and is not left
  // from the recorded build.
  for (enScriptSet& s : enTransform::ScriptSets) s.clear();
  enScriptTableHooks hooks;
  // The call goes through the enEngineHooks base, the same type the engine's side deals with, so
  // it also shows that the table's version is the one reached.
  static_cast<enEngineHooks&>(hooks).initializeScriptSets();
  EXPECT_EQ(entry(73, 2)->Count, 38u);
  EXPECT_EQ(entry(95, 19)->Count, 0u);
  // The table's own count line equals that of the recorded build.
  const std::string recorded = summaryText(*recorder);
  // A recorder that has seen no build has no builder lines to offer, but the last line of the
  // summary is counted from the table itself. Only that part of the recorded text is therefore
  // looked for.
  BuildRecorder none;
  EXPECT_NE(summaryText(none).find(recorded.substr(recorded.find("table entries "))),
            std::string::npos);
}

// Works on a local block and needs no table, hence a plain TEST without the fixture.
TEST(BlockFields, NamesKindsAndStores) {
  struct Case {
    BlockField field;
    const char* name;
    FieldKind kind;
  };
  // The surface choices are separate fields that share one printed name, because the text shows
  // them as one entry with three numbers.
  const Case cases[] = {
      {F::time, "time", FieldKind::Float},
      {F::index, "index", FieldKind::Unsigned},
      {F::emitterEffectType, "emitterEffectType", FieldKind::EffectType},
      {F::bySurface0, "bySurface", FieldKind::Signed},
      {F::bySurface2, "bySurface", FieldKind::Signed},
      {F::animationRepeat, "animationRepeat", FieldKind::Unsigned},
      {F::divisor, "divisor", FieldKind::Unsigned},
      {F::commandType, "commandType", FieldKind::CommandType},
      {F::emissiveAlpha, "emissiveAlpha", FieldKind::Float},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(fieldName(c.field), c.name);
    EXPECT_EQ(fieldKind(c.field), c.kind) << c.name;
  }
  enEffectParameters b{};
  EXPECT_TRUE(applyChange(b, {F::bySurface1, 3}));
  EXPECT_TRUE(applyChange(b, {F::speed, 100}));  // a whole number for a float field
  // An integer field refuses a fraction, and an unsigned one refuses a negative number. A refused
  // change returns false and leaves the block as it was, as the zero index below shows.
  EXPECT_FALSE(applyChange(b, {F::index, 1.5f}));
  EXPECT_FALSE(applyChange(b, {F::divisor, -1}));
  EXPECT_EQ(b.bySurface[1], 3);
  EXPECT_EQ(b.speed, 100.0f);
  EXPECT_EQ(b.index, 0u);
  // Fields at zero are left out, so index and divisor do not appear. If one surface entry is set,
  // all three are printed, which keeps their positions readable.
  EXPECT_EQ(blockText(&b), "`bySurface` 0, 3, 0; `speed` 100");
}

// The notation on a small table: none and zero apart, several-element
// fields, shortest floats, the end pause not a row.
TEST(TableText, Notation) {
  // tableText goes through all script sets, so entries from an earlier test would turn up in the
  // expected text.
  for (enScriptSet& s : enTransform::ScriptSets) s.clear();
  enSimpleScript local;
  local.apiSetSize(3);
  local.Instructions[0].Type = EN_EFFECT_TYPE{28};
  local.Instructions[1].Type = EN_EFFECT_TYPE{225};
  // A new block with all fields zero prints as "zero", while the first step, which has no block,
  // prints as "none".
  local.Instructions[1].Params = new enEffectParameters{};
  local.Instructions[2].Type = EN_EFFECT_TYPE{276};
  local.Instructions[2].Wait = 1;
  local.Instructions[2].Params = new enEffectParameters{};
  // The fields are set in a different order from the one they are printed in: animationRepeat is
  // assigned last here but stands before speed in the row. The order of the text is fixed.
  local.Instructions[2].Params->time = 0.3f;
  local.Instructions[2].Params->bySurface[2] = 387;
  local.Instructions[2].Params->speed = 5.6548667f;
  local.Instructions[2].Params->acceleration = -40;
  local.Instructions[2].Params->animationRepeat = 16777215;
  // The same three steps are stored under two commands, and each is printed in full. With 1 as the
  // last argument a script with steps gains the end pause, while the empty one below stays without
  // steps.
  enTransform::ScriptSets[1000].apiAddScript(EN_COMMAND_TYPE{2}, &local, 1);
  enTransform::ScriptSets[1000].apiAddScript(EN_COMMAND_TYPE{11}, &local, 1);
  enSimpleScript empty;
  enTransform::ScriptSets[1001].apiAddScript(EN_COMMAND_TYPE{19}, &empty, 1);
  // Nothing here passes through buildTable, so the flags that the text prints next to each command
  // are entered by hand, keyed by set and command.
  BuildRecorder recorder;
  recorder.flags[{1000, 2}] = 1;
  recorder.flags[{1000, 11}] = 1;
  recorder.flags[{1001, 19}] = 1;
  const char* row3 =
      "| 3 | 276 | yes | `time` 0.3; `bySurface` 0, 0, 387; `animationRepeat` 16777215; "
      "`speed` 5.6548667; `acceleration` -40 |\n";
  const std::string rows =
      std::string(
          "| # | Effect | Wait | Parameters |\n|---|---|---|---|\n| 1 | 28 |  | none |\n"
          "| 2 | 225 |  | zero |\n") +
      row3;
  EXPECT_EQ(tableText(recorder), "*Set 1000*\n\nCommand 2, flag 1: 3 steps + end pause.\n\n" +
                                     rows + "\nCommand 11, flag 1: 3 steps + end pause.\n\n" +
                                     rows + "\n*Set 1001*\n\nCommand 19, flag 1: no steps.\n\n");
  // Floats are printed with the fewest digits that still identify them and without an exponent:
  // 0.001 and not the longer decimal value of the float, 1000000 and not 1e+06.
  EXPECT_EQ(floatText(0.001f), "0.001");
  EXPECT_EQ(floatText(1000000.0f), "1000000");
  // Removes the made-up sets 1000 and 1001 so that they do not show up in a table another test
  // reads.
  for (enScriptSet& s : enTransform::ScriptSets) s.clear();
}

}  // namespace
