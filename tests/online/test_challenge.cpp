// The challenge dialog against the loopback lobby server: the player list
// from request 55 kept seven days in the store, its filters and orders, the
// send button's states, the challenge stored for the next refresh, the
// return game's prefilled dialog, messages and the player information.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "challenge_fixture.h"
#include "frontend/controls/racelogo.h"
#include "frontend/scenarios/scenariolist.h"
#include "online/base/onlinetime.h"
#include "online/dialogs/challengedialog.h"
#include "online/dialogs/playerinfodialog.h"
#include "online/net/protocol.h"
#include "online/store/clientstorage.h"
#include "platform/settings/profile.h"
#include "ui/controls/button.h"
#include "ui/controls/checkbox.h"
#include "ui/controls/scrollbar.h"
#include "ui/controls/textctrl.h"

namespace {

using namespace Windows;
using Store = Online::XClientStorage;
namespace fs = std::filesystem;

// Seconds in a day, the unit of the test clock onlinetest::gNow.
constexpr int64_t kDay = 86400;

// carol cannot be disturbed; dave last logged in 8 days ago, erin 7.
constexpr const char* kPlayers =
    "account carol pw3 status=2 country=Chile wins=9 rank=5 login=3\n"
    "account dave pw4 country=Norway wins=2 rank=8 login=8 email=dave@example.com "
    "text=Dave_here\n"
    "account erin pw5 country=Norway wins=30 rank=2 login=7\n";

// A test starts the loopback server with Serve(), opens the dialog and then compares three things:
// what the list shows, which requests reached the server and what was written to the store. The
// base fixture supplies the typed text (typed, okText) and records the lobby modes asked for in
// lobbyModes.
class ChallengeDialog : public onlinetest::LobbyDialogTest {
 protected:
  void SetUp() override {
    LobbyDialogTest::SetUp();
    // A second map whose file name has capitals.
    fs::copy_file("scenarios/net/archipelago.scn", "scenarios/net/Islands.scn");
  }
  void TearDown() override {
    // The sort order is static in the record type and so outlives the dialog. Without this reset,
    // a test that sorts by wins would change the order the next one starts with.
    PLAYER6_RECORD::sort_type = 0;
    PLAYER6_RECORD::direction = 1;
    LobbyDialogTest::TearDown();
  }
  // Drive() comes first because opening the dialog already talks to the server, and the exchange
  // must be able to run by then.
  XChallengeDialog* Open() {
    Drive();
    auto* d = new XChallengeDialog();
    mMain->Add(d, false);
    return d;
  }
  // Reads the records that passed the filters, in sorted order. These include the ones scrolled
  // out of view, for which no row exists.
  static std::vector<std::string> Shown(XChallengeDialog* d) {
    std::vector<std::string> out;
    for (const auto& r : d->mList->mRecords) out.emplace_back(r.alias);
    return out;
  }
  // Counts over the whole life of the server, so a second opening that asks again gives 2, not 1.
  int Asked(int code) {
    int n = 0;
    for (int c : mServer.Requests()) n += c == code;
    return n;
  }
  static void SelectMap(XChallengeDialog* d, const char* file) {
    d->mMaps->SelectScenarioByName(file);
    // Checked at once, because a map that was not found would otherwise show up only later as a
    // disabled button or a wrong challenge.
    ASSERT_STREQ(d->mMapName, file);
  }
};

TEST_F(ChallengeDialog, ThePlayersComeFromTheServerAndAreKeptSevenDays) {
  // kPlayers adds to the accounts the server has anyway, which is why admin, alice and bob appear
  // too. dave is missing from the lists below because his login is 8 days old.
  ASSERT_TRUE(Serve({}, kPlayers));
  XChallengeDialog* d = Open();
  EXPECT_EQ(Asked(Online::REQ_PLAYERS), 1);
  // By name; the recent-login filter is on by default.
  EXPECT_EQ(Shown(d), (std::vector<std::string>{"admin", "alice", "bob", "carol", "erin"}));
  EXPECT_TRUE(fs::exists("save/alice/net/pll.bin"));
  EXPECT_TRUE(fs::exists("save/alice/net/pllt.bin"));
  d->Remove();

  // By the clock erin's login is now 13 days old. The list was stored 6 days ago, and 13 - 6 = 7
  // still passes the filter.
  onlinetest::gNow += 6 * kDay;
  d = Open();
  EXPECT_EQ(Asked(Online::REQ_PLAYERS), 1) << "the stored list is used";
  // Six days after storing, the logins are counted from the storing.
  EXPECT_EQ(Shown(d), (std::vector<std::string>{"admin", "alice", "bob", "carol", "erin"}));
  d->Remove();

  // Together with the 6 days above the list is now 8 days old, one more than it may be kept.
  onlinetest::gNow += 2 * kDay;
  d = Open();
  EXPECT_EQ(Asked(Online::REQ_PLAYERS), 2) << "a list 8 days old is asked for again";
  d->Remove();
}

TEST_F(ChallengeDialog, AFailedListIsStoredEmptyAndAskedForAtTheNextOpening) {
  Tools::LobbyServer::Options options;
  options.hostile = Tools::LobbyHostility::ErrorText;
  // Only the player list is answered with an error text; the other requests work, so the dialog
  // itself can still open.
  options.hostileCode = Online::REQ_PLAYERS;
  ASSERT_TRUE(Serve(options, kPlayers));
  XChallengeDialog* d = Open();
  EXPECT_TRUE(d->mList->mRecords.empty());
  EXPECT_TRUE(d->mList->Rows().empty());
  d->Remove();
  d = Open();
  // The clock has not moved, so age is not the reason for the second request: an empty stored list
  // is not taken as a usable one.
  EXPECT_EQ(Asked(Online::REQ_PLAYERS), 2);
  d->Remove();
}

// The filter is a plain function of a record, a filter and the time given in it, so it is tested
// without a server or a dialog.
TEST(PlayerFilter, CountryAndRecentLogin) {
  const int64_t now = 1'700'000'000;
  struct Case {
    const char* name;
    const char* filterCountry;
    const char* country;
    bool recent;
    int loginDaysAgo;
    int storedDaysAgo;
    bool shown;
  };
  const Case cases[] = {
      {.name = "all",
       .filterCountry = "All",
       .country = "Chile",
       .recent = false,
       .loginDaysAgo = 400,
       .storedDaysAgo = 0,
       .shown = true},
      {.name = "same country",
       .filterCountry = "Chile",
       .country = "Chile",
       .recent = false,
       .loginDaysAgo = 0,
       .storedDaysAgo = 0,
       .shown = true},
      {.name = "case counts",
       .filterCountry = "chile",
       .country = "Chile",
       .recent = false,
       .loginDaysAgo = 0,
       .storedDaysAgo = 0,
       .shown = false},
      {.name = "7 days",
       .filterCountry = "All",
       .country = "",
       .recent = true,
       .loginDaysAgo = 7,
       .storedDaysAgo = 0,
       .shown = true},
      {.name = "8 days",
       .filterCountry = "All",
       .country = "",
       .recent = true,
       .loginDaysAgo = 8,
       .storedDaysAgo = 0,
       .shown = false},
      {.name = "8 days before a list of 2",
       .filterCountry = "All",
       .country = "",
       .recent = true,
       .loginDaysAgo = 10,
       .storedDaysAgo = 2,
       .shown = false},
      {.name = "7 days before a list of 2",
       .filterCountry = "All",
       .country = "",
       .recent = true,
       .loginDaysAgo = 9,
       .storedDaysAgo = 2,
       .shown = true},
      {.name = "filter off",
       .filterCountry = "All",
       .country = "",
       .recent = false,
       .loginDaysAgo = 8,
       .storedDaysAgo = 0,
       .shown = true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PLAYER6_RECORD p;
    std::snprintf(p.country, sizeof(p.country), "%s", c.country);
    // The extra 60 seconds put each login slightly past a whole number of days. Seven days and a
    // minute must still count as 7, so the age is cut to whole days and not rounded up.
    p.last_login = XTime(now - c.loginDaysAgo * kDay - 60).ToXTIME();
    PLAYER_FILTER f;
    f.country = c.filterCountry;
    f.recentOnly = c.recent;
    // The age of the list is taken off the age of the login: 10 - 2 = 8 days is hidden, 9 - 2 = 7
    // is shown.
    f.storedDaysAgo = c.storedDaysAgo;
    f.now = now;
    EXPECT_EQ(PassesPlayerFilter(p, f), c.shown);
  }
}

TEST_F(ChallengeDialog, TheFiltersAndOrdersChangeTheList) {
  // The dialog reads the setting when it is made, so it has to be written before Open(). With the
  // filter off dave appears as well.
  enVelkorProfile::WriteInt("misc", "LoginFilter", 0);
  ASSERT_TRUE(Serve({}, kPlayers));
  XChallengeDialog* d = Open();
  EXPECT_FALSE(d->mRecent->mChecked);
  EXPECT_EQ(Shown(d), (std::vector<std::string>{"admin", "alice", "bob", "carol", "dave", "erin"}));

  // The handler takes the country from the text of the chosen item, so an item made by hand is
  // enough. It belongs to no window, and the test ends it itself with Invalidate().
  auto* norway = new XLocalTextCtrlItem("Norway", "mb_std_item", 0);
  d->onCountryFilter(norway);
  norway->Invalidate();
  EXPECT_EQ(Shown(d), (std::vector<std::string>{"alice", "dave", "erin"}));
  auto* all = new XLocalTextCtrlItem("All", "mb_std_item", 0);
  d->onCountryFilter(all);
  all->Invalidate();

  d->onWinsSort();  // from the name order: by wins, most first
  EXPECT_EQ(PLAYER6_RECORD::sort_type, 1);
  EXPECT_EQ(PLAYER6_RECORD::direction, 1);
  EXPECT_EQ(Shown(d), (std::vector<std::string>{"erin", "carol", "alice", "dave", "admin", "bob"}));
  d->onWinsSort();  // again: reversed
  EXPECT_EQ(PLAYER6_RECORD::direction, 0);
  // admin and bob keep their order in both directions. Reversing turns round the comparison of the
  // wins and does not flip the finished list, so players with equal wins stay as they were.
  EXPECT_EQ(Shown(d), (std::vector<std::string>{"admin", "bob", "dave", "alice", "carol", "erin"}));
  // A change of column starts in direction 1 again, although the wins were last sorted in
  // direction 0.
  d->onRankSort();
  EXPECT_EQ(PLAYER6_RECORD::sort_type, 2);
  EXPECT_EQ(PLAYER6_RECORD::direction, 1);

  // The check box turns the recent-login filter on and keeps the setting.
  d->mRecent->onLeftButtonUp(nullptr);
  // The default of -1 tells a setting that was never written from one that is off.
  EXPECT_EQ(enVelkorProfile::GetInt("misc", "LoginFilter", -1), 1);
  EXPECT_EQ(d->mList->mRecords.size(), 5u) << "dave is hidden";
  d->Remove();
}

TEST_F(ChallengeDialog, TheSendButtonNeedsAMapAndAnotherPlayerWhoMayBeDisturbed) {
  ASSERT_TRUE(Serve({}, kPlayers));
  XChallengeDialog* d = Open();
  struct Case {
    const char* player;  // null: none selected
    bool map;
    bool send, info;
  };
  // alice is the player logged in and carol has status 2. Both can be looked at and written to,
  // but not challenged. The case without a map has all buttons off although bob is selected.
  const Case cases[] = {{nullptr, true, false, false},
                        {"bob", false, false, false},
                        {"alice", true, false, true},
                        {"carol", true, false, true},
                        {"bob", true, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.player ? c.player : "nobody") + (c.map ? " with" : " without") +
                 " a map");
    d->mList->Clear();
    d->FillPlayersList();
    if (c.player) d->mList->SelectPlayer(c.player);
    // A map is selected in every case, so that the case without one really has to clear the name
    // and does not merely find it empty.
    SelectMap(d, "archipelago.scn");
    if (!c.map) {
      // The list left with no map selected.
      EXPECT_EQ(d->onSelectMap(nullptr), 1);
      EXPECT_STREQ(d->mMapName, "");
    }
    // The buttons take their states from the selection in Run(), so they are read only after it.
    d->Run();
    EXPECT_EQ(d->mSendButton->mState == XLocalButton::STATE_NORMAL, c.send);
    EXPECT_EQ(d->mInfoButton->mState == XLocalButton::STATE_NORMAL, c.info);
    // The message button follows the same condition as the information button, so both are
    // compared with the one column.
    EXPECT_EQ(d->mMessageButton->mState == XLocalButton::STATE_NORMAL, c.info);
  }
  d->Remove();
}

TEST_F(ChallengeDialog, ASentChallengeIsStoredPendingAndTheLobbyAsksToConnect) {
  ASSERT_TRUE(Serve({}, kPlayers));
  struct Case {
    RACE race;
    int turnState;  // index of the turn-time box's state
    const char* map;
    const char* player1;
    const char* player2;
    int32_t flags, random, days;
    const char* scenario;
  };
  // The race decides the seats. With HUMANS the sender is player2 and flags is 4; with ALIENS or a
  // random race the sender is player1 and flags is 2. The turn-time states 0, 2 and 3 give 1, 7
  // and 14 days. The map is stored without its extension and in lower case, so Islands.scn becomes
  // islands.
  const Case cases[] = {
      {HUMANS, 3, "archipelago.scn", "bob", "alice", 4, 0, 14, "archipelago"},
      {ALIENS, 0, "Islands.scn", "alice", "bob", 2, 0, 1, "islands"},
      {RACE_RANDOM, 2, "archipelago.scn", "alice", "bob", 2, 1, 7, "archipelago"},
  };
  int stored = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.map + std::to_string(c.race));
    lobbyModes.clear();
    XChallengeDialog* d = Open();
    // onSend() takes the dialog off its parent; this reference keeps it alive for the check of
    // mParent.
    XPtr<XWin> keep(d);
    d->mRaceLogo->SetRace(c.race);
    d->mTurnTime->SelectByIndex(c.turnState);
    SelectMap(d, c.map);
    d->mList->SelectPlayer("bob");
    typed = "Shall we?";
    d->onSend();
    // Sending opens the lobby in mode 4, while leaving with the back button opens it in mode 0.
    EXPECT_EQ(lobbyModes, std::vector<int>{4});
    EXPECT_FALSE(d->mParent) << "the dialog makes way for the lobby";

