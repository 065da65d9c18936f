// The scenario script parser: lines, difficulty groups, argument forms, the
// commands each keyword writes, and the queries.
#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <string>
#include <vector>

#include "game_fixture.h"
#include "lib/gamedump.h"
#include "platform/settings/profile.h"
#include "platform/settings_env.h"
#include "rules/data/securefile.h"
#include "rules/script/scriptparser.h"
#include "scratch_dir.h"
#include "script_fixture.h"

using namespace gametest;

namespace {

// Feeds short scenario scripts to XScriptParser and checks what comes out: a verdict with the
// place of the failure, answers to queries, fields set in a game, or a list of history commands.
// Most tests get a parser from Open, already loaded with text at a difficulty level, and call
// Parse or a query straight away, since queries parse the text themselves. Tests that write into a
// game build one with Strait and hand it over with SetGameData before parsing. Expected commands
// are compared as text, a command number followed by its parameters, taken from the parser's ready
// history. That history grows with repeated set-ups on one parser, so a test wanting a single set
// uses a fresh one.
TEST(ScriptTables, KeywordAndValueTables) {
  const KEYWORD_ROW* k = ScriptKeywords();
  // A row sits at its constant less one, so the constants and the table must keep the same order.
  // A keyword inserted in one alone shifts the rows after it.
  EXPECT_STREQ(k[KW_MAP - 1].keyword, "MAP");
  EXPECT_STREQ(k[KW_STAGES_TOTAL - 1].keyword, "STAGES");
  EXPECT_STREQ(k[KW_STEP - 1].keyword, "STEP");
  EXPECT_STREQ(k[KW_SAVE - 1].keyword, "SAVE");
  EXPECT_STREQ(k[KW_SCORE - 1].keyword, "SCORE");
  // Six is the upper limit, not a required count: later scripts leave out the last argument of
  // UNIT and still parse.
  EXPECT_EQ(k[KW_UNIT - 1].nArguments, 6);
  EXPECT_EQ(k[KW_CAMERA - 1].types[0], AT_MATRIX);
  const VALUES_ROW* v = ScriptValues();
  EXPECT_EQ(v[AT_COUNTRY_STATUS - 1].nDifferentValues, 7);
  EXPECT_STREQ(v[AT_MONEY_KIND - 1].names[7], "DEFEAT");
  // A quoted text has no fixed set of names, so its row lists no values to choose from.
  EXPECT_EQ(v[AT_STRING - 1].nDifferentValues, 0);
}

// The defaults describe a script that parses at the easy level, so a good case needs just a name
// and a text. The last three fields are compared for failing cases alone.
struct ParseCase {
  const char* name;
  std::string script;
  int level = DIFF_EASY;
  int ok = 1;
  // Stays 0 for a bad argument, which is told by its position instead. In the cases below an
  // unknown keyword gives 1 and too many arguments give 3.
  int error = 0;  // error code of a failure
  int line = 0;   // failing line
  // Counts from 1, the keyword not included; 0 means that the line failed for another reason than
  // an argument.
  int arg = 0;    // failing argument
};

// Case matters differently by argument kind: "tanka" is accepted as a unit type, while "naval" is
// refused as a group name and "scenario" as a named value. A line whose group excludes the level
// is not checked at all, so "[-M-]TYPE, bogus" passes at easy and hard and fails at medium.
// "[---]" shuts out no level, so the same bad value fails there at hard.
TEST(ScriptParse, LinesKeywordsAndArgumentForms) {
  // clang-format off
  const std::vector<ParseCase> cases = {
      {.name = "plain", .script = "TYPE, SCENARIO\nTITLE, \"One\"\n"},
      {.name = "unknown keyword",
       .script = "TYPE, SCENARIO\nFOO, 1\n",
       .ok = 0,
       .error = 1,
       .line = 2},
      {.name = "longer capital run", .script = "UNITS, 1\n", .ok = 0, .error = 1, .line = 1},
      {.name = "small letters are skipped", .script = "xyTYPE, SCENARIO\n"},
      {.name = "no capitals", .script = "type, SCENARIO\n", .ok = 0, .error = 1, .line = 1},
      {.name = "too many arguments",
       .script = "COUNTRY, 1, NEUTRAL, 2\n",
       .ok = 0,
       .error = 3,
       .line = 1},
      {.name = "fewer arguments", .script = "UNLOAD, 1, 2\n"},
      {.name = "no arguments", .script = "DIFFICULTY\n"},
      {.name = "small letters of a named value",
       .script = "TYPE, scenario\n",
       .ok = 0,
       .line = 1,
       .arg = 1},
      {.name = "blanks around a named value", .script = "TYPE,    DEATHMATCH   \n"},
      {.name = "named value with a blank", .script = "SAVE, 1, COUNTRY LIST, \"m.sav\"\n"},
      {.name = "comment", .script = "; nothing here, at all\nTITLE, \"a;b\" ; x, y, z\n"},
      {.name = "blank lines are not counted",
       .script = "TYPE, SCENARIO\n\n   \n\t\nFOO\n",
       .ok = 0,
       .error = 1,
       .line = 2},
      {.name = "carriage returns",
       .script = "TYPE, SCENARIO\r\nBAR\r\n",
       .ok = 0,
       .error = 1,
       .line = 2},
      {.name = "negative number", .script = "DIFFICULTY, -3\n", .ok = 0, .line = 1, .arg = 1},
      {.name = "not a number", .script = "DURATION, many\n", .ok = 0, .line = 1, .arg = 1},
      {.name = "number too large",
       .script = "DURATION, 99999999999\n",
       .ok = 0,
       .line = 1,
       .arg = 1},
      {.name = "empty argument", .script = "DIFFICULTY,\n", .ok = 0, .line = 1, .arg = 1},
      {.name = "no separator blank", .script = "DIFFICULTY,3\n"},
      {.name = "unquoted text", .script = "TITLE, One\n", .ok = 0, .line = 1, .arg = 1},
      {.name = "matrix", .script = "CAMERA, 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1, 0.5\n"},
      {.name = "short matrix",
       .script = "CAMERA, 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0\n",
       .ok = 0,
       .line = 1,
       .arg = 1},
      {.name = "not a fraction",
       .script = "SCORE, 10, half\n",
       .ok = 0,
       .line = 1,
       .arg = 2},
      {.name = "unit type, case ignored", .script = "DISABLE, tanka\n"},
      {.name = "group name", .script = "DISABLE, NAVAL\n"},
      {.name = "group name in small letters is no type",
       .script = "DISABLE, naval\n",
       .ok = 0,
       .line = 1,
       .arg = 1},
      {.name = "unknown unit type",
       .script = "UNIT, 1, TANKX, ALIENS\n",
       .ok = 0,
       .line = 1,
       .arg = 2},
      {.name = "unsafe map name",
       .script = "MAP, \"../maps/x\"\n",
       .ok = 0,
       .line = 1,
       .arg = 1},
      {.name = "unsafe save name",
       .script = "SAVE, 1, STATUS, \"/tmp/x\"\n",
       .ok = 0,
       .line = 1,
       .arg = 3},
      {.name = "unsafe step name",
       .script = "STAGES, 1\nSTEP, 1, \"a/b.scn\"\n",
       .ok = 0,
       .line = 2,
       .arg = 2},
      {.name = "unsafe tutorial name", .script = "MOB, \"..\"\n", .ok = 0, .line = 1, .arg = 1},
      {.name = "unsafe picture name",
       .script = "PICTURE, \"a\\\\b\"\n",
       .ok = 0,
       .line = 1,
       .arg = 1},
      {.name = "medium line at easy", .script = "[-M-]TYPE, bogus\n", .level = DIFF_EASY},
      {.name = "medium line at hard", .script = "[-M-]TYPE, bogus\n", .level = DIFF_HARD},
      {.name = "medium line at medium",
       .script = "[-M-]TYPE, bogus\n",
       .level = DIFF_MEDIUM,
       .ok = 0,
       .line = 1,
       .arg = 1},
      {.name = "dashes are every level",
       .script = "[---]TYPE, bogus\n",
       .level = DIFF_HARD,
       .ok = 0,
       .line = 1,
       .arg = 1},
      {.name = "group inside a text",
       .script = "TITLE, \"[E--] x\"\n",
       .ok = 0,
       .error = 1,
       .line = 1},
  };
  // clang-format on
  for (const ParseCase& c : cases) {
    // Names the case in a failure message, as the checks below are shared by the whole table.
    SCOPED_TRACE(c.name);
    auto p = Open(c.script, c.level);
    EXPECT_EQ(p->Parse(), c.ok);
    // A good parse ends the case here; what the error queries answer after a success is left open.
    if (c.ok) continue;
    EXPECT_EQ(p->ErrorCode(), c.error);
    EXPECT_EQ(p->ErrorLine(), c.line);
    EXPECT_EQ(p->BadArgument(), c.arg);
  }
}

// Gives the tests below a settings environment, in which they write the AI level or read back the
// logged lines.
class ScriptLog : public testenv::SettingsTest {};

TEST_F(ScriptLog, ParseLogsTheFailingLine) {
  auto p = Open("TYPE, SCENARIO\nFOO, 1\n");
  EXPECT_EQ(p->Parse(), 0);
  auto lines = testenv::takeLines();
  // Holds the vector by reference, so after lines is assigned again below, the same check searches
  // the new lines.
  auto has = [&](const std::string& s) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(s) != std::string::npos; });
  };
  EXPECT_TRUE(has("SCRIPT: Error 1 in line 2"));
  p = Open("TYPE, SCENARIO\nCOUNTRY, 1, neutral\n");
  EXPECT_EQ(p->Parse(), 0);
  lines = testenv::takeLines();
  EXPECT_TRUE(has("SCRIPT: Bad argument 2 in line 2"));
}

