// Units: ids, movement, passengers, facing, position and the stored record.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "rules/board/logicmap.h"
#include "rules/board/unit.h"
#include "rules/board/unitlist.h"
#include "rules/data/hooks.h"
#include "rules/data/stream.h"
#include "rules/stream_bytes.h"
#include "test_unit_support.h"

using namespace Windows;

namespace {

// An exception to MakeMap's uniform map. An entry whose coordinates lie off the map matches no hex
// and is dropped, and when two entries name the same hex the later one wins.
struct Cell {
  int x, y;
  uint32_t terrain, country;
};

// A map read from its stored form: every cell `terrain` and `country`, then
// the listed cells.
std::unique_ptr<XLogicMap> MakeMap(int width, int height, uint32_t terrain, uint32_t country,
                                   std::vector<Cell> cells = {}) {
  XMemoryStream s;
  // The order has to match what XLogicMap::Load reads: height before width, then the cells row by
  // row, each a terrain word followed by a country word.
  WriteLE<uint32_t>(&s, height);
  WriteLE<uint32_t>(&s, width);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint32_t t = terrain, c = country;
      for (const Cell& cell : cells)
        if (cell.x == x && cell.y == y) t = cell.terrain, c = cell.country;
      WriteLE<uint32_t>(&s, t);
      WriteLE<uint32_t>(&s, c);
    }
  }
  // Writing leaves the stream's position at its end, so it is rewound before Load reads from it.
  s.Seek(0, XSEEK_BEGIN);
  auto map = std::make_unique<XLogicMap>();
  // An EXPECT and not an ASSERT, because the fatal gtest macros can only be used in functions that
  // return void. A map that failed to load is therefore still handed to the caller.
  EXPECT_TRUE(map->Load(&s));
  return map;
}

// A game of one side on a land map of 16 x 16 (terrain 2, country 1).
class UnitTest : public ::testing::Test {
 protected:
  // Units built with &game get their map from it, so the map must be in place before the first
  // unit is made. XUnit::plane_id and gGodMode are shared by the whole program: the first is saved
  // here and put back in TearDown, the second is cleared in both.
  void SetUp() override {
    map = MakeMap(16, 16, 2, 1);
    game.map = map.get();
    game.units = &units;
    units.pGameData = &game;
    saved_plane_id = XUnit::plane_id;
    gGodMode = 0;
  }
  void TearDown() override {
    // Must happen while the map is alive: a unit's destructor clears its cell there. Members are
    // destroyed in reverse order of declaration, so without this call `map` would go before
    // `units` and the units would reach into a freed map.
    units.Destroy();
    XUnit::plane_id = saved_plane_id;
    gGodMode = 0;
  }

  // Units go first: they clear their cells on the old map.
  void ReplaceMap(std::unique_ptr<XLogicMap> m) {
    units.Destroy();
    map = std::move(m);
    game.map = map.get();
  }

  // A new unit of type t owned by the list, placed at (x, y).
  XUnit* Place(UNIT_TYPE t, int x, int y, COLOR c = RED) {
    // An ordinary unit takes its side from the game when it is constructed, so the colour has to
    // be set first. It stays set after the call, so units made directly from `game` later in a
    // test get the colour of the last Place.
    game.color = c;
    auto* u = new XUnit(XUnit::Get(t), &game, false);
    units.Add(u);
    u->ChangePos(x, y);
    return u;
  }

  unittest::FakeGame game;
  XUnitList units;
  std::unique_ptr<XLogicMap> map;
  uint32_t saved_plane_id = 0;
};

