// Creation of the two game states of a new game, and the unattended series
// of games between two computer players that runs in their place while the
// simulation flag is set.
#pragma once

#include <cstdint>
#include <string>

#include "rules/board/player.h"

namespace Windows {

class XCountryList;
class XGameData;
class XHistory;

// What a game of a series ended with, for whoever watches the series.
struct AIGameResult {
  int game = 0;                 // its number
  COLOR winner = COLOR_NONE;    // RED: the first state's side won, GREEN: the other; none: draw
  int turns = 0;                // turns played
  XHistory* history = nullptr;  // the history its replay holds
};

class XGameMaker {
 public:
  // Outside simulation: the human side's and the computer side's states of
  // the script's game, the computer's of type PT_AI. The script's player
  // info decides which player index the human gets (its second player a
  // computer: 0), else the race (1: 0), else 1. Without `list` the
  // countries come from the script's map. A script that cannot be opened
  // is reported and leaves the out pointers as they were.
  // In simulation: plays the series ("AiSimulationTotalGames" new games,
  // skipping game numbers whose replay exists; ended by the first game that
  // cannot be set up) and sets both out pointers to null.
  static void CreateGame(XGameData*& first, XGameData*& second, GAME_TYPE type, const char* script,
                         RACE race, bool replay, XCountryList* list);
  // One game of a series: two computer players (by "UseNewAi" and
  // "UseNewAi2") up to "AIvsAI_MaxTurns" turns each, a saved game before
  // every move ("savegame/AIvsAI_<n>/<t>g.svg" and "<t>r.svg"), the replay
  // `replayName` (".rep" added when missing) and a line in "aires.txt". The
  // out pointers are null afterwards. False, with nothing played or written,
  // when the script cannot be opened or either side cannot be set up from it.
  static bool PlayAIGame(XGameData*& first, XGameData*& second, GAME_TYPE type, const char* script,
                         RACE race, bool replay, XCountryList* list, const char* replayName,
                         int game);

  // "replays//ai" + the number, at least 5 digits, + ".rep".
  static std::string ReplayName(int game);
  // The result line's text for aires.txt (no line end after a draw).
  static std::string ResultLine(const char* replayName, const char* title, COLOR winner, int turns);

  // The seed of the series; game n seeds the opponent's random source with
  // seed + n. Every game that ends is told to AiHooks::gameEnded.
  static inline uint64_t seed = 0;
};

}  // namespace Windows
