// The lobby connection's worker against the loopback server: the three
// logins, the log lines of every failure, requests, aborts, destruction
// while the worker waits, and no descriptor or thread left behind.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lobby_fixture.h"
#include "online/base/hooks.h"
#include "online/net/connection.h"
#include "online/net/protocol.h"
#include "online/store/clientstorage.h"
#include "platform/settings/profile.h"
#include "settings_env.h"
#include "store_fixture.h"

using namespace Windows;
using namespace Windows::Online;

namespace {

using Lines = std::vector<std::string>;

// Most tests here start a loopback server, let a link or a bare connection log in, and compare the
// result, the worker's exit code and the log lines with what is expected. XLobbyWaitLink has its
// login result ready once it is constructed, while XLobbyConnection is stepped by hand with Start,
// WaitForBreakOrEnd, TakeBreak and BeginRequest. The bare form is used where a test must act while
// the worker is still busy.
class LobbyConnection : public onlinetest::LobbyClientTest {
 protected:
  void SetUp() override {
    LobbyClientTest::SetUp();
    // Makes each log text equal its key, so the tests can compare lines such as "nc_010" whatever
    // the wording.
    onlinetest::ConnectionTextsAreTheirKeys();
  }
  // The count includes "." and "..", and for /proc/self/fd also the descriptor opendir itself
  // holds. That surplus is the same on each call, so only the difference between two counts means
  // something. A folder that cannot be opened counts as 0.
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
    // A factory rather than a finished link, because constructing the link already logs in, and
    // that must happen after the stored file is deleted.
    std::function<std::unique_ptr<XLobbyWaitLink>()> open;
    bool stored;
  };
  const Case cases[] = {
      {"profile", [] { return std::make_unique<XLobbyWaitLink>(false); }, true},
      {"service", [] { return std::make_unique<XLobbyWaitLink>(true); }, false},
      {"explicit", [] { return std::make_unique<XLobbyWaitLink>("bob", "secret2"); }, false},
  };
  for (const Case& c : cases) {
    // Without this the reply stored by the "profile" case would still be found by the two cases
    // that must store nothing.
    std::remove((Root() + XClientStorage::PLAYER_INFO_FILE).c_str());
    auto link = c.open();
    EXPECT_EQ(link->Result(), 1) << c.name;
    EXPECT_EQ(link->Connection().Lines(), Lines{"nc_010"}) << c.name;
    PLAYER_LOGIN_INFO2 info;
    EXPECT_EQ(XClientStorage::RestorePlayeInfo(info), c.stored ? 1 : 0) << c.name;
    if (c.stored) {
      EXPECT_EQ(info.score, 1200);
    }
  }
}

TEST_F(LobbyConnection, FailuresWriteTheirLinesAndEndTheWorker) {
  // The defaults describe an ordinary login of alice, so each case names only what differs from
  // it. A null password also switches the player to carol.
  struct Case {
    const char* name;
    const char* hostile = "none";
    const char* password = "secret1";
    bool noServer = false;
    bool silentPort = false;
    Lines lines;
    // The reason the log gives for a connect that failed.
    const char* why = nullptr;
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
       .lines = {"nc_010", "nc_011", "nc_012", "nc_012b", "nc_015", "nc_016"},
       .why = "Connection refused"},
      {.name = "a port that never answers",
       .silentPort = true,
       .lines = {"nc_010", "nc_011", "nc_012", "nc_012b", "nc_015", "nc_016"},
       .why = "Connection timed out"},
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
    // Code 0 aims the hostility at the login instead of a numbered request.
    options.hostileCode = 0;
    Tools::LobbyServer server;
    std::string error;
    ASSERT_TRUE(server.LoadSeed(onlinetest::kLobbySeed, &error));
    ASSERT_TRUE(server.Start(options, &error));
    // Read before the server may be stopped: "no server" needs a port on which a listener has just
    // gone, so that the connect is refused.
    int port = server.Port();
    if (c.noServer) server.Stop();
    onlinetest::SilentPort silent;
    // Keeps the silent port case short: its connect ends after 100 ms with "Connection timed out".
    onlinetest::ScopedConnectTimeout connectWait(100);
    if (c.silentPort) {
      ASSERT_TRUE(silent.Open());
      port = silent.Port();
    }
    enVelkorProfile::WriteInt("network", "battlenet_port", static_cast<unsigned>(port));
    // Drops the lines logged so far, so the search for the reason below sees this case alone.
    testenv::takeLines();
    SetCurrentPlayer(c.password ? "alice" : "carol", "alice");
    SetCurrentPassword(c.password);
    XLobbyWaitLink link(false);
    EXPECT_EQ(link.Result(), 0) << c.name;
    EXPECT_TRUE(link.Connection().WorkerEnded()) << c.name;
    EXPECT_EQ(link.Connection().ExitCode(), 5) << c.name;
    EXPECT_EQ(link.Connection().Lines(), c.lines) << c.name;
    if (c.why) {
      const std::string line = "cannot connect to 127.0.0.1:" + std::to_string(port) + ": " + c.why;
      const Lines logged = testenv::takeLines();
      EXPECT_TRUE(std::any_of(logged.begin(), logged.end(),
                              [&](const std::string& l) { return l.find(line) != l.npos; }))
          << c.name << ": no line '" << line << "'";
    }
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
  // Only this request makes the server close the connection, so the login and the player list
  // before it still succeed.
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
  // The login does not appear in this list, and neither does the third request: after the failure
  // SentPacket returns 0 without sending.
  EXPECT_EQ(mServer.Requests(), (std::vector<int>{55, 63}));
}

