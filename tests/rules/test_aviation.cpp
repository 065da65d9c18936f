// Planes: capital strips, bases, transfers and bombing reach.
#include <gtest/gtest.h>

#include "game_fixture.h"
#include "test_unit_support.h"

using namespace gametest;
using Tools::PlacePlane;
using Tools::PlaceUnit;

namespace {

// The hook's lambda captures nothing, so its record lives in a function static. It outlasts a
// test, which is why SetUp empties it.
std::vector<bool>& UnselectCalls() {
  static std::vector<bool> calls;
  return calls;
}

// RED holds Arcadia (capital (2, 2)), GREEN holds Borduria (capital
// (12, 2), 10 hexes away); a RED carrier sails at (7, 7).
class Aviation : public ::testing::Test {
 protected:
  // The ASSERT leaves SetUp before a null game is used, and gtest then skips the test body. The
  // record is cleared last, so calls made while setting up do not count.
  void SetUp() override {
    game = Strait();
    ASSERT_TRUE(game);
    HoldFor(*game, kArcadia, RED);
    HoldFor(*game, kBorduria, GREEN);
    carrier = PlaceUnit(*game, U_CARRIER_A, {7, 7});
    UnselectCalls().clear();
  }

  // Declared before game, so the hook is in place before the game is built and goes away after the
  // game is destroyed.
  ScopedRulesHooks hooks{{.unselectAviation = [](bool flag) { UnselectCalls().push_back(flag); }}};

