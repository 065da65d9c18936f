// Aircraft control: plane wrappers, the danger and desirability of air
// fields, the choice of a field and the transfers of planes.
#include <memory>
#include <string>

#include "ai/forces/aienforces.h"
#include "ai/forces/aiplane.h"
#include "ai_fixture.h"
#include "lib/gamebuilder.h"
#include "rules/board/country.h"
#include "rules/board/unit.h"
#include "rules/board/unitlist.h"
#include "rules/game/gamedata.h"

namespace aitest {
namespace {

// Six countries of plain land in stripes of eight columns, 48 x 8, capitals
// at (8 * (id - 1), 0): neighbours' capitals 8 hexes apart (within the
// transfer range of 12), the next but one 16 apart (beyond it).
Tools::MapDesc EightStripes() {
  Tools::MapDesc d;
  d.width = 48;
  d.height = 8;
  d.terrain.assign(static_cast<size_t>(d.width) * d.height, 2);
  d.country.assign(static_cast<size_t>(d.width) * d.height, 0);
  // Integer division gives the stripe: x 0 to 7 belong to country 1, x 17 to country 17 / 8 + 1 =
  // 3.
  for (int x = 0; x < d.width; ++x)
    for (int y = 0; y < d.height; ++y) d.Country(x, y) = static_cast<uint32_t>(x / 8 + 1);
  for (uint32_t id = 1; id <= 6; ++id)
    d.countries.push_back({.id = id,
                           .name = "Field" + std::to_string(id),
                           .econ = 1,
                           .capital = {8 * static_cast<int>(id - 1), 0}});
  return d;
}

class AiPlanes : public AiForcesGame {
 protected:
  void SetUp() override {
    AiForcesGame::SetUp();
    // The game built by the base fixture is replaced by one on the striped map.
    Reset();
  }
  // A new game on the map, every country the enemy's.
  void Reset() {
    game = BuildGame(EightStripes());
    ASSERT_TRUE(game);
    // These static pointers still refer to the game that was just replaced, so they must be set
    // again before any group, plan or wrapper is made.
    aiUnit::pData = aiMyGroup::pData = aiMyForces::pData = aiPlan::pData = game.get();
    aiEnGroup::pData = aiEnForces::pData = game.get();
    for (unsigned id = 1; id <= 6; ++id) C(id)->colCapitalColor = game->GetOpponentColor();
  }
  // Only the colour of the capital changes hands; that is enough for a field to count as ours.
  void Ours(std::initializer_list<unsigned> ids) {
    for (unsigned id : ids) C(id)->colCapitalColor = game->player->color;
  }
  // Each plane gets a strip of its own, counted from 0. A field is full with three planes, so the
  // tests ask for at most 3.
  void Planes(unsigned id, int count) {
    for (int strip = 0; strip < count; ++strip)
      Tools::PlacePlane(*game, XCountryList::GetCityID(id), strip);
  }
  // The enemy forces over every enemy unit.
  std::unique_ptr<aiEnForces> Enemies() {
    // The caller owns the result and must keep it alive while the controller works with it.
    auto forces = std::make_unique<aiEnForces>();
    myList<XUnit*> units;
    game->GetEnUnits(units);
    forces->UpdateGroups(nullptr, units);
    return forces;
  }
  void Estimate(aiPlaneController& control) {
    // The forces live until the end of this function, so both estimates run while they still
    // exist.
    auto forces = Enemies();
    control.EstimateDanger(forces.get());
    control.EstimateDesirability();
  }
  static std::vector<std::pair<int, int>> Transfers(const myList<aiPlaneTransfer>& list) {
    std::vector<std::pair<int, int>> out;
    // The x is that of the field the plane leaves: a flight from field 1 to field 2 reads {0, 2},
    // although capital 2 lies at x 8.
    for (const auto& [plane, to] : list) out.emplace_back(plane->GetPos().x, to->id);
    return out;
  }
};

TEST_F(AiPlanes, WrappersStandAtTheirCapitals) {
  Ours({1, 2});
  Planes(1, 2);
  Planes(3, 3);  // the enemy's
  aiPlaneController control(game.get());
  ASSERT_EQ(control.GetAllPlanes().size(), 2u);
  // A plane's wrapper has neither a unit nor a group behind it. Code that handles it as an
  // aiMyUnit must not follow pUnit or GetGroup() without a check.
  for (const aiMyPlane* p : control.GetAllPlanes()) {
    EXPECT_EQ(p->GetPos(), XPOS(0, 0));
    EXPECT_EQ(p->pUnit, nullptr);
    EXPECT_EQ(p->GetMP(0), 0);
    EXPECT_EQ(p->GetMinWR(), 1);
    EXPECT_EQ(p->GetMaxWR(), 6);
    EXPECT_EQ(p->GetWD(), 1);
    EXPECT_EQ(p->dUtility, 100.0);
    EXPECT_EQ(p->GetGroup(), nullptr);
  }
  EXPECT_EQ(control.GetPlanesAt(C(1)), 2);
  myList<XCountry*> near;
  control.GetNearestAirFields(near, C(1));
  ASSERT_EQ(near.size(), 2u) << "itself and the neighbour 8 hexes off";
  near.clear();
  // Country 3 is not in its own list because its capital is the enemy's; only our fields are
  // returned, here the one at (8, 0).
  control.GetNearestAirFields(near, C(3));
  ASSERT_EQ(near.size(), 1u) << "country 1 is 16 hexes off, out of reach";
  EXPECT_EQ(near.front()->id, 2);

  myList<aiMyUnit*> active;
  control.GetActivePlanes(active);
  EXPECT_EQ(active.size(), 2u);
  // Planes are matched by position and not by identity. A wrapper at a field without planes
  // therefore marks nothing.
  aiMyPlane elsewhere({8, 0});
  control.MarkActedPlane(&elsewhere);
  active.clear();
  control.GetActivePlanes(active);
  EXPECT_EQ(active.size(), 2u) << "no plane is based at (8, 0)";
  // Both planes stand at (0, 0), so either wrapper stands for the field, and the first plane still
  // active there is the one marked.
  control.MarkActedPlane(control.GetAllPlanes().back());
  active.clear();
  control.GetActivePlanes(active);
  ASSERT_EQ(active.size(), 1u);
  EXPECT_EQ(active.front(), control.GetAllPlanes().back()) << "the first one based there went";
}

TEST_F(AiPlanes, NoAircraftNoTransfers) {
  Ours({1, 2, 3});
  aiPlaneController control(game.get());
  Estimate(control);
  myList<aiPlaneTransfer> out;
  // The flag false lets safe planes move too, so an empty result can only come from having no
  // planes.
  control.FlyToBestPlaces(out, false);
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(control.GetAllPlanes().empty());
}

TEST_F(AiPlanes, DesirabilityOfTargetsNearAField) {
  // One field alone among enemy countries: only its own value spreads to it.
  struct Case {
    const char* name;
    UNIT_TYPE type;
    XPOS at;
    double base;  // times the type's price
  };
  const Case cases[] = {
      {.name = "tower within 6", .type = U_GTOWER, .at = {6, 0}, .base = 4.0},
      {.name = "tank within 6", .type = U_TANK, .at = {5, 1}, .base = 1.0},
      {.name = "tank 8 off", .type = U_TANK, .at = {8, 2}, .base = 1.0 / 17.0},
      {.name = "tower 8 off", .type = U_GTOWER, .at = {8, 2}, .base = 0.0},
      {.name = "tank 9 off", .type = U_TANK, .at = {9, 1}, .base = 0.0},
  };
  for (const Case& c : cases) {
    // A new game for each case keeps the unit of the case before from adding to the value.
    Reset();
    Ours({1});
    Place(c.type, c.at);
    aiPlaneController control(game.get());
    Estimate(control);
    ASSERT_FALSE(control.IsInDanger(C(1))) << c.name;
    // The result is compared exactly. Dividing the price by 17 and multiplying it by 1.0 / 17.0
    // may differ in the last bit, hence the separate branch.
    double want = c.base == 1.0 / 17.0 ? Price(c.type) / 17.0 : c.base * Price(c.type);
    // The field's own value flows back in four rounds, f being 1/8, 1/64, 1/512 and 1/4096; the
    // next, 1/32768, is below 0.0001. Each round adds to the sum so far, which makes about 1.145
    // times the start value. The order of the sums matters for the exact comparison.
    for (double f = 0.125; f >= 0.0001; f *= 0.125) want += f * want;
    EXPECT_EQ(control.GetDesirability(C(1)), want) << c.name;
  }
}

TEST_F(AiPlanes, EndangeredFieldsSendPlanesToSafeOnes) {
  Ours({1, 2, 4});
  Planes(1, 3);
  Planes(2, 1);
  Planes(4, 1);
  Place(U_TANK, {2, 2});  // two hexes from capital 1
  aiPlaneController control(game.get());
  Estimate(control);
  EXPECT_TRUE(control.IsInDanger(C(1)));
  EXPECT_FALSE(control.IsInDanger(C(2)));
  EXPECT_EQ(control.GetBestSafeAirField(C(1))->id, 2);
  // The neighbours of field 4 within range, 3 and 5, are the enemy's, so only the field itself is
  // left to choose.
  EXPECT_EQ(control.GetBestSafeAirField(C(4))->id, 4) << "nothing strictly better near it";

  myList<aiPlaneTransfer> out;
  // Field 2 starts with one plane and takes two of the three from field 1: 1 + 2 = 3 and 3 - 2 =
  // 1, the counts checked below. The single plane at field 4 is safe and stays.
  control.FlyToBestPlaces(out, true);
  const std::vector<std::pair<int, int>> want = {{0, 2}, {0, 2}};
  EXPECT_EQ(Transfers(out), want) << "field 2 is full after two; the third plane stays";
  EXPECT_EQ(control.GetPlanesAt(C(2)), 3);
  EXPECT_EQ(control.GetPlanesAt(C(1)), 1);
  EXPECT_EQ(control.GetBestSafeAirField(C(1)), nullptr) << "no safe field with a place";
  for (const aiMyPlane* p : control.GetAllPlanes()) EXPECT_EQ(p->GetPos().x % 8, 0);
}

TEST_F(AiPlanes, SafePlanesMoveOnlyToStrictlyBetterFields) {
  Ours({2, 3});
  Planes(2, 1);
  // The tower is 4 hexes from capital 3 but 12 from capital 2, so field 3 must be worth more.
  Place(U_GTOWER, {20, 2});  // within 6 of capital 3 at (16, 0)
  aiPlaneController control(game.get());
  Estimate(control);
  EXPECT_GT(control.GetDesirability(C(3)), control.GetDesirability(C(2)));
  myList<aiPlaneTransfer> out;
  control.FlyToBestPlaces(out, true);
  EXPECT_TRUE(out.empty()) << "with the endangered-only flag safe planes stay";
  // The first call moved nothing, so the same controller can be asked again with the other flag.
  control.FlyToBestPlaces(out, false);
  const std::vector<std::pair<int, int>> want = {{8, 3}};
  EXPECT_EQ(Transfers(out), want);
}

TEST_F(AiPlanes, TransportsEndangerWhatTheirPassengersReach) {
  // Capital 2 stands at (8, 0). A transport goes 5 hexes a turn; a tank
  // aboard goes 2 more from anywhere the transport reaches, and any hex next
  // to that reach counts as well.
  struct Case {
    const char* name;
    bool loaded;
    XPOS at;
    bool danger;
  };
  // Loaded: 5 hexes of the transport and 2 of the tank reach 7, so 8 is out. Empty: 5 hexes and
  // the ring next to them reach 6, so 7 is out.
  const Case cases[] = {
      {.name = "loaded, 7 off", .loaded = true, .at = {15, 1}, .danger = true},
      {.name = "loaded, 8 off", .loaded = true, .at = {16, 0}, .danger = false},
      {.name = "empty, 6 off", .loaded = false, .at = {14, 0}, .danger = true},
      {.name = "empty, 7 off", .loaded = false, .at = {15, 1}, .danger = false},
  };
  for (const Case& c : cases) {
    Reset();
    Ours({2});
    XUnit* transport = Place(U_LTRANSP, c.at);
    if (c.loaded) {
      // Two rows down in the same column is the neighbouring hex, close enough for the tank to
      // board.
      XUnit* tank = Place(U_TANK, {c.at.x, c.at.y + 2});
      ASSERT_TRUE(Tools::Board(*game, transport, tank)) << c.name;
    }
    aiPlaneController control(game.get());
    // The enemy groups are formed after boarding, so they already see the tank as a passenger.
    auto forces = Enemies();
    control.EstimateDanger(forces.get());
    EXPECT_EQ(control.IsInDanger(C(2)), c.danger) << c.name;
  }
}

}  // namespace
}  // namespace aitest