// A level is one bit of the line mask: 1 for E, 2 for M, 4 for H. A setting of 3 would be two bits
// at once, so it is read as 4, and the [--H] line gives difficulty 9 just as for setting 4.
TEST_F(ScriptLog, LevelComesFromTheSettingAndThreeReadsAsHard) {
  // The groups stand out of order, so that an answer taken by position instead of by level would
  // show up as a wrong number.
  const std::string script = "[--H]DIFFICULTY, 9\n[E--]DIFFICULTY, 1\n[-M-]DIFFICULTY, 5\n";
  struct Case {
    int setting, level, difficulty;
  };
  for (const Case c : {Case{.setting = 1, .level = 1, .difficulty = 1},
                       Case{.setting = 2, .level = 2, .difficulty = 5},
                       Case{.setting = 3, .level = 4, .difficulty = 9},
                       Case{.setting = 4, .level = 4, .difficulty = 9}}) {
    ASSERT_TRUE(enVelkorProfile::WriteInt("misc", "AILevel", static_cast<unsigned>(c.setting)));
    // Built without a level, so it takes the one from the setting; it must come after the write
    // above.
    XScriptParser p;
    EXPECT_EQ(p.Level(), c.level) << c.setting;
    // The length is passed along with the text and does not include the terminating zero.
    ASSERT_EQ(p.OpenText("s", script.data(), static_cast<int>(script.size())), 1);
    EXPECT_EQ(p.GetDifficulty(), c.difficulty) << c.setting;
  }
}

