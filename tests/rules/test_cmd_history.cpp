// The history: adding, undoing and redoing within a phase, removal, replay
// that drops what can no longer be made, and the queries over a turn.
#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "rules/game/firecmds.h"
#include "rules/game/history.h"
#include "rules/game/movecmds.h"
#include "rules/game/phasecmds.h"
#include "rules/game/setupcmds.h"
#include "test_cmd_support.h"
#include "test_unit_support.h"

using namespace Windows;
using cmdtest::Dump;
using cmdtest::Game;
using cmdtest::Own;

namespace {

// Plays command lists through the history of a small test game and checks both the list and the
// game state it leaves behind. Tests hand new commands to Add, whose last argument decides whether
// undone commands are thrown away, then step with Back or the Redo calls. The replay tests carry
// the commands through a memory stream into a second game, and that stream must be rewound between
// Store and Restore. The query tests fill a list with fires, bombs, purchases and phase ends, then
// ask it about units, strips, sides and countries.
std::vector<uint32_t> Types(const XHistory& h) {
  std::vector<uint32_t> out;
  for (const XBasicCmd* c : h.hlist) out.push_back(c->GetType());
  return out;
}

// Builds a set-up of one tank for country 1. The result goes straight into Add, and no test here
// deletes it. Applying or undoing such a command shows at once in the unit count, so it makes a
// handy probe.
XDumbSetupCmd* Tank(int x, int y) {
  return new XDumbSetupCmd(U_TANK_A, 1, x, y, -1);
}

// With the last argument of Add true, commands that were undone leave the list for good. Three
// set-ups and two steps back leave one applied, so the list ends as that set-up plus the victory
// command.
TEST(History, AddAfterTwoBacksDestroysTheUndoneAfterApplying) {
  Game g;
  XHistory& h = *g->turn_history;
  h.Add(Tank(2, 4), false, true);
  h.Add(Tank(2, 6), false, true);
  h.Add(Tank(2, 8), false, true);
  ASSERT_EQ(g->all_units->GetCount(), 3);
  h.Back();
  h.Back();
  h.Add(new XVictoryCmd, false, true);
  EXPECT_EQ(Types(h), (std::vector<uint32_t>{CMD_DUMB_SETUP, CMD_VICTORY}));
  EXPECT_TRUE(h.IsAtEnd());
  // The undone set-ups took their units with them.
  EXPECT_EQ(g->all_units->GetCount(), 1);
  EXPECT_EQ(g->GetUnit(XPOS(2, 6)), nullptr);
}

// With the last argument of Add false, the undone set-up stays in its place and the new command
// goes behind it. The position moves to the end of the list, so all three then count as applied.
TEST(History, AddWithoutClearingKeepsTheUndoneAsApplied) {
  Game g;
  XHistory& h = *g->turn_history;
  h.Add(Tank(2, 4), false, true);
  h.Add(Tank(2, 6), false, true);
  h.Back();
  h.Add(new XVictoryCmd, false, false);
  EXPECT_EQ(Types(h), (std::vector<uint32_t>{CMD_DUMB_SETUP, CMD_DUMB_SETUP, CMD_VICTORY}));
  EXPECT_TRUE(h.IsAtEnd());
}

// Add does not reject a command that fails its own test. It logs the failure and sets result to 0,
// but the tank still appears and its price of 2 is taken from an empty bank, which gives -2.
TEST(History, ACommandThatCannotBeMadeIsStillAppliedAndKept) {
  unittest::LogCapture log;
  Game g;
  XHistory& h = *g->turn_history;
  // Nobody can buy in a country without money; the history applies it.
  h.Add(new XSetupCmd(U_TANK_A, 1, 2, 4, GPH_DEPLOYMENT, -1), false, true);
  EXPECT_EQ(h.hlist.size(), 1u);
  EXPECT_EQ(h.result, 0);
  EXPECT_TRUE(log.Contains("Can't add a command No. 3. It cannot be made"));
  EXPECT_NE(g->GetUnit(XPOS(2, 4)), nullptr);
  EXPECT_EQ(g.Country(1)->nBank, -2);
}

// Back works only inside the current phase, so CanBack is false for an empty list and again right
// after a phase end. At that point CanUndoPhase gives the type of the command that closed the
// phase, where it gave 0 before.
TEST(History, UndoStopsAtAPhaseBoundary) {
  Game g;
  XHistory& h = *g->turn_history;
  EXPECT_FALSE(h.CanBack());
  h.Add(new XVictoryCmd, false, true);
  EXPECT_TRUE(h.CanBack());
  EXPECT_EQ(h.CanUndoPhase(), 0u) << "one command only";
  h.Add(new XEndPhaseCmd(GPH_GUERILLA, GPH_COMBAT, RED), false, true);
  EXPECT_FALSE(h.CanBack());
  EXPECT_EQ(h.CanUndoPhase(), static_cast<uint32_t>(CMD_END_PHASE));
  h.Add(new XVictoryCmd, false, true);
  EXPECT_TRUE(h.CanBack());
}

TEST(History, StoreAfterBackWritesOnlyTheApplied) {
  Game g;
  XHistory& h = *g->turn_history;
  h.Add(new XEndTurnCmd(RED), false, true);
  h.Add(new XVictoryCmd, false, true);
  h.Back();
  XMemoryStream out;
  ASSERT_TRUE(h.Store(&out));
  // Only the end of turn is written: 12 header bytes and 4 of payload. The undone victory command
  // is still in the list but adds nothing.
  EXPECT_EQ(out.Size(), 12 + 4);
}

TEST(History, RedoRebuildsAGameFromItsCommands) {
  Game g;
  // Ownership is set directly on the game and is not a command, so the second game needs the same
  // call before the replay can match.
  Own(g, 1, RED);
  XHistory& h = *g->turn_history;
  h.Add(Tank(2, 4), false, true);
  XUnit* tank = g->GetUnit(XPOS(2, 4));
  // The move names the tank by its id. The replay below can only match if the restored set-up
  // gives the tank that same id again.
  h.Add(new XMoveCmd(tank->id, tank->pos, XPOS(2, 8)), false, true);
  const std::string played = Dump(g.get());

  Game fresh;
  Own(fresh, 1, RED);
  XMemoryStream s;
  h.Store(&s);
  // Writing leaves the position at the end of the stream; without the rewind Restore would find
  // nothing to read.
  s.Seek(0, XSEEK_BEGIN);
  ASSERT_TRUE(fresh->turn_history->Restore(&s));
  EXPECT_TRUE(fresh->turn_history->IsAtEnd()) << "restored commands count as applied";
  // Restoring only fills the list and changes nothing on the board. RedoAll goes back to the start
  // and applies each command, although the position was at the end.
  EXPECT_TRUE(fresh->turn_history->RedoAll(false));
  EXPECT_EQ(Dump(fresh.get()), played);
}

// RedoAll gives up at the first command it cannot apply. Adding the bad country 77 did not stop
// the list from growing, but on replay it blocks the tank behind it, so the second game stays
// without units.
TEST(History, RedoTillNextStopsAtTheFirstFailure) {
  unittest::LogCapture log;
  Game g;
  XHistory& h = *g->turn_history;
  h.Add(new XDiscloseCountryCmd(77, RED), false, true);
  h.Add(Tank(2, 4), false, true);
  Game fresh;
  XMemoryStream s;
  h.Store(&s);
  s.Seek(0, XSEEK_BEGIN);
  fresh->turn_history->Restore(&s);
  EXPECT_FALSE(fresh->turn_history->RedoAll(false));
  EXPECT_TRUE(log.Contains("Could not apply command!"));
  EXPECT_EQ(fresh->all_units->GetCount(), 0);
}

// The three money commands mark how far a replay has come. Each sets the bank instead of adding to
// it: after 5 and 9 the bank holds 9, not 14.
TEST(History, RedoStepByStep) {
  Game g;
  XHistory& h = *g->turn_history;
  h.Add(new XMoneyCmd(1, MT_BANK, 5), false, true);
  h.Add(new XEndPhaseCmd(GPH_GUERILLA, GPH_COMBAT, RED), false, true);
  h.Add(new XMoneyCmd(1, MT_BANK, 9), false, true);
  h.Add(new XEndPhaseCmd(GPH_COMBAT, GPH_DEPLOYMENT, RED), false, true);
  h.Add(new XMoneyCmd(1, MT_BANK, 11), false, true);

  Game fresh;
  XMemoryStream s;
  h.Store(&s);
  s.Seek(0, XSEEK_BEGIN);
  XHistory& r = *fresh->turn_history;
  r.Restore(&s);
  // Stops in front of the command that ends the combat phase, not behind it. That phase end is
  // therefore still the next command.
  r.RedoFromBeginTillEndPhase(false, GPH_COMBAT);
  EXPECT_EQ(fresh.Country(1)->nBank, 9);
  ASSERT_NE(r.GetNextCommand(), nullptr);
  EXPECT_EQ(r.GetNextCommand()->GetType(), static_cast<uint32_t>(CMD_END_PHASE));
  // While a phase end is next, this gives the phase it leads to. Once RedoNext has applied it, the
  // next command is a money command and the answer is 0.
  EXPECT_EQ(r.IsNewPhaseNow(), GPH_DEPLOYMENT);
  EXPECT_TRUE(r.RedoNext(false));
  EXPECT_EQ(r.IsNewPhaseNow(), 0);
  r.RedoFromCurrentTillEnd(false);
  EXPECT_EQ(fresh.Country(1)->nBank, 11);
  EXPECT_TRUE(r.IsAtEnd());
  EXPECT_FALSE(r.RedoNext(false));
}

// This replay drops what fails and carries on, and still returns true. When a unit's move fails,
// its later moves go too, since they start from a hex it did not reach. Commands that do not
// concern the unit, like the money here, are kept.
TEST(History, RedoIfPossibleDropsAFailedCommandAndTheUnitsLaterOnes) {
  Game g;
  Own(g, 1, RED);
  XHistory& h = *g->turn_history;
  h.Add(Tank(2, 4), false, true);
  XUnit* tank = g->GetUnit(XPOS(2, 4));
  // The id is copied because the same number is looked up in the second game, where another unit
  // is placed before the set-up is replayed.
  const uint32_t id = tank->id;
  h.Add(new XMoveCmd(id, XPOS(2, 4), XPOS(2, 6)), false, true);
  h.Add(new XMoveCmd(id, XPOS(2, 6), XPOS(2, 8)), false, true);
  h.Add(new XMoneyCmd(1, MT_BANK, 3), false, true);

  // On a game where the first step is blocked, the tank's moves go.
  Game fresh;
  Own(fresh, 1, RED);
  // The green tank stands on (2, 6), the end of the first move, so the red tank has to stay on (2,
  // 4).
  fresh.Place(U_TANK, 2, 6, GREEN);
  XMemoryStream s;
  h.Store(&s);
  s.Seek(0, XSEEK_BEGIN);
  XHistory& r = *fresh->turn_history;
  r.Restore(&s);
  EXPECT_TRUE(r.RedoTillNextIfPossible(false));
  EXPECT_EQ(Types(r), (std::vector<uint32_t>{CMD_DUMB_SETUP, CMD_MONEY}));
  EXPECT_EQ(fresh->GetUnit(id)->pos, XPOS(2, 4));
  EXPECT_EQ(fresh.Country(1)->nBank, 3);
}

// By default a move is checked along its stored path, so a hex taken since then makes it fail.
// With header word 1 the stored path does not count, and any way to the destination will do.
TEST(History, AMoveWithHeaderWordOneIsTestedAgainstItsDestinationOnly) {
  Game g;
  XUnit* tank = g.Place(U_TANK_A, 2, 4, RED);
  XMoveCmd move(tank->id, tank->pos, XPOS(3, 7));
  // The command does not pass through Add here, so the test sets its game by hand before calling
  // CanBeMade.
  move.game = g.get();
  // A stored path through a hex that is now taken.
  move.path.push_back(PandR(XPOS(2, 6), 10));
  move.path.push_back(PandR(XPOS(3, 7), 20));
  // The step count is a separate field and has to agree with the two steps just pushed.
  move.nHexListSize = 2;
  g.Place(U_TANK, 2, 6, GREEN);
  EXPECT_EQ(move.CanBeMade(), 0);
  move.header = 1;
  EXPECT_NE(move.CanBeMade(), 0) << "the way by (3, 5) still fits";
}

// HasRecentCommand and RemoveLastCommand look back no further than the last phase end. The shot by
// unit 101 lies before it, so it is neither found nor removed, and the list keeps both commands.
TEST(History, RemovalReachesOnlyTheCurrentPhase) {
  Game g;
  XHistory& h = *g->turn_history;
  h.Add(new XFireCmd(4197, 101), false, true);
  h.Add(new XEndPhaseCmd(GPH_GUERILLA, GPH_COMBAT, RED), false, true);
  EXPECT_FALSE(h.HasRecentCommand(101));
  h.RemoveLastCommand(101);
  EXPECT_EQ(h.hlist.size(), 2u);

  h.Add(new XMoveCmd(101, XPOS(0, 0), XPOS(0, 2)), false, true);
  h.Add(new XMoveCmd(102, XPOS(0, 4), XPOS(0, 6)), false, true);
  EXPECT_TRUE(h.HasRecentCommand(101));
  // The last command of unit 101 is not the last in the list. It is taken out from in front of the
  // move by unit 102, which stays.
  h.RemoveLastCommand(101);
  EXPECT_EQ(Types(h), (std::vector<uint32_t>{CMD_FIRE, CMD_END_PHASE, CMD_MOVE}));
  EXPECT_EQ(h.hlist.back()->GetActiveUnit(), 102u);

  XBasicCmd* last = h.hlist.back();
  EXPECT_TRUE(h.RemoveCommand(last));
  EXPECT_FALSE(h.RemoveCommand(nullptr));
  EXPECT_EQ(h.hlist.size(), 2u);
}

// Bombing commands carry the city's id as the active unit, so one city can have several planes in
// the list. The strip number tells them apart: removing strip 2 leaves the bomb from strip 0.
// HasBombedThisPlane gives the victim's id, or 0 if there is none.
TEST(History, PlaneCommandsAreFoundByTheirStrip) {
  Game g;
  XHistory& h = *g->turn_history;
  const uint32_t city = XCountryList::GetCityID(1);
  h.Add(new XEndPhaseCmd(GPH_GUERILLA, GPH_COMBAT, RED), false, true);
  h.Add(new XBombCmd(city, 0, 4197), false, true);
  h.Add(new XBombCmd(city, 2, 4198), false, true);
  EXPECT_TRUE(h.HasRecentCommand(city, 2));
  EXPECT_FALSE(h.HasRecentCommand(city, 1));
  h.RemoveLastCommand(city, 2);
  EXPECT_EQ(h.HasBombedThisPlane(city, 2), 0u);
  EXPECT_EQ(h.HasBombedThisPlane(city, 0), 4197u);
}

// An empty history still answers: the phase is the end of a turn and red goes first, without an
// assertion. The later checks read fires, bombs and phase ends from one list.
TEST(History, TurnQueries) {
  Game g;
  XHistory& h = *g->turn_history;
  EXPECT_EQ(h.GetGamePhase(), GPH_END_TURN);
  {
    unittest::LogCapture log;
    EXPECT_EQ(h.WhoseTurnFirst(), RED);
    EXPECT_TRUE(log.Lines().empty()) << "no assertion for an empty history";
  }
  const uint32_t city = XCountryList::GetCityID(2);
  h.Add(new XFireCmd(4200, 101), false, true);
  h.Add(new XFireCmd(4201, 101), false, true);
  h.Add(new XBombCmd(city, 1, 4300), false, true);
  h.Add(new XBombCmd(city, 0, 0x12345), false, true);
  h.Add(new XEndPhaseCmd(GPH_COMBAT, GPH_DEPLOYMENT, GREEN), false, true);
  h.Add(new XEndTurnCmd(GREEN), false, true);

  // Unit 101 fired twice, and the queries give the first victim, 4200, not the later 4201.
  EXPECT_EQ(h.HasFired(101), 4200u);
  EXPECT_EQ(h.HasFired(101, -1), 4200u);
  EXPECT_EQ(h.GetVictim(102), 0u);
  ASSERT_NE(h.GetFireCmdFor(101, -1), nullptr);
  EXPECT_EQ(h.GetFireCmdFor(101, -1)->GetPassiveUnit(), 4200u);
  EXPECT_TRUE(h.HasBombedThisPlane(city, 1, 4300));
  EXPECT_FALSE(h.HasBombedThisPlane(city, 1, 4301));

  std::list<int> victims;
  EXPECT_TRUE(h.GetAllVictims(city, &victims));
  EXPECT_EQ(victims, (std::list<int>{4300, 0x12345}));
  std::list<short> pairs;
  EXPECT_TRUE(h.GetAllVictims(city, &pairs));
  // The list of shorts holds pairs of strip and victim, while the list of ints holds victims
  // alone. A short keeps the low 16 bits, so 0x12345 arrives as 0x2345.
  EXPECT_EQ(pairs, (std::list<short>{1, 4300, 0, 0x2345}));

  EXPECT_EQ(h.GetGamePhase(), GPH_DEPLOYMENT);
  EXPECT_EQ(h.WhoseTurnFirst(), GREEN);
  EXPECT_EQ(h.GetTurnNumber(GREEN), 1);
  EXPECT_EQ(h.GetTurnNumber(RED), 0);
  EXPECT_TRUE(h.isWaitingForTurn(GREEN));
  EXPECT_FALSE(h.isWaitingForTurn(RED));
}

// Spending is counted from the last phase end, while the count of bought units covers the whole
// list. Country 2 buys a tank before the phase end and a light bot after it, so its spending is 1,
// yet both tanks are counted.
TEST(History, DeploymentQueries) {
  Game g;
  Own(g, 1, RED);
  Own(g, 2, RED);
  g.Country(1)->nBank = 50;
  g.Country(2)->nBank = 50;
  g->game_phase = GPH_DEPLOYMENT;
  XHistory& h = *g->turn_history;
  h.Add(new XSetupCmd(U_TANK_A, 2, 10, 4, GPH_NONE, -1), false, true);
  {
    unittest::LogCapture log;
    EXPECT_EQ(h.GetMoneySpentForDeployment(2), 0) << "no phase end before";
    EXPECT_FALSE(log.Lines().empty());
  }
  h.Add(new XEndPhaseCmd(GPH_COMBAT, GPH_DEPLOYMENT, RED), false, true);
  h.Add(new XSetupCmd(U_TANK_A, 1, 2, 4, GPH_NONE, -1), false, true);
  h.Add(new XSetupCmd(U_HBOT_A, 1, 2, 6, GPH_NONE, -1), false, true);
  h.Add(new XSetupCmd(U_LBOT_A, 2, 10, 6, GPH_NONE, -1), false, true);
  h.Add(new XSetupCmd(U_FIGHTER_A, 1, 2, 2, GPH_NONE, -1), false, true);

  EXPECT_EQ(h.GetMoneySpentForDeployment(1), 2 + 4 + 3);
  EXPECT_EQ(h.GetMoneySpentForDeployment(2), 1);
  std::list<unsigned int> countries;
  h.GetAllCountries(&countries);
  EXPECT_EQ(countries, (std::list<unsigned int>{1, 2}));
  // The braces set the table to zero, so the counts below come only from this call.
  UNIT_TABLE bought{};
  h.CountAllEverBoughtUnits(&bought);
  EXPECT_EQ(bought[U_TANK_A], 2);
  EXPECT_EQ(bought[U_FIGHTER_A], 1);
  EXPECT_EQ(bought[U_LBOT_A], 1);
}

// TakeAll hands over the command objects themselves, which the equal pointer shows. The source
// ends up empty and at its end, and the tank stays on the board because nothing is undone.
TEST(History, CommandsMoveBetweenHistoriesWithoutCopies) {
  Game g;
  XHistory& turn = *g->turn_history;
  turn.Add(Tank(2, 4), false, true);
  turn.Add(new XEndTurnCmd(RED), false, true);
  XBasicCmd* first = turn.hlist.front();
  g->history->TakeAll(turn);
  EXPECT_TRUE(turn.hlist.empty());
  EXPECT_TRUE(turn.IsAtEnd());
  ASSERT_EQ(g->history->hlist.size(), 2u);
  EXPECT_EQ(g->history->hlist.front(), first);
  EXPECT_TRUE(g->history->IsAtEnd());
  EXPECT_EQ(g->all_units->GetCount(), 1) << "moving destroys nothing";
}

TEST(History, ShowArrowsOfAUnit) {
  Game g;
  XUnit* tank = g.Place(U_TANK_A, 2, 4, RED);
  XUnit* bot = g.Place(U_LBOT, 2, 6, GREEN);
  XHistory& h = *g->turn_history;
  h.Add(new XFireCmd(bot->id, tank->id), false, true);
  h.Add(new XFireCmd(9999, tank->id), false, true);  // a victim that is gone
  h.Add(new XBombCmd(tank->id, 0, 4300), false, true);
  // ShowArrows is not given the screen, so the recorder has to exist before the call. Creating it
  // after the commands keeps anything they draw out of the trace.
  cmdtest::RecordingScreen screen;
  h.ShowArrows(tank->id);
  // Three commands give two orders: the shot at 9999 draws no arrow, because that unit is not on
  // the board.
  EXPECT_EQ(screen.Trace(), "o6 o6");
  EXPECT_EQ(screen.orders[0].id2, bot->id);
  EXPECT_EQ(screen.orders[1].id2, 4300u);
  EXPECT_FLOAT_EQ(screen.orders[0].amount, 1.0f);
}

}  // namespace