    myList<CHALLENGE3_RECORD> list;
    Store::RestoreChallengeList(list);
    // The list grows by one with each case and the new challenge is at its end. The macro
    // evaluates its arguments once, so the increment inside it is sound.
    ASSERT_EQ(list.size(), size_t(++stored));
    const CHALLENGE3_RECORD& last = list.back();
    EXPECT_STREQ(last.player1, c.player1);
    EXPECT_STREQ(last.player2, c.player2);
    EXPECT_EQ(last.flags, c.flags);
    EXPECT_EQ(last.random_race, c.random);
    // The challenge exists only in the local store so far: it is marked as new and its id is still
    // 0.
    EXPECT_EQ(last.pending, CHALLENGE3_RECORD::PENDING_NEW);
    EXPECT_EQ(last.challenge_id, 0u);
    EXPECT_EQ(last.min_rank, 1);
    EXPECT_EQ(last.max_rank, 10);
    EXPECT_EQ(last.option, 1);
    EXPECT_STREQ(last.scenario, c.scenario);
    EXPECT_STREQ(last.note, "Shall we?");
    // The limit is kept as a time in the year 2000 and not as a number of days, so it is read back
    // through GetTurnLimitDays().
    EXPECT_EQ(GetTurnLimitDays(last.turn_limit), c.days);
    EXPECT_EQ(last.turn_limit.year, 2000);
  }
  EXPECT_EQ(Asked(Online::REQ_CHALLENGES), 0) << "nothing is sent by the dialog";
}