// Each letter counts only in its own place, E worth 1, M worth 2 and H worth 4, so "[E-H]" gives 1
// + 4 = 5. A group that yields no bit, such as "[xyz]", becomes 7, the mask of a line with no
// group, instead of 0, which would match no level.
TEST(ScriptLines, DifficultyMasks) {
  auto p = Open(
      "[EMH]TITLE, \"a\"\n[-M-]TITLE, \"b\"\n[E-H] TITLE, \"c\"\nTITLE, \"[\"\n"
      "[xyz]TITLE, \"d\"\n");
  ASSERT_EQ(p->LineCount(), 5);
  EXPECT_EQ(p->Line(0).mask, 7);
  EXPECT_EQ(p->Line(1).mask, 2);
  EXPECT_EQ(p->Line(2).mask, 5);
  EXPECT_EQ(p->Line(3).mask, 7) << "no closing bracket four places on";
  EXPECT_EQ(p->Line(4).mask, 7) << "no letter in its place";
}

// The defaults are the answers expected from an empty script, which the first case checks as they
// stand. Other cases name just the fields that their script changes.
struct QueryCase {
  const char* name;
  std::string script = {};
  int level = DIFF_EASY;
  int type = 0;
  int difficulty = 0, duration = 0;
  int turns = 100;
  float ratio = 0.5f;
  // Two different defaults meet here: 0 when there is no SCORE line, but 100 when the line is
  // there without its third argument, as "SCORE, 40, 0.25" shows.
  int standard = 0;
  // Unit type numbers in the order in which the query returns them. A group name opens into
  // several types, while AIRA alone is 24.
  std::list<int> disabled = {};
  // EXPECT_STREQ tells a null pointer from an empty text, so the three null texts here and the
  // empty map name below are distinct promises to the caller.
  const char* title = nullptr;
  const char* description = nullptr;
  const char* picture = nullptr;
  const char* map = "";
};

