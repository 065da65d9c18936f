// Fixtures of the first-generation opponent's tests: a game on a small map
// with the settings store in a temporary folder, and the opponent's static
// tables set up for it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ai/core/aiunit.h"
#include "ai/forces/aienforces.h"
#include "ai/forces/aimyforces.h"
#include "ai/plans/aiplan.h"
#include "ai2/ai2_fixture.h"
#include "platform/settings_env.h"

namespace aitest {

using namespace Windows;
using ai2test::BuildGame;
using ai2test::StripesMap;

// width x height of plain land, the west half country 1 (capital (0, 0)),
// the east half country 2 (capital at (width / 2, 0) or the next hex).
inline Tools::MapDesc Field(int width, int height) {
  Tools::MapDesc d;
  d.width = width;
  d.height = height;
  d.terrain.assign(static_cast<size_t>(width) * height, 2);
  d.country.assign(static_cast<size_t>(width) * height, 0);
  for (int x = 0; x < width; ++x)
    for (int y = 0; y < height; ++y) d.Country(x, y) = x < width / 2 ? 1 : 2;
  const int east = (width / 2) % 2 == 0 ? width / 2 : width / 2 + 1;
  d.countries.push_back({.id = 1, .name = "West", .econ = 1, .capital = {0, 0}});
  d.countries.push_back({.id = 2, .name = "East", .econ = 1, .capital = {east, 0}});
  return d;
}

class AiGame : public testenv::SettingsTest {
 protected:
  void SetUp() override {
    testenv::SettingsTest::SetUp();
    game = BuildGame(StripesMap(3));
    ASSERT_TRUE(game);
    aiTyper::Init();
    aiUnit::Init();
    aiMyUnit::Init();
    aiUnit::pData = game.get();
  }
  void TearDown() override {
    aiUnit::pData = nullptr;
    game.reset();
    testenv::SettingsTest::TearDown();
  }

  XUnit* Place(UNIT_TYPE t, XPOS p) {
    XUnit* u = Tools::PlaceUnit(*game, t, p);
    EXPECT_TRUE(u) << t;
    return u;
  }
  static int Price(UNIT_TYPE t) { return XUnit::Get(t)->price; }
  // Log lines since the last call that report a failed assertion.
  static int Assertions(const char* text) {
    int n = 0;
    for (const std::string& l : testenv::takeLines())
      if (l.find(text) != std::string::npos) ++n;
    return n;
  }

  std::unique_ptr<XGameData> game;
};

// The same game with the groups', forces' and plans' game state set.
class AiForcesGame : public AiGame {
 protected:
  void SetUp() override {
    AiGame::SetUp();
    aiMyGroup::pData = aiMyForces::pData = aiPlan::pData = game.get();
    aiEnGroup::pData = aiEnForces::pData = game.get();
  }
  void TearDown() override {
    aiMyGroup::pData = aiMyForces::pData = aiPlan::pData = nullptr;
    aiEnGroup::pData = aiEnForces::pData = nullptr;
    AiGame::TearDown();
  }
  XCountry* C(unsigned id) const { return game->GetCountry(id); }
};

}  // namespace aitest
