// Saved games on the game screen: the writer fills the file's record from the
// running game; the loader reads and checks the whole file and builds the
// new game states aside, and only then replaces the running game.
#include <cctype>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "ai/turn/xgamemaker.h"
#include "gamescreen/gamemain.h"
#include "gamescreen/packetitems.h"
#include "gamescreen/savegame.h"
#include "gamescreen/seams/frontend.h"
#include "gamescreen/seams/hooks.h"
#include "platform/base/files.h"
#include "platform/base/logging.h"
#include "platform/settings/profile.h"
#include "rules/board/country.h"
#include "rules/board/unit.h"
#include "rules/board/unitlist.h"
#include "rules/data/hooks.h"
#include "rules/data/packet.h"
#include "rules/data/stream.h"
#include "rules/game/gamedata.h"
#include "rules/game/history.h"
#include "rules/script/scriptparser.h"
#include "scene/camera/camera.h"
#include "scene/view/x3dviewport.h"
#include "ui/dialogs/filedialog.h"

namespace Windows {

namespace {

bool readWholeFile(const std::string& path, std::vector<BYTE>& out) {
  XFileStream f;
  if (!f.Open(path.c_str(), XFileStream::OPEN_READ)) return false;
  const int size = f.Size();
  if (size < 0) return false;
  out.assign(static_cast<size_t>(size), 0);
  return size == 0 || f.Read(out.data(), size);
}

// The camera item into the view: the marker gives the default view.
void applyCamera(const SAVED_GAME& g) {
  enCamera* camera = X3DViewport::camera();
  if (!camera) return;
  D3DXMATRIX m;
  float* f = reinterpret_cast<float*>(&m);
  if (g.CameraMissing()) {
    const float c = std::cos(0.785f), s = std::sin(0.785f);
    const float def[16] = {1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 100, -100, 100, 1};
    std::memcpy(f, def, sizeof def);
  } else {
    std::memcpy(f, g.camera, sizeof g.camera);
  }
  camera->setLandFollowingMode(0);
  camera->setLocalTransform(&m);
  camera->setLandFollowingMode(1);
}

// Past turns into the state: restored, replayed silently, moved to its
// past-turn history. A history with a record of unknown type, or that does
// not replay whole or with every command's checks passed, is damaged: the
// game it leaves is another one.
bool replayPastTurns(XGameData& gd, const std::vector<BYTE>& history) {
  XMemoryStream s;
  StreamOf(history, s);
  XHistory& turn = *gd.turn_history;
  turn.Clear();
  if (!turn.RestoreSaved(&s)) return false;
  turn.SetNextToBegin();
  const bool whole = turn.RedoAllSaved(false);
  gd.history->TakeAll(turn);
  return whole;
}

// The script's side (0 or 1) that plays the race; in a script without
// players the aliens take side 0.
int sideOfRace(const std::string& script, int race) {
  XScriptParser parser;
  if (parser.OpenScript(script.c_str()) && parser.GetPlayersInfo())
    for (int side = 0; side < 2; ++side)
      if (const XPlayer* p = parser.ScriptPlayer(side + 1); p && p->race == race) return side;
  return race == ALIENS ? 0 : 1;
}

// The new game, built aside from the running one.
struct LoadedGame {
  std::unique_ptr<XGameData> player, other;
  XMemoryStream snapshot;
  ~LoadedGame() = default;
};

// The two game states from the script and the countries, the player's past
// turns replayed: what tells the turn number.
bool buildStates(const SAVED_GAME& g, LoadedGame& out, std::string* error) {
  XCountryList countries;
  {
    XMemoryStream s;
    StreamOf(g.countries, s);
    if (!countries.Restore(&s)) {
      *error = "the country list is damaged";
      return false;
    }
  }
  XGameData* first = nullptr;
  XGameData* second = nullptr;
  const auto type = static_cast<GAME_TYPE>(g.gameType);
  if (!g.IsHotSeat()) {
    XGameData::ai_simulation = 0;
    XGameMaker::CreateGame(first, second, type, g.script.c_str(), static_cast<RACE>(g.race), false,
                           &countries);
  } else {
    const int side = sideOfRace(g.script, g.race);
    first = new XGameData(side, g.script.c_str(), GT_HOTSEAT, 0, PT_HUMAN, &countries, false,
                          side == 0);
    second = new XGameData(1 - side, g.script.c_str(), GT_HOTSEAT, 0, PT_HUMAN, &countries, false,
                           side != 0);
  }
  out.player.reset(first);
  out.other.reset(second);
  if (!first || !second || !first->initialized || !second->initialized) {
    *error = "the scenario \"" + g.script + "\" could not be set up";
    return false;
  }
  if (!replayPastTurns(*first, g.history)) {
    *error = "the history of past turns is damaged";
    return false;
  }
  return true;
}

// The rest of the new game: the snapshot, this turn, the other side.
bool buildGame(const SAVED_GAME& g, LoadedGame& out, std::string* error) {
  if (!out.player && !buildStates(g, out, error)) return false;
  XGameData* first = out.player.get();
  XGameData* second = out.other.get();
  if (!first->country_list->Store(&out.snapshot) || !first->all_units->Store(&out.snapshot)) {
    *error = "the begin-of-turn state could not be taken";
    return false;
  }
  XMemoryStream turn;
  StreamOf(g.turn, turn);
  if (!first->turn_history->RestoreSaved(&turn)) {
    *error = "this turn's history is damaged";
    return false;
  }
  first->turn_history->SetNextToBegin();
  if (!first->turn_history->RedoAllSaved(false)) {
    *error = "this turn's history is damaged";
    return false;
  }
  // The second hot-seat side's own past turns, where the file has them, take
  // the place of the player's: both replayed would apply the set-up twice.
  if (!g.IsHotSeat() || !g.hasFirstTurns) {
    if (!replayPastTurns(*second, g.history)) {
      *error = "the history of past turns is damaged";
      return false;
    }
    return true;
  }
  XMemoryStream s;
  StreamOf(g.firstTurns, s);
  XHistory& t = *second->turn_history;
  t.Clear();
  if (!t.RestoreSaved(&s)) {
    *error = "the first turns of the second side are damaged";
    return false;
  }
  second->first_turns_stream.Clear();
  t.Store(&second->first_turns_stream);
  t.SetNextToBegin();
  const bool whole = t.RedoAllSaved(false);
  second->history->TakeAll(t);
  if (!whole) *error = "the first turns of the second side are damaged";
  return whole;
}

}  // namespace

int XGameMain::SaveGame(XPacket& packet) {
  if (!pGameData || !pGameData->player) return 0;
  XGameData& gd = *pGameData;
  SAVED_GAME g;
  g.camera[0] = SVG_NO_CAMERA;
  if (enCamera* camera = X3DViewport::camera()) {
    D3DXMATRIX world;
    camera->getWorldTransform(&world);
    std::memcpy(g.camera, &world, sizeof g.camera);
  }
  g.script = gd.script_name;
  g.race = gd.player->race;
  g.gameType = static_cast<uint32_t>(gd.game_type);
  // The loader replays every past turn again, so the file keeps the
  // countries as the game began (a game made from the map alone has no
  // start list: its countries are the map's).
  XMemoryStream s;
  XCountryList* start = gd.start_country_list;
  if (!start || start->GetCountryCount() == 0) start = gd.country_list;
  if (start) start->Store(&s);
  g.countries = BytesOf(s);
  s.Clear();
  if (gd.history) gd.history->Store(&s);
  g.history = BytesOf(s);
  s.Clear();
  if (gd.turn_history) gd.turn_history->Store(&s);
  g.turn = BytesOf(s);
  if (!g.IsHotSeat()) {
    s.Clear();
    if (pAI) pAI->Save(s);
    g.ai = BytesOf(s);
  } else {
    if (gd.GetTurnNumber() == 0 && g.race == 0 && mHotSeatOther && mHotSeatOther->history) {
      s.Clear();
      mHotSeatOther->history->Store(&s);
      g.firstTurns = BytesOf(s);
      g.hasFirstTurns = true;
    }
    g.name1.assign(hotseat_name1, strnlen(hotseat_name1, SVG_HOTSEAT_NAME_LIMIT - 1));
    g.name2.assign(hotseat_name2, strnlen(hotseat_name2, SVG_HOTSEAT_NAME_LIMIT - 1));
  }
  g.phase = gd.game_phase;
  g.resumePhase = gd.start_phase;
  g.mission = mission_name;
  g.disclosed = gd.disclosed_this_turn;
  if (g.IsCampaign()) {
    const std::string state = SavedMissionStatePath(g.mission);
    if (state.empty() || !readWholeFile(state, g.missionState))
      QN_assert_failed("nResult", __FILE__, __LINE__);
  }
  // Without the setting the opponent plays at its own default (3), not the
  // file's (1): the file then carries no level, and a load leaves it unset.
  char level[16] = {};
  enVelkorProfile::GetString("misc", "AILevel", "", level, sizeof level);
  g.hasAiLevel = level[0] != 0;
  g.aiLevel = enVelkorProfile::GetInt("misc", "AILevel", 1);
  PackSavedGame(g, packet);
  return 1;
}

int XGameMain::SaveGame(char* fileName) {
  XPacket packet;
  if (!fileName || !SaveGame(packet)) return 0;
  std::string error;
  if (WritePacketFile(fileName, packet, &error)) {
    XSmartLog::WriteInfo("game saved at phase %d to \"%s\"",
                         static_cast<int>(pGameData->game_phase), fileName);
    return 1;
  }
  XSmartLog::WriteError("Can't save the game to \"%s\": %s", fileName, error.c_str());
  return 0;
}

int XGameMain::LoadGame(char* fileName, const std::function<void()>& swapped) {
  if (!fileName) return 0;
  XFileStream file;
  if (!file.Open(fileName, XFileStream::OPEN_READ)) return 0;
  SAVED_GAME g;
  std::string error;
  LoadedGame loaded;
  // Item 8h follows in a hot-seat game whose player, of race 0, has not
  // ended a turn yet: the states are built to know.
  std::string buildError;
  const FirstTurnsRule firstTurns = [&](const SAVED_GAME& sofar) {
    if (!buildStates(sofar, loaded, &buildError)) return false;
    return sofar.race == 0 && loaded.player->GetTurnNumber() == 0;
  };
  bool ok = ReadSavedGame(&file, g, &error, firstTurns);
  file.Close();
  if (!buildError.empty()) {
    ok = false;
    error = buildError;
  }
  if (ok) ok = buildGame(g, loaded, &error);
  if (!ok) {
    XSmartLog::WriteError("Can't load the game \"%s\": %s", fileName, error.c_str());
    // The loading screen of a load from the menus would cover the message.
    XWin::HideProgressBar();
    // The reason, written for the log, as a sentence under the message.
    std::string reason = error;
    if (!reason.empty())
      reason[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(reason[0])));
    if (!reason.empty() && reason.back() != '.') reason += '.';
    const std::string text = std::string(GetString("sg_load_failed")) + "\n" + reason;
    MessageBoxA(STD_DIALOG_TYPE{0}, text.c_str(), nullptr);
    return 0;
  }

