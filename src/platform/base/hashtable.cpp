// Ordered text tables: the "key: value" lines, the form encoding and the option parser.
#include "platform/base/hashtable.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/base/timestuff.h"

namespace Quarn {

namespace {

// Turns text into table entries and back. On the reading side, read() fills a small buffer and
// parse() passes it to parseKeyValueLines, which stores the complete lines and moves an unfinished
// tail to the front, where the next read appends to it. On the writing side, each entry goes out
// as one line through writeAll, which retries after a signal and treats a short write as failure.
// The form encoding and parseOptions work in memory only.
bool writeAll(int fd, const std::string& s) {
  ssize_t n;
  do {
    n = ::write(fd, s.data(), s.size());
  } while (n < 0 && errno == EINTR);
  return n == static_cast<ssize_t>(s.size());
}

}  // namespace

// Returns 1 once the ending line is met, 0 when more input is needed. "a: 1\nb: 2\nc" stores a and
// b, leaves "c" with len 1 and returns 0. The byte at buf[len] must be readable, as it moves along
// with the tail.
int parseKeyValueLines(HashTable& table, char*& buf, int& len, LineBlockEnd end,
                       void (*foldKey)(std::string& key)) {
  char* const start = buf;
  int result = 0;
  while (len > 0) {
    char* nl = static_cast<char*>(std::memchr(buf, '\n', static_cast<size_t>(len)));
    if (!nl) break;
    // The first colon splits the line, so "Host: a:80" keeps "a:80" as its value.
    char* colon = static_cast<char*>(std::memchr(buf, ':', static_cast<size_t>(nl - buf)));
    if (colon) {
      std::string key(buf, colon);
      if (foldKey) foldKey(key);
      const char* v = colon + 1;
      while (v < nl && (*v == ' ' || *v == '\t')) ++v;
      const char* vend = nl;
      if (vend > v && vend[-1] == '\r') --vend;
      table[key] = std::string(v, vend);
    } else {
      // Any other line without a colon is skipped.
      const bool crlf = nl == buf + 1 && buf[0] == '\r';
      if ((end == LineBlockEnd::kEmptyLine && (nl == buf || crlf)) ||
          (end == LineBlockEnd::kCrLfLine && crlf)) {
        // The ending line is consumed too; what follows it stays in the buffer for the caller.
        len -= static_cast<int>(nl - buf) + 1;
        buf = nl + 1;
        result = 1;
        break;
      }
    }
    len -= static_cast<int>(nl - buf) + 1;
    buf = nl + 1;
  }
  if (len <= 0) {
    len = 0;
    *start = '\0';
  } else if (buf != start) {
    // Keep the unused bytes (and the zero byte after them) at the front.
    std::memmove(start, buf, static_cast<size_t>(len) + 1);
  }
  buf = start;
  return result;
}

int ReadWrite_HashTable_Newline::parse(HashTable& table, char*& buf, int& len) {
  return parseKeyValueLines(table, buf, len,
                            endsAtBlankLine ? LineBlockEnd::kEmptyLine : LineBlockEnd::kNone);
}

int ReadWrite_HashTable_Newline::read(HashTable& table, int fd) {
  char buffer[512];
  int kept = 0;
  for (;;) {
    // One byte stays free for the terminator. A line that fills the buffer makes this a read of
    // zero bytes, which ends the loop with 0.
    ssize_t n = ::read(fd, buffer + kept, static_cast<size_t>(511 - kept));
    if (n < 0 && errno == EAGAIN) {
      // A non-blocking descriptor without data is polled once a second, with no limit.
      Windows::Sleep(1000);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return 0;
    kept += static_cast<int>(n);
    buffer[kept] = '\0';
    char* p = buffer;
    int len = kept;
    int r = parse(table, p, len);
    kept = len;
    if (r == 1) return 1;
  }
}

int ReadWrite_HashTable_Newline::write(const HashTable& table, int fd) {
  for (const auto& [key, value] : table) {
    std::string line;
    line.reserve(key.size() + value.size() + 3);
    line.append(key).append(": ").append(value).append("\n");
    if (!writeAll(fd, line)) return 0;
  }
  return 1;
}

// Appends to the text already in out, unescaped and with "&" after the last pair too: "a=1&b=2&".
int ReadWrite_HashTable_Url::write(const HashTable& table, std::string* out) {
  if (!out) return 0;
  for (const auto& [key, value] : table) out->append(key).append("=").append(value).append("&");
  return 1;
}

void parseOptions(int argc, char* const* argv, int* count, char*** args, const char* optString,
                  HashTable* options) {
  if (count) *count = 0;
  if (!args) return;
  // At most argc - 1 entries are stored, so a null entry always ends the array.
  size_t slots = argc > 1 ? static_cast<size_t>(argc) : 1;
  *args = static_cast<char**>(std::calloc(slots, sizeof(char*)));
  if (!*args || argc <= 1 || !argv) return;
  int found = 0;
  for (int i = 1; i < argc; ++i) {
    char* arg = argv[i];
    if (!arg) continue;
    // Only the first letter after "-" counts. A lone "-" stays an ordinary argument.
    char c = arg[0] == '-' ? arg[1] : '\0';
    const char* opt = (c != '\0' && c != ':' && optString) ? std::strchr(optString, c) : nullptr;
    if (!opt) {
      (*args)[found++] = arg;
      continue;
    }
    std::string key(1, c);
    if (opt[1] == ':') {
      std::string value;
      if (i + 1 < argc && argv[i + 1]) value = argv[i + 1];
      // The next argument is taken even if it starts with "-"; with none left, the value is empty.
      if (i + 1 < argc) ++i;
      if (options) (*options)[key] = value;
    } else if (options) {
      (*options)[key] = "true";
    }
  }
  if (count) *count = found;
}

}  // namespace Quarn
