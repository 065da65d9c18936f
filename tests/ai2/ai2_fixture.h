// Fixtures of the second-generation opponent's tests: small maps, games
// built on them, and a recording progress bar.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ai2/core/hooks.h"
#include "lib/gamebuilder.h"
#include "rules/board/country.h"
#include "rules/board/unit.h"
#include "rules/board/unitlist.h"
#include "rules/game/gamedata.h"
#include "rules/game_fixture.h"

namespace ai2test {

using namespace Windows;
using gametest::HoldFor;

// 8 x 8, hexes only in each row (x = 0, 2, 4, 6 in even rows, 1, 3, 5, 7 in
// odd ones):
//   Ashore (1): x 0-2, rows 0-3, capital (0, 0), on the west edge;
//   Coastia (3): x 0-2, rows 4-7, capital (0, 6), on the west edge;
//   a wall of terrain 5 at x = 3;
//   Beyond (2): x 4-5, capital (4, 0);
//   open sea of no country at x 6-7.
inline const char* kWalledMap =
    "size 8 8\n"
    "terrain\n"
    "222~\n252~\n222~\n252~\n222~\n252~\n222~\n252~\n"
    "owners\n"
    "AAB.\nA.B.\nAAB.\nA.B.\nCCB.\nC.B.\nCCB.\nC.B.\n"
    "country A 1 \"Ashore\" econ 1 capital 0 0\n"
    "country B 2 \"Beyond\" econ 1 capital 4 0\n"
    "country C 3 \"Coastia\" econ 1 capital 0 6\n";

// `count` countries (ids 1 up) of economy class 1 in stripes of two columns
// of plain land, 2 * count x 6, with a column of sea (no country) at the
// east edge; capitals in row 0.
inline Tools::MapDesc StripesMap(int count) {
  Tools::MapDesc d;
  d.width = 2 * count + 2;
  d.height = 6;
  d.terrain.assign(static_cast<size_t>(d.width) * d.height, 1);
  d.country.assign(static_cast<size_t>(d.width) * d.height, 0);
  for (int x = 0; x < 2 * count; ++x) {
    for (int y = 0; y < d.height; ++y) {
      d.Terrain(x, y) = 2;
      d.Country(x, y) = static_cast<uint32_t>(x / 2 + 1);
    }
  }
  for (int i = 0; i < count; ++i)
    d.countries.push_back({.id = static_cast<uint32_t>(i + 1),
                           .name = "Land" + std::to_string(i + 1),
                           .econ = 1,
                           .capital = {2 * i, 0}});
  return d;
}

// A game of the computer's side on the map: ALIENS (RED) unless told.
inline std::unique_ptr<XGameData> BuildGame(const Tools::MapDesc& map, RACE side = ALIENS,
                                            GAME_TYPE type = GT_SCENARIO) {
  std::string error;
  auto game = Tools::GameBuilder()
                  .Map(map)
                  .Side(side, PT_AI)
                  .Type(type)
                  .Phase(GPH_SHOW_MOVEMENT)
                  .Build(&error);
  EXPECT_TRUE(game) << error;
  return game;
}
inline std::unique_ptr<XGameData> BuildGame(const char* text, RACE side = ALIENS,
                                            GAME_TYPE type = GT_SCENARIO) {
  Tools::MapDesc desc;
  std::string error;
  EXPECT_TRUE(Tools::ParseMapText(text, &desc, &error)) << error;
  return BuildGame(desc, side, type);
}

// A capital's city unit of the colour (cities stand in the unit list).
inline XUnit* AddCity(XGameData& game, unsigned countryId, COLOR color) {
  auto* city = new XUnit(XUnit::Get(U_CITY), XCountryList::GetCityID(countryId), &game, false);
  city->color = color;
  city->pos = game.GetCountry(countryId)->capital.capital_position[0];
  game.all_units->Add(city);
  return city;
}

// Records the progress bar's calls, and optionally runs a probe at each.
class RecordingBar : public XAI2ProgressBar {
 public:
  void Show(int type, const char* text) override {
    calls.push_back("show " + std::to_string(type) + (text ? " text" : ""));
  }
  void Update(int percent) override {
    calls.push_back("update " + std::to_string(percent));
    if (onUpdate) onUpdate(percent);
  }
  void Hide() override { calls.push_back("hide"); }

  std::vector<std::string> calls;
  std::function<void(int)> onUpdate;

 private:
  ScopedAi2Hooks mHooks{{.progressBar = Quarn::hookTo<XAI2ProgressBar>(this)}};
};

}  // namespace ai2test
