// Game creation and the computer-against-computer series.
#include "ai/turn/xgamemaker.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "ai/core/airandom.h"
#include "ai/core/hooks.h"
#include "ai/turn/xai.h"
#include "ai2/xai2.h"
#include "platform/base/files.h"
#include "platform/base/logging.h"
#include "platform/settings/profile.h"
#include "rules/board/country.h"
#include "rules/data/packet.h"
#include "rules/data/stream.h"
#include "rules/game/gamedata.h"
#include "rules/game/history.h"
#include "rules/game/scenario.h"
#include "rules/script/scriptparser.h"

namespace Windows {

namespace {

// A saved game's camera block that stands for "no camera".
constexpr uint32_t kNoCameraMarker = 0x3DCEDE62;
constexpr int kCameraBlockSize = 64;
constexpr int kResultColumn = 44;

// The script's country list, built from its map; freed with the object.
class MapCountries {
 public:
  MapCountries(XScriptParser& parser, XCountryList* given) : mList(given) {
    if (given) return;
    mOwned = std::make_unique<XCountryList>();
    mOwned->RestoreFromMap(parser.GetMapInfo());
    parser.SetupScenarioCountries(mOwned.get());
    mList = mOwned.get();
  }
  XCountryList* Get() const { return mList; }

 private:
  std::unique_ptr<XCountryList> mOwned;
  XCountryList* mList = nullptr;
};

void PushInt(XPacket& packet, int32_t value) {
  packet.PackData(PT_INT, &value, sizeof value);
}
void PushText(XPacket& packet, const char* text) {
  packet.PackData(PT_TEXT, text, static_cast<int>(std::strlen(text)) + 1);
}
void PushHistory(XPacket& packet, XHistory* history) {
  XMemoryStream s;
  history->Store(&s);
  packet.Push(&s);
}

// A saved game in which a person would play G's side against P.
void WriteTurnSave(const char* path, XGameData& g, XAITemplate& p) {
  XPacket packet;
  BYTE camera[kCameraBlockSize] = {};
  std::memcpy(camera, &kNoCameraMarker, sizeof kNoCameraMarker);
  packet.PackData(PT_DATA, camera, sizeof camera);
  PushText(packet, g.script_name);
  PushInt(packet, g.player->race);
  const int32_t type = g.game_type;
  packet.PackData(PT_DATA, &type, sizeof type);
  // The loader replays every past turn again: the countries as the game began.
  XMemoryStream countries;
  XCountryList* start = g.start_country_list;
  if (!start || start->GetCountryCount() == 0) start = g.country_list;
  start->Store(&countries);
  packet.Push(&countries);
  PushHistory(packet, g.history);
  PushHistory(packet, g.turn_history);
  XMemoryStream block;
  p.Save(block);
  packet.Push(&block);
  PushInt(packet, GPH_SHOW_MOVEMENT);
  PushInt(packet, GPH_END_TURN);
  PushText(packet, "");
  PushInt(packet, g.disclosed_this_turn);
  XFileStream file;
  if (file.Open(path, XFileStream::OPEN_CREATE))
    packet.PackToStream(&file);
  else
    XSmartLog::WriteError("AI game: %s cannot be written", path);
}

// The shared turn stream written anew through a history of `owner`.
void RewriteTurnStream(XGameData& owner) {
  XMemoryStream& buffer = *XGameData::pBuffer;
  buffer.Seek(0, XSEEK_BEGIN);
  XHistory scratch(&owner);
  scratch.Restore(&buffer);
  buffer.Clear();
  scratch.Store(&buffer);
  // The records were never applied to the owner: freeing them must not take
  // the owner's units of the same ids with them.
  for (XBasicCmd* cmd : scratch.hlist) cmd->game = nullptr;
}

std::unique_ptr<XAITemplate> MakePlayer(XGameData* game, const char* key) {
  if (enVelkorProfile::GetInt("misc", key, 0) != 0) return std::make_unique<XAI2>(game);
  return std::make_unique<XAI>(game);
}

}  // namespace

std::string XGameMaker::ReplayName(int game) {
  char name[64];
  std::snprintf(name, sizeof name, "replays//ai%05d.rep", game);
  return name;
}

std::string XGameMaker::ResultLine(const char* replayName, const char* title, COLOR winner,
                                   int turns) {
  std::string line = replayName;
  line += ' ';
  line += title;
  while (line.size() <= kResultColumn) line += ' ';
  if (winner == COLOR_NONE) {
    line += "DRAW!\n";
  } else {
    line += winner == RED ? "RED   " : "GREEN ";
    line += std::to_string(turns);
    line += '\n';
  }
  return line;
}

void XGameMaker::CreateGame(XGameData*& first, XGameData*& second, GAME_TYPE type,
                            const char* script, RACE race, bool replay, XCountryList* list) {
  if (XGameData::ai_simulation) {
    int total = enVelkorProfile::GetInt("misc", "AiSimulationTotalGames", 1000);
    for (int n = 0; n < total; ++n) {
      const std::string name = ReplayName(n);
      XFileStream existing;
      if (existing.Open(name.c_str(), 0)) {
        existing.Close();
        ++total;
        continue;
      }
      // A scenario that cannot set up one game sets up none: the series ends.
      if (!PlayAIGame(first, second, type, script, race, replay, list, name.c_str(), n)) break;
    }
    first = second = nullptr;
    return;
  }

  XScriptParser parser;
  if (!parser.OpenScript(script)) {
    QN_assert_failed("0", "Original_Source/cpp/XGameMaker", __LINE__);
    return;
  }
  MapCountries countries(parser, list);
  int human = 1;
  if (parser.GetPlayersInfo()) {
    const XPlayer* second = parser.ScriptPlayer(2);
    if (second && second->player_type == PT_AI) human = 0;
  } else if (race == ALIENS) {
    human = 0;
  }
  first = new XGameData(human, script, type, 0, PT_HUMAN, countries.Get(), replay, true);
  second = new XGameData(1 - human, script, type, 0, PT_AI, countries.Get(), replay, true);
}

bool XGameMaker::PlayAIGame(XGameData*& first, XGameData*& second, GAME_TYPE type,
                            const char* script, RACE race, bool replay, XCountryList* list,
                            const char* replayName, int game) {
  first = second = nullptr;
  XScriptParser parser;
  // The parser has said why the script cannot be opened.
  if (!parser.OpenScript(script)) return false;
  MapCountries countries(parser, list);
  // A new game: no turn of another game waits in the stream.
  if (XGameData::pBuffer) XGameData::pBuffer->Clear();
  aiRandom::Seed(seed + static_cast<uint64_t>(game));
  auto a = std::make_unique<XGameData>(0, script, type, 0, PT_AI, countries.Get(), replay, true);
  auto b = std::make_unique<XGameData>(1, script, type, 0, PT_AI, countries.Get(), replay, true);
  if (!a->initialized || !b->initialized) {
    XSmartLog::WriteError("AI series: game %d cannot be set up from %s", game, script);
    return false;
  }
  first = a.get();
  second = b.get();
  std::unique_ptr<XAITemplate> red = MakePlayer(a.get(), "UseNewAi");
  std::unique_ptr<XAITemplate> green = MakePlayer(b.get(), "UseNewAi2");

  char path[256];
  // The saves' folder is made with its parent, which a fresh working folder
  // lacks; a folder that exists already is kept.
  _mkdir("./savegame");
  std::snprintf(path, sizeof path, "./savegame/AIvsAI_%d", game);
  _mkdir(path);
  const int maxTurns = enVelkorProfile::GetInt("misc", "AIvsAI_MaxTurns", 100);
  int t = 0;
  bool won = false;
  for (; t < maxTurns && !won; ++t) {
    XSmartLog::WriteDebug("turn number = %d", t);
    std::snprintf(path, sizeof path, "savegame/AIvsAI_%d/%dg.svg", game, t);
    WriteTurnSave(path, *b, *red);
    red->MakeMove();
    RewriteTurnStream(*a);
    std::snprintf(path, sizeof path, "savegame/AIvsAI_%d/%dr.svg", game, t);
    WriteTurnSave(path, *a, *green);
    green->MakeMove();
    RewriteTurnStream(*a);
    won = a->scenario->CheckForVictory(a->player) || b->scenario->CheckForVictory(b->player);
  }
  const bool firstWon = won && a->scenario->CheckForVictory(a->player);
  const COLOR winner = !won ? COLOR_NONE : (firstWon ? RED : GREEN);

  XPacket packet;
  PushInt(packet, a->script_type);
  PushText(packet, "deathmatch");
  PushText(packet, a->map_name);
  PushInt(packet, a->player->race);
  // The replay applies the whole history again, so it starts from the
  // countries as the game began.
  XMemoryStream startCountries;
  (a->start_country_list ? a->start_country_list : a->country_list)->Store(&startCountries);
  packet.Push(&startCountries);
  XHistory* history = firstWon ? a->history : b->history;
  PushHistory(packet, history);
  std::string name = replayName;
  if (name.find(".rep") == std::string::npos) name += ".rep";
  if (const size_t slash = name.find_last_of('/'); slash != std::string::npos && slash > 0)
    _mkdir(name.substr(0, slash).c_str());
  XFileStream file;
  if (file.Open(name.c_str(), XFileStream::OPEN_CREATE))
    packet.PackToStream(&file);
  else
    XSmartLog::WriteError("AI game: %s cannot be written", name.c_str());
  file.Close();

  const std::string line = ResultLine(name.c_str(), a->scenario_title, winner, t);
  XFileStream results;
  if (results.Open("aires.txt", XFileStream::OPEN_APPEND))
    results.Write(line.data(), static_cast<int>(line.size()));
  XSmartLog::WriteInfo("%s", line.c_str());
  if (const auto& gameEnded = installedAiHooks().gameEnded)
    gameEnded({.game = game, .winner = winner, .turns = t, .history = history});

  red.reset();
  green.reset();
  first = second = nullptr;
  return true;
}

}  // namespace Windows
