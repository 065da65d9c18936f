// A canonical text dump of a game state: units by id, countries by id, and
// the game's bookkeeping, one line each. Two states that hold the same game
// give the same text.
#pragma once

#include <string>

#include "rules/game/gamedata.h"

namespace Tools {

// With `bookkeeping` false the phase line is left out (two sides' states of
// one game differ only there).
std::string DumpGame(const Windows::XGameData& game, bool bookkeeping = true);

}  // namespace Tools
