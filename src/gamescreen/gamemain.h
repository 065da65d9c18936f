// The game screen: the window over the 3D view that runs one game. It holds
// the game state of the side at this machine, the other side's state and the
// computer opponent, the selection and the queue of country events; it passes
// the commands' display orders to the 3D view, plays back recorded commands
// one per finished animation, and keeps the view's unit and capital models in
// step with the game state. Its panels and dialogs come from the front end
// (gamescreen/seams/frontend.h).
#pragma once

#include <functional>
#include <list>
#include <string>
#include <vector>

#include "engine/base/effecttype.h"
#include "gamescreen/sounds.h"
#include "rules/board/player.h"
#include "rules/board/unittype.h"
#include "rules/data/hooks.h"
#include "rules/data/xpos.h"
#include "rules/game/cmdscreen.h"
#include "scene/view/viewgamescreen.h"
#include "ui/core/xwin.h"
#include "ui/dialogs/stddialog.h"

namespace Windows {

struct Ai2Hooks;
class XBasicCmd;
class XCountry;
class XGameData;
class XHistory;
class XLogicMap;
class XMemoryStream;
class XPacket;
class XTextCtrl;
class XHelpMessageCtrl;
class XUnit;
struct enSimpleEffectsContainerData;

// The scene-relevant state of one unit (kind 0) or capital (kind 1), taken
// before an undo or rollback rebuilds the game, to re-set up what changed.
struct UNDO_DATA {
  static constexpr int SLOTS = 4;
  uint32_t kind = 0;
  uint32_t id = 0;  // unit id, or the capital's city id
  int32_t mp = 0;
  int32_t hp = 0;
  int32_t x = 0;
  int32_t y = 0;
  uint32_t fired = 0;
  uint32_t victim = 0;
  uint32_t inside = 0;
  int32_t planes = 0;
  uint16_t actions[SLOTS] = {};
  uint32_t present[SLOTS] = {};  // carrier: plane id; capital: 1 when a plane stands
  int32_t bombed[SLOTS] = {};    // the slot's target of this turn's bombings
  uint32_t hexFree = 0;
  uint32_t indemnity = 0;
  uint32_t disclosed = 0;
};

// The hex the capital model faces: the first neighbour of terrain kind 4 in
// the order of XLogicMap::pShifts, else the first neighbour, on the map or
// not.
XPOS GetCapitalOrientation(XLogicMap* map, int x, int y);
// Appends the highlight of the hex: its centre on the 3D view's map and the
// colour of its terrain kind.
void addHexToHighLight(int x, int y, std::list<enSimpleEffectsContainerData>& list);

// Set while a map editor has the screen: its left and right clicks and its
// keys then do nothing. Nothing in the game sets it; the front end's root
// window names it XGame::isMapEditor.
extern bool gIsMapEditor;

class XGameMain : public XWin, public XViewGameScreen, public XCommandScreen {
 public:
  // The one game screen; null when there is none.
  static XGameMain* theGameMain;
  // Screen options; only the fourth (show text tips) is used.
  static int settings[5];
  static char hotseat_name1[256];
  static char hotseat_name2[256];
  static char mission_name[256];
  // Set while the screen is being left.
  static int isExitingFromGame;
  // How long the screen waits for one display order's animation while the
  // camera stands still (seconds), before and after an order changes it.
  static constexpr float kDefaultWaitLimit = 0.3f;

  XGameMain();
  ~XGameMain() override;
  const char* GetWindowClassName() override { return "XGameMain"; }

  // ---- Set-up and running (gamemain.cpp).
  int InitFirst();
  // A new game (or a replay with other null). Returns 1.
  int SetupGame(XGameData* gd, XGameData* other);
  // Restored game states (from LoadGame). Returns 1.
  int SetupLoadedGame(XGameData* gd, XGameData* other);
  void RunGame();
  // The per-frame step.
  int Run() override;
  int RunOnce() override;
  // The playback step: one recorded command per finished animation.
  int onNoAnimation();
  int onResize() override;
  int onDraw() override;
  // Every question of the screen: the standard dialog's answer (0 when a
  // quit ended it).
  int MessageBoxA(STD_DIALOG_TYPE type, const char* text, const char* more);
  // A quit has ended (or will end) every modal loop: no dialog answered.
  static bool QuitRequested();
  int ShowMissionObjectives();