TEST_F(ChallengeDialog, ACancelledTextStoresNothingAndTheDialogStays) {
  ASSERT_TRUE(Serve({}, kPlayers));
  XChallengeDialog* d = Open();
  XPtr<XWin> keep(d);
  SelectMap(d, "archipelago.scn");
  d->mList->SelectPlayer("bob");
  // From here on the text input is answered as cancelled.
  okText = false;
  d->onSend();
  EXPECT_TRUE(lobbyModes.empty());
  // The dialog is still on the main window and can be used further, as onBack() then shows.
  EXPECT_EQ(d->mParent.get(), mMain);
  EXPECT_FALSE(fs::exists("save/alice/net/chl2.bin"));
  d->onBack();
  EXPECT_EQ(lobbyModes, std::vector<int>{0});
  EXPECT_FALSE(d->mParent);
}

TEST_F(ChallengeDialog, AReturnGameOpensWithTheOpponentOnTopTheRaceAndTheMap) {
  // dave's last login is 8 days ago. With the filter on he would not be in the list and could not
  // be its first row.
  enVelkorProfile::WriteInt("misc", "LoginFilter", 0);
  ASSERT_TRUE(Serve({}, kPlayers));
  Drive();
  auto* d = new XChallengeDialog("dave", ALIENS, "Islands.scn");
  mMain->Add(d, false);
  EXPECT_EQ(d->mRaceLogo->race, ALIENS);
  EXPECT_STREQ(d->mMapName, "Islands.scn");
  ASSERT_FALSE(d->mList->Rows().empty());
  auto* top = static_cast<XPlayerInfoItem*>(d->mList->Rows().front().get());
  // By name dave would come after carol, so his place in the first row is due to the alias given
  // to the constructor.
  EXPECT_STREQ(top->mPlayer.alias, "dave");
  EXPECT_TRUE(top->isSelected());
  EXPECT_STREQ(d->mList->mSelectedAlias, "dave");

  // The race button: 1, random, 0, 1 ...
  std::vector<int> races;
  for (int i = 0; i < 3; ++i) {
    d->onChooseRace();
    races.push_back(d->mRaceLogo->race);
  }
  EXPECT_EQ(races, (std::vector<int>{RACE_RANDOM, HUMANS, ALIENS}));
  d->Remove();
}

