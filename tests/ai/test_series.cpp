// Game creation: which player index the person gets, and the series of
// computer-against-computer games with its replays, per-turn saves and
// result lines (whole series through the tool: test_series_games.cpp).
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "ai/core/hooks.h"
#include "ai/turn/xgamemaker.h"
#include "platform/settings/profile.h"
#include "platform/settings_env.h"
#include "rules/data/packet.h"
#include "rules/game/gamedata.h"
#include "rules/turn_fixture.h"
#include "series_fixture.h"

namespace aitest {
namespace {

using namespace Windows;
namespace fs = std::filesystem;

// The items of a packet file: type and bytes of each.
struct Item {
  PACKET_TYPES type;
  // Cut to the size UnpackData reported. A text item keeps its closing byte here, and Text() drops
  // it.
  std::vector<BYTE> bytes;
};
// Takes the items off the packet in order, so an item's index in the result is its place in the
// file. The checks are EXPECT because gtest's ASSERT macros need a function returning void; after
// a failed open or unpack the function still runs on and returns whatever it could read.
std::vector<Item> ReadPacket(const std::string& path) {
  XFileStream file;
  EXPECT_EQ(file.Open(path.c_str(), 0), 1) << path;
  XPacket packet;
  EXPECT_EQ(packet.UnpackFromStream(&file), 1) << path;
  std::vector<Item> items;
  PACKET_TYPES type{};
  // One buffer of 1,048,576 bytes serves all items and its size is passed as the limit. Bytes of
  // an earlier, longer item may remain past `size`, hence the copy of the first `size` bytes
  // below.
  std::vector<BYTE> buffer(1 << 20);
  while (packet.GetTopDataType(&type)) {
    int size = 0;
    // A failed unpack ends the list early, which the callers notice through their checks on the
    // number of items.
    if (!packet.UnpackData(type, buffer.data(), static_cast<int>(buffer.size()), &size)) break;
    items.push_back({type, std::vector<BYTE>(buffer.begin(), buffer.begin() + size)});
  }
  return items;
}

// Leaves out the last byte, the string's terminator: 11 stored bytes give the 10 characters of
// "deathmatch". An item without bytes has nothing to drop and gives an empty string.
std::string Text(const Item& item) {
  return std::string(item.bytes.begin(), item.bytes.end() - (item.bytes.empty() ? 0 : 1));
}

// Binary mode keeps line ends as written, so results can be compared byte for byte. A file that
// cannot be opened gives an empty string.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(AiSeriesNames, ReplayNamesAndResultLines) {
  EXPECT_EQ(XGameMaker::ReplayName(42), "replays//ai00042.rep");
  // Five digits are the least, not the limit: 42 is padded to 00042, while a six-digit number
  // keeps all its digits.
  EXPECT_EQ(XGameMaker::ReplayName(123456), "replays//ai123456.rep");
  struct Case {
    const char* title;
    COLOR winner;
    int turns;
    std::string line;
  };
  // The result starts at column 45: 20 characters of name, a space, the 4 of "Duel" and 20 spaces.
  // The 38-character title already ends at 59, so the winner follows it with no space between. The
  // winner's name is filled to 6 characters before the turns, and a draw shows no turns.
  const std::string name = "replays//ai00007.rep";  // 20 characters
  for (const Case& c : {
           Case{.title = "Duel",
          .winner = RED,
          .turns = 10,
          .line = name + " Duel" + std::string(20, ' ') + "RED   10\n"},
           Case{.title = "Duel",
           .winner = GREEN,
           .turns = 3,
           .line = name + " Duel" + std::string(20, ' ') + "GREEN 3\n"},
           Case{.title = "Duel",
           .winner = COLOR_NONE,
           .turns = 100,
           .line = name + " Duel" + std::string(20, ' ') + "DRAW!\n"},
           Case{.title = "A title long enough to pass the column",
           .winner = RED,
           .turns = 1,
           .line = name + " A title long enough to pass the columnRED   1\n"},
       }) {
    EXPECT_EQ(XGameMaker::ResultLine(name.c_str(), c.title, c.winner, c.turns), c.line) << c.title;
  }
}

class AiCreateGame : public testenv::SettingsTest {};

// The person's player index: the script's second player decides, else the
// race chosen.
TEST_F(AiCreateGame, PersonsIndexFromTheScriptOrTheRace) {
  turntest::ResourcesDir dir;
  const std::string duel = turntest::DuelScript();
  std::string secondPerson = duel;
  // 13 is the length of the text searched for. If the duel script no longer held it, find would
  // give npos and replace would throw, so the test cannot go on with an unchanged script.
  secondPerson.replace(secondPerson.find("PLAYER, 2, AI"), 13, "PLAYER, 2, PLAYER");
  std::string noPlayers;
  std::istringstream lines(duel);
  // Copies the script without the lines that begin with PLAYER or VICTORY; rfind with position 0
  // matches at the start of the line alone. What is left names no players, so the race has to
  // decide.
  for (std::string l; std::getline(lines, l);)
    if (l.rfind("PLAYER", 0) != 0 && l.rfind("VICTORY", 0) != 0) noPlayers += l + "\n";
  dir.Script("ai.scn", duel);
  dir.Script("person.scn", secondPerson);
  dir.Script("none.scn", noPlayers);

  struct Case {
    const char* script;
    RACE race;
    int personIndex;
  };
  // The first two cases differ just in race and expect the same index, since the script's players
  // outrank the race. Without player lines the race alone moves the index: aliens 0, humans 1.
  for (const Case& c : {Case{.script = "ai.scn", .race = HUMANS, .personIndex = 0},
                        Case{.script = "ai.scn", .race = ALIENS, .personIndex = 0},
                        Case{.script = "person.scn", .race = ALIENS, .personIndex = 1},
                        Case{.script = "none.scn", .race = ALIENS, .personIndex = 0},
                        Case{.script = "none.scn", .race = HUMANS, .personIndex = 1}}) {
    XGameData* person = nullptr;
    XGameData* computer = nullptr;
    XGameMaker::CreateGame(person, computer, GT_SCENARIO, c.script, c.race, true, nullptr);
    ASSERT_TRUE(person && computer) << c.script;
    // A game built directly with the expected index serves as the yardstick, so the test need not
    // state which colour belongs to which index.
    XGameData byIndex(c.personIndex, c.script, GT_SCENARIO, 0, PT_HUMAN, nullptr, true, true);
    EXPECT_EQ(person->player->color, byIndex.player->color) << c.script << " race " << c.race;
    EXPECT_NE(person->player->color, computer->player->color) << c.script;
    EXPECT_EQ(person->player->player_type, PT_HUMAN);
    EXPECT_EQ(computer->player->player_type, PT_AI);
    EXPECT_EQ(person->initialized, 1);
    EXPECT_EQ(computer->initialized, 1);
    // The caller owns both games that CreateGame hands back.
    delete person;
    delete computer;
  }

  XGameData* person = nullptr;
  XGameData* computer = nullptr;
  // Discards the lines logged so far, so that an assertion found below comes from this call.
  testenv::takeLines();
  XGameMaker::CreateGame(person, computer, GT_SCENARIO, "missing.scn", HUMANS, true, nullptr);
  EXPECT_EQ(person, nullptr);
  EXPECT_EQ(computer, nullptr);
  bool reported = false;
  for (const std::string& l : testenv::takeLines())
    reported |= l.find("[assert]") != std::string::npos;
  EXPECT_TRUE(reported);
}

TEST_F(AiSeries, PlaysNewGamesAroundExistingReplays) {
  // Numbers 0 and 2 are taken before the series starts. Three new games therefore get 1, 3 and 4:
  // a taken number is skipped and does not count towards the total. The one-byte contents show
  // later that neither file was overwritten.
  ScratchDir::WriteAll("replays/ai00000.rep", {'x'});
  ScratchDir::WriteAll("replays/ai00002.rep", {'y'});
  ASSERT_TRUE(enVelkorProfile::WriteInt("misc", "AiSimulationTotalGames", 3));
  ASSERT_TRUE(enVelkorProfile::WriteInt("misc", "AIvsAI_MaxTurns", 2));
  std::vector<int> played;
  // The callback holds `played` by reference, so `played` is declared first and outlives the
  // hooks.
  ScopedAiHooks hooks({.gameEnded = [&](const AIGameResult& r) {
    played.push_back(r.game);
    EXPECT_EQ(r.winner, COLOR_NONE);
    EXPECT_EQ(r.turns, 2);
  }});
  XGameData::ai_simulation = 1;
  // Both pointers start out non-null, so the null checks after the call prove that CreateGame
  // itself cleared them: a series hands back no game.
  XGameData sentinel;
  XGameData* first = &sentinel;
  XGameData* second = &sentinel;
  XGameMaker::CreateGame(first, second, GT_SCENARIO, "scenarios/twinisles.scn", HUMANS, true,
                         nullptr);
  EXPECT_EQ(first, nullptr);
  EXPECT_EQ(second, nullptr);
  EXPECT_EQ(played, (std::vector<int>{1, 3, 4}));
  EXPECT_EQ(ScratchDir::ReadAll("replays/ai00000.rep"), std::vector<unsigned char>{'x'});
  EXPECT_EQ(ScratchDir::ReadAll("replays/ai00002.rep"), std::vector<unsigned char>{'y'});

  for (int n : {1, 3, 4}) {
    const std::vector<Item> replay = ReadPacket(XGameMaker::ReplayName(n));
    ASSERT_EQ(replay.size(), 6u) << n;
    EXPECT_EQ(replay[0].type, PT_INT);
    EXPECT_EQ(Text(replay[1]), "deathmatch");
    EXPECT_EQ(Text(replay[2]), "twinisles.map");
    EXPECT_EQ(replay[3].type, PT_INT);
    EXPECT_EQ(replay[4].type, PT_DATA);
    EXPECT_EQ(replay[5].type, PT_DATA);
    // Filled from the game's first save, turn 0 of side g, and compared with the other three. It
    // is declared inside the loop, so each game has its own starting state.
    std::vector<BYTE> startCountries;
    for (const char* side : {"g", "r"}) {
      for (int t : {0, 1}) {
        const std::string save =
            "savegame/AIvsAI_" + std::to_string(n) + "/" + std::to_string(t) + side + ".svg";
        const std::vector<Item> items = ReadPacket(save);
        ASSERT_EQ(items.size(), 12u) << save;
        ASSERT_EQ(items[0].bytes.size(), 64u);
        uint32_t camera = 0;
        // Copied rather than cast, since a byte array promises no alignment for a uint32_t. These
        // 4 bytes hold a fixed value and the other 60 of the item must be zero.
        std::memcpy(&camera, items[0].bytes.data(), 4);
        EXPECT_EQ(camera, 0x3DCEDE62u);
        EXPECT_TRUE(std::all_of(items[0].bytes.begin() + 4, items[0].bytes.end(),
                                [](BYTE b) { return b == 0; }));
        EXPECT_EQ(Text(items[1]), "scenarios/twinisles.scn");
        EXPECT_EQ(items[3].bytes.size(), 4u);
        // Every save holds the countries as the game began.
        if (startCountries.empty()) startCountries = items[4].bytes;
        EXPECT_EQ(items[4].bytes, startCountries) << save;
        EXPECT_EQ(items[8].type, PT_INT);
        // The integers 7 and 6 as four bytes each, lowest byte first.
        EXPECT_EQ(items[8].bytes, (std::vector<BYTE>{7, 0, 0, 0}));
        EXPECT_EQ(items[9].bytes, (std::vector<BYTE>{6, 0, 0, 0}));
        EXPECT_EQ(Text(items[10]), "");
      }
    }
  }
  const std::string results = ReadText("aires.txt");
  // Fills the line up to column 45: name, space and title take 31 characters, leaving 14 spaces.
  // The three names are equally long, so one pad fits all.
  const std::string pad(45 - std::strlen("replays//ai00001.rep Twin Isles"), ' ');
  EXPECT_EQ(results, "replays//ai00001.rep Twin Isles" + pad + "DRAW!\n" +
                         "replays//ai00003.rep Twin Isles" + pad + "DRAW!\n" +
                         "replays//ai00004.rep Twin Isles" + pad + "DRAW!\n");
}

// A series on a scenario that cannot be opened, or whose script cannot set up
// a game, ends at once with a line or two, and the command exits 1.
TEST_F(AiSeries, ASeriesThatCannotSetUpEndsAtOnce) {
  // The demo scenario on a map that is not there.
  std::string text = ReadText(std::string(TESSARCH_DEMO_DIR) + "/scenarios/twinisles.scn.txt");
  const size_t map = text.find("\"twinisles.map\"");
  ASSERT_NE(map, std::string::npos);
  // 15 counts the 13 characters of the file name and its two quotes.
  text.replace(map, 15, "\"nowhere.map\"");
  ScratchDir::WriteAll("nomap.txt", {text.begin(), text.end()});
  // Must succeed, or the second scenario would be one more missing file and the case of a script
  // without its map would go untested.
  ASSERT_EQ(
      std::system(
          (std::string(TESSARCH_TOOL_PATH) + " mkscript nomap.txt scenarios/nomap.scn").c_str()),
      0);

  for (const char* scenario : {"scenarios/none.scn", "scenarios/nomap.scn"}) {
    SCOPED_TRACE(scenario);
    int played = 0;
    ScopedAiHooks hooks({.gameEnded = [&](const AIGameResult&) { ++played; }});
    testenv::takeLines();
    XGameData::ai_simulation = 1;
    XGameData* first = nullptr;
    XGameData* second = nullptr;
    XGameMaker::CreateGame(first, second, GT_SCENARIO, scenario, HUMANS, true, nullptr);
    XGameData::ai_simulation = 0;
    EXPECT_EQ(played, 0);
    EXPECT_FALSE(fs::exists(XGameMaker::ReplayName(0)));
    // Told for the first game, not for each of the thousand: the missing
    // map, and an assertion and an error line for each of the script's four
    // COUNTRY lines, whose countries the map does not give.
    const std::vector<std::string> told = testenv::takeLines();
    // The lines named above come to nine, 1 + 4 * 2. The limit leaves some room but is far below
    // what repeating them for every game would give.
    EXPECT_LE(told.size(), 16u) << ::testing::PrintToString(told);

    const std::string command =
        std::string(TESSARCH_TOOL_PATH) + " aiseries " + scenario + " 2>/dev/null";
    // std::system returns a wait status, not the exit code, so WEXITSTATUS has to extract the 1.
    EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), 1);
  }
}

