// Fixtures of the command tests: a recording game screen that keeps display
// orders, country events and the toolkit calls in one sequence, a small
// two-country game, and a canonical dump of a game state.
#pragma once

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "lib/gamebuilder.h"
#include "lib/gamedump.h"
#include "rules/board/country.h"
#include "rules/board/unit.h"
#include "rules/board/unitlist.h"
#include "rules/data/hooks.h"
#include "rules/data/stream.h"
#include "rules/game/cmdscreen.h"
#include "rules/game/gamedata.h"
#include "rules/game/history.h"
#include "rules_hooks.h"

namespace cmdtest {

using namespace Windows;

// Records everything the commands tell the game screen. The trace is one
// token per call: "o<code>" a display order, "e<event>" a country event,
// "setup" a unit model placed, "sound<n>", "wait", "focus", "button".
class RecordingScreen : public XCommandScreen {
 public:
  RecordingScreen() { Current() = this; }
  ~RecordingScreen() override { Current() = nullptr; }

  void UpdateCountry(const UPDATE_COUNTRY_REC& rec) override {
    events.push_back(rec);
    Note(std::string("e").append(std::to_string(rec.event)));
  }
  void SetupUnit(XUnit* unit, bool) override {
    setup_units.push_back(unit->id);
    Note("setup");
  }
  void MakeSound(int effect) override { Note("sound" + std::to_string(effect)); }
  void WaitForAnimations() override { Note("wait"); }
  void FocusGameScreen() override { Note("focus"); }
  void DisableEndPhaseButton() override { Note("button"); }

  // The tokens, space-separated.
  std::string Trace() const {
    std::string out;
    for (const std::string& t : tokens) out += (out.empty() ? "" : " ") + t;
    return out;
  }
  void Clear() {
    tokens.clear();
    orders.clear();
    events.clear();
    setup_units.clear();
  }

  std::vector<std::string> tokens;
  std::vector<COMMAND_DATA> orders;
  std::vector<UPDATE_COUNTRY_REC> events;
  std::vector<uint32_t> setup_units;

 private:
  static RecordingScreen*& Current() {
    static RecordingScreen* screen = nullptr;
    return screen;
  }
  static void Execute(COMMAND_DATA* order) {
    Current()->orders.push_back(*order);
    Current()->Note(std::string("o").append(std::to_string(order->code)));
  }
  void Note(const std::string& token) { tokens.push_back(token); }

  ScopedRulesHooks mHooks{rulestest::joinRulesHooks([this](RulesHooks& hooks) {
    hooks.executeCommand = &Execute;
    hooks.commandScreen = Quarn::hookTo<XCommandScreen>(this);
  })};
};

// A 16 x 10 map of plain land (terrain 3, closed to ships) with a sea strip
// on the right: country 1 ("Aland") on the left with its capital at (2, 2),
// country 2 ("Bland") in the middle with its capital at (8, 2); the hexes
// x >= 14 are sea without a country.
inline const char* kTwoCountries =
    "size 16 10\n"
    "terrain\n"
    "3333333~\n3333333~\n3333333~\n3333333~\n3333333~\n"
    "3333333~\n3333333~\n3333333~\n3333333~\n3333333~\n"
    "owners\n"
    "AAAABBB.\nAAAABBB.\nAAAABBB.\nAAAABBB.\nAAAABBB.\n"
    "AAAABBB.\nAAAABBB.\nAAAABBB.\nAAAABBB.\nAAAABBB.\n"
    "country A 1 \"Aland\" econ 1 capital 2 2\n"
    "country B 2 \"Bland\" econ 1 capital 8 2\n";

// A game state of one side on a map from a text description (by default
// the two-country map, in the combat phase).
class Game {
 public:
  explicit Game(RACE race = ALIENS, const char* map_text = kTwoCountries) {
    std::string error;
    game = Tools::GameBuilder().TextMap(map_text).Side(race).Phase(GPH_COMBAT).Build(&error);
    if (!game) std::fprintf(stderr, "test game: %s\n", error.c_str());
  }

  XGameData* operator->() { return game.get(); }
  XGameData* get() { return game.get(); }
  XCountry* Country(unsigned int id) { return game->country_list->Get(id); }

  // A unit of the colour on (x, y), with the next free id of its colour.
  XUnit* Place(UNIT_TYPE t, int x, int y, COLOR c) {
    return Tools::PlaceUnit(*game, t, XPOS(x, y), c);
  }

  std::unique_ptr<XGameData> game;
};

// The country is a disclosed ally of c holding its capital; the last shown
// border is the current one.
inline void Own(Game& g, unsigned int id, COLOR c) {
  XCountry* country = g.Country(id);
  country->colSecretAlly = c;
  country->bDisclosed = 1;
  country->colCapitalColor = c;
  country->colLastBorder = country->GetBorderColor(g->logic_map);
}

// The country was attacked by c (its capital then counts for the other
// side); the last shown border is the current one.
inline void Attacked(Game& g, unsigned int id, COLOR c) {
  XCountry* country = g.Country(id);
  country->colAttackedBy = c;
  country->colCapitalColor = GetOpponentColor(c);
  country->colLastBorder = country->GetBorderColor(g->logic_map);
}

// Units by id, countries by id, and the game's bookkeeping, one line each.
inline std::string Dump(XGameData* g) {
  return Tools::DumpGame(*g);
}

}  // namespace cmdtest
