// The text table and the button table: line and token rules, replacement by
// later lines and files, cut keys and texts, and the look-ups.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <utility>

#include "demo_archive.h"
#include "engine/resource/datarchive.h"
#include "game_sources.h"
#include "rules/data/securefile.h"
#include "ui/controls/button.h"
#include "ui_env.h"

namespace {

using uitest::archivedSize;
using uitest::UiTest;
using Windows::XWin;

// Fixture for the tests that fill the text and button tables. Both tables are static members, so
// records left by one test would still be found in the next; clearing them before and after a test
// keeps results independent of the order the tests run in.
class TableTest : public UiTest {
 protected:
  void SetUp() override {
    // The base class goes first here and last in TearDown, so that its environment, mRoot
    // included, stands while this class works with it.
    UiTest::SetUp();
    XWin::text_hash_table.Clear();
    Windows::XLocalButton::button_hash_table.Clear();
    std::filesystem::create_directories(mRoot / "local");
  }
  void TearDown() override {
    XWin::text_hash_table.Clear();
    Windows::XLocalButton::button_hash_table.Clear();
    UiTest::TearDown();
  }
  // Writes a scrambled table file into the test's "local" folder.
  std::string table(const std::string& name, const std::string& text) {
    Windows::XMemoryStream s;
    s.Write(text.data(), static_cast<int>(text.size()));
    // Writing leaves the stream at its end; it is rewound so that encoding starts at the first
    // byte.
    s.Seek(0, Windows::XSEEK_BEGIN);
    const std::string path = (mRoot / "local" / name).string();
    // An EXPECT, because gtest's fatal ASSERT checks only compile in functions that return void. A
    // failed write is reported here and the test goes on.
    EXPECT_EQ(Windows::XSecureFile::Encode(&s, path.c_str()), 1);
    return path;
  }
  // The slash at the end matters: file names are joined to it directly, as in the logged path
  // checked below.
  std::string folder() const { return (mRoot / "local").string() + "/"; }
};

TEST_F(TableTest, TextLinesTokensAndOverrides) {
  // A quoted text keeps its blanks, while a bare one ends at the first blank ("one" gives "Two").
  // A comma ends the key and leaves an empty text. A key alone makes no record, nor does an
  // unclosed quote. The last line is dropped for want of a line feed.
  table("misc.txt",
        "; a comment\n"
        "two \"Two words\"\n"
        "one Two words\n"
        "comma,text\n"
        "x\n"
        "broken \"never closed\n"
        "Shared first\n"
        "last no-line-feed");
  table("misc01.txt", "SHARED second\n");
  // The same key now stands in three files in three spellings, and this file's text must win. The
  // line ends in "\r\n", so the test also shows that the carriage return stays out of the text.
  table("macstrings.txt", "shared \"third\"\r\n");
  // Drops what was logged so far, so that the counts below cover only the load and the look-ups.
  testenv::takeLines();
  XWin::LoadTextTables(folder().c_str());
  struct Case {
    const char* key;
    const char* text;  // null: missing
  };
  const Case cases[] = {
      {.key = "two", .text = "Two words"}, {.key = "one", .text = "Two"},
      {.key = "comma", .text = ""},        {.key = "x", .text = nullptr},
      {.key = "broken", .text = nullptr},  {.key = "sHaReD", .text = "third"},
      {.key = "last", .text = nullptr},
  };
  for (const Case& c : cases) {
    const char* got = XWin::TestString(c.key);
    if (c.text) {
      ASSERT_NE(got, nullptr) << c.key;
      EXPECT_STREQ(got, c.text) << c.key;
    } else {
      EXPECT_EQ(got, nullptr) << c.key;
    }
  }
  const auto lines = testenv::takeLines();
  // The broken line is line 6, counted with the comment and the short line.
  EXPECT_EQ(logged(lines, "parsing '" + folder() + "misc.txt' line [6]."), 1);
  // A total of one shows that the lone key "x" and the unfinished last line are passed over
  // without such a message.
  EXPECT_EQ(logged(lines, "parsing"), 1);
  // The later spelling of a key is kept.
  Windows::XQuickHash<Windows::TEXT_LOCAL_INFO>::iterator it;
  // The record itself is fetched because TestString shows only the text. The comparison after it
  // respects case, so "Shared" or "SHARED" would fail: a later line replaces the key together with
  // its text.
  ASSERT_TRUE(XWin::text_hash_table.FindHR("shared", it));
  EXPECT_STREQ(it->key, "shared");
}

TEST_F(TableTest, MissingKeysAndCutFields) {
  // The two look-ups treat a missing key differently: GetString logs it and gives an empty string,
  // while TestString gives null and logs nothing, which suits a mere probe.
  EXPECT_STREQ(XWin::GetString("nowhere"), "");
  // Taking the lines also empties the log, so the check after TestString sees only what that call
  // adds.
  EXPECT_EQ(logged(testenv::takeLines(), "Record for 'nowhere' key not found!"), 1);
  EXPECT_EQ(XWin::TestString("nowhere"), nullptr);
  EXPECT_TRUE(testenv::takeLines().empty());

  const std::string longKey(40, 'k');
  const std::string longText(9000, 't');
  // Parse takes a single line without any file. Overlong fields are cut and the line still counts
  // as good: 31 of the 40 key characters and 8191 of the 9000 text characters are kept.
  ASSERT_EQ(XWin::text_hash_table.Parse((longKey + " " + longText).c_str()), 1);
  const char* text = XWin::TestString(longKey.substr(0, 31).c_str());
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::string(text), longText.substr(0, 8191));
  // A longer spelling of the same 31 characters finds the same record.
  EXPECT_EQ(XWin::TestString((longKey + "zz").c_str()), text);
}

