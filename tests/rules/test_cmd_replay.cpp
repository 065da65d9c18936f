// A game played as a scripted sequence of commands, stored and replayed into
// a fresh state, and the checks on commands received from the other player.
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "rules/game/firecmds.h"
#include "rules/game/history.h"
#include "rules/game/movecmds.h"
#include "rules/game/phasecmds.h"
#include "rules/game/received.h"
#include "rules/game/setupcmds.h"
#include "rules/stream_bytes.h"
#include "test_cmd_support.h"
#include "test_unit_support.h"

using namespace Windows;
using cmdtest::Dump;
using cmdtest::Game;
using cmdtest::Own;
using cmdtest::RecordingScreen;

namespace {

// Both countries' alliances: what the map and the scenario give before the
// first command.
void Sides(Game& g) {
  Own(g, 1, RED);
  Own(g, 2, GREEN);
}

XDumbSetupCmd* Placed(UNIT_TYPE t, unsigned int cid, int x, int y, uint32_t uid = 0,
                      int strip = -1) {
  auto* cmd = new XDumbSetupCmd(t, cid, x, y, strip);
  cmd->uid = uid;
  return cmd;
}

// Two turns of RED and one of GREEN: set-up, moves, fire, a bomb, a purchase,
// boarding, chat, the phase and turn ends. Every command can be made.
void PlayScript(XGameData* g) {
  XHistory& h = *g->history;
  auto add = [&h](XBasicCmd* cmd) { h.Add(cmd, true, true); };
  add(new XMoneyCmd(1, MT_BANK, 20));
  add(new XMoneyCmd(2, MT_BANK, 20));
  add(Placed(U_TANK_A, 1, 2, 4, 11));
  add(Placed(U_ARTILLERY_A, 1, 6, 6, 12));
  add(Placed(U_LTRANSP_A, 1, 2, 6, 13));
  add(Placed(U_FIGHTER_A, 1, 2, 2, 0, 0));
  add(Placed(U_TANK, 2, 8, 6, 4200));
  add(Placed(U_LBOT, 2, 10, 6, 4201));

  // RED, turn 1.
  add(new XEndPhaseCmd(GPH_GUERILLA, GPH_COMBAT, RED));
  add(new XMoveCmd(11, XPOS(2, 4), XPOS(4, 4)));
  add(new XFireCmd(4200, 12));
  add(new XEndPhaseCmd(GPH_COMBAT, GPH_DEPLOYMENT, RED));
  add(new XSetupCmd(U_LBOT_A, 1, 2, 8, GPH_DEPLOYMENT, -1));
  add(new XEndPhaseCmd(GPH_DEPLOYMENT, GPH_END_TURN, RED));
  add(new XEndTurnCmd(RED));

  // GREEN, turn 1.
  add(new XEndPhaseCmd(GPH_GUERILLA, GPH_COMBAT, GREEN));
  add(new XMoveCmd(4200, XPOS(8, 6), XPOS(7, 5)));
  add(new XFireCmd(12, 4200));
  add(new XMoveCmd(4201, XPOS(10, 6), XPOS(10, 8)));
  auto* chat = new XMessageCmd2;
  chat->SetText("your move");
  add(chat);
  add(new XEndPhaseCmd(GPH_COMBAT, GPH_END_TURN, GREEN));
  add(new XEndTurnCmd(GREEN));

  // RED, turn 2.
  add(new XEndPhaseCmd(GPH_GUERILLA, GPH_COMBAT, RED));
  add(new XMoveCmd(11, XPOS(4, 4), XPOS(6, 4)));
  add(new XFireCmd(4200, 11));
  add(new XBombCmd(XCountryList::GetCityID(1), 0, 4200));
  const uint32_t bot = g->GetUnit(XPOS(2, 8))->id;
  add(new XLoadCmd(bot, 13));
  add(new XEndPhaseCmd(GPH_COMBAT, GPH_DEPLOYMENT, RED));
  add(new XEndTurnCmd(RED));
}

TEST(Replay, AStoredGameReplaysToTheSameState) {
  Game played;
  Sides(played);
  played->game_phase = GPH_DEPLOYMENT;
  {
    RecordingScreen screen;
    PlayScript(played.get());
    EXPECT_FALSE(screen.orders.empty());
  }
  ASSERT_EQ(played->history->result, 1) << "every scripted command could be made";
  const std::string state = Dump(played.get());
  // The script did something: the GREEN tank was shot, shot and bombed, and
  // removed with the dead; the bought bot boarded the transport.
  EXPECT_EQ(played->GetUnit(4200u), nullptr);
  EXPECT_NE(played->GetUnit(4201u), nullptr);
  EXPECT_TRUE(played->GetUnit(played->GetUnit(13u)->passengers[0])->IsInside());

  XMemoryStream saved;
  ASSERT_TRUE(played->history->Store(&saved));

  Game replayed;
  Sides(replayed);
  replayed->game_phase = GPH_DEPLOYMENT;
  saved.Seek(0, XSEEK_BEGIN);
  ASSERT_TRUE(replayed->history->Restore(&saved));
  EXPECT_EQ(replayed->history->hlist.size(), played->history->hlist.size());
  ASSERT_TRUE(replayed->history->RedoAll(false));
  EXPECT_EQ(Dump(replayed.get()), state);

  // Stored again, the replayed history gives the same bytes.
  XMemoryStream again;
  replayed->history->Store(&again);
  EXPECT_EQ(again.Size(), saved.Size());
}

// The stored history with the byte at `at` of the first record of `type`
// (counted from the record's start: type, header word, payload size, then
// the payload) flipped, or empty when there is no such record.
std::vector<uint8_t> Flipped(std::vector<uint8_t> bytes, uint32_t type, size_t at) {
  for (size_t rec = 0; rec + kRecordHeaderSize <= bytes.size();) {
    const uint32_t size = GetLE<uint32_t>(&bytes[rec + 8]);
    if (GetLE<uint32_t>(&bytes[rec]) == type) {
      bytes[rec + at] ^= 0xFF;
      return bytes;
    }
    rec += kRecordHeaderSize + size;
  }
  return {};
}

// A saved history with one byte flipped: our own history still replays it
// as another game (a record skipped, a failed check logged and gone past),
// while the history of a saved game or a replay refuses it: the record of
// unknown type when it is read, the failed check where the replay meets it.
TEST(Replay, ADamagedSavedHistoryIsRefusedWhereOurOwnReplaysOn) {
  Game played;
  Sides(played);
  played->game_phase = GPH_DEPLOYMENT;
  PlayScript(played.get());
  XMemoryStream stored;
  played->history->Store(&stored);
  const std::vector<uint8_t> script = testenv::StreamBytes(stored);

  // Country 1 a hidden ally of RED that RED discloses and buys a tank in.
  auto hidden_ally = [](Game& g) {
    g.Country(1)->colSecretAlly = RED;
    g.Country(1)->am.amDisclosure = 10;
    Own(g, 2, GREEN);
  };
  XMemoryStream ally;
  XDiscloseCountryCmd(1, RED).Store(&ally);
  XSetupCmd(U_TANK_A, 1, 2, 4, GPH_DISCLOSE, -1).Store(&ally);
  const std::vector<uint8_t> disclosed = testenv::StreamBytes(ally);

  const size_t kPayload = kRecordHeaderSize;
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    std::function<void(Game&)> sides = Sides;
    bool read = true;            // RestoreSaved takes it
    bool skipped_fails = false;  // without the unknown record, a check fails
    const char* log = "Replay stopped: a command No. 3 failed its check";
  };
  // clang-format off
  const Case cases[] = {
      {.name = "the chat's type: a record of unknown type",
       .bytes = Flipped(script, CMD_MESSAGE2, 0),
       .read = false,
       .log = "History Recieved unknown command!"},
      {.name = "the top byte of RED's bank: its purchase cannot be paid",
       .bytes = Flipped(script, CMD_MONEY, kPayload + 11)},
      {.name = "the disclosure's type: RED's tank attacks its own country",
       .bytes = Flipped(disclosed, CMD_DISCLOSE_COUNTRY, 0),
       .sides = hidden_ally,
       .read = false,
       .skipped_fails = true,
       .log = "History Recieved unknown command!"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.bytes.empty());
    XMemoryStream in;
    {
      Game own;
      c.sides(own);
      testenv::FillStream(in, c.bytes);
      ASSERT_TRUE(own->history->Restore(&in));
      EXPECT_TRUE(own->history->RedoAll(false)) << "our own history replays on";
    }
    Game saved;
    c.sides(saved);
    const std::string before = Dump(saved.get());
    unittest::LogCapture log;
    testenv::FillStream(in, c.bytes);
    EXPECT_EQ(saved->history->RestoreSaved(&in), c.read);
    if (c.read) {
      EXPECT_FALSE(saved->history->RedoAllSaved(false));
    } else {
      EXPECT_TRUE(saved->history->hlist.empty());
      EXPECT_EQ(Dump(saved.get()), before);
    }
    EXPECT_TRUE(log.Contains(c.log));
    if (c.skipped_fails) {
      // Read leniently, the game it leaves fails a check on the way.
      testenv::FillStream(in, c.bytes);
      ASSERT_TRUE(saved->history->Restore(&in));
      EXPECT_FALSE(saved->history->RedoAllSaved(false));
      EXPECT_TRUE(log.Contains("Attack of own country prohibited"));
    }
  }

