// Times in the server's clock for the lobby: time since an event, time left
// until a turn's deadline, their texts, and a player's name with the rank.
// The server's present time is the local clock minus the stored offset
// (XClientStorage::GetServerTime).
#pragma once

#include <cstdint>

#include "online/records/records.h"

namespace Windows {

// Seconds since t in server time.
int64_t TimeAgo(const XTIME& t);
// Seconds left of a turn that began at t; negative once the deadline passed.
int64_t RestToDeadline(const XTIME& t, const XTIME& turnLimit);
// Seconds left for the current player of the game: from the opponent's
// latest turn (last_turn2 when the current player holds the first seat).
int64_t RestToDeadline(const GAME_RECORD& record);
// True when the opponent's deadline, which runs from the current player's
// own latest turn, has passed.
bool isOpponentTurnTimeUp(const GAME_RECORD& record);
// The text of "ni_001a" with the limit's days into buffer (`size` bytes),
// and "ni_056" appended when the deadline has passed and `flag` is set.
// Returns the seconds left.
int64_t RestToDeadline(const XTIME& t, const XTIME& turnLimit, char* buffer, int size, bool flag);
// "ni_001" with days, hours and minutes since t, or "" for a time not in the
// past. The buffer is overwritten by the next call.
const char* GetIssueDate(const XTIME& t);

// True when name is the current player's alias.
bool IsPlayer(const char* name);
// "<rank name> <alias>" when the stored player list knows the alias, else
// the alias. The buffer is overwritten by the next call.
const char* FullName(const char* alias);
// The rank's text, or its key when the text tables have none.
const char* RankText(int32_t rank);

}  // namespace Windows
