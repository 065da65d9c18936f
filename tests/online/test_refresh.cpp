// The lobby refresh against the loopback server, on the real store on disk:
// what it sends, what it stores, and that a failing step keeps what earlier
// steps did and stores nothing half.
#include <gtest/gtest.h>

#include <filesystem>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lobby_fixture.h"
#include "online/base/hooks.h"
#include "online/lobby/refresh.h"
#include "online/store/clientstorage.h"
#include "platform/settings/profile.h"
#include "rules/board/country.h"
#include "settings_env.h"
#include "store_fixture.h"

using namespace Windows;
using namespace Windows::Online;
using Store = Windows::Online::XClientStorage;

namespace {

// Runs whole refreshes against the loopback server and a store on disk. The helpers only prepare
// what the store holds beforehand; each test then compares the server's log, the notice and the
// store afterwards.
class LobbyRefresh : public onlinetest::LobbyClientTest {
 protected:
  // The base set-up runs first and the text table is replaced after it. The bracketed texts carry
  // their own keys, so a notice shows which lines were put in and with which numbers. "Corporal"
  // maps to "Corp" to show that the rank name is looked up as a text too.
  void SetUp() override {
    LobbyClientTest::SetUp();
    onlinetest::Texts() = {{"ne_010", "[ne_010]"},         {"ne_011", "[ne_011 %d]"},
                           {"ne_012", "[ne_012 %s]"},      {"Corporal", "Corp"},
                           {"ni_lan_msg02", "turn of %d"}, {"ni_lan_msg03", "fetching"},
                           {"ni_lan_msg04", "turn in %d"}, {"ni_lan_msg05", "new game %d"}};
  }
  // Returns 1 when the refresh went through and 0 when it failed. The notice is optional; tests
  // that look only at the store or the requests leave it out.
  int RefreshNow(std::string* notice = nullptr) {
    return RefreshGameStatus([] { return std::make_unique<XLobbyWaitLink>(false); }, notice);
  }
  // Puts down the account state that the next refresh compares the server's answer with. The
  // function is void because ASSERT_EQ needs that, and a failure there leaves only this helper,
  // not the calling test.
  static void StoreScore(int score, int rank) {
    PLAYER_LOGIN_INFO2 info;
    info.score = score;
    info.rank = rank;
    ASSERT_EQ(Store::StorePlayeInfo(info), 1);
  }
  // An unfinished game with alice in the first seat and bob in the second. Game(7, 2, 1) has
  // unequal counters, so alice has moved and it is bob's turn.
  static GAME_RECORD Game(int id, int turns1, int turns2) {
    GAME_RECORD r;
    r.game_id = static_cast<uint32_t>(id);
    std::strcpy(r.player1, "alice");
    std::strcpy(r.player2, "bob");
    r.result1 = r.result2 = RESULT_PLAYING;
    r.turns1 = turns1;
    r.turns2 = turns2;
    return r;
  }
};

TEST_F(LobbyRefresh, AnEmptyStoreSendsOnlyTheFixedRequests) {
  ASSERT_TRUE(Serve());
  // Starts with the error mark set, to show that a successful refresh clears it.
  enVelkorProfile::WriteInt("network", "was_error", 1);
  std::string notice;
  ASSERT_EQ(RefreshNow(&notice), 1);
  // With nothing to send, the requests for reported games and outgoing turns are left out
  // altogether instead of being sent empty.
  EXPECT_EQ(mServer.Requests(), (std::vector<int>{45, 43, 62, 63}));
  EXPECT_EQ(mServer.Acknowledgements(), (std::vector<int>{1}));
  EXPECT_EQ(enVelkorProfile::GetInt("network", "was_error", -1), 0);
  // Nothing was stored before: the account state counts as changed.
  EXPECT_EQ(notice, "[ne_010][ne_011 1200][ne_012 Corp]");
}

TEST_F(LobbyRefresh, ARefreshThatFailedIsReportedOnceByTheNext) {
  // Counts the reports in the log lines gathered since the last call. Taking the lines also
  // removes them, so each call covers only the refreshes after the previous one.
  auto reports = [] {
    int n = 0;
    for (const std::string& l : testenv::takeLines())
      if (l.find("Last Connection Error Detected!") != std::string::npos) ++n;
    return n;
  };
  Tools::LobbyServer failing;
  Tools::LobbyServer::Options options;
  // This server hangs up at the fetch of turns, in the middle of the refresh, after other requests
  // have been answered.
  options.hostile = Tools::LobbyHostility::Close;
  options.hostileCode = REQ_FETCH_TURNS;
  std::string error;
  ASSERT_TRUE(failing.LoadSeed(onlinetest::kLobbySeed, &error));
  ASSERT_TRUE(failing.Start(options, &error));
  PointSettingsAt(failing.Port());
  // Drops what the set-up logged, so the counts below belong to the refreshes alone.
  testenv::takeLines();
  EXPECT_EQ(RefreshNow(), 0);
  EXPECT_EQ(enVelkorProfile::GetInt("network", "was_error", -1), 1);
  // The failing refresh only leaves the mark behind. The next one finds it, reports it once and
  // clears it on success, so the third has nothing to report.
  EXPECT_EQ(reports(), 0);

  ASSERT_TRUE(Serve());
  EXPECT_EQ(RefreshNow(), 1);
  EXPECT_EQ(reports(), 1);
  EXPECT_EQ(enVelkorProfile::GetInt("network", "was_error", -1), 0);
  EXPECT_EQ(RefreshNow(), 1);
  EXPECT_EQ(reports(), 0);
}

// A lobby that answers every acknowledgement of request 43 with another
// turn: the refresh stops after MAX_FETCH_REPLIES replies and fails.
TEST_F(LobbyRefresh, AConversationThatNeverEndsFailsTheRefresh) {
  Tools::LobbyServer::Options options;
  options.hostile = Tools::LobbyHostility::Endless;
  options.verbose = false;
  ASSERT_TRUE(Serve(options));
  testenv::takeLines();
  EXPECT_EQ(RefreshNow(), 0);
  EXPECT_EQ(enVelkorProfile::GetInt("network", "was_error", -1), 1);
  // The reply that reaches the limit is no longer acknowledged, hence one less: a limit of 1000
  // replies gives 999 acknowledgements.
  EXPECT_EQ(mServer.Acknowledgements().size(), size_t{MAX_FETCH_REPLIES} - 1);
  int said = 0;
  for (const std::string& l : testenv::takeLines())
    said += l.find("more than 1000 turns and games") != std::string::npos;
  EXPECT_EQ(said, 1);
}

TEST_F(LobbyRefresh, AScoreChangeAloneShowsTheScoreLine) {
  ASSERT_TRUE(Serve());
  Tools::LobbyServer::Account a;
  ASSERT_TRUE(mServer.GetAccount("alice", &a));
  // Only the score is changed in the account read back from the server, so its rank stays equal to
  // the 3 stored below and no rank line appears.
  a.info.score = 1250;
  mServer.SetAccount("alice", a);
  // The notice shows the difference and not the new score: 1250 - 1200 = 50.
  StoreScore(1200, 3);
  std::string notice;
  ASSERT_EQ(RefreshNow(&notice), 1);
  EXPECT_EQ(notice, "[ne_010][ne_011 50]");
  StoreScore(1250, 3);
  // The string still holds the previous notice, so this also checks that a refresh without news
  // empties it.
  ASSERT_EQ(RefreshNow(&notice), 1);
  EXPECT_EQ(notice, "");
}

TEST_F(LobbyRefresh, ATurnTravelsFromOnePlayersStoreToTheOthers) {
  ASSERT_TRUE(Serve());
  ASSERT_EQ(Store::CreateGame(7), 1);
  // The local record stands at 2/1 and the turn to be sent waits as the game's outgoing packet.
  // Games 11 and 12 need no folder here; their numbers in the two lists are enough to be reported.
  ASSERT_EQ(Store::StoreGR(7, Game(7, 2, 1)), 1);
  XMemoryStream turn;
  turn.Write("TURN", 4);
  ASSERT_EQ(Store::PutOutPack(7, &turn), 1);
  ASSERT_EQ(Store::AddToBroken(11), 1);
  ASSERT_EQ(Store::AddToFinishList(12), 1);
  ASSERT_EQ(RefreshNow(), 1);
  // The two lists add 57 and 58, and the waiting turn adds 42. All three go out before 43 fetches,
  // so the record that comes back already counts the turn just sent.
  EXPECT_EQ(mServer.Requests(), (std::vector<int>{45, 57, 58, 42, 43, 62, 63}));
  EXPECT_EQ(mServer.ReportedGames(REQ_BROKEN_GAMES), std::vector<int32_t>{11});
  EXPECT_EQ(mServer.ReportedGames(REQ_FINISHED_GAMES), std::vector<int32_t>{12});
  // What was delivered must be gone from the store, or the next refresh would send it a second
  // time. The null stream only asks whether a packet exists.
  EXPECT_EQ(Store::GetOutPack(7, nullptr), 0);
  myList<int> left;
  Store::GetBrokenList(left);
  Store::GetFinishList(left);
  EXPECT_TRUE(left.empty());
  GAME_RECORD stored;
  ASSERT_EQ(Store::RestoreGR(7, stored), 1);
  EXPECT_EQ(stored.turns1, 3);  // the server's record replaced ours

  // Bob's refresh brings the turn (checksum and body as stored) in.
  SetCurrentPlayer("bob", "bob");
  SetCurrentPassword("secret2");
  std::filesystem::create_directories("save/bob/net");
  ASSERT_EQ(Store::CreateGame(7), 1);
  // Bob's copy still says 2/1 while the server has 3 for alice. That growth of the opponent's
  // counter is what marks the game as just come in.
  ASSERT_EQ(Store::StoreGR(7, Game(7, 2, 1)), 1);
  mServer.ClearRequests();
  ASSERT_EQ(RefreshNow(), 1);
  EXPECT_EQ(mServer.Acknowledgements(), (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(Store::isJustInGame(7), 1);
  XPacket in;
  ASSERT_EQ(Store::GetInPack(7, &in), 1);
  ASSERT_EQ(in.GetCount(), 1);
  EXPECT_EQ(in.Items().front().size(), 8);  // checksum word and "TURN"
}

TEST_F(LobbyRefresh, ANewGameReplacesAnyLocalFolderAndAnOldResultStaysOurs) {
  // Alice is given a new game 9 with bob in the first seat, and a turn for game 7 that is already
  // in her store.
  ASSERT_TRUE(Serve({},
                    "newgame alice 9\ngame 9 player1=bob player2=alice\n"
                    "turn alice 7 0102\n"));
  ASSERT_EQ(Store::CreateGame(9), 1);
  XMemoryStream stale;
  stale.Write("old", 3);
  ASSERT_EQ(Store::PutOutPack(9, &stale), 1);
  // The stale game 9 has alice in the first seat, so finding "bob" there afterwards proves that
  // the record was replaced.
  ASSERT_EQ(Store::StoreGR(9, Game(9, 0, 0)), 1);
  ASSERT_EQ(Store::CreateGame(7), 1);
  ASSERT_EQ(Store::StoreGR(7, Game(7, 2, 1)), 1);
  GAME_RECORD ended = Game(7, 2, 1);
  ended.result1 = RESULT_LOST;
  mServer.SetGame(ended);  // the server thinks alice has lost
  ASSERT_EQ(RefreshNow(), 1);
  EXPECT_EQ(mServer.Acknowledgements(), (std::vector<int>{1, 0, 1}));
  GAME_RECORD nine, seven;
  ASSERT_EQ(Store::RestoreGR(9, nine), 1);
  EXPECT_STREQ(nine.player1, "bob");
  EXPECT_EQ(Store::GetOutPack(9, nullptr), 0);  // the old folder is gone
  ASSERT_EQ(Store::RestoreGR(7, seven), 1);
  // The server's record says lost, but the local result is kept. The packet of the turn is stored
  // all the same, although the game is not marked as just come in.
  EXPECT_EQ(seven.result1, RESULT_PLAYING);
  EXPECT_EQ(Store::isJustInGame(7), 0);  // turns2 did not grow
  EXPECT_EQ(Store::GetInPack(7, nullptr), 1);
}

// The challenge marked PENDING_NEW goes to the server and comes back with pending 0, so the second
// refresh does not send it again and the server still has one. Zed's challenge is not on the
// server and vanishes from the local list.
TEST_F(LobbyRefresh, ALocalChallengeIsSentOnceAndTheServersListReplacesOurs) {
  ASSERT_TRUE(Serve());
  myList<CHALLENGE3_RECORD> list;
  CHALLENGE3_RECORD mine, old;
  std::strcpy(mine.player1, "alice");
  mine.pending = CHALLENGE3_RECORD::PENDING_NEW;
  old.challenge_id = 5;
  std::strcpy(old.player1, "zed");
  list.push_back(mine);
  list.push_back(old);
  ASSERT_EQ(Store::StoreChallengeList(list), 1);
  ASSERT_EQ(RefreshNow(), 1);
  ASSERT_EQ(mServer.Challenges().size(), 1u);
  ASSERT_EQ(Store::RestoreChallengeList(list), 1);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_STREQ(list.front().player1, "alice");
  EXPECT_EQ(list.front().pending, 0);
  ASSERT_EQ(RefreshNow(), 1);
  EXPECT_EQ(mServer.Challenges().size(), 1u);
}

// The demo's online scenario and its map in the working folder, where the
// server and the game look for them.
void LinkDemoScenario(const char* name, const char* map) {
  namespace fs = std::filesystem;
  const fs::path res = TESSARCH_RESOURCES_DIR;
  fs::create_directories("scenarios/net");
  fs::create_directories("maps");
  // copy_file without options fails when the target exists, so a scenario can be set up only once
  // per working folder. The script is given without its extension, the map as a full file name.
  fs::copy_file(res / "scenarios/net" / (std::string(name) + ".scn"),
                fs::path("scenarios/net") / (std::string(name) + ".scn"));
  fs::copy_file(res / "maps" / map, fs::path("maps") / map);
}

TEST_F(LobbyRefresh, AChallengeBothSeatsAgreedBecomesAGameForBothAndItsTurnsTravel) {
  LinkDemoScenario("archipelago", "archipelago.map");
  ASSERT_TRUE(Serve({}, "challenge 30 player1=bob player2=alice scenario=archipelago flags=2\n"));
  // Alice accepts: her seat's bit, pending 2.
  CHALLENGE3_RECORD c;
  c.challenge_id = 30;
  std::strcpy(c.player1, "bob");
  std::strcpy(c.player2, "alice");
  std::strcpy(c.scenario, "archipelago");
  // The seeded flags=2 lacks FLAG_SECOND_AGREED, which is 4. Sending both bits completes the
  // agreement, and the server turns the challenge into a game.
  c.flags = CHALLENGE3_RECORD::FLAG_FIRST_AGREED | CHALLENGE3_RECORD::FLAG_SECOND_AGREED;
  c.pending = CHALLENGE3_RECORD::PENDING_NEW;
  myList<CHALLENGE3_RECORD> list;
  list.push_back(c);
  ASSERT_EQ(Store::StoreChallengeList(list), 1);
  ASSERT_EQ(RefreshNow(), 1);
  EXPECT_TRUE(mServer.Challenges().empty()) << "the challenge became a game";
  ASSERT_EQ(Store::RestoreChallengeList(list), 1);
  EXPECT_TRUE(list.empty());

  // Checks the one game in the current player's store and returns its number, or 0 if there is not
  // exactly one. It uses EXPECT because ASSERT cannot be used in a function that returns a value,
  // and the early return keeps front() off an empty list.
  auto expectNewGame = [](const char* who) -> int {
    myList<GAME_RECORD> games;
    Store::RestoreGamesList(games);
    EXPECT_EQ(games.size(), 1u) << who;
    if (games.size() != 1) return 0;
    const GAME_RECORD& g = games.front();
    EXPECT_STREQ(g.player1, "bob");
    EXPECT_STREQ(g.player2, "alice");
    EXPECT_STREQ(g.scenario, "archipelago");
    EXPECT_EQ(g.turns1, 0);
    EXPECT_EQ(g.turns2, 0);
    EXPECT_EQ(g.result1, RESULT_PLAYING);
    EXPECT_EQ(g.result2, RESULT_PLAYING);
    const int id = static_cast<int>(g.game_id);
    XCountryList countries;
    EXPECT_EQ(Store::RestoreCountryList(id, countries), 1) << who;
    EXPECT_GT(countries.GetCountryCount(), 1) << "the map's countries";
    XMemoryStream history;
    EXPECT_EQ(Store::RestoreHistory(id, &history), 0) << "no history yet";
    return id;
  };
  const int id = expectNewGame("alice");
  // The rest of the test works on this game, so it stops here when none was made.
  ASSERT_NE(id, 0);

  SetCurrentPlayer("bob", "bob");
  SetCurrentPassword("secret2");
  std::filesystem::create_directories("save/bob/net");
  ASSERT_EQ(RefreshNow(), 1);
  EXPECT_EQ(expectNewGame("bob"), id);

  // Bob moves first; his turn reaches alice as her game's incoming packet.
  XMemoryStream turn;
  turn.Write("TURN", 4);
  // No CreateGame comes first: the refresh itself has already made the folder of the new game.
  ASSERT_EQ(Store::PutOutPack(id, &turn), 1);
  mServer.ClearRequests();
  ASSERT_EQ(RefreshNow(), 1);
  EXPECT_EQ(mServer.Requests(), (std::vector<int>{45, 42, 43, 62, 63}));
  SetCurrentPlayer("alice", "alice");
  SetCurrentPassword("secret1");
  ASSERT_EQ(RefreshNow(), 1);
  EXPECT_EQ(Store::isJustInGame(id), 1);
  EXPECT_EQ(Store::GetInPack(id, nullptr), 1);
  GAME_RECORD g;
  ASSERT_EQ(Store::RestoreGR(static_cast<uint32_t>(id), g), 1);
  // Bob holds the first seat, so his turn raises turns1 from 0 to 1. For alice that is the
  // opponent's counter, and the game counts as just come in.
  EXPECT_EQ(g.turns1, 1);
}

// Every hostile reply ends the refresh at its step: "was_error" stays 1,
// earlier steps stay done, the spoiled step stores nothing.
TEST_F(LobbyRefresh, HostileRepliesEndTheRefreshWithNothingHalfStored) {
  // Modes in which the server falls silent end only through the per-byte wait, so it is cut down
  // to keep the 36 combinations quick.
  onlinetest::ScopedByteTimeout shortWait(300);
  for (const char* mode : {"oversized", "negative", "truncated", "wrong", "missing", "error-text",
                           "error-bare", "close", "silence"}) {
    for (int code : {0, int{REQ_CHALLENGES}, int{REQ_FETCH_TURNS}, int{REQ_ACCOUNT_STATE}}) {
      // Each combination gets its own server, so nothing a previous one did carries over. The port
      // in the settings has to follow it.
      Tools::LobbyServer server;
      Tools::LobbyServer::Options options;
      ASSERT_TRUE(Tools::ParseHostility(mode, &options.hostile));
      options.hostileCode = code;
      std::string error;
      ASSERT_TRUE(
          server.LoadSeed(std::string(onlinetest::kLobbySeed) + "newgame alice 9\n", &error));
      ASSERT_TRUE(server.Start(options, &error));
      enVelkorProfile::WriteInt("network", "battlenet_port", static_cast<unsigned>(server.Port()));
      // An account state that is wrong or missing is tolerated: the refresh still returns 1 and
      // clears the mark. The other modes at that step make it fail.
      const bool accountMissing = code == REQ_ACCOUNT_STATE &&
                                  (std::string(mode) == "wrong" || std::string(mode) == "missing");
      EXPECT_EQ(RefreshNow(), accountMissing ? 1 : 0) << mode << " " << code;
      EXPECT_EQ(enVelkorProfile::GetInt("network", "was_error", -1), accountMissing ? 0 : 1);
      // The new game arrives whole or not at all.
      const bool got = Store::isGameExist(9);
      // The account state is asked for after the turns and games are fetched, so game 9 is already
      // stored when that step is spoiled. In the other cases the refresh ends before the game is
      // stored.
      EXPECT_EQ(got, code == REQ_ACCOUNT_STATE) << mode << " " << code;
      // Removes the game before the next combination, where a leftover folder would look like a
      // fresh arrival.
      Store::Destroy(9);
    }
  }
}

}  // namespace