TEST_F(TableTest, ButtonLines) {
  using Windows::BUTTON_LOCAL_INFO;
  // Longer than the 255 characters a picture name keeps.
  const std::string longName(300, 'n');
  auto& t = Windows::XLocalButton::button_hash_table;
  struct Case {
    std::string line;
    // For a refused line (0) the remaining fields are placeholders and are not checked.
    int ok;
    // The third of the four numbers after the key: "five 10 20 30 40" gives 30.
    int width;
    // Null stands for the first 255 characters of longName.
    const char* image3;
    const char* image5;
  };
  // The four numbers must be there, but pictures may be left out and then read as empty strings. A
  // word in a number's place counts as 0, so "1 2 x 4" is accepted with width 0. A comma is no
  // plain separator: "1 2,3 4" gets the line refused, as does an unclosed quote.
  const Case cases[] = {
      {.line = "five 10 20 30 40 a.tga b.tga c.tga d.tga e.tga",
       .ok = 1,
       .width = 30,
       .image3 = "c.tga",
       .image5 = "e.tga"},
      {.line = "three 1 2 3 4 a.tga b.tga c.tga",
       .ok = 1,
       .width = 3,
       .image3 = "c.tga",
       .image5 = ""},
      {.line = "short 1 2 3 4", .ok = 1, .width = 3, .image3 = "", .image5 = ""},
      {.line = "nonumber 1 2 x 4 a b c", .ok = 1, .width = 0, .image3 = "c", .image5 = ""},
      {.line = "missing 1 2 3", .ok = 0, .width = 0, .image3 = "", .image5 = ""},
      {.line = "empty 1 2,3 4 a b c", .ok = 0, .width = 0, .image3 = "", .image5 = ""},
      {.line = "quote 1 2 3 4 a b \"c", .ok = 0, .width = 0, .image3 = "", .image5 = ""},
      {.line = "long 1 2 3 4 a b " + longName,
       .ok = 1,
       .width = 3,
       .image3 = nullptr,
       .image5 = ""},
  };
  for (const Case& c : cases) {
    // Cut to 40 characters so that the line with the 300-character name does not flood a failure
    // message.
    SCOPED_TRACE(c.line.substr(0, 40));
    EXPECT_EQ(t.Parse(c.line.c_str()), c.ok);
    if (!c.ok) continue;
    BUTTON_LOCAL_INFO info;
    const std::string key = c.line.substr(0, c.line.find(' '));
    ASSERT_EQ(Windows::XLocalButton::GetInfoForKey(key.c_str(), &info), 1);
    EXPECT_EQ(info.width, c.width);
    // The array counts from zero, so index 2 is the third picture and index 4 the fifth.
    EXPECT_STREQ(info.image[2], c.image3 ? c.image3 : longName.substr(0, 255).c_str());
    EXPECT_STREQ(info.image[4], c.image5);
  }
  // A missing key logs, reports and leaves the record untouched.
  BUTTON_LOCAL_INFO info;
  // A marker value: if the failed look-up wrote to the record, 77 would be gone.
  info.x = 77;
  testenv::takeLines();
  EXPECT_EQ(Windows::XLocalButton::GetInfoForKey("absent", &info), 0);
  EXPECT_EQ(info.x, 77);
  const auto lines = testenv::takeLines();
  EXPECT_EQ(logged(lines, "Record for 'absent' key not found!"), 1);
  EXPECT_EQ(logged(lines, "0 (button.cpp"), 1);
}

