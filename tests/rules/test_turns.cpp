// Game states built from a scenario script and for a replay, turns passed
// to a computer side and between hot-seat sides, and the score statistics
// of a finished game.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game_fixture.h"
#include "rules/data/stream.h"
#include "rules/game/scenario.h"
#include "turn_fixture.h"

using namespace turntest;

namespace {

class Turns : public ::testing::Test {
 protected:
  void SetUp() override {
    script = res.Script("duel.scn", DuelScript());
    countries = std::make_unique<ScenarioCountries>(script.c_str());
  }
  ResourcesDir res;
  std::string script;
  std::unique_ptr<ScenarioCountries> countries;
};

TEST_F(Turns, ScriptGameStatesOfBothSides) {
  auto person = FromScript(script.c_str(), 0, GT_SCENARIO, PT_HUMAN, countries->get());
  auto computer = FromScript(script.c_str(), 1, GT_SCENARIO, PT_AI, countries->get());
  ASSERT_EQ(person->initialized, 1);
  ASSERT_EQ(computer->initialized, 1);
  EXPECT_STREQ(person->map_name, "duel.map");
  EXPECT_STREQ(person->scenario_title, "Duel");
  EXPECT_STREQ(person->script_name, "duel.scn");
  EXPECT_EQ(person->script_type, SCT_SCENARIO);
  EXPECT_EQ(person->player->color, RED);
  EXPECT_EQ(person->opponent->color, GREEN);
  EXPECT_STREQ(computer->player->player_name, "AI");
  EXPECT_EQ(computer->player->color, GREEN);
  // A local side starts by showing what came before its first turn.
  EXPECT_EQ(person->start_phase, GPH_COMBAT);
  EXPECT_EQ(person->game_phase, GPH_SHOW_MOVEMENT);
  EXPECT_EQ(computer->start_phase, GPH_END_TURN);
  EXPECT_EQ(person->player->victory_list, (myList<unsigned int>{4097, 4098}));
  EXPECT_EQ(computer->player->victory_list, (myList<unsigned int>{1, 2}));
  // The script's commands were applied into history on both sides alike.
  EXPECT_TRUE(person->turn_history->hlist.empty());
  EXPECT_EQ(person->history->hlist.size(), 8u) << "2 countries x 2 commands, 4 units";
  ASSERT_NE(person->GetUnit(4097u), nullptr);
  EXPECT_TRUE(person->GetCountry(1u)->isDisclosed());
  EXPECT_EQ(Board(person.get()), Board(computer.get()));
  EXPECT_EQ(person->start_country_list->GetCountryCount(), 2);
}

TEST_F(Turns, DisclosuresCountInTheTurnButNotInTheSetUp) {
  // The script discloses one ally of each colour while it sets the game up.
  auto red = FromScript(script.c_str(), 0, GT_SCENARIO, PT_HUMAN, countries->get());
  auto green = FromScript(script.c_str(), 1, GT_SCENARIO, PT_AI, countries->get());
  for (XGameData* side : {red.get(), green.get()}) {
    SCOPED_TRACE(side->player->color);
    EXPECT_EQ(side->disclosed_this_turn, 0) << "the set-up is nobody's turn";
    // Every disclosure applied counts, whichever side made it; the end of
    // that side's turn sets the count back.
    const COLOR other = side->player->color == RED ? GREEN : RED;
    XDiscloseCountryCmd theirs(1, other);
    theirs.game = side;
    theirs.ApplyCommand(false);
    EXPECT_EQ(side->disclosed_this_turn, 1);
    XEndTurnCmd end(other);
    end.game = side;
    end.ApplyCommand(false);
    EXPECT_EQ(side->disclosed_this_turn, 0);
    XDiscloseCountryCmd mine(2, side->player->color);
    mine.game = side;
    mine.ApplyCommand(false);
    EXPECT_EQ(side->disclosed_this_turn, 1);
  }
}

TEST_F(Turns, ScriptStartPhasesAndFailures) {
  struct Case {
    const char* name;
    std::string script;
    GAME_PHASE phase = GPH_NONE;
    int initialized = 1;
  };
  const std::string head = "TYPE, SCENARIO\nMAP, \"duel.map\"\n";
  const Case cases[] = {
      {.name = "no start phase", .script = head, .phase = GPH_DISCLOSE},
      {.name = "a start phase",
       .script = head + "PLAYER, 1, PLAYER, ALIENS, COMBAT\nPLAYER, 2, AI, HUMANS, COMBAT\n",
       .phase = GPH_SHOW_MOVEMENT},
      {.name = "deathmatch",
       .script = "TYPE, DEATHMATCH\nMAP, \"duel.map\"\n",
       .phase = GPH_DISCLOSE},
      {.name = "a bad line", .script = head + "NOPE, 1\n", .initialized = 0},
      {.name = "a missing map", .script = "TYPE, SCENARIO\nMAP, \"gone.map\"\n", .initialized = 0},
  };
  for (const Case& c : cases) {
    const std::string file = res.Script("case.scn", c.script);
    XGameData game(0, file.c_str(), GT_SCENARIO, 0, PT_HUMAN, nullptr, true, false);
    EXPECT_EQ(game.initialized, c.initialized) << c.name;
    if (c.initialized) {
      EXPECT_EQ(game.game_phase, c.phase) << c.name;
    }
  }
  XGameData deathmatch(0, res.Script("dm.scn", "TYPE, DEATHMATCH\nMAP, \"duel.map\"\n").c_str(),
                       GT_DEATHMATCH, 0, PT_HUMAN, nullptr, true, false);
  EXPECT_EQ(deathmatch.is_deathmatch, 1);
  EXPECT_EQ(deathmatch.player->first_check_turn, 4);
  EXPECT_EQ(deathmatch.opponent->first_check_turn, 4);
  XGameData missing(0, "none.scn", GT_SCENARIO, 0, PT_HUMAN, nullptr, true, false);
  EXPECT_EQ(missing.initialized, 0);
}

TEST_F(Turns, ScriptWithoutItsCommandsAndWithDisabledTypes) {
  const std::string file =
      res.Script("dis.scn", DuelScript() + "DISABLE, " + _units_data[U_TANK].name + "\nDISABLE, " +
                                _units_data[U_TANK_A].name + "\nDISABLE, TRANSPORTS\n");
  XGameData game(0, file.c_str(), GT_SCENARIO, 0, PT_HUMAN, countries->get(), false, true);
  ASSERT_EQ(game.initialized, 1);
  EXPECT_TRUE(game.history->hlist.empty());
  EXPECT_TRUE(game.turn_history->hlist.empty());
  EXPECT_EQ(game.GetUnit(4097u), nullptr);
  // The computer plays the humans: an alien type is read as its human twin.
  ASSERT_NE(game.GetDisabledUnits(), nullptr);
  EXPECT_EQ(*game.GetDisabledUnits(), (myList<int>{U_TANK, U_LTRANSP, U_NTRANSP}));
}

// Both sides play until one wins: the person's turns reach the computer side
// through pBuffer inside SendTurn, and the computer's come back the same way.
TEST_F(Turns, AComputerGamePlaysToVictory) {
  auto person = FromScript(script.c_str(), 0, GT_SCENARIO, PT_HUMAN, countries->get());
  auto computer = FromScript(script.c_str(), 1, GT_SCENARIO, PT_AI, countries->get());
  ASSERT_TRUE(person->initialized && computer->initialized);

  UNIT_TABLE none{};
  person->GetCasualtyUnitStats(&none);
  EXPECT_EQ(none, UNIT_TABLE{});
  EXPECT_FLOAT_EQ(person->GetLostRatio(), 1.0f);

  int turns = 0;
  ASSERT_EQ(PlayAgainstComputer(*person, *computer, 40, &turns), CHV_VICTORY)
      << "after " << turns << " turns";
  EXPECT_GT(turns, 1);
  EXPECT_EQ(computer->scenario->CheckForVictory(false), CHV_LOOSE);

  // The score: both GREEN units were lost.
  UNIT_TABLE lost{};
  person->GetCasualtyUnitStats(&lost);
  EXPECT_EQ(lost[U_LBOT], 1);
  EXPECT_EQ(lost[U_TANK], 1);
  const int mine = lost[U_TANK_A] * _units_data[U_TANK_A].price;
  const int enemy = _units_data[U_LBOT].price + _units_data[U_TANK].price;
  EXPECT_FLOAT_EQ(person->GetLostRatio(), static_cast<float>(enemy + 1) / (mine + 1));

  // The whole game replays from its stored history onto the starting map.
  XMemoryStream stored;
  person->history->Store(&stored);
  stored.Seek(0, XSEEK_BEGIN);
  XGameData replay("duel.map", countries->get(), &stored, ALIENS);
  ASSERT_EQ(replay.initialized, 1);
  EXPECT_EQ(replay.game_type, GT_REPLAY);
  EXPECT_EQ(replay.game_phase, GPH_SHOW_MOVEMENT);
  EXPECT_EQ(replay.start_phase, GPH_END_TURN);
  EXPECT_EQ(replay.opponent->color, GREEN);
  EXPECT_TRUE(replay.turn_history->IsAtBegin());
  ASSERT_TRUE(replay.turn_history->RedoAll(false));
  EXPECT_EQ(Board(&replay), Board(person.get()));
}

TEST_F(Turns, ReplayOfADamagedStreamIsNotInitialized) {
  // A payload above the limit; a record of unknown type after a good one.
  const std::vector<std::vector<uint32_t>> streams = {{CMD_MOVE, 2, 5000},
                                                      {CMD_END_TURN, 2, 4, RED, 0xDF, 2, 0}};
  for (const std::vector<uint32_t>& words : streams) {
    XMemoryStream bad;
    for (const uint32_t w : words) WriteLE<uint32_t>(&bad, w);
    bad.Seek(0, XSEEK_BEGIN);
    XGameData replay("duel.map", countries->get(), &bad, HUMANS);
    EXPECT_EQ(replay.initialized, 0);
    EXPECT_TRUE(replay.turn_history->hlist.empty());
    EXPECT_EQ(replay.player->color, GREEN);
  }
}

TEST_F(Turns, TheComputerSideReadsTheBufferWhateverTheFlag) {
  auto computer = FromScript(script.c_str(), 1, GT_SCENARIO, PT_AI, countries->get());
  XGameData::pBuffer->Clear();
  XEndTurnCmd(RED).Store(XGameData::pBuffer);
  XGameData::bTurnMade = 0;
  EXPECT_EQ(computer->ReciveTurn(), 1);
  EXPECT_EQ(CountType(*computer->turn_history, CMD_END_TURN, RED), 1);
  // Its own turn sets the flag and calls no computer player.
  computer->turn_history->Clear();
  PlayTurn(*computer);
  EXPECT_EQ(computer->SendTurn(), 1);
  EXPECT_EQ(XGameData::bTurnMade, 1);
  XGameData::bTurnMade = 0;
}

// Hot seat: RED's first turn is held back and handed on with its second;
// from the third on, each turn goes alone.
TEST_F(Turns, HotSeatHoldsBackRedsFirstTurn) {
  auto red = FromScript(script.c_str(), 0, GT_HOTSEAT, PT_HUMAN, countries->get());
  auto green = FromScript(script.c_str(), 1, GT_HOTSEAT, PT_HUMAN, countries->get());
  ASSERT_TRUE(red->initialized && green->initialized);
  // One step of a unit inside its own country per turn: the held-back turn
  // cannot meet the other side's moves.
  auto step = [](XGameData& g, unsigned uid, XPOS to) {
    const COLOR c = g.player->color;
    Add(g, new XEndPhaseCmd(GPH_GUERILLA, GPH_COMBAT, c));
    Add(g, new XMoveCmd(uid, g.GetUnit(uid)->pos, to));
    Add(g, new XEndPhaseCmd(GPH_COMBAT, GPH_END_TURN, c));
    Add(g, new XEndTurnCmd(c));
  };
  auto handOver = [](XGameData& from, XGameData& to) {
    EXPECT_EQ(from.SendTurn(), 1);
    EXPECT_TRUE(from.turn_history->hlist.empty());
    EXPECT_EQ(to.ReciveTurn(), 1);
    return CountType(*to.turn_history, CMD_END_TURN, from.player->color);
  };

  step(*red, 1, {4, 2});
  EXPECT_EQ(handOver(*red, *green), 0) << "the first turn is held back";
  EXPECT_EQ(XGameData::pBuffer->Size(), 0);
  EXPECT_GT(red->first_turns_stream.Size(), 0);
  EXPECT_EQ(red->GetTurnNumber(RED), 1);
  ShowReceived(*green);

  step(*green, 4097, {10, 2});
  EXPECT_EQ(handOver(*green, *red), 1);
  ASSERT_TRUE(ShowReceived(*red));

  step(*red, 1, {4, 0});
  EXPECT_EQ(handOver(*red, *green), 2) << "the second carries the first";
  EXPECT_EQ(XGameData::pBuffer->Size(), red->first_turns_stream.Size());
  ASSERT_TRUE(ShowReceived(*green));
  EXPECT_EQ(Board(green.get()), Board(red.get()));

  step(*green, 4097, {10, 0});
  EXPECT_EQ(handOver(*green, *red), 1);
  ASSERT_TRUE(ShowReceived(*red));
  const int held = red->first_turns_stream.Size();
  step(*red, 2, {4, 8});
  EXPECT_EQ(handOver(*red, *green), 1) << "the third goes alone";
  EXPECT_EQ(red->first_turns_stream.Size(), held);
  ASSERT_TRUE(ShowReceived(*green));
  EXPECT_EQ(Board(green.get()), Board(red.get()));
  EXPECT_EQ(green->GetTurnNumber(RED), 3);
}

TEST(TurnStats, PlanesOnCarriersAndCapitalsCountAsLiving) {
  auto game = gametest::Strait(ALIENS);
  ASSERT_TRUE(game);
  XUnit* carrier = Tools::PlaceUnit(*game, U_CARRIER_A, {7, 1});
  ASSERT_NE(carrier, nullptr);
  ASSERT_NE(Tools::PlacePlane(*game, carrier->id, 0), nullptr);
  XCountry* caledon = game->GetCountry(gametest::kCaledon);
  caledon->colCapitalColor = GREEN;
  Tools::PlacePlane(*game, XCountryList::GetCityID(gametest::kCaledon), 0);
  Tools::PlacePlane(*game, XCountryList::GetCityID(gametest::kCaledon), 1);
  UNIT_TABLE alive{};
  game->GetAliveUnitStats(&alive);
  EXPECT_EQ(alive[U_CARRIER_A], 1);
  EXPECT_EQ(alive[U_FIGHTER], 2) << "GREEN's capital";
  EXPECT_EQ(alive[U_FIGHTER_A], 1) << "RED's carrier";
  carrier->hp = 0;
  UNIT_TABLE after{};
  game->GetAliveUnitStats(&after);
  EXPECT_EQ(after[U_CARRIER_A], 0);
  EXPECT_EQ(after[U_FIGHTER_A], alive[U_FIGHTER_A]) << "a dead carrier's planes still count";
}

}  // namespace
