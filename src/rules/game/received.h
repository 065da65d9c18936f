// Commands from the other player are outside data: before one is applied it
// must be of a type a player can make, act for the sender's own colour and
// units, and be allowed by the rules now. Scripts and our own history are
// not checked here.
#pragma once

#include <cstdint>
#include <list>
#include <set>

#include "rules/board/player.h"
#include "rules/data/basetypes.h"

namespace Windows {

class XBasicCmd;
class XGameData;

// The types a player can make: 1, 2, 3, 14, 15, 16, 17, 21, 32, 33, 34, 64,
// 162 (and records of 161, read as 162).
bool IsPlayerCommandType(uint32_t type);

// Whether the command, made by the side `sender`, may be applied to the game
// now. A refusal is logged with its reason.
bool CheckReceivedCommand(XGameData* game, XBasicCmd* cmd, COLOR sender);

// The commands of a turn as a history holds them.
using TurnCommands = std::list<XBasicCmd*>;

// The checks of a received turn, command after command. Besides
// CheckReceivedCommand, a command is refused for what a player's click could
// not do at its point of the sender's turn, read from the commands of the
// turn before it: a command outside its phase (moves, fire, loading and
// bombs in combat; guerrillas in the guerrilla phase; purchases in a phase
// with money, paid with that phase's money; disclosures in the disclose
// phase), a second fire of one unit, an end of phase or turn out of order,
// and any command after the sender's end of turn (a received turn is one
// turn). What was read of the turn is kept from one check to the next, so
// checking a whole turn reads each command once.
class ReceivedTurnWalk {
 public:
  // Checks the command at `next` (not the end) as made by `sender`. When
  // `next` follows the command checked last, or is where the last check
  // was, the turn is read on from there; otherwise from its beginning.
  bool Check(XGameData* game, const TurnCommands& turn, TurnCommands::const_iterator next,
             COLOR sender);
  // Forgets what was read. The owner of the turn calls it whenever commands
  // leave the turn: a new command may later take a freed one's address.
  void Reset();

 private:
  // Adds one command of the turn to what was read.
  void Read(const XBasicCmd* cmd);

  int mPhase = GPH_GUERILLA;
  bool mEnded = false;
  std::set<uint32_t> mFired;  // units that fired in this turn
  // The last command read (null: none), and the command checked last: what
  // was read ends right before it.
  const XBasicCmd* mLastRead = nullptr;
  const XBasicCmd* mChecked = nullptr;
};

}  // namespace Windows
