// Byte-exact encoding and decoding of the online records, driven by one
// field list per record, and the rules that read a game record's counters.
#include "online/records/records.h"

#include <cstdio>
#include <cstring>
#include <type_traits>

#include "platform/base/files.h"

namespace Windows {
namespace {

// Walks a record's fields in file order, writing them to the bytes
// (kEncode) or reading them from the bytes. One field list serves both.
template <bool kEncode>
class Codec {
 public:
  using Bytes = std::conditional_t<kEncode, BYTE*, const BYTE*>;
  // The codec knows no length: the caller must supply at least the record's SIZE bytes.
  explicit Codec(Bytes bytes) : mBytes(bytes) {}

  template <class I>
  void Int(I& v) {
    // A field of another width fails to compile instead of shifting every field after it.
    static_assert(sizeof(I) == 4);
    if constexpr (kEncode)
      PutLE(mBytes + mAt, v);
    else
      v = GetLE<I>(mBytes + mAt);
    mAt += 4;
  }
  void Time(XTIME& t) {
    Int(t.year);
    Int(t.month);
    Int(t.day);
    Int(t.hour);
    Int(t.minute);
    Int(t.second);
  }
  // A NUL-terminated text; its last byte is cleared on decoding.
  template <size_t N>
  void Text(char (&text)[N]) {
    // Encoding writes all N bytes as they stand, including those after the NUL, and adds no NUL of
    // its own.
    Raw(text, N);
    if constexpr (!kEncode) text[N - 1] = 0;
  }
  // Opaque bytes, copied both ways.
  void Raw(void* bytes, size_t n) {
    // The branch must be chosen at compile time: mBytes points to const when decoding, so the
    // encoding memcpy would not compile there.
    if constexpr (kEncode)
      std::memcpy(mBytes + mAt, bytes, n);
    else
      std::memcpy(bytes, mBytes + mAt, n);
    mAt += static_cast<int>(n);
  }

