// Orders of the lobby lists (challenges and games in four sort modes), the
// order of the player list.
#pragma once

#include <cstdint>
#include <vector>

#include "online/records/records.h"
#include "rules/data/helpers.h"

namespace Windows {

// A game of a lobby list with its deadline key (seconds left).
struct SORT_GAMES {
  GAME_RECORD record;
  int32_t deadline = 0;
};

// A challenge of a lobby list with its deadline key (seconds left).
struct SORT_CHALLENGES {
  CHALLENGE3_RECORD record;
  double deadline = 0;
};

// Ascending comparators of the lobby lists. The opponent is the seat that
// is not the current player's (player2 when player1 is the own alias).
struct GAME_RECORD_SORT_NAME {
  bool operator()(const SORT_GAMES& a, const SORT_GAMES& b) const;
};
// By the opponent's latest turn.
struct GAME_RECORD_SORT_RECEIVE {
  bool operator()(const SORT_GAMES& a, const SORT_GAMES& b) const;
};
// By the player's own latest turn.
struct GAME_RECORD_SORT_SEND {
  bool operator()(const SORT_GAMES& a, const SORT_GAMES& b) const;
};
struct GAME_RECORD_SORT_DEADLINE {
  bool operator()(const SORT_GAMES& a, const SORT_GAMES& b) const;
};
struct GAME_RECORD_SORT_ID {
  bool operator()(const SORT_GAMES& a, const SORT_GAMES& b) const;
};
struct CHALLENGE_SORT_NAME {
  bool operator()(const SORT_CHALLENGES& a, const SORT_CHALLENGES& b) const;
};
struct CHALLENGE_SORT_ISSUE {
  bool operator()(const SORT_CHALLENGES& a, const SORT_CHALLENGES& b) const;
};
struct CHALLENGE_SORT_DEADLINE {
  bool operator()(const SORT_CHALLENGES& a, const SORT_CHALLENGES& b) const;
};
struct CHALLENGE_SORT_ID {
  bool operator()(const SORT_CHALLENGES& a, const SORT_CHALLENGES& b) const;
};

// The lobby's lists of games.
enum LOBBY_GAME_LIST { LIST_MY_TURN = 0, LIST_WAITING = 1, LIST_FINISHED = 2 };

// Deadline keys: a challenge's from its issue date; a game's on the
// player's turn from the opponent's latest turn, while waiting from the
// player's own latest turn (the opponent's deadline); 0 for finished games.
double ChallengeDeadlineKey(const CHALLENGE3_RECORD& r);
int32_t GameDeadlineKey(const GAME_RECORD& r, LOBBY_GAME_LIST list);

// Sorts a list by the lobby's sort position (0 name, 1 time, 2 deadline,
// 3 number). The finished list has no deadline order: at position 2 it
// keeps its order and an assertion is logged. A position outside 0..3
// leaves the list as it is.
void SortChallenges(std::vector<SORT_CHALLENGES>& list, int position);
void SortGames(std::vector<SORT_GAMES>& list, LOBBY_GAME_LIST which, int position);

// A click on a column heading of the player list: the order 0 (name), 1
// (wins) or 2 (rank) from the top, or reversed when it is already chosen.
void SelectPlayerOrder(int sortType);
// Sorts the player list by PLAYER6_RECORD::operator<, keeping the stored
// order of players that compare equal.
void SortPlayers(myList<PLAYER6_RECORD>& list);

}  // namespace Windows