TEST_F(ChallengeDialog, OnlyTheRowsThatFitAreMadeAndScrollingRemakesThem) {
  enVelkorProfile::WriteInt("misc", "LoginFilter", 0);
  ASSERT_TRUE(Serve({}, "players 40\n"));
  XChallengeDialog* d = Open();
  XSuperList* list = d->mList;
  // The 40 generated players are joined by admin, alice and bob.
  ASSERT_EQ(list->mRecords.size(), 43u);
  const int rowHeight = list->Rows().front()->height();
  // The integer division leaves out a row that would fit only in part.
  EXPECT_EQ(int(list->Rows().size()), list->height() / rowHeight);
  EXPECT_EQ(list->mScrollBar->mParent.get(), list) << "the bar shows while rows are hidden";
  // The argument is the index of the first record to show. The rows are made anew, so row pointers
  // taken before this call must not be used after it.
  list->ScrollCallBack(30);
  auto* top = static_cast<XPlayerInfoItem*>(list->Rows().front().get());
  EXPECT_STREQ(top->mPlayer.alias, list->mRecords[30].alias);

  // A click on a row selects its player.
  auto second = std::next(list->Rows().begin());
  // Mouse points are in window coordinates, so the point is taken from the row's own rectangle,
  // two pixels inside it. The second row shows record 30 + 1.
  XPoint p{(*second)->mLeft + 2, (*second)->mTop + 2};
  (*second)->onLeftButtonDown(&p);
  EXPECT_STREQ(list->mSelectedAlias, list->mRecords[31].alias);
  EXPECT_TRUE((*second)->isSelected());
  EXPECT_FALSE(list->Rows().front()->isSelected());
  d->Remove();
}

