// Orders of the lobby lists and the player order.
#include "online/store/sorting.h"

#include <algorithm>
#include <cstring>

#include "online/store/deadlines.h"
#include "platform/base/logging.h"
#include "platform/win32/strings.h"
#include "platform/win32/textcase.h"

namespace Windows {
namespace {

// Lobby lists are sorted by small comparator types that a position number selects. The deadline
// comparators read a key stored beside the record, so that key has to be filled in before the
// sort. The player list instead follows two static settings, sort_type and direction, which
// SelectPlayerOrder changes and both operator< and KeyLess read. SortPlayers builds a key for each
// node, sorts the keys and relinks the nodes to match. KeyLess repeats the criteria of operator<,
// so a change to one order must be made in both.
template <class R>
const char* OpponentName(const R& r) {
  return IsPlayer(r.player1) ? r.player2 : r.player1;
}
// As in OpponentName, only player1 is tested, so a record with the player in neither seat counts
// player1 as the opponent.
const XTIME& OpponentTurn(const GAME_RECORD& r) {
  return IsPlayer(r.player1) ? r.last_turn2 : r.last_turn1;
}
const XTIME& OwnTurn(const GAME_RECORD& r) {
  return IsPlayer(r.player1) ? r.last_turn1 : r.last_turn2;
}

// std::sort is not stable: elements that Less ranks equal may end up in any order among
// themselves.
template <class T, class Less>
void Sort(std::vector<T>& list) {
  std::sort(list.begin(), list.end(), Less());
}

}  // namespace

// stricmp ignores case, so names that differ only in case rank equal here.
bool GAME_RECORD_SORT_NAME::operator()(const SORT_GAMES& a, const SORT_GAMES& b) const {
  return stricmp(OpponentName(a.record), OpponentName(b.record)) < 0;
}
bool GAME_RECORD_SORT_RECEIVE::operator()(const SORT_GAMES& a, const SORT_GAMES& b) const {
  return OpponentTurn(a.record) < OpponentTurn(b.record);
}
bool GAME_RECORD_SORT_SEND::operator()(const SORT_GAMES& a, const SORT_GAMES& b) const {
  return OwnTurn(a.record) < OwnTurn(b.record);
}
bool GAME_RECORD_SORT_DEADLINE::operator()(const SORT_GAMES& a, const SORT_GAMES& b) const {
  return a.deadline < b.deadline;
}
bool GAME_RECORD_SORT_ID::operator()(const SORT_GAMES& a, const SORT_GAMES& b) const {
  return a.record.game_id < b.record.game_id;
}
bool CHALLENGE_SORT_NAME::operator()(const SORT_CHALLENGES& a, const SORT_CHALLENGES& b) const {
  return stricmp(OpponentName(a.record), OpponentName(b.record)) < 0;
}
bool CHALLENGE_SORT_ISSUE::operator()(const SORT_CHALLENGES& a, const SORT_CHALLENGES& b) const {
  return a.record.issue_date < b.record.issue_date;
}
bool CHALLENGE_SORT_DEADLINE::operator()(const SORT_CHALLENGES& a, const SORT_CHALLENGES& b) const {
  return a.deadline < b.deadline;
}
bool CHALLENGE_SORT_ID::operator()(const SORT_CHALLENGES& a, const SORT_CHALLENGES& b) const {
  return a.record.challenge_id < b.record.challenge_id;
}

double ChallengeDeadlineKey(const CHALLENGE3_RECORD& r) {
  return static_cast<double>(RestToDeadline(r.issue_date, r.turn_limit));
}

int32_t GameDeadlineKey(const GAME_RECORD& r, LOBBY_GAME_LIST list) {
  switch (list) {
    case LIST_MY_TURN:
      return static_cast<int32_t>(RestToDeadline(OpponentTurn(r), r.turn_limit));
    case LIST_WAITING:
      return static_cast<int32_t>(RestToDeadline(OwnTurn(r), r.turn_limit));
    default:
      return 0;
  }
}

void SortChallenges(std::vector<SORT_CHALLENGES>& list, int position) {
  switch (position) {
    case 0:
      return Sort<SORT_CHALLENGES, CHALLENGE_SORT_NAME>(list);
    case 1:
      return Sort<SORT_CHALLENGES, CHALLENGE_SORT_ISSUE>(list);
    case 2:
      return Sort<SORT_CHALLENGES, CHALLENGE_SORT_DEADLINE>(list);
    case 3:
      return Sort<SORT_CHALLENGES, CHALLENGE_SORT_ID>(list);
  }
}

void SortGames(std::vector<SORT_GAMES>& list, LOBBY_GAME_LIST which, int position) {
  switch (position) {
    case 0:
      return Sort<SORT_GAMES, GAME_RECORD_SORT_NAME>(list);
    // The waiting and the finished list share the order by the player's own latest turn.
    case 1:
      if (which == LIST_MY_TURN) return Sort<SORT_GAMES, GAME_RECORD_SORT_RECEIVE>(list);
      return Sort<SORT_GAMES, GAME_RECORD_SORT_SEND>(list);
    case 2:
      // GameDeadlineKey gives every finished game the key 0, so this order would have nothing to
      // compare.
      if (which == LIST_FINISHED) {
        QN_assert_failed("0", __FILE__, __LINE__);
        return;
      }
      return Sort<SORT_GAMES, GAME_RECORD_SORT_DEADLINE>(list);
    case 3:
      return Sort<SORT_GAMES, GAME_RECORD_SORT_ID>(list);
  }
}

// The direction flips only the leading criterion of each order; the tie-breakers below it keep
// theirs. With sort_type 1 and direction 1, 12 wins go before 7, and with direction 0 after them,
// but among equal wins the lower rank goes first either way.
bool PLAYER6_RECORD::operator<(PLAYER6_RECORD& b) {
  PLAYER6_RECORD& a = *this;
  switch (sort_type) {
    case 0: {
      // These tests come before the direction is read, so reversing the name order leaves such
      // aliases at the front.
      if (std::strstr(a.alias, "MENTOR")) return true;
      if (std::strstr(b.alias, "MENTOR")) return false;
      const int names = stricmp(a.alias, b.alias);
      if (names != 0) return direction ? names < 0 : names > 0;
      if (a.rank != b.rank) return a.rank < b.rank;
      return a.wins < b.wins;
    }
    case 1:
      if (a.wins != b.wins) return direction ? a.wins > b.wins : a.wins < b.wins;
      if (a.rank != b.rank) return a.rank < b.rank;
      return stricmp(a.alias, b.alias) < 0;
    default:
      if (a.rank != b.rank) return direction ? a.rank > b.rank : a.rank < b.rank;
      if (a.stat1 != b.stat1) return a.stat1 > b.stat1;
      if (a.wins != b.wins) return a.wins < b.wins;
      return stricmp(a.alias, b.alias) < 0;
  }
}

// Only the settings change here; the list keeps its order until SortPlayers runs. Going from order
// 0 to 1 sets direction 1, and choosing 1 again sets it to 0.
void SelectPlayerOrder(int sortType) {
  if (PLAYER6_RECORD::sort_type != sortType) {
    PLAYER6_RECORD::sort_type = sortType;
    PLAYER6_RECORD::direction = 1;
  } else {
    PLAYER6_RECORD::direction = PLAYER6_RECORD::direction ? 0 : 1;
  }
}

namespace {

// A player of the list with what the order reads of it, worked out once per
// sort.
struct PlayerKey {
  // The alias's first 16 bytes as stricmp ranks them, big end first: a
  // letter folded, a byte as a signed character moved up by 128, the end 0
  // (so is 0x80: the two differ only at the end of a name, where the rest
  // decides the same way).
  uint64_t high = 0, low = 0;
  // Also true for a name of exactly 16 bytes, whose rest is then the empty string.
  bool longName = false;  // 16 bytes or more before the end
  bool mentor = false;
  int32_t wins = 0, rank = 0, stat1 = 0;
  uint32_t index = 0;  // place in the stored list
  // Borrowed from the record, which must stay in place while the key is in use.
  const char* alias = nullptr;
  myList<PLAYER6_RECORD>::iterator at;
};

constexpr size_t kKeyBytes = 16;

// Packs up to 16 ranked bytes into two words, so that comparing two integers compares eight
// characters at once. A folded byte 0x37 at place 0 becomes 55 + 128 = 183 (0xB7) in the top byte
// of word[0]; at place 9 it goes into word[1], shifted by 56 - 8 * 1 = 48.
PlayerKey KeyOf(PLAYER6_RECORD& p, uint32_t index, myList<PLAYER6_RECORD>::iterator at) {
  PlayerKey k;
  size_t n = 0;
  uint64_t word[2] = {0, 0};
  for (; n < kKeyBytes && p.alias[n]; ++n) {
    // Going through signed char puts bytes from 0x80 up below the ASCII ones: 0xE9 is -23 and
    // ranks as 105, while 0x41 ranks as 193.
    const auto ranked =
        static_cast<uint8_t>(static_cast<signed char>(Quarn::foldCase(p.alias[n])) + 128);
    // Places past the end of the name stay 0, so a name that is the beginning of another never
    // gets the larger key.
    word[n / 8] |= uint64_t{ranked} << (56 - 8 * (n % 8));
  }
  k.high = word[0];
  k.low = word[1];
  k.longName = n == kKeyBytes;
  k.mentor = std::strstr(p.alias, "MENTOR") != nullptr;
  k.wins = p.wins;
  k.rank = p.rank;
  k.stat1 = p.stat1;
  k.index = index;
  k.alias = p.alias;
  k.at = at;
  return k;
}

// stricmp of the two aliases, mostly from their keys.
int CompareNames(const PlayerKey& a, const PlayerKey& b) {
  // Unequal words settle the order without reading the aliases again.
  if (a.high != b.high) return a.high < b.high ? -1 : 1;
  if (a.low != b.low) return a.low < b.low ? -1 : 1;
  // Skipping 16 bytes is valid only when both names reach that far; in a shorter one the offset
  // would pass its end.
  if (a.longName && b.longName) return stricmp(a.alias + kKeyBytes, b.alias + kKeyBytes);
  // At least one name is short here. The full comparison tells a name's end from a 0x80 byte,
  // which have the same rank in the key.
  return stricmp(a.alias, b.alias);
}

// PLAYER6_RECORD::operator< with the stored place deciding what it leaves
// equal; MENTOR aliases go first, the later one first (as the list's merge
// puts them: each such alias goes before the other).
bool KeyLess(const PlayerKey& a, const PlayerKey& b) {
  // The static settings are read at each comparison, so they must not change while a sort is
  // running.
  switch (PLAYER6_RECORD::sort_type) {
    case 0: {
      // Deciding two MENTOR aliases by their places gives std::sort the strict order it requires:
      // exactly one of the two goes first.
      if (a.mentor || b.mentor) return a.mentor != b.mentor ? a.mentor : a.index > b.index;
      const int names = CompareNames(a, b);
      if (names != 0) return PLAYER6_RECORD::direction ? names < 0 : names > 0;
      if (a.rank != b.rank) return a.rank < b.rank;
      if (a.wins != b.wins) return a.wins < b.wins;
      break;
    }
    case 1: {
      if (a.wins != b.wins) return PLAYER6_RECORD::direction ? a.wins > b.wins : a.wins < b.wins;
      if (a.rank != b.rank) return a.rank < b.rank;
      const int names = CompareNames(a, b);
      if (names != 0) return names < 0;
      break;
    }
    default: {
      if (a.rank != b.rank) return PLAYER6_RECORD::direction ? a.rank > b.rank : a.rank < b.rank;
      if (a.stat1 != b.stat1) return a.stat1 > b.stat1;
      if (a.wins != b.wins) return a.wins < b.wins;
      const int names = CompareNames(a, b);
      if (names != 0) return names < 0;
      break;
    }
  }
  // Places are unique, so two different players never compare equal, and ties keep their stored
  // order although std::sort is not stable.
  return a.index < b.index;
}

}  // namespace

// Moving each node to the end in key order leaves the whole list in that order. For a list A B C
// with sorted keys C, A, B, the steps give A B C, then B C A, then C A B.
void SortPlayers(myList<PLAYER6_RECORD>& list) {
  std::vector<PlayerKey> keys;
  keys.reserve(list.size());
  uint32_t index = 0;
  // The iterator is kept in the key because the later relinking needs the node itself, not just
  // its place.
  for (auto at = list.begin(); at != list.end(); ++at) keys.push_back(KeyOf(*at, index++, at));
  std::sort(keys.begin(), keys.end(), KeyLess);
  // The nodes relinked in order, none copied.
  for (const PlayerKey& k : keys) list.splice(list.end(), list, k.at);
}

}  // namespace Windows
