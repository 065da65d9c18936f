// Saved games: save -> load -> save gives the same bytes as real files in the
// resources folder's "savegame/"; a damaged, truncated or unsafe file leaves
// the running game untouched; the optional level item and the camera marker.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ai/core/airandom.h"
#include "ai/turn/xai.h"
#include "ai/turn/xgamemaker.h"
#include "ai2/core/hooks.h"
#include "ai2/xai2.h"
#include "gamescreen/packetitems.h"
#include "gamescreen/replayfile.h"
#include "gamescreen/savegame.h"
#include "gamescreen/seams/hooks.h"
#include "gamescreen_fixture.h"
#include "lib/gamedump.h"
#include "lib/mapwriter.h"
#include "lib/writers.h"
#include "logcapture.h"
#include "packet_cut.h"
#include "rules/board/country.h"
#include "rules/board/mapfile.h"
#include "rules/data/packet.h"
#include "rules/data/stream.h"
#include "rules/game/command.h"
#include "rules/game/phasecmds.h"
#include "screen_driver.h"
#include "ui/controls/progressbar.h"
#include "ui/controls/textctrl.h"
#include "ui/dialogs/stddialog.h"

namespace {

using namespace Windows;
using gamescreentest::GameScreenTest;
namespace fs = std::filesystem;

using Bytes = std::vector<char>;

Bytes readFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const std::string& name, const Bytes& bytes) {
  std::ofstream(name, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class GameScreenSaves : public GameScreenTest {
 protected:
  void SetUp() override {
    GameScreenTest::SetUp();
    fs::create_directories("savegame");
    dialogsOff({"ShowPhase", "YourAction", "EnemyAction", "ShowSpentNonthing"});
    mEngine->onPass = [this] {
      if (front()) {
        ++answered;
        press(KEY_RETURN);
      }
    };
  }
  void TearDown() override {
    if (mPlay) mPlay->Invalidate();
    GameScreenTest::TearDown();
  }
  // The demo scenario against the computer, set up on a new screen.
  XGameMain* scenario() {
    XGameData* first = nullptr;
    XGameData* second = nullptr;
    XGameMaker::CreateGame(first, second, GT_SCENARIO, "./scenarios/twinisles.scn", ALIENS, true,
                           nullptr);
    EXPECT_TRUE(first && second);
    newScreen();
    screen->SetupGame(first, second);
    return screen;
  }
  // The demo scenario of the kind (HUMANS first), running on a real screen
  // with the driver's front end; the driver plays the screen's side.
  XGameMain* played(GAME_TYPE kind, const char* script = "./scenarios/twinisles.scn") {
    useFrontEnd(&fe);
    XGameData* first = nullptr;
    XGameData* second = nullptr;
    XGameMaker::CreateGame(first, second, kind, script, HUMANS, true, nullptr);
    EXPECT_TRUE(first && second);
    if (!first || !second) return nullptr;
    mPlay = new XGameMain;
    mPlay->SetupGame(first, second);
    mPlay->RunGame();
    driver.emplace(mPlay);
    driver->frontEnd = &fe;
    return mPlay;
  }
  // The file's items, read as the game reads them.
  static SAVED_GAME parsed(const std::string& name) {
    SAVED_GAME g;
    XFileStream f;
    std::string error;
    EXPECT_TRUE(f.Open(name.c_str(), XFileStream::OPEN_READ) && ReadSavedGame(&f, g, &error))
        << name << ": " << error;
    return g;
  }
  static bool save(XGameMain& s, const std::string& name) {
    std::string path = name;
    return s.SaveGame(path.data()) == 1;
  }
  static int load(XGameMain& s, const std::string& name) {
    std::string path = name;
    return s.LoadGame(path.data());
  }
  // The demo scenario with `lines` put in after its line `after` (at its
  // end when `after` is empty), written as "scenarios/<name>.scn"; its path.
  static std::string demoVariant(const std::string& name, const std::string& after,
                                 const std::string& lines) {
    Tools::Bytes container, text;
    std::string error;
    EXPECT_TRUE(Tools::ReadFileBytes("scenarios/twinisles.scn", &container, &error)) << error;
    EXPECT_TRUE(Tools::SecureDecode(container, &text, &error)) << error;
    auto at = text.end();
    if (!after.empty()) {
      at = std::search(text.begin(), text.end(), after.begin(), after.end());
      EXPECT_NE(at, text.end()) << "no line \"" << after << "\" in the demo scenario";
      if (at != text.end()) at += static_cast<std::ptrdiff_t>(after.size());
    }
    text.insert(at, lines.begin(), lines.end());
    const std::string path = "scenarios/" + name + ".scn";
    EXPECT_TRUE(Tools::WriteFileBytes(path, Tools::SecureEncode(text), &error)) << error;
    return "./" + path;
  }
  // Writes the game's replay as "replays/<name>.rep" and shows it on a new
  // screen; whether it showed.
  static bool replayShows(XGameData& game, const std::string& name) {
    REPLAY_FILE replay;
    std::string error;
    EXPECT_TRUE(CollectReplay(game, "Ann", "Bob", replay));
    fs::create_directories("replays");
    std::string path = "replays/" + name + ".rep";
    EXPECT_TRUE(WriteReplay(path.c_str(), replay, &error)) << error;
    const XPtr<XGameMain> viewer(new XGameMain);
    viewer->ShowReplay(path.data());
    const bool shown = viewer->pGameData != nullptr;
    viewer->Invalidate();
    return shown;
  }
  int answered = 0;
  XGameMain* mPlay = nullptr;  // a screen that plays for real
  gamescreentest::DriverFrontEnd fe;
  std::optional<gamescreentest::ScreenDriver> driver;
};

TEST_F(GameScreenSaves, SaveLoadSaveGivesTheSameBytes) {
  XGameMain* s = scenario();
  ASSERT_TRUE(save(*s, "savegame/a.svg"));
  const std::string before = Tools::DumpGame(*s->pGameData);
  ASSERT_EQ(load(*s, "savegame/a.svg"), 1);
  EXPECT_EQ(Tools::DumpGame(*s->pGameData), before);
  ASSERT_TRUE(save(*s, "savegame/b.svg"));
  EXPECT_EQ(readFile("savegame/a.svg"), readFile("savegame/b.svg"));
  // The load keeps the start state for the objectives screen.
  EXPECT_EQ(readFile("objectives.tmp"), readFile("savegame/a.svg"));
}

// The screen driver's game: the plain player against the screen's first
// opponent. At the start of every phase the player plays, the game is saved,
// loaded into the same screen and saved again; play goes on from the loaded
// game.
TEST_F(GameScreenSaves, SaveLoadSaveGivesTheSameBytesThroughoutAPlayedGame) {
  aiRandom::Seed(7);
  XGameMain* s = played(GT_SCENARIO);
  ASSERT_NE(s, nullptr);
  int roundTrips = 0;
  int withOrders = 0;
  size_t opponentBlock = 0;  // the largest block of the opponent
  for (int step = 0; step < 400 && driver->Turns() < 10 && !driver->Over(); ++step) {
    const GAME_PHASE phase = s->pGameData->game_phase;
    if (phase != GPH_SHOW_MOVEMENT) {
      SCOPED_TRACE("turn " + std::to_string(driver->Turns()) + ", phase " + std::to_string(phase));
      ASSERT_TRUE(save(*s, "savegame/a.svg"));
      const std::string before = Tools::DumpGame(*s->pGameData);
      ASSERT_EQ(load(*s, "savegame/a.svg"), 1);
      EXPECT_EQ(Tools::DumpGame(*s->pGameData), before);
      ASSERT_TRUE(save(*s, "savegame/b.svg"));
      ASSERT_EQ(readFile("savegame/a.svg"), readFile("savegame/b.svg"));
      opponentBlock = std::max(opponentBlock, parsed("savegame/b.svg").ai.size());
      ++roundTrips;
      withOrders += !s->pGameData->turn_history->hlist.empty();
    }
    ASSERT_TRUE(driver->Step()) << driver->stuck;
  }
  EXPECT_EQ(driver->Turns(), 10);
  EXPECT_GE(roundTrips, 20);
  EXPECT_GT(opponentBlock, 40u);  // the opponent's groups and plans went through it
  EXPECT_GT(withOrders, 10);      // saves in the middle of a turn, too
}

// Twin Isles in its first disclose phase, loaded again as the in-game
// menu's objectives do: the help line is the loaded game's, first with the
// secret ally still to reveal, then with the revealed ally's money left, and
// the end of the phase then does what the line says.
TEST_F(GameScreenSaves, ALoadedDisclosePhaseShowsTheHelpLineOfTheLoadedGame) {
  XGameMain* s = played(GT_SCENARIO);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->pGameData->game_phase, GPH_DISCLOSE);
  std::vector<int> dialogs;
  mEngine->onPass = [&] {
    if (auto* d = dynamic_cast<XStdDialog*>(front())) dialogs.push_back(d->mInfo->type);
    if (front()) press(KEY_RETURN);
  };
  struct Step {
    const char* name;
    bool reveal = false;
    std::vector<std::string> keys = {};
    std::vector<int> dialogs = {};  // shown by the refused end
  };
  const Step steps[] = {
      {.name = "the ally to reveal", .keys = {"bhelp_016"}, .dialogs = {10}},
      {.name = "the ally revealed, its money left",
       .reveal = true,
       .keys = {"bhelp_012", "bhelp_014", "bhelp_015"},
       .dialogs = {11}},
  };
  const unsigned borduria = 2;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    if (step.reveal) {
      driver->Click(s->pGameData->GetCountry(borduria)->capital.capital_position[0]);
      ASSERT_TRUE(s->pGameData->IsDisclosedAlly(s->pGameData->GetCountry(borduria)));
    }
    s->ShowMissionObjectives();
    EXPECT_EQ(gamescreentest::shownHelp(*s), gamescreentest::helpTexts(step.keys));
    dialogs.clear();
    EXPECT_EQ(gamescreentest::DriverFrontEnd::EndPhase(*s), 0);
    EXPECT_EQ(s->pGameData->game_phase, GPH_DISCLOSE);
    EXPECT_EQ(dialogs, step.dialogs);
  }
  EXPECT_EQ(fe.country, borduria) << "the end holds the phase for the revealed ally";
}

