// The front end's seam object and its installation.
#include "frontend/frontend.h"

#include <list>
#include <string>
#include <utility>

#include "frontend/advisor/statsdialog.h"
#include "frontend/mission.h"
#include "frontend/panels/combatspeedctrl.h"
#include "frontend/panels/countryctrl.h"
#include "frontend/panels/helpbook.h"
#include "frontend/panels/passengers.h"
#include "frontend/panels/rightpanel.h"
#include "frontend/panels/selectunitctrl.h"
#include "frontend/panels/smallmap.h"
#include "frontend/panels/unitcard.h"
#include "frontend/quickmenu.h"
#include "frontend/scenarios/scenariolist.h"
#include "frontend/screens/story.h"
#include "frontend/tutorial/mobdialog.h"
#include "frontend/victorydialog.h"
#include "gamescreen/gamemain.h"
#include "platform/base/files.h"
#include "rules/data/stream.h"
#include "rules/game/gamedata.h"

namespace Windows {

namespace {

// The game screen holds the front end's controls as plain XWin pointers, and the methods below get
// the real type back through casts such as this one. The result is null for a null pointer and for
// a window of another class, and the caller then passes the call on to XFrontEndSeam.
XSelectNewUnitCtrl* purchasePanel(XWin* ctrl) {
  return dynamic_cast<XSelectNewUnitCtrl*>(ctrl);
}

// Null unless the window is a combat speed control; the speed methods near the end of the class
// test for that.
XCombatSpeedCtrl* speedCtrl(XWin* ctrl) {
  return dynamic_cast<XCombatSpeedCtrl*>(ctrl);
}

// Null unless the window is the right panel, which is what each right panel method tests first.
XRightPanelCtrl* rightPanel(XWin* panel) {
  return dynamic_cast<XRightPanelCtrl*>(panel);
}

}  // namespace

// ---- The right panel.

XWin* XFrontEnd::CreateRightPanel(Functor0<int>& onStats, Functor0<int>& onMainMenu,
                                  Functor0<int>& undo, Functor0<int>& rollback) {
  // The panel goes out as a plain XWin; the caller hands it back as the first argument of the
  // methods that follow.
  return new XRightPanelCtrl(onStats, onMainMenu, undo, rollback);
}

// This is the pattern of the forwarding methods: the real control handles the call when the cast
// succeeds, otherwise the base class gets the same arguments.
void XFrontEnd::ShowUndo(XWin* panel, bool shown) {
  if (XRightPanelCtrl* p = rightPanel(panel))
    p->ShowUndo(shown);
  else
    XFrontEndSeam::ShowUndo(panel, shown);
}

void XFrontEnd::ShowRollBack(XWin* panel, bool shown) {
  if (XRightPanelCtrl* p = rightPanel(panel))
    p->ShowRollBack(shown);
  else
    XFrontEndSeam::ShowRollBack(panel, shown);
}

void XFrontEnd::ShowUnitInfo(XWin* panel, XUnit* unit) {
  if (XRightPanelCtrl* p = rightPanel(panel))
    p->ShowUnitInfo(unit);
  else
    XFrontEndSeam::ShowUnitInfo(panel, unit);
}

void XFrontEnd::SetColor(XWin* panel, COLOR colour) {
  if (XRightPanelCtrl* p = rightPanel(panel))
    p->SetColor(colour);
  else
    XFrontEndSeam::SetColor(panel, colour);
}

void XFrontEnd::onEndButtonPressed(XWin* panel) {
  if (XRightPanelCtrl* p = rightPanel(panel))
    p->onEndButtonPressed();
  else
    XFrontEndSeam::onEndButtonPressed(panel);
}

void XFrontEnd::SetEndButtonState(XWin* panel, int state) {
  if (XRightPanelCtrl* p = rightPanel(panel))
    p->SetEndButtonState(state);
  else
    XFrontEndSeam::SetEndButtonState(panel, state);
}

// Tells the panel itself about the phase; the country card inside it is told separately through
// SetCountryCardPhase.
void XFrontEnd::UpdatePhase(XWin* panel, GAME_PHASE phase) {
  if (XRightPanelCtrl* p = rightPanel(panel))
    p->UpdatePhase(phase);
  else
    XFrontEndSeam::UpdatePhase(panel, phase);
}

void XFrontEnd::SetupCountryCard(XWin* panel, unsigned int countryId) {
  XRightPanelCtrl* p = rightPanel(panel);
  if (!p) return XFrontEndSeam::SetupCountryCard(panel, countryId);
  XGameMain* screen = XGameMain::theGameMain;
  // The game data is looked up at the moment of the call. Without a game screen the card is set up
  // with null.
  p->CountryCard()->Setup(countryId, screen ? screen->gameData() : nullptr);
}

void XFrontEnd::SetCountryCardPhase(XWin* panel, GAME_PHASE phase) {
  // The call goes past the panel to its country card.
  if (XRightPanelCtrl* p = rightPanel(panel))
    p->CountryCard()->SetPhase(phase);
  else
    XFrontEndSeam::SetCountryCardPhase(panel, phase);
}

bool XFrontEnd::IsEndPhaseEnabled(XWin* panel) {
  XRightPanelCtrl* p = rightPanel(panel);
  return p ? p->IsEndPhaseEnabled() : XFrontEndSeam::IsEndPhaseEnabled(panel);
}

bool XFrontEnd::IsUndoEnabled(XWin* panel) {
  XRightPanelCtrl* p = rightPanel(panel);
  return p ? p->IsUndoEnabled() : XFrontEndSeam::IsUndoEnabled(panel);
}

bool XFrontEnd::IsRollBackEnabled(XWin* panel) {
  XRightPanelCtrl* p = rightPanel(panel);
  return p ? p->IsRollBackEnabled() : XFrontEndSeam::IsRollBackEnabled(panel);
}

// ---- The mini map.

XWin* XFrontEnd::CreateSmallMap() {
  return new XSmallMap;
}

void XFrontEnd::InitSmallMap(XWin* map, const char* mapName) {
  if (auto* m = dynamic_cast<XSmallMap*>(map))
    m->Init(mapName);
  else
    XFrontEndSeam::InitSmallMap(map, mapName);
}

void XFrontEnd::HighlightCountries(XWin* map, const myList<XCountry*>& countries) {
  if (auto* m = dynamic_cast<XSmallMap*>(map))
    m->HighlightCountries(countries);
  else
    XFrontEndSeam::HighlightCountries(map, countries);
}

// A change of the colours reaches the small map as a change of its borders.
void XFrontEnd::RedrawColors(XWin* map) {
  if (auto* m = dynamic_cast<XSmallMap*>(map))
    m->BorderColorChanged();
  else
    XFrontEndSeam::RedrawColors(map);
}

// ---- The passengers panel.

XWin* XFrontEnd::CreatePassengersPanel(XGameData* game, Functor1<int, int>& unload) {
  return new XPassangersInfoCtrl(game, unload);
}

// A transport takes precedence and the hex is then ignored. With a null transport, the territory
// under the hex is shown instead, which needs the current game; without one the result is 0 and
// nothing is opened.
int XFrontEnd::ShowPassengers(XWin* panel, XUnit* transport, XPOS hex) {
  auto* p = dynamic_cast<XPassangersInfoCtrl*>(panel);
  if (!p) return XFrontEndSeam::ShowPassengers(panel, transport, hex);
  XGameMain* screen = XGameMain::theGameMain;
  XGameData* game = screen ? screen->gameData() : nullptr;
  const int shown =
      transport ? p->Show(transport) : (game ? p->Show(game->GetTerritoryID(hex.x, hex.y)) : 0);
  // The panel's loop runs only if Show reported something and the panel has a parent. The value
  // returned is the one from Show, whatever happens in the loop.
  if (shown && p->mParent) p->MainLoop();
  return shown;
}

int XFrontEnd::RunUnitCard(UNIT_TYPE type) {
  // The card is created for this one call, and the result of its modal loop is passed straight
  // back.
  return (new XUnitCardCtrl(type, true))->DoModal(true);
}

int XFrontEnd::RunHelp() {
  return (new XHelpCtrl("help.txt", TEXT_PROC_FILE))->DoModal(true);
}

// ---- The unit purchase panel.

XWin* XFrontEnd::CreatePurchaseCtrl(XGameData*) {
  // The game data argument is not used: the panel learns its country and phase later, through
  // SelectCountry and UpdateInfo.
  return new XSelectNewUnitCtrl;
}

unsigned int XFrontEnd::PurchaseCountry(XWin* ctrl) {
  XSelectNewUnitCtrl* panel = purchasePanel(ctrl);
  // The answer comes from the panel's own selection; a window of another class gets the base
  // class's answer.
  return panel ? panel->Country() : XFrontEndSeam::PurchaseCountry(ctrl);
}

const UNIT* XFrontEnd::PurchaseUnit(XWin* ctrl) {
  XSelectNewUnitCtrl* panel = purchasePanel(ctrl);
  return panel ? panel->SelectedUnit() : XFrontEndSeam::PurchaseUnit(ctrl);
}

void XFrontEnd::SelectCountry(XWin* ctrl, GAME_PHASE phase, unsigned int countryId) {
  if (XSelectNewUnitCtrl* panel = purchasePanel(ctrl))
    panel->SelectCountry(phase, countryId);
  else
    XFrontEndSeam::SelectCountry(ctrl, phase, countryId);
}

void XFrontEnd::SelectUnit(XWin* ctrl, UNIT_TYPE type) {
  if (XSelectNewUnitCtrl* panel = purchasePanel(ctrl))
    panel->SelectUnit(type);
  else
    XFrontEndSeam::SelectUnit(ctrl, type);
}

void XFrontEnd::UpdateInfo(XWin* ctrl, GAME_PHASE phase, unsigned int countryId) {
  if (XSelectNewUnitCtrl* panel = purchasePanel(ctrl))
    panel->UpdateInfo(phase, countryId);
  else
    XFrontEndSeam::UpdateInfo(ctrl, phase, countryId);
}

int XFrontEnd::MarkAsCompleted(const char* fileName, float lostRatio, int turn, const char* title,
                               bool training) {
  // The scenario list does the work, and its result is passed on unchanged.
  return XScenarioList::MarkAsCompleted(fileName, lostRatio, turn, title, training);
}

// Returns the file name of the first scenario in sorted order that is not completed. If the second
// of three is the first one open, its name is returned and the third is not looked at. An empty
// string means that the list is empty or that everything in it is completed.
std::string XFrontEnd::FirstOpenScenario(bool training) {
  std::list<SORTED_SCENARIO> list;
  XScenarioList::GetSortedList(training ? kTrainFolder : kScenarioFolder, &list, false);
  for (const SORTED_SCENARIO& s : list)
    if (!s.completed) return s.file_name;
  return {};
}

int XFrontEnd::RunStatistics(bool withComment) {
  auto* dialog = new XStatsCtrlDialog(withComment);
  return dialog->DoModal(true);
}

XWin* XFrontEnd::CreateCombatSpeedCtrl() {
  return new XCombatSpeedCtrl;
}

void XFrontEnd::onPlay(XWin* ctrl) {
  if (XCombatSpeedCtrl* c = speedCtrl(ctrl))
    c->onPlay();
  else
    XFrontEndSeam::onPlay(ctrl);
}

void XFrontEnd::ResetPlayingSpeed(XWin* ctrl) {
  if (XCombatSpeedCtrl* c = speedCtrl(ctrl))
    c->ResetPlayingSpeed();
  else
    XFrontEndSeam::ResetPlayingSpeed(ctrl);
}

void XFrontEnd::SetStoredPlayingSpeed(XWin* ctrl) {
  // The control's own stored speed is passed back through its setter, so that whatever the setter
  // does happens for the speed already stored.
  if (XCombatSpeedCtrl* c = speedCtrl(ctrl))
    c->SetPlayingSpeed(c->mPlayingSpeed);
  else
    XFrontEndSeam::SetStoredPlayingSpeed(ctrl);
}

void XFrontEnd::SetSideAndTurn(XWin* ctrl, int side, int turn) {
  if (XCombatSpeedCtrl* c = speedCtrl(ctrl))
    c->SetSideAndTurn(side, turn);
  else
    XFrontEndSeam::SetSideAndTurn(ctrl, side, turn);
}

void XFrontEnd::SwitchToEnd(XWin* ctrl) {
  if (XCombatSpeedCtrl* c = speedCtrl(ctrl))
    c->SwitchToEnd();
  else
    XFrontEndSeam::SwitchToEnd(ctrl);
}

void XFrontEnd::CheckKeys(XWin* ctrl) {
  if (XCombatSpeedCtrl* c = speedCtrl(ctrl))
    c->CheckKeys();
  else
    XFrontEndSeam::CheckKeys(ctrl);
}

int XFrontEnd::RunVictoryDialog(int mask, RACE race, bool won, int score) {
  // The XPtr keeps hold of the dialog across the modal loop, because the choice is read from it
  // afterwards.
  XPtr<XVictoryDialog> dialog(new XVictoryDialog(mask, race, won, score));
  dialog->DoModal(false);
  // The choice must be copied out before Invalidate, after which the dialog is no longer used.
  const int chosen = dialog->mChosen;
  dialog->Invalidate();
  return chosen;
}

int XFrontEnd::RunInGameMenu() {
  XPtr<XQuickMenu> menu(new XQuickMenu);
  menu->DoModal(false);
  // As in the victory dialog, the result is taken while the menu is still held, and only then is
  // the menu invalidated.
  const int result = menu->mResult;
  menu->Invalidate();
  return result;
}

// Finds the scenario script that a campaign continues with: it loads the mission and its stored
// state, takes the current step and turns it into a path. Returns 1 with script set, and with
// countries filled when it is not null. All the checks come before the first write to the outputs,
// so a return of 0 leaves both as they were.
int XFrontEnd::CampaignStep(const char* missionName, std::string& script, XCountryList* countries) {
  const std::string folder = "./scenarios/campaign/";
  // The name is tested before it is joined to the folder, so a refused one never becomes part of a
  // path.
  if (!missionName || !Quarn::isSafeDataName(missionName)) return 0;
  XMission mission;
  mission.SetPath(folder.c_str());
  const std::string path = folder + missionName;
  // The mission is loaded first and its saved state second; if the first fails, the second is not
  // tried.
  if (!mission.Load(path.c_str()) || !mission.LoadMissionState()) return 0;
  int step = mission.GetCurrentScenario();
  // A stored step equal to the number of steps starts the campaign again: with 5 steps, a stored 5
  // becomes 0 while 4 stays 4.
  if (step == XMission::GetNumberOfSteps(path.c_str())) step = 0;
  const char* name = mission.GetNameForScenarioNumber(step);
  // This name comes out of the mission's data, so it passes the same test as the caller's name
  // before it joins the path.
  if (!name || !Quarn::isSafeDataName(name)) return 0;
  if (countries) {
    // The country list is copied by way of a memory stream, since the mission is local and ends
    // with this method. The stream has to be rewound between Store and Restore so that reading
    // starts at the first byte.
    XMemoryStream copy;
    mission.countries.Store(&copy);
    copy.Seek(0, XSEEK_BEGIN);
    countries->Restore(&copy);
  }
  script = folder + name;
  return 1;
}

// A null name opens the dialog with an empty one. The dialog's own result is dropped, and the
// return value is 0 in every case.
int XFrontEnd::RunObjectives(const char* scriptName) {
  (new XMOBDialog(scriptName ? scriptName : ""))->DoModal(true);
  return 0;
}

int XFrontEnd::RunScrollText(const char* text, const char* music) {
  // The Windows:: prefix selects the free function. Without it the name would find this method,
  // which would then call itself without end.
  return Windows::RunScrollText(text, music);
}

GameScreenHooks installFrontEnd() {
  // The hooks keep a pointer to this object, so it is static and stays in place after the function
  // returns.
  static XFrontEnd frontEnd;
  // The installed hooks are copied and only the front end's entry is replaced, so the other hooks
  // stay as they were.
  GameScreenHooks hooks = installedGameScreenHooks();
  hooks.frontEnd = Quarn::hookTo<XFrontEndSeam>(&frontEnd);
  return installGameScreenHooks(std::move(hooks));
}

// Gives the rules code access to missions through plain callbacks. The lambdas capture nothing, so
// they depend on no object's lifetime.
void provideFrontEndHooks(RulesHooks& rules) {
  rules.saveMissionState = [](const char* path, int step) {
    // The comparison turns the integer result into the yes or no that the hook returns.
    return XMission::SaveMissionState(path, step) != 0;
  };
  // This is the same count that CampaignStep compares the stored step with.
  rules.missionSteps = [](const char* path) { return XMission::GetNumberOfSteps(path); };
}

}  // namespace Windows
