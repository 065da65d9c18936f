// Online time stamps and their conversion, turn limits, the protocol
// version, the short form of a map name and the CRC-32 of stored turns.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rules/data/gamerecord.h"

namespace Windows {

// XTIME as a value with its conversions. Calendar times are read and made
// as UTC, so a conversion never depends on the time zone; only differences
// of converted times are ever used.
class XTime {
 public:
  int32_t year = 0;
  int32_t month = 0;  // from 0
  int32_t day = 0;    // from 0
  int32_t hour = 0;
  int32_t minute = 0;
  int32_t second = 0;

  XTime() = default;
  // Seconds since 1970, split as UTC.
  explicit XTime(int64_t seconds);
  // 14 digits "YYYYMMDDhhmmss" (month and day from 1); a text that is
  // shorter or holds other characters gives the zero time.
  explicit XTime(const char* timestamp);
  XTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second)
      : year(year), month(month), day(day), hour(hour), minute(minute), second(second) {}
  explicit XTime(const XTIME& t) : XTime(t.year, t.month, t.day, t.hour, t.minute, t.second) {}

  XTIME ToXTIME() const { return {year, month, day, hour, minute, second}; }

  // The fields as a calendar time in seconds since 1970.
  int64_t GetStandardTime() const;
  // Writes "YYYYMMDDhhmmss" (month + 1, day + 1) and its terminator into
  // out, which holds at least TIMESTAMP_SIZE bytes; returns the characters
  // written.
  int toTimestamp(char* out) const;

  static constexpr int TIMESTAMP_SIZE = 32;
};

// Seconds of an XTIME through XTime::GetStandardTime.
int64_t GetStandardTime(const XTIME& t);

// The turn limit {2000, 0, days}: 1, 3, 7 or 14 days; anything else is 14.
int GetTurnLimitDays(const XTIME& limit);
XTIME MakeTurnLimit(int days);

// The protocol version sent at login.
int GetProtocolVersion();

// Short map name for replay file names: the initials of a name with spaces,
// else its first 3 characters, in upper case. Splits `name` in place (its
// spaces become NULs): pass a copy when the name is needed afterwards.
// `out` holds at least as many bytes as the name. A null name gives "".
void GetShortMapName(char* name, char* out);

// CRC-32 (ISO 3309, zlib's crc32); 0 for no bytes.
uint32_t CRC32(const void* data, size_t length);

}  // namespace Windows
