// Layout records of the text table.
#include "frontend/panels/layout.h"

#include <cstdlib>

#include "ui/core/xwin.h"

namespace Windows {

// Turns a text record into integers by skipping separators and letting strtoul move the pointer
// past each number.
int ReadLayoutRecord(const char* key, int32_t* out, int count, int hexIndex) {
  const char* p = XWin::TestString(key);
  if (!p) p = XWin::GetString(key);  // reports the missing record
  int read = 0;
  while (p && *p && read < count) {
    while (*p == ' ' || *p == ',' || *p == '\t' || *p == '"') ++p;
    if (!*p) break;
    char* end = nullptr;
    const unsigned long value = std::strtoul(p, &end, read == hexIndex ? 16 : 10);
    // No digits were taken, so reading stops and the count so far is returned.
    if (end == p) break;
    out[read++] = static_cast<int32_t>(value);
    p = end;
  }
  return read;
}

}  // namespace Windows