  // Undamaged, both replay whole; and so does the scenario's set-up that
  // the game takes past a failed check when it begins: a placement of a
  // unit in its side's hidden ally, money of a kind there is not, the
  // capital of no country. Money may be any amount.
  auto records = [](std::initializer_list<XBasicCmd*> cmds) {
    XMemoryStream out;
    for (XBasicCmd* cmd : cmds) {
      cmd->Store(&out);
      delete cmd;
    }
    return testenv::StreamBytes(out);
  };
  struct Whole {
    const char* name;
    std::vector<uint8_t> bytes;
    std::function<void(Game&)> sides;
    int failed_checks = 0;
  };
  const Whole wholes[] = {
      {.name = "the played game", .bytes = script, .sides = Sides},
      {.name = "a disclosure and a purchase", .bytes = disclosed, .sides = hidden_ally},
      {.name = "a placement in a hidden ally",
       .bytes = records({new XDumbSetupCmd(U_TANK_A, 1, 2, 4, -1)}),
       .sides = hidden_ally,
       .failed_checks = 1},
      {.name = "money of kind 9 and the capital of country 77",
       .bytes = records({new XMoneyCmd(1, 9, 20), new XChangeCapColorCmd(77, RED)}),
       .sides = Sides,
       .failed_checks = 2},
      {.name = "a bank of two million, then a purchase",
       .bytes = records({new XMoneyCmd(1, MT_BANK, 2000000),
                         new XSetupCmd(U_LBOT_A, 1, 2, 8, GPH_DEPLOYMENT, -1)}),
       .sides = Sides},
      {.name = "a purchase beyond the money in GOD_MODE",
       .bytes = records({new XSetupCmd(U_LBOT_A, 1, 2, 8, GPH_DEPLOYMENT, -1)}),
       .sides = [](Game& g) {
         Sides(g);
         g->GOD_MODE = 1;
       }}};
  for (const Whole& w : wholes) {
    SCOPED_TRACE(w.name);
    Game g;
    w.sides(g);
    XMemoryStream in;
    testenv::FillStream(in, w.bytes);
    ASSERT_TRUE(g->history->RestoreSaved(&in));
    EXPECT_TRUE(g->history->RedoAllSaved(false));
    EXPECT_EQ(g->failed_checks, w.failed_checks);
  }
}

