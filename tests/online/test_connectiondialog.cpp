// The connection dialog as the player meets it: the login and each request
// run modally and end by themselves, Escape, Return, Space and Cancel abort
// the connect, the login and a request (keys typed before it opened do not),
// a failure stays on screen until the player ends it, the log is drawn seven
// lines deep, and the lobby refresh runs through it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fake_input.h"
#include "lobby_fixture.h"
#include "modal_env.h"
#include "online/base/hooks.h"
#include "online/base/session.h"
#include "online/lobby/battlenetmenu.h"
#include "online/net/connectiondialog.h"
#include "online/net/protocol.h"
#include "online/store/clientstorage.h"
#include "platform/settings/profile.h"
#include "settings_env.h"

using namespace Windows;
using namespace Windows::Online;

namespace {

using Lines = std::vector<std::string>;
using uitest::drawLog;

class ConnectionDialog : public uitest::ModalTest, public onlinetest::LobbyServerTest {
 protected:
  void SetUp() override {
    ModalTest::SetUp();
    addButton("mt_cancel");
    onlinetest::Texts().clear();
    onlinetest::ConnectionTextsAreTheirKeys();
    mHooks.emplace(OnlineHooks{.textLookup = &onlinetest::FakeText});
  }
  void TearDown() override {
    mHooks.reset();
    XLocalButton::button_hash_table.Clear();
    ModalTest::TearDown();
  }

  static XConnectionDialog* dialog() { return dynamic_cast<XConnectionDialog*>(front()); }
  // A step: waits until the worker asked for the loop's end or has ended.
  static void waitForWorker() {
    XConnectionDialog* d = dialog();
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(d->Connection().WaitForBreakOrEnd(20000));
  }
  static bool logged(const std::string& text) {
    for (const std::string& l : testenv::takeLines())
      if (l.find(text) != std::string::npos) return true;
    return false;
  }

