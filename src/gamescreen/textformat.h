// Texts of the text tables used as format strings: a table's text is data,
// so its conversions are checked against the arguments before it is used.
#pragma once

#include <string>

namespace Windows {

// The text of the key formatted with the arguments. `expect` names the
// arguments' kinds in order ('d' int, 's' string, 'f' double); a text whose
// conversions differ (or that uses '*' or 'n') is logged and returned as it
// stands. A missing key gives "".
std::string FormatText(const char* key, const char* expect, ...);
// Whether the format's conversions are exactly `expect`.
bool FormatMatches(const char* format, const char* expect);
// The first integer of the key's text; 0 when the key or the number is
// missing.
int TextToken(const char* key);

}  // namespace Windows
