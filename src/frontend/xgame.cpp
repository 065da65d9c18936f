// The root window of all screens and its first screen.
#include "frontend/xgame.h"

#include "gamescreen/gamemain.h"
#include "gamescreen/seams/frontend.h"
#include "gamescreen/seams/hooks.h"
#include "platform/base/logging.h"
#include "scene/view/x3dviewport.h"

namespace Windows {

namespace {

Quarn::Logging sGameLog("code", Quarn::sourceFileBaseName(__FILE__), 2);

}  // namespace

XGame* XGame::theGame = nullptr;
char* XGame::ShowReplay = nullptr;

XGame::XGame(int godMode, char* replay) {
  ShowReplay = replay;
  theGame = this;
  if (X3DViewport* view = X3DViewport::World) {
    Add(view, true);
    view->onResize();
    view->beginMenuDemoMode();
  }
  if (replay && OpenReplay(replay)) return;
  OpenMainMenu(godMode);
}

XGame::~XGame() {
  if (theGame == this) {
    theGame = nullptr;
    ShowReplay = nullptr;
  }
}

void XGame::OpenMainMenu(int godMode) {
  GOD_MODE = godMode;
  sGameLog.info("XGame: main menu over the menu demo battle");
  FrontEnd().OpenMainMenu();
}

bool XGame::OpenReplay(char* replay) {
  // The screen shows the progress bar while it reads the replay.
  auto* screen = new XGameMain;
  Add(screen, false);
  screen->ShowReplay(replay);
  if (!screen->pGameData) {
    // The screen has logged why; the menu and its demo battle take its place.
    sGameLog.warn("XGame: the replay \"%s\" cannot be shown; the main menu opens instead", replay);
    screen->Remove();
    if (X3DViewport* view = X3DViewport::World) view->beginMenuDemoMode();
    return false;
  }
  sGameLog.info("XGame: showing the replay \"%s\"", replay);
  XWin::SetFocus(screen);
  return true;
}

}  // namespace Windows
