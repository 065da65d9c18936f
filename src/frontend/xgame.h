// The root window of all screens: a child of the main window holding the 3D
// view (the menu demo battle plays behind the menus) and the first screen,
// the game screen showing a replay or the main menu.
#pragma once

#include "gamescreen/gamemain.h"
#include "rules/data/hooks.h"
#include "ui/core/xwin.h"

namespace Windows {

class XGame : public XWin {
 public:
  // The single instance while it lives; the menus add their windows to it.
  static XGame* theGame;
  // The replay file given at creation (the caller's text, which outlives the
  // window), or null.
  static char* ShowReplay;
  // The god-mode value: the one the rules, the game screen and the 3D view
  // consult.
  static inline int& GOD_MODE = gGodMode;
  // Set while a map editor has the screen (nothing in the game sets it): the
  // game screen's clicks and keys then do nothing.
  static inline bool& isMapEditor = gIsMapEditor;

  // Adds the 3D view (keep true) and starts its menu demo; then, with a
  // replay file, shows it on a game screen that takes the focus; without one,
  // or when the replay cannot be read, stores godMode in GOD_MODE and opens
  // the main menu over the demo battle.
  XGame(int godMode, char* replay);
  ~XGame() override;
  const char* GetWindowClassName() override { return "XGame"; }

  // Stores godMode in GOD_MODE and opens the main menu over the menu demo.
  void OpenMainMenu(int godMode);
  // The game screen shows the replay file: true when it could be read and a
  // game is shown; false leaves no game screen behind.
  bool OpenReplay(char* replay);
};

}  // namespace Windows
