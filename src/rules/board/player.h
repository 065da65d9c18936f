// The two sides of a game: race, colour, kind of player, name and victory
// terms; and the game-wide enumerations of the kind of game and the phases.
#pragma once

#include <cstdint>

#include "rules/board/unittype.h"
#include "rules/data/basetypes.h"
#include "rules/data/helpers.h"

namespace Windows {

// Who plays a side.
enum PLAYER_TYP : int32_t { PT_HUMAN = 0, PT_AI = 1 };

// The kind of game: exactly one bit is set by the code that starts a game.
enum GAME_TYPE : int32_t {
  GT_NONE = 0,
  GT_TRAINING = 1,    // training scenario against the computer
  GT_SCENARIO = 2,    // single scenario against the computer
  GT_DEATHMATCH = 4,  // deathmatch map against the computer
  GT_CAMPAIGN = 8,    // campaign mission against the computer
  GT_REPLAY = 16,
  GT_HOTSEAT = 32,  // two people at one machine
  GT_ONLINE = 64,
};

// Online: none of the bits 1 to 32 is set.
inline bool IsOnlineGame(GAME_TYPE t) {
  return (t & 63) == 0;
}
// Against the computer: none of replay, hot seat and online.
inline bool IsGameAgainstComputer(GAME_TYPE t) {
  return (t & (GT_REPLAY | GT_HOTSEAT | GT_ONLINE)) == 0;
}

// Phases of a turn. A turn runs 1, 2, 5, 4, 6; 3 only names money and is
// never entered.
enum GAME_PHASE : int32_t {
  GPH_NONE = 0,
  GPH_GUERILLA = 1,
  GPH_COMBAT = 2,
  GPH_CONTRIBUTION = 3,
  GPH_DISCLOSE = 4,
  GPH_DEPLOYMENT = 5,
  GPH_END_TURN = 6,
  GPH_SHOW_MOVEMENT = 7,
  GPH_SHOW_REPLAY = 8,
};

// Names of the phases 1 to 8, entry p - 1 for phase p.
inline constexpr int PHASE_NAME_SIZE = 20;
extern const char _Phases[8][PHASE_NAME_SIZE];

// 2 for 1, 1 for 2, any other colour itself.
COLOR GetOpponentColor(COLOR c);
// The colour a race plays: race 1 RED, race 0 GREEN.
COLOR ColorOfRace(RACE race);

class XPlayer {
 public:
  static constexpr int NAME_SIZE = 32;

  // Sets the race and the colour that plays it. Any race but 0 and 1 is an
  // assertion; the colour then keeps its value.
  void SetRace(RACE r);
  PLAYER_TYP GetType() const { return player_type; }
  int GetPercentage() const { return percentage; }
  // Copies the name, cut to 31 characters.
  void SetName(const char* name);
  // Back to a new side's values (race and colour stay).
  void Reset();

  RACE race = HUMANS;
  PLAYER_TYP player_type = PT_HUMAN;
  int nVictoryType = 0;  // 0 win by countries, else by destroying units
  int percentage = 100;  // share of all countries to hold, in percent
  char player_name[NAME_SIZE] = {};
  int first_check_turn = 0;  // victory tested once RED has ended this many turns
  myList<unsigned int> victory_list;
  COLOR color = COLOR_NONE;
  int next_unit_id = 0;  // new unit ids of the side are drawn from here
};

}  // namespace Windows
