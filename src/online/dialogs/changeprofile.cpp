// The online profile dialog.
#include "online/dialogs/changeprofile.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/base/effecttype.h"
#include "frontend/controls/racelogo.h"
#include "frontend/profiles/playerprofile.h"
#include "online/base/hooks.h"
#include "online/base/session.h"
#include "online/dialogs/confirmpassword.h"
#include "online/dialogs/lobbyrequest.h"
#include "online/dialogs/playerdialogs.h"
#include "online/dialogs/playerlist.h"
#include "online/net/protocol.h"
#include "platform/base/logging.h"
#include "ui/controls/button.h"
#include "ui/controls/checkbox.h"
#include "ui/controls/editctrl.h"
#include "ui/controls/selectctrl.h"
#include "ui/core/scrdata.h"
#include "ui/dialogs/dialogbox.h"
#include "ui/dialogs/stddialog.h"

namespace Windows {

namespace {

// Shows the account held by the lobby server in editable fields, sends changes back and removes
// the profile. The constructor builds the controls and then calls Fetch, which fills them or sets
// mFetchFailed; Run acts on that flag by going back to the lobby. onApply gathers the fields into
// one record, asks for a changed password a second time, and rewrites the local profile only after
// the request has succeeded. mStoredPassword, copied from the session at construction, is what the
// typed password is compared with.
constexpr unsigned kRemoveButtons = 0x4 | 0x2;  // "mt_OK", "mt_cancel"
constexpr EN_EFFECT_TYPE kRemoveSound = static_cast<EN_EFFECT_TYPE>(694);
constexpr int kConfirmLimit = 31;
// The order here is the order of the entries in the status box.
constexpr int32_t kStatuses[] = {STATUS_READY, STATUS_BUSY, STATUS_DO_NOT_DISTURB};

// The text of a key, or the key when the tables have none.
const char* KeyText(const char* key) {
  // StatusOfText compares with the result of this same lookup, so an entry shown by its bare key
  // is still recognised.
  const char* text = Online::LookupText(key);
  return text[0] ? text : key;
}

XTextInputCtrl* MakeInput(int limit, bool password) {
  XRect r{0, 0, XChangeProfile::INPUT_WIDTH, XChangeProfile::INPUT_HEIGHT};
  return new XTextInputCtrl(&r, limit, XChangeProfile::INPUT_VISIBLE, password);
}

// The text at the start of the input, shown from its beginning.
void ShowText(XTextInputCtrl* input, const char* text) {
  input->SetText(text);
  input->mCaretIndex = 0;
  input->mFirstVisible = 0;
  input->FitText();
}

// A question with "mt_OK" and "mt_cancel": 0 only for OK, never while the
// engine quits.
int Ask(const char* key, DWORD flags) {
  auto* box = new XMessageBox(Online::LookupText(key), kRemoveButtons, nullptr, kRemoveSound);
  XPtr<XWin> hold(box);
  box->mFlags = flags;
  int result = box->DoModal(false);
  // A quit turns even an OK into 1, so callers can't take it for consent.
  if (Online::QuitPending()) result = 1;
  box->Invalidate();
  return result;
}

}  // namespace

XChangeProfile::XChangeProfile() {
  mBackground = CreateAlphaSprite("My_profile_backlground.dds");
  mName = MakeInput(NAME_LIMIT, false);
  mEmail = MakeInput(EMAIL_LIMIT, false);
  mPassword = MakeInput(PASSWORD_LIMIT, true);
  mCountry = new XCountrySelectCtrl(false);
  // The callback has nothing to do, because onApply reads mChecked directly when it fills the
  // record.
  mFlag = new XCheckBox(Online::LookupText(""), false,
                        makeFunctor(*this, &XChangeProfile::DummyCallback));
  mStatus = new XSelectCtrl();
  for (int32_t status : kStatuses) mStatus->AddItem(KeyText(StatusKey(status)), false);
  Online::CopyRecordText(mStoredPassword, sizeof(mStoredPassword), Online::CurrentPassword());

  struct PLACE {
    XWin* w;
    int x, y;
  };
  for (const PLACE& p : {PLACE{mName, 220, 59}, PLACE{mEmail, 220, 90}, PLACE{mPassword, 220, 151},
                         PLACE{mFlag, 51, 203}}) {
    Add(p.w, false);
    p.w->MoveTo(mLeft + p.x, mTop + p.y);
  }
  struct BUTTON {
    const char* key;
    int (XChangeProfile::*handler)();
    int x, y;
  };
  const BUTTON buttons[] = {{"lan_remove", &XChangeProfile::onRemoveProfile, 140, 280},
                            {"mb_apply", &XChangeProfile::onApply, 95, 325},
                            {"mb_back", &XChangeProfile::onBack, 250, 325}};
  for (const BUTTON& b : buttons) {
    auto* button = new XLocalButton(makeFunctor(*this, b.handler), b.key);
    Add(button, false);
    button->MoveTo(mLeft + b.x, mTop + b.y);
  }
  mRight = mLeft + WIDTH;
  mBottom = mTop + HEIGHT;
  // The dialog is moved before Fetch runs, because Fetch places the country and status boxes
  // relative to mLeft and mTop.
  onResize();
  Fetch();
}

XChangeProfile::~XChangeProfile() {
  std::memset(mStoredPassword, 0, sizeof(mStoredPassword));
}

// The password field is filled from mStoredPassword, not from the reply. The status box joins the
// dialog only after a successful request; otherwise it is ended here and mStatus becomes null, so
// later code must test the pointer. The country box is added in both cases.
void XChangeProfile::Fetch() {
  XPacket request, reply;
  request.PackInt(Online::REQ_GET_ACCOUNT);
  if (!Online::SendLobbyRequest(request, reply, Online::LookupText("nc_021"))) {
    mFetchFailed = 1;
  } else {
    ACCOUNT_RECORD account;
    Online::TakeRecord(reply, account);
    mFlag->mChecked = account.flag ? 1 : 0;
    ShowText(mName, RecordText(account.name).c_str());
    ShowText(mEmail, RecordText(account.email).c_str());
    ShowText(mPassword, mStoredPassword);
    mCountry->Select(RecordText(account.country).c_str());
    Add(mStatus, false);
    mStatus->MoveTo(mLeft + 200, mTop + 237);
    // A status that is not in kStatuses leaves the selection as it was.
    for (int32_t status : kStatuses)
      if (account.status == status) mStatus->Select(KeyText(StatusKey(status)));
  }
  Add(mCountry, false);
  mCountry->MoveTo(mLeft + 220, mTop + 120);
  // The status box is the dialog's to end while it is not shown.
  if (!mStatus->mParent) {
    mStatus->Invalidate();
    mStatus = nullptr;
  }
}

int XChangeProfile::onResize() {
  XScrData* s = XScrData::GetScreenData();
  // Keeps the dialog in the bottom right corner: on a 1024 by 768 screen its top left corner is at
  // 584, 363.
  MoveTo(s->screenWidth - WIDTH, s->screenHeight - HEIGHT);
  return 0;
}

int XChangeProfile::onDraw() {
  if (mBackground) mBackground->draw(float(mLeft), float(mTop));
  return XWin::onDraw();
}

int XChangeProfile::Run() {
  XWin::Run();
  // The return waits until Run because ReplaceWithLobby needs mParent, which a dialog still being
  // constructed has not been given.
  if (mFetchFailed) ReplaceWithLobby();
  return 0;
}

// Works on the displayed text, not on an index. Null or unknown text gives STATUS_READY, which is
// also what onApply sends when there is no status box.
int XChangeProfile::StatusOfText(const char* text) {
  if (!text) return STATUS_READY;
  if (std::strcmp(text, KeyText("ni_plst00")) == 0) return STATUS_DO_NOT_DISTURB;
  if (std::strcmp(text, KeyText("ni_plst01")) == 0) return STATUS_BUSY;
  return STATUS_READY;
}

int XChangeProfile::onApply() {
  ACCOUNT_RECORD account;
  account.flag = mFlag->mChecked ? 1 : 0;
  Online::CopyRecordText(account.name, sizeof(account.name), mName->GetText());
  Online::CopyRecordText(account.email, sizeof(account.email), mEmail->GetText());
  Online::CopyRecordText(account.password, sizeof(account.password), mPassword->GetText());
  Online::CopyRecordText(account.country, sizeof(account.country), mCountry->GetText());

  if (strcasecmp(mPassword->GetText(), mStoredPassword) != 0) {
    auto* confirm = new XConfirmPasswordDlg();
    XPtr<XWin> hold(confirm);
    int result = confirm->DoModal(false);
    if (Online::QuitPending()) result = 1;
    char typed[kConfirmLimit + 1] = {};
    // The text has to be copied out before Invalidate, since the confirmation dialog's destructor
    // clears mConfirmed. The buffer takes 31 characters and the dialog confirms at most 15, so
    // nothing is cut.
    Online::CopyRecordText(typed, sizeof(typed), confirm->mConfirmed);
    confirm->Invalidate();
    if (result != 0) return 0;
    const bool same = strcasecmp(typed, mPassword->GetText()) == 0;
    std::memset(typed, 0, sizeof(typed));
    if (!same) {
      XStdDialog::Show(static_cast<STD_DIALOG_TYPE>(0), Online::LookupText("warning_081"), nullptr);
      SetFocus(mPassword);
      return 0;
    }
  }
  account.status = StatusOfText(mStatus ? mStatus->GetText() : nullptr);

  XPacket request, reply;
  request.PackInt(Online::REQ_SET_ACCOUNT);
  Online::PackRecord(request, account);
  std::memset(account.password, 0, sizeof(account.password));
  // The && keeps the local profile untouched when the request fails; the error is logged only when
  // the request succeeded and the local rewrite did not.
  if (Online::SendLobbyRequest(request, reply, Online::LookupText("nc_020")) &&
      !XPlayerProfile::UpdateProfile(mName->GetText(), mPassword->GetText(), mEmail->GetText(),
                                     mCountry->GetText()))
    XSmartLog::WriteError("profile: the local profile could not be rewritten");
  request.Clear();
  return 0;
}

// Cancelling the first question stops everything. The second decides only about the server:
// declining it skips the delete request, but the local profile is still removed and "default"
// opened.
int XChangeProfile::onRemoveProfile() {
  XPtr<XWin> self(this);
  if (Ask("ni_028", WIN_FLAG_FOCUS | WIN_FLAG_CAPTURE) != 0) return 0;
  const int second = Ask("ni_029", WIN_FLAG_CAPTURE);
  // A quit during either question removes nothing.
  if (Online::QuitPending()) return 0;
  if (second == 0) {
    XPacket request, reply;
    request.PackInt(Online::REQ_DELETE_ACCOUNT);
    Online::SendLobbyRequest(request, reply, Online::LookupText("nc_004"));
  }
  XPlayerProfile::RemoveProfile();
  XPlayerProfile::OpenProfile("default");
  // The parent is kept before Remove takes this dialog out, so the player selection can take its
  // place. Without a parent the new dialog has nowhere to be shown and is ended at once.
  XPtr<XWin> parent = mParent;
  auto* next = new XSelectPlayerDialog();
  if (parent)
    parent->Add(next, false);
  else
    next->Invalidate();
  Remove();
  return 0;
}

int XChangeProfile::onBack() {
  ReplaceWithLobby();
  return 0;
}

void XChangeProfile::ReplaceWithLobby() {
  XPtr<XWin> self(this);
  XPtr<XWin> parent = mParent;
  // Cleared before the hook is looked up, so Run tries the return only once even when no lobby can
  // be opened. In that case the dialog stays where it is.
  mFetchFailed = 0;
  const auto& open = Online::installedOnlineHooks().openLobby;
  if (!open) {
    XSmartLog::WriteDebug("profile: no lobby to return to");
    return;
  }
  open(parent.get(), 0);
  Remove();
}

}  // namespace Windows
