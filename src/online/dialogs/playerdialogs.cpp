// The player selection and the account forms.
#include "online/dialogs/playerdialogs.h"

#include <strings.h>

#include <cstring>
#include <string>

#include "engine/core/engine.h"
#include "frontend/controls/racelogo.h"
#include "frontend/controls/universalmenu.h"
#include "frontend/menus/menus.h"
#include "frontend/profiles/playerprofile.h"
#include "frontend/settingsdialog.h"
#include "online/base/hooks.h"
#include "online/base/session.h"
#include "online/dialogs/confirmpassword.h"
#include "online/dialogs/netmessagebox.h"
#include "online/net/connectiondialog.h"
#include "online/net/protocol.h"
#include "platform/base/files.h"
#include "platform/base/logging.h"
#include "ui/controls/button.h"
#include "ui/controls/checkbox.h"
#include "ui/controls/editctrl.h"
#include "ui/controls/listctrl.h"
#include "ui/core/scrdata.h"
#include "ui/dialogs/stddialog.h"

namespace Windows {

namespace {

// Both forms build their inputs through AddInput, so a change to these sizes shows in every text
// field of the account and restoration forms.
constexpr int kInputWidth = 142, kInputHeight = 20, kInputVisible = 150;
// The directory bit of the Win32 file attributes, which FillAvailPlayers tests to skip plain files
// in the listing.
constexpr DWORD kDirectory = 16;

void ShowWarning(const char* key) {
  XStdDialog::Show(static_cast<STD_DIALOG_TYPE>(0), Online::LookupText(key), nullptr);
}

// Existence is tested by opening the file for reading, so a file that is there but cannot be
// opened counts as missing.
bool FileExists(const std::string& path) {
  XFileStream f;
  if (!f.Open(path.c_str(), XFileStream::OPEN_READ)) return false;
  f.Close();
  return true;
}

// Opens the lobby in the parent window; false when the program offers none.
bool OpenLobby(XWin* parent, int mode) {
  // The result tells the caller whether it may remove itself. On false nothing was opened, and a
  // caller that left anyway would take its own screen away with no lobby in its place.
  const auto& open = Online::installedOnlineHooks().openLobby;
  if (!open) {
    XSmartLog::WriteDebug("online: no lobby screen is installed; the screen stays");
    return false;
  }
  open(parent, mode);
  return true;
}

// A text of a form's input into a record field, cut to the field.
template <size_t N>
void Put(char (&field)[N], const char* text) {
  // strncpy writes no terminator when the text fills the N - 1 characters it may copy, so the last
  // byte is set by hand. In a field of 32, a text of 40 keeps its first 31 characters. A null text
  // gives an empty field.
  std::strncpy(field, text ? text : "", N - 1);
  field[N - 1] = '\0';
}

// Works from the window's present size, so the edges must be set before the call. On a 1024 x 768
// screen a 445 x 375 form lands at (579, 393).
void MoveToCorner(XWin* w) {
  const XScrData* s = XScrData::GetScreenData();
  w->MoveTo(s->screenWidth - w->width(), s->screenHeight - w->height());
}

}  // namespace

// ---- The player selection.

XSelectPlayerDialog::XSelectPlayerDialog() {
  mProfiles = new XUniversalMenu(MENU_TYPE_1);
  Add(mProfiles, false);
  mProfiles->MoveTo(mLeft, mTop);
  // The profiles are filled in before the action menu is placed, because that menu's position is
  // taken from the finished height of this one.
  const int found = FillAvailPlayers();

  mActions = new XUniversalMenu(MENU_TYPE_2);
  Add(mActions, false);
  mActions->MoveTo(mLeft, mProfiles->mTop + mProfiles->height() - MENU_OVERLAP);
  mActions->AddButton(makeFunctor(*this, &XSelectPlayerDialog::onCreateNewPlayer),
                      "igm_createprof");
  mActions->AddButton(makeFunctor(*this, &XSelectPlayerDialog::onRestoreProfile),
                      "igm_restoreprof");
  mActions->AddButton(makeFunctor(*this, &XSelectPlayerDialog::onBack), "mm_back");

  // With no profile to choose, the keyboard starts on the actions, where one can be created or
  // restored.
  SetFocus(found ? mProfiles : mActions);

  mRight = mLeft + WIDTH;
  mBottom = mTop + mProfiles->height() + mActions->height();
  onResize();
}

XSelectPlayerDialog::~XSelectPlayerDialog() = default;

int XSelectPlayerDialog::onDraw() {
  return XWin::onDraw();
}

int XSelectPlayerDialog::onAnyKeyDown() {
  // Returns at once, since onBack has already removed this screen and the default key handling
  // should not run on it afterwards.
  if (isKeyDown(1)) return onBack();
  return XWin::onAnyKeyDown();
}

int XSelectPlayerDialog::onResize() {
  MoveToCorner(this);
  return 0;
}

int XSelectPlayerDialog::FillAvailPlayers() {
  char pattern[260] = {};
  GetFullPathNameA("./save/*", sizeof(pattern), pattern, nullptr);
  WIN32_FIND_DATAA data{};
  HANDLE find = FindFirstFileA(pattern, &data);
  // A listing that cannot be started, as when there is no save folder, counts as no profiles and
  // is not reported.
  if (find == invalidFindHandle()) return 0;
  int added = 0;
  do {
    // The listing's name, cut to its field.
    const std::string name(data.cFileName, strnlen(data.cFileName, sizeof(data.cFileName)));
    if (!(data.dwFileAttributes & kDirectory) || name == "." || name == ".." || name == "default")
      continue;
    const std::string folder = "./save/" + name + "/";
    // One of the two files is enough for an entry. Neither is read here, so a damaged profile is
    // still listed and fails only when onSelectPlayer opens it.
    if (FileExists(folder + "profile2.bin") || FileExists(folder + "profile.bin")) {
      mProfiles->AddButton(name.c_str(), makeFunctor(*this, &XSelectPlayerDialog::onSelectPlayer));
      // The entry just added is the last item of the menu. Its window id is the key under which
      // onSelectPlayer later finds the uncut folder name.
      if (!mProfiles->mItems.empty()) mFolders[mProfiles->mItems.back()->mId] = name;
      added = 1;
    }
  } while (FindNextFileA(find, &data));
  FindClose(find);
  return added;
}

// The hold keeps current alive until its own Remove has returned. next is added first, while
// current still knows its parent. Callers that pass this must treat their screen as gone
// afterwards and do no more than return.
void ReplaceScreen(XWin* current, XWin* next) {
  XPtr<XWin> self(current);
  if (current->mParent)
    current->mParent->Add(next, false);
  else
    next->Invalidate();
  current->Remove();
}

int XSelectPlayerDialog::onSelectPlayer(XCtrlItem* item) {
  // A null item or one without a recorded folder ends the call with nothing opened.
  const auto found = item ? mFolders.find(item->mId) : mFolders.end();
  if (found == mFolders.end()) return 0;
  // A copy, because the map belongs to this screen and the dialogs below run their own loops
  // before the name is last used.
  const std::string folder = found->second;
  XPtr<XWin> self(this);
  if (!XPlayerProfile::OpenProfile(folder.c_str())) {
    XSmartLog::WriteError("online: the profile \"%s\" cannot be read", folder.c_str());
    const std::string text = "The profile " + folder + " cannot be read.";
    XStdDialog::Show(static_cast<STD_DIALOG_TYPE>(0), text.c_str(), nullptr);
    // The screen may have been closed while the message box ran, so it takes the focus back only
    // if it is still valid.
    if (mValid) SetFocus(mProfiles);
    return 0;
  }
  if (XPlayerProfile::PasswordLost()) {
    // Without its password the profile cannot log in: the player enters it
    // again in the restoration form.
    ShowWarning("profile_password_lost");
    if (mValid) ReplaceScreen(this, new XRestoreProfile);
    return 0;
  }
  // The player name is set before the lobby opens, so the lobby starts with the chosen profile's
  // name. The screen then removes itself only if a lobby really opened.
  XPlayerProfile::SetLoggedPlayerName(folder.c_str());
  if (OpenLobby(mParent.get(), 2)) Remove();
  return 0;
}

int XSelectPlayerDialog::onCreateNewPlayer() {
  ReplaceScreen(this, new XCreateNewPlayeDialog);
  return 0;
}

int XSelectPlayerDialog::onRestoreProfile() {
  ReplaceScreen(this, new XRestoreProfile);
  return 0;
}

int XSelectPlayerDialog::onBack() {
  ReplaceScreen(this, new XFirstMenu);
  return 0;
}

// Switches to the "default" profile, which the selection never lists, and builds a new selection
// so that the folders are read again.
int XSelectPlayerDialog::onLogout() {
  XPlayerProfile::OpenProfile("default");
  ReplaceScreen(this, new XSelectPlayerDialog);
  return 0;
}

// The same way into the lobby as onSelectPlayer, but with whatever profile is already open:
// nothing is loaded or checked here.
int XSelectPlayerDialog::onNetGame() {
  XPtr<XWin> self(this);
  if (OpenLobby(mParent.get(), 2)) Remove();
  return 0;
}

int XSelectPlayerDialog::onNextMenu() {
  ReplaceScreen(this, new XTrainWithAIMenu);
  return 0;
}

int XSelectPlayerDialog::onMultiplay() {
  ReplaceScreen(this, new XSelectPlayerDialog);
  return 0;
}

int XSelectPlayerDialog::onOptions() {
  auto* settings = new XSettingsDialog;
  settings->DoModal(true);
  return 0;
}

int XSelectPlayerDialog::onExit() {
  XPtr<XWin> self(this);
  if (enEngine::theEngine) enEngine::theEngine->quitRequested();
  Remove();
  return 0;
}

// ---- The forms.

XAccountForm::XAccountForm(int width, int height, const char* background) {
  mRight = mLeft + width;
  mBottom = mTop + height;
  // The form reaches its corner before a derived constructor adds controls, which AddInput and
  // AddButton place relative to mLeft and mTop.
  MoveToCorner(this);
  mBackground = CreateAlphaSprite(background);
}

XAccountForm::~XAccountForm() = default;

int XAccountForm::onDraw() {
  // Drawn before the children so that the controls lie over it. Without the image the form still
  // works, on a bare background.
  if (mBackground) mBackground->draw(float(mLeft), float(mTop));
  return XWin::onDraw();
}

int XAccountForm::onAnyKeyDown() {
  // The two tests are independent: with cursor down and cursor up held together, the focus moves
  // forward and then back again.
  if (isKeyDown(208) || isKeyDown(28)) NextFocused();
  if (isKeyDown(200)) PrevFocused();
  return 0;
}

int XAccountForm::onResize() {
  MoveToCorner(this);
  return 0;
}

XTextInputCtrl* XAccountForm::AddInput(int x, int y, int limit, bool password) {
  XRect r{0, 0, kInputWidth, kInputHeight};
  auto* input = new XTextInputCtrl(&r, limit, kInputVisible, password);
  Add(input, false);
  input->MoveTo(mLeft + x, mTop + y);
  return input;
}

void XAccountForm::AddButton(Functor0<int> action, const char* key, int x, int y) {
  auto* button = new XLocalButton(action, key);
  Add(button, false);
  button->MoveTo(mLeft + x, mTop + y);
}

void XAccountForm::BackToSelection() {
  ReplaceScreen(this, new XSelectPlayerDialog);
}

// The form removes itself only when a lobby was opened; otherwise it stays with what the player
// typed.
void XAccountForm::OnToLobby() {
  XPtr<XWin> self(this);
  if (OpenLobby(mParent.get(), 1)) Remove();
}

XCreateNewPlayeDialog::XCreateNewPlayeDialog()
    : XAccountForm(WIDTH, HEIGHT, "Online_registration_background.dds") {
  mAlias = AddInput(220, 59, ALIAS_LIMIT, false);
  mPassword = AddInput(220, 90, PASSWORD_LIMIT, true);
  mName = AddInput(220, 120, NAME_LIMIT, false);
  mEmail = AddInput(220, 151, EMAIL_LIMIT, false);
  // A click on the box triggers nothing by itself. onNow reads its state at the moment the request
  // is built.
  mSendConfig = new XCheckBox("", true, makeFunctor(*this, &XCreateNewPlayeDialog::DummyCallback));
  Add(mSendConfig, false);
  mSendConfig->MoveTo(mLeft + 64, mTop + 260);
  AddButton(makeFunctor(*this, &XCreateNewPlayeDialog::onNow), "mb_register", 100, 302);
  AddButton(makeFunctor(*this, &XCreateNewPlayeDialog::onLater), "mb_cancel", 240, 302);
  mCountry = new XCountrySelectCtrl(false);
  Add(mCountry, false);
  mCountry->MoveTo(mLeft + 220, mTop + 183);
  SetFocus(mAlias);
}

XCreateNewPlayeDialog::~XCreateNewPlayeDialog() = default;

int XCreateNewPlayeDialog::onNow() {
  // Several dialogs run their own loops below, and the form can be closed during any of them. The
  // hold keeps its members readable, and the mValid tests tell whether it may still take the
  // focus.
  XPtr<XWin> self(this);
  if (!mAlias->GetText()[0] || !mPassword->GetText()[0]) {
    ShowWarning("warning_040");
    // The focus goes to the first gap: the alias when that is empty, else the password.
    SetFocus(mAlias->GetText()[0] ? mPassword : mAlias);
    return 0;
  }
  char confirmed[XConfirmPasswordDlg::CONFIRMED_SIZE] = {};
  int cancelled = 1;
  {
    auto* confirm = new XConfirmPasswordDlg;
    // The hold outlasts the modal loop, so the typed confirmation can be copied out before
    // Invalidate ends the dialog.
    XPtr<XWin> hold(confirm);
    cancelled = confirm->DoModal(false);
    std::memcpy(confirmed, confirm->mConfirmed, sizeof(confirmed));
    confirm->Invalidate();
  }
  if (cancelled || !mValid) return 0;
  // The comparison ignores case, so "Secret" confirms "SECRET". What is sent and stored is the
  // text of the form's own field, not the confirmation.
  if (strcasecmp(confirmed, mPassword->GetText()) != 0) {
    // The copy is wiped before the warning opens, so it does not stay in memory while the box
    // waits for the player.
    std::memset(confirmed, 0, sizeof(confirmed));
    ShowWarning("warning_081");
    SetFocus(mPassword);
    return 0;
  }
  std::memset(confirmed, 0, sizeof(confirmed));

  char config[256] = {};
  // Without the tick, or without an engine, config stays empty. It is packed all the same, so the
  // request has the same number of fields either way.
  if (mSendConfig->mChecked && enEngine::theEngine) enEngine::theEngine->getConfigString(config);
  XPacket request, reply;
  // The fields carry no names, so their order is the agreement with the server: request number,
  // name, email, country, alias, password, configuration.
  request.PackInt(Online::REQ_CREATE_ACCOUNT);
  request.PackText(mName->GetText());
  request.PackText(mEmail->GetText());
  request.PackText(mCountry->GetText());
  request.PackText(mAlias->GetText());
  request.PackText(mPassword->GetText());
  request.PackText(config);

  XPtr<XConnectionDialog> dialog(new XConnectionDialog(true));
  int32_t result = -1;
  MESSAGE_RECORD message;
  // The reply is parsed only after a successful exchange. Failure of either step ends the same
  // way: the connection dialog is removed and the form stays for another try.
  if (!dialog->SentPacket(&request, &reply, Online::LookupText("nc_001")) ||
      !Online::ReadCreateAccountReply(reply, result, message)) {
    dialog->Remove();
    if (mValid) SetFocus(mName);
    return 0;
  }
  // Any result but 0 is a refusal, and no local profile is made for it.
  if (result != 0) {
    // The server's explanation; an unreadable one shows empty.
    auto* box = new XNetMessageBox(message);
    XPtr<XWin> hold(box);
    box->DoModal(false);
    dialog->Remove();
    box->Invalidate();
    if (mValid) SetFocus(mName);
    return 0;
  }
  P_PROFILE record;
  Put(record.name, mName->GetText());
  Put(record.alias, mAlias->GetText());
  Put(record.password, mPassword->GetText());
  Put(record.country, mCountry->GetText());
  Put(record.email, mEmail->GetText());
  const int created = XPlayerProfile::CreateProfile(&record);
  // CreateProfile has had its use of the password by now, so this copy is wiped whether or not the
  // profile was made.
  std::memset(record.password, 0, sizeof(record.password));
  if (created) {
    ShowWarning("warning_073");
    dialog->Remove();
    XPlayerProfile::SetLoggedPlayerName(mAlias->GetText());
    OnToLobby();
    return 0;
  }
  // Here the server has accepted the account but the local profile could not be made. The
  // connection dialog shows this and runs until the player closes it, then the form returns.
  dialog->AddMessage(Online::LookupText("nc_002"));
  SetFocus(dialog.get());
  dialog->MainLoop();
  dialog->Remove();
  if (mValid) SetFocus(mName);
  return 0;
}

int XCreateNewPlayeDialog::onLater() {
  BackToSelection();
  return 0;
}

XRestoreProfile::XRestoreProfile() : XAccountForm(WIDTH, HEIGHT, "Restore_Profile_background.dds") {
  mAlias = AddInput(147, 58, ALIAS_LIMIT, false);
  mPassword = AddInput(147, 88, PASSWORD_LIMIT, true);
  SetFocus(mAlias);
  AddButton(makeFunctor(*this, &XRestoreProfile::onRestore), "mb_restore", 65, 121);
  AddButton(makeFunctor(*this, &XRestoreProfile::onCancel), "mb_cancel", 190, 121);
}

XRestoreProfile::~XRestoreProfile() = default;

int XRestoreProfile::onRestore() {
  XPtr<XWin> self(this);
  SetFocus(nullptr);
  // This dialog is given the typed alias and password, so the login itself tests them; account
  // creation uses the other constructor, as no account exists yet.
  XPtr<XConnectionDialog> dialog(new XConnectionDialog(mAlias->GetText(), mPassword->GetText()));
  XPacket request, reply;
  request.PackInt(Online::REQ_RESTORE_PROFILE);
  // The reply's content is not read: a successful exchange is taken as the server's acceptance.
  if (!dialog->SentPacket(&request, &reply, Online::LookupText("nc_003"))) {
    dialog->Remove();
    return 0;
  }
  // Only the alias and password are known here, so the name, country and email are left as the
  // record starts out.
  P_PROFILE record;
  Put(record.alias, mAlias->GetText());
  Put(record.password, mPassword->GetText());
  const int created = XPlayerProfile::CreateProfile(&record);
  std::memset(record.password, 0, sizeof(record.password));
  if (created) XPlayerProfile::SetLoggedPlayerName(mAlias->GetText());
  dialog->Remove();
  // The lobby opens only if the profile was made and the form is still there. Otherwise the form
  // stays as it is.
  if (created && mValid) OnToLobby();
  return 0;
}

int XRestoreProfile::onCancel() {
  BackToSelection();
  return 0;
}

}  // namespace Windows