// Repeated lines do not follow one rule: the first TITLE wins, but the last DIFFICULTY does, so 2
// followed by 3 answers 3. A SAVE line also changes the answer for the type, from SCT_SCENARIO to
// SCT_SCENARIO_SAVE.
TEST(ScriptQueries, ValuesOfSmallScripts) {
  const std::vector<QueryCase> cases = {
      {.name = "empty"},
      {.name = "scenario",
       .script = "TYPE, SCENARIO\nMAP, \"strait.map\"\nTITLE, \"First\"\nTITLE, \"Second\"\n"
                 "DESCRIPTION, \"Two, three\"\nPICTURE, \"p.png\"\nDIFFICULTY, 2\n"
                 "DURATION, 30\n",
       .type = SCT_SCENARIO,
       .difficulty = 2,
       .duration = 30,
       .title = "First",
       .description = "Two, three",
       .picture = "p.png",
       .map = "strait.map"},
      {.name = "deathmatch", .script = "TYPE, DEATHMATCH\n", .type = SCT_DEATHMATCH},
      {.name = "mission", .script = "TYPE, MISSION\n", .type = SCT_MISSION},
      {.name = "scenario with SAVE",
       .script = "TYPE, SCENARIO\nSAVE, 1, STATUS, \"m.sav\"\n",
       .type = SCT_SCENARIO_SAVE},
      {.name = "last DIFFICULTY counts",
       .script = "DIFFICULTY, 2\nDIFFICULTY, 3\n",
       .difficulty = 3},
      {.name = "score",
       .script = "SCORE, 40, 0.25, 700\n",
       .turns = 40,
       .ratio = 0.25f,
       .standard = 700},
      {.name = "score without standard",
       .script = "SCORE, 40, 0.25\n",
       .turns = 40,
       .ratio = 0.25f,
       .standard = 100},
      {.name = "score of the level",
       .script = "[E--]SCORE, 10, 0.1, 1\n[--H]SCORE, 30, 0.3, 3\n",
       .level = DIFF_HARD,
       .turns = 30,
       .ratio = 0.3f,
       .standard = 3},
      {.name = "disabled",
       .script = "DISABLE, NAVAL\nDISABLE, AIRA\nDISABLE, SPECIAL\n",
       .disabled = {8, 9, 12, 24, 7}},
      {.name = "disabled land and transports",
       .script = "DISABLE, LAND\nDISABLE, TRANSPORTS\n",
       .disabled = {0, 1, 2, 3, 4, 5, 6, 10}},
  };
  for (const QueryCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto p = Open(c.script, c.level);
    EXPECT_EQ(p->GetScriptType(), c.type);
    EXPECT_EQ(p->GetDifficulty(), c.difficulty);
    EXPECT_EQ(p->GetDuration(), c.duration);
    EXPECT_EQ(p->GetScoreTurnsNumber(), c.turns);
    EXPECT_FLOAT_EQ(p->GetScoreLostRatio(), c.ratio);
    EXPECT_EQ(p->GetScoreStandard(), c.standard);
    // The 99 stands for what a caller already has in its list. The query must keep it and put the
    // disabled types in front, and it returns 0 when the script disables nothing.
    std::list<int> disabled{99};
    EXPECT_EQ(p->GetDisabledUnits(&disabled), c.disabled.empty() ? 0 : 1);
    std::list<int> want = c.disabled;
    want.push_back(99);
    EXPECT_EQ(disabled, want) << "moved to the front";
    EXPECT_STREQ(p->GetScenarioTitle(), c.title);
    EXPECT_STREQ(p->GetDescription(), c.description);
    EXPECT_STREQ(p->GetPictureName(), c.picture);
    EXPECT_STREQ(p->GetMapInfo(), c.map);
    // Every query parses again: a second run answers the same.
    EXPECT_STREQ(p->GetScenarioTitle(), c.title);
    EXPECT_EQ(p->GetDifficulty(), c.difficulty);
  }
}

// STAGES gives the number of scenarios and the STEP lines give the names. The script numbers steps
// from 1 but GetStageName counts from 0, so STEP, 1 is read back with index 0.
TEST(ScriptQueries, MissionStagesAndSave) {
  auto p = Open(
      "TYPE, MISSION\nSTAGES, 2\nSTEP, 1, \"m1s1.scn\"\nSTEP, 2, \"m1s2.scn\"\n"
      "CONGRATS, \"Well done\"\nWALLPAPER, \"w.png\"\nMOB, \"tut.lua\"\n");
  EXPECT_EQ(p->GetScenariosInMission(), 2);
  EXPECT_EQ(p->MakeScenariosNameTable(), 2);
  EXPECT_EQ(p->MakeScenariosNameTable(), 2) << "the table is rebuilt, not appended";
  EXPECT_STREQ(p->GetStageName(0), "m1s1.scn");
  EXPECT_STREQ(p->GetStageName(1), "m1s2.scn");
  // An index past the last stage answers null, so a caller has to check before using the name.
  EXPECT_EQ(p->GetStageName(2), nullptr);
  EXPECT_STREQ(p->GetCongrats(), "Well done");
  EXPECT_STREQ(p->GetPendingWallpaper(), "w.png");
  EXPECT_EQ(p->Parse(), 1);
  EXPECT_STREQ(p->GetTutorialName(), "tut.lua");

  auto s = Open("TYPE, SCENARIO\nSAVE, 2, COUNTRY LIST, \"m1.sav\"\n");
  EXPECT_EQ(s->GetScenariosInMission(), -1) << "not a mission";
  EXPECT_EQ(s->MakeScenariosNameTable(), 0);
  // IsNeedSaveCL writes its answer into the scenario it is given: the flags, the file name and the
  // step number from the SAVE line.
  XScenario scenario(nullptr);
  EXPECT_EQ(s->IsNeedSaveCL(&scenario), 1);
  EXPECT_EQ(scenario.bSaveMissionState, 1);
  // COUNTRY LIST sets this flag as well as the mission state flag; STATUS, tried below, leaves it
  // at 0.
  EXPECT_EQ(scenario.bSaveCountryList, 1);
  EXPECT_STREQ(scenario.chMissionFile, "m1.sav");
  EXPECT_EQ(scenario.nStep, 2);
  // A second scenario, because the first already has its country list flag set and would hide
  // whether STATUS leaves it alone.
  XScenario status(nullptr);
  auto t = Open("SAVE, 3, STATUS, \"m2.sav\"\n");
  EXPECT_EQ(t->IsNeedSaveCL(&status), 1);
  EXPECT_EQ(status.bSaveCountryList, 0);
  EXPECT_EQ(Open("TYPE, MISSION\n")->GetScenariosInMission(), -1) << "no STAGES";
}

