// The text readers' tokens, hash, case and folders, and the line reader.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/base/logging.h"
#include "platform/settings/prefs.h"
#include "platform/settings_env.h"
#include "rules/data/quickhash.h"
#include "rules/data/securefile.h"
#include "rules/data/text.h"
#include "rules/scratch_dir.h"

using Windows::XMemoryStream;

namespace {

// When ok is false, token and rest are both empty, so a refused line can be compared with {false,
// "", ""}.
struct TokenResult {
  bool ok;
  std::string token;
  std::string rest;  // where reading goes on
};

// The buffer has room for the whole line and a terminator, so no token taken from the line can
// overrun it. It is filled with '#' because a buffer of zeros would hide a token that was left
// without its terminator.
TokenResult Token(const std::string& line) {
  std::vector<char> buf(line.size() + 1, '#');
  const char* next = GetToken(line.c_str(), buf.data());
  if (!next) return {false, "", ""};
  return {true, buf.data(), next};
}

// Writing leaves the position at the end, so without the seek the first read would find nothing.
// The caller keeps ownership; the same pointer comes back only so that calls can be chained.
XMemoryStream* StreamOf(XMemoryStream* s, const std::string& text) {
  s->Write(text.data(), static_cast<int>(text.size()));
  s->Seek(0, Windows::XSEEK_BEGIN);
  return s;
}

// The size counts the terminator, so 4 gives pieces of at most three characters. Text is collected
// only when UniGets reports success; what it read before a failing call is dropped.
std::vector<std::string> Lines(const std::string& text, int size) {
  XMemoryStream s;
  StreamOf(&s, text);
  std::vector<char> buf(static_cast<size_t>(size));
  std::vector<std::string> out;
  while (UniGets(buf.data(), size, &s)) out.push_back(buf.data());
  return out;
}

}  // namespace

