// The combat phase: who can reach a hex next turn, the moves and fires of
// every group, and transport groups, which act only in the transport pass.
#include <memory>
#include <string>
#include <vector>

#include "ai/forces/aienforces.h"
#include "ai/forces/aimyforces.h"
#include "ai/turn/xai.h"
#include "ai_fixture.h"
#include "rules/board/country.h"
#include "rules/board/unit.h"
#include "rules/game/gamedata.h"
#include "rules/game/history.h"
#include "rules/game_fixture.h"

namespace aitest {
namespace {

using gametest::HoldFor;

class AiCombat : public AiForcesGame {
 protected:
  // Wrappers of the game's enemy units (freed with the fixture).
  myList<aiEnUnit*> Enemies(std::initializer_list<XUnit*> units) {
    myList<aiEnUnit*> out;
    for (XUnit* u : units) {
      wrappers.push_back(std::make_unique<aiEnUnit>(u));
      out.push_back(wrappers.back().get());
    }
    return out;
  }
  std::vector<std::unique_ptr<aiEnUnit>> wrappers;
};

TEST_F(AiCombat, ReachOfTheEnemyNextTurn) {
  myTable<bool> none(game->logic_map->GetWidth(), game->logic_map->GetHeight());
  const XPOS hex{0, 0};
  EXPECT_FALSE(CanReachNextTurn(hex, {}, game.get(), none));
  XUnit* tank = Place(U_TANK, {2, 2});
  EXPECT_TRUE(CanReachNextTurn(hex, Enemies({tank}), game.get(), none));
  // Prohibited hexes all around the goal keep it out of reach.
  myTable<bool> walled = none;
  walled[hex] = true;
  EXPECT_FALSE(CanReachNextTurn(hex, Enemies({tank}), game.get(), walled));
  // An empty transport never qualifies; a loaded one does through its
  // passenger.
  XUnit* transport = Place(U_LTRANSP, {4, 4});
  EXPECT_FALSE(CanReachNextTurn(hex, Enemies({transport}), game.get(), none));
  XUnit* rider = Place(U_LBOT, {5, 5});
  game->logic_map->SetUnit(rider->pos.x, rider->pos.y, nullptr);
  rider->GoIn(transport);
  EXPECT_TRUE(CanReachNextTurn({4, 0}, Enemies({transport}), game.get(), none));
}

// Own tank and transport next to an enemy tank: the tank's group searches
// and fires, the transport group gets no search; afterwards no own unit has
// movement points.
TEST_F(AiCombat, MoveAndFireLeavesNoMovementAndSkipsTransportGroups) {
  HoldFor(*game, 1, RED);
  HoldFor(*game, 3, GREEN);
  XUnit* tank = Place(U_TANK_A, {2, 2});
  XUnit* transport = Place(U_LTRANSP_A, {0, 4});
  XUnit* enemy = Place(U_TANK, {3, 3});
  const int enemyHP = enemy->hp;
  const XPOS transportAt = transport->pos;
  XAI ai(game.get());
  bool mobile = false;
  for (const aiMyGroup* g : ai.GetMyForces()->GetGroups())
    mobile |= g->GetTask() == TSK_MOBILE && g->IsMember(transport);
  ASSERT_TRUE(mobile);
  ai.MoveAndFire();
  EXPECT_LT(enemy->hp, enemyHP) << "the tank fired";
  EXPECT_EQ(transport->pos, transportAt);
  EXPECT_EQ(tank->mp, 0);
  EXPECT_EQ(transport->mp, 0);
  EXPECT_GT(enemy->mp, 0) << "enemy units keep theirs";
  EXPECT_EQ(Assertions("stop"), 0);
  // The turn frees the search's moves at its end; here the test does.
  ai.CollectMemLeaks();
}

}  // namespace
}  // namespace aitest
