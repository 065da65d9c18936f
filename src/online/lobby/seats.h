// The player's seat in an online game or challenge: the player is the open
// profile's alias, compared exactly (IsPlayer); the first seat moves first.
#pragma once

#include <cstdint>

#include "online/records/records.h"

namespace Windows {

// The player is the game's first player (player1 is the alias); the second
// (player2 is). Where a call below says "first player", any other record
// counts as the second player's.
bool IsFirstPlayer(const GAME_RECORD& r);
bool IsSecondPlayer(const GAME_RECORD& r);
// The other player's alias: player2, or player1 when the player is the
// second player.
const char* OpponentAlias(const GAME_RECORD& r);
// The player's own turn counter (turns1 for the first player).
int32_t OwnTurns(const GAME_RECORD& r);
// The player's own result and the opponent's (result1 for the first player).
int32_t OwnResult(const GAME_RECORD& r);
int32_t OpponentResult(const GAME_RECORD& r);
// Where the player's own deadline runs from (last_turn2 for the first
// player) and the opponent's (the other one).
const XTIME& OwnDeadlineStart(const GAME_RECORD& r);
const XTIME& OpponentDeadlineStart(const GAME_RECORD& r);

// The player holds the challenge's first seat (player1 is the alias), the
// second (player2 is).
bool IsFirstSeat(const CHALLENGE3_RECORD& r);
bool IsSecondSeat(const CHALLENGE3_RECORD& r);
// The seat the player holds has agreed (bit 2 of flags for the first, 4 for
// the second); the opponent's seat has agreed.
bool PlayerSeatAgreed(const CHALLENGE3_RECORD& r);
bool OpponentSeatAgreed(const CHALLENGE3_RECORD& r);
// Accepted by the player and not yet by both: flags not exactly 6 and the
// player's seat agreed.
bool AcceptedByPlayer(const CHALLENGE3_RECORD& r);
// The name shown for a challenge: player2, or player1 when the player holds
// the second seat.
const char* ChallengeShownName(const CHALLENGE3_RECORD& r);

}  // namespace Windows
