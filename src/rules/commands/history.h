// The ordered commands of a game with a current position: what lies before
// it has been applied, what lies from it on has been undone. Owns its
// commands.
#pragma once

#include <cstdint>
#include <list>

#include "rules/units/seams.h"

namespace Windows {

class XBasicCmd;
class XGameData;

class XHistory {
 public:
  using List = std::list<XBasicCmd*>;

  explicit XHistory(XGameData* g) : game(g) {}
  // Destroys every command.
  ~XHistory();
  XHistory(const XHistory&) = delete;
  XHistory& operator=(const XHistory&) = delete;

  // Takes the command, gives it the game, applies it (a command that cannot
  // be made is logged, applied and kept), drops the undone commands when
  // asked and appends the command as applied.
  void Add(XBasicCmd* cmd, bool bDisplay, bool bClearUndone);
  // Destroys the commands from the current position to the end.
  void ClearTillTheEnd();

  // Over the applied commands, oldest first: the victim of the first fire
  // command of `uid`, 0 if none.
  unsigned int HasFired(unsigned int uid) const;
  // The victim of the first bomb command of that base and plane, 0 if none.
  unsigned int HasBombedThisPlane(unsigned int base, int nPlane) const;
  // Over the whole list: the number of turn ends of colour c.
  int GetTurnNumber(COLOR c) const;
  // The last command of the list is a turn end of colour c.
  bool isWaitingForTurn(COLOR c) const;

  XGameData* game = nullptr;
  List hlist;
  List::iterator next = hlist.end();
  int result = 1;  // 0 after Add met a command that cannot be made
};

}  // namespace Windows
