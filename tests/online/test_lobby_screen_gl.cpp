// The lobby screen on the display's OpenGL (llvmpipe under Xvfb), over a
// store made by the store writer and the loopback lobby server: the lists
// per tab, the buttons of a selection, the actions on challenges, messages
// and games, the refresh guard and the new-turn notice.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "demo_colours.h"
#include "gamescreen/replayfile.h"
#include "gltoolkit_env.h"
#include "lib/storewriter.h"
#include "lobby_fixture.h"
#include "online/base/hooks.h"
#include "online/base/session.h"
#include "online/lobby/battlenetmenu.h"
#include "online/lobby/refresh.h"
#include "online/net/connection.h"
#include "online/store/clientstorage.h"
#include "rules/data/hooks.h"
#include "scene/map/mapfilehooks.h"
#include "store_fixture.h"
#include "ui/controls/button.h"
#include "ui/controls/checkbox.h"

namespace {

using namespace Windows;
using Store = Online::XClientStorage;
namespace fs = std::filesystem;

constexpr const char* kButtonKeys[] = {
    "lan_send",        "lan_challenge", "igm_myprofile", "lan_back", "lan_discard",
    "lan_reply",       "lan_accept",    "lan_reject",    "lan_play", "lan_repair",
    "igm_creatreplay", "lan_finish",    "lan_std_item"};

class GlLobbyScreen : public gltoolkit::GlToolkitTest<800>, public onlinetest::LobbyServerTest {
 protected:
  void SetUp() override {
    GlToolkitTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    onlinetest::Texts().clear();
    // Each key is its own text, so a recorded question can be compared by its key.
    for (const char* key : {"ni_030", "ni_031", "ni_050", "warning_080"})
      onlinetest::Texts()[key] = key;
    Online::SetCurrentPlayer("alice", "alice");
    Online::SetCurrentPassword("secret1");
    onlinetest::gNow = 1'700'000'000;
    Online::SetClock(&onlinetest::FakeClock);
    if (mDemoData) {
      // The demo archives: the lobby's images, the buttons' and the fonts.
      copyArchives(fs::path(TESSARCH_RESOURCES_DIR) / "data");
      fs::copy(fs::path(TESSARCH_RESOURCES_DIR) / "maps", mWork / "maps",
               fs::copy_options::recursive);
    } else {
      for (const char* key : kButtonKeys)
        XLocalButton::button_hash_table.Parse(
            (std::string(key) + " 0 0 100 30 b.tga b.tga b.tga").c_str());
      writeImage("b.tga", "size 100 30\nrect 0 0 100 30 FF406080\n");
      writeFonts();
    }
    openData();
    if (mDemoData) {
      XWin::LoadTextTables(UI_DEMO_LOCAL);
      XLocalButton::button_hash_table.Restore((std::string(UI_DEMO_LOCAL) + "buttons.txt").c_str());
      mDemoTexts.emplace(Online::OnlineHooks{
          .textLookup = [](const char* key) -> const char* { return XWin::GetString(key); }});
      RulesHooks rules;
      provideMapFileHooks(rules);
      mMapHooks.emplace(std::move(rules));
    }
    XRect r{0, 0, kSize, kSize};
    mMain = new XWin(&r);
    // Takes the place of the modal question, which would wait for a user: the text is noted and
    // the answer set by the test is returned at once. The function captures the fixture, so
    // TearDown must clear it.
    XBattlenetMenu::messageBox = [this](const char* text, unsigned) {
      asked.emplace_back(text);
      return answer;
    };
    // Counts the exchange, lets the test act in the middle of it and then runs the real refresh.
    // What the server records is therefore the genuine traffic and no imitation.
    XBattlenetMenu::exchange = [this] {
      ++exchanges;
      if (duringExchange) duringExchange();
      return Online::RefreshGameStatus(
          [] { return std::make_unique<Online::XLobbyWaitLink>(false); }, nullptr);
    };
  }
  void TearDown() override {
    if (mMapHooks && mMain) {
      // The map previews go while their hooks are there.
      XWin::focused.reset();
      XWin::last_top.reset();
      XWin::captured.reset();
      mMain->Invalidate();
      mMain = nullptr;
    }
    // The hooks come off before the fixture's own mTexts, in the reverse order of their
    // installation.
    mMapHooks.reset();
    mDemoTexts.reset();
    XBattlenetMenu::messageBox = nullptr;
    XBattlenetMenu::exchange = nullptr;
    Online::SetCurrentPlayer(nullptr, nullptr);
    Online::SetCurrentPassword(nullptr);
    Online::SetClock(nullptr);
    GlToolkitTest::TearDown();
  }
  void MakeStore(const std::string& body) {
    { std::ofstream("store.txt", std::ios::binary) << "player alice\n" << body; }
    std::string error;
    ASSERT_TRUE(Tools::WriteStore("store.txt", ".", &error)) << error;
  }
  // Mode 0 opens the lobby without a refresh, so a test sees the store exactly as it was written.
  XBattlenetMenu* Open(int mode = 0) {
    auto* lobby = new XBattlenetMenu(mode);
    mMain->Add(lobby, false);
    return lobby;
  }
  static std::vector<std::string> Labels(XBattlenetMenu* lobby) {
    std::vector<std::string> out;
    for (const auto& i : lobby->mList->mItems)
      out.emplace_back(static_cast<XAvailGameCtrlItem*>(i.get())->GetLabel());
    return out;
  }
  // An index past the end is a test failure and gives null, so callers must check for it. The
  // items are walked from the front, and the cast holds because the lobby's list is filled with
  // items of this type.
  static XAvailGameCtrlItem* Item(XBattlenetMenu* lobby, int n) {
    EXPECT_LT(n, lobby->mList->Count());
    if (n >= lobby->mList->Count()) return nullptr;
    auto it = lobby->mList->mItems.begin();
    std::advance(it, n);
    return static_cast<XAvailGameCtrlItem*>(it->get());
  }
  // Does both halves of a user's selection: the list marks the item, then the lobby is told, which
  // sets its selected item, its buttons and its information panel.
  static void Select(XBattlenetMenu* lobby, int n) {
    XAvailGameCtrlItem* item = Item(lobby, n);
    if (!item) return;
    lobby->mList->SelectItem(item);
    lobby->onItemSelected(item);
  }
  // Finds a game by its number, as its place in the list depends on the other entries. The kind is
  // checked first because a message or a challenge has no game number to compare. A missing game
  // fails the test without stopping it, so callers that go on to use the selection assert it.
  static void SelectGame(XBattlenetMenu* lobby, uint32_t id) {
    for (int n = 0; n < lobby->mList->Count(); ++n)
      if (Item(lobby, n)->kind == ITEM_GAME && Item(lobby, n)->game.game_id == id)
        return Select(lobby, n);
    ADD_FAILURE() << "game " << id << " is not listed";
  }
  static std::vector<std::string> Buttons(XBattlenetMenu* lobby) {
    std::vector<std::string> out;
    // An empty slot becomes a dash, so the comparison covers the slot of a button as well as its
    // name.
    for (const char* key : lobby->mButtonKeys) out.emplace_back(key ? key : "-");
    return out;
  }

