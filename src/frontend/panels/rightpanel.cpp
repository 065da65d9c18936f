// The right panel.
#include "frontend/panels/rightpanel.h"

#include "frontend/panels/countryctrl.h"
#include "frontend/panels/layout.h"
#include "frontend/panels/unitctrl.h"
#include "gamescreen/gamemain.h"
#include "rules/game/gamedata.h"
#include "ui/controls/button.h"
#include "ui/core/scrdata.h"

namespace Windows {

namespace {

// Runs the panel whose end-phase button follows the current phase. The constructor reads sizes and
// positions from layout records, builds the buttons and child cards, then docks the panel.
// UpdatePhase translates a phase into a label and a button state through PhaseLabelFor, and onDraw
// shows that label. A press on the end button goes to the game screen's handler for the running
// phase, and the button comes back only if that handler refuses. The button helpers accept null,
// so a button that does not exist counts as disabled.
void enable(XLocalButton* button) {
  // Only a disabled button is changed, so enabling one that is already in some other state leaves
  // that state alone.
  if (button && button->mState == XLocalButton::STATE_DISABLED)
    button->mState = XLocalButton::STATE_NORMAL;
}

void disable(XLocalButton* button) {
  if (button) button->mState = XLocalButton::STATE_DISABLED;
}

bool enabled(const XLocalButton* button) {
  return button && button->mState != XLocalButton::STATE_DISABLED;
}

}  // namespace

// The keys are looked up with GetString by UpdatePhase and are not display text: GPH_DEPLOYMENT,
// for example, gives the key "Recruitment" with the end button enabled.
PhaseLabel PhaseLabelFor(GAME_PHASE phase) {
  switch (phase) {
    case GPH_GUERILLA:
      return {"Guerrilla", true};
    case GPH_COMBAT:
      return {"Combat", true};
    case GPH_DISCLOSE:
      return {"Disclose", true};
    case GPH_DEPLOYMENT:
      return {"Recruitment", true};
    case GPH_END_TURN:
      return {"Waiting", false};
    case GPH_SHOW_MOVEMENT:
      return {"Enemy_turn", false};
    default:
      return {nullptr, false};
  }
}

XRightPanelCtrl::XRightPanelCtrl(Functor0<int> onStats, Functor0<int> onMainMenu,
                                 Functor0<int> undo, Functor0<int> rollback) {
  int32_t size[2] = {};
  ReadLayoutRecord("right_panel_size", size, 2);
  // The size must be set before onResize at the end of the constructor, which docks the panel by
  // its width and height.
  mRight = mLeft + size[0];
  mBottom = mTop + size[1];
  mPhaseLabel = CreateString("", font13);
  int32_t phase[4] = {};
  ReadLayoutRecord("phase_data", phase, 4, 3);
  mPhaseX = phase[0];
  mPhaseY = phase[1];
  mPhaseWidth = phase[2];
  mPhaseColour = static_cast<uint32_t>(phase[3]);
  int32_t unit[2] = {};
  ReadLayoutRecord("unit_info_data", unit, 2);
  mUnitX = unit[0];
  mUnitY = unit[1];
  mEnd = XLocalButton::Create(makeFunctor(*this, &XRightPanelCtrl::onEndButtonPressed),
                              "end_phase_button", this, false);
  XLocalButton::Create(onStats, "stats_button", this, false);
  XLocalButton::Create(onMainMenu, "menu_button", this, false);
  mUndo = XLocalButton::Create(undo, "rewind_button", this, false);
  mRollback = XLocalButton::Create(rollback, "undo_button", this, false);
  mBackground = CreateAlphaSprite(GetString("panel_background"));
  mCountry = new XCountryCtrl;
  Add(mCountry, false);
  mCountry->MoveTo(mLeft, mTop);
  // Created but not added here; ShowUnitInfo puts it into the tree when there is something to
  // show.
  mUnitInfo = new XUnitCtrl;
  onResize();
}

XRightPanelCtrl::~XRightPanelCtrl() {
  // The unit card may be outside the tree at this point, so the panel removes and invalidates it
  // itself.
  if (mUnitInfo) {
    mUnitInfo->Remove();
    mUnitInfo->Invalidate();
  }
}

int XRightPanelCtrl::onResize() {
  const XScrData* screen = XScrData::GetScreenData();
  MoveTo(screen->screenWidth - width(), screen->screenHeight - height());
  return 0;
}

int XRightPanelCtrl::onDraw() {
  if (mBackground) mBackground->draw(static_cast<float>(mLeft), static_cast<float>(mTop));
  if (mPhaseLabel)
    DrawStringRel(mPhaseX + (mPhaseWidth - mPhaseLabel->textWidth()) / 2, mPhaseY,
                  mPhaseLabel.get(), mPhaseColour);
  return XWin::onDraw();
}

void XRightPanelCtrl::UpdatePhase(GAME_PHASE phase) {
  mPhase = phase;
  const PhaseLabel label = PhaseLabelFor(phase);
  if (mPhaseLabel) mPhaseLabel->setText(label.key ? GetString(label.key) : "");
  if (!label.key) return;
  if (label.endEnabled)
    enable(mEnd);
  else
    disable(mEnd);
}

int XRightPanelCtrl::onEndButtonPressed() {
  // Disabled before the handler runs, so the button cannot be used again while the phase is
  // ending; a successful end leaves it disabled until UpdatePhase or SetEndButtonState changes it.
  disable(mEnd);
  XGameMain* screen = XGameMain::theGameMain;
  if (!screen) return 0;
  int ended = 0;
  switch (screen->gameData() ? screen->gameData()->game_phase : GPH_NONE) {
    case GPH_GUERILLA:
      ended = screen->onEndGuerilla();
      break;
    case GPH_COMBAT:
      ended = screen->onEndCombat();
      break;
    case GPH_DISCLOSE:
      ended = screen->onEndDisclose();
      break;
    case GPH_DEPLOYMENT:
      ended = screen->onEndDeployment();
      break;
    case GPH_SHOW_MOVEMENT:
      screen->onSkipMovement();
      ended = 1;
      break;
    default:
      return 0;
  }
  if (!ended) enable(mEnd);
  return 0;
}

void XRightPanelCtrl::ShowUnitInfo(XUnit* unit) {
  // Taken out first, so repeated calls do not add the card twice. A null unit leaves it out,
  // except while aviation is selected, when Setup receives the null.
  mUnitInfo->Remove();
  if (!unit && !(XGameMain::theGameMain && XGameMain::theGameMain->IsAviationSelected())) return;
  Add(mUnitInfo, true);
  mUnitInfo->MoveTo(mLeft + mUnitX, mTop + mUnitY);
  mUnitInfo->Setup(unit);
}

void XRightPanelCtrl::ShowUndo(bool shown) {
  shown ? enable(mUndo) : disable(mUndo);
}

void XRightPanelCtrl::ShowRollBack(bool shown) {
  shown ? enable(mRollback) : disable(mRollback);
}

void XRightPanelCtrl::SetEndButtonState(int state) {
  if (mEnd) mEnd->mState = state;
}

bool XRightPanelCtrl::IsUndoEnabled() const {
  return enabled(mUndo);
}

bool XRightPanelCtrl::IsRollBackEnabled() const {
  return enabled(mRollback);
}

bool XRightPanelCtrl::IsEndPhaseEnabled() const {
  return enabled(mEnd);
}

const char* XRightPanelCtrl::PhaseText() const {
  return mPhaseLabel ? mPhaseLabel->text() : "";
}

}  // namespace Windows
