// The front end's seam object and its installation.
#include "frontend/frontend.h"

#include <list>
#include <string>
#include <utility>

#include "frontend/mission.h"
#include "frontend/panels/combatspeedctrl.h"
#include "frontend/panels/selectunitctrl.h"
#include "frontend/scenarios/scenariolist.h"
#include "frontend/victorydialog.h"
#include "platform/base/files.h"
#include "rules/data/stream.h"

namespace Windows {

namespace {

XSelectNewUnitCtrl* purchasePanel(XWin* ctrl) {
  return dynamic_cast<XSelectNewUnitCtrl*>(ctrl);
}

XCombatSpeedCtrl* speedCtrl(XWin* ctrl) {
  return dynamic_cast<XCombatSpeedCtrl*>(ctrl);
}

}  // namespace

XWin* XFrontEnd::CreatePurchaseCtrl(XGameData*) {
  return new XSelectNewUnitCtrl;
}

unsigned int XFrontEnd::PurchaseCountry(XWin* ctrl) {
  XSelectNewUnitCtrl* panel = purchasePanel(ctrl);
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
  return XScenarioList::MarkAsCompleted(fileName, lostRatio, turn, title, training);
}

std::string XFrontEnd::FirstOpenScenario(bool training) {
  std::list<SORTED_SCENARIO> list;
  XScenarioList::GetSortedList(training ? kTrainFolder : kScenarioFolder, &list, false);
  for (const SORTED_SCENARIO& s : list)
    if (!s.completed) return s.file_name;
  return {};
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
  XPtr<XVictoryDialog> dialog(new XVictoryDialog(mask, race, won, score));
  dialog->DoModal(false);
  const int chosen = dialog->mChosen;
  dialog->Invalidate();
  return chosen;
}

int XFrontEnd::CampaignStep(const char* missionName, std::string& script, XCountryList* countries) {
  const std::string folder = "./scenarios/campaign/";
  if (!missionName || !Quarn::isSafeDataName(missionName)) return 0;
  XMission mission;
  mission.SetPath(folder.c_str());
  const std::string path = folder + missionName;
  if (!mission.Load(path.c_str()) || !mission.LoadMissionState()) return 0;
  int step = mission.GetCurrentScenario();
  if (step == XMission::GetNumberOfSteps(path.c_str())) step = 0;
  const char* name = mission.GetNameForScenarioNumber(step);
  if (!name || !Quarn::isSafeDataName(name)) return 0;
  if (countries) {
    XMemoryStream copy;
    mission.countries.Store(&copy);
    copy.Seek(0, XSEEK_BEGIN);
    countries->Restore(&copy);
  }
  script = folder + name;
  return 1;
}

GameScreenHooks installFrontEnd() {
  static XFrontEnd frontEnd;
  GameScreenHooks hooks = installedGameScreenHooks();
  hooks.frontEnd = Quarn::hookTo<XFrontEndSeam>(&frontEnd);
  return installGameScreenHooks(std::move(hooks));
}

void provideFrontEndHooks(RulesHooks& rules) {
  rules.saveMissionState = [](const char* path, int step) {
    return XMission::SaveMissionState(path, step) != 0;
  };
  rules.missionSteps = [](const char* path) { return XMission::GetNumberOfSteps(path); };
}

}  // namespace Windows
