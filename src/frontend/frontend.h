// The front end's answers to the game screen's front-end seam: the game
// screen's panels, its modal dialogs and the menus a game returns to.
#pragma once

#include "gamescreen/seams/frontend.h"
#include "gamescreen/seams/hooks.h"
#include "rules/data/hooks.h"

namespace Windows {

class XFrontEnd : public XFrontEndSeam {
 public:
  // ---- The right panel (XRightPanelCtrl); a window of any other kind gets
  // the inert answers.
  XWin* CreateRightPanel(Functor0<int>& onStats, Functor0<int>& onMainMenu, Functor0<int>& undo,
                         Functor0<int>& rollback) override;
  void ShowUndo(XWin* panel, bool shown) override;
  void ShowRollBack(XWin* panel, bool shown) override;
  void ShowUnitInfo(XWin* panel, XUnit* unit) override;
  void SetColor(XWin* panel, COLOR colour) override;
  void onEndButtonPressed(XWin* panel) override;
  void SetEndButtonState(XWin* panel, int state) override;
  void UpdatePhase(XWin* panel, GAME_PHASE phase) override;
  void SetupCountryCard(XWin* panel, unsigned int countryId) override;
  void SetCountryCardPhase(XWin* panel, GAME_PHASE phase) override;
  bool IsEndPhaseEnabled(XWin* panel) override;
  bool IsUndoEnabled(XWin* panel) override;
  bool IsRollBackEnabled(XWin* panel) override;

  // ---- The mini map (XSmallMap); a window of any other kind gets the inert
  // answers.
  XWin* CreateSmallMap() override;
  void InitSmallMap(XWin* map, const char* mapName) override;
  void HighlightCountries(XWin* map, const myList<XCountry*>& countries) override;
  void RedrawColors(XWin* map) override;

  // ---- The passengers panel (XPassangersInfoCtrl), run modally.
  XWin* CreatePassengersPanel(XGameData* game, Functor1<int, int>& unload) override;
  int ShowPassengers(XWin* panel, XUnit* transport, XPOS hex) override;

  // ---- The unit card (XUnitCardCtrl in dialog form), modal.
  int RunUnitCard(UNIT_TYPE type) override;
  // ---- The help book (XHelpCtrl) on the file "help.txt", modal.
  int RunHelp() override;

  // ---- The unit purchase panel (XSelectNewUnitCtrl); a control of any
  // other kind gets the inert answers.
  XWin* CreatePurchaseCtrl(XGameData* game) override;
  unsigned int PurchaseCountry(XWin* ctrl) override;
  const UNIT* PurchaseUnit(XWin* ctrl) override;
  void SelectCountry(XWin* ctrl, GAME_PHASE phase, unsigned int countryId) override;
  void SelectUnit(XWin* ctrl, UNIT_TYPE type) override;
  void UpdateInfo(XWin* ctrl, GAME_PHASE phase, unsigned int countryId) override;

  // ---- The completion record (XScenarioList::MarkAsCompleted).
  int MarkAsCompleted(const char* fileName, float lostRatio, int turn, const char* title,
                      bool training) override;
  // The first uncompleted entry of the sorted training or single list.
  std::string FirstOpenScenario(bool training) override;
  // ---- The statistics dialog on the game screen's game state; with the
  // flag the advisor comments a deathmatch game.
  int RunStatistics(bool withComment) override;
  // ---- A scrolling text (XScroll) with its music.
  int RunScrollText(const char* text, const char* music) override;

  // ---- The combat speed control (XCombatSpeedCtrl); a control of any
  // other kind gets the inert answers.
  XWin* CreateCombatSpeedCtrl() override;
  void onPlay(XWin* ctrl) override;
  void ResetPlayingSpeed(XWin* ctrl) override;
  void SetStoredPlayingSpeed(XWin* ctrl) override;
  void SetSideAndTurn(XWin* ctrl, int side, int turn) override;
  void SwitchToEnd(XWin* ctrl) override;
  void CheckKeys(XWin* ctrl) override;

  // ---- The tutorial or objectives script (XMOBDialog), modal.
  int RunObjectives(const char* scriptName) override;

  // ---- The victory dialog (XVictoryDialog); the answer is its chosen bit.
  int RunVictoryDialog(int mask, RACE race, bool won, int score) override;

  // ---- The in-game menu (XQuickMenu); 1: leave the game.
  int RunInGameMenu() override;

  // ---- The campaign mission (XMission) in "./scenarios/campaign/".
  int CampaignStep(const char* missionName, std::string& script, XCountryList* countries) override;

  // ---- The menus after a game and the next game's start (menus/): a new
  // main, single-player or hot-seat menu in the front-end window; the next
  // scenario or the campaign's step (ask: a begun campaign asks first).
  void OpenMainMenu() override;
  void OpenSinglePlayerMenu() override;
  void OpenHotSeatMenu() override;
  void StartScenario(const char* fileName, GAME_TYPE kind, RACE race) override;
  int StartCampaign(const char* missionName, bool ask) override;
};

// Puts the front end into the installed game-screen record (after the game
// screen's record is installed); returns the record it replaced.
GameScreenHooks installFrontEnd();

// The front end's entries of the rules' record: the campaign's mission store
// (XMission's state file and step count). Installs nothing.
void provideFrontEndHooks(RulesHooks& rules);

}  // namespace Windows