  // The running game goes.
  XFrontEndSeam& fe = FrontEnd();
  SelectCountry(0);
  HideCityMoney();
  ShowPanel(mPurchase, false);
  ShowPanel(mMiniMap, false);
  ShowPanel(mRightPanel, false);
  RemoveCombatSpeed(true);
  applyCamera(g);
  RemoveUnits();
  RemoveCapitals();
  DropGame();

  XGameData* gd = loaded.player.release();
  XGameData* other = loaded.other.release();
  SetupLoadedGame(gd, other);
  if (!g.IsHotSeat() && pAI) {
    XMemoryStream ai;
    StreamOf(g.ai, ai);
    const int showAI = mDebugInfo;
    mDebugInfo = 0;
    pAI->Load(ai);
    mDebugInfo = showAI;
  }
  if (g.IsHotSeat()) {
    std::snprintf(hotseat_name1, sizeof hotseat_name1, "%s", g.name1.c_str());
    std::snprintf(hotseat_name2, sizeof hotseat_name2, "%s", g.name2.c_str());
  }
  if (!mSnapshot) mSnapshot = new XMemoryStream;
  mSnapshot->Clear();
  loaded.snapshot.CopyTo(mSnapshot);
  XSmartLog::WriteDebug("OLD HISTORY LOADED!");
  if (swapped) swapped();

