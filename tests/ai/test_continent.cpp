// Five turns of the first opponent on a continent against a fixed script of
// enemy moves: groups and plans are made every turn, and two runs give the
// same group ids, tasks and members.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ai/forces/aienforces.h"
#include "ai/forces/aimyforces.h"
#include "ai/plans/aimanager.h"
#include "ai/turn/xai.h"
#include "ai2/ai2_fixture.h"
#include "lib/gamebuilder.h"
#include "platform/settings_env.h"
#include "rules/board/country.h"
#include "rules/board/unit.h"
#include "rules/data/hooks.h"
#include "rules/data/stream.h"
#include "rules/game/gamedata.h"
#include "rules/game/movecmds.h"
#include "rules/game_fixture.h"

namespace aitest {
namespace {

using namespace Windows;

// 20 x 12: a continent of four countries (1 north-west, 2 north-east,
// 3 south-west, 4 south-east) in a ring of sea two hexes wide at the sides.
Tools::MapDesc Continent() {
  Tools::MapDesc d;
  d.width = 20;
  d.height = 12;
  d.terrain.assign(static_cast<size_t>(d.width) * d.height, 1);
  d.country.assign(static_cast<size_t>(d.width) * d.height, 0);
  for (int x = 2; x < 18; ++x)
    for (int y = 1; y < 11; ++y) {
      d.Terrain(x, y) = 2;
      d.Country(x, y) = (x < 10 ? 1u : 2u) + (y < 6 ? 0u : 2u);
    }
  const XPOS capitals[] = {{4, 2}, {14, 2}, {4, 8}, {14, 8}};
  for (uint32_t id = 1; id <= 4; ++id)
    d.countries.push_back(
        {.id = id, .name = "Part" + std::to_string(id), .econ = 1, .capital = {capitals[id - 1]}});
  return d;
}

// The continent fixture: the computer (RED) holds country 1 with land units,
// a land transport, a naval transport at sea and two planes at its capital;
// the enemy (GREEN) holds country 4; country 2 has guerrilla money and
// revenue, country 3 revenue only.
struct ContinentGame {
  std::unique_ptr<XGameData> game;
  std::vector<XUnit*> enemies;

  ContinentGame() {
    game = ai2test::BuildGame(Continent());
    XGameData& g = *game;
    gametest::HoldFor(g, 1, RED);
    ai2test::AddCity(g, 1, RED);
    gametest::HoldFor(g, 4, GREEN);
    ai2test::AddCity(g, 4, GREEN);
    g.GetCountry(2)->am.amGuerilla = 6;
    g.GetCountry(2)->am.amTotalRevenue = 40;
    g.GetCountry(3)->am.amTotalRevenue = 20;
    for (auto [type, pos] : std::vector<std::pair<UNIT_TYPE, XPOS>>{{U_TANK_A, {6, 4}},
                                                                    {U_TANK_A, {7, 5}},
                                                                    {U_LBOT_A, {8, 4}},
                                                                    {U_HBOT_A, {5, 3}},
                                                                    {U_ARTILLERY_A, {3, 3}},
                                                                    {U_LTRANSP_A, {2, 4}},
                                                                    {U_NTRANSP_A, {1, 5}}})
      Tools::PlaceUnit(g, type, pos);
    Tools::PlacePlane(g, XCountryList::GetCityID(1u), 0);
    Tools::PlacePlane(g, XCountryList::GetCityID(1u), 1);
    for (auto [type, pos] : std::vector<std::pair<UNIT_TYPE, XPOS>>{
             {U_TANK, {12, 6}}, {U_TANK, {13, 7}}, {U_LBOT, {16, 8}}, {U_TANK, {11, 3}}})
      enemies.push_back(Tools::PlaceUnit(g, type, pos));
  }
};

// The enemy's moves of turn t: each unit steps between two hexes, when the
// rules let it.
void StoreEnemyTurn(XGameData& game, const std::vector<uint32_t>& ids,
                    const std::vector<UNIT_TYPE>& types, int turn) {
  static const XPOS kWay[4][2] = {
      {{12, 6}, {10, 6}}, {{13, 7}, {11, 7}}, {{16, 8}, {15, 7}}, {{11, 3}, {11, 5}}};
  XGameData::pBuffer->Clear();
  for (size_t i = 0; i < ids.size(); ++i) {
    // A dead unit is gone, and its id may name a unit bought since.
    XUnit* u = game.GetUnit(ids[i]);
    if (!u || u->GetType() != types[i]) continue;
    u->mp = u->m_info->mp;  // the enemy's new turn
    const XPOS to = kWay[i][(turn + 1) % 2];
    if (u->pos == to || !game.CanThisUnitMoveTo(to.x, to.y, u)) continue;
    XMoveCmd move(u->id, u->pos, to);
    ASSERT_TRUE(move.Store(XGameData::pBuffer));
  }
}

// The display orders the turn drew.
std::vector<std::string>& Drawn() {
  static std::vector<std::string> orders;
  return orders;
}

std::string Snapshot(const XAI& ai) {
  std::string out;
  for (const std::string& o : Drawn()) out += o + "\n";
  Drawn().clear();
  auto ids = [](auto& members) {
    std::vector<uint32_t> v;
    for (auto* u : members) v.push_back(u->pUnit ? u->pUnit->id : 0);
    std::sort(v.begin(), v.end());
    std::string s;
    for (uint32_t id : v) s.append(" ").append(std::to_string(id));
    return s;
  };
  for (const aiMyGroup* g : ai.GetMyForces()->GetGroups())
    out += "M" + std::to_string(g->GetID()) + " t" + std::to_string(g->GetTask()) + " d" +
           std::to_string(g->GetDuty()) + " v" + std::to_string(g->GetVirtualType()) + ":" +
           ids(g->GetMembers()) + "\n";
  for (const aiEnGroup* g : ai.GetEnForces()->GetGroups())
    out += "E" + std::to_string(g->GetID()) + " k" + std::to_string(g->GetKind()) + ":" +
           ids(g->GetMembers()) + "\n";
  for (const aiPlan* p : ai.GetManager()->GetPlans())
    out += "P" + std::to_string(p->GetID()) + "\n";
  return out;
}

class AiContinent : public testenv::SettingsTest {
 protected:
  void TearDown() override {
    Drawn().clear();
    testenv::SettingsTest::TearDown();
  }

