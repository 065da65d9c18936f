// The menus of the front end: the main menu, the single-player menu with
// every road by which a game against the computer begins (a scenario, the
// next scenario, a campaign step, a saved game), and the hot-seat menu.
// Screens hand over by adding the next screen to the front-end window and
// removing themselves.
#pragma once

#include <string>

#include "rules/board/player.h"
#include "ui/core/xwin.h"

namespace Windows {

class XScenarioCtrl;
class XTextCtrl;
class XUniversalMenu;
class XCopyright;
class XGameMain;

// The front-end window the screens are added to (XGame::theGame); the main
// window while there is none.
XWin* FrontEndWindow();

class XFirstMenu : public XWin {
 public:
  static constexpr int WIDTH = 235;
  static constexpr int EXTRA_HEIGHT = 30;
  static constexpr const char* VERSION = "v.1.1.191";
  static constexpr unsigned long VERSION_COLOUR = 0xffff00;
  static constexpr int VERSION_TOP = 30;
  // File dialog options of the load and replay choices.
  static constexpr unsigned LOAD_OPTIONS = 37;
  static constexpr unsigned REPLAY_OPTIONS = 21;

  // The logo, the version text (in the front-end window), the eight buttons
  // in the bottom-right corner with the focus, and the bottom strip.
  XFirstMenu();
  ~XFirstMenu() override;
  const char* GetWindowClassName() override { return "XFirstMenu"; }
  void Invalidate() override;
  // Back into the bottom-right corner. Returns 0.
  int onResize() override;

  int onSingle();
  // The hot-seat menu: two people at one machine.
  int onHotSeat();
  // The way into online play: the player selection of the online seam; the
  // menu goes only when it opened.
  int onMulti();
  int onLoadGame();
  int onReplay();
  int onOptions();
  int onCredits();
  int onExit();
  int onQuickStart() { return 0; }

  XUniversalMenu* mMenu = nullptr;
  XCopyright* mCopyright = nullptr;
  XPtr<XTextCtrl> mVersion;

 private:
  // The focus back on the buttons (a cancelled dialog).
  void FocusButtons();
};

// The frame the single-player and hot-seat menus share: 510 x 484 in the
// bottom-right corner, the scenario control in its form, "mb_start" and
// "mb_back"; Space and Enter start, Escape goes back.
class XScenarioMenu : public XWin {
 public:
  static constexpr int WIDTH = 510;
  static constexpr int HEIGHT = 484;
  static constexpr int START_X = 230, BACK_X = 370, BUTTONS_Y = 405;

  // The hot-seat form empties "misc" "scenario" first, so that the first
  // deathmatch map is selected.
  explicit XScenarioMenu(bool hotSeat);
  // Space and Enter start, Escape goes back, other keys nothing. Returns 0.
  int onAnyKeyDown() override;
  int onResize() override;
  virtual int onStart() = 0;
  // A new main menu takes the place of this one.
  int onBack();

  XScenarioCtrl* mCtrl = nullptr;
};

class XTrainWithAIMenu : public XScenarioMenu {
 public:
  XTrainWithAIMenu() : XScenarioMenu(false) {}
  const char* GetWindowClassName() override { return "XTrainWithAIMenu"; }
  // The chosen game starts (the menu goes); a campaign goes to
  // onStartCampaign. When the game cannot be set up the menu stays.
  int onStart() override;

  // A training (kind 1) or single (kind 2) scenario of its folder; other
  // kinds, an unsafe name or a script that cannot be set up start nothing
  // and bring the single-player menu. Returns 0.
  static int onStartScenario(char* fileName, GAME_TYPE kind, RACE race);
  // The campaign's current step ("./scenarios/campaign/" + name); with ask,
  // a begun campaign asks first (continue, cancel, restart). A campaign
  // that cannot be loaded shows "Failed to load the campaign" and the
  // single-player menu. Returns 0.
  static int onStartCampaign(char* fileName, bool ask);
  // The saved game on a new game screen in the front-end window: 1, or 0
  // when it cannot be opened or read (nothing changed; the caller brings the
  // main menu back).
  static int onLoadGame(char* path);
  static int onReplay(char*) { return 0; }
};

class XHotSeatMenu : public XScenarioMenu {
 public:
  XHotSeatMenu() : XScenarioMenu(true) {}
  const char* GetWindowClassName() override { return "XHotSeatMenu"; }
  // Asks both names, then starts the hot-seat game (kind 32) on the map;
  // back from the names (or a map that cannot be set up) keeps the menu.
  int onStart() override;
};

// The script path of a scenario folder and a file name: one "/" between
// them; empty when the name is empty or unsafe.
// A new game's screen, made before its states (it ends the menu's demo
// battle), and its removal when the start fails (the demo battle returns).
XGameMain* OpenNewGameScreen();
void DropNewGameScreen(XGameMain* screen);

std::string ScenarioScriptPath(const char* folder, const char* fileName);

}  // namespace Windows
