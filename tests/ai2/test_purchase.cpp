// The purchases: border cover, promotions, the schedules, the naval and air
// plans, the purchase of new transports, the choice of allies to disclose,
// the set-up commands, and the invariants of a self-play game.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "ai2/strategy/ai2aviaplan.h"
#include "ai2/strategy/ai2manager.h"
#include "ai2/strategy/ai2navalplan.h"
#include "ai2/strategy/ai2purchaser.h"
#include "ai2/xai2.h"
#include "lib/gamedump.h"
#include "lib/selfplay.h"
#include "plan_fixture.h"
#include "rules/board/unitlist.h"
#include "rules/data/stream.h"
#include "rules/game/history.h"
#include "rules/game/phasecmds.h"
#include "rules/game/scenario.h"
#include "rules/game/setupcmds.h"

namespace ai2test {
namespace {

using gametest::HiddenAllyOf;

// Each test builds a small game on a hand-made map, runs the precalculation it needs, hands over
// money records or planned units, calls a purchaser, plan, manager or computer player, and
// compares planned units, leftover money and issued commands with values worked out beside the
// call. The game fixtures build on one another: the base one shares a table of planned units by
// hex with its purchaser, and the later ones add a manager or a whole computer player. Units and
// fire must be in place before the call that reads them, so the order of the set-up lines matters.
// The last test drops the hand-made maps and checks the planned units during a ten-turn game
// between two computer players.
class Ai2Purchase : public Ai2PrecalcTest {};

// Hexes ordered for sets.
struct HexLess {
  // Compares x first and y on a tie, so (0, 3) sorts before (1, 0). Two hexes are equal for a set
  // exactly when both coordinates match.
  bool operator()(const XPOS& a, const XPOS& b) const { return a.x != b.x ? a.x < b.x : a.y < b.y; }
};

// Six columns of four rows: country 1 at x 0-1, 2 at x 2-3, 3 at x 4-5.
Tools::MapDesc Columns() {
  const std::vector<std::string> t(4, std::string("......"));
  const std::vector<std::string> o(4, std::string("112233"));
  return GridMap(t, o);
}

struct PurchaseGame : PlanGame {
  explicit PurchaseGame(const Tools::MapDesc& map = ThreeCountries()) : PlanGame(map) {
    // The default phase for the purchase tests; a fixture or test about disclosure or guerrilla
    // money sets its own afterwards.
    game->game_phase = GPH_DEPLOYMENT;
    // The purchaser below was already built with this table while it was still empty. Resizing
    // here is enough because both work on the same table: a unit the purchaser places shows up in
    // vunits, and a hex a test fills here is taken for the purchaser.
    vunits.resize(game->logic_map->GetWidth(), game->logic_map->GetHeight());
  }
  // A money record of the colour, country, phase and turn.
  ai2Resource* Record(COLOR color, unsigned country, AI2_MONEY_PHASE phase = AMP_DEPLOYMENT,
                      int turn = 0) {
    // The caller gets a bare pointer and must either add the record to a plan, which then holds
    // it, or free it. Freeing a record that a plan still holds would delete it twice.
    return new ai2Resource{
        .color = color, .pCountry = Country(country), .phase = phase, .nDelay = 1, .nTurn = turn};
  }
  void Give(ai2Plan& plan, int n, unsigned country, AI2_MONEY_PHASE phase = AMP_DEPLOYMENT,
            int turn = 0) {
    // A record stands for one unit of money, so n is also the sum given: four records pay for two
    // tanks at 2 each.
    for (int i = 0; i < n; ++i) plan.Add(Record(Me(), country, phase, turn));
  }
  // The enemy's fire tables, writable (the precalculator sizes them).
  myTable<int>& Fire() { return const_cast<myTable<int>&>(pre->GetEnFireTbl()); }
  myTable<int>& DirectFire() { return const_cast<myTable<int>&>(pre->GetDirectEnFireTbl()); }
  // The precalculator's call gives both tables their size, and the fills then wipe what it
  // computed, so a test meets just the fire it writes itself. Call it after Precalculate and
  // before writing any fire.
  void SizeFire() {
    pre->PrecalculateEnemyFire({});
    Fire().fill(0);
    DirectFire().fill(0);
  }

