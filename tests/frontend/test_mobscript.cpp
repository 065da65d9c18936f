// The tutorial script reader: the command table, every command's arguments
// and failures, line reading (carriage returns, long lines, the last line),
// and reading a scrambled script file with its error lines.
#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

#include "frontend/tutorial/mobscript.h"
#include "lib/writers.h"
#include "rules/data/stream.h"
#include "settings_env.h"

namespace {

using namespace Windows;

// The records of one line; ok is the reader's answer.
struct Parsed {
  int ok = 0;
  std::list<MOB_CMD> records;
};
// Each call starts from an empty list, so the record count shows what this one line added and a
// refused line can be checked for leaving nothing behind.
Parsed parse(const std::string& line) {
  Parsed p;
  p.ok = ParseMOBLine(line.c_str(), p.records);
  return p;
}

// The result starts with a space so that it can follow a command name directly: numbers(3) gives "
// 1 2 3".
std::string numbers(int n, float first = 1) {
  std::string s;
  for (int i = 0; i < n; ++i) s.append(" ").append(std::to_string(static_cast<int>(first) + i));
  return s;
}

// For the last two entries the position in the table and the id differ, so an id must not be used
// as an index: that would swap these two commands.
TEST(MobScript, TheTableEndsWithPointsAsSeventeenThenPauseAsSixteen) {
  EXPECT_EQ(mob_commands[16].id, 17u);
  EXPECT_STREQ(mob_commands[16].name, "FLY_CAMERA_POINTS");
  EXPECT_EQ(mob_commands[17].id, 16u);
  EXPECT_STREQ(mob_commands[17].name, "PAUSE");
  for (int i = 0; i < 16; ++i) EXPECT_EQ(mob_commands[i].id, static_cast<uint32_t>(i));
  // Parsing both names ties the records to the named constants as well, not just to the order of
  // the table.
  EXPECT_EQ(parse("PAUSE 5").records.front().command, MOB_PAUSE);
  EXPECT_EQ(parse("FLY_CAMERA_POINTS 0").records.front().command, MOB_FLY_CAMERA_POINTS);
}

// A good line answers 1 and adds one record, an ignored line answers 1 and adds none, and a bad
// line answers 0 and adds none. Both values are needed to tell the three apart.
TEST(MobScript, LinesAreGoodBadOrIgnored) {
  struct Case {
    const char* line;
    int ok;
    size_t records;
  };
  // clang-format off
  const Case cases[] = {
      {"",                                    1, 0},
      {"   \t ",                              1, 0},
      {"; SET_CAMERA whatever follows",        1, 0},
      {";PAUSE 100",                          1, 0},
      {"NO_COMMAND",                          0, 0},  // never recognised
      {"pause 100",                           0, 0},  // names are case-sensitive
      {"SHOW_BALLOON 1 TANK RIGHT 1 1 x",     0, 0},
      {"PAUSE",                               0, 0},
      {"PAUSE 0",                             1, 1},
      {"PAUSE \"\"",                          0, 0},  // an empty token is missing
      {"SELECT_UNIT",                         0, 0},
      {"HIDE_BALLON 3 trailing words",        1, 1},
      {"MOVE_CAMERA 4",                       0, 0},
      {"SHOW_OBJECT ARROW 1 zz 1 2 3 4 5 6",  0, 0},  // the colour must be hexadecimal
      {"SHOW_OBJECT ARROW 1 FF 1 2 3 4 5",    0, 0},
      {"SHOW_BALLON 1 TANK RIGHT 1 1",        0, 0},  // no text
      {"FLY_CAMERA_POINTS 2 1 2 3 4 5",       0, 0},
      {"FLY_CAMERA_POINTS 0",                 1, 1},
      {"FLY_CAMERA_POINTS -3 junk",           1, 1},
      {"FLY_CAMERA_POINTS 2000000000 1 2 3",  0, 0},  // fails without reserving the count
      {"\"unclosed PAUSE 1",                  0, 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const Parsed p = parse(c.line);
    EXPECT_EQ(p.ok, c.ok);
    // A line that fails halfway must not leave a partly filled record: FLY_CAMERA_POINTS 2 needs
    // six numbers, gets five here and adds nothing.
    EXPECT_EQ(p.records.size(), c.records);
  }
}

TEST(MobScript, CameraMatricesTakeSixteenNumbersInRowOrder) {
  EXPECT_EQ(parse("SET_CAMERA" + numbers(15)).ok, 0);
  EXPECT_TRUE(parse("SET_CAMERA" + numbers(15)).records.empty());
  for (const char* name : {"SET_CAMERA", "FLY_CAMERA"}) {
    SCOPED_TRACE(name);
    const Parsed p = parse(name + numbers(17));  // the 17th is ignored
    ASSERT_EQ(p.ok, 1);
    const MOB_CMD& c = p.records.front();
    // The arguments are 1, 2, 3 and so on, so the field in row r and column c holds (r - 1) * 4 +
    // c; _41 is 3 * 4 + 1 = 13.
    EXPECT_EQ(c.matrix._11, 1);
    EXPECT_EQ(c.matrix._14, 4);
    EXPECT_EQ(c.matrix._41, 13);  // row 4: the position
    EXPECT_EQ(c.matrix._44, 16);
  }
  // 1.5, x and fourteen more make sixteen tokens, so the line is complete. Only a missing token
  // fails it; one that is no number still fills its place.
  const Parsed text = parse("SET_CAMERA 1.5 x" + numbers(14));
  ASSERT_EQ(text.ok, 1);
  EXPECT_EQ(text.records.front().matrix._11, 1.5f);
  EXPECT_EQ(text.records.front().matrix._12, 0.0f);  // no number: 0
}

TEST(MobScript, ArgumentsLandInTheirFields) {
  // The record is copied because the parsed list is a temporary that is gone at the end of the
  // statement; a reference to its front would dangle.
  const MOB_CMD move = parse("MOVE_CAMERA 7 -2").records.front();
  EXPECT_EQ(move.values, (std::vector<int32_t>{7, -2}));

  for (const char* line : {"SELECT_UNIT 4097", "UNSELECT_UNIT2 4097", "SELECT_COUNTRY 4097",
                           "UNSELECT_CITY 4097", "HIDE_OBJECT 4097", "HIDE_BALLON 4097"})
    EXPECT_EQ(parse(line).records.front().param, 4097) << line;

  // The number after the object's name goes to param and the other seven to values, colour first.
  // The 0x prefix is optional, as the plain FF below shows.
  const MOB_CMD arrow = parse("SHOW_OBJECT ARROW 5 0xFF2040 30 20 1 2 3 4").records.front();
  EXPECT_EQ(arrow.object, MOB_OBJECT_ARROW);
  EXPECT_EQ(arrow.param, 5);
  EXPECT_EQ(arrow.values, (std::vector<int32_t>{0xFF2040, 30, 20, 1, 2, 3, 4}));
  EXPECT_NE(parse("SHOW_OBJECT CIRCLE 5 FF 1 2 3 4 5 6").records.front().object, MOB_OBJECT_ARROW);

  const MOB_CMD pause = parse("PAUSE 1500").records.front();
  EXPECT_EQ(pause.time, 1500);

  // A count of 2 takes six numbers, three a point, so the second point is 4.5, 5, 6 and the 7 is
  // left over and ignored.
  const MOB_CMD fly = parse("FLY_CAMERA_POINTS 2 1 2 3 4.5 5 6 7").records.front();
  ASSERT_EQ(fly.points.size(), 2u);
  EXPECT_EQ(fly.points[1].x, 4.5f);
  EXPECT_EQ(fly.points[1].z, 6.0f);
}

// An unknown speaker or style does not fail the line: the speaker becomes U_EMPTY and the style
// MBS_ARROW.
TEST(MobScript, BalloonsNameTheirSpeakerByUnitTypeName) {
  struct Case {
    const char* line;
    UNIT_TYPE speaker;
    MOB_BALLON_STYLE style;
  };
  // clang-format off
  const Case cases[] = {
      {"SHOW_BALLON 3 TANK RIGHT 4 5 \"Hello, commander\"", U_TANK,    MBS_RIGHT},
      {"SHOW_BALLON 3 CARRIERA CENTER 4 5 hi",              U_CARRIER_A, MBS_CENTER},
      {"SHOW_BALLON 3 nobody CENTER 4 5 hi",                U_EMPTY,   MBS_CENTER},
      {"SHOW_BALLON 3 tank LEFT 4 5 hi",                    U_EMPTY,   MBS_ARROW},  // case-sensitive
      {"SHOW_BALLON 3 City right 4 5 hi",                   U_EMPTY,   MBS_ARROW},  // types 0-25 only
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const Parsed p = parse(c.line);
    ASSERT_EQ(p.ok, 1);
    const MOB_CMD& b = p.records.front();
    EXPECT_EQ(b.speaker, c.speaker);
    EXPECT_EQ(b.style, c.style);
    EXPECT_EQ(b.param, 3);
    EXPECT_EQ(b.x, 4);
    EXPECT_EQ(b.y, 5);
  }
  // The quotes keep the words together as one argument and are not part of the stored text.
  EXPECT_STREQ(parse(cases[0].line).records.front().text, "Hello, commander");
  // A text is cut to 511 characters.
  const std::string longText(600, 'w');
  const MOB_CMD cut = parse("SHOW_BALLON 1 TANK RIGHT 1 1 " + longText).records.front();
  EXPECT_EQ(std::string(cut.text), longText.substr(0, 511));
}

std::vector<std::string> lines(const std::string& bytes) {
  XMemoryStream s;
  s.Write(bytes.data(), static_cast<int>(bytes.size()));
  // Writing leaves the position at the end, so the stream is rewound before reading.
  s.Seek(0, XSEEK_BEGIN);
  std::vector<std::string> out;
  // One character more than the size given to MOBGets leaves room for a terminating zero after a
  // full line.
  std::string buffer(MOB_LINE_SIZE + 1, '\0');
  while (MOBGets(buffer.data(), MOB_LINE_SIZE, &s)) out.emplace_back(buffer.c_str());
  return out;
}

TEST(MobScript, LinesEndAtLineFeedsAndAtEightThousandCharacters) {
  // The carriage return is dropped with its line feed, and an empty line still counts as a line.
  // PAUSE 3 has no line feed after it.
  EXPECT_EQ(lines("PAUSE 1\r\n\nPAUSE 2\nPAUSE 3"),
            (std::vector<std::string>{"PAUSE 1", "", "PAUSE 2"}));  // the last is lost
  // The 1000 characters beyond the limit are not dropped; they come back as the next line.
  const std::vector<std::string> split = lines(std::string(9000, 'a') + "\n");
  ASSERT_EQ(split.size(), 2u);
  EXPECT_EQ(split[0].size(), 8000u);
  EXPECT_EQ(split[1].size(), 1000u);
}

class MobScriptFile : public testenv::SettingsTest {};

TEST_F(MobScriptFile, AScriptIsReadWithItsBadLinesLoggedAndSkipped) {
  const std::string text =
      "; a tutorial\n"
      "PAUSE 100\n"
      "JUMP 3\n"
      "SHOW_BALLON 1 TANK RIGHT 2 2 \"Welcome\"\n"
      "PAUSE\n"
      "HIDE_BALLON 1\n";
  std::string error;
  const std::vector<uint8_t> bytes(text.begin(), text.end());
  // The script is encoded before it is written, since the reader refuses the same bytes as plain
  // text further down.
  ASSERT_TRUE(Tools::WriteFileBytes("lesson.msc", Tools::SecureEncode(bytes), &error)) << error;
  std::list<MOB_CMD> commands;
  // If reading appended instead, this blank record would show up as a fourth id below.
  commands.emplace_back();  // replaced
  // Lines logged before the read are taken out first, so that the ones collected later come from
  // the read alone.
  testenv::takeLines();
  // Bad lines do not fail the file: the answer is still 1 and the good lines around them are kept.
  ASSERT_EQ(ReadMOBScript("lesson.msc", commands), 1);
  std::vector<uint32_t> ids;
  for (const MOB_CMD& c : commands) ids.push_back(c.command);
  EXPECT_EQ(ids, (std::vector<uint32_t>{MOB_PAUSE, MOB_SHOW_BALLON, MOB_HIDE_BALLON}));
  std::vector<std::string> errors;
  for (const std::string& l : testenv::takeLines())
    if (l.find("parsing MOBScript") != std::string::npos) errors.push_back(l);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].find("parsing MOBScript. File lesson.msc, line 3."), std::string::npos);
  EXPECT_NE(errors[1].find("line 5."), std::string::npos);

  // A missing file, a plain-text file and an empty name change nothing.
  ASSERT_TRUE(Tools::WriteFileBytes("plain.msc", bytes, &error)) << error;
  for (const char* name : {"missing.msc", "plain.msc", ""}) {
    EXPECT_EQ(ReadMOBScript(name, commands), 0) << name;
    // The three records of the successful read must survive each failure, so the list may not be
    // cleared before the file has proved readable.
    EXPECT_EQ(commands.size(), 3u) << name;
  }
}

}  // namespace
