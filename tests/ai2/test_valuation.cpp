// Unit valuation: kinds of map units, money values and turns needed.
#include <gtest/gtest.h>

#include <cmath>

#include "ai2/core/ai2unit.h"
#include "ai2_fixture.h"

namespace ai2test {
namespace {

// Checks how ai2Unit, a wrapper made around a map unit, tells its kind, its worth and the turns it
// needs for a move. The wrapper finds the game through the static pointer ai2Unit::pData, which
// SetUp points at a fresh game for each test. Place puts units on that map, and the expected
// values are worked out from the unit table's prices, so they follow a change of price.
class Ai2DriverValuation : public ::testing::Test {
 protected:
  void SetUp() override {
    game = BuildGame(StripesMap(3));
    ASSERT_TRUE(game);
    ai2Unit::Init();
    ai2Unit::pData = game.get();
  }
  // Runs before the fixture frees the game, so the static pointer is never left pointing at a dead
  // one.
  void TearDown() override { ai2Unit::pData = nullptr; }

  XUnit* Place(UNIT_TYPE t, XPOS p) {
    XUnit* u = Tools::PlaceUnit(*game, t, p);
    EXPECT_TRUE(u) << t;
    return u;
  }
  static int Price(UNIT_TYPE t) { return XUnit::Get(t)->price; }