  myTable<ai2MyVirtualUnit*> vunits;
  // Declared after vunits because members are built in order of declaration and the purchaser is
  // handed that table.
  ai2Purchaser purchaser{game.get(), vunits, util.get(), typer.get(), pre.get()};
};

// Keeps the list's order, so comparing the result with a vector also checks the order in which the
// units were placed.
std::vector<XPOS> Hexes(const myList<ai2MyVirtualUnit*>& list) {
  std::vector<XPOS> out;
  for (const ai2MyVirtualUnit* v : list) out.push_back(v->pos);
  return out;
}

// Gathers the units of all phases. The pointers still belong to the plan, so the list must not be
// freed.
myList<ai2MyVirtualUnit*> Planned(const ai2Plan& plan) {
  myList<ai2MyVirtualUnit*> out;
  plan.GetMyVUnits(out, AMP_ALL);
  return out;
}

// ---- Border cover ------------------------------------------------------------------------

TEST_F(Ai2Purchase, BorderBotsOnlyOnFreeHexesTheEnemyReaches) {
  // The defaults describe the plain case of two records and a free border; each entry changes one
  // thing, so a failure points at that one condition.
  struct Case {
    const char* name;
    int money = 2;             // my records of country 1, turn 0
    bool unitOnFirst = false;  // my unit on the first hex the enemy reaches
    bool plannedOnFirst = false;
  };
  for (const Case& c : {Case{.name = "two records"}, Case{.name = "one record", .money = 1},
                        Case{.name = "a unit there", .unitOnFirst = true},
                        Case{.name = "a planned unit there", .plannedOnFirst = true}}) {
    PurchaseGame g(Columns());
    HoldFor(*g.game, 1, g.Me());
    // Puts country 2 in the enemy's hands, so the tank next door threatens the border from land
    // its side holds.
    g.Country(2)->colAttackedBy = g.Enemy();
    ASSERT_TRUE(Tools::PlaceUnit(*g.game, U_TANK, XPOS(2, 2)));  // the enemy's, next door
    // The list names allies about to be disclosed. It is empty here, as country 1 is already held;
    // the test with a hidden ally passes that ally to both calls.
    g.pre->BuildTblsLimitedCountries({});
    g.pre->PrecalculatePossibleBorderViolationsTbl({});
    const myTable<bool>& reach = g.pre->GetPossibleBorderViolationsTbl();
    // The hexes where a bot is expected, in the order GetBoundary gives them. A hex met twice is
    // kept once; the order matters because scarce money must go to the front of this list.
    std::vector<XPOS> eligible;
    for (const XPOS& h : g.util->GetBoundary(g.Country(1)))
      if (reach[h] && std::find(eligible.begin(), eligible.end(), h) == eligible.end())
        eligible.push_back(h);
    // Two hexes are the least the cases need: both records of the first case can be spent, and one
    // hex is left when the first is taken.
    ASSERT_GE(eligible.size(), 2u) << c.name;
    ai2MyVirtualUnit other;
    if (c.unitOnFirst) {
      ASSERT_TRUE(Tools::PlaceUnit(*g.game, U_LBOT_A, eligible[0]));
    }
    // The table points at a local object, which outlives the call and never joins bots, so the
    // clean-up below does not touch it.
    if (c.plannedOnFirst) g.vunits[eligible[0]] = &other;
    // A unit standing there and a unit planned there have the same effect: the hex is out, and
    // cover starts from the second one.
    if (c.unitOnFirst || c.plannedOnFirst) eligible.erase(eligible.begin());

    myList<ai2Resource*> all;
    for (int i = 0; i < c.money; ++i) all.push_back(g.Record(g.Me(), 1));
    // Never paying: later money, the enemy's, a virgin country's revenue.
    all.push_back(g.Record(g.Me(), 1, AMP_DEPLOYMENT, 1));
    all.push_back(g.Record(g.Enemy(), 1));
    all.push_back(g.Record(g.Me(), 3));
    myList<ai2MyVirtualUnit*> bots;
    myList<ai2Resource*> rest, consumed;
    // Splits the records of `all` between rest and consumed and fills bots with new planned units.
    // No record is created or destroyed here.
    g.purchaser.CoverBorders(bots, rest, consumed, all);

    // Whichever runs out first sets the count. One record and two or more free hexes give one bot,
    // on the first hex; with two records and exactly two hexes, one of them occupied, it is again
    // one.
    const size_t n = std::min<size_t>(c.money, eligible.size());
    EXPECT_EQ(Hexes(bots), std::vector<XPOS>(eligible.begin(), eligible.begin() + n)) << c.name;
    EXPECT_EQ(consumed.size(), n) << c.name;
    // The three records that never pay must come back too: with both good records spent, `all`
    // holds five and rest keeps three.
    EXPECT_EQ(rest.size(), all.size() - n) << c.name;
    for (const ai2MyVirtualUnit* v : bots) {
      EXPECT_EQ(v->kind, UK_LBOT);
      EXPECT_EQ(g.vunits[v->pos], v);
      EXPECT_EQ(v->spent[0], g.typer->GetValue(UK_LBOT));
      EXPECT_TRUE(reach[v->pos]);
      EXPECT_EQ(g.game->GetUnit(v->pos), nullptr);
    }
    for (const ai2Resource* r : consumed) {
      EXPECT_EQ(r->color, g.Me());
      EXPECT_EQ(r->nTurn, 0);
    }
    // No plan took these bots, so the test frees them. The records are freed through `all` alone,
    // since rest and consumed point at the same objects.
    delete_all_from_stlc(bots);
    delete_all_from_stlc(all);
  }
}

TEST_F(Ai2Purchase, NoBorderBotWhereABotCannotStand) {
  // (1, 1) is water that an amphibious enemy next door reaches.
  const std::vector<std::string> t{"......", ".A....", "......", "......"};
  PurchaseGame g(GridMap(t, std::vector<std::string>(4, "112233")));
  HoldFor(*g.game, 1, g.Me());
  g.Country(2)->colAttackedBy = g.Enemy();
  ASSERT_TRUE(Tools::PlaceUnit(*g.game, U_AMPHIBIA, XPOS(2, 2)));
  g.pre->BuildTblsLimitedCountries({});
  g.pre->PrecalculatePossibleBorderViolationsTbl({});
  // Both hexes must be within the enemy's reach, so that the terrain alone can explain why one of
  // them gets no bot.
  ASSERT_TRUE(g.pre->GetPossibleBorderViolationsTbl()[XPOS(1, 1)]);
  ASSERT_TRUE(g.pre->GetPossibleBorderViolationsTbl()[XPOS(1, 3)]);
  // Money for two bots, so the record left in rest shows that the water hex was passed over and
  // not merely unaffordable.
  myList<ai2Resource*> all{g.Record(g.Me(), 1), g.Record(g.Me(), 1)};
  myList<ai2MyVirtualUnit*> bots;
  myList<ai2Resource*> rest, consumed;
  g.purchaser.CoverBorders(bots, rest, consumed, all);
  EXPECT_EQ(Hexes(bots), std::vector<XPOS>{XPOS(1, 3)});
  EXPECT_EQ(consumed.size(), 1u);
  EXPECT_EQ(rest.size(), 1u);
  delete_all_from_stlc(bots);
  delete_all_from_stlc(all);
}

TEST_F(Ai2Purchase, BorderBotsOfAnAllyAboutToBeDisclosed) {
  PurchaseGame g(Columns());
  HiddenAllyOf(*g.game, 1, g.Me());
  g.Country(2)->colAttackedBy = g.Enemy();
  ASSERT_TRUE(Tools::PlaceUnit(*g.game, U_TANK, XPOS(2, 2)));
  // Country 1 is still hidden and not held by me. Naming it in both calls has the tables worked
  // out as for an ally being disclosed.
  g.pre->BuildTblsLimitedCountries({g.Country(1)});
  g.pre->PrecalculatePossibleBorderViolationsTbl({g.Country(1)});
  // The two records differ in their phase alone, so the one consumed tells which kind of money an
  // undisclosed ally may use.
  myList<ai2Resource*> all{g.Record(g.Me(), 1, AMP_DEPLOYMENT), g.Record(g.Me(), 1, AMP_DISCLOSE)};
  myList<ai2MyVirtualUnit*> bots;
  myList<ai2Resource*> rest, consumed;
  g.purchaser.CoverBorders(bots, rest, consumed, all);
  ASSERT_EQ(bots.size(), 1u) << "only the disclosure money of a virgin ally pays";
  EXPECT_EQ(bots.front()->phase, AMP_DISCLOSE);
  EXPECT_EQ(consumed.front()->phase, AMP_DISCLOSE);
  delete_all_from_stlc(bots);
  delete_all_from_stlc(all);
}

// ---- Promotions ----------------------------------------------------------------------------

TEST_F(Ai2Purchase, BotsBecomeTanksWhereTheRatioAndTheFireAllow) {
  // Read from the unit data, so the two fire cases stay on either side of the limit when a tank's
  // hit points change.
  const int tankHP = XUnit::Get(U_TANK_A)->hp;
  // The limits are tested from both sides: a ratio of 2.0 promotes and 1.999 does not; fire equal
  // to a tank's hit points forbids the promotion and one less allows it.
  struct Case {
    const char* name;
    double ratio = 2.0;
    int fire = 0;
    int money = 1;
    AI_UNIT_KIND first = UK_MORTAR;  // a planned unit before the bot, on another hex
    bool promoted = true;
  };
  for (const Case& c : {
           Case{.name = "ratio 2.0"},
           Case{.name = "ratio below 2.0", .ratio = 1.999, .promoted = false},
           Case{.name = "fire at a tank's hit points", .fire = tankHP, .promoted = false},
           Case{.name = "fire one less", .fire = tankHP - 1},
           Case{.name = "no money", .money = 0, .promoted = false},
           Case{.name = "a bot first takes the money", .first = UK_LBOT, .promoted = false},
       }) {
    PurchaseGame g;
    HoldFor(*g.game, 1, g.Me());
    g.Precalculate();
    g.SizeFire();
    auto plan = g.Plan(2);
    // The second ratio is the inverse of the first, so the two sides agree: 2.0 for me goes with
    // 0.5 for the enemy.
    plan->SetRealizationRatios(c.ratio, 1.0 / c.ratio);
    ai2Factory factory(g.typer.get());
    // This unit comes before the bot under test in the plan. As a mortar it leaves the money
    // alone; as a bot it is promoted first, uses the single record, and the bot on Hex(2) stays a
    // bot.
    ai2MyVirtualUnit* first = factory.CreateMyVirtualUnit(c.first, g.Country(1), AMP_DEPLOYMENT, 0);
    first->pos = Hex(0);
    plan->Add(first);
    g.vunits[Hex(0)] = first;
    ai2MyVirtualUnit* bot = factory.CreateMyVirtualUnit(UK_LBOT, g.Country(1), AMP_DEPLOYMENT, 0);
    bot->pos = Hex(2);
    // The bot has already cost 1. A tank costs 2, so a promotion needs just one more record, which
    // is why the plan's money falls by one below.
    bot->spent[0] = 1;
    plan->Add(bot);
    g.vunits[Hex(2)] = bot;
    g.Fire()[Hex(2)] = c.fire;
    g.Give(*plan, c.money, 1);
    // The estimate counts money and planned units together. A bot of 1 plus a record of 1 becomes
    // a tank of 2, so the sum must not move.
    const double before = plan->GetEstMyForces();
    g.purchaser.PromoteBotsToTanksWhenNeeded({plan.get()});
    const myList<ai2MyVirtualUnit*> after = Planned(*plan);
    // A promotion replaces the bot. A count of three would mean that the tank had been added
    // beside it.
    ASSERT_EQ(after.size(), 2u) << c.name;
    // Read afresh from the table, because after a promotion the hex may hold a different object
    // and `bot` must not be relied on.
    const ai2MyVirtualUnit* atHex = g.vunits[Hex(2)];
    ASSERT_NE(atHex, nullptr);
    EXPECT_EQ(atHex->kind, c.promoted ? UK_TANK : UK_LBOT) << c.name;
    EXPECT_NEAR(plan->GetEstMyForces(), before, 1e-9) << c.name;
    if (c.promoted) {
      EXPECT_EQ(atHex->spent[0], g.typer->GetValue(UK_TANK)) << c.name;
      EXPECT_EQ(plan->GetMyResources(g.Country(1), 0, AMP_DEPLOYMENT), c.money - 1) << c.name;
    }
  }
  EXPECT_EQ(Asserts(), 0);
}

// ---- Combat, pre-holder, distant and tower purchases ---------------------------------------

TEST_F(Ai2Purchase, ArtilleryNeverUnderFireMortarNeverUnderDirectFire) {
  for (AI_UNIT_KIND kind : {UK_ARTILLERY, UK_MORTAR}) {
    PurchaseGame g;
    HoldFor(*g.game, 2, g.Me());
    ASSERT_TRUE(Tools::PlaceUnit(*g.game, U_TANK, Hex(8)));  // the enemy's
    g.Precalculate();
    g.SizeFire();
    auto plan = g.Plan(2);
    // Fire on the even hexes of the target, direct fire on the odd ones.
    for (int i = 4; i < 8; ++i) (i % 2 ? g.DirectFire() : g.Fire())[Hex(i)] = 3;
    // Plenty of money, so that a hex left empty is not left so for want of it.
    g.Give(*plan, 40, 2);
    g.purchaser.ScheduleCombatPurchases({plan.get()}, kind);
    const myList<ai2MyVirtualUnit*> placed = Planned(*plan);
    // Without this check the loop below would pass on an empty list and prove nothing.
    EXPECT_FALSE(placed.empty()) << kind;
    for (const ai2MyVirtualUnit* v : placed) {
      EXPECT_EQ(v->kind, kind);
      EXPECT_EQ(g.game->GetCountry(v->pos), g.Country(2));
      // With the fire written above, artillery is left the odd hexes 5 and 7, which lie under
      // direct fire alone. The mortar case is the mirror image and leaves 4 and 6.
      if (kind == UK_ARTILLERY) {
        EXPECT_EQ(g.Fire()[v->pos], 0);
      }
      if (kind == UK_MORTAR) {
        EXPECT_EQ(g.DirectFire()[v->pos], 0);
      }
    }
  }
}

TEST_F(Ai2Purchase, PreHoldersUntilTwiceTheEnemyFire) {
  for (int enemies : {1, 2, 3}) {
    PurchaseGame g(Columns());
    HoldFor(*g.game, 1, g.Me());
    g.Country(2)->colAttackedBy = g.Me();
    // Spreads the enemy bots over different hexes of country 2: the first stands at (2, 0), the
    // second at (3, 1), the third at (2, 2).
    for (int i = 0; i < enemies; ++i)
      ASSERT_TRUE(Tools::PlaceUnit(*g.game, U_LBOT, XPOS(2 + i % 2, i / 2 * 2 + i % 2)));
    g.Precalculate();
    g.SizeFire();
    auto plan = g.Plan(2);
    double fire = 0;
    for (const XUnit* u : g.pre->GetEnFireMans(g.Country(2))) fire += u->m_info->wd;
    ASSERT_GT(fire, 0) << enemies;
    g.Give(*plan, 20, 1);
    int money = 20;
    g.purchaser.SchedulePreHoldersPurchases(money, plan.get(), g.Country(1), AMP_DEPLOYMENT);
    // Holders' hit points grow by a bot's each; bots go on while they are
    // at most twice the enemy's fire.
    const int hp = XUnit::Get(U_LBOT_A)->hp;
    // A set, because the cap below is the number of different hexes and a boundary list may name
    // one more than once.
    std::set<XPOS, HexLess> boundary;
    for (const XPOS& h : g.util->GetBoundary(g.Country(1), g.Country(2))) boundary.insert(h);
    // Bots are added while their joint hit points are at most twice the fire, which makes one more
    // than the whole quotient. With fire 4 and 3 hit points each, totals of 0, 3 and 6 do not
    // exceed 8, so a third bot is added and 9 ends it: 8 / 3 + 1 = 3. The number of boundary hexes
    // caps it.
    const size_t expected =
        std::min<size_t>(static_cast<size_t>(2 * fire) / hp + 1, boundary.size());
    EXPECT_EQ(Planned(*plan).size(), expected) << enemies << " fire " << fire;
    EXPECT_EQ(money, 20 - static_cast<int>(expected));
  }
}

TEST_F(Ai2Purchase, TankLimitFromAnEstimateOf15) {
  // The estimate is the money plus 2 for each planned tank plus 0.0001. 8 + 3 * 2 stays under 15
  // and all 8 is spent on four tanks; 9 + 3 * 2 reaches it and none is bought. With 9 and no tank
  // planned the estimate is low again, and four are bought with 1 left over.
  struct Case {
    int money;
    int plannedTanks;
    size_t bought;
  };
  for (const Case& c : {Case{.money = 8, .plannedTanks = 3, .bought = 4},  // 14.0001
                        Case{.money = 9, .plannedTanks = 3, .bought = 0},  // 15.0001
                        Case{.money = 9, .plannedTanks = 0, .bought = 4}}) {
    PurchaseGame g;
    HoldFor(*g.game, 1, g.Me());
    g.Precalculate();
    auto plan = g.Plan(2);
    ai2Factory factory(g.typer.get());
    for (int i = 0; i < c.plannedTanks; ++i)
      plan->Add(factory.CreateMyVirtualUnit(UK_TANK, g.Country(1), AMP_DEPLOYMENT, 0));
    g.Give(*plan, c.money, 1);
    // The call takes the amount by reference and lowers it as it buys, so it gets a copy and the
    // case's own figure stays intact.
    int money = c.money;
    g.purchaser.ScheduleDistantPurchases(money, plan.get(), g.Country(1), UK_TANK, 0,
                                         AMP_DEPLOYMENT, true);
    EXPECT_EQ(Planned(*plan).size(), c.plannedTanks + c.bought) << c.money << " " << c.plannedTanks;
    // Without the limit the money is spent.
    money = c.money - 2 * static_cast<int>(c.bought);
    g.purchaser.ScheduleDistantPurchases(money, plan.get(), g.Country(1), UK_TANK, 0,
                                         AMP_DEPLOYMENT, false);
    EXPECT_LT(money, 2);
  }
}

TEST_F(Ai2Purchase, DistantPurchasesWantAReachableHex) {
  // Country 1 cut off by the wall: no hex reaches the target.
  PurchaseGame g(LineMap("...#........", "111.22223333"));
  HoldFor(*g.game, 1, g.Me());
  g.Precalculate();
  auto plan = g.Plan(3);
  // Enough for two tanks, so an empty plan with all 4 left can only be due to the missing way to
  // the target.
  g.Give(*plan, 4, 1);
  int money = 4;
  g.purchaser.ScheduleDistantPurchases(money, plan.get(), g.Country(1), UK_TANK, 0, AMP_DEPLOYMENT,
                                       false);
  EXPECT_TRUE(Planned(*plan).empty());
  EXPECT_EQ(money, 4);
}

TEST_F(Ai2Purchase, GuerrillaTowers) {
  // The defaults lead to a tower. It costs 4, so 3 is too little; and against my 4 the enemy needs
  // more than 1.5 * 4 = 6, which 7 meets and 5 does not.
  struct Case {
    const char* name;
    int guerrillaMoney = 4;
    int enemyMoney = 7;
    bool disclosed = false;
    bool tower = true;
  };
  for (const Case& c : {Case{.name = "far stronger enemy"},
                        Case{.name = "money below the price", .guerrillaMoney = 3, .tower = false},
                        Case{.name = "enemy not 1.5 times", .enemyMoney = 5, .tower = false},
                        Case{.name = "disclosed", .disclosed = true, .tower = false}}) {
    PurchaseGame g;
    g.game->game_phase = GPH_GUERILLA;
    XCountry* t = g.Country(2);
    t->colAttackedBy = g.Enemy();
    t->am.amGuerilla = 10;
    if (c.disclosed) HoldFor(*g.game, 2, g.Me());
    // My best guerrilla hexes are worked out before the general precalculation, in the same order
    // as in DiscloseGame::Prepare.
    g.pre->PrecalculateBestGuerillaPosesForCountries();
    g.Precalculate();
    // Guards the set-up: the cases are meant for a guerrilla hex more than three turns away from
    // my forces, and a change of the map could silently break that.
    ASSERT_GT(g.pre->GetTurnToMyBestGuerilla(t), 3) << c.name;
    auto plan = g.Plan(2);
    g.Give(*plan, c.guerrillaMoney, 2, AMP_GUERILLA);
    // The enemy's strength in this plan comes from these records, so changing their number moves
    // the ratio without placing any units.
    for (int i = 0; i < c.enemyMoney; ++i) plan->Add(g.Record(g.Enemy(), 3));
    g.purchaser.ScheduleGuerillaTowersPurchases({plan.get()});
    const myList<ai2MyVirtualUnit*> placed = Planned(*plan);
    ASSERT_EQ(placed.size(), c.tower ? 1u : 0u) << c.name;
    if (!c.tower) continue;
    EXPECT_EQ(placed.front()->kind, UK_GTOWER);
    EXPECT_EQ(placed.front()->pos, g.pre->GetMyBestGuerillaPoses(t).front());
    EXPECT_EQ(g.vunits[placed.front()->pos], placed.front());
  }
}

// ---- Naval and air plans ------------------------------------------------------------------

TEST_F(Ai2Purchase, NavalPlanTargetsSupportAndOwnership) {
  PurchaseGame g(CoastMap());
  HoldFor(*g.game, 1, g.Me());
  XUnit* ship = Tools::PlaceUnit(*g.game, U_DESTROYER, XPOS(8, 2));  // the enemy's
  XUnit* mine = Tools::PlaceUnit(*g.game, U_DESTROYER_A, XPOS(6, 0));
  ASSERT_TRUE(ship && mine);
  g.pre->BuildTblsLimitedCountries({});
  g.pre->PrecalculateTurnsForCountries();
  // The turn tables are worked out for units on the map, so both destroyers have to be placed
  // before this call; the checks below read the table of `mine`.
  g.pre->PrecalculateTurnsForUnits();
  ai2NavalPlan plan(g.game.get(), g.typer.get(), g.pre.get());

  // No targets: nothing is worth anything.
  for (int k = 0; k < AI_UNIT_KINDS; ++k)
    EXPECT_EQ(
        plan.GetEfficiencyOf(static_cast<AI_UNIT_KIND>(k), g.pre->GetTblTurnsToGet(mine, false)),
        0.0);
  EXPECT_EQ(plan.GetUsability(mine), 0.0);

  // Support need with no enemy: a = 1 / 0.300005, and the last branch.
  plan.Add(mine);
  // With no enemy ship added, the enemy's side is the bare 0.0001 and the ratio r becomes huge.
  // For a ship priced 4, r is 40001 and the need 0.3 * 4.8333 / 40001, about 0.000036: almost
  // none, but not zero.
  const double M = 0.0001 + XUnit::Get(U_DESTROYER_A)->price;
  const double r = M / 0.0001;
  const double hi = 1.0 / (0.05 * 0.0001 + 0.3) + 1.5;
  EXPECT_NEAR(plan.GetMySupportNeed(), 0.3 * hi / r, 1e-12);

  // Range 0: exactly the enemy ships' hexes; a destroyer's range reaches
  // around them.
  plan.Add(ship);
  // The target lists come from the enemy ships added so far, so this has to follow the Add above.
  // Until then the same destroyer of mine had a usability of zero.
  plan.BuildTargets();
  EXPECT_EQ(plan.GetLstTo(UK_NTRANSP), myList<XPOS>{ship->pos});
  const myList<XPOS>& around = plan.GetLstTo(UK_DESTROYER);
  EXPECT_GT(around.size(), 1u);
  for (const XPOS& h : around)
    EXPECT_LE(XLogicMap::GetDistance(h, ship->pos), g.typer->GetMaxWR(UK_DESTROYER));
  EXPECT_GT(plan.GetUsability(mine), 0.0);

  // Money and planned ships it still holds go with it (leak-checked).
  plan.Add(g.Record(g.Me(), 1));
  plan.Add(g.Record(g.Enemy(), 1));
  ai2Factory factory(g.typer.get());
  plan.Add(factory.CreateMyVirtualUnit(UK_DESTROYER, g.Country(1), AMP_DEPLOYMENT, 0));
}

TEST_F(Ai2Purchase, AirPlanCountsPlanesBegun) {
  PurchaseGame g;
  HoldFor(*g.game, 1, g.Me());
  g.pre->PrecalculateMyTurnsBetweenBases();
  g.pre->PrecalculateBomdersPotentialTargets();
  ai2AviaPlan plan(g.Country(1), g.game.get(), g.typer.get(), g.pre.get());
  // No enemy within reach of the capital.
  EXPECT_EQ(plan.GetPriority(), 0.0);
  ai2Resource* first = g.Record(g.Me(), 1);
  EXPECT_EQ(plan.GetUsability(first), 0.0);

  // The planes begun are the money divided by the price, rounded up: one record begins the first
  // plane, a full price still counts as one, and one record more begins the second.
  const int price = g.typer->GetValue(UK_AVIA);
  plan.Add(first);
  EXPECT_EQ(plan.GetPlanesBegun(), 1) << "the first unit begins a plane";
  // Starts at 1 because `first` is already in the plan; the loop brings the total to exactly one
  // price.
  for (int i = 1; i < price; ++i) plan.Add(g.Record(g.Me(), 1));
  EXPECT_EQ(plan.GetPlanesBegun(), 1);
  plan.Add(g.Record(g.Me(), 1));
  EXPECT_EQ(plan.GetPlanesBegun(), 2) << "a price's worth later the second";

  // Two planned aircraft and one plane begun: room only for money that
  // continues a plane.
  ai2AviaPlan full(g.Country(1), g.game.get(), g.typer.get(), g.pre.get());
  ai2Factory factory(g.typer.get());
  for (int i = 0; i < 2; ++i)
    full.Add(factory.CreateMyVirtualUnit(UK_AVIA, g.Country(1), AMP_DEPLOYMENT, 0));
  full.Add(g.Record(g.Me(), 1));
  ASSERT_EQ(full.GetPlanesBegun(), 1);
  // The two records differ in their country. Country 1 has a plane begun that more money can go
  // into, while money of country 3 would begin another, and two planned aircraft with one begun
  // already fill the three places.
  ai2Resource* continues = g.Record(g.Me(), 1);
  ai2Resource* begins = g.Record(g.Me(), 3);
  EXPECT_TRUE(full.HasSpaceFor(continues));
  EXPECT_FALSE(full.HasSpaceFor(begins));
  // Neither record was added to the plan, so they are freed here.
  delete continues;
  delete begins;

  // Paying lowers the planes begun even when the money falls short.
  int32_t spent[4] = {};
  // The plan holds a single record and is asked for a full price. It spends that one, counts the
  // plane as no longer begun, and reports the shortfall through one assert, which the last line
  // expects.
  full.SpendResources(spent, price, g.Country(1), 0, AMP_DEPLOYMENT);
  EXPECT_EQ(full.GetPlanesBegun(), 0);
  EXPECT_EQ(spent[0], 1);
  EXPECT_EQ(Asserts(), 1) << "nSpending == 0";
}

TEST_F(Ai2Purchase, AircraftAtTheCapitalThreeAtMostPerCall) {
  for (int standing : {0, 1, 3}) {
    PurchaseGame g;
    HoldFor(*g.game, 1, g.Me());
    AddCity(*g.game, 1, g.Me());
    // Each aircraft gets a slot of its own in the capital's city, which therefore has to be added
    // first.
    for (int s = 0; s < standing; ++s) Tools::PlacePlane(*g.game, XCountryList::GetCityID(1), s);
    ASSERT_EQ(g.game->GetPlanesNumber(1), standing);
    g.pre->PrecalculateMyTurnsBetweenBases();
    g.pre->PrecalculateBomdersPotentialTargets();
    auto* plan = new ai2AviaPlan(g.Country(1), g.game.get(), g.typer.get(), g.pre.get());
    const int price = g.typer->GetValue(UK_AVIA);
    for (int i = 0; i < 4 * price; ++i) plan->Add(g.Record(g.Me(), 1));
    // Money for four aircraft, one more than may be bought. With none standing three are bought
    // and one price is left; with one standing, two bought and two left; with three standing,
    // nothing is bought and all four prices stay.
    int money = 4 * price;
    g.purchaser.ScheduleAviaPurchases(money, plan, g.Country(1), 0, AMP_DEPLOYMENT);
    EXPECT_EQ(money, (1 + standing) * price) << standing;
    myList<ai2MyVirtualUnit*> planned;
    plan->GetMyVUnits(planned, AMP_ALL);
    EXPECT_EQ(static_cast<int>(planned.size()), 3 - standing) << standing;
    for (const ai2MyVirtualUnit* v : planned) {
      EXPECT_EQ(v->pos, g.Country(1)->capital.capital_position[0]);
      EXPECT_EQ(g.vunits[v->pos], nullptr) << "aircraft stay out of the table";
    }
    // The planned aircraft belong to the plan, so they are looked at before it goes.
    delete plan;
  }
}

// ---- Carrying out purchases ---------------------------------------------------------------

// A computer player whose manager holds plans 1 to 3 without members.
struct BuyingGame : PurchaseGame {
  explicit BuyingGame(const Tools::MapDesc& map = ThreeCountries()) : PurchaseGame(map) {
    // Loads the plans from a saved block instead of computing them, so that nothing is in them but
    // what a test adds. After the marker come the number of plans and, for each plan, its id
    // followed by two zeros for its empty contents.
    XMemoryStream block;
    for (int32_t w : {kAI2BlockMarker, 3, 1, 0, 0, 2, 0, 0, 3, 0, 0}) WriteLE(&block, w);
    // Writing leaves the position at the end, and Load would find nothing to read without the
    // rewind.
    block.Seek(0, XSEEK_BEGIN);
    ai.Load(block);
  }
  // Throws on an unknown id, so a mistyped number fails the test at once instead of yielding a bad
  // reference.
  ai2Plan& PlanOf(unsigned id) {
    for (ai2Plan* p : ai.GetManager()->GetPlans())
      if (p->GetID() == id) return *p;
    throw std::logic_error("no plan");
  }
  // Sets the hex unchecked and leaves the manager's table alone. That lets tests plan units in the
  // sea or with no hex at all.
  ai2MyVirtualUnit* Want(unsigned planId, AI_UNIT_KIND kind, unsigned country, XPOS pos,
                         AI2_MONEY_PHASE phase, int turn = 0) {
    ai2Factory factory(typer.get());
    ai2MyVirtualUnit* v = factory.CreateMyVirtualUnit(kind, Country(country), phase, turn);
    v->pos = pos;
    PlanOf(planId).Add(v);
    return v;
  }
  // Type, country and phase of this turn's commands from `from` on.
  std::vector<std::string> Commands(size_t from = 0) const {
    // A set-up in country 2 during deployment reads as its type number followed by " c2 p5".
    // Guerrilla set-ups and disclosures carry just the country, and any other command appears as
    // its bare type, so an unexpected one still shows in a comparison.
    std::vector<std::string> out;
    size_t i = 0;
    for (XBasicCmd* c : game->turn_history->hlist) {
      if (i++ < from) continue;
      std::string text = std::to_string(c->GetType());
      if (auto* s = dynamic_cast<XSetupCmd*>(c))
        text += " c" + std::to_string(s->cid) + " p" + std::to_string(s->phase);
      if (auto* s = dynamic_cast<XSetupGuerillaCmd*>(c)) text += " c" + std::to_string(s->cid);
      if (auto* d = dynamic_cast<XDiscloseCountryCmd*>(c)) text += " c" + std::to_string(d->cid);
      out.push_back(text);
    }
    return out;
  }
  XAI2 ai{game.get()};
};

TEST_F(Ai2Purchase, SetUpsOfThePhase) {
  // The commands are compared in order. In the disclose case the disclosure must come before the
  // set-ups in that ally, and just once although two units are wanted there.
  struct Case {
    const char* name;
    GAME_PHASE phase;
    AI2_MONEY_PHASE money;
    std::vector<std::string> commands;
  };
  const std::string setup = std::to_string(CMD_SETUP);
  const std::string disclose = std::to_string(CMD_DISCLOSE_COUNTRY);
  const std::string guerrilla = std::to_string(CMD_SETUP_GUERILLA);
  for (const Case& c : {
           Case{.name = "disclose",
          .phase = GPH_DISCLOSE,
          .money = AMP_DISCLOSE,
          .commands = {disclose + " c2", setup + " c2 p4", setup + " c2 p4"}},
           Case{.name = "deployment",
           .phase = GPH_DEPLOYMENT,
           .money = AMP_DEPLOYMENT,
           .commands = {setup + " c2 p5", setup + " c2 p5"}},
           Case{.name = "guerrilla",
           .phase = GPH_GUERILLA,
           .money = AMP_GUERILLA,
           .commands = {guerrilla + " c2", guerrilla + " c2"}},
       }) {
    BuyingGame g;
    XCountry* ally = HiddenAllyOf(*g.game, 2, g.Me());
    // All three sources of money are filled, whichever phase is played, so no case can fail for
    // want of it.
    ally->am.amDisclosure = 10;
    ally->am.amGuerilla = 10;
    ally->nBank = 10;
    // Guerrilla units are bought in an ally the enemy has attacked, while deployment needs the
    // country held by me; the hidden ally from above is turned into the one or the other.
    if (c.phase == GPH_GUERILLA) ally->colAttackedBy = g.Enemy();
    if (c.phase == GPH_DEPLOYMENT) HoldFor(*g.game, 2, g.Me());
    g.game->game_phase = c.phase;
    g.Want(1, UK_LBOT, 2, Hex(4), c.money);
    g.Want(1, UK_LBOT, 2, Hex(6), c.money);
    g.Want(1, UK_TANK, 2, Hex(5), c.money, 1);  // a later turn's: dropped
    // Planned for the phase that is not being played; it must survive the purchase untouched,
    // unlike the later turn's tank above.
    g.Want(1, UK_LBOT, 2, Hex(7), c.money == AMP_DISCLOSE ? AMP_DEPLOYMENT : AMP_DISCLOSE);
    // Empties the log, so the lines read after the purchase come from the purchase alone.
    testenv::takeLines();
    g.ai.PurchaseUnits();
    EXPECT_EQ(g.Commands(), c.commands) << c.name;
    // The new units serve the plan; the phase's planned units are gone,
    // the other phase's stays.
    const ai2Plan& plan = g.PlanOf(1);
    EXPECT_EQ(plan.GetMyUnits().size(), 2u) << c.name;
    for (const XUnit* u : plan.GetMyUnits()) EXPECT_EQ(u->color, g.Me());
    myList<ai2MyVirtualUnit*> left;
    plan.GetMyVUnits(left, AMP_ALL);
    ASSERT_EQ(left.size(), 1u) << c.name;
    EXPECT_EQ(left.front()->pos, Hex(7));
    for (const std::string& l : testenv::takeLines())
      EXPECT_EQ(l.find("cannot be made"), std::string::npos) << c.name << ": " << l;
  }
}

TEST_F(Ai2Purchase, PlannedUnitWithoutAHexIsNotBought) {
  BuyingGame g;
  HoldFor(*g.game, 2, g.Me())->nBank = 10;
  g.Want(2, UK_LBOT, 2, NO_XPOS, AMP_DEPLOYMENT);
  testenv::takeLines();
  g.ai.PurchaseUnits();
  EXPECT_TRUE(g.Commands().empty());
  int reports = 0;
  for (const std::string& l : testenv::takeLines())
    reports += l.find("p != NO_XPOS") != std::string::npos;
  EXPECT_EQ(reports, 1);
  myList<ai2MyVirtualUnit*> left;
  g.PlanOf(2).GetMyVUnits(left, AMP_ALL);
  // The unit is dropped from the plan as well, so it would not be tried again.
  EXPECT_TRUE(left.empty());
}

TEST_F(Ai2Purchase, PlannedUnitOnTerrainItsKindCannotStandOnIsNotBought) {
  // Country 3 ends in the sea: a bot planned there would be refused.
  BuyingGame g(LineMap("..........~~", "111122223333"));
  HoldFor(*g.game, 3, g.Me())->nBank = 10;
  // The impossible unit is planned first and the possible one second, which shows that skipping
  // one does not stop the rest.
  g.Want(3, UK_LBOT, 3, Hex(10), AMP_DEPLOYMENT);
  g.Want(3, UK_LBOT, 3, Hex(9), AMP_DEPLOYMENT);
  testenv::takeLines();
  g.ai.PurchaseUnits();
  EXPECT_EQ(g.Commands(), std::vector<std::string>{std::to_string(CMD_SETUP) + " c3 p5"});
  int skipped = 0;
  for (const std::string& l : testenv::takeLines()) {
    // The terrain is checked before a command is made, so no refused command may turn up in the
    // log.
    EXPECT_EQ(l.find("Can't add a command"), std::string::npos) << l;
    skipped += l.find("skipped: (10, 0) is no terrain for it") != std::string::npos;
  }
  EXPECT_EQ(skipped, 1);
}

// What the rules refuse when the purchases are carried out, though planned:
// a set-up whose money went after the plan was made, a disclosure past the
// turn's quota (and the set-up in the ally that stays hidden). Each is
// skipped and told; the turn's history, saved and loaded on the state the
// turn began from, replays whole to the same game.
TEST_F(Ai2Purchase, WhatTheRulesRefuseIsSkippedAndTheTurnLoads) {
  const int price = Price(U_LBOT_A);
  const std::string setup = std::to_string(CMD_SETUP);
  struct Case {
    const char* name;
    GAME_PHASE phase;
    AI2_MONEY_PHASE money;
    unsigned second = 2;  // the second unit's country
    // Runs twice, on the game being played and on the fresh one its history is replayed on, so it
    // has to produce the same state both times.
    std::function<void(BuyingGame&)> state;
    std::vector<std::string> commands;
    std::vector<std::string> told;
  };
  const Case cases[] = {
      {.name = "deployment money short",
       .phase = GPH_DEPLOYMENT,
       .money = AMP_DEPLOYMENT,
       .state = [&](BuyingGame& g) { HoldFor(*g.game, 2, g.Me())->nBank = price; },
       .commands = {setup + " c2 p5"},
       .told = {"Purchase of unit type " + std::to_string(U_LBOT_A) +
                " in country 2 skipped: the rules refuse it at (6, 0) (price " +
                std::to_string(price) + ", money 0)"}},
      {.name = "guerrilla money short",
       .phase = GPH_GUERILLA,
       .money = AMP_GUERILLA,
       .state =
           [&](BuyingGame& g) {
             XCountry* ally = HiddenAllyOf(*g.game, 2, g.Me());
             ally->colAttackedBy = g.Enemy();
             // Exactly one bot's price: the first set-up uses it up and the second is refused.
             ally->am.amGuerilla = price;
           },
       .commands = {std::to_string(CMD_SETUP_GUERILLA) + " c2"},
       .told = {"in country 2 skipped: the rules refuse it at (6, 0) (price"}},
      {.name = "a second disclosure past a quota of one",
       .phase = GPH_DISCLOSE,
       .money = AMP_DISCLOSE,
       .second = 3,
       .state =
           [](BuyingGame& g) {
             g.game->scenario->nDiscloseFirst = 1;
             // Both allies have ample money, so the quota of one is all that stands in the way of
             // the second.
             for (unsigned id : {2u, 3u}) HiddenAllyOf(*g.game, id, g.Me())->am.amDisclosure = 10;
           },
       .commands = {std::to_string(CMD_DISCLOSE_COUNTRY) + " c2", setup + " c2 p4"},
       .told = {"Disclosure of country 3 skipped: no disclosure is left this turn",
                "in country 3 skipped: the rules refuse it at (8, 0)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Brings a game to the start of the turn. Whatever it sets is not in the history, so a replay
    // needs it done beforehand.
    const auto begin = [&](BuyingGame& g) {
      ASSERT_TRUE(g.game->scenario);
      g.game->game_phase = c.phase;
      c.state(g);
    };
    BuyingGame g;
    begin(g);
    g.Want(1, UK_LBOT, 2, Hex(4), c.money);
    // Hex 6 lies in country 2 and hex 8 in country 3, so the unit's hex matches the country it is
    // paid from.
    g.Want(1, UK_LBOT, c.second, Hex(c.second == 2 ? 6 : 8), c.money);
    testenv::takeLines();
    g.ai.PurchaseUnits();
    EXPECT_EQ(g.Commands(), c.commands);
    EXPECT_EQ(g.PlanOf(1).GetMyUnits().size(), 1u) << "only the unit bought serves the plan";
    const std::vector<std::string> lines = testenv::takeLines();
    for (const std::string& told : c.told) {
      int n = 0;
      // Counts the matching lines, since a skipped purchase has to be told exactly once and not
      // repeated.
      for (const std::string& l : lines) n += l.find(told) != std::string::npos;
      EXPECT_EQ(n, 1) << told << "\n" << ::testing::PrintToString(lines);
    }
    for (const std::string& l : lines) {
      EXPECT_EQ(l.find("Can't add a command"), std::string::npos) << l;
      EXPECT_EQ(l.find("[assert]"), std::string::npos) << l;
    }

    XMemoryStream saved;
    ASSERT_TRUE(g.game->turn_history->Store(&saved));
    saved.Seek(0, XSEEK_BEGIN);
    // This game gets no planned units, so whatever is in it after the replay came from the saved
    // commands.
    BuyingGame loaded;
    begin(loaded);
    ASSERT_TRUE(loaded.game->turn_history->RestoreSaved(&saved));
    // The replay runs from the current command on, so it is first set back to the beginning.
    loaded.game->turn_history->SetNextToBegin();
    EXPECT_TRUE(loaded.game->turn_history->RedoAllSaved(false));
    EXPECT_EQ(Tools::DumpGame(*loaded.game), Tools::DumpGame(*g.game));
  }
}

// ---- Disclosure ------------------------------------------------------------------------

// My home 1, hidden allies of mine 2 and 3, a neutral 4.
struct DiscloseGame : PurchaseGame {
  DiscloseGame() : PurchaseGame(StripesMap(4)) {
    game->game_phase = GPH_GUERILLA;
    HoldFor(*game, 1, Me());
    // The two allies are set up alike, with 6 of disclosure money each, so a test can single one
    // out by changing just that one.
    for (unsigned id : {2u, 3u}) HiddenAllyOf(*game, id, Me())->am.amDisclosure = 6;
    // The quota of disclosures is kept in the scenario, and the tests write to it without
    // checking.
    if (!game->scenario) game->scenario = new XScenario(game.get());
  }
  // Call it once the units and owners are final, as the tables are worked out from them.
  void Prepare() {
    pre->PrecalculateBestGuerillaPosesForCountries();
    Precalculate();
  }
  std::vector<unsigned> Ids(const myList<XCountry*>& list) const {
    std::vector<unsigned> out;
    for (const XCountry* c : list) out.push_back(c->id);
    return out;
  }
  ai2Manager manager{game.get(), util.get(), typer.get(), pre.get()};
};

TEST_F(Ai2Purchase, DisclosureLimit) {
  // The limit is the rules' count: the turn's quota, at most the allies
  // hidden when the turn began, less those disclosed in it.
  struct Case {
    // The count is min(quota, hidden at the turn's start) less those disclosed in it. A quota of 3
    // with two hidden gives 2; a quota of 2 with two hidden, one of them already disclosed, gives
    // 1.
    const char* name;
    int quota = 2;
    bool thirdHidden = true;      // country 3 a hidden ally too
    bool thirdDisclosed = false;  // ... disclosed earlier in this turn
    size_t chosen = 2;
  };
  // clang-format off
  const Case cases[] = {
      {.name = "quota 0", .quota = 0, .chosen = 0},
      {.name = "quota 1", .quota = 1, .chosen = 1},
      {.name = "quota 2", .quota = 2, .chosen = 2},
      {.name = "quota 3, two hidden", .quota = 3, .chosen = 2},
      {.name = "quota 2, one hidden", .thirdHidden = false, .chosen = 1},
      {.name = "quota 2, one disclosed this turn", .thirdDisclosed = true, .chosen = 1},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DiscloseGame g;
    g.game->scenario->nDiscloseFirst = c.quota;
    if (!c.thirdHidden) g.Country(3)->colSecretAlly = COLOR_NONE;
    if (c.thirdDisclosed) {
      XDiscloseCountryCmd disclose(3, g.Me());
      // The command is applied directly and not through the turn's history, so its game is set by
      // hand.
      disclose.game = g.game.get();
      ASSERT_TRUE(disclose.ApplyCommand(false));
    }
    g.Prepare();
    EXPECT_EQ(g.manager.DisclosureLimit(), static_cast<int>(c.chosen));
    myList<XCountry*> safe;
    g.manager.GetSafeCountriesForDisclosure(safe);
    // The quota plays no part in this list: with a quota of 0 both allies are still found safe,
    // though none may be chosen.
    ASSERT_EQ(g.Ids(safe).size(), c.thirdHidden && !c.thirdDisclosed ? 2u : 1u)
        << "strong allies with no enemy near are safe";
    myList<XCountry*> chosen;
    g.manager.GetCountriesToDisclose(chosen);
    EXPECT_EQ(chosen.size(), c.chosen);
    // With a quota of 2 and one choice, country 3 is out and it must be country 2. With a quota of
    // 1 both are open, so the id is not fixed here.
    if (c.chosen == 1 && c.quota == 2) EXPECT_EQ(g.Ids(chosen), std::vector<unsigned>{2u});
    if (c.chosen == 2) {
      // The choice keeps each ally's value for its second pick: the picks
      // are those of fresh runs.
      myList<XCountry*> fresh(safe);
      const XCountry* first = g.manager.GetMostUsableCountryForDisclosure(fresh);
      const XCountry* second = g.manager.GetMostUsableCountryForDisclosure(fresh);
      EXPECT_EQ(g.Ids(chosen), (std::vector<unsigned>{static_cast<unsigned>(first->id),
                                                      static_cast<unsigned>(second->id)}));
    }
  }
  // No secret ally: nothing, and no what-if run.
  DiscloseGame g;
  for (unsigned id : {2u, 3u}) g.Country(id)->colSecretAlly = COLOR_NONE;
  g.Prepare();
  testenv::takeLines();
  myList<XCountry*> chosen;
  g.manager.GetCountriesToDisclose(chosen);
  EXPECT_TRUE(chosen.empty());
  for (const std::string& l : testenv::takeLines())
    EXPECT_EQ(l.find("Safe"), std::string::npos) << l;
}

TEST_F(Ai2Purchase, DistributionWithCarriedSharesIsTheFreshOne) {
  // The distribution after a choice of disclosures gives out what it would
  // without the units' and money's shares the choice kept, also when my
  // limited table changed in between (as a disclosure does): then my
  // guns' shares, which read hexes of other countries, no longer hold.
  for (const bool open : {false, true}) {
    // Builds the same game from nothing on each call, so two results can differ only through the
    // carried shares.
    const auto distribute = [&](bool carry) {
      DiscloseGame g;
      for (const XPOS at : {XPOS(4, 2), XPOS(5, 3), XPOS(4, 4)})
        EXPECT_TRUE(Tools::PlaceUnit(*g.game, U_ARTILLERY_A, at));
      HoldFor(*g.game, 4, g.Enemy());
      EXPECT_TRUE(Tools::PlaceUnit(*g.game, U_TANK, XPOS(7, 5)));
      g.Prepare();
      myList<XCountry*> chosen;
      g.manager.GetCountriesToDisclose(chosen, carry);
      // Done after the choice and before the distribution, so kept shares that depend on this
      // table would be stale. It happens with and without carrying, so both runs distribute on the
      // same table.
      if (open) g.pre->myLimitedCountries.fill(0);
      myList<ai2Plan*> plans;
      g.manager.CreatePlans(plans);
      myList<ai2Resource*> money;
      // One record for each side in each of the four countries, eight in all.
      for (unsigned id = 1; id <= 4; ++id)
        for (const COLOR c : {g.Me(), g.Enemy()})
          money.push_back(new ai2Resource{.color = c, .pCountry = g.Country(id), .nTurn = 0});
      const double total = g.manager.PreliminaryDistributeResources(plans, money, {});
      // My units' usabilities weigh in every plan's ratios.
      std::vector<double> ratios;
      // Pointers differ between two games, so units are noted by their id and records by 1000 plus
      // their country's id, which keeps them apart from the few units here.
      std::vector<std::pair<unsigned, uint32_t>> members;
      for (const ai2Plan* p : plans) {
        ratios.push_back(p->GetMyRealizationRatio());
        for (const XUnit* u : p->GetMyUnits()) members.emplace_back(p->GetID(), u->id);
        for (const XUnit* u : p->GetEnUnits()) members.emplace_back(p->GetID(), u->id);
        for (const auto* held : {&p->GetMyResourceList(), &p->GetEnResourceList()})
          for (const ai2Resource* r : *held) {
            members.emplace_back(p->GetID(), 1000 + r->pCountry->id);
            // The plan now holds this record and frees it with itself; left in `money`, it would
            // be deleted a second time below.
            std::erase(money, r);
          }
      }
      delete_all_from_stlc(money);
      delete_all_from_stlc(plans);
      return std::make_tuple(total, ratios, members);
    };
    EXPECT_EQ(distribute(true), distribute(false)) << "open: " << open;
  }
}

TEST_F(Ai2Purchase, UrgentWithinOneAndAHalfTurns) {
  // The limit itself still counts as urgent, so 1.5 is in and 1.6 is out.
  for (double turns : {1.5, 1.6}) {
    DiscloseGame g;
    // Only one ally can be chosen, so the urgent one has to win over the other and not merely be
    // among the chosen.
    g.game->scenario->nDiscloseFirst = 1;
    XUnit* tank = Tools::PlaceUnit(*g.game, U_TANK, XPOS(7, 5));  // the enemy's, in the neutral
    ASSERT_TRUE(tank);
    // Something of mine at the ally, so that the enemy needs strength there.
    ASSERT_TRUE(Tools::PlaceUnit(*g.game, U_LBOT_A, XPOS(4, 0)));
    g.Prepare();
    // The tank reaches ally 3's hexes in `turns`, nothing else within 15.
    for (bool trans : {false, true}) {
      // Overwritten after Prepare, which would compute the values anew, and in both tables, with
      // and without transports, so that neither offers a quicker way.
      ai2TurnTable& table = g.pre->GetTblTurnsToGet(tank, trans);
      myTable<double> t(table.GetWidth(), table.GetHeight());
      for (int x = 0; x < t.GetWidth(); ++x)
        for (int y = 0; y < t.GetHeight(); ++y)
          t(x, y) = g.game->GetTerritoryID(x, y) == 3 ? turns : 16.0;
      table = ai2TurnTable(t);
    }
    myList<XCountry*> safe, urgent, others;
    g.manager.GetSafeCountriesForDisclosure(safe);
    ASSERT_EQ(g.Ids(safe), (std::vector<unsigned>{2, 3})) << turns;
    g.manager.GetCountriesForUrgentDisclosure(urgent, others, safe);
    EXPECT_EQ(g.Ids(urgent), turns <= 1.5 ? std::vector<unsigned>{3} : std::vector<unsigned>{})
        << turns;
    myList<XCountry*> chosen;
    g.manager.GetCountriesToDisclose(chosen);
    if (turns <= 1.5) {
      EXPECT_EQ(g.Ids(chosen), std::vector<unsigned>{3}) << "the urgent one first";
    }
    // At 1.6 turns nothing is urgent, yet the quota is still used: the ordinary choice fills it.
    EXPECT_EQ(chosen.size(), 1u);
  }
}

// ---- New transports -------------------------------------------------------------------------

// My land 1 with its own coastal water at the west, open sea, the enemy's
// land 2 across it; my tanks at home serve plan 2.
struct SeaGame : PurchaseGame {
  static Tools::MapDesc Map() {
    // Land at x 0-2, sea at 3-9 and land again at 10-12. Country 1 owns x 0-5, so its water is
    // 3-5; country 2 starts at x 11, and the shore at x 10 belongs to nobody.
    const std::vector<std::string> t(6, std::string("...~~~~~~~..."));
    const std::vector<std::string> o(6, std::string("111111.....22"));
    return GridMap(t, o);
  }
  SeaGame() : PurchaseGame(Map()) {
    HoldFor(*game, 1, Me());
    HoldFor(*game, 2, Enemy());
    for (XPOS p : {XPOS(0, 0), XPOS(1, 1), XPOS(0, 2), XPOS(2, 2)})
      EXPECT_TRUE(Tools::PlaceUnit(*game, U_TANK_A, p));
    EXPECT_TRUE(Tools::PlaceUnit(*game, U_TANK, XPOS(12, 0)));
    // Has to be on before Proceed, which makes the plans the tests work with.
    bUseTransports = 1;
    manager.Proceed();
  }
  ai2Plan& Target() {
    for (ai2Plan* p : manager.GetPlans())
      if (p->GetID() == 2) return *p;
    throw std::logic_error("no plan");
  }
  std::vector<const ai2MyVirtualUnit*> Transports(const ai2Plan& plan) const {
    std::vector<const ai2MyVirtualUnit*> out;
    for (const ai2MyVirtualUnit* v : plan.GetMyVUnitList())
      if (v->kind == UK_NTRANSP || v->kind == UK_LTRANSP) out.push_back(v);
    return out;
  }
  ai2Manager manager{game.get(), util.get(), typer.get(), pre.get()};
};

TEST_F(Ai2Purchase, NewTransportPaidExactly) {
  SeaGame g;
  ai2Plan& plan = g.Target();
  ASSERT_TRUE(plan.GetTransportAcceptance());
  ASSERT_TRUE(g.Transports(plan).empty());
  // Exactly one transport's price, so anything left over or missing afterwards shows as a wrong
  // sum.
  const int price = g.typer->GetValue(UK_NTRANSP);
  g.Give(plan, price, 1);
  const size_t before = plan.GetMyVUnitList().size();
  g.manager.DistributeNewTransports(0, AMP_DEPLOYMENT);
  const auto bought = g.Transports(plan);
  ASSERT_EQ(bought.size(), 1u);
  EXPECT_EQ(bought[0]->kind, UK_NTRANSP) << "a tie goes to the naval transport";
  EXPECT_EQ(bought[0]->spent[0], price);
  // The turn is an upper bound: 3 counts the money of turns 0 to 3, so zero means that nothing is
  // left in any of them.
  EXPECT_EQ(plan.GetMyResources(g.Country(1), 3, AMP_DEPLOYMENT), 0);
  EXPECT_EQ(plan.GetMyVUnitList().size(), before + 1) << "no planned unit given up";
  ASSERT_NE(bought[0]->pos, NO_XPOS);
  EXPECT_EQ(g.manager.GetTblVUnits()[bought[0]->pos], bought[0]);
}

TEST_F(Ai2Purchase, NewTransportPaidPartlyByAPlannedUnit) {
  SeaGame g;
  ai2Plan& plan = g.Target();
  g.Give(plan, 1, 1);
  // A planned heavy bot paid 3 now and 1 next turn gives way: 1 of this
  // turn's money pays, 2 and next turn's 1 come back.
  ai2Factory factory(g.typer.get());
  ai2MyVirtualUnit* hbot = factory.CreateMyVirtualUnit(UK_HBOT, g.Country(1), AMP_DEPLOYMENT, 0);
  // The slots of spent are turn offsets: 3 paid this turn and 1 promised from the next.
  hbot->spent[0] = 3;
  hbot->spent[1] = 1;
  hbot->pos = XPOS(1, 3);
  plan.Add(hbot);
  // The unit is planned by hand, so it is entered in the manager's table by hand too. The check
  // for an empty cell below would prove nothing otherwise.
  const_cast<myTable<ai2MyVirtualUnit*>&>(g.manager.GetTblVUnits())[hbot->pos] = hbot;
  g.manager.DistributeNewTransports(0, AMP_DEPLOYMENT);
  const auto bought = g.Transports(plan);
  ASSERT_EQ(bought.size(), 1u);
  EXPECT_EQ(bought[0]->spent[0], 2);
  EXPECT_EQ(bought[0]->spent[1], 0);
  for (const ai2MyVirtualUnit* v : plan.GetMyVUnitList()) EXPECT_NE(v->kind, UK_HBOT);
  // The cell must be cleared when the unit is given up, or the table would keep pointing at a unit
  // no longer planned.
  EXPECT_EQ(g.manager.GetTblVUnits()[XPOS(1, 3)], nullptr);
  EXPECT_EQ(plan.GetMyResources(g.Country(1), 0, AMP_DEPLOYMENT), 2);
  // Sums over both turns: the 2 left of this turn's money (1 + 3 - 2) and the 1 returned for the
  // next.
  EXPECT_EQ(plan.GetMyResources(g.Country(1), 1, AMP_DEPLOYMENT), 3);
  for (const ai2Resource* r : plan.GetMyResourceList())
    if (r->nTurn == 1) {
      EXPECT_EQ(r->nDelay, 2);
    }
}

TEST_F(Ai2Purchase, NoTransportWithoutEnoughMoney) {
  SeaGame g;
  ai2Plan& plan = g.Target();
  g.Give(plan, 1, 1);
  g.Give(plan, 5, 1, AMP_DEPLOYMENT, 1);  // next turn's money does not pay now
  g.manager.DistributeNewTransports(0, AMP_DEPLOYMENT);
  EXPECT_TRUE(g.Transports(plan).empty());
  // The transport costs 2 and this turn has 1. The failed attempt must leave all 1 + 5 records in
  // the plan.
  EXPECT_EQ(plan.GetMyResources(g.Country(1), 3, AMP_DEPLOYMENT), 6);
}

// ---- Self-play ------------------------------------------------------------------------------

class Ai2PurchaseSelfPlay : public testenv::SettingsTest {};

// No two planned ground units of one turn offset share a hex, and each of
// this turn's stands in the manager's table at its hex. (A unit of a later
// turn may stand where an earlier one will be set up: only this turn's are
// bought.)
void CheckPlannedHexes(const ai2Manager& m, int turn) {
  // The key is the turn offset with the hex, so the same hex under two offsets is allowed and a
  // repeat within one is caught by the failed insert.
  std::set<std::pair<int, std::pair<int, int>>> used;
  for (const ai2Plan* p : m.GetPlans())
    for (const ai2MyVirtualUnit* v : p->GetMyVUnitList()) {
      // Aircraft share the capital's hex and are kept out of the table, so neither rule applies to
      // them.
      if (v->kind == UK_AVIA) continue;
      ASSERT_NE(v->pos, NO_XPOS) << turn;
      EXPECT_TRUE(used.insert({v->nTurn, {v->pos.x, v->pos.y}}).second)
          << "two planned units on one hex, turn " << turn;
      const ai2MyVirtualUnit* cell = m.GetTblVUnits()[v->pos];
      if (v->nTurn == 0) {
        EXPECT_EQ(cell, v) << turn << " kind " << v->kind << " p" << v->phase << " cell "
                           << (cell ? cell->kind : -1) << " t" << (cell ? cell->nTurn : -1);
      }
    }
}

TEST_F(Ai2PurchaseSelfPlay, PurchasesKeepTheirInvariants) {
  Tools::SelfPlayParams p;
  p.map.width = p.map.height = 48;
  p.map.countries = 9;
  p.map.seed = 11;
  p.units = 20;
  p.transports = true;
  p.discloseFirst = 2;
  p.discloseFurther = 1;
  Tools::SelfPlayGame game;
  std::string error;
  ASSERT_TRUE(Tools::BuildSelfPlayGame(p, &game, &error)) << error;
  // A static setting shared with other tests, so its old value is kept and put back at the end.
  const int oldSimulation = XGameData::ai_simulation;
  XGameData::ai_simulation = 1;
  XGameData::pBuffer->Clear();
  // The two players work on game states of their own, so a player's commands are read from its own
  // state's history.
  XAI2 red(game.red.get()), green(game.green.get());
  int setups = 0;
  for (int turn = 1; turn <= 10; ++turn) {
    for (auto [ai, state] :
         {std::pair{&red, game.red.get()}, std::pair{&green, game.green.get()}}) {
      // The first turn has a quota of 2 and later ones of 1; the test keeps the same split to
      // judge each move.
      const int limit = state->GetTurnNumber() == 0 ? p.discloseFirst : p.discloseFurther;
      // The length of the history before the move; the loop below skips that many commands and
      // sees just the new ones.
      const size_t from = state->history->hlist.size();
      ai->MakeMove();
      int disclosures = 0;
      size_t i = 0;
      for (XBasicCmd* c : state->history->hlist) {
        if (i++ < from) continue;
        setups += c->GetType() == CMD_SETUP || c->GetType() == CMD_SETUP_GUERILLA;
        // New entries in the history may belong to the opponent, so a disclosure counts against
        // the quota only if it is this player's own.
        disclosures +=
            c->GetType() == CMD_DISCLOSE_COUNTRY && c->GetColor() == state->player->color;
      }
      EXPECT_LE(disclosures, limit) << "turn " << turn;
      // The disclose phase bought every planned unit of its phase.
      for (const ai2Plan* plan : ai->GetManager()->GetPlans()) {
        myList<ai2MyVirtualUnit*> left;
        plan->GetMyVUnits(left, AMP_DISCLOSE);
        EXPECT_TRUE(left.empty()) << "turn " << turn;
      }
      CheckPlannedHexes(*ai->GetManager(), turn);
      const GAME_PHASE phase = state->game_phase;
      // Plans once more as if in the guerrilla phase, so that the same rules are checked on a
      // second set of planned units. The real phase is put back afterwards, as the game goes on
      // from this state.
      state->game_phase = GPH_GUERILLA;
      ai->GetManager()->Proceed();
      CheckPlannedHexes(*ai->GetManager(), turn);
      state->game_phase = phase;
    }
  }
  // Proves that something was bought at all; without any purchase the checks above could pass on
  // empty plans.
  EXPECT_GT(setups, 0);
  XGameData::ai_simulation = oldSimulation;
}

}  // namespace
}  // namespace ai2test
