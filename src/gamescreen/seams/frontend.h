// What the game screen asks of the front end: its panels (the right panel,
// the mini map, the combat speed control, the unit purchase control, the
// passengers panel) and the dialogs and menus it opens. The screen holds the
// panels as windows and places them in its tree; every operation on them
// goes through this interface. The base versions are inert: they log the
// call, panels are plain empty windows and dialogs end at once.
#pragma once

#include <list>
#include <string>

#include "rules/board/player.h"
#include "rules/board/unittype.h"
#include "rules/data/helpers.h"
#include "rules/data/xpos.h"
#include "ui/core/functor.h"

namespace Windows {

class XCountry;
class XCountryList;
class XGameData;
class XUnit;
class XWin;

// The victory dialog's buttons: the bits of its mask and of its answer.
enum VICTORY_BUTTON : int {
  VB_SAVE_REPLAY = 0x01,
  VB_PLAY_AGAIN = 0x02,
  VB_EXIT = 0x04,
  VB_FINISH_THEM = 0x08,
  VB_PLAY_NEXT = 0x10,
  VB_STATISTICS = 0x20,
  VB_OK = 0x40,
  VB_REVENGE = 0x80,
};

class XFrontEndSeam {
 public:
  virtual ~XFrontEndSeam() = default;

  // ---- The right panel: statistics, menu, undo, rollback and end buttons,
  // the unit information and the country card.
  // A new panel (one reference, for the caller to add); the callbacks are
  // the screen's onStats, onMainMenu, Undo and Rollback.
  virtual XWin* CreateRightPanel(Functor0<int>& onStats, Functor0<int>& onMainMenu,
                                 Functor0<int>& undo, Functor0<int>& rollback);
  virtual void ShowUndo(XWin* panel, bool shown);
  virtual void ShowRollBack(XWin* panel, bool shown);
  // The unit shown in the information area; null: none.
  virtual void ShowUnitInfo(XWin* panel, XUnit* unit);
  virtual void SetColor(XWin* panel, COLOR colour);
  // As if the End button were pressed.
  virtual void onEndButtonPressed(XWin* panel);
  // The End button's state word (3: disabled).
  virtual void SetEndButtonState(XWin* panel, int state);
  // The right panel follows a change of phase.
  virtual void UpdatePhase(XWin* panel, GAME_PHASE phase);
  // The country card: the country shown (0: none) and the phase it shows.
  virtual void SetupCountryCard(XWin* panel, unsigned int countryId);
  virtual void SetCountryCardPhase(XWin* panel, GAME_PHASE phase);
  // The states of the End, Undo and Rollback buttons (the keys follow them).
  virtual bool IsEndPhaseEnabled(XWin* panel);
  virtual bool IsUndoEnabled(XWin* panel);
  virtual bool IsRollBackEnabled(XWin* panel);

  // ---- The mini map.
  virtual XWin* CreateSmallMap();
  // The map file the mini map shows (the game's map was loaded).
  virtual void InitSmallMap(XWin* map, const char* mapName);
  // Highlights exactly the listed countries; an empty list clears it.
  virtual void HighlightCountries(XWin* map, const myList<XCountry*>& countries);
  // Redraws the countries' border colours.
  virtual void RedrawColors(XWin* map);

  // ---- The combat speed control, in the tree during playback only.
  virtual XWin* CreateCombatSpeedCtrl();
  virtual void onPlay(XWin* ctrl);
  virtual void ResetPlayingSpeed(XWin* ctrl);
  // Back to the speed the control keeps.
  virtual void SetStoredPlayingSpeed(XWin* ctrl);
  // The side (1 or 2) and turn shown while a replay plays.
  virtual void SetSideAndTurn(XWin* ctrl, int side, int turn);
  // A replay has been played to its end.
  virtual void SwitchToEnd(XWin* ctrl);
  // The control's own keys (Space pauses or plays).
  virtual void CheckKeys(XWin* ctrl);

  // ---- The unit purchase control, in the tree while a country spends.
  virtual XWin* CreatePurchaseCtrl(XGameData* game);
  // The chosen country (0: none) and the chosen unit type (null: none).
  virtual unsigned int PurchaseCountry(XWin* ctrl);
  virtual const UNIT* PurchaseUnit(XWin* ctrl);
  virtual void SelectCountry(XWin* ctrl, GAME_PHASE phase, unsigned int countryId);
  virtual void SelectUnit(XWin* ctrl, UNIT_TYPE type);
  virtual void UpdateInfo(XWin* ctrl, GAME_PHASE phase, unsigned int countryId);

  // ---- The passengers panel; unload is the screen's UnloadUnit.
  virtual XWin* CreatePassengersPanel(XGameData* game, Functor1<int, int>& unload);
  // Shows the passengers of the transport (or the planes of the capital
  // when null) on the hex, modally; 1 when it was shown.
  virtual int ShowPassengers(XWin* panel, XUnit* transport, XPOS hex);

  // ---- Dialogs and menus, each run modally.
  // The objectives script (a tutorial script) of the scenario.
  virtual int RunObjectives(const char* scriptName);
  virtual int RunStatistics(bool withFrame);
  // The card of a unit type.
  virtual int RunUnitCard(UNIT_TYPE type);
  // The victory dialog with the buttons of the mask, the player's race,
  // whether the player won and the score (-1: none); the answer is the bit
  // of the button pressed.
  virtual int RunVictoryDialog(int mask, RACE race, bool won, int score);
  // A scrolling text with its music, modally (a campaign's closing text).
  virtual int RunScrollText(const char* text, const char* music);
  // The in-game menu of the right panel's menu button.
  virtual int RunInGameMenu();
  // The help book.
  virtual int RunHelp();
  // The main menu after a game was left.
  virtual void OpenMainMenu();
  // The single-player and hot-seat menus after a game was left.
  virtual void OpenSinglePlayerMenu();
  virtual void OpenHotSeatMenu();
  // The first scenario of the sorted training (or single) list not marked
  // completed; empty when every one is.
  virtual std::string FirstOpenScenario(bool training);
  // The current step of the campaign mission: its script path and the
  // country list it starts from. 0 when the mission cannot be loaded.
  virtual int CampaignStep(const char* missionName, std::string& script, XCountryList* countries);
  // The single-player menu starts a scenario or a campaign mission.
  virtual void StartScenario(const char* fileName, GAME_TYPE kind, RACE race);
  virtual int StartCampaign(const char* missionName, bool restart);
  // The completion of a scenario; the score.
  virtual int MarkAsCompleted(const char* fileName, float lostRatio, int turn, const char* title,
                              bool training);
};

}  // namespace Windows
