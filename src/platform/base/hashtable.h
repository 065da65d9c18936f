// Ordered text tables, their line and form-encoded forms, and a command-line
// option parser that fills one.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace Quarn {

// Keys sorted byte by byte; one value per key.
using HashTable = std::map<std::string, std::string>;

// What ends a block of "key: value" lines.
enum class LineBlockEnd {
  kNone,       // nothing: empty lines are passed over
  kEmptyLine,  // an empty line, "\n" or "\r\n"
  kCrLfLine,   // only a line "\r\n"
};

// The one reader of "key: value" lines ending in "\n" (an optional "\r"
// before it). Takes the complete lines of buf[0..len) (a zero byte must
// follow them) into table: the key is the text before the first ':', the
// value the text after it without its leading blanks and tabs. foldKey, when
// given, rewrites each key first. A line without ':' is passed over, unless it
// ends the block: it is consumed and the result is 1, else 0. On return the
// unused bytes (and their zero byte) are at the original buf, and buf/len
// describe them.
int parseKeyValueLines(HashTable& table, char*& buf, int& len, LineBlockEnd end,
                       void (*foldKey)(std::string& key) = nullptr);

// "key: value" lines ending in "\n" (an optional "\r" before it).
class ReadWrite_HashTable_Newline {
 public:
  // When set, an empty line ends a block; otherwise empty lines are skipped.
  int32_t endsAtBlankLine = 0;

  // Reads lines from fd until a block ends. 1 when an empty line ended it;
  // 0 at end of input, on a read error or when a line is longer than 510 bytes.
  int read(HashTable& table, int fd);
  // parseKeyValueLines, ending at an empty line when endsAtBlankLine is set.
  int parse(HashTable& table, char*& buf, int& len);
  // Writes every entry as "key: value\n" in key order; 0 on a short write.
  int write(const HashTable& table, int fd);
};

// "key=value&" for every entry, in key order, without escaping.
class ReadWrite_HashTable_Url {
 public:
  int write(const HashTable& table, std::string* out);
};

// Splits argv[1..argc) into options and other arguments. An argument "-c" with
// c in optString is an option: "true", or, when c is followed by ":" in
// optString, the next argument (or "" when there is none). Other arguments are
// returned in *args (pointers into argv; free() the array) and counted in
// *count. Only the second character of an option argument counts.
void parseOptions(int argc, char* const* argv, int* count, char*** args, const char* optString,
                  HashTable* options);

}  // namespace Quarn
