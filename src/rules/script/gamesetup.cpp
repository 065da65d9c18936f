// A game state set up from a scenario script (with an online game's stored
// history and pending turn), or for a replay.
#include <cstdio>
#include <cstring>
#include <list>

#include "platform/base/logging.h"
#include "rules/data/hooks.h"
#include "rules/data/packet.h"
#include "rules/game/command.h"
#include "rules/game/gamedata.h"
#include "rules/game/history.h"
#include "rules/game/scenario.h"
#include "rules/script/scriptparser.h"

namespace Windows {

namespace {

// An online side's name: a player called "AI" in any letter case is shown
// in double quotes, so that it is never taken for the computer.
void SetOnlineName(XPlayer* p, const char (&stored)[GAME_RECORD::NAME_SIZE]) {
  // A stored name may fill all NAME_SIZE bytes without a terminator; the extra zeroed byte ends
  // it.
  char name[GAME_RECORD::NAME_SIZE + 1] = {};
  std::memcpy(name, stored, GAME_RECORD::NAME_SIZE);
  if ((name[0] == 'A' || name[0] == 'a') && (name[1] == 'I' || name[1] == 'i') && name[2] == 0)
    p->SetName("\"AI\"");
  else
    p->SetName(name);
}

}  // namespace

// A constructor cannot return failure, so initialized stays 0 until every step has succeeded, and
// callers have to check it before using the game.
XGameData::XGameData(int side, const char* scriptName, GAME_TYPE type, int gameId, PLAYER_TYP kind,
                     XCountryList* countries, bool applyScript, bool allowOtherMap)
    : XGameData() {
  game_id = gameId;
  initialized = 0;
  std::snprintf(script_name, sizeof(script_name), "%s", scriptName ? scriptName : "");
  game_type = type;
  if (!SetupFromScript(side, scriptName, kind, countries, applyScript, allowOtherMap)) return;
  if (IsOnlineGame(game_type)) {
    if (!SetupOnline(side)) return;
  } else if (game_phase != GPH_DISCLOSE) {
    // A side starts by showing what happened before its first turn.
    game_phase = GPH_SHOW_MOVEMENT;
  }
  initialized = 1;
}

bool XGameData::SetupFromScript(int side, const char* scriptName, PLAYER_TYP kind,
                                XCountryList* countries, bool applyScript, bool allowOtherMap) {
  // A parser of its own: one that set up countries would append their
  // commands a second time.
  XScriptParser parser;
  if (!parser.OpenScript(scriptName)) {
    XSmartLog::WriteError("Script has error!");
    return false;
  }
  parser.SetGameData(this);
  // Any positive side means index 1, anything else index 0; StartPhase numbers the same sides from
  // 1.
  const int index = side > 0 ? 1 : 0;
  parser.GetPlayersAndVictoryInfo(scenario, index, kind);
  parser.IsNeedSaveCL(scenario);

  player->player_type = kind;
  if (kind == PT_AI) player->SetName("AI");

  const GAME_PHASE phase = parser.StartPhase(index + 1);
  // A script that names no start phase begins with disclosure, which the constructor then leaves
  // in place for a game that is not online.
  game_phase = start_phase = phase == GPH_NONE ? GPH_DISCLOSE : phase;

  script_type = parser.GetScriptType();
  is_deathmatch = script_type == SCT_DEATHMATCH ? 1 : 0;
  const char* title = parser.GetScenarioTitle();
  std::snprintf(scenario_title, sizeof(scenario_title), "%s", title ? title : "");
  // Both sides get the same limit, so XScenario::CheckForVictory reports no winner before RED's
  // turn 4.
  if (is_deathmatch) player->first_check_turn = opponent->first_check_turn = 4;

  // In hot seat the caller's flag is ignored: the side with index 0 passes true and the other
  // false.
  const bool otherMap = (game_type & GT_HOTSEAT) ? index == 0 : allowOtherMap;
  if (!LoadMap(parser.GetMapInfo(), countries, otherMap)) return false;

  std::list<int> disabled;
  parser.GetDisabledUnits(&disabled);
  disabled_units.assign(disabled.begin(), disabled.end());
  if (!disabled_units.empty()) {
    TreatDisabledUnitsList();
    has_disabled_units = 1;
  } else {
    has_disabled_units = 0;
  }

  if (!parser.Parse()) {
    XSmartLog::WriteError("Script has error!");
    QN_assert_failed("0", __FILE__, __LINE__);
    return false;
  }
  // Parsing leaves the script's commands in turn_history. They are either run and handed to
  // history, so that the first turn does not contain them, or dropped when the caller does not
  // want them applied.
  if (applyScript) {
    turn_history->SetNextToBegin();
    turn_history->RedoAll(false);
    history->TakeAll(*turn_history);
    // The script's disclosures set the game up: none is a disclosure of
    // the first turn.
    disclosed_this_turn = 0;
  } else {
    turn_history->Clear();
  }
  return true;
}

// Brings an online game up to date from the local store: names first, then the stored history
// replayed on top of the script's set-up, then a waiting turn from the other player. That order
// matters, since the waiting turn continues from the replayed state.
bool XGameData::SetupOnline(int side) {
  XClientStorage* store = GetClientStorage();
  GAME_RECORD record;
  if (!store || !store->RestoreGR(game_id, &record)) {
    XSmartLog::WriteError("Online game %d is not in the local store", game_id);
    return false;
  }
  const int own = side > 0 ? 1 : 0;
  SetOnlineName(player, record.names[own]);
  SetOnlineName(opponent, record.names[1 - own]);

  XMemoryStream stored;
  if (!store->RestoreHistory(game_id, &stored)) return true;  // no turn played yet
  stored.Seek(0, XSEEK_BEGIN);
  if (!turn_history->Restore(&stored) || !turn_history->RedoAll(false)) {
    XSmartLog::WriteError("Online game %d: the stored history cannot be applied", game_id);
    // Even after a failure the commands leave turn_history, so they are not taken for part of the
    // current turn.
    history->TakeAll(*turn_history);
    return false;
  }
  history->TakeAll(*turn_history);

  turn_received = 0;
  // The null packet only asks whether a turn is there. It is opened only if the history shows this
  // side waiting for one, so a packet whose turn is already in the history is not loaded again.
  if (store->GetInPack(game_id, nullptr) && history->isWaitingForTurn(player->color)) {
    XPacket packet;
    XMemoryStream turn;
    if (store->GetInPack(game_id, &packet) && packet.Pop(&turn)) {
      turn.Seek(0, XSEEK_BEGIN);
      // The other player's commands: only what a player may send.
      if (turn_history->RestoreReceived(&turn)) {
        // The turn is loaded but not yet applied; the movement phase starts from its first
        // command. With turn_received set, SendOnlineTurn stores this packet in the history before
        // it sends the player's own turn.
        turn_history->SetNextToBegin();
        game_phase = GPH_SHOW_MOVEMENT;
        turn_received = 1;
        return true;
      }
    }
    // Commands read before the failure are dropped, and the phase is then chosen from the stored
    // history as if no turn had come.
    turn_history->Clear();
    XSmartLog::WriteError("Online game %d: the incoming turn cannot be read; it is kept", game_id);
  }
  if (history->hlist.empty()) {
    QN_assert_failed("next != hlist.begin()", __FILE__, __LINE__);
    return true;
  }
  // The last command tells whose move it is: if this side ended its turn it goes back to the
  // end-turn phase, otherwise its own turn opens with the guerrilla phase.
  const XBasicCmd* last = history->hlist.back();
  game_phase = last->GetType() == CMD_END_TURN && last->GetColor() == player->color ? GPH_END_TURN
                                                                                    : GPH_GUERILLA;
  return true;
}

// Builds a replay without a script: the map comes by name and the commands from a saved stream,
// with both sides set as human. Set-up runs to its end even when the map or the commands fail, and
// only initialized tells the caller; a null stream counts as unreadable.
XGameData::XGameData(const char* mapName, XCountryList* countries, XMemoryStream* commands,
                     RACE race)
    : XGameData() {
  const bool mapLoaded = LoadMap(mapName, countries, true) != 0;
  player->SetRace(race);
  player->player_type = PT_HUMAN;
  opponent->Reset();
  opponent->SetRace(race == HUMANS ? ALIENS : HUMANS);
  opponent->player_type = PT_HUMAN;
  const bool restored = commands && turn_history->RestoreSaved(commands);
  if (!restored) XSmartLog::WriteError("Replay: the commands cannot be read");
  turn_history->SetNextToBegin();
  game_type = GT_REPLAY;
  game_phase = GPH_SHOW_MOVEMENT;
  start_phase = GPH_END_TURN;
  initialized = mapLoaded && restored ? 1 : 0;
}

}  // namespace Windows
