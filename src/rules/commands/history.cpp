/*
 * Applies commands as they are added and keeps them in one list, with next marking where the
 * undone ones begin. Add hands the command its game, checks it, applies it, then appends it and
 * moves next to the end. The fire and bomb searches stop at next, so they ignore undone commands,
 * while the turn queries read the whole list.
 */
#include "rules/commands/history.h"

#include "platform/base/logging.h"
#include "rules/commands/command.h"

namespace Windows {

XHistory::~XHistory() {
  for (XBasicCmd* c : hlist) delete c;
}

void XHistory::Add(XBasicCmd* cmd, bool bDisplay, bool bClearUndone) {
  if (!cmd) {
    QN_assert_failed("cmd", __FILE__, __LINE__);
    return;
  }
  // Set before the check, so CanBeMade and ApplyCommand can use the game.
  cmd->game = game;
  if (!cmd->CanBeMade()) {
    result = 0;
    QN_assert_failed("nResult", __FILE__, __LINE__);
    XSmartLog::WriteError("Can't add a command No. %d. It cannot be made",
                          static_cast<int>(cmd->type));
  }
  cmd->ApplyCommand(bDisplay);
  // Must precede the append: clearing runs from next to the end and would delete the new command
  // too.
  if (bClearUndone) ClearTillTheEnd();
  hlist.push_back(cmd);
  next = hlist.end();
}

void XHistory::ClearTillTheEnd() {
  while (next != hlist.end()) {
    delete *next;
    next = hlist.erase(next);
  }
}

unsigned int XHistory::HasFired(unsigned int uid) const {
  for (auto it = hlist.begin(); it != next; ++it)
    if ((*it)->type == CMD_FIRE && (*it)->GetActiveUnit() == uid) return (*it)->GetPassiveUnit();
  return 0;
}

unsigned int XHistory::HasBombedThisPlane(unsigned int base, int nPlane) const {
  for (auto it = hlist.begin(); it != next; ++it)
    if ((*it)->type == CMD_BOMB && (*it)->GetActiveUnit() == base &&
        (*it)->GetPlaneNo() == nPlane)
      return (*it)->GetPassiveUnit();
  return 0;
}

int XHistory::GetTurnNumber(COLOR c) const {
  int n = 0;
  for (const XBasicCmd* cmd : hlist)
    if (cmd->type == CMD_END_TURN && cmd->GetColor() == c) ++n;
  return n;
}

// An empty list has no last command to read, so it answers false.
bool XHistory::isWaitingForTurn(COLOR c) const {
  if (hlist.empty()) return false;
  const XBasicCmd* last = hlist.back();
  return last->type == CMD_END_TURN && last->GetColor() == c;
}

}  // namespace Windows