TEST_F(ChallengeDialog, AMessageReachesThePlayerAtOnce) {
  ASSERT_TRUE(Serve({}, kPlayers));
  XChallengeDialog* d = Open();
  SelectMap(d, "archipelago.scn");
  d->mList->SelectPlayer("bob");
  typed = "Hello bob";
  d->onMessage();
  EXPECT_EQ(Asked(Online::REQ_SEND_MESSAGE), 1);
  // The message is fetched over a connection of bob's own, which shows that the server has it and
  // not just the sender's dialog.
  auto bob = Login("bob", "secret2");
  ASSERT_TRUE(bob);
  XPacket request, reply;
  // A request starts with its code; this one needs no further fields.
  request.PackInt(Online::REQ_MESSAGES);
  ASSERT_EQ(Online::Exchange(*bob, request, reply), 1);
  std::vector<MESSAGE2_RECORD> messages;
  ASSERT_EQ(Online::ReadRecordList(reply, messages), 1);
  ASSERT_EQ(messages.size(), 1u);
  // In the receiver's list peer names the sender.
  EXPECT_STREQ(messages[0].peer, "alice");
  EXPECT_STREQ(messages[0].text, "Hello bob");

  okText = false;  // a cancelled message sends nothing
  d->onMessage();
  // The count is still 1 from the first message.
  EXPECT_EQ(Asked(Online::REQ_SEND_MESSAGE), 1);
  d->Remove();
}