TEST_F(UnitTest, NewIdsFollowSideAndKind) {
  // The plane counter is shared by all games and keeps whatever earlier tests left in it, so it is
  // set to its start to make the ids below predictable.
  XUnit::plane_id = XUnit::FIRST_PLANE_ID;
  unittest::FakeGame red, green;
  red.color = RED;
  green.color = GREEN;

  // Each game numbers its own units. The red game counts 1 for r1, 2 for plane1 and 3 for r2, but
  // plane1 gets its id from the plane counter, so number 2 is never seen as an id.
  XUnit r1(XUnit::Get(U_TANK_A), &red, false);
  XUnit g1(XUnit::Get(U_TANK), &green, false);
  XUnit plane1(XUnit::Get(U_FIGHTER), &red, false);
  XUnit r2(XUnit::Get(U_LBOT_A), &red, false);
  XUnit plane2(XUnit::Get(U_FIGHTER_A), &green, false);

  EXPECT_EQ(r1.id, 1u);
  EXPECT_EQ(r1.color, RED);
  EXPECT_EQ(g1.id, 4097u);
  EXPECT_EQ(g1.color, GREEN);
  // Planes draw from the class counter; their colour follows their race.
  EXPECT_EQ(plane1.id, 8193u);
  EXPECT_EQ(plane1.color, GREEN);
  EXPECT_EQ(plane2.id, 8194u);
  EXPECT_EQ(plane2.color, RED);
  // The side's counter also moved for the plane, leaving a gap.
  EXPECT_EQ(r2.id, 3u);
  EXPECT_EQ(red.next_unit_id, 3);

  // Plane ids are not reset by a new game state.
  unittest::FakeGame other;
  XUnit plane3(XUnit::Get(U_FIGHTER), &other, false);
  EXPECT_EQ(plane3.id, 8195u);

  // A fresh unit has full points, no host and no aux values.
  EXPECT_EQ(r1.mp, 20);
  EXPECT_EQ(r1.hp, 5);
  EXPECT_EQ(r1.aux_pos, NO_XPOS);
  EXPECT_EQ(r1.aux_value, 0);
  EXPECT_FALSE(r1.IsInside());
  EXPECT_EQ(r1.host, 0u);
  EXPECT_EQ(r1.map, nullptr);
}

// In god mode the colour comes from the unit's race and not from the game's side, and a single
// counter serves both races and planes. The three units take numbers 1, 2 and 3, the human one
// offset by 4096 to 4098. The plane stays in the ordinary range and leaves the plane counter
// alone.
TEST_F(UnitTest, GodModeIdsFollowTheRace) {
  XUnit::plane_id = XUnit::FIRST_PLANE_ID;
  unittest::FakeGame g;
  g.god_mode = 1;
  g.color = GREEN;
  XUnit alien(XUnit::Get(U_TANK_A), &g, false);
  XUnit human(XUnit::Get(U_TANK), &g, false);
  XUnit plane(XUnit::Get(U_FIGHTER_A), &g, false);
  EXPECT_EQ(alien.color, RED);
  EXPECT_EQ(alien.id, 1u);
  EXPECT_EQ(human.color, GREEN);
  EXPECT_EQ(human.id, 4096u + 2);
  EXPECT_EQ(plane.color, RED);
  EXPECT_EQ(plane.id, 3u);
  EXPECT_EQ(XUnit::plane_id, XUnit::FIRST_PLANE_ID);
}

// A failed assertion is only logged and the constructor carries on, so the unit still gets an id,
// counted from 1 as for RED.
TEST_F(UnitTest, NeutralSideAssertsAndUsesTheRedRange) {
  unittest::LogCapture log;
  unittest::FakeGame g;
  g.color = COLOR_NONE;
  XUnit u(XUnit::Get(U_TANK), &g, false);
  EXPECT_EQ(u.id, 1u);
  EXPECT_TRUE(log.Contains("[assert] 0 ("));
}

// next_unit_id holds the number last given out. Recreating 4100, which is 4096 + 4, for the game's
// own side raises the counter to 4, and the next new unit becomes 4096 + 5 = 4101. The counter is
// never lowered, since that would give out an id a second time.
TEST_F(UnitTest, RecreatedIdsRaiseTheCounters) {
  struct Case {
    COLOR side;
    int counter_before;
    UNIT_TYPE type;
    uint32_t id;
    COLOR color;
    int counter_after;
  };
  const Case cases[] = {
      {GREEN, 3, U_TANK, 4100, GREEN, 4},  // raised to the id's number
      {GREEN, 4, U_TANK, 4100, GREEN, 4},
      {GREEN, 9, U_TANK, 4100, GREEN, 9},  // already past it
      {RED, 4, U_TANK, 4100, GREEN, 4},    // another side's unit
      {RED, 0, U_LBOT_A, 7, RED, 7},
      {GREEN, 2, U_FIGHTER, 8300, GREEN, 108},  // 8300 & 4095 = 108
  };
  for (const Case& c : cases) {
    unittest::FakeGame g;
    g.color = c.side;
    g.next_unit_id = c.counter_before;
    XUnit u(XUnit::Get(c.type), c.id, &g, false);
    EXPECT_EQ(u.id, c.id);
    EXPECT_EQ(u.color, c.color) << c.id;
    EXPECT_EQ(g.next_unit_id, c.counter_after) << c.id;
  }

  unittest::FakeGame g;
  g.color = GREEN;
  g.next_unit_id = 4;
  XUnit again(XUnit::Get(U_TANK), 4100u, &g, false);
  XUnit next(XUnit::Get(U_TANK), &g, false);
  EXPECT_EQ(next.id, 4101u) << "the id right after a replayed one, as in the game that made it";

  // Unlike next_unit_id, the plane counter holds the id to give next: recreating 9000 moves it
  // from 8200 to 9001. The later 8500 lies below it and changes nothing.
  XUnit::plane_id = 8200;
  XUnit plane(XUnit::Get(U_FIGHTER_A), 9000u, &g, false);
  EXPECT_EQ(plane.color, RED);
  EXPECT_EQ(XUnit::plane_id, 9001u);
  XUnit older(XUnit::Get(U_FIGHTER_A), 8500u, &g, false);
  EXPECT_EQ(XUnit::plane_id, 9001u);
}

