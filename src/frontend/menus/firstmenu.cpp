// The main menu: eight buttons in the bottom-right corner over the demo
// battle, the logo, the version text and the bottom strip; its ways to the
// single-player menu, the hot-seat menu, online play, a saved game, a
// replay, the settings, the credits and out of the game.
#include <string>

#include "engine/core/engine.h"
#include "frontend/controls/copyright.h"
#include "frontend/controls/universalmenu.h"
#include "frontend/menus/menus.h"
#include "frontend/panels/logoctrl.h"
#include "frontend/screens/credits.h"
#include "frontend/settingsdialog.h"
#include "gamescreen/gamemain.h"
#include "gamescreen/seams/hooks.h"
#include "gamescreen/seams/online.h"
#include "platform/base/logging.h"
#include "platform/settings/profile.h"
#include "rules/data/stream.h"
#include "scene/view/x3dviewport.h"
#include "ui/controls/textctrl.h"
#include "ui/core/scrdata.h"
#include "ui/dialogs/filedialog.h"

namespace Windows {

namespace {

// The constructor builds the screen and ties each row of kMainMenuButtons to a handler. A handler
// either puts another screen in the menu's place or runs a dialog over it. Handlers that remove
// the menu first hold it in an XPtr, so that it outlives its own removal until they return. The
// version text hangs in the front-end window instead of the menu, so Invalidate and the destructor
// have to take it down separately.
Quarn::Logging sFirstMenuLog("code", Quarn::sourceFileBaseName(__FILE__), 2);

// One button: its text key and the member function it calls. The constructor adds the rows in
// table order.
struct MainMenuButton {
  const char* key;
  int (XFirstMenu::*handler)();
};
const MainMenuButton kMainMenuButtons[] = {
    {"mm_single", &XFirstMenu::onSingle},   {"mm_hotseat", &XFirstMenu::onHotSeat},
    {"mm_multi", &XFirstMenu::onMulti},     {"mm_load", &XFirstMenu::onLoadGame},
    {"mm_replay", &XFirstMenu::onReplay},   {"mm_options", &XFirstMenu::onOptions},
    {"mm_credits", &XFirstMenu::onCredits}, {"mm_exit", &XFirstMenu::onExit},
};

bool fileReadable(const std::string& path) {
  XFileStream f;
  if (!f.Open(path.c_str(), XFileStream::OPEN_READ)) return false;
  f.Close();
  return true;
}

// A new screen of the kind takes the menu's place in its parent.
template <class Next>
void handOver(XFirstMenu& menu) {
  // The menu and its parent are both held before Remove. Without a parent no new screen is made,
  // but the menu is still removed.
  XPtr<XWin> self(&menu);
  XPtr<XWin> parent = menu.mParent;
  if (parent) parent->Add(new Next, false);
  menu.Remove();
}

}  // namespace

XFirstMenu::XFirstMenu() {
  auto* logo = new XOurLogo;
  Add(logo, false);
  logo->MoveTo(mLeft, mTop);

  // Without a front-end window the text is created but gets no parent, which is why the later
  // clean-up tests mParent before Remove.
  XWin* frontEnd = FrontEndWindow();
  mVersion = new XTextCtrl(VERSION, VERSION_COLOUR, font13);
  if (frontEnd) {
    frontEnd->Add(mVersion.get(), true);
    mVersion->MoveTo(frontEnd->mLeft, frontEnd->mTop + VERSION_TOP);
  }

  mMenu = new XUniversalMenu(MENU_TYPE_1);
  Add(mMenu, false);
  mMenu->MoveTo(mLeft, mTop);
  for (const MainMenuButton& b : kMainMenuButtons)
    mMenu->AddButton(makeFunctor(*this, b.handler), b.key);

  // The height is known only once the buttons are in, and onResize needs the final size. On a 1024
  // by 768 screen with buttons 400 high, the menu is 235 by 430 and moves to 789, 338.
  mRight = mLeft + WIDTH;
  mBottom = mTop + mMenu->height() + EXTRA_HEIGHT;
  onResize();
  SetFocus(mMenu);

  mCopyright = new XCopyright;
  Add(mCopyright, false);
}

void XFirstMenu::Invalidate() {
  XPtr<XWin> self(this);
  // Read before the base call, which may change it. A repeated call on a menu already invalid
  // stops there and leaves the version text alone.
  const bool valid = mValid != 0;
  XWin::Invalidate();
  if (!valid || !mVersion) return;
  if (mVersion->mParent) mVersion->Remove();
  if (mVersion->mValid) mVersion->Invalidate();
}

// Covers a menu destroyed while its version text is still valid; otherwise the text would stay in
// the front-end window.
XFirstMenu::~XFirstMenu() {
  if (mVersion && mVersion->mValid) {
    if (mVersion->mParent) mVersion->Remove();
    mVersion->Invalidate();
  }
}

int XFirstMenu::onResize() {
  const XScrData* screen = XScrData::GetScreenData();
  MoveTo(screen->screenWidth - width(), screen->screenHeight - height());
  return 0;
}

void XFirstMenu::FocusButtons() {
  if (mMenu) SetFocus(mMenu);
}

int XFirstMenu::onSingle() {
  handOver<XTrainWithAIMenu>(*this);
  return 0;
}

int XFirstMenu::onHotSeat() {
  handOver<XHotSeatMenu>(*this);
  return 0;
}

int XFirstMenu::onMulti() {
  XPtr<XWin> self(this);
  if (OnlineSeam().EnterFromMainMenu())
    Remove();
  else
    sFirstMenuLog.info("main menu: online play is not available; the menu stays");
  return 0;
}

int XFirstMenu::onLoadGame() {
  XPtr<XWin> self(this);
  XPtr<XFileDialog> dialog(new XFileDialog("*.*", "./savegame", LOAD_OPTIONS));
  // 0 means a file was chosen; other answers put the focus back on the buttons.
  if (dialog->DoModal(false) != 0) {
    FocusButtons();
    dialog->Invalidate();
    return 0;
  }
  enVelkorProfile::WriteInt("misc", "menu2", 1);
  // Copied while the dialog is still valid; the string also gives the writable buffer that the
  // loader's char pointer asks for.
  std::string path = dialog->GetSelectedFileName();
  // The menu goes before loading starts, so a failed load adds a new main menu instead of keeping
  // this one.
  Remove();
  if (!XTrainWithAIMenu::onLoadGame(path.data())) {
    if (XWin* frontEnd = FrontEndWindow()) frontEnd->Add(new XFirstMenu, false);
  }
  dialog->Invalidate();
  return 0;
}

int XFirstMenu::onReplay() {
  XPtr<XWin> self(this);
  XPtr<XFileDialog> dialog(new XFileDialog("*.*", "./replays", REPLAY_OPTIONS));
  const bool chosen = dialog->DoModal(false) == 0;
  std::string path = dialog->GetSelectedFileName();
  // A chosen file that cannot be read is treated like a cancelled dialog: the menu has not been
  // removed yet and simply gets the focus back.
  if (!chosen || !fileReadable(path)) {
    FocusButtons();
    dialog->Invalidate();
    return 0;
  }
  Remove();
  XWin* frontEnd = FrontEndWindow();
  auto* screen = new XGameMain;
  screen->ShowReplay(path.data());
  // ShowReplay's outcome is read from pGameData: null means that no replay was set up. A missing
  // front-end window takes the same failure branch.
  if (frontEnd && screen->pGameData) {
    frontEnd->Add(screen, false);
    SetFocus(screen);
  } else {
    // The screen has logged why; the demo battle and a new main menu return.
    screen->Invalidate();
    if (X3DViewport::World) X3DViewport::World->beginMenuDemoMode();
    if (frontEnd) frontEnd->Add(new XFirstMenu, false);
  }
  dialog->Invalidate();
  return 0;
}

int XFirstMenu::onOptions() {
  auto* settings = new XSettingsDialog;
  settings->DoModal(true);
  return 0;
}

int XFirstMenu::onCredits() {
  auto* credits = new XCredits;
  credits->DoModal(true);
  return 0;
}

int XFirstMenu::onExit() {
  XPtr<XWin> self(this);
  // The menu leaves the tree before quit is requested, and it leaves even when there is no engine
  // to ask.
  Remove();
  if (enEngine::theEngine) enEngine::theEngine->quitRequested();
  return 0;
}

}  // namespace Windows