  // ---- Display orders, moves and selection (display.cpp).
  void ExecuteCommand(COMMAND_DATA* cd);
  void MoveUnit(unsigned int unit_id, XPOS to);
  int UnloadUnit(int n);
  void SelectUnit(unsigned int id);
  void UnselectUnit();
  void SelectCountry(unsigned int country_id);
  void DisplayCountryInfo(unsigned int country_id, int force);
  void LightCountryUp(unsigned int country_id);
  void ShowDeployCtrl();
  void HideDeployCtrl();
  int GetAvailSetup(const XCountry* country, UNIT_TYPE type, int guerilla, bool show) const;
  void HideAvailSetup() const;
  // Marks exactly the hexes in the 3D view (an empty list clears the
  // marks); every mark of the screen goes through it.
  void MarkHexes(const std::vector<XPOS>& hexes) const;
  void ShowAvailRange(unsigned int unit_id);
  void ShowAvailRange_Aviation();
  void HideAvailRange();
  void RefreshColors(bool capitals);
  void RefreshColor(unsigned int country_id, bool capital);
  // Queues a country event (the commands' UpdateCountry).
  void UpdateCountry(const UPDATE_COUNTRY_REC& rec) override;
  void ProcessUpdatedCountry();

  // ---- Units in the 3D view (units.cpp).
  void SetupUnit(XUnit* unit, bool flag) override;
  void SetupUnits();
  void RemoveUnit(unsigned int id);
  void RemoveUnit(XUnit* unit);
  void RemoveUnits();
  void ShowSelectionIfPossible();

  // ---- Capitals and city money labels (capitals.cpp).
  void SetupCapital(int cityId, bool showMoney);
  void SetupCapitals();
  void RemoveCapital(int cityId);
  void RemoveCapitals();
  int ShowCityMoney(XCountry* country);
  void ShowCityMoney(myList<XCountry*>* list);
  void ShowCityMoney(std::list<unsigned int>* countryIds);
  void UpdateCityMoney();
  void HideCityMoney();

  // ---- Camera moves and selection cycling (camera.cpp).
  void MoveCameraTo(int x, int y);
  void MoveCameraTo(unsigned int id);
  void MoveCameraTo(XUnit* unit);
  void MoveCameraTo(XCountry* country);
  void SelectNextUnmovedUnfired();
  XPOS FindAgressorsCenter(XCountry* country);
  void ShowAllHexes();
  void HideAllHexes();
  void SaveCameraPosition();

  // ---- Phases and turn passing (phases.cpp).
  // The only place that changes the phase; with record, an end-of-phase
  // order goes into this turn's history (none for phase 7).
  void UpdatePhase(GAME_PHASE phase, bool record);
  // Begin handlers enter their phase; end handlers return 1 when the phase
  // moved on, 0 when it stays.
  void onBeginGuerilla();
  int onEndGuerilla();
  int onBeginCombat();
  int onEndCombat();
  int onBeginDeployment();
  int onEndDeployment();
  int onBeginDisclose();
  int onEndDisclose();
  int onBeginEndTurn();
  int onEndEndTurn();
  int onSkipMovement();
  // 1 when the disclose phase may end; 0 while an ally disclosed this turn
  // still has money of the phase (that ally is then chosen, as
  // SettleDiscloseChoice chooses) or the side must still disclose.
  int CanFinishDisclosePhase();
  // What CanFinishDisclosePhase answers, selecting nothing.
  bool DisclosePhaseMayEnd() const;
  // The first ally disclosed this turn that still has money of the phase
  // and a unit it buys that can be placed (by id, 1 to 254); 0 when none.
  // Money that buys nothing placeable does not hold the phase. Changes
  // nothing.
  unsigned int UnspentDisclosedAlly() const;
  // The country is such an ally.
  bool IsUnspentDisclosedAlly(unsigned int country_id) const;
  // The first ally disclosed this turn whose money left buys no unit that
  // can be placed in it; 0 when none.
  unsigned int StrandedDisclosedAlly() const;
  // 1 when some unit of the side's race that the country's money of the
  // phase buys can be placed on one of its hexes (GetAvailSetup; every hex
  // counts in GOD_MODE).
  bool CanPlaceWithMoneyOf(const XCountry* country) const;
  // The cheapest unit type of the side's race (of equal prices the lower
  // type) that the country's money of the phase buys, that is not disabled
  // and that can be placed on one of its hexes; planes only with `planes`.
  // Null when there is none.
  const UNIT* PlaceableUnitFor(const XCountry* country, bool planes) const;
  // The country's money buys a plane for its capital but no other unit
  // that a hex of it can take.
  bool BuysOnlyPlanes(const XCountry* country) const;
  // The disclose phase's choice after a change of state (a placement, a
  // take-back, an undo, a disclosure, the phase's begin, a load, a refused
  // end): a chosen ally keeps the choice while its money can still be
  // placed, else the first ally disclosed this turn whose money can is
  // chosen; when the purchase control's unit type can be placed nowhere in
  // it, the control is given the cheapest type that can (never a plane:
  // choosing one buys it); the ally's hexes for the type are lit (none
  // while its money buys only a plane) and the control's rows refreshed.
  // Nothing in other phases or in GOD_MODE. So the choice, the lit hexes,
  // the help line and the refusals agree, with the help line shown or not.
  void SettleDiscloseChoice();
  // "tip_022" (the allies must be disclosed) or "tip_044" (they may be) with
  // the number of allies the side may still disclose this turn
  // (XGameData::CanDiscloseMore; 0 without a game); for one ally "tip_022a"
  // or "tip_044a". The first disclose phase's question and the advisor's tip
  // show it.
  static std::string FirstDisclosuresText(const XGameData* game);
  // The shown turn has been played back: the next own turn begins.
  void EndOfShow();

