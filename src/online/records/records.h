// The fixed records of online play, identical in lobby packets and in the
// local store: every integer a little-endian 32-bit word, every text a
// NUL-terminated byte array. GAME_RECORD and XTIME live with the rules
// (rules/data/gamerecord.h), which read the game's player names.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "rules/data/gamerecord.h"
#include "rules/data/stream.h"

namespace Windows {

// A record's text field as a string: up to its first NUL, never past the
// field (a field from the wire may lack the NUL).
template <size_t N>
std::string RecordText(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

// Ranks 2 (Private) to 10 (Marshal); every other value is a Conscript.
enum PLAYER_RANK : int32_t {
  RANK_CONSCRIPT = 1,
  RANK_PRIVATE = 2,
  RANK_CORPORAL = 3,
  RANK_SERGEANT = 4,
  RANK_LIEUTENANT = 5,
  RANK_CAPTAIN = 6,
  RANK_MAJOR = 7,
  RANK_COLONEL = 8,
  RANK_GENERAL = 9,
  RANK_MARSHAL = 10,
};

struct PLAYER_RANK_REC {
  // "Private" (2) to "Marshal" (10); "Conscript" for every other value. The
  // names double as text keys.
  static const char* GetRank(PLAYER_RANK rank);
};

// The selector of the stored-games listing; it restricts nothing.
enum GAME_STATUS : int32_t { GAME_STATUS_ALL = 1 };

// Result codes of a game record.
enum GAME_RESULT : int32_t {
  RESULT_PLAYING = 1,
  RESULT_WON = 2,
  RESULT_LOST = 4,
  RESULT_SURRENDERED = 5,
  RESULT_LOST_ON_TIME = 6,
};

// Presence of a player.
enum PLAYER_STATUS : int32_t { STATUS_READY = 0, STATUS_BUSY = 1, STATUS_DO_NOT_DISTURB = 2 };

struct CHALLENGE3_RECORD {
  static constexpr int SIZE = 440;
  // Bits of `flags`.
  static constexpr int32_t FLAG_REJECTED = 1;
  static constexpr int32_t FLAG_FIRST_AGREED = 2;
  static constexpr int32_t FLAG_SECOND_AGREED = 4;
  static constexpr int32_t FLAG_WITHDRAWN = 8;
  // Values of `pending`.
  static constexpr int32_t PENDING_NONE = 0;
  static constexpr int32_t PENDING_CHANGED = 1;
  static constexpr int32_t PENDING_NEW = 2;

  uint32_t challenge_id = 0;
  char player1[32] = {};
  int32_t player1_open = 0;
  char player2[32] = {};
  int32_t player2_open = 0;
  int32_t min_rank = RANK_CONSCRIPT;
  int32_t max_rank = RANK_MARSHAL;
  int32_t random_race = 0;
  int32_t option = 0;
  char scenario[32] = {};
  int32_t extra1 = 0;
  int32_t flags = 0;
  XTIME turn_limit;
  XTIME issue_date;
  int32_t pending = PENDING_NONE;
  char note[256] = {};
};

struct MESSAGE2_RECORD {
  static constexpr int SIZE = 556;
  int32_t message_id = 0;
  int32_t extra1 = 0;
  int32_t extra2 = 0;
  char peer[32] = {};
  char text[512] = {};
};

struct MESSAGE_RECORD {
  static constexpr int SIZE = 520;
  int32_t extra1 = 0;
  int32_t extra2 = 0;
  char text[256] = {};
  char link[256] = {};
};

struct PLAYER6_RECORD {
  static constexpr int SIZE = 112;
  char alias[32] = {};
  int32_t wins = 0;
  int32_t stat1 = 0;
  int32_t stat2 = 0;
  int32_t stat3 = 0;
  int32_t status = STATUS_READY;
  int32_t rank = RANK_CONSCRIPT;
  char country[32] = {};
  XTIME last_login;

  // The order of the player list: 0 by name, 1 by wins, 2 by rank; with
  // direction 1 names run A to Z and numbers from the highest down.
  static inline int sort_type = 0;
  static inline int direction = 1;
  // a before b under sort_type and direction. Not a strict weak order: an
  // alias holding "MENTOR" goes before every other, also before another
  // such alias; sort with a stable merge (std::list::sort), or SortPlayers,
  // which gives the same order.
  bool operator<(PLAYER6_RECORD& b);
};

struct PLAYER_LOGIN_INFO2 {
  static constexpr int SIZE = 72;
  static constexpr int EXTRA_WORDS = 7;
  int32_t wins = 0;
  int32_t losses = 0;
  int32_t score = 0;
  int32_t rank = 0;
  int32_t position = 0;
  XTIME server_time;
  int32_t extra[EXTRA_WORDS] = {};
};

// The online profile of an account (requests 53 and 54).
struct ACCOUNT_RECORD {
  static constexpr int SIZE = 400;
  int32_t extra1 = 0;
  int32_t flag = 0;
  int32_t extra2 = 0;
  int32_t status = STATUS_READY;
  char country[32] = {};
  char name[64] = {};
  char email[256] = {};
  char password[32] = {};
};

// What the server tells about another player (request 60).
struct PLAYER_DETAILS_RECORD {
  static constexpr int SIZE = 652;
  char alias[32] = {};
  char name[32] = {};
  char email[256] = {};
  char country[32] = {};
  int32_t score = 0;
  int32_t extra1 = 0;
  int32_t wins = 0;
  int32_t active_games = 0;
  int32_t losses = 0;
  XTIME last_login;
  char text[256] = {};
};

// A stored replay: the 32-byte header kept unchanged and two streams.
struct REPLAY_DATA {
  static constexpr int HEADER_SIZE = 32;
  BYTE header[HEADER_SIZE] = {};
  XMemoryStream stream1;
  XMemoryStream stream2;
};

// Encoding writes exactly the record's SIZE bytes; decoding reads them from
// `in`, which holds at least SIZE bytes, and ends every text field with a NUL
// (a text that fills its field loses its last byte). Opaque bytes are copied.
void Encode(const GAME_RECORD& r, BYTE* out);
void Decode(const BYTE* in, GAME_RECORD& r);
void Encode(const CHALLENGE3_RECORD& r, BYTE* out);
void Decode(const BYTE* in, CHALLENGE3_RECORD& r);
void Encode(const MESSAGE2_RECORD& r, BYTE* out);
void Decode(const BYTE* in, MESSAGE2_RECORD& r);
void Encode(const MESSAGE_RECORD& r, BYTE* out);
void Decode(const BYTE* in, MESSAGE_RECORD& r);
void Encode(const PLAYER6_RECORD& r, BYTE* out);
void Decode(const BYTE* in, PLAYER6_RECORD& r);
void Encode(const PLAYER_LOGIN_INFO2& r, BYTE* out);
void Decode(const BYTE* in, PLAYER_LOGIN_INFO2& r);
void Encode(const ACCOUNT_RECORD& r, BYTE* out);
void Decode(const BYTE* in, ACCOUNT_RECORD& r);
void Encode(const PLAYER_DETAILS_RECORD& r, BYTE* out);
void Decode(const BYTE* in, PLAYER_DETAILS_RECORD& r);

// One record through a stream: 1 when all SIZE bytes moved. A failed read
// leaves the record unchanged.
template <class R>
int WriteRecord(XStream* s, const R& r) {
  BYTE b[R::SIZE];
  Encode(r, b);
  return s->Write(b, R::SIZE);
}
template <class R>
int ReadRecord(XStream* s, R& r) {
  BYTE b[R::SIZE];
  if (!s->Read(b, R::SIZE)) return 0;
  Decode(b, r);
  return 1;
}

// Whose turn it is, from the completed-turn counters: with both 0 it is both
// players' turn.
bool IsFirstPlayerTurn(const GAME_RECORD& r);
bool IsSecondPlayerTurn(const GAME_RECORD& r);
// The lobby's finish action: the player with more completed turns wins, the
// other has lost on time (the second player wins when the counts are equal).
void FinishGame(GAME_RECORD& r);
// Both result codes above "still playing".
bool IsFinished(const GAME_RECORD& r);

// The scenario script "./scenarios/net/<scenario>.scn" and the map
// "./maps/<scenario>.map" of a game, each into a buffer of `size` bytes;
// false, with both buffers empty, when the name is unsafe as part of a path
// (empty, a separator, "..", a control character) or a path does not fit.
bool GetScenarioPaths(const GAME_RECORD& r, char* script, char* map, int size);

}  // namespace Windows
