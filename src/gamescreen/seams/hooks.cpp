// The game screen's installed hook record and the inert seams behind empty
// fields.
#include "gamescreen/seams/hooks.h"

#include <utility>

#include "platform/base/logging.h"
#include "ui/core/xwin.h"

namespace Windows {

namespace {

// The one record shared by the whole game screen. Its fields are asked anew on each FrontEnd() or
// OnlineSeam() call, so a newly installed record takes effect from the next call.
GameScreenHooks gGameScreenHooks;

void inert(const char* seam, const char* call) {
  XSmartLog::WriteDebug("%s: %s (not installed)", seam, call);
}
void frontEnd(const char* call) {
  inert("front end", call);
}

// A panel window that draws nothing.
XWin* plainPanel(const char* call) {
  // The caller gets a real window rather than null, so it can place the panel in its tree as it
  // would an installed one.
  frontEnd(call);
  return new XWin;
}

}  // namespace

// Hands back the record that was in place, so a caller can install its own hooks for a while and
// then restore the earlier ones by passing the result in again.
GameScreenHooks installGameScreenHooks(GameScreenHooks hooks) {
  std::swap(gGameScreenHooks, hooks);
  return hooks;
}

// A reference to the live record, not a copy: its contents change with the next install.
const GameScreenHooks& installedGameScreenHooks() {
  return gGameScreenHooks;
}

void listHooks(const GameScreenHooks& hooks, Quarn::HookList& list) {
  // Adding a field to the record stops the build here until the count is raised, a reminder to
  // list the new field as well.
  static_assert(Quarn::kHookFields<GameScreenHooks> == 2, "every field is listed below");
  Quarn::listHook(list, "gamescreen.frontEnd", hooks.frontEnd);
  Quarn::listHook(list, "gamescreen.online", hooks.online);
}

// Falls back to the inert seam both when no hook is installed and when the hook answers null, so
// callers can use the result without a check. The hook is called every time; a reference kept
// across an install may still lead to the old front end.
XFrontEndSeam& FrontEnd() {
  static XFrontEndSeam inertSeam;
  XFrontEndSeam* seam = gGameScreenHooks.frontEnd ? gGameScreenHooks.frontEnd() : nullptr;
  return seam ? *seam : inertSeam;
}

// Same rule as FrontEnd(), but decided separately: online play may be inert while the front end is
// installed, and the reverse.
XOnlineSeam& OnlineSeam() {
  static XOnlineSeam inertSeam;
  XOnlineSeam* seam = gGameScreenHooks.online ? gGameScreenHooks.online() : nullptr;
  return seam ? *seam : inertSeam;
}

// ---- The inert front end.

XWin* XFrontEndSeam::CreateRightPanel(Functor0<int>&, Functor0<int>&, Functor0<int>&,
                                      Functor0<int>&) {
  // The four callbacks are dropped, so this panel never triggers statistics, menu, undo or
  // rollback.
  return plainPanel("CreateRightPanel");
}
void XFrontEndSeam::ShowUndo(XWin*, bool) {
  frontEnd("ShowUndo");
}
bool XFrontEndSeam::IsEndPhaseEnabled(XWin*) {
  frontEnd("IsEndPhaseEnabled");
  // The three button queries answer false, so keys that follow the buttons stay disabled as well.
  return false;
}
bool XFrontEndSeam::IsUndoEnabled(XWin*) {
  frontEnd("IsUndoEnabled");
  return false;
}
bool XFrontEndSeam::IsRollBackEnabled(XWin*) {
  frontEnd("IsRollBackEnabled");
  return false;
}
void XFrontEndSeam::CheckKeys(XWin*) {
  frontEnd("CheckKeys");
}
void XFrontEndSeam::ShowRollBack(XWin*, bool) {
  frontEnd("ShowRollBack");
}
void XFrontEndSeam::ShowUnitInfo(XWin*, XUnit*) {
  frontEnd("ShowUnitInfo");
}
void XFrontEndSeam::SetColor(XWin*, COLOR) {
  frontEnd("SetColor");
}
void XFrontEndSeam::onEndButtonPressed(XWin*) {
  frontEnd("onEndButtonPressed");
}
void XFrontEndSeam::SetEndButtonState(XWin*, int) {
  frontEnd("SetEndButtonState");
}
void XFrontEndSeam::UpdatePhase(XWin*, GAME_PHASE) {
  frontEnd("UpdatePhase");
}
void XFrontEndSeam::SetupCountryCard(XWin*, unsigned int) {
  frontEnd("SetupCountryCard");
}
void XFrontEndSeam::SetCountryCardPhase(XWin*, GAME_PHASE) {
  frontEnd("SetCountryCardPhase");
}

XWin* XFrontEndSeam::CreateSmallMap() {
  return plainPanel("CreateSmallMap");
}
void XFrontEndSeam::InitSmallMap(XWin*, const char*) {
  frontEnd("InitSmallMap");
}
void XFrontEndSeam::HighlightCountries(XWin*, const myList<XCountry*>&) {
  frontEnd("HighlightCountries");
}

void XFrontEndSeam::RedrawColors(XWin*) {
  frontEnd("RedrawColors");
}

XWin* XFrontEndSeam::CreateCombatSpeedCtrl() {
  return plainPanel("CreateCombatSpeedCtrl");
}
void XFrontEndSeam::onPlay(XWin*) {
  frontEnd("onPlay");
}
void XFrontEndSeam::ResetPlayingSpeed(XWin*) {
  frontEnd("ResetPlayingSpeed");
}
void XFrontEndSeam::SetStoredPlayingSpeed(XWin*) {
  frontEnd("SetStoredPlayingSpeed");
}
void XFrontEndSeam::SetSideAndTurn(XWin*, int, int) {
  frontEnd("SetSideAndTurn");
}
void XFrontEndSeam::SwitchToEnd(XWin*) {
  frontEnd("SwitchToEnd");
}

XWin* XFrontEndSeam::CreatePurchaseCtrl(XGameData*) {
  return plainPanel("CreatePurchaseCtrl");
}
// Zero here and null below are the interface's answers for nothing chosen. These two queries are
// not logged, unlike the other inert calls.
unsigned int XFrontEndSeam::PurchaseCountry(XWin*) {
  return 0;
}
const UNIT* XFrontEndSeam::PurchaseUnit(XWin*) {
  return nullptr;
}
void XFrontEndSeam::SelectCountry(XWin*, GAME_PHASE, unsigned int) {
  frontEnd("SelectCountry");
}
void XFrontEndSeam::SelectUnit(XWin*, UNIT_TYPE) {
  frontEnd("SelectUnit");
}
void XFrontEndSeam::UpdateInfo(XWin*, GAME_PHASE, unsigned int) {
  frontEnd("UpdateInfo");
}

XWin* XFrontEndSeam::CreatePassengersPanel(XGameData*, Functor1<int, int>&) {
  return plainPanel("CreatePassengersPanel");
}
int XFrontEndSeam::ShowPassengers(XWin*, XUnit*, XPOS) {
  // Zero tells the screen that no passengers were shown.
  frontEnd("ShowPassengers");
  return 0;
}

// The inert dialogs open no window and run no modal loop: they return 0 at once, and the caller
// carries on in the same call.
int XFrontEndSeam::RunObjectives(const char*) {
  frontEnd("RunObjectives");
  return 0;
}
int XFrontEndSeam::RunStatistics(bool) {
  frontEnd("RunStatistics");
  return 0;
}
int XFrontEndSeam::RunUnitCard(UNIT_TYPE) {
  frontEnd("RunUnitCard");
  return 0;
}
int XFrontEndSeam::RunVictoryDialog(int, RACE, bool, int) {
  frontEnd("RunVictoryDialog");
  // Zero holds none of the VICTORY_BUTTON bits, so to the caller no button was pressed.
  return 0;
}
int XFrontEndSeam::RunScrollText(const char*, const char*) {
  frontEnd("RunScrollText");
  return 0;
}
int XFrontEndSeam::RunInGameMenu() {
  frontEnd("RunInGameMenu");
  return 0;
}
int XFrontEndSeam::RunHelp() {
  frontEnd("RunHelp");
  return 0;
}
void XFrontEndSeam::OpenMainMenu() {
  frontEnd("OpenMainMenu");
}
void XFrontEndSeam::OpenSinglePlayerMenu() {
  frontEnd("OpenSinglePlayerMenu");
}
void XFrontEndSeam::OpenHotSeatMenu() {
  frontEnd("OpenHotSeatMenu");
}
std::string XFrontEndSeam::FirstOpenScenario(bool) {
  frontEnd("FirstOpenScenario");
  // Empty is also the answer for a list with every scenario completed; callers cannot tell the two
  // apart.
  return {};
}
int XFrontEndSeam::CampaignStep(const char*, std::string&, XCountryList*) {
  frontEnd("CampaignStep");
  // Zero reports that the mission cannot be loaded; script and countries are left as the caller
  // passed them.
  return 0;
}
void XFrontEndSeam::StartScenario(const char*, GAME_TYPE, RACE) {
  frontEnd("StartScenario");
}
int XFrontEndSeam::StartCampaign(const char*, bool) {
  frontEnd("StartCampaign");
  return 0;
}
int XFrontEndSeam::MarkAsCompleted(const char*, float, int, const char*, bool) {
  frontEnd("MarkAsCompleted");
  // Nothing is recorded, and the score comes back as 0, not as the -1 that stands for no score in
  // the victory dialog.
  return 0;
}

// ---- The inert online play.

void XOnlineSeam::OpenLobby(int) {
  inert("online", "OpenLobby");
}
// Like the inert dialogs, the online calls return at once; the two with a result answer 0.
int XOnlineSeam::RunChallenge(const char*, RACE, const char*) {
  inert("online", "RunChallenge");
  return 0;
}
int XOnlineSeam::EnterFromMainMenu() {
  inert("online", "EnterFromMainMenu");
  return 0;
}

}  // namespace Windows
