// Surrender from the in-game menu of an online game: after the question the
// local side's own result word of the real local store's record reads 5 and
// the menu tells the screen to leave; refusing changes nothing.
#include <filesystem>
#include <fstream>

#include "frontend/quickmenu.h"
#include "gamescreen_fixture.h"
#include "lib/storewriter.h"
#include "online/base/hooks.h"
#include "online/base/session.h"
#include "online/online.h"
#include "online/store/clientstorage.h"
#include "rules/data/gamerecord.h"
#include "rules/game/phasecmds.h"
#include "ui/dialogs/dialogbox.h"

namespace onlinesurrendertest {
namespace {

using namespace gamescreentest;
using Store = Windows::Online::XClientStorage;

constexpr int kGame = 42;

class OnlineSurrender : public GameScreenTest {
 protected:
  void SetUp() override {
    GameScreenTest::SetUp();
    std::ofstream(mDir / "store.txt") << "player alice\n"
                                         "game 42 player1=alice player2=bob scenario=twinisles\n";
    std::string error;
    ASSERT_TRUE(Tools::WriteStore((mDir / "store.txt").string(), mDir.string(), &error)) << error;
    Windows::Online::SetCurrentPlayer("alice", "alice");
  }
  void TearDown() override {
    Windows::Online::SetCurrentPlayer(nullptr, nullptr);
    GameScreenTest::TearDown();
  }
  // The menu of a game of the side at its third turn; the question answered.
  int surrender(RACE side, int answer) {
    auto game = twoLands(GPH_COMBAT, side, GT_ONLINE);
    game->game_id = kGame;
    for (int i = 0; i < 2; ++i)
      game->history->Add(new XEndTurnCmd(game->player->color), false, true);
    newScreen()->pGameData = game.release();
    XPtr<XQuickMenu> menu(new XQuickMenu);
    steps({[answer] {
      auto* box = dynamic_cast<XMessageBox*>(front());
      ASSERT_TRUE(box);
      box->mResult = answer;
      XWin::BreakLoop();
    }});
    menu->onSurrender();
    const int result = menu->mResult;
    menu->Invalidate();
    return result;
  }
  static GAME_RECORD stored() {
    GAME_RECORD r;
    EXPECT_TRUE(Store::RestoreGR(kGame, r));
    return r;
  }
};

TEST_F(OnlineSurrender, WritesFiveIntoTheLocalSidesOwnWord) {
  Windows::Online::ScopedOnlineHooks keepOnline{Windows::Online::installedOnlineHooks()};
  ScopedRulesHooks keepRules{installedRulesHooks()};
  Windows::Online::installOnline();
  struct Case {
    RACE side;
    int32_t result1, result2;
  };
  // The first seat (RED, the aliens) has result1.
  for (const Case& c : {Case{ALIENS, 5, 0}, Case{HUMANS, 0, 5}}) {
    GAME_RECORD clean = stored();
    clean.result1 = clean.result2 = 0;
    ASSERT_TRUE(Store::StoreGR(kGame, clean));
    EXPECT_EQ(surrender(c.side, 1), 0) << "refused";
    EXPECT_EQ(stored().result1, 0);
    EXPECT_EQ(stored().result2, 0);
    screen->Invalidate();
    EXPECT_EQ(surrender(c.side, 0), 1) << "the screen leaves the game";
    EXPECT_EQ(stored().result1, c.result1);
    EXPECT_EQ(stored().result2, c.result2);
    screen->Invalidate();
    screen = nullptr;
  }
}

}  // namespace
}  // namespace onlinesurrendertest
