// A demo scenario played headless: the training map "First Steps" as the
// build wrote it, the person's side against a scripted computer side, turn
// by turn through the shared turn buffer until the person's side wins.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/settings/profile.h"
#include "turn_fixture.h"

using namespace turntest;
namespace fs = std::filesystem;

namespace {

// The built resources folder as the working directory, as the game has it.
class InResources {
 public:
  InResources() : mOld(fs::current_path()) { fs::current_path(TESSARCH_RESOURCES_DIR); }
  ~InResources() { fs::current_path(mOld); }

 private:
  fs::path mOld;
};

TEST(DemoGame, FirstStepsIsWonByThePerson) {
  InResources cwd;
  ASSERT_TRUE(enVelkorProfile::WriteInt("misc", "AILevel", 1));
  const char* script = "scenarios/train/firststeps.scn";
  ScenarioCountries countries(script, "twinisles.map");
  auto person = FromScript(script, 0, GT_TRAINING, PT_HUMAN, countries.get());
  auto computer = FromScript(script, 1, GT_TRAINING, PT_AI, countries.get());
  ASSERT_EQ(person->initialized, 1);
  ASSERT_EQ(computer->initialized, 1);
  EXPECT_EQ(person->player->color, GREEN);
  EXPECT_EQ(computer->player->color, RED);
  EXPECT_STREQ(person->scenario_title, "First Steps");
  ASSERT_NE(person->GetUnit(1u), nullptr);

  int turns = 0;
  ASSERT_EQ(PlayAgainstComputer(*person, *computer, 30, &turns), CHV_VICTORY)
      << "after " << turns << " turns";
  EXPECT_EQ(computer->scenario->CheckForVictory(false), CHV_LOOSE);
  for (unsigned id : {1u, 2u, 3u}) EXPECT_EQ(person->GetUnit(id), nullptr) << id;
  // The score counts the three aliens lost (the mortar at the easy level).
  UNIT_TABLE lost{};
  person->GetCasualtyUnitStats(&lost);
  EXPECT_EQ(lost[U_LBOT_A], 2);
  EXPECT_EQ(lost[U_MORTAR_A], 1);
  int mine = 0;
  for (int t = 0; t < LOADABLE_TYPES; ++t)
    if (_units_data[t].race == HUMANS) mine += lost[static_cast<size_t>(t)] * _units_data[t].price;
  const int enemy = 2 * _units_data[U_LBOT_A].price + _units_data[U_MORTAR_A].price;
  EXPECT_FLOAT_EQ(person->GetLostRatio(), static_cast<float>(enemy + 1) / (mine + 1));
}

}  // namespace