// ---- The player information

class PlayerInfo : public onlinetest::LobbyDialogTest {
 protected:
  // The dialog for the player, built (its request answered); kept open.
  XPlayerInfoDialog* Build(const char* alias, int32_t rank = 3) {
    // The constructor itself asks the server for the details, so the exchange must be set up
    // before it runs.
    Drive();
    PLAYER6_RECORD p;
    std::snprintf(p.alias, sizeof(p.alias), "%s", alias);
    p.rank = rank;
    return new XPlayerInfoDialog(p);
  }
  // The texts of the dialog's text children at a height from its top.
  static std::vector<std::string> Row(XWin* d, int y) {
    // The offset is counted from the top of the dialog, and the texts come in the order they were
    // added: the label first, then the value.
    std::vector<std::string> out;
    for (const auto& c : d->mChildren)
      if (auto* t = dynamic_cast<XTextCtrl*>(c.get()); t && t->mTop - d->mTop == y)
        out.emplace_back(t->GetText());
    return out;
  }
  static XLocalButton* Button(XWin* d, const std::string& key) {
    for (const auto& c : d->mChildren)
      if (auto* b = dynamic_cast<XLocalButton*>(c.get()); b && keyOf(b) == key) return b;
    // Null means that the dialog has no such button, which some tests expect.
    return nullptr;
  }
};

TEST_F(PlayerInfo, TheDetailsFillTheRowsAndTheMailButtonOpensAMail) {
  // Only these keys have a text. The other labels are looked up without success and come out
  // empty, hence the "" in the rows below.
  for (const char* key : {"alias", "wins", "Private"}) onlinetest::Texts()[key] = key;
  ASSERT_TRUE(Serve({}, kPlayers));
  XPlayerInfoDialog* d = Build("dave", 2);
  // The dialog is not added to a parent, so this reference is what holds it during the test.
  XPtr<XWin> keep(d);
  EXPECT_EQ(Row(d, 70), (std::vector<std::string>{"alias", "dave"}));
  EXPECT_EQ(Row(d, 90), (std::vector<std::string>{"", "dave"}));
  EXPECT_EQ(Row(d, 110), (std::vector<std::string>{"Email:", "dave@example.com"}));
  EXPECT_EQ(Row(d, 130), (std::vector<std::string>{"", "Norway"}));
  EXPECT_EQ(Row(d, 150), (std::vector<std::string>{"", "Private"}));
  EXPECT_EQ(Row(d, 190), (std::vector<std::string>{"wins", "2"}));
  EXPECT_EQ(Row(d, 250).size(), 1u) << "another player's last login";
  XLocalButton* ok = Button(d, "mt_OK");
  XLocalButton* mail = Button(d, "mb_email");
  ASSERT_TRUE(ok && mail);
  EXPECT_EQ(ok->mLeft - d->mLeft, 80);
  EXPECT_EQ(mail->mLeft - d->mLeft, 300);
  EXPECT_EQ(ok->mTop - d->mTop, 335);
  // The dialog is 512 x 400 and centred on a screen of 800 x 600, which gives (144, 100).
  EXPECT_EQ(d->mLeft, (800 - 512) / 2);
  EXPECT_EQ(d->mTop, (600 - 400) / 2);
  d->onSendMail();
  EXPECT_EQ(onlinetest::OpenedAddresses(), std::vector<std::string>{"mailto:dave@example.com"});

  // Any key ends it.
  steps({[this] { press(KEY_SPACE); }});
  d->DoModal(false);
  EXPECT_EQ(mPass, 1u);
  d->Invalidate();
}