 private:
  Bytes mBytes;
  // Offset of the next field, moved on by Int and Raw, through which the other calls go.
  int mAt = 0;
};

// The order of the calls in each Fields overload is the byte layout. Moving, adding or dropping
// one shifts all later fields, and records already stored or sent by the server no longer decode
// properly.
template <class C>
void Fields(C& c, GAME_RECORD& r) {
  c.Int(r.game_id);
  c.Text(r.player1);
  c.Text(r.player2);
  c.Text(r.scenario);
  c.Int(r.extra1);
  c.Int(r.result1);
  c.Int(r.result2);
  // Raw rather than Text, so that decoding does not clear the last byte.
  c.Raw(r.extra_text, sizeof(r.extra_text));
  c.Int(r.turns1);
  c.Int(r.turns2);
  c.Time(r.last_turn1);
  c.Time(r.last_turn2);
  c.Time(r.turn_limit);
  c.Time(r.issue_date);
  c.Int(r.extra2);
}

template <class C>
void Fields(C& c, CHALLENGE3_RECORD& r) {
  // The fields must add up to SIZE: 10 words (40), three names of 32 (96), two times of 24 (48)
  // and the note (256) make 440.
  c.Int(r.challenge_id);
  c.Text(r.player1);
  c.Int(r.player1_open);
  c.Text(r.player2);
  c.Int(r.player2_open);
  c.Int(r.min_rank);
  c.Int(r.max_rank);
  c.Int(r.random_race);
  c.Int(r.option);
  c.Text(r.scenario);
  c.Int(r.extra1);
  c.Int(r.flags);
  c.Time(r.turn_limit);
  c.Time(r.issue_date);
  c.Int(r.pending);
  c.Text(r.note);
}

template <class C>
void Fields(C& c, MESSAGE2_RECORD& r) {
  c.Int(r.message_id);
  c.Int(r.extra1);
  c.Int(r.extra2);
  c.Text(r.peer);
  c.Text(r.text);
}

template <class C>
void Fields(C& c, MESSAGE_RECORD& r) {
  c.Int(r.extra1);
  c.Int(r.extra2);
  c.Text(r.text);
  c.Text(r.link);
}

template <class C>
void Fields(C& c, PLAYER6_RECORD& r) {
  // Two texts of 32, six words and a time of 24 bytes make the 112 of SIZE.
  c.Text(r.alias);
  c.Int(r.wins);
  c.Int(r.stat1);
  c.Int(r.stat2);
  c.Int(r.stat3);
  c.Int(r.status);
  c.Int(r.rank);
  c.Text(r.country);
  c.Time(r.last_login);
}

template <class C>
void Fields(C& c, PLAYER_LOGIN_INFO2& r) {
  // Five words (20), a time (24) and the seven extra words (28) make 72.
  c.Int(r.wins);
  c.Int(r.losses);
  c.Int(r.score);
  c.Int(r.rank);
  c.Int(r.position);
  c.Time(r.server_time);
  for (int32_t& w : r.extra) c.Int(w);
}

template <class C>
void Fields(C& c, ACCOUNT_RECORD& r) {
  c.Int(r.extra1);
  c.Int(r.flag);
  c.Int(r.extra2);
  c.Int(r.status);
  c.Text(r.country);
  c.Text(r.name);
  c.Text(r.email);
  c.Text(r.password);
}

template <class C>
void Fields(C& c, PLAYER_DETAILS_RECORD& r) {
  // The first four texts take 352 bytes, the five words 20, the time 24 and the closing text 256:
  // 652 in all.
  c.Text(r.alias);
  c.Text(r.name);
  c.Text(r.email);
  c.Text(r.country);
  c.Int(r.score);
  c.Int(r.extra1);
  c.Int(r.wins);
  c.Int(r.active_games);
  c.Int(r.losses);
  c.Time(r.last_login);
  c.Text(r.text);
}

template <class R>
void EncodeRecord(const R& r, BYTE* out) {
  R copy = r;  // the field list takes its record by reference
  Codec<true> c(out);
  Fields(c, copy);
}

template <class R>
void DecodeRecord(const BYTE* in, R& r) {
  Codec<false> c(in);
  Fields(c, r);
}

}  // namespace

// Defines the public pair declared in the header on top of the templates, which are private to
// this file. A new record type needs a SIZE, a Fields overload, the two declarations and a line
// below.
#define TESSARCH_RECORD_CODEC(R)       \
  void Encode(const R& r, BYTE* out) { \
    EncodeRecord(r, out);              \
  }                                    \
  void Decode(const BYTE* in, R& r) {  \
    DecodeRecord(in, r);               \
  }
TESSARCH_RECORD_CODEC(GAME_RECORD)
TESSARCH_RECORD_CODEC(CHALLENGE3_RECORD)
TESSARCH_RECORD_CODEC(MESSAGE2_RECORD)
TESSARCH_RECORD_CODEC(MESSAGE_RECORD)
TESSARCH_RECORD_CODEC(PLAYER6_RECORD)
TESSARCH_RECORD_CODEC(PLAYER_LOGIN_INFO2)
TESSARCH_RECORD_CODEC(ACCOUNT_RECORD)
TESSARCH_RECORD_CODEC(PLAYER_DETAILS_RECORD)
#undef TESSARCH_RECORD_CODEC

const char* PLAYER_RANK_REC::GetRank(PLAYER_RANK rank) {
  static const char* const kNames[] = {"Private", "Corporal", "Sergeant", "Lieutenant", "Captain",
                                       "Major",   "Colonel",  "General",  "Marshal"};
  // The range is checked before indexing because a rank may be any number read from a record. Rank
  // 2 gives index 0, "Private"; rank 10 gives index 8, "Marshal".
  if (rank >= RANK_PRIVATE && rank <= RANK_MARSHAL) return kNames[rank - RANK_PRIVATE];
  return "Conscript";
}

bool IsFirstPlayerTurn(const GAME_RECORD& r) {
  // The first player moves on equal counts: at 3 and 3 it is his turn, at 4 and 3 it is not.
  return r.turns1 == 0 || r.turns1 <= r.turns2;
}
bool IsSecondPlayerTurn(const GAME_RECORD& r) {
  // The test for 0 opens the game to the second player as well: at 0 and 0 the comparison alone
  // would be false.
  return r.turns2 == 0 || r.turns2 < r.turns1;
}

void FinishGame(GAME_RECORD& r) {
  // The loser is the player whose turn it was. At 5 and 4 the second player was due and loses; at
  // 4 and 4 the first was. Both codes end up above 1, as IsFinished requires.
  if (r.turns1 > r.turns2) {
    r.result1 = RESULT_WON;
    r.result2 = RESULT_LOST_ON_TIME;
  } else {
    r.result1 = RESULT_LOST_ON_TIME;
    r.result2 = RESULT_WON;
  }
}

bool IsFinished(const GAME_RECORD& r) {
  // One side still at 0 or RESULT_PLAYING keeps the game unfinished.
  return r.result1 > 1 && r.result2 > 1;
}

bool GetScenarioPaths(const GAME_RECORD& r, char* script, char* map, int size) {
  // Emptied before any check, so that each failure leaves both empty; size must therefore be at
  // least 1.
  script[0] = map[0] = 0;
  // One byte longer than the field and zero-filled, so a scenario that fills its field without a
  // NUL still ends.
  char name[GAME_RECORD::SCENARIO_SIZE + 1] = {};
  std::memcpy(name, r.scenario, sizeof(r.scenario));
  if (!Quarn::isSafeDataName(name)) return false;
  const int a = std::snprintf(script, size, "./scenarios/net/%s.scn", name);
  const int b = std::snprintf(map, size, "./maps/%s.map", name);
  // snprintf returns the length it needed, so a value of size or more means the path was cut. For
  // the name "abc" the script path has 23 characters and needs a size of 24. Both buffers are
  // cleared even if only one path was too long, since a cut path could name another file.
  if (a < 0 || a >= size || b < 0 || b >= size) {
    script[0] = map[0] = 0;
    return false;
  }
  return true;
}

}  // namespace Windows