  UpdatePhase(static_cast<GAME_PHASE>(g.phase), false);
  XSmartLog::WriteInfo("game loaded at phase %d", static_cast<int>(g.phase));
  gd->start_phase = static_cast<GAME_PHASE>(g.resumePhase);
  std::snprintf(mission_name, sizeof mission_name, "%s", g.mission.c_str());
  gd->disclosed_this_turn = g.disclosed;
  if (g.IsCampaign()) {
    const std::string state = SavedMissionStatePath(g.mission);
    std::string why;
    if (!Quarn::writeFileAtomically(state.c_str(), g.missionState.data(), g.missionState.size(),
                                    0644, &why)) {
      QN_assert_failed("nResult", __FILE__, __LINE__);
      XSmartLog::WriteError("Can't write the mission state \"%s\": %s", state.c_str(), why.c_str());
    }
  }
  if (!g.IsHotSeat() && g.hasAiLevel) enVelkorProfile::WriteInt("misc", "AILevel", g.aiLevel);

  SetupCapitals();
  SetupUnits();
  if (gd->game_phase == GPH_COMBAT) {
    XHistory& turn = *gd->turn_history;
    for (unsigned int id = 1; id < XCountryList::SLOTS; ++id)
      if (gd->country_list->Get(id)) turn.ShowArrows(XCountryList::GetCityID(id));
    for (XUnit* u : gd->all_units->units) turn.ShowArrows(u->id);
  }
  RefreshColors(true);
  if (gd->game_phase != GPH_COMBAT) {
    ShowAllCityMoney();
    SelectCountry(0);
    if (mPurchase) fe.UpdateInfo(mPurchase, gd->game_phase, 0);
    SettleDiscloseChoice();
  }
  int mine = 0, theirs = 0;
  gd->GetCCs(gd->player->color, mine, theirs, true);
  if (mine == 0 && theirs == 0) mine = theirs = 1;
  const long percent =
      theirs ? static_cast<long>(mine) * 100 / theirs : static_cast<long>(mine) * 100;
  if (percent > 299) mFinishThem = 1;
  if (g.IsHotSeat()) ShowHotSeatWellcome();
  ShowPanel(mMiniMap, true);
  ShowPanel(mRightPanel, true);
  applyCamera(g);
  // The phase was set before the count of this turn's disclosures and the
  // selection: the help line is written again for the loaded game.
  UpdateHelpMessage();
  if (std::strncmp(fileName, "objectives.tmp", 15) != 0) {
    char objectives[] = "objectives.tmp";
    SaveGame(objectives);
  }
  return 1;
}

}  // namespace Windows