TEST_F(PlayerInfo, OwnInformationHasNoLastLoginAndNoAddressNoMailButton) {
  ASSERT_TRUE(Serve({}, kPlayers));
  // Rank 11 is outside the named ranks and is shown with the same name as rank 1.
  for (int rank : {1, 11}) {
    XPlayerInfoDialog* d = Build("alice", rank);
    EXPECT_TRUE(Row(d, 250).empty());
    EXPECT_EQ(Row(d, 150), (std::vector<std::string>{"", "Conscript"}));
    EXPECT_EQ(Button(d, "mb_email"), nullptr);
    ASSERT_NE(Button(d, "mt_OK"), nullptr);
    // A single button stands midway between the two places used when there is a mail button: (80 +
    // 300) / 2 = 190.
    EXPECT_EQ(Button(d, "mt_OK")->mLeft - d->mLeft, 190);
    d->Invalidate();
  }
}

TEST_F(PlayerInfo, AFailedRequestLeavesOnlyTheOkButton) {
  ASSERT_TRUE(Serve({}, kPlayers));
  // The server has no account of this name, so the request fails. The dialog is built all the
  // same, without detail rows, and can still be closed.
  XPlayerInfoDialog* d = Build("nobody");
  EXPECT_TRUE(Row(d, 70).empty());
  EXPECT_EQ(Button(d, "mb_email"), nullptr);
  ASSERT_NE(Button(d, "mt_OK"), nullptr);
  EXPECT_EQ(Button(d, "mt_OK")->mLeft - d->mLeft, 190);
  d->Invalidate();
}

TEST_F(PlayerInfo, ARowShowsTheStatusIconAliasWinsAndRank) {
  struct Case {
    int32_t status;
    const char* icon;
  };
  // The status 9 has no icon of its own and falls back to the one for 0.
  const Case cases[] = {{2, "Icon_red_DND.tga"},
                        {1, "Icon_yellow_busy.tga"},
                        {0, "Icon_green_ready.tga"},
                        {9, "Icon_green_ready.tga"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    PLAYER6_RECORD p;
    std::snprintf(p.alias, sizeof(p.alias), "zed");
    p.status = c.status;
    p.wins = 12;
    p.rank = 10;
    auto* row = new XPlayerInfoItem(&p);
    // The log collects the drawing of all windows, so it is emptied to leave only what this row
    // draws.
    uitest::drawLog().clear();
    row->onDraw();
    std::vector<std::string> drawn = uitest::drawLog();
    // Searches for a part of a line, so a check can name just the text, or the text with its
    // position.
    auto has = [&](const std::string& s) {
      for (const auto& l : drawn)
        if (l.find(s) != std::string::npos) return true;
      return false;
    };
    EXPECT_TRUE(has("sprite " + std::string(c.icon) + " 7,8"));
    EXPECT_TRUE(has("'zed' 30,10"));
    EXPECT_TRUE(has("'12'"));
    EXPECT_TRUE(has("'Marshal'"));
    row->Invalidate();
  }
}

}  // namespace
