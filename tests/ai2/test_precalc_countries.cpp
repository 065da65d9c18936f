// The precalculator's country tables: guerrilla placement, targets, holders
// and fire men, enemy fire, movement points for loading, turns between
// bases, bomber targets, and the grouping of enemy ships.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ai2/precalc/ai2grouper.h"
#include "ai2/precalc/ai2guerillaexpert.h"
#include "precalc_fixture.h"

namespace ai2test {
namespace {

class Ai2PrecalcGuerrilla : public Ai2PrecalcTest {};
class Ai2PrecalcTargets : public Ai2PrecalcTest {};
class Ai2PrecalcFire : public Ai2PrecalcTest {};
class Ai2PrecalcBases : public Ai2PrecalcTest {};
class Ai2PrecalcGrouper : public Ai2PrecalcTest {};

std::vector<int> Line(const myList<XPOS>& hexes) {
  std::vector<int> out;
  for (const XPOS& h : hexes) out.push_back(h.x);
  return out;
}
std::vector<XPOS> Hexes(std::initializer_list<int> line) {
  std::vector<XPOS> out;
  for (int i : line) out.push_back(Hex(i));
  return out;
}
std::vector<XPOS> Vec(const myList<XPOS>& l) {
  return {l.begin(), l.end()};
}

// The value of a hex no threat reaches: the least over the threatening kinds
// of the unreached cost in turns.
int Unreached(const ai2Typer& typer) {
  int least = kNoPath;
  for (int k = UK_LBOT; k <= UK_BSHIP; ++k) {
    const auto kind = static_cast<AI_UNIT_KIND>(k);
    if (typer.GetWD(kind) == 0 || typer.GetMP(kind) == 0) continue;
    least = std::min(least, (kNoPath + typer.GetMP(UK_TANK) - 1) / typer.GetMP(kind));
  }
  return least;
}

// Makes the country held completely by the colour: its disclosed ally with
// its capital.
void CountryHoldFor(XCountry* c, COLOR color) {
  c->colSecretAlly = color;
  c->bDisclosed = 1;
  c->colCapitalColor = color;
}

// ---- Guerrilla placement -----------------------------------------------------------

TEST_F(Ai2PrecalcGuerrilla, ThreatOfALightBotInTurns) {
  // A light bot at hex 4 fires at hex h from a neighbour of h, which costs
  // 10 per hex from the bot: hex 6 from hex 5 after (10 + 19) / 10 = 2 turns,
  // hex 9 from hex 8 (cost 40) after 5.
  struct Case {
    const char* owners;
    int bot;
    int turns;
    int best;
  };
  const Case cases[] = {
      {.owners = "......2.....", .bot = 4, .turns = 2, .best = 6},
      {.owners = "......2222..", .bot = 4, .turns = 5, .best = 9},
      {.owners = "......2222..", .bot = 5, .turns = 4, .best = 9},
  };
  for (const Case& c : cases) {
    for (bool mine : {false, true}) {
      PrecalcGame g(LineMap("............", c.owners));
      // The threat comes from the other side than the guerrilla's.
      ASSERT_TRUE(Tools::PlaceUnit(*g.game, mine ? U_LBOT : U_LBOT_A, Hex(c.bot)));
      ai2GuerillaExpert expert(g.game.get(), g.util.get(), g.typer.get());
      myList<XPOS> places{Hex(0)};
      const int turns = mine ? expert.GetBestPlacesForMyGuerilla(places, g.Country(2))
                             : expert.GetBestPlacesForEnGuerilla(places, g.Country(2));
      EXPECT_EQ(turns, c.turns) << c.owners << " bot " << c.bot << " mine " << mine;
      EXPECT_EQ(Vec(places), Hexes({c.best})) << c.owners << " bot " << c.bot;
    }
  }
  EXPECT_EQ(Asserts(), 0);
}

TEST_F(Ai2PrecalcGuerrilla, UnreachedHexWinsAndTiesKeepTheListOrder) {
  // Country 2 at hexes 6, 7 and, behind a wall at 8, 9 and 10. Its land
  // list runs 6, 10, 7, 9 (row by row).
  PrecalcGame g(LineMap("........#...", "......22.22."));
  ASSERT_TRUE(Tools::PlaceUnit(*g.game, U_LBOT_A, Hex(4)));
  ai2GuerillaExpert expert(g.game.get(), g.util.get(), g.typer.get());
  myList<XPOS> places;
  const int turns = expert.GetBestPlacesForEnGuerilla(places, g.Country(2));
  EXPECT_EQ(turns, Unreached(*g.typer));
  EXPECT_GT(turns, 1000);
  EXPECT_EQ(Vec(places), Hexes({10}));
  EXPECT_EQ(Asserts(), 0);
}

TEST_F(Ai2PrecalcGuerrilla, NoFreeHexGivesMinusOne) {
  // Hex 6 is terrain 10 (no tank stands there), hex 7 is taken.
  PrecalcGame g(LineMap("......A.....", "......22...."));
  ASSERT_TRUE(Tools::PlaceUnit(*g.game, U_TANK, Hex(7)));
  ai2GuerillaExpert expert(g.game.get(), g.util.get(), g.typer.get());
  myList<XPOS> places{Hex(3)};
  EXPECT_EQ(expert.GetBestPlacesForEnGuerilla(places, g.Country(2)), -1);
  EXPECT_TRUE(places.empty());
  EXPECT_EQ(expert.GetBestPlacesForMyGuerilla(places, g.Country(2)), -1);
  EXPECT_TRUE(places.empty());
}

TEST_F(Ai2PrecalcGuerrilla, BorderOfAHeldNeighbourWithRevenue) {
  // Country 2 at hexes 6-9 borders country 3 (10-11) at hex 9.
  struct Case {
    bool myGuerrilla;
    bool heldByGuerrillaSide;
    int revenue;
    std::vector<XPOS> places;
    bool zero;
  };
  const Case cases[] = {
      {.myGuerrilla = false,
       .heldByGuerrillaSide = true,
       .revenue = 5,
       .places = Hexes({6, 9}),
       .zero = true},
      {.myGuerrilla = false,
       .heldByGuerrillaSide = true,
       .revenue = 0,
       .places = Hexes({6}),
       .zero = false},
      {.myGuerrilla = false,
       .heldByGuerrillaSide = false,
       .revenue = 5,
       .places = Hexes({6}),
       .zero = false},
      {.myGuerrilla = true,
       .heldByGuerrillaSide = true,
       .revenue = 5,
       .places = Hexes({6, 9}),
       .zero = true},
      {.myGuerrilla = true,
       .heldByGuerrillaSide = true,
       .revenue = 0,
       .places = Hexes({6}),
       .zero = false},
  };
  for (const Case& c : cases) {
    PrecalcGame g(LineMap("............", "......222233"));
    const COLOR guerrillaSide = c.myGuerrilla ? g.Me() : g.Enemy();
    const COLOR other = c.myGuerrilla ? g.Enemy() : g.Me();
    XCountry* neighbour = g.Country(3);
    CountryHoldFor(neighbour, c.heldByGuerrillaSide ? guerrillaSide : other);
    neighbour->am.amTotalRevenue = c.revenue;
    ai2GuerillaExpert expert(g.game.get(), g.util.get(), g.typer.get());
    myList<XPOS> places;
    const int turns = c.myGuerrilla ? expert.GetBestPlacesForMyGuerilla(places, g.Country(2))
                                    : expert.GetBestPlacesForEnGuerilla(places, g.Country(2));
    EXPECT_EQ(Vec(places), c.places) << c.myGuerrilla << c.heldByGuerrillaSide << c.revenue;
    if (c.zero)
      EXPECT_EQ(turns, 0);
    else
      EXPECT_GT(turns, 0);
  }
}

TEST_F(Ai2PrecalcGuerrilla, NewUnitsComeATurnLater) {
  // Country 1 (hexes 0-1) is the own side's by territory and still yields
  // revenue: a tank bought there fires at hex 6 from hex 5 (cost 40) after
  // (40 + 19) / 20 + 1 = 3 turns, at hex 9 from hex 8 (cost 70) after 5.
  PrecalcGame g(LineMap("............", "11....2222.."));
  XCountry* base = g.Country(1);
  base->colAttackedBy = g.Me();
  base->colCapitalColor = g.Me();
  base->am.amGuerilla = 0;
  base->am.amTotalRevenue = 10;
  ASSERT_TRUE(g.game->IsMyTerritoryControl(base));
  ai2GuerillaExpert expert(g.game.get(), g.util.get(), g.typer.get());
  myList<XPOS> places;
  EXPECT_EQ(expert.GetBestPlacesForEnGuerilla(places, g.Country(2)), 5);
  EXPECT_EQ(Vec(places), Hexes({9}));
  // Without revenue left it buys nothing.
  base->am.amTotalRevenue = 0;
  EXPECT_EQ(expert.GetBestPlacesForEnGuerilla(places, g.Country(2)), Unreached(*g.typer));
}

TEST_F(Ai2PrecalcGuerrilla, PlacesAreStoredPerCountryWithGuerrillaMoney) {
  PrecalcGame g(LineMap("............", "11....2222.."));
  ASSERT_TRUE(Tools::PlaceUnit(*g.game, U_LBOT_A, Hex(4)));
  XCountry* target = g.Country(2);
  XCountry* quiet = g.Country(1);
  target->am.amGuerilla = 3;
  quiet->am.amGuerilla = 0;
  g.pre->PrecalculateBestGuerillaPosesForCountries();
  EXPECT_EQ(g.pre->GetTurnToEnBestGuerilla(target), 5);
  EXPECT_EQ(Vec(g.pre->GetEnBestGuerillaPoses(target)), Hexes({9}));
  EXPECT_EQ(g.pre->GetTurnToMyBestGuerilla(target), Unreached(*g.typer));
  EXPECT_EQ(Vec(g.pre->GetMyBestGuerillaPoses(target)), Hexes({6}));
  // Never processed: nothing and 0.
  EXPECT_TRUE(g.pre->GetMyBestGuerillaPoses(quiet).empty());
  EXPECT_EQ(g.pre->GetTurnToMyBestGuerilla(quiet), 0);

  // Without guerrilla money the country keeps what it had.
  target->am.amGuerilla = 0;
  g.game->GetUnit(Hex(4))->ChangePos(5, 1);
  g.pre->PrecalculateBestGuerillaPosesForCountries();
  EXPECT_EQ(g.pre->GetTurnToEnBestGuerilla(target), 5);
  EXPECT_EQ(Vec(g.pre->GetEnBestGuerillaPoses(target)), Hexes({9}));
  EXPECT_EQ(Asserts(), 0);
}

// ---- Targets, holders, fire men -------------------------------------------------------

// Each list holds exactly the hexes flagged in its table, once each, and its
// block copy the same hexes in the same order.
void ExpectListsMatchTables(const ai2Precalculator& pre, const XCountry* c) {
  for (int k = 0; k < 7; ++k)
    for (bool mine : {true, false})
      for (int set = 1; set <= 2; ++set) {
        const myTable<bool>& t = set == 1 ? pre.Get1TblTo(c, k, mine) : pre.Get2TblTo(c, k, mine);
        const myList<XPOS>& l = set == 1 ? pre.Get1LstTo(c, k, mine) : pre.Get2LstTo(c, k, mine);
        std::set<std::pair<int, int>> listed;
        for (const XPOS& h : l) {
          EXPECT_TRUE(listed.insert({h.x, h.y}).second) << "twice: " << h.x << " k " << k;
          EXPECT_TRUE(t[h]) << h.x;
        }
        int flagged = 0;
        for (int i = 0; i < t.GetWidth() * t.GetHeight(); ++i) flagged += t.GetData()[i];
        EXPECT_EQ(flagged, static_cast<int>(listed.size())) << "k " << k << " set " << set;
        // The block copy holds the same hexes in the same order.
        const std::vector<XPOS>& v =
            set == 1 ? pre.Get1VecTo(c, k, mine) : pre.Get2VecTo(c, k, mine);
        EXPECT_EQ(v, std::vector<XPOS>(l.begin(), l.end())) << "k " << k << " set " << set;
      }
}

// Countries 1 (hexes 0-3), 2 (4-7, capital 4, land list 4, 6, 5, 7) and 3
// (8-11).
Tools::MapDesc ThreeCountries() {
  return LineMap("............", "111122223333");
}

// Country 2 held by me beside country 3 held by the enemy with the revenue
// given and no bank; with units, my tank stands at hex 7 and the enemy's at
// hex 9, from where it can fire into country 2.
void HeldBesideTheEnemy(PrecalcGame& g, int revenue, bool units) {
  CountryHoldFor(g.Country(2), g.Me());
  CountryHoldFor(g.Country(3), g.Enemy());
  g.Country(3)->am.amTotalRevenue = revenue;
  g.Country(3)->nBank = 0;
  if (!units) return;
  Tools::PlaceUnit(*g.game, U_TANK_A, Hex(7));
  Tools::PlaceUnit(*g.game, U_TANK, Hex(9));
}

TEST_F(Ai2PrecalcTargets, RangeZeroListsByCountryState) {
  struct Case {
    const char* name;
    std::function<void(PrecalcGame&)> setUp;
    std::vector<int> my1, my2, en1, en2;
  };
  const Case cases[] = {
      {.name = "virgin without guerrilla places",
       .setUp = [](PrecalcGame&) {},
       .my1 = {4, 6, 5, 7},
       .my2 = {},
       .en1 = {},
       .en2 = {4, 6, 5, 7}},
      {.name = "virgin with guerrilla places",
       .setUp =
           [](PrecalcGame& g) {
             g.pre->GetMyBestGuerillaPoses(g.Country(2)) = {Hex(6), Hex(7)};
             g.pre->GetEnBestGuerillaPoses(g.Country(2)) = {Hex(5)};
           },
       .my1 = {4, 6, 5, 7},
       .my2 = {5},
       .en1 = {6, 7},
       .en2 = {4, 6, 5, 7}},
      {.name = "contested",
       .setUp =
           [](PrecalcGame& g) {
             g.Country(2)->colAttackedBy = g.Me();
             Tools::PlaceUnit(*g.game, U_TANK, Hex(5));
             Tools::PlaceUnit(*g.game, U_TANK_A, Hex(7));
           },
       .my1 = {5, 4, 6, 7},
       .my2 = {5, 4},
       .en1 = {7, 4},
       .en2 = {7, 4, 6, 5}},
      {.name = "contested, no enemy holder, my capital",
       .setUp =
           [](PrecalcGame& g) {
             XCountry* c = g.Country(2);
             c->colAttackedBy = g.Me();
             c->am.amGuerilla = 5;
             c->colCapitalColor = g.Me();
             Tools::PlaceUnit(*g.game, U_TANK_A, Hex(7));
           },
       .my1 = {4, 6, 5, 7},
       .my2 = {},
       .en1 = {7, 4},
       .en2 = {7, 4, 6, 5}},
      {.name = "my total control, enemy neighbour with money",
       .setUp = [](PrecalcGame& g) { HeldBesideTheEnemy(g, 10, true); },
       .my1 = {4, 6, 5, 7},
       .my2 = {9, 7},
       .en1 = {7, 4, 6, 5},
       .en2 = {7, 4, 6, 5}},
      {.name = "my total control, enemy neighbour without money",
       .setUp = [](PrecalcGame& g) { HeldBesideTheEnemy(g, 0, true); },
       .my1 = {4, 6, 5, 7},
       .my2 = {9},
       .en1 = {7, 4, 6, 5},
       .en2 = {7, 4, 6, 5}},
      {.name = "my total control, no enemy fire",
       .setUp = [](PrecalcGame& g) { HeldBesideTheEnemy(g, 0, false); },
       .my1 = {4, 6, 5, 7},
       .my2 = {},
       .en1 = {4, 6, 5, 7},
       .en2 = {4, 6, 5, 7}},
      {.name = "enemy total control",
       .setUp =
           [](PrecalcGame& g) {
             CountryHoldFor(g.Country(2), g.Enemy());
             CountryHoldFor(g.Country(1), g.Me());
             g.Country(1)->am.amTotalRevenue = 10;
             Tools::PlaceUnit(*g.game, U_TANK, Hex(5));
             Tools::PlaceUnit(*g.game, U_TANK_A, Hex(2));
           },
       .my1 = {5, 4, 6, 7},
       .my2 = {5, 4, 6, 7},
       .en1 = {2, 4},
       .en2 = {4, 6, 5, 7}},
  };
  for (const Case& c : cases) {
    PrecalcGame g(ThreeCountries());
    c.setUp(g);
    g.pre->PrecalculateTargetsForCountries();
    const XCountry* two = g.Country(2);
    EXPECT_EQ(Line(g.pre->Get1LstTo(two, 0, true)), c.my1) << c.name;
    EXPECT_EQ(Line(g.pre->Get2LstTo(two, 0, true)), c.my2) << c.name;
    EXPECT_EQ(Line(g.pre->Get1LstTo(two, 0, false)), c.en1) << c.name;
    EXPECT_EQ(Line(g.pre->Get2LstTo(two, 0, false)), c.en2) << c.name;
    for (unsigned int id = 1; id <= 3; ++id) ExpectListsMatchTables(*g.pre, g.Country(id));
    EXPECT_EQ(Asserts(), 0) << c.name;
  }
}

TEST_F(Ai2PrecalcTargets, WiderRangesAndRepeatedHexes) {
  PrecalcGame g(ThreeCountries());
  g.Country(2)->colAttackedBy = g.Me();
  // Two enemy holders whose reach overlaps at hex 5.
  ASSERT_TRUE(Tools::PlaceUnit(*g.game, U_TANK, Hex(4)));
  ASSERT_TRUE(Tools::PlaceUnit(*g.game, U_TANK, Hex(6)));
  ASSERT_TRUE(Tools::PlaceUnit(*g.game, U_TANK_A, Hex(1)));
  g.pre->PrecalculateTargetsForCountries();
  const XCountry* two = g.Country(2);
  struct Case {
    int k;
    std::set<int> my1;
  };
  for (const Case& c :
       {Case{.k = 1, .my1 = {3, 4, 5, 6, 7}}, Case{.k = 2, .my1 = {2, 3, 4, 5, 6, 7, 8}},
        Case{.k = 6, .my1 = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}}}) {
    const std::vector<int> l = Line(g.pre->Get1LstTo(two, c.k, true));
    EXPECT_EQ(std::set<int>(l.begin(), l.end()), c.my1) << c.k;
    // The first holder's reach comes first.
    EXPECT_EQ(l.front(), 4) << c.k;
  }
  ExpectListsMatchTables(*g.pre, two);
  // Country 1 is contested too? No: virgin, and its list 1 is its land.
  EXPECT_EQ(Line(g.pre->Get1LstTo(g.Country(1), 3, true)), (std::vector<int>{0, 2, 1, 3}));
}

TEST_F(Ai2PrecalcTargets, HoldersAndFireMen) {
  PrecalcGame g(ThreeCountries());
  CountryHoldFor(g.Country(3), g.Enemy());
  // An enemy tank in country 3 that reaches hex 8 and fires at hex 7 of
  // country 2; my tank in country 2.
  XUnit* theirs = Tools::PlaceUnit(*g.game, U_TANK, Hex(9));
  XUnit* mine = Tools::PlaceUnit(*g.game, U_TANK_A, Hex(6));
  ASSERT_TRUE(theirs && mine);
  g.pre->PrecalculateTargetsForCountries();
  const XCountry* two = g.Country(2);
  const XCountry* three = g.Country(3);
  EXPECT_EQ(g.pre->GetEnHolders(three), myList<XUnit*>{theirs});
  EXPECT_TRUE(g.pre->GetEnHolders(two).empty());
  EXPECT_EQ(g.pre->GetMyHolders(two), myList<XUnit*>{mine});
  // Fired at several hexes of each country, listed once in each.
  EXPECT_EQ(g.pre->GetEnFireMans(two), myList<XUnit*>{theirs});
  EXPECT_EQ(g.pre->GetEnFireMans(three), myList<XUnit*>{theirs});
  EXPECT_EQ(g.pre->GetMyFireMans(two), myList<XUnit*>{mine});
  EXPECT_EQ(g.pre->GetMyFireMans(g.Country(1)), myList<XUnit*>{mine});
  EXPECT_EQ(g.pre->GetMyFireMans(three), myList<XUnit*>{mine});
  EXPECT_EQ(Asserts(), 0);

  // A second pass starts from fresh lists.
  g.pre->PrecalculateTargetsForCountries();
  EXPECT_EQ(g.pre->GetEnFireMans(two).size(), 1u);
  EXPECT_EQ(g.pre->GetMyHolders(two).size(), 1u);
  // Bad ranges and ids give empty values and one report each.
  EXPECT_TRUE(g.pre->Get2LstTo(two, 7, true).empty());
  EXPECT_TRUE(g.pre->GetEnFireMans(nullptr).empty());
  EXPECT_EQ(Asserts(), 2);
}

// ---- Enemy fire -------------------------------------------------------------------------

std::vector<int> Row(const myTable<int>& t, int n) {
  std::vector<int> out;
  for (int i = 0; i < n; ++i) out.push_back(t[Hex(i)]);
  return out;
}

TEST_F(Ai2PrecalcFire, ImmobileUnitFiresOnTheSameHexesInBoth) {
  PrecalcGame g(LineMap("............", "............"));
  ASSERT_TRUE(Tools::PlaceUnit(*g.game, U_GTOWER, Hex(5)));
  g.pre->PrecalculateEnemyFire({});
  const std::vector<int> both = {0, 2, 2, 2, 2, 0, 2, 2, 2, 2, 0, 0};
  EXPECT_EQ(Row(g.pre->GetEnFireTbl(), 12), both);
  EXPECT_EQ(Row(g.pre->GetDirectEnFireTbl(), 12), both);
}

TEST_F(Ai2PrecalcFire, OwnAndPlannedUnitsBlockButCanBeFiredAt) {
  PrecalcGame g(LineMap("..........", ".........."));
  ASSERT_TRUE(Tools::PlaceUnit(*g.game, U_TANK, Hex(2)));
  ai2MyVirtualUnit planned;
  planned.pos = Hex(1);
  ai2MyVirtualUnit noHex;  // marks nothing
  // Free, the tank reaches hexes 0 to 4 and fires at 0 to 5.
  g.pre->PrecalculateEnemyFire({&noHex});
  EXPECT_EQ(Row(g.pre->GetEnFireTbl(), 8), (std::vector<int>{2, 2, 2, 2, 2, 2, 0, 0}));
  // My unit at 4 and the planned unit at 1 hold it to hexes 2 and 3.
  ASSERT_TRUE(Tools::PlaceUnit(*g.game, U_TANK_A, Hex(4)));
  g.pre->PrecalculateEnemyFire({&planned, &noHex});
  EXPECT_EQ(Row(g.pre->GetEnFireTbl(), 8), (std::vector<int>{0, 2, 2, 2, 2, 0, 0, 0}));
  EXPECT_EQ(Row(g.pre->GetDirectEnFireTbl(), 8), (std::vector<int>{0, 2, 0, 2, 0, 0, 0, 0}));
  EXPECT_EQ(Asserts(), 0);
}

TEST_F(Ai2PrecalcFire, GuerrillasTheEnemyIsDueToSetUp) {
  struct Case {
    int money;
    std::vector<int> direct, fire;
  };
  // Country 2 at hexes 7-8.
  const Case cases[] = {
      {.money = 3,
       .direct = {0, 0, 0, 0, 0, 0, 3, 3, 3, 3, 0, 0, 0, 0, 0, 0},
       .fire = {0, 0, 0, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 0, 0, 0}},
      {.money = 1,
       .direct = {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0},
       .fire = std::vector<int>(16, 0)},
      {.money = 0, .direct = std::vector<int>(16, 0), .fire = std::vector<int>(16, 0)},
  };
  for (const Case& c : cases) {
    PrecalcGame g(LineMap("................", ".......22......."));
    g.Country(2)->colAttackedBy = g.Me();
    g.Country(2)->am.amGuerilla = c.money;
    g.pre->PrecalculateEnemyFire({});
    EXPECT_EQ(Row(g.pre->GetDirectEnFireTbl(), 16), c.direct) << c.money;
    EXPECT_EQ(Row(g.pre->GetEnFireTbl(), 16), c.fire) << c.money;
    // Attacked by the enemy: my guerrillas, not its.
    g.Country(2)->colAttackedBy = g.Enemy();
    g.pre->PrecalculateEnemyFire({});
    EXPECT_EQ(Row(g.pre->GetDirectEnFireTbl(), 16), std::vector<int>(16, 0));
  }
}

TEST_F(Ai2PrecalcFire, MovementPointsToLoad) {
  // Hex 1 is terrain 4: 5 points for a light bot.
  PrecalcGame g(LineMap(".4..............", "................"));
  XUnit* bot = Tools::PlaceUnit(*g.game, U_LBOT_A, Hex(0));
  XUnit* tank = Tools::PlaceUnit(*g.game, U_TANK_A, Hex(10));
  XUnit* tower = Tools::PlaceUnit(*g.game, U_GTOWER_A, Hex(15));
  ASSERT_TRUE(bot && tank && tower);
  struct Case {
    GAME_PHASE phase;
    std::vector<int> bot, tank;
  };
  // The bot reaches hex 1 at 5 (next step from 10), hex 2 at 15 (next
  // step from 20, not 15), hex 3 at 25. The tank (hexes 1 to 10, its own
  // last): a hex reached at 20 is left from 20, at 30 from 30; later phases
  // add a turn before the rounding.
  const Case cases[] = {
      {.phase = GPH_GUERILLA,
       .bot = {10, 10, 20, 30, 40},
       .tank = {90, 80, 70, 60, 50, 40, 30, 20, 10, 10}},
      {.phase = GPH_DEPLOYMENT,
       .bot = {10, 20, 30, 40, 50},
       .tank = {110, 100, 90, 80, 70, 60, 50, 40, 30, 10}},
  };
  for (const Case& c : cases) {
    g.game->game_phase = c.phase;
    g.pre->PrecalculateMPsToLoadForMyUnits();
    const myTable<int>& b = g.pre->GetTblMPsToLoad(bot);
    const myTable<int>& t = g.pre->GetTblMPsToLoad(tank);
    EXPECT_EQ(Row(b, 5), c.bot) << c.phase;
    std::vector<int> west;
    for (int i = 1; i <= 10; ++i) west.push_back(t[Hex(i)]);
    EXPECT_EQ(west, c.tank) << c.phase;
    EXPECT_EQ(t[Hex(10)], 10);
    EXPECT_EQ(t[Hex(11)], t[Hex(9)]);
    EXPECT_EQ(g.pre->GetTblMPsToLoad(tower).GetWidth(), 0) << "a unit that cannot move";
  }
  EXPECT_EQ(Asserts(), 0);
}

TEST_F(Ai2PrecalcFire, TransportsHoldTheirUsedPoints) {
  PrecalcGame g(LineMap("..........", ".........."));
  XUnit* transport = Tools::PlaceUnit(*g.game, U_LTRANSP_A, Hex(2));
  XUnit* tank = Tools::PlaceUnit(*g.game, U_TANK_A, Hex(5));
  ASSERT_TRUE(transport && tank);
  const int mv = transport->m_info->mp;
  struct Case {
    GAME_PHASE phase;
    int left, own;
  };
  for (const Case& c : {Case{.phase = GPH_GUERILLA, .left = mv, .own = 0},
                        Case{.phase = GPH_DEPLOYMENT, .left = mv, .own = mv},
                        Case{.phase = GPH_GUERILLA, .left = 30, .own = mv - 30},
                        Case{.phase = GPH_DEPLOYMENT, .left = 30, .own = 2 * mv - 30}}) {
    g.game->game_phase = c.phase;
    transport->mp = c.left;
    g.pre->PrecalculateMPsForMyTransports();
    const myTable<int>& t = g.pre->GetTblMPs(transport);
    EXPECT_EQ(t[Hex(2)], c.own) << c.phase << " " << c.left;
    EXPECT_EQ(t[Hex(3)], kNoPath);
    EXPECT_EQ(g.pre->GetTblMPs(tank).GetWidth(), 0);
  }

  // Gone transports lose their tables.
  const uint32_t id = transport->id;
  g.game->all_units->units.remove(transport);
  g.game->logic_map->SetUnit(2, 0, nullptr);
  delete transport;
  g.pre->PrecalculateMPsForMyTransports();
  g.pre->PrecalculateMPsToLoadForMyUnits();
  XUnit* next = Tools::PlaceUnit(*g.game, U_LTRANSP_A, Hex(8));
  ASSERT_TRUE(next);
  next->id = id;
  EXPECT_EQ(g.pre->GetTblMPs(next).GetWidth(), 0);
  EXPECT_EQ(g.pre->GetTblMPsToLoad(next).GetWidth(), 0);
}

// ---- Turns between bases, bomber targets -------------------------------------------------

// Capitals at hexes 0, 6, 12 and 13 (countries 1 to 4).
Tools::MapDesc FourCapitals() {
  return LineMap("................", "11....22....344.");
}

TEST_F(Ai2PrecalcBases, HopsBetweenCapitals) {
  struct Case {
    std::vector<unsigned int> bases;
    std::vector<std::pair<std::pair<int, int>, int>> cells;
  };
  const Case cases[] = {
      {.bases = {1}, .cells = {{{1, 1}, 0}, {{1, 2}, kNoPath}, {{2, 2}, kNoPath}}},
      // One aircraft move apart, exactly: connected.
      {.bases = {1, 3}, .cells = {{{1, 3}, 1}, {{3, 1}, 1}, {{3, 3}, 0}}},
      // One hex further: only through a third base.
      {.bases = {1, 4}, .cells = {{{1, 4}, kNoPath}, {{4, 1}, kNoPath}}},
      {.bases = {1, 2, 4}, .cells = {{{1, 4}, 2}, {{4, 1}, 2}, {{2, 4}, 1}, {{1, 3}, kNoPath}}},
      {.bases = {1, 2, 3, 4}, .cells = {{{1, 4}, 2}, {{1, 3}, 1}, {{3, 4}, 1}}},
  };
  for (const Case& c : cases) {
    PrecalcGame g(FourCapitals());
    for (unsigned int id : c.bases) g.Country(id)->colCapitalColor = g.Me();
    g.pre->PrecalculateMyTurnsBetweenBases();
    for (const auto& [pair, value] : c.cells)
      EXPECT_EQ(g.pre->GetMyTurnsBetweenBases(g.Country(pair.first), g.Country(pair.second)), value)
          << c.bases.size() << ": " << pair.first << "-" << pair.second;
    EXPECT_EQ(Asserts(), 0);
  }
}

TEST_F(Ai2PrecalcBases, DisabledAndForeignCapitalsAreNoBases) {
  PrecalcGame g(FourCapitals());
  for (unsigned int id : {1u, 2u, 4u}) g.Country(id)->colCapitalColor = g.Me();
  g.Country(2)->bDisabled = 1;
  g.Country(3)->colCapitalColor = g.Enemy();
  g.pre->PrecalculateMyTurnsBetweenBases();
  EXPECT_EQ(g.pre->GetMyTurnsBetweenBases(g.Country(1), g.Country(4)), kNoPath);
  EXPECT_EQ(g.pre->GetMyTurnsBetweenBases(g.Country(2), g.Country(2)), kNoPath);
  EXPECT_EQ(g.pre->GetMyTurnsBetweenBases(g.Country(3), g.Country(3)), kNoPath);
  // No country reads id 0, never a base.
  EXPECT_EQ(g.pre->GetMyTurnsBetweenBases(g.Country(1), nullptr), kNoPath);
  EXPECT_EQ(Asserts(), 0);
}

TEST_F(Ai2PrecalcBases, BomberTargetsAroundTheCapital) {
  PrecalcGame g(FourCapitals());
  const int range = g.typer->GetMaxWR(UK_AVIA);
  ASSERT_EQ(range, 6);
  XUnit* onCapital = Tools::PlaceUnit(*g.game, U_TANK, Hex(0));
  XUnit* atRange = Tools::PlaceUnit(*g.game, U_TANK, Hex(6));
  XUnit* beyond = Tools::PlaceUnit(*g.game, U_TANK, Hex(7));
  XUnit* mine = Tools::PlaceUnit(*g.game, U_TANK_A, Hex(3));
  ASSERT_TRUE(onCapital && atRange && beyond && mine);
  g.pre->PrecalculateBomdersPotentialTargets();
  EXPECT_EQ(g.pre->GetMyBomderPotentialTargets(g.Country(1)), (myList<XUnit*>{onCapital, atRange}));
  // Country 2's capital is hex 6: all three enemy tanks, ring by ring.
  EXPECT_EQ(g.pre->GetMyBomderPotentialTargets(g.Country(2)),
            (myList<XUnit*>{atRange, beyond, onCapital}));
  EXPECT_EQ(Asserts(), 0);
}

// ---- Grouping of enemy ships -------------------------------------------------------------

TEST_F(Ai2PrecalcGrouper, ShipsLinkedByTurnsToFire) {
  PrecalcGame g(CoastMap());
  ai2Grouper grouper(g.game.get(), g.pre.get());
  myList<myList<XUnit*>> groups;
  groups.emplace_back();  // kept: the list is only appended to
  ASSERT_TRUE(Tools::PlaceUnit(*g.game, U_TANK, {2, 2}));
  grouper.GroupEnNavalUnits(groups);
  EXPECT_EQ(groups.size(), 1u) << "no enemy ships";

  XUnit* a = Tools::PlaceUnit(*g.game, U_DESTROYER, {6, 2});
  XUnit* b = Tools::PlaceUnit(*g.game, U_BSHIP, {8, 2});
  XUnit* c = Tools::PlaceUnit(*g.game, U_DESTROYER, {10, 2});
  XUnit* transport = Tools::PlaceUnit(*g.game, U_NTRANSP, {12, 2});
  XUnit* carrier = Tools::PlaceUnit(*g.game, U_CARRIER, {12, 4});
  ASSERT_TRUE(a && b && c && transport && carrier);
  ASSERT_TRUE(Tools::PlaceUnit(*g.game, U_DESTROYER_A, {6, 4}));  // mine

  // Empty turns-to-fire tables: every ship alone.
  groups.clear();
  grouper.GroupEnNavalUnits(groups);
  EXPECT_EQ(groups, (myList<myList<XUnit*>>{{a}, {b}, {c}}));

  // A covers B, B covers C, A does not cover C; A reaches the transport and
  // the carrier at once, which changes nothing.
  auto fill = [&](XUnit* u) -> myTable<double>& {
    myTable<double>& t = g.pre->GetTblTurnsToFire(u, false);
    t.resize(14, 6);
    t.fill(kFar);
    return t;
  };
  myTable<double>& ta = fill(a);
  ta[b->GetPos()] = 2.5;
  ta[c->GetPos()] = 2.6;
  ta[transport->GetPos()] = 0.0;
  ta[carrier->GetPos()] = 0.0;
  fill(b)[c->GetPos()] = 1.0;
  groups.clear();
  grouper.GroupEnNavalUnits(groups);
  EXPECT_EQ(groups, (myList<myList<XUnit*>>{{a, b, c}}));

  // The link counts both ways: C's table alone joins it to A.
  fill(a);
  fill(b);
  fill(c)[a->GetPos()] = 0.5;
  groups.clear();
  grouper.GroupEnNavalUnits(groups);
  EXPECT_EQ(groups, (myList<myList<XUnit*>>{{a, c}, {b}}));
  EXPECT_EQ(Asserts(), 0);
}

}  // namespace
}  // namespace ai2test
