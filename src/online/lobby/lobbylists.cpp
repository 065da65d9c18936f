// What the lobby lists in each state, the buttons of a selection and the
// automatic refresh period.
#include "online/lobby/lobbylists.h"

#include <algorithm>
#include <limits>

#include "online/store/clientstorage.h"
#include "online/store/deadlines.h"

namespace Windows {
namespace {

using Store = Online::XClientStorage;

// One open seat is enough; ListsChallenge drops such a challenge from every state before any other
// test.
bool EitherSeatOpen(const CHALLENGE3_RECORD& r) {
  return r.player1_open == 1 || r.player2_open == 1;
}
// The seat test comes first, so a challenge in which the player holds neither seat gives false
// whatever PlayerSeatAgreed returns.
bool HoldsUnagreedSeat(const CHALLENGE3_RECORD& r) {
  return (IsFirstSeat(r) || IsSecondSeat(r)) && !PlayerSeatAgreed(r);
}
// Results 0 and 1 count as unfinished: 2 and 1 is not finished until the other side also rises
// above 1.
bool BothFinished(const GAME_RECORD& r) {
  return r.result1 > 1 && r.result2 > 1;
}
// Saturates instead of wrapping: a rest of 3,000,000,000 seconds becomes 2,147,483,647, so a far
// deadline cannot turn negative and change its place in the sort.
int32_t ClampedSeconds(int64_t seconds) {
  return static_cast<int32_t>(std::clamp<int64_t>(seconds, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}
// The sort key is the time left of whoever the state waits for: the player in the current list,
// the opponent in the waiting list. Finished games share the key 0, so it gives no order among
// them.
int32_t GameKey(const GAME_RECORD& r, BATTLENET_MENU_STATE state) {
  switch (state) {
    case BMS_CURRENT:
      return ClampedSeconds(RestToDeadline(OwnDeadlineStart(r), r.turn_limit));
    case BMS_WAITING:
      return ClampedSeconds(RestToDeadline(OpponentDeadlineStart(r), r.turn_limit));
    default:
      return 0;
  }
}

}  // namespace

// The two lists never share a challenge: the waiting test demands pending 0, an agreed seat and no
// rejection, the opposite of all three reasons for the current list.
bool ListsChallenge(const CHALLENGE3_RECORD& r, BATTLENET_MENU_STATE state) {
  if (EitherSeatOpen(r)) return false;
  const bool rejected = r.flags & CHALLENGE3_RECORD::FLAG_REJECTED;
  switch (state) {
    case BMS_CURRENT:
      // The withdrawn flag overrides all three reasons, so a withdrawn challenge leaves this list
      // even while its change is still pending.
      return (r.pending != 0 || HoldsUnagreedSeat(r) || rejected) &&
             !(r.flags & CHALLENGE3_RECORD::FLAG_WITHDRAWN);
    case BMS_WAITING:
      return r.pending == 0 && PlayerSeatAgreed(r) && !rejected;
    default:
      return false;
  }
}

bool ListsGame(const LOBBY_GAME& g, BATTLENET_MENU_STATE state) {
  const GAME_RECORD& r = g.record;
  const auto t1 = static_cast<uint32_t>(r.turns1), t2 = static_cast<uint32_t>(r.turns2);
  switch (state) {
    case BMS_CURRENT: {
      // Comes before the finished test, so a game ended by the turn just received still shows
      // here. The finished list excludes justIn games to match, which keeps the game out of both
      // at once.
      if (g.justIn) return true;
      if (BothFinished(r)) return false;
      // The first player is to move at equal counters, the second when behind: 3/3 is the first
      // player's turn, 4/3 the second's. At 0/0 both tests pass, so either player finds a new game
      // here.
      const bool first = IsFirstPlayer(r) && r.result1 == 1 && (t1 == 0 || t1 <= t2);
      const bool second = IsSecondPlayer(r) && r.result2 == 1 && (t2 == 0 || t2 < t1);
      return first || second;
    }
    case BMS_WAITING: {
      // The mirror of the current test: at 4/3 the first player waits, at 4/4 the second. The
      // check for t2 != 0 keeps a game out of this list until the second player has a turn
      // counted.
      const bool opponentsTurn =
          (IsFirstPlayer(r) && t1 > t2) || (IsSecondPlayer(r) && t2 != 0 && !(t2 < t1));
      return opponentsTurn && !g.outPack && !g.inPack && r.result1 <= 1 && r.result2 <= 1;
    }
    case BMS_FINISHED:
      return BothFinished(r) && !g.justIn;
  }
  return false;
}

LOBBY_STORE ReadLobbyStore() {
  LOBBY_STORE store;
  myList<MESSAGE2_RECORD> messages;
  if (Store::RestoreMessageList(messages)) store.messages.assign(messages.begin(), messages.end());
  myList<CHALLENGE3_RECORD> challenges;
  if (Store::RestoreChallengeList(challenges))
    store.challenges.assign(challenges.begin(), challenges.end());
  myList<int> ids;
  Store::GetAvailGames(ids, GAME_STATUS_ALL, false);
  for (int id : ids) {
    LOBBY_GAME g;
    if (!Store::RestoreGR(static_cast<uint32_t>(id), g.record)) continue;
    g.justIn = Store::isJustInGame(id) == 1;
    g.outPack = Store::GetOutPack(id, nullptr) == 1;
    g.inPack = Store::GetInPack(id, nullptr) == 1;
    store.games.push_back(g);
  }
  return store;
}

LOBBY_ENTRIES BuildLobbyEntries(const LOBBY_STORE& store, BATTLENET_MENU_STATE state,
                                int sortChoice) {
  LOBBY_ENTRIES out;
  if (state == BMS_CURRENT) out.messages = store.messages;
  for (const CHALLENGE3_RECORD& c : store.challenges)
    if (ListsChallenge(c, state)) out.challenges.push_back({c, ChallengeDeadlineKey(c)});
  SortChallenges(out.challenges, sortChoice);
  for (const LOBBY_GAME& g : store.games)
    if (ListsGame(g, state)) out.games.push_back({g.record, GameKey(g.record, state)});
  // The cast relies on LOBBY_GAME_LIST numbering its lists as BATTLENET_MENU_STATE does;
  // renumbering one enum alone would sort by another list's rules.
  SortGames(out.games, static_cast<LOBBY_GAME_LIST>(state), sortChoice);
  return out;
}

LOBBY_GAME_FACTS ReadGameFacts(GAME_RECORD& record, BATTLENET_MENU_STATE state) {
  if (state == BMS_CURRENT) {
    // The caller's record is replaced in place, before the deadline below is computed from it, so
    // the facts and the buttons see the same state.
    GAME_RECORD stored;
    if (Store::RestoreGR(record.game_id, stored)) record = stored;
  }
  const int id = static_cast<int>(record.game_id);
  LOBBY_GAME_FACTS facts;
  facts.inPack = Store::GetInPack(id, nullptr) == 1;
  facts.outPack = Store::GetOutPack(id, nullptr) == 1;
  // Strictly below zero: with exactly 0 seconds left the opponent still has time.
  facts.opponentTimeUp = RestToDeadline(OpponentDeadlineStart(record), record.turn_limit) < 0;
  return facts;
}

std::vector<LOBBY_BUTTON> SelectionButtons(BATTLENET_MENU_STATE state, LOBBY_ITEM_KIND kind,
                                           const CHALLENGE3_RECORD& challenge,
                                           const GAME_RECORD& game, const LOBBY_GAME_FACTS& facts) {
  // clang-format off
  static constexpr LOBBY_BUTTON
      discardMessage{"lan_discard", ACTION_DISCARD_MESSAGE, SLOT_FIRST, 480, 370},
      reply{"lan_reply", ACTION_REPLY_MESSAGE, SLOT_SECOND, 600, 370},
      deleteChallenge{"lan_discard", ACTION_DELETE_CHALLENGE, SLOT_FIRST, 540, 370},
      accept{"lan_accept", ACTION_ACCEPT_CHALLENGE, SLOT_FIRST, 480, 370},
      reject{"lan_reject", ACTION_REJECT_CHALLENGE, SLOT_SECOND, 600, 370},
      play{"lan_play", ACTION_OPEN_GAME, SLOT_SECOND, 480, 370},
      finish{"lan_finish", ACTION_FINISH_GAME, SLOT_SECOND, 480, 370},
      repair{"lan_repair", ACTION_REPAIR_GAME, SLOT_REPAIR, 600, 370},
      replay{"igm_creatreplay", ACTION_CREATE_REPLAY, SLOT_REPLAY, 480, 410};
  // clang-format on
  std::vector<LOBBY_BUTTON> out;
  // Several buttons share a slot and some a corner, such as play and finish. No branch may return
  // two with the same slot.
  switch (state) {
    case BMS_CURRENT:
      if (kind == ITEM_MESSAGE) return {discardMessage, reply};
      if (kind == ITEM_CHALLENGE) {
        if (AcceptedByPlayer(challenge)) return {deleteChallenge};
        return {accept, reject};
      }
      // Once either result differs from 1, a current game keeps its buttons only while the
      // opponent's packet is stored.
      if (!facts.inPack && !(game.result1 == 1 && game.result2 == 1)) return {};
      // Play is withheld while a made turn waits to be sent; repair and replay stay available.
      if (!facts.outPack) out.push_back(play);
      out.push_back(repair);
      out.push_back(replay);
      return out;
    case BMS_WAITING:
      if (kind == ITEM_CHALLENGE) return {deleteChallenge};
      if (kind != ITEM_GAME) return {};
      if (facts.opponentTimeUp) out.push_back(finish);
      out.push_back(repair);
      out.push_back(replay);
      return out;
    case BMS_FINISHED: {
      if (kind != ITEM_GAME) return {};
      const int64_t t1 = game.turns1, t2 = game.turns2;
      // Offers play to the side whose move the counters would give: 12/12 to the first player,
      // 13/12 to the second. The 64-bit copies keep t2 + 1 from overflowing.
      if ((IsFirstPlayer(game) && t1 == t2) || (IsSecondPlayer(game) && t1 == t2 + 1))
        out.push_back(play);
      out.push_back(replay);
      return out;
    }
  }
  return out;
}

uint32_t AutoRefreshPeriod(int64_t seconds) {
  // The range check precedes the cast, so negative values never reach it, and the largest result
  // is 10,000,000 ms.
  if (seconds < AUTOREFRESH_MIN_SECONDS || seconds > AUTOREFRESH_MAX_SECONDS) return 0;
  return static_cast<uint32_t>(seconds * 1000);
}

bool AutoRefreshDue(uint32_t period, uint32_t lastRefresh, uint32_t now) {
  // The unsigned difference survives a clock wrap: last 4,294,967,000 and now 704 give 1000 ms
  // elapsed. A period of exactly 1000 is then not yet due.
  return period != 0 && static_cast<uint32_t>(now - lastRefresh) > period;
}

bool NewTurnArrived(const std::vector<GAME_RECORD>& before, const std::vector<GAME_RECORD>& after) {
  // Equal lengths also make the index into `after` valid below. Records are paired by position,
  // not by id, so both lists must come in the same order.
  if (before.size() != after.size()) return true;
  for (size_t i = 0; i < before.size(); ++i)
    if (before[i].turns1 != after[i].turns1 || before[i].turns2 != after[i].turns2) return true;
  return false;
}

}  // namespace Windows