// The result is the points left now plus a full allowance for each further turn: with 20 left and
// 50 a turn, two turns ahead gives 20 + 2 * 50 = 120. A negative number of turns gives 0, except
// in god mode, where the answer is 100 whatever the argument.
TEST_F(UnitTest, MovementPointsOverTurns) {
  XUnit t(XUnit::Get(U_LTRANSP), 1u, nullptr, false);
  EXPECT_EQ(t.GetMP(0), 50);
  EXPECT_EQ(t.GetMP(1), 100);
  EXPECT_EQ(t.GetMP(-1), 0);
  t.mp = 20;
  EXPECT_EQ(t.GetMP(2), 120);
  gGodMode = 1;
  for (int turns : {-1, 0, 1, 7}) EXPECT_EQ(t.GetMP(turns), 100);
}

// A step to a neighbouring hex changes x and y by 1 each, or y alone by 2. From (4, 4) to (2, 0)
// that makes two diagonal steps to (2, 2) and one vertical step, so 3.
TEST_F(UnitTest, DirectDistance) {
  XUnit u(XUnit::Get(U_TANK), 1u, nullptr, false);
  u.pos = XPOS(4, 4);
  struct Case {
    XPOS to;
    int d;
  };
  for (const Case& c : {Case{{6, 6}, 2}, Case{{4, 8}, 2}, Case{{7, 5}, 3}, Case{{4, 4}, 0},
                        Case{{2, 0}, 3}, Case{{5, 5}, 1}})
    EXPECT_EQ(u.GetDirectDistance(c.to), c.d) << c.to.x << "," << c.to.y;
}

TEST_F(UnitTest, PassengerSlotsAndPlanes) {
  unittest::LogCapture log;
  XUnit tower(XUnit::Get(U_GTOWER), 1u, nullptr, false);
  tower.passengers[0] = 5;
  tower.passengers[3] = 6;
  // A tower is no transport, so its count is 0 even though two of its slots hold ids.
  EXPECT_EQ(tower.GetLoadedUnitCount(), 0);

  XUnit ship(XUnit::Get(U_NTRANSP), 2u, nullptr, false);
  const uint32_t slots[8] = {5, 9, 0, 0, 0, 0, 0, 0};
  std::memcpy(ship.passengers, slots, sizeof(slots));
  EXPECT_EQ(ship.GetLoadedUnitCount(), 2);
  EXPECT_EQ(ship.GetDesantNumber(9), 1);
  EXPECT_EQ(ship.GetDesantNumber(77), -1);
  EXPECT_EQ(ship.GetLoaded(1), 9u);
  // Unloading closes the gap: the ids behind the freed slot move down by one, so 9 goes from slot
  // 1 to slot 0. Slot numbers taken before an unload are no longer valid after it.
  EXPECT_EQ(ship.UnloadUnit(0), 5u);
  const uint32_t after[8] = {9, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(ship.passengers, after, sizeof(after)), 0);
  EXPECT_TRUE(log.Lines().empty());

  // An id in the last slot checks the end of the shift: 11 moves from slot 7 to slot 6, and slot 7
  // is filled with 0 rather than with something read past the array.
  ship.passengers[7] = 11;
  EXPECT_EQ(ship.UnloadUnit(0), 9u);
  EXPECT_EQ(ship.passengers[6], 11u);
  EXPECT_EQ(ship.passengers[7], 0u);

  // Slots outside 0..7 assert and are neither read nor written.
  EXPECT_EQ(ship.GetLoaded(8), 0u);
  EXPECT_EQ(ship.UnloadUnit(-1), 0u);
  EXPECT_TRUE(log.Contains("nPos >= 0 && nPos < MAX_TRANSPORT"));
  log.Clear();
  // 0 marks an empty slot, so it is not a valid id to search for.
  ship.GetDesantNumber(0);
  EXPECT_TRUE(log.Contains("[assert] uid ("));

  XUnit carrier(XUnit::Get(U_CARRIER), 3u, nullptr, false);
  EXPECT_TRUE(carrier.IsCarrier());
  EXPECT_FALSE(ship.IsCarrier());
  EXPECT_EQ(carrier.GetMaxWR(), 0);
  // A carrier's range comes from its planes: 0 with all strips empty, 6 once a strip is taken.
  carrier.bStrip[2] = 1;
  EXPECT_EQ(carrier.GetPlanesNumber(), 1);
  EXPECT_EQ(carrier.GetMaxWR(), 6);
  EXPECT_EQ(ship.GetMaxWR(), 0);
  XUnit art(XUnit::Get(U_ARTILLERY), 4u, nullptr, false);
  EXPECT_EQ(art.GetMaxWR(), 4);
  XUnit rep(XUnit::Get(U_REPAIRER), 5u, nullptr, false);
  EXPECT_EQ(rep.GetMaxWR2(), 1);
}

