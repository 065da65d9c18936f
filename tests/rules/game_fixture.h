// Fixtures of the game-state tests: the Strait map, games built on it for
// either side, fake commands for the histories and recording fakes of the
// view and game-screen hooks.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "lib/gamebuilder.h"
#include "rules/board/country.h"
#include "rules/board/unit.h"
#include "rules/board/unitlist.h"
#include "rules/data/hooks.h"
#include "rules/game/command.h"
#include "rules/game/gamedata.h"
#include "rules/game/history.h"
#include "rules/game/scenario.h"
#include "rules_hooks.h"

namespace gametest {

using namespace Windows;

// Country ids of the Strait.
inline constexpr unsigned kArcadia = 1;
inline constexpr unsigned kBorduria = 2;
inline constexpr unsigned kCaledon = 3;

// The Strait, 16 x 12, plain land (terrain 2) and sea. Hexes neighbour at
// (x, y +- 2) and (x +- 1, y +- 1).
//   Arcadia (1): columns 0-5, capital (2, 2);
//   the strait: columns 6-9, sea, but for a spit of Borduria at (7, 3) and
//   (7, 5) and a land bridge (6, 10), (7, 11) of Arcadia and (8, 10),
//   (9, 11) of Caledon;
//   Borduria (2): columns 10-15, rows 0-5, capital (12, 2);
//   Caledon (3): columns 10-15, rows 6-11, capital (12, 8).
inline Tools::MapDesc StraitMap() {
  Tools::MapDesc d;
  d.width = 16;
  d.height = 12;
  d.terrain.assign(16 * 12, 1);
  d.country.assign(16 * 12, 0);
  const std::set<std::pair<int, int>> spit{{7, 3}, {7, 5}}, west{{6, 10}, {7, 11}},
      east{{8, 10}, {9, 11}};
  for (int y = 0; y < d.height; ++y) {
    for (int x = 0; x < d.width; ++x) {
      uint32_t owner = 0;
      if (x <= 5 || west.count({x, y}))
        owner = kArcadia;
      else if ((x >= 10 && y <= 5) || spit.count({x, y}))
        owner = kBorduria;
      else if (x >= 10 || east.count({x, y}))
        owner = kCaledon;
      d.Country(x, y) = owner;
      d.Terrain(x, y) = owner ? 2 : 1;
    }
  }
  d.countries = {
      {.id = kArcadia, .name = "Arcadia", .econ = 0, .capital = {2, 2}},
      {.id = kBorduria, .name = "Borduria", .econ = 1, .capital = {12, 2}},
      {.id = kCaledon, .name = "Caledon", .econ = 2, .capital = {12, 8}},
  };
  return d;
}

// A game on the Strait for the side of that race (ALIENS play RED).
inline std::unique_ptr<XGameData> Strait(RACE side = ALIENS, GAME_PHASE phase = GPH_COMBAT,
                                         bool god = false) {
  std::string error;
  auto game =
      Tools::GameBuilder().Map(StraitMap()).Side(side).Phase(phase).GodMode(god).Build(&error);
  EXPECT_TRUE(game) << error;
  return game;
}

// A plain command for the histories: a type, its units, plane and colour.
class FakeCmd : public XBasicCmd {
 public:
  FakeCmd(uint32_t type, unsigned active, unsigned passive, int plane = -1,
          COLOR color = COLOR_NONE)
      : XBasicCmd(type), mActive(active), mPassive(passive), mPlane(plane), mColor(color) {}
  int ApplyCommand(bool) override { return 1; }
  int CanBeMade() override { return 1; }
  unsigned GetActiveUnit() override { return mActive; }
  unsigned GetPassiveUnit() override { return mPassive; }
  int GetPlaneNo() const override { return mPlane; }
  COLOR GetColor() const override { return mColor; }

 private:
  unsigned mActive, mPassive;
  int mPlane;
  COLOR mColor;
};

// The country as a disclosed ally of c whose capital c holds: in c's total
// control while no enemy stands on it.
inline XCountry* HoldFor(XGameData& game, unsigned id, COLOR c) {
  XCountry* k = game.GetCountry(id);
  k->colSecretAlly = c;
  k->bDisclosed = 1;
  k->colCapitalColor = c;
  return k;
}

// A virgin secret ally of c.
inline XCountry* HiddenAllyOf(XGameData& game, unsigned id, COLOR c) {
  XCountry* k = game.GetCountry(id);
  k->colSecretAlly = c;
  k->bDisclosed = 0;
  k->colAttackedBy = COLOR_NONE;
  return k;
}

inline void EndTurn(XGameData& game, COLOR c) {
  game.history->Add(new FakeCmd(CMD_END_TURN, 0, 0, -1, c), false, false);
}
inline void Fire(XGameData& game, const XUnit* attacker, const XUnit* victim) {
  game.turn_history->Add(new FakeCmd(CMD_FIRE, attacker->id, victim->id), false, false);
}

// Records what the game state asked of the 3D view and the mini map.
class RecordingView : public XMapView {
 public:
  const char* GetLoadedMapName() override { return loaded.empty() ? nullptr : loaded.c_str(); }
  void Load(const char* name) override {
    calls.push_back(std::string("Load ") + name);
    loaded = name;
  }
  void Unload() override {
    calls.push_back("Unload");
    loaded.clear();
  }
  void ConnectToLogic(XLogicMap*, XCountryList*, bool justLoaded) override {
    calls.push_back(justLoaded ? "Connect loaded" : "Connect");
  }
  void GetMapSize(int& w, int& h, float& cw, float& cd) override {
    w = 16, h = 12, cw = 10.0f, cd = 20.0f;
  }
  void SetLandFollowingMode(int on) override {
    calls.push_back("LandFollowing " + std::to_string(on));
  }
  void SetCamera(float yaw, float pitch, float roll, float x, float y, float z) override {
    camera = {yaw, pitch, roll, x, y, z};
    calls.push_back("Camera");
  }
  void HighlightCountries(const myList<XCountry*>& list) override {
    calls.push_back("Highlight " + std::to_string(list.size()));
  }
  void InitSmallMap(const char* name) override { calls.push_back(std::string("SmallMap ") + name); }

  std::string loaded;
  std::vector<std::string> calls;
  std::vector<float> camera;

 private:
  ScopedRulesHooks mHooks{rulestest::joinRulesHooks(
      [this](RulesHooks& hooks) { hooks.mapView = Quarn::hookTo<XMapView>(this); })};
};

}  // namespace gametest