  // ---- Mouse and keys (input.cpp).
  void onHexSelectedLeft(XPOS hex, unsigned int unit_id, bool alt) override;
  void onHexSelectedRight(XPOS hex, unsigned int unit_id) override;
  void OnMouseMove(int x, int y) override;
  void ShowPotentialAttackers(XPOS const& hex);
  int onAnyKeyDown() override;
  int onLeftButtonDown(XPoint* p) override;
  int onRightButtonDown(XPoint* p) override;
  int onMouseMove(XPoint* pos, XPoint* delta) override;
  int onMouseWheel(XPoint* p) override;

  // ---- Replays.
  int onCreateReplay();
  int ShowReplay(char* path);
  // The side the replay shown plays first, 1 or 2 for the combat speed
  // control: by the colour of its first end of turn; a replay written before
  // any turn ended shows the turn of the side that wrote it.
  int ReplayFirstSide() const;

  // ---- Click rules.
  int HandlePhase_Guerilla(int x, int y, unsigned int modelId);
  int HandlePhase_DeployDisclose(int x, int y, unsigned int modelId);
  int HandlePhase_Disclose(int x, int y, unsigned int modelId);
  int HandlePhase_Combat(int x, int y, unsigned int modelId, bool altHeld);
  unsigned int GetLogicalNode(unsigned int selectedId, unsigned int clickedId);
  int onChangeUnit(UNIT* type, bool highlight);
  virtual int AddToHistory(XBasicCmd* cmd);

  // ---- Aviation and fire.
  void SelectAviation(unsigned int base, int n);
  void UnselectAviation(bool refreshMouse);
  // Whether a plane is selected at an air base; asks, never asserts.
  bool IsAviationSelected() const { return mSelectedBase != 0; }
  // The selected base id; without a selection an error, 0.
  unsigned int GetSelectedAviationBase();
  int GetSelectedPlaneProps(UNIT* out);
  int Fire(unsigned int aggressor, unsigned int target, int weapon);
  int ShowPassangers(XUnit* unit, int x, int y);
  int ShowPassangers(int x, int y);
  int ShowPassangers(unsigned int countryId, int x, int y);
  void ReportPlanes();

  // ---- Saved games.
  int SaveGame(XPacket& packet);
  virtual int SaveGame(char* fileName);
  int onSaveGame();
  // Reads and checks the whole file first: a bad file changes nothing
  // (shown, 0). Once the new states are in place (the old game gone),
  // `swapped` runs before the screen sets up the loaded game.
  int LoadGame(char* fileName, const std::function<void()>& swapped = {});
  int onLoadGame();
  void SaveBeginOfTurnState();

  // ---- Victory, restart and leaving.
  virtual int CheckForVictory();
  int RestartGame();
  int onExitThisGame(bool goOn, bool revenge, bool finished);
  int ExitFromGame();
  int onMainMenu();