// SetDirection turns an angle into a distant point to face. The x offset is 1000 to the left or
// right, and the y offset is that times the tangent times the square root of 3: at pi / 4 this is
// 1000 * 1 * 1.732, cut to 1732.
TEST_F(UnitTest, FacingFromAnAngle) {
  XUnit u(XUnit::Get(U_TANK), 1u, nullptr, false);
  u.pos = XPOS(10, 20);
  struct Case {
    double angle;
    XPOS face;
  };
  const double pi = 3.14159265358979323846;
  // The two vertical angles go through float on purpose. Only the value rounded to float is taken
  // as vertical and gives an offset of 50 along y alone; pi / 2 as a double goes through the
  // tangent, as the check after the loop shows.
  const Case cases[] = {
      {0.0, {1010, 20}},
      {pi, {-990, 20}},
      {static_cast<double>(static_cast<float>(pi / 2)), {10, -30}},
      {static_cast<double>(static_cast<float>(3 * pi / 2)), {10, 70}},
      {pi / 4, {1010, 20 + 1732}},
      {3 * pi / 4, {-990, 20 + 1732}},
      {-pi / 4, {1010, 20 - 1732}},
  };
  for (const Case& c : cases) {
    u.SetDirection(c.angle);
    EXPECT_EQ(u.face, c.face) << c.angle;
  }
  // Next to the vertical the offset saturates instead of overflowing.
  u.SetDirection(pi / 2);
  EXPECT_EQ(u.face.x, 1010);
  EXPECT_GT(u.face.y, 1000000);
  // NaN ends on the same point as angle 0, with no y offset.
  u.SetDirection(std::nan(""));
  EXPECT_EQ(u.face, XPOS(1010, 20));
}

TEST_F(UnitTest, DirectionHexIsOneStepBeyond) {
  unittest::LogCapture log;
  XUnit u(XUnit::Get(U_TANK), 1u, &game, false);
  // The result is pos2 plus the step from pos1 to pos2: (3, 3) + (1, 1) = (4, 4). Two equal
  // positions give a step of zero and so return the position itself, after the assertion.
  EXPECT_EQ(u.GetDirectionHex(XPOS(2, 2), XPOS(3, 3)), XPOS(4, 4));
  EXPECT_TRUE(log.Lines().empty());
  EXPECT_EQ(u.GetDirectionHex(XPOS(2, 2), XPOS(2, 2)), XPOS(2, 2));
  EXPECT_TRUE(log.Contains("pos1 != pos2"));
  // (1, 2) lies within 16 x 16 but is no hex, as x and y must be both even or both odd. The
  // assertion is logged and the sum is still worked out: (3, 3) + (2, 1) = (5, 4).
  EXPECT_EQ(u.GetDirectionHex(XPOS(1, 2), XPOS(3, 3)), XPOS(5, 4));
  EXPECT_TRUE(log.Contains("map && map->IsValidXY(pos1) && map->IsValidXY(pos2)"));
}

TEST_F(UnitTest, ChangePosMovesTheMapCell) {
  XUnit* a = Place(U_TANK, 2, 2);
  EXPECT_EQ(map->GetUnit(2, 2), a);
  EXPECT_EQ(a->ChangePos(4, 4), 1);
  EXPECT_EQ(map->GetUnit(2, 2), nullptr);
  EXPECT_EQ(map->GetUnit(4, 4), a);
  EXPECT_EQ(a->GetPos(), XPOS(4, 4));

  // A taken hex keeps its unit; the mover only changes its position.
  XUnit* b = Place(U_TANK, 6, 6);
  b->ChangePos(4, 4);
  EXPECT_EQ(map->GetUnit(4, 4), a);
  EXPECT_EQ(map->GetUnit(6, 6), nullptr);
  EXPECT_EQ(b->GetPos(), XPOS(4, 4));
}