TEST(Text, GetToken) {
  struct Case {
    std::string line;
    TokenResult want;
  };
  // Control characters count as leading blanks, while an empty quoted token is a success and
  // differs from a quote left open. The high bytes matter where char is signed: 0xE4 is then -28,
  // and a plain comparison with a space would skip it as a blank.
  const Case cases[] = {
      {"  \"two words\" more", {true, "two words", " more"}},
      {"key value", {true, "key", " value"}},
      {"\t\r\x01key,value", {true, "key", ",value"}},
      {",value", {true, "", ",value"}},  // a comma is not consumed
      {"   ", {true, "", ""}},
      {"", {true, "", ""}},
      {"\"open word", {false, "", ""}},
      {"\"\"x", {true, "", "x"}},
      {"\"a,b c\",d", {true, "a,b c", ",d"}},
      {"\xE4\xF6x y", {true, "\xE4\xF6x", " y"}},  // bytes above 127 are text
      {"\xA0y", {true, "\xA0y", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const TokenResult r = Token(c.line);
    EXPECT_EQ(r.ok, c.want.ok);
    EXPECT_EQ(r.token, c.want.token);
    EXPECT_EQ(r.rest, c.want.rest);
  }
}

TEST(Text, IntegerAndHexTokens) {
  // The value -99 appears in no input, so finding it afterwards shows that a failed read left the
  // variable alone.
  int v = -99;
  const char* line = "12,34";
  const char* next = GetToken(line, &v);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(v, 12);
  EXPECT_STREQ(next, ",34");
  // The first read stops in front of the comma, so a second read from there meets an empty token.
  // A caller walking a list has to step over each comma itself.
  v = -99;
  EXPECT_EQ(GetToken(next, &v), nullptr);  // empty token at the comma
  EXPECT_EQ(v, -99);

  struct Case {
    const char* line;
    bool hex;
    bool ok;
    int value;
  };
  // Decimal reading accepts a word without digits as 0, but hex reading refuses one. Decimal
  // values out of range stop at the 32-bit limits, while FFFFFFFF fills all 32 bits and reads as
  // -1.
  const Case cases[] = {
      {" -42 x", false, true, -42},
      {"abc", false, true, 0},
      {"99999999999", false, true, 2147483647},
      {"-99999999999", false, true, -2147483647 - 1},
      {"", false, false, -99},
      {"\"7", false, false, -99},
      {"ff", true, true, 255},
      {"0x1A", true, true, 26},
      {"FFFFFFFF", true, true, -1},
      {"zz", true, false, -99},
      {"  ", true, false, -99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    int value = -99;
    const char* r = c.hex ? GetTokenHex(c.line, &value) : GetToken(c.line, &value);
    EXPECT_EQ(r != nullptr, c.ok);
    EXPECT_EQ(value, c.value);
  }
}

TEST(Text, HashAndCase) {
  EXPECT_EQ(vGetHash("A"), 97u);
  EXPECT_EQ(vGetHash("a"), 97u);
  // Each step multiplies by 37 and adds the lower-case byte, so "ab" gives 97 * 37 + 98 = 3687.
  EXPECT_EQ(vGetHash("ab"), 97u * 37 + 98);
  EXPECT_EQ(vGetHash(""), 0u);
  EXPECT_EQ(vGetHash("MiXeD_Key.Txt"), vGetHash("mixed_key.txt"));
  // Wraps modulo 2^32.
  uint32_t h = 0;
  const std::string longText(40, 'z');
  // The expected value is built in unsigned 32-bit arithmetic, where overflow wraps by definition;
  // in a signed type it would be undefined.
  for (char c : longText) h = h * 37u + static_cast<unsigned char>(c);
  EXPECT_EQ(vGetHash(longText.c_str()), h);

  char text[] = "Abc-9z";
  EXPECT_STREQ(vStrUpr(text), "ABC-9Z");
  EXPECT_STREQ(vStrLwr(text), "abc-9z");
}

TEST(Text, Folders) {
  ScratchDir dir;
  // The folder is asked for with a backslash but looked up with the host's own separator, so the
  // path must have been converted on the way.
  std::string win = dir.path() + "\\made";
  EXPECT_EQ(vMkDir(win.c_str()), 0);
  struct stat st {};
  ASSERT_EQ(stat(dir.file("made").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(vMkDir(win.c_str()), -1);  // exists
  EXPECT_EQ(vRmDir(dir.file("made").c_str()), 1);
  EXPECT_EQ(stat(dir.file("made").c_str(), &st), 0);  // still there
}

TEST(Text, UniGetsLines) {
  struct Case {
    std::string text;
    int size;
    std::vector<std::string> lines;
  };
  // With a size of 4, "abc" fills the buffer before the line feed is seen. The next call then
  // finds only the line feed and returns an empty line.
  const Case cases[] = {
      {"a\nbb\r\n\ncc\n", 64, {"a", "bb", "", "cc"}},
      {"one\ntwo", 64, {"one"}},                      // no line feed: the last line is lost
      {"x\r\ry\r\n", 64, {"xy"}},                     // carriage returns vanish anywhere
      {"abcdefg\nh\n", 4, {"abc", "def", "g", "h"}},  // full buffers
      {"abc\n", 4, {"abc", ""}},                      // a full buffer right before the line feed
      {"", 8, {}},
      {"\n", 2, {""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Lines(c.text, c.size), c.lines);
  }
  XMemoryStream s;
  char buf[4];
  StreamOf(&s, "abc\n");
  // A size of 1 holds just the terminator. The call must fail without consuming input, which the
  // unchanged position confirms.
  EXPECT_EQ(UniGets(buf, 1, &s), 0);  // no room for a byte
  EXPECT_EQ(s.Position(), 0);
}

namespace {
struct Note {
  char text[16];
};
}  // namespace

// Lines are "key text"; a missing text is refused.
template <>
int Windows::XQuickHash<Note>::Parse(const char* line) {
  // Each buffer can hold the whole line, so neither token can overflow it, however long the key
  // is.
  std::vector<char> key(std::strlen(line) + 1), text(std::strlen(line) + 1);
  const char* next = GetToken(line, key.data());
  // GetToken succeeds on blank input with an empty token, so the pointer alone does not prove that
  // a key was found. The same holds for the text: "broken" leaves nothing after its key and is
  // refused by the second check.
  if (!next || !key[0]) return 0;
  if (!GetToken(next, text.data()) || !text[0]) return 0;
  Note n{};
  // At most 15 characters are copied. The structure starts zeroed, so the last byte stays a
  // terminator even when the text is cut.
  std::strncpy(n.text, text.data(), sizeof(n.text) - 1);
  AddPair(key.data(), n);
  return 1;
}

class QuickHash : public testenv::SettingsTest {};

TEST_F(QuickHash, RestoreParsesScrambledLines) {
  // The game log writes warnings.
  ASSERT_EQ(Quarn::Prefs::instance()->set("logging", "game", "3"), 1);
  Windows::XSmartLog::logger().reset();

  ScratchDir dir;
  const std::string name = dir.file("table.txt");
  XMemoryStream src;
  StreamOf(&src,
           "; comment\n"
           "hello \"hi there\"\n"
           "x\n"
           "broken\n"
           "HELLO again\n"
           "a_key_that_is_far_longer_than_thirty_one_chars long\n"
           "last without line feed");
  ASSERT_EQ(Windows::XSecureFile::Encode(&src, name.c_str()), 1);

  Windows::XQuickHash<Note> table;
  EXPECT_EQ(table.Restore(name.c_str()), 1);
  // A missing file gives 0 and leaves the loaded entries in place, as the lookups below still find
  // them.
  EXPECT_EQ(table.Restore(dir.file("none.txt").c_str()), 0);

  EXPECT_EQ(table.GetCount(), 2);
  Windows::XQuickHash<Note>::iterator it;
  ASSERT_EQ(table.FindHR("hello", it), 1);
  EXPECT_STREQ(it->value.text, "again");  // replaced by the later line
  EXPECT_STREQ(it->key, "HELLO");         // with its new spelling
  // The full name finds the entry in another case, although the stored key is only 31 characters
  // long.
  ASSERT_EQ(table.FindHR("A_KEY_THAT_IS_FAR_LONGER_THAN_THIRTY_ONE_CHARS", it), 1);
  EXPECT_EQ(std::strlen(it->key), 31u);
  EXPECT_EQ(table.FindHR("last", it), 0);

  // One warning for the refused line, numbered among all lines read.
  std::vector<std::string> warnings;
  for (const auto& l : testenv::takeLines())
    if (l.find("parsing") != std::string::npos) warnings.push_back(l);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("parsing '" + name + "' line [4]."), std::string::npos) << warnings[0];
  Windows::XSmartLog::logger().reset();
}