struct PlayersCase {
  const char* name;
  std::string script;
  int info;
};

// The query answers 1 only for the script in which both players are given valid numbers and
// different races. One player, two of the same race, or a player numbered 3 all give 0.
TEST(ScriptPlayers, PlayersInfo) {
  const std::vector<PlayersCase> cases = {
      {.name = "none", .script = "TYPE, SCENARIO\n", .info = 0},
      {.name = "one", .script = "PLAYER, 1, PLAYER, HUMANS, COMBAT\n", .info = 0},
      {.name = "alike",
       .script = "PLAYER, 1, PLAYER, HUMANS, COMBAT\nPLAYER, 2, AI, HUMANS, COMBAT\n",
       .info = 0},
      {.name = "two",
       .script = "PLAYER, 1, PLAYER, HUMANS, COMBAT\nPLAYER, 2, AI, ALIENS, WAIT FOR TURN\n",
       .info = 1},
      {.name = "bad player number",
       .script = "PLAYER, 3, PLAYER, HUMANS\nPLAYER, 2, AI, ALIENS\n",
       .info = 0},
  };
  for (const PlayersCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Open(c.script)->GetPlayersInfo(), c.info);
  }
  // Picks the case named "two" by its position, so a case added before it in the table must move
  // this index.
  auto p = Open(cases[3].script);
  ASSERT_EQ(p->GetPlayersInfo(), 1);
  const XPlayer* one = p->ScriptPlayer(1);
  const XPlayer* two = p->ScriptPlayer(2);
  EXPECT_EQ(one->player_type, PT_HUMAN);
  // The colour is not in the script; it goes with the race, green for HUMANS and red for ALIENS.
  EXPECT_EQ(one->color, GREEN);
  EXPECT_EQ(p->StartPhase(1), GPH_COMBAT);
  EXPECT_EQ(two->player_type, PT_AI);
  EXPECT_STREQ(two->player_name, "AI");
  EXPECT_EQ(two->race, ALIENS);
  EXPECT_EQ(two->color, RED);
  // WAIT FOR TURN in the script becomes the end-of-turn phase.
  EXPECT_EQ(p->StartPhase(2), GPH_END_TURN);
}

// The PLAYER and VICTORY lines are numbered by script player, while the game has a player and an
// opponent. The test follows the terms of script player 2 to game->player and those of script
// player 1 to game->opponent.
TEST(ScriptPlayers, PlayersAndVictoryIntoTheGame) {
  auto game = Strait(ALIENS);
  ASSERT_TRUE(game);
  auto p = Open(
      "PLAYER, 1, AI, HUMANS, COMBAT\nPLAYER, 2, PLAYER, ALIENS, DEPLOYMENT\n"
      "VICTORY, 1, COUNTRY, SPECIFIC, 2, 3\nVICTORY, 1, COUNTRY, SPECIFIC, 3\n"
      "VICTORY, 2, COUNTRY, PERCENTAGE, 60, 1\n");
  p->SetGameData(game.get());
  // Side 1 alone would make the player HUMANS, as the last call of this test shows. Here the
  // PLAYER lines win: script player 2 is the human one, so its race, colour and victory terms go
  // to game->player.
  p->GetPlayersAndVictoryInfo(game->scenario, 1, PT_HUMAN);
  EXPECT_EQ(game->player->race, ALIENS);
  EXPECT_EQ(game->player->color, RED);
  EXPECT_EQ(game->player->player_type, PT_HUMAN);
  EXPECT_EQ(game->player->percentage, 60);
  EXPECT_EQ(game->player->first_check_turn, 1);
  EXPECT_TRUE(game->player->victory_list.empty());
  EXPECT_EQ(game->opponent->race, HUMANS);
  EXPECT_EQ(game->opponent->player_type, PT_AI);
  EXPECT_STREQ(game->opponent->player_name, "AI");
  // Specific countries gather over the lines, 2 from the first VICTORY and 3 from the second.
  EXPECT_EQ(game->opponent->victory_list, (myList<unsigned>{2, 3}))
      << "each query starts from fresh victory terms";
  // The turn comes from the first of the two VICTORY lines; the second names no turn and leaves
  // the 3 in place.
  EXPECT_EQ(game->opponent->first_check_turn, 3);

  // Without PLAYER lines the side decides.
  auto q = Open("TYPE, SCENARIO\n");
  q->SetGameData(game.get());
  // Side 0 stands for ALIENS and side 1 for HUMANS. The kind passed in goes to the player and the
  // opponent gets the other kind, so PT_AI here makes the opponent human.
  q->GetPlayersAndVictoryInfo(game->scenario, 0, PT_AI);
  EXPECT_EQ(game->player->race, ALIENS);
  EXPECT_EQ(game->player->color, RED);
  EXPECT_EQ(game->player->player_type, PT_AI);
  EXPECT_EQ(game->opponent->race, HUMANS);
  EXPECT_EQ(game->opponent->player_type, PT_HUMAN);
  // With no VICTORY line the percentage is 100, whatever the earlier script had set.
  EXPECT_EQ(game->opponent->percentage, 100);
  q->GetPlayersAndVictoryInfo(game->scenario, 1, PT_HUMAN);
  EXPECT_EQ(game->player->race, HUMANS);
  EXPECT_EQ(game->player->color, GREEN);
}