TEST_F(UnitTest, DeletingAUnitClearsOnlyItsOwnCell) {
  XUnit* a = Place(U_TANK, 2, 2);
  XUnit* b = Place(U_TANK, 4, 4);
  // Writing pos directly bypasses the map, so the cell at (2, 2) still holds a. The destructor has
  // to compare the cell's unit with itself before clearing it, or deleting b would take a off the
  // map.
  b->pos = XPOS(2, 2);  // stands where a is entered
  // Remove only takes the unit off the list and hands it back; deleting it is then up to the
  // caller.
  delete units.Remove(b->id);
  EXPECT_EQ(map->GetUnit(2, 2), a);
  delete units.Remove(a->id);
  EXPECT_EQ(map->GetUnit(2, 2), nullptr);

  // A city is never entered on the map and leaves the cell alone.
  XUnit* c = Place(U_TANK, 8, 8);
  auto* city = new XUnit(XUnit::Get(U_CITY), 13256u, &game, false);
  city->pos = XPOS(8, 8);
  delete city;
  EXPECT_EQ(map->GetUnit(8, 8), c);
}

TEST_F(UnitTest, BoardingAndLeaving) {
  unittest::LogCapture log;
  XUnit* lt = Place(U_LTRANSP, 4, 4);
  XUnit* a = Place(U_TANK, 2, 2);
  XUnit* b = Place(U_LBOT, 6, 6);
  XUnit* c = Place(U_MORTAR, 8, 8);
  a->mp = 15;
  b->mp = 5;

  // Boarding costs 10 points here and stops at zero: a goes from 15 to 5, while b boards with only
  // 5 and is left with 0. The passenger leaves its own cell, takes the host's position and is not
  // entered on the map, where the host keeps the cell.
  a->GoIn(lt);
  EXPECT_TRUE(a->IsInside());
  EXPECT_EQ(a->host, lt->id);
  EXPECT_EQ(a->GetPos(), XPOS(4, 4));
  EXPECT_EQ(a->mp, 5);
  EXPECT_EQ(map->GetUnit(2, 2), nullptr);
  EXPECT_EQ(map->GetUnit(4, 4), lt);
  b->GoIn(lt);
  EXPECT_EQ(b->mp, 0);
  EXPECT_EQ(lt->passengers[0], a->id);
  EXPECT_EQ(lt->passengers[1], b->id);
  EXPECT_EQ(lt->GetLoadedUnitCount(), 2);
  EXPECT_TRUE(log.Lines().empty());

  // The land transport has two slots: a third passenger finds no room.
  c->GoIn(lt);
  EXPECT_TRUE(log.Contains("0 && \"Have no free space in transport\""));
  EXPECT_EQ(lt->passengers[2], 0u);

  // Boarding twice asserts.
  log.Clear();
  a->GoIn(lt);
  EXPECT_TRUE(log.Contains("!IsInside()"));
  EXPECT_EQ(lt->passengers[0], a->id);

  // The transport moves its passengers with it.
  lt->ChangePos(10, 10);
  EXPECT_EQ(a->GetPos(), XPOS(10, 10));
  EXPECT_EQ(b->GetPos(), XPOS(10, 10));
  EXPECT_EQ(map->GetUnit(10, 10), lt);

  // Leaving onto a neighbour costs the terrain's price (terrain 2: 10).
  a->mp = 18;
  // GoOut returns the points left, 18 - 10 = 8. It also frees the passenger's slot, so b moves up
  // from slot 1 to slot 0.
  EXPECT_EQ(a->GoOut(lt, XPOS(11, 11)), 8);
  EXPECT_FALSE(a->IsInside());
  EXPECT_EQ(a->host, 0u);
  EXPECT_EQ(map->GetUnit(11, 11), a);
  EXPECT_EQ(lt->passengers[0], b->id);
  EXPECT_EQ(lt->passengers[1], 0u);
}

TEST_F(UnitTest, LeavingOntoImpassableTerrainSpendsEverything) {
  ReplaceMap(MakeMap(8, 8, 2, 1, {{3, 3, 1, 0}}));  // (3, 3) is sea
  XUnit* ship = Place(U_NTRANSP, 2, 2);
  XUnit* tank = Place(U_TANK, 4, 4);
  tank->GoIn(ship);
  // Boarding has already cost points, so they are filled up again. The 0 below then comes from the
  // terrain and not from a tank that was nearly spent.
  tank->mp = 20;
  unittest::LogCapture log;
  EXPECT_EQ(tank->GoOut(ship, XPOS(3, 3)), 0);
  EXPECT_FALSE(tank->IsTerrainSuitable(3, 3));
  EXPECT_TRUE(tank->IsTerrainSuitable(4, 4));
  EXPECT_TRUE(ship->IsTerrainSuitable(3, 3));
  EXPECT_TRUE(XUnit::Get(U_NTRANSP)->CanGetTo(map.get(), 3, 3));
  EXPECT_FALSE(XUnit::Get(U_LBOT)->CanGetTo(map.get(), 3, 3));
}

