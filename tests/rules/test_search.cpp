// Path search of the hex map: edge cases on small maps, tie order, and
// comparisons with the plain model and with the flood fills on generated maps.

#include <gtest/gtest.h>

#include <optional>

#include "rules/board/unit.h"
#include "search_fixture.h"
#include "test_unit_support.h"

namespace {

using namespace searchtest;
using Windows::UNIT_ABILITY;

// Short names for the abilities used in the cases. The first four move from hex to neighbouring
// hex and pay for each hex they enter. Ability 5, made by a cast, moves in jumps instead, so one
// path entry can lie several hexes from the one before it.
constexpr UNIT_ABILITY kLight = Windows::UA_LIGHT;
constexpr UNIT_ABILITY kHeavy = Windows::UA_HEAVY;
constexpr UNIT_ABILITY kAmph = Windows::UA_AMPHIBIOUS;
constexpr UNIT_ABILITY kNaval = Windows::UA_NAVAL;
constexpr UNIT_ABILITY kJump5 = static_cast<UNIT_ABILITY>(5);

// An 8 x 8 map of terrain 2, in rows of every cell.
const std::vector<std::string> kPlain(8, "22222222");

// Terrain 6 across the middle.
const std::vector<std::string> kBand = {"222222", "222222", "222222", "666666",
                                        "666666", "666666", "222222", "222222"};

// Sea with a hex of terrain 3 at (2, 6) and one of terrain 0 at (4, 6).
const std::vector<std::string> kSea = {"~~~~~~", "~~~~~~", "~~~~~~", "~~~~~~",
                                       "~~~~~~", "~~~~~~", "~~3~0~", "~~~~~~"};

// One search; a case names only what differs from a light unit at (2, 2) on
// the plain map with allowance 10, budget 100 and radius 0.
struct OneTargetCase {
  // The defaults make a case that needs only a name, a target and a result. Hexes lie on cells
  // where x + y is even: going straight down a column adds 2 to y, as from (2, 2) to (2, 4), and a
  // slanting step changes both by 1, as to (3, 1).
  const char* name = "";
  std::vector<std::string> rows = kPlain;
  UNIT_ABILITY ua = kLight;
  std::vector<XPOS> starts = {{2, 2}};
  XPOS target = {};
  int allowance = 10;
  // The highest total cost a path may have, itself included: a way of 20 is found with a budget of
  // 20 and refused with 19.
  int budget = 100;
  std::vector<XPOS> prohibited = {};
  // A hex within this distance of the target ends the search, so with 1 the way from (2, 2) to (2,
  // 6) already ends on (2, 4). With a negative radius no hex is near enough.
  int radius = 0;
  // Cost of the path, or kMark when there is none. A result of 0 does not tell by itself whether
  // the path is empty, so cases with 0 also give the path.
  int result = 0;
  std::optional<std::vector<Step>> path = std::nullopt;  // unset: only the result is checked
};

// googletest finds this overload through the namespace of the type and prints the case name on a
// failure, where it would otherwise dump the bytes of the struct.
void PrintTo(const OneTargetCase& c, std::ostream* os) {
  *os << c.name;
}

class OneTarget : public ::testing::TestWithParam<OneTargetCase> {};

// Runs one case and then checks rules that hold for every case, whether or not it gives a path:
// the old list is gone, no path means an empty list, no entry is prohibited, and the last entry
// carries the total cost.
TEST_P(OneTarget, ResultAndPath) {
  const OneTargetCase& c = GetParam();
  auto map = MakeMap(c.rows);
  myList<XPOS> starts(c.starts.begin(), c.starts.end());
  myList<PandR> path;
  path.push_back(PandR(XPOS(9, 9), 99));  // cleared by every call
  const int r = map->GetOptimalPathAndCost(path, c.ua, starts, c.target, c.allowance, c.budget,
                                           Flags(*map, c.prohibited), c.radius);
  EXPECT_EQ(r, c.result);
  if (c.path) {
    EXPECT_EQ(Steps(path), *c.path);
  }
  // kMark must come with an empty list, which also shows that the entry pushed above was removed.
  if (r == kMark) {
    EXPECT_TRUE(path.empty());
  }
  // The start hex is normally not part of the path, so this check holds even in the case where the
  // start itself is prohibited and the unit moves off it.
  for (const PandR& e : path) {
    for (const XPOS& p : c.prohibited) {
      EXPECT_FALSE(e.pos == p) << "entered a prohibited hex";
    }
  }
  if (!path.empty()) {
    // Costs along the path are running totals and not prices of single hexes, so the last one is
    // the result: 10 and then 20 for two steps on plain ground.
    EXPECT_EQ(path.back().cost, r);
  }
}

// Expects an empty path. This differs from leaving the path unset, which skips the comparison.
const std::vector<Step> kNone;

// Pairs of cases mark the borders. A start that is the target gives kMark in a normal search, but
// 0 and a path holding the start itself when allowance or budget is 0. A heavy unit pays 20 for
// the terrain 6 hex and 10 for the plain one behind it, 30 in all, where a light unit pays 20.
// With (2, 4) prohibited, the way to (2, 6) must go round it in three steps for 30. For a radius
// of 2, the target six hexes away is reached after four, at 40.
INSTANTIATE_TEST_SUITE_P(
    Cases, OneTarget,
    ::testing::Values(
        OneTargetCase{.name = "StartIsTarget",
                      .target = {2, 2},
                      .budget = 20,
                      .result = kMark,
                      .path = kNone},
        OneTargetCase{.name = "StartIsTargetNoAllowance",
                      .target = {2, 2},
                      .allowance = 0,
                      .budget = 20,
                      .result = 0,
                      .path = std::vector<Step>{{{2, 2}, 0}}},
        OneTargetCase{.name = "StartIsTargetNoBudget",
                      .target = {2, 2},
                      .budget = 0,
                      .result = 0,
                      .path = std::vector<Step>{{{2, 2}, 0}}},
        OneTargetCase{.name = "NoBudgetElsewhere",
                      .target = {2, 4},
                      .budget = 0,
                      .result = kMark,
                      .path = kNone},
        OneTargetCase{.name = "TwoSteps",
                      .target = {2, 6},
                      .budget = 20,
                      .result = 20,
                      .path = std::vector<Step>{{{2, 4}, 10}, {{2, 6}, 20}}},
        OneTargetCase{.name = "TwoStepsShortBudget",
                      .target = {2, 6},
                      .budget = 19,
                      .result = kMark,
                      .path = kNone},
        // Two ways of 20; the hex across side 0 is taken first and keeps its way.
        OneTargetCase{.name = "TieSideZero",
                      .target = {4, 2},
                      .budget = 40,
                      .result = 20,
                      .path = std::vector<Step>{{{3, 1}, 10}, {{4, 2}, 20}}},
        // Via (1, 1) (side 4) or (1, 3) (side 3). The hexes of cost 20 pushed
        // from (3, 1) reorder the heap, which then yields (1, 3) first.
        OneTargetCase{.name = "TieHeapOrder",
                      .target = {0, 2},
                      .budget = 40,
                      .result = 20,
                      .path = std::vector<Step>{{{1, 3}, 10}, {{0, 2}, 20}}},
        OneTargetCase{.name = "HeavyAcrossTerrain6",
                      .rows = kBand,
                      .ua = kHeavy,
                      .target = {2, 6},
                      .result = 30,
                      .path = std::vector<Step>{{{2, 4}, 20}, {{2, 6}, 30}}},
        OneTargetCase{.name = "LightAcrossTerrain6",
                      .rows = kBand,
                      .target = {2, 6},
                      .result = 20,
                      .path = std::vector<Step>{{{2, 4}, 10}, {{2, 6}, 20}}},
        OneTargetCase{.name = "NavalNotOntoTerrain3",
                      .rows = kSea,
                      .ua = kNaval,
                      .target = {2, 6},
                      .budget = 1000,
                      .result = kMark,
                      .path = kNone},
        OneTargetCase{.name = "NavalOntoTerrain0",
                      .rows = kSea,
                      .ua = kNaval,
                      .target = {4, 6},
                      .budget = 1000,
                      .result = 23},
        OneTargetCase{.name = "ProhibitedDetour",
                      .target = {2, 6},
                      .budget = 40,
                      .prohibited = {{2, 4}},
                      .result = 30},
        OneTargetCase{.name = "ProhibitedTarget",
                      .target = {2, 6},
                      .prohibited = {{2, 6}},
                      .result = kMark,
                      .path = kNone},
        OneTargetCase{.name = "ProhibitedStartIsUsed",
                      .target = {2, 4},
                      .prohibited = {{2, 2}},
                      .result = 10,
                      .path = std::vector<Step>{{{2, 4}, 10}}},
        OneTargetCase{.name = "NearestStartWins",
                      .starts = {{0, 0}, {2, 4}},
                      .target = {2, 2},
                      .result = 10,
                      .path = std::vector<Step>{{{2, 2}, 10}}},
        // Radius 1: the first hex within distance 1 of the target is accepted.
        OneTargetCase{.name = "RadiusOne",
                      .target = {2, 6},
                      .radius = 1,
                      .result = 10,
                      .path = std::vector<Step>{{{2, 4}, 10}}},
        OneTargetCase{.name = "RadiusOneProhibitedTarget",
                      .target = {2, 6},
                      .prohibited = {{2, 6}},
                      .radius = 1,
                      .result = 10,
                      .path = std::vector<Step>{{{2, 4}, 10}}},
        OneTargetCase{
            .name = "RadiusTwo", .starts = {{0, 0}}, .target = {6, 6}, .radius = 2, .result = 40},
        OneTargetCase{.name = "RadiusOneStartWithin",
                      .target = {2, 4},
                      .radius = 1,
                      .result = 0,
                      .path = kNone},
        OneTargetCase{.name = "NegativeRadius",
                      .target = {2, 4},
                      .radius = -1,
                      .result = kMark,
                      .path = kNone},
        OneTargetCase{.name = "StartOffGridSkipped",
                      .starts = {{-2, 0}, {2, 2}, {40, 2}},
                      .target = {2, 6},
                      .budget = 20,
                      .result = 20,
                      .path = std::vector<Step>{{{2, 4}, 10}, {{2, 6}, 20}}},
        OneTargetCase{.name = "OnlyStartOffGrid",
                      .starts = {{100, 100}},
                      .target = {2, 6},
                      .budget = 20,
                      .result = kMark,
                      .path = kNone},
        OneTargetCase{.name = "OffGridStartIsTarget",
                      .starts = {{20, 20}},
                      .target = {20, 20},
                      .allowance = 0,
                      .budget = 20,
                      .result = kMark,
                      .path = kNone},
        OneTargetCase{.name = "TargetOffGrid", .target = {2, 40}, .result = kMark, .path = kNone}),
    [](const auto& info) { return std::string(info.param.name); });

// Jumps: allowance 30, budget 50. The first turn allows 20, so a first jump
// is at most 2 hexes; a later jump starts from 30 and may be 2 hexes long.
TEST(PathSearchJump, FirstTurnAndLaterJumps) {
  // The map is large enough that its edge does not limit a jump: the furthest target lies five or
  // six hexes from the start at (8, 8).
  auto map = PlainMap(20, 20);
  const myTable<bool> none = Flags(*map);
  const XPOS start(8, 8);
  // Worked through: (8, 12) is 2 hexes away and costs 20 in one jump. (8, 14) is 3 away, so the
  // first jump ends a turn at 30 and one more hex makes 40. (8, 18) is 5 away; after a first jump
  // of at most 2 hexes the last would cover 3 and make 60, over the budget of 50.
  struct {
    XPOS target;
    int result;
  } cases[] = {
      {{8, 10}, 10}, {{8, 12}, 20}, {{8, 14}, 40},    {{8, 16}, 50},    {{8, 18}, kMark},
      {{11, 9}, 40}, {{12, 8}, 50}, {{13, 9}, kMark}, {{14, 8}, kMark},
  };
  for (const auto& c : cases) {
    myList<PandR> path;
    const int r = map->GetOptimalPathAndCost(path, kJump5, start, c.target, 30, 50, none, 0);
    EXPECT_EQ(r, c.result) << c.target.x << "," << c.target.y;
    if (r != kMark) {
      ASSERT_FALSE(path.empty());
      EXPECT_EQ(path.back().pos, c.target);
      EXPECT_EQ(path.back().cost, r);
      // Every jump but the last ends a turn: (k - 1) * 30 + 10 * last length.
      const int k = static_cast<int>(path.size());
      // The hex the last jump left from: the last but one entry, or the start when a single jump
      // was enough, since the start is not in the path.
      const XPOS before = k > 1 ? std::next(path.rbegin())->pos : start;
      // Several ways can share the lowest cost, so the test checks the sum for whichever path was
      // returned instead of naming one. For a result of 40 with two jumps, the last must have
      // length 1: 30 + 10.
      EXPECT_EQ(r, (k - 1) * 30 + 10 * XLogicMap::GetDistance(before, c.target));
    }
  }
}

// Puts each terrain from 0 to 12 in turn under the target, two hexes from the start on otherwise
// plain ground. Open terrain must give 20 for one jump of 2 hexes, whatever a walker would pay to
// enter it.
TEST(PathSearchJump, NeverLandsOnClosedTerrain) {
  for (int terrain = 0; terrain <= 12; ++terrain) {
    std::vector<std::string> rows(12, "222222222222");
    // Rows come first, so this is the hex (6, 8), the target below. Map characters are digits up
    // to 9 and letters from a on, which makes terrain 10 an a and terrain 12 a c.
    rows[8][6] =
        terrain < 10 ? static_cast<char>('0' + terrain) : static_cast<char>('a' + terrain - 10);
    auto map = MakeMap(rows);
    myList<PandR> path;
    const int r =
        map->GetOptimalPathAndCost(path, kJump5, XPOS(6, 4), XPOS(6, 8), 30, 50, Flags(*map), 0);
    // The terrains on which a jump cannot end. As the target itself is the closed hex and the
    // radius is 0, there is no other hex to land on and the result is kMark.
    const bool closed = terrain == 0 || terrain == 1 || terrain == 5 || terrain == 6 ||
                        terrain == 10 || terrain == 11;
    EXPECT_EQ(r, closed ? kMark : 20) << "terrain " << terrain;
  }
}

TEST(PathSearchJump, JumpsOverClosedTerrain) {
  // A band of sea that a walker cannot cross; ability 5 jumps over it.
  std::vector<std::string> rows = {"2222222", "2222222", "2222222", "~~~~~~~",
                                   "~~~~~~~", "2222222", "2222222", "2222222"};
  // The band must be two rows deep to stop the walker. A step straight down adds 2 to y and would
  // pass over a single row, for example from y = 2 to y = 4.
  auto map = MakeMap(rows);
  myList<PandR> path;
  EXPECT_EQ(
      map->GetOptimalPathAndCost(path, kLight, XPOS(2, 2), XPOS(2, 6), 10, 100, Flags(*map), 0),
      kMark);
  // Allowance and budget are both 20, just enough for one jump of 2 hexes. The single path entry
  // confirms that the sea hex between is passed over and not entered.
  EXPECT_EQ(
      map->GetOptimalPathAndCost(path, kJump5, XPOS(2, 2), XPOS(2, 6), 20, 20, Flags(*map), 0), 20);
  EXPECT_EQ(Steps(path), (std::vector<Step>{{{2, 6}, 20}}));
}

// ---- Target tables --------------------------------------------------------------

struct TableCase {
  // The cases below fill these fields by position and not by name, so a new field or a changed
  // order must be carried through all of them.
  const char* name;
  std::vector<std::string> rows;
  UNIT_ABILITY ua;
  std::vector<XPOS> starts;
  // Hexes flagged as targets. The search ends on the cheapest one it can reach, whatever their
  // order here: (2, 6) at 20 is taken before (6, 6), which is four steps away and would cost 40.
  std::vector<XPOS> targets;
  int allowance;
  int budget;
  std::vector<XPOS> prohibited;
  // When true, a flagged start does not count and the search goes on to another target. When
  // false, it ends at once with 0 and an empty path.
  bool skipStarts;
  // Price of entering a sea hex. kMark keeps the cost given by terrain and ability; another value
  // replaces it, also for abilities that could not enter the sea at all, and a negative one counts
  // as 0.
  int seaPrice;
  int result;
  std::optional<std::vector<Step>> path;
};

// Needed for this type as well, so that a failing case is shown by its name.
void PrintTo(const TableCase& c, std::ostream* os) {
  *os << c.name;
}

class TargetTable : public ::testing::TestWithParam<TableCase> {};

// Same form as the single-target test, but the targets are given as a table of flags, with two
// more arguments for the starts and the sea price.
TEST_P(TargetTable, ResultAndPath) {
  const TableCase& c = GetParam();
  auto map = MakeMap(c.rows);
  myList<XPOS> starts(c.starts.begin(), c.starts.end());
  myList<PandR> path;
  const int r =
      map->GetOptimalPathAndCost(path, c.ua, starts, Flags(*map, c.targets), c.allowance, c.budget,
                                 Flags(*map, c.prohibited), c.skipStarts, c.seaPrice);
  EXPECT_EQ(r, c.result);
  if (c.path) {
    EXPECT_EQ(Steps(path), *c.path);
  }
  if (!path.empty()) {
    EXPECT_EQ(path.back().cost, r);
  }
}

const std::vector<std::string> kAllSea(8, "~~~~~~~~");

// Unlike a single target equal to the start, a flagged start gives 0 here even with allowance and
// budget to spare, and also when it is prohibited, since prohibition concerns entering a hex. With
// an allowance of 0 the starts are tried in their own order, so (4, 4) wins although (6, 6) stands
// first among the targets. The case with a negative sea price leaves its path open, because when
// every hex is free many paths tie at 0.
INSTANTIATE_TEST_SUITE_P(Cases, TargetTable,
                         ::testing::Values(TableCase{"FlaggedStart",
                                                     kPlain,
                                                     kLight,
                                                     {{2, 2}},
                                                     {{2, 2}, {2, 6}},
                                                     10,
                                                     100,
                                                     {},
                                                     false,
                                                     kMark,
                                                     0,
                                                     kNone},
                                           TableCase{"FlaggedStartSkipped",
                                                     kPlain,
                                                     kLight,
                                                     {{2, 2}},
                                                     {{2, 2}, {2, 6}},
                                                     10,
                                                     100,
                                                     {},
                                                     true,
                                                     kMark,
                                                     20,
                                                     std::vector<Step>{{{2, 4}, 10}, {{2, 6}, 20}}},
                                           TableCase{"CheapestTarget",
                                                     kPlain,
                                                     kLight,
                                                     {{2, 2}},
                                                     {{6, 6}, {2, 6}},
                                                     10,
                                                     100,
                                                     {},
                                                     false,
                                                     kMark,
                                                     20,
                                                     std::vector<Step>{{{2, 4}, 10}, {{2, 6}, 20}}},
                                           TableCase{"NoAllowanceFirstFlaggedStart",
                                                     kPlain,
                                                     kLight,
                                                     {{2, 2}, {4, 4}, {6, 6}},
                                                     {{6, 6}, {4, 4}},
                                                     0,
                                                     100,
                                                     {},
                                                     false,
                                                     kMark,
                                                     0,
                                                     std::vector<Step>{{{4, 4}, 0}}},
                                           TableCase{"NoBudgetNoFlaggedStart",
                                                     kPlain,
                                                     kLight,
                                                     {{2, 2}},
                                                     {{2, 4}},
                                                     10,
                                                     0,
                                                     {},
                                                     false,
                                                     kMark,
                                                     kMark,
                                                     kNone},
                                           TableCase{"ProhibitedFlaggedStart",
                                                     kPlain,
                                                     kLight,
                                                     {{2, 2}},
                                                     {{2, 2}},
                                                     10,
                                                     100,
                                                     {{2, 2}},
                                                     false,
                                                     kMark,
                                                     0,
                                                     kNone},
                                           TableCase{"ProhibitedTarget",
                                                     kPlain,
                                                     kLight,
                                                     {{2, 2}},
                                                     {{2, 6}},
                                                     10,
                                                     100,
                                                     {{2, 6}},
                                                     false,
                                                     kMark,
                                                     kMark,
                                                     kNone},
                                           TableCase{"SeaAtTerrainCost",
                                                     kAllSea,
                                                     kAmph,
                                                     {{2, 2}},
                                                     {{2, 6}},
                                                     10,
                                                     100,
                                                     {},
                                                     false,
                                                     kMark,
                                                     20,
                                                     std::vector<Step>{{{2, 4}, 10}, {{2, 6}, 20}}},
                                           TableCase{"SeaPrice5",
                                                     kAllSea,
                                                     kAmph,
                                                     {{2, 2}},
                                                     {{2, 6}},
                                                     10,
                                                     100,
                                                     {},
                                                     false,
                                                     5,
                                                     10,
                                                     std::vector<Step>{{{2, 4}, 5}, {{2, 6}, 10}}},
                                           // A sea price lets a walker onto the sea.
                                           TableCase{"SeaPriceForWalker",
                                                     kAllSea,
                                                     kLight,
                                                     {{2, 2}},
                                                     {{2, 6}},
                                                     10,
                                                     100,
                                                     {},
                                                     false,
                                                     20,
                                                     40,
                                                     std::vector<Step>{{{2, 4}, 20}, {{2, 6}, 40}}},
                                           TableCase{"NegativeSeaPriceCountsAsFree",
                                                     kAllSea,
                                                     kAmph,
                                                     {{2, 2}},
                                                     {{2, 6}},
                                                     10,
                                                     100,
                                                     {},
                                                     false,
                                                     -50,
                                                     0,
                                                     std::nullopt},
                                           TableCase{"NoTarget",
                                                     kPlain,
                                                     kLight,
                                                     {{2, 2}},
                                                     {},
                                                     10,
                                                     1000,
                                                     {},
                                                     false,
                                                     kMark,
                                                     kMark,
                                                     kNone}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PathSearch, PathOfHundredStepsIsReturnedAndReported) {
  // One column of 101 hexes: (0, 0), (0, 2), ... (0, 200).
  auto map = PlainMap(2, 202);
  const myTable<bool> none = Flags(*map);
  myList<PandR> path;
  unittest::LogCapture log;
  // From y = 0 to y = 198 in steps of 2 makes 99 steps of 10, so 990 and one entry below the limit
  // named in the log text.
  EXPECT_EQ(map->GetOptimalPathAndCost(path, kLight, XPOS(0, 0), XPOS(0, 198), 10, 10000, none, 0),
            990);
  EXPECT_EQ(path.size(), 99u);
  // This check has to come before the second search, since the capture goes on collecting and
  // could not tell which of the two wrote the line.
  EXPECT_FALSE(log.Contains("res.size() < 100"));
  // One step more makes 100 entries. The condition in the log text is then false and is reported,
  // but the path must still come back whole, with its cost of 1000.
  EXPECT_EQ(map->GetOptimalPathAndCost(path, kLight, XPOS(0, 0), XPOS(0, 200), 10, 10000, none, 0),
            1000);
  EXPECT_EQ(path.size(), 100u);
  EXPECT_EQ(path.back().cost, 1000);
  EXPECT_TRUE(log.Contains("res.size() < 100"));
}

TEST(PathSearch, ProhibitedTableOfAnotherSizeIsReportedNotOverrun) {
  auto map = PlainMap(8, 8);
  // Smaller than the 8 x 8 map, so most hexes of the search have no cell in it. The one flag is
  // set at its far corner, (2, 2), which lies on the straight way between start and target.
  myTable<bool> small(3, 3);
  small(2, 2) = true;
  unittest::LogCapture log;
  myList<PandR> path;
  // (2, 2) of the small table still counts; the cells it lacks are open.
  EXPECT_EQ(map->GetOptimalPathAndCost(path, kLight, XPOS(0, 2), XPOS(6, 2), 10, 100, small, 0),
            60);
  // The cost cannot show that the flag was obeyed: six steps for 60 exist both through (2, 2) and
  // around it. Only the hexes of the path can.
  for (const PandR& e : path) EXPECT_FALSE(e.pos == XPOS(2, 2));
  EXPECT_TRUE(log.Contains("myTable: Out of range"));
}

// Covers the overloads that take a unit in place of ability, allowance and start. They start from
// the unit's own position unless another start is given, and read the rest from the unit.
TEST(PathSearch, UnitForms) {
  auto map = MakeMap(kBand);
  const myTable<bool> none = Flags(*map);
  Windows::XUnit light(&Windows::_units_data[Windows::U_LBOT], 1u, nullptr, false);
  light.pos = XPOS(2, 2);
  Windows::XUnit heavy(&Windows::_units_data[Windows::U_TANK], 2u, nullptr, false);
  heavy.pos = XPOS(2, 2);
  // The expected costs below depend on the unit data giving this type the heavy ability. Stopping
  // here separates a change in that data from a fault in the search.
  ASSERT_EQ(heavy.m_info->ability, kHeavy);
  myList<PandR> path;

  EXPECT_EQ(map->GetOptimalPathAndCost(path, &light, XPOS(2, 6), 100, none, 0), 20);
  // The band hex (2, 4) costs the heavy unit 20 and the plain hex behind it 10. The same search is
  // repeated below with a budget of 29, one too little.
  EXPECT_EQ(map->GetOptimalPathAndCost(path, &heavy, XPOS(2, 6), 100, none, 0), 30);
  EXPECT_EQ(Steps(path), (std::vector<Step>{{{2, 4}, 20}, {{2, 6}, 30}}));
  EXPECT_EQ(map->GetOptimalPathAndCost(path, &heavy, XPOS(2, 6), 29, none, 0), kMark);
  // From another start.
  EXPECT_EQ(map->GetOptimalPathAndCost(path, &heavy, XPOS(2, 4), XPOS(2, 6), 100, none, 0), 10);
  // Target tables: the unit's own hex counts when flagged.
  EXPECT_EQ(map->GetOptimalPathAndCost(path, &heavy, Flags(*map, {{2, 2}, {2, 6}}), 100, none), 0);
  // The unit's own hex was flagged, so the result is 0 with nothing to walk, and the path of the
  // search before it must have been cleared.
  EXPECT_TRUE(path.empty());
  // From (2, 0) the unit enters (2, 2) for 10, (2, 4) for 20 and (2, 6) for 10, which makes 40.
  // The start given in the call replaces the unit's position at (2, 2).
  EXPECT_EQ(map->GetOptimalPathAndCost(path, &heavy, XPOS(2, 0), Flags(*map, {{2, 6}}), 100, none),
            40);
  // The cast picks the overload, since a bare nullptr carries no unit type. A null unit must give
  // kMark and not be dereferenced.
  EXPECT_EQ(map->GetOptimalPathAndCost(path, static_cast<const Windows::XUnit*>(nullptr),
                                       XPOS(2, 6), 100, none, 0),
            kMark);
}

// Arguments no caller should pass (negative or extreme allowances, budgets
// and sea prices, a start off the hex lattice, an empty prohibited table)
// end without overflow or a stray access, and never yield a path dearer
// than the budget.
TEST(PathSearch, OddArgumentsStaySafe) {
  // The fixed seed gives the same map on each run, so a failing combination can be repeated.
  RandomMap m = MakeRandomMap(12, 10, 77);
  const XLogicMap& map = *m.map;
  // A table without any cells, passed as the prohibited table: each lookup in it is out of range.
  const myTable<bool> empty;
  const myTable<bool> targets = Flags(map, {{6, 6}, {11, 9}});
  unittest::LogCapture log;  // the empty table reports its size
  for (int ua = 0; ua <= 6; ++ua) {
    // INT32_MAX here and both int limits below are chosen so that adding a step or turning a cost
    // into turns would overflow if done in plain int without a check.
    for (int allowance : {-30, 5, 10, 30, INT32_MAX}) {
      for (int budget : {INT32_MIN, -10, 7, 100, kMark, INT32_MAX}) {
        for (int sea : {INT32_MIN, -1, 0, kMark + 5, INT32_MAX}) {
          const auto a = static_cast<UNIT_ABILITY>(ua);
          // The first start is off the lattice, as 1 + 2 is odd; the second is a real hex, so the
          // search still has somewhere to begin.
          myList<XPOS> starts{XPOS(1, 2), XPOS(3, 3)};
          myList<PandR> path;
          const int r1 =
              map.GetOptimalPathAndCost(path, a, starts, XPOS(6, 6), allowance, budget, empty, 0);
          // kMark means that no path was found and is not a cost, so it must be left out of the
          // comparison, above all with the negative budgets, where it would always be the larger
          // number.
          if (r1 != kMark && budget != 0 && allowance != 0) {
            EXPECT_LE(r1, budget);
          }
          const int r2 = map.GetOptimalPathAndCost(path, a, starts, targets, allowance, budget,
                                                   m.prohibited, true, sea);
          if (r2 != kMark && budget != 0 && allowance != 0) {
            EXPECT_LE(r2, budget);
          }
          // The two floods have no expectation on their results. They are run with the same
          // arguments to show that they return at all, and to give a sanitizer build something to
          // watch.
          myTable<int> table;
          map.GetNearestAreas(table, a, starts, allowance, budget, true, m.prohibited, sea);
          myList<PandR> list;
          map.GetNearestAreas(list, a, starts, allowance, budget, false, empty, false, true);
        }
      }
    }
  }
}

// ---- Generated maps ---------------------------------------------------------------

// The searches agree with the plain model exactly (result, path and the
// choice among equal ways) over many calls on maps of two sizes, so the
// working tables kept between calls start every search clean.
TEST(PathSearchProperties, MatchesModel) {
  // The two maps differ in size and take turns, every third search going to the second one.
  // Working tables sized or filled for one map thus meet the other again and again.
  RandomMap maps[] = {MakeRandomMap(21, 17, 11), MakeGeneratedMap(32, 12)};
  // Fixed seed for repeatable runs. The engine gives the same numbers everywhere, but the
  // distribution may turn them into other values with another standard library, so an iteration
  // number is only comparable within one.
  std::mt19937 rng(5);
  std::uniform_int_distribution<int> pct(0, 99);
  const int allowances[] = {10, 20, 30, 40};
  for (int iter = 0; iter < 600; ++iter) {
    const RandomMap& m = maps[iter % 3 == 0 ? 1 : 0];
    const XLogicMap& map = *m.map;
    // Goes through the abilities 0 to 6 in turn, so both step and jump searches are interleaved on
    // the same working tables.
    const int ua = iter % 7;
    const int allowance = allowances[pct(rng) % 4];
    // About one search in twenty gets a budget of 0. The others get one to five turns less 0, 5 or
    // 10, which gives budgets that are no whole number of turns: an allowance of 20 over 3 turns
    // less 5 is 55. The range is 0 to 200.
    const int budget = pct(rng) < 5 ? 0 : allowance * (1 + pct(rng) % 5) - (pct(rng) % 3) * 5;
    std::vector<XPOS> starts;
    // One to three starts, drawn independently, so the same hex can occur twice and a start can be
    // prohibited or lie on terrain closed to the ability.
    for (int i = 0, n = 1 + pct(rng) % 3; i < n; ++i) starts.push_back(RandomHex(map, rng));
    myList<XPOS> startList(starts.begin(), starts.end());
    myList<PandR> path;
    SCOPED_TRACE(::testing::Message() << "iteration " << iter << " ua " << ua);

    const XPOS target = RandomHex(map, rng);
    const int radius = pct(rng) < 70 ? 0 : pct(rng) % 3;
    // The model gets the very same input as the search. The null pointer selects the single target
    // here; the table form is compared further down.
    const ModelPath want = ModelSearch(map, ua, starts, target, radius, nullptr, false, allowance,
                                       budget, m.prohibited, kMark);
    const int got = map.GetOptimalPathAndCost(path, static_cast<UNIT_ABILITY>(ua), startList,
                                              target, allowance, budget, m.prohibited, radius);
    // ASSERT stops at the first difference, because the trace then names the iteration that failed
    // and later ones would add only noise.
    ASSERT_EQ(got, want.result);
    // Comparing the whole path and not just its cost means that a change to tie breaking fails
    // here, even if the new path is equally cheap.
    ASSERT_EQ(Steps(path), want.path);

    myTable<bool> targets(map.GetWidth(), map.GetHeight());
    for (int y = 0; y < map.GetHeight(); ++y)
      for (int x = 0; x < map.GetWidth(); ++x) targets(x, y) = pct(rng) < 3;
    // With so few flags a start would seldom be one of them. Forcing it in about three searches
    // out of ten makes the choice of skipping starts matter.
    if (pct(rng) < 30) targets(starts[0].x, starts[0].y) = true;
    const bool skip = pct(rng) < 50;
    // kMark stands twice so that half of the searches keep the terrain cost of the sea and the
    // other half use a price of 5 or 20.
    const int seaPrices[] = {kMark, kMark, 5, 20};
    const int sea = seaPrices[pct(rng) % 4];
    const ModelPath want2 = ModelSearch(map, ua, starts, target, 0, &targets, skip, allowance,
                                        budget, m.prohibited, sea);
    const int got2 = map.GetOptimalPathAndCost(path, static_cast<UNIT_ABILITY>(ua), startList,
                                               targets, allowance, budget, m.prohibited, skip, sea);
    ASSERT_EQ(got2, want2.result);
    ASSERT_EQ(Steps(path), want2.path);
  }
}

// Hundreds of searches in a row on one map, so that the working tables are
// reused across the point where their marks run out and are cleared; each
// search still agrees with the model.
TEST(PathSearchProperties, LongRunOnOneMapMatchesModel) {
  RandomMap m = MakeGeneratedMap(32, 12);
  const XLogicMap& map = *m.map;
  std::mt19937 rng(17);
  std::uniform_int_distribution<int> pct(0, 99);
  // The number of searches matters more than their variety here: it has to stay high enough to
  // pass the point where the marks run out, or the test no longer covers the clearing.
  for (int iter = 0; iter < 400; ++iter) {
    // Abilities 0 to 4 only, each with an allowance of 30 and a budget of one to six whole turns,
    // 30 to 180.
    const int ua = pct(rng) % 5;
    const int budget = 30 * (1 + pct(rng) % 6);
    // A single start for each search, so that any hex wrongly taken as visited from an earlier
    // search shows as a longer or missing path.
    const std::vector<XPOS> starts{RandomHex(map, rng)};
    const myList<XPOS> startList(starts.begin(), starts.end());
    const XPOS target = RandomHex(map, rng);
    const int radius = pct(rng) < 80 ? 0 : 1;
    SCOPED_TRACE(::testing::Message() << "iteration " << iter << " ua " << ua);
    const ModelPath want = ModelSearch(map, ua, starts, target, radius, nullptr, false, 30, budget,
                                       m.prohibited, kMark);
    myList<PandR> path;
    ASSERT_EQ(map.GetOptimalPathAndCost(path, static_cast<UNIT_ABILITY>(ua), startList, target, 30,
                                        budget, m.prohibited, radius),
              want.result);
    ASSERT_EQ(Steps(path), want.path);
  }
}

// In step mode the cost that a search finds to a hex is the forward flood's
// cost of it; a path chains neighbours, pays each hex's entering cost and
// ends on the result.
TEST(PathSearchProperties, StepSearchAgreesWithFlood) {
  RandomMap m = MakeGeneratedMap(32, 21);
  const XLogicMap& map = *m.map;
  std::mt19937 rng(9);
  for (int ua = 0; ua <= 4; ++ua) {
    // The small budgets leave much of the map out of reach and so compare the kMark answers too,
    // while 100000 lets cost play no part in what is reached.
    for (int budget : {30, 75, 200, 100000}) {
      // A start from which the ability can move.
      XPOS start = RandomHex(map, rng);
      // True for a hex on the map that this ability may enter. IsValid comes first so that the
      // cost is never asked for a position outside the map.
      auto open = [&](const XPOS& p) {
        return map.IsValid(p) && map.GetCostOfMoving(p, static_cast<UNIT_ABILITY>(ua)) < kMark;
      };
      // Draws until the start and its neighbours on two opposite sides, 0 and 3, are all open.
      // Without this a start enclosed by closed terrain would make the comparison pass with
      // nothing reached. The loop ends only if the map has such a hex for each ability from 0 to
      // 4.
      while (!open(start) || !open(start + XLogicMap::pShifts[0]) ||
             !open(start + XLogicMap::pShifts[3]))
        start = RandomHex(map, rng);
      myList<XPOS> starts{start};
      myTable<int> flood;
      // One flood gives the costs to all hexes at once, with the same allowance of 10, budget and
      // prohibited table as the searches it is compared with.
      map.GetNearestAreas(flood, static_cast<UNIT_ABILITY>(ua), starts, 10, budget, false,
                          m.prohibited, kMark);
      int reached = 0;
      for (int y = 0; y < map.GetHeight(); ++y) {
        for (int x = 0; x < map.GetWidth(); ++x) {
          const XPOS t(x, y);
          // Skips cells that are no hexes, and the start, for which a search with itself as target
          // gives kMark as its own rule and not as a cost.
          if (!map.IsValid(t) || t == start) continue;
          myList<PandR> path;
          const int r = map.GetOptimalPathAndCost(path, static_cast<UNIT_ABILITY>(ua), start, t, 10,
                                                  budget, m.prohibited, 0);
          // Also compares hexes out of reach, for which both sides must say kMark.
          ASSERT_EQ(r, flood(x, y))
              << "ua " << ua << " budget " << budget << " at " << x << "," << y;
          if (r == kMark) continue;
          ++reached;
          ASSERT_EQ(path.back().pos, t);
          ASSERT_EQ(path.back().cost, r);
          // The path leaves out the start, so the walk begins there with cost 0 and the first
          // entry must be one of its neighbours.
          XPOS prev = start;
          int cost = 0;
          for (const PandR& e : path) {
            ASSERT_TRUE(XLogicMap::AreNeighbors(prev, e.pos));
            ASSERT_FALSE(m.prohibited(e.pos.x, e.pos.y));
            // The price is that of the hex being entered; the start costs nothing. Each entry must
            // match the sum so far, not only the last one.
            cost += map.GetCostOfMoving(e.pos, static_cast<UNIT_ABILITY>(ua));
            ASSERT_EQ(e.cost, cost);
            prev = e.pos;
          }
        }
      }
      // Guards against a test that passes because nothing could be reached. It is asked only of
      // the larger budgets, as 30 or 75 may be too little for even one step on costly terrain.
      if (budget >= 200) {
        EXPECT_GT(reached, 0);
      }
    }
  }
}

}  // namespace
