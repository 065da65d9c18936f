// Online game states pass their turns through the real local store: the end
// of a turn reaches "packet.out" and the history, and the other player's
// "packet.in" is taken in when the game is opened. Two profiles, "alice"
// (RED, side 0) and "bob" (GREEN, side 1), share one working folder; the
// test plays the server by moving packets between their stores.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "online/base/session.h"
#include "online/store/clientstorage.h"
#include "rules/data/packet.h"
#include "rules/turn_fixture.h"

namespace {

using namespace turntest;
using Store = Windows::Online::XClientStorage;

constexpr int kGame = 42;

class OnlineGameTurns : public ::testing::Test {
 protected:
  void SetUp() override {
    script = res.Script("duel.scn", DuelScript());
    countries = std::make_unique<ScenarioCountries>(script.c_str());
    GAME_RECORD record;
    std::strcpy(record.player1, "alice");
    std::strcpy(record.player2, "bob");
    for (const char* who : {"alice", "bob"}) {
      std::filesystem::create_directories(std::string("save/") + who + "/net");
      As(who);
      ASSERT_EQ(Store::CreateGame(kGame), 1);
      ASSERT_EQ(Store::StoreGR(kGame, record), 1);
    }
  }
  void TearDown() override { Windows::Online::SetCurrentPlayer(nullptr, nullptr); }

  static void As(const char* who) { Windows::Online::SetCurrentPlayer(who, who); }

  std::unique_ptr<XGameData> Open(const char* who, int side) {
    As(who);
    return FromScript(script.c_str(), side, GT_ONLINE, PT_HUMAN, countries->get(), kGame);
  }

  // The sender's outgoing turn without its check word; the packet file is
  // removed as the lobby does once the server took it.
  static std::vector<unsigned char> TakeOutgoing(const char* who) {
    As(who);
    XMemoryStream file;
    EXPECT_EQ(Store::GetOutPack(kGame, &file), 1) << who << " sent nothing";
    std::vector<unsigned char> bytes(static_cast<size_t>(file.Size()));
    file.Seek(0, XSEEK_BEGIN);
    if (!bytes.empty()) file.Read(bytes.data(), static_cast<int>(bytes.size()));
    EXPECT_GT(bytes.size(), static_cast<size_t>(Store::OUT_PACKET_CHECK_SIZE));
    EXPECT_EQ(Store::DelOutPack(kGame), 1);
    return {bytes.begin() + Store::OUT_PACKET_CHECK_SIZE, bytes.end()};
  }
  // The server hands a turn to the receiver as one data item.
  static void Deliver(const char* who, const std::vector<unsigned char>& turn) {
    As(who);
    XMemoryStream content;
    content.Write(turn.data(), static_cast<int>(turn.size()));
    content.Seek(0, XSEEK_BEGIN);
    XPacket packet;
    packet.Push(&content);
    ASSERT_EQ(Store::PutInPack(kGame, &packet), 1);
  }
  static std::vector<unsigned char> History(const char* who) {
    As(who);
    XMemoryStream s;
    Store::RestoreHistory(kGame, &s);
    std::vector<unsigned char> bytes(static_cast<size_t>(s.Size()));
    s.Seek(0, XSEEK_BEGIN);
    if (!bytes.empty()) s.Read(bytes.data(), static_cast<int>(bytes.size()));
    return bytes;
  }

  ResourcesDir res;
  std::string script;
  std::unique_ptr<ScenarioCountries> countries;
  ScopedRulesHooks mStoreHooks{[] {
    RulesHooks rules;
    Windows::Online::provideStoreHooks(rules);
    return rules;
  }()};
};

TEST_F(OnlineGameTurns, TurnsGoOutThroughPacketOutAndComeInThroughPacketIn) {
  // RED opens the new game and ends its first turn.
  auto red = Open("alice", 0);
  ASSERT_EQ(red->initialized, 1);
  EXPECT_STREQ(red->player->player_name, "alice");
  EXPECT_STREQ(red->opponent->player_name, "bob");
  PlayTurn(*red);
  ASSERT_EQ(red->SendTurn(), 1);
  const auto redTurn = TakeOutgoing("alice");
  const auto redHistory = History("alice");
  ASSERT_FALSE(redHistory.empty()) << "the sent turn is kept in the game's history";
  red.reset();

  // GREEN's lobby writes the game's history on arrival; GREEN plays.
  As("bob");
  ASSERT_EQ(Store::RewriteHistory(kGame, redHistory.data(), static_cast<int>(redHistory.size())),
            1);
  auto green = Open("bob", 1);
  ASSERT_EQ(green->initialized, 1);
  EXPECT_EQ(green->game_phase, GPH_GUERILLA);
  PlayTurn(*green);
  ASSERT_EQ(green->SendTurn(), 1);
  const auto greenTurn = TakeOutgoing("bob");
  green.reset();

  // GREEN's turn reaches RED's store; reopening the game takes it in.
  Deliver("alice", greenTurn);
  auto again = Open("alice", 0);
  ASSERT_EQ(again->initialized, 1);
  EXPECT_EQ(again->turn_received, 1);
  EXPECT_EQ(Store::GetInPack(kGame, nullptr), 1) << "kept until the next end of turn";
  ASSERT_EQ(ShowReceived(*again), true);

  // RED's next end of turn stores GREEN's turn and its own, then drops the
  // incoming packet.
  PlayTurn(*again);
  ASSERT_EQ(again->SendTurn(), 1);
  As("alice");
  EXPECT_EQ(Store::GetInPack(kGame, nullptr), 0);
  EXPECT_EQ(Store::GetOutPack(kGame, nullptr), 1);
  EXPECT_GT(History("alice").size(), redHistory.size() + greenTurn.size());
}

}  // namespace
