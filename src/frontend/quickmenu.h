// The in-game menu: a modal menu over a running game whose entries depend on
// the kind of game and the phase (a replay, an online game, every other
// game). Each entry closes it and calls the game screen, or asks first; its
// result 1 tells the game screen to leave the game.
#pragma once

#include "ui/dialogs/dialog.h"

namespace Windows {

class XUniversalMenu;

class XQuickMenu : public XDialog {
 public:
  static constexpr int WIDTH = 246;
  // The result code of a surrender in the stored record.
  static constexpr int32_t SURRENDERED = 5;

  // The entries for the game screen's game, 246 x the menu's height,
  // centred, the focus on the menu.
  XQuickMenu();
  const char* GetWindowClassName() override { return "XQuickMenu"; }
  // Closes; returns 1.
  int onRightButtonUp(XPoint* p) override;
  // Escape going down closes. Returns 0 and passes nothing on.
  int onAnyKeyDown() override;
  // The focus goes on to the menu. Returns 0.
  int onGetFocus() override;
  int onResize() override;

  int onReturn();
  int onStats();
  int onOptions();
  int onHelp();
  int onMessage();
  int onReplay();
  int onSurrender();
  int onObjectives();
  int onSaveGame();
  int onLoadGame();
  int onRestart();
  int onExitToWin();
  int onExitGame();

  XUniversalMenu* mMenu = nullptr;

 private:
  // The key's question with OK and Cancel: true for OK.
  static bool Confirm(const char* key);
  // The game screen's replay speed control plays on.
  static void PlayOn();
};

}  // namespace Windows
