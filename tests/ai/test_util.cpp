// The country graph: neighbours, border hexes, prohibition tables, the
// secret-ally estimate and the kinds a game allows.
#include "ai/core/aiutil.h"
#include "ai_fixture.h"
#include "rules/board/country.h"
#include "rules/board/logicmap.h"

namespace aitest {
namespace {

class AiGraph : public AiGame {
 protected:
  // Builds the graph of a game on the map (the computer plays RED).
  void Build(std::unique_ptr<XGameData> g) {
    // The game comes first, since both pData and the graph point into it. The two build calls then
    // fill the neighbour and border lists that the tests read, so a query before them would find
    // nothing.
    game = std::move(g);
    ASSERT_TRUE(game);
    aiUnit::pData = game.get();
    util = std::make_unique<aiUtil>(game.get());
    util->BuildNeigborsVector();
    util->BuildBoundaries();
  }
  XCountry* C(unsigned id) { return game->GetCountry(id); }
  // Keeps the order in which the graph lists the neighbours, so the comparisons check that order
  // too.
  std::vector<unsigned> NeighbourIds(unsigned id) {
    std::vector<unsigned> ids;
    for (const XCountry* c : util->GetNeighborsOf(C(id))) ids.push_back(c->id);
    return ids;
  }
  std::unique_ptr<aiUtil> util;
};

TEST_F(AiGraph, WallOfTerrainFiveSeparatesCountries) {
  Build(BuildGame(ai2test::kWalledMap));
  EXPECT_EQ(NeighbourIds(1), (std::vector<unsigned>{3}));
  EXPECT_EQ(NeighbourIds(3), (std::vector<unsigned>{1}));
  EXPECT_TRUE(NeighbourIds(2).empty()) << "Beyond touches the others only across the wall";
  EXPECT_TRUE(util->GetBoundary(C(1), C(2)).empty());
  EXPECT_TRUE(util->GetBoundary(C(2), C(3)).empty());
  // The null country stands for the sea, which has borders but no neighbours.
  EXPECT_TRUE(util->GetNeighborsOf(nullptr).empty());
}

// Every list [a][b] against a count of touches: each touching hex on the map
// lists h twice (once from each side), each position off the map once.
TEST_F(AiGraph, BoundariesRepeatHexesPerTouch) {
  for (const char* name : {"walled", "stripes"}) {
    Build(std::string(name) == "walled" ? BuildGame(ai2test::kWalledMap)
                                        : BuildGame(StripesMap(4)));
    const XLogicMap& map = *game->logic_map;
    const std::vector<unsigned> ids = std::string(name) == "walled"
                                          ? std::vector<unsigned>{0, 1, 2, 3}
                                          : std::vector<unsigned>{0, 1, 2, 3, 4};
    // Goes through each ordered pair, because the list [a][b] holds hexes of a and the list [b][a]
    // those of b. Id 0 is the sea, asked for as a null country.
    for (unsigned a : ids) {
      for (unsigned b : ids) {
        if (a == b) continue;
        std::map<std::pair<int, int>, int> expected, listed;
        for (int x = 0; x < map.GetWidth(); ++x) {
          for (int y = 0; y < map.GetHeight(); ++y) {
            // Terrain 5 is skipped here, and again on the neighbour's side below, so a wall hex
            // neither appears in a border nor creates one.
            if (!map.IsValid(x, y) || map.GetCountry(x, y) != a || map.GetTerrain(x, y) == 5)
              continue;
            for (int s = 0; s < 6; ++s) {
              const XPOS n = XLogicMap::Neighbor({x, y}, s);
              if (!map.IsInside(n.x, n.y)) {
                // The world beyond the map edge counts as sea, so it adds to the lists for id 0
                // and to no others.
                if (b == 0) ++expected[{x, y}];
              } else if (map.GetTerrain(n.x, n.y) != 5 && map.GetCountry(n.x, n.y) == b) {
                expected[{x, y}] += 2;
              }
            }
          }
        }
        // Counting by position makes the comparison independent of the order of the list but not
        // of its repetitions.
        for (const XPOS& p : util->GetBoundary(C(a), C(b))) ++listed[{p.x, p.y}];
        EXPECT_EQ(listed, expected) << name << " [" << a << "][" << b << "]";
      }
    }
  }
  // Beyond's coastal hex (5, 1): sea at (6, 0) and (6, 2), twice each, and
  // (5, -1) off the map, once.
  Build(BuildGame(ai2test::kWalledMap));
  int coast = 0;
  // Two sea neighbours at two entries each and one position off the map make 2 + 2 + 1 = 5.
  for (const XPOS& p : util->GetBoundary(C(2), nullptr)) coast += p == XPOS(5, 1);
  EXPECT_EQ(coast, 5);
}

TEST_F(AiGraph, SecretAllyEstimate) {
  Build(BuildGame(StripesMap(6)));
  const COLOR me = game->player->color, enemy = game->opponent->color;
  C(1)->colSecretAlly = me;  // hidden
  C(2)->colSecretAlly = me;
  C(2)->bDisclosed = 1;
  C(3)->colSecretAlly = enemy;
  C(3)->bDisclosed = 1;
  C(5)->colAttackedBy = enemy;
  // A high economy puts country 6 in another class, so this ally must not influence the estimate
  // for the countries of class 1.
  C(6)->econ = ECON_HIGH;
  C(6)->colSecretAlly = me;
  EXPECT_EQ(util->GetProbabilityToBeEnSecretAlly(C(1)), 0.0) << "own hidden ally";
  EXPECT_EQ(util->GetProbabilityToBeEnSecretAlly(C(3)), 0.0) << "disclosed enemy";
  EXPECT_EQ(util->GetProbabilityToBeEnSecretAlly(C(5)), 0.0) << "attacked by the enemy";
  // Class 1: allies 1 and 2, disclosed enemy 3; 1, 2, 4, 5 are not enemies.
  EXPECT_DOUBLE_EQ(util->GetProbabilityToBeEnSecretAlly(C(4)), 0.25);
  // An attack by the computer itself, unlike one by the enemy, does not rule a country out, so
  // country 5 gets the same estimate as country 4.
  C(5)->colAttackedBy = me;
  EXPECT_DOUBLE_EQ(util->GetProbabilityToBeEnSecretAlly(C(5)), 0.25);
}

TEST_F(AiGraph, ProhibitionTables) {
  Build(BuildGame(StripesMap(4)));
  const XLogicMap& map = *game->logic_map;
  // Each country differs from the prohibited case in one respect: 1 is the target itself, 2 is an
  // own ally and 4 has no guerrilla money. Only country 3 remains prohibited.
  for (unsigned id = 1; id <= 4; ++id) C(id)->am.amGuerilla = 10;
  C(2)->colSecretAlly = game->player->color;
  C(4)->am.amGuerilla = 0;
  myTable<bool> tbl(map.GetWidth(), map.GetHeight());
  // The fill may only add prohibitions. A mark set by an earlier step has to survive it.
  tbl(0, 0) = true;  // already set: stays
  util->FillInvasionProhibitedTbl(tbl, C(1));
  for (int x = 0; x < map.GetWidth(); ++x) {
    for (int y = 0; y < map.GetHeight(); ++y) {
      const XCountry* c = game->GetCountry(XPOS(x, y));
      const bool expected = (x == 0 && y == 0) || (c && c->id == 3);
      EXPECT_EQ(tbl(x, y), expected) << x << "," << y;
    }
  }

  // The flags are indexed by country id, so the vector needs a slot for each possible id.
  myVector<bool> allowed(aiUtil::COUNTRY_SLOTS);
  allowed[2] = true;
  myTable<bool> transfer(map.GetWidth(), map.GetHeight());
  util->FillTransferProhibitedTbl(transfer, allowed);
  for (int x = 0; x < map.GetWidth(); ++x) {
    for (int y = 0; y < map.GetHeight(); ++y) {
      const XCountry* c = game->GetCountry(XPOS(x, y));
      // Land is closed to transfers when its country is neither allowed nor under the computer's
      // control. Hexes without a country stay open.
      const bool expected = c && c->id != 2 && !game->IsMyTerritoryControl(c);
      EXPECT_EQ(transfer(x, y), expected) << x << "," << y;
    }
  }
}

TEST_F(AiGraph, UnitUsageByGameTypeAndDisabledList) {
  Build(BuildGame(StripesMap(2)));
  // The typer turns a kind into this race's unit type before the disabled list is searched. That
  // is why listing U_FIGHTER leaves UK_AVIA enabled while U_FIGHTER_A disables it.
  aiTyper typer(ALIENS);
  aiTyper::theTyper = &typer;
  struct Case {
    const char* name;
    GAME_TYPE type;
    bool hasList;
    std::vector<int> disabled;
    AI_UNIT_KIND kind;
    bool enabled;
  };
  for (const Case& c : {
           Case{.name = "deathmatch",
          .type = GT_DEATHMATCH,
          .hasList = false,
          .disabled = {},
          .kind = UK_AVIA,
          .enabled = true},
           Case{.name = "no list",
           .type = GT_SCENARIO,
           .hasList = false,
           .disabled = {},
           .kind = UK_INFA,
           .enabled = false},
           Case{.name = "listed",
           .type = GT_SCENARIO,
           .hasList = true,
           .disabled = {U_FIGHTER_A},
           .kind = UK_AVIA,
           .enabled = false},
           Case{.name = "other race listed",
           .type = GT_SCENARIO,
           .hasList = true,
           .disabled = {U_FIGHTER},
           .kind = UK_AVIA,
           .enabled = true},
           Case{.name = "not listed",
           .type = GT_SCENARIO,
           .hasList = true,
           .disabled = {U_FIGHTER_A},
           .kind = UK_AMPH,
           .enabled = true},
       }) {
    game->game_type = c.type;
    game->has_disabled_units = c.hasList;
    // The same game serves all cases, so the list of the previous one has to be emptied first.
    game->disabled_units.clear();
    for (int t : c.disabled) game->disabled_units.push_back(t);
    EXPECT_EQ(util->IsUnitUsageEnabled(c.kind), c.enabled) << c.name;
  }
  // The typer is local to this test, so the shared pointer must not outlive it.
  aiTyper::theTyper = nullptr;
}

}  // namespace
}  // namespace aitest