  // Five turns; the snapshot after each.
  std::vector<std::string> Play() {
    aiMyGroup::next_id = 0;
    aiEnGroup::next_id = 0;
    ContinentGame fixture;
    EXPECT_TRUE(fixture.game);
    std::vector<std::string> turns;
    if (!fixture.game) return turns;
    XAI ai(fixture.game.get());
    std::vector<uint32_t> ids;
    std::vector<UNIT_TYPE> types;
    for (const XUnit* u : fixture.enemies) {
      ids.push_back(u->id);
      types.push_back(u->GetType());
    }
    for (int turn = 0; turn < 5; ++turn) {
      StoreEnemyTurn(*fixture.game, ids, types, turn);
      ai.MakeMove();
      turns.push_back(Snapshot(ai));
      EXPECT_FALSE(ai.GetMyForces()->GetGroups().empty()) << turn;
      // The enemy may be destroyed by now.
      if (turn == 0) {
        EXPECT_FALSE(ai.GetEnForces()->GetGroups().empty());
      }
    }
    for (const std::string& l : testenv::takeLines())
      // A load the transports propose after the combat drivers spent every
      // movement point is refused by the rules (and ends their loop).
      if (l.find("ERROR") != std::string::npos && l.find("nResult") == std::string::npos &&
          l.find("command No. 16") == std::string::npos)
        errors.push_back(l);
    return turns;
  }

  std::vector<std::string> errors;
  ScopedRulesHooks hooks{{
      .executeCommand =
          [](COMMAND_DATA* cd) {
            Drawn().push_back("O" + std::to_string(cd->code) + ":" + std::to_string(cd->id) + ":" +
                              cd->text);
          },
      .showAI = [] { return true; },
  }};
};

TEST_F(AiContinent, FiveTurnsGiveTheSameGroupsInTwoRuns) {
  const std::vector<std::string> first = Play();
  const std::vector<std::string> second = Play();
  ASSERT_EQ(first.size(), 5u);
  EXPECT_EQ(first, second);
  std::string all;
  for (const std::string& e : errors) all += e + "\n";
  EXPECT_TRUE(errors.empty()) << all;
  // Every turn draws one order per country: its plan's, or an empty one.
  for (const std::string& turn : first)
    for (unsigned id = 1; id <= 4; ++id)
      EXPECT_NE(turn.find("O164:" + std::to_string(XCountryList::GetCityID(id)) + ":"),
                std::string::npos)
          << turn;
}

}  // namespace
}  // namespace aitest
