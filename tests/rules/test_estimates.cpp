// The rules' estimates: smoothed paths, attackers of a hex, neighbours and allies.
#include <gtest/gtest.h>

#include <cmath>

#include "game_fixture.h"
#include "test_unit_support.h"

using namespace gametest;
using Tools::Board;
using Tools::PlacePlane;
using Tools::PlaceUnit;

namespace {

// GoogleTest builds a new fixture object for each test, so units placed or killed in one test
// never reach another. In these tests the unit types ending in _A serve as RED's and the plain
// ones as GREEN's.
class Estimates : public ::testing::Test {
 protected:
  void SetUp() override {
    game = Strait();  // the side plays RED
    // A fatal failure in SetUp keeps the test body from running, so the tests can dereference the
    // game without a check of their own.
    ASSERT_TRUE(game);
  }
  std::unique_ptr<XGameData> game;
};

TEST_F(Estimates, SmoothPathShortensStraightRunsWithinOneCountry) {
  XUnit* tank = PlaceUnit(*game, U_TANK_A, {0, 10});
  struct Case {
    const char* name;
    myList<XPOS> path, smoothed;
  };
  // The first three paths have the same shape, three hexes down one column, so only the border or
  // the capital can account for a middle hex that stays.
  const Case cases[] = {
      {.name = "straight in Arcadia",
       .path = {{4, 4}, {4, 6}, {4, 8}},
       .smoothed = {{4, 4}, {4, 8}}},
      {.name = "across the Borduria-Caledon border",
       .path = {{13, 3}, {13, 5}, {13, 7}},
       .smoothed = {{13, 3}, {13, 5}, {13, 7}}},
      {.name = "through a capital",
       .path = {{2, 0}, {2, 2}, {2, 4}},
       .smoothed = {{2, 0}, {2, 2}, {2, 4}}},
      {.name = "two hexes", .path = {{4, 4}, {4, 6}}, .smoothed = {{4, 4}, {4, 6}}},
      {.name = "a bend back folds to its ends, the last corner first",
       .path = {{4, 6}, {4, 8}, {3, 9}, {3, 7}},
       .smoothed = {{4, 6}, {3, 7}}},
      {.name = "a long run",
       .path = {{4, 0}, {4, 2}, {4, 4}, {4, 6}, {4, 8}, {4, 10}},
       .smoothed = {{4, 0}, {4, 10}}},
  };
  for (const Case& c : cases) {
    // SmoothPath edits its argument in place and the cases are const, so each works on a copy.
    myList<XPOS> path = c.path;
    game->SmoothPath(path, tank, nullptr);
    EXPECT_EQ(path, c.smoothed) << c.name;
  }
  // A unit beside the run blocks the shortcut.
  PlaceUnit(*game, U_LBOT, {4, 6});
  // The same path as the first case, which folded to its two ends; with the bot on its middle hex
  // all three hexes stay.
  myList<XPOS> path{{4, 4}, {4, 6}, {4, 8}};
  myTable<bool> table;
  game->BuildStdProhibitedTbl(table, RED);
  game->SmoothPath(path, tank, &table);
  EXPECT_EQ(path.size(), 3u);
}

// The third argument is the point. Its distance counts only if its foot on the line falls within
// the segment: (5, 1) projects to x = 5, past the end at 4, and gives 10000, as does (-1, 0),
// though it is one unit from an end.
TEST(SegmentDistance, InsideAndOutsideTheSpan) {
  EXPECT_FLOAT_EQ(Distance({0, 0}, {4, 0}, {2, 1}), 1.0f);
  EXPECT_FLOAT_EQ(Distance({0, 0}, {4, 0}, {2, 0}), 0.0f);
  EXPECT_FLOAT_EQ(Distance({0, 0}, {4, 0}, {5, 1}), 10000.0f);
  EXPECT_FLOAT_EQ(Distance({0, 0}, {4, 0}, {-1, 0}), 10000.0f);
  EXPECT_FLOAT_EQ(Distance({0, 0}, {0, 0}, {3, 4}), 5.0f) << "a segment of no length";
}

TEST_F(Estimates, WhoCanAttackThisTurn) {
  XUnit* gun = PlaceUnit(*game, U_ARTILLERY_A, {2, 0});
  EXPECT_EQ(game->CanAttackSmbThisTurn(gun), 0);
  XUnit* bot = PlaceUnit(*game, U_LBOT, {2, 10});  // 5 hexes: after one step, 4
  EXPECT_EQ(game->CanAttackSmbThisTurn(gun), 1);
  bot->hp = 0;
  EXPECT_EQ(game->CanAttackSmbThisTurn(gun), 0);
  XUnit* truck = PlaceUnit(*game, U_LTRANSP_A, {1, 1});
  // The bot is alive again, so the 0 below can only come from the gun being aboard the truck.
  bot->hp = 4;
  Board(*game, truck, gun);
  EXPECT_EQ(game->CanAttackSmbThisTurn(gun), 0) << "inside a host";
}

// A RED tank at (4, 6) on Arcadia's coast; GREEN around it.
TEST_F(Estimates, PotentialAttackersOfAHex) {
  const XPOS target(4, 6);
  PlaceUnit(*game, U_TANK_A, target);
  XUnit* ship = PlaceUnit(*game, U_NTRANSP, {7, 7});
  XUnit* landed = PlaceUnit(*game, U_TANK, {13, 7});
  Board(*game, ship, landed);
  XUnit* gun = PlaceUnit(*game, U_ARTILLERY, {2, 0});  // 3 hexes: in range now
  XUnit* farBot = PlaceUnit(*game, U_LBOT, {13, 11});  // across the strait
  XUnit* deadBot = PlaceUnit(*game, U_LBOT, {3, 7});
  // It is right next to the target, so only its lack of hit points keeps it out of the list.
  deadBot->hp = 0;
  PlaceUnit(*game, U_ARTILLERY_A, {0, 6});  // our own
  myList<unsigned> attackers;
  game->GetPotentialAttackersFromEnemies(attackers, target);
  EXPECT_EQ(attackers, (myList<unsigned>{ship->id, gun->id}))
      << "the transport for its tank, not the tank";
  (void)farBot;
}

// GREEN's capital with planes within 6 hexes; RED's is not listed.
TEST_F(Estimates, CapitalsWithPlanesThreatenSixHexes) {
  HoldFor(*game, kBorduria, GREEN);
  HoldFor(*game, kCaledon, RED);
  myList<unsigned> attackers;
  game->GetPotentialAttackersFromEnemies(attackers, XPOS(6, 2));
  EXPECT_TRUE(attackers.empty()) << "no planes yet";
  // Holding the capital was not enough above; the plane is what makes Borduria count. The list
  // then carries the city's id where other tests get unit ids.
  PlacePlane(*game, XCountryList::GetCityID(kBorduria), 0);
  PlacePlane(*game, XCountryList::GetCityID(kCaledon), 0);
  game->GetPotentialAttackersFromEnemies(attackers, XPOS(6, 2));
  EXPECT_EQ(attackers, (myList<unsigned>{XCountryList::GetCityID(kBorduria)}));
  // Emptied by hand so that the last check sees only what the next call adds.
  attackers.clear();
  game->GetPotentialAttackersFromEnemies(attackers, XPOS(5, 1));  // 7 hexes
  EXPECT_TRUE(attackers.empty());
}

TEST_F(Estimates, NeighboursAndEnemiesOfACountry) {
  struct Case {
    unsigned id;
    myList<unsigned> start, neighbours;
  };
  // Entries already in the list are merged with the neighbours, and the result comes out in
  // ascending order without repeats. This holds even for id 99, which is none of the map's
  // countries: {5, 5} becomes {5}.
  for (const Case& c : {Case{.id = kArcadia, .start = {}, .neighbours = {kCaledon}},
                        Case{.id = kBorduria, .start = {9, 3}, .neighbours = {kCaledon, 9}},
                        Case{.id = kCaledon, .start = {}, .neighbours = {kArcadia, kBorduria}},
                        Case{.id = 99, .start = {5, 5}, .neighbours = {5}}}) {
    myList<unsigned> list = c.start;
    game->GetNeighborsOf(c.id, list);
    EXPECT_EQ(list, c.neighbours) << c.id;
  }
  // Only these two tanks count: the others are RED's own, dead, or outside Arcadia.
  PlaceUnit(*game, U_TANK, {2, 6});
  PlaceUnit(*game, U_TANK, {2, 8});
  PlaceUnit(*game, U_TANK_A, {2, 10});
  PlaceUnit(*game, U_LBOT, {3, 3})->hp = 0;
  PlaceUnit(*game, U_LBOT, {12, 6});
  EXPECT_EQ(game->CountEnemiesInTheCountry(game->GetCountry(kArcadia)), 2);
}

// All three countries of one economy class: Caledon RED's hidden ally,
// Borduria GREEN's, Arcadia neutral.
TEST_F(Estimates, ProbabilityToBeTheEnemysAlly) {
  for (unsigned id : {kArcadia, kBorduria, kCaledon}) game->GetCountry(id)->econ = ECON_HIGH;
  HiddenAllyOf(*game, kCaledon, RED);
  HiddenAllyOf(*game, kBorduria, GREEN);
  // RED knows Caledon is its own, which leaves Arcadia and Borduria as candidates for GREEN's one
  // secret ally in the class: 1 / 2. Once Borduria is disclosed, none is left to find and the
  // result is 0.
  EXPECT_FLOAT_EQ(game->GetProbabilityToBeEnemyAlly(game->GetCountry(kArcadia)), 0.5f);
  game->GetCountry(kBorduria)->bDisclosed = 1;
  EXPECT_FLOAT_EQ(game->GetProbabilityToBeEnemyAlly(game->GetCountry(kArcadia)), 0.0f);

  // Alone in its class and RED's own ally: no other country to count.
  game->GetCountry(kArcadia)->econ = ECON_LOW;
  HiddenAllyOf(*game, kArcadia, RED);
  const float p = game->GetProbabilityToBeEnemyAlly(game->GetCountry(kArcadia));
  // With no candidates a plain ratio would be 0 / 0, so the result is checked to be a number
  // before its value.
  EXPECT_TRUE(std::isfinite(p));
  EXPECT_EQ(p, 0.0f);
}

// Angles are in radians, with 0 toward greater x. An arctangent alone cannot tell (5, 5) from (3,
// 3), whose slopes from (4, 4) are equal, so targets at smaller x get pi added. Straight up and
// down have no finite slope and take fixed values.
TEST(UnitAngle, TurnsTheModelTowardTheHex) {
  struct Case {
    XPOS to;
    float angle;
  };
  const float pi = 3.1415927f;
  const float diagonal = std::atan(std::sqrt(3.0f) * 0.5f);
  for (const Case& c :
       {Case{.to = {4, 2}, .angle = pi / 2}, Case{.to = {4, 6}, .angle = 3 * pi / 2},
        Case{.to = {6, 4}, .angle = 0.0f}, Case{.to = {2, 4}, .angle = pi},
        Case{.to = {5, 5}, .angle = diagonal}, Case{.to = {3, 3}, .angle = diagonal + pi},
        Case{.to = {6, 5}, .angle = std::atan(std::sqrt(3.0f) * 0.5f / 3.0f)}})
    EXPECT_FLOAT_EQ(XGameData::GetUnitAngle({4, 4}, c.to), c.angle) << c.to.x << "," << c.to.y;
}

}  // namespace