  // ---- Help line, statistics, chat and sounds.
  // The help line's text keys for the phase, the selection and the chosen
  // country, in the order they are shown.
  std::vector<const char*> HelpLineKeys();
  void UpdateHelpMessage();
  int onHelp();
  int onStats();
  // The side-strength label: info line 1 shows the balance (deathmatch) or
  // the scenario's title, right-aligned on the mini map's frame.
  void UpdateForcesStats();
  // The local side's country value x 100 / the other side's (both 1 when
  // both are 0; x 100 alone when the other's is 0).
  static int ForcesBalance(const XGameData& gd);
  int onSendMessage();
  int ShowUnitCard(XUnit* unit);
  int ShowUnitCard(UNIT_TYPE type);
  void ShowHotSeatWellcome();
  // The effect played, 755 when none.
  virtual EN_EFFECT_TYPE MakeSound(EN_EFFECT_TYPE effect);
  void PlayMusicForThisPlanet() override;

  // ---- Undo and rollback.
  virtual int Undo();
  virtual int Rollback();
  virtual int RollbackFor(unsigned int id, XBasicCmd* first, XBasicCmd* last);
  virtual int RollbackFor(unsigned int base, int strip);
  virtual int UndoFire(unsigned int id, int weapon);
  virtual int UndoBomb(unsigned int base, int strip);
  void CreateUndoList(std::list<UNDO_DATA>* list);
  int AreAnyDifferences(XUnit* unit, UNDO_DATA* data);
  int AreAnyDifferences(UNDO_DATA* data);
  void ResetupUnits(std::list<UNDO_DATA>* list);
  void ResetupCapitals(std::list<UNDO_DATA>* list, bool all);
  void ResetupDeadUnits();

  // ---- What the 3D view reads.
  XGameData* gameData() override { return pGameData; }
  int pauseWord() override { return mPlaybackPaused; }
  XWin* window() override { return this; }
  // The mini map's map file and highlighted countries (the view's calls).
  void InitSmallMap(const char* mapName) override;
  void HighlightCountries(const myList<XCountry*>& countries) override;

  // ---- What the commands ask while they are applied with display.
  void MakeSound(int effect) override { MakeSound(EN_EFFECT_TYPE{effect}); }
  void WaitForAnimations() override;
  void FocusGameScreen() override;
  void DisableEndPhaseButton() override;
  XGameData* ShownGame() override { return pGameData; }

  // ---- Fields, in the order the screen keeps them.
  int mRollbackInProgress = 0;
  int mUndoInProgress = 0;
  XUnit* mPassengersTransport = nullptr;
  int mPhaseEndedAutomatically = 0;
  int mVictoryReached = 0;
  GAME_PHASE mPhaseShown = GPH_NONE;
  XPOS mPassengersHex = NO_XPOS;
  unsigned int mSelectedBase = 0;
  int mSelectedPlane = 0;
  int mSelectedWeapon = -1;
  XMemoryStream* mSnapshot = nullptr;
  int mAllHexes = 0;
  XWin* mHelpWindow = nullptr;
  float mWaitLimit = kDefaultWaitLimit;
  int mMiniMapOffset = 0;
  unsigned int mLastUnloaded = 0;
  unsigned int mLastUnloadedFrom = 0;
  char mReplayName1[32] = {};
  char mReplayName2[32] = {};
  int mFinishThem = 0;
  int mEndPhaseRequest = 0;
  int mPlaybackPaused = 0;
  int mSavedSinceLastClick = 0;
  XTextCtrl* mDebugLine = nullptr;
  int mDebugInfo = 0;
  XWin* mRightPanel = nullptr;
  XWin* mMiniMap = nullptr;
  XWin* mCombatSpeed = nullptr;
  XWin* mPurchase = nullptr;
  XGameData* pGameData = nullptr;
  XTextCtrl* mInfoLine1 = nullptr;
  XTextCtrl* mInfoLine2 = nullptr;
  XWin* mPassengersPanel = nullptr;
  XHelpMessageCtrl* mHelpLine = nullptr;
  unsigned int mSelectedUnit = 0;
  char mReplayFile[256] = {};
  std::list<UPDATE_COUNTRY_REC> mCountryEvents;
  std::list<XPOS> mRange;
  // The hexes the 3D view marks (MarkHexes).
  mutable std::vector<XPOS> mMarkedHexes;
  XGameData* pAI_GameData = nullptr;
  XGameData* mHotSeatOther = nullptr;
  XAITemplate* pAI = nullptr;
  XSpeechPhrases mSpeech;  // the variant each phrase played last
  // Set when this screen was left. The static flag above is cleared by the
  // next game, which a victory dialog's "Play next" starts while the left
  // screen's code is still running: that screen then acts no more, and the
  // 3D view it leaves behind is the next game's.
  int mWasLeft = 0;
  // Info lines 1 and 2, when missing.
  void CreateInfoLines();