TEST_F(TableTest, PicturesNamedAfterTheKeyCarryItsWord) {
  auto& t = Windows::XLocalButton::button_hash_table;
  // "Own" names its pictures after itself. "shared" uses pictures named by size, "other" those of
  // another key, and "late" carries its key only from the second picture on.
  for (const char* line : {"Own 0 0 90 30 Own_normal.tga Own_hover.tga Own_pressed.tga",
                           "shared 0 0 90 30 button_90x30_normal.tga button_90x30_hover.tga b.tga",
                           "other 0 0 90 30 own_normal.tga own_hover.tga own_pressed.tga",
                           "late 0 0 90 30 a.tga late_normal.tga late_pressed.tga"})
    ASSERT_EQ(t.Parse(line), 1) << line;
  // Empties the log so that the last check covers the look-ups alone, the one for "absent" among
  // them.
  testenv::takeLines();
  struct Case {
    const char* key;
    bool carries;
  };
  // The key is looked up ignoring case; its pictures are named as its line
  // spells it. Only the first picture's name counts.
  for (const Case& c : {Case{"Own", true}, Case{"own", true}, Case{"shared", false},
                        Case{"other", false}, Case{"late", false}, Case{"absent", false}})
    EXPECT_EQ(Windows::XLocalButton::PicturesCarryWord(c.key), c.carries) << c.key;
  EXPECT_TRUE(testenv::takeLines().empty()) << "a missing key is not logged";
}

// The conversions of a format text in order ("%d%%" gives "d").
std::string conversions(const char* text) {
  std::string out;
  for (const char* p = text; *p != 0; ++p) {
    if (*p != '%') continue;
    // Moves to the character after the sign. In "%d%%" that is first 'd', then the second '%',
    // which is skipped as a literal sign. Only this one character is read, so "%02d" would give
    // "0"; the expected strings below therefore also demand conversions without flags or widths.
    ++p;
    // A '%' that ends the text leaves p on the terminator. Without the break the loop's own step
    // would carry p past the end of the string.
    if (*p == 0) break;
    if (*p != '%') out += *p;
  }
  return out;
}