  std::unique_ptr<XGameData> game;
  XUnit* carrier = nullptr;
  // Bases are named by one kind of number: a city id for a capital, a unit id for a carrier.
  const unsigned arcadia = XCountryList::GetCityID(kArcadia);
  const unsigned borduria = XCountryList::GetCityID(kBorduria);
};

// GetStripNo takes the index of a plane among those present, not a strip. With planes on strips 0
// and 2, index 1 gives strip 2, while the free strip is the gap at 1. Index 2 has no plane, which
// gives -1 and a log line; a full capital also gives -1 as its free strip.
TEST_F(Aviation, StripsOfACapital) {
  EXPECT_EQ(game->GetFreeStrip(arcadia), 0) << "no planes: strip 0";
  PlacePlane(*game, arcadia, 0);
  PlacePlane(*game, arcadia, 2);
  EXPECT_EQ(game->GetPlanesNumber(kArcadia), 2);
  EXPECT_EQ(game->GetPlanesTotalForBase(arcadia), 2);
  EXPECT_EQ(game->GetStripNo(arcadia, 0), 0);
  EXPECT_EQ(game->GetStripNo(arcadia, 1), 2);
  EXPECT_EQ(game->GetFreeStrip(arcadia), 1);
  unittest::LogCapture log;
  EXPECT_EQ(game->GetStripNo(arcadia, 2), -1);
  EXPECT_TRUE(log.Contains("Aviation not found based[13256], plane[2]"));
  PlacePlane(*game, arcadia, 1);
  EXPECT_EQ(game->GetFreeStrip(arcadia), -1);
}

// Asks the same questions of a capital, a carrier and a tank, the tank being the unit that is no
// base.
TEST_F(Aviation, BasesAndTheirPlanes) {
  EXPECT_EQ(game->IsBase(arcadia), 1);
  EXPECT_EQ(game->IsBase(carrier->id), 1);
  EXPECT_EQ(game->IsCapital(arcadia), 1);
  EXPECT_EQ(game->IsCapital(carrier->id), 0);
  XUnit* tank = PlaceUnit(*game, U_TANK_A, {2, 6});
  EXPECT_EQ(game->IsBase(tank->id), 0);
  EXPECT_EQ(game->GetBaseColor(borduria), GREEN);
  EXPECT_EQ(game->GetBaseColor(carrier->id), RED);
  EXPECT_EQ(game->GetBasePos(arcadia), XPOS(2, 2));
  EXPECT_EQ(game->GetBasePos(carrier->id), XPOS(7, 7));
  EXPECT_EQ(game->GetPlanesTotalForBase(tank->id), 0);

  // The first plane is placed as having acted, the second is ready. The ready one is reported by
  // its index 1, though it stands on strip 3.
  XUnit* first = PlacePlane(*game, carrier->id, 1, 1);
  XUnit* second = PlacePlane(*game, carrier->id, 3);
  EXPECT_EQ(game->GetPlanesTotalForBase(carrier->id), 2);
  EXPECT_EQ(game->GetUnitNoByStrip(carrier->id, 3), second->id);
  EXPECT_EQ(game->GetUnitNoByStrip(carrier->id, 1), first->id);
  EXPECT_EQ(game->GetUnitNoByStrip(carrier->id, 0), 0u);
  EXPECT_EQ(game->GetPlanesActedForBase(carrier->id), 1);
  EXPECT_EQ(game->GetFirstReadyPlaneForBase(carrier->id), 1) << "the plane on strip 3";
  PlacePlane(*game, arcadia, 0);
  PlacePlane(*game, borduria, 1);
  EXPECT_EQ(game->GetPlayersPlanesTotal(RED), 3);
  EXPECT_EQ(game->GetPlayersPlanesTotal(GREEN), 1);
  // RED had two planes on the carrier and one in Arcadia; the one in Arcadia remains.
  carrier->hp = 0;
  EXPECT_EQ(game->GetPlayersPlanesTotal(RED), 1) << "a sunk carrier's planes do not count";

  // Asking for the colour or place of something that is no base logs the failed condition and
  // returns the "none" values.
  unittest::LogCapture log;
  EXPECT_EQ(game->GetBaseColor(tank->id), COLOR_NONE);
  EXPECT_EQ(game->GetBasePos(tank->id), NO_XPOS);
  EXPECT_TRUE(log.Contains("_unit && _unit->IsCarrier()"));
}

// The plane on strip 1 is the only one in Arcadia, so its index is 0. CanTransferPlanes has two
// forms, with and without a target strip, and both must agree before the move. Afterwards the
// plane stands on the carrier's strip 2 with action 2, which bars further use.
TEST_F(Aviation, TransferMovesThePlaneAndTellsTheScreen) {
  PlacePlane(*game, arcadia, 1);
  EXPECT_EQ(game->CanTransferPlanes(arcadia, carrier->id, 0, RED), 1);
  EXPECT_EQ(game->CanTransferPlanes(arcadia, carrier->id, 0, 2, RED), 1);
  EXPECT_EQ(game->TransferPlanes(arcadia, 0, carrier->id, 2, true), 1);
  EXPECT_EQ(UnselectCalls(), std::vector<bool>{true});
  EXPECT_EQ(game->GetPlanesNumber(kArcadia), 0);
  EXPECT_EQ(game->GetStripNo(carrier->id, 0), 2);
  EXPECT_EQ(carrier->nPlanesAction[2], 2);
  // Just transferred: no further flight, no bombing.
  EXPECT_EQ(game->CanTransferPlanes(carrier->id, arcadia, 0, RED), 0);
  EXPECT_EQ(game->CanTransferPlanes(carrier->id, arcadia, 0, 0, RED), 0);
  XUnit* ship = PlaceUnit(*game, U_DESTROYER, {7, 9});
  EXPECT_EQ(game->CanBombOrRedirect(carrier->id, 2, ship->id), 0);
  // A refused transfer returns -1, whereas the CanTransferPlanes checks return 0.
  EXPECT_EQ(game->TransferPlanes(arcadia, 0, carrier->id, 0, false), -1) << "no plane left";
  EXPECT_EQ(game->TransferPlanes(carrier->id, 0, carrier->id, 0, false), -1) << "same base";
}

// Bombing sets the action to 1, a transfer sets it to 2. After bombing, the form without a strip
// still allows the flight and the form with one refuses it.
TEST_F(Aviation, ABombedPlaneMayStillFlyButNotOntoAGivenStrip) {
  PlacePlane(*game, carrier->id, 0);
  game->SetBombAction(carrier->id, 0);
  EXPECT_EQ(carrier->nPlanesAction[0], 1);
  EXPECT_EQ(game->CanTransferPlanes(carrier->id, arcadia, 0, RED), 1);
  EXPECT_EQ(game->CanTransferPlanes(carrier->id, arcadia, 0, 0, RED), 0);
}

// Each refusal changes one term of the transfer: the owner of the target, the same base twice, an
// id of 0, the wrong player, and later a full base or a taken strip.
TEST_F(Aviation, TransferTerms) {
  PlacePlane(*game, arcadia, 0);
  EXPECT_EQ(game->CanTransferPlanes(arcadia, borduria, 0, RED), 0) << "GREEN's capital";
  EXPECT_EQ(game->CanTransferPlanes(arcadia, arcadia, 0, RED), 0);
  EXPECT_EQ(game->CanTransferPlanes(arcadia, 0, 0, RED), 0);
  EXPECT_EQ(game->CanTransferPlanes(arcadia, carrier->id, 0, GREEN), 0) << "not GREEN's plane";
  // Borduria's capital, 10 hexes away, now RED's: within 12.
  game->GetCountry(kBorduria)->colCapitalColor = RED;
  // The same pair of bases was refused above; only the colour of the capital has changed, so the
  // distance was not the obstacle.
  EXPECT_EQ(game->CanTransferPlanes(arcadia, borduria, 0, RED), 1);
  // A capital takes 3 planes, a carrier 4.
  for (int s = 0; s < 3; ++s) PlacePlane(*game, borduria, s);
  EXPECT_EQ(game->CanTransferPlanes(arcadia, borduria, 0, RED), 0);
  for (int s = 0; s < 3; ++s) PlacePlane(*game, carrier->id, s);
  // Three planes fill a capital but leave the carrier's strip 3 free, so the general form agrees
  // while strip 1 is refused.
  EXPECT_EQ(game->CanTransferPlanes(arcadia, carrier->id, 0, RED), 1);
  EXPECT_EQ(game->CanTransferPlanes(arcadia, carrier->id, 0, 1, RED), 0) << "strip 1 taken";
  PlacePlane(*game, carrier->id, 3);
  EXPECT_EQ(game->CanTransferPlanes(arcadia, carrier->id, 0, RED), 0);
}

// GREEN ships in the strait, 6 and 7 hexes from Arcadia's capital.
TEST_F(Aviation, BombingReachesSixHexes) {
  // CanBombOrRedirect takes a strip, not an index: the plane stands on strip 1. From (2, 2), the
  // ship at (8, 2) is 6 hexes away and the one at (9, 1) is 7.
  PlacePlane(*game, arcadia, 1);
  XUnit* near = PlaceUnit(*game, U_DESTROYER, {8, 2});
  XUnit* far = PlaceUnit(*game, U_DESTROYER, {9, 1});
  XUnit* own = PlaceUnit(*game, U_DESTROYER_A, {6, 2});
  EXPECT_EQ(game->CanBombOrRedirect(arcadia, 1, near->id), 1);
  EXPECT_EQ(game->CanBombOrRedirect(arcadia, 1, far->id), 0);
  EXPECT_EQ(game->CanBombOrRedirect(arcadia, 1, own->id), 0);
  EXPECT_EQ(game->CanBombOrRedirect(arcadia, 0, near->id), 0) << "no plane on strip 0";
  // The check reads the turn's history, so a fake command naming base, victim and plane is enough;
  // no bombing is carried out.
  game->turn_history->Add(new FakeCmd(CMD_BOMB, arcadia, near->id, 1), false, false);
  EXPECT_EQ(game->CanBombOrRedirect(arcadia, 1, near->id), 0) << "this plane has bombed";
  // This asks about targets near the base, not about planes, so the answer stays 1 although the
  // plane has bombed.
  EXPECT_EQ(game->AreAliveEnemyToBomb(XPOS(2, 2)), 1);
  near->hp = 0;
  EXPECT_EQ(game->AreAliveEnemyToBomb(XPOS(2, 2)), 0) << "only the one 7 hexes away is alive";
}

// The carrier at (7, 7) finds no enemy until a tank stands at (12, 6), 5 hexes away. The hex (4,
// 4) holds neither a capital nor a carrier, so the answer is 0 with the failed condition in the
// log.
TEST_F(Aviation, ACarriersBombingReachIsItsFireReach) {
  PlacePlane(*game, carrier->id, 0);
  EXPECT_EQ(game->AreAliveEnemyToBomb(carrier->pos), 0);
  PlaceUnit(*game, U_TANK, {12, 6});  // GREEN, in Caledon
  EXPECT_EQ(game->AreAliveEnemyToBomb(carrier->pos), 1);
  unittest::LogCapture log;
  EXPECT_EQ(game->AreAliveEnemyToBomb(XPOS(4, 4)), 0);
  EXPECT_TRUE(log.Contains("unit && unit->IsCarrier()"));
}

// One call for each kind of id: a unit, a capital and a number that belongs to neither. The
// expected unit line is built from tank->id because the test does not choose that id itself.
TEST_F(Aviation, LogLines) {
  unittest::DebugGameLog debug;
  unittest::LogCapture log;
  XUnit* tank = PlaceUnit(*game, U_TANK_A, {2, 6});
  game->WriteLogInfoAbout(tank->id);
  game->WriteLogInfoAbout(arcadia);
  game->WriteLogInfoAbout(999);
  EXPECT_TRUE(
      log.Contains("Unit " + std::to_string(tank->id) + ", TANKA, HP = 5, MP = 20, x = 2, y = 6"));
  EXPECT_TRUE(log.Contains("Base - the capital of Arcadia, color - RED"));
  EXPECT_TRUE(log.Contains("Unit 999 not found in the list"));
}

}  // namespace
