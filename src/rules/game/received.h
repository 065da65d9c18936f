// Commands from the other player are outside data: before one is applied it
// must be of a type a player can make, act for the sender's own colour and
// units, and be allowed by the rules now. Scripts and our own history are
// not checked here.
#pragma once

#include <cstdint>
#include <list>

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

// As CheckReceivedCommand, and also what a player's click could not do at
// this point of the sender's turn, read from the commands of `turn` before
// `next`: a command outside its phase (moves, fire, loading and bombs
// in combat; guerrillas in the guerrilla phase; purchases in a phase with
// money, paid with that phase's money; disclosures in the disclose phase),
// a second fire of one unit, an end of phase or turn out of order, and any
// command after the sender's end of turn (a received turn is one turn).
bool CheckReceivedInTurn(XGameData* game, const TurnCommands& turn,
                         TurnCommands::const_iterator next, XBasicCmd* cmd, COLOR sender);

}  // namespace Windows