// ---- Commands from the other player --------------------------------------------

// RED plays this game state; GREEN's commands arrive. A RED tank at (7, 5)
// stands next to a GREEN tank at (8, 6); GREEN holds country 2 with money.
struct Received {
  Received() {
    Sides(g);
    red_tank = g.Place(U_TANK_A, 7, 5, RED);
    green_tank = g.Place(U_TANK, 8, 6, GREEN);
    g.Country(2)->nBank = 20;
    g.Country(2)->colLastBorder = g.Country(2)->GetBorderColor(g->logic_map);
    g->game_phase = GPH_SHOW_MOVEMENT;
  }
  Game g;
  XUnit* red_tank = nullptr;
  XUnit* green_tank = nullptr;
};

// GREEN's disclosure of its hidden ally Bland after `made` disclosures in
// its first turn, or in a later one (a first turn of GREEN ended before).
XDiscloseCountryCmd* PastDisclosures(Received& r, int made, bool later) {
  if (later) r.g->history->Add(new XEndTurnCmd(GREEN), false, false);
  r.g.Country(2)->bDisclosed = 0;
  r.g->disclosed_this_turn = made;
  return new XDiscloseCountryCmd(2, GREEN);
}

TEST(Received, OnlyTheSendersOwnLegalCommandsPass) {
  struct Case {
    const char* name;
    std::function<XBasicCmd*(Received&)> make;
    bool accepted;
  };
  // clang-format off
  const Case cases[] = {
      {.name = "a move of its own tank",
       .make = [](Received& r) { return new XMoveCmd(r.green_tank->id, r.green_tank->pos, XPOS(8, 8)); },
       .accepted = true},
      {.name = "a move of the other side's tank",
       .make = [](Received& r) { return new XMoveCmd(r.red_tank->id, r.red_tank->pos, XPOS(7, 7)); },
       .accepted = false},
      {.name = "a move out of reach",
       .make = [](Received& r) { return new XMoveCmd(r.green_tank->id, r.green_tank->pos, XPOS(12, 0)); },
       .accepted = false},
      {.name = "fire by its own tank",
       .make = [](Received& r) { return new XFireCmd(r.red_tank->id, r.green_tank->id); },
       .accepted = true},
      {.name = "fire by the other side's tank",
       .make = [](Received& r) { return new XFireCmd(r.green_tank->id, r.red_tank->id); },
       .accepted = false},
      {.name = "a purchase in its own country",
       .make = [](Received&) {
         auto* c = new XSetupCmd(U_TANK, 2, 10, 4, GPH_DEPLOYMENT, -1);
         c->uid = 4300;
         return c;
       },
       .accepted = true},
      {.name = "a purchase of the other race's type",
       .make = [](Received&) {
         auto* c = new XSetupCmd(U_TANK_A, 2, 10, 4, GPH_DEPLOYMENT, -1);
         c->uid = 4300;
         return c;
       },
       .accepted = false},
      {.name = "a purchase with the other side's unit id",
       .make = [](Received&) {
         auto* c = new XSetupCmd(U_TANK, 2, 10, 4, GPH_DEPLOYMENT, -1);
         c->uid = 300;
         return c;
       },
       .accepted = false},
      {.name = "a purchase paid by another country than the hex's",
       .make = [](Received&) {
         auto* c = new XSetupCmd(U_TANK, 2, 2, 4, GPH_DEPLOYMENT, -1);
         c->uid = 4300;
         return c;
       },
       .accepted = false},
      {.name = "a purchase reusing a unit id",
       .make = [](Received& r) {
         auto* c = new XSetupCmd(U_TANK, 2, 10, 4, GPH_DEPLOYMENT, -1);
         c->uid = r.green_tank->id;
         return c;
       },
       .accepted = false},
      {.name = "a bomb from the other side's capital",
       .make = [](Received& r) { return new XBombCmd(XCountryList::GetCityID(1), 0, r.red_tank->id); },
       .accepted = false},
      {.name = "its own end of phase",
       .make = [](Received&) { return new XEndPhaseCmd(GPH_COMBAT, GPH_DEPLOYMENT, GREEN); },
       .accepted = true},
      {.name = "an end of phase into no phase",
       .make = [](Received&) { return new XEndPhaseCmd(GPH_COMBAT, 99, GREEN); },
       .accepted = false},
      {.name = "the other side's end of turn",
       .make = [](Received&) { return new XEndTurnCmd(RED); },
       .accepted = false},
      {.name = "its own end of turn",
       .make = [](Received&) { return new XEndTurnCmd(GREEN); },
       .accepted = true},
      {.name = "a disclosure of a country already disclosed",
       .make = [](Received&) { return new XDiscloseCountryCmd(2, GREEN); },
       .accepted = false},
      {.name = "a first-turn disclosure within the sender's count",
       .make = [](Received& r) { return PastDisclosures(r, 1, false); },
       .accepted = true},
      {.name = "a first-turn disclosure past the sender's count",
       .make = [](Received& r) { return PastDisclosures(r, 2, false); },
       .accepted = false},
      {.name = "a later turn's disclosure past the sender's count",
       .make = [](Received& r) { return PastDisclosures(r, 1, true); },
       .accepted = false},
      {.name = "money", .make = [](Received&) { return new XMoneyCmd(2, MT_BANK, 9999); },
       .accepted = false},
      {.name = "a scenario placement",
       .make = [](Received&) { return Placed(U_TANK, 2, 10, 4, 4300); },
       .accepted = false},
      {.name = "chat", .make = [](Received&) { return new XMessageCmd2; }, .accepted = true},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    unittest::LogCapture log;
    Received r;
    std::unique_ptr<XBasicCmd> cmd(c.make(r));
    EXPECT_EQ(CheckReceivedCommand(r.g.get(), cmd.get(), GREEN), c.accepted);
    EXPECT_EQ(log.Contains("Refused a command"), !c.accepted);
    cmd->game = nullptr;
  }
}

