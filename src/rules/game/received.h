// Commands from the other player are outside data: before one is applied it
// must be of a type a player can make, act for the sender's own colour and
// units, and be allowed by the rules now. Scripts and our own history are
// not checked here.
#pragma once

#include <cstdint>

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

}  // namespace Windows