// In a working folder without "savegame/" and "replays/" the series makes
// them and writes every save and the replay.
TEST_F(AiSeries, MakesTheFoldersItWritesInto) {
  // With the replays gone as well, numbering starts at 0, and a limit of one turn leaves turn 0 as
  // the one to look for on each side.
  fs::remove_all("savegame");
  fs::remove_all("replays");
  ASSERT_TRUE(enVelkorProfile::WriteInt("misc", "AiSimulationTotalGames", 1));
  ASSERT_TRUE(enVelkorProfile::WriteInt("misc", "AIvsAI_MaxTurns", 1));
  testenv::takeLines();
  XGameData::ai_simulation = 1;
  XGameData* first = nullptr;
  XGameData* second = nullptr;
  XGameMaker::CreateGame(first, second, GT_SCENARIO, "scenarios/twinisles.scn", HUMANS, true,
                         nullptr);
  XGameData::ai_simulation = 0;
  for (const std::string& l : testenv::takeLines())
    EXPECT_EQ(l.find("cannot be written"), std::string::npos) << l;
  EXPECT_TRUE(fs::is_regular_file("savegame/AIvsAI_0/0g.svg"));
  EXPECT_TRUE(fs::is_regular_file("savegame/AIvsAI_0/0r.svg"));
  EXPECT_EQ(ReadPacket(XGameMaker::ReplayName(0)).size(), 6u);
}

