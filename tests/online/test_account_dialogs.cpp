// The way into online play as the player meets it: the server's notice box,
// the player selection over real profile folders, the account creation and
// restoration forms against the loopback lobby, and the password
// confirmation.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "account_fixture.h"
#include "frontend/controls/universalmenu.h"
#include "frontend/profiles/playerprofile.h"
#include "online/dialogs/confirmpassword.h"
#include "online/dialogs/netmessagebox.h"
#include "online/dialogs/playerdialogs.h"
#include "platform/settings/credentials.h"
#include "ui/controls/checkbox.h"
#include "ui/controls/editctrl.h"
#include "ui/controls/listctrl.h"
#include "ui/controls/textctrl.h"
#include "ui/dialogs/stddialog.h"

using namespace Windows;

namespace {

using onlinetest::OpenedUrls;

// Plays the dialogs with scripted input: a test queues closures with steps(), calls the method
// that blocks in a dialog, and the closures then act in turn on whatever window is in front. After
// the call returns, the tests compare the traces it left: the addresses opened, the lobbies
// recorded in mLobbies, the requests the loopback server logged, the profile files and the stored
// passwords. The steps therefore have to be queued before the blocking call, in the order in which
// the dialogs appear. The shared records are cleared between the rounds of a loop where an earlier
// round could have filled them.
MESSAGE_RECORD Notice(const char* text, const char* link) {
  MESSAGE_RECORD m;
  std::strncpy(m.text, text, sizeof(m.text) - 1);
  std::strncpy(m.link, link, sizeof(m.link) - 1);
  return m;
}

class NetMessageBox : public onlinetest::AccountTest {};

TEST_F(NetMessageBox, TheButtonsFollowTheLinkAndOnlyGoOpensAWebAddress) {
  struct Case {
    const char* name;
    const char* link;
    int key;  // the key that ends the box; -1: the last button
    int result;
    // A case that leaves this out expects that no address is opened.
    std::vector<std::string> opened = {};
    size_t buttons;
  };
  const Case cases[] = {
      {.name = "no link, Escape", .link = "", .key = KEY_ESCAPE, .result = 1, .buttons = 1},
      {.name = "link, OK",
       .link = "https://lobby.example/news",
       .key = KEY_RETURN,
       .result = 0,
       .buttons = 2},
      {.name = "link, go",
       .link = "https://lobby.example/news",
       .key = -1,
       .result = 1,
       .opened = {"https://lobby.example/news"},
       .buttons = 2},
      {.name = "link, Escape opens too",
       .link = "lobby.example",
       .key = KEY_ESCAPE,
       .result = 1,
       .opened = {"http://lobby.example"},
       .buttons = 2},
      {.name = "a mail address is no web link",
       .link = "mailto:ops@lobby.example",
       .key = -1,
       .result = 1,
       .buttons = 2},
      {.name = "another scheme",
       .link = "file:///etc/passwd",
       .key = -1,
       .result = 1,
       .buttons = 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The list is shared by all cases, so an address opened by one would otherwise count against
    // the next.
    OpenedUrls().clear();
    auto* box = new XNetMessageBox(Notice("Alias taken", c.link));
    EXPECT_EQ(box->mButtons.size(), c.buttons);
    steps({[&] {
      ASSERT_EQ(front(), box);
      if (c.key >= 0)
        press(c.key);
      else
        click(box->mButtons.back());
    }});
    EXPECT_EQ(box->DoModal(true), c.result);
    EXPECT_EQ(OpenedUrls(), c.opened);
  }
}

// The text fills its field to the last byte, so a reader that relied on a terminating zero would
// run past the end. The link is there to show that a quit, unlike Escape, does not open it.
TEST_F(NetMessageBox, ATextFillingTheWholeFieldIsCutAndAQuitAnswersZero) {
  MESSAGE_RECORD m = Notice("", "https://lobby.example/");
  std::memset(m.text, 'x', sizeof(m.text));  // no terminating zero
  auto* box = new XNetMessageBox(m);
  XPtr<XWin> hold(box);
  std::string shown;
  // The text is wrapped over several labels. Joined again they must give exactly as many
  // characters as the field has bytes: none lost at a line break and none picked up from beyond
  // the field.
  for (const TEXT_CTRL_REC& line : box->mText->mLines) shown += line.label->GetText();
  EXPECT_EQ(shown, std::string(sizeof(m.text), 'x'));
  steps({[&] { mEngine->requestQuit(); }});
  EXPECT_EQ(box->DoModal(false), 0);
  EXPECT_TRUE(OpenedUrls().empty());
  box->Invalidate();
  // Withdraws the quit request, so that it does not carry over into whatever runs the engine next.
  mEngine->mQuit = 0;
}

// ---- The player selection.

namespace fs = std::filesystem;

// Parent folders are made first because an output stream does not create them. An existing file is
// replaced, and without bytes the file is empty.
void Touch(const fs::path& file, const std::string& bytes = "") {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

// Text longer than its field is cut, and still ends in a zero.
P_PROFILE Profile(const char* alias, const char* password) {
  P_PROFILE p;
  std::snprintf(p.alias, sizeof(p.alias), "%s", alias);
  std::snprintf(p.password, sizeof(p.password), "%s", password);
  return p;
}

// Items that are not text entries are passed over. Sorting makes the result independent of the
// order in which the folders were read; it goes by character code, so capitals come first:
// Default, a_b, onlytwo.
std::vector<std::string> Entries(XUniversalMenu* menu) {
  std::vector<std::string> out;
  for (const auto& item : menu->mItems)
    if (auto* entry = dynamic_cast<XLocalTextCtrlItem*>(item.get()))
      out.emplace_back(entry->GetText());
  std::sort(out.begin(), out.end());
  return out;
}

class PlayerSelection : public onlinetest::AccountTest {
 protected:
  // From here on each lobby opening leaves an entry in mLobbies with its parent and mode, which
  // the tests read instead of looking for a lobby window.
  void SetUp() override {
    AccountTest::SetUp();
    RecordLobbyOpenings();
  }
  // The selection belongs to mMain once added. A test that still reads it after it has left its
  // parent must hold it with an XPtr of its own.
  XSelectPlayerDialog* Open() {
    auto* selection = new XSelectPlayerDialog;
    mMain->Add(selection, false);
    return selection;
  }
};

// The first selection is opened before any profile file exists and removed again, so that the
// second one reads the folders afresh.
TEST_F(PlayerSelection, ListsProfileFoldersButNeverDefaultAndFocusesTheList) {
  {
    XSelectPlayerDialog* empty = Open();
    EXPECT_TRUE(Entries(empty->mProfiles).empty());
    EXPECT_EQ(XWin::focused.get(), empty->mActions) << "no profiles: the actions have the focus";
    EXPECT_EQ(empty->mRight, 800);
    EXPECT_EQ(empty->mBottom, 600);
    empty->Remove();
  }
  // Each of these folders tests one rule. The name default is left out by exact case, so Default
  // is listed; profile2.bin alone is enough for onlytwo; a folder without a profile file and a
  // plain file are not listed.
  Touch("save/default/profile.bin");
  Touch("save/Default/profile.bin");
  Touch("save/onlytwo/profile2.bin");
  Touch("save/nothing/net/gml.bin");
  Touch("save/plainfile");
  // The dot cannot stay in the folder name: alias a.b is kept in the folder a_b, and the list
  // shows the folder.
  P_PROFILE dotted = Profile("a.b", "pw");
  ASSERT_EQ(XPlayerProfile::CreateProfile(&dotted), 1);
  XSelectPlayerDialog* selection = Open();
  EXPECT_EQ(Entries(selection->mProfiles), (std::vector<std::string>{"Default", "a_b", "onlytwo"}));
  EXPECT_EQ(XWin::focused.get(), selection->mProfiles);
  // The actions hang 12 pixels into the profiles' lower edge; the screen
  // keeps the bottom-right corner.
  EXPECT_EQ(selection->mActions->mTop, selection->mProfiles->mBottom - 12);
  EXPECT_EQ(selection->mRight, 800);
  EXPECT_EQ(selection->mBottom, 600);
  EXPECT_EQ(selection->width(), XSelectPlayerDialog::WIDTH);
}

TEST_F(PlayerSelection, ChoosingAProfileOpensItAndTheLobbyAnUnreadableOneNeither) {
  P_PROFILE bob = Profile("bob", "secret2");
  ASSERT_EQ(XPlayerProfile::CreateProfile(&bob), 1);
  Touch("save/broken/profile.bin", "abc");  // far short of a record
  // Created last on purpose: creating a profile also opens it, so alice is the open profile when
  // the broken one is chosen, and the checks can tell that she was left in place.
  P_PROFILE alice = Profile("alice", "secret1");
  ASSERT_EQ(XPlayerProfile::CreateProfile(&alice), 1);  // the open profile before

  XSelectPlayerDialog* selection = Open();
  // Finds the item by its folder in mFolders and not by its label, because a long label is cut and
  // would no longer match the name.
  auto entry = [&](const char* name) -> XCtrlItem* {
    for (const auto& item : selection->mProfiles->mItems) {
      auto folder = selection->mFolders.find(item->mId);
      if (folder != selection->mFolders.end() && folder->second == name) return item.get();
    }
    ADD_FAILURE() << name << " is not listed";
    return nullptr;
  };
  bool warned = false;
  // Queued before onSelectPlayer, which does not return until the warning has been ended with
  // Return. The flag carries the finding out of the step.
  steps({[&] {
    warned = Front<XStdDialog>() != nullptr && FrontShows("broken");
    press(KEY_RETURN);
  }});
  selection->onSelectPlayer(entry("broken"));
  EXPECT_TRUE(warned);
  EXPECT_TRUE(mLobbies.empty()) << "no lobby with the profile before";
  EXPECT_STREQ(XPlayerProfile::profile.alias, "alice");
  EXPECT_STREQ(XPlayerProfile::logged_player_name, "alice");
  EXPECT_EQ(selection->mParent.get(), mMain) << "the selection stays";

  // Choosing bob takes the selection out of mMain. Without this hold the check of its mParent
  // afterwards could read a destroyed window.
  XPtr<XWin> hold(selection);
  selection->onSelectPlayer(entry("bob"));
  EXPECT_STREQ(XPlayerProfile::profile.alias, "bob");
  EXPECT_STREQ(XPlayerProfile::profile.password, "secret2") << "from the credential store";
  EXPECT_STREQ(XPlayerProfile::logged_player_name, "bob");
  ASSERT_EQ(mLobbies.size(), 1u);
  EXPECT_EQ(mLobbies[0].parent, mMain);
  // An existing profile enters the lobby in mode 2; a created or restored one, in the tests
  // further down, in mode 1.
  EXPECT_EQ(mLobbies[0].mode, 2);
  EXPECT_FALSE(selection->mParent) << "the selection went";

  // A long alias: its label is cut to the entry, the whole folder opens.
  const char* longAlias = "averylongaliasthatfillsthefield";
  P_PROFILE longOne = Profile(longAlias, "pw");
  ASSERT_EQ(XPlayerProfile::CreateProfile(&longOne), 1);
  selection = Open();
  XPtr<XWin> holdAgain(selection);
  XCtrlItem* item = entry(longAlias);
  ASSERT_NE(item, nullptr);
  EXPECT_NE(static_cast<XLocalTextCtrlItem*>(item)->GetText(), std::string(longAlias));
  selection->onSelectPlayer(item);
  EXPECT_STREQ(XPlayerProfile::profile.alias, longAlias);
  EXPECT_EQ(mLobbies.size(), 2u);
}

// A profile whose saved password cannot be read: the player is told and
// led to the restoration form to enter it again; no lobby opens.
TEST_F(PlayerSelection, AProfileWhosePasswordCannotBeReadAsksForItAgain) {
  onlinetest::Texts()["profile_password_lost"] = "enter the password again";
  P_PROFILE bob = Profile("bob", "secret2");
  ASSERT_EQ(XPlayerProfile::CreateProfile(&bob), 1);
  const std::string store = Quarn::CredentialStore::folder() + "credentials.bin";
  std::string bytes;
  {
    std::ifstream in(store, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  ASSERT_FALSE(bytes.empty());
  // Flipping one bit of the last byte leaves the file present and at its full length, so the test
  // meets a damaged store and not a missing one. The profile file itself is untouched, so bob is
  // still listed.
  bytes.back() ^= 1;
  std::ofstream(store, std::ios::binary | std::ios::trunc) << bytes;

  XSelectPlayerDialog* selection = Open();
  XPtr<XWin> hold(selection);
  ASSERT_EQ(selection->mProfiles->mItems.size(), 1u);
  bool told = false;
  steps({[&] {
    told = Front<XStdDialog>() != nullptr && FrontShows("enter the password again");
    press(KEY_RETURN);
  }});
  selection->onSelectPlayer(selection->mProfiles->mItems.front().get());
  EXPECT_TRUE(told);
  EXPECT_TRUE(mLobbies.empty());
  EXPECT_FALSE(selection->mParent) << "the selection went";
  ASSERT_FALSE(mMain->mChildren.empty());
  // The form was added last, so it is the last child of mMain.
  EXPECT_STREQ(mMain->mChildren.back()->GetWindowClassName(), "XRestoreProfile");
  mMain->mChildren.back()->Remove();
}

TEST_F(PlayerSelection, TheActionsReplaceTheScreenInItsParent) {
  // onMultiplay puts a new selection in place of the old one, so the class name alone would not
  // show a change. The check that the held selection has lost its parent does.
  const std::pair<int (XSelectPlayerDialog::*)(), const char*> actions[] = {
      {&XSelectPlayerDialog::onCreateNewPlayer, "XCreateNewPlayeDialog"},
      {&XSelectPlayerDialog::onRestoreProfile, "XRestoreProfile"},
      {&XSelectPlayerDialog::onMultiplay, "XSelectPlayerDialog"},
  };
  for (const auto& [act, name] : actions) {
    SCOPED_TRACE(name);
    XSelectPlayerDialog* selection = Open();
    XPtr<XWin> hold(selection);
    (selection->*act)();
    EXPECT_FALSE(selection->mParent);
    ASSERT_FALSE(mMain->mChildren.empty());
    XWin* next = mMain->mChildren.back().get();
    EXPECT_STREQ(next->GetWindowClassName(), name);
    next->Remove();
  }
}

// ---- The account forms.

class AccountForms : public onlinetest::AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    RecordLobbyOpenings();
    ASSERT_TRUE(Serve());
    // Each text is its own key, so a step can recognise a message by the key it was looked up
    // with.
    for (const char* key :
         {"warning_040", "warning_073", "warning_081", "nc_001", "nc_002", "nc_003"})
      onlinetest::Texts()[key] = key;
  }
  // Only the alias and the password vary between tests. The name and the mail address are fixed,
  // and the creation test expects to find both in the server's account.
  XCreateNewPlayeDialog* Form(const char* alias, const char* password) {
    auto* form = new XCreateNewPlayeDialog;
    mMain->Add(form, false);
    form->mAlias->SetText(alias);
    form->mPassword->SetText(password);
    form->mName->SetText("Carol Jones");
    form->mEmail->SetText("carol@example.org");
    return form;
  }
  // A step: the confirmation is in front; the text typed, then OK.
  std::function<void()> Confirm(const std::string& text) {
    // The text is captured by value because the step runs later, inside onNow. Typing goes to
    // whichever window has the focus, so the focus is checked first; an input without it would
    // stay empty and the confirmation would fail for the wrong reason.
    return [this, text] {
      auto* confirm = Front<XConfirmPasswordDlg>();
      ASSERT_NE(confirm, nullptr);
      EXPECT_EQ(XWin::focused.get(), confirm->mInput);
      type(text);
      click(confirm->mOk);
    };
  }
  // A step: a standard dialog showing the text is in front; Return ends it.
  std::function<void()> Warned(const std::string& text) {
    return [this, text] {
      EXPECT_NE(Front<XStdDialog>(), nullptr);
      EXPECT_TRUE(FrontShows(text)) << text;
      press(KEY_RETURN);
    };
  }
  // Passwords are stored under the profile prefix followed by the alias. The result is false when
  // the store gives none for that name.
  static bool StoredPassword(const char* alias, std::string* secret) {
    return Quarn::CredentialStore::read(std::string(kProfileCredentialPrefix).append(alias).c_str(),
                                        secret);
  }
  // Logins do not show up here: a restoration logs in and then sends 56, and the list holds just
  // 56.
  std::vector<int> Requests() { return mServer.Requests(); }
};

TEST_F(AccountForms, CreationSendsTwelveOverTheServiceLoginAndOpensTheNewProfile) {
  // Each round needs an alias of its own, since the server refuses one that is already taken.
  for (bool sendConfig : {true, false}) {
    SCOPED_TRACE(sendConfig);
    const std::string alias = sendConfig ? "carol" : "dave";
    XCreateNewPlayeDialog* form = Form(alias.c_str(), "Secret9");
    XPtr<XWin> hold(form);
    // The box starts ticked, so a single click clears it.
    if (!sendConfig) click(form->mSendConfig);
    EXPECT_EQ(form->mSendConfig->mChecked != 0, sendConfig);
    // The first round left its lobby and its request behind; cleared here, the exact counts below
    // hold for the second round too.
    mLobbies.clear();
    mServer.ClearRequests();
    // The confirmation differs only in letter case: accepted.
    steps({Confirm("SECRET9"), WaitForWorker, WaitForWorker, Warned("warning_073")});
    form->onNow();
    EXPECT_EQ(Requests(), (std::vector<int>{12}));
    Tools::LobbyServer::Account account;
    ASSERT_TRUE(mServer.GetAccount(alias, &account));
    // The server gets the password as it was entered in the form, not the confirmation in
    // capitals.
    EXPECT_EQ(account.password, "Secret9");
    EXPECT_STREQ(account.account.name, "Carol Jones");
    EXPECT_STREQ(account.account.email, "carol@example.org");
    // The account carries system data just when the box was ticked: filled for carol, empty for
    // dave.
    EXPECT_EQ(!account.system.empty(), sendConfig) << account.system;
    // The profile on disk, its password only in the credential store.
    EXPECT_STREQ(XPlayerProfile::profile.alias, alias.c_str());
    EXPECT_STREQ(XPlayerProfile::logged_player_name, alias.c_str());
    const std::vector<unsigned char> file = ScratchDir::ReadAll("save/" + alias + "/profile.bin");
    // The file is exactly one record, so the search below covers the record's own password field
    // as well.
    ASSERT_EQ(file.size(), sizeof(P_PROFILE));
    EXPECT_EQ(std::string(file.begin(), file.end()).find("Secret9"), std::string::npos);
    std::string secret;
    EXPECT_TRUE(StoredPassword(alias.c_str(), &secret));
    EXPECT_EQ(secret, "Secret9");
    ASSERT_EQ(mLobbies.size(), 1u);
    EXPECT_EQ(mLobbies[0].mode, 1);
    EXPECT_EQ(mLobbies[0].parent, mMain);
    EXPECT_FALSE(form->mParent) << "the form went";
    EXPECT_TRUE(XWin::exclusive.empty()) << "the connection dialog closed";
  }
}

// Each case stops the creation before anything reaches the server: an empty field, a confirmation
// that differs in more than letter case (px for pw), a cancel, or a quit. The form must stay in
// its parent so that the player can go on.
TEST_F(AccountForms, NothingIsSentWithoutAnAliasPasswordOrMatchingConfirmation) {
  struct Case {
    const char* name;
    const char* alias;
    const char* password;
    std::vector<std::function<void()>> steps;
    // Read only by the cases whose name begins with "no ".
    bool focusOnAlias;
  };
  const Case cases[] = {
      {"no alias", "", "pw", {Warned("warning_040")}, true},
      {"no password", "erin", "", {Warned("warning_040")}, false},
      {"a different confirmation", "erin", "pw", {Confirm("px"), Warned("warning_081")}, false},
      {"the confirmation cancelled",
       "erin",
       "pw",
       {[this] { click(Front<XConfirmPasswordDlg>()->mCancel); }},
       false},
      {"a quit during the confirmation",
       "erin",
       "pw",
       {[this] {
         type("pw");
         mEngine->requestQuit();
       }},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    XCreateNewPlayeDialog* form = Form(c.alias, c.password);
    steps(c.steps);
    form->onNow();
    // The last case leaves a quit request set. It is cleared in every round, before the next use
    // of the engine.
    mEngine->mQuit = 0;
    EXPECT_EQ(mServer.Requests(), std::vector<int>{});
    EXPECT_FALSE(fs::exists("save/erin"));
    EXPECT_TRUE(mLobbies.empty());
    EXPECT_EQ(form->mParent.get(), mMain);
    // The case's name decides whether the focus is checked: an empty field takes the focus, the
    // alias before the password. A case renamed to begin with "no ", or no longer to do so,
    // changes what is tested.
    if (std::string(c.name).rfind("no ", 0) == 0) {
      EXPECT_EQ(XWin::focused.get(), c.focusOnAlias ? form->mAlias : form->mPassword);
    }
    form->Remove();
  }
}

// The server's seed already has an account alice, so the request is sent and refused. The notice
// carries a link, hence two buttons, and the last one opens the page about aliases. Afterwards the
// form is still there with the focus on the name.
TEST_F(AccountForms, ARefusalShowsTheServersNoticeAndMakesNoProfile) {
  XCreateNewPlayeDialog* form = Form("alice", "pw");
  bool shown = false;
  steps({Confirm("pw"), WaitForWorker, WaitForWorker, [&] {
           auto* box = Front<XNetMessageBox>();
           ASSERT_NE(box, nullptr);
           shown = FrontShows("This alias is taken.");
           EXPECT_EQ(box->mButtons.size(), 2u);
           click(box->mButtons.back());  // "mi_go"
         }});
  form->onNow();
  EXPECT_TRUE(shown);
  EXPECT_EQ(OpenedUrls(), (std::vector<std::string>{"http://127.0.0.1/aliases"}));
  EXPECT_FALSE(fs::exists("save/alice/profile.bin"));
  EXPECT_TRUE(mLobbies.empty());
  EXPECT_EQ(form->mParent.get(), mMain);
  EXPECT_EQ(XWin::focused.get(), form->mName);
  EXPECT_TRUE(XWin::exclusive.empty());
}

TEST_F(AccountForms, AnAccountWhoseProfileCannotBeWrittenShowsNc002) {
  // A plain file with the folder's name keeps save/frank from being created, which makes writing
  // the profile fail.
  Touch("save/frank", "a file where the folder should be");
  XCreateNewPlayeDialog* form = Form("frank", "pw");
  bool told = false;
  // The account is made on the server before the profile is written, so the failure comes after
  // both waits. It is shown as a line of the connection dialog, which stays open until Return.
  steps({Confirm("pw"), WaitForWorker, WaitForWorker, [&] {
           auto* d = Front<XConnectionDialog>();
           ASSERT_NE(d, nullptr);
           const auto lines = d->Connection().Lines();
           told = std::find(lines.begin(), lines.end(), "nc_002") != lines.end();
           press(KEY_RETURN);
         }});
  form->onNow();
  EXPECT_TRUE(told);
  Tools::LobbyServer::Account account;
  EXPECT_TRUE(mServer.GetAccount("frank", &account)) << "the account exists on the server";
  EXPECT_TRUE(mLobbies.empty());
  EXPECT_EQ(XWin::focused.get(), form->mName);
  EXPECT_TRUE(XWin::exclusive.empty());
}

TEST_F(AccountForms, RestoreLogsInSendsFiftySixAndWritesTheProfile) {
  // The folder exists before the restoration, with a store file but no profile. Restoring must add
  // the profile and leave these four bytes alone.
  Touch("save/bob/net/gml.bin", "kept");
  auto* form = new XRestoreProfile;
  mMain->Add(form, false);
  XPtr<XWin> hold(form);
  EXPECT_EQ(XWin::focused.get(), form->mAlias);
  EXPECT_EQ(form->mRight, 800);
  EXPECT_EQ(form->mBottom, 600);
  form->mAlias->SetText("bob");
  form->mPassword->SetText("wrong");
  // A wrong password: the login fails in the dialog, which waits for the
  // player; nothing is made and the form stays unfocused.
  steps({WaitForWorker, [this] { press(KEY_RETURN); }});
  form->onRestore();
  EXPECT_EQ(mServer.Requests(), std::vector<int>{});
  EXPECT_FALSE(fs::exists("save/bob/profile.bin"));
  EXPECT_EQ(form->mParent.get(), mMain);
  EXPECT_EQ(XWin::focused.get(), nullptr);

  form->mPassword->SetText("secret2");
  // Two waits this time, for the login and then for request 56. No key is needed, as the dialog
  // closes by itself on success.
  steps({WaitForWorker, WaitForWorker});
  form->onRestore();
  EXPECT_EQ(mServer.Requests(), (std::vector<int>{56}));
  EXPECT_STREQ(XPlayerProfile::profile.alias, "bob");
  EXPECT_STREQ(XPlayerProfile::logged_player_name, "bob");
  std::string secret;
  EXPECT_TRUE(StoredPassword("bob", &secret));
  EXPECT_EQ(secret, "secret2");
  EXPECT_EQ(ScratchDir::ReadAll("save/bob/net/gml.bin").size(), 4u) << "the folder's store stays";
  ASSERT_EQ(mLobbies.size(), 1u);
  EXPECT_EQ(mLobbies[0].mode, 1);
  EXPECT_FALSE(form->mParent);
}

TEST_F(AccountForms, TheFormsMoveTheFocusWithTheArrowsAndIgnoreEscape) {
  XCreateNewPlayeDialog* form = Form("", "");
  EXPECT_EQ(XWin::focused.get(), form->mAlias);
  press(208);  // cursor down
  EXPECT_EQ(XWin::focused.get(), form->mPassword);
  press(28);  // Enter
  EXPECT_EQ(XWin::focused.get(), form->mName);
  press(200);  // cursor up
  EXPECT_EQ(XWin::focused.get(), form->mPassword);
  // The focus starts on the password, moves down to the name and comes back up, so both keys must
  // have been handled, in that order.
  press(208, 200);  // down and up together: forward and back again
  EXPECT_EQ(XWin::focused.get(), form->mPassword);
  press(KEY_ESCAPE);
  EXPECT_EQ(form->mParent.get(), mMain);
  // Putting the creation off leads back to the player selection, where Escape just before had left
  // the form in place.
  form->onLater();
  ASSERT_FALSE(mMain->mChildren.empty());
  EXPECT_STREQ(mMain->mChildren.back()->GetWindowClassName(), "XSelectPlayerDialog");
}

}  // namespace