// The models the 3D view holds after the orders [from, to): the model each
// id's first set-up made (a set-up of a model that exists moves it and keeps
// its look), the hex of its last set-up or move and the facing of its last
// set-up; a removal drops the model.
struct ShownModel {
  int32_t model = 0;
  XPOS hex;
  XPOS face;
  float health = 0.0f;
  int32_t hitPoints = 0;
};
std::map<uint32_t, ShownModel> shownModels(const std::vector<COMMAND_DATA>& orders, size_t from,
                                           size_t to) {
  std::map<uint32_t, ShownModel> shown;
  for (size_t i = from; i < to; ++i) {
    const COMMAND_DATA& o = orders[i];
    auto it = shown.find(o.id);
    if (o.code == DC_SETUP) {
      if (it == shown.end()) {
        it = shown.emplace(o.id, ShownModel()).first;
        it->second.model = o.kind;
      }
      it->second.hex = XPOS(static_cast<int32_t>(o.x), static_cast<int32_t>(o.y));
      it->second.face = XPOS(o.x2, o.y2);
      it->second.health = o.amount;
      it->second.hitPoints = o.damage;
    } else if (o.code == DC_REMOVE) {
      if (it != shown.end()) shown.erase(it);
    } else if (o.code == DC_MOVE && it != shown.end() && !o.path.empty()) {
      it->second.hex = o.path.back();
    }
  }
  return shown;
}