TEST(Received, ATurnStopsAtTheFirstRefusedCommand) {
  Received r;
  const uint32_t green = r.green_tank->id;
  XMemoryStream turn;
  XEndPhaseCmd(GPH_GUERILLA, GPH_COMBAT, GREEN).Store(&turn);
  XFireCmd(r.red_tank->id, green).Store(&turn);
  XFireCmd(green, r.red_tank->id).Store(&turn);  // RED's tank, sent by GREEN
  XEndTurnCmd(GREEN).Store(&turn);
  turn.Seek(0, XSEEK_BEGIN);

  XHistory& h = *r.g->turn_history;
  ASSERT_TRUE(h.RestoreReceived(&turn));
  h.SetNextToBegin();
  EXPECT_FALSE(h.RedoReceivedTillEnd(false, GREEN));
  EXPECT_EQ(r.red_tank->hp, 5 - 2) << "the legal shot was applied";
  EXPECT_EQ(r.green_tank->hp, 5) << "the forged shot was not";
  ASSERT_NE(h.GetNextCommand(), nullptr);
  EXPECT_EQ(h.GetNextCommand()->GetType(), static_cast<uint32_t>(CMD_FIRE));
}

// What is read of a received turn is kept between checks in order, and read
// again from the turn's start after a jump: each check gives the result of a
// walk from the start.
TEST(Received, ATurnIsReadOnOrAfterAJumpFromItsStart) {
  Received r;
  XEndPhaseCmd combat(GPH_GUERILLA, GPH_COMBAT, GREEN);
  XFireCmd first(r.red_tank->id, r.green_tank->id);
  XFireCmd again(r.red_tank->id, r.green_tank->id);
  const TurnCommands turn = {&combat, &first, &again};
  struct Step {
    int at;
    bool passed;
  };
  // Fire first at 2 (it fired at 1), back to 1, the same again, from the start.
  const Step steps[] = {{2, false}, {1, true}, {1, true},  {2, false}, {2, false},
                        {0, true},  {1, true}, {2, false}, {0, true},  {2, false}};
  ReceivedTurnWalk walk;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.at);
    EXPECT_EQ(walk.Check(r.g.get(), turn, std::next(turn.begin(), step.at), GREEN), step.passed);
  }
  EXPECT_FALSE(walk.Check(r.g.get(), turn, turn.end(), GREEN));
}

