// A game-state builder for tests and benchmarks: a generated or text map,
// the side the state plays (either race, a person or the computer), the kind
// of game, a phase and money; units and planes placed in code.
//
//   auto game = Tools::GameBuilder().TextMap(text).Side(Windows::ALIENS)
//                   .Phase(Windows::GPH_COMBAT).Build(&error);
//   XUnit* tank = Tools::PlaceUnit(*game, Windows::U_TANK_A, {4, 4});
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lib/mapgen.h"
#include "lib/mapwriter.h"
#include "rules/game/gamedata.h"

namespace Tools {

class GameBuilder {
 public:
  GameBuilder& GeneratedMap(const MapGenParams& params);
  // A map in the plain-text description of mapwriter.h.
  GameBuilder& TextMap(const std::string& text);
  GameBuilder& Map(const MapDesc& desc);
  // The side the game state plays; the opponent gets the other race. Race 1
  // (ALIENS) plays RED, race 0 (HUMANS) GREEN. Default: ALIENS, a person.
  GameBuilder& Side(Windows::RACE race, Windows::PLAYER_TYP type = Windows::PT_HUMAN);
  GameBuilder& Type(Windows::GAME_TYPE type);
  // Both game_phase and start_phase. Default: COMBAT.
  GameBuilder& Phase(Windows::GAME_PHASE phase);
  // The game state's copy of the god-mode flag.
  GameBuilder& GodMode(bool on);
  // A country's bank; guerrilla and disclosure money keep the map's values.
  GameBuilder& Bank(uint32_t country, int amount);

  // The game state, or null with the reason in `error`.
  std::unique_ptr<Windows::XGameData> Build(std::string* error) const;

 private:
  enum class Source { None, Generated, Text, Desc };
  Source mSource = Source::None;
  MapGenParams mParams;
  std::string mText;
  MapDesc mDesc;
  Windows::RACE mRace = Windows::ALIENS;
  Windows::PLAYER_TYP mType = Windows::PT_HUMAN;
  Windows::GAME_TYPE mGameType = Windows::GT_SCENARIO;
  Windows::GAME_PHASE mPhase = Windows::GPH_COMBAT;
  bool mGod = false;
  std::vector<std::pair<uint32_t, int>> mBanks;
};

// A unit of the type placed on the hex, in the colour its race plays
// (ALIENS RED, HUMANS GREEN) unless a colour is given; owned by the game's
// unit list, with the next free id of its colour and full movement. Null
// when the hex is invalid or taken, or the type is a plane (see PlacePlane).
Windows::XUnit* PlaceUnit(Windows::XGameData& game, Windows::UNIT_TYPE type, XPOS pos,
                          Windows::COLOR color = Windows::COLOR_NONE);
// Puts the passenger aboard the transport (a free slot, the transport's hex).
bool Board(Windows::XGameData& game, Windows::XUnit* transport, Windows::XUnit* passenger);
// A plane on a strip of a base, with the action state given. On a capital
// (its city id) only the strip is set and the result is null; on a carrier a
// plane unit of the carrier's race goes aboard and is returned.
Windows::XUnit* PlacePlane(Windows::XGameData& game, unsigned int base, int strip, int action = 0);

}  // namespace Tools
