// The front end's answers for the menus: where screens go, and the menus and
// starts the game screen asks for when a game ends.
#include <string>

#include "frontend/frontend.h"
#include "frontend/menus/menus.h"
#include "frontend/xgame.h"

namespace Windows {

XWin* FrontEndWindow() {
  if (XGame::theGame) return XGame::theGame;
  return XWin::main.get();
}

void XFrontEnd::OpenMainMenu() {
  if (XWin* frontEnd = FrontEndWindow()) frontEnd->Add(new XFirstMenu, false);
}

void XFrontEnd::OpenSinglePlayerMenu() {
  if (XWin* frontEnd = FrontEndWindow()) frontEnd->Add(new XTrainWithAIMenu, false);
}

void XFrontEnd::OpenHotSeatMenu() {
  if (XWin* frontEnd = FrontEndWindow()) frontEnd->Add(new XHotSeatMenu, false);
}

void XFrontEnd::StartScenario(const char* fileName, GAME_TYPE kind, RACE race) {
  std::string name = fileName ? fileName : "";
  XTrainWithAIMenu::onStartScenario(name.data(), kind, race);
}

int XFrontEnd::StartCampaign(const char* missionName, bool ask) {
  std::string name = missionName ? missionName : "";
  return XTrainWithAIMenu::onStartCampaign(name.data(), ask);
}

}  // namespace Windows
