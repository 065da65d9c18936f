// Times in the server's clock, deadlines and player names for the lobby.
#include "online/store/deadlines.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "online/base/onlinetime.h"
#include "online/base/session.h"
#include "online/store/clientstorage.h"

namespace Windows {
namespace {

// The offset is local minus server, so subtracting it turns the local clock into the server's:
// local 1000 with offset 40 gives 960. Without time.bin the offset is 0 and the local clock stands
// in unchanged.
int64_t ServerNow() {
  int32_t offset = 0;
  Online::XClientStorage::GetServerTime(offset);
  return Online::Now() - offset;
}

// A record whose player1 is not the current alias counts as the second seat, even when player2
// does not match either.
bool HoldsFirstSeat(const GAME_RECORD& r) {
  return IsPlayer(r.player1);
}

// True when format holds only integer conversions ("%d", "%i", "%u", with
// flags and a width) and at most `count` of them, besides "%%".
bool IsIntegerFormat(const char* format, int count) {
  for (const char* p = format; *p; ++p) {
    if (*p != '%') continue;
    // The step lands on the character after the percent sign, so "%%" is passed as a pair. A lone
    // percent sign at the end lands on the terminator, which the test below refuses.
    if (*++p == '%') continue;
    while (*p && std::strchr("-+ 0#", *p)) ++p;
    while (*p >= '0' && *p <= '9') ++p;
    // The terminator is tested first because strchr would find it in "diu" too. Each conversion
    // uses up one argument: "%d %d" with a count of 1 fails at the second. Fewer conversions than
    // arguments pass, since snprintf ignores the surplus.
    if (!*p || !std::strchr("diu", *p) || --count < 0) return false;
  }
  return true;
}

// Formats a text of the text tables with integer arguments. A text with any
// other conversion is copied as it stands, never used as a format.
template <class... Args>
void FormatText(char* buffer, int size, const char* format, Args... args) {
  if (!IsIntegerFormat(format, sizeof...(Args))) {
    std::snprintf(buffer, static_cast<size_t>(size), "%s", format);
    return;
  }
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
  std::snprintf(buffer, static_cast<size_t>(size), format, args...);
#pragma GCC diagnostic pop
}

}  // namespace

int64_t TimeAgo(const XTIME& t) {
  return ServerNow() - GetStandardTime(t);
}

int64_t RestToDeadline(const XTIME& t, const XTIME& turnLimit) {
  // The days are widened before multiplying, so the product is made in 64 bits. A limit of 2 days
  // on a turn begun 50 hours ago gives 172800 - 180000 = -7200.
  return static_cast<int64_t>(GetTurnLimitDays(turnLimit)) * 86400 + GetStandardTime(t) -
         ServerNow();
}

int64_t RestToDeadline(const GAME_RECORD& record) {
  return RestToDeadline(HoldsFirstSeat(record) ? record.last_turn2 : record.last_turn1,
                        record.turn_limit);
}

bool isOpponentTurnTimeUp(const GAME_RECORD& record) {
  // This picks the opposite turn from RestToDeadline(record). Exactly 0 seconds left is not yet
  // up.
  return RestToDeadline(HoldsFirstSeat(record) ? record.last_turn1 : record.last_turn2,
                        record.turn_limit) < 0;
}

int64_t RestToDeadline(const XTIME& t, const XTIME& turnLimit, char* buffer, int size, bool flag) {
  const int64_t left = RestToDeadline(t, turnLimit);
  if (!buffer || size <= 0) return left;
  FormatText(buffer, size, Online::LookupText("ni_001a"), GetTurnLimitDays(turnLimit));
  if (left <= 0 && flag) {
    const size_t used = std::strlen(buffer);
    // snprintf has terminated the first text inside the buffer, so at least one byte remains and a
    // long second text is cut, not overrun.
    std::snprintf(buffer + used, static_cast<size_t>(size) - used, "%s",
                  Online::LookupText("ni_056"));
  }
  return left;
}

const char* GetIssueDate(const XTIME& t) {
  static char buffer[256];
  buffer[0] = 0;
  const int64_t ago = TimeAgo(t);
  if (ago > 0) {
    // Seconds are dropped: 93784 gives 1 day, 2 hours and 3 minutes, with 4 seconds left over.
    const int days = static_cast<int>(ago / 86400);
    const int hours = static_cast<int>(ago % 86400 / 3600);
    const int minutes = static_cast<int>(ago % 86400 % 3600 / 60);
    FormatText(buffer, sizeof(buffer), Online::LookupText("ni_001"), days, hours, minutes);
  }
  return buffer;
}

bool IsPlayer(const char* name) {
  return name && std::strcmp(name, Online::CurrentAlias()) == 0;
}

const char* RankText(int32_t rank) {
  const char* key = PLAYER_RANK_REC::GetRank(static_cast<PLAYER_RANK>(rank));
  const char* text = Online::LookupText(key);
  return text[0] ? text : key;
}

const char* FullName(const char* alias) {
  static std::string buffer;
  buffer = alias ? alias : "";
  PLAYER6_RECORD record;
  // Nothing is cached, so each call with an alias reads the stored player list again.
  if (alias && Online::XClientStorage::GetPlayerInfo(alias, record))
    buffer = std::string(RankText(record.rank)) + " " + alias;
  return buffer.c_str();
}

}  // namespace Windows