  onlinetest::ScopedByteTimeout mWait{5000};
  std::optional<ScopedOnlineHooks> mHooks;
};

TEST_F(ConnectionDialog, TheLoginAndARequestEndTheirLoopsByThemselves) {
  ASSERT_TRUE(Serve());
  steps({waitForWorker});
  auto* d = new XConnectionDialog("alice", "secret1");
  EXPECT_EQ(d->Result(), 1);
  EXPECT_EQ(front(), d);
  EXPECT_TRUE(d->isFocused());
  XPacket players, reply;
  players.PackInt(REQ_PLAYERS);
  players.PackInt(0);
  steps({waitForWorker});
  EXPECT_EQ(d->SentPacket(&players, &reply, "players"), 1);
  std::vector<PLAYER6_RECORD> list;
  EXPECT_EQ(ReadRecordList(reply, list), 1);
  EXPECT_EQ(list.size(), 3u);

  // Ten lines leave the last seven, drawn 14 pixels apart inside the box.
  for (int i = 3; i <= 10; ++i) d->AddMessage(("line " + std::to_string(i)).c_str());
  d->onDraw();
  const int live = mGraphics.mLiveStrings;
  drawLog().clear();
  d->onDraw();
  EXPECT_EQ(mGraphics.mLiveStrings, live) << "the next frame makes no more strings";
  Lines drawn, expected;
  for (const std::string& l : drawLog())
    if (l.find("'line ") != std::string::npos) drawn.push_back(l);
  for (int i = 0; i < 7; ++i)
    expected.push_back("text 'line " + std::to_string(i + 4) + "' " +
                       std::to_string(d->mLeft + 60) + "," + std::to_string(d->mTop + 25 + 14 * i) +
                       " 00000000");
  EXPECT_EQ(drawn, expected);

  d->Remove();  // closes the connection
  // The renderer draws a text after onDraw: the seven lines lived until
  // the dialog went.
  EXPECT_GE(live - mGraphics.mLiveStrings, 7);
  EXPECT_TRUE(mServer.WaitClosedConnections(1, 20000));
}

TEST_F(ConnectionDialog, EscapeReturnSpaceAndCancelAbortTheConnectTheLoginAndARequest) {
  // Only the player's abort and the dialog's end can end these waits.
  onlinetest::ScopedByteTimeout longWait(10 * 60 * 1000);
  onlinetest::ScopedConnectTimeout longConnect(10 * 60 * 1000);
  enum Phase { CONNECT, LOGIN, REQUEST };
  struct Input {
    const char* name;
    int key;  // -1: the Cancel button
  };
  const Input inputs[] = {
      {"Escape", KEY_ESCAPE}, {"Return", KEY_RETURN}, {"Space", KEY_SPACE}, {"Cancel", -1}};
  for (Phase phase : {CONNECT, LOGIN, REQUEST}) {
    for (const Input& input : inputs) {
      SCOPED_TRACE(std::string(input.name) + " in phase " + std::to_string(phase));
      auto abort = [&] {
        if (input.key >= 0)
          press(input.key);
        else
          click(dialog()->mButtons.at(0));
      };
      onlinetest::SilentPort silent;
      Tools::LobbyServer server;
      Tools::LobbyServer::Options options;
      options.hostile = Tools::LobbyHostility::Silence;
      options.hostileCode = phase == LOGIN ? 0 : int{REQ_ACCOUNT_STATE};
      std::string error;
      ASSERT_TRUE(server.LoadSeed(onlinetest::kLobbySeed, &error));
      ASSERT_TRUE(server.Start(options, &error)) << error;
      if (phase == CONNECT) {
        ASSERT_TRUE(silent.Open());
      }
      const int port = phase == CONNECT ? silent.Port() : server.Port();
      PointSettingsAt(port);
      testenv::takeLines();

      XConnectionDialog* d = nullptr;
      XPacket state, reply;
      state.PackInt(REQ_ACCOUNT_STATE);
      if (phase == REQUEST) {
        steps({waitForWorker});
        d = new XConnectionDialog("alice", "secret1");
        ASSERT_EQ(d->Result(), 1);
        steps({[&] { ASSERT_TRUE(server.WaitForRequest(REQ_ACCOUNT_STATE, 20000)); }, abort});
        EXPECT_EQ(d->SentPacket(&state, &reply, "state"), 0);
        EXPECT_EQ(reply.GetCount(), 0);
      } else {
        // "nc_010" comes right before the connect.
        auto reached = [&] {
          if (phase == LOGIN)
            ASSERT_TRUE(server.WaitForLogins(1, 20000));
          else
            ASSERT_TRUE(dialog()->Connection().WaitForLines(1, 20000));
        };
        steps({reached, abort});
        d = new XConnectionDialog("alice", "secret1");
        EXPECT_EQ(d->Result(), 0);
      }
      EXPECT_EQ(mPass, 2u);  // the abort ended the loop
      // Nothing more is sent, nothing more is logged.
      const Lines lines = d->Connection().Lines();
      EXPECT_EQ(d->SentPacket(&state, &reply, "again"), 0);
      EXPECT_EQ(d->Connection().Lines(), lines);

      d->Remove();  // ends the worker's wait and closes the connection
      if (phase == CONNECT)
        EXPECT_TRUE(
            logged("cannot connect to 127.0.0.1:" + std::to_string(port) + ": Operation canceled"));
      else
        EXPECT_TRUE(server.WaitClosedConnections(1, 20000));
      EXPECT_TRUE(XWin::exclusive.empty());
    }
  }
}

// The keyboard yields one buffered key change a pass: on slow frames the
// changes of a note typed just before are still waiting when the dialog
// opens. They abort nothing; a Space pressed while it shows still does.
TEST_F(ConnectionDialog, KeysTypedBeforeItOpenedAbortNothing) {
  onlinetest::ScopedByteTimeout longWait(10 * 60 * 1000);
  ASSERT_TRUE(Serve({.hostile = Tools::LobbyHostility::Silence, .hostileCode = REQ_ACCOUNT_STATE}));
  enginetest::FakeDirectInput input;
  enKeyboard& keyboard = mEngine->mInput->mKeyboard;
  keyboard.mDevice = input.keyboard;
  input.keyboard->AddRef();
  auto typeKey = [&](DWORD code) {
    input.keyboard->push(code, 0x80);
    input.keyboard->push(code, 0);
  };
  // The engine's keyboard pass.
  auto poll = [&] {
    keyboard.checkIt();
    mEngine->HandleKeyboard();
  };
  // The end of "A friendly game": a space, then g, a, m and e.
  typeKey(KEY_SPACE);
  for (DWORD code : {0x22u, 0x1Eu, 0x32u, 0x12u}) typeKey(code);

  steps({[&] {
    waitForWorker();
    poll();
  }});
  auto* d = new XConnectionDialog("alice", "secret1");
  EXPECT_EQ(d->Result(), 1);
  EXPECT_EQ(mPass, 1u);

  XPacket state, reply;
  state.PackInt(REQ_ACCOUNT_STATE);
  steps({[&] {
    ASSERT_TRUE(mServer.WaitForRequest(REQ_ACCOUNT_STATE, 20000));
    typeKey(KEY_SPACE);
    poll();
  }});
  EXPECT_EQ(d->SentPacket(&state, &reply, "state"), 0);
  EXPECT_EQ(mPass, 1u);  // the Space ended the loop
  d->Remove();
  EXPECT_TRUE(mServer.WaitClosedConnections(1, 20000));
}

TEST_F(ConnectionDialog, AFailureStaysOnScreenUntilThePlayerEndsIt) {
  ASSERT_TRUE(Serve());
  XConnectionDialog* shown = nullptr;
  steps({waitForWorker, [&] { shown = dialog(); }, [] {}, [&] { press(KEY_ESCAPE); }});
  auto* d = new XConnectionDialog("alice", "wrong");
  EXPECT_EQ(mPass, 4u);  // the worker's end ended no loop
  EXPECT_EQ(shown, d);
  EXPECT_EQ(d->Result(), 0);
  EXPECT_TRUE(d->Connection().WorkerEnded());
  EXPECT_EQ(d->Connection().Lines(),
            (Lines{"nc_010", "nc_014", "nc_032", "nc_031", "nc_015", "nc_016"}));
  d->Remove();
}

TEST_F(ConnectionDialog, WithNoLobbyTheRefusalIsDrawnUntilThePlayerEndsIt) {
  ASSERT_TRUE(StartLobby());
  const int port = mServer.Port();
  mServer.Stop();
  PointSettingsAt(port);
  Lines drawn;
  const auto draw = [&] {
    drawLog().clear();
    dialog()->onDraw();
    for (const std::string& l : drawLog())
      if (l.rfind("text 'nc_", 0) == 0) drawn.push_back(l.substr(0, l.find(' ', 6)));
  };
  steps({waitForWorker, draw, [&] { press(KEY_ESCAPE); }});
  auto* d = new XConnectionDialog(true);
  EXPECT_EQ(d->Result(), 0);
  EXPECT_EQ(drawn, (Lines{"text 'nc_010'", "text 'nc_011'", "text 'nc_012'", "text 'nc_012b'",
                          "text 'nc_015'", "text 'nc_016'"}));
  d->Remove();
}

TEST_F(ConnectionDialog, TheLobbyRefreshRunsThroughItAndShowsTheNewScore) {
  std::filesystem::create_directories("save/alice/net");
  SetCurrentPlayer("alice", "alice");
  SetCurrentPassword("secret1");
  addButton("mt_OK");
  onlinetest::Texts()["ne_010"] = "[ne_010]";
  onlinetest::Texts()["ne_011"] = "[ne_011 %d]";
  PLAYER_LOGIN_INFO2 before;
  before.score = 1200;
  before.rank = 3;
  ASSERT_EQ(XClientStorage::StorePlayeInfo(before), 1);
  ASSERT_TRUE(Serve());
  Tools::LobbyServer::Account alice;
  ASSERT_TRUE(mServer.GetAccount("alice", &alice));
  alice.info.score = 1250;
  mServer.SetAccount("alice", alice);
  // Every loop of the refresh: the connection's waits end by themselves,
  // the message box once the player has seen it.
  int boxPasses = 0;
  bool noticeDrawn = false;
  auto pass = [&] {
    if (XConnectionDialog* d = dialog()) {
      ASSERT_TRUE(d->Connection().WaitForBreakOrEnd(20000));
    } else if (front() && std::string(front()->GetWindowClassName()) == "XMessageBox") {
      drawLog().clear();
      front()->onDraw();
      for (const std::string& l : drawLog())
        noticeDrawn = noticeDrawn || l.find("'[ne_010][ne_011 50]'") != std::string::npos;
      if (++boxPasses == 2) press(KEY_RETURN);
    }
  };
  steps(std::vector<std::function<void()>>(40, pass));
  EXPECT_EQ(XBattlenetMenu::onRefreshGameStatus(), 1);
  EXPECT_EQ(mServer.Requests(), (std::vector<int>{45, 43, 62, 63}));
  EXPECT_EQ(boxPasses, 2);
  EXPECT_TRUE(noticeDrawn);
  EXPECT_TRUE(XWin::exclusive.empty());
  EXPECT_EQ(enVelkorProfile::GetInt("network", "was_error", -1), 0);
  SetCurrentPassword(nullptr);
  SetCurrentPlayer(nullptr, nullptr);
  std::filesystem::remove_all("save");
}

}  // namespace