// Follows one script into three places: commands in the ready history, disclosure fields in the
// scenario, and the view matrix in the game.
TEST(ScriptCommands, KeywordsWriteTheReadyHistory) {
  auto game = Strait(ALIENS);
  ASSERT_TRUE(game);
  auto p = Open(
      "TYPE, SCENARIO\n"
      "UNIT, 4097, TANK, HUMANS, 2, 2\n"
      "UNIT, 10, aira, ALIENS, 12, 2, 1\n"
      "MOVE, 4097, 2, 2, 4, 2\n"
      "FIRE, 4097, 10\n"
      "UNLOAD, 20, 21, 3, 5\n"
      "MONEY, 2, BANK, 40\n"
      "CAPITALCTRL, 3, GREEN\n"
      "DISCLOSURE, FIRST, 3, FREE\n"
      "DISCLOSURE, FURTHER, 2\n"
      "[-M-]MONEY, 1, BANK, 1\n"
      "CAMERA, 1 0 0 0 0 1 0 0 0 0 1 0 5 6 7 1, 0.75\n");
  p->SetGameData(game.get());
  // Taken before the parse, since the check below is on growth and must not depend on what the
  // game's history already holds.
  const size_t before = game->turn_history->hlist.size();
  ASSERT_EQ(p->Parse(), 1);
  // Arguments turn into numbers on the way: TANK becomes 2, aira 24, and GREEN 2, so CAPITALCTRL,
  // 3, GREEN gives "9:3,2". A UNIT line without its sixth argument writes -1 in that place. The
  // [-M-] line adds nothing at this level, and neither do DISCLOSURE and CAMERA, which leaves
  // seven commands.
  EXPECT_EQ(Dump(&p->ReadyHistory()),
            "147:1,4097,2,2,2,-1,0 147:2,0,24,12,2,1,10 1:4097,2,2,4,2 2:4097,10 "
            "17:20,21,3,5 148:2,6,40 9:3,2");
  EXPECT_EQ(game->turn_history->hlist.size(), before + 7) << "restored into the turn history";
  EXPECT_EQ(game->scenario->nDiscloseFirst, 3);
  // FREE clears the obligation that goes with the first disclosure.
  EXPECT_EQ(game->scenario->bDiscloseObligatory, 0);
  EXPECT_EQ(game->scenario->nDiscloseFurther, 2);
  // Index 13 is the fourteenth number of the CAMERA line, the 6 in "5 6 7 1".
  EXPECT_FLOAT_EQ(game->camera_view[13], 6.0f);
  EXPECT_FLOAT_EQ(p->CameraValue(), 0.75f);
  EXPECT_EQ(p->GetCameraPosition(), 1);
  // Without a CAMERA line the query answers 0, which tells a caller that the script sets no view.
  EXPECT_EQ(Open("TYPE, SCENARIO\n")->GetCameraPosition(), 0);
}