TEST_F(TableTest, DemoTablesDecode) {
  XWin::LoadTextTables(UI_DEMO_LOCAL);
  // Texts of both halves of the game, with the conversions their callers
  // pass arguments for (the country events' words among them).
  struct Case {
    const char* key;
    // The order counts: printf-style arguments are matched by position, and the compiler cannot
    // check them against a text loaded at run time. "sd" means a string, then a number.
    const char* conversions;
  };
  const Case texts[] = {
      {.key = "tt_01", .conversions = ""},         {.key = "tt_05", .conversions = ""},
      {.key = "g_040", .conversions = "sd"},       {.key = "g_063", .conversions = ""},
      {.key = "tip_003", .conversions = "s"},      {.key = "tip_024", .conversions = "sd"},
      {.key = "tip_031", .conversions = "dd"},     {.key = "tip_043", .conversions = "dd"},
      {.key = "warning_014", .conversions = "dd"}, {.key = "warning_056", .conversions = "ss"},
      {.key = "bhelp_012a", .conversions = ""},    {.key = "warning_056a", .conversions = "ss"},
      {.key = "warning_062", .conversions = "s"},  {.key = "warning_062a", .conversions = "s"},
      {.key = "warning_063", .conversions = "s"},  {.key = "warning_063a", .conversions = "s"},
      {.key = "tip_022", .conversions = "d"},      {.key = "tip_022a", .conversions = ""},
      {.key = "tip_044", .conversions = "d"},      {.key = "tip_044a", .conversions = ""},
      {.key = "tip_005", .conversions = "s"},      {.key = "tip_005a", .conversions = "s"},
      {.key = "ni_057", .conversions = "dds"},     {.key = "ni_001", .conversions = "ddd"},
      {.key = "dd_00", .conversions = "sss"},      {.key = "warning_050", .conversions = "dd"},
      {.key = "ne_012", .conversions = "s"},       {.key = "ni_lan_msg02", .conversions = "d"},
      {.key = "Marshal", .conversions = ""},       {.key = "story_line_1", .conversions = ""},
      {.key = "nc_021", .conversions = ""},        {.key = "bhelp_029", .conversions = ""},
      {.key = "ni_002", .conversions = "ss"},      {.key = "ni_003", .conversions = "s"},
      {.key = "ni_006", .conversions = "ss"},      {.key = "ni_013", .conversions = "dsss"},
      {.key = "ni_014", .conversions = "dss"},     {.key = "ni_015", .conversions = "sdss"},
      {.key = "ni_016", .conversions = "dsss"},    {.key = "ni_018", .conversions = "dsss"},
      {.key = "ni_019", .conversions = "sdsss"},   {.key = "ni_024", .conversions = "dssd"},
      {.key = "tip_006", .conversions = "s"},      {.key = "tip_011", .conversions = "s"},
      {.key = "tip_012", .conversions = "s"},      {.key = "tip_013", .conversions = "s"},
      {.key = "tip_014", .conversions = "s"},      {.key = "tip_015", .conversions = "sd"},
      {.key = "tip_016", .conversions = "s"},      {.key = "tip_023", .conversions = "d"},
      {.key = "tip_027", .conversions = ""},       {.key = "tip_028", .conversions = ""},
      {.key = "warning_001", .conversions = "s"},  {.key = "warning_080", .conversions = ""},
      {.key = "warning_082", .conversions = ""},   {.key = "tip_032", .conversions = "d"},
  };
  for (const Case& c : texts) {
    const char* text = XWin::TestString(c.key);
    ASSERT_NE(text, nullptr) << c.key;
    // A key can exist with an empty text, as the "comma,text" line shows, so non-null alone is not
    // enough.
    EXPECT_NE(text[0], 0) << c.key;
    EXPECT_EQ(conversions(text), c.conversions) << c.key << ": " << text;
  }
  // The two literals are joined at compile time, so UI_DEMO_LOCAL must be a string literal that
  // ends in a separator.
  Windows::XLocalButton::button_hash_table.Restore(UI_DEMO_LOCAL "buttons.txt");
  Windows::BUTTON_LOCAL_INFO info;
  ASSERT_EQ(Windows::XLocalButton::GetInfoForKey("mb_change", &info), 1);
  EXPECT_STREQ(info.image[4], "mb_change_focused.tga");

  // Buttons of both halves, and their pictures in the demo archive at the
  // size of the record.
  std::filesystem::current_path(UI_DEMO_LOCAL "..");
  Windows::enFileSystemManager archive("data\\*.dat");
  ASSERT_GT(archive.archiveCount(), 0);
  for (const char* key :
       {"mb_ok", "mt_OK", "mt_cancel", "scroll_up", "slider", "end_phase_button", "igm_return",
        "mm_single", "ps_play", "chb_back", "lan_remove", "mb_std_item", "lan_std_item"}) {
    Windows::BUTTON_LOCAL_INFO b;
    ASSERT_EQ(Windows::XLocalButton::GetInfoForKey(key, &b), 1) << key;
    // Goes through all picture slots, so the buttons listed here need a full set; one with only
    // three pictures parses well but would fail on the empty names.
    for (const auto& image : b.image) {
      EXPECT_NE(image[0], 0) << key;
      EXPECT_EQ(archivedSize(archive, image), (std::pair<int, int>{b.width, b.height}))
          << key << " " << image;
    }
  }
  // Pictures the screens name themselves, and one a text record names,
  // at the size its sibling record gives.
  for (const char* name :
       {"8401.tga", "8024.tga", "Indemnity.tga", "8050.tga", "disabled_logo.tga", "8200.tga"})
    EXPECT_NE(archivedSize(archive, name).first, -1) << name;
  int width = 0, height = 0;
  // sscanf returns how many numbers it read. A missing key gives an empty string, which yields EOF
  // instead of 2, so the test stops before it compares with 0 by 0.
  ASSERT_EQ(std::sscanf(XWin::GetString("right_panel_size"), "%d %d", &width, &height), 2);
  EXPECT_EQ(archivedSize(archive, XWin::GetString("panel_background")),
            (std::pair<int, int>{width, height}));
}