namespace Windows {

int XGameMain::onSaveGame() {
  if (!pGameData) return 0;
  if (pGameData->game_phase >= GPH_SHOW_MOVEMENT) {
    QN_assert_failed("pGameData->game_phase < GPH_SHOW_MOVEMENT", __FILE__, __LINE__);
    return 0;
  }
  XPtr<XFileDialog> dialog(
      new XFileDialog("*.*", "./savegame",
                      XFileDialog::EDITABLE | XFileDialog::FILES_ONLY | XFileDialog::SAVED_GAMES));
  if (dialog->DoModal(false) == 0) {
    std::string name = dialog->GetSelectedFileName();
    if (name.find(".svg") == std::string::npos) name += ".svg";
    if (SaveGame(name.data()))
      mSavedSinceLastClick = 1;
    else
      MessageBoxA(STD_DIALOG_TYPE{0}, GetString("warning_018"), nullptr);
  }
  dialog->Invalidate();
  SetFocus(this);
  return 1;
}

int XGameMain::onLoadGame() {
  XPtr<XFileDialog> dialog(
      new XFileDialog("*.*", "./savegame",
                      XFileDialog::OPEN_MODE | XFileDialog::FILES_ONLY | XFileDialog::SAVED_GAMES));
  int loaded = 0;
  if (dialog->DoModal(false) == 0) {
    std::string name = dialog->GetSelectedFileName();
    loaded = LoadGame(name.data());
  }
  dialog->Invalidate();
  if (!isExitingFromGame) SetFocus(this);
  return loaded;
}

}  // namespace Windows