TEST(ScriptCountries, StatusesOfAScenario) {
  auto game = Strait(ALIENS);
  ASSERT_TRUE(game);
  XCountryList* list = game->country_list;
  // Filled beforehand so that the empty bank checked below proves that the set-up resets it.
  for (unsigned id : {kArcadia, kBorduria, kCaledon}) list->Get(id)->nBank = 50;
  // An open ally gets two commands, 32 with its side and 148. A secret ally is just marked in the
  // list and writes none. A defeated ally gets command 9 with the attacking side, so an ally of
  // the greens gives "9:2,1", 1 being red.
  struct Case {
    const char* status;
    COLOR ally;
    COLOR attacked;
    std::string commands;
  };
  for (const Case& c : {
           Case{.status = "NEUTRAL", .ally = COLOR_NONE, .attacked = COLOR_NONE, .commands = ""},
           Case{.status = "ALLY OF GREENS",
           .ally = GREEN,
           .attacked = COLOR_NONE,
           .commands = "32:2,2 148:2,5,0"},
           Case{.status = "ALLY OF REDS",
           .ally = RED,
           .attacked = COLOR_NONE,
           .commands = "32:2,1 148:2,5,0"},
           Case{.status = "SECRET ALLY OF GREENS",
           .ally = GREEN,
           .attacked = COLOR_NONE,
           .commands = ""},
           Case{.status = "SECRET ALLY OF REDS",
           .ally = RED,
           .attacked = COLOR_NONE,
           .commands = ""},
           Case{.status = "DEFEATED ALLY OF GREENS",
           .ally = GREEN,
           .attacked = RED,
           .commands = "9:2,1 148:2,7,0"},
           Case{.status = "DEFEATED ALLY OF REDS",
           .ally = RED,
           .attacked = GREEN,
           .commands = "9:2,2 148:2,7,0"},
       }) {
    SCOPED_TRACE(c.status);
    // One country list serves all the statuses in turn, so each set-up must also wipe what the
    // status before it left behind.
    auto p = Open(std::string("TYPE, SCENARIO\nCOUNTRY, 2, ") + c.status + "\n");
    p->SetupScenarioCountries(list);
    const XCountry* k = list->Get(kBorduria);
    EXPECT_EQ(k->bDisabled, 0);
    EXPECT_EQ(k->bDisclosed, 0);
    // Capital and disclosure stay untouched even for open and defeated allies: the set-up writes
    // those events as commands instead of applying them to the list.
    EXPECT_EQ(k->colCapitalColor, COLOR_NONE);
    EXPECT_EQ(k->colSecretAlly, c.ally);
    EXPECT_EQ(k->colAttackedBy, c.attacked);
    EXPECT_EQ(k->nBank, 0);
    EXPECT_EQ(Dump(&p->ReadyHistory()), c.commands);
    for (unsigned other : {kArcadia, kCaledon}) {
      EXPECT_EQ(list->Get(other)->bDisabled, 1) << "not named: out of the game";
      EXPECT_EQ(list->Get(other)->colSecretAlly, COLOR_NONE);
    }
  }
}

// A COUNTRY line for a country the map lacks (7 on the Strait), of any
// status with commands, is told and sets nothing: the menus' countries, the
// game's parse and the game it sets up are those of the script without the
// line, and the set-up replays as a saved game's load replays it.
TEST_F(ScriptLog, ACountryTheMapLacksIsToldAndSetsNothing) {
  // The script is split here so that the extra COUNTRY line can go between valid ones; the lines
  // after it must still take effect.
  const std::string head = "TYPE, SCENARIO\nCOUNTRY, 1, ALLY OF REDS\n";
  const std::string rest =
      "COUNTRY, 2, DEFEATED ALLY OF GREENS\nCOUNTRY, 3, SECRET ALLY OF GREENS\n"
      "MONEY, 1, BANK, 40\nUNIT, 1, TANKA, ALIENS, 2, 6\nUNIT, 4097, TANK, HUMANS, 14, 8\n";
  // Both results are kept because they can differ separately: the commands show what the parser
  // wrote, the dump shows what replaying them did to the game.
  struct SetUp {
    std::string commands, game;
  };
  auto setUp = [](const std::string& text) {
    auto game = Strait(ALIENS);
    Open(text)->SetupScenarioCountries(game->country_list);  // as the menus do
    // A new parser on purpose: the one above already holds the commands of its set-up, and parsing
    // with it would list them twice.
    auto p = Open(text);
    p->SetGameData(game.get());
    EXPECT_EQ(p->Parse(), 1);
    // Rewinds the history so that the redo below replays it from its first command.
    game->turn_history->SetNextToBegin();
    EXPECT_TRUE(game->turn_history->RedoAllSaved(false));
    return SetUp{.commands = Dump(&p->ReadyHistory()), .game = Tools::DumpGame(*game)};
  };
  const SetUp without = setUp(head + rest);
  // Country 3 is missing from the list because a secret ally writes no command; the other lines
  // appear in script order.
  ASSERT_EQ(without.commands,
            "32:1,1 148:1,5,0 9:2,1 148:2,7,0 148:1,6,40 147:1,1,15,2,6,-1,0 "
            "147:3,4097,2,14,8,-1,0");
  // Makes sure that the dump really shows the units, since comparing two dumps that lack them
  // would prove little.
  ASSERT_NE(without.game.find("unit 4097 "), std::string::npos);
  // The statuses that write commands; a neutral or secret one writes none, so it could not show a
  // stray command.
  for (const char* status :
       {"ALLY OF GREENS", "ALLY OF REDS", "DEFEATED ALLY OF GREENS", "DEFEATED ALLY OF REDS"}) {
    SCOPED_TRACE(status);
    // Throws away the lines logged so far, so that the counts below belong to this set-up alone.
    testenv::takeLines();
    const SetUp with = setUp(head + "COUNTRY, 7, " + status + "\n" + rest);
    EXPECT_EQ(with.commands, without.commands);
    EXPECT_EQ(with.game, without.game);
    const auto lines = testenv::takeLines();
    auto count = [&](const std::string& text) {
      return std::count_if(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(text) != std::string::npos; });
    };
    EXPECT_EQ(count("SCRIPT: No country 7 on the map: its COUNTRY line sets nothing"), 2)
        << "the menus' set-up and the game's parse";
    EXPECT_EQ(count("country (scriptparser.cpp"), 2);
  }
}

