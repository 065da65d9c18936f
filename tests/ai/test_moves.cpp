// Candidate moves, the move storage of a search, the turn's arena of moves,
// and the firing-position tables of enemy units.
#include "ai/core/aimove.h"
#include "ai_fixture.h"
#include "rules/board/logicmap.h"

namespace aitest {
namespace {

// The vector gets its full size first and is then filled by index; an empty list gives size 0.
myVector<XPOS> Positions(std::initializer_list<XPOS> list) {
  myVector<XPOS> v(static_cast<int>(list.size()));
  int i = 0;
  for (const XPOS& p : list) v[i++] = p;
  return v;
}
myVector<int> Ints(std::initializer_list<int> list) {
  myVector<int> v(static_cast<int>(list.size()));
  int i = 0;
  for (int n : list) v[i++] = n;
  return v;
}

// The arena's counters outlive a single test, so it is emptied on both sides: a test starts from
// zero counts, and moves it left alive do not reach the next one.
class AiMoves : public AiGame {
 protected:
  void SetUp() override {
    AiGame::SetUp();
    aiMoveArena::Collect();
  }
  void TearDown() override {
    // Leftover moves go first, while the game of the base fixture still exists.
    aiMoveArena::Collect();
    AiGame::TearDown();
  }
};

TEST_F(AiMoves, RootMoveOfAGroup) {
  XUnit* tank = Place(U_TANK_A, {1, 1});
  XUnit* bot = Place(U_LBOT_A, {3, 3});
  aiMyUnit a(tank), b(bot);
  myVector<aiMyUnit*> units(2);
  units[0] = &a;
  units[1] = &b;
  // Index i means the same unit in vPos, vMP and vOrder, and the order starts as the index itself:
  // vOrder[1] is 1.
  aiMove root(units);
  EXPECT_EQ(root.vPos[1], XPOS(3, 3));
  EXPECT_EQ(root.vMP[0], tank->GetMP(0));
  EXPECT_EQ(root.vOrder[1], 1);
  EXPECT_EQ(root.pParent, nullptr);
  EXPECT_TRUE(root.CanBeRoot());
  tank->mp = 0;
  bot->mp = 0;
  // Fresh moves are built from the same wrappers, so the points are read again after they fell to
  // 0.
  EXPECT_FALSE(aiMove(units).CanBeRoot()) << "no unit has movement left";
  EXPECT_FALSE(aiMove(myVector<aiMyUnit*>()).CanBeRoot()) << "no units";
}

TEST_F(AiMoves, SamenessIgnoresOrderParentAndEstimates) {
  aiMove parent(Positions({{0, 0}, {2, 0}}), nullptr);
  const aiMove base(Positions({{1, 1}, {3, 1}}), Ints({5, 7}), &parent, 1.0, 2.0, -3.0);
  aiMove other(base);
  // The copy keeps places and movement points; what changes from here on are fields that AreSame
  // must not look at.
  other.vOrder = Ints({1, 0});
  other.pParent = nullptr;
  other.dEstimate = 9.0;
  other.dPositive = 9.0;
  EXPECT_TRUE(AreSame(&base, &other));
  EXPECT_EQ(aiMove(base).pParent, &parent) << "a copy shares the parent";
  // One movement point less for the second unit, 6 against 7, is enough to make a different move.
  const aiMove dearer(Positions({{1, 1}, {3, 1}}), Ints({5, 6}), &parent, 1.0, 2.0, -3.0);
  EXPECT_FALSE(AreSame(&base, &dearer));
  const aiMove elsewhere(Positions({{1, 1}, {3, 3}}), Ints({5, 7}), &parent, 0, 0, 0);
  EXPECT_FALSE(AreSame(&base, &elsewhere));
  EXPECT_EQ(base.dPositive, 2.0);
  EXPECT_EQ(base.dNegative, -3.0);
}

TEST_F(AiMoves, StorageKeepsNewMovesAndDeletesRepeats) {
  auto* stored = new aiMove(Positions({{1, 1}}), Ints({4}), nullptr, 0, 0, 0);
  aiMoveStorage storage;
  storage.Add(stored);
  // Same place and points as the stored move but other estimates, 5 against 0; since sameness
  // skips estimates, this is a repeat.
  auto* repeat = new aiMove(Positions({{1, 1}}), Ints({4}), nullptr, 5, 5, 0);
  auto* dearer = new aiMove(Positions({{1, 1}}), Ints({3}), nullptr, 0, 0, 0);
  auto* twin1 = new aiMove(Positions({{3, 1}}), Ints({4}), nullptr, 0, 0, 0);
  // The twins equal each other but nothing stored: new moves are compared with the storage, not
  // among themselves.
  auto* twin2 = new aiMove(*twin1);
  myList<aiMove*> in, out;
  for (aiMove* m : {repeat, dearer, twin1, twin2}) in.push_back(m);
  const int deletedBefore = aiMoveArena::Deleted();
  // The repeat is taken out of the input and deleted, so its pointer must not be used after this
  // call. The other three stay alive and now sit in both lists.
  storage.GetNewMoves(out, in);
  EXPECT_EQ(out, in) << "the input keeps exactly the new moves";
  EXPECT_EQ(out, (myList<aiMove*>{dearer, twin1, twin2})) << "equal new moves both pass";
  EXPECT_EQ(aiMoveArena::Deleted(), deletedBefore + 1) << "the repeat is deleted";
  EXPECT_EQ(storage.GetCount(), 1) << "the storage does not change";
  storage.Add(out);
  EXPECT_TRUE(storage.IsStored(dearer));
}

TEST_F(AiMoves, ArenaCollectsWhatTheTurnLeftBehind) {
  struct Case {
    const char* name;
    int made, freed;
  };
  for (const Case c : {
           Case{.name = "none freed", .made = 4, .freed = 0},
           Case{.name = "all freed", .made = 3, .freed = 3},
           Case{.name = "some freed", .made = 5, .freed = 2},
       }) {
    std::vector<aiMove*> moves;
    // i % 2 keeps x and y both even or both odd, like the other hexes used here: (0, 0), (1, 1),
    // (2, 0).
    for (int i = 0; i < c.made; ++i) moves.push_back(new aiMove(Positions({{i, i % 2}}), nullptr));
    // The copy has to come before the loop below, which may delete the front move.
    moves.push_back(new aiMove(*moves.front()));  // copies count too
    for (int i = 0; i < c.freed; ++i) delete moves[i];
    EXPECT_EQ(aiMoveArena::Allocated(), c.made + 1) << c.name;
    EXPECT_EQ(aiMoveArena::Deleted(), c.freed) << c.name;
    // With 5 made and 1 copy, 6 are allocated; 2 deleted leave 4 to collect. Collect also resets
    // both counters, which lets the next case start from 0.
    EXPECT_EQ(aiMoveArena::Collect(), c.made + 1 - c.freed) << c.name;
    EXPECT_EQ(aiMoveArena::Alive(), 0) << c.name;
    EXPECT_EQ(aiMoveArena::Allocated(), 0) << c.name;
    EXPECT_EQ(aiMoveArena::Deleted(), 0) << c.name;
  }
}

TEST_F(AiMoves, FireRangeTablesAreKeptPerKindUntilFlushed) {
  XLogicMap* map = game->logic_map;
  myTable<bool> prohibited(map->GetWidth(), map->GetHeight());
  XUnit* enemy = Place(U_LBOT, {2, 4});
  XUnit* mortar1 = Place(U_MORTAR_A, {0, 0});
  XUnit* mortar2 = Place(U_MORTAR_A, {4, 0});
  XUnit* tank = Place(U_TANK_A, {1, 1});
  aiEnUnit en(enemy);
  aiMyUnit m1(mortar1), m2(mortar2), t(tank);
  const int minWR = m1.GetMinWR(), maxWR = m1.GetMaxWR();
  ASSERT_GT(maxWR, 0);

  EXPECT_EQ(en.GetFBR({0, 0}, &m1), -1) << "empty slot";
  en.CalcFireRange(enemy->pos, &m1, prohibited, map);
  EXPECT_EQ(en.GetFBR({1, 1}, &t), -1) << "another kind's slot is still empty";
  // Reads through m2 although m1 built the table: the slot belongs to the kind of unit, so both
  // see the same numbers.
  auto read = [&] {
    std::vector<int> cells;
    for (int y = 0; y < map->GetHeight(); ++y)
      for (int x = y % 2; x < map->GetWidth(); x += 2) cells.push_back(en.GetFBR({x, y}, &m2));
    return cells;
  };
  for (int y = 0; y < map->GetHeight(); ++y) {
    for (int x = y % 2; x < 6; x += 2) {
      const int d = XLogicMap::GetDistance({x, y}, enemy->pos);
      const int cost = en.GetFBR({x, y}, &m1);
      if (d >= minWR && d <= maxWR)
        EXPECT_EQ(cost, 0) << x << "," << y << " can fire from where it stands";
      else
        EXPECT_GT(cost, 0) << x << "," << y;
      EXPECT_LT(cost, COST_IMPASSABLE) << x << "," << y << " plain land is reachable";
    }
  }
  const std::vector<int> first = read();
  // The slot is already filled, so the new target (0, 0) has no effect. Whoever needs the table
  // for another position must flush first.
  en.CalcFireRange({0, 0}, &m2, prohibited, map);
  EXPECT_EQ(read(), first) << "a second unit of the kind reuses the table";
  en.FlushFireRangeBuffer();
  EXPECT_EQ(en.GetFBR({2, 4}, &m1), -1);
  en.CalcFireRange({0, 0}, &m2, prohibited, map);
  EXPECT_NE(read(), first) << "after a flush the table is made anew";
  EXPECT_FALSE(en.IsDead());
  // The wrapper looks at the live unit, so a change of its hit points shows at once.
  enemy->hp = 0;
  EXPECT_TRUE(en.IsDead());
}

}  // namespace
}  // namespace aitest
