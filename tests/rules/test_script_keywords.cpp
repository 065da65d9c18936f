// Every keyword of the script language with all its arguments, every named
// value and its effect, the checks that only assert, and the file names a
// script may give.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "game_fixture.h"
#include "platform/settings_env.h"
#include "script_fixture.h"

using namespace gametest;

namespace {

// One line per keyword, using every argument the keyword takes.
const std::map<KEYWORD, std::string> kFullLines = {
    {KW_UNIT, "UNIT, 10, AIRA, ALIENS, 12, 2, 1"},
    {KW_COUNTRY, "COUNTRY, 1, NEUTRAL"},
    {KW_MAP, "MAP, \"a.map\""},
    {KW_PLAYER, "PLAYER, 1, PLAYER, HUMANS, COMBAT"},
    {KW_MOVE, "MOVE, 1, 2, 2, 4, 2"},
    {KW_FIRE, "FIRE, 1, 2"},
    {KW_LOAD, "LOAD, 1, 2"},
    {KW_UNLOAD, "UNLOAD, 1, 2, 3, 5"},
    {KW_MESSAGE, "MESSAGE, \"\""},
    {KW_MONEY, "MONEY, 1, BANK, 5"},
    {KW_VICTORY, "VICTORY, 1, COUNTRY, SPECIFIC, 2, 3"},
    {KW_DISCLOSURE, "DISCLOSURE, FIRST, 2, FREE"},
    {KW_CAMERA, "CAMERA, 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1, 0.5"},
    {KW_SECRETALLY, "SECRETALLY, 1, 2, 3"},
    {KW_TYPE, "TYPE, SCENARIO"},
    {KW_DESCRIPTION, "DESCRIPTION, \"d\""},
    {KW_TITLE, "TITLE, \"t\""},
    {KW_PICTURE, "PICTURE, \"p.png\""},
    {KW_STAGES_TOTAL, "STAGES, 2"},
    {KW_STEP, "STEP, 1, \"a.scn\""},
    {KW_SAVE, "SAVE, 1, STATUS, \"a.st\""},
    {KW_MOB, "MOB, \"t.mob\""},
    {KW_CAPITALCTRL, "CAPITALCTRL, 1, RED"},
    {KW_DIFFICULTY, "DIFFICULTY, 2"},
    {KW_DURATION, "DURATION, 20"},
    {KW_DISABLE, "DISABLE, LAND"},
    {KW_CONGRATS, "CONGRATS, \"c\""},
    {KW_WALLPAPER, "WALLPAPER, \"w.png\""},
    {KW_SCORE, "SCORE, 10, 0.5, 100"},
};

// Walks the keyword table by number, where row k - 1 belongs to keyword k, and reads each keyword
// five times: the full line, the line marked easy at two harder levels, the line with one argument
// too many, and the bare keyword in small letters. A new keyword needs its own line in kFullLines
// before this test can pass.
TEST(ScriptKeywords, EveryKeywordTakesItsArgumentsAndNoMore) {
  const KEYWORD_ROW* rows = ScriptKeywords();
  for (int k = 1; k <= KEYWORD_COUNT; ++k) {
    const auto it = kFullLines.find(static_cast<KEYWORD>(k));
    // ASSERT ends the test here because the next line dereferences the iterator, which is end()
    // for a keyword without a line.
    ASSERT_NE(it, kFullLines.end()) << rows[k - 1].keyword << " has no line here";
    const std::string& line = it->second;
    SCOPED_TRACE(line);
    // rfind from position 0 can match only at the very start, so this is a starts-with test. It
    // ties the line to its table row by the spelling used in scripts: KW_STAGES_TOTAL is written
    // STAGES.
    EXPECT_EQ(line.rfind(rows[k - 1].keyword, 0), 0u);
    // Each argument has one comma before it, so counting commas counts arguments. UNIT has six of
    // both. The sixteen numbers of CAMERA are parted by spaces and count as one argument, which
    // makes two with the 0.5. A quoted text in kFullLines must hold no comma, or this count goes
    // wrong.
    EXPECT_EQ(std::count(line.begin(), line.end(), ','), rows[k - 1].nArguments);
    EXPECT_EQ(Open(line + "\n")->Parse(), 1);
    // The extra argument would give error 3 if the line were read, as the check below shows. A
    // result of 1 therefore means that the easy line was skipped at this level, not that it was
    // accepted.
    for (int level : {DIFF_MEDIUM, DIFF_HARD})
      EXPECT_EQ(Open("[E--]" + line + ", 1\n", level)->Parse(), 1) << "an easy line at " << level;
    auto more = Open(line + ", 1\n");
    EXPECT_EQ(more->Parse(), 0);
    EXPECT_EQ(more->ErrorCode(), 3);
    // Only the bare keyword is put in small letters. With its arguments left on, a named value in
    // capitals could be taken for the keyword and lead to another error than 1.
    std::string lower = rows[k - 1].keyword;
    // The shift is right for A to Z only, so it relies on keywords made of capitals alone.
    for (char& c : lower) c = static_cast<char>(c - 'A' + 'a');
    auto small = Open(lower + "\n");
    EXPECT_EQ(small->Parse(), 0);
    EXPECT_EQ(small->ErrorCode(), 1);
  }
}

// The keyword is the first run of capitals: small letters before it are
// skipped, so a named value can become the keyword.
TEST(ScriptKeywords, TheFirstCapitalRunIsTheKeyword) {
  auto p = Open("player, 1, PLAYER, HUMANS, COMBAT\n");
  EXPECT_EQ(p->Parse(), 1) << "read as PLAYER";
  // Phase COMBAT for player 1 shows that the arguments are still 1, PLAYER, HUMANS, COMBAT,
  // although the keyword was found in the second of them.
  EXPECT_EQ(p->StartPhase(1), GPH_COMBAT);
  auto v = Open("victory, 1, COUNTRY, SPECIFIC, 2, 3\n");
  EXPECT_EQ(v->Parse(), 0) << "read as COUNTRY, with too many arguments";
  EXPECT_EQ(v->ErrorCode(), 3);
}

// The n-th name of a named argument type.
std::string Name(ARGUMENT_TYPE t, int n) {
  // Argument types are numbered from 1 and the table from 0, hence t - 1. The index n must be
  // below Names(t).
  return ScriptValues()[t - 1].names[n];
}
int Names(ARGUMENT_TYPE t) {
  return ScriptValues()[t - 1].nDifferentValues;
}

// Runs through the named values of several argument types and checks what each becomes in the
// parsed script. Taking the names from the parser's own table means that a renamed value is
// followed, while a reordered one fails against the expected numbers.
TEST(ScriptValues, EveryNamedValueIsItsPosition) {
  for (int i = 0; i < Names(AT_MONEY_KIND); ++i) {
    auto p = Open("MONEY, 2, " + Name(AT_MONEY_KIND, i) + ", 5\n");
    ASSERT_EQ(p->Parse(), 1) << Name(AT_MONEY_KIND, i);
    EXPECT_EQ(Dump(&p->ReadyHistory()), "148:2," + std::to_string(i) + ",5");
  }
  // Colours do not follow their position in the table: RED is name 0 but gives 1, and NONE is name
  // 2 but gives 0. The array needs one entry for each colour name, in table order, since the loop
  // below is bounded by the table and not by this array.
  const std::string colours[] = {"9:3,1", "9:3,2", "9:3,0"};  // RED, GREEN, NONE
  for (int i = 0; i < Names(AT_COLOR); ++i) {
    auto p = Open("CAPITALCTRL, 3, " + Name(AT_COLOR, i) + "\n");
    ASSERT_EQ(p->Parse(), 1);
    EXPECT_EQ(Dump(&p->ReadyHistory()), colours[i]) << Name(AT_COLOR, i);
  }
  // Expected phases in the order of the names in the table. As with the colours, a new phase name
  // needs an entry here too.
  const GAME_PHASE phases[] = {GPH_GUERILLA, GPH_COMBAT, GPH_DEPLOYMENT, GPH_DISCLOSE,
                               GPH_END_TURN};
  for (int i = 0; i < Names(AT_PHASE); ++i) {
    auto p = Open("PLAYER, 2, AI, ALIENS, " + Name(AT_PHASE, i) + "\n");
    ASSERT_EQ(p->Parse(), 1);
    EXPECT_EQ(p->StartPhase(2), phases[i]) << Name(AT_PHASE, i);
  }
  // Script types count from 1, because GetScriptType keeps 0 for a script without a readable TYPE
  // line.
  for (int i = 0; i < Names(AT_SCRIPT_TYPE); ++i)
    EXPECT_EQ(Open("TYPE, " + Name(AT_SCRIPT_TYPE, i) + "\n")->GetScriptType(), i + 1);
  // A unit name must disable exactly the unit type at its own index in _units_data, so a name
  // shared by two types would fail for one of them.
  for (int t = 0; t < 26; ++t) {
    std::list<int> disabled;
    EXPECT_EQ(Open("DISABLE, " + _units_data[t].name + "\n")->GetDisabledUnits(&disabled), 1);
    EXPECT_EQ(disabled, std::list<int>{t}) << _units_data[t].name;
  }
}

// Each case names only what its script changes; the defaults are the state of a player with no
// condition set. The first script shows that two lines for one player add up: the list becomes 7,
// 9, and the check turn 2 comes from the second line. The last two must leave player 1 at the
// defaults, one because it is for player 2, the other because its [--H] line is not read at the
// level Open uses by default.
TEST(ScriptValues, VictoryKinds) {
  struct Case {
    const char* script;
    int type = 0;
    int percentage = 100;
    int firstCheck = 0;
    myList<unsigned> list = {};
  };
  for (const Case& c : {
           Case{.script = "VICTORY, 1, UNIT, SPECIFIC, 7\nVICTORY, 1, UNIT, SPECIFIC, 9, 2\n",
          .type = 1,
          .firstCheck = 2,
          .list = {7, 9}},
           Case{.script = "VICTORY, 1, COUNTRY, PERCENTAGE, 40, 5\n",
           .percentage = 40,
           .firstCheck = 5},
           Case{.script = "VICTORY, 1, COUNTRY, TURN_SPEC, 70\n", .percentage = 70},
           Case{.script = "VICTORY, 2, COUNTRY, SPECIFIC, 4\n"},
           Case{.script = "[--H]VICTORY, 1, COUNTRY, SPECIFIC, 4\n"},
       }) {
    SCOPED_TRACE(c.script);
    // A fresh player for each case keeps the victory list of one script out of the next.
    XPlayer one;
    Open(c.script)->GetVictoryConditions(&one, 0);
    EXPECT_EQ(one.nVictoryType, c.type);
    EXPECT_EQ(one.percentage, c.percentage);
    EXPECT_EQ(one.first_check_turn, c.firstCheck);
    EXPECT_EQ(one.victory_list, c.list);
  }
}

class ScriptChecks : public testenv::SettingsTest {
 protected:
  // Searches the log lines gathered since the last take, and takes them away in doing so. A second
  // call after the same parse would find nothing, so test once per parse. The text may be any part
  // of a line, which lets a case give just a fragment of the assertion.
  bool Logged(const std::string& text) {
    const auto lines = testenv::takeLines();
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
  }
};

// Shows which bad values are only logged, with Parse still returning 1, and which make it fail.
// Just the two DIFFICULTY cases at the end, a negative value and an empty argument, set ok to 0.
TEST_F(ScriptChecks, ValueChecksAssertAndGoOn) {
  struct Case {
    const char* script;
    const char* assertion;  // logged text; null: no assertion
    int ok = 1;
    // Expected dump of the commands the script leaves in the ready history; empty when it adds
    // none. It is compared only for scripts that parse.
    std::string commands = "";
  };
  // A failed check does not drop the command: unit 5000 is logged as not matching its colour, yet
  // still appears in the dump with that ID. The same holds for CAPITALCTRL with country 0.
  for (const Case& c : {
           Case{.script = "LOAD, 1, 2\n", .assertion = "LOAD command is not supported"},
           Case{.script = "MESSAGE, \"\"\n", .assertion = nullptr},
           Case{.script = "MESSAGE, \"Hello\"\n", .assertion = "MESSAGE command is not supported"},
           Case{.script = "UNIT, 5000, TANKA, ALIENS, 2, 2\n",
           .assertion = "Unit ID does not correspond to the color",
           .commands = "147:0,5000,15,2,2,-1,0"},
           Case{.script = "UNIT, 1, TANKA, ALIENS, 2, 2, 1\n",
           .assertion = "unit_cmd.u_type == U_FIGHTER || unit_cmd.u_type == U_FIGHTER_A",
           .commands = "147:0,1,15,2,2,-1,0"},
           Case{.script = "PLAYER, 3, AI, ALIENS\n", .assertion = "nValue == 1 || nValue == 2"},
           Case{.script = "VICTORY, 1, UNIT, PERCENTAGE, 50\n",
           .assertion = "player[nPlayer]->nVictoryType == 0"},
           Case{.script = "STEP, 1, \"a.scn\"\n",
           .assertion = "STEP command must follow KW_STAGES_TOTAL command!!!"},
           Case{.script = "STAGES, 1\nSTAGES, 2\n", .assertion = "!nMissionScenariosTotal"},
           Case{.script = "CAPITALCTRL, 0, RED\n", .assertion = "cid", .commands = "9:0,1"},
           Case{.script = "DESCRIPTION, \"a\"\nDESCRIPTION, \"b\"\n",
           .assertion = "Description must be one and the only !!!"},
           Case{.script = "CONGRATS, \"a\"\nCONGRATS, \"b\"\n",
           .assertion = "Congrats must be one and the only !!!"},
           Case{.script = "WALLPAPER, \"a\"\nWALLPAPER, \"b\"\n",
           .assertion = "Wallpaper must be one and the only !!!"},
           Case{.script = "MOB, \"a\"\nMOB, \"b\"\n", .assertion = "!mob"},
           Case{.script = "DIFFICULTY, -1\n",
           .assertion = "Negative values are prohibited !!!",
           .ok = 0},
           Case{.script = "DIFFICULTY,  \n", .assertion = "No argument!!!", .ok = 0},
       }) {
    SCOPED_TRACE(c.script);
    auto p = Open(c.script);
    // Drops what was logged while opening the script, so that the checks below see only the lines
    // Parse writes.
    testenv::takeLines();
    EXPECT_EQ(p->Parse(), c.ok);
    if (c.assertion) {
      EXPECT_TRUE(Logged(c.assertion));
    } else {
      // For a case without an expected text, no assertion of any kind may be logged, so the
      // general mark is searched for instead of one message.
      EXPECT_FALSE(Logged("[assert]"));
    }
    if (c.ok) {
      EXPECT_EQ(Dump(&p->ReadyHistory()), c.commands);
    }
  }
  // A second text replaces the first.
  EXPECT_STREQ(Open("DESCRIPTION, \"a\"\nDESCRIPTION, \"b\"\n")->GetDescription(), "b");
}

// Covers the queries that look for their own command in the script. They are called without Parse
// before them, and must log a missing, repeated or unreadable command and still return a defined
// value.
TEST_F(ScriptChecks, QueriesAssertOnCountsAndBadLines) {
  struct Case {
    const char* script;
    // A plain function pointer, so the lambdas below can be stored here only as long as they
    // capture nothing.
    int (*query)(XScriptParser&);
    int result;
    const char* assertion;
  };
  // The length of the name stands in for the name, to fit the int result: 6 for a name like
  // ab.map, 0 when there is no MAP line.
  auto map = [](XScriptParser& p) { return static_cast<int>(std::strlen(p.GetMapInfo())); };
  // The null scenario leaves just the return value to look at, which is 2 for two SAVE lines and 0
  // for one with a bad named value.
  auto save = [](XScriptParser& p) { return p.IsNeedSaveCL(nullptr); };
  auto players = [](XScriptParser& p) { return p.GetPlayersInfo(); };
  auto type = [](XScriptParser& p) { return p.GetScriptType(); };
  auto stages = [](XScriptParser& p) { return p.GetScenariosInMission(); };
  auto difficulty = [](XScriptParser& p) { return p.GetDifficulty(); };
  auto camera = [](XScriptParser& p) { return p.GetCameraPosition(); };
  for (const Case& c : {
           Case{"MAP, \"ab.map\"\nMAP, \"cd.map\"\n", map, 6,
                "There must be one and the only MAP command !!!"},
           Case{"TYPE, SCENARIO\n", map, 0, "There must be one and the only MAP command !!!"},
           Case{"SAVE, 1, STATUS, \"a\"\nSAVE, 2, STATUS, \"b\"\n", save, 2,
                "nRes == 1 || nRes == 0"},
           Case{"SAVE, 1, NOTHING, \"a\"\n", save, 0,
                "Error parsing KW_SAVE command in the script !!!"},
           Case{"PLAYER, 1, PLAYER, HUMANS\n", players, 0,
                "nPlayerCommands == 2 || nPlayerCommands == 0"},
           Case{"PLAYER, 1, PLAYER, HUMANS\nPLAYER, 2, AI, HUMANS\n", players, 0,
                "Races or colors of players must be different !!!"},
           Case{"PLAYER, 1, PLAYER, humans\n", players, 0,
                "Error parsing PLAYER command in the script !!!"},
           Case{"TITLE, \"t\"\n", type, 0, "Error parsing SCRIPT TYPE command in the script !!!"},
           Case{"TYPE, SCENARIO\nSTAGES, 2\n", stages, -1, "sct == SCT_MISSION"},
           Case{"DIFFICULTY, 1\nDIFFICULTY, 2\n", difficulty, 2,
                "Only one DIFFICULTY command is allowed in script !!!"},
           Case{"CAMERA, 1 2 3\n", camera, 0, "Error parsing CAMERA command in the script !!!"},
       }) {
    SCOPED_TRACE(c.script);
    auto p = Open(c.script);
    // Opening may log lines of its own; they are taken away so that the match below can come only
    // from the query.
    testenv::takeLines();
    EXPECT_EQ(c.query(*p), c.result);
    EXPECT_TRUE(Logged(c.assertion));
  }
}

// File names from a script become paths: MAP, STEP, SAVE, MOB and PICTURE
// names go through the shared name check, so none can leave its folder.
TEST_F(ScriptChecks, FileNamesMustBePlainNames) {
  struct Keyword {
    std::string before, after;
    // Position of the file name among the arguments of its line, counted from 1, as BadArgument
    // reports it: 1 for MAP, 2 for STEP, 3 for SAVE.
    int arg;
  };
  const Keyword keywords[] = {
      {"MAP, \"", "\"", 1},
      {"STAGES, 1\nSTEP, 1, \"", "\"", 2},
      {"SAVE, 1, STATUS, \"", "\"", 3},
      {"MOB, \"", "\"", 1},
      {"PICTURE, \"", "\"", 1},
  };
  // Covers the empty name, parent folders, both kinds of slash, a drive letter, a control
  // character, and two dots inside a name. The escape in x\x01y ends before the y because y is no
  // hex digit; a letter from a to f there would become part of the escape.
  const char* refused[] = {"",       "..",         "../coast.st", "a/b",  "a\\b",
                           "/etc/x", "C:coast.st", "x\x01y",      "a..b", "./x"};
  for (const Keyword& k : keywords) {
    for (const char* name : refused) {
      const std::string script = k.before + name + k.after + "\n";
      SCOPED_TRACE(script);
      auto p = Open(script);
      testenv::takeLines();
      EXPECT_EQ(p->Parse(), 0);
      EXPECT_EQ(p->BadArgument(), k.arg);
      // The empty name must be refused like the others, but no log line is asked of it.
      if (*name) {
        EXPECT_TRUE(Logged("SCRIPT: Refused file name"));
      }
    }
    // The counterpart to the refusals: a name with letters, a digit, an underscore and a single
    // dot passes for every keyword, so the check does not simply refuse all names.
    EXPECT_EQ(Open(k.before + "coast_2.st" + k.after + "\n")->Parse(), 1);
  }
  // A refused SAVE name never reaches the scenario, so a won step writes
  // nothing outside the campaign folder.
  XScenario scenario(nullptr);
  EXPECT_EQ(Open("SAVE, 1, STATUS, \"../../save/x.st\"\n")->IsNeedSaveCL(&scenario), 0);
  EXPECT_EQ(scenario.bSaveMissionState, 0);
  EXPECT_STREQ(scenario.chMissionFile, "");
}

}  // namespace
