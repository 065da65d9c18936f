// A game for two computer players, built from the map generator's
// parameters and a seed: a home country per side (the two largest), the other countries dealt
// per economy class to the two sides as secret allies or left neutral, money
// at home, units of mixed types for each side, and the disclosure limits.
// Both sides' game states hold the same game; the turn stream joins them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "lib/mapgen.h"
#include "rules/game/gamedata.h"

namespace Tools {

struct SelfPlayParams {
  MapGenParams map;         // size, countries and the seed of everything
  int units = 30;           // units a side, 0 to 500
  bool transports = false;  // land and naval transports among the units
  bool deathmatch = false;  // a deathmatch game instead of a scenario
  int homeBank = 20;        // money in each home country's bank
  int discloseFirst = 2;    // allies a side may disclose in its first turn
  int discloseFurther = 1;  // ... and in each later turn
};

struct SelfPlayGame {
  std::unique_ptr<Windows::XGameData> red;    // RED's state: ALIENS, the computer
  std::unique_ptr<Windows::XGameData> green;  // GREEN's state: HUMANS, the computer
  uint32_t redHome = 0;                       // home country ids
  uint32_t greenHome = 0;
};

// The two states; false with the reason (a map that cannot be made, a home
// country too small for the units).
bool BuildSelfPlayGame(const SelfPlayParams& params, SelfPlayGame* out, std::string* error);

}  // namespace Tools
