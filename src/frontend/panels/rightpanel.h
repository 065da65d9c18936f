// The fixed panel in the lower right corner of the game screen during the
// local player's turn: the phase name, the country card, the values of the
// unit under the cursor or selected, and the end-phase, statistics, menu,
// undo and rollback buttons. It calls the game screen through the
// callbacks it is given.
#pragma once

#include <memory>

#include "rules/board/player.h"
#include "ui/core/functor.h"
#include "ui/core/xwin.h"

namespace Windows {

class XCountryCtrl;
class XLocalButton;
class XUnit;
class XUnitCtrl;

// The phase's label key and end-phase button state; null key: a phase the
// panel does not name (label emptied, button unchanged).
struct PhaseLabel {
  const char* key;
  bool endEnabled;
};
PhaseLabel PhaseLabelFor(GAME_PHASE phase);

class XRightPanelCtrl : public XWin {
 public:
  // The callbacks are the game screen's onStats, onMainMenu, Undo and
  // Rollback ("rewind_button" undoes, "undo_button" rolls back).
  XRightPanelCtrl(Functor0<int> onStats, Functor0<int> onMainMenu, Functor0<int> undo,
                  Functor0<int> rollback);
  ~XRightPanelCtrl() override;
  const char* GetWindowClassName() override { return "XRightPanelCtrl"; }

  int onDraw() override;
  // Lower right corner on the screen's.
  int onResize() override;

  void UpdatePhase(GAME_PHASE phase);
  // Ends the phase through the game screen; a refusal enables the button again.
  int onEndButtonPressed();
  void ShowUnitInfo(XUnit* unit);
  void ShowUndo(bool shown);
  void ShowRollBack(bool shown);
  void SetEndButtonState(int state);
  bool IsUndoEnabled() const;
  bool IsRollBackEnabled() const;
  bool IsEndPhaseEnabled() const;
  void SetColor(COLOR) {}

  const char* PhaseText() const;
  XCountryCtrl* CountryCard() const { return mCountry; }
  XUnitCtrl* UnitInfo() const { return mUnitInfo; }
  XLocalButton* EndButton() const { return mEnd; }
  XLocalButton* UndoButton() const { return mUndo; }
  XLocalButton* RollbackButton() const { return mRollback; }
  GAME_PHASE Phase() const { return mPhase; }

  std::unique_ptr<XUiSprite> mBackground;
  std::unique_ptr<XUiString> mPhaseLabel;
  int32_t mPhaseX = 0, mPhaseY = 0, mPhaseWidth = 0;
  uint32_t mPhaseColour = 0;
  int32_t mUnitX = 0, mUnitY = 0;
  XLocalButton* mUndo = nullptr;
  XLocalButton* mRollback = nullptr;
  XLocalButton* mEnd = nullptr;
  XUnitCtrl* mUnitInfo = nullptr;  // kept child, in the tree while it shows something
  XCountryCtrl* mCountry = nullptr;
  GAME_PHASE mPhase = GPH_NONE;
};

}  // namespace Windows
