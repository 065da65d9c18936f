// Every command family applied to small game situations, with display off
// and on: the game ends in the same state either way, with display the game
// screen is told exactly the orders and country events of the case, and the
// command stored before it was applied restores and applies the same on a
// fresh game.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/logging.h"
#include "rules/game/firecmds.h"
#include "rules/game/history.h"
#include "rules/game/movecmds.h"
#include "rules/game/phasecmds.h"
#include "rules/game/setupcmds.h"
#include "test_cmd_support.h"
#include "test_unit_support.h"

using namespace Windows;
using cmdtest::Attacked;
using cmdtest::Dump;
using cmdtest::Game;
using cmdtest::Own;
using cmdtest::RecordingScreen;

namespace {

// Units a case refers to, filled by its set-up.
struct Cast {
  // A Cast is filled afresh for every game a case is set up in, so its pointers go only with that
  // game. Members the set-up leaves alone stay null.
  XUnit* a = nullptr;
  XUnit* b = nullptr;
  XUnit* c = nullptr;
  XUnit* d = nullptr;
};

// RunFamily builds three games from one case: setup runs for each of them, make only for the first
// two. Set-ups must therefore be repeatable down to the unit ids, because the stored command is
// replayed on a game where make never ran and can find its units only by the ids it holds.
struct FamilyCase {
  const char* name;
  std::function<void(Game&, Cast&)> setup;
  // Returns a new command that the runner takes into a unique_ptr, so make must not hand out
  // anything owned elsewhere.
  std::function<XBasicCmd*(Game&, Cast&)> make;
  // False means ApplyCommand must return 0 and the replay's RedoAll must return false. A command
  // that does nothing but is accepted, such as a scenario tank on a taken hex, keeps the default
  // true.
  bool applied = true;
  // Tokens are in the order the screen was told: "o" before an order's code, "e" before a country
  // event's code, and plain words for other calls. Left out, it demands that nothing at all is
  // shown, which is what the refused cases rely on.
  std::string trace = {};  // with display
  // Runs after the command in both display passes but not on the replayed game, which is compared
  // by its dump alone. The screen holds orders only when display is true, so reading s.orders has
  // to sit behind that flag.
  std::function<void(Game&, Cast&, XBasicCmd*, const RecordingScreen&, bool display)> check = {};
};

// Each case goes through display off, display on and a replay from the stored bytes, and all three
// end states must give the same dump.
void RunFamily(const std::vector<FamilyCase>& cases) {
  for (const FamilyCase& fc : cases) {
    SCOPED_TRACE(fc.name);
    // Indexed by the display flag: [0] is the state with display off, [1] with display on.
    std::string dump[2];
    XMemoryStream record;
    for (bool display : {false, true}) {
      Game g;
      Cast cast;
      fc.setup(g, cast);
      // Made after the set-up, so nothing the set-up causes can end up in the trace.
      RecordingScreen screen;
      // Declared last, so the command is destroyed before the screen, the cast and the game it
      // points into.
      std::unique_ptr<XBasicCmd> cmd(fc.make(g, cast));
      cmd->game = g.get();
      // Stored before it is applied, since applying writes results back into the command: a plane
      // purchase made with strip -1 holds strip 1 afterwards. The replay must find that answer
      // again by itself. One pass is enough, as both passes make the same command.
      if (!display) cmd->Store(&record);
      EXPECT_EQ(cmd->ApplyCommand(display) != 0, fc.applied);
      // With display off the expected trace is empty whatever the case says, so a command that
      // talks to the screen regardless of the flag fails here.
      EXPECT_EQ(screen.Trace(), display ? fc.trace : "")
          << (display ? "display on" : "display off");
      if (fc.check) fc.check(g, cast, cmd.get(), screen, display);
      // Taken after the check, so a check has to leave the game as it found it. A change made in
      // both passes would still match between them but not in the replay, where no check runs.
      dump[display] = Dump(g.get());
      // Set-up commands leave their units with the game.
      cmd->game = nullptr;
    }
    // The bool converts to 0 or 1, so this compares the display-off state with the display-on
    // state.
    EXPECT_EQ(dump[0], dump[1]);

    // The record made before the first application replays the same.
    Game fresh;
    // Needed only because setup asks for one; nothing reads it afterwards.
    Cast cast;
    fc.setup(fresh, cast);
    // The bytes of one stored command read back as a history of length one, so the replay goes
    // through the history's own restore and redo rather than a direct ApplyCommand.
    XHistory history(fresh.get());
    // Storing left the stream at its end, and the restore has to read from the first byte.
    record.Seek(0, XSEEK_BEGIN);
    // A failed ASSERT returns from RunFamily and so skips the remaining cases of the test too,
    // while a failed EXPECT lets them run.
    ASSERT_TRUE(history.Restore(&record));
    ASSERT_EQ(history.hlist.size(), 1u);
    // Replayed without display. For a refused case the whole redo has to report failure.
    EXPECT_EQ(history.RedoAll(false), fc.applied);
    // Matching the display-off dump is enough, as the two dumps were compared with each other
    // above.
    EXPECT_EQ(Dump(fresh.get()), dump[0]);
    // The history destroys its command when it leaves scope. Clearing the pointer first keeps a
    // purchase from taking its unit out of the game, as
    // DestroyingAPurchaseRemovesItsUnitWithoutRefund shows it does otherwise.
    history.hlist.front()->game = nullptr;
  }
}

// ---- Movement ------------------------------------------------------------------

// Land of no country beside Bland (the two-country map with its sea strip
// made land): a unit may stand there, and the rules say so below ERROR.
TEST(CommandFamily, AMoveOntoLandOfNoCountryLogsNoError) {
  // Only positions whose x and y are both even or both odd are hexes, so a row of a 16-wide map
  // has 8 letters and letter i of row y stands for x = 2 * i + (y & 1). The "." at index 7 of row
  // 4 is therefore (14, 4), and the B at index 6 is (12, 4).
  Game g(ALIENS,
         "size 16 10\n"
         "terrain\n"
         "33333333\n33333333\n33333333\n33333333\n33333333\n"
         "33333333\n33333333\n33333333\n33333333\n33333333\n"
         "owners\n"
         "AAAABBB.\nAAAABBB.\nAAAABBB.\nAAAABBB.\nAAAABBB.\n"
         "AAAABBB.\nAAAABBB.\nAAAABBB.\nAAAABBB.\nAAAABBB.\n"
         "country A 1 \"Aland\" econ 1 capital 2 2\n"
         "country B 2 \"Bland\" econ 1 capital 8 2\n");
  ASSERT_TRUE(g.get());
  // Confirms the map gives the case it needs: the destination has no country, yet the next line
  // finds the same land terrain there as elsewhere, so nothing but the missing owner is unusual.
  ASSERT_EQ(g->GetCountry(XPOS(14, 4)), nullptr);
  ASSERT_EQ(g->logic_map->GetTerrain(14, 4), 3);
  // Two steps from the destination: (12, 4) and (14, 4) differ by 2 in x on the same row, so the
  // way leads through a hex of row 3 or row 5 between them.
  XUnit* tank = g.Place(U_TANK_A, 12, 4, RED);
  Own(g, 2, RED);
  // Every level of the game's log written, as the game's "logging" settings may ask.
  Quarn::setLogLevelLookup([](const char*, int) { return 1; });
  // Reset after each change of the lookup, here and at the end of the test, so that a logger set
  // up under the earlier levels is not carried over.
  XSmartLog::logger().reset();
  unittest::LogCapture log;
  // Lives on the stack rather than in a unique_ptr, but follows the same routine as in RunFamily:
  // game set before it is applied and cleared before it is destroyed.
  XMoveCmd move(tank->id, tank->pos, XPOS(14, 4));
  move.game = g.get();
  EXPECT_NE(move.ApplyCommand(false), 0);
  EXPECT_EQ(tank->pos, XPOS(14, 4));
  // This line has to be in the log, only at a lower level. It also proves that the capture works:
  // with nothing captured, the loop below would pass without looking at anything.
  EXPECT_TRUE(log.Contains("Update Unit Position failed. Country not found"));
  for (const std::string& line : log.Lines())
    EXPECT_EQ(line.find("ERROR"), std::string::npos) << line;
  move.game = nullptr;
  // The lookup is global and would otherwise stay set for later tests. No ASSERT stands between
  // setting it and this line, so a failed check above cannot skip the clean-up.
  Quarn::setLogLevelLookup(nullptr);
  XSmartLog::logger().reset();
}

TEST(CommandFamily, Movement) {
  RunFamily({
      {.name = "a tank crosses its own country",
       .setup =
           [](Game& g, Cast& c) {
             // From (2, 4) the tank goes through (2, 6) to (2, 8), since the next hex straight
             // down is 2 rows on. Two steps cost 20, all the movement it has, so the check finds
             // mp at 0.
             c.a = g.Place(U_TANK_A, 2, 4, RED);
             Own(g, 1, RED);
           },
       .make = [](Game& g, Cast& c) { return new XMoveCmd(c.a->id, c.a->pos, XPOS(2, 8)); },
       .trace = "o1 e0 e0",
       .check =
           [](Game& g, Cast& c, XBasicCmd* cmd, const RecordingScreen& s, bool display) {
             auto* move = static_cast<XMoveCmd*>(cmd);
             EXPECT_EQ(c.a->pos, XPOS(2, 8));
             // The lookup by position has to move along with the unit's own pos; the next line
             // makes sure that the old hex no longer finds the tank.
             EXPECT_EQ(g->GetUnit(XPOS(2, 8)), c.a);
             EXPECT_EQ(g->GetUnit(XPOS(2, 4)), nullptr);
             EXPECT_EQ(c.a->mp, 0);
             EXPECT_EQ(move->nHexListSize, 2);
             EXPECT_EQ(move->path_cost, 20);
             // The facing point lies as far beyond the destination as the start lies before it:
             // (2, 8) plus the 4 rows covered gives (2, 12), a position that need not be on the
             // map.
             EXPECT_EQ(c.a->face, XPOS(2, 12));
             // With display off the orders list is empty, so indexing it would run out of range.
             if (display) {
               // The straight run loses its middle hex; the start is not shown.
               EXPECT_EQ(s.orders[0].id, c.a->id);
               EXPECT_EQ(s.orders[0].path, (std::list<XPOS>{XPOS(2, 8)}));
             }
           }},
      {.name = "a tank enters a neutral country",
       .setup =
           [](Game& g, Cast& c) {
             // One step from (8, 4), which belongs to country 2 but is not its capital at (8, 2).
             // The next case enters by the capital itself.
             c.a = g.Place(U_TANK_A, 7, 5, RED);
             Own(g, 1, RED);
           },
       .make = [](Game& g, Cast& c) { return new XMoveCmd(c.a->id, c.a->pos, XPOS(8, 4)); },
       .trace = "o1 e1",
       .check =
           [](Game& g, Cast&, XBasicCmd*, const RecordingScreen&, bool) {
             // Entry by RED turns a neutral country to the other side: RED is noted as the
             // attacker and the capital becomes GREEN.
             EXPECT_EQ(g.Country(2)->colAttackedBy, RED);
             EXPECT_EQ(g.Country(2)->colCapitalColor, GREEN);
             EXPECT_EQ(g.Country(2)->colLastBorder, static_cast<COLOR>(-1));
           }},
      {.name = "a tank takes a neutral capital in one step",
       .setup =
           [](Game& g, Cast& c) {
             // The diagonal neighbour of the capital at (8, 2), so the attack on a neutral country
             // and the capture of its capital happen in a single step. Only one country event is
             // expected for both.
             c.a = g.Place(U_TANK_A, 7, 3, RED);
             Own(g, 1, RED);
           },
       .make = [](Game& g, Cast& c) { return new XMoveCmd(c.a->id, c.a->pos, XPOS(8, 2)); },
       .trace = "o1 e4",
       .check =
           [](Game& g, Cast&, XBasicCmd*, const RecordingScreen&, bool) {
             EXPECT_EQ(g.Country(2)->colAttackedBy, RED);
             EXPECT_EQ(g.Country(2)->colCapitalColor, RED);
             // Unlike entry short of the capital, where the last border colour is -1, taking the
             // capital leaves it RED.
             EXPECT_EQ(g.Country(2)->colLastBorder, RED);
           }},
      {.name = "taking a capital drops its planes",
       .setup =
           [](Game& g, Cast& c) {
             // The same step as in the case before, but the country is already under attack by RED
             // and has planes in its capital.
             c.a = g.Place(U_TANK_A, 7, 3, RED);
             Own(g, 1, RED);
             Attacked(g, 2, RED);
             g.Country(2)->capital.bStrip[0] = true;
             // Strip 1 is left empty between the two planes, so the removal orders must carry
             // strip numbers 0 and 2; a running count would give 0 and 1.
             g.Country(2)->capital.bStrip[2] = true;
           },
       .make = [](Game& g, Cast& c) { return new XMoveCmd(c.a->id, c.a->pos, XPOS(8, 2)); },
       .trace = "o1 o19 o19 wait e4",
       .check =
           [](Game& g, Cast&, XBasicCmd*, const RecordingScreen& s, bool display) {
             EXPECT_FALSE(g.Country(2)->capital.bStrip[0]);
             EXPECT_FALSE(g.Country(2)->capital.bStrip[2]);
             if (display) {
               // orders[0] is the move itself, so the plane removals begin at index 1.
               EXPECT_EQ(s.orders[1].x, 0);
               EXPECT_EQ(s.orders[2].x, 2);
               EXPECT_EQ(s.orders[2].kind, PLANE_REMOVE);
               // Orders about a capital name it by its city id, not by the country's number 2.
               EXPECT_EQ(s.orders[2].id, XCountryList::GetCityID(2));
             }
           }},
      {.name = "a destination out of reach is refused",
       .setup = [](Game& g, Cast& c) { c.a = g.Place(U_TANK_A, 2, 4, RED); },
       .make = [](Game& g, Cast& c) { return new XMoveCmd(c.a->id, c.a->pos, XPOS(12, 4)); },
       .applied = false,
       .check =
           [](Game&, Cast& c, XBasicCmd*, const RecordingScreen&, bool) {
             // (12, 4) is 10 steps away, where 20 points pay for two steps on this land. A refusal
             // must neither move the tank part of the way nor spend any of its movement.
             EXPECT_EQ(c.a->pos, XPOS(2, 4));
             EXPECT_EQ(c.a->mp, 20);
           }},
      {.name = "a bot boards a transport",
       .setup =
           [](Game& g, Cast& c) {
             c.a = g.Place(U_LBOT_A, 2, 4, RED);
             c.b = g.Place(U_LTRANSP_A, 2, 6, RED);
             Own(g, 1, RED);
           },
       .make = [](Game&, Cast& c) { return new XLoadCmd(c.a->id, c.b->id); },
       .trace = "o4",
       .check =
           [](Game& g, Cast& c, XBasicCmd*, const RecordingScreen&, bool) {
             // Boarding is recorded on both sides, the host id in the bot and the bot's id in the
             // transport's first passenger slot, and the bot's old hex is emptied. All of these
             // have to change together.
             EXPECT_TRUE(c.a->IsInside());
             EXPECT_EQ(c.a->host, c.b->id);
             EXPECT_EQ(c.b->passengers[0], c.a->id);
             EXPECT_EQ(g->GetUnit(XPOS(2, 4)), nullptr);
           }},
      {.name = "boarding a transport of the other side is refused",
       .setup =
           [](Game& g, Cast& c) {
             // Set up on the same two neighbouring hexes as the case above. With no check given,
             // the refusal is still held to an empty trace and to equal states in all three games.
             c.a = g.Place(U_LBOT_A, 2, 4, RED);
             c.b = g.Place(U_LTRANSP, 2, 6, GREEN);
           },
       .make = [](Game&, Cast& c) { return new XLoadCmd(c.a->id, c.b->id); },
       .applied = false},
      {.name = "boarding from two hexes away is refused",
       .setup =
           [](Game& g, Cast& c) {
             // (2, 4) and (2, 8) are two steps apart, one too many for boarding.
             c.a = g.Place(U_LBOT_A, 2, 4, RED);
             c.b = g.Place(U_LTRANSP_A, 2, 8, RED);
           },
       .make = [](Game&, Cast& c) { return new XLoadCmd(c.a->id, c.b->id); },
       .applied = false},
      {.name = "a bot leaves its transport",
       .setup =
           [](Game& g, Cast& c) {
             c.b = g.Place(U_LTRANSP_A, 2, 6, RED);
             c.a = g.Place(U_LBOT_A, 2, 4, RED);
             // Boarded by calling GoIn directly, so the record holds nothing but the command under
             // test.
             c.a->GoIn(c.b);
             // Set by hand, so the case does not depend on what boarding leaves the bot. The
             // refused case below gives the same 10 points and puts a tank on the target hex.
             c.a->mp = 10;
             Own(g, 1, RED);
           },
       .make = [](Game&, Cast& c) { return new XUnloadCmd(c.a->id, c.b->id, XPOS(2, 8)); },
       .trace = "setup e0",
       .check =
           [](Game& g, Cast& c, XBasicCmd*, const RecordingScreen& s, bool display) {
             EXPECT_FALSE(c.a->IsInside());
             EXPECT_EQ(g->GetUnit(XPOS(2, 8)), c.a);
             EXPECT_EQ(c.b->passengers[0], 0u);
             if (display) {
               // A unit that leaves its transport is shown as a newly set up unit, so it is found
               // in setup_units and not among the orders.
               EXPECT_EQ(s.setup_units, std::vector<uint32_t>{c.a->id});
             }
           }},
      {.name = "leaving onto an occupied hex is refused",
       .setup =
           [](Game& g, Cast& c) {
             c.b = g.Place(U_LTRANSP_A, 2, 6, RED);
             c.a = g.Place(U_LBOT_A, 2, 4, RED);
             c.a->GoIn(c.b);
             c.a->mp = 10;
             g.Place(U_TANK_A, 2, 8, RED);
           },
       .make = [](Game&, Cast& c) { return new XUnloadCmd(c.a->id, c.b->id, XPOS(2, 8)); },
       .applied = false},
      {.name = "a plane flies to another capital",
       .setup =
           [](Game& g, Cast&) {
             Own(g, 1, RED);
             Own(g, 2, RED);
             // Only strip 0 of the first capital holds a plane. The command names the source strip
             // before the target strip, here 0 and then 1.
             g.Country(1)->capital.bStrip[0] = true;
           },
       .make =
           [](Game&, Cast&) {
             return new XTransferCmd(XCountryList::GetCityID(1), XCountryList::GetCityID(2), 0, 1,
                                     RED);
           },
       .trace = "o18",
       .check =
           [](Game& g, Cast&, XBasicCmd*, const RecordingScreen& s, bool display) {
             EXPECT_FALSE(g.Country(1)->capital.bStrip[0]);
             EXPECT_TRUE(g.Country(2)->capital.bStrip[1]);
             // A transfer marks the plane with 2 at its new strip, while a bomb run marks it with
             // 1. The end of a turn clears either mark to 0.
             EXPECT_EQ(g.Country(2)->capital.nPlanesAction[1], 2);
             if (display) {
               // For a flight between bases, x of the order is the strip left and y the strip
               // reached.
               EXPECT_EQ(s.orders[0].x, 0);
               EXPECT_EQ(s.orders[0].y, 1);
             }
           }},
      {.name = "a strip outside the base is refused even in god mode",
       .setup =
           [](Game& g, Cast&) {
             // Ownership and the plane are as in the flight above, so strip 7 is what differs. The
             // limit on strip numbers has to hold in god mode as well, and the plane must stay on
             // its source strip after the refusal.
             g->GOD_MODE = 1;
             Own(g, 1, RED);
             Own(g, 2, RED);
             g.Country(1)->capital.bStrip[0] = true;
           },
       .make =
           [](Game&, Cast&) {
             return new XTransferCmd(XCountryList::GetCityID(1), XCountryList::GetCityID(2), 0, 7,
                                     RED);
           },
       .applied = false,
       .check = [](Game& g, Cast&, XBasicCmd*, const RecordingScreen&,
                   bool) { EXPECT_TRUE(g.Country(1)->capital.bStrip[0]); }},
  });
}

// ---- Fire ----------------------------------------------------------------------

TEST(CommandFamily, Fire) {
  RunFamily({
      {.name = "a tank hits a light bot",
       .setup =
           [](Game& g, Cast& c) {
             // XFireCmd takes the target first and the shooter second; throughout these cases a
             // fires at b.
             c.a = g.Place(U_TANK_A, 8, 4, RED);
             c.b = g.Place(U_LBOT, 8, 6, GREEN);
             Attacked(g, 2, RED);
           },
       .make = [](Game&, Cast& c) { return new XFireCmd(c.b->id, c.a->id); },
       .trace = "o149 e0",
       .check =
           [](Game&, Cast& c, XBasicCmd*, const RecordingScreen& s, bool display) {
             // A light bot starts with 4 points, as the refused shot further down shows. A damage
             // of 2 leaves 2, and 2 of 4 is the 0.5 in the order.
             EXPECT_EQ(c.b->hp, 2);
             EXPECT_EQ(c.a->face, c.b->pos);
             if (display) {
               EXPECT_FLOAT_EQ(s.orders[0].amount, 0.5f);
               EXPECT_EQ(s.orders[0].damage, 2);
               EXPECT_EQ(s.orders[0].id, c.a->id);
               EXPECT_EQ(s.orders[0].id2, c.b->id);
             }
           }},
      {.name = "the last enemy in an allied country dies",
       .setup =
           [](Game& g, Cast& c) {
             Own(g, 1, RED);
             c.a = g.Place(U_TANK_A, 2, 4, RED);
             c.b = g.Place(U_LBOT, 2, 6, GREEN);
             // With a damage of 2 this single point becomes -1, so hit points are not held at 0
             // and code looking for the dead must allow for values below it.
             c.b->hp = 1;
             // Worked out while the enemy still stands in the country, so the kill has a true
             // earlier border colour to differ from.
             g.Country(1)->colLastBorder = g.Country(1)->GetBorderColor(g->logic_map);
           },
       .make = [](Game&, Cast& c) { return new XFireCmd(c.b->id, c.a->id); },
       .trace = "o149 e6 e4",
       .check =
           [](Game& g, Cast& c, XBasicCmd*, const RecordingScreen&, bool) {
             EXPECT_EQ(c.b->hp, -1);
             EXPECT_EQ(g->all_units->Find(c.b->id), c.b) << "the dead stay until the combat ends";
           }},
      {.name = "a destroyer firing two hexes inland is close",
       .setup =
           [](Game& g, Cast& c) {
             // (14, 4) to (12, 4) is two steps, and so is (14, 4) to (15, 7) in the next case. At
             // equal distance it is the target's place, on land or at sea, that decides between
             // order 149 and order 150.
             c.a = g.Place(U_DESTROYER_A, 14, 4, RED);
             c.b = g.Place(U_LBOT, 12, 4, GREEN);
             Attacked(g, 2, RED);
           },
       .make = [](Game&, Cast& c) { return new XFireCmd(c.b->id, c.a->id); },
       .trace = "o149 e0"},
      {.name = "a destroyer firing two hexes out at sea is at range",
       .setup =
           [](Game& g, Cast& c) {
             c.a = g.Place(U_DESTROYER_A, 14, 4, RED);
             c.b = g.Place(U_DESTROYER, 15, 7, GREEN);
           },
       .make = [](Game&, Cast& c) { return new XFireCmd(c.b->id, c.a->id); },
       .trace = "o150"},
      {.name = "firing at a unit of the own side is refused",
       .setup =
           [](Game& g, Cast& c) {
             c.a = g.Place(U_TANK_A, 2, 4, RED);
             c.b = g.Place(U_LBOT_A, 2, 6, RED);
           },
       .make = [](Game&, Cast& c) { return new XFireCmd(c.b->id, c.a->id); },
       .applied = false,
       .check = [](Game&, Cast& c, XBasicCmd*, const RecordingScreen&,
                   bool) { EXPECT_EQ(c.b->hp, 4); }},
      {.name = "a bombed transport takes its passengers with it",
       .setup =
           [](Game& g, Cast& c) {
             Own(g, 1, RED);
             // The bomber is named by its base and a strip: here the city id of country 1 and
             // strip 0. A carrier's unit id takes the same place in the next case.
             g.Country(1)->capital.bStrip[0] = true;
             c.a = g.Place(U_LTRANSP, 4, 4, GREEN);
             c.b = g.Place(U_LBOT, 6, 6, GREEN);
             c.c = g.Place(U_LBOT, 6, 8, GREEN);
             // The bots stand two and three steps away. XLoadCmd would refuse that distance, but a
             // set-up calling GoIn directly can board them from there.
             c.b->GoIn(c.a);
             c.c->GoIn(c.a);
             // A bomb does a damage of 1, so the transport ends at exactly 0. The full-strength
             // bots inside fall to 0 with it, not from damage of their own.
             c.a->hp = 1;
             g.Country(1)->colLastBorder = g.Country(1)->GetBorderColor(g->logic_map);
           },
       .make = [](Game&, Cast& c) { return new XBombCmd(XCountryList::GetCityID(1), 0, c.a->id); },
       .trace = "o149 o6 e6 e4",
       .check =
           [](Game& g, Cast& c, XBasicCmd*, const RecordingScreen& s, bool display) {
             EXPECT_EQ(c.a->hp, 0);
             EXPECT_EQ(c.b->hp, 0);
             EXPECT_EQ(c.c->hp, 0);
             EXPECT_EQ(g.Country(1)->capital.nPlanesAction[0], 1);
             if (display) {
               EXPECT_EQ(s.orders[0].x, 0);
               EXPECT_EQ(s.orders[0].damage, 1);
             }
           }},
      {.name = "a bomb from a carrier takes the carrier's movement",
       .setup =
           [](Game& g, Cast& c) {
             c.a = g.Place(U_CARRIER_A, 14, 4, RED);
             // Strips of a carrier are numbers, 1 for a plane, whereas a capital's strips are set
             // as booleans.
             c.a->bStrip[0] = 1;
             c.b = g.Place(U_LBOT, 12, 4, GREEN);
             // A bystander of the same side, far from the fight. Its movement must still be 20
             // afterwards, which shows that only the carrier pays.
             c.d = g.Place(U_TANK_A, 2, 4, RED);
           },
       .make = [](Game&, Cast& c) { return new XBombCmd(c.a->id, 0, c.b->id); },
       .trace = "o149 o6",
       .check =
           [](Game&, Cast& c, XBasicCmd*, const RecordingScreen&, bool) {
             EXPECT_EQ(c.a->mp, 0);
             EXPECT_EQ(c.a->nPlanesAction[0], 1);
             EXPECT_EQ(c.b->hp, 3);
             EXPECT_EQ(c.d->mp, 20);
           }},
      {.name = "a bomb on a strip outside the base is refused",
       .setup =
           [](Game& g, Cast& c) {
             // A carrier has strips 0 to 3, as the scenario planes on strips 3 and 4 in SetUp
             // show, so 9 is well outside and must be refused before any damage is done.
             c.a = g.Place(U_CARRIER_A, 14, 4, RED);
             c.a->bStrip[0] = 1;
             c.b = g.Place(U_LBOT, 12, 4, GREEN);
           },
       .make = [](Game&, Cast& c) { return new XBombCmd(c.a->id, 9, c.b->id); },
       .applied = false,
       .check = [](Game&, Cast& c, XBasicCmd*, const RecordingScreen&,
                   bool) { EXPECT_EQ(c.b->hp, 4); }},
      {.name = "a bot changes transports",
       .setup =
           [](Game& g, Cast& c) {
             c.a = g.Place(U_LTRANSP_A, 2, 4, RED);
             c.b = g.Place(U_LTRANSP_A, 2, 6, RED);
             c.c = g.Place(U_LBOT_A, 2, 8, RED);
             // XReloadCmd names the bot, the new transport and then the old one. The bot starts
             // inside a and goes straight to b without standing on the map, and nothing is shown
             // for it even with display on.
             c.c->GoIn(c.a);
             c.c->mp = 10;
           },
       .make = [](Game&, Cast& c) { return new XReloadCmd(c.c->id, c.b->id, c.a->id); },
       .trace = "",
       .check =
           [](Game&, Cast& c, XBasicCmd*, const RecordingScreen&, bool) {
             EXPECT_EQ(c.c->host, c.b->id);
             EXPECT_EQ(c.b->passengers[0], c.c->id);
             // The old transport's slot must be emptied, or the bot would be listed as a passenger
             // in two places.
             EXPECT_EQ(c.a->passengers[0], 0u);
           }},
  });
}

// ---- Set-up --------------------------------------------------------------------

TEST(CommandFamily, SetUp) {
  RunFamily({
      {.name = "a tank bought in deployment is paid from the bank",
       .setup =
           [](Game& g, Cast&) {
             Own(g, 1, RED);
             // Prices can be read from these cases: a tank costs 2 (10 to 8), a light bot 1 (10 to
             // 9) and a fighter 3 (10 to 7).
             g.Country(1)->nBank = 10;
             // With GPH_NONE in the command and the game in deployment, the purchase is charged to
             // the bank. GPH_GUERILLA or GPH_DISCLOSE in the command charges the matching fund
             // instead.
             g->game_phase = GPH_DEPLOYMENT;
           },
       .make = [](Game&, Cast&) { return new XSetupCmd(U_TANK_A, 1, 4, 6, GPH_NONE, -1); },
       .trace = "setup focus e0",
       .check =
           [](Game& g, Cast&, XBasicCmd* cmd, const RecordingScreen&, bool) {
             auto* setup = static_cast<XSetupCmd*>(cmd);
             EXPECT_EQ(g.Country(1)->nBank, 8);
             // The command learns its unit's id only when it is applied. A failed ASSERT here
             // leaves just this lambda, so the runner still takes the dump and finishes the case.
             ASSERT_NE(setup->uid, 0u);
             const XUnit* u = g->GetUnit(setup->uid);
             ASSERT_NE(u, nullptr);
             EXPECT_EQ(u->pos, XPOS(4, 6));
             // The command names no side; the unit gets the colour of the country it is bought
             // for.
             EXPECT_EQ(u->color, RED);
           }},
      {.name = "a unit bought in the guerrilla phase is paid from the guerrilla money",
       .setup =
           [](Game& g, Cast&) {
             Own(g, 1, RED);
             g.Country(1)->am.amGuerilla = 10;
             // Both funds start at 10, so a charge to the wrong one would show in either check.
             g.Country(1)->nBank = 10;
           },
       .make = [](Game&, Cast&) { return new XSetupCmd(U_LBOT_A, 1, 4, 6, GPH_GUERILLA, -1); },
       .trace = "setup focus e0",
       .check =
           [](Game& g, Cast&, XBasicCmd*, const RecordingScreen&, bool) {
             EXPECT_EQ(g.Country(1)->am.amGuerilla, 9);
             EXPECT_EQ(g.Country(1)->nBank, 10);
           }},
      {.name = "a unit bought in the disclose phase is paid from the disclosure money",
       .setup =
           [](Game& g, Cast&) {
             Own(g, 1, RED);
             g.Country(1)->am.amDisclosure = 10;
           },
       .make = [](Game&, Cast&) { return new XSetupCmd(U_LBOT_A, 1, 4, 6, GPH_DISCLOSE, -1); },
       .trace = "setup focus e0",
       .check = [](Game& g, Cast&, XBasicCmd*, const RecordingScreen&,
                   bool) { EXPECT_EQ(g.Country(1)->am.amDisclosure, 9); }},
      {.name = "a plane bought takes the first free strip",
       .setup =
           [](Game& g, Cast&) {
             Own(g, 1, RED);
             g.Country(1)->nBank = 10;
             // With strip 0 taken, the -1 in the command has to be resolved to strip 1, which the
             // command then keeps in nStrip.
             g.Country(1)->capital.bStrip[0] = true;
             g->game_phase = GPH_DEPLOYMENT;
           },
       .make = [](Game&, Cast&) { return new XSetupCmd(U_FIGHTER_A, 1, 2, 2, GPH_NONE, -1); },
       .trace = "o19",
       .check =
           [](Game& g, Cast&, XBasicCmd* cmd, const RecordingScreen& s, bool display) {
             auto* setup = static_cast<XSetupCmd*>(cmd);
             EXPECT_EQ(setup->nStrip, 1);
             // A plane is not a unit of its own. It exists as a used strip of its base, so no unit
             // id is given out.
             EXPECT_EQ(setup->uid, 0u);
             EXPECT_TRUE(g.Country(1)->capital.bStrip[1]);
             EXPECT_EQ(g.Country(1)->nBank, 7);
             if (display) {
               EXPECT_EQ(s.orders[0].x, 1);
               EXPECT_EQ(s.orders[0].id2, 0u);
               EXPECT_EQ(s.orders[0].kind, PLANE_PLACE);
             }
           }},
      {.name = "a tank bought from a bank at its lowest (a damaged file) leaves it there",
       .setup =
           [](Game& g, Cast&) {
             Own(g, 1, RED);
             // Taking off the tank's price of 2 would overflow the integer, so the balance stays
             // at the lowest value. The purchase itself still goes through, as neither this
             // command nor its replay is refused for lack of money.
             g.Country(1)->nBank = INT32_MIN;
             g->game_phase = GPH_DEPLOYMENT;
           },
       .make = [](Game&, Cast&) { return new XSetupCmd(U_TANK_A, 1, 4, 6, GPH_NONE, -1); },
       .trace = "setup focus e0",
       .check = [](Game& g, Cast&, XBasicCmd*, const RecordingScreen&,
                   bool) { EXPECT_EQ(g.Country(1)->nBank, INT32_MIN); }},
      {.name = "so does a plane",
       .setup =
           [](Game& g, Cast&) {
             Own(g, 1, RED);
             // One above the lowest value and less than the fighter's price of 3, so the
             // subtraction has to stop at the limit part of the way down.
             g.Country(1)->nBank = INT32_MIN + 1;
             g->game_phase = GPH_DEPLOYMENT;
           },
       .make = [](Game&, Cast&) { return new XSetupCmd(U_FIGHTER_A, 1, 2, 2, GPH_NONE, -1); },
       .trace = "o19",
       .check = [](Game& g, Cast&, XBasicCmd*, const RecordingScreen&,
                   bool) { EXPECT_EQ(g.Country(1)->nBank, INT32_MIN); }},
      {.name = "a scenario bot on a transport boards it",
       .setup = [](Game& g, Cast& c) { c.a = g.Place(U_LTRANSP_A, 4, 4, RED); },
       .make = [](Game&, Cast&) { return new XDumbSetupCmd(U_LBOT_A, 1, 4, 4, -1); },
       .trace = "",
       .check =
           [](Game& g, Cast& c, XBasicCmd* cmd, const RecordingScreen&, bool) {
             // The new bot is looked up by the id the command received, since the lookup by hex
             // still finds the transport it boarded.
             const XUnit* bot = g->GetUnit(static_cast<XDumbSetupCmd*>(cmd)->uid);
             ASSERT_NE(bot, nullptr);
             EXPECT_TRUE(bot->IsInside());
             EXPECT_EQ(bot->host, c.a->id);
             EXPECT_EQ(c.a->passengers[0], bot->id);
             EXPECT_EQ(g->GetUnit(XPOS(4, 4)), c.a);
           }},
      {.name = "a scenario tank on a taken hex is left out",
       .setup = [](Game& g, Cast& c) { c.a = g.Place(U_TANK_A, 4, 4, RED); },
       .make = [](Game&, Cast&) { return new XDumbSetupCmd(U_TANK_A, 1, 4, 4, -1); },
       .trace = "",
       .check =
           [](Game& g, Cast& c, XBasicCmd*, const RecordingScreen&, bool) {
             // Nothing is placed, yet the command counts as applied. A scenario with a doubly used
             // hex therefore goes on loading instead of stopping there.
             EXPECT_EQ(g->all_units->GetCount(), 1);
             EXPECT_EQ(g->GetUnit(XPOS(4, 4)), c.a);
           }},
      {.name = "a scenario plane on a carrier's free strip",
       .setup = [](Game& g, Cast& c) { c.a = g.Place(U_CARRIER_A, 14, 4, RED); },
       .make = [](Game&, Cast&) { return new XDumbSetupCmd(U_FIGHTER_A, 0, 14, 4, 3); },
       .trace = "o19",
       .check = [](Game&, Cast& c, XBasicCmd*, const RecordingScreen&,
                   bool) { EXPECT_EQ(c.a->bStrip[3], 1); }},
      {.name = "a scenario plane on a strip beyond the carrier is left out",
       .setup = [](Game& g, Cast& c) { c.a = g.Place(U_CARRIER_A, 14, 4, RED); },
       .make = [](Game&, Cast&) { return new XDumbSetupCmd(U_FIGHTER_A, 0, 14, 4, 4); },
       .trace = "",
       .check = [](Game&, Cast& c, XBasicCmd*, const RecordingScreen&,
                   bool) { EXPECT_EQ(c.a->GetPlanesNumber(), 0); }},
      {.name = "a guerrilla tank is paid from the guerrilla money",
       .setup =
           [](Game& g, Cast&) {
             Attacked(g, 1, GREEN);
             // The tank costs 2 from this fund as well, so 5 becomes 3.
             g.Country(1)->am.amGuerilla = 5;
           },
       .make = [](Game&, Cast&) { return new XSetupGuerillaCmd(U_TANK_A, 1, 4, 6, -1); },
       .trace = "setup e0",
       .check = [](Game& g, Cast&, XBasicCmd*, const RecordingScreen&,
                   bool) { EXPECT_EQ(g.Country(1)->am.amGuerilla, 3); }},
      {.name = "and from guerrilla money at its lowest leaves it there",
       .setup =
           [](Game& g, Cast&) {
             Attacked(g, 1, GREEN);
             // The guerrilla fund stops at the lowest integer just as the bank does, and the tank
             // is still placed.
             g.Country(1)->am.amGuerilla = INT32_MIN;
           },
       .make = [](Game&, Cast&) { return new XSetupGuerillaCmd(U_TANK_A, 1, 4, 6, -1); },
       .trace = "setup e0",
       .check = [](Game& g, Cast&, XBasicCmd*, const RecordingScreen&,
                   bool) { EXPECT_EQ(g.Country(1)->am.amGuerilla, INT32_MIN); }},
      {.name = "a scenario sets a capital's side",
       .setup = [](Game&, Cast&) {},
       .make = [](Game&, Cast&) { return new XChangeCapColorCmd(2, GREEN); },
       .trace = "e0",
       .check = [](Game& g, Cast&, XBasicCmd*, const RecordingScreen&,
                   bool) { EXPECT_EQ(g.Country(2)->colCapitalColor, GREEN); }},
  });
}

TEST(CommandFamily, DestroyingAPurchaseRemovesItsUnitWithoutRefund) {
  Game g;
  Own(g, 1, RED);
  g.Country(1)->nBank = 10;
  g->game_phase = GPH_DEPLOYMENT;
  // The history takes over the command and applies it at once, as the unit count on the next line
  // shows.
  g->turn_history->Add(new XSetupCmd(U_TANK_A, 1, 4, 6, GPH_NONE, -1), false, true);
  ASSERT_EQ(g->all_units->GetCount(), 1);
  // Stepping back puts the purchase after the current position, and clearing to the end then
  // destroys it. Its game pointer is still set, so its unit goes with it; RunFamily clears that
  // pointer to prevent exactly this.
  g->turn_history->Back();
  g->turn_history->ClearTillTheEnd();
  EXPECT_EQ(g->all_units->GetCount(), 0);
  EXPECT_EQ(g->GetUnit(XPOS(4, 6)), nullptr);
  // The price of 2 stays spent after the unit is gone: 10 less 2 is 8, not 10 again.
  EXPECT_EQ(g.Country(1)->nBank, 8);
}

// ---- Phase, turn, money, victory and messages ------------------------------------

TEST(CommandFamily, PhaseTurnMoneyAndMessages) {
  RunFamily({
      {.name = "the end of combat removes the dead and deployment collects revenue",
       .setup =
           [](Game& g, Cast& c) {
             Own(g, 1, RED);
             g.Country(1)->am.amTotalRevenue = 100;
             // Deployment pays out this portion and not the total: the bank goes from 0 to 10,
             // while the total of 100 is no part of the payment.
             g.Country(1)->am.amRevenueDoze = 10;
             c.a = g.Place(U_LBOT, 10, 6, GREEN);
             c.a->hp = 0;
             // A living unit of the same side beside the dead one, to show that the clearing goes
             // by hit points.
             c.b = g.Place(U_TANK, 10, 8, GREEN);
           },
       .make = [](Game&, Cast&) { return new XEndPhaseCmd(GPH_COMBAT, GPH_DEPLOYMENT, RED); },
       .trace = "button wait o4 o7",
       .check =
           [](Game& g, Cast&, XBasicCmd*, const RecordingScreen&, bool) {
             EXPECT_EQ(g->all_units->GetCount(), 1);
             EXPECT_EQ(g->GetUnit(XPOS(10, 6)), nullptr);
             EXPECT_EQ(g.Country(1)->nBank, 10);
           }},
      {.name = "the end of another phase removes nobody",
       .setup =
           [](Game& g, Cast& c) {
             c.a = g.Place(U_LBOT, 10, 6, GREEN);
             // As dead as the bot above, but the phase that ends here is not combat, so it stays
             // on the map.
             c.a->hp = 0;
           },
       .make = [](Game&, Cast&) { return new XEndPhaseCmd(GPH_GUERILLA, GPH_COMBAT, RED); },
       .trace = "",
       .check = [](Game& g, Cast&, XBasicCmd*, const RecordingScreen&,
                   bool) { EXPECT_EQ(g->all_units->GetCount(), 1); }},
      {.name = "the end of a turn makes every unit and plane ready",
       .setup =
           [](Game& g, Cast& c) {
             c.a = g.Place(U_TANK_A, 2, 4, RED);
             c.a->mp = 0;
             // An enemy carrier, although RED's turn is the one ending: units of both sides get
             // their movement back, 20 for the tank and 30 for the carrier.
             c.b = g.Place(U_CARRIER, 15, 5, GREEN);
             c.b->mp = 3;
             c.b->nPlanesAction[2] = 1;
             g.Country(2)->capital.nPlanesAction[0] = 2;
             // The two countries differ in who attacks them. When RED ends its turn, the guerrilla
             // money of the one attacked by GREEN is wiped, and the one attacked by RED keeps its
             // 7.
             Attacked(g, 1, GREEN);
             g.Country(1)->am.amGuerilla = 5;
             Attacked(g, 2, RED);
             g.Country(2)->am.amGuerilla = 7;
             // Counts the disclosures made in the turn, one more with each XDiscloseCountryCmd,
             // and starts again from 0 in the next turn.
             g->disclosed_this_turn = 2;
           },
       .make = [](Game&, Cast&) { return new XEndTurnCmd(RED); },
       .trace = "",
       .check =
           [](Game& g, Cast& c, XBasicCmd*, const RecordingScreen&, bool) {
             EXPECT_EQ(c.a->mp, 20);
             EXPECT_EQ(c.b->mp, 30);
             EXPECT_EQ(c.b->nPlanesAction[2], 0);
             EXPECT_EQ(g.Country(2)->capital.nPlanesAction[0], 0);
             EXPECT_EQ(g.Country(1)->am.amGuerilla, 0)
                 << "unspent guerrilla money against RED is lost";
             EXPECT_EQ(g.Country(2)->am.amGuerilla, 7);
             EXPECT_EQ(g->disclosed_this_turn, 0);
           }},
      {.name = "a side discloses its own ally",
       .setup =
           [](Game& g, Cast&) {
             // The secret ally is the same side the command names, so the capital changes openly
             // to RED.
             g.Country(2)->colSecretAlly = RED;
             g->game_phase = GPH_DISCLOSE;
           },
       .make = [](Game&, Cast&) { return new XDiscloseCountryCmd(2, RED); },
       .trace = "o144 sound593 e5",
       .check =
           [](Game& g, Cast&, XBasicCmd*, const RecordingScreen& s, bool display) {
             EXPECT_EQ(g.Country(2)->bDisclosed, 1);
             EXPECT_EQ(g.Country(2)->bDisclosedThisTurn, 1);
             EXPECT_EQ(g.Country(2)->colCapitalColor, RED);
             EXPECT_EQ(g->disclosed_this_turn, 1);
             if (display) {
               EXPECT_EQ(s.orders[0].id, XCountryList::GetCityID(2));
               // In this order, kind carries the colour of the side and not a kind of plane.
               EXPECT_EQ(s.orders[0].kind, RED);
               EXPECT_EQ(s.events[0].value, RED);
             }
           }},
      {.name = "a replay shows the disclosed city's colour",
       .setup =
           [](Game& g, Cast&) {
             g.Country(2)->colSecretAlly = RED;
             // In a replay an extra order comes before the disclosure and the sound is left out;
             // the country event is the same as in a normal game.
             g->game_type = GT_REPLAY;
             g->game_phase = GPH_SHOW_REPLAY;
           },
       .make = [](Game&, Cast&) { return new XDiscloseCountryCmd(2, RED); },
       .trace = "o10 o144 e5"},
      {.name = "disclosing a missing country is refused",
       .setup = [](Game&, Cast&) {},
       .make = [](Game&, Cast&) { return new XDiscloseCountryCmd(77, RED); },
       .applied = false},
      {.name = "money sets the bank",
       .setup = [](Game&, Cast&) {},
       .make = [](Game&, Cast&) { return new XMoneyCmd(1, MT_BANK, 250); },
       .trace = "",
       .check = [](Game& g, Cast&, XBasicCmd*, const RecordingScreen&,
                   bool) { EXPECT_EQ(g.Country(1)->nBank, 250); }},
      {.name = "a defeat discloses the country and takes its money",
       .setup =
           [](Game& g, Cast&) {
             // The country's secret ally is GREEN, and the check finds the opposite side, RED,
             // entered both as attacker and as contributor.
             g.Country(1)->colSecretAlly = GREEN;
             g.Country(1)->am.amGuerilla = 4;
             g.Country(1)->am.amDisclosure = 6;
             g.Country(1)->am.amContribution = 8;
           },
       .make = [](Game&, Cast&) { return new XMoneyCmd(1, MT_DEFEAT, 999); },
       .trace = "",
       .check =
           [](Game& g, Cast&, XBasicCmd*, const RecordingScreen&, bool) {
             const XCountry* c = g.Country(1);
             EXPECT_EQ(c->bDisclosed, 1);
             EXPECT_EQ(c->colAttackedBy, RED);
             EXPECT_EQ(c->colContributionBy, RED);
             // All three funds were given different amounts and must end at 0. The 999 in the
             // command reaches none of them.
             EXPECT_EQ(c->am.amGuerilla, 0);
             EXPECT_EQ(c->am.amDisclosure, 0);
             EXPECT_EQ(c->am.amContribution, 0);
           }},
      {.name = "an unknown money kind changes nothing",
       .setup = [](Game&, Cast&) {},
       .make = [](Game&, Cast&) { return new XMoneyCmd(1, 8, 250); },
       .trace = "",
       .check = [](Game& g, Cast&, XBasicCmd*, const RecordingScreen&,
                   bool) { EXPECT_EQ(g.Country(1)->nBank, 0); }},
      {.name = "a victory marker changes nothing",
       .setup = [](Game&, Cast&) {},
       .make = [](Game&, Cast&) { return new XVictoryCmd; },
       .trace = ""},
      {.name = "a message shows its text and blocks",
       .setup = [](Game&, Cast&) {},
       .make =
           [](Game&, Cast&) {
             auto* m = new XMessageCmd;
             m->SetText("hello");
             // Gives the first block some content, although the check compares the blocks by
             // address and never reads the 42.
             m->block1[0] = 42;
             return m;
           },
       .trace = "o20",
       .check =
           [](Game&, Cast&, XBasicCmd* cmd, const RecordingScreen& s, bool display) {
             if (!display) return;
             auto* m = static_cast<XMessageCmd*>(cmd);
             EXPECT_STREQ(s.orders[0].text, "hello");
             EXPECT_FLOAT_EQ(s.orders[0].amount, 100.0f);
             // The order carries the addresses of the command's own arrays as integers in x and y.
             // They are good only as long as the command lives, and the check runs before the
             // command is destroyed.
             EXPECT_EQ(reinterpret_cast<const int32_t*>(s.orders[0].x), m->block1);
             EXPECT_EQ(reinterpret_cast<const int32_t*>(s.orders[0].y), m->block2);
           }},
      {.name = "a chat line carries the view",
       .setup = [](Game&, Cast&) {},
       .make =
           [](Game&, Cast&) {
             auto* m = new XMessageCmd2;
             m->SetText("gg");
             // One entry well inside the array is set, so its arrival at the same index shows that
             // the view came through in order.
             m->view[13] = 450.0f;
             return m;
           },
       .trace = "o162",
       .check =
           [](Game&, Cast&, XBasicCmd*, const RecordingScreen& s, bool display) {
             if (!display) return;
             EXPECT_STREQ(s.orders[0].text, "gg");
             EXPECT_FLOAT_EQ(s.orders[0].view[13], 450.0f);
           }},
  });
}

}  // namespace