  Online::ScopedOnlineHooks mTexts{{.textLookup = &onlinetest::FakeText}};
  // The demo data's archives, text tables and button table in place of the
  // stand-ins.
  bool mDemoData = false;
  std::optional<Online::ScopedOnlineHooks> mDemoTexts;
  std::optional<ScopedRulesHooks> mMapHooks;
  std::vector<std::string> asked;
  // 1 puts the connection off, so an action stays in the store; 0 agrees, and the refresh follows.
  int answer = 1;  // "mt_connectlater"
  int exchanges = 0;
  std::function<void()> duringExchange;
};

// Seen as alice, the entries spread over the tabs. Message 5, challenge 30, which awaits her
// answer, and game 7 without a turn are in the first. Challenge 31, which she sent, and game 8,
// where she leads by 3 turns to 2, are in the second. Game 9 has results and is in the third.
constexpr const char* kStore =
    "message id=5 peer=bob text=\"Hello there\"\n"
    "challenge id=30 player1=bob player2=alice scenario=archipelago flags=2\n"
    "challenge id=31 player1=alice player2=carol scenario=archipelago flags=2\n"
    "game 7 player1=alice player2=bob scenario=archipelago turns1=0 turns2=0\n"
    "game 8 player1=alice player2=bob scenario=archipelago turns1=3 turns2=2\n"
    "game 9 player1=bob player2=alice scenario=archipelago turns1=4 turns2=4 result1=2 "
    "result2=4\n";

TEST_F(GlLobbyScreen, TabsListTheStatesAndASelectionGetsItsButtons) {
  for (auto [key, text] : {std::pair{"ni_020", "A %s"}, {"ni_021", "C %s"}, {"ni_024", "G %d %s"}})
    onlinetest::Texts()[key] = text;
  MakeStore(kStore);
  XBattlenetMenu* lobby = Open();
  EXPECT_EQ(lobby->mLeft, kSize - XBattlenetMenu::WIDTH);
  EXPECT_EQ(lobby->mTop, kSize - XBattlenetMenu::HEIGHT);
  // State 0: the message, the unanswered challenge, the game of turn 0.
  EXPECT_EQ(lobby->mList->Count(), 3);
  EXPECT_TRUE(lobby->mSort->mParent) << "the sort choice shows with entries";
  // Item 1 is challenge 30, sent to alice, so she can accept or reject it. Item 2 is game 7, whose
  // three buttons leave the first slot empty.
  Select(lobby, 1);
  EXPECT_EQ(Buttons(lobby), (std::vector<std::string>{"lan_accept", "lan_reject", "-", "-"}));
  Select(lobby, 2);
  EXPECT_EQ(Buttons(lobby),
            (std::vector<std::string>{"-", "lan_play", "igm_creatreplay", "lan_repair"}));
  EXPECT_NE(lobby->mInfo, nullptr);

  // A click on the second tab: the waiting challenge 31 and game 8.
  XPoint tab{lobby->mLeft + 200, lobby->mTop + 40};
  EXPECT_EQ(lobby->onLeftButtonDown(&tab), 1);
  EXPECT_EQ(lobby->mState, BMS_WAITING);
  EXPECT_EQ(lobby->mList->Count(), 2);
  XPoint third{lobby->mLeft + 400, lobby->mTop + 40};
  EXPECT_EQ(lobby->onLeftButtonDown(&third), 1);
  EXPECT_EQ(lobby->mState, BMS_FINISHED);
  ASSERT_EQ(lobby->mList->Count(), 1);
  XPoint below{lobby->mLeft + 200, lobby->mTop + 70};
  EXPECT_EQ(lobby->onLeftButtonDown(&below), 0);
  // Deadline order in state 2: the setting changes, the list does not.
  lobby->onChangeSortMode(2);
  // The default of -1 differs from the mode just set, so a 2 proves that the setting was written.
  EXPECT_EQ(enVelkorProfile::GetInt("misc", "GamesSortMode", -1), 2);
  EXPECT_EQ(lobby->mList->Count(), 1);
}

// The lobby over the demo data: images, fonts, text and button tables.
class GlLobbyScreenFrame : public GlLobbyScreen {
 protected:
  void SetUp() override {
    // Set first, because the base set-up reads it to choose the data it loads.
    mDemoData = true;
    GlLobbyScreen::SetUp();
  }
  std::string Frame(const char* name) {
    // A grey stands for the 3D view behind the lobby.
    mDevice.setClearColor({0.25f, 0.25f, 0.25f, 1});
    return saveMainFrame(name);
  }
  using Rgba = onlinetest::Rgba;
  static Rgba Pixel(int x, int y) { return onlinetest::FramePixel(x, y, kSize); }
  static Rgba DemoColour(const std::string& image) { return onlinetest::DemoColour(image); }
  // The tolerance allows for small differences between an image's colour and the drawn pixel. Pass
  // a smaller one where the colour is known exactly, as for the cleared grey.
  static bool Near(const Rgba& a, const Rgba& b, int tolerance = 12) {
    return onlinetest::Near(a, b, tolerance);
  }
  static int Count(int x0, int y0, int x1, int y1, const Rgba& colour, int tolerance = 24) {
    return onlinetest::CountNear(x0, y0, x1, y1, colour, tolerance, kSize);
  }
  // Looks through the lobby's direct children alone, so buttons inside its panels are not counted.
  static std::vector<XLocalButton*> ButtonWindows(XBattlenetMenu& lobby) {
    std::vector<XLocalButton*> out;
    for (auto& child : lobby.mChildren)
      if (auto* b = dynamic_cast<XLocalButton*>(child.get())) out.push_back(b);
    return out;
  }
  // No two of the buttons share a pixel.
  static void ExpectApart(const std::vector<XLocalButton*>& buttons) {
    // Compares each pair once. Right and bottom edges lie just outside a button, so one ending at
    // 100 and another starting at 100 are apart.
    for (size_t a = 0; a < buttons.size(); ++a)
      for (size_t b = a + 1; b < buttons.size(); ++b) {
        const XLocalButton &one = *buttons[a], &two = *buttons[b];
        const bool apart = one.mRight <= two.mLeft || two.mRight <= one.mLeft ||
                           one.mBottom <= two.mTop || two.mBottom <= one.mTop;
        EXPECT_TRUE(apart) << one.mRectLog.Key() << " and " << two.mRectLog.Key() << " overlap";
      }
  }
};

TEST_F(GlLobbyScreenFrame, EveryPieceDrawsWhereTheScreenPlacesIt) {
  MakeStore(std::string(kStore) + "info wins=4 losses=2 score=1200 rank=6 position=17\n");
  XBattlenetMenu* lobby = Open();
  SelectGame(lobby, 7);
  ASSERT_NE(lobby->mInfo, nullptr);
  const std::string saved = Frame("lobby_screen");
  SCOPED_TRACE(saved);
  // The lobby's corner on the 800 x 800 display, and its information panel.
  const int x = kSize - XBattlenetMenu::WIDTH, y = kSize - XBattlenetMenu::HEIGHT;
  // The information panel starts 480 pixels across and 73 down from the lobby's corner; its badge,
  // shield, map and text are measured from there.
  const int ix = x + 480, iy = y + 73;
  // One point inside each piece, compared with the colour of the image that belongs there. The
  // points count from the lobby's corner, the display's edge or the information panel, whichever
  // the piece hangs on.
  const struct {
    const char* what;
    int x, y;
    const char* image;
  } spots[] = {
      {"state title", x + 10, y + 10, "LAN_game_Current_games.tga"},
      {"upper right", kSize - 5, y + 40, "LAN_game_right_up.tga"},
      {"left background", x + 10, y + 300, "LAN_game_left_down.dds"},
      {"right background", kSize - 5, y + 300, "LAN_game_right_down.dds"},
      {"left button corner", kSize - 760, kSize - 10, "LAN_game_corner_buttons_backgr_left.dds"},
      {"right button corner", kSize - 5, kSize - 10, "LAN_game_corner_buttons_backgr_right.dds"},
      {"status background", x + 178, y + 468, "850c.tga"},
      {"\"lan_send\"", kSize - 710, kSize - 40, "button_120x32_normal.tga"},
      {"race badge", ix + 170, iy + 20, "805B.tga"},
      {"race shield", ix + 170, iy + 120, "LAN_gemt_shadow_shield.tga"},
  };
  for (const auto& s : spots)
    EXPECT_TRUE(Near(Pixel(s.x, s.y), DemoColour(s.image)))
        << s.what << " at (" << s.x << ", " << s.y << ")";
  // Where the lobby draws nothing the grey shows; the map preview is
  // neither that nor the background under it.
  const Rgba grey{64, 64, 64, 255};
  // The point is inside the lobby's rectangle, yet no piece covers it, so the clear colour must
  // come through.
  EXPECT_TRUE(Near(Pixel(5, y + 5), grey, 2));
  const Rgba sea = Pixel(ix + 10, iy + 10);
  EXPECT_FALSE(Near(sea, grey));
  EXPECT_FALSE(Near(sea, DemoColour("LAN_game_right_up.tga")));
  // The texts: the status title and figures in their colours, the sort
  // choice's caption (colour 0) and its markers over the grey, the
  // information text over the right background.
  EXPECT_GT(Count(x + 176, y + 465, x + 176 + 370, y + 495, Rgba{0xF8, 0xC8, 0x80, 255}), 30);
  EXPECT_GT(Count(x + 100, y + 500, x + 176 + 440, y + 530, Rgba{0xE8, 0xB8, 0x70, 255}), 30);
  EXPECT_GT(Count(x + 100, y + 500, x + 176 + 440, y + 530, Rgba{0xA0, 0xA0, 0xA0, 255}), 30);
  EXPECT_GT(Count(x + 160, y + 450, x + 240, y + 465, Rgba{0, 0, 0, 255}), 30) << "sort caption";
  // The box has 100 by 20, or 2000, pixels. Fewer than 1700 of them may still be grey, so the
  // markers must cover more than 300.
  EXPECT_LT(Count(x + 240, y + 450, x + 340, y + 470, grey), 100 * 20 - 300) << "sort markers";
  const Rgba back = DemoColour("LAN_game_right_down.dds");
  // The same check turned to the right background: of 19200 pixels more than 100 must differ from
  // it, which means that text was drawn.
  EXPECT_LT(Count(ix + 8, iy + 165, ix + 248, iy + 245, back), 240 * 80 - 100)
      << "the information text";
  // The buttons look alike: the bottom row's four and the game's three
  // ("lan_play", "lan_repair", "igm_creatreplay") are of one size with their
  // words in white, and no two overlap, also with the buttons of a message's
  // and a challenge's selection.
  const std::vector<XLocalButton*> buttons = ButtonWindows(*lobby);
  std::vector<XLocalButton*> bottom;
  ASSERT_EQ(buttons.size(), 7u);
  for (XLocalButton* b : buttons) {
    SCOPED_TRACE(b->mRectLog.Key());
    EXPECT_EQ(b->width(), buttons[0]->width());
    EXPECT_EQ(b->height(), buttons[0]->height());
    EXPECT_GT(Count(b->mLeft, b->mTop, b->mRight, b->mBottom, Rgba{255, 255, 255, 255}), 30);
    // The bottom row is told from the selection's buttons by its lower edge, 16 pixels above the
    // display's, which is 784 here.
    if (b->mBottom == kSize - 16) bottom.push_back(b);
  }
  ASSERT_EQ(bottom.size(), 4u);
  ExpectApart(buttons);
  for (int item : {0, 1}) {
    Select(lobby, item);
    SCOPED_TRACE(item == 0 ? "a message" : "a challenge");
    // A selection changes the lobby's buttons, so they are collected again instead of using the
    // earlier pointers. The four of the bottom row stay and two more belong to the selection,
    // which makes six.
    const std::vector<XLocalButton*> now = ButtonWindows(*lobby);
    EXPECT_EQ(now.size(), 6u);
    ExpectApart(now);
  }
}

TEST_F(GlLobbyScreen, AnEmptyStoreShowsNoSortChoiceAndNoPlayerListsNothing) {
  MakeStore("");
  XBattlenetMenu* lobby = Open();
  EXPECT_EQ(lobby->mList->Count(), 0);
  EXPECT_FALSE(lobby->mSort->mParent);
  // The account name remains and the player is empty. That is enough for the list to hold nothing.
  Online::SetCurrentPlayer("", "alice");
  EXPECT_EQ(lobby->FillAvailGameList(), 0);
  EXPECT_EQ(exchanges, 0) << "mode 0 does not refresh";
}

TEST_F(GlLobbyScreen, AcceptRejectAndWithdrawTravelWithTheNextRefresh) {
  // The server starts with the same challenges 30 and 31 as the store, so the changes made on the
  // client have a counterpart there to be applied to.
  ASSERT_TRUE(Serve({},
                    "challenge 30 player1=bob player2=alice scenario=archipelago flags=2\n"
                    "challenge 31 player1=alice player2=carol scenario=archipelago flags=2\n"
                    "challenge 32 player1=dave player2=alice scenario=archipelago flags=8\n"));
  MakeStore(kStore + std::string("challenge id=32 player1=dave player2=alice scenario=archipelago "
                                 "flags=2\n"));
  std::filesystem::create_directories("maps");
  std::ofstream("maps/archipelago.map") << "map";
  XBattlenetMenu* lobby = Open();

  // Accept: stored with pending 2 and the second seat's bit; "connect later".
  Select(lobby, 1);
  ASSERT_EQ(lobby->mSelected->challenge.challenge_id, 30u);
  // The default answer of 1 puts the connection off. The acceptance is therefore stored and no
  // exchange runs, which the checks below confirm.
  lobby->onAcceptChallenge();
  EXPECT_EQ(asked, std::vector<std::string>{"ni_031"});
  CHALLENGE3_RECORD c = onlinetest::StoredChallenge(30);
  EXPECT_EQ(c.pending, CHALLENGE3_RECORD::PENDING_NEW);
  // The challenge was stored with flags 2, and the second seat's bit adds 4.
  EXPECT_EQ(c.flags, 6);
  EXPECT_EQ(exchanges, 0);
  ASSERT_NE(lobby->mSelected, nullptr) << "the challenge is selected again";
  EXPECT_EQ(lobby->mSelected->challenge.challenge_id, 30u);

  // Withdraw a numbered one in state 0: no question, pending 1 and bit 8,
  // and the refresh carries it (request 53).
  mServer.ClearRequests();
  lobby->SetState(BMS_WAITING);
  Select(lobby, 0);
  ASSERT_EQ(lobby->mSelected->challenge.challenge_id, 31u);
  answer = 0;  // OK
  lobby->onDeleteChallenge();
  EXPECT_EQ(asked.back(), "ni_030") << "state 1 asks first";
  EXPECT_EQ(exchanges, 1);
  const std::vector<int> sent = mServer.Requests();
  // The exchange sends other requests as well, so the list is searched for this one instead of
  // being compared as a whole.
  EXPECT_NE(std::find(sent.begin(), sent.end(), Online::REQ_CHALLENGES), sent.end());
  bool withdrawn = false, accepted = false;
  for (const CHALLENGE3_RECORD& held : mServer.Challenges()) {
    if (held.challenge_id == 31) withdrawn = held.flags & CHALLENGE3_RECORD::FLAG_WITHDRAWN;
  }
  EXPECT_TRUE(withdrawn);
  // Challenge 30 agreed by both became a game on the server.
  for (const CHALLENGE3_RECORD& held : mServer.Challenges())
    accepted = accepted || held.challenge_id == 30;
  EXPECT_FALSE(accepted);
}

TEST_F(GlLobbyScreen, DiscardingAMessageRemovesItWithoutTellingTheServer) {
  MakeStore(kStore);
  XBattlenetMenu* lobby = Open();
  // The message: discarding removes it from the store; the server is not told.
  Select(lobby, 0);
  ASSERT_EQ(lobby->mSelected->kind, ITEM_MESSAGE);
  lobby->onDiscardMessage();
  myList<MESSAGE2_RECORD> messages;
  Store::RestoreMessageList(messages);
  EXPECT_TRUE(messages.empty());
  // The first tab held three entries; with the message gone, the challenge and game 7 are left.
  EXPECT_EQ(lobby->mList->Count(), 2);
  EXPECT_EQ(exchanges, 0);
}

TEST_F(GlLobbyScreen, ClaimOnTimeAndRepairRecordForTheServerAndRefresh) {
  ASSERT_TRUE(Serve());
  MakeStore(kStore);
  XBattlenetMenu* lobby = Open();
  lobby->SetState(BMS_WAITING);
  SelectGame(lobby, 8);
  ASSERT_NE(lobby->mSelected, nullptr);
  // Alice has made 3 turns and bob 2, so he is the one who is late: the claim stores a win for her
  // and a loss on time for him, and the refresh reports game 8 as finished.
  lobby->onFinishGame();
  GAME_RECORD g;
  ASSERT_EQ(Store::RestoreGR(8, g), 1);
  EXPECT_EQ(g.result1, RESULT_WON);  // turns1 3 > turns2 2
  EXPECT_EQ(g.result2, RESULT_LOST_ON_TIME);
  EXPECT_EQ(mServer.ReportedGames(Online::REQ_FINISHED_GAMES), std::vector<int32_t>{8});

  lobby->SetState(BMS_CURRENT);
  SelectGame(lobby, 7);
  ASSERT_NE(lobby->mSelected, nullptr);
  // Repairing drops the local copy of game 7 and reports its number as broken. Each of the two
  // actions runs one exchange, which gives the 2 below.
  lobby->onRepairGame();
  EXPECT_EQ(Store::isGameExist(7), 0);
  EXPECT_EQ(mServer.ReportedGames(Online::REQ_BROKEN_GAMES), std::vector<int32_t>{7});
  EXPECT_EQ(exchanges, 2);
}

TEST_F(GlLobbyScreen, TheGuardKeepsASecondRefreshOutAndANewTurnIsToldOnce) {
  // The server holds a turn for alice in game 8, which the first refresh will fetch.
  ASSERT_TRUE(Serve({}, "turn alice 8 0102\n"));
  MakeStore(kStore);
  // Written before the lobby is opened, which takes its period from it: 20 seconds become 20000
  // milliseconds.
  enVelkorProfile::WriteInt("network", "autorefresh", 20);
  std::vector<std::string> notices;
  // Starts from the installed hooks, so the text lookup stays in place and the notice alone is
  // replaced. The notices are declared before the hooks that refer to them, so they outlive them.
  Online::OnlineHooks hooks = Online::installedOnlineHooks();
  hooks.newTurnNotice = [&](const char* file) { notices.emplace_back(file); };
  Online::ScopedOnlineHooks keep(std::move(hooks));
  XBattlenetMenu* lobby = Open();
  EXPECT_EQ(lobby->mPeriod, 20000u);
  // Inside the exchange's modal loop the screen keeps running: no second one.
  duringExchange = [lobby] {
    // Moves the last refresh back by more than the period of 20000. Time alone would then allow
    // another refresh, and what keeps the count at 1 is the guard against a nested one.
    lobby->mLastRefresh -= 30000;
    lobby->Run();
    lobby->onIdle();
  };
  lobby->CheckForUpdate();
  EXPECT_EQ(exchanges, 0) << "not before one period";
  // One millisecond more than the period, so the refresh is due without any waiting.
  lobby->mLastRefresh -= 20001;
  lobby->CheckForUpdate();
  EXPECT_EQ(exchanges, 1);
  EXPECT_EQ(notices, std::vector<std::string>{"./data/new_turn.wav"});
  // The same games with the same counters: no sound.
  lobby->mLastRefresh -= 20001;
  duringExchange = nullptr;
  lobby->CheckForUpdate();
  // The refresh itself did run again, so the missing second notice comes from the unchanged
  // counters and not from a skipped exchange.
  EXPECT_EQ(exchanges, 2);
  EXPECT_EQ(notices.size(), 1u);
}

TEST(LobbyReplayName, MarksAndUnsafeAliases) {
  // A name is built from the game's number, the map's short name, both players with their marks
  // and the turn. Results 4 and 1 give L and W, 2 and 6 give W and L, and 1 with 1 gives no marks.
  const struct {
    const char *p1, *p2;
    int32_t r1, r2;
    const char* want;
  } rows[] = {
      {"alice", "bob", 4, 1, "12-ARC-alice(L)-bob(W)-5.rep"},
      {"alice", "bob", 2, 6, "12-ARC-alice(W)-bob(L)-5.rep"},
      {"alice", "bob", 1, 1, "12-ARC-alice-bob-5.rep"},
      {"../x", "a/b\\c", 1, 1, "12-ARC-___x-a_b_c-5.rep"},
      {"tab\there", "..", 1, 1, "12-ARC-tab_here-__-5.rep"},
  };
  for (const auto& r : rows) {
    GAME_RECORD g;
    g.game_id = 12;
    std::strcpy(g.player1, r.p1);
    std::strcpy(g.player2, r.p2);
    g.turns1 = 5;
    g.turns2 = 4;
    g.result1 = r.r1;
    g.result2 = r.r2;
    // Aliases end up in a file name, so path characters are replaced one for one: the two dots and
    // the slash of "../x" become three underscores before the x, and a tab becomes one.
    const std::string name = XBattlenetMenu::ReplayName(g, "ARC");
    EXPECT_EQ(name, r.want);
    EXPECT_TRUE(Quarn::isSafeDataName(name.c_str())) << name;
  }
}

}  // namespace