TEST_F(LobbyConnection, ALateLoginOrReplyAfterAnAbortTouchesNothing) {
  // 0 aborts during the login, the other code during a request after a good login.
  for (int code : {0, int{REQ_ACCOUNT_STATE}}) {
    SCOPED_TRACE(code);
    Tools::LobbyServer server;
    Tools::LobbyServer::Options options;
    options.hostile = Tools::LobbyHostility::Trickle;
    options.hostileCode = code;
    options.trickleMs = 5;
    std::string error;
    ASSERT_TRUE(server.LoadSeed(onlinetest::kLobbySeed, &error));
    ASSERT_TRUE(server.Start(options, &error));
    PointSettingsAt(server.Port());
    XLobbyConnection c(false);
    c.Start();
    XPacket state, reply;
    state.PackInt(REQ_ACCOUNT_STATE);
    // The login has to finish first: the wait sees the worker's break, TakeBreak consumes it,
    // BeginRequest hands over the packets and the second Start lets the worker go on. Waiting for
    // the request on the server makes sure the abort hits the reply and not the sending.
    if (code) {
      ASSERT_TRUE(c.WaitForBreakOrEnd(20000));
      ASSERT_TRUE(c.TakeBreak());
      ASSERT_EQ(c.BeginRequest(&state, &reply, "state"), 1);
      c.Start();
      ASSERT_TRUE(server.WaitForRequest(REQ_ACCOUNT_STATE, 20000));
    }
    c.Abort();  // the user presses Escape while the answer trickles in
    // Counts the login reply too, hence 2 in the request case. The checks below run only once the
    // late reply has been sent, when it could do damage.
    ASSERT_TRUE(c.WaitForReplies(code ? 2 : 1, 20000));
    EXPECT_EQ(reply.GetCount(), 0);
    EXPECT_EQ(c.Result(), 0);
    EXPECT_FALSE(c.TakeBreak());
    XPacket next, nextReply;
    next.PackInt(REQ_PLAYERS);
    EXPECT_EQ(c.BeginRequest(&next, &nextReply, "next"), 0);
  }
}

TEST_F(LobbyConnection, DestroyingTheConnectionWakesAWaitingWorker) {
  // Far longer than the 20 seconds allowed at the end, so the test cannot pass through an ordinary
  // timeout.
  onlinetest::ScopedByteTimeout longWait(10 * 60 * 1000);
  Tools::LobbyServer::Options options;
  options.hostile = Tools::LobbyHostility::Silence;
  options.hostileCode = REQ_FETCH_TURNS;
  ASSERT_TRUE(Serve(options));
  // Declared outside the block so that both packets outlive the link, whose worker has been given
  // their addresses.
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

TEST_F(LobbyConnection, DestroyingTheConnectionEndsAConnectNobodyAnswers) {
  onlinetest::SilentPort silent;
  ASSERT_TRUE(silent.Open());
  onlinetest::ScopedConnectTimeout longWait(10 * 60 * 1000);
  enVelkorProfile::WriteString("network", "battlenet", "127.0.0.1");
  enVelkorProfile::WriteInt("network", "battlenet_port", static_cast<unsigned>(silent.Port()));
  {
    XLobbyConnection c(false);
    c.Start();
    // "nc_010" comes right before the connect: only the destruction can
    // end its ten-minute wait.
    ASSERT_TRUE(c.WaitForLines(1, 20000));
  }
  // Read without any wait: the worker must have written its last line by the time the destructor
  // returns.
  const Lines logged = testenv::takeLines();
  EXPECT_TRUE(std::any_of(logged.begin(), logged.end(), [](const std::string& l) {
    return l.find("Operation canceled") != l.npos;
  }));
}

// The descriptor of this process's socket connected to port, or -1.
int ClientSocketTo(int port) {
  DIR* d = opendir("/proc/self/fd");
  if (!d) return -1;
  int found = -1;
  while (dirent* e = readdir(d)) {
    // The entries "." and ".." become 0 here and are dropped below together with the standard
    // streams.
    const int fd = std::atoi(e->d_name);
    sockaddr_in peer{};
    socklen_t length = sizeof(peer);
    // getpeername fails for anything that is not a connected socket. The server lives in this
    // process too, but its accepted socket has the client's port as its peer port, so only the
    // client's end matches.
    if (fd > 2 && getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) == 0 &&
        peer.sin_family == AF_INET && ntohs(peer.sin_port) == port)
      found = fd;
  }
  closedir(d);
  return found;
}

