// The end of a game: the victory check at its fixed points, the victory
// dialog's buttons by kind of game, the record of progress, and the ways out
// (restart, next scenario or step, fight on, leave for the fitting menu).
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "gamescreen/gamemain.h"
#include "gamescreen/seams/frontend.h"
#include "gamescreen/seams/hooks.h"
#include "gamescreen/seams/online.h"
#include "platform/base/files.h"
#include "platform/base/logging.h"
#include "platform/settings/profile.h"
#include "rules/board/country.h"
#include "rules/board/unitlist.h"
#include "rules/data/gamerecord.h"
#include "rules/data/hooks.h"
#include "rules/game/gamedata.h"
#include "rules/game/history.h"
#include "rules/game/scenario.h"
#include "rules/script/scriptparser.h"
#include "scene/view/x3dviewport.h"

namespace Windows {

namespace {

// The masks the kinds of game use.
constexpr int kMaskExit = VB_SAVE_REPLAY | VB_EXIT | VB_STATISTICS;  // 0x25
// The masks from here add one button to the three of kMaskExit, except kMaskOk, which has no
// VB_EXIT: the hot-seat check uses it when play goes on after the dialog.
constexpr int kMaskLost = kMaskExit | VB_PLAY_AGAIN;                 // 0x27
constexpr int kMaskFinish = kMaskExit | VB_FINISH_THEM;              // 0x2D
constexpr int kMaskNext = kMaskExit | VB_PLAY_NEXT;                  // 0x35
constexpr int kMaskOk = VB_SAVE_REPLAY | VB_STATISTICS | VB_OK;      // 0x61
constexpr int kMaskRevenge = kMaskExit | VB_REVENGE;                 // 0xA5

constexpr EN_EFFECT_TYPE kWinSound{621};
constexpr EN_EFFECT_TYPE kLossSound{609};
constexpr int32_t kResultWon = 2;
constexpr int32_t kResultLost = 4;
// CheckForVictory does not store this one; onExitThisGame looks for it in both results, and
// finding it in either keeps a finished online game from opening the lobby in mode 0.
constexpr int32_t kResultLobby = 5;

// Online has no bit of its own: a type is online when its low six bits (63 is 0x3F) are all clear,
// so a type with bits from 64 up alone still counts as online.
bool isOnline(const XGameData& gd) {
  return (gd.game_type & 63) == 0;
}

// The stored record of an online game; false without a store or record.
bool restoreRecord(const XGameData& gd, GAME_RECORD& rec) {
  XClientStorage* store = GetClientStorage();
  return store && store->RestoreGR(gd.game_id, &rec);
}

}  // namespace

// Reads the whole record, changes the result of the player's own seat (RED has result1, any other
// colour result2) and writes it back. gd.player must be set. A failure is only logged, so callers
// go on to their dialog and exit either way.
void StoreOwnResult(const XGameData& gd, int32_t result) {
  XClientStorage* store = GetClientStorage();
  GAME_RECORD rec;
  if (!store || !store->RestoreGR(gd.game_id, &rec)) {
    XSmartLog::WriteError("Game %d: no stored record for the result", gd.game_id);
    return;
  }
  (gd.player->color == RED ? rec.result1 : rec.result2) = result;
  if (!store->StoreGR(gd.game_id, &rec))
    XSmartLog::WriteError("Game %d: the result could not be stored", gd.game_id);
}

namespace {

// Both conditions must hold: with no unit alive but one plane left, the enemy still counts as
// present.
bool enemyWipedOut(XGameData& gd) {
  myList<XUnit*> alive;
  gd.GetAliveEnUnits(alive);
  return alive.empty() && gd.GetPlayersPlanesTotal(GetOpponentColor(gd.player->color)) == 0;
}

// Cuts at the last slash of either kind, so "a/b\c.scr" gives "c.scr"; a name without a slash
// comes back whole and null gives "".
std::string fileNamePart(const char* path) {
  std::string p = path ? path : "";
  const size_t slash = p.find_last_of("/\\");
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

}  // namespace

// Judges the running game and carries the outcome through to the next screen. The kinds of game
// are tested in a fixed order (hot seat, training or scenario, deathmatch, online, campaign) and
// the first match settles it; a type that fits none just leaves the game. Replays are not judged.
int XGameMain::CheckForVictory() {
  if (!pGameData || !pGameData->player || !pGameData->scenario) return 0;
  XGameData& gd = *pGameData;
  if (gd.game_type & GT_REPLAY) return 0;
  XFrontEndSeam& fe = FrontEnd();
  const CHV_RESULT result = gd.scenario->CheckForVictory(true);
  // Reported before the CHV_NONE return, so the player hears of a failed save even when the game
  // goes on.
  if (gd.scenario->MissionStateSaveFailed())
    MessageBoxA(STD_DIALOG_TYPE{0}, GetString("mission_save_failed"), gd.scenario->chMissionFile);
  if (result == CHV_NONE) return 0;
  // An exit removes the screen: it lives until this check has done.
  const XPtr<XWin> self(this);
  // CHV_NONE has returned above, so any result other than CHV_VICTORY is treated as a loss from
  // here on.
  const bool won = result == CHV_VICTORY;
  const RACE race = gd.player->race;
  // Stays set when play continues after the dialog (hot seat, or VB_FINISH_THEM); RestartGame
  // clears it for the new game.
  mVictoryReached = 1;
  if (!mFinishThem) {
    ShowPanel(mRightPanel, false);
    ShowPanel(mMiniMap, false);
  }
  ClearHelpLine();
  // Callers pass -1 as the score for outcomes that show none: losses, hot seat, training,
  // deathmatch and online games.
  auto dialog = [&](int mask, int score) { return fe.RunVictoryDialog(mask, race, won, score); };
  // A lost scenario or deathmatch: play again or leave.
  auto lostAskAgain = [&] {
    if (dialog(kMaskLost, -1) == VB_PLAY_AGAIN)
      RestartGame();
    else
      ExitFromGame();
    return 1;
  };

  if (gd.game_type & GT_HOTSEAT) {
    // The phase decides whether the verdict ends the game. In GPH_SHOW_MOVEMENT the dialog offers
    // the exit and the screen is left; in any other phase it offers OK and 0 is returned, so a
    // later check can report the result again.
    const bool atStart = gd.game_phase == GPH_SHOW_MOVEMENT;
    MakeSound(won ? kWinSound : kLossSound);
    dialog(atStart ? kMaskExit : kMaskOk, -1);
    if (!atStart) return 0;
    ExitFromGame();
    return 1;
  }

  if (gd.game_type & (GT_TRAINING | GT_SCENARIO)) {
    const bool training = (gd.game_type & GT_TRAINING) != 0;
    if (!won) return lostAskAgain();
    // Progress is recorded before the dialog, which shows the score, and before FirstOpenScenario
    // is asked for the next one.
    const int score = fe.MarkAsCompleted(gd.script_name, gd.GetLostRatio(), gd.GetTurnNumber(),
                                         nullptr, training);
    if (dialog(kMaskNext, training ? -1 : score) == VB_PLAY_NEXT) {
      const std::string next = fe.FirstOpenScenario(gd.game_type == GT_TRAINING);
      if (next.empty()) {
        MessageBoxA(STD_DIALOG_TYPE{0}, GetString(training ? "warning_023" : "warning_024"),
                    nullptr);
        ExitFromGame();
        return 1;
      }
      // Copied before the exit, so that starting the next game does not depend on the one being
      // left.
      const GAME_TYPE kind = gd.game_type;
      // With goOn true and no campaign bit, onExitThisGame clears the screen and opens no menu,
      // leaving the way free for StartScenario. With goOn false a menu would open first.
      onExitThisGame(true, false, true);
      if (X3DViewport::World) X3DViewport::World->beginMenuDemoMode();
      fe.StartScenario(next.c_str(), kind, HUMANS);
      return 1;
    }
    ExitFromGame();
    return 1;
  }

  if (gd.game_type & GT_DEATHMATCH) {
    if (!won) return lostAskAgain();
    if (!mFinishThem) {
      // The offer to fight on is made only while the enemy still has units or planes; otherwise
      // the dialog has just the exit buttons.
      if (dialog(enemyWipedOut(gd) ? kMaskExit : kMaskFinish, -1) == VB_FINISH_THEM) {
        // Later checks that find a win now skip this dialog and go straight to the wipe-out test
        // below. A loss still ends in lostAskAgain.
        mFinishThem = 1;
        ShowPanel(mMiniMap, true);
        PlayMusicForThisPlanet();
        return 0;
      }
      ExitFromGame();
      return 1;
    }
    // While fighting on, a win is no news: the check returns 0 until the last enemy unit and plane
    // are gone, and then shows the final dialog once before leaving.
    if (!enemyWipedOut(gd)) return 0;
    ShowPanel(mRightPanel, false);
    ShowPanel(mMiniMap, false);
    dialog(kMaskExit, -1);
    ExitFromGame();
    return 1;
  }

  if (isOnline(gd)) {
    if (won) {
      gd.SendTurn();
      // The result is stored before the exit, because onExitThisGame reads the same record again
      // to choose the lobby mode.
      StoreOwnResult(gd, kResultWon);
      dialog(kMaskExit, -1);
      // Finished with goOn true leads to OpenLobby(3), whatever results the record holds.
      onExitThisGame(true, false, true);
    } else {
      StoreOwnResult(gd, kResultLost);
      // VB_REVENGE leads to RunChallenge against the same opponent. Any other answer passes
      // finished as false, which leads to OpenLobby(2).
      if (dialog(kMaskRevenge, -1) == VB_REVENGE)
        onExitThisGame(true, true, true);
      else
        onExitThisGame(true, false, false);
    }
    // The screen has been left above, so onExitThisGame returns 0 at its guard. What this call can
    // still add is the menu demo mode, provided theGameMain is still this screen.
    ExitFromGame();
    return 1;
  }

  if (gd.game_type & GT_CAMPAIGN) {
    // Any other script type leaves at once, with no dialog and no progress recorded.
    if (gd.script_type != SCT_SCENARIO_SAVE) {
      ExitFromGame();
      return 0;
    }
    if (!won) {
      // Here any answer but VB_EXIT goes on, and onExitThisGame then calls StartCampaign for the
      // same mission. This is the reverse of lostAskAgain, where any answer but VB_PLAY_AGAIN
      // leaves.
      const int answer = dialog(kMaskLost, -1);
      onExitThisGame(answer != VB_EXIT, false, true);
      return 1;
    }
    const bool last = gd.scenario->IsThisScenarioLastInMission(mission_name) == 1;
    const std::string missionPath = std::string("./scenarios/campaign/") + mission_name;
    XScriptParser mission;
    // The name is checked before it is used as a path, and a refused name does not reach
    // OpenScript. Progress is recorded in either case, then with a null title and no closing text.
    const bool opened =
        Quarn::isSafeDataName(mission_name) && mission.OpenScript(missionPath.c_str());
    if (!opened) QN_assert_failed("nResult", __FILE__, __LINE__);
    const char* title = opened ? mission.GetScenarioTitle() : nullptr;
    int score =
        fe.MarkAsCompleted(gd.script_name, gd.GetLostRatio(), gd.GetTurnNumber(), title, false);
    if (last) {
      // The last step is recorded twice: first as a scenario under its script name, then for the
      // whole mission under its path. The mission's score replaces the step's in the dialog.
      score = fe.MarkAsCompleted(missionPath.c_str(), gd.GetLostRatio(), gd.GetTurnNumber(),
                                 nullptr, false);
      const char* congrats = opened ? mission.GetCongrats() : nullptr;
      if (!congrats || !*congrats)
        QN_assert_failed("cong", __FILE__, __LINE__);
      else
        fe.RunScrollText(congrats, "epic.ogg");
    }
    const int answer = dialog(last ? kMaskExit : kMaskNext, score);
    // Only a won step that is not the last can go on to StartCampaign; after the last one the exit
    // leads to a menu.
    onExitThisGame(!last && answer == VB_PLAY_NEXT, false, true);
    return 1;
  }

  ExitFromGame();
  return 1;
}

// Takes the screen down once and opens what follows. The three flags affect only the choice of the
// next screen, not the teardown; without game data they are ignored and the main menu opens. A
// repeated call returns 0 and does nothing.
int XGameMain::onExitThisGame(bool goOn, bool revenge, bool finished) {
  if (isExitingFromGame || mWasLeft) return 0;
  // Keeps this object alive past Remove(), since the game data and mission_name are still read
  // afterwards.
  XPtr<XWin> self(this);
  if (X3DViewport::World) X3DViewport::World->setCenteringMode(0);
  // Both flags are set before the teardown, so a call that comes in during it stops at the guard
  // above.
  isExitingFromGame = 1;
  mWasLeft = 1;
  RemoveUnits();
  RemoveCapitals();
  if (!pGameData) {
    Remove();
    FrontEnd().OpenMainMenu();
    return 1;
  }
  XGameData& gd = *pGameData;
  const bool online = isOnline(gd);
  GAME_RECORD rec;
  std::string opponent, scriptFile;
  bool lobbyResult = false;
  if (online) {
    if (restoreRecord(gd, rec)) {
      const bool firstSeat = gd.player && gd.player->color == RED;
      // The opponent sits in the other seat: RED reads names[1], anyone else names[0]. strnlen
      // bounds the copy, as a name that fills NAME_SIZE may have no terminator.
      opponent.assign(rec.names[firstSeat ? 1 : 0],
                      strnlen(rec.names[firstSeat ? 1 : 0], GAME_RECORD::NAME_SIZE));
      lobbyResult = rec.result1 == kResultLobby || rec.result2 == kResultLobby;
    }
    scriptFile = fileNamePart(gd.script_name);
  }
  Remove();
  XFrontEndSeam& fe = FrontEnd();
  if (online) {
    XOnlineSeam& on = OnlineSeam();
    // Order matters: revenge comes before the lobby modes. A plain ExitFromGame (false, false,
    // true) gives mode 0, or mode 3 when either stored result is kResultLobby.
    if (revenge)
      on.RunChallenge(opponent.c_str(), gd.player ? gd.player->race : HUMANS, scriptFile.c_str());
    else if (!finished)
      on.OpenLobby(2);
    else if (!goOn && !lobbyResult)
      on.OpenLobby(0);
    else
      on.OpenLobby(3);
    return 1;
  }
  const bool menu2 = enVelkorProfile::GetInt("misc", "menu2", 0) == 1;
  if (!goOn) {
    if (gd.game_type & GT_REPLAY) {
      fe.OpenMainMenu();
    } else if (gd.game_type & GT_CAMPAIGN) {
      if (X3DViewport::World) X3DViewport::World->beginMenuDemoMode();
      menu2 ? fe.OpenMainMenu() : fe.OpenSinglePlayerMenu();
    } else if (gd.game_type & GT_HOTSEAT) {
      fe.OpenHotSeatMenu();
    } else {
      menu2 ? fe.OpenMainMenu() : fe.OpenSinglePlayerMenu();
    }
    return 1;
  }
  // For other offline kinds goOn opens nothing: the caller must start the next game itself, as the
  // won scenario branch of CheckForVictory does.
  if (gd.game_type & GT_CAMPAIGN) return fe.StartCampaign(mission_name, false);
  return 1;
}

int XGameMain::ExitFromGame() {
  const int result = onExitThisGame(false, false, true);
  // Once the next game has started, the 3D view is that game's.
  if (X3DViewport::World && theGameMain == this) X3DViewport::World->beginMenuDemoMode();
  return result;
}

int XGameMain::onMainMenu() {
  if (FrontEnd().RunInGameMenu() == 1) ExitFromGame();
  // The exit may have removed this screen, so the focus returns only if the game is still being
  // played.
  if (!isExitingFromGame) SetFocus(this);
  return 1;
}

// Replaces the game in place, without leaving the screen. Everything that can fail comes first and
// returns 0 with the running game untouched; only then is the old game dropped and the new one
// run.
int XGameMain::RestartGame() {
  if (!pGameData || !pGameData->player) return 0;
  XGameData& old = *pGameData;
  XFrontEndSeam& fe = FrontEnd();
  const GAME_TYPE kind = old.game_type;
  const RACE race = old.player->race;
  const std::string oldScript = old.script_name;

  // The new game is set up before the old one goes.
  XCountryList table;
  std::string script = oldScript;
  if (kind == GT_CAMPAIGN && !fe.CampaignStep(mission_name, script, &table)) {
    XSmartLog::WriteError("Restart: the mission \"%s\" could not be loaded", mission_name);
    return 0;
  }
  XScriptParser parser;
  if (!parser.OpenScript(script.c_str())) {
    QN_assert_failed("nResult", __FILE__, __LINE__);
    XSmartLog::WriteError("Restart: the script \"%s\" could not be opened", script.c_str());
    return 0;
  }
  XCountryList* countries = nullptr;
  // This local owns the country list until RestartGame returns, which is after RunGame. If the map
  // yields no countries, both games are built with null.
  std::unique_ptr<XCountryList> fromMap(new XCountryList);
  if (fromMap->RestoreFromMap(parser.GetMapInfo())) {
    parser.SetupScenarioCountries(fromMap.get());
    countries = fromMap.get();
  }
  // The human's side follows the race unless the script describes its players. Then an AI as
  // player 2 puts the human on side 0; any other or missing player 2 gives side 1. The AI game
  // takes 1 - side.
  int side = race == ALIENS ? 0 : 1;
  if (parser.GetPlayersInfo()) {
    const XPlayer* second = parser.ScriptPlayer(2);
    side = second && second->player_type == PT_AI ? 0 : 1;
  }
  auto mine =
      std::make_unique<XGameData>(side, script.c_str(), kind, 0, PT_HUMAN, countries, true, true);
  auto other =
      std::make_unique<XGameData>(1 - side, script.c_str(), kind, 0, PT_AI, countries, true, true);
  // Returning here frees both new games through their unique_ptr.
  if (!mine->initialized || !other->initialized) {
    XSmartLog::WriteError("Restart: the game \"%s\" could not be set up", script.c_str());
    return 0;
  }

  ShowPanel(mPurchase, false);
  RemoveUnits();
  // The last use of the old game: after DropGame, old must not be touched. The values needed later
  // were copied at the top.
  old.game_phase = GPH_SHOW_MOVEMENT;
  HideCityMoney();
  DropGame();
  mPhaseEndedAutomatically = 0;
  // release() hands both games to SetupGame, so they are no longer freed here.
  SetupGame(mine.release(), other.release());
  mVictoryReached = 0;
  RunGame();
  return 1;
}

}  // namespace Windows
