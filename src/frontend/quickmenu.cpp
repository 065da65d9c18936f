// The in-game menu.
#include "frontend/quickmenu.h"

#include "engine/core/engine.h"
#include "frontend/controls/slider.h"
#include "frontend/controls/universalmenu.h"
#include "frontend/panels/combatspeedctrl.h"
#include "frontend/settingsdialog.h"
#include "gamescreen/gamemain.h"
#include "platform/base/logging.h"
#include "rules/game/gamedata.h"
#include "ui/core/functor.h"
#include "ui/dialogs/dialogbox.h"

namespace Windows {

namespace {

// Builds the menu shown over a running game and carries out the entry the player picks. The
// constructor chooses one of three entry lists by the kind of game and hides single entries by
// phase or turn. Most handlers end the modal loop and pass the request to the game screen; those
// that would give up the running game ask through Confirm first. mResult starts at 0, meaning play
// goes on, and is set to 1 only by the handlers that leave the game.
constexpr unsigned int kOkCancel = 0x4 | 0x2;
// The kinds that are not online. A kind with none of these bits gets the online entries, and so
// does kind 0, used when there is no game.
constexpr int kLowKinds =
    GT_TRAINING | GT_SCENARIO | GT_DEATHMATCH | GT_CAMPAIGN | GT_REPLAY | GT_HOTSEAT;

XGameData* shownGame() {
  XGameMain* screen = XGameMain::theGameMain;
  return screen ? screen->pGameData : nullptr;
}

struct Entry {
  const char* key;
  int (XQuickMenu::*handler)();
  bool shown;
};

}  // namespace

XQuickMenu::XQuickMenu() {
  mResult = 0;
  mMenu = new XUniversalMenu(MENU_TYPE_1);
  Add(mMenu, false);
  mMenu->MoveTo(mLeft, mTop);

  const XGameData* gd = shownGame();
  const int kind = gd ? gd->game_type : 0;
  const int phase = gd ? gd->game_phase : 0;
  using Q = XQuickMenu;
  // Assigning an initializer_list copies only a reference to its array. The three lists below must
  // therefore live in the same scope as the loop that reads entries.
  std::initializer_list<Entry> entries;
  const std::initializer_list<Entry> replay = {
      {"igm_statistics", &Q::onStats, true},      {"mm_options", &Q::onOptions, true},
      {"igm_exitwindows", &Q::onExitToWin, true}, {"igm_exittomenu", &Q::onExitGame, true},
      {"igm_continreplay", &Q::onReturn, true},
  };
  // Surrender appears from turn 2 on and needs a game. Messages are hidden only while movement is
  // being shown.
  const std::initializer_list<Entry> online = {
      {"igm_help", &Q::onHelp, true},
      {"mm_options", &Q::onOptions, true},
      {"igm_sendmessage", &Q::onMessage, phase != GPH_SHOW_MOVEMENT},
      {"igm_creatreplay", &Q::onReplay, true},
      {"igm_surrender", &Q::onSurrender, gd && gd->GetTurnNumber() > 1},
      {"igm_exitwindows", &Q::onExitToWin, true},
      {"igm_exittomenu", &Q::onExitGame, true},
      {"igm_return", &Q::onReturn, true},
  };
  // Saving and loading are offered only in phases before GPH_SHOW_MOVEMENT, objectives in any
  // phase but that one. Deathmatch and hot seat games have no restart entry.
  const std::initializer_list<Entry> offline = {
      {"igm_gameobj", &Q::onObjectives,
       (kind & (GT_TRAINING | GT_SCENARIO | GT_CAMPAIGN)) != 0 && phase != GPH_SHOW_MOVEMENT},
      {"igm_help", &Q::onHelp, true},
      {"mm_options", &Q::onOptions, true},
      {"igm_savegame", &Q::onSaveGame, phase < GPH_SHOW_MOVEMENT},
      {"igm_loadgame", &Q::onLoadGame, phase < GPH_SHOW_MOVEMENT},
      {"igm_creatreplay", &Q::onReplay, true},
      {"igm_restartscen", &Q::onRestart, (kind & (GT_DEATHMATCH | GT_HOTSEAT)) == 0},
      {"igm_exitwindows", &Q::onExitToWin, true},
      {"igm_exittomenu", &Q::onExitGame, true},
      {"igm_return", &Q::onReturn, true},
  };
  // Replay is tested first because its bit is also part of kLowKinds, so a replay would otherwise
  // get the offline list.
  if (kind & GT_REPLAY)
    entries = replay;
  else if ((kind & kLowKinds) == 0)
    entries = online;
  else
    entries = offline;
  for (const Entry& e : entries)
    if (e.shown) mMenu->AddButton(makeFunctor(*this, e.handler), e.key);

  mRight = mLeft + WIDTH;
  // The menu's height depends on the buttons added above, and centring needs the final size, so
  // the order of these steps matters.
  mBottom = mTop + mMenu->height();
  CentreOnScreen(this);
  SetFocus(mMenu);
}

int XQuickMenu::onRightButtonUp(XPoint*) {
  BreakLoop();
  return 1;
}

int XQuickMenu::onAnyKeyDown() {
  if (EscapeWentDown()) BreakLoop();
  return 0;
}

int XQuickMenu::onGetFocus() {
  SetFocus(mMenu);
  return 0;
}

int XQuickMenu::onResize() {
  CentreOnScreen(this);
  return 0;
}

bool XQuickMenu::Confirm(const char* key) {
  auto* box = new XMessageBox(GetString(key), kOkCancel, nullptr, kDialogOpenSound);
  const int answer = box->DoModal(false);
  box->Invalidate();
  // Only the answer 0 counts as OK; any other way out of the box is a no.
  return answer == 0;
}

void XQuickMenu::PlayOn() {
  XGameMain* screen = XGameMain::theGameMain;
  // Does nothing without a game screen, or when its mCombatSpeed is not an XCombatSpeedCtrl.
  if (auto* speed = screen ? dynamic_cast<XCombatSpeedCtrl*>(screen->mCombatSpeed) : nullptr)
    speed->onPlay();
}

int XQuickMenu::onReturn() {
  BreakLoop();
  PlayOn();
  return 1;
}

int XQuickMenu::onStats() {
  // mResult stays 0 here and in the similar handlers below, so the game screen does not leave the
  // game after the menu closes.
  BreakLoop();
  if (XGameMain::theGameMain) XGameMain::theGameMain->onStats();
  return 0;
}

int XQuickMenu::onHelp() {
  BreakLoop();
  if (XGameMain::theGameMain) XGameMain::theGameMain->onHelp();
  return 0;
}

int XQuickMenu::onMessage() {
  BreakLoop();
  if (XGameMain::theGameMain) XGameMain::theGameMain->onSendMessage();
  return 0;
}

int XQuickMenu::onReplay() {
  BreakLoop();
  if (XGameMain::theGameMain) XGameMain::theGameMain->onCreateReplay();
  return 0;
}

int XQuickMenu::onSaveGame() {
  BreakLoop();
  if (XGameMain::theGameMain) XGameMain::theGameMain->onSaveGame();
  return 0;
}

int XQuickMenu::onLoadGame() {
  BreakLoop();
  if (XGameMain::theGameMain) XGameMain::theGameMain->onLoadGame();
  return 0;
}

int XQuickMenu::onObjectives() {
  if (XGameMain::theGameMain) XGameMain::theGameMain->ShowMissionObjectives();
  BreakLoop();
  return 0;
}

int XQuickMenu::onOptions() {
  (new XSettingsDialog)->DoModal(true);
  // There is no BreakLoop here: the menu is still open when the settings dialog closes.
  return 1;
}

int XQuickMenu::onRestart() {
  // Cancel returns before BreakLoop, so the menu stays open and the game is untouched.
  if (!Confirm("warning_070")) return 0;
  if (XGameMain::theGameMain) XGameMain::theGameMain->RestartGame();
  BreakLoop();
  PlayOn();
  return 0;
}

int XQuickMenu::onSurrender() {
  if (!Confirm("warning_071")) return 0;
  const XGameData* gd = shownGame();
  // The result is recorded before the menu closes. Without a game or a player only the log entry
  // is written, and the game is left all the same.
  if (gd && gd->player)
    StoreOwnResult(*gd, SURRENDERED);
  else
    XSmartLog::WriteError("Surrender: no game to record it in");
  BreakLoop();
  mResult = 1;
  return 0;
}

int XQuickMenu::onExitToWin() {
  if (!Confirm("warning_030")) {
    // After a cancelled question the focus goes back to the menu, so that it takes the keys again.
    SetFocus(mMenu);
    return 0;
  }
  mResult = 1;
  BreakLoop();
  if (enEngine::theEngine) enEngine::theEngine->quitRequested();
  return 0;
}

int XQuickMenu::onExitGame() {
  const XGameData* gd = shownGame();
  const int kind = gd ? gd->game_type : 0;
  // Leaving a replay loses nothing, so it is not asked about. Otherwise the question depends on
  // what is at stake: a hot seat game gives "warning_022" if saved since the last click and
  // "warning_021" if not, while an online game always gives "warning_020".
  if (!(kind & GT_REPLAY)) {
    // An online game is never saved here: what its unended turn did is lost.
    // Every other game, the hot seat too, can be saved from this menu.
    const XGameMain* screen = XGameMain::theGameMain;
    const char* key = (kind & GT_ONLINE) || (kind & kLowKinds) == 0 ? "warning_020"
                      : screen && screen->mSavedSinceLastClick      ? "warning_022"
                                                                    : "warning_021";
    if (!Confirm(key)) {
      SetFocus(mMenu);
      return 1;
    }
  }
  BreakLoop();
  mResult = 1;
  return 1;
}

}  // namespace Windows
