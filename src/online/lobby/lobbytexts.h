// The texts of the lobby list's items and of the information panel, from the
// text tables and the records. A table's text is a format only when its
// conversions match the arguments; texts from the server are never formats.
#pragma once

#include <string>

#include "online/lobby/lobbylists.h"

namespace Windows {

// "MESSAGE from %s" with the full name of the peer.
std::string MessageItemLabel(const MESSAGE2_RECORD& r);
// "ni_020" (the opponent's seat agreed) or "ni_021" with the full name of
// the shown name.
std::string ChallengeItemLabel(const CHALLENGE3_RECORD& r);
// A change of the challenge waits for the next refresh (pending 1 or 2).
bool ChallengeMarkedForSending(const CHALLENGE3_RECORD& r);
// "ni_024": with 2 '%' signs the number and the opponent's name; with 4 the
// number, the opponent's rank text, name and the player's own turn counter.
// Any other count (or conversions of other kinds) is reported and gives
// "<number> <opponent>".
std::string GameItemLabel(const GAME_RECORD& r);

// The number of '%' signs of a text.
int CountPercent(const char* text);

// The player's result as a text: "ni_009" won, "ni_010" lost, "ni_011"
// surrendered, "ni_012" whenever the opponent surrendered, else "DRAW".
std::string ResultText(const GAME_RECORD& r);
// The deadline line: "ni_001a" with the limit's days, and "ni_056" appended
// when `late` allows and the deadline from `start` has passed.
std::string DeadlineLine(const XTIME& start, const XTIME& turnLimit, bool late);

// The panel's text (before the chapter markup) for a message, a challenge
// and a game in a state.
std::string MessageInfoText(const MESSAGE2_RECORD& r);
std::string ChallengeInfoText(const CHALLENGE3_RECORD& r, BATTLENET_MENU_STATE state);
std::string GameInfoText(const GAME_RECORD& r, BATTLENET_MENU_STATE state,
                         const LOBBY_GAME_FACTS& facts);

// The race value of the panel (0, 1, or 2 for random) for an entry.
int ChallengeInfoRace(const CHALLENGE3_RECORD& r);
int GameInfoRace(const GAME_RECORD& r);

}  // namespace Windows
