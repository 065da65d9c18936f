// The Microsoft C library's string calls: case-blind comparison, case change, itoa and the no-ops.
#include "platform/win32/strings.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "platform/win32/textcase.h"

namespace {

// Letters folded to lower case; bytes compared as signed characters.
int compareFolded(const char* a, const char* b, long n) {
  // A negative n means no limit, and the loop then ends at a terminator or a difference.
  for (long i = 0; n < 0 || i < n; ++i) {
    int ca = static_cast<signed char>(Quarn::foldCase(a[i]));
    int cb = static_cast<signed char>(Quarn::foldCase(b[i]));
    // Tested before the order of the bytes, because bytes from 0x80 up are negative and would sort
    // below the terminator. "a" against "a\xE9" gives -1 here, where comparing 0 with -23 would
    // give 1.
    if (a[i] == '\0' || b[i] == '\0') {
      if (a[i] == b[i]) return 0;
      return a[i] == '\0' ? -1 : 1;
    }
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return 0;
}

}  // namespace

extern "C" {

char* itoa(int value, char* buffer, int radix) {
  // buffer needs 12 bytes for "-2147483648" and its terminator. Radix 16 prints the bit pattern,
  // so -1 becomes "ffffffff".
  if (radix == 10)
    std::sprintf(buffer, "%d", value);
  else if (radix == 16)
    std::sprintf(buffer, "%x", static_cast<unsigned>(value));
  else
    throw std::logic_error("Unknown base value.");
  return buffer;
}

int stricmp(const char* a, const char* b) {
  return compareFolded(a, b, -1);
}

int strnicmp(const char* a, const char* b, int n) {
  // Must come first, as compareFolded would take a negative n as unlimited.
  if (n <= 0) return 0;
  return compareFolded(a, b, n);
}

char* strupr(char* text) {
  // Clearing bit 0x20 turns 'a' (0x61) into 'A' (0x41).
  for (char* p = text; *p; ++p)
    if (std::isalpha(static_cast<unsigned char>(*p))) *p = static_cast<char>(*p & ~0x20);
  return text;
}

char* strlwr(char* text) {
  return Quarn::foldCaseInPlace(text);
}

char* strnset(char* text, int, size_t) {
  return text;
}

int SwapShortMemory(const void* value) {
  return value != nullptr ? 1 : 0;
}
}

namespace Windows {

char* lstrcpyA(char* to, const char* from) {
  return std::strcpy(to, from);
}
char* lstrcatA(char* to, const char* from) {
  return std::strcat(to, from);
}

}  // namespace Windows