// A loaded game shows what the game showed before it was saved: every unit
// and every capital with the same model, on the same hex, facing the same
// way, at the unit's health (the damaged ones with their damaged skins).
TEST_F(GameScreenSaves, ALoadedGameShowsEachUnitAndCapitalAsBeforeSaving) {
  aiRandom::Seed(7);
  XGameMain* s = played(GT_SCENARIO);
  ASSERT_NE(s, nullptr);
  auto hurt = [&] {
    int n = 0;
    for (XUnit* u : s->pGameData->all_units->units)
      n += u->m_info && u->hp < u->m_info->hp && !s->pGameData->IsCapital(u->id);
    return n;
  };
  for (int step = 0; step < 400 && hurt() < 2 && !driver->Over(); ++step)
    ASSERT_TRUE(driver->Step()) << driver->stuck;
  ASSERT_GE(hurt(), 2);

  // Before saving: the live view's models of the units on the map, facing
  // as the game keeps them, and of the capitals.
  const auto live = shownModels(view->orders, 0, view->orders.size());
  std::map<uint32_t, ShownModel> before;
  const XGameData& gd = *s->pGameData;
  for (XUnit* u : gd.all_units->units) {
    if (u->IsInside() || !u->m_info || gd.IsCapital(u->id)) continue;
    SCOPED_TRACE("unit " + std::to_string(u->id));
    ASSERT_TRUE(live.count(u->id)) << "the live view shows the unit";
    ShownModel m = live.at(u->id);
    EXPECT_EQ(m.model, static_cast<int32_t>(u->m_info->model_id));
    EXPECT_EQ(m.hex, u->pos);
    m.face = u->face;
    m.health = static_cast<float>(u->hp) / static_cast<float>(u->m_info->hp);
    m.hitPoints = u->m_info->hp;
    before[u->id] = m;
  }
  int capitals = 0;
  for (unsigned int id = 1; id < XCountryList::SLOTS; ++id) {
    if (!gd.country_list->Get(id)) continue;
    const unsigned int city = XCountryList::GetCityID(id);
    ASSERT_TRUE(live.count(city)) << "capital " << city;
    before[city] = live.at(city);
    ++capitals;
  }
  ASSERT_GT(capitals, 0);
  ASSERT_TRUE(save(*s, "savegame/hurt.svg"));

  newScreen();
  const size_t from = view->orders.size();
  ASSERT_EQ(load(*screen, "savegame/hurt.svg"), 1);
  const auto after = shownModels(view->orders, from, view->orders.size());
  int damaged = 0;
  for (const auto& [id, b] : before) {
    SCOPED_TRACE("model " + std::to_string(id));
    ASSERT_TRUE(after.count(id)) << "set up after loading";
    const ShownModel& a = after.at(id);
    EXPECT_EQ(a.model, b.model);
    EXPECT_EQ(a.hex, b.hex);
    EXPECT_EQ(a.face, b.face);
    EXPECT_FLOAT_EQ(a.health, b.health);
    EXPECT_EQ(a.hitPoints, b.hitPoints);
    damaged += a.health < 1.0f;
  }
  EXPECT_GE(damaged, 2);
  for (const auto& [id, a] : after) EXPECT_TRUE(before.count(id)) << "an extra model " << id;
}

// Hot seat: the second side's first turns (item 8h) travel only in a save
// of the race-0 side before its first end of turn; the names always do.
TEST_F(GameScreenSaves, HotSeatSavesCarryTheFirstTurnsOnlyWhereTheReaderExpectsThem) {
  std::strcpy(XGameMain::hotseat_name1, "Ann");
  std::strcpy(XGameMain::hotseat_name2, "Bob");
  XGameMain* s = played(GT_HOTSEAT);
  ASSERT_NE(s, nullptr);
  std::set<std::pair<int, bool>> seen;  // (race, 8h) of the saves
  for (int step = 0; step < 5000 && driver->Turns() < 2 && !driver->Over(); ++step) {
    XGameData* gd = s->pGameData;
    if (gd->game_phase != GPH_SHOW_MOVEMENT) {
      const int race = gd->player->race;
      const int turn = gd->GetTurnNumber();
      SCOPED_TRACE("race " + std::to_string(race) + ", turn " + std::to_string(turn));
      ASSERT_TRUE(save(*s, "savegame/hot.svg"));
      const SAVED_GAME g = parsed("savegame/hot.svg");
      EXPECT_EQ(g.hasFirstTurns, race == 0 && turn == 0);
      EXPECT_EQ(g.name1, "Ann");
      EXPECT_EQ(g.name2, "Bob");
      seen.insert({race, g.hasFirstTurns});
      const std::string before = Tools::DumpGame(*gd);
      std::strcpy(XGameMain::hotseat_name1, "?");
      ASSERT_EQ(load(*s, "savegame/hot.svg"), 1);
      EXPECT_STREQ(XGameMain::hotseat_name1, "Ann");
      EXPECT_EQ(s->pGameData->player->race, race);
      EXPECT_EQ(s->pGameData->GetTurnNumber(), turn);
      EXPECT_EQ(Tools::DumpGame(*s->pGameData), before);
      ASSERT_NE(s->mHotSeatOther, nullptr);
      EXPECT_NE(s->mHotSeatOther->player->color, s->pGameData->player->color);
      ASSERT_TRUE(save(*s, "savegame/hot2.svg"));
      ASSERT_EQ(readFile("savegame/hot.svg"), readFile("savegame/hot2.svg"));
    }
    ASSERT_TRUE(driver->Step()) << driver->stuck;
  }
  // Both sides saved, and the race-0 side both before and after its first
  // end of turn.
  EXPECT_TRUE(seen.count({0, true}));
  EXPECT_TRUE(seen.count({0, false}));
  EXPECT_TRUE(seen.count({1, false}));
}

// A save made against the first-generation opponent, loaded while the
// second generation is asked for: its block is read by the first
// generation's reader the screen installs, and the game loads whole.
TEST_F(GameScreenSaves, AFirstGenerationBlockLoadsUnderTheSecondGeneration) {
  aiRandom::Seed(7);
  XGameMain* s = played(GT_SCENARIO);
  ASSERT_NE(s, nullptr);
  for (int step = 0; step < 400 && driver->Turns() < 2 && !driver->Over(); ++step)
    ASSERT_TRUE(driver->Step()) << driver->stuck;
  ASSERT_NE(dynamic_cast<XAI*>(s->pAI), nullptr);
  ASSERT_TRUE(save(*s, "savegame/first.svg"));
  ASSERT_GT(parsed("savegame/first.svg").ai.size(), 12u);
  Ai2Hooks ai2;
  provideGameScreenHooks(ai2);
  int asked = 0;
  auto reader = ai2.skipFirstGenerationBlock;
  ai2.skipFirstGenerationBlock = [&](XGameData* game, XStream& stream) {
    ++asked;
    return reader(game, stream);
  };
  ScopedAi2Hooks hooks(std::move(ai2));
  enVelkorProfile::WriteInt("misc", s->pGameData->player->color == RED ? "UseNewAi2" : "UseNewAi",
                            1);
  LogCapture log;
  ASSERT_EQ(load(*s, "savegame/first.svg"), 1);
  EXPECT_NE(dynamic_cast<XAI2*>(s->pAI), nullptr);
  EXPECT_EQ(asked, 1);
  for (const std::string& line : LogCapture::Lines())
    EXPECT_EQ(line.find("Computer player block"), std::string::npos) << line;
  enVelkorProfile::WriteInt("misc", "UseNewAi", 0);
  enVelkorProfile::WriteInt("misc", "UseNewAi2", 0);
}

