// Transport moves of the combat phase: boarding, sailing and landing in the
// plan's target country.
#include <gtest/gtest.h>

#include "rules/board/logicmap.h"
#include "rules/game/movecmds.h"
#include "tactic_fixture.h"

namespace ai2test {
namespace {

class Ai2CombatTransport : public Ai2PrecalcTest {};

// Country 1's shore, six hexes of sea, the target 2's island beyond; the
// land is terrain 3, which ships cannot enter.
Tools::MapDesc Strait() {
  return LineMap("333~~~~~~333", "111......222");
}

struct Crossing : CombatGame {
  explicit Crossing(int passengerMp) : CombatGame(Strait()) {
    Precalculate();
    ship = Tools::PlaceUnit(*game, U_NTRANSP_A, Hex(3));
    bot = Tools::PlaceUnit(*game, U_LBOT_A, Hex(2));
    bot->mp = passengerMp;
    PlanWith(2, {ship, bot});
    Group();
  }
  // The records, with the ship heading a group of the bot.
  void Group() {
    tactic.CalcDesirability(PlanList());
    ai2TacticMyUnit& t = tactic.myUnits[0];
    ai2TacticMyUnit& p = tactic.myUnits[1];
    t.group = -1;
    t.nPassengers = 1;
    t.passengers[0] = 1;
    p.transport = 0;
    p.group = -1;
  }
  XUnit* ship = nullptr;
  XUnit* bot = nullptr;
};

TEST_F(Ai2CombatTransport, BoardsWithTenPointsSailsAndLandsInTheTarget) {
  struct Case {
    int mp;
    bool boards;
  };
  for (const Case c : {Case{.mp = 9, .boards = false}, Case{.mp = 10, .boards = true}}) {
    Crossing g(c.mp);
    g.tactic.CalcTransportDes(0, g.plans[0].get());
    EXPECT_EQ(g.Commands(CMD_LOAD).size(), c.boards ? 1u : 0u) << c.mp;
    EXPECT_TRUE(g.Commands(CMD_UNLOAD).empty()) << "boarding used the bot's points";
    EXPECT_EQ(g.tactic.myUnits[0].bHandled, 0);
    if (!c.boards) continue;
    EXPECT_TRUE(g.bot->IsInside());
    EXPECT_EQ(g.ship->pos, Hex(8)) << "sailed to the island's shore";
    EXPECT_EQ(g.Commands(CMD_MOVE).size(), 5u);
    EXPECT_EQ(g.tactic.myUnits[0].path[0], g.ship->pos);
    EXPECT_EQ(g.tactic.unitAt[g.ship->pos], 0);

    // The next turn: the bot lands on the island.
    g.ship->mp = g.ship->m_info->mp;
    g.bot->mp = g.bot->m_info->mp;
    g.Group();
    g.tactic.CalcTransportDes(0, g.plans[0].get());
    const auto unloads = g.Commands(CMD_UNLOAD);
    ASSERT_EQ(unloads.size(), 1u);
    const XPOS landed = static_cast<XUnloadCmd*>(unloads[0])->to;
    EXPECT_EQ(g.game->GetTerritoryID(landed.x, landed.y), 2u);
    EXPECT_EQ(g.bot->pos, landed);
    EXPECT_FALSE(g.bot->IsInside());
    const ai2TacticMyUnit& p = g.tactic.myUnits[1];
    EXPECT_EQ(p.transport, -1);
    EXPECT_EQ(p.group, 0);
    EXPECT_EQ(p.path[0], landed);
    EXPECT_EQ(g.tactic.unitAt[landed], 1);
    EXPECT_EQ(g.tactic.myUnits[0].bHandled, 1);
    // Handled: a second call does nothing.
    const size_t before = g.game->turn_history->hlist.size();
    g.tactic.CalcTransportDes(0, g.plans[0].get());
    EXPECT_EQ(g.game->turn_history->hlist.size(), before);
    EXPECT_EQ(Asserts(), 0);
  }
}

TEST_F(Ai2CombatTransport, LandsOnlyInTheTargetCountry) {
  // The shore beyond the sea belongs to country 3; the target 2 lies
  // further on: the ship never lands its passenger on 3's coast.
  Tools::MapDesc map = LineMap("333~~~~~~33333", "111......33222");
  CombatGame g(map);
  g.Precalculate();
  XUnit* ship = Tools::PlaceUnit(*g.game, U_NTRANSP_A, Hex(8));
  XUnit* bot = Tools::PlaceUnit(*g.game, U_LBOT_A, Hex(7));
  ASSERT_TRUE(Tools::Board(*g.game, ship, bot));
  g.PlanWith(2, {ship, bot});
  g.tactic.CalcDesirability(g.PlanList());
  g.tactic.myUnits[0].nPassengers = 1;
  g.tactic.myUnits[0].passengers[0] = 1;
  g.tactic.myUnits[0].group = -1;
  g.tactic.myUnits[1].transport = 0;
  g.tactic.myUnits[1].group = -1;
  g.tactic.CalcTransportDes(0, g.plans[0].get());
  for (XBasicCmd* c : g.Commands(CMD_UNLOAD)) {
    const XPOS to = static_cast<XUnloadCmd*>(c)->to;
    EXPECT_EQ(g.game->GetTerritoryID(to.x, to.y), 2u);
  }
  EXPECT_TRUE(bot->IsInside()) << "no hex of the target next to the sea";
}

}  // namespace
}  // namespace ai2test
