// The player's seat in an online game or challenge.
#include "online/lobby/seats.h"

#include "online/store/deadlines.h"

namespace Windows {

// Finds the player's seat in a game or challenge record and picks the fields that belong to it.
// The seat tests compare an alias and everything else builds on them. The game getters choose a
// side from a single test, so a game that names the player in neither seat still yields values,
// not an error.
bool IsFirstPlayer(const GAME_RECORD& r) {
  return IsPlayer(r.player1);
}
bool IsSecondPlayer(const GAME_RECORD& r) {
  return IsPlayer(r.player2);
}
const char* OpponentAlias(const GAME_RECORD& r) {
  return IsSecondPlayer(r) ? r.player1 : r.player2;
}
int32_t OwnTurns(const GAME_RECORD& r) {
  return IsFirstPlayer(r) ? r.turns1 : r.turns2;
}
int32_t OwnResult(const GAME_RECORD& r) {
  return IsFirstPlayer(r) ? r.result1 : r.result2;
}
int32_t OpponentResult(const GAME_RECORD& r) {
  return IsFirstPlayer(r) ? r.result2 : r.result1;
}
// The player's time runs from the other side's last turn, hence the crossed numbers. The reference
// points into r and lives no longer than it.
const XTIME& OwnDeadlineStart(const GAME_RECORD& r) {
  return IsFirstPlayer(r) ? r.last_turn2 : r.last_turn1;
}
const XTIME& OpponentDeadlineStart(const GAME_RECORD& r) {
  return IsFirstPlayer(r) ? r.last_turn1 : r.last_turn2;
}

bool IsFirstSeat(const CHALLENGE3_RECORD& r) {
  return IsPlayer(r.player1);
}
bool IsSecondSeat(const CHALLENGE3_RECORD& r) {
  return IsPlayer(r.player2);
}
bool PlayerSeatAgreed(const CHALLENGE3_RECORD& r) {
  return (IsFirstSeat(r) && (r.flags & CHALLENGE3_RECORD::FLAG_FIRST_AGREED)) ||
         (IsSecondSeat(r) && (r.flags & CHALLENGE3_RECORD::FLAG_SECOND_AGREED));
}
bool OpponentSeatAgreed(const CHALLENGE3_RECORD& r) {
  return (IsFirstSeat(r) && (r.flags & CHALLENGE3_RECORD::FLAG_SECOND_AGREED)) ||
         (IsSecondSeat(r) && (r.flags & CHALLENGE3_RECORD::FLAG_FIRST_AGREED));
}
// For a first-seat player flags 2 give true, while 4 (only the opponent agreed) and 6 (both) give
// false.
bool AcceptedByPlayer(const CHALLENGE3_RECORD& r) {
  constexpr int32_t both =
      CHALLENGE3_RECORD::FLAG_FIRST_AGREED | CHALLENGE3_RECORD::FLAG_SECOND_AGREED;
  return r.flags != both && PlayerSeatAgreed(r);
}
const char* ChallengeShownName(const CHALLENGE3_RECORD& r) {
  return IsSecondSeat(r) ? r.player1 : r.player2;
}

}  // namespace Windows