  std::unique_ptr<XGameData> game;
};

TEST_F(Ai2DriverValuation, KindsOfMapUnits) {
  XUnit* carrier = Place(U_CARRIER, {6, 0});
  EXPECT_EQ(ai2Unit(Tools::PlacePlane(*game, carrier->id, 0)).GetKind(), UK_AVIA);
  EXPECT_EQ(ai2Unit(carrier).GetKind(), UK_CARRIER);
  EXPECT_EQ(ai2Unit(Place(U_NTRANSP_A, {7, 1})).GetKind(), UK_NTRANSP);
  EXPECT_EQ(ai2Unit(Place(U_HBOT_A, {0, 2})).GetKind(), UK_HBOT);
}

TEST_F(Ai2DriverValuation, ValuesByKind) {
  XUnit* empty = Place(U_LTRANSP_A, {0, 0});
  XUnit* loaded = Place(U_LTRANSP_A, {2, 0});
  XUnit* tank = Place(U_TANK_A, {1, 1});
  XUnit* bot = Place(U_LBOT_A, {3, 1});
  // Cargo has to be aboard before the values are taken: an empty transport counts half its price,
  // a loaded one its full price plus that of the units aboard.
  ASSERT_TRUE(Tools::Board(*game, loaded, tank));
  ASSERT_TRUE(Tools::Board(*game, loaded, bot));
  XUnit* tower = Place(U_GTOWER_A, {0, 4});
  XUnit* amphibia = Place(U_AMPHIBIA_A, {2, 4});
  XUnit* artillery = Place(U_ARTILLERY_A, {4, 4});

  struct Case {
    XUnit* unit;
    int extra, value;
  };
  const int transport = Price(U_LTRANSP_A);
  // The extra is added on top of the value, and the tower gets one more besides. The amphibia's
  // 0.67 share is cut to a whole number last: a price of 10 would give 6, or 7 with an extra of 1.
  for (const Case c : {
           Case{.unit = empty, .extra = 0, .value = transport / 2},
           Case{.unit = empty, .extra = 5, .value = transport / 2 + 5},
           Case{.unit = loaded, .extra = 0, .value = transport + Price(U_TANK_A) + Price(U_LBOT_A)},
           Case{.unit = tower, .extra = 2, .value = Price(U_GTOWER_A) + 2 + 1},
           Case{
               .unit = amphibia, .extra = 0, .value = static_cast<int>(Price(U_AMPHIBIA_A) * 0.67)},
           Case{.unit = amphibia,
           .extra = 1,
           .value = static_cast<int>(Price(U_AMPHIBIA_A) * 0.67 + 1)},
           Case{.unit = artillery, .extra = 3, .value = Price(U_ARTILLERY_A) + 3},
       }) {
    EXPECT_EQ(ai2Unit(c.unit, c.extra).GetValue(), c.value) << c.unit->GetUnitName();
  }
  EXPECT_DOUBLE_EQ(ai2Unit(artillery).GetCostHP(),
                   static_cast<double>(Price(U_ARTILLERY_A)) / artillery->m_info->hp);
  // The price divided by the mean of the hit points before and after the damage: from 10 down to 9
  // the mean is 9.5, that is 2 * price / 19.
  EXPECT_DOUBLE_EQ(ai2Unit(artillery).GetMeatCost(1),
                   2.0 * Price(U_ARTILLERY_A) / (2.0 * artillery->hp - 1));
  // The share of hit points left after one point of damage. The value is the price times the mean
  // of x and its root: x = 0.81 gives (0.81 + 0.9) / 2 = 0.855 of the price.
  const double x = static_cast<double>(artillery->hp - 1) / artillery->m_info->hp;
  EXPECT_DOUBLE_EQ(ai2Unit(artillery).GetXValue(1),
                   0.5 * Price(U_ARTILLERY_A) * (x + std::sqrt(x)));
  // With 10 of 10 hit points the damage is 15 and the share would be -0.5, which has no real root.
  EXPECT_DOUBLE_EQ(ai2Unit(artillery).GetXValue(artillery->hp + 5), 0.0)
      << "a damage beyond the hit points leaves nothing, not a NaN";
}

TEST_F(Ai2DriverValuation, TransportWithNothingOfValueAboardCountsHalf) {
  XUnit* ship = Place(U_NTRANSP_A, {6, 2});
  XUnit* bot = Place(U_LBOT_A, {4, 2});
  XUnit* tank = Place(U_TANK_A, {4, 4});
  // Price() reads the shared table, so the expected values stay as they were while this bot alone
  // is worth nothing.
  bot->m_info->price = 0;  // the unit's own copy of its row
  ASSERT_TRUE(Tools::Board(*game, ship, bot));
  EXPECT_EQ(ai2Unit(ship).GetValue(), Price(U_NTRANSP_A) / 2);
  ASSERT_TRUE(Tools::Board(*game, ship, tank));
  // The tank has a price, so the ship now counts in full; the bot still adds 0.
  EXPECT_EQ(ai2Unit(ship).GetValue(), Price(U_NTRANSP_A) + Price(U_TANK_A));
  // Kept last, as the checks above need the game to find the cargo.
  ai2Unit::pData = nullptr;
  EXPECT_EQ(ai2Unit(ship).GetValue(), Price(U_NTRANSP_A) / 2)
      << "without the game state the units aboard are not found";
}

TEST_F(Ai2DriverValuation, TurnsNeeded) {
  XUnit* amphibia = Place(U_AMPHIBIA_A, {0, 0});  // 30 points a turn
  // The turns expected below are worked out for 30 points a turn.
  ASSERT_EQ(amphibia->m_info->mp, 30);
  XUnit* tower = Place(U_GTOWER_A, {2, 0});
  struct Case {
    XUnit* unit;
    int left, cost;
    double turns;
  };
  // Points left are spent first, then full turns of 30: with 10 left, a cost of 40 takes one turn
  // for the 10 and one for the other 30, so 2.0. With 30 left, a cost of 15 is half a turn. A unit
  // with no points left needs 1.0 even at no cost.
  for (const Case c : {Case{.unit = amphibia, .left = 30, .cost = 0, .turns = 0.0},
                       Case{.unit = amphibia, .left = 30, .cost = 15, .turns = 0.5},
                       Case{.unit = amphibia, .left = 30, .cost = 30, .turns = 1.0},
                       Case{.unit = amphibia, .left = 30, .cost = 60, .turns = 2.0},
                       Case{.unit = amphibia, .left = 10, .cost = 40, .turns = 2.0},
                       Case{.unit = amphibia, .left = 0, .cost = 0, .turns = 1.0},
                       Case{.unit = tower, .left = 0, .cost = 0, .turns = 1.0},
                       Case{.unit = tower, .left = 0, .cost = 10, .turns = 16843009.0}}) {
    // Sets the points left on the unit itself; the points per turn in m_info stay unchanged.
    c.unit->mp = c.left;
    EXPECT_DOUBLE_EQ(ai2Unit(c.unit).GetTurnsNeeded(c.cost), c.turns)
        << c.unit->GetUnitName() << " " << c.left << " " << c.cost;
  }
}

}  // namespace
}  // namespace ai2test
