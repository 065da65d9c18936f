// The combat phase's tables: own-unit records, the prohibited table, the
// enemy's damage, desirability, the single-step search and the fire orders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "rules/board/logicmap.h"
#include "rules/game/firecmds.h"
#include "tactic_fixture.h"

namespace ai2test {
namespace {

// Adds nothing to its base but a suite name. Tests here build a CombatGame, place units, and call
// single steps of the tactic directly, writing its tables and records by hand where a known input
// is needed. Wherever a plan is made, Precalculate has run before it.
class Ai2CombatDesire : public Ai2PrecalcTest {};

// Checks the two branches of the loss term. Damage up to and including the hit points costs a
// discounted share of the price, and damage above them costs the whole price plus a surcharge.
TEST_F(Ai2CombatDesire, LossCountsInFullOnlyAboveTheHitPoints) {
  CombatGame g;
  g.Precalculate();
  XUnit* tank = Tools::PlaceUnit(*g.game, U_TANK_A, {2, 4});
  ai2Plan& plan = g.PlanWith(2, {tank});
  g.tactic.CalcDesirability(g.PlanList());
  // No enemy records are evaluated here, so the damage table is sized and cleared by hand, and
  // only the hexes of the cases carry damage.
  g.tactic.enDamage.resize(12, 10);
  g.tactic.enDamage.fill(0);
  // Tank: 5 hit points, price 2, fire 2, 20 movement points.
  struct Case {
    XPOS hex;
    int damage = 0;
    double loss = 0.0;
  };
  // The share of the price is an integer division: damage 4 gives 4 * 2 / 5 = 1, so a loss of 0.6,
  // and damage 5 gives 2, so 1.2. Damage 6 passes the 5 hit points and jumps to 2 + 1 = 3. The
  // expressions must stay in integers up to the 0.6 or the expected values change.
  const Case cases[] = {
      {.hex = {0, 0}, .damage = 0, .loss = 0.0},
      {.hex = {0, 2}, .damage = 4, .loss = (4 * 2 / 5) * 0.6},
      {.hex = {0, 4}, .damage = 5, .loss = (5 * 2 / 5) * 0.6},
      {.hex = {0, 6}, .damage = 6, .loss = 2 + 0.5 * 2},
  };
  for (const Case& c : cases) g.tactic.enDamage[c.hex] = c.damage;
  // Runs after the damage is written, because the desirability is worked out from the damage table
  // as it stands at this call.
  g.tactic.UpdateDesirability();
  const ai2TacticMyUnit& r = g.tactic.myUnits[0];
  const myTable<int>& toTarget = plan.GetTblMPsToTarget(tank);
  // Makes sure the tank has a way to the target, since otherwise the distance part of the formula
  // below would not be the one under test.
  ASSERT_LT(toTarget[tank->pos], kNoPath);
  // The weight of one movement point on the way to the target. The 21 is the tank's 20 movement
  // points plus one.
  const double k = 2.0 / 21 * 0.05;
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ((*r.des)[c.hex], -toTarget[c.hex] * k - 0.004 * c.loss) << c.damage;
  EXPECT_EQ(Asserts(), 0);
}

// With no distance part left, a hex without damage must come out at exactly 0 and the one damaged
// hex at -0.004 * 2.4 = -0.0096.
TEST_F(Ai2CombatDesire, NoWayToTheTargetLeavesOnlyTheDamage) {
  CombatGame g;
  g.Precalculate();
  // A guard tower cannot move: its table to the target is empty.
  XUnit* tower = Tools::PlaceUnit(*g.game, U_GTOWER_A, {2, 4});
  g.PlanWith(2, {tower});
  g.tactic.CalcDesirability(g.PlanList());
  g.tactic.enDamage.resize(12, 10);
  g.tactic.enDamage.fill(0);
  g.tactic.enDamage(5, 5) = 9;  // the tower's hit points: 9 x 4 / 9 x 0.6
  g.tactic.UpdateDesirability();
  const myTable<double>& des = *g.tactic.myUnits[0].des;
  // Hexes exist only where x and y are both even or both odd, so y starts at x & 1 and goes in
  // steps of two.
  for (int x = 0; x < 12; ++x)
    for (int y = x & 1; y < 10; y += 2)
      EXPECT_DOUBLE_EQ(des(x, y), x == 5 && y == 5 ? -0.004 * 2.4 : 0.0) << x << "," << y;
}

// Records are numbered straight through the plans in list order and, inside a plan, in member
// order. The lookup tables by hex hold these numbers, so both must agree.
TEST_F(Ai2CombatDesire, RecordsFollowPlansAndMembers) {
  CombatGame g;
  g.Precalculate();
  XUnit* a = Tools::PlaceUnit(*g.game, U_TANK_A, {2, 4});
  XUnit* b = Tools::PlaceUnit(*g.game, U_LBOT_A, {1, 5});
  XUnit* c = Tools::PlaceUnit(*g.game, U_HBOT_A, {3, 3});
  g.PlanWith(2, {a, b});
  g.PlanWith(3, {c});
  // Set before the records are made: the record has to start from the points the unit has left,
  // not from the full allowance of its type.
  b->mp = 7;
  g.tactic.CalcDesirability(g.PlanList());
  ASSERT_EQ(g.tactic.myUnits.size(), 3);
  const XUnit* units[] = {a, b, c};
  for (int i = 0; i < 3; ++i) {
    const ai2TacticMyUnit& r = g.tactic.myUnits[i];
    EXPECT_EQ(r.unit, units[i]);
    // The first two records belong to the plan of a and b, the third to the plan of c.
    EXPECT_EQ(r.plan, g.plans[i < 2 ? 0 : 1].get());
    EXPECT_EQ(r.path[0], units[i]->pos);
    EXPECT_EQ(r.mp[0], units[i]->GetMP(0));
    EXPECT_EQ(r.step, 0);
    // Target and transport use -1 for none, because 0 is a valid index.
    EXPECT_EQ(r.target, -1);
    EXPECT_EQ(r.transport, -1);
    EXPECT_EQ(r.group, 0);
    EXPECT_NE(r.des, nullptr);
    // Before any move is planned, the table of starting places and the table of current places
    // name the same record.
    EXPECT_EQ(g.tactic.unitAtStart[units[i]->pos], i);
    EXPECT_EQ(g.tactic.unitAt[units[i]->pos], i);
  }
  EXPECT_EQ(g.tactic.myUnits[1].mp[0], 7);
  // A hex without an own unit holds -1, so that it cannot be taken for record 0.
  EXPECT_EQ(g.tactic.unitAt(0, 0), -1);
}

// Each case changes only the state of country 2 and expects its land to be closed or open. The
// other hexes checked must give the same answer in every case.
TEST_F(Ai2CombatDesire, ProhibitedHexes) {
  // Country 1 mine, 2 the case's country with a bay of its own sea, 3 an
  // enemy's, land of no country at the east edge.
  const std::vector<std::string> t(6, "....~~......");
  const std::vector<std::string> o(6, "111122223...");
  struct Case {
    const char* name;
    // The lambdas of the cases capture nothing, so they convert to this plain function pointer and
    // get the game and the colour as arguments.
    void (*set)(XGameData&, COLOR me);
    // Whether the land of country 2, columns 6 and 7, is expected to be closed.
    bool land = false;
  };
  const Case cases[] = {
      {"open and held", [](XGameData& g, COLOR me) { HoldFor(g, 2, me); }, false},
      {"disabled", [](XGameData& g, COLOR me) { HoldFor(g, 2, me)->bDisabled = 1; }, true},
      {"hidden ally", [](XGameData& g, COLOR me) { gametest::HiddenAllyOf(g, 2, me); }, true},
      {"guerrillas to raise", [](XGameData& g, COLOR) { g.GetCountry(2)->am.amGuerilla = 3; },
       true},
      {"no guerrillas left", [](XGameData& g, COLOR) { g.GetCountry(2)->am.amGuerilla = 0; },
       false},
  };
  for (const Case& c : cases) {
    // A fresh game for each case, so that the country state set by one case cannot leak into the
    // next.
    CombatGame g(GridMap(t, o));
    c.set(*g.game, g.Me());
    XUnit* enemy = Tools::PlaceUnit(*g.game, U_TANK, {10, 2});
    // The destroyer stands on the sea of country 2 and is left out of the plan below. Its hex is
    // therefore closed because of the unit and not because of the country.
    XUnit* outsider = Tools::PlaceUnit(*g.game, U_DESTROYER_A, {5, 3});
    XUnit* member = Tools::PlaceUnit(*g.game, U_TANK_A, {1, 1});
    g.Precalculate();
    g.PlanWith(2, {member});
    // Needs the plan list, because it is membership in a plan that tells the tank, whose hex stays
    // open, from the destroyer, whose hex is closed.
    g.tactic.BuildProhibitedTbl(g.PlanList());
    const myTable<bool>& p = g.tactic.prohibited;
    EXPECT_EQ(p(6, 0), c.land) << c.name;
    EXPECT_EQ(p(7, 3), c.land) << c.name;
    EXPECT_FALSE(p(4, 2)) << c.name << ": the sea of a country is never closed";
    EXPECT_FALSE(p(5, 1)) << c.name;
    EXPECT_TRUE(p[outsider->pos]) << c.name << ": an own unit in no plan stands in the way";
    EXPECT_FALSE(p[member->pos]) << c.name;
    EXPECT_FALSE(p(0, 2)) << c.name;
    EXPECT_FALSE(p(10, 4)) << c.name << ": land of no country";
    EXPECT_TRUE(p[enemy->pos]) << c.name;
  }
}

// Counts the hexes of an enemy record's circular threat list.
int ThreatListLength(const ai2TacticEnUnit& e) {
  // Each cell holds the next hex of the list, and the walk ends on return to the head. The head
  // itself is counted, so a list of one hex gives 1. The cap of 10000 turns a broken circle into a
  // wrong count instead of an endless loop.
  int n = 0;
  XPOS h = e.threatHead;
  do {
    ++n;
    h = (*e.threatTbl)[h];
  } while (!(h == e.threatHead) && n < 10000);
  return n;
}

// The damage of one unit must appear once on a hex, however many firing positions reach it. The
// threat list must hold just those hexes and the unit's own.
TEST_F(Ai2CombatDesire, EnemyDamageCountsEachUnitOncePerHex) {
  struct Case {
    const char* name;
    UNIT_TYPE type;
    XPOS at;
    bool blocked = false;
    // For the free tank this is two hexes of movement plus range 1, so 3. With movement blocked
    // only the range is left. With -1 no distance can pass the test below.
    int reach = 0;  // hexes within this distance take the fire; -1 none
  };
  // Tank: 20 movement points (two hexes), range 1, fire 2. A carrier
  // without planes has range 0 below its minimum 1.
  const Case cases[] = {
      {.name = "tank", .type = U_TANK, .at = {6, 4}, .reach = 3},
      {.name = "tank that cannot move", .type = U_TANK, .at = {6, 4}, .blocked = true, .reach = 1},
      {.name = "empty carrier", .type = U_CARRIER, .at = {6, 4}, .reach = -1},
  };
  const std::vector<std::string> sea(10, "~~~~~~~~~~~~");
  for (const Case& c : cases) {
    // The carrier needs water under it, so its case gets an all-sea map of the same 12 x 10 size.
    // The tables below rely on that size.
    CombatGame g(c.type == U_CARRIER ? GridMap(sea, std::vector<std::string>(10, "............"))
                                     : ThreeBands());
    XUnit* u = Tools::PlaceUnit(*g.game, c.type, c.at);
    g.tactic.enUnits.resize(1);
    g.tactic.enUnits[0].unit = u;
    myTable<bool> enProhibited(12, 10);
    // Filling the whole table closes every hex to the enemy's movement but does not stop it from
    // firing from where it stands.
    enProhibited.fill(c.blocked);
    g.tactic.RecalculateEnDamage(enProhibited);
    int hit = 0;
    for (int x = 0; x < 12; ++x) {
      for (int y = x & 1; y < 10; y += 2) {
        const int d = XLogicMap::GetDistance({x, y}, c.at);
        // Distance 0 is left out: a unit does not threaten the hex it stands on.
        const bool in = d > 0 && d <= c.reach;
        EXPECT_EQ(g.tactic.enDamage(x, y), in ? u->m_info->wd : 0)
            << c.name << " " << x << "," << y;
        hit += in;
      }
    }
    const ai2TacticEnUnit& e = g.tactic.enUnits[0];
    EXPECT_EQ(e.threatHead, c.at) << c.name;
    // One more than the hexes hit, because the list starts at the unit's own hex, which takes no
    // damage. The blocked tank hits six hexes and has a list of 7; the empty carrier hits none and
    // has a list of 1.
    EXPECT_EQ(ThreatListLength(e), hit + 1) << c.name;
    EXPECT_EQ((*e.threatTbl)[e.threatTail], e.threatHead) << c.name << ": the list is circular";
  }
}

// A second calculation after the enemy moved counts from its new hex only,
// and a table given back comes out of the next taking clean.
TEST_F(Ai2CombatDesire, RecalculationStartsAfreshAndTablesComeBackClean) {
  CombatGame g;
  XUnit* u = Tools::PlaceUnit(*g.game, U_TANK, {6, 4});
  g.tactic.enUnits.resize(1);
  g.tactic.enUnits[0].unit = u;
  myTable<bool> blocked(12, 10);
  blocked.fill(true);  // fire from its own hex only: the six around it
  g.tactic.RecalculateEnDamage(blocked);
  u->SetPos(4, 4);  // (5, 3) and (5, 5) were around it before too
  g.tactic.RecalculateEnDamage(blocked);
  // The first three hexes touch (4, 4) and must show the fire once, even where the old position
  // covered them too. The last two touched only (6, 4) and must be back at 0.
  for (const XPOS h : {XPOS(3, 3), XPOS(5, 3), XPOS(5, 5), XPOS(7, 3), XPOS(7, 5)}) {
    const bool near = XLogicMap::GetDistance(h, XPOS(4, 4)) == 1;
    EXPECT_EQ(g.tactic.enDamage[h], near ? u->m_info->wd : 0) << h.x << "," << h.y;
  }
  // The new hex and the six around it. Entries left over from the first calculation would change
  // the count.
  EXPECT_EQ(ThreatListLength(g.tactic.enUnits[0]), 7);
  // Giving the table back also clears the record's pointer, so the record can no longer reach a
  // table that another one may take.
  ai2Tactic::GiveBackThreatTable(g.tactic.enUnits[0]);
  EXPECT_EQ(g.tactic.enUnits[0].threatTbl, nullptr);
  // The taker owns the table, hence the unique_ptr. The loop below reads every cell, also those
  // that are no hex, since a cleared table has NO_XPOS throughout.
  const std::unique_ptr<myTable<XPOS>> again(ai2Tactic::TakeThreatTable(12, 10));
  for (int x = 0; x < 12; ++x)
    for (int y = 0; y < 10; ++y) EXPECT_EQ((*again)(x, y), NO_XPOS) << x << "," << y;
}

// Taken several at once, kept tables and new ones alike come out clean.
TEST_F(Ai2CombatDesire, ThreatTablesTakenTogetherComeOutClean) {
  CombatGame g;
  g.tactic.enUnits.resize(1);
  g.tactic.enUnits[0].unit = Tools::PlaceUnit(*g.game, U_TANK, {6, 4});
  myTable<bool> open(12, 10);
  g.tactic.RecalculateEnDamage(open);
  // More than the 7 entries of a blocked tank: the table given back must really be used, or
  // finding it clean later would prove little.
  ASSERT_GT(ThreatListLength(g.tactic.enUnits[0]), 7);
  g.tactic.GiveBackThreatTables();
  EXPECT_EQ(g.tactic.enUnits[0].threatTbl, nullptr);
  std::vector<std::unique_ptr<myTable<XPOS>>> taken;
  // Asks for three after this test has given back one. Each pointer goes straight into an owner,
  // so the tables are freed even if a check below fails.
  for (myTable<XPOS>* t : ai2Tactic::TakeThreatTables(12, 10, 3)) taken.emplace_back(t);
  ASSERT_EQ(taken.size(), 3u);
  for (const auto& t : taken) {
    ASSERT_EQ(t->GetWidth(), 12);
    ASSERT_EQ(t->GetHeight(), 10);
    // 120 is 12 * 10, the whole table.
    EXPECT_EQ(std::count(t->GetData(), t->GetData() + 120, NO_XPOS), 120);
  }
}

TEST_F(Ai2CombatDesire, TwoEnemiesAddUp) {
  CombatGame g;
  XUnit* a = Tools::PlaceUnit(*g.game, U_TANK, {6, 4});
  XUnit* b = Tools::PlaceUnit(*g.game, U_HBOT, {8, 4});
  g.tactic.enUnits.resize(2);
  g.tactic.enUnits[0].unit = a;
  g.tactic.enUnits[1].unit = b;
  myTable<bool> blocked(12, 10);
  blocked.fill(true);
  g.tactic.RecalculateEnDamage(blocked);
  // Hex (7, 3) touches both units, so the tank's 2 and the other's 3 add up to 5.
  EXPECT_EQ(g.tactic.enDamage(7, 3), 2 + 3) << "next to both";
  // The second unit stands two hexes away and still reaches this hex without moving. Hex (4, 4) is
  // two hexes from the tank, whose range is 1, and four from the other unit, so it stays at 0.
  EXPECT_EQ(g.tactic.enDamage(6, 4), 3) << "a unit's own hex counts only the other";
  EXPECT_EQ(g.tactic.enDamage(4, 4), 0);
}

TEST_F(Ai2CombatDesire, SingleStepSearch) {
  CombatGame g;
  g.Precalculate();
  XUnit* a = Tools::PlaceUnit(*g.game, U_TANK_A, {4, 4});
  XUnit* b = Tools::PlaceUnit(*g.game, U_TANK_A, {5, 5});
  g.PlanWith(2, {a, b});
  g.tactic.CalcDesirability(g.PlanList());
  // Flattens the calculated values so that only the three neighbours of a marked below can win, in
  // the order 3, 2, 1.
  for (ai2TacticMyUnit& r : g.tactic.myUnits) r.des->fill(0.0);
  myTable<double>& des = *g.tactic.myUnits[0].des;
  des(5, 5) = 3.0;  // b stands there
  des(5, 3) = 2.0;
  des(4, 6) = 1.0;
  g.tactic.prohibited.fill(false);

  generalunitmove m{.unitIdx = 0};
  // This search passes over hexes held by own units, so the 3.0 under b is ignored and the 2.0 at
  // (5, 3) wins.
  g.tactic.GetBestUnitMove(m);
  EXPECT_EQ(m.to, XPOS(5, 3));
  EXPECT_DOUBLE_EQ(m.value, 2.0);

  // This variant accepts a hex held by an own unit as long as that unit has movement points left
  // in its record.
  g.tactic.GetBestUnitMoveNoMyUnitCheck(m);
  EXPECT_EQ(m.to, XPOS(5, 5)) << "b can still move away";
  // The search reads the points of the record at its current step, so changing the record is
  // enough and the unit itself stays untouched.
  g.tactic.myUnits[1].mp[0] = 0;
  g.tactic.GetBestUnitMoveNoMyUnitCheck(m);
  EXPECT_EQ(m.to, XPOS(5, 3)) << "b cannot move away";

  // With (5, 3) closed and b still on (5, 5), only the 1.0 at (4, 6) is left of the marked hexes.
  g.tactic.prohibited(5, 3) = true;
  g.tactic.GetBestUnitMove(m);
  EXPECT_EQ(m.to, XPOS(4, 6));

  g.tactic.myUnits[0].mp[0] = 0;
  g.tactic.GetBestUnitMove(m);
  EXPECT_EQ(m.to, a->pos) << "no movement points: it stays";
  // The value lies far below any real desirability, so a unit that cannot move loses every
  // comparison with one that can.
  EXPECT_EQ(m.value, -1e100);
}

// Covers the phase as a whole: the orders it writes, their sequence, and how long the tables of
// the records live between phases.
class Ai2CombatPhase : public Ai2PrecalcTest {};

TEST_F(Ai2CombatPhase, FireOrdersInRecordOrderForLivingUnits) {
  CombatGame g;
  XUnit* mine[3] = {Tools::PlaceUnit(*g.game, U_TANK_A, {3, 3}),
                    Tools::PlaceUnit(*g.game, U_TANK_A, {3, 5}),
                    Tools::PlaceUnit(*g.game, U_TANK_A, {3, 7})};
  XUnit* en[2] = {Tools::PlaceUnit(*g.game, U_LBOT, {4, 4}),
                  Tools::PlaceUnit(*g.game, U_LBOT, {4, 6})};
  ai2Tactic& t = g.tactic;
  // The records are filled by hand, without plans or precalculation, because ExecuteOrders needs
  // only the units and their targets. The fourth record keeps its default of no unit.
  t.myUnits.resize(4);
  t.enUnits.resize(2);
  for (int i = 0; i < 3; ++i) t.myUnits[i].unit = mine[i];
  t.enUnits[0].unit = en[0];
  t.enUnits[1].unit = en[1];
  // A target is an index into enUnits. The targets are crossed on purpose, so that mixing up the
  // two record numbers would show in the victims.
  t.myUnits[0].target = 1;
  t.myUnits[1].target = -1;
  t.myUnits[2].target = 0;
  t.myUnits[3].target = 0;  // a record without a unit
  t.ExecuteOrders();
  const std::vector<XBasicCmd*> fire = g.Commands(CMD_FIRE);
  // Two of four records fire: the second has no target and the fourth has no unit.
  ASSERT_EQ(fire.size(), 2u);
  EXPECT_EQ(fire[0]->GetActiveUnit(), mine[0]->id);
  EXPECT_EQ(static_cast<XFireCmd*>(fire[0])->victim, en[1]->id);
  EXPECT_EQ(fire[1]->GetActiveUnit(), mine[2]->id);
  EXPECT_EQ(static_cast<XFireCmd*>(fire[1])->victim, en[0]->id);
}

// Two tanks of one plan, with their records and tables.
void TwoTanksOfOnePlan(CombatGame& g) {
  // Has to come before the plan is made, as the desirability tables are built from the plan's
  // tables.
  g.Precalculate();
  XUnit* a = Tools::PlaceUnit(*g.game, U_TANK_A, {2, 4});
  XUnit* b = Tools::PlaceUnit(*g.game, U_TANK_A, {2, 6});
  g.PlanWith(2, {a, b});
  g.tactic.CalcDesirability(g.PlanList());
}

TEST_F(Ai2CombatPhase, SharedTablesAreFreedOnce) {
  CombatGame g;
  TwoTanksOfOnePlan(g);
  // A byte copy written back over another record shares its table.
  myTable<double>* kept = g.tactic.myUnits[0].des;
  // The copy below overwrites this pointer, so the table has to be deleted first or nothing would
  // free it.
  delete g.tactic.myUnits[1].des;
  g.tactic.myUnits[1] = g.tactic.myUnits[0];
  EXPECT_EQ(g.tactic.myUnits[1].des, kept);
  // Both records now point to one table. It must be deleted once and both pointers cleared, since
  // a second delete would corrupt the heap.
  g.tactic.FreeCombatData();
  EXPECT_EQ(g.tactic.myUnits[0].des, nullptr);
  EXPECT_EQ(g.tactic.myUnits[1].des, nullptr);
}

TEST_F(Ai2CombatPhase, TablesOfAnEarlierPhaseComeBackZeroed) {
  CombatGame g;
  TwoTanksOfOnePlan(g);
  // Any value other than 0 will do; it would show through if a table were handed out again without
  // clearing.
  for (int k = 0; k < 2; ++k) g.tactic.myUnits[k].des->fill(7.5);
  g.tactic.FreeCombatData();
  g.tactic.CalcDesirability(g.PlanList());
  for (int k = 0; k < 2; ++k) {
    const myTable<double>& des = *g.tactic.myUnits[k].des;
    const size_t cells = static_cast<size_t>(des.GetWidth()) * des.GetHeight();
    // Guards the count below, which would also hold for an empty table as 0 == 0.
    ASSERT_GT(cells, 0u);
    EXPECT_EQ(std::count(des.GetData(), des.GetData() + cells, 0.0), static_cast<long>(cells));
  }
}

TEST_F(Ai2CombatPhase, WithoutPlansNothingMovesOrFires) {
  CombatGame g;
  g.Precalculate();
  Tools::PlaceUnit(*g.game, U_TANK_A, {2, 4});
  Tools::PlaceUnit(*g.game, U_TANK, {4, 4});
  ai2Manager manager(g.game.get(), g.util.get(), g.typer.get(), g.pre.get());
  // The history already may hold commands, so the test compares its length before and after
  // instead of expecting it to be empty.
  const size_t before = g.game->turn_history->hlist.size();
  g.tactic.HandleCombatPhase({}, &manager);
  EXPECT_EQ(g.tactic.myUnits.size(), 0);
  // The phase collects the enemy units and their damage by itself, even when there is no plan to
  // use them: hex (3, 3) lies next to the enemy tank and shows its fire of 2.
  ASSERT_EQ(g.tactic.enUnits.size(), 1);
  EXPECT_NE(g.tactic.enUnits[0].threatTbl, nullptr);
  EXPECT_EQ(g.tactic.enDamage(3, 3), 2);
  EXPECT_EQ(g.game->turn_history->hlist.size(), before);
  EXPECT_EQ(Asserts(), 0);
}

}  // namespace
}  // namespace ai2test

