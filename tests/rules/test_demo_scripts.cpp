// The demo scripts as the build wrote them: every one opens, parses at every
// difficulty level, answers its queries sensibly, and sets up a game on its
// demo map that both sides can play and win.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game_fixture.h"
#include "rules/board/mapfile.h"
#include "rules/game/setupcmds.h"
#include "rules/script/scriptparser.h"

using namespace gametest;
namespace fs = std::filesystem;

namespace {

const fs::path kResources = TESSARCH_RESOURCES_DIR;

// The built scripts (".scn" and ".msn") by their path under scenarios/.
std::vector<std::string> BuiltScripts() {
  std::vector<std::string> out;
  const fs::path root = kResources / "scenarios";
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    const std::string ext = e.path().extension().string();
    if (e.is_regular_file() && (ext == ".scn" || ext == ".msn"))
      out.push_back(fs::relative(e.path(), root).generic_string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::string ScriptPath(const std::string& rel) {
  return (kResources / "scenarios" / rel).string();
}

// The logic part of a built map file, as a stream.
bool LogicPart(const std::string& mapName, XMemoryStream* out) {
  std::ifstream in(kResources / "maps" / mapName, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
  if (bytes.size() < XMap::HEADER_SIZE) return false;
  uint32_t offset = 0;
  for (int b = 3; b >= 0; --b)
    offset = offset << 8 | static_cast<uint8_t>(bytes[XMap::H_LOGIC * 4 + static_cast<size_t>(b)]);
  if (offset >= bytes.size()) return false;
  out->Write(bytes.data() + offset, static_cast<int>(bytes.size() - offset));
  out->Seek(0, XSEEK_BEGIN);
  return true;
}

uint32_t gSeed = 1;
int DemoRandom() {
  gSeed = gSeed * 1103515245u + 12345u;
  return static_cast<int>((gSeed >> 16) & 0x7fff);
}

// A game on the script's map set up from the script at a level, as the
// game set-up does: players and victory, the countries, then the script's
// commands applied.
struct DemoGame {
  std::unique_ptr<XGameData> game;
  int setupCommands = 0;
};

DemoGame SetUpGame(const std::string& rel, int level) {
  DemoGame out;
  XScriptParser parser(level);
  parser.SetRandom(&DemoRandom);
  EXPECT_EQ(parser.OpenScript(ScriptPath(rel).c_str()), 1);
  const std::string map = parser.GetMapInfo();
  XMemoryStream first, second;
  EXPECT_TRUE(LogicPart(map, &first)) << map;
  EXPECT_TRUE(LogicPart(map, &second)) << map;

  XGameData countries;  // the map's own countries, set up by the script
  EXPECT_EQ(countries.LoadMapStream(&first, map.c_str(), nullptr, false), 1);
  parser.SetupScenarioCountries(countries.country_list);

  out.game = std::make_unique<XGameData>();
  XGameData& g = *out.game;
  parser.SetGameData(&g);
  parser.GetPlayersAndVictoryInfo(g.scenario, 0, PT_HUMAN);
  parser.IsNeedSaveCL(g.scenario);
  g.script_type = parser.GetScriptType();
  g.is_deathmatch = g.script_type == SCT_DEATHMATCH;
  if (g.is_deathmatch) g.player->first_check_turn = g.opponent->first_check_turn = 4;
  EXPECT_EQ(g.LoadMapStream(&second, map.c_str(), countries.country_list, false), 1);
  EXPECT_EQ(parser.Parse(), 1) << rel << " at level " << level;
  for (XBasicCmd* c : g.turn_history->hlist) out.setupCommands += c->GetType() == CMD_DUMB_SETUP;
  g.turn_history->SetNextToBegin();
  // As a saved game's load replays them: every command passes its checks.
  EXPECT_TRUE(g.turn_history->RedoAllSaved(false)) << rel << " at level " << level;
  g.history->TakeAll(*g.turn_history);
  return out;
}

std::map<COLOR, int> LivingUnits(const XGameData& g) {
  std::map<COLOR, int> n;
  for (const XUnit* u : g.all_units->units)
    if (u->hp > 0) ++n[u->color];
  return n;
}

// Whether a side can get at a hex: over land from one of its land units, or
// by sea when it has a transport.
bool CanGetAt(const XGameData& g, COLOR side, const XPOS& target) {
  const XLogicMap& map = *g.logic_map;
  std::vector<XPOS> todo;
  std::set<std::pair<int, int>> seen;
  bool transport = false;
  for (const XUnit* u : g.all_units->units) {
    if (u->color != side) continue;
    if (u->m_info->slots > 0 && u->m_info->ability == UA_NAVAL) transport = true;
    if (u->m_info->ability != UA_NAVAL && seen.insert({u->pos.x, u->pos.y}).second)
      todo.push_back(u->pos);
  }
  if (transport) return true;
  while (!todo.empty()) {
    const XPOS p = todo.back();
    todo.pop_back();
    if (p == target) return true;
    for (int side6 = 0; side6 < 6; ++side6) {
      const XPOS n = XLogicMap::Neighbor(p, side6);
      if (!map.IsValid(n) || map.GetTerrain(n.x, n.y) == T_SEA) continue;
      if (XLogicMap::GetTerraProps(map.GetTerrain(n.x, n.y))[UA_LIGHT] >= COST_IMPASSABLE) continue;
      if (seen.insert({n.x, n.y}).second) todo.push_back(n);
    }
  }
  return false;
}

TEST(DemoScripts, TheBuildLaysThemOut) {
  const std::vector<std::string> scripts = BuiltScripts();
  auto has = [&](auto pred) { return std::any_of(scripts.begin(), scripts.end(), pred); };
  EXPECT_TRUE(has([](const std::string& s) { return s.find('/') == std::string::npos; }))
      << "a single scenario";
  EXPECT_TRUE(has([](const std::string& s) { return s.rfind("train/", 0) == 0; }));
  EXPECT_TRUE(has([](const std::string& s) { return s.rfind("net/", 0) == 0; }));
  EXPECT_TRUE(has([](const std::string& s) {
    return s.rfind("campaign/", 0) == 0 && fs::path(s).extension() == ".msn";
  }));
  for (const std::string& s : scripts) {
    if (fs::path(s).extension() == ".msn") {
      EXPECT_EQ(s.rfind("campaign/", 0), 0u) << s;
    }
  }
}

TEST(DemoScripts, EveryScriptAnswersItsQueries) {
  for (const std::string& rel : BuiltScripts()) {
    SCOPED_TRACE(rel);
    const bool mission = fs::path(rel).extension() == ".msn";
    const bool step = !mission && rel.rfind("campaign/", 0) == 0;
    for (int level : {DIFF_EASY, DIFF_MEDIUM, DIFF_HARD}) {
      XScriptParser p(level);
      ASSERT_EQ(p.OpenScript(ScriptPath(rel).c_str()), 1);
      EXPECT_NE(p.GetScenarioTitle(), nullptr);
      EXPECT_NE(p.GetDescription(), nullptr);
      const int type = p.GetScriptType();
      if (mission) {
        EXPECT_EQ(type, SCT_MISSION);
        const int stages = p.GetScenariosInMission();
        EXPECT_GE(stages, 1);
        EXPECT_EQ(p.MakeScenariosNameTable(), stages);
        EXPECT_NE(p.GetCongrats(), nullptr);
        // Each step is a built scenario that saves step i + 1 into the
        // mission's state file.
        const std::string state = fs::path(rel).stem().string() + ".st";
        for (int i = 0; i < stages; ++i) {
          const std::string stepName = std::string("campaign/") + p.GetStageName(i);
          XScriptParser s(level);
          ASSERT_EQ(s.OpenScript(ScriptPath(stepName).c_str()), 1) << stepName;
          XScenario scenario(nullptr);
          EXPECT_EQ(s.IsNeedSaveCL(&scenario), 1) << stepName;
          EXPECT_EQ(scenario.nStep, i + 1) << stepName;
          EXPECT_EQ(scenario.chMissionFile, state) << stepName;
        }
        EXPECT_EQ(p.Parse(), 1);
        continue;
      }
      EXPECT_EQ(type, step                        ? SCT_SCENARIO_SAVE
                      : rel.rfind("net/", 0) == 0 ? SCT_DEATHMATCH
                                                  : SCT_SCENARIO);
      EXPECT_TRUE(fs::exists(kResources / "maps" / p.GetMapInfo())) << p.GetMapInfo();
      EXPECT_EQ(p.GetPlayersInfo(), 1);
      EXPECT_EQ(p.ScriptPlayer(1)->player_type, PT_HUMAN);
      EXPECT_EQ(p.ScriptPlayer(2)->player_type, PT_AI);
      EXPECT_GE(p.GetScoreTurnsNumber(), 1);
    }
  }
}

TEST(DemoScripts, EveryGameIsPlayable) {
  for (const std::string& rel : BuiltScripts()) {
    if (fs::path(rel).extension() == ".msn") continue;
    SCOPED_TRACE(rel);
    std::map<int, std::map<COLOR, int>> units;  // per level
    for (int level : {DIFF_EASY, DIFF_MEDIUM, DIFF_HARD}) {
      SCOPED_TRACE(level);
      DemoGame d = SetUpGame(rel, level);
      ASSERT_TRUE(d.game);
      XGameData& g = *d.game;
      EXPECT_EQ(static_cast<int>(g.all_units->units.size()), d.setupCommands)
          << "every UNIT line placed its unit";
      for (const XUnit* u : g.all_units->units) {
        EXPECT_TRUE(u->m_info->CanGetTo(g.logic_map, u->pos.x, u->pos.y))
            << u->m_info->name << " " << u->id << " at " << u->pos.x << ", " << u->pos.y;
        EXPECT_EQ(u->color, u->id < 4096 ? RED : GREEN) << u->id;
      }
      units[level] = LivingUnits(g);
      EXPECT_GE(units[level][RED], 1);
      EXPECT_GE(units[level][GREEN], 1);

      // Each side has countries of its own, disclosed or secret.
      for (COLOR c : {RED, GREEN}) {
        int allies = 0;
        for (unsigned id = 1; id < static_cast<unsigned>(XCountryList::SLOTS); ++id)
          if (const XCountry* k = g.GetCountry(id); k && !k->bDisabled && k->colSecretAlly == c)
            ++allies;
        EXPECT_GE(allies, 1) << "colour " << c;
      }
      // The victory terms name things in the game and are not met yet.
      for (XPlayer* side : {g.player, g.opponent}) {
        if (g.is_deathmatch) break;
        if (side->nVictoryType == 0 && side->victory_list.empty()) {
          EXPECT_GE(side->GetPercentage(), 1);
          EXPECT_LE(side->GetPercentage(), 100);
        }
        for (unsigned id : side->victory_list) {
          if (side->nVictoryType == 0) {
            const XCountry* k = g.GetCountry(id);
            ASSERT_NE(k, nullptr) << id;
            EXPECT_EQ(k->bDisabled, 0) << id;
            EXPECT_NE(k->colSecretAlly, side->color) << "a side's target is not its own ally";
            EXPECT_TRUE(CanGetAt(g, side->color, k->capital.capital_position[0]))
                << "colour " << side->color << " cannot get at the capital of " << id;
          } else {
            const XUnit* u = g.all_units->Find(id);
            ASSERT_NE(u, nullptr) << "unit " << id;
            EXPECT_NE(u->color, side->color);
            EXPECT_TRUE(CanGetAt(g, side->color, u->pos)) << "unit " << id;
          }
        }
      }
      EXPECT_EQ(g.scenario->CheckForVictory(false), CHV_NONE);
      for (int i = 0; i < 4; ++i) EndTurn(g, RED);
      EXPECT_EQ(g.scenario->CheckForVictory(false), CHV_NONE) << "nothing is decided by waiting";
    }
    // Hard levels give the computer (RED) no fewer units, easy ones the
    // person (GREEN) no fewer.
    EXPECT_GE(units[DIFF_HARD][RED], units[DIFF_EASY][RED]);
    EXPECT_GE(units[DIFF_EASY][GREEN], units[DIFF_HARD][GREEN]);
  }
}

}  // namespace