// The third is rounded down for each side within each class: 7 low countries give 2 to red and 2
// to green, 3 high ones give 1 and 1. The test compares numbers per class and side, not which
// countries were picked.
TEST(ScriptCountries, DeathmatchDrawsAThirdOfEachClass) {
  XCountryList list;
  for (unsigned id = 1; id <= 10; ++id) {
    auto* k = new XCountry();
    k->id = static_cast<int32_t>(id);
    k->econ = id <= 7 ? ECON_LOW : ECON_HIGH;
    // Starts disabled so that the check after the set-up shows that a deathmatch brings every
    // country into play.
    k->bDisabled = 1;
    ASSERT_TRUE(list.Set(k));
  }
  auto count = [&](COLOR side, ECON_TYPE econ) {
    int n = 0;
    for (unsigned id = 1; id <= 10; ++id)
      n += list.Get(id)->colSecretAlly == side && list.Get(id)->econ == econ;
    return n;
  };
  auto p = Open("TYPE, DEATHMATCH\n");
  p->SetupScenarioCountries(&list);
  EXPECT_EQ(count(RED, ECON_LOW), 2);
  EXPECT_EQ(count(GREEN, ECON_LOW), 2);
  EXPECT_EQ(count(RED, ECON_HIGH), 1);
  EXPECT_EQ(count(GREEN, ECON_HIGH), 1);
  for (unsigned id = 1; id <= 10; ++id) EXPECT_EQ(list.Get(id)->bDisabled, 0);

  // SECRETALLY replaces the thirds with fixed numbers per side: 3 of the low class each, using 6
  // of the 7, and none of the others.
  auto q = Open("TYPE, DEATHMATCH\nSECRETALLY, 3, 0, 0\n");
  EXPECT_EQ(q->GetSecretAllies(), 1);
  q->SetupScenarioCountries(&list);
  EXPECT_EQ(count(RED, ECON_LOW), 3);
  EXPECT_EQ(count(GREEN, ECON_LOW), 3);
  // The first set-up gave red one high country in this same list, so a 0 also shows that the old
  // allies are cleared before the new draw.
  EXPECT_EQ(count(RED, ECON_HIGH), 0);
}

// The ready history is not emptied between set-ups, so two calls on one parser leave the same pair
// of commands twice. Code that needs a single set has to start from a new parser.
TEST(ScriptCommands, EveryQueryAppendsAgain) {
  auto game = Strait(ALIENS);
  ASSERT_TRUE(game);
  auto p = Open("TYPE, SCENARIO\nCOUNTRY, 1, ALLY OF REDS\n");
  p->SetupScenarioCountries(game->country_list);
  p->SetupScenarioCountries(game->country_list);
  EXPECT_EQ(Dump(&p->ReadyHistory()), "32:1,1 148:1,5,0 32:1,1 148:1,5,0");
}

// Writes a script into a container file and reads it back through OpenScript, the path by file
// name that the tests on plain text do not touch.
TEST(ScriptOpen, ContainerFileRoundTrip) {
  ScratchDir dir;
  const std::string text = "TYPE, SCENARIO\nTITLE, \"Boxed\"\n";
  XMemoryStream plain;
  plain.Write(text.data(), static_cast<int>(text.size()));
  // Writing leaves the stream at its end; it is rewound so that the encoder starts from the first
  // byte.
  plain.Seek(0, XSEEK_BEGIN);
  const std::string file = dir.file("boxed.scn");
  ASSERT_EQ(XSecureFile::Encode(&plain, file.c_str()), 1);
  XScriptParser p(DIFF_EASY);
  ASSERT_EQ(p.OpenScript(file.c_str()), 1);
  EXPECT_STREQ(p.GetScenarioTitle(), "Boxed");
  EXPECT_EQ(p.Parse(), 1);
  // A file that does not exist makes OpenScript return 0, so a caller can tell it from a script
  // that opened.
  XScriptParser missing(DIFF_EASY);
  EXPECT_EQ(missing.OpenScript(dir.file("none.scn").c_str()), 0);
}

}  // namespace
