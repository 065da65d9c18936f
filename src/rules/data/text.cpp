// The text readers' tokens, case change, folders and the line reader of the text tables.
#include "rules/data/text.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "rules/data/stream.h"

namespace {

// Cuts lines into tokens, changes case, makes folders and reads lines from a stream. The number
// readers copy the next token into a buffer of their own through the text form of GetToken,
// convert it, and hand back the place where reading goes on, so calls can be chained along a line.
// A failure carries through such a chain, as the token functions answer a null line with null.
inline bool IsBlank(unsigned char c) {
  return c >= 1 && c <= 32;
}

}  // namespace

const char* GetToken(const char* line, char* token) {
  if (!line) return nullptr;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(line);
  while (IsBlank(*p)) ++p;
  if (*p == '"') {
    const unsigned char* start = p + 1;
    const unsigned char* end = start;
    while (*end && *end != '"') ++end;
    // The scan stopped at the terminator, so the quote never closes; token is left unwritten.
    if (*end != '"') return nullptr;
    const size_t n = static_cast<size_t>(end - start);
    std::memcpy(token, start, n);
    token[n] = '\0';
    return reinterpret_cast<const char*>(end + 1);
  }
  // A comma met at once gives an empty token and a pointer still on that comma; the caller has to
  // step over it or the next call gives the same empty token.
  const unsigned char* end = p;
  while (*end > 32 && *end != ',') ++end;
  const size_t n = static_cast<size_t>(end - p);
  std::memcpy(token, p, n);
  token[n] = '\0';
  return reinterpret_cast<const char*>(end);
}

const char* GetToken(const char* line, int* value) {
  if (!line) return nullptr;
  std::string token(std::strlen(line) + 1, '\0');
  const char* next = GetToken(line, token.data());
  if (!next || token[0] == '\0') return nullptr;
  // Like atoi, but out-of-range text is pulled into the int range instead of
  // being undefined.
  errno = 0;
  long v = std::strtol(token.c_str(), nullptr, 10);
  // Matters where long is wider than int: "3000000000" becomes 2147483647.
  if (v > INT_MAX) v = INT_MAX;
  if (v < INT_MIN) v = INT_MIN;
  *value = static_cast<int>(v);
  return next;
}

const char* GetTokenHex(const char* line, int* value) {
  if (!line) return nullptr;
  std::string token(std::strlen(line) + 1, '\0');
  const char* next = GetToken(line, token.data());
  if (!next || token[0] == '\0') return nullptr;
  char* end = nullptr;
  const char* digits = token.c_str();
  const unsigned long long v = std::strtoull(digits, &end, 16);
  // No digit was converted; without this test such text would pass for a real 0.
  if (end == digits) return nullptr;
  // Values wrap to 32 bits: "FFFFFFFF" is -1.
  *value = static_cast<int>(static_cast<uint32_t>(v));
  return next;
}

char* vStrUpr(char* text) {
  if (!text) return text;
  for (char* p = text; *p; ++p)
    *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
  return text;
}

char* vStrLwr(char* text) {
  if (!text) return text;
  return Quarn::foldCaseInPlace(text);
}

int vMkDir(const char* path) {
  if (!path) return -1;
  std::string p(path);
  for (char& c : p)
    if (c == '\\') c = '/';
  return ::mkdir(p.c_str(), 0700) == 0 ? 0 : -1;
}

int vRmDir(const char*) {
  return 1;
}

void ReportInfo(const char* text) {
  std::printf("INFO: %s\n", text ? text : "");
}
void ReportError(const char* text) {
  std::printf("ERROR: %s\n", text ? text : "");
}

int UniGets(char* buffer, int size, Windows::XStream* stream) {
  if (!buffer || size < 2 || !stream) return 0;
  int n = 0;
  for (;;) {
    // Tested before the read, so no byte is lost when the buffer is full: with size 4, "abcde" and
    // a line feed come back as "abc", then "de".
    if (n == size - 1) {
      buffer[n] = '\0';
      return 1;
    }
    unsigned char c;
    if (!stream->Read(&c, 1)) {
      buffer[0] = '\0';
      return 0;
    }
    if (c == 13) continue;
    if (c == 10) {
      buffer[n] = '\0';
      return 1;
    }
    buffer[n++] = static_cast<char>(c);
  }
}
