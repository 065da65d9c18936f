// Online time stamps, turn limits, short map names and the CRC-32.
#include "online/base/onlinetime.h"

#include <zlib.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace Windows {

XTime::XTime(int64_t seconds) {
  const time_t t = static_cast<time_t>(seconds);
  struct tm tm {};
  // On failure the fields keep their zero defaults.
  if (!gmtime_r(&t, &tm)) return;
  year = tm.tm_year + 1900;
  month = tm.tm_mon;
  day = tm.tm_mday - 1;
  hour = tm.tm_hour;
  minute = tm.tm_min;
  second = tm.tm_sec;
}

XTime::XTime(const char* timestamp) {
  if (!timestamp) return;
  // All 14 characters are checked before any field is set, so bad text leaves no half-filled time.
  // A terminator is no digit, so short text is not read past its end.
  for (int i = 0; i < 14; ++i)
    if (!std::isdigit(static_cast<unsigned char>(timestamp[i]))) return;
  auto digits = [&](int from, int count) {
    int v = 0;
    for (int i = from; i < from + count; ++i) v = v * 10 + (timestamp[i] - '0');
    return v;
  };
  year = digits(0, 4);
  month = digits(4, 2) - 1;
  day = digits(6, 2) - 1;
  hour = digits(8, 2);
  minute = digits(10, 2);
  second = digits(12, 2);
}

int64_t XTime::GetStandardTime() const {
  struct tm tm {};
  tm.tm_year = year - 1900;
  tm.tm_mon = month;
  // Undoes the day from 0: the limit {2000, 0, 14} becomes 15 January, 14 days or 1209600 seconds
  // after {2000, 0, 0}.
  tm.tm_mday = day + 1;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  return static_cast<int64_t>(timegm(&tm));
}

int XTime::toTimestamp(char* out) const {
  return std::snprintf(out, TIMESTAMP_SIZE, "%04d%02d%02d%02d%02d%02d", year, month + 1, day + 1,
                       hour, minute, second);
}

int64_t GetStandardTime(const XTIME& t) {
  return XTime(t).GetStandardTime();
}

int GetTurnLimitDays(const XTIME& limit) {
  if (limit.year != 2000 || limit.month != 0) return 14;
  switch (limit.day) {
    case 1:
    case 3:
    case 7:
    case 14:
      return limit.day;
    default:
      return 14;
  }
}

XTIME MakeTurnLimit(int days) {
  // Days are not checked here; MakeTurnLimit(5) reads back as 14 through GetTurnLimitDays.
  return XTIME{2000, 0, days, 0, 0, 0};
}

int GetProtocolVersion() {
  return 4117;
}

void GetShortMapName(char* name, char* out) {
  out[0] = 0;
  if (!name) return;
  // "Big Red Hill" gives "BRH". strtok_r skips runs of spaces, so a name of spaces alone gives "".
  if (std::strchr(name, ' ')) {
    int n = 0;
    char* save = nullptr;
    for (char* word = strtok_r(name, " ", &save); word; word = strtok_r(nullptr, " ", &save))
      out[n++] = word[0];
    out[n] = 0;
  } else {
    std::strncpy(out, name, 3);
    // strncpy writes no terminator when the name has 3 or more characters, so it is set here:
    // "Oasis" gives "OAS".
    out[std::strlen(name) < 3 ? std::strlen(name) : 3] = 0;
  }
  for (char* c = out; *c; ++c) *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
}

uint32_t CRC32(const void* data, size_t length) {
  if (length == 0) return 0;
  uLong crc = crc32(0L, Z_NULL, 0);
  const Bytef* p = static_cast<const Bytef*>(data);
  while (length > 0) {
    // zlib takes a 32-bit length, so longer data goes through in pieces of at most 2^30 bytes,
    // each continuing the running value.
    const uInt chunk = length > (1u << 30) ? (1u << 30) : static_cast<uInt>(length);
    crc = crc32(crc, p, chunk);
    p += chunk;
    length -= chunk;
  }
  return static_cast<uint32_t>(crc);
}

}  // namespace Windows
