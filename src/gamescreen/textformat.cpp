// Checked formatting of table texts.
#include "gamescreen/textformat.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/base/logging.h"
#include "ui/core/xwin.h"

namespace Windows {

// Reduces each conversion to one letter and compares the row of letters: "%d of %5.1f%%" gives
// "df". Length modifiers are refused, so "%ld" does not match "d"; the argument would be read with
// the wrong size.
bool FormatMatches(const char* format, const char* expect) {
  std::string kinds;
  for (const char* p = format; *p; ++p) {
    if (*p != '%') continue;
    ++p;
    if (*p == '%') continue;
    while (*p && std::strchr("-+ #0123456789.", *p)) ++p;
    switch (*p) {
      case 'd':
      case 'i':
      case 'u':
      case 'x':
      case 'X':
      case 'c':
        kinds += 'd';
        break;
      case 's':
        kinds += 's';
        break;
      case 'f':
      case 'F':
      case 'g':
      case 'G':
      case 'e':
      case 'E':
        kinds += 'f';
        break;
      default:
        return false;  // '*', 'n', 'p', an unfinished conversion
    }
  }
  return kinds == expect;
}

std::string FormatText(const char* key, const char* expect, ...) {
  const char* format = XWin::TestString(key);
  if (!format) {
    XSmartLog::WriteWarning("Record for '%s' key not found!", key);
    return "";
  }
  if (!FormatMatches(format, expect)) {
    XSmartLog::WriteWarning("Text '%s' does not take the arguments %s; shown as it stands", key,
                            expect);
    return format;
  }
  va_list args;
  va_start(args, expect);
  va_list copy;
  va_copy(copy, args);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  // The first pass writes nothing and only counts the characters. It walks a copy of the
  // arguments, because a va_list that vsnprintf has used can't be read again by the second pass.
  const int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string out;
  // A negative count is a formatting error and zero an empty text; both give "".
  if (n > 0) {
    std::vector<char> buffer(static_cast<size_t>(n) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    out.assign(buffer.data(), static_cast<size_t>(n));
  }
#pragma GCC diagnostic pop
  va_end(args);
  return out;
}

int TextToken(const char* key) {
  const char* text = XWin::TestString(key);
  if (!text) return 0;
  while (*text && !(*text == '-' || (*text >= '0' && *text <= '9'))) ++text;
  // "Range: 12 hexes" gives 12. Without a digit or minus the scan stops at the terminator, where
  // strtol gives 0.
  return static_cast<int>(std::strtol(text, nullptr, 10));
}

}  // namespace Windows
