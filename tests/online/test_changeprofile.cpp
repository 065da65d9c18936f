// The online profile dialog against the loopback lobby server: the profile
// fetched with request 54, applied with 53 (a changed password confirmed
// first, a letter-case change not), the removal asked twice (33 only when
// both are confirmed), and the way back after a failed fetch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "challenge_fixture.h"
#include "online/dialogs/changeprofile.h"
#include "online/dialogs/confirmpassword.h"
#include "online/net/protocol.h"
#include "ui/controls/checkbox.h"
#include "ui/controls/editctrl.h"
#include "ui/controls/selectctrl.h"

namespace {

using namespace Windows;

// Each test starts a lobby with Serve, opens the dialog with Open and calls the dialog's handlers
// directly. The outcome is then read from the server's accounts and request log, from the names in
// fronts and from the dialog's own fields. Windows that come up during a handler are answered by
// the test's onFront hook.
class ChangeProfile : public onlinetest::LobbyDialogTest {
 protected:
  XChangeProfile* Open() {
    Drive();
    auto* d = new XChangeProfile();
    mMain->Add(d, false);
    return d;
  }
  // Counts over the whole request log, so a later check in the same test includes earlier requests
  // unless ClearRequests ran in between.
  int Asked(int code) {
    int n = 0;
    for (int c : mServer.Requests()) n += c == code;
    return n;
  }
  bool Fronted(const std::string& kind) {
    // The list keeps growing, so a test clears it right before the action it wants to judge.
    for (const auto& f : fronts)
      if (f == kind) return true;
    return false;
  }
  Tools::LobbyServer::Account Alice() {
    Tools::LobbyServer::Account a;
    // A failed lookup marks the test as failed but still returns a default account, so the
    // caller's checks go on.
    EXPECT_TRUE(mServer.GetAccount("alice", &a));
    return a;
  }
};

TEST_F(ChangeProfile, TheFetchedProfileIsShownAndAppliedBack) {
  ASSERT_TRUE(Serve({}, "account carol pw3 status=1 country=Chile email=c@example.com\n"));
  XChangeProfile* d = Open();
  EXPECT_STREQ(d->mName->GetText(), "alice");
  EXPECT_STREQ(d->mPassword->GetText(), "secret1");
  EXPECT_STREQ(d->mStatus->GetText(), "ni_plst02");
  EXPECT_EQ(d->mStatus->mParent.get(), d);
  d->mName->SetText("Alice Liddell");
  d->mEmail->SetText("alice@example.com");
  d->mStatus->Select("ni_plst01");
  d->mFlag->mChecked = 1;
  fronts.clear();
  d->onApply();
  EXPECT_FALSE(Fronted("XConfirmPasswordDlg")) << "the password did not change";
  EXPECT_EQ(Asked(Online::REQ_SET_ACCOUNT), 1);
  const auto a = Alice();
  EXPECT_STREQ(a.account.name, "Alice Liddell");
  EXPECT_STREQ(a.account.email, "alice@example.com");
  EXPECT_EQ(a.account.status, 1);
  EXPECT_EQ(a.account.flag, 1);
  EXPECT_EQ(a.password, "secret1");
  EXPECT_EQ(a.account.password[0], 0) << "the server keeps no password in the profile";
  d->Remove();
}

TEST_F(ChangeProfile, ALetterCaseChangeNeedsNoConfirmationAndAMismatchSendsNothing) {
  ASSERT_TRUE(Serve());
  XChangeProfile* d = Open();
  // Differs from "secret1" in letter case alone: no confirmation is asked, yet the new spelling
  // still reaches the server.
  d->mPassword->SetText("SECRET1");
  fronts.clear();
  d->onApply();
  EXPECT_FALSE(Fronted("XConfirmPasswordDlg"));
  EXPECT_EQ(Alice().password, "SECRET1");
  // The next logins use the password the local profile now keeps.
  Online::SetCurrentPassword("SECRET1");

  // A new password confirmed wrongly: the warning, the focus in the input.
  d->mPassword->SetText("newpass");
  // One apply brings up two windows: the confirmation gets a wrong text, and the warning that
  // follows is ended with Escape.
  onFront = [this](XWin* w) {
    if (auto* c = dynamic_cast<XConfirmPasswordDlg*>(w)) {
      c->mInput->SetText("otherpass");
      c->onOk();
    } else {
      press(KEY_ESCAPE);
    }
  };
  fronts.clear();
  d->onApply();
  EXPECT_TRUE(Fronted("XConfirmPasswordDlg"));
  EXPECT_TRUE(Fronted("XStdDialog")) << "warning_081";
  EXPECT_EQ(XWin::focused.get(), d->mPassword);
  EXPECT_EQ(Asked(Online::REQ_SET_ACCOUNT), 1) << "only the first apply was sent";

  // Confirmed in another letter case: sent as typed.
  onFront = [](XWin* w) {
    if (auto* c = dynamic_cast<XConfirmPasswordDlg*>(w)) {
      c->mInput->SetText("NEWPASS");
      c->onOk();
    }
  };
  Drive();
  d->onApply();
  EXPECT_EQ(Asked(Online::REQ_SET_ACCOUNT), 2);
  // The server must hold the spelling from the profile's own field, not the capitals typed into
  // the confirmation.
  EXPECT_EQ(Alice().password, "newpass");
  d->Remove();
}

TEST_F(ChangeProfile, RemovalAsksTwiceAndTellsTheServerOnlyWhenBothAreConfirmed) {
  ASSERT_TRUE(Serve());
  struct Case {
    // The results given to the message boxes in turn: 0 confirms, 1 refuses. With {0, 1} the
    // profile is removed, but the server is not told.
    std::vector<int> answers;
    bool removed, told;
  };
  const Case cases[] = {{{1}, false, false}, {{0, 1}, true, false}, {{0, 0}, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers.size() == 1 ? "refused" : c.told ? "both" : "first only");
    mServer.ClearRequests();
    XChangeProfile* d = Open();
    // A confirmed removal takes the dialog out of its parent, and mParent is still read
    // afterwards, so this reference keeps the dialog alive.
    XPtr<XWin> keep(d);
    size_t next = 0;
    std::vector<int> answers = c.answers;
    onFront = [&](XWin* w) {
      if (auto* m = dynamic_cast<XMessageBox*>(w)) {
        // A box beyond the scripted answers is refused.
        m->mResult = next < answers.size() ? answers[next++] : 1;
        m->BreakLoop();
      }
    };
    d->onRemoveProfile();
    // The hook refers to next and answers, which end with this pass of the loop.
    onFront = nullptr;
    EXPECT_EQ(next, c.answers.size());
    EXPECT_EQ(!d->mParent, c.removed) << "the selection took its place";
    EXPECT_EQ(Asked(Online::REQ_DELETE_ACCOUNT), c.told ? 1 : 0);
    if (d->mParent) d->Remove();
  }
}

TEST_F(ChangeProfile, AFailedFetchReturnsToTheLobby) {
  Tools::LobbyServer::Options options;
  options.hostile = Tools::LobbyHostility::ErrorText;
  options.hostileCode = Online::REQ_GET_ACCOUNT;
  ASSERT_TRUE(Serve(options));
  XChangeProfile* d = Open();
  XPtr<XWin> keep(d);
  // Opening only records the failure; the way back to the lobby is taken in Run, so lobbyModes is
  // still empty here.
  EXPECT_EQ(d->mFetchFailed, 1);
  EXPECT_TRUE(lobbyModes.empty());
  d->Run();
  EXPECT_EQ(lobbyModes, std::vector<int>{0});
  EXPECT_FALSE(d->mParent);
}

}  // namespace