// The command prints a line per game, keeps the user's settings and exits 0.
TEST_F(AiSeries, CommandPrintsALinePerGame) {
  // Number 0 is taken, so the two games become 1 and 2, as the pattern and the last check expect.
  ScratchDir::WriteAll("replays/ai00000.rep", {'x'});
  // Differs from the 1 given on the command line, so a setting overwritten by the command would
  // show.
  ASSERT_TRUE(enVelkorProfile::WriteInt("misc", "AIvsAI_MaxTurns", 7));
  const std::string text =
      RunTool("aiseries --games 2 --max-turns 1 --seed 5 scenarios/twinisles.scn");
  const std::regex line("aigame [12] DRAW turns 1 moves [0-9]+ fires [0-9]+ setups [0-9]+\n");
  const std::regex closing("aiseries games 2 refused [0-9]+ asserts [0-9]+\n");
  std::istringstream lines(text);
  std::vector<std::string> all;
  // getline strips the line end; it is put back because the patterns include it and regex_match
  // must cover the whole line.
  for (std::string l; std::getline(lines, l);) all.push_back(l + "\n");
  ASSERT_EQ(all.size(), 3u) << text;
  for (size_t i = 0; i < 2; ++i) EXPECT_TRUE(std::regex_match(all[i], line)) << all[i];
  EXPECT_TRUE(std::regex_match(all[2], closing)) << all[2];
  EXPECT_EQ(enVelkorProfile::GetInt("misc", "AIvsAI_MaxTurns", 0), 7) << "the user's value stays";
  // The default of -1 comes back when the key is absent: the number of games given on the command
  // line was not left in the profile.
  EXPECT_EQ(enVelkorProfile::GetInt("misc", "AiSimulationTotalGames", -1), -1);
  EXPECT_TRUE(fs::exists("replays/ai00002.rep"));
}

}  // namespace
}  // namespace aitest
