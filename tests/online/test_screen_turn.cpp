// The end of an online turn on the game screen: the turn goes into the real
// local store (a store made by the store writer, installed as start-up
// does) and the screen leaves the game for the lobby.
#include <filesystem>
#include <fstream>
#include <vector>

#include "gamescreen/seams/hooks.h"
#include "gamescreen/seams/online.h"
#include "gamescreen_fixture.h"
#include "lib/storewriter.h"
#include "online/base/hooks.h"
#include "online/base/session.h"
#include "online/online.h"
#include "online/store/clientstorage.h"
#include "rules/data/stream.h"
#include "rules/game/phasecmds.h"

namespace onlinescreentest {
namespace {

using namespace gamescreentest;
using Store = Windows::Online::XClientStorage;

constexpr int kGame = 42;

// The lobby the screen goes back to: the states it was opened in.
class RecordingLobby : public XOnlineSeam {
 public:
  void OpenLobby(int state) override { opened.push_back(state); }
  std::vector<int> opened;
};

// The autosave would be asked here: none is, online.
class OnlineScreen : public XGameMain {
 public:
  int SaveGame(char* name) override {
    saves.emplace_back(name);
    return 1;
  }
  std::vector<std::string> saves;
};

class OnlineScreenTurn : public GameScreenTest {
 protected:
  void SetUp() override {
    GameScreenTest::SetUp();
    GameScreenHooks hooks;
    hooks.online = [this]() -> XOnlineSeam* { return &lobby; };
    mScreenHooks.emplace(std::move(hooks));
    dialogsOff({"ShowPhase", "YourAction", "EnemyAction", "ShowSpentNonthing"});
    std::ofstream(mDir / "store.txt") << "player alice\n"
                                         "game 42 player1=alice player2=bob scenario=twinisles\n";
    std::string error;
    ASSERT_TRUE(Tools::WriteStore((mDir / "store.txt").string(), mDir.string(), &error)) << error;
    Windows::Online::SetCurrentPlayer("alice", "alice");
  }
  void TearDown() override {
    Windows::Online::SetCurrentPlayer(nullptr, nullptr);
    GameScreenTest::TearDown();
    mScreenHooks.reset();
  }
  static std::vector<uint32_t> TypesIn(XStream& s) {
    XGameData reader(0, "no-such-script", GT_NONE, 0, PT_HUMAN, nullptr, false, false);
    XHistory h(&reader);
    s.Seek(0, XSEEK_BEGIN);
    EXPECT_TRUE(h.Restore(&s));
    std::vector<uint32_t> out;
    for (XBasicCmd* c : h.hlist) out.push_back(c->GetType());
    return out;
  }

  RecordingLobby lobby;
  std::optional<ScopedGameScreenHooks> mScreenHooks;
};

TEST_F(OnlineScreenTurn, TheEndOfTurnLeavesTheTurnInTheStoreAndTheGameForTheLobby) {
  // Start-up gives the rules the local store; both records are put back after.
  Windows::Online::ScopedOnlineHooks keepOnline{Windows::Online::installedOnlineHooks()};
  ScopedRulesHooks keepRules{installedRulesHooks()};
  Windows::Online::installOnline();
  GameScreenHooks hooks = installedGameScreenHooks();  // the lobby stays the recording one
  hooks.online = [this]() -> XOnlineSeam* { return &lobby; };
  installGameScreenHooks(std::move(hooks));

  auto game = twoLands(GPH_DISCLOSE, ALIENS, GT_ONLINE);
  game->game_id = kGame;
  auto* s = new OnlineScreen;
  s->pGameData = game.release();
  XGameData* gd = s->pGameData;
  ASSERT_EQ(Store::GetOutPack(kGame, nullptr), 0);

  EXPECT_EQ(s->onBeginEndTurn(), 1);
  EXPECT_TRUE(s->saves.empty()) << "no autosave online";
  EXPECT_EQ(XGameMain::isExitingFromGame, 1);
  EXPECT_EQ(lobby.opened, std::vector<int>{3}) << "back to the lobby after a game";
  EXPECT_EQ(gd->game_phase, GPH_DISCLOSE);
  // The turn waits in packet.out for the lobby and joined the history.
  XMemoryStream out;
  ASSERT_EQ(Store::GetOutPack(kGame, &out), 1);
  std::vector<unsigned char> bytes(static_cast<size_t>(out.Size()));
  ASSERT_GT(bytes.size(), static_cast<size_t>(Store::OUT_PACKET_CHECK_SIZE));
  out.Seek(0, XSEEK_BEGIN);
  out.Read(bytes.data(), out.Size());
  XMemoryStream turn;  // the packet without its check word
  turn.Write(bytes.data() + Store::OUT_PACKET_CHECK_SIZE,
             static_cast<int>(bytes.size()) - Store::OUT_PACKET_CHECK_SIZE);
  const std::vector<uint32_t> sent = {CMD_END_PHASE, CMD_END_TURN};
  EXPECT_EQ(TypesIn(turn), sent);
  XMemoryStream history;
  ASSERT_EQ(Store::RestoreHistory(kGame, &history), 1);
  EXPECT_EQ(TypesIn(history), sent);
  s->Invalidate();
}

}  // namespace
}  // namespace onlinescreentest