// A campaign save carries the mission's state file; loading it puts that
// state back on disk, through a whole new file.
TEST_F(GameScreenSaves, ACampaignSaveWritesItsMissionStateBack) {
  const std::string state = "./scenarios/campaign/coast.st";
  const Bytes saved = {2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
  writeFile(state, saved);
  std::snprintf(XGameMain::mission_name, sizeof XGameMain::mission_name, "coast.msn");
  XGameData* first = nullptr;
  XGameData* second = nullptr;
  XGameMaker::CreateGame(first, second, GT_CAMPAIGN, "./scenarios/campaign/coast2.scn", HUMANS,
                         true, nullptr);
  ASSERT_TRUE(first && second);
  newScreen()->SetupGame(first, second);
  ASSERT_TRUE(save(*screen, "savegame/step.svg"));
  const SAVED_GAME g = parsed("savegame/step.svg");
  EXPECT_EQ(g.mission, "coast.msn");
  EXPECT_EQ(Bytes(g.missionState.begin(), g.missionState.end()), saved);
  writeFile(state, {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});  // the mission went on meanwhile
  XGameMain::mission_name[0] = 0;
  ASSERT_EQ(load(*screen, "savegame/step.svg"), 1);
  EXPECT_EQ(readFile(state), saved);
  EXPECT_STREQ(XGameMain::mission_name, "coast.msn");
  ASSERT_TRUE(save(*screen, "savegame/step2.svg"));
  EXPECT_EQ(readFile("savegame/step.svg"), readFile("savegame/step2.svg"));
  XGameMain::mission_name[0] = 0;
}

TEST_F(GameScreenSaves, ABadFileLeavesTheRunningGameUntouched) {
  XGameMain* s = scenario();
  ASSERT_TRUE(save(*s, "savegame/good.svg"));
  const Bytes good = readFile("savegame/good.svg");
  ASSERT_GT(good.size(), 100u);
  XGameData* running = s->pGameData;
  const std::string before = Tools::DumpGame(*running);

  const SAVED_GAME goodItems = parsed("savegame/good.svg");
  auto rewritten = [&](auto change) {
    SAVED_GAME g = goodItems;
    change(g);
    std::string error;
    EXPECT_TRUE(WriteSavedGame("savegame/bad.svg", g, &error)) << error;
  };
  struct Case {
    const char* what;
    std::function<void()> make;
  };
  const std::vector<Case> cases = {
      {"truncated", [&] { writeFile("savegame/bad.svg", Bytes(good.begin(), good.begin() + 90)); }},
      {"garbage", [&] { writeFile("savegame/bad.svg", Bytes(64, '\x7f')); }},
      {"script outside", [&] { rewritten([](SAVED_GAME& g) { g.script = "../etc/x.scn"; }); }},
      {"absolute script", [&] { rewritten([](SAVED_GAME& g) { g.script = "/tmp/x.scn"; }); }},
      {"mission outside",
       [&] { rewritten([](SAVED_GAME& g) { g.mission = "../../profile.msn"; }); }},
      {"bad countries", [&] { rewritten([](SAVED_GAME& g) { g.countries.resize(7); }); }},
      {"bad history", [&] { rewritten([](SAVED_GAME& g) { g.history.assign(9, 0xEE); }); }},
  };
  // Each failure is told in words, the message and the reason, and not
  // under the loading screen of a load from the menus.
  std::vector<std::string> told;
  mEngine->onPass = [&] {
    if (XWin* box = front()) {
      std::string words;
      for (const auto& child : box->mChildren)
        if (auto* block = dynamic_cast<XTextCtrlEx*>(child.get()))
          for (const TEXT_CTRL_REC& line : block->mLines) {
            words += line.label->GetText();
            words += ' ';
          }
      told.push_back(XWin::progress_bar ? "under the loading screen" : words);
      press(KEY_RETURN);
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.make();
    XWin::ShowProgressBar(PROGRESSBAR_LOADING, nullptr);
    told.clear();
    EXPECT_EQ(load(*s, "savegame/bad.svg"), 0);
    EXPECT_EQ(XWin::progress_bar, nullptr);
    XWin::HideProgressBar();
    EXPECT_EQ(s->pGameData, running);
    EXPECT_EQ(Tools::DumpGame(*s->pGameData), before);
    ASSERT_EQ(told.size(), 1u);
    const std::string message = std::string(XWin::GetString("sg_load_failed")) + ' ';
    EXPECT_EQ(told[0].substr(0, message.size()), message);
    EXPECT_GT(told[0].size(), message.size() + 8) << "no reason: " << told[0];
  }
  told.clear();
  EXPECT_EQ(load(*s, "savegame/none.svg"), 0);
  EXPECT_TRUE(told.empty()) << "a missing file is the caller's to tell";
}

// The bytes of every file in the folder, by name.
std::map<std::string, Bytes> folderBytes(const std::string& folder) {
  std::map<std::string, Bytes> out;
  for (const auto& f : fs::directory_iterator(folder))
    out[f.path().filename().string()] = readFile(f.path().string());
  return out;
}

// The history with one byte flipped: the top byte of the unit id that opens
// the payload of its first move or fire record, so that command names no
// unit. Records are a type, a header word, a payload size and the payload.
std::vector<BYTE> withFlippedUnit(std::vector<BYTE> history) {
  size_t at = 0;
  while (at + 12 <= history.size()) {
    const uint32_t type = WordAt(&history[at]);
    const uint32_t size = WordAt(&history[at + 8]);
    if ((type == CMD_MOVE || type == CMD_FIRE) && size >= 4) {
      history[at + 12 + 3] ^= 0x40;
      return history;
    }
    at += 12 + size;
  }
  ADD_FAILURE() << "no move or fire in the history";
  return history;
}

// Where the first record of the type starts in a history; npos for none.
size_t recordOf(const std::vector<BYTE>& history, uint32_t type) {
  for (size_t at = 0; at + kRecordHeaderSize <= history.size();
       at += kRecordHeaderSize + WordAt(&history[at + 8]))
    if (WordAt(&history[at]) == type) return at;
  ADD_FAILURE() << "no record of type " << type << " in the history";
  return std::string::npos;
}

// The history with the byte at `at` of its first record of the type XOR
// 0xFF (the record's type is at 0, its payload from kRecordHeaderSize on).
std::vector<BYTE> withFlipped(std::vector<BYTE> history, uint32_t type, size_t at) {
  const size_t rec = recordOf(history, type);
  if (rec != std::string::npos) history[rec + at] ^= 0xFF;
  return history;
}

// The history with the type of its first money command made unknown: our
// own history would skip it and replay on as another game.
std::vector<BYTE> withUnknownRecord(const std::vector<BYTE>& history) {
  return withFlipped(history, CMD_MONEY, 0);
}

// The history with the money of the country of its first purchase emptied
// just before it (the bank, the guerrilla and the disclosure money, which
// a purchase pays from by its phase): a purchase its money cannot pay.
std::vector<BYTE> withUnpaidPurchase(const std::vector<BYTE>& history) {
  const size_t at = recordOf(history, CMD_SETUP);
  if (at == std::string::npos) return history;
  const uint32_t cid = WordAt(&history[at + kRecordHeaderSize]);
  XMemoryStream s;
  for (const int kind : {MT_BANK, MT_GUERILLA, MT_DISCLOSURE}) XMoneyCmd(cid, kind, 0).Store(&s);
  const std::vector<BYTE> emptied = BytesOf(s);
  std::vector<BYTE> out = history;
  out.insert(out.begin() + static_cast<std::ptrdiff_t>(at), emptied.begin(), emptied.end());
  return out;
}

// The start country list with the top byte of the revenue dose of a country
// changed to 0xB1: one that a side buys in after its second revenue
// collection, when that dose has run its bank down to the lowest 32-bit
// number.
std::vector<BYTE> withImpossibleDose(const REPLAY_FILE& r) {
  // The side whose phase runs, and how often each side began its deployment.
  uint32_t side = 0;
  std::map<uint32_t, int> collected;
  uint32_t buyer = 0;
  for (size_t at = 0; at + kRecordHeaderSize <= r.history.size() && !buyer;
       at += kRecordHeaderSize + WordAt(&r.history[at + 8])) {
    const BYTE* payload = &r.history[at + kRecordHeaderSize];
    const uint32_t type = WordAt(&r.history[at]);
    if (type == CMD_END_PHASE) {
      side = WordAt(payload + 8);
      if (WordAt(payload + 4) == GPH_DEPLOYMENT) ++collected[side];
    } else if (type == CMD_SETUP && WordAt(payload + 12) == GPH_DEPLOYMENT &&
               collected[side] >= 2) {
      buyer = WordAt(payload);
    }
  }
  EXPECT_NE(buyer, 0u) << "no purchase after a second collection in the history";
  // Each slot: a presence word, then the country's record when present; the
  // dose is the third money word, after the name, capital and economy.
  constexpr size_t kDoseTop = 20 + 4 + 56 + 4 + 2 * 4 + 3;
  std::vector<BYTE> countries = r.countries;
  size_t at = 0;
  for (uint32_t id = 0; id < XCountryList::SLOTS && at + 4 <= countries.size(); ++id) {
    const bool present = WordAt(&countries[at]) != 0;
    at += 4;
    if (!present) continue;
    if (id == buyer) countries[at + kDoseTop] = 0xB1;
    at += XCountry::RECORD_SIZE;
  }
  return countries;
}

// A history that does not replay whole, holds a record of unknown type or a
// command that fails its own check, or bytes after the file's packet: the
// save or the replay is refused, the running game stays, no file changes.
// The history comes from a played game, so it holds moves and fire; the
// scenario's money commands come first.
TEST_F(GameScreenSaves, ADamagedHistoryOrBytesAfterTheEndAreRefused) {
  aiRandom::Seed(7);
  XGameMain* s = played(GT_SCENARIO);
  ASSERT_NE(s, nullptr);
  for (int step = 0; step < 400 && driver->Turns() < 2; ++step)
    ASSERT_TRUE(driver->Step()) << driver->stuck;
  while (s->pGameData->game_phase == GPH_SHOW_MOVEMENT) ASSERT_TRUE(driver->Step());
  ASSERT_TRUE(save(*s, "savegame/good.svg"));
  const Bytes good = readFile("savegame/good.svg");
  const SAVED_GAME goodItems = parsed("savegame/good.svg");
  REPLAY_FILE replay;
  ASSERT_TRUE(CollectReplay(*s->pGameData, "Ann", "Bob", replay));
  const XGameData* running = s->pGameData;
  const std::string before = Tools::DumpGame(*running);

  struct Case {
    const char* what;
    std::function<void()> make;
    const char* reason;
  };
  // Writes the good file with its past turns damaged.
  using Damage = std::function<std::vector<BYTE>(const std::vector<BYTE>&)>;
  auto pastTurns = [&goodItems](Damage damage) {
    return [&goodItems, damage] {
      SAVED_GAME g = goodItems;
      g.history = damage(g.history);
      std::string error;
      EXPECT_TRUE(WriteSavedGame("savegame/bad.svg", g, &error)) << error;
    };
  };
  const std::vector<Case> cases = {
      {.what = "a flipped byte in the past turns",
       .make = pastTurns(withFlippedUnit),
       .reason = "the history of past turns is damaged"},
      {.what = "a record of unknown type in the past turns",
       .make = pastTurns(withUnknownRecord),
       .reason = "the history of past turns is damaged"},
      {.what = "a purchase its money cannot pay in the past turns",
       .make = pastTurns(withUnpaidPurchase),
       .reason = "the history of past turns is damaged"},
      {.what = "bytes after the packet",
       .make =
           [&] {
             Bytes more = good;
             more.insert(more.end(), 4096, '\x5a');
             writeFile("savegame/bad.svg", more);
           },
       .reason = "not a saved game (damaged: bytes after its end)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.make();
    const auto files = folderBytes("savegame");
    const Bytes objectives = readFile("objectives.tmp");
    LogCapture log;
    EXPECT_EQ(load(*s, "savegame/bad.svg"), 0);
    EXPECT_TRUE(log.Has(c.reason));
    EXPECT_FALSE(log.Has("OLD HISTORY LOADED!"));
    EXPECT_EQ(s->pGameData, running);
    EXPECT_EQ(Tools::DumpGame(*s->pGameData), before);
    EXPECT_EQ(folderBytes("savegame"), files) << "no save changes";
    EXPECT_EQ(readFile("objectives.tmp"), objectives);
  }

  // The game's replay shows; with a damaged history, a country of impossible
  // money or bytes after it, it is refused and the file stays as it was.
  fs::create_directories("replays");
  std::string error;
  ASSERT_TRUE(WriteReplay("replays/good.rep", replay, &error)) << error;
  const std::map<std::string, std::function<void(REPLAY_FILE&)>> damaged = {
      {"flipped", [](REPLAY_FILE& r) { r.history = withFlippedUnit(r.history); }},
      {"unknown", [](REPLAY_FILE& r) { r.history = withUnknownRecord(r.history); }},
      {"check", [](REPLAY_FILE& r) { r.history = withUnpaidPurchase(r.history); }},
      {"money", [](REPLAY_FILE& r) { r.countries = withImpossibleDose(r); }},
  };
  for (const auto& [name, damage] : damaged) {
    REPLAY_FILE r = replay;
    damage(r);
    ASSERT_TRUE(WriteReplay(("replays/" + name + ".rep").c_str(), r, &error)) << error;
  }
  Bytes longer = readFile("replays/good.rep");
  longer.insert(longer.end(), 4096, '\x5a');
  writeFile("replays/longer.rep", longer);
  for (const char* name : {"good", "flipped", "unknown", "check", "money", "longer"}) {
    SCOPED_TRACE(name);
    const std::string file = std::string("replays/") + name + ".rep";
    const Bytes bytes = readFile(file);
    const XPtr<XGameMain> viewer(new XGameMain);
    std::string path = file;
    LogCapture log;
    viewer->ShowReplay(path.data());
    EXPECT_EQ(viewer->pGameData != nullptr, std::string(name) == "good");
    EXPECT_EQ(log.Has("Can't show the replay"), std::string(name) != "good");
    EXPECT_EQ(readFile(file), bytes);
    viewer->Invalidate();
  }
}

// A scenario may give a country any amount of money: with a bank of two
// million for the player's country the game plays, is saved and loaded,
// takes back a move (from the begin-of-turn state the load made), and its
// replay shows whole.
TEST_F(GameScreenSaves, ABankOfTwoMillionPlaysAndItsSaveAndReplayLoad) {
  const std::string script = demoVariant("rich", "", "\nMONEY, 1, BANK, 2000000\n");

  aiRandom::Seed(7);
  LogCapture log;
  XGameMain* s = played(GT_SCENARIO, script.c_str());
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->pGameData->GetCountry(1)->nBank, 2000000);
  for (int step = 0; step < 400 && driver->Turns() < 2; ++step)
    ASSERT_TRUE(driver->Step()) << driver->stuck;
  for (int step = 0; step < 400 && s->pGameData->game_phase != GPH_COMBAT; ++step)
    ASSERT_TRUE(driver->Step()) << driver->stuck;
  ASSERT_EQ(s->pGameData->game_phase, GPH_COMBAT);

  // A move of the player's first unit that can go anywhere.
  XGameData* gd = s->pGameData;
  uint32_t mover = 0;
  XPOS from, to;
  myList<XUnit*> mine;
  gd->GetMyUnits(mine);
  for (XUnit* u : mine) {
    if (mover || !u || u->IsInside() || u->IsDead()) continue;
    for (int y = 0; y < gd->logic_map->GetHeight() && !mover; ++y)
      for (int x = y & 1; x < gd->logic_map->GetWidth() && !mover; x += 2)
        if (!(XPOS{x, y} == u->pos) && gd->CanThisUnitMoveTo(x, y, u)) {
          mover = u->id;
          from = u->pos;
          to = XPOS{x, y};
        }
  }
  ASSERT_NE(mover, 0u) << "no unit of the player can move";
  driver->Click(from);
  driver->Click(to);
  ASSERT_EQ(gd->turn_history->hlist.back()->GetType(), static_cast<uint32_t>(CMD_MOVE));
  ASSERT_TRUE(gd->GetUnit(mover)->pos == to);
  const int32_t bank = gd->GetCountry(1)->nBank;
  EXPECT_GT(bank, 1000000);

  ASSERT_TRUE(save(*s, "savegame/rich.svg"));
  const std::string before = Tools::DumpGame(*s->pGameData);
  ASSERT_EQ(load(*s, "savegame/rich.svg"), 1);
  gd = s->pGameData;
  EXPECT_EQ(Tools::DumpGame(*gd), before);
  // The pause after an undone move passes with the frames.
  mEngine->onPass = [answer = mEngine->onPass] {
    answer();
    uitest::clockNow() += 50;
  };
  s->Undo();
  ASSERT_NE(gd->GetUnit(mover), nullptr);
  EXPECT_TRUE(gd->GetUnit(mover)->pos == from) << "the move is taken back";
  EXPECT_EQ(gd->GetCountry(1)->nBank, bank);

  EXPECT_TRUE(replayShows(*gd, "rich"));
  EXPECT_FALSE(log.Has("Can't show the replay"));
  EXPECT_FALSE(log.Has("failed its check"));
}

// The demo map as the tools wrote it before capitals were one hex:
// Borduria's capital (9, 7) also covers (8, 8), as its old description said.
void WriteOlderTwinIsles() {
  const std::string path = "maps/twinisles.map";
  Bytes file = readFile(path);
  ASSERT_GT(file.size(), size_t{XMap::HEADER_SIZE});
  const auto* bytes = reinterpret_cast<const uint8_t*>(file.data());
  const uint32_t logic = GetLE<uint32_t>(bytes + 4 * XMap::H_LOGIC);
  ASSERT_LT(logic + 8, file.size());
  const uint32_t height = GetLE<uint32_t>(bytes + logic);
  const uint32_t width = GetLE<uint32_t>(bytes + logic + 4);
  const size_t list = logic + 8 + size_t{8} * width * height;
  ASSERT_LT(list, file.size());
  XMemoryStream in;
  in.Write(file.data() + list, static_cast<int>(file.size() - list));
  in.Seek(0, XSEEK_BEGIN);
  XCountryList countries;
  ASSERT_EQ(countries.Restore(&in), 1);
  XCountry* borduria = countries.Get(2u);
  ASSERT_NE(borduria, nullptr);
  ASSERT_STREQ(borduria->chName, "Borduria");
  ASSERT_EQ(borduria->capital.capital_size, 1);
  borduria->capital.capital_size = 2;
  borduria->capital.capital_position[1] = XPOS(8, 8);
  XMemoryStream out;
  ASSERT_EQ(countries.Store(&out), 1);
  ASSERT_LE(list + static_cast<size_t>(out.Size()), file.size());
  out.Seek(0, XSEEK_BEGIN);
  ASSERT_TRUE(out.Read(file.data() + list, static_cast<int>(out.Size())));
  writeFile(path, file);
}

// Maps, saves and replays written before capitals were one hex still play:
// a game on the older Twin Isles keeps Borduria's capital of two hexes
// through two turns, its save and its replay.
TEST_F(GameScreenSaves, AGameOnAnOlderMapWithACapitalOfTwoHexesPlaysSavesAndLoads) {
  WriteOlderTwinIsles();
  aiRandom::Seed(7);
  LogCapture log;
  XGameMain* s = played(GT_SCENARIO);
  ASSERT_NE(s, nullptr);
  const auto older = [](XGameData& g) {
    const CAPITAL& c = g.GetCountry(2u)->capital;
    return c.capital_size == 2 && c.capital_position[1] == XPOS(8, 8) && g.IsCapital(8, 8) == 2u;
  };
  EXPECT_TRUE(older(*s->pGameData));
  for (int step = 0; step < 400 && driver->Turns() < 2 && !driver->Over(); ++step)
    ASSERT_TRUE(driver->Step()) << driver->stuck;
  EXPECT_EQ(driver->Turns(), 2);
  ASSERT_TRUE(save(*s, "savegame/older.svg"));
  const std::string before = Tools::DumpGame(*s->pGameData);
  XGameMain* again = scenario();
  ASSERT_EQ(load(*again, "savegame/older.svg"), 1);
  EXPECT_EQ(Tools::DumpGame(*again->pGameData), before);
  EXPECT_TRUE(older(*again->pGameData));
  EXPECT_TRUE(replayShows(*s->pGameData, "older"));
  EXPECT_FALSE(log.Has("Can't show the replay"));
  EXPECT_FALSE(log.Has("capital size"));
}

// A COUNTRY line for a country the map lacks, among the set-up: it is told
// and sets nothing, so the rest of the set-up is as without it, the game
// plays on past its first turns and its save and replay load.
TEST_F(GameScreenSaves, ACountryTheMapLacksLeavesTheSetUpAndItsSavesWhole) {
  const std::string script =
      demoVariant("lacking", "COUNTRY, 4, SECRET ALLY OF REDS\n",
                  "COUNTRY, 7, ALLY OF REDS\nCOUNTRY, 8, DEFEATED ALLY OF GREENS\n");
  auto setUp = [](const char* path) {
    XGameData* first = nullptr;
    XGameData* second = nullptr;
    XGameMaker::CreateGame(first, second, GT_SCENARIO, path, HUMANS, true, nullptr);
    const std::unique_ptr<XGameData> a(first), b(second);
    return a && b ? Tools::DumpGame(*a) + "--\n" + Tools::DumpGame(*b) : std::string();
  };
  LogCapture log;
  const std::string plain = setUp("./scenarios/twinisles.scn");
  ASSERT_NE(plain.find("unit 4097 "), std::string::npos);
  EXPECT_EQ(setUp(script.c_str()), plain);
  EXPECT_TRUE(log.Has("SCRIPT: No country 7 on the map"));
  EXPECT_TRUE(log.Has("SCRIPT: No country 8 on the map"));

  aiRandom::Seed(7);
  XGameMain* s = played(GT_SCENARIO, script.c_str());
  ASSERT_NE(s, nullptr);
  for (int step = 0; step < 400 && driver->Turns() < 3 && !driver->Over(); ++step)
    ASSERT_TRUE(driver->Step()) << driver->stuck;
  EXPECT_EQ(driver->Turns(), 3);
  EXPECT_FALSE(driver->Over()) << "the game goes on";

  ASSERT_TRUE(save(*s, "savegame/lacking.svg"));
  const std::string before = Tools::DumpGame(*s->pGameData);
  ASSERT_EQ(load(*s, "savegame/lacking.svg"), 1);
  EXPECT_EQ(Tools::DumpGame(*s->pGameData), before);
  EXPECT_TRUE(replayShows(*s->pGameData, "lacking"));
  EXPECT_FALSE(log.Has("Could not apply command!"));
  EXPECT_FALSE(log.Has("failed its check"));
}

TEST_F(GameScreenSaves, AFileWithoutTheLevelKeepsTheSetting) {
  XGameMain* s = scenario();
  enVelkorProfile::WriteInt("misc", "AILevel", 2);
  ASSERT_TRUE(save(*s, "savegame/level.svg"));
  XPacket packet;
  {
    XFileStream f;
    ASSERT_TRUE(f.Open("savegame/level.svg", XFileStream::OPEN_READ));
    ASSERT_TRUE(packet.UnpackFromStream(&f));
  }
  SAVED_GAME g;
  std::string error;
  ASSERT_TRUE(UnpackSavedGame(packet, g, &error)) << error;
  EXPECT_TRUE(g.hasAiLevel);
  EXPECT_EQ(g.aiLevel, 2);
  EXPECT_TRUE(g.CameraMissing());  // no camera here: the marker

  g.aiLevel = 3;
  ASSERT_TRUE(WriteSavedGame("savegame/level3.svg", g, &error));
  ASSERT_EQ(load(*s, "savegame/level3.svg"), 1);
  EXPECT_EQ(enVelkorProfile::GetInt("misc", "AILevel", 1), 3);

  // Without the last item (an older file) the setting stays.
  enVelkorProfile::WriteInt("misc", "AILevel", 1);
  {
    XPacket p;
    PackSavedGame(g, p);
    XPacket cut;
    gamescreentest::CutPacket(p, p.GetCount() - 1, cut);
    XFileStream out;
    ASSERT_TRUE(out.Open("savegame/older.svg", XFileStream::OPEN_CREATE));
    ASSERT_TRUE(cut.PackToStream(&out));
  }
  ASSERT_EQ(load(*s, "savegame/older.svg"), 1);
  EXPECT_EQ(enVelkorProfile::GetInt("misc", "AILevel", 1), 1);
}

// With no level set, the opponent plays at 3 while a file's level item
// defaults to 1: the save carries no level, so the loaded game's opponent
// plays on at 3.
TEST_F(GameScreenSaves, WithoutALevelSettingTheLoadedOpponentKeepsItsLevel) {
  ASSERT_EQ(enVelkorProfile::GetInt("misc", "AILevel", -7), -7);
  XGameMain* s = scenario();
  ASSERT_TRUE(save(*s, "savegame/unset.svg"));
  EXPECT_FALSE(parsed("savegame/unset.svg").hasAiLevel);
  ASSERT_EQ(load(*s, "savegame/unset.svg"), 1);
  EXPECT_EQ(enVelkorProfile::GetInt("misc", "AILevel", -7), -7);
  EXPECT_EQ(XAI::ReadLevel(), 3);
}

// Six countries of one class in a row, two columns each: the first `humans`
// of them secret allies of the humans (GREEN), the next `aliens` of the
// aliens, the rest neutral; the humans' tank stands in the first country,
// the aliens' in the last allied one.
constexpr int kAllyLands = 6;
void writeAlliesScenario(int humans, int aliens) {
  const int width = 2 * kAllyLands;
  std::string map = "size " + std::to_string(width) + " 8\n";
  std::string owners;
  for (int i = 0; i < kAllyLands; ++i) {
    const char letter = static_cast<char>('A' + i);
    map += "country " + std::string(1, letter) + " " + std::to_string(i + 1) + " \"Land" +
           std::to_string(i + 1) + "\" econ 1 capital " + std::to_string(2 * i + 1) + " 3\n";
    owners += std::string(2, letter);
  }
  map += "terrain\n";
  for (int y = 0; y < 8; ++y) map += std::string(static_cast<size_t>(width), '2') + "\n";
  map += "owners\n";
  for (int y = 0; y < 8; ++y) map += owners + "\n";
  Tools::MapDesc desc;
  std::string error;
  ASSERT_TRUE(Tools::ParseMapText(map, &desc, &error)) << error;
  ASSERT_TRUE(Tools::WriteMapFile(desc, "maps/allies.map", &error)) << error;
  std::string script =
      "TYPE, SCENARIO\nMAP, \"allies.map\"\nTITLE, \"Allies\"\n"
      "PLAYER, 1, PLAYER, HUMANS, COMBAT\nPLAYER, 2, AI, ALIENS, WAIT FOR TURN\n";
  for (int i = 0; i < humans + aliens; ++i)
    script += "COUNTRY, " + std::to_string(i + 1) + ", SECRET ALLY OF " +
              (i < humans ? "GREENS" : "REDS") + "\n";
  const int alienX = 2 * (humans + aliens - 1) + 1;
  script +=
      "UNIT, 4097, TANK, HUMANS, 1, 1\nUNIT, 1, TANKA, ALIENS, " + std::to_string(alienX) + ", 5\n";
  ASSERT_TRUE(Tools::WriteFileBytes("scenarios/allies.scn",
                                    Tools::SecureEncode(Tools::Bytes(script.begin(), script.end())),
                                    &error))
      << error;
}

// A loaded game whose country values stand at three to one for the player
// goes on as "finish them"; a little less does not. (A country where a
// side's unit stands counts twice for that side.)
TEST_F(GameScreenSaves, ALoadedGameAtThreeToOneIsFinishThem) {
  struct Case {
    int humans, aliens;
    int mine, theirs;  // in countries' worth
    int finishThem;
  };
  for (const Case& c : {Case{.humans = 5, .aliens = 1, .mine = 6, .theirs = 2, .finishThem = 1},
                        Case{.humans = 4, .aliens = 1, .mine = 5, .theirs = 2, .finishThem = 0}}) {
    SCOPED_TRACE(c.humans);
    writeAlliesScenario(c.humans, c.aliens);
    if (HasFatalFailure()) return;
    XGameData* first = nullptr;
    XGameData* second = nullptr;
    XGameMaker::CreateGame(first, second, GT_SCENARIO, "./scenarios/allies.scn", HUMANS, true,
                           nullptr);
    ASSERT_TRUE(first && second);
    if (screen) screen->Invalidate();
    newScreen();
    screen->SetupGame(first, second);
    ASSERT_TRUE(save(*screen, "savegame/allies.svg"));
    EXPECT_EQ(screen->mFinishThem, 0);
    ASSERT_EQ(load(*screen, "savegame/allies.svg"), 1);
    // The values the loader compares.
    int mine = 0, theirs = 0;
    XGameData& gd = *screen->pGameData;
    gd.GetCCs(gd.player->color, mine, theirs, true);
    ASSERT_GT(theirs, 0);
    EXPECT_EQ(mine * c.theirs, theirs * c.mine);
    EXPECT_EQ(screen->mFinishThem, c.finishThem);
  }
}

TEST_F(GameScreenSaves, TheNamesGiveTheirPlaces) {
  EXPECT_TRUE(IsSafeScriptPath("./scenarios/twinisles.scn"));
  EXPECT_TRUE(IsSafeScriptPath(".\\scenarios\\campaign\\coast1.scn"));
  EXPECT_TRUE(IsSafeScriptPath("scenarios/train/firststeps.scn"));
  for (const char* bad : {"./maps/x.scn", "./scenarios/../x.scn", "/scenarios/x", "./scenarios/",
                          "", "./scenarios//x.scn"})
    EXPECT_FALSE(IsSafeScriptPath(bad)) << bad;
  EXPECT_EQ(SavedMissionStatePath("coast.msn"), "./scenarios/campaign/coast.st");
  EXPECT_EQ(SavedMissionStatePath("coast.scn"), "");
  EXPECT_EQ(SavedMissionStatePath("../coast.msn"), "");
}

}  // namespace