TEST_F(UnitTest, ReloadingKeepsThePassengerOffTheMap) {
  XUnit* from = Place(U_NTRANSP, 2, 2);
  XUnit* to = Place(U_NTRANSP, 4, 4);
  XUnit* p = Place(U_TANK, 6, 6);
  XUnit* q = Place(U_TANK, 8, 8);
  // q boards first and takes slot 0, which puts p in slot 1. When p changes ships, q must stay
  // where it is.
  q->GoIn(from);
  p->GoIn(from);
  p->mp = 12;
  // The receiving host's hex may be empty on the map (a capital's city).
  map->SetUnit(4, 4, nullptr);

  p->GoReload(from, to);
  EXPECT_EQ(p->host, to->id);
  EXPECT_TRUE(p->IsInside());
  EXPECT_EQ(p->GetPos(), XPOS(4, 4));
  // Changing hosts costs 10 like boarding: 12 - 10 = 2.
  EXPECT_EQ(p->mp, 2);
  EXPECT_EQ(map->GetUnit(4, 4), nullptr);
  EXPECT_EQ(from->passengers[0], q->id);
  EXPECT_EQ(from->passengers[1], 0u);
  EXPECT_EQ(to->passengers[0], p->id);

  // A full receiver: the id goes nowhere and the failure is logged.
  unittest::LogCapture log;
  // All eight slots are filled with made-up ids that belong to no unit in the list.
  for (int i = 0; i < XUnit::MAX_TRANSPORT; ++i) to->passengers[i] = 100 + i;
  q->GoReload(from, to);
  EXPECT_TRUE(log.Contains("Have no free space in transport"));
  // q has left the old ship although the new one had no room, so neither ship lists it now.
  EXPECT_EQ(from->GetLoadedUnitCount(), 0);
}

TEST_F(UnitTest, PassengerCycleDoesNotRecurseForever) {
  XUnit* a = Place(U_NTRANSP, 2, 2);
  XUnit* b = Place(U_NTRANSP, 4, 4);
  // The slots are written directly to make each ship the other's passenger. SetPos passes the new
  // position on to passengers, so without a stop it would go from a to b and back to a without
  // end.
  a->passengers[0] = b->id;
  b->passengers[0] = a->id;
  a->SetPos(6, 6);
  EXPECT_EQ(a->GetPos(), XPOS(6, 6));
  EXPECT_EQ(b->GetPos(), XPOS(6, 6));
  // The cycle is undone so that TearDown does not destroy units that carry each other.
  a->passengers[0] = b->passengers[0] = 0;
}

TEST_F(UnitTest, NearestBorderOrEnemy) {
  XUnit* u = Place(U_TANK, 8, 8, RED);
  // With a single country and no enemy there is nothing to find, and the answer is (0, 0).
  EXPECT_EQ(u->FindNearestBorderOrUnit(), XPOS(0, 0));

  // A friend does not count; an enemy two rings out does.
  Place(U_TANK, 9, 9, RED);
  XUnit* enemy = Place(U_TANK, 8, 12, GREEN);
  EXPECT_EQ(u->FindNearestBorderOrUnit(), enemy->GetPos());

  // Another country nearer than the enemy wins; country 0 never counts.
  ReplaceMap(MakeMap(16, 16, 2, 1, {{7, 7, 2, 0}, {10, 10, 2, 3}}));
  // ReplaceMap has deleted u and the enemy with the rest of the list, so a new unit does the
  // search. It is neither in the list nor entered on the map.
  XUnit v(XUnit::Get(U_TANK), 1u, &game, false);
  v.pos = XPOS(8, 8);
  EXPECT_EQ(v.FindNearestBorderOrUnit(), XPOS(10, 10));
}

