// A snapshot of a game state's countries and units, and putting them back:
// the board as it stood, for replaying commands onto it again.
#pragma once

namespace Windows {

class XGameData;
class XMemoryStream;

// Stores the country list, then the unit list, into the emptied stream.
bool StoreBoardSnapshot(const XGameData& game, XMemoryStream* snapshot);
// Puts the snapshot's countries and units back: each country's record into
// its object (the hex lists kept), every unit deleted and every hex cleared
// first (new unit objects with the stored ids). False (logged) when the
// snapshot's countries are not the game's, or its units are refused.
bool RestoreBoardSnapshot(XGameData& game, XMemoryStream* snapshot);

// A deathmatch's blind first round, put in one order: the board goes back to
// `boardBefore` (the countries and units before this side's turn), the
// opponent's turn (the game history from `heldBackFrom` on, unapplied so
// far) is applied, then this side's turn (turn_history) again, dropping each
// command the opponent's turn made impossible and every later command of its
// unit. Returns the number dropped; -1 (logged) when the board could not be
// put back, the opponent's turn then applied after this side's.
int ApplyOpponentsTurnFirst(XGameData& game, XMemoryStream* boardBefore, int heldBackFrom);

}  // namespace Windows
