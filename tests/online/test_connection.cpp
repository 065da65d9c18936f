// The lobby connection's worker against the loopback server: the three
// logins, the log lines of every failure, requests, aborts, destruction
// while the worker waits, and no descriptor or thread left behind.
#include <gtest/gtest.h>

#include <dirent.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lobby_fixture.h"
#include "online/base/hooks.h"
#include "online/net/connection.h"
#include "online/store/clientstorage.h"
#include "platform/settings/profile.h"
#include "store_fixture.h"

using namespace Windows;
using namespace Windows::Online;

namespace {

using Lines = std::vector<std::string>;

class LobbyConnection : public onlinetest::LobbyClientTest {
 protected:
  void SetUp() override {
    LobbyClientTest::SetUp();
    // Every text is its key, so the log shows which lines were written.
    for (const char* key : {"nc_010", "nc_011", "nc_012", "nc_012b", "nc_013", "nc_014", "nc_015",
                            "nc_016", "nc_030", "nc_031", "nc_032"})
      onlinetest::Texts()[key] = key;
  }
  static int Count(const char* folder) {
    int n = 0;
    if (DIR* d = opendir(folder)) {
      while (readdir(d)) ++n;
      closedir(d);
    }
    return n;
  }
};

TEST_F(LobbyConnection, OnlyTheProfileLoginStoresItsReply) {
  ASSERT_TRUE(Serve());
  struct Case {
    const char* name;
    std::function<std::unique_ptr<XLobbyWaitLink>()> open;
    bool stored;
  };
  const Case cases[] = {
      {"profile", [] { return std::make_unique<XLobbyWaitLink>(false); }, true},
      {"service", [] { return std::make_unique<XLobbyWaitLink>(true); }, false},
      {"explicit", [] { return std::make_unique<XLobbyWaitLink>("bob", "secret2"); }, false},
  };
  for (const Case& c : cases) {
    std::remove((Root() + XClientStorage::PLAYER_INFO_FILE).c_str());
    auto link = c.open();
    EXPECT_EQ(link->Result(), 1) << c.name;
    EXPECT_EQ(link->Connection().Lines(), Lines{"nc_010"}) << c.name;
    PLAYER_LOGIN_INFO2 info;
    EXPECT_EQ(XClientStorage::RestorePlayeInfo(info), c.stored ? 1 : 0) << c.name;
    if (c.stored) EXPECT_EQ(info.score, 1200);
  }
}

TEST_F(LobbyConnection, FailuresWriteTheirLinesAndEndTheWorker) {
  struct Case {
    const char* name;
    const char* hostile = "none";
    const char* password = "secret1";
    bool noServer = false;
    Lines lines;
  };
  const Case cases[] = {
      {.name = "unknown user",
       .password = nullptr,
       .lines = {"nc_010", "nc_014", "nc_030", "nc_031", "nc_015", "nc_016"}},
      {.name = "wrong password",
       .password = "nope",
       .lines = {"nc_010", "nc_014", "nc_032", "nc_031", "nc_015", "nc_016"}},
      {.name = "no server",
       .noServer = true,
       .lines = {"nc_010", "nc_011", "nc_012", "nc_012b", "nc_015", "nc_016"}},
      {.name = "empty login reply",
       .hostile = "missing",
       .lines = {"nc_010", "nc_014", "Trying POP on empty packet."}},
      {.name = "text as login reply",
       .hostile = "wrong",
       .lines = {"nc_010", "nc_014", "Incorrect POP type."}},
      {.name = "refusal with a long text",
       .hostile = "error-text",
       .lines = {"nc_010", "nc_014", "The lobby is closed for repairs."}},
  };
  for (const Case& c : cases) {
    Tools::LobbyServer::Options options;
    ASSERT_TRUE(Tools::ParseHostility(c.hostile, &options.hostile));
    options.hostileCode = 0;
    Tools::LobbyServer server;
    std::string error;
    ASSERT_TRUE(server.LoadSeed(onlinetest::kLobbySeed, &error));
    ASSERT_TRUE(server.Start(options, &error));
    int port = server.Port();
    if (c.noServer) server.Stop();
    enVelkorProfile::WriteInt("network", "battlenet_port", static_cast<unsigned>(port));
    SetCurrentPlayer(c.password ? "alice" : "carol", "alice");
    SetCurrentPassword(c.password);
    XLobbyWaitLink link(false);
    EXPECT_EQ(link.Result(), 0) << c.name;
    EXPECT_TRUE(link.Connection().WorkerEnded()) << c.name;
    EXPECT_EQ(link.Connection().ExitCode(), 5) << c.name;
    EXPECT_EQ(link.Connection().Lines(), c.lines) << c.name;
    // Nothing more is sent, nothing more is logged.
    XPacket request, reply;
    request.PackInt(REQ_PLAYERS);
    EXPECT_EQ(link.SentPacket(&request, &reply, "again"), 0) << c.name;
    EXPECT_EQ(link.Connection().Lines(), c.lines) << c.name;
  }
}

TEST_F(LobbyConnection, RequestsCarryTheirRepliesUntilOneFails) {
  Tools::LobbyServer::Options options;
  options.hostile = Tools::LobbyHostility::Close;
  options.hostileCode = REQ_ACCOUNT_STATE;
  ASSERT_TRUE(Serve(options));
  XLobbyWaitLink link(false);
  ASSERT_EQ(link.Result(), 1);
  XPacket players, playersReply;
  players.PackInt(REQ_PLAYERS);
  players.PackInt(0);
  ASSERT_EQ(link.SentPacket(&players, &playersReply, "players"), 1);
  std::vector<PLAYER6_RECORD> list;
  ASSERT_EQ(ReadRecordList(playersReply, list), 1);
  EXPECT_EQ(list.size(), 3u);
  XPacket state, stateReply;
  state.PackInt(REQ_ACCOUNT_STATE);
  EXPECT_EQ(link.SentPacket(&state, &stateReply, "state"), 0);
  EXPECT_EQ(stateReply.GetCount(), 0);
  EXPECT_EQ(link.Connection().Lines(),
            (Lines{"nc_010", "players", "state", "nc_014", "Failed to unpack packet."}));
  XPacket again, againReply;
  again.PackInt(REQ_PLAYERS);
  EXPECT_EQ(link.SentPacket(&again, &againReply, "again"), 0);
  EXPECT_EQ(mServer.Requests(), (std::vector<int>{55, 63}));
}

TEST_F(LobbyConnection, ALateReplyAfterAnAbortTouchesNothing) {
  Tools::LobbyServer::Options options;
  options.hostile = Tools::LobbyHostility::Trickle;
  options.hostileCode = REQ_ACCOUNT_STATE;
  options.trickleMs = 5;
  ASSERT_TRUE(Serve(options));
  XLobbyWaitLink link(false);
  ASSERT_EQ(link.Result(), 1);
  XLobbyConnection& c = link.Connection();
  XPacket state, reply;
  state.PackInt(REQ_ACCOUNT_STATE);
  ASSERT_EQ(c.BeginRequest(&state, &reply, "state"), 1);
  c.Start();
  ASSERT_TRUE(mServer.WaitForRequest(REQ_ACCOUNT_STATE, 20000));
  c.Abort();  // the user presses Escape while the reply trickles in
  ASSERT_TRUE(c.WaitForReplies(1, 20000));
  EXPECT_EQ(reply.GetCount(), 0);
  EXPECT_EQ(c.Result(), 0);
  EXPECT_FALSE(c.TakeBreak());
  XPacket next, nextReply;
  next.PackInt(REQ_PLAYERS);
  EXPECT_EQ(link.SentPacket(&next, &nextReply, "next"), 0);
}

TEST_F(LobbyConnection, DestroyingTheConnectionWakesAWaitingWorker) {
  onlinetest::ScopedByteTimeout longWait(10 * 60 * 1000);
  Tools::LobbyServer::Options options;
  options.hostile = Tools::LobbyHostility::Silence;
  options.hostileCode = REQ_FETCH_TURNS;
  ASSERT_TRUE(Serve(options));
  XPacket fetch, reply;
  fetch.PackInt(REQ_FETCH_TURNS);
  {
    XLobbyWaitLink link(false);
    ASSERT_EQ(link.Result(), 1);
    ASSERT_EQ(link.Connection().BeginRequest(&fetch, &reply, "fetch"), 1);
    link.Connection().Start();
    // The request is on its way and the server stays silent: only the
    // destruction can end the worker's ten-minute wait.
  }
  EXPECT_TRUE(mServer.WaitClosedConnections(1, 20000));
}

TEST_F(LobbyConnection, NoDescriptorOrThreadIsLeftAfterAHundredCycles) {
  // Cycles against a server of their own, counted with that server stopped.
  auto run = [](int cycles) {
    Tools::LobbyServer server;
    std::string error;
    Tools::LobbyServer::Options options;
    EXPECT_TRUE(server.LoadSeed(onlinetest::kLobbySeed, &error));
    EXPECT_TRUE(server.Start(options, &error));
    enVelkorProfile::WriteInt("network", "battlenet_port", static_cast<unsigned>(server.Port()));
    int good = 0;
    for (int i = 0; i < cycles; ++i) {
      XLobbyWaitLink link(false);
      XPacket request, reply;
      request.PackInt(REQ_ACCOUNT_STATE);
      good += link.SentPacket(&request, &reply, "state");
    }
    server.Stop();
    return good;
  };
  ASSERT_EQ(run(1), 1);
  const int fds = Count("/proc/self/fd");
  const int threads = Count("/proc/self/task");
  ASSERT_EQ(run(100), 100);
  EXPECT_EQ(Count("/proc/self/fd"), fds);
  EXPECT_EQ(Count("/proc/self/task"), threads);
}

TEST(LobbyConnectionLog, TenLinesLeaveTheLastSevenAndLongLinesAreCut) {
  XLobbyConnection c(false);
  for (int i = 0; i < 10; ++i) c.AddMessage(std::to_string(i).c_str());
  EXPECT_EQ(c.VisibleLines(), (Lines{"3", "4", "5", "6", "7", "8", "9"}));
  c.AddMessage(std::string(400, 'x').c_str());
  EXPECT_EQ(c.Lines().back().size(), 255u);
  c.AddMessage("%s%n%s");  // a text, never a format
  EXPECT_EQ(c.Lines().back(), "%s%n%s");
}

}  // namespace