TEST_F(UnitTest, ThoughtsReachTheScreenOnlyWithShowAI) {
  XUnit* u = Place(U_TANK, 2, 2);
  {
    // The inner block ends this recorder before the next one is created.
    unittest::ScreenRecorder screen(false);
    u->ChangeThoughts("attack", true);
    EXPECT_TRUE(screen.Orders().empty());
  }
  unittest::ScreenRecorder screen(true);
  const std::string long_text(400, 'x');
  u->ChangeThoughts(long_text.c_str(), true);
  u->ChangeThoughts("wait", false);
  ASSERT_EQ(screen.Orders().size(), 2u);
  const COMMAND_DATA& first = screen.Orders()[0];
  EXPECT_EQ(first.code, 164u);
  EXPECT_EQ(first.id, u->id);
  // id2 carries the second argument of ChangeThoughts, 1 for true and 0 for false.
  EXPECT_EQ(first.id2, 1u);
  EXPECT_EQ(first.amount, 1.0f);
  // The 400 characters are cut to 255 to fit the order's text field.
  EXPECT_EQ(std::strlen(first.text), 255u);
  EXPECT_EQ(screen.Orders()[1].id2, 0u);
  EXPECT_STREQ(screen.Orders()[1].text, "wait");

  XUnit* ship = Place(U_NTRANSP, 4, 4);
  u->GoIn(ship);
  // A unit inside a host sends nothing, so the count stays at the two orders from before.
  u->ChangeThoughts("inside", true);
  EXPECT_EQ(screen.Orders().size(), 2u);
}

TEST_F(UnitTest, StateOfTheUnit) {
  XUnit* u = Place(U_HBOT, 2, 2);
  u->hp = 3;
  u->mp = 15;
  COMMAND_DATA cmd;
  u->GetState(cmd);
  // amount is the share of points left, here 3 of the type's 7.
  EXPECT_FLOAT_EQ(cmd.amount, 3.0f / 7.0f);
  EXPECT_EQ(cmd.damage, 3);
  EXPECT_EQ(cmd.spare1, 1);

  XUnit plane(XUnit::Get(U_FIGHTER), 9999u, nullptr, false);
  plane.GetState(cmd);
  EXPECT_EQ(cmd.amount, 1.0f);
  EXPECT_EQ(cmd.spare1, 12);
}

// ---- Stored record --------------------------------------------------------------

uint32_t LE(const std::vector<uint8_t>& b, size_t at) {
  return GetLE<uint32_t>(b.data() + at);
}
// For the record's flag, which is stored big-endian while the other words are little-endian.
uint32_t BE(const std::vector<uint8_t>& b, size_t at) {
  return GetBE<uint32_t>(b.data() + at);
}

// The record is 108 bytes: twelve words (48), four strips of 5 bytes (20), eight passenger ids
// (32) and the two words of aux_pos (8). A field added, dropped or moved shifts the offsets of
// everything behind it.
TEST_F(UnitTest, RecordLayout) {
  XUnit u(XUnit::Get(U_CARRIER_A), 4105u, &game, false);
  u.color = GREEN;
  u.pos = XPOS(3, 5);
  u.mp = 17;
  u.hp = -2;
  u.host = 77;
  u.inside = 5;  // any non-zero is stored as 1
  u.aux_value = -9;
  u.face = XPOS(1003, -50);
  u.nPlanesAction[0] = 2;
  u.nPlanesAction[3] = 1;
  u.bStrip[1] = 1;
  u.bStrip[3] = 42;
  for (int i = 0; i < XUnit::MAX_TRANSPORT; ++i) u.passengers[i] = 8200 + i;
  u.aux_pos = XPOS(-1, 2);

  XMemoryStream s;
  ASSERT_EQ(u.Store(&s), 1);
  const std::vector<uint8_t> b = testenv::StreamBytes(s);
  ASSERT_EQ(b.size(), 108u);
  EXPECT_EQ(LE(b, 0), static_cast<uint32_t>(U_CARRIER_A));
  EXPECT_EQ(LE(b, 4), 4105u);
  EXPECT_EQ(LE(b, 8), 2u);
  EXPECT_EQ(LE(b, 12), 3u);
  EXPECT_EQ(LE(b, 16), 5u);
  EXPECT_EQ(LE(b, 20), 17u);
  EXPECT_EQ(static_cast<int32_t>(LE(b, 24)), -2);
  EXPECT_EQ(LE(b, 28), 77u);
  EXPECT_EQ(BE(b, 32), 1u);
  EXPECT_EQ(static_cast<int32_t>(LE(b, 36)), -9);
  EXPECT_EQ(LE(b, 40), 1003u);
  EXPECT_EQ(static_cast<int32_t>(LE(b, 44)), -50);
  // Each strip takes five bytes, the action and then a big-endian flag word. Strip 0 is 2 with
  // flag 0, strip 1 is 0 with flag 1, strip 2 is empty, and strip 3 is 1 with its flag of 42
  // reduced to 1.
  const uint8_t strips[20] = {2, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1};
  EXPECT_EQ(std::memcmp(b.data() + 48, strips, 20), 0);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(LE(b, 68 + 4 * i), 8200u + i);
  EXPECT_EQ(static_cast<int32_t>(LE(b, 100)), -1);
  EXPECT_EQ(LE(b, 104), 2u);

  // Restored, the record stores byte for byte again.
  s.Seek(0, XSEEK_BEGIN);
  XUnit r(&s, &game, false);
  ASSERT_TRUE(r.IsRestored());
  EXPECT_EQ(r.GetType(), U_CARRIER_A);
  // The map is not part of the record; the restored unit gets it from the game it is given.
  EXPECT_EQ(r.map, map.get());
  EXPECT_TRUE(r.IsInside());
  EXPECT_EQ(r.GetPlanesNumber(), 2);
  EXPECT_EQ(r.nPlanesAction[0], 2);
  XMemoryStream again;
  r.Store(&again);
  EXPECT_EQ(testenv::StreamBytes(again), b);
}