 private:
  // Deletes the computer player and every game state (each once); all null.
  void DropGame();
  // Chooses and creates the computer opponent of pAI_GameData.
  void CreateOpponent();
  // New purchase control (not added) and passengers panel.
  void CreatePurchaseCtrl();
  void CreatePassengersPanel();
  // The objectives script's name: the scenario's with ".msc" for its
  // extension; empty for a name shorter than an extension.
  std::string ObjectivesScript() const;
  // Adds (keep true) or removes a panel when it is not where it should be.
  void ShowPanel(XWin* panel, bool shown);
  // One recorded command of the shown turn.
  void PlayNextCommand();
  // Code 20 and 162: the camera and the message of a chat line.
  void ShowMessageOrder(COMMAND_DATA* cd);
  // Sends a display order straight to the 3D view.
  static void SendToView(COMMAND_DATA& cd);
  // The opponent colour of the player's.
  COLOR Opponent() const;
  // The money labels of every country with money in this phase.
  void ShowAllCityMoney() { ShowCityMoney(static_cast<myList<XCountry*>*>(nullptr)); }
  // The question before entering a country nobody has attacked; true:
  // invade (the invasion sound played).
  bool AskToInvade(XCountry* c);
  // The hex is within the unit's full movement points.
  bool CanReachWithFullMP(XUnit* unit, XPOS to);
  // Combat clicks: the passengers panel of capital or base; the transfer
  // order of the selected plane; the check after a fire or a bombing (0: a
  // victory ends the phase).
  int ShowBaseOf(unsigned int countryId, XPOS hex);
  int TransferSelectedPlane(unsigned int destination);
  int KillCheck(XUnit* target, XPOS hex, int hpBefore, bool bombing);
  int BombClicked(XUnit* target, XPOS hex);
  int FireAt(XUnit* selected, XUnit* target, XPOS hex);
  // Why a click that the help line invites orders nothing: the selected
  // unit cannot fire at the enemy, the selected plane cannot bomb the
  // enemy or land on the base. The text of the reason; "" when none of the
  // reasons holds.
  std::string FireRefusal(const XUnit* selected, const XUnit* target) const;
  std::string BombRefusal(const XUnit* target);
  std::string TransferRefusal(unsigned int destination);
  // The message of a refusal; nothing for "".
  void Refuse(const std::string& reason);
  // The action state of the selected plane on its strip (0 ready, 1 has
  // bombed, 2 has just landed); 0 when no plane is selected.
  int SelectedPlaneActions();
  // Clears the help line when there is one.
  void ClearHelpLine();
  // Takes the combat speed control out of the tree, back to its stored or
  // its default speed.
  void RemoveCombatSpeed(bool stored);
  // The end-of-combat questions about units (or capitals with planes):
  // 0 when the player chose to fire, 1 to go on.
  int AskAboutActors(const std::vector<unsigned int>& ids, bool capitals);
  // Revenue countries with revenue left, at most one dose.
  void RevenueCountries(myList<XCountry*>& out) const;
  // The first unit type of the player's race.
  UNIT_TYPE FirstTypeOfRace() const;
  // The plane purchase question; the purchase control goes back to the
  // race's first type. 1 when bought, with the capital's free strip.
  int AskPlanePurchase(unsigned int countryId, int& strip);
  // Undoes one command at a time until a disclosure was undone or the
  // history is at its start.
  void UndoUntilDisclosure();
  // Debug mode: Alt with a right click turns the unit.
  void TurnUnit(XUnit* unit);
  // The keys of the program's debug switch.
  void DebugKeys();
  // Hot seat: the other player's side takes the screen.
  void SwapHotSeatSides();
  // This turn's end orders are in the history; the hand-over is pending.
  int mEndOfTurnRecorded = 0;
  // Playback: the time waited for the current order.
  float mWaited = 0.0f;
};

// Writes the result code into the local side's own word of the online
// game's stored record: the first seat (RED, which moves first) has result1.
// Logs when there is no store or record.
void StoreOwnResult(const XGameData& gd, int32_t result);

// The game-screen entries of the rules' and the second opponent's hook
// records: the text tables, the shown game's countries, display orders,
// the show-AI flag, the mini map's colours, the aviation selection, the
// computer player, the command screen; the progress bar and the reader of a
// first-generation block. Installs nothing.
void provideGameScreenHooks(RulesHooks& rules);
void provideGameScreenHooks(Ai2Hooks& ai2);

}  // namespace Windows
