// Descriptor files: line ends, tokens, sections and key searches.
#include <gtest/gtest.h>

#include <string>

#include "engine/resource/iniparser.h"

namespace {

using Windows::enIniFileParser;
using Windows::enIniString;

// The length goes in explicitly, so the parser gets exactly the bytes of the text, with no
// terminating zero counted. When a test passes a literal, the temporary string dies at the end of
// the calling statement while the parser lives on, so these tests depend on a parser that needs no
// access to the text after construction.
std::unique_ptr<enIniFileParser> parse(const std::string& text) {
  return std::make_unique<enIniFileParser>(reinterpret_cast<const unsigned char*>(text.data()),
                                           text.size());
}

// Collects tokens by index until getValueAsChar returns null, which marks the end. An empty token
// is a non-null pointer to "", so it does not stop the loop: "key =" yields two entries, the
// second one empty.
std::vector<std::string> tokens(const enIniString& s) {
  std::vector<std::string> out;
  for (unsigned long i = 0; s.getValueAsChar(i); ++i) out.push_back(s.getValueAsChar(i));
  return out;
}

TEST(IniString, Tokenising) {
  using V = std::vector<std::string>;
  // Tokens come out in lower case, and a run of blanks and equals signs counts as one separator. A
  // tab does not separate. A separator at the start or the end of the line leaves an empty token
  // there, while an empty line gives no token.
  struct Case {
    const char* line;
    V expected;
  } cases[] = {
      {.line = "Texture = Tank_Body.DDS 2", .expected = V{"texture", "tank_body.dds", "2"}},
      {.line = "texture=tank_body.dds", .expected = V{"texture", "tank_body.dds"}},
      {.line = "TEXTURE  == =  tank_body.dds", .expected = V{"texture", "tank_body.dds"}},
      {.line = "key =", .expected = V{"key", ""}},
      {.line = " lead", .expected = V{"", "lead"}},
      {.line = "a\tb c", .expected = V{"a\tb", "c"}},
      {.line = "", .expected = V{}},
  };
  for (const Case& c : cases) {
    const enIniString s(c.line);
    EXPECT_EQ(tokens(s), c.expected) << c.line;
  }
  const enIniString s("size = 16 x");
  // The largest 32-bit index is a special case that gives token 0, the key itself. The tokens are
  // size, 16 and x, so index 1 is the first value and index 3 is one past the end, which gives
  // null.
  EXPECT_STREQ(s.getValueAsChar(0xFFFFFFFFul), "size");
  EXPECT_EQ(s.getValueAsInt(1), 16);
  EXPECT_EQ(s.getValueAsChar(3), nullptr);
}

TEST(IniParser, LineEnds) {
  struct Case {
    const char* text;
    size_t lines;
  } cases[] = {
      {.text = "a=1\r\nb=2\r\n", .lines = 2},
      {.text = "a=1\r\nb=2", .lines = 1},          // no final line break: the last line is lost
      {.text = "a=1\nb=2\n", .lines = 0},          // LF only: no lines at all
      {.text = "a=1\r\n\r\nb=2\r\n", .lines = 3},  // empty lines are kept
      {.text = "a=1\r", .lines = 1},               // a CR as the last byte reads nothing past it
  };
  for (const Case& c : cases) EXPECT_EQ(parse(c.text)->mLines.size(), c.lines) << c.text;
  // The key is stored as "Key" and searched as "KEY", so a match has to ignore case. The last two
  // arguments are the occurrence of the key and the index of the value on that line, both counted
  // from 0.
  auto p = parse("Key = 5\r\n");
  int v = 0;
  EXPECT_EQ(p->getInt(&v, "KEY", 0, 0), Windows::S_OK);
  EXPECT_EQ(v, 5);
  EXPECT_EQ(p->mKind, Windows::EN_RESOURCE_INIFILE);
}

// Single brackets open a section of depth 0, double brackets one of depth 1. The repeated x and
// the two inner sections let a test tell which of several matches was taken.
const char* kSections =
    "top = 1\r\n"
    "[a]\r\n"
    "x = 10\r\n"
    "x = 11 12\r\n"
    "[[inner]]\r\n"
    "deep = 3\r\n"
    "[b]\r\n"
    "only_b = 7\r\n"
    "[c]\r\n"
    "[[inner]]\r\n"
    "deep = 4\r\n";

TEST(IniParser, KeysWithoutASection) {
  auto p = parse(kSections);
  int v = 0;
  EXPECT_EQ(p->getInt(&v, "top", 0, 0), Windows::S_OK);
  EXPECT_EQ(v, 1);
  char* s = nullptr;
  EXPECT_EQ(p->getString(&s, "x", 0, 0), Windows::E_FAIL);  // below the first header
}

TEST(IniParser, SectionsAndOccurrences) {
  auto p = parse(kSections);
  EXPECT_EQ(p->setSection("inner", 1), Windows::E_FAIL);  // no depth-0 section chosen
  ASSERT_EQ(p->setSection("A", 0), Windows::S_OK);
  EXPECT_EQ(p->setSection("b", 0), Windows::E_FAIL);  // depth 0 again without a reset
  int v = 0;
  EXPECT_EQ(p->getInt(&v, "x", 1, 1), Windows::S_OK);
  EXPECT_EQ(v, 12);
  // There are two x lines in section a, so occurrence 2 does not exist.
  EXPECT_EQ(p->getInt(&v, "x", 2, 0), Windows::E_FAIL);
  // The odd start value shows that a failed getInt leaves the output variable as it was.
  v = -5;
  EXPECT_EQ(p->getInt(&v, "x", 0, 4), Windows::E_FAIL);  // past the values
  EXPECT_EQ(v, -5);
  // Starting from a non-null pointer proves that getString writes the null itself. Unlike getInt,
  // it reports success for a value index past the end of a line it has found.
  char* s = reinterpret_cast<char*>(1);
  EXPECT_EQ(p->getString(&s, "x", 0, 4), Windows::S_OK);
  EXPECT_EQ(s, nullptr);

  // A depth-1 header inside section a stops all three searches.
  unsigned long d = 0;
  EXPECT_EQ(p->getInt(&v, "only_b", 0, 0), Windows::E_FAIL);
  EXPECT_EQ(p->getDWORD(&d, "only_b", 0, 0), Windows::E_FAIL);
  EXPECT_EQ(p->getString(&s, "only_b", 0, 0), Windows::E_FAIL);

  // The search for depth 1 starts inside the chosen section a, so it reaches the inner section
  // with deep = 3 and not the one under c with deep = 4.
  ASSERT_EQ(p->setSection("inner", 1), Windows::S_OK);
  EXPECT_EQ(p->getInt(&v, "deep", 0, 0), Windows::S_OK);
  EXPECT_EQ(v, 3);
  // getDWORD and getString go on into the next depth-1 section, getInt does not.
  EXPECT_EQ(p->getInt(&v, "deep", 1, 0), Windows::E_FAIL);
  EXPECT_EQ(p->getString(&s, "deep", 1, 0), Windows::E_FAIL);  // [b] of depth 0 ends it
}

TEST(IniParser, SearchesAcrossSameDepthSections) {
  auto p = parse("[a]\r\nx = 1\r\n[b]\r\nonly_b = 7\r\n[c]\r\n");
  ASSERT_EQ(p->setSection("a", 0), Windows::S_OK);
  int v = 0;
  unsigned long d = 0;
  char* s = nullptr;
  // With headers of depth 0 alone, the searches differ: getInt stops at the header of b, while
  // getDWORD and getString go past it and find the 7.
  EXPECT_EQ(p->getInt(&v, "only_b", 0, 0), Windows::E_FAIL);
  EXPECT_EQ(p->getDWORD(&d, "only_b", 0, 0), Windows::S_OK);
  EXPECT_EQ(d, 7u);
  EXPECT_EQ(p->getString(&s, "only_b", 0, 0), Windows::S_OK);
  EXPECT_STREQ(s, "7");
  // A failed setSection leaves the current depth alone, so it is still 0 from choosing a.
  EXPECT_EQ(p->setSection("zz", 1), Windows::E_FAIL);
  EXPECT_EQ(p->mCurrentDepth, 0);
  // Setting the depth to -1 is the reset that allows another section of depth 0 to be chosen.
  p->mCurrentDepth = -1;
  EXPECT_EQ(p->setSection("c", 0), Windows::S_OK);
  EXPECT_EQ(p->setSection("a", 1), Windows::E_FAIL);
  EXPECT_EQ(p->mCurrentDepth, 0);
}

}  // namespace
