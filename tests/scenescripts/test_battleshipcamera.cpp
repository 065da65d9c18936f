// The eighth builder (battleships) and the last one (camera, city flag, set
// 18, falling stones) against what their descriptions state apart from the
// step rows: registration orders and flags, rows and end steps per entry,
// the running block between sets, and the entries singled out (own last
// steps, the flag-0 camera script, empty and missing scripts, the bones'
// staggered pause).
#include <gtest/gtest.h>

#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "scenescripts/tablechecks.h"
#include "scenescripts/tabletext.h"

namespace {

using namespace Windows;
using namespace Windows::ScriptTable;
using namespace tablechecks;
using F = BlockField;

class BattleshipCamera : public RecordedTable {};

TEST_F(BattleshipCamera, BuildersRegisterInTheirOrder) {
  const std::vector<Registration> eighth = join({
      regs({35}, {6, 11, 19, 1, 2, 3}),
      regs({36}, {2, 3}),
      regs({74}, {6, 11, 19, 1, 2, 3}),
      regs({90}, {2, 3}),
  });
  std::vector<Registration> last = join({
      regs({25}, {1, 13, 17, 2, 6}),
      regs({83}, {11, 19, 2, 3}),
      regs({18}, {11, 19}),
      regs({94}, {11, 2}),
  });
  last[2].flag = 0;  // set 25, command 17
  EXPECT_EQ(text(registrationsOf(8)), text(eighth));
  EXPECT_EQ(text(registrationsOf(2)), text(last));
  const std::string summary = summaryText(*recorder);
  EXPECT_NE(summary.find("builder 8 registrations 16\n"), std::string::npos) << summary;
  EXPECT_NE(summary.find("builder 2 registrations 13\n"), std::string::npos) << summary;
  EXPECT_EQ(recorder->flags.at({25, 17}), 0);
}

TEST_F(BattleshipCamera, DataRowsPerScript) {
  checkRows(builder8Scripts(), {{"select 35", 2},
                                {"set up 35", 25},
                                {"set up again 35", 13},
                                {"move 35", 9},
                                {"fire 35", 7},
                                {"gun tower fire 36", 27},
                                {"select 74", 2},
                                {"set up 74", 25},
                                {"set up again 74", 13},
                                {"move 74", 9},
                                {"fire 74", 5},
                                {"gun fire 90", 31}});
  checkRows(builder2Scripts(), {{"camera fly to 25", 2},
                                {"camera flight 25", 1},
                                {"camera command effect 25", 1},
                                {"camera track fire 25", 8},
                                {"camera track move 25", 9},
                                {"flag set up 83", 0},
                                {"flag wave 83", 1},
                                {"set up 18", 11},
                                {"set up again 18", 6},
                                {"stones set up 94", 0},
                                {"stones fall 94", 8}});
}

// Every entry of both builders: its rows, whether registration appended the
// end step, and that no row before it is one. Commands registered together
// hold equal scripts.
TEST_F(BattleshipCamera, RowsAndEndStepsPerEntry) {
  struct Case {
    int set;
    std::vector<int> commands;
    uint32_t rows;
    bool endStep;
  };
  const Case cases[] = {
      {35, {6}, 2, true},    {35, {11}, 25, false}, {35, {19}, 13, false},
      {35, {1}, 9, false},   {35, {2, 3}, 7, true}, {36, {2, 3}, 27, true},
      {74, {6}, 2, true},    {74, {11}, 25, false}, {74, {19}, 13, false},
      {74, {1}, 9, false},   {74, {2, 3}, 5, true}, {90, {2, 3}, 31, true},
      {25, {1}, 2, false},   {25, {13}, 1, true},   {25, {17}, 1, false},
      {25, {2}, 8, true},    {25, {6}, 9, true},    {83, {11, 19}, 0, false},
      {83, {2, 3}, 1, true}, {18, {11}, 11, false}, {18, {19}, 6, false},
      {94, {11}, 0, false},  {94, {2}, 8, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("set " + std::to_string(c.set) + " command " + std::to_string(c.commands[0]));
    const enSimpleScript* s = entry(c.set, c.commands[0]);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->Count, c.rows + (c.endStep ? 1 : 0));
    for (uint32_t i = 0; i < c.rows; ++i) EXPECT_FALSE(isEndStep(s->Instructions[i])) << i;
    if (c.endStep) {
      EXPECT_TRUE(isEndStep(s->Instructions[c.rows]));
    }
    for (int other : c.commands) EXPECT_TRUE(sameScript(entry(c.set, other), s)) << other;
  }
}

// Scripts that end with their own last step: the set-ups by their command
// numbers, the moves and the camera's flight by their own pause, the
// camera's command-effect step by its flag.
TEST_F(BattleshipCamera, OwnLastSteps) {
  struct Case {
    int set, command;
    int32_t type;
    int32_t wait;
    float pause;  // the last step's time when it is a pause
  };
  const Case cases[] = {
      {35, 11, 413, 0, 0},  {35, 19, 413, 0, 0}, {74, 11, 413, 0, 0},  {74, 19, 413, 0, 0},
      {18, 11, 390, 0, 0},  {18, 19, 381, 0, 0}, {35, 1, 18, 1, 0.6f}, {74, 1, 18, 1, 0.6f},
      {25, 1, 18, 1, 0.3f}, {25, 17, 375, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("set " + std::to_string(c.set) + " command " + std::to_string(c.command));
    const enSimpleScript* s = entry(c.set, c.command);
    ASSERT_NE(s, nullptr);
    ASSERT_GT(s->Count, 0u);
    const enSimpleScriptInstruction& lastStep = s->Instructions[s->Count - 1];
    EXPECT_EQ(lastStep.Type, c.type);
    EXPECT_EQ(lastStep.Wait, c.wait);
    if (c.type == 18) {
      ASSERT_NE(lastStep.Params, nullptr);
      EXPECT_EQ(lastStep.Params->time, c.pause);
      EXPECT_EQ(lastStep.Params->timeSpread, 0.0f);
    }
  }
  // The command-effect step hands the command's own block, so it has none.
  EXPECT_EQ(entry(25, 17)->Instructions[0].Params, nullptr);
}

// Which commands each set answers: bones ignore moves and selection and get
// their set-ups from another builder; the camera and the stones have only
// this builder's scripts, and the stones ignore a re-setup.
TEST_F(BattleshipCamera, CommandsEachSetHolds) {
  auto commandsOf = [](int set) {
    std::set<int> out;
    for (int c = 0; c < 119; ++c)
      if (entry(set, c)) out.insert(c);
    return out;
  };
  EXPECT_EQ(commandsOf(25), (std::set<int>{1, 2, 6, 13, 17}));
  EXPECT_EQ(commandsOf(94), (std::set<int>{2, 11}));
  EXPECT_EQ(entry(94, 19), nullptr);
  for (int set : {36, 90}) {
    SCOPED_TRACE(set);
    EXPECT_EQ(commandsOf(set), (std::set<int>{2, 3, 11, 12, 19}));
  }
  for (int set : {35, 74})
    for (int c : {4, 5, 7, 8, 10, 12, 14, 16, 17, 18})
      EXPECT_NE(entry(set, c), nullptr) << set << "/" << c;
  for (int c : {16, 17}) EXPECT_NE(entry(83, c), nullptr) << c;
}

// The fire orders' hand-over to the bones and the bones' staggered pause:
// step 5 of set 36 holds 0.6 s plus 0.2 s per command index, so 0.6, 0.8
// and 1.0 s on the first three bones.
TEST_F(BattleshipCamera, FireHandOverAndBonePause) {
  struct HandOver {
    int set;
    int32_t passOn;
  };
  for (const HandOver& h : {HandOver{35, 366}, HandOver{74, 13}}) {
    SCOPED_TRACE(h.set);
    const enSimpleScript* fire = entry(h.set, 2);
    EXPECT_EQ(fire->Instructions[0].Type, 219);
    EXPECT_EQ(fire->Instructions[0].Params->divisor, 6u);
    EXPECT_EQ(fire->Instructions[2].Type, h.passOn);
    EXPECT_EQ(fire->Instructions[2].Params, nullptr);
    EXPECT_EQ(fire->Instructions[3].Type, 107);
    EXPECT_EQ(fire->Instructions[3].Wait, 1);
  }
  const enSimpleScriptInstruction& pause = entry(36, 2)->Instructions[4];
  ASSERT_EQ(pause.Type, 18);
  ASSERT_EQ(pause.Wait, 1);
  const float expected[] = {0.6f, 0.8f, 1.0f};
  for (int index = 0; index < 3; ++index)
    EXPECT_FLOAT_EQ(pause.Params->time + pause.Params->timeSpread * static_cast<float>(index),
                    expected[index])
        << index;
  // The other pauses of the bones' fire scripts are not staggered.
  for (int set : {36, 90}) {
    const enSimpleScript* s = entry(set, 2);
    for (uint32_t i = 0; i + 1 < s->Count; ++i)
      if (s->Instructions[i].Type == 18 && !(set == 36 && i == 4)) {
        EXPECT_EQ(s->Instructions[i].Params->timeSpread, 0.0f) << set << " step " << i + 1;
      }
  }
}

// The stones' impact by surface kind and the flag's one-shot animation.
TEST_F(BattleshipCamera, StonesAndFlag) {
  const enSimpleScriptInstruction& impact = entry(94, 2)->Instructions[2];
  ASSERT_EQ(impact.Type, 276);
  ASSERT_NE(impact.Params, nullptr);
  EXPECT_EQ(impact.Params->bySurface[0], 408);
  EXPECT_EQ(impact.Params->bySurface[1], 408);
  EXPECT_EQ(impact.Params->bySurface[2], 273);
  const enSimpleScriptInstruction& wave = entry(83, 3)->Instructions[0];
  ASSERT_EQ(wave.Type, 23);
  ASSERT_NE(wave.Params, nullptr);
  EXPECT_EQ(wave.Wait, 1);
  EXPECT_EQ(wave.Params->animation, 7);
  EXPECT_EQ(wave.Params->nextAnimation, 18);
  EXPECT_EQ(wave.Params->animationRepeat, 1u);
}

// The running block between the sets: each builder starts from zero and
// carries what earlier sets left in it.
TEST_F(BattleshipCamera, RunningBlockBetweenSets) {
  struct Case {
    const char* where;
    const enEffectParameters* actual;
    std::vector<BlockChange> holds;
  };
  const Case cases[] = {
      {"eighth builder at its start", recorder->blockAtStart("select 35"), {}},
      {"after set 35",
       recorder->blockAtStart("gun tower fire 36"),
       {{F::time, 1.0f},
        {F::colorGreen, 1.0f},
        {F::targetEffectType, 287},
        {F::speed, 2.5132742f},
        {F::divisor, 6},
        {F::radius, 235.0f},
        {F::interpolatorTime, 2.25f}}},
      {"after set 36",
       recorder->blockAtStart("select 74"),
       {{F::time, 0.4f},
        {F::colorGreen, 1.0f},
        {F::emitterEffectType, 256},
        {F::targetEffectType, 258},
        {F::speed, 0.31415927f},
        {F::step, 7.0f},
        {F::divisor, 6},
        {F::radius, 235.0f},
        {F::interpolatorTime, 2.25f}}},
      {"after set 74",
       recorder->blockAtStart("gun fire 90"),
       {{F::time, 0.6f},
        {F::colorRed, 1.0f},
        {F::emitterEffectType, 256},
        {F::targetEffectType, 287},
        {F::speed, 2.1991148f},
        {F::step, 7.0f},
        {F::divisor, 6},
        {F::radius, 235.0f},
        {F::interpolatorTime, 2.25f}}},
      {"eighth builder at its end",
       recorder->blockAtEnd(8),
       {{F::time, 0.2f},
        {F::colorRed, 1.0f},
        {F::index, 1},
        {F::emitterEffectType, 256},
        {F::targetEffectType, 563},
        {F::speed, 1.0471976f},
        {F::step, 8.0f},
        {F::divisor, 6},
        {F::radius, 235.0f},
        {F::interpolatorTime, 2.25f}}},
      {"last builder at its start", recorder->blockAtStart("camera fly to 25"), {}},
      {"after set 25",
       recorder->blockAtStart("flag set up 83"),
       {{F::time, 0.0001f}, {F::speed, 250.0f}}},
      {"after set 83",
       recorder->blockAtStart("set up 18"),
       {{F::time, 0.0001f},
        {F::animation, 7},
        {F::nextAnimation, 18},
        {F::animationRepeat, 1},
        {F::speed, 250.0f}}},
      {"after set 18",
       recorder->blockAtStart("stones set up 94"),
       {{F::time, 0.0001f},
        {F::colorGreen, 1.0f},
        {F::emitterEffectType, 400},
        {F::targetEffectType, 400},
        {F::animation, 7},
        {F::nextAnimation, 18},
        {F::animationRepeat, 1},
        {F::speed, 250.0f}}},
      {"last builder at its end",
       recorder->blockAtEnd(2),
       {{F::time, 0.0001f},
        {F::colorGreen, 1.0f},
        {F::emitterEffectType, 131},
        {F::targetEffectType, 400},
        {F::bySurface0, 408},
        {F::bySurface1, 408},
        {F::bySurface2, 273},
        {F::animation, 7},
        {F::nextAnimation, 18},
        {F::animationRepeat, 1},
        {F::speed, 500.0f},
        {F::step, 100.0f}}},
  };
  for (const Case& c : cases) expectHolds(c.where, c.actual, c.holds);
}

// The battleships' turn rates stand for float multiples of pi; stored within
// one unit in the last place of those.
TEST_F(BattleshipCamera, TurnRatesAreTheFloatMultiplesOfPi) {
  const double pi = std::numbers::pi;
  struct Case {
    const char* what;
    float stored;
    double multiple;
  };
  const Case cases[] = {
      {"battleship turn, 0.7 pi", entry(35, 1)->Instructions[1].Params->speed, 0.7},
      {"fire turn, 0.7 pi", entry(74, 2)->Instructions[1].Params->speed, 0.7},
      {"bones' turn, 0.8 pi", entry(35, 2)->Instructions[4].Params->speed, 0.8},
      {"gun tower aim, 0.1 pi", entry(36, 2)->Instructions[3].Params->speed, 0.1},
      {"gun tower, 2 pi", entry(36, 2)->Instructions[25].Params->speed, 2.0},
      {"alien gun aim, pi / 3", entry(90, 2)->Instructions[1].Params->speed, 1.0 / 3},
  };
  for (const Case& c : cases)
    EXPECT_LE(ulpDistance(c.stored, static_cast<float>(c.multiple * pi)), 1) << c.what;
}

}  // namespace