TEST_F(LobbyConnection, ARequestThatCannotBeWrittenEndsTheConnection) {
  ASSERT_TRUE(Serve());
  XLobbyWaitLink link(false);
  ASSERT_EQ(link.Result(), 1);
  // The connection can send no more.
  const int fd = ClientSocketTo(mServer.Port());
  ASSERT_GE(fd, 0);
  // Closes the sending direction alone. The worker therefore fails while writing, which logs
  // "nc_013", and not while reading a reply, which logs "nc_014".
  ASSERT_EQ(shutdown(fd, SHUT_WR), 0);
  XPacket request, reply;
  request.PackInt(REQ_ACCOUNT_STATE);
  EXPECT_EQ(link.SentPacket(&request, &reply, "state"), 0);
  EXPECT_TRUE(link.Connection().WorkerEnded());
  EXPECT_EQ(link.Connection().ExitCode(), 5);
  EXPECT_EQ(link.Connection().Lines(), (Lines{"nc_010", "state", "nc_013"}));
  EXPECT_TRUE(mServer.Requests().empty());
}

TEST_F(LobbyConnection, WithoutPortAndCountryTheLoginGoesTo6005AndSendsCountry0) {
  // A loopback address of this process's own, so that no other run of the
  // test holds the port.
  const int pid = static_cast<int>(getpid());
  // Process 1234 gives 1234 % 250 + 1 = 235 and 1234 / 250 % 256 = 4, so the host is 127.235.4.1.
  // The second number is at least 1, which keeps clear of 127.0.0.1.
  const std::string host =
      "127." + std::to_string(1 + pid % 250) + "." + std::to_string(pid / 250 % 256) + ".1";
  XSocket listener;
  if (!listener.Bind(6005, host.c_str()) || !listener.Listen())
    GTEST_SKIP() << "port 6005 of " << host << " is taken";
  // Only the host is written; port and country stay unset, so the connection has to fall back on
  // its defaults.
  enVelkorProfile::WriteString("network", "battlenet", host.c_str());
  XLobbyConnection c(false);
  c.Start();
  // Waits with a limit, so a worker that never connects fails the test here and does not leave
  // Accept blocked.
  pollfd p{listener.Descriptor(), POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 20000), 1);
  XSocket peer;
  ASSERT_TRUE(listener.Accept(&peer));
  XSocketStream stream(&peer, false);
  XPacket login;
  ASSERT_EQ(login.UnpackFromStream(&stream), 1);
  // The start values differ from the expected 4117 and 0, so a field that was never read cannot
  // pass.
  int32_t version = 0, country = -1;
  char name[256] = {}, password[256] = {};
  // The fields must be taken in the order they were packed: version, name, password, country. The
  // chain stops at the first one that is missing.
  EXPECT_TRUE(TakeInt(login, version) && TakeText(login, name, sizeof(name)) &&
              TakeText(login, password, sizeof(password)) && TakeInt(login, country));
  EXPECT_EQ(version, 4117);
  EXPECT_STREQ(name, "alice");
  EXPECT_STREQ(password, "secret1");
  EXPECT_EQ(country, 0);
  peer.Disconnect();  // no answer: the login fails
  ASSERT_TRUE(c.WaitForBreakOrEnd(20000));
  EXPECT_EQ(c.Result(), 0);
  EXPECT_EQ(c.Lines(), (Lines{"nc_010", "nc_014", "Failed to unpack packet."}));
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
      // SentPacket returns 1 for a good reply, so the sum equals the number of cycles only if each
      // one succeeded.
      good += link.SentPacket(&request, &reply, "state");
    }
    // The server runs in this process, so its own sockets and threads must be gone before anything
    // is counted.
    server.Stop();
    return good;
  };
  // One cycle before the baseline, so that whatever the first use opens and keeps for good is not
  // mistaken for a leak.
  ASSERT_EQ(run(1), 1);
  const int fds = Count("/proc/self/fd");
  const int threads = Count("/proc/self/task");
  ASSERT_EQ(run(100), 100);
  EXPECT_EQ(Count("/proc/self/fd"), fds);
  EXPECT_EQ(Count("/proc/self/task"), threads);
}

TEST(LobbyConnectionLog, TenLinesLeaveTheLastSevenAndLongLinesAreCut) {
  // Never started, so no worker adds lines of its own and the log holds just what the test puts
  // in.
  XLobbyConnection c(false);
  for (int i = 0; i < 10; ++i) c.AddMessage(std::to_string(i).c_str());
  EXPECT_EQ(c.VisibleLines(), (Lines{"3", "4", "5", "6", "7", "8", "9"}));
  c.AddMessage(std::string(400, 'x').c_str());
  // The 400 characters are cut to 255, and the rest does not go on in a further line.
  EXPECT_EQ(c.Lines().back().size(), 255u);
  c.AddMessage("%s%n%s");  // a text, never a format
  EXPECT_EQ(c.Lines().back(), "%s%n%s");
}

}  // namespace
