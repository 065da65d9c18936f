// The front end's answers to the game screen's front-end seam: the panels,
// dialogs and menus built so far (the unit purchase panel).
#pragma once

#include "gamescreen/seams/frontend.h"
#include "gamescreen/seams/hooks.h"

namespace Windows {

class XFrontEnd : public XFrontEndSeam {
 public:
  // ---- The unit purchase panel (XSelectNewUnitCtrl); a control of any
  // other kind gets the inert answers.
  XWin* CreatePurchaseCtrl(XGameData* game) override;
  unsigned int PurchaseCountry(XWin* ctrl) override;
  const UNIT* PurchaseUnit(XWin* ctrl) override;
  void SelectCountry(XWin* ctrl, GAME_PHASE phase, unsigned int countryId) override;
  void SelectUnit(XWin* ctrl, UNIT_TYPE type) override;
  void UpdateInfo(XWin* ctrl, GAME_PHASE phase, unsigned int countryId) override;

  // ---- The statistics dialog on the game screen's game state; with the
  // flag the advisor comments a deathmatch game.
  int RunStatistics(bool withComment) override;
};

// Puts the front end into the installed game-screen record (after the game
// screen's record is installed); returns the record it replaced.
GameScreenHooks installFrontEnd();

}  // namespace Windows
