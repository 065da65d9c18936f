// The way into online play: the player selection over the profile folders
// of "./save", the account creation form and the profile restoration form.
// Each replaces the screen before it in the same parent window; choosing or
// making a profile leads on to the lobby screen.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "ui/core/functor.h"
#include "ui/core/xwin.h"

namespace Windows {

class XCheckBox;
class XCountrySelectCtrl;
class XCtrlItem;
class XTextInputCtrl;
class XUniversalMenu;

// The screen hand-over: next is added to current's parent window (ended at
// once when there is none) and current removes itself.
void ReplaceScreen(XWin* current, XWin* next);

class XSelectPlayerDialog : public XWin {
 public:
  static constexpr int WIDTH = 235;
  static constexpr int MENU_OVERLAP = 12;

  // The profile menu (one entry per profile folder), the action menu
  // ("igm_createprof", "igm_restoreprof", "mm_back") 12 pixels into its
  // lower edge, the focus on the profiles when there are any, in the
  // screen's bottom-right corner.
  XSelectPlayerDialog();
  ~XSelectPlayerDialog() override;
  const char* GetWindowClassName() override { return "XSelectPlayerDialog"; }

  // The children only.
  int onDraw() override;
  // Escape goes back; other keys go to the toolkit.
  int onAnyKeyDown() override;
  // Back into the bottom-right corner.
  int onResize() override;

  // Opens the chosen folder's profile and goes to the lobby (opening mode
  // 2). A profile that cannot be read is reported and the screen stays: the
  // lobby never opens with another profile's login.
  int onSelectPlayer(XCtrlItem* item);
  int onCreateNewPlayer();
  int onRestoreProfile();
  // A new main menu takes the screen's place.
  int onBack();
  // Fills the profile menu from "./save": every folder but ".", ".." and
  // "default" (exact case) that holds "profile2.bin" or "profile.bin", in
  // listing order, named by the folder. 1 when it added an entry.
  int FillAvailPlayers();

  // Operations no control of the screen calls; each returns 0.
  int onLogout();
  int onNetGame();
  int onNextMenu();
  int onMultiplay();
  int onOptions();
  int onExit();
  int onCampaign() { return 0; }

  XUniversalMenu* mProfiles = nullptr;
  XUniversalMenu* mActions = nullptr;
  // The whole folder name of each profile entry (by window id): an entry's
  // label is cut to its button's width.
  std::map<unsigned, std::string> mFolders;
};

// What the two forms share: their background, their place in the corner
// and the keys that move the focus.
class XAccountForm : public XWin {
 public:
  XAccountForm(int width, int height, const char* background);
  ~XAccountForm() override;
  // The background, then the children.
  int onDraw() override;
  // Cursor down or Enter: the next control; then cursor up: the previous.
  // Nothing else, and no default handling (Escape does nothing).
  int onAnyKeyDown() override;
  int onResize() override;

 protected:
  // A 142 x 20 input at (x, y) from the corner, showing 150 pixels.
  XTextInputCtrl* AddInput(int x, int y, int limit, bool password);
  void AddButton(Functor0<int> action, const char* key, int x, int y);
  // A new player selection takes the form's place.
  void BackToSelection();
  // The lobby (opening mode 1, connecting at once) takes the form's place.
  void OnToLobby();

  std::unique_ptr<XUiSprite> mBackground;
};

class XCreateNewPlayeDialog : public XAccountForm {
 public:
  static constexpr int WIDTH = 445, HEIGHT = 375;
  static constexpr int NAME_LIMIT = 31, ALIAS_LIMIT = 31, EMAIL_LIMIT = 255, PASSWORD_LIMIT = 14;

  XCreateNewPlayeDialog();
  ~XCreateNewPlayeDialog() override;
  const char* GetWindowClassName() override { return "XCreateNewPlayeDialog"; }

  // Confirms the password and asks the lobby (service login, request 12) to
  // make the account; on success makes the profile and goes to the lobby.
  int onNow();
  // Back to the player selection.
  int onLater();
  int DummyCallback() { return 0; }

  XTextInputCtrl* mName = nullptr;
  XTextInputCtrl* mAlias = nullptr;
  XTextInputCtrl* mEmail = nullptr;
  XTextInputCtrl* mPassword = nullptr;
  XCheckBox* mSendConfig = nullptr;
  XCountrySelectCtrl* mCountry = nullptr;
};

class XRestoreProfile : public XAccountForm {
 public:
  static constexpr int WIDTH = 360, HEIGHT = 210;
  static constexpr int ALIAS_LIMIT = 31, PASSWORD_LIMIT = 14;

  XRestoreProfile();
  ~XRestoreProfile() override;
  const char* GetWindowClassName() override { return "XRestoreProfile"; }

  // Logs in with the typed alias and password (request 56) and, when the
  // lobby accepts them, makes the profile and goes to the lobby.
  int onRestore();
  // Back to the player selection.
  int onCancel();

  XTextInputCtrl* mAlias = nullptr;
  XTextInputCtrl* mPassword = nullptr;
};

}  // namespace Windows
