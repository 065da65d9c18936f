// What the lobby screen lists in each of its states (current, waiting,
// finished), in which order, which action buttons a selected entry gets, and
// the period of the automatic refresh. The player is the open profile's
// alias (IsPlayer); times are in the server's clock (deadlines.h).
#pragma once

#include <cstdint>
#include <vector>

#include "online/lobby/seats.h"
#include "online/records/records.h"
#include "online/store/sorting.h"

namespace Windows {

// The lobby's listing state.
enum BATTLENET_MENU_STATE : int32_t {
  BMS_CURRENT = 0,   // what needs the player's action
  BMS_WAITING = 1,   // what waits for the opponent or the server
  BMS_FINISHED = 2,  // finished games
};
constexpr int BATTLENET_MENU_STATES = 3;

// The kind of a lobby list entry.
enum LOBBY_ITEM_KIND : int32_t { ITEM_CHALLENGE = 0, ITEM_GAME = 1, ITEM_MESSAGE = 2 };

// ---- The lists ----

// A stored game as the lists see it: its record and which of its files are
// stored.
struct LOBBY_GAME {
  GAME_RECORD record;
  bool justIn = false;   // marked as just received
  bool outPack = false;  // the player's turn is made but not yet sent
  bool inPack = false;   // the opponent's turn waits to be shown
};

// What the local store holds for the lists.
struct LOBBY_STORE {
  std::vector<MESSAGE2_RECORD> messages;      // in stored order
  std::vector<CHALLENGE3_RECORD> challenges;  // in stored order
  std::vector<LOBBY_GAME> games;              // every readable game folder, in folder order
};

// Reads the logged player's store through the store's readers. A game folder
// whose record cannot be read is left out; missing lists are empty.
LOBBY_STORE ReadLobbyStore();

// The entries of a state in the order the list shows them: the messages
// (state 0 only, unsorted), then the challenges, then the games, each sorted
// by the sort choice (0 to 3). A choice outside 0..3 keeps the store order.
struct LOBBY_ENTRIES {
  std::vector<MESSAGE2_RECORD> messages;
  std::vector<SORT_CHALLENGES> challenges;
  std::vector<SORT_GAMES> games;
  int Count() const { return int(messages.size() + challenges.size() + games.size()); }
};
LOBBY_ENTRIES BuildLobbyEntries(const LOBBY_STORE& store, BATTLENET_MENU_STATE state,
                                int sortChoice);

// The single tests of the lists.
bool ListsChallenge(const CHALLENGE3_RECORD& r, BATTLENET_MENU_STATE state);
bool ListsGame(const LOBBY_GAME& g, BATTLENET_MENU_STATE state);

// ---- Action buttons of a selected entry ----

enum LOBBY_ACTION : int32_t {
  ACTION_DISCARD_MESSAGE,
  ACTION_REPLY_MESSAGE,
  ACTION_DELETE_CHALLENGE,
  ACTION_ACCEPT_CHALLENGE,
  ACTION_REJECT_CHALLENGE,
  ACTION_OPEN_GAME,
  ACTION_FINISH_GAME,
  ACTION_REPAIR_GAME,
  ACTION_CREATE_REPLAY,
};
// The four button slots of the screen.
enum LOBBY_BUTTON_SLOT : int32_t {
  SLOT_FIRST = 0,
  SLOT_SECOND = 1,
  SLOT_REPLAY = 2,
  SLOT_REPAIR = 3
};
constexpr int LOBBY_BUTTON_SLOTS = 4;

// One button: its button-table key, the action, its slot and its top-left
// corner relative to the lobby's corner.
struct LOBBY_BUTTON {
  const char* key = "";
  LOBBY_ACTION action = ACTION_OPEN_GAME;
  LOBBY_BUTTON_SLOT slot = SLOT_FIRST;
  int x = 0, y = 0;
};

// What the buttons of a selected game depend on besides its record.
struct LOBBY_GAME_FACTS {
  bool inPack = false;
  bool outPack = false;
  bool opponentTimeUp = false;
};
// Reads the facts of a game from its folder. In state 0 the record is read
// again first (the given copy stays when that fails).
LOBBY_GAME_FACTS ReadGameFacts(GAME_RECORD& record, BATTLENET_MENU_STATE state);

// The buttons of a selected entry, in slot order of creation. Only the
// record of the item's kind is read.
std::vector<LOBBY_BUTTON> SelectionButtons(BATTLENET_MENU_STATE state, LOBBY_ITEM_KIND kind,
                                           const CHALLENGE3_RECORD& challenge,
                                           const GAME_RECORD& game, const LOBBY_GAME_FACTS& facts);

// ---- Automatic refresh ----

constexpr int64_t AUTOREFRESH_MIN_SECONDS = 20;
constexpr int64_t AUTOREFRESH_MAX_SECONDS = 10000;
// The period in milliseconds of "network"/"autorefresh" seconds; 0 (off)
// outside 20..10000.
uint32_t AutoRefreshPeriod(int64_t seconds);
// An automatic refresh is due: a period is set and more than it has passed
// since the last refresh (unsigned 32-bit milliseconds, so the clock may
// wrap).
bool AutoRefreshDue(uint32_t period, uint32_t lastRefresh, uint32_t now);
// A new turn came with a refresh: the games lists before and after differ in
// length, or a pair walked side by side differs in turns1 or turns2.
bool NewTurnArrived(const std::vector<GAME_RECORD>& before, const std::vector<GAME_RECORD>& after);

}  // namespace Windows