namespace ai2test {
namespace {

TEST_F(Ai2CombatPhase, MovesComeBeforeFireAndFireInRecordOrder) {
  CombatGame g;
  g.Precalculate();
  XUnit* a = Tools::PlaceUnit(*g.game, U_TANK_A, {3, 3});
  XUnit* b = Tools::PlaceUnit(*g.game, U_HBOT_A, {2, 6});
  Tools::PlaceUnit(*g.game, U_LBOT, {5, 5});
  g.PlanWith(2, {a, b});
  ai2Manager manager(g.game.get(), g.util.get(), g.typer.get(), g.pre.get());
  g.tactic.HandleCombatPhase(g.PlanList(), &manager);
  // Positions in the command history. With no move at all lastMove stays at -1 and the order check
  // still holds.
  int lastMove = -1, firstFire = -1, i = 0;
  std::vector<uint32_t> shooters;
  for (XBasicCmd* c : g.game->turn_history->hlist) {
    if (c->GetType() == CMD_MOVE) lastMove = i;
    if (c->GetType() == CMD_FIRE) {
      if (firstFire < 0) firstFire = i;
      shooters.push_back(c->GetActiveUnit());
    }
    ++i;
  }
  // Must hold before the comparison, since a firstFire of -1 would say nothing about the order.
  ASSERT_GE(firstFire, 0) << "somebody fires";
  EXPECT_LT(lastMove, firstFire);
  // The records are still there after the phase, so the shooters can be compared with the records
  // that have a target, in record order.
  std::vector<uint32_t> inOrder;
  for (const ai2TacticMyUnit& r : g.tactic.myUnits)
    if (r.target >= 0) inOrder.push_back(r.unit->id);
  EXPECT_EQ(shooters, inOrder);
  EXPECT_EQ(Asserts(), 0);
}

}  // namespace
}  // namespace ai2test