// A move along the cheapest path, recorded with the cost it pays.
XMoveCmd* Walked(Received& r, XUnit* unit, XPOS to, int paid_less = 0) {
  auto* move = new XMoveCmd(unit->id, unit->pos, to);
  myTable<bool> prohibited;
  r.g->BuildStdProhibitedTbl(prohibited, unit->color);
  const int cost = r.g->GetOptimalPathAndCost(move->path, unit, to, unit->GetMP(0), prohibited);
  move->nHexListSize = static_cast<int32_t>(move->path.size());
  move->path_cost = cost - paid_less;
  return move;
}

XSetupCmd* Bought(int x, int y, uint32_t uid, int phase = GPH_DEPLOYMENT) {
  auto* setup = new XSetupCmd(U_TANK, 2, x, y, static_cast<GAME_PHASE>(phase), -1);
  setup->uid = uid;
  return setup;
}

// GREEN's turns that start legally and then give one command a player's
// click could not give at that point: the turn stops at it, refused, and the
// game is as after the legal start alone.
TEST(Received, AForgedTurnIsRefusedWhereAClickWouldBe) {
  using Cmds = std::vector<XBasicCmd*>;
  struct Case {
    const char* name;
    std::function<void(Received&)> prepare = [](Received&) {};
    std::function<Cmds(Received&)> legal;
    std::function<XBasicCmd*(Received&)> forged;
  };
  auto combat = [](Cmds more) {
    more.insert(more.begin(), new XEndPhaseCmd(GPH_GUERILLA, GPH_COMBAT, GREEN));
    return more;
  };
  auto deployment = [](Cmds more) {
    more.insert(more.begin(), {new XEndPhaseCmd(GPH_GUERILLA, GPH_COMBAT, GREEN),
                               new XEndPhaseCmd(GPH_COMBAT, GPH_DEPLOYMENT, GREEN)});
    return more;
  };
  const uint32_t capital = XCountryList::GetCityID(2);
  // clang-format off
  const Case cases[] = {
      {.name = "a second shot of one unit at the same victim",
       .legal = [&](Received& r) { return combat({new XFireCmd(r.red_tank->id, r.green_tank->id)}); },
       .forged = [](Received& r) { return new XFireCmd(r.red_tank->id, r.green_tank->id); }},
      {.name = "a move with its points spent",
       .legal = [&](Received& r) { return combat({Walked(r, r.green_tank, XPOS(8, 8))}); },
       .forged = [](Received& r) { return new XMoveCmd(r.green_tank->id, XPOS(8, 8), XPOS(8, 7)); }},
      {.name = "a move that pays less than its path",
       .legal = [&](Received&) { return combat({}); },
       .forged = [](Received& r) { return Walked(r, r.green_tank, XPOS(8, 8), 1); }},
      {.name = "a move from a hex the unit is not on",
       .legal = [&](Received&) { return combat({}); },
       .forged = [](Received& r) { return new XMoveCmd(r.green_tank->id, XPOS(9, 6), XPOS(9, 7)); }},
      {.name = "a purchase beyond the money",
       .prepare =
           [](Received& r) {
             XCountry* country = r.g.Country(2);
             country->nBank = XUnit::Get(U_TANK)->price;
             country->am.amTotalRevenue = 0;  // no revenue on entering the deployment
           },
       .legal = [&](Received&) { return deployment({Bought(10, 4, 4300)}); },
       .forged = [](Received&) { return Bought(12, 4, 4301); }},
      {.name = "a purchase paid with another phase's money",
       .legal = [&](Received&) { return deployment({}); },
       .forged = [](Received&) { return Bought(10, 4, 4300, GPH_DISCLOSE); }},
      {.name = "a second bomb of one plane",
       .prepare =
           [](Received& r) {
             std::unique_ptr<XDumbSetupCmd> plane(Placed(U_FIGHTER, 2, 8, 2, 0, 0));
             plane->game = r.g.get();
             plane->ApplyCommand(false);
           },
       .legal = [&](Received& r) { return combat({new XBombCmd(capital, 0, r.red_tank->id)}); },
       .forged = [&](Received& r) { return new XBombCmd(capital, 0, r.red_tank->id); }},
      {.name = "fire in the deployment phase",
       .legal = [&](Received&) { return deployment({}); },
       .forged = [](Received& r) { return new XFireCmd(r.red_tank->id, r.green_tank->id); }},
      {.name = "a move in the guerrilla phase",
       .legal = [&](Received&) { return Cmds{}; },
       .forged = [](Received& r) { return new XMoveCmd(r.green_tank->id, r.green_tank->pos, XPOS(8, 8)); }},
      {.name = "an end of a phase the turn is not in",
       .legal = [&](Received&) { return combat({}); },
       .forged = [](Received&) { return new XEndPhaseCmd(GPH_DEPLOYMENT, GPH_END_TURN, GREEN); }},
      {.name = "an end of turn in the combat phase",
       .legal = [&](Received&) { return combat({}); },
       .forged = [](Received&) { return new XEndTurnCmd(GREEN); }},
      {.name = "a second turn after the end of turn",
       .legal = [&](Received& r) {
         return combat({new XFireCmd(r.red_tank->id, r.green_tank->id),
                        new XEndPhaseCmd(GPH_COMBAT, GPH_END_TURN, GREEN), new XEndTurnCmd(GREEN)});
       },
       .forged = [](Received&) { return new XEndPhaseCmd(GPH_GUERILLA, GPH_COMBAT, GREEN); }},
      {.name = "chat after the end of turn",
       .legal = [&](Received&) {
         return combat({new XEndPhaseCmd(GPH_COMBAT, GPH_END_TURN, GREEN), new XEndTurnCmd(GREEN)});
       },
       .forged = [](Received&) { return new XMessageCmd2; }},
  };
  // clang-format on
  // Sends the legal start (and the forged command) and replays them.
  auto play = [](Received& r, const Case& c, bool forge) {
    c.prepare(r);
    Cmds cmds = c.legal(r);
    XMemoryStream turn;
    for (XBasicCmd* cmd : cmds) {
      cmd->game = r.g.get();
      cmd->Store(&turn);
    }
    // The forged command is made on the state the legal start leaves.
    XHistory& h = *r.g->turn_history;
    turn.Seek(0, XSEEK_BEGIN);
    EXPECT_TRUE(h.RestoreReceived(&turn));
    h.SetNextToBegin();
    const bool legal = h.RedoReceivedTillEnd(false, GREEN);
    for (XBasicCmd* cmd : cmds) {
      if (auto* setup = dynamic_cast<XUnitSetupCmd*>(cmd)) setup->uid = 0;
      delete cmd;
    }
    if (!forge) return legal;
    std::unique_ptr<XBasicCmd> forged(c.forged(r));
    XMemoryStream more;
    forged->Store(&more);
    more.Seek(0, XSEEK_BEGIN);
    const size_t applied = h.hlist.size();
    EXPECT_TRUE(h.RestoreReceived(&more));
    h.next = std::next(h.hlist.begin(), static_cast<long>(applied));
    return legal && h.RedoReceivedTillEnd(false, GREEN);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Received legal_only;
    ASSERT_TRUE(play(legal_only, c, false)) << "the legal start is accepted";
    Received forged;
    unittest::LogCapture log;
    EXPECT_FALSE(play(forged, c, true));
    EXPECT_TRUE(log.Contains("Refused a command")) << "the refusal is logged";
    EXPECT_EQ(Dump(forged.g.get()), Dump(legal_only.g.get()))
        << "the forged command took no effect";
  }
}

TEST(Received, AStreamWithAScenarioCommandIsRefusedWhole) {
  Received r;
  XMemoryStream turn;
  XEndPhaseCmd(GPH_GUERILLA, GPH_COMBAT, GREEN).Store(&turn);
  XMoneyCmd(2, MT_BANK, 9999).Store(&turn);
  turn.Seek(0, XSEEK_BEGIN);
  XHistory& h = *r.g->turn_history;
  EXPECT_FALSE(h.RestoreReceived(&turn));
  EXPECT_TRUE(h.hlist.empty());
}

}  // namespace
