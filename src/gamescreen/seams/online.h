// What the game screen and the main menu ask of online play: the lobby screen
// and the challenge dialog. The base versions are inert: they log the call
// and open nothing.
#pragma once

#include "rules/board/player.h"

namespace Windows {

class XOnlineSeam {
 public:
  virtual ~XOnlineSeam() = default;
  // The lobby screen in state 0, 2 or 3 (after a game, after leaving one,
  // from the main menu).
  virtual void OpenLobby(int state);
  // The challenge dialog offering a return game.
  virtual int RunChallenge(const char* opponent, RACE race, const char* scriptName);
  // The main menu's way into online play: the player selection, added to
  // the front-end window. 1 when it opened (the main menu then goes).
  virtual int EnterFromMainMenu();
};

}  // namespace Windows
