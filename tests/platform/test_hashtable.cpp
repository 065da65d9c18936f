// The "key: value" line tables, their form encoding and the option parser.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/hashtable.h"

namespace {

using Quarn::HashTable;

// Runs parse over text held in a buffer with its terminating zero byte.
struct Parsed {
  HashTable table;
  int result;
  std::string rest;
  bool restAtStart;
};

// Copies the text so parse can change it in place, and hands over b and len, which parse updates
// to the bytes it has not used up. What they describe afterwards becomes rest; with all of the
// text used, len is 0 and rest is empty.
Parsed parseText(const std::string& text, int endsAtBlankLine) {
  std::vector<char> buf(text.begin(), text.end());
  buf.push_back('\0');
  Quarn::ReadWrite_HashTable_Newline rw;
  rw.endsAtBlankLine = endsAtBlankLine;
  Parsed p;
  char* b = buf.data();
  // The length leaves out the added zero byte, so parse does not take it for text, yet b[len] can
  // still be read below.
  int len = static_cast<int>(text.size());
  p.result = rw.parse(p.table, b, len);
  p.restAtStart = b == buf.data();
  p.rest.assign(b, static_cast<size_t>(len));
  EXPECT_EQ(b[len], '\0');  // the kept bytes stay terminated
  return p;
}

TEST(HashTableParse, HeaderBlockEndsAtBlankLine) {
  // Both spaces after "X:" go, while the one inside "b c" stays. The empty "\r\n" line gives
  // result 1 and is itself used up, so nothing is left over.
  Parsed p = parseText("Host: a\r\nX:  b c\r\n\r\n", 1);
  EXPECT_EQ(p.result, 1);
  EXPECT_EQ(p.table, (HashTable{{"Host", "a"}, {"X", "b c"}}));
  EXPECT_EQ(p.rest, "");
}

TEST(HashTableParse, IncompleteLineIsKeptAtFront) {
  // "B: 2" has no line end yet, so it is not stored. It starts 5 bytes into the text but is found
  // at the buffer's start afterwards, where more input can be put behind it.
  Parsed p = parseText("A: 1\nB: 2", 0);
  EXPECT_EQ(p.result, 0);
  EXPECT_EQ(p.table, (HashTable{{"A", "1"}}));
  EXPECT_EQ(p.rest, "B: 2");
  EXPECT_TRUE(p.restAtStart);
}

TEST(HashTableParse, LineForms) {
  struct Case {
    const char* text;
    int endsAtBlankLine;
    HashTable expected;
    int result;
    const char* rest;
  } cases[] = {
      // The key keeps its spaces; spaces and tabs after ":" are dropped.
      {" A : 1\n", 0, {{" A ", "1"}}, 0, ""},
      {"K:\t \tv\n", 0, {{"K", "v"}}, 0, ""},
      // Only the first ":" separates.
      {"url: http://x:80/\n", 0, {{"url", "http://x:80/"}}, 0, ""},
      {"empty:\r\n", 0, {{"empty", ""}}, 0, ""},
      // Without the flag an empty line is passed over.
      {"A: 1\n\nB: 2\n", 0, {{"A", "1"}, {"B", "2"}}, 0, ""},
      // With it, parsing stops there and the rest is kept for the caller.
      {"A: 1\n\nB: 2\n", 1, {{"A", "1"}}, 1, "B: 2\n"},
      // Lines without ":" carry nothing; a later value replaces an earlier.
      {"junk\nA: 1\nA: 2\n", 0, {{"A", "2"}}, 0, ""},
      {"junk\r\nA: 1\n", 1, {{"A", "1"}}, 0, ""},
      {"", 1, {}, 0, ""},
  };
  for (const Case& c : cases) {
    Parsed p = parseText(c.text, c.endsAtBlankLine);
    EXPECT_EQ(p.table, c.expected) << c.text;
    EXPECT_EQ(p.result, c.result) << c.text;
    EXPECT_EQ(p.rest, c.rest) << c.text;
  }
}

// Owns both ends of a pipe. An end that is already closed is marked -1, which the destructor
// skips.
struct Pipe {
  int fds[2];
  Pipe() { EXPECT_EQ(pipe(fds), 0); }
  ~Pipe() {
    if (fds[0] >= 0) close(fds[0]);
    if (fds[1] >= 0) close(fds[1]);
  }
  // A reader sees the end of input once the write end is closed; while it stays open, a read on
  // the empty pipe would block the test.
  void closeWrite() {
    close(fds[1]);
    // Without the mark the destructor would close the same number again, which may by then belong
    // to another open file.
    fds[1] = -1;
  }
};

TEST(HashTableNewline, WriteThenReadRoundTrip) {
  HashTable t{{"b", "2"}, {"a", "1"}, {"key with space", "value: with colon"}};
  Pipe p;
  Quarn::ReadWrite_HashTable_Newline rw;
  ASSERT_EQ(rw.write(t, p.fds[1]), 1);
  p.closeWrite();

  char raw[256] = {};
  Pipe copy;
  // The text is 44 bytes, so one read takes it whole. Reading at most 255 bytes leaves the last
  // zero of raw in place, which EXPECT_STREQ needs.
  ssize_t n = read(p.fds[0], raw, sizeof raw - 1);
  EXPECT_STREQ(raw, "a: 1\nb: 2\nkey with space: value: with colon\n");
  // The check above took the bytes out of the first pipe, so the same bytes go through a second
  // one to be read back.
  ASSERT_EQ(write(copy.fds[1], raw, static_cast<size_t>(n)), n);
  copy.closeWrite();
  HashTable back;
  EXPECT_EQ(rw.read(back, copy.fds[0]), 0);  // input ended
  EXPECT_EQ(back, t);
}

TEST(HashTableNewline, ReadStopsAtBlankLineAcrossChunks) {
  Pipe p;
  std::string text;
  // Ten lines of 22 bytes and fifty of 24 make 1420 bytes. They are written before anyone reads,
  // so the text has to fit the pipe's own buffer or the write would block.
  for (int i = 0; i < 60; ++i)
    text += "Key" + std::to_string(i) + ": value number " + std::to_string(i) + "\r\n";
  text += "\r\nbody";
  ASSERT_EQ(write(p.fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
  p.closeWrite();
  Quarn::ReadWrite_HashTable_Newline rw;
  rw.endsAtBlankLine = 1;
  HashTable t;
  EXPECT_EQ(rw.read(t, p.fds[0]), 1);
  EXPECT_EQ(t.size(), 60u);
  // The last line before the blank one must come out whole, wherever the reads happened to split
  // the text.
  EXPECT_EQ(t["Key59"], "value number 59");
}

TEST(HashTableNewline, OverlongLineEndsRead) {
  Pipe p;
  // A line of 600 characters is more than read takes. "A: 1" before it is stored, "B: 2" after it
  // is not, and the result is 0, the same as at the end of input.
  std::string text = "A: 1\n" + std::string(600, 'x') + "\nB: 2\n";
  ASSERT_EQ(write(p.fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
  p.closeWrite();
  Quarn::ReadWrite_HashTable_Newline rw;
  HashTable t;
  EXPECT_EQ(rw.read(t, p.fds[0]), 0);
  EXPECT_EQ(t, (HashTable{{"A", "1"}}));
}

TEST(HashTableNewline, WriteFailureReportsZero) {
  Quarn::ReadWrite_HashTable_Newline rw;
  HashTable t{{"a", "1"}};
  // Descriptor -1 is not open, so writing the one pair fails. The empty table below succeeds on
  // the same descriptor.
  EXPECT_EQ(rw.write(t, -1), 0);
  EXPECT_EQ(rw.write(HashTable{}, -1), 1);  // nothing to write
}

TEST(HashTableUrl, FormEncodedInKeyOrder) {
  Quarn::ReadWrite_HashTable_Url url;
  // Starting with "?" shows that write appends to the string and does not replace it. A "&"
  // follows the last pair too.
  std::string out = "?";
  EXPECT_EQ(url.write(HashTable{{"b", "2"}, {"a", "1"}}, &out), 1);
  EXPECT_EQ(out, "?a=1&b=2&");
  std::string empty;
  EXPECT_EQ(url.write(HashTable{}, &empty), 1);
  EXPECT_EQ(empty, "");
  // Copied without escaping.
  std::string raw;
  url.write(HashTable{{"q", "a b&c"}}, &raw);
  EXPECT_EQ(raw, "q=a b&c&");
}

struct Options {
  HashTable table;
  std::vector<std::string> args;
};

// Collects what parseOptions leaves as arguments and what it puts in the table. The strings are
// copied into args before the returned array is freed with std::free, so Options holds no pointer
// into it.
Options parse(std::vector<const char*> argv, const char* optString) {
  Options o;
  int count = -1;
  char** args = nullptr;
  Quarn::parseOptions(static_cast<int>(argv.size()), const_cast<char* const*>(argv.data()), &count,
                      &args, optString, &o.table);
  EXPECT_NE(args, nullptr);
  for (int i = 0; i < count; ++i) o.args.push_back(args[i]);
  std::free(args);
  return o;
}

TEST(ParseOptions, Cases) {
  // "-f" takes "name", "-q" is not in "vf:" and stays an argument, and the last "-f" has no value
  // after it, so it stores "" over "name".
  Options o = parse({"prog", "-v", "x", "-f", "name", "-q", "-f"}, "vf:");
  EXPECT_EQ(o.args, (std::vector<std::string>{"x", "-q"}));
  EXPECT_EQ(o.table, (HashTable{{"v", "true"}, {"f", ""}}));

  // Only the second character counts; "-" alone is an argument; a value may
  // start with "-".
  o = parse({"prog", "-vxyz", "-", "-f", "-v", "plain"}, "vf:");
  // "v" is set by "-vxyz" here; the later "-v" was used up as the value of "-f" and does not count
  // as an option.
  EXPECT_EQ(o.args, (std::vector<std::string>{"-", "plain"}));
  EXPECT_EQ(o.table, (HashTable{{"v", "true"}, {"f", "-v"}}));

  // ":" itself is never an option letter.
  o = parse({"prog", "-:"}, "vf:");
  EXPECT_EQ(o.args, (std::vector<std::string>{"-:"}));
  EXPECT_TRUE(o.table.empty());

  // The program's name in argv[0] is neither an argument nor an option.
  o = parse({"prog"}, "v");
  EXPECT_TRUE(o.args.empty());
  EXPECT_TRUE(o.table.empty());
}

}  // namespace
