// The record of one online game and the time stamp it carries. The store of
// online games keeps it in info.bin and the game state reads its two player
// names; the online library encodes and decodes it.
#pragma once

#include <cstdint>

namespace Windows {

// A calendar time as the lobby server sends it: month and day count from 0.
struct XTIME {
  int32_t year = 0;
  int32_t month = 0;
  int32_t day = 0;
  int32_t hour = 0;
  int32_t minute = 0;
  int32_t second = 0;

  static constexpr int SIZE = 24;

  // Field by field from the year down; equal stamps are not less.
  bool operator<(const XTIME& o) const {
    const int32_t a[6] = {year, month, day, hour, minute, second};
    const int32_t b[6] = {o.year, o.month, o.day, o.hour, o.minute, o.second};
    for (int i = 0; i < 6; ++i)
      if (a[i] != b[i]) return a[i] < b[i];
    return false;
  }
  bool operator==(const XTIME&) const = default;
};

// One online game, 284 bytes in files and packets (little-endian words).
// `names` is the two player fields seen as one array: names[0] is
// `player1` (side 0, moves first), names[1] is `player2`.
struct GAME_RECORD {
  static constexpr int NAME_SIZE = 32;
  static constexpr int SCENARIO_SIZE = 32;
  static constexpr int EXTRA_TEXT_SIZE = 64;
  static constexpr int SIZE = 284;

  uint32_t game_id = 0;
  union {
    struct {
      char player1[NAME_SIZE];
      char player2[NAME_SIZE];
    };
    char names[2][NAME_SIZE] = {};
  };
  char scenario[SCENARIO_SIZE] = {};
  int32_t extra1 = 0;
  int32_t result1 = 0;
  int32_t result2 = 0;
  char extra_text[EXTRA_TEXT_SIZE] = {};
  int32_t turns1 = 0;
  int32_t turns2 = 0;
  XTIME last_turn1;
  XTIME last_turn2;
  XTIME turn_limit;
  XTIME issue_date;
  int32_t extra2 = 0;
};
static_assert(sizeof(GAME_RECORD::names) == 2 * GAME_RECORD::NAME_SIZE);

}  // namespace Windows
