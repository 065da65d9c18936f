// The two sides of a game: opponents' colours, race, name and their reset.
#include "rules/board/player.h"

#include <cstring>

#include "platform/base/logging.h"

namespace Windows {

// Holds the phase names and the small rules of a side, where colour follows race.
const char _Phases[8][PHASE_NAME_SIZE] = {
    "GUERILLA",   "COMBAT",   "CONTRIBUTION",  "DISCLOSE",
    "DEPLOYMENT", "END TURN", "SHOW MOVEMENT", "SHOW REPLAY",
};

COLOR GetOpponentColor(COLOR c) {
  if (c == RED) return GREEN;
  if (c == GREEN) return RED;
  return c;
}

COLOR ColorOfRace(RACE race) {
  return race == ALIENS ? RED : GREEN;
}

// The race is stored before it is checked, so an unknown one stays set beside the old colour.
void XPlayer::SetRace(RACE r) {
  race = r;
  if (r == HUMANS || r == ALIENS)
    color = ColorOfRace(r);
  else
    QN_assert_failed("0", __FILE__, __LINE__);
}

void XPlayer::SetName(const char* name) {
  std::memset(player_name, 0, sizeof(player_name));
  // The copy stops at 31 characters; the zeroed last byte ends the string.
  if (name) std::strncpy(player_name, name, sizeof(player_name) - 1);
}

void XPlayer::Reset() {
  player_type = PT_HUMAN;
  nVictoryType = 0;
  percentage = 100;
  std::memset(player_name, 0, sizeof(player_name));
  first_check_turn = 0;
  victory_list.clear();
  next_unit_id = 0;
}

}  // namespace Windows
