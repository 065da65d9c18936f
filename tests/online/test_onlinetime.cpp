// Online time stamps under several time zones, turn limits, short map
// names, the protocol version and the CRC-32.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "online/base/onlinetime.h"

using namespace Windows;

namespace {

// Runs body under each time zone, then restores the caller's.
template <class F>
void InEveryTimeZone(F&& body) {
  // The value is copied because setenv may invalidate the pointer from getenv. Afterwards old
  // serves only to tell whether TZ was set at all.
  const char* old = std::getenv("TZ");
  const std::string saved = old ? old : "";
  // One zone without clock changes, one west of UTC with northern summer time and one east of it
  // with southern summer time.
  for (const char* tz : {"UTC0", "EST5EDT,M3.2.0,M11.1.0", "NZST-12NZDT,M9.5.0,M4.1.0/3"}) {
    SCOPED_TRACE(tz);
    setenv("TZ", tz, 1);
    // Changing the variable is not enough: tzset makes the C library read it again.
    tzset();
    body();
  }
  // A variable that was unset is removed again, since an empty TZ is not the same as none.
  if (old)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

TEST(OnlineTime, SecondsAndCalendarFieldsRoundTripInEveryTimeZone) {
  InEveryTimeZone([] {
    // 2004-01-01 09:05:07 UTC, and a time inside a daylight-saving change.
    const XTime t(int64_t{1072947907});
    EXPECT_EQ(t.year, 2004);
    // Month and day count from 0, so 1 January is month 0, day 0.
    EXPECT_EQ(t.month, 0);
    EXPECT_EQ(t.day, 0);
    EXPECT_EQ(t.hour, 9);
    EXPECT_EQ(t.minute, 5);
    EXPECT_EQ(t.second, 7);
    // 1710054000 is 2024-03-10 07:00 UTC, the moment the second zone's clocks go from 2:00 to
    // 3:00. The noon-to-noon check below spans that change: counted in local time it would give
    // 82800 seconds.
    for (int64_t s : {int64_t{1072947907}, int64_t{1710054000}, int64_t{1711846800}, int64_t{0}})
      EXPECT_EQ(XTime(s).GetStandardTime(), s) << s;
    // A day is always 86400 seconds, across a clock change as well.
    EXPECT_EQ(XTime(2024, 2, 9, 12, 0, 0).GetStandardTime() -
                  XTime(2024, 2, 8, 12, 0, 0).GetStandardTime(),
              86400);
  });
}

TEST(OnlineTime, TimestampTextRoundTrips) {
  char text[XTime::TIMESTAMP_SIZE];
  const XTime t(2004, 0, 0, 9, 5, 7);
  // The returned 14 counts the digits without the terminator; the zero-based month and day are
  // both printed as 01.
  EXPECT_EQ(t.toTimestamp(text), 14);
  EXPECT_STREQ(text, "20040101090507");
  const XTime back(text);
  EXPECT_EQ(back.ToXTIME(), t.ToXTIME());
  EXPECT_EQ(XTime("2004010109").ToXTIME(), XTIME{});      // too short
  EXPECT_EQ(XTime("2004x101090507").ToXTIME(), XTIME{});  // not digits
}

TEST(OnlineTime, TurnLimitsHonourOneThreeSevenAndFourteenDays) {
  struct Case {
    XTIME limit;
    int days;
  };
  // A limit is a date in year 2000, month 0, whose day field is the number of days. Anything else,
  // such as day 5 or year 2001, falls back to 14.
  const Case cases[] = {{{2000, 0, 7}, 7},   {{2000, 0, 1}, 1},  {{2000, 0, 3}, 3},
                        {{2000, 0, 14}, 14}, {{2000, 0, 5}, 14}, {{2001, 0, 7}, 14},
                        {{2000, 1, 7}, 14},  {{2000, 0, 0}, 14}};
  for (const Case& c : cases)
    EXPECT_EQ(GetTurnLimitDays(c.limit), c.days)
        << c.limit.year << "/" << c.limit.month << "/" << c.limit.day;
  EXPECT_EQ(MakeTurnLimit(3), (XTIME{2000, 0, 3, 0, 0, 0}));
}

TEST(OnlineTime, TimeStampsOrderFieldByField) {
  const XTIME a{2004, 3, 2, 1, 0, 10};
  const XTIME b{2004, 3, 2, 1, 0, 11};
  EXPECT_TRUE(a < b);
  EXPECT_FALSE(b < a);
  EXPECT_FALSE(a < a);
  // The year decides first, although month 11 and day 30 are larger than 0 and 0.
  EXPECT_TRUE((XTIME{2004, 11, 30}) < (XTIME{2005, 0, 0}));
}

TEST(OnlineTime, ShortMapNames) {
  struct Case {
    const char* name;
    const char* shortName;
  };
  // A single word gives its first three letters, several words their initials, all in capitals;
  // extra blanks are skipped.
  const Case cases[] = {{"islands10", "ISL"},  {"sea", "SEA"},         {"ab", "AB"},
                        {"great lakes", "GL"}, {" two  words ", "TW"}, {"", ""}};
  for (const Case& c : cases) {
    // The name needs a writable copy because the call modifies it, and "junk" shows that an empty
    // name still clears the output.
    char name[64], out[64] = "junk";
    std::strcpy(name, c.name);
    GetShortMapName(name, out);
    EXPECT_STREQ(out, c.shortName) << c.name;
  }
  char name[] = "great lakes";
  char out[16];
  GetShortMapName(name, out);
  EXPECT_STREQ(name, "great");  // the caller's text is split in place
  GetShortMapName(nullptr, out);
  EXPECT_STREQ(out, "");
}

TEST(OnlineTime, CrcAndProtocolVersion) {
  // 0xCBF43926 is the standard check value of CRC-32 for these nine digits.
  EXPECT_EQ(CRC32("123456789", 9), 0xCBF43926u);
  EXPECT_EQ(CRC32("", 0), 0u);
  EXPECT_EQ(GetProtocolVersion(), 4117);
}

}  // namespace
