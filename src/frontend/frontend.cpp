// The front end's seam object and its installation.
#include "frontend/frontend.h"

#include <utility>

#include "frontend/advisor/statsdialog.h"
#include "frontend/panels/selectunitctrl.h"

namespace Windows {

namespace {

XSelectNewUnitCtrl* purchasePanel(XWin* ctrl) {
  return dynamic_cast<XSelectNewUnitCtrl*>(ctrl);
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

int XFrontEnd::RunStatistics(bool withComment) {
  auto* dialog = new XStatsCtrlDialog(withComment);
  return dialog->DoModal(true);
}

GameScreenHooks installFrontEnd() {
  static XFrontEnd frontEnd;
  GameScreenHooks hooks = installedGameScreenHooks();
  hooks.frontEnd = Quarn::hookTo<XFrontEndSeam>(&frontEnd);
  return installGameScreenHooks(std::move(hooks));
}

}  // namespace Windows