// Letters and digits of a text, in lower case.
std::string folded(const std::string& text) {
  std::string out;
  // The character is taken as unsigned because isalnum and tolower are undefined for negative
  // values other than EOF, which a plain char above 127 may be.
  for (unsigned char c : text)
    if (std::isalnum(c)) out += static_cast<char>(std::tolower(c));
  return out;
}

// The first part of the game's text keys ("mm_single", "tip_042" ...).
const std::set<std::string> kKeyPrefixes = {
    "au", "bhelp", "chb", "dd", "diff", "dur", "en", "g",  "hm",  "igm", "lan", "mb",
    "mi", "mm",    "mt",  "nc", "ne",   "ni",  "o",  "ps", "tip", "tt",  "vs",  "warning"};

// A text that only spells its key out ("Mm single", "Tip 042: %s").
bool spellsKey(const std::string& key, const std::string& text) {
  // In a key without '_' find gives npos, and the whole key serves as the prefix.
  const std::string prefix = key.substr(0, key.find('_'));
  // Keys made of ordinary words are let off, since "Enemy turn" is a proper text for "Enemy_turn".
  // A known prefix or a digit marks a key that nobody should see on screen.
  const bool keyLike =
      kKeyPrefixes.count(prefix) != 0 || key.find_first_of("0123456789") != std::string::npos;
  // Searching backwards from position 0 can match only at the start. "tip_042" folds to "tip042"
  // and "Tip 042: %s" to "tip042s", so the text is caught although more follows.
  return keyLike && folded(text).rfind(folded(key), 0) == 0;
}

// The key literals of the game's sources: every quoted word of a key prefix.
std::set<std::string> sourceKeys() {
  std::set<std::string> keys;
  // The first group cannot hold '_', so it is the part before the first one. A pattern such as
  // "ni_lan_msg0%d" does not match, because '%' is in neither group.
  const std::regex literal("\"([a-z]+)_([A-Za-z0-9_]+)\"");
  for (const uitest::GameSource& file : uitest::gameSources(UI_GAME_SOURCES)) {
    const std::string& text = file.text;
    // The iterators refer to the text and the regex without copying them, so both must outlive the
    // loop. A default-built iterator marks the end.
    for (std::sregex_iterator it(text.begin(), text.end(), literal), end; it != end; ++it)
      if (kKeyPrefixes.count((*it)[1].str()) != 0)
        keys.insert((*it)[0].str().substr(1, (*it)[0].length() - 2));
  }
  return keys;
}