TEST_F(UnitTest, FlagWordsReadAnyNonZeroAsSet) {
  XUnit u(XUnit::Get(U_CARRIER), 12u, nullptr, false);
  XMemoryStream s;
  u.Store(&s);
  std::vector<uint8_t> b = testenv::StreamBytes(s);
  // "inside" written as the little-endian word 1; strip 2 as 00 00 01 00.
  const uint8_t le_one[4] = {1, 0, 0, 0};
  std::memcpy(b.data() + 32, le_one, 4);
  // Strip 2 starts at 48 + 5 * 2 = 58 with its action byte, and its flag word fills bytes 59 to
  // 62. This sets byte 61, so a reader that tested only the last byte would miss the flag.
  b[48 + 5 * 2 + 3] = 1;
  XMemoryStream in;
  in.Write(b.data(), static_cast<int>(b.size()));
  in.Seek(0, XSEEK_BEGIN);
  XUnit r(&in, nullptr, false);
  ASSERT_TRUE(r.IsRestored());
  EXPECT_TRUE(r.IsInside());
  EXPECT_EQ(r.bStrip[2], 1);
  EXPECT_EQ(r.GetPlanesNumber(), 1);
}

TEST_F(UnitTest, RestoredUnitTakesRulesValuesFromTheTable) {
  XUnit u(XUnit::Get(U_TANK), 1u, nullptr, false);
  // The record names the type but holds no rules values, so the 99 is lost on storing and the
  // restored unit copies the table's 1.
  u.m_info->wr = 99;  // a private copy: the table is untouched
  EXPECT_EQ(XUnit::Get(U_TANK)->wr, 1);
  XMemoryStream s;
  u.Store(&s);
  s.Seek(0, XSEEK_BEGIN);
  XUnit r(&s, nullptr, false);
  EXPECT_EQ(r.m_info->wr, 1);
  EXPECT_NE(r.m_info, XUnit::Get(U_TANK));
}

TEST_F(UnitTest, BadRecordsAreRefusedAndChangeNothing) {
  XUnit good(XUnit::Get(U_TANK), 5u, nullptr, false);
  good.pos = XPOS(2, 2);
  XMemoryStream s;
  good.Store(&s);
  const std::vector<uint8_t> base = testenv::StreamBytes(s);

  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  // Returns a copy of the good record with one little-endian word replaced, so each case has a
  // single fault and `base` stays intact.
  auto with_word = [&](size_t at, uint32_t v) {
    std::vector<uint8_t> b = base;
    PutLE<uint32_t>(b.data() + at, v);
    return b;
  };
  cases.push_back({"type 29", with_word(0, 29)});
  cases.push_back({"type -1", with_word(0, 0xFFFFFFFFu)});
  cases.push_back({"type 1000", with_word(0, 1000)});
  // Passenger slot 3 sits at 68 + 4 * 3 = 80 and is given 5, the unit's own id.
  cases.push_back({"carries itself", with_word(68 + 4 * 3, 5)});
  cases.push_back({"short", std::vector<uint8_t>(base.begin(), base.begin() + 107)});
  cases.push_back({"empty", {}});

  unittest::LogCapture log;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    XMemoryStream in;
    if (!c.bytes.empty()) in.Write(c.bytes.data(), static_cast<int>(c.bytes.size()));
    in.Seek(0, XSEEK_BEGIN);
    XUnit fresh(&in, nullptr, false);
    EXPECT_FALSE(fresh.IsRestored());

    // The refused read may have moved the position, so the same bytes are rewound for a second
    // try. This one goes into an existing unit, which must keep its type and id when Restore
    // returns 0.
    in.Seek(0, XSEEK_BEGIN);
    XUnit kept(XUnit::Get(U_BSHIP), 9u, nullptr, false);
    EXPECT_EQ(kept.Restore(&in), 0);
    EXPECT_EQ(kept.GetType(), U_BSHIP);
    EXPECT_EQ(kept.id, 9u);
  }
}

}  // namespace