TEST_F(TableTest, DemoShownKeysHoldWords) {
  XWin::LoadTextTables(UI_DEMO_LOCAL);
  // Button faces that carry no word of their own: list rows, the menus'
  // empty entry and the slider.
  const std::set<std::string> wordless = {"mb_std_item", "lan_std_item", "chb_listbutton",
                                          "igm_empty"};
  const std::set<std::string> keys = sourceKeys();
  // Guards against an empty scan: with no keys the loop below would pass without checking
  // anything.
  ASSERT_GT(keys.size(), 200u) << "the key literals were not found in " << UI_GAME_SOURCES;
  for (const std::string& key : keys) {
    if (wordless.count(key) != 0) continue;
    const char* text = XWin::TestString(key.c_str());
    // Reported without stopping, so that one run lists the missing keys together.
    if (text == nullptr) {
      // A table the code names by prefix ("ni_lan_msg0%d" ...) or a button
      // key is checked below.
      ADD_FAILURE() << key << " has no text";
      continue;
    }
    EXPECT_FALSE(spellsKey(key, text)) << key << " reads \"" << text << "\"";
  }
  // Every text of the table, shown or not, and every labelled button's.
  std::ifstream misc(std::filesystem::path(UI_GAME_SOURCES) / ".." / "demo" / "local" / "misc.txt");
  std::string line;
  int lines = 0;
  while (std::getline(misc, line)) {
    const size_t blank = line.find(' ');
    if (line.empty() || line[0] == ';' || blank == std::string::npos) continue;
    const std::string key = line.substr(0, blank);
    const char* text = XWin::TestString(key.c_str());
    ASSERT_NE(text, nullptr) << key;
    EXPECT_FALSE(spellsKey(key, text)) << key << " reads \"" << text << "\"";
    ++lines;
  }
  // If the file could not be opened the loop would not run at all, and this count is what fails.
  EXPECT_GT(lines, 300);
  std::ifstream buttons(std::filesystem::path(UI_GAME_SOURCES) / ".." / "demo" / "local" /
                        "buttons.txt");
  int labelled = 0;
  while (std::getline(buttons, line)) {
    const std::string key = line.substr(0, line.find(' '));
    // A button counts as labelled if a picture field is its own key plus "_normal.tga". The blanks
    // on both sides keep a longer name that merely contains the key from matching.
    if (line.find(" " + key + "_normal.tga ") == std::string::npos) continue;
    const char* text = XWin::TestString(key.c_str());
    ASSERT_NE(text, nullptr) << "the labelled button " << key << " has no text";
    EXPECT_FALSE(spellsKey(key, text)) << key;
    ++labelled;
  }
  EXPECT_GT(labelled, 50);
}

// Every music track the sources name streams from the demo's data folder.
TEST_F(TableTest, DemoHasTheMusicTheSourcesName) {
  std::set<std::string> tracks;
  // The dot stands in brackets to mean a real dot. The group leaves out the quotes, so its text is
  // the bare file name.
  const std::regex literal("\"([A-Za-z0-9_]+[.]ogg)\"");
  for (const uitest::GameSource& file : uitest::gameSources(UI_GAME_SOURCES)) {
    const std::string& text = file.text;
    for (std::sregex_iterator it(text.begin(), text.end(), literal), end; it != end; ++it)
      tracks.insert((*it)[1].str());
  }
  // Two tracks known to be named prove that the scan worked; an empty set would let the loop at
  // the end pass.
  EXPECT_GT(tracks.count("victory.ogg"), 0u);
  EXPECT_GT(tracks.count("defeat.ogg"), 0u);
  const std::filesystem::path data = std::filesystem::path(UI_DEMO_LOCAL) / ".." / "data";
  for (const std::string& track : tracks)
    EXPECT_TRUE(std::filesystem::is_regular_file(data / track)) << track << " is not in " << data;
}

// Checks the helper itself, with no tables loaded. The first two keys are caught by their prefix
// and "Conscript_01" by its digits. "Single player" is a real text, and the last two keys have
// neither a listed prefix nor a digit.
TEST(ShownKeys, SpelledOutKeysAreCaught) {
  EXPECT_TRUE(spellsKey("mm_single", "Mm single"));
  EXPECT_TRUE(spellsKey("tip_042", "Tip 042: %s"));
  EXPECT_TRUE(spellsKey("Conscript_01", "Conscript 01"));
  EXPECT_FALSE(spellsKey("mm_single", "Single player"));
  EXPECT_FALSE(spellsKey("Enemy_turn", "Enemy turn"));
  EXPECT_FALSE(spellsKey("last_login", "Last login"));
}

}  // namespace
